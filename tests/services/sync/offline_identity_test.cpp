/*
 * Seeds a local database with rows under negative temporary ids that name one another through
 * columns, cached JSON and a queued payload, then runs the sync service against a fake school
 * server and checks which id each reference ends on. The tests share one order: environment,
 * school installed on its backend, offline rows, and last the service that runs over them. The new
 * server id is found by class name, so the names seeded must be unique. Leftover references to the
 * temporary id are then counted in the local tables, and the recorded requests show what was sent.
 */
#include "tests/services/sync/sync_test_support.h"
#include "tests/support/school_backend.h"
#include "tests/support/test_registry.h"

#include "app/database/temporary_ids.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace app;

namespace {

const QString kOfflineStamp = QStringLiteral("2026-12-01T09:15:00.250000");

// Builds the statement from the map itself. QVariantMap is sorted by key, so keys() and values()
// come in the same order and each mark gets its own column's value: {nom, id} becomes "(id,nom)
// VALUES (?,?)". Table and column names are pasted into the SQL unescaped, so pass literals; an
// empty map gives a statement SQLite rejects.
void insertRow(SqliteConnection &db, const QString &table, QVariantMap columns)
{
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(table, columns.keys().join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
               columns.values());
}

// The columns shared by the offline rows; callers merge their own into the returned copy with
// insert(), which replaces a key already present. The "pending" status is what makes the sync pick
// the row up.
QVariantMap pendingColumns(qint64 id)
{
    return {{"id", id},
            {"instance_id", synctest::Env::kInstance},
            {"is_deleted", 0},
            {"created_at", kOfflineStamp},
            {"updated_at", kOfflineStamp},
            {"sync_status", "pending"}};
}

QString jsonText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// What a user made offline: a class, a section of it and a transfer of a
// student into it, each under a temporary id; the student's cached item and
// a queued enrolment name the class too.
struct OfflineWork
{
    qint64 classe = 0;
    qint64 section = 0;
    qint64 transfert = 0;
    // The server's id for the student, not a temporary one. The cached row in eleves is stored
    // under eleve + 900000, so 904201, and the two must not be mixed up when looking a row up.
    qint64 eleve = 0;
    qint64 groupe = 0;
    // The queue entry's own id. The first test still finds the entry under it after a full run,
    // with a rewritten payload.
    qint64 queued = 0;

