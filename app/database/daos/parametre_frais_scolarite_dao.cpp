/*
 * Converts tuition-fee settings to table rows and back, and finds them by establishment, class and
 * school year. A write awaits the connection, builds the row with toRow and passes it to the
 * upsert of m_table, which works by the rules set in tableConfig. The queries leave out deleted
 * rows and bind their values by position. The class and the year are stored twice, as plain
 * columns and as JSON text, and fromRow prefers the plain columns. It also treats damage unevenly:
 * an unreadable class or year is logged and left out, an unreadable date throws.
 */
#include "app/database/daos/parametre_frais_scolarite_dao.h"

#include "app/utils/json_reader.h"
#include "app/database/daos/cache_values.h"
#include "app/database/daos/dao_values.h"
#include "app/database/sqlite/sqlite_connection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtDebug>

namespace app {

using namespace daovalues;

const SyncedTableConfig &ParametreFraisScolariteDao::tableConfig()
{
    static const SyncedTableConfig config = [] {
        SyncedTableConfig c;
        c.table = QStringLiteral("parametre_frais_scolarite");
        c.write = SyncedTableConfig::Write::UpdateInPlace;
        c.negativeIdSkipsLookup = true;
        // Dates are stored as ISO text, year first, so sorting the column as text puts the newest
        // first.
        c.pendingOrder = QStringLiteral("created_at DESC");
        c.pendingDeletedOrder = QStringLiteral("created_at DESC");
        c.deletionWinsOverOlderServerCopy = true;
        c.listOrder = QStringLiteral("created_at DESC");
        // The back end holds one setting per class and school year of the
        // establishment: a copy of another year is never this row.
        c.createMatch.naturalKey = {QStringLiteral("classe_id"), QStringLiteral("annee_id")};
        return c;
    }();
    return config;
}

ParametreFraisScolariteDao::ParametreFraisScolariteDao(AppDatabase &owner)
    : SyncedDao(owner, tableConfig(), &ParametreFraisScolariteDao::fromRow)
{
}

QVariantMap ParametreFraisScolariteDao::toRow(const ParametreFraisScolarite &item, bool synced)
{
    // Read once, so a synced record that has no update date gets the same text in updated_at and
    // synced_at.
    const QString now = nowText();
    QVariant tranches;
    // An empty list is stored as null, not as "[]". Amounts of 50000 and 25000 become the text
    // [50000,25000].
    if (!item.montantsTranches.isEmpty()) {
        QJsonArray array;
        for (qint64 amount : item.montantsTranches)
            array.append(amount);
        tranches = QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
    }
    // The class and year columns are listed as null from the start and filled in below when the
    // record carries them. A record without them thus writes nulls instead of leaving the columns
    // out, which would let an update in place keep the name of an earlier class. is_deleted is
    // always 0 here: the row built is a live one.
    QVariantMap row{
        {QStringLiteral("id"), idFromText(item.id)},
        {QStringLiteral("montant"), item.montant},
        {QStringLiteral("montants_tranches"), tranches},
        {QStringLiteral("remise_annuelle"), orNull(item.remiseAnnuelle)},
        {QStringLiteral("remise_famille"), orNull(item.remiseFamille)},
        {QStringLiteral("remise_normale"), orNull(item.remiseNormale)},
        {QStringLiteral("status"), item.status},
        {QStringLiteral("annee_id"), orNull(item.anneeId)},
        {QStringLiteral("classe_id"), orNull(item.classeId)},
        {QStringLiteral("instance_id"), orNull(item.instanceId)},
        {QStringLiteral("classe_nom"), QVariant()},
        {QStringLiteral("classe_cycle"), QVariant()},
        {QStringLiteral("classe_json"), QVariant()},
        {QStringLiteral("annee_precedente"), QVariant()},
        {QStringLiteral("annee_en_cours"), QVariant()},
        {QStringLiteral("annee_json"), QVariant()},
        {QStringLiteral("is_deleted"), 0},
        {QStringLiteral("created_at"), isoText(item.createdAt)},
        {QStringLiteral("updated_at"), item.updatedAt ? item.updatedAt->toIso() : now},
        {QStringLiteral("synced_at"), synced ? QVariant(now) : QVariant()},
        {QStringLiteral("sync_status"), synced ? QStringLiteral("synced") : QStringLiteral("pending")},
    };
    if (item.classe) {
        const auto &c = *item.classe;
        row.insert(QStringLiteral("classe_nom"), c.nom);
        row.insert(QStringLiteral("classe_cycle"), orNull(c.cycle));
        // The id in this JSON is the one of the nested class, while the classe_id column comes
        // from item.classeId. An unknown cycle is written as a JSON null, so the key is always
        // present.
        QJsonObject json{{QStringLiteral("id"), c.id}, {QStringLiteral("nom"), c.nom},
                         {QStringLiteral("cycle"), c.cycle ? QJsonValue(*c.cycle) : QJsonValue()}};
        row.insert(QStringLiteral("classe_json"), QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)));
    }
    if (item.annee) {
        const auto &a = *item.annee;
        row.insert(QStringLiteral("annee_precedente"), a.anneePrecedente);
        row.insert(QStringLiteral("annee_en_cours"), a.anneeEnCours);
        QJsonObject json{{QStringLiteral("id"), a.id},
                         {QStringLiteral("annee_precedente"), a.anneePrecedente},
                         {QStringLiteral("annee_en_cours"), a.anneeEnCours}};
        row.insert(QStringLiteral("annee_json"), QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)));
    }
    return row;
}

