/*
 * Turns the loaded lists of classes and groups into dropdown entries. Both public builders go
 * through build, which drops unusable entries and keeps the chosen id selectable, then add their
 * own hint key and an identity string made from the result. nameOf resolves a single id to its
 * label without building a list. Nothing is stored between calls.
 */
#include "app/modules/inscriptions/views/inscription_classe_items.h"

#include <QSet>

namespace app {

// Entries without an id are skipped and the first of a duplicated id wins. With ids 1, 2, 1 in the
// list and 7 selected, the items are 1, 2 and 7, the last labelled from `named`, and 7 is the
// shown value.
InscriptionClasseItems::Items InscriptionClasseItems::build(const QList<QVariantMap> &list,
                                                            const QList<QVariantMap> &named,
                                                            const std::optional<QString> &selected)
{
    Items out;
    QSet<QString> seen;
    for (const QVariantMap &entry : list) {
        const QString id = entry.value(QStringLiteral("id")).toString();
        if (id.isEmpty() || seen.contains(id))
            continue;
        seen.insert(id);
        out.items.append({id, entry.value(QStringLiteral("nom")).toString()});
    }
    if (selected && !selected->isEmpty() && !seen.contains(*selected)) {
        // The id serves as its own label until a name is found, so a kept choice never appears
        // blank.
        QString label = *selected;
        for (const QVariantMap &entry : named) {
            if (entry.value(QStringLiteral("id")).toString() == *selected) {
                const QString nom = entry.value(QStringLiteral("nom")).toString();
                if (!nom.isEmpty())
                    label = nom;
                // The first entry with the id settles the search, even when its name is empty.
                break;
            }
        }
        out.items.append({*selected, label});
        // Recording the added id is what lets the test below accept it as the shown value.
        seen.insert(*selected);
    }
    // An empty id is never put in `seen`, so an empty selection leaves the shown value empty, just
    // as no selection does.
    if (selected && seen.contains(*selected))
        out.shownValue = *selected;
    return out;
}

InscriptionClasseItems::Items InscriptionClasseItems::classes(const QList<QVariantMap> &filtered,
                                                              const QList<QVariantMap> &named,
                                                              const std::optional<QString> &selected,
                                                              bool loadingFormData, const QString &cycle)
{
    Items out;
    // Returning before build means a chosen id is not added as a lone item during loading. A list
    // that already has entries is shown even while loading goes on.
    if (filtered.isEmpty() && loadingFormData) {
        out.loading = true;
        out.hintKey = QStringLiteral("inscription_form_classe_loading");
        out.identity = QStringLiteral("classe_%1_0_").arg(cycle);
        return out;
    }
    out = build(filtered, named, selected);
    out.hintKey = out.items.isEmpty() ? QStringLiteral("inscription_form_classe_none")
                                      : QStringLiteral("inscription_form_classe_select");
    // Made from the cycle, the item count and the shown value, so it must follow build: three
    // items with 12 shown in cycle "c" give "classe_c_3_12".
    out.identity = QStringLiteral("classe_%1_%2_%3").arg(cycle).arg(out.items.size()).arg(out.shownValue);
    return out;
}

InscriptionClasseItems::Items InscriptionClasseItems::groupes(const QList<QVariantMap> &groupes,
                                                              const std::optional<QString> &selected)
{
    // The same list serves for items and names, so a chosen group missing from it is labelled with
    // its id.
    Items out = build(groupes, groupes, selected);
    out.hintKey = QStringLiteral("inscription_form_groupe_select");
    out.identity = QStringLiteral("groupe_%1_%2").arg(out.items.size()).arg(out.shownValue);
    return out;
}

QString InscriptionClasseItems::nameOf(const QList<QVariantMap> &list, const std::optional<QString> &id)
{
    if (!id || id->isEmpty())
        return QString();
    for (const QVariantMap &entry : list) {
        if (entry.value(QStringLiteral("id")).toString() == *id) {
            const QString nom = entry.value(QStringLiteral("nom")).toString();
            return nom.isEmpty() ? *id : nom;
        }
    }
    // An id that no entry carries is returned unchanged, so the caller still has something to
    // display.
    return *id;
}

} // namespace app
