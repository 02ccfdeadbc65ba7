/*
 * Caches staff members with their salary sheets, each item as one JSON text with a few columns
 * copied beside it. A write first derives the row id from the item, then builds the row and leaves
 * the choice between stored and incoming data to the shared table code. Reading uses the JSON
 * alone, so a field that is not written into it does not come back, and the copied columns serve
 * queries rather than loading.
 */
#include "app/database/daos/salaire_personnel_dao.h"

#include "app/utils/json_reader.h"
#include "app/database/daos/cache_values.h"
#include "app/database/daos/dao_values.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/data/instance_scope.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace app {

using namespace daovalues;

const SyncedTableConfig &SalairePersonnelDao::tableConfig()
{
    static const SyncedTableConfig config = [] {
        SyncedTableConfig c;
        c.table = QStringLiteral("salaires_personnel");
        // Nothing names one of its rows but its id: a creation whose answer was
        // lost is sent again.
        c.createMatch.mayArriveTwice = true;
        c.write = SyncedTableConfig::Write::UpdateInPlace;
        c.deletionWinsOverOlderServerCopy = true;
        c.listOrder = QStringLiteral("id");
        return c;
    }();
    return config;
}

SalairePersonnelDao::SalairePersonnelDao(AppDatabase &owner)
    : SyncedDao(owner, tableConfig(), &SalairePersonnelDao::fromRow)
{
}

// Picks the key a row is stored under. A sheet with id "57" gives 57; an item without a sheet for
// staff member "12" gives 12; a staff id of "0" or one that is not a whole number gives nothing.
std::optional<qint64> SalairePersonnelDao::rowIdOf(const SalairePersonnelListItem &item)
{
    // A sheet whose id is missing or does not parse falls through to the staff member's id.
    if (item.salaire && item.salaire->id)
        if (const auto id = json::parseIntegerText(*item.salaire->id))
            return id;
    const auto id = json::parseIntegerText(item.utilisateur.id);
    if (!id || *id == 0)
        return std::nullopt;
    return id;
}

namespace {

// Builds the JSON that fromRow later hands to SalairePersonnelListItem::fromMap, so a key renamed
// here must be renamed there as well.
QJsonObject payloadOf(const SalairePersonnelListItem &item)
{
    // A missing text is written as JSON null, so its key stays present. Amounts pass through here
    // as text too, which keeps their digits exactly as received.
    const auto text = [](const std::optional<QString> &v) { return v ? QJsonValue(*v) : QJsonValue(); };
    const SalairePersonnelStaffInfo &u = item.utilisateur;
    QJsonObject user{{QStringLiteral("id"), u.id},          {QStringLiteral("code"), text(u.code)},
                     {QStringLiteral("nom"), u.nom},        {QStringLiteral("prenom"), u.prenom},
                     {QStringLiteral("email"), text(u.email)}, {QStringLiteral("telephone"), text(u.telephone)},
                     {QStringLiteral("photo"), text(u.photo)}};
    // Unlike the other fields, a missing role leaves no key at all.
    if (u.role)
        user.insert(QStringLiteral("role"),
                    QJsonObject{{QStringLiteral("id"), text(u.role->id)}, {QStringLiteral("nom"), text(u.role->nom)}});
    // Stays JSON null when the item has no sheet. The has_salaire flag is written from the item
    // itself and is not derived from this value.
    QJsonValue sheet;
    if (item.salaire) {
        const SalairePersonnelFiche &s = *item.salaire;
        sheet = QJsonObject{
            {QStringLiteral("id"), text(s.id)},
            {QStringLiteral("type_salaire"), text(s.typeSalaire)},
            {QStringLiteral("salaire_base"), text(s.salaireBase)},
            {QStringLiteral("salaire_net"), text(s.salaireNet)},
            {QStringLiteral("total"), text(s.total)},
            {QStringLiteral("prime"), text(s.prime)},
            {QStringLiteral("prime_logement"), text(s.primeLogement)},
            {QStringLiteral("prime_transport"), text(s.primeTransport)},
            {QStringLiteral("prime_fonction"), text(s.primeFonction)},
            {QStringLiteral("prime_cherte_vie"), text(s.primeCherteVie)},
            {QStringLiteral("prime_responsabilite"), text(s.primeResponsabilite)},
            {QStringLiteral("prime_anciennete"), text(s.primeAnciennete)},
            {QStringLiteral("cnss"), text(s.cnss)},
            {QStringLiteral("is_cnss"), s.isCnss},
            {QStringLiteral("rts"), text(s.rts)},
            {QStringLiteral("deduction"), text(s.deduction)},
            {QStringLiteral("rib"), text(s.rib)},
            {QStringLiteral("banque_id"), text(s.banqueId)},
        };
    }
    return QJsonObject{{QStringLiteral("utilisateur"), user},
                       {QStringLiteral("salaire"), sheet},
                       {QStringLiteral("has_salaire"), item.hasSalaire}};
}

} // namespace

