/*
 * Stores sections in the local sections table and converts them between Section objects and table
 * rows. Both write methods pass through toRow and the shared synced table, which applies the rules
 * given in tableConfig. The one needs an open connection from its caller, while the other obtains
 * it first and then does the same write. Session codes are kept as JSON text in one column,
 * written by toRow and parsed again by fromRow. A separate lookup tells whether a live section
 * already has a given name, cycle and class.
 */
#include "app/database/daos/section_dao.h"

#include "app/utils/json_reader.h"
#include "app/database/daos/dao_values.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/utils/section_session_codes.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace app {

using namespace daovalues;

const SyncedTableConfig &SectionDao::tableConfig()
{
    static const SyncedTableConfig config = [] {
        SyncedTableConfig c;
        c.table = QStringLiteral("sections");
        c.write = SyncedTableConfig::Write::UpdateInPlace;
        c.carried = {{QStringLiteral("uuid"), SyncedTableConfig::Carry::Always}};
        // One section of a name per cycle and class (or none) in an
        // establishment: its creation is recognised by them.
        c.createMatch.naturalKey = {QStringLiteral("nom"), QStringLiteral("cycle"), QStringLiteral("classe_id")};
        return c;
    }();
    return config;
}

SectionDao::SectionDao(AppDatabase &owner)
    : SyncedDao(owner, tableConfig(), &SectionDao::fromRow)
{
}

QVariantMap SectionDao::toRow(const Section &section, bool synced)
{
    // A section without codes gets them generated from its code and number of sessions, so that
    // they are in the row from the first write.
    QStringList codes = section.codesSessions();
    if (codes.isEmpty())
        codes = SectionSessionCodes::generate(section.code, section.nombreSessions);
    // The codes go in as a compact JSON array, the form that fromRow expects.
    return withSyncState({
        {QStringLiteral("id"), idFromText(section.id)},
        {QStringLiteral("uuid"), nonEmptyOrNull(section.uuid)},
        {QStringLiteral("nom"), section.nom},
        {QStringLiteral("cycle"), orNull(section.cycle)},
        {QStringLiteral("code"), orNull(section.code)},
        {QStringLiteral("nombre_sessions"), orNull(section.nombreSessions)},
        {QStringLiteral("codes_sessions"),
         QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(codes)).toJson(QJsonDocument::Compact))},
        {QStringLiteral("classe_id"), idFromText(section.classeId)},
        {QStringLiteral("classe_nom"), orNull(section.classeNom)},
        {QStringLiteral("instance_id"), idFromText(section.instanceId)},
        {QStringLiteral("created_at"), isoText(section.createdAt)},
        {QStringLiteral("updated_at"), isoText(section.updatedAt)},
    }, synced);
}

// Tolerates missing values: a row without a name gives an empty name, and codes that cannot be
// read give none at all instead of an error.
Section SectionDao::fromRow(const QVariantMap &row)
{
    const auto code = textOrNone(row.value(QStringLiteral("code")));
    const auto nombre = integerOrNone(row.value(QStringLiteral("nombre_sessions")));
    QStringList codes;
    const QVariant stored = row.value(QStringLiteral("codes_sessions"));
    if (stored.typeId() == QMetaType::QString && !stored.toString().trimmed().isEmpty()) {
        const QJsonDocument doc = QJsonDocument::fromJson(stored.toString().toUtf8());
        // Text that is not valid JSON, or is JSON of another kind, leaves the list empty. Entries
        // are trimmed and blank ones dropped, so ["S1", " "] gives only S1.
        if (doc.isArray()) {
            for (const QJsonValue &value : doc.array()) {
                const QString text = json::textForm(value.toVariant()).trimmed();
                if (!text.isEmpty())
                    codes.append(text);
            }
        }
    }
    // An empty list is passed as "no codes" and not as a list of zero codes.
    return Section(textOrNone(row.value(QStringLiteral("id"))),
                   textOrNone(row.value(QStringLiteral("nom"))).value_or(QString()),
                   textOrNone(row.value(QStringLiteral("cycle"))), code, nombre,
                   codes.isEmpty() ? std::optional<QStringList>() : std::optional<QStringList>(codes),
                   textOrNone(row.value(QStringLiteral("classe_id"))), textOrNone(row.value(QStringLiteral("uuid"))),
                   textOrNone(row.value(QStringLiteral("instance_id"))),
                   textOrNone(row.value(QStringLiteral("classe_nom"))),
                   dateOrNow(row.value(QStringLiteral("created_at"))),
                   dateOrNow(row.value(QStringLiteral("updated_at"))));
}

// Has no suspension point, so it can run between other statements of a transaction the caller has
// open on `db`.
bool SectionDao::insertOrUpdateOn(SqliteConnection &db, Section section, bool synced, bool fromServer) const
{
    return m_table.upsert(db, orNull(parseId(section.id)), toRow(section, synced),
                            QVariant::fromValue(section.updatedAt), synced, fromServer);
}

QCoro::Task<bool> SectionDao::insertOrUpdate(Section section, bool synced, bool fromServer) const
{
    SqliteConnection *db = co_await m_table.connection();
    co_return insertOrUpdateOn(*db, std::move(section), synced, fromServer);
}

// Looks only at live sections of one establishment. The cycle must be equal to the stored one,
// apart from spaces around the argument. `excludeId` leaves out the section being edited, which
// would otherwise be found as its own duplicate.
QCoro::Task<bool> SectionDao::existsByNomAndCycle(std::optional<qint64> classeId, QString cycle,
                                                  std::optional<qint64> excludeId, qint64 instanceId,
                                                  QString nom) const
{
    const QString name = nom.trimmed().toLower();
    const QString trimmedCycle = cycle.trimmed();
    // A blank name or cycle is never reported as taken; refusing blank input is left to the
    // caller.
    if (name.isEmpty() || trimmedCycle.isEmpty())
        co_return false;
    QString sql = QStringLiteral(
        "SELECT id FROM sections WHERE is_deleted = ? AND instance_id = ? AND cycle = ? AND LOWER(TRIM(nom)) = ?");
    QVariantList values{0, instanceId, trimmedCycle, name};
    if (classeId) {
        sql += QStringLiteral(" AND classe_id = ?");
        values << *classeId;
    } else {
        // Sections without a class form a group of their own. IS NULL is needed because in SQL a
        // comparison "= NULL" is never true.
        sql += QStringLiteral(" AND classe_id IS NULL");
    }
    if (excludeId) {
        sql += QStringLiteral(" AND id != ?");
        values << *excludeId;
    }
    SqliteConnection *db = co_await m_table.connection();
    // One row is enough for the answer, so the search stops at the first.
    co_return !db->query(sql + QStringLiteral(" LIMIT 1"), values).isEmpty();
}

} // namespace app
