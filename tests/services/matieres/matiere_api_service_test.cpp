// The subjects service on a real database file, the fake back end and the
// real session and synchronisation services: what each write comes to for
// each answer, the pages, the subject stored offline for an edit, refusals
// kept on the row, and the server's id taking the local one's place in
// every row that names it.
#include "tests/support/feature_fixture.h"
#include "tests/support/test_registry.h"

#include "app/core/service_registry.h"
#include "app/data/instance_scope.h"
#include "app/database/daos/matiere_dao.h"
#include "app/services/matieres/matiere_api_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace app;
using testsupport::Envelope;
using testsupport::FeatureFixture;
using testsupport::RecordedRequest;
using testsupport::ScriptedAnswer;

namespace {

// Sends subject writes and list requests through MatiereApiService and checks three things after
// each: the outcome handed to the caller, the row left in the database and the requests the back
// end received. A test builds a MatieresEnv, scripts the back end's answers, switches it offline
// or online, then calls the service or a synchronisation step. A subject created here has a
// negative id until the back end gives it one. The row's sync_status carries the state between
// calls: synced, pending, syncing for a creation whose answer was lost, or error for a refusal.
constexpr qint64 kMatieresInstance = FeatureFixture::kInstance;
// An answer that comes after the run's limit on one request.
// Far past the limit per request below, which itself leaves a loaded
// machine room for answers that are not late.
constexpr int kLateAnswerMs = 12000;

// One signed-in user with a database, a back end and the services, built anew on the stack by each
// test. The service and connection pointers are not owned and are valid only as long as the
// environment.
struct MatieresEnv {
    MatieresEnv()
    {
        // The rights to see, create, change and delete subjects, so that no refusal below comes
        // from a missing right.
        f.signIn({QStringLiteral("afficher_matiere"), QStringLiteral("créer_matiere"),
                  QStringLiteral("modifier_matiere"), QStringLiteral("supprimer_matiere")});
        service = f.putService<MatiereApiService>();
        QCoro::waitFor(service->onInit());
        // A limit per request, so that a late answer is a time-out.
        SyncService::Options o;
        o.context = f.restContext();
        o.database = f.database.get();
        // Lies between the two delays used below: an answer after 1,500 ms still arrives, one
        // after 12,000 ms is a time-out.
        o.requestTimeout = std::chrono::milliseconds(2000);
        f.sync = std::make_unique<SyncService>(o);
        db = QCoro::waitFor(f.database->database());
    }

    // Writes any row without going through a service. QVariantMap gives keys and values in the
    // same sorted order, so columns and bound values line up: {id, uuid} becomes (id,uuid) VALUES
    // (?,?). The table and column names go into the SQL as they are, so pass only fixed names.
    void insert(const QString &table, QVariantMap row)
    {
        QStringList marks;
        for (int i = 0; i < row.size(); ++i)
            marks << QStringLiteral("?");
        db->execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(table, row.keys().join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                    row.values());
    }

    // A subject as it looks after a download: live, synced and with equal dates, so nothing about
    // it waits to be sent.
    void stored(qint64 id, const QString &nom, qint64 instanceId = kMatieresInstance,
                const QString &createdAt = QStringLiteral("2024-09-01T08:00:00.000"))
    {
        insert(QStringLiteral("matieres"),
               {{"id", id}, {"uuid", QStringLiteral("m-%1").arg(id)}, {"nom", nom}, {"instance_id", instanceId},
                {"is_deleted", 0}, {"created_at", createdAt}, {"updated_at", createdAt}, {"synced_at", createdAt},
                {"sync_status", "synced"}});
    }

    QVariantMap row(qint64 id) { return f.row(QStringLiteral("matieres"), id); }
    // A missing row gives an empty string, which lets a test check that a subject is not there
    // yet.
    QString status(qint64 id) { return row(id).value("sync_status").toString(); }
    // Counts every row, deleted ones and those of other establishments included.
    int count() { return db->queryValue("SELECT COUNT(*) FROM matieres").toInt(); }

