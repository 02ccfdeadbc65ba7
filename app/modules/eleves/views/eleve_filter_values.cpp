/*
 * Counts the filters in force and turns raw class and group maps into pairs of id and label to
 * choose from. Both choice builders read ids through readId and drop an entry whose id does not
 * read, so a choice they return holds an id. The class list also depends on the cycle: it stays
 * empty until one is chosen, then keeps the active classes of that cycle.
 */
#include "app/modules/eleves/views/eleve_filter_values.h"

#include "app/utils/classe_active_filter.h"
#include "app/utils/pedagogical_cycle.h"

namespace app {

namespace {

QString eleveFilterChoiceName(const QVariantMap &map)
{
    const QString name = map.value(QStringLiteral("nom")).toString();
    return name.isEmpty() ? QStringLiteral("Sans nom") : name;
}

} // namespace

int EleveFilterValues::activeCount() const
{
    int count = 0;
    count += searchQuery.isEmpty() ? 0 : 1;
    count += filtre.isEmpty() ? 0 : 1;
    count += cycle ? 1 : 0;
    count += classeId ? 1 : 0;
    count += groupeId ? 1 : 0;
    count += hasPhotoOnly ? 1 : 0;
    count += incompleteOnly ? 1 : 0;
    // The parent's id and phone share one count, so having both set still adds 1. A name alone
    // adds nothing here, although hasActiveParent accepts it.
    count += (parentFilterId || !parentFilterPhone.isEmpty()) ? 1 : 0;
    return count;
}

bool EleveFilterValues::hasActiveParent() const
{
    return parentFilterId || !parentFilterPhone.isEmpty() || !parentFilterName.trimmed().isEmpty();
}

QList<std::pair<QString, QString>> EleveFilterValues::statusChoices()
{
    return {{QString(), QStringLiteral("eleve_view_status_all")},
            {QStringLiteral("inscrits"), QStringLiteral("eleve_view_status_inscrits")},
            {QStringLiteral("non_inscrits"), QStringLiteral("eleve_view_status_non_inscrits")},
            {QStringLiteral("transferes"), QStringLiteral("eleve_view_status_transferes")}};
}

QStringList EleveFilterValues::cycleNames()
{
    return {QStringLiteral("Maternelle"), QStringLiteral("Primaire"), QStringLiteral("Collège"), QStringLiteral("Lycée")};
}

std::optional<qint64> EleveFilterValues::readId(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    // Going through text lets numbers and strings take the same path: 42 and " 42 " both give 42,
    // while "12a", "3.5" and an empty text fail the conversion and give no id.
    const qint64 id = value.toString().trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return id;
}

QList<EleveFilterValues::Choice> EleveFilterValues::classChoices(const QVariantList &classes,
                                                                  const std::optional<QString> &cycle)
{
    QList<Choice> choices;
    if (!cycle || cycle->isEmpty())
        return choices;
    // Both sides of the comparison are normalised, so two spellings that normalise alike match.
    const QString wanted = normalizePedagogicalCycle(cycle);
    for (const QVariantMap &classe : ClasseActiveFilter::onlyActiveMaps(classes)) {
        const QVariant rawCycle = classe.value(QStringLiteral("cycle"));
        // A null cycle is passed on as absent rather than as an empty text.
        const std::optional<QString> classeCycle =
            rawCycle.isNull() ? std::nullopt : std::optional<QString>(rawCycle.toString());
        if (normalizePedagogicalCycle(classeCycle) != wanted)
            continue;
        const std::optional<qint64> id = readId(classe.value(QStringLiteral("id")));
        if (!id)
            continue;
        choices << Choice{id, eleveFilterChoiceName(classe)};
    }
    return choices;
}

QList<EleveFilterValues::Choice> EleveFilterValues::groupChoices(const QVariantList &groupes)
{
    QList<Choice> choices;
    for (const QVariant &item : groupes) {
        const QVariantMap groupe = item.toMap();
        const std::optional<qint64> id = readId(groupe.value(QStringLiteral("id")));
        if (!id)
            continue;
        choices << Choice{id, eleveFilterChoiceName(groupe)};
    }
    return choices;
}

} // namespace app