// The id comes from the caller, who must have obtained it from rowIdOf; an item without a usable
// id never gets this far.
QVariantMap SalairePersonnelDao::toRow(const SalairePersonnelListItem &item, qint64 id,
                                       std::optional<qint64> instanceId, bool synced)
{
    // Takes a pointer to a field of the sheet, so one check covers every copied column: each is
    // null when there is no sheet.
    const auto sheet = [&item](std::optional<QString> SalairePersonnelFiche::*field) {
        return item.salaire ? orNull(item.salaire.value().*field) : QVariant();
    };
    return withSyncStateDated({
        {QStringLiteral("id"), id},
        {QStringLiteral("utilisateur_id"), item.utilisateur.id},
        {QStringLiteral("payload_json"),
         QString::fromUtf8(QJsonDocument(payloadOf(item)).toJson(QJsonDocument::Compact))},
        {QStringLiteral("type_salaire"), sheet(&SalairePersonnelFiche::typeSalaire)},
        {QStringLiteral("salaire_base"), sheet(&SalairePersonnelFiche::salaireBase)},
        {QStringLiteral("salaire_net"), sheet(&SalairePersonnelFiche::salaireNet)},
        {QStringLiteral("instance_id"), orNull(instanceId)},
    }, synced);
}

// A payload that cannot be decoded gives an item built from an empty map instead of an error.
SalairePersonnelListItem SalairePersonnelDao::fromRow(const QVariantMap &row)
{
    return SalairePersonnelListItem::fromMap(cachevalues::decodeMap(row.value(QStringLiteral("payload_json"))).value_or(QVariantMap()));
}

// Returns false without writing when the item yields no id; otherwise the result is that of the
// upsert.
bool SalairePersonnelDao::insertOrUpdateOn(SqliteConnection &db, SalairePersonnelListItem item, std::optional<qint64> instanceId,
                                                      bool synced, bool fromServer) const
{
    const auto id = rowIdOf(item);
    if (!id)
        return false;
    // No server time: a pending local row always wins over a pulled copy.
    return m_table.upsert(db, *id, toRow(item, *id, instanceId, synced), QVariant(), synced, fromServer);
}

// The only suspension is the wait for the connection. The parameters are held by value, so they
// outlive it and can then be moved on.
QCoro::Task<bool> SalairePersonnelDao::insertOrUpdate(SalairePersonnelListItem item, std::optional<qint64> instanceId,
                                                      bool synced, bool fromServer) const
{
    SqliteConnection *db = co_await m_table.connection();
    co_return insertOrUpdateOn(*db, std::move(item), std::move(instanceId), synced, fromServer);
}

// Without a current establishment it answers none before asking for a connection.
QCoro::Task<std::optional<SalairePersonnelListItem>> SalairePersonnelDao::getByUtilisateurId(QString utilisateurId) const
{
    const auto instanceId = currentUserInstanceId();
    if (!instanceId)
        co_return std::nullopt;
    SqliteConnection *db = co_await m_table.connection();
    // The staff id is compared as text, the form toRow stores it in. A row saved with a null
    // instance_id is never found, since SQL equality does not hold for null.
    const auto rows = db->query(QStringLiteral("SELECT * FROM salaires_personnel WHERE utilisateur_id = ? AND "
                                               "is_deleted = ? AND instance_id = ? LIMIT 1"),
                                {utilisateurId, 0, *instanceId});
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return fromRow(rows.first());
}

} // namespace app
