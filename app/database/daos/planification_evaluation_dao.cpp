/*
 * Converts planned evaluations between PlanificationEvaluationItem and rows of
 * planification_evaluations, and writes and lists them through the shared synced table.
 * insertOrUpdate obtains the connection and passes it to insertOrUpdateOn, which turns the item
 * into a row with toRow and calls m_table.upsert. query builds its optional conditions and leaves
 * the establishment to ofInstance. The table settings start from the calendar preset and add the
 * key that recognises a creation.
 */
#include "app/database/daos/planification_evaluation_dao.h"

#include "app/database/daos/cache_values.h"
#include "app/database/daos/dao_values.h"
#include "app/database/daos/sql_where.h"

namespace app {

using namespace daovalues;

const SyncedTableConfig &PlanificationEvaluationDao::tableConfig()
{
    static const SyncedTableConfig config = [] {
        SyncedTableConfig c = SyncedTableConfig::calendar(QStringLiteral("planification_evaluations"),
                                                          QStringLiteral("date_prevue ASC"));
        // The four columns together name a planned evaluation. An exam and a test of one class,
        // subject and day differ by type and so have different keys; groupe_id and session take no
        // part, so they do not tell two rows apart.
        c.createMatch.naturalKey = {QStringLiteral("classe_id"), QStringLiteral("matiere_id"),
                                    QStringLiteral("date_prevue"), QStringLiteral("type")};
        return c;
    }();
    return config;
}

PlanificationEvaluationDao::PlanificationEvaluationDao(AppDatabase &owner)
    : SyncedDao(owner, tableConfig(), &PlanificationEvaluationDao::fromRow)
{
}

QVariantMap PlanificationEvaluationDao::toRow(const PlanificationEvaluationItem &item, bool synced)
{
    // The names of the class, group and subject are stored beside their ids, so a listing can show
    // them without joining other tables.
    return withSyncState({
        {QStringLiteral("id"), item.id},
        {QStringLiteral("uuid"), uuidOrLocal(item.uuid, item.id)},
        {QStringLiteral("type"), item.type},
        {QStringLiteral("date_prevue"), item.datePrevue},
        {QStringLiteral("classe_id"), item.classeId},
        {QStringLiteral("groupe_id"), orNull(item.groupeId)},
        {QStringLiteral("matiere_id"), item.matiereId},
        {QStringLiteral("session"), item.session},
        {QStringLiteral("titre"), orNull(item.titre)},
        {QStringLiteral("commentaire"), orNull(item.commentaire)},
        {QStringLiteral("annee_id"), orNull(item.anneeId)},
        {QStringLiteral("classe_nom"), orNull(item.classeNom)},
        {QStringLiteral("groupe_nom"), orNull(item.groupeNom)},
        {QStringLiteral("matiere_nom"), orNull(item.matiereNom)},
        {QStringLiteral("instance_id"), orNull(item.instanceId)},
        {QStringLiteral("created_at"), isoText(item.createdAt)},
        {QStringLiteral("updated_at"), isoText(item.updatedAt)},
    }, synced);
}

PlanificationEvaluationItem PlanificationEvaluationDao::fromRow(const QVariantMap &row)
{
    // A column that is not in the row gives an invalid QVariant, so it is handled like one that
    // holds null.
    const auto value = [&row](const char *column) { return row.value(QString::fromLatin1(column)); };
    PlanificationEvaluationItem item;
    // The ids of the evaluation, class and subject are plain numbers and fall back to 0, while
    // those of the group, year and establishment stay absent when they cannot be read.
    item.id = cachevalues::parseInt(value("id")).value_or(0);
    item.uuid = textOrNone(value("uuid"));
    // A row without a type is read as an "evaluation", so the item does not come back with an
    // empty type.
    item.type = cachevalues::textOr(value("type"), QStringLiteral("evaluation"));
    item.datePrevue = cachevalues::textOr(value("date_prevue"));
    item.classeId = cachevalues::parseInt(value("classe_id")).value_or(0);
    item.groupeId = cachevalues::parseInt(value("groupe_id"));
    item.matiereId = cachevalues::parseInt(value("matiere_id")).value_or(0);
    item.session = cachevalues::textOr(value("session"));
    item.titre = textOrNone(value("titre"));
    item.commentaire = textOrNone(value("commentaire"));
    item.anneeId = cachevalues::parseInt(value("annee_id"));
    item.classeNom = textOrNone(value("classe_nom"));
    item.groupeNom = textOrNone(value("groupe_nom"));
    item.matiereNom = textOrNone(value("matiere_nom"));
    item.instanceId = cachevalues::parseInt(value("instance_id"));
    item.createdAt = dateOrNow(value("created_at"));
    item.updatedAt = dateOrNow(value("updated_at"));
    return item;
}

bool PlanificationEvaluationDao::insertOrUpdateOn(SqliteConnection &db, PlanificationEvaluationItem item, bool synced,
                                                             bool fromServer) const
{
    // The id is not optional here, so no check precedes the upsert: an item whose id is 0 is
    // passed on as id 0. updatedAt is handed over separately as a date, beside the text form held
    // in the row.
    return m_table.upsert(db, item.id, toRow(item, synced), QVariant::fromValue(item.updatedAt), synced, fromServer);
}

QCoro::Task<bool> PlanificationEvaluationDao::insertOrUpdate(PlanificationEvaluationItem item, bool synced,
                                                             bool fromServer) const
{
    SqliteConnection *db = co_await m_table.connection();
    co_return insertOrUpdateOn(*db, std::move(item), synced, fromServer);
}

QCoro::Task<QList<PlanificationEvaluationItem>> PlanificationEvaluationDao::query(std::optional<qint64> classeId,
                                                                                  std::optional<qint64> instanceId,
                                                                                  std::optional<QString> type) const
{
    SqlWhere filters;
    filters.equalsIfSet(QStringLiteral("classe_id"), classeId).equalsIfSet(QStringLiteral("type"), type);
    // This method is not a coroutine: it returns the task of ofInstance directly. The local
    // `filters` is gone by the time the caller awaits that task, so it is handed over by move.
    return ofInstance(instanceId, std::move(filters));
}

} // namespace app
