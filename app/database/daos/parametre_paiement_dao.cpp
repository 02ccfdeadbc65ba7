/*
 * Converts payment parameters to table rows and back, lists them for an establishment, and picks
 * the one that applies to a given name, class and year. Writes go through toRow to the upsert of
 * m_table, under the rules of tableConfig. On the way back, fromRow checks the type of the main
 * columns and throws, naming the column, when one does not fit. The list queries match the
 * requested year strictly, while getLatestByNom falls back step by step to parameters tied to no
 * class or no year.
 */
#include "app/database/daos/parametre_paiement_dao.h"

#include "app/utils/json_reader.h"
#include "app/database/daos/cache_values.h"
#include "app/database/daos/dao_values.h"
#include "app/database/sqlite/sqlite_connection.h"

namespace app {

using namespace daovalues;

const SyncedTableConfig &ParametrePaiementDao::tableConfig()
{
    static const SyncedTableConfig config = [] {
        SyncedTableConfig c;
        c.table = QStringLiteral("parametres_paiement");
        c.write = SyncedTableConfig::Write::Replace;
        c.deletionWinsOverOlderServerCopy = true;
        c.listOrder = QStringLiteral("created_at DESC");
        c.createMatch.naturalKey = {QStringLiteral("nom"), QStringLiteral("annee_id"), QStringLiteral("classe_id")};
        return c;
    }();
    return config;
}

ParametrePaiementDao::ParametrePaiementDao(AppDatabase &owner)
    : SyncedDao(owner, tableConfig(), &ParametrePaiementDao::fromRow)
{
}

QVariantMap ParametrePaiementDao::toRow(const ParametrePaiement &item, bool synced)
{
    const QString now = nowText();
    // is_deleted follows the record, so a deleted record can be stored as such through the
    // ordinary write. is_cahier_charge has three states: null when the record does not say, else 1
    // or 0. The record's id goes into both id and server_id.
    return {
        {QStringLiteral("id"), orNull(item.id)},
        {QStringLiteral("nom"), item.nom},
        {QStringLiteral("montant"), item.montant},
        {QStringLiteral("description"), orNull(item.description)},
        {QStringLiteral("is_deleted"), item.isDeleted ? 1 : 0},
        {QStringLiteral("is_cahier_charge"), item.isCahierCharge ? QVariant(*item.isCahierCharge ? 1 : 0) : QVariant()},
        {QStringLiteral("instance_id"), orNull(item.instanceId)},
        {QStringLiteral("annee_id"), orNull(item.anneeId)},
        {QStringLiteral("annee_label"), orNull(item.anneeLabel)},
        {QStringLiteral("classe_id"), orNull(item.classeId)},
        {QStringLiteral("classe_nom"), orNull(item.classeNom)},
        {QStringLiteral("created_at"), isoText(item.createdAt)},
        {QStringLiteral("updated_at"), item.updatedAt ? item.updatedAt->toIso() : now},
        {QStringLiteral("sync_status"), synced ? QStringLiteral("synced") : QStringLiteral("pending")},
        {QStringLiteral("synced_at"), synced ? QVariant(now) : QVariant()},
        {QStringLiteral("server_id"), orNull(item.id)},
    };
}

ParametrePaiement ParametrePaiementDao::fromRow(const QVariantMap &row)
{
    const auto value = [&row](const char *column) { return row.value(QString::fromLatin1(column)); };
    // Always throws, and the code below relies on it: each check is followed directly by a
    // conversion that assumes the value has the right type.
    const auto fail = [](const char *column) {
        throw json::FormatError(QStringLiteral("parametres_paiement.%1 invalide").arg(QLatin1String(column)));
    };
    ParametrePaiement item;
    // A null id passes, as a record may have none yet. nom, montant and is_deleted get no such
    // exemption.
    if (!value("id").isNull() && !json::isInteger(value("id")))
        fail("id");
    item.id = json::integer(value("id"));
    if (!json::isText(value("nom")))
        fail("nom");
    item.nom = value("nom").toString();
    if (!json::isNumber(value("montant")))
        fail("montant");
    item.montant = value("montant").toDouble();
    item.description = textOrNone(value("description"));
    if (!json::isInteger(value("is_deleted")))
        fail("is_deleted");
    // Just the value 1 means deleted; a 2 would read as a live row.
    item.isDeleted = value("is_deleted").toLongLong() == 1;
    // Null leaves the field unset, so the third state survives the round trip. Anything stored
    // other than 1 reads as false.
    if (!value("is_cahier_charge").isNull())
        item.isCahierCharge = integerOrNone(value("is_cahier_charge")) == 1;
    item.instanceId = cachevalues::parseInt(value("instance_id"));
    item.anneeId = cachevalues::parseInt(value("annee_id"));
    item.anneeLabel = textOrNone(value("annee_label"));
    item.classeId = cachevalues::parseInt(value("classe_id"));
    item.classeNom = textOrNone(value("classe_nom"));
    const auto strictDate = [&](const char *column) {
        const QVariant stored = value(column);
        if (stored.isNull())
            return PreciseDateTime::now();
        // fail() does not return, which is what keeps the dereference below from reaching an empty
        // optional.
        const auto parsed = PreciseDateTime::parseIso(stored.toString());
        if (!parsed)
            fail(column);
        return *parsed;
    };
    item.createdAt = strictDate("created_at");
    item.updatedAt = strictDate("updated_at");
    return item;
}

bool ParametrePaiementDao::insertOrUpdateOn(SqliteConnection &db, ParametrePaiement item, bool synced, bool fromServer) const
{
    const QVariant updatedAt = item.updatedAt ? QVariant::fromValue(*item.updatedAt) : QVariant();
    // A record without id hands a null id to the upsert, and the row carries the same null in its
    // id and server_id columns.
    return m_table.upsert(db, orNull(item.id), toRow(item, synced), updatedAt, synced, fromServer);
}

QCoro::Task<bool> ParametrePaiementDao::insertOrUpdate(ParametrePaiement item, bool synced, bool fromServer) const
{
    SqliteConnection *db = co_await m_table.connection();
    co_return insertOrUpdateOn(*db, std::move(item), synced, fromServer);
}

QCoro::Task<QList<ParametrePaiement>> ParametrePaiementDao::getAllParametres(std::optional<qint64> anneeId,
                                                                             std::optional<qint64> instanceId) const
{
    if (!instanceId)
        co_return {};
    co_return co_await getParametresByInstanceId(*instanceId, anneeId);
}

QCoro::Task<QList<ParametrePaiement>> ParametrePaiementDao::getParametresByInstanceId(qint64 instanceId,
                                                                                     std::optional<qint64> anneeId) const
{
    QString sql = QStringLiteral("SELECT * FROM parametres_paiement WHERE instance_id = ? AND is_deleted = ?");
    QVariantList values{instanceId, 0};
    // With a year given, parameters whose annee_id is null are not listed, for null equals no
    // value in SQL.
    if (anneeId) {
        sql += QStringLiteral(" AND annee_id = ?");
        values << *anneeId;
    }
    sql += QStringLiteral(" ORDER BY created_at DESC");
    SqliteConnection *db = co_await m_table.connection();
    co_return records(db->query(sql, values));
}

QCoro::Task<void> ParametrePaiementDao::deleteSyncedByAnnee(qint64 anneeId, qint64 instanceId) const
{
    SqliteConnection *db = co_await m_table.connection();
    // Parameters tied to no year are untouched, since a null annee_id does not match;
    // getLatestByNom still finds them as its fallback. Rows with status "pending" stay too.
    db->execute(QStringLiteral("DELETE FROM parametres_paiement WHERE instance_id = ? AND annee_id = ? AND "
                               "(sync_status = ? OR sync_status IS NULL)"),
                {instanceId, anneeId, QStringLiteral("synced")});
}

QCoro::Task<std::optional<ParametrePaiement>> ParametrePaiementDao::getLatestByNom(QString nom, qint64 classeId,
                                                                                   std::optional<qint64> instanceId,
                                                                                   std::optional<qint64> anneeId) const
{
    if (!instanceId)
        co_return std::nullopt;
    // Fetched once for all the queries below, which then run without suspending, so no other
    // coroutine of this thread changes the table between two attempts.
    SqliteConnection *db = co_await m_table.connection();
    // The year's own parameters first; then those tied to no year.
    QList<QPair<QString, QVariantList>> years;
    if (anneeId)
        years.append({QStringLiteral(" AND annee_id = ?"), {*anneeId}});
    years.append({QStringLiteral(" AND annee_id IS NULL"), {}});
    // Without a year, the list is replaced by a single empty condition: one pass over the
    // parameters of any year or none, instead of a pass limited to null years.
    if (!anneeId)
        years = {{QString(), {}}};
    // The year outranks the class. For class 12 and year 7 the attempts are: year 7 with class 12,
    // year 7 with no class, no year with class 12, no year and no class. A general parameter of
    // year 7 thus wins over one made for class 12 but tied to no year.
    for (const auto &[yearCondition, yearValues] : years) {
        const QString base =
            QStringLiteral("SELECT * FROM parametres_paiement WHERE nom = ? AND is_deleted = ? AND instance_id = ?") +
            yearCondition;
        // The year's value sits between the base values and the class, in the order of the
        // placeholders: name, 0, establishment, year, class.
        const QVariantList baseValues = QVariantList{nom, 0, *instanceId} + yearValues;
        // Among several matches the highest id is taken, whatever the dates say.
        auto rows = db->query(base + QStringLiteral(" AND classe_id = ? ORDER BY id DESC LIMIT 1"),
                              baseValues + QVariantList{classeId});
        if (rows.isEmpty())
            rows = db->query(base + QStringLiteral(" AND classe_id IS NULL ORDER BY id DESC LIMIT 1"), baseValues);
        // The first match ends the search. If that row is malformed, fromRow throws and the
        // remaining attempts are not made.
        if (!rows.isEmpty())
            co_return fromRow(rows.first());
    }
    co_return std::nullopt;
}

} // namespace app
