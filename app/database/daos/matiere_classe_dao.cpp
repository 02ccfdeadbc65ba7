/*
 * Translates the links between classes and subjects to table rows and back, and writes them
 * through the shared synced table. toRow and fromRow are a pair and have to change together; the
 * constructor gives fromRow to the base class as its row reader. A row from the back end first
 * removes synced copies of the same link held under other ids, or is refused if one of them has
 * local work. Local writes skip that step.
 */
#include "app/database/daos/matiere_classe_dao.h"

#include "app/utils/json_reader.h"
#include "app/database/daos/dao_values.h"
#include "app/database/sqlite/sqlite_connection.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace app {

using namespace daovalues;

const SyncedTableConfig &MatiereClasseDao::tableConfig()
{
    static const SyncedTableConfig config = [] {
        SyncedTableConfig c;
        c.table = QStringLiteral("matiere_classe");
        c.write = SyncedTableConfig::Write::Replace;
        // A new row never takes the place of another row of the same class,
        // subject, session and option (see insertOrUpdateOn).
        c.insertVerb = QStringLiteral("INSERT");
        // getMatieresByClasse spells out the same order in its own SQL, so change both to keep the
        // lists alike.
        c.listOrder = QStringLiteral("ordre ASC, id ASC");
        // Its creation is recognised in its class's list by what it links.
        c.createMatch.naturalKey = {QStringLiteral("matiere_id"), QStringLiteral("session"),
                                    QStringLiteral("option_lycee")};
        return c;
    }();
    return config;
}

MatiereClasseDao::MatiereClasseDao(AppDatabase &owner)
    : SyncedDao(owner, tableConfig(), &MatiereClasseDao::fromRow)
{
}

QVariantMap MatiereClasseDao::toRow(const MatiereClasse &record, bool synced)
{
    // An absent list and an empty one are both stored as null, so an empty list comes back as
    // absent.
    QVariant competences;
    if (record.competences && !record.competences->isEmpty())
        competences = QString::fromUtf8(
            QJsonDocument(QJsonArray::fromStringList(*record.competences)).toJson(QJsonDocument::Compact));
    // The subject is stored twice, as separate columns and as its full JSON. Without a subject
    // object these columns are null, yet matiere_id is still written from the record.
    const auto &m = record.matiere;
    return withSyncState({
        {QStringLiteral("id"), idFromText(record.id)},
        {QStringLiteral("uuid"), orNull(record.uuid)},
        {QStringLiteral("classe_id"), idFromText(record.classeId)},
        {QStringLiteral("matiere_id"), idFromText(record.matiereId)},
        {QStringLiteral("instance_id"), idFromText(record.instanceId)},
        {QStringLiteral("coefficient"), orNull(record.coefficient)},
        {QStringLiteral("coefficient_ss"), orNull(record.coefficientSs)},
        {QStringLiteral("coefficient_se"), orNull(record.coefficientSe)},
        {QStringLiteral("coefficient_sm"), orNull(record.coefficientSm)},
        {QStringLiteral("session"), orNull(record.session)},
        {QStringLiteral("option_lycee"), orNull(record.optionLycee)},
        {QStringLiteral("ordre"), orNull(record.ordre)},
        {QStringLiteral("exclure_moyenne"), record.exclureMoyenne ? 1 : 0},
        {QStringLiteral("competences_json"), competences},
        {QStringLiteral("matiere_nom"), m ? QVariant(m->nom) : QVariant()},
        {QStringLiteral("matiere_code"), m ? orNull(m->code) : QVariant()},
        {QStringLiteral("matiere_description"), m ? orNull(m->description) : QVariant()},
        {QStringLiteral("matiere_json"),
         m ? QVariant(QString::fromUtf8(QJsonDocument(m->toJson()).toJson(QJsonDocument::Compact))) : QVariant()},
        {QStringLiteral("created_at"), isoText(record.createdAt)},
        {QStringLiteral("updated_at"), isoText(record.updatedAt)},
    }, synced);
}

