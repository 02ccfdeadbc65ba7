/*
 * Keeps a local copy of attendance records for two kinds of person, pupils and teachers, with one
 * body of code steered by a Person description that gives the table names, keys and column prefix.
 * upsertMany flattens each record into columns for filtering and also stores it whole as JSON;
 * query filters on the columns but returns the JSON, while statsSummary only counts rows. A second
 * table holds form data per establishment. Database errors inside the try blocks are logged and
 * turned into an empty or zero result.
 */
#include "app/database/daos/attendance_record_table.h"

#include "app/database/app_database.h"
#include "app/database/daos/cache_values.h"
#include "app/database/daos/dao_values.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/sqlite_transaction.h"

#include <QCoroTask>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <exception>

namespace app {

using namespace cachevalues;

namespace {

// A key that is missing or holds anything but a map gives an empty map, so later lookups in it
// simply yield null.
QVariantMap objectOf(const QVariantMap &record, const QString &key)
{
    const QVariant value = record.value(key);
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

QString what(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// Rounds by way of text: 66.666 is printed as "66.7" and read back as 66.7.
double oneDecimal(double value)
{
    return QString::number(value, 'f', 1).toDouble();
}

} // namespace

// The values are given by position, so their order must match the fields of Person. "eleve"
// appears twice because the key of the nested object and the column prefix are separate fields
// that happen to be equal.
const AttendanceRecordTable::Person &AttendanceRecordTable::eleve()
{
    static const Person p{QStringLiteral("presence_eleves"), QStringLiteral("presence_eleve_form_cache"),
                          QStringLiteral("eleve"), QStringLiteral("eleve_id"), QStringLiteral("eleve"),
                          QStringLiteral("PresenceEleveDao")};
    return p;
}

// The id column is enseignant_utilisateur_id here and not the prefix with "_id" added, which is
// why Person names it separately.
const AttendanceRecordTable::Person &AttendanceRecordTable::enseignant()
{
    static const Person p{QStringLiteral("presence_enseignants"), QStringLiteral("presence_enseignant_form_cache"),
                          QStringLiteral("enseignant"), QStringLiteral("enseignant_utilisateur_id"),
                          QStringLiteral("enseignant"), QStringLiteral("PresenceEnseignantDao")};
    return p;
}

AttendanceRecordTable::AttendanceRecordTable(AppDatabase &owner, const Person &person)
    : m_owner(owner)
    , m_person(person)
{
}

// Most columns exist to filter, sort or count. Readers get data_json, the record as it came, so
// changing a column here alters what query finds but not what it returns. Rows are marked "synced"
// at once, whatever the record says.
QVariantMap AttendanceRecordTable::recordToRow(const QVariantMap &record, const QString &now) const
{
    const QVariantMap person = objectOf(record, m_person.object);
    const QVariantMap classe = objectOf(record, QStringLiteral("classe"));
    const QVariantMap groupe = objectOf(record, QStringLiteral("groupe"));
    const QVariantMap matiere = objectOf(record, QStringLiteral("matiere"));
    // The flat key wins, and the nested object is the fallback: without a classe_id, a classe
    // holding id 7 gives 7. If neither can be read, the column is null.
    const auto idOf = [&](const QString &key, const QVariantMap &nested) {
        const auto direct = parseInt(record.value(key));
        return intOrNull(direct ? direct : parseInt(nested.value(QStringLiteral("id"))));
    };
    const QString nom = textOr(person.value(QStringLiteral("nom")));
    const QString prenom = textOr(person.value(QStringLiteral("prenom")));
    const QVariant deleted = record.value(QStringLiteral("is_deleted"));
    // Deleted means a boolean true or a number equal to 1. The text "1" does not count.
    const bool isDeleted = (deleted.typeId() == QMetaType::Bool && deleted.toBool()) ||
                           (parseInt(deleted) == 1 && deleted.typeId() != QMetaType::QString);
    // The search column holds first name, space, last name in lower case: "Awa" and "DIOP" give
    // "awa diop", and trimming removes the stray space when one is missing. query lowers its
    // search text in the same way, which matters for accented letters, since SQLite's LIKE by
    // default ignores case only for ASCII.
    return {
        {QStringLiteral("id"), intOrNull(parseInt(record.value(QStringLiteral("id"))))},
        {QStringLiteral("uuid"), textOrNull(record.value(QStringLiteral("uuid")))},
        {QStringLiteral("type_presence"), textOrNull(record.value(QStringLiteral("type_presence")))},
        {QStringLiteral("motif"), textOrNull(record.value(QStringLiteral("motif")))},
        {QStringLiteral("date"), textOrNull(record.value(QStringLiteral("date")))},
        {QStringLiteral("heure_arrive"), textOrNull(record.value(QStringLiteral("heure_arrive")))},
        {QStringLiteral("heure_depart"), textOrNull(record.value(QStringLiteral("heure_depart")))},
        {m_person.idColumn, idOf(m_person.idColumn, person)},
        {QStringLiteral("classe_id"), idOf(QStringLiteral("classe_id"), classe)},
        {QStringLiteral("groupe_id"), idOf(QStringLiteral("groupe_id"), groupe)},
        {QStringLiteral("matiere_id"), idOf(QStringLiteral("matiere_id"), matiere)},
        {QStringLiteral("option_filter"), textOrNull(record.value(QStringLiteral("option")))},
        {QStringLiteral("annee_id"), intOrNull(parseInt(record.value(QStringLiteral("annee_id"))))},
        {QStringLiteral("instance_id"), intOrNull(parseInt(record.value(QStringLiteral("instance_id"))))},
        {m_person.prefix + QStringLiteral("_nom"), nom},
        {m_person.prefix + QStringLiteral("_prenom"), prenom},
        {m_person.prefix + QStringLiteral("_search"), (prenom + QLatin1Char(' ') + nom).trimmed().toLower()},
        {QStringLiteral("classe_nom"), textOrNull(classe.value(QStringLiteral("nom")))},
        {QStringLiteral("groupe_nom"), textOrNull(groupe.value(QStringLiteral("nom")))},
        {QStringLiteral("matiere_nom"), textOrNull(matiere.value(QStringLiteral("nom")))},
        {QStringLiteral("is_deleted"), isDeleted ? 1 : 0},
        {QStringLiteral("data_json"), jsonText(record)},
        {QStringLiteral("cached_at"), now},
        {QStringLiteral("updated_at"), now},
        {QStringLiteral("sync_status"), QStringLiteral("synced")},
    };
}

// Stores the batch in one transaction. An error while writing is logged and not passed on, so the
// caller cannot tell from the return that the batch was not committed. The wait for the connection
// stands outside the try, so an exception from it does reach the caller.
QCoro::Task<void> AttendanceRecordTable::upsertMany(QList<QVariantMap> records) const
{
    if (records.isEmpty())
        co_return;
    SqliteConnection *db = co_await m_owner.database();
    // Taken once, so all rows of a batch carry the same time.
    const QString now = daovalues::nowText();
    try {
        SqliteTransaction tx(*db);
        for (const QVariantMap &record : records) {
            // A record without a readable id is skipped, and the rest of the batch is still
            // stored.
            if (!parseInt(record.value(QStringLiteral("id"))))
                continue;
            const QVariantMap row = recordToRow(record, now);
            QStringList marks;
            QVariantList values;
            // QVariantMap iterates in key order and keys() returns the same order, so each value
            // lines up with its column name below.
            for (auto it = row.cbegin(); it != row.cend(); ++it) {
                marks << QStringLiteral("?");
                values << it.value();
            }
            // Table and column names cannot be bound as parameters, so they are put into the text.
            // They come from Person and from the fixed keys of recordToRow, while the record's own
            // data is bound.
            db->execute(QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
                            .arg(m_person.table, row.keys().join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                        values);
        }
        tx.commit();
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("⚠️ %1.upsertMany: ").arg(m_person.logName) + what(e);
    }
}

// Each filter that is set adds a condition, and all of them must hold. The placeholders are
// positional, so values must be appended in the same order as the conditions.
QCoro::Task<QList<QVariantMap>> AttendanceRecordTable::query(Filter filter) const
{
    // An empty list means that no class is allowed, so nothing is returned. An absent list means
    // no restriction by class.
    if (filter.allowedClasseIds && filter.allowedClasseIds->isEmpty())
        co_return QList<QVariantMap>{};
    // A null flag counts as not deleted.
    QStringList conditions{QStringLiteral("(is_deleted = 0 OR is_deleted IS NULL)")};
    QVariantList values;
    const auto add = [&](const QString &condition, const QVariant &value) {
        conditions << condition;
        values << value;
    };
    if (filter.instanceId)
        add(QStringLiteral("instance_id = ?"), *filter.instanceId);
    if (filter.classeId)
        add(QStringLiteral("classe_id = ?"), *filter.classeId);
    // Applies on top of classeId, so asking for a class outside the allowed ones finds nothing.
    // Ids 3 and 5 give "classe_id IN (?, ?)" with two bound values.
    if (filter.allowedClasseIds) {
        QStringList marks;
        for (qint64 id : *filter.allowedClasseIds) {
            marks << QStringLiteral("?");
            values << id;
        }
        conditions << QStringLiteral("classe_id IN (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
    }
    if (filter.groupeId)
        add(QStringLiteral("groupe_id = ?"), *filter.groupeId);
    if (filter.matiereId)
        add(QStringLiteral("matiere_id = ?"), *filter.matiereId);
    if (filter.date && !filter.date->isEmpty())
        add(QStringLiteral("date = ?"), *filter.date);
    if (filter.typePresence && !filter.typePresence->isEmpty())
        add(QStringLiteral("type_presence = ?"), *filter.typePresence);
    // Matches anywhere in the full name: " AWA " becomes "%awa%". Text that is only spaces sets no
    // filter.
    if (filter.search && !filter.search->trimmed().isEmpty())
        add(m_person.prefix + QStringLiteral("_search LIKE ?"),
            QStringLiteral("%") + filter.search->trimmed().toLower() + QStringLiteral("%"));
    // Must be appended last, because the placeholder of LIMIT ends the statement.
    values << filter.limit;
    QList<QVariantMap> out;
    try {
        SqliteConnection *db = co_await m_owner.database();
        const auto rows = db->query(QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY date DESC, %3_prenom ASC, "
                                                   "%3_nom ASC LIMIT ?")
                                        .arg(m_person.table, conditions.join(QStringLiteral(" AND ")), m_person.prefix),
                                    values);
        // A row whose JSON cannot be read as an object is left out, so the result may hold fewer
        // records than the rows found.
        for (const QVariantMap &row : rows)
            if (const auto record = objectOrNone(row.value(QStringLiteral("data_json"))))
                out << *record;
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("⚠️ %1.query: ").arg(m_person.logName) + what(e);
        // Drops what was already collected, so a failure gives an empty list and never a partial
        // one.
        out.clear();
    }
    co_return out;
}

// The counts are 0 but the rates are null: with no records there is no rate, which is different
// from a rate of 0 percent.
QVariantMap AttendanceRecordTable::zeroSummary(const QString &date)
{
    return {{QStringLiteral("date"), date},         {QStringLiteral("total"), 0},
            {QStringLiteral("presents"), 0},        {QStringLiteral("absents"), 0},
            {QStringLiteral("taux_presence"), QVariant()}, {QStringLiteral("taux_absence"), QVariant()}};
}

// A single classeId takes precedence over classeIds. With neither, all classes are counted.
QCoro::Task<QVariantMap> AttendanceRecordTable::statsSummary(std::optional<qint64> classeId,
                                                             std::optional<QList<qint64>> classeIds, QString date,
                                                             std::optional<qint64> instanceId) const
{
    // An empty list counts as no class only when classeId is absent; classeId 4 with an empty list
    // still counts class 4.
    if (!classeId && classeIds && classeIds->isEmpty())
        co_return zeroSummary(date);
    // The LIKE also catches stored values that have a time after the day, which query, comparing
    // for equality, does not.
    QStringList conditions{QStringLiteral("(is_deleted = 0 OR is_deleted IS NULL)"),
                           QStringLiteral("(date = ? OR date LIKE ?)")};
    // The day is bound twice, once for each placeholder of the date condition, and first, because
    // that condition comes before the optional ones.
    QVariantList values{date, date + QStringLiteral("%")};
    if (instanceId) {
        conditions << QStringLiteral("instance_id = ?");
        values << *instanceId;
    }
    if (classeId) {
        conditions << QStringLiteral("classe_id = ?");
        values << *classeId;
    } else if (classeIds && !classeIds->isEmpty()) {
        QStringList marks;
        for (qint64 id : *classeIds) {
            marks << QStringLiteral("?");
            values << id;
        }
        conditions << QStringLiteral("classe_id IN (") + marks.join(QLatin1Char(',')) + QStringLiteral(")");
    }
    // The same statement and values serve all three counts. The type conditions added below are
    // literals without placeholders, so the value list fits each of them.
    const QString base =
        QStringLiteral("SELECT COUNT(*) AS c FROM %1 WHERE %2").arg(m_person.table, conditions.join(QStringLiteral(" AND ")));
    QVariantMap summary = zeroSummary(date);
    try {
        SqliteConnection *db = co_await m_owner.database();
        // The total takes in records of any type, so presents and absents may add up to less.
        const qint64 total = parseInt(db->queryValue(base, values)).value_or(0);
        const qint64 presents =
            parseInt(db->queryValue(base + QStringLiteral(" AND type_presence = 'present'"), values)).value_or(0);
        const qint64 absents =
            parseInt(db->queryValue(base + QStringLiteral(" AND type_presence = 'absent'"), values)).value_or(0);
        summary.insert(QStringLiteral("total"), total);
        summary.insert(QStringLiteral("presents"), presents);
        summary.insert(QStringLiteral("absents"), absents);
        // Avoids dividing by zero; without records the rates stay null. With 20 records, 17
        // present and 2 absent, the rates are 85.0 and 10.0.
        if (total >= 1) {
            summary.insert(QStringLiteral("taux_presence"), oneDecimal(double(presents) / double(total) * 100.0));
            summary.insert(QStringLiteral("taux_absence"), oneDecimal(double(absents) / double(total) * 100.0));
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("⚠️ %1.statsSummary: ").arg(m_person.logName) + what(e);
        // Starts again from zeros, so counts filled in before the error are not returned half
        // done.
        summary = zeroSummary(date);
    }
    co_return summary;
}

// Null, empty or broken text and JSON that is not an object, such as an array, all give none, so
// callers need no error handling of their own.
std::optional<QVariantMap> AttendanceRecordTable::objectOrNone(const QVariant &jsonText)
{
    if (jsonText.isNull())
        return std::nullopt;
    const QString text = jsonText.toString();
    if (text.isEmpty())
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        return std::nullopt;
    return doc.object().toVariantMap();
}

// The form data is kept whole as one JSON text under the establishment's id. A failure is only
// logged, so callers go on without the cache.
QCoro::Task<void> AttendanceRecordTable::upsertFormDataCache(QVariantMap formData, qint64 instanceId) const
{
    try {
        SqliteConnection *db = co_await m_owner.database();
        const QString now = daovalues::nowText();
        db->execute(QStringLiteral("INSERT OR REPLACE INTO %1 (instance_id, data_json, cached_at, updated_at) "
                                   "VALUES (?, ?, ?, ?)")
                        .arg(m_person.formTable),
                    {instanceId, jsonText(formData), now, now});
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("⚠️ %1.upsertFormDataCache: ").arg(m_person.logName) + what(e);
    }
}

// None can mean nothing cached, unreadable JSON or a database error; only the last is logged here,
// and the caller cannot tell them apart.
QCoro::Task<std::optional<QVariantMap>> AttendanceRecordTable::getFormDataCache(qint64 instanceId) const
{
    std::optional<QVariantMap> out;
    try {
        SqliteConnection *db = co_await m_owner.database();
        const auto rows = db->query(
            QStringLiteral("SELECT data_json FROM %1 WHERE instance_id = ? LIMIT 1").arg(m_person.formTable), {instanceId});
        if (!rows.isEmpty())
            out = objectOrNone(rows.first().value(QStringLiteral("data_json")));
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("⚠️ %1.getFormDataCache: ").arg(m_person.logName) + what(e);
    }
    co_return out;
}

} // namespace app
