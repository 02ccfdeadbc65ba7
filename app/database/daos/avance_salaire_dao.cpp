/*
 * Writes salary advances to a local synced table and reads them back as AvanceSalaireItem values.
 * A write turns the item into a column map with toRow and passes it to the upsert of m_table;
 * reads rebuild items through fromRow, which the constructor hands to the base class. getAll
 * starts from the rows of one establishment and filters them in memory. The establishment id is
 * not part of the item, so it travels beside it as a separate argument on each write.
 */
#include "app/database/daos/avance_salaire_dao.h"

#include "app/database/daos/cache_values.h"
#include "app/database/daos/dao_values.h"

namespace app {

using namespace daovalues;

const SyncedTableConfig &AvanceSalaireDao::tableConfig()
{
    // Built once, on the first call, and kept for the life of the program, so the reference
    // returned below stays valid for the base class that receives it.
    static const SyncedTableConfig config = [] {
        SyncedTableConfig c;
        c.table = QStringLiteral("avances_salaire");
        // Nothing names one of its rows but its id: a creation whose answer was
        // lost is sent again.
        c.createMatch.mayArriveTwice = true;
        c.write = SyncedTableConfig::Write::UpdateInPlace;
        c.carried = {{QStringLiteral("instance_id"), SyncedTableConfig::Carry::Always}};
        c.deletionWinsOverOlderServerCopy = true;
        c.listOrder = QStringLiteral("id DESC");
        return c;
    }();
    return config;
}

AvanceSalaireDao::AvanceSalaireDao(AppDatabase &owner)
    : SyncedDao(owner, tableConfig(), &AvanceSalaireDao::fromRow)
{
}

// An optional the item leaves unset becomes NULL through orNull, while montant, montant_restant
// and statut are written as they stand. The person's id and names are flattened into utilisateur_
// columns, which lets fromRow rebuild item.utilisateur without another table.
QVariantMap AvanceSalaireDao::toRow(const AvanceSalaireItem &item, std::optional<qint64> instanceId, bool synced)
{
    return withSyncStateDated({
        {QStringLiteral("id"), item.id},
        {QStringLiteral("utilisateur_id"), orNull(item.utilisateur.id)},
        {QStringLiteral("montant"), item.montant},
        {QStringLiteral("montant_restant"), item.montantRestant},
        {QStringLiteral("pourcentage_salaire"), orNull(item.pourcentageSalaire)},
        {QStringLiteral("salaire_net_ref"), orNull(item.salaireNetRef)},
        {QStringLiteral("date_pret"), orNull(item.datePret)},
        {QStringLiteral("description"), orNull(item.description)},
        {QStringLiteral("statut"), item.statut},
        {QStringLiteral("motif_refus"), orNull(item.motifRefus)},
        {QStringLiteral("moyen_decaissement"), orNull(item.moyenDecaissement)},
        {QStringLiteral("date_decaissement"), orNull(item.dateDecaissement)},
        {QStringLiteral("utilisateur_nom"), orNull(item.utilisateur.nom)},
        {QStringLiteral("utilisateur_prenom"), orNull(item.utilisateur.prenom)},
        {QStringLiteral("utilisateur_full_name"), orNull(item.utilisateur.fullName)},
        {QStringLiteral("instance_id"), orNull(instanceId)},
    }, synced);
}

// The reverse of toRow, except that instance_id is not read back: a caller that saves the item
// again must supply the establishment itself. Amounts stay text, so no rounding through a double
// takes place. An id that cannot be read becomes 0, missing amounts become "0" and a missing
// statut becomes "brouillon".
AvanceSalaireItem AvanceSalaireDao::fromRow(const QVariantMap &row)
{
    const auto text = [&row](const char *column) { return textOrNone(row.value(QString::fromLatin1(column))); };
    AvanceSalaireItem item;
    item.id = cachevalues::parseInt(row.value(QStringLiteral("id"))).value_or(0);
    item.montant = text("montant").value_or(QStringLiteral("0"));
    item.montantRestant = text("montant_restant").value_or(QStringLiteral("0"));
    item.pourcentageSalaire = text("pourcentage_salaire");
    item.salaireNetRef = text("salaire_net_ref");
    item.datePret = text("date_pret");
    item.description = text("description");
    item.statut = text("statut").value_or(QStringLiteral("brouillon"));
    item.motifRefus = text("motif_refus");
    item.moyenDecaissement = text("moyen_decaissement");
    item.dateDecaissement = text("date_decaissement");
    // Unlike the row's own id, this one stays unset when it is absent, and getAll relies on that
    // difference.
    item.utilisateur.id = cachevalues::parseInt(row.value(QStringLiteral("utilisateur_id")));
    item.utilisateur.nom = text("utilisateur_nom");
    item.utilisateur.prenom = text("utilisateur_prenom");
    item.utilisateur.fullName = text("utilisateur_full_name");
    return item;
}

bool AvanceSalaireDao::insertOrUpdateOn(SqliteConnection &db, AvanceSalaireItem item, std::optional<qint64> instanceId,
                                                   bool synced, bool fromServer) const
{
    // No server time: a pending local row always wins over a pulled copy.
    return m_table.upsert(db, item.id, toRow(item, instanceId, synced), QVariant(), synced, fromServer);
}

// The arguments are taken by value because the coroutine may suspend while it waits for the
// connection. Once it has one, the write runs to its end without suspending again.
QCoro::Task<bool> AvanceSalaireDao::insertOrUpdate(AvanceSalaireItem item, std::optional<qint64> instanceId,
                                                   bool synced, bool fromServer) const
{
    SqliteConnection *db = co_await m_table.connection();
    co_return insertOrUpdateOn(*db, std::move(item), std::move(instanceId), synced, fromServer);
}

// The filters add up: an item must pass each one that is given. An unset or empty statut or search
// filters nothing, and the order that ofInstance returned is kept.
QCoro::Task<QList<AvanceSalaireItem>> AvanceSalaireDao::getAll(std::optional<qint64> instanceId,
                                                               std::optional<QString> search,
                                                               std::optional<QString> statut,
                                                               std::optional<qint64> utilisateurId) const
{
    const auto all = co_await ofInstance(instanceId);
    const QString needle = search.value_or(QString()).toLower();
    QList<AvanceSalaireItem> out;
    for (const AvanceSalaireItem &item : all) {
        if (statut && !statut->isEmpty() && item.statut != *statut)
            continue;
        // Compares two optionals, so an advance without a person never matches a requested id.
        if (utilisateurId && item.utilisateur.id != utilisateurId)
            continue;
        if (!needle.isEmpty()) {
            // A set fullName is used even when it is empty; only an unset one is replaced by first
            // name, space, last name. Both sides are lowercased, and the amount is searched as
            // text: "150" finds an advance of "15000" whatever the name.
            const QString name = item.utilisateur.fullName.value_or(
                item.utilisateur.prenom.value_or(QString()) + QLatin1Char(' ') + item.utilisateur.nom.value_or(QString()));
            if (!name.toLower().contains(needle) && !item.montant.toLower().contains(needle))
                continue;
        }
        out.append(item);
    }
    co_return out;
}

} // namespace app