    // The school must be installed and hold at least one group, since the first one is taken
    // without a check. Build this before the service runs: the rows have to be there when the sync
    // looks for pending work.
    OfflineWork(SqliteConnection &db, testsupport::SchoolBackend &school)
    {
        eleve = 4201; // a student the back end knows
        groupe = school.rows(QStringLiteral("/groupes")).first().toObject().value("id").toInteger();
        // The class id is taken before the section and the transfer are written, because both
        // store it in classe_id. They therefore point at a row that exists locally and that the
        // server has not heard of yet.
        classe = TemporaryIds::take(db);
        section = TemporaryIds::take(db);
        transfert = TemporaryIds::take(db);
        QVariantMap c = pendingColumns(classe);
        c.insert({{"nom", "6e Année B"}, {"cycle", "Collège"}});
        insertRow(db, QStringLiteral("classes"), c);
        QVariantMap s = pendingColumns(section);
        // The class is named twice here, by id and by a copy of its name. The id is what the sync
        // has to replace.
        s.insert({{"nom", "Section soir"}, {"cycle", "Collège"}, {"code", "SOIR"}, {"nombre_sessions", 2},
                  {"classe_id", classe}, {"classe_nom", "6e Année B"}});
        insertRow(db, QStringLiteral("sections"), s);
        QVariantMap t = pendingColumns(transfert);
        t.insert({{"type", "classe"}, {"eleve_id", eleve}, {"eleve_nom", "Camara"}, {"eleve_prenom", "Mariama"},
                  {"classe_id", classe}, {"classe_nom", "6e Année B"}, {"groupe_id", groupe}});
        insertRow(db, QStringLiteral("transferts"), t);
        // The student's cached item, changed offline to show the new class.
        const QJsonObject item{{"id", eleve + 900000},
                               {"nom", "Camara"},
                               {"classe_id", classe},
                               {"classe", QJsonObject{{"id", classe}, {"nom", "6e Année B"}}}};
        // This one row names the class in three places: the classe_id column, "classe_id" in the
        // JSON and "id" in the nested "classe" object. A rewrite that forgot the JSON would leave
        // the column and the cached item disagreeing.
        QVariantMap e = pendingColumns(eleve + 900000);
        e.insert({{"nom", "Camara"}, {"classe_id", classe}, {"data_json", jsonText(item)}});
        insertRow(db, QStringLiteral("eleves"), e);
        queued = TemporaryIds::take(db);
        // The payload mixes a temporary id, "classe", with a real one, "eleveId" 4201. The rewrite
        // has to change the first and leave the second as it is.
        insertRow(db, QStringLiteral("pending_inscriptions"),
                  {{"id", queued},
                   {"kind", "create"},
                   {"client_uuid", "9b1f0c2e-offline"},
                   {"payload_json", jsonText(QJsonObject{{"classe", classe}, {"eleveId", eleve}})},
                   {"sync_status", "pending"},
                   {"instance_id", synctest::Env::kInstance},
                   {"created_at", kOfflineStamp}});
    }
};

// Every place the schema says can name a class, holding `id`.
int placesNaming(SqliteConnection &db, qint64 id)
{
    // Adds up one count per place, so the rows of OfflineWork give 7 before a run and 0 once every
    // reference has moved. The JSON queries compare with a number, so an id held as text is not
    // counted; reading the payload back covers that case.
    int n = 0;
    for (const char *sql : {"SELECT COUNT(*) FROM classes WHERE id = ?", "SELECT COUNT(*) FROM sections WHERE classe_id = ?",
                            "SELECT COUNT(*) FROM transferts WHERE classe_id = ?",
                            "SELECT COUNT(*) FROM eleves WHERE classe_id = ?",
                            "SELECT COUNT(*) FROM eleves WHERE json_extract(data_json, '$.classe_id') = ?",
                            "SELECT COUNT(*) FROM eleves WHERE json_extract(data_json, '$.classe.id') = ?",
                            "SELECT COUNT(*) FROM pending_inscriptions WHERE json_extract(payload_json, '$.classe') = ?"})
        n += int(db.queryValue(QString::fromLatin1(sql), {id}).toLongLong());
    return n;
}

// Matches on the end of the route, so a prefix before the path does not matter, and "/classes"
// does not match "/transfert-classe". The requests are copied in the order they were recorded, so
// the list stays usable after clearRequests().
QList<testsupport::RecordedRequest> posts(const testsupport::FakeBackend &backend, const QString &pathPart)
{
    QList<testsupport::RecordedRequest> out;
    for (const auto &r : backend.requests())
        if (r.method == QLatin1String("POST") && r.route.endsWith(pathPart))
            out << r;
    return out;
}

// Gives the id of the first class with that name, or 0 when the school has none. Callers check for
// a value above 0 first, since a missing class would otherwise turn later comparisons into
// comparisons with 0.
qint64 serverClassNamed(testsupport::SchoolBackend &school, const QString &nom)
{
    for (const QJsonValue &row : school.rows(QStringLiteral("/classes")))
        if (row.toObject().value("nom").toString() == nom)
            return row.toObject().value("id").toInteger();
    return 0;
}

} // namespace

