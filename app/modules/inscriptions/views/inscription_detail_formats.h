#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace app {

// The display rules of the enrolment details page: amounts, dates, the
// paid months, the name and the header chips.
class InscriptionDetailFormats
{
public:
    // The whole number, no grouping, then " FGN"; an absent or unreadable
    // value gives "0 FGN". Grouping blanks (U+0020, U+00A0, U+202F) are
    // dropped before reading, so "150 000" reads as 150000.
    static QString formatCurrency(const QVariant &value);
    // The amount a value reads as, when it does.
    static std::optional<double> readAmount(const QVariant &value);
    // "05/09/2024"; "-" for none or empty; unreadable text unchanged.
    static QString formatDate(const std::optional<QString> &text);
    // "05/09/2024 à 08:07"; an offset is brought to UTC, no local time.
    static QString formatDateTime(const std::optional<QString> &text);
    // "payé" or "paye", whatever the case.
    static bool isMonthPaid(const QVariant &status);
    // The student's trimmed full name.
    static QString displayName(const QVariantMap &eleve);
    // The header's letter: the name's first, upper case, or "E".
    static QString headerInitial(const QVariantMap &eleve);
    // The class and group names that are not empty, joined by " • ".
    static QString classChipLabel(const QVariantMap &detail);
    // "id" as an integer, from a number or a text.
    static std::optional<qint64> enrolmentId(const QVariantMap &detail);
    // The route argument: a text unchanged, another value as text, none empty.
    static QString uuidFromArgument(const QVariant &argument);
    static QVariantMap mapAt(const QVariantMap &map, const QString &key);
    static QVariantList listAt(const QVariantMap &map, const QString &key);
    static QString textOf(const QVariant &value);
};

} // namespace app