MatiereClasse MatiereClasseDao::fromRow(const QVariantMap &row)
{
    MatiereClasse record;
    const QString matiereNom = json::textForm(row.value(QStringLiteral("matiere_nom")));
    const QString matiereJson = json::textForm(row.value(QStringLiteral("matiere_json")));
    // A stored name is enough to build the subject from the columns, with the link's own
    // matiere_id as its id, and the JSON is then not read. Only when the name is empty does the
    // JSON serve as the source.
    if (!matiereNom.isEmpty()) {
        MatiereRef ref;
        ref.id = textOrNone(row.value(QStringLiteral("matiere_id")));
        ref.nom = matiereNom;
        ref.code = textOrNone(row.value(QStringLiteral("matiere_code")));
        ref.description = textOrNone(row.value(QStringLiteral("matiere_description")));
        record.matiere = ref;
    } else if (!matiereJson.isEmpty()) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(matiereJson.toUtf8(), &error);
        // JSON that is malformed or not an object is logged and leaves the subject unset; the rest
        // of the record is still read.
        if (error.error == QJsonParseError::NoError && doc.isObject())
            record.matiere = MatiereRef::fromJson(doc.object());
        else
            qDebug().noquote() << QStringLiteral("Erreur lors du parsing de la matière depuis JSON: ") +
                                      (error.error != QJsonParseError::NoError ? error.errorString()
                                                                               : QStringLiteral("objet attendu"));
    }
    const QString competences = json::textForm(row.value(QStringLiteral("competences_json")));
    if (!competences.isEmpty()) {
        const QJsonDocument doc = QJsonDocument::fromJson(competences.toUtf8());
        // Text that is not a JSON array leaves the list unset. Blank entries are dropped, so
        // ["lire", "  "] gives only "lire", and an array of nothing but blanks gives an empty
        // list.
        if (doc.isArray()) {
            QStringList list;
            for (const QJsonValue &value : doc.array()) {
                const QString text = json::textForm(value.toVariant()).trimmed();
                if (!text.isEmpty())
                    list.append(text);
            }
            record.competences = list;
        }
    }
    record.id = textOrNone(row.value(QStringLiteral("id")));
    record.classeId = textOrNone(row.value(QStringLiteral("classe_id")));
    record.matiereId = textOrNone(row.value(QStringLiteral("matiere_id")));
    record.instanceId = textOrNone(row.value(QStringLiteral("instance_id")));
    record.uuid = textOrNone(row.value(QStringLiteral("uuid")));
    record.session = textOrNone(row.value(QStringLiteral("session")));
    record.optionLycee = textOrNone(row.value(QStringLiteral("option_lycee")));
    record.ordre = json::parseIntegerText(json::textForm(row.value(QStringLiteral("ordre"))));
    record.exclureMoyenne = json::flagOneOrText(row.value(QStringLiteral("exclure_moyenne")));
    record.coefficient = integerOrNone(row.value(QStringLiteral("coefficient")));
    record.coefficientSs = integerOrNone(row.value(QStringLiteral("coefficient_ss")));
    record.coefficientSe = integerOrNone(row.value(QStringLiteral("coefficient_se")));
    record.coefficientSm = integerOrNone(row.value(QStringLiteral("coefficient_sm")));
    record.createdAt = dateOrNow(row.value(QStringLiteral("created_at")));
    record.updatedAt = dateOrNow(row.value(QStringLiteral("updated_at")));
    return record;
}

// Returns false without writing anything when a server row meets local work on the same link. The
// connection is the caller's, and the whole method runs on it without suspending.
bool MatiereClasseDao::insertOrUpdateOn(SqliteConnection &db, MatiereClasse record, bool synced, bool fromServer) const
{
    if (fromServer) {
        // The back end's row of a link held here under another id: a copy
        // with nothing to send gives way; one with local work stays, and
        // its own push meets the back end's row.
        const auto id = parseId(record.id);
        // SQL's = never matches a null, so IFNULL lets rows without a session or option take part
        // in the comparison. The last condition leaves out the row with the incoming id, which the
        // upsert handles itself.
        const auto twins = db.query(
            QStringLiteral("SELECT id, sync_status FROM matiere_classe WHERE classe_id = ? AND matiere_id = ? AND "
                           "IFNULL(session, '') = ? AND IFNULL(option_lycee, '') = ? AND id != ?"),
            {idFromText(record.classeId), idFromText(record.matiereId), record.session.value_or(QString()),
             record.optionLycee.value_or(QString()), id ? QVariant(*id) : QVariant()});
        // All twins are checked before any is deleted. With twin 4 synced and twin 9 waiting to be
        // sent, the method returns here and row 4 is still in place. Any status other than
        // "synced", even an empty one, counts as local work.
        for (const QVariantMap &twin : twins) {
            const QString status = twin.value(QStringLiteral("sync_status")).toString();
            if (status != QLatin1String("synced"))
                return false;
        }
        // Has to come before the upsert: the table is configured with a plain INSERT, which does
        // not push aside a row it conflicts with.
        for (const QVariantMap &twin : twins)
            db.execute(QStringLiteral("DELETE FROM matiere_classe WHERE id = ?"), {twin.value(QStringLiteral("id"))});
    }
    return m_table.upsert(db, orNull(parseId(record.id)), toRow(record, synced), QVariant::fromValue(record.updatedAt),
                            synced, fromServer);
}

// The connection is awaited first and nothing suspends after that, so no other coroutine of this
// thread can slip in between the twin check, the deletions and the write.
QCoro::Task<bool> MatiereClasseDao::insertOrUpdate(MatiereClasse record, bool synced, bool fromServer) const
{
    SqliteConnection *db = co_await m_table.connection();
    co_return insertOrUpdateOn(*db, std::move(record), synced, fromServer);
}

// Soft-deleted links are left out. SQLite sorts nulls first in ascending order, so links without
// an ordre lead the list, and id settles ties so that the order stays the same from call to call.
QCoro::Task<QList<MatiereClasse>> MatiereClasseDao::getMatieresByClasse(qint64 classeId) const
{
    SqliteConnection *db = co_await m_table.connection();
    co_return records(db->query(
        QStringLiteral("SELECT * FROM matiere_classe WHERE classe_id = ? AND is_deleted = ? ORDER BY ordre ASC, id ASC"),
        {classeId, 0}));
}

} // namespace app
