#include "app/utils/section_session_codes.h"

#include <QHash>

namespace app {

namespace {
const QHash<QString, QString> &knownLabels()
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("1er_trimetre"), QStringLiteral("notes_trimester_1")},
        {QStringLiteral("2eme_trimetre"), QStringLiteral("notes_trimester_2")},
        {QStringLiteral("3eme_trimetre"), QStringLiteral("notes_trimester_3")},
        {QStringLiteral("1er_semetre"), QStringLiteral("notes_semester_1")},
        {QStringLiteral("2eme_semetre"), QStringLiteral("notes_semester_2")},
    };
    return labels;
}
} // namespace

QStringList SectionSessionCodes::generate(const std::optional<QString> &type, std::optional<qint64> count)
{
    const QString t = type.value_or(QString()).trimmed().toLower();
    const qint64 n = count.value_or(0);
    if (t.isEmpty() || n < 1)
        return {};
    QStringList out;
    out.reserve(int(qMin<qint64>(n, 1000)));
    for (qint64 i = 1; i <= n; ++i)
        out << ordinalPrefix(i) + QLatin1Char('_') + t;
    return out;
}

QString SectionSessionCodes::ordinalPrefix(qint64 n)
{
    if (n == 1)
        return QStringLiteral("1er");
    return QString::number(n) + QStringLiteral("eme");
}

QString SectionSessionCodes::labelFor(const QString &code)
{
    const auto it = knownLabels().constFind(code);
    if (it != knownLabels().constEnd())
        return *it;
    return QString(code).replace(QLatin1Char('_'), QLatin1Char(' '));
}

bool SectionSessionCodes::isTranslationKey(const QString &code)
{
    return knownLabels().contains(code);
}

} // namespace app