    // Declared first because the two pointers below lead into what it owns.
    FeatureFixture f;
    MatiereApiService *service = nullptr;
    SqliteConnection *db = nullptr;
};

// Signed in, but no establishment resolved: nothing may be written.
class NoMatieresEstablishment : public ScopeSession {
public:
    // Takes the place of the process-wide session for its own lifetime and puts the previous one
    // back at the end. It has to live in a narrow scope, or later calls would also find no
    // establishment.
    NoMatieresEstablishment() : m_previous(scopeSession()) { setScopeSession(this); }
    ~NoMatieresEstablishment() override { setScopeSession(m_previous); }
    std::optional<qint64> signedInUserInstanceId() const override { return std::nullopt; }
    QCoro::Task<std::optional<QList<qint64>>> scopedClasseIdsOrNull() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QList<qint64>>> scopedGroupeIdsOrNull() override { co_return std::nullopt; }

private:
    ScopeSession *m_previous;
};

QJsonObject serverMatiere(qint64 id, const QString &nom)
{
    // The 2030 update date is later than the 2024 one written by stored, so the server's copy is
    // the newer of the two.
    return QJsonObject{{"id", id},
                       {"uuid", QStringLiteral("srv-%1").arg(id)},
                       {"nom", nom},
                       {"coefficient", 2},
                       {"instance_id", kMatieresInstance},
                       {"created_at", "2024-10-01T09:00:00.000000Z"},
                       {"updated_at", "2030-10-01T09:00:00.000000Z"}};
}

ScriptedAnswer listOfMatieres(const QJsonArray &items)
{
    // The total follows the number of items, so the answer never announces more than it carries.
    return ScriptedAnswer::json(200, Envelope().success(true).data(items).pagination(1, 100, int(items.size())));
}

// The back end's answer of the given status to one write (0: it comes too
// late).
ScriptedAnswer answerOfStatus(int status, const QJsonObject &data)
{
    // The answer itself is a success; only the delay makes it late. It stands for a write that the
    // back end accepted while the client had stopped waiting.
    if (status == 0)
        return ScriptedAnswer::json(200, Envelope().success(true).data(data)).withDelay(kLateAnswerMs);
    Envelope envelope;
    // Refusals carry the data too, so a test also shows that the subject in a refused answer is
    // not taken for a saved one.
    envelope.success(status < 300).data(data);
    // The error is filed under the field's name, which is where fieldErrors is expected to show
    // it.
    if (status == 422)
        envelope.message(QStringLiteral("Le nom est déjà pris.")).errors({{"nom", QJsonArray{"Le nom est déjà pris."}}});
    else if (status >= 400)
        envelope.message(QStringLiteral("Refusée"));
    return ScriptedAnswer::json(status, envelope);
}

QStringList namesOf(const QList<Matiere> &matieres)
{
    QStringList names;
    for (const Matiere &m : matieres)
        names << m.nom;
    return names;
}

} // namespace

class MatiereApiServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The registry is a single instance for the process, so a service left there would still be
    // found by the next test. Runs after a failed test as well.
    void cleanup() { ServiceRegistry::instance().clear(); }

    // What each write comes to for each answer of the back end (0: the
    // answer comes after the limit; -1: offline). A refusal stays on the row
    // as an error; a refused deletion leaves the subject live.
    void writeOutcomes_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("deleted");
        // Kept as plain integers so that the data column needs no type of its own.
        const int saved = int(WriteOutcome::Kind::Saved);
        const int kept = int(WriteOutcome::Kind::KeptLocally);
        const int refused = int(WriteOutcome::Kind::Refused);
        struct Expected {
            int kind;
            const char *stored;
            int deleted;
        };
        // The second part only names the data row; the first is the key into the table below. 0
        // and -1 are no HTTP statuses but stand for a late answer and no connection.
        const QList<QPair<int, QString>> answers{{201, "201"}, {200, "200"}, {404, "404"}, {409, "409"},
                                                 {422, "422"}, {500, "500"}, {0, "time-out"}, {-1, "offline"}};
        // Read as write, then answer, then outcome kind, sync_status and is_deleted. For example,
        // delete with 500 is kept locally: the row is marked deleted at once and stays pending,
        // whereas delete with 409 brings the subject back with an error.
        const QHash<QString, QHash<int, Expected>> table{
            {"create",
             {{201, {saved, "synced", 0}}, {200, {saved, "synced", 0}}, {404, {refused, "error", 0}},
              {409, {refused, "error", 0}}, {422, {refused, "error", 0}}, {500, {kept, "pending", 0}},
              // Sent, answer lost: looked up on the back end before any resend.
              {0, {kept, "syncing", 0}}, {-1, {kept, "pending", 0}}}},
            {"update",
             // 404: the back end lost it; it is created again.
             {{201, {saved, "synced", 0}}, {200, {saved, "synced", 0}}, {404, {saved, "synced", 0}},
              {409, {refused, "error", 0}}, {422, {refused, "error", 0}}, {500, {kept, "pending", 0}},
              {0, {kept, "pending", 0}}, {-1, {kept, "pending", 0}}}},
            {"delete",
             {{201, {saved, "synced", 1}}, {200, {saved, "synced", 1}}, {404, {saved, "synced", 1}},
              {409, {refused, "error", 0}}, {422, {refused, "error", 0}}, {500, {kept, "pending", 1}},
              {0, {kept, "pending", 1}}, {-1, {kept, "pending", 1}}}},
        };
        // Three writes by eight answers make 24 rows.
        for (const QString write : {"create", "update", "delete"}) {
            for (const auto &[answer, name] : answers) {
                // value() returns an empty Expected for a missing pair instead of stopping, so a
                // new answer needs an entry under all three writes.
                const Expected e = table.value(write).value(answer);
                QTest::newRow(qPrintable(write + QLatin1Char(' ') + name))
                    << write << answer << e.kind << QString::fromLatin1(e.stored) << e.deleted;
            }
        }
    }
    void writeOutcomes()
    {
        QFETCH(QString, write);
        QFETCH(int, answer);
        QFETCH(int, kind);
        QFETCH(QString, stored);
        QFETCH(int, deleted);
        MatieresEnv e;
        e.stored(31, QStringLiteral("Maths"));
        // Offline, the scripted answer is never delivered, so any valid status will do.
        const int status = answer < 0 ? 200 : answer;
        e.f.backend.on("POST", "/matieres", answerOfStatus(status, serverMatiere(640, QStringLiteral("Histoire"))));
        e.f.backend.on("PUT", "/matieres/{}", answerOfStatus(status, serverMatiere(31, QStringLiteral("Algèbre"))));
        e.f.backend.on("DELETE", "/matieres/{}", answerOfStatus(status, QJsonObject()));
        // Scripting a route again replaces its answer. Without this the new creation that follows
        // the 404 would get a 404 too; the id 641 then shows that the row took the new identity.
        if (write == QLatin1String("update") && answer == 404)
            e.f.backend.on("POST", "/matieres", answerOfStatus(201, serverMatiere(641, QStringLiteral("Algèbre"))));
        // A creation refused as a duplicate looks the name up: none there.
        e.f.backend.on("GET", "/matieres", listOfMatieres({}));
        if (answer < 0)
            e.f.goOffline();

        WriteOutcome outcome;
        // Stays 31 for a deletion, which returns no record.
        qint64 id = 31;
        if (write == QLatin1String("create")) {
            // The blanks around the name must be gone from the row and from the request.
            const auto result = QCoro::waitFor(e.service->createMatiere(std::nullopt, QStringLiteral("  Histoire ")));
            outcome = result.outcome;
            QVERIFY(result.record.has_value());
            id = result.record->id->toLongLong();
            // Once saved, the row carries the back end's 640. In the other cases it keeps its
            // negative temporary id.
            QVERIFY(outcome.saved() ? id == 640 : id < 0);
            QCOMPARE(e.row(id).value("nom").toString(), QStringLiteral("Histoire"));
            QCOMPARE(e.row(id).value("instance_id").toLongLong(), kMatieresInstance);
            // Subject 31 and the new one. A third row would mean that the temporary one had stayed
            // beside the server's.
            QCOMPARE(e.count(), 2);
            // The temporary id must not be in the body: the back end gets the name and the
            // establishment only.
            if (answer > 0)
                QCOMPARE(e.f.backend.requestsTo("POST", "/matieres").first().json().toObject(),
                         (QJsonObject{{"nom", "Histoire"}, {"instance_id", kMatieresInstance}}));
        } else if (write == QLatin1String("update")) {
            const auto result = QCoro::waitFor(e.service->updateMatiere(31, QStringLiteral(" Algèbre ")));
            outcome = result.outcome;
            QVERIFY(result.record.has_value());
            id = result.record->id->toLongLong();
            // After a 404 the subject lives on under the id of its second creation.
            QCOMPARE(id, answer == 404 ? qint64(641) : qint64(31));
            QCOMPARE(e.row(id).value("nom").toString(), QStringLiteral("Algèbre"));
            // Only the changed name is sent. This holds for the 404 row too, since the update is
            // tried before the creation.
            if (answer > 0)
                QCOMPARE(e.f.backend.requestsTo("PUT", "/matieres/31").first().json().toObject(),
                         (QJsonObject{{"nom", "Algèbre"}}));
        } else {
            outcome = QCoro::waitFor(e.service->deleteMatiere(31));
            // A late answer counts as one request, because the deletion did go out; only offline
            // is nothing sent.
            QCOMPARE(e.f.backend.count("DELETE", "/matieres/31"), answer < 0 ? 0 : 1);
            if (answer == 404)
                QCOMPARE(outcome.message, QStringLiteral("Matière déjà absente sur le serveur"));
        }
        QCOMPARE(int(outcome.kind), kind);
        QCOMPARE(e.status(id), stored);
        // An accepted deletion keeps its row, marked deleted and synced, so it can still be read
        // here.
        QCOMPARE(e.row(id).value("is_deleted").toInt(), deleted);
        QVERIFY(!outcome.message.isEmpty());
        if (outcome.keptLocally())
            QVERIFY(outcome.message.endsWith(QStringLiteral("localement (sera synchronisée plus tard)")));
        if (answer == 422 && write != QLatin1String("delete"))
            QCOMPARE(outcome.fieldErrors.value("nom"), QStringList{"Le nom est déjà pris."});
    }

    // A refused creation, change or deletion is not sent again, by the
    // screen's push or by a run, until the subject is edited.
    void refusalsWaitForAnEdit()
    {
        MatieresEnv e;
        e.stored(31, QStringLiteral("Maths"));
        // The refused creation looks for a subject of that name; finding none, it stays refused
        // instead of being linked.
        e.f.backend.on("GET", "/matieres", listOfMatieres({}));
        e.f.backend.on("POST", "/matieres", answerOfStatus(422, QJsonObject()));
        e.f.backend.on("DELETE", "/matieres/{}", answerOfStatus(409, QJsonObject()));
        const auto created = QCoro::waitFor(e.service->createMatiere(std::nullopt, QStringLiteral("Latin")));
        QVERIFY(created.outcome.refused());
        // The temporary id, by which the subject is still edited further down.
        const qint64 latin = created.record->id->toLongLong();
        QVERIFY(QCoro::waitFor(e.service->deleteMatiere(31)).refused());
        QCOMPARE(e.status(latin), QStringLiteral("error"));
        QCOMPARE(e.status(31), QStringLiteral("error"));
        QCOMPARE(e.row(31).value("is_deleted").toInt(), 0);

        // The two ways in which waiting rows go out, one after the other. Both must pass over rows
        // in error, so the counts below stay at the one request each of the first attempt.
        QCoro::waitFor(e.service->syncPendingLocalMatieres());
        QVERIFY(QCoro::waitFor(e.f.sync->runStepExclusive(MatiereApiService::kStep)));
        QCOMPARE(e.f.backend.count("POST", "/matieres"), 1);
        QCOMPARE(e.f.backend.count("DELETE", "/matieres/31"), 1);
        // The refused deletion left subject 31 live, but that must not turn into an update nobody
        // asked for.
        QCOMPARE(e.f.backend.count("PUT", "/matieres/31"), 0);

        // Edited: each goes out again, as what it now is.
        e.f.backend.on("POST", "/matieres", answerOfStatus(201, serverMatiere(650, QStringLiteral("Latin ancien"))));
        e.f.backend.on("PUT", "/matieres/{}", answerOfStatus(200, serverMatiere(31, QStringLiteral("Maths I"))));
        // The back end never accepted this subject, so its edit goes out as a creation, the second
        // POST. The row then moves from the temporary id to 650.
        QVERIFY(QCoro::waitFor(e.service->updateMatiere(latin, QStringLiteral("Latin ancien"))).outcome.saved());
        // The back end knows 31, so the edit goes as an update; the refused deletion is not tried
        // again.
        QVERIFY(QCoro::waitFor(e.service->updateMatiere(31, QStringLiteral("Maths I"))).outcome.saved());
        QCOMPARE(e.f.backend.count("POST", "/matieres"), 2);
        QCOMPARE(e.f.backend.count("PUT", "/matieres/31"), 1);
        QVERIFY(e.row(latin).isEmpty());
        QCOMPARE(e.status(650), QStringLiteral("synced"));
        QCOMPARE(e.status(31), QStringLiteral("synced"));
    }

    // A subject not stored here and edited offline is kept under its id in
    // the user's establishment, so the next run sends the edit (never a
    // creation); without an establishment nothing is written.
    void uncachedSubjectEditedOffline()
    {
        MatieresEnv e;
        e.f.goOffline();
        {
            // Lives only to the closing brace, after which the signed-in user's establishment
            // applies again.
            NoMatieresEstablishment none;
            QVERIFY(QCoro::waitFor(e.service->updateMatiere(77, QStringLiteral("Physique"))).outcome.refused());
            QVERIFY(QCoro::waitFor(e.service->deleteMatiere(78)).refused());
            const auto created = QCoro::waitFor(e.service->createMatiere(std::nullopt, QStringLiteral("Chimie")));
            QCOMPARE(created.outcome.message, QStringLiteral("Aucun établissement sélectionné"));
            QVERIFY(created.outcome.refused());
        }
        // A refusal for want of an establishment leaves no row behind, not even one in error.
        QCOMPARE(e.count(), 0);
        // A temporary id without its row is nobody's subject.
        QVERIFY(QCoro::waitFor(e.service->updateMatiere(-40, QStringLiteral("X"))).outcome.refused());

        // A positive id is taken for the back end's own, even without a row here. The row created
        // for it must therefore not count as local only, or the run would send a creation.
        const auto edited = QCoro::waitFor(e.service->updateMatiere(77, QStringLiteral("Physique")));
        QVERIFY(edited.outcome.keptLocally());
        QCOMPARE(e.row(77).value("instance_id").toLongLong(), kMatieresInstance);
        QCOMPARE(e.status(77), QStringLiteral("pending"));
        QVERIFY(!QCoro::waitFor(e.service->dao().isLocalOnly(77)));
        // Deleting an unknown subject creates a row as well, already marked deleted, because the
        // deletion has to be remembered until it can be sent.
        QVERIFY(QCoro::waitFor(e.service->deleteMatiere(78)).keptLocally());
        QCOMPARE(e.row(78).value("instance_id").toLongLong(), kMatieresInstance);
        QCOMPARE(e.row(78).value("is_deleted").toInt(), 1);

        e.f.goOnline();
        e.f.backend.on("GET", "/matieres", listOfMatieres({}));
        e.f.backend.on("PUT", "/matieres/{}", answerOfStatus(200, serverMatiere(77, QStringLiteral("Physique"))));
        e.f.backend.on("DELETE", "/matieres/{}", answerOfStatus(200, QJsonObject()));
        // Each row goes out by its state: 77 as an update, 78 as a deletion, and neither as a
        // creation.
        QVERIFY(QCoro::waitFor(e.f.sync->runStepExclusive(MatiereApiService::kStep)));
        QCOMPARE(e.f.backend.count("PUT", "/matieres/77"), 1);
        QCOMPARE(e.f.backend.count("DELETE", "/matieres/78"), 1);
        QCOMPARE(e.f.backend.count("POST", "/matieres"), 0);
        QCOMPARE(e.status(77), QStringLiteral("synced"));
        QCOMPARE(e.status(78), QStringLiteral("synced"));
    }

    // Online, a subject not stored here is read from the back end first and
    // edited as the back end holds it.
    void uncachedSubjectEditedOnline()
    {
        MatieresEnv e;
        QJsonObject copy = serverMatiere(88, QStringLiteral("Géographie"));
        // The copy read first names no establishment; the edit must go through all the same and
        // the row must end up in the user's own.
        copy.remove("instance_id");
        e.f.backend.on("GET", "/matieres/88", ScriptedAnswer::json(200, Envelope().success(true).data(copy)));
        e.f.backend.on("PUT", "/matieres/{}", answerOfStatus(200, serverMatiere(88, QStringLiteral("Géo"))));
        const auto edited = QCoro::waitFor(e.service->updateMatiere(88, QStringLiteral("Géo")));
        QVERIFY(edited.outcome.saved());
        QCOMPARE(e.f.backend.count("GET", "/matieres/88"), 1);
        QCOMPARE(e.row(88).value("nom").toString(), QStringLiteral("Géo"));
        // The edit gives only a name, so the coefficient can only come from the back end's copy.
        QCOMPARE(e.row(88).value("coefficient").toInt(), 2);
        QCOMPARE(e.row(88).value("instance_id").toLongLong(), kMatieresInstance);
    }

    // The back end's id takes the place of a subject's temporary one in
    // every row that names it, whether the creation was accepted or linked
    // to the back end's subject of that name.
    void serverIdReachesEveryReference_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<qint64>("serverId");
        QTest::newRow("created") << 201 << qint64(700);
        // The refusal still carries subject 700 in its data. The row must take 77, found by name,
        // and not that one.
        QTest::newRow("name taken (409): linked") << 409 << qint64(77);
        QTest::newRow("name taken (422): linked") << 422 << qint64(77);
    }
    void serverIdReachesEveryReference()
    {
        QFETCH(int, answer);
        QFETCH(qint64, serverId);
        MatieresEnv e;
        // Creating offline is the way to get a temporary id that other rows can refer to before
        // the back end knows the subject.
        e.f.goOffline();
        const auto created = QCoro::waitFor(e.service->createMatiere(std::nullopt, QStringLiteral("Latin")));
        QVERIFY(created.outcome.keptLocally());
        const qint64 local = created.record->id->toLongLong();
        QVERIFY(local < 0);
        const QString at = QStringLiteral("2024-09-01T08:00:00.000");
        // A copy of the subject kept as text inside another row. It repeats the temporary id, so
        // changing the matiere_id column alone would leave the old id in it.
        const QString json = QString::fromUtf8(
            QJsonDocument(QJsonObject{{"id", local}, {"nom", "Latin"}}).toJson(QJsonDocument::Compact));
        // Three tables refer to the subject. Their rows are already synced, so the id has to reach
        // them although they have nothing to send themselves.
        e.insert("matiere_classe", {{"id", 5}, {"uuid", "mc-5"}, {"classe_id", 3}, {"matiere_id", local},
                                    {"instance_id", kMatieresInstance}, {"matiere_nom", "Latin"},
                                    {"matiere_json", json}, {"is_deleted", 0}, {"created_at", at},
                                    {"updated_at", at}, {"synced_at", at}, {"sync_status", "synced"}});
        e.insert("cours", {{"id", 6}, {"jour", "lundi"}, {"heure_debut", "08:00"}, {"heure_fin", "09:00"},
                           {"classe_id", 3}, {"matiere_id", local}, {"instance_id", kMatieresInstance},
                           {"is_deleted", 0}, {"created_at", at}, {"updated_at", at}, {"sync_status", "synced"}});
        e.insert("planification_evaluations",
                 {{"id", 7}, {"uuid", "pe-7"}, {"type", "devoir"}, {"date_prevue", "2025-01-10"}, {"classe_id", 3},
                  {"matiere_id", local}, {"session", "1er_trimetre"}, {"instance_id", kMatieresInstance},
                  {"is_deleted", 0}, {"created_at", at}, {"updated_at", at}, {"sync_status", "synced"}});

        e.f.goOnline();
        e.f.backend.on("POST", "/matieres", answerOfStatus(answer, serverMatiere(700, QStringLiteral("Latin"))));
        // Answers by the query: the plain list is empty, a search gives two candidates.
        e.f.backend.on("GET", "/matieres", [](const RecordedRequest &r) {
            if (r.query.queryItemValue("search").isEmpty())
                return listOfMatieres({});
            // Both names contain the one searched for, and the wrong one comes first. Only 77
            // equals it once case and outer blanks are ignored, so taking the first result would
            // link to 76.
            return listOfMatieres({serverMatiere(76, QStringLiteral("Latin moderne")),
                                   serverMatiere(77, QStringLiteral("  LATIN "))});
        });
        QCoro::waitFor(e.service->syncPendingLocalMatieres());

        QVERIFY(e.row(local).isEmpty());
        QCOMPARE(e.status(serverId), QStringLiteral("synced"));
        QCOMPARE(e.f.row("matiere_classe", 5).value("matiere_id").toLongLong(), serverId);
        // Parsed rather than compared as text, so the order and spacing of the stored JSON do not
        // matter.
        const QJsonObject kept = QJsonDocument::fromJson(e.f.row("matiere_classe", 5).value("matiere_json")
                                                             .toString().toUtf8()).object();
        QCOMPARE(kept.value("id").toInteger(), serverId);
        QCOMPARE(e.f.row("cours", 6).value("matiere_id").toLongLong(), serverId);
        QCOMPARE(e.f.row("planification_evaluations", 7).value("matiere_id").toLongLong(), serverId);
        // The temporary row was replaced, not joined by a second one.
        QCOMPARE(e.count(), 1);
    }

    // Offline, the page is the local table's with the same query: the
    // establishment's live subjects, searched, sorted and cut to the page.
    void offlinePages()
    {
        MatieresEnv e;
        e.f.goOffline();
        Page<Matiere> empty = QCoro::waitFor(e.service->getMatieres(MatiereApiService::ListQuery()));
        QCOMPARE(empty.total, qint64(0));
        // An empty table still has one page, not zero.
        QCOMPARE(empty.lastPage, 1);
        // Two-digit numbers make the order by name the same as the order by number. The dates
        // start again at day 1 with subject 28, so a list sorted by date would come out
        // differently.
        for (int i = 1; i <= 45; ++i)
            e.stored(i, QStringLiteral("Matière %1").arg(i, 2, 10, QLatin1Char('0')), kMatieresInstance,
                     QStringLiteral("2024-09-%1T08:00:00.000").arg((i % 28) + 1, 2, 10, QLatin1Char('0')));
        // Belongs to the next establishment and must be missing from the total and the pages.
        e.stored(99, QStringLiteral("Matière d'une autre école"), kMatieresInstance + 1);
        e.db->execute("UPDATE matieres SET is_deleted = 1 WHERE id = 45");
        MatiereApiService::ListQuery query;
        query.page = 2;
        const Page<Matiere> second = QCoro::waitFor(e.service->getMatieres(query));
        // 45 less the deleted one. With 30 to a page the second holds 14 and begins at number 31.
        QCOMPARE(second.total, qint64(44));
        QCOMPARE(second.lastPage, 2);
        QCOMPARE(second.items.size(), 14);
        QCOMPARE(second.items.first().nom, QStringLiteral("Matière 31"));
        query.page = 1;
        // Matches inside the name once the outer blanks are removed: 40 to 45, of which 45 is
        // deleted. Descending order then puts 44 first.
        query.search = QStringLiteral("  ière 4");
        query.descending = true;
        QCOMPARE(namesOf(QCoro::waitFor(e.service->getMatieres(query)).items),
                 (QStringList{"Matière 44", "Matière 43", "Matière 42", "Matière 41", "Matière 40"}));
        QCOMPARE(e.f.backend.count("GET", "/matieres"), 0);
    }

    // Online, the page is the back end's: its paging (or the query's when
    // it sends none), each subject stored, a subject edited here keeping its
    // edit; the subjects waiting here are sent first unless asked not to.
    void serverPages()
    {
        MatieresEnv e;
        e.stored(5, QStringLiteral("Maths"));
        // Pending and dated later than the server copy's 2030, so the local edit is the newer one
        // and still has to be sent.
        e.db->execute("UPDATE matieres SET nom = 'Maths (modifié)', sync_status = 'pending', "
                      "updated_at = '2999-01-01T00:00:00.000' WHERE id = 5");
        // A failing update leaves the edit pending, so it is still there to be sent in the second
        // half.
        e.f.backend.on("PUT", "/matieres/{}", ScriptedAnswer::json(503, Envelope().success(false)));
        e.f.backend.on("GET", "/matieres",
                       ScriptedAnswer::json(200, Envelope().success(true).data(QJsonArray{
                                                     serverMatiere(5, QStringLiteral("Maths")),
                                                     serverMatiere(6, QStringLiteral("Français"))})));
        MatiereApiService::ListQuery query;
        query.page = 3;
        query.search = QStringLiteral("ma");
        query.skipPendingSync = true;
        const auto page = QCoro::waitFor(e.service->page(query));
        QVERIFY(page.ok());
        // The page shows the back end's subjects as they came: the name without the local edit,
        // and one that does not contain the search text, so nothing is filtered again here.
        QCOMPARE(namesOf(page.value->items), (QStringList{"Maths", "Français"}));
        // The answer has no paging, so page 3 and 30 to a page come from the query, with one last
        // page and a total of 0.
        QCOMPARE(page.value->page, 3);
        QCOMPARE(page.value->lastPage, 1);
        QCOMPARE(page.value->perPage, 30);
        QCOMPARE(page.value->total, qint64(0));
        const RecordedRequest asked = e.f.backend.requestsTo("GET", "/matieres").first();
        QCOMPARE(asked.query.queryItemValue("instance_id"), QString::number(kMatieresInstance));
        QCOMPARE(asked.query.queryItemValue("sort_field"), QStringLiteral("nom"));
        QCOMPARE(asked.query.queryItemValue("search"), QStringLiteral("ma"));
        QCOMPARE(e.f.backend.count("PUT", "/matieres/5"), 0);
        QCOMPARE(e.row(6).value("nom").toString(), QStringLiteral("Français"));
        // Storing the page must not overwrite an edit that waits here, although the page returned
        // above shows the server's name.
        QCOMPARE(e.row(5).value("nom").toString(), QStringLiteral("Maths (modifié)"));

        // Sent first, then listed.
        e.f.backend.clearRequests();
        query.skipPendingSync = false;
        QVERIFY(QCoro::waitFor(e.service->page(query)).ok());
        QStringList order;
        // Requests to other routes are left out, as only the order between the push and the list
        // matters.
        for (const RecordedRequest &r : e.f.backend.requests())
            if (r.route.startsWith(QLatin1String("/matieres")))
                order << r.method + QLatin1Char(' ') + r.route;
        // The update fails with 503, and the list is asked for all the same.
        QCOMPARE(order, (QStringList{"PUT /matieres/5", "GET /matieres"}));

        // A list that fails falls back on the local page.
        e.f.backend.on("GET", "/matieres", ScriptedAnswer::json(500, Envelope().success(false)));
        query.skipPendingSync = true;
        query.page = 1;
        // The local page applies the search, so keeping "ma" would hide Français; without it both
        // stored rows count.
        query.search.clear();
        const Page<Matiere> fallback = QCoro::waitFor(e.service->getMatieres(query));
        QCOMPARE(fallback.total, qint64(2));
    }

    // Only the list refreshes the token and asks again after a 401; a write
    // answered 401 waits for a new sign-in.
    void unauthorisedAnswers()
    {
        MatieresEnv e;
        e.f.backend.on("GET", "/matieres",
                       ScriptedAnswer::json(200, Envelope().success(true).data(QJsonArray{serverMatiere(5, "SVT")})
                                                     .pagination(1, 30, 1)));
        // The first request gets a 401 and the next one the scripted answer, so a listed subject
        // proves that the list was asked for again.
        e.f.routes->unauthorisedOnce("GET", "/matieres");
        MatiereApiService::ListQuery query;
        query.skipPendingSync = true;
        const auto listed = QCoro::waitFor(e.service->page(query));
        QVERIFY(listed.ok());
        QCOMPARE(namesOf(listed.value->items), QStringList{"SVT"});
        QCOMPARE(e.f.backend.count("POST", "/auth/refresh"), 1);

        // The second half counts from a point where nothing of the first is
        // still on its way.
        QVERIFY(testsupport::settleUntil([&e]() { return !e.f.session->refresher().isRefreshing(); }));
        // Clears the refresh counted above, so that the zero below speaks for the creation alone.
        e.f.backend.clearRequests();
        e.f.backend.on("POST", "/matieres", answerOfStatus(201, serverMatiere(9, "EPS")));
        e.f.routes->unauthorisedOnce("POST", "/matieres");
        const auto created = QCoro::waitFor(e.service->createMatiere(std::nullopt, QStringLiteral("EPS")));
        QCOMPARE(created.outcome.kind, WriteOutcome::Kind::NeedsSignIn);
        QCOMPARE(e.f.backend.count("POST", "/auth/refresh"), 0);
        // Neither lost nor refused: the row stays pending, so it can go out after a new sign-in.
        QCOMPARE(e.status(created.record->id->toLongLong()), QStringLiteral("pending"));
    }

    // A subject that never reached the back end goes without a request; a
    // second push asked while one runs returns at once.
    void localDeletionsAndOnePushAtATime()
    {
        MatieresEnv e;
        // Created offline so that the back end never hears of the subject.
        e.f.goOffline();
        const auto created = QCoro::waitFor(e.service->createMatiere(std::nullopt, QStringLiteral("Dessin")));
        const qint64 local = created.record->id->toLongLong();
        e.f.goOnline();
        // The connection is back, and still no request may go out, since the back end has nothing
        // to delete.
        QCOMPARE(QCoro::waitFor(e.service->deleteMatiere(local)).message, QStringLiteral("Matière supprimée localement"));
        QVERIFY(e.row(local).isEmpty());
        QVERIFY(QCoro::waitFor(e.service->deleteMatiere(-999)).refused());
        // Takes in the whole request log, so the offline creation must not have been sent in the
        // meantime either.
        QCOMPARE(e.f.backend.requests().size(), 0);

        e.f.goOffline();
        QCoro::waitFor(e.service->createMatiere(std::nullopt, QStringLiteral("Musique")));
        e.f.goOnline();
        e.f.backend.on("POST", "/matieres",
                       // Slow enough that the first push still runs when the
                       // second returns, on a loaded machine too (and within
                       // the limit per request).
                       answerOfStatus(201, serverMatiere(660, QStringLiteral("Musique"))).withDelay(1500));
        // A QCoro task starts running when it is called, so the first push is already under way
        // when the second is asked for.
        auto first = e.service->syncPendingLocalMatieres();
        auto second = e.service->syncPendingLocalMatieres();
        bool secondDone = false;
        // Watches the second push without blocking on it, so its end can be seen while the first
        // still waits for its answer.
        QCoro::connect(std::move(second), &e.f.backend, [&secondDone]() { secondDone = true; });
        QTRY_VERIFY(secondDone);
        // Tells an immediate return from one that waited: had the second push lasted as long as
        // the first, subject 660 would already be stored.
        QCOMPARE(e.status(660), QString());
        // Awaited before the environment goes out of scope, since the push still uses its database
        // and back end.
        QCoro::waitFor(std::move(first));
        QCOMPARE(e.status(660), QStringLiteral("synced"));
        QCOMPARE(e.f.backend.count("POST", "/matieres"), 1);
    }
};

TAVELO_TEST(MatiereApiServiceTest)
#include "matiere_api_service_test.moc"