// Rows made offline get temporary ids; one run moves every reference to the
// server's ids, or, when something fails, leaves each row consistent.
class OfflineIdentityTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void oneRunPutsEveryReferenceOnTheServerIds()
    {
        synctest::Env env;
        testsupport::SchoolBackend school(env.backend, synctest::Env::kInstance, 3);
        school.install();
        const OfflineWork work(*env.db, school);
        // Checks the starting point: temporary ids are below zero and server ids above, so the two
        // can never be confused in the checks that follow.
        QVERIFY(work.classe < 0 && work.section < 0 && work.transfert < 0);

        SyncService service(env.options());
        QCoro::waitFor(service.syncAll());
        QCOMPARE(service.status(), QStringLiteral("completed"));

        const qint64 serverClass = serverClassNamed(school, QStringLiteral("6e Année B"));
        QVERIFY(serverClass > 0);
        // Covers the seven places at once, the class row included: it must have left its temporary
        // id rather than been copied beside it.
        QCOMPARE(placesNaming(*env.db, work.classe), 0);
        QCOMPARE(env.row(QStringLiteral("classes"), serverClass).value("sync_status").toString(), QStringLiteral("synced"));
        // The children went out with the server's id, never the temporary one.
        const auto sectionPosts = posts(env.backend, QStringLiteral("/sections"));
        // Exactly one, so the section was neither skipped nor sent again after its class changed
        // id.
        QCOMPARE(sectionPosts.size(), 1);
        QCOMPARE(QJsonDocument::fromJson(sectionPosts.first().body).object().value("classe_id").toInteger(), serverClass);
        const auto transferPosts = posts(env.backend, QStringLiteral("/transfert-classe"));
        QCOMPARE(transferPosts.size(), 1);
        QCOMPARE(QJsonDocument::fromJson(transferPosts.first().body).object().value("classe_id").toInteger(), serverClass);
        // Local rows, cached JSON and the queued payload name the server id.
        const auto section = env.db->query(QStringLiteral("SELECT * FROM sections WHERE nom = 'Section soir'"));
        QCOMPARE(section.size(), 1);
        // The section is looked up by name because its own id changed too; a positive one shows
        // that it was swapped like its class.
        QVERIFY(section.first().value("id").toLongLong() > 0);
        QCOMPARE(section.first().value("classe_id").toLongLong(), serverClass);
        // The cached student keeps its local id, 904201, through the run; just the class
        // references inside it move.
        const QVariantMap eleve = env.row(QStringLiteral("eleves"), work.eleve + 900000);
        QCOMPARE(eleve.value("classe_id").toLongLong(), serverClass);
        const QJsonObject item = QJsonDocument::fromJson(eleve.value("data_json").toString().toUtf8()).object();
        QCOMPARE(item.value("classe_id").toInteger(), serverClass);
        QCOMPARE(item.value("classe").toObject().value("id").toInteger(), serverClass);
        // The nested name must survive: the rewrite replaces the id inside the object, not the
        // whole object.
        QCOMPARE(item.value("classe").toObject().value("nom").toString(), QStringLiteral("6e Année B"));
        const QJsonObject payload = QJsonDocument::fromJson(
            env.row(QStringLiteral("pending_inscriptions"), work.queued).value("payload_json").toString().toUtf8()).object();
        QCOMPARE(payload.value("classe").toInteger(), serverClass);
        // The student's id was already the server's, so it must come through the rewrite of the
        // payload unchanged.
        QCOMPARE(payload.value("eleveId").toInteger(), work.eleve);
        // Counts by class rather than by the transfer's id, so the check holds whatever id the
        // transfer ended under, and a duplicate would make it 2.
        QCOMPARE(env.db->queryValue(QStringLiteral("SELECT COUNT(*) FROM transferts WHERE classe_id = ?"), {serverClass})
                     .toLongLong(),
                 qint64(1));
    }

    // Runs the sync twice over the same rows. The first run has the section refused while its
    // class and the transfer go through; the second must send just what is left, without creating
    // the class again.
    void aFailedCreateLeavesItsRowPendingOnValidReferences()
    {
        synctest::Env env;
        testsupport::SchoolBackend school(env.backend, synctest::Env::kInstance, 3);
        school.install();
        const OfflineWork work(*env.db, school);
        // Queues a single answer ahead of the school's own, so the first POST of a section gets a
        // 500 and the one in the second run is handled normally. It has to be queued before
        // syncAll() starts.
        env.backend.enqueue(QStringLiteral("POST"), QStringLiteral("/sections"),
                            testsupport::ScriptedAnswer::json(500, QJsonObject{{"success", false}, {"message", "Erreur serveur"}}));

        SyncService service(env.options());
        QCoro::waitFor(service.syncAll());

        const qint64 serverClass = serverClassNamed(school, QStringLiteral("6e Année B"));
        QVERIFY(serverClass > 0);
        // The class reference moved even in the section that failed. If it had not, the section
        // would name a class id that no longer exists locally.
        QCOMPARE(placesNaming(*env.db, work.classe), 0);
        // The section stays pending under its own temporary id, naming the
        // class by its server id: the next run sends it as it is.
        const QVariantMap section = env.row(QStringLiteral("sections"), work.section);
        QCOMPARE(section.value("sync_status").toString(), QStringLiteral("pending"));
        QCOMPARE(section.value("classe_id").toLongLong(), serverClass);
        // One refused child does not hold back the other: the transfer still went out in the same
        // run.
        QCOMPARE(posts(env.backend, QStringLiteral("/transfert-classe")).size(), 1);

        // Without this the counts below would include the first run, which already posted the
        // class once and the section once.
        env.backend.clearRequests();
        QCoro::waitFor(service.syncAll());
        QCOMPARE(posts(env.backend, QStringLiteral("/sections")).size(), 1);
        // The temporary row must be gone and, by the next check, exactly one synced section must
        // stand in its place; either check alone would miss a duplicate.
        QVERIFY(env.row(QStringLiteral("sections"), work.section).isEmpty());
        QCOMPARE(env.db->queryValue(QStringLiteral("SELECT COUNT(*) FROM sections WHERE nom = 'Section soir' AND "
                                                   "classe_id = ? AND sync_status = 'synced'"),
                                    {serverClass})
                     .toLongLong(),
                 qint64(1));
        // The class was synced by the first run, so a second POST would create it twice on the
        // server.
        QCOMPARE(posts(env.backend, QStringLiteral("/classes")).size(), 0);
    }

    // Checks that the move to a server id is all or nothing: a failure on one table must also undo
    // the updates already made to the others.
    void aStoreFaultInsideTheRewriteLeavesEverythingAsBefore()
    {
        synctest::Env env;
        testsupport::SchoolBackend school(env.backend, synctest::Env::kInstance, 3);
        school.install();
        const OfflineWork work(*env.db, school);
        // The disk refuses the rewrite of the cached student half way, after
        // the section and the transfer were already moved.
        env.db->execute(QStringLiteral("CREATE TRIGGER identity_fault BEFORE UPDATE OF data_json ON eleves "
                                       "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
        // The class must stay first: the checks below treat entry 0 apart and compare entries from
        // 1 on as whole rows.
        const QList<QPair<QString, qint64>> made{{QStringLiteral("classes"), work.classe},
                                                 {QStringLiteral("sections"), work.section},
                                                 {QStringLiteral("transferts"), work.transfert},
                                                 {QStringLiteral("eleves"), work.eleve + 900000},
                                                 {QStringLiteral("pending_inscriptions"), work.queued}};
        QList<QVariantMap> before;
        for (const auto &[table, id] : made)
            before << env.row(table, id);

        SyncService service(env.options());
        QCoro::waitFor(service.syncAll());

        // The back end made the class, but nothing here moved: the class is
        // still under its temporary id, in flight (so the next run finds the
        // back end's copy by the key it was sent with instead of sending it
        // again), and its children still name it.
        QCOMPARE(posts(env.backend, QStringLiteral("/classes")).size(), 1);
        // The class row is allowed to differ in two columns, sync_status and client_uuid. take()
        // returns each value for its own check and removes it, so that the rest can be compared as
        // a whole with the row from before.
        QVariantMap classe = env.row(made[0].first, made[0].second);
        QCOMPARE(classe.take(QStringLiteral("sync_status")).toString(), QStringLiteral("syncing"));
        QVERIFY(!classe.take(QStringLiteral("client_uuid")).toString().isEmpty());
        QVariantMap classeBefore = before[0];
        classeBefore.remove(QStringLiteral("sync_status"));
        classeBefore.remove(QStringLiteral("client_uuid"));
        QCOMPARE(classe, classeBefore);
        for (qsizetype i = 1; i < made.size(); ++i)
            QCOMPARE(env.row(made[i].first, made[i].second), before[i]);
        // Seven is the full count: the class row, the section, the transfer, three places in the
        // cached student and one in the queued payload. A lower number would mean that part of the
        // rewrite had stayed.
        QCOMPARE(placesNaming(*env.db, work.classe), 7);
        // Children of a class without its server id are not sent.
        QCOMPARE(posts(env.backend, QStringLiteral("/sections")).size(), 0);
        QCOMPARE(posts(env.backend, QStringLiteral("/transfert-classe")).size(), 0);
    }

    // Classes made offline go out a few at a time and their swaps are
    // written together: every column, cached item and queued payload ends
    // on the server id of the class it named, never on a neighbour's (a
    // payload may hold the id as text).
    void classesSentTogetherEachTakeTheirOwnServerId()
    {
        synctest::Env env;
        testsupport::SchoolBackend school(env.backend, synctest::Env::kInstance, 3);
        school.install();
        struct Made
        {
            QString nom;
            qint64 classe = 0;
            qint64 eleve = 0;
            qint64 queued = 0;
        };
        QList<Made> made;
        // Six classes, each with its own student and queued enrolment, so that ids swapped between
        // neighbours would show. The names differ by their number because serverClassNamed tells
        // the classes apart by name.
        for (int i = 1; i <= 6; ++i) {
            Made m;
            m.nom = QStringLiteral("Classe hors ligne %1").arg(i);
            m.classe = TemporaryIds::take(*env.db);
            QVariantMap c = pendingColumns(m.classe);
            c.insert({{"nom", m.nom}, {"cycle", "Collège"}});
            insertRow(*env.db, QStringLiteral("classes"), c);
            // Gives 950001 to 950006, fixed ids by which the students are found again after the
            // run.
            m.eleve = 950000 + i;
            const QJsonObject item{{"id", m.eleve}, {"classe_id", m.classe},
                                   {"classe", QJsonObject{{"id", m.classe}, {"nom", m.nom}}}};
            QVariantMap e = pendingColumns(m.eleve);
            e.insert({{"nom", "Diallo"}, {"classe_id", m.classe}, {"data_json", jsonText(item)}});
            insertRow(*env.db, QStringLiteral("eleves"), e);
            m.queued = TemporaryIds::take(*env.db);
            // Odd entries hold the id as a JSON number and even ones as text: with -5, class 1
            // would get -5 and class 2 would get "-5" in its own payload. Both forms must be
            // recognised by the rewrite.
            const QJsonValue named = i % 2 ? QJsonValue(m.classe) : QJsonValue(QString::number(m.classe));
            insertRow(*env.db, QStringLiteral("pending_inscriptions"),
                      {{"id", m.queued},
                       {"kind", "create"},
                       {"client_uuid", QStringLiteral("offline-%1").arg(i)},
                       {"payload_json", jsonText(QJsonObject{{"classe", named}, {"eleveId", 4201}})},
                       {"sync_status", "pending"},
                       {"instance_id", synctest::Env::kInstance},
                       {"created_at", kOfflineStamp}});
            made << m;
        }

        SyncService service(env.options());
        // Runs the classes step alone, so the students and payloads checked below must have been
        // rewritten by that step and not by a later one of a full run.
        QVERIFY(QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncClasses"))));

        QSet<qint64> serverIds;
        for (const Made &m : std::as_const(made)) {
            const qint64 serverClass = serverClassNamed(school, m.nom);
            QVERIFY2(serverClass > 0, qPrintable(m.nom));
            serverIds.insert(serverClass);
            // Checked per class inside the loop, so a single reference left behind is tied to the
            // class it belongs to.
            QCOMPARE(placesNaming(*env.db, m.classe), 0);
            QCOMPARE(env.row(QStringLiteral("classes"), serverClass).value("nom").toString(), m.nom);
            const QVariantMap eleve = env.row(QStringLiteral("eleves"), m.eleve);
            QCOMPARE(eleve.value("classe_id").toLongLong(), serverClass);
            const QJsonObject item = QJsonDocument::fromJson(eleve.value("data_json").toString().toUtf8()).object();
            QCOMPARE(item.value("classe_id").toInteger(), serverClass);
            QCOMPARE(item.value("classe").toObject().value("id").toInteger(), serverClass);
            QCOMPARE(item.value("classe").toObject().value("nom").toString(), m.nom);
            const QJsonObject payload = QJsonDocument::fromJson(
                env.row(QStringLiteral("pending_inscriptions"), m.queued).value("payload_json").toString().toUtf8())
                                            .object();
            // toInteger() gives 0 for a JSON string, so this also requires an id that was held as
            // text to come out as a number.
            QCOMPARE(payload.value("classe").toInteger(), serverClass);
            QCOMPARE(payload.value("eleveId").toInteger(), 4201);
        }
        // A set drops duplicates, so six entries prove that no two classes were given the same
        // server id.
        QCOMPARE(serverIds.size(), made.size());
    }
};

TAVELO_TEST(OfflineIdentityTest)
#include "offline_identity_test.moc"
