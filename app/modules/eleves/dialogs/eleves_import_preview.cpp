/*
 * Reads the back end's import preview answer into typed members once, in the constructor, and
 * answers the dialog's questions from them. The totals are taken from the answer itself, while the
 * create and update counts are worked out from the stored rows at each call. The static helpers
 * each take one row and give the text or state its cells show. Values of an unexpected type fall
 * back to an empty or zero result instead of failing.
 */
#include "app/modules/eleves/dialogs/eleves_import_preview.h"

namespace app {

namespace {

// Only a list is read; a single text in its place gives an empty list, not a list of one.
QStringList importPreviewTexts(const QVariant &value)
{
    QStringList texts;
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList)
        return texts;
    for (const QVariant &item : value.toList())
        texts << item.toString();
    return texts;
}

bool importPreviewFlag(const QVariant &value)
{
    // Text is compared by hand because QVariant::toBool() takes nearly every non-empty text as
    // true. Here " TRUE " and "1" are true, while "no" is false.
    if (value.typeId() == QMetaType::QString) {
        const QString t = value.toString().trimmed().toLower();
        return t == QLatin1String("true") || t == QLatin1String("1");
    }
    return value.toBool();
}

} // namespace

ElevesImportPreview::ElevesImportPreview(const QVariantMap &answer)
{
    const QVariant message = answer.value(QStringLiteral("message"));
    if (message.isValid() && !message.isNull())
        m_message = message.toString();
    const QVariant preview = answer.value(QStringLiteral("preview"));
    // Entries that are not maps are dropped, so the stored rows can be fewer than the answer's
    // list.
    if (preview.typeId() == QMetaType::QVariantList) {
        for (const QVariant &row : preview.toList())
            if (row.typeId() == QMetaType::QVariantMap || row.typeId() == QMetaType::QVariantHash)
                m_rows << row.toMap();
    }
    // These totals are not checked against the rows, so `valid` can differ from the size of
    // validRows(). canImport() depends on this one.
    m_valid = countOf(answer.value(QStringLiteral("valid")));
    m_invalid = countOf(answer.value(QStringLiteral("invalid")));
    m_existing = countOf(answer.value(QStringLiteral("existing_count")));
    m_warnings = importPreviewTexts(answer.value(QStringLiteral("warnings")));
    m_errors = importPreviewTexts(answer.value(QStringLiteral("errors")));
}

int ElevesImportPreview::countOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    bool ok = false;
    if (value.typeId() == QMetaType::QString) {
        // The whole trimmed text must be an integer: " 12 " gives 12, "3.5" gives 0.
        const int n = value.toString().trimmed().toInt(&ok);
        return ok ? n : 0;
    }
    // JSON numbers often arrive as doubles. 12.0 gives 12, but 12.5 gives 0 because it is not
    // rounded to a count.
    if (value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        return d == double(int(d)) ? int(d) : 0;
    }
    const int n = value.toInt(&ok);
    return ok ? n : 0;
}

QList<QVariantMap> ElevesImportPreview::validRows() const
{
    QList<QVariantMap> valid;
    for (const QVariantMap &row : m_rows)
        if (!rowHasErrors(row))
            valid << row;
    return valid;
}

// Rows with errors are left out first. With one clean "create", one clean "update" and one faulty
// "create", this gives 1. A clean row with another action is in neither this count nor
// updateCount().
int ElevesImportPreview::createCount() const
{
    int n = 0;
    for (const QVariantMap &row : validRows())
        n += row.value(QStringLiteral("action")).toString() == QLatin1String("create") ? 1 : 0;
    return n;
}

int ElevesImportPreview::updateCount() const
{
    int n = 0;
    for (const QVariantMap &row : validRows())
        n += row.value(QStringLiteral("action")).toString() == QLatin1String("update") ? 1 : 0;
    return n;
}

bool ElevesImportPreview::rowHasErrors(const QVariantMap &row)
{
    // A row is faulty only when `errors` is a non-empty list; an absent value or an empty list
    // leaves it valid.
    const QVariant errors = row.value(QStringLiteral("errors"));
    return (errors.typeId() == QMetaType::QVariantList || errors.typeId() == QMetaType::QStringList)
        && !errors.toList().isEmpty();
}

bool ElevesImportPreview::matriculeExists(const QVariantMap &row)
{
    return importPreviewFlag(row.value(QStringLiteral("matricule_exists")));
}

QString ElevesImportPreview::rowName(const QVariantMap &row)
{
    const QString eleve = row.value(QStringLiteral("eleve")).toString();
    // The trimmed text only serves the test: a name of spaces falls through to the two name
    // fields, any other is returned as received.
    if (!eleve.trimmed().isEmpty())
        return eleve;
    return (row.value(QStringLiteral("prenom")).toString() + QLatin1Char(' ') + row.value(QStringLiteral("nom")).toString())
        .trimmed();
}

QString ElevesImportPreview::existingName(const QVariantMap &row)
{
    return (row.value(QStringLiteral("existing_prenom")).toString() + QLatin1Char(' ')
            + row.value(QStringLiteral("existing_nom")).toString())
        .trimmed();
}

// The order decides: errors hide everything else, and a known matricule gives "exists" even when
// the action is "create". The result is a translation key, not text to show.
const char *ElevesImportPreview::statusKey(const QVariantMap &row)
{
    if (rowHasErrors(row))
        return "eleve_view_import_preview_status_error";
    if (matriculeExists(row) || row.value(QStringLiteral("action")).toString() == QLatin1String("update"))
        return "eleve_view_import_preview_status_exists";
    return "eleve_view_import_preview_status_create";
}

QString ElevesImportPreview::birthDateText(const QVariant &value)
{
    const QString text = (value.isValid() && !value.isNull()) ? value.toString().trimmed() : QString();
    if (text.isEmpty())
        return QStringLiteral("—");
    const QStringList parts = text.split(QLatin1Char('-'));
    // Only the number of parts is checked, so "2012-03" has two and is returned unchanged.
    if (parts.size() == 3)
        return parts.at(2) + QLatin1Char('/') + parts.at(1) + QLatin1Char('/') + parts.at(0);
    return text;
}

} // namespace app