ParametreFraisScolarite ParametreFraisScolariteDao::fromRow(const QVariantMap &row)
{
    const auto value = [&row](const char *column) { return row.value(QString::fromLatin1(column)); };
    ParametreFraisScolarite item;
    item.id = textOrNone(value("id"));
    // A missing amount reads as the text "0"; the reductions below stay unset instead, which keeps
    // "no reduction given" apart from a reduction of zero.
    item.montant = textOrNone(value("montant")).value_or(QStringLiteral("0"));
    item.montantsTranches = ParametreFraisScolarite::parseMontantsTranches(value("montants_tranches"));
    item.remiseAnnuelle = textOrNone(value("remise_annuelle"));
    item.remiseFamille = textOrNone(value("remise_famille"));
    item.remiseNormale = textOrNone(value("remise_normale"));
    // A null status leaves the value that a new record starts with.
    if (const auto status = textOrNone(value("status")))
        item.status = *status;
    item.anneeId = cachevalues::parseInt(value("annee_id"));
    item.classeId = cachevalues::parseInt(value("classe_id"));
    item.instanceId = cachevalues::parseInt(value("instance_id"));

    const QString classeNom = cachevalues::textOr(value("classe_nom"));
    // The name decides which copy is used. With a name, the class is built from the columns and
    // takes its id from classe_id, or 0 when that is null; classe_json is then not read, whatever
    // id it holds.
    if (!classeNom.isEmpty()) {
        item.classe = frais_scolarite::ClasseInfo{cachevalues::parseInt(value("classe_id")).value_or(0), classeNom,
                                                  textOrNone(value("classe_cycle"))};
    } else if (!value("classe_json").isNull()) {
        // A std::exception raised while decoding stops here: it is logged and the record is
        // returned without its class, since the fees remain usable without it.
        try {
            const auto map = cachevalues::decodeMap(value("classe_json"));
            if (!map)
                throw json::FormatError(QStringLiteral("classe_json n'est pas un objet"));
            item.classe = frais_scolarite::ClasseInfo::fromMap(*map);
        } catch (const std::exception &error) {
            qWarning().noquote() << QStringLiteral("Erreur lors du parsing de la classe: ") + QString::fromUtf8(error.what());
        }
    }
    // Both years are needed. A row with annee_precedente 2023 and a null annee_en_cours goes on to
    // annee_json, and without that the record has no year.
    if (!value("annee_precedente").isNull() && !value("annee_en_cours").isNull()) {
        item.annee = frais_scolarite::AnneeInfo{cachevalues::parseInt(value("annee_id")).value_or(0),
                                                cachevalues::parseInt(value("annee_precedente")).value_or(0),
                                                cachevalues::parseInt(value("annee_en_cours")).value_or(0)};
    } else if (!value("annee_json").isNull()) {
        try {
            const auto map = cachevalues::decodeMap(value("annee_json"));
            if (!map)
                throw json::FormatError(QStringLiteral("annee_json n'est pas un objet"));
            item.annee = frais_scolarite::AnneeInfo::fromMap(*map);
        } catch (const std::exception &error) {
            qWarning().noquote() << QStringLiteral("Erreur lors du parsing de l'année: ") + QString::fromUtf8(error.what());
        }
    }
    // Only ISO text is ever written: anything else is a corrupt row.
    const auto strictDate = [](const QVariant &stored) {
        if (stored.isNull())
            return PreciseDateTime::now();
        const auto parsed = PreciseDateTime::parseIso(stored.toString());
        if (!parsed)
            throw json::FormatError(QStringLiteral("Invalid date format: %1").arg(stored.toString()));
        return *parsed;
    };
    item.createdAt = strictDate(value("created_at"));
    item.updatedAt = strictDate(value("updated_at"));
    return item;
}

