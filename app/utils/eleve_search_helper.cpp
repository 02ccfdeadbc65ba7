/*
 * Tests a query against one student in widening steps: single fields, then joined names, then word
 * by word. Both sides are trimmed and lower-cased first, and an absent field counts as empty.
 */
#include "app/utils/eleve_search_helper.h"

#include <QRegularExpression>
#include <QStringList>

namespace app {

namespace {
QString norm(const std::optional<QString> &v)
{
    return v ? v->trimmed().toLower() : QString();
}
} // namespace

bool EleveSearchHelper::matches(const std::optional<QString> &matricule, const std::optional<QString> &nom,
                                const std::optional<QString> &prenom, const QString &query)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return true;
    const QString m = norm(matricule);
    const QString n = norm(nom);
    const QString p = norm(prenom);
    if (m.contains(q) || n.contains(q) || p.contains(q))
        return true;
    const QString blank(QLatin1Char(' '));
    // Both name orders are tried, so "awa diallo" and "diallo awa" match, as does a piece across
    // the blank such as "wa dia".
    if ((p + blank + n).trimmed().contains(q) || (n + blank + p).trimmed().contains(q)
        || (m + blank + p + blank + n).trimmed().contains(q))
        return true;
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QStringList words = q.split(spaces, Qt::SkipEmptyParts);
    // A single word has already failed against every field above.
    if (words.size() < 2)
        return false;
    for (const QString &w : words) {
        // Words may match in different fields and in any order, but one word found nowhere rejects
        // the row.
        if (!m.contains(w) && !n.contains(w) && !p.contains(w))
            return false;
    }
    return true;
}

} // namespace app
