// The enrolments step of a synchronisation run ("syncInscriptions") on a
// real database file and the fake back end: it replays the queue through
// the enrolment service (one creation per client uuid) and then reconciles
// the cache; and the service's start: one client and one listener however
// often it is started, and a replay when the network comes back.
#include "tests/services/inscriptions/inscription_backend.h"
#include "tests/services/inscriptions/inscription_test_env.h"
#include "tests/support/test_registry.h"

#include "app/services/sync/sync_service.h"

#include <QSignalSpy>
#include <QTest>

using namespace app;
using testsupport::Envelope;
using testsupport::InscriptionBackend;
using testsupport::InscriptionTestEnv;
using testsupport::ScriptedAnswer;

namespace {

InscriptionApiService::SaveInput stepStudent(const QString &nom)
{
    InscriptionApiService::SaveInput in;
    in.nomParent = QStringLiteral("Kourouma");
    in.prenomParent = QStringLiteral("Sékou");
    in.telephoneParent = QStringLiteral("625000333");
    in.nomEleve = nom;
    in.prenomEleve = QStringLiteral("Kadiatou");
    in.classe = QStringLiteral("7");
    in.groupe = QStringLiteral("3");
    return in;
}

} // namespace

class InscriptionSyncStepTest : public QObject {
    Q_OBJECT
private slots:
    void theStepReplaysThenReconciles();
    void startingTwiceChangesNothing();
};

void InscriptionSyncStepTest::theStepReplaysThenReconciles()
{
    InscriptionTestEnv env;
    InscriptionBackend backend(env.f.backend);
    env.f.goOffline();
    const qint64 id = QCoro::waitFor(env.service->saveInscription(stepStudent("Kourouma"))).value("local_id").toLongLong();
    QCoro::waitFor(env.service->cacheListItem(QVariantMap{{"id", 50}, {"uuid", "srv-50"}, {"instance_id", 12}}));
    env.f.goOnline();
    // Page 1 of the reconciliation lists only the enrolment just created.
    env.f.backend.on("GET", "/inscriptions", [](const testsupport::RecordedRequest &) {
        return ScriptedAnswer::json(200, QJsonObject{{"success", true},
                                                     {"data", QJsonArray{QJsonObject{{"id", 9001}, {"uuid", "srv-9001"}}}},
                                                     {"pagination", QJsonObject{{"current_page", 1}, {"last_page", 1}}}});
    });

    SyncService &sync = env.f.startSync();
    QVERIFY(sync.stepNames().contains(InscriptionApiService::kStep));
    QVERIFY(QCoro::waitFor(sync.runStepExclusive(InscriptionApiService::kStep)));
    QCOMPARE(backend.posts.size(), 1);
    QCOMPARE(env.row("pending_inscriptions", id).value("sync_status").toString(), QStringLiteral("synced"));
    QCOMPARE(env.row("inscriptions", 9001).value("sync_status").toString(), QStringLiteral("synced"));
    QCOMPARE(env.row("inscriptions", 50).value("is_deleted").toInt(), 1);
    QCOMPARE(env.f.backend.requestsTo("GET", "/inscriptions").first().query.queryItemValue("per_page"), QStringLiteral("100"));
}

void InscriptionSyncStepTest::startingTwiceChangesNothing()
{
    InscriptionTestEnv env;
    InscriptionBackend backend(env.f.backend);
    env.f.goOffline();
    QCoro::waitFor(env.service->saveInscription(stepStudent("Soumah")));
    QVERIFY(env.service->client() != nullptr);
    HttpClient *client = env.service->client();
    QCOMPARE(QCoro::waitFor(env.service->onInit()), env.service);
    QCOMPARE(env.service->client(), client);
    QCOMPARE(backend.posts.size(), 0);

    // The network comes back while the back end is reachable: the queue goes.
    env.f.goOnline();
    Q_EMIT env.f.connectivity->isConnectedChanged(true);
    QTRY_COMPARE_WITH_TIMEOUT(backend.posts.size(), 1, 20000);
}

TAVELO_TEST(InscriptionSyncStepTest)
#include "inscription_sync_step_test.moc"