bool ParametreFraisScolariteDao::insertOrUpdateOn(SqliteConnection &db, ParametreFraisScolarite item, bool synced,
                                                             bool fromServer) const
{
    // Stays null when the record has no update date, although toRow writes the current time in the
    // column. The upsert can therefore tell a record without a date from one updated just now.
    const QVariant updatedAt = item.updatedAt ? QVariant::fromValue(*item.updatedAt) : QVariant();
    return m_table.upsert(db, idFromText(item.id), toRow(item, synced), updatedAt, synced, fromServer);
}

// The record is taken by value because the coroutine may suspend while it waits for the
// connection, and a reference to the caller's object could be dead when it resumes.
QCoro::Task<bool> ParametreFraisScolariteDao::insertOrUpdate(ParametreFraisScolarite item, bool synced,
                                                             bool fromServer) const
{
    SqliteConnection *db = co_await m_table.connection();
    co_return insertOrUpdateOn(*db, std::move(item), synced, fromServer);
}

QCoro::Task<QList<ParametreFraisScolarite>> ParametreFraisScolariteDao::getAllParametres(
    std::optional<qint64> anneeId, std::optional<qint64> instanceId) const
{
    // An unknown establishment gives an empty list without touching the database, so settings of
    // different establishments are not mixed.
    if (!instanceId)
        co_return {};
    co_return co_await getParametresByInstance(*instanceId, anneeId);
}

QCoro::Task<QList<ParametreFraisScolarite>> ParametreFraisScolariteDao::getParametresByInstance(
    qint64 instanceId, std::optional<qint64> anneeId) const
{
    QString sql = QStringLiteral("SELECT * FROM parametre_frais_scolarite WHERE instance_id = ? AND is_deleted = ?");
    QVariantList values{instanceId, 0};
    // Each added condition must append its value at the same moment, since the placeholders are
    // filled in order: establishment 3 and year 7 give the values 3, 0, 7.
    if (anneeId) {
        sql += QStringLiteral(" AND annee_id = ?");
        values << *anneeId;
    }
    sql += QStringLiteral(" ORDER BY created_at DESC");
    SqliteConnection *db = co_await m_table.connection();
    co_return records(db->query(sql, values));
}

QCoro::Task<std::optional<ParametreFraisScolarite>> ParametreFraisScolariteDao::getByClasseId(
    qint64 classeId, std::optional<qint64> instanceId, std::optional<qint64> anneeId) const
{
    if (!instanceId)
        co_return std::nullopt;
    QString sql = QStringLiteral("SELECT * FROM parametre_frais_scolarite WHERE classe_id = ? AND is_deleted = ? "
                                 "AND instance_id = ?");
    QVariantList values{classeId, 0, *instanceId};
    // Without a year the search covers them all. If the class has a setting for year 5 updated in
    // March and one for year 6 updated in January, the one for year 5 is returned.
    if (anneeId) {
        sql += QStringLiteral(" AND annee_id = ?");
        values << *anneeId;
    }
    sql += QStringLiteral(" ORDER BY updated_at DESC LIMIT 1");
    SqliteConnection *db = co_await m_table.connection();
    const auto rows = db->query(sql, values);
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return fromRow(rows.first());
}

QCoro::Task<void> ParametreFraisScolariteDao::deleteSyncedByAnnee(qint64 anneeId, qint64 instanceId) const
{
    SqliteConnection *db = co_await m_table.connection();
    // The null test is spelled out because in SQL a null status is not equal to "synced"; such
    // rows count as synced and go too. Pending rows match neither test. is_deleted is not looked
    // at, so synced rows already marked deleted are removed as well.
    db->execute(QStringLiteral("DELETE FROM parametre_frais_scolarite WHERE instance_id = ? AND annee_id = ? AND "
                               "(sync_status = ? OR sync_status IS NULL)"),
                {instanceId, anneeId, QStringLiteral("synced")});
}

} // namespace app
