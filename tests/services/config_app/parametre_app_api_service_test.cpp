// The establishment's settings service against the fake back end and a real
// database file: saves kept here and sent by the synchronisation, refusals,
// images and their origins, the receipt header.
#include "tests/services/config_app/config_backend.h"
#include "tests/support/feature_fixture.h"
#include "tests/support/test_registry.h"

#include "app/core/service_registry.h"
#include "app/database/daos/parametre_app_dao.h"
#include "app/services/config_app/config_media_fs.h"
#include "app/services/config_app/parametre_app_api_service.h"
#include "app/utils/app_data_folder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <stdexcept>

using namespace app;
using configtest::ConfigBackend;
using testsupport::Envelope;
using testsupport::FeatureFixture;
using testsupport::ScriptedAnswer;

namespace {

// Runs the settings service, its database row and the synchronisation together against a scripted
// back end, and checks the three sides after each step: what the caller was told, what the row
// holds, and which requests were sent. Each test builds a SettingsRig, goes offline or scripts
// answers, saves or reads, and lets a run finish. A row moves between 'pending', 'synced' and
// 'error', and carries a negative id until the back end gives it one, 40 here. Coroutines are
// driven to their end by QCoro::waitFor, which turns the event loop meanwhile.
constexpr qint64 kFixtureInstance = FeatureFixture::kInstance;

// The fixture signed in, the settings service on its database, the
// synchronisation running only the settings step, images kept in a data
// folder of the test's own.
struct SettingsRig
{
    // The order matters. The data folder is redirected and the user signed in before the service
    // exists, its onInit() has finished before synchronisation starts, and the connection is taken
    // last, for the tests' own queries.
    SettingsRig()
        : config(f.backend, kFixtureInstance)
    {
        AppDataFolder::setOverride(f.dir.filePath(QStringLiteral("appdata")));
        f.signIn({});
        service = f.putService<ParametreAppApiService>();
        QCoro::waitFor(service->onInit());
        f.startSync();
        db = QCoro::waitFor(f.database->database());
    }
    // The body runs before the members are destroyed, so the override is lifted while the fixture,
    // whose directory it names, still exists.
    ~SettingsRig() { AppDataFolder::setOverride({}); }

    // Ordered by id, so a row saved offline, with its negative id, would come before the back
    // end's if both were there. Most tests check that there is one row only.
    QList<QVariantMap> rows() { return db->query(QStringLiteral("SELECT * FROM parametre_app ORDER BY id")); }
    // A missing or unreadable payload gives an empty object, whose values then read as empty texts
    // and fail the comparisons.
    QJsonObject payload(const QVariantMap &row)
    {
        return QJsonDocument::fromJson(row.value(QStringLiteral("payload_json")).toByteArray()).object();
    }
    QList<testsupport::RecordedRequest> posts() { return f.backend.requestsTo("POST", "/config-app"); }

    // Declared before config because members are built in this order and config registers its
    // handlers on f.backend.
    FeatureFixture f;
    ConfigBackend config;
    // Plain pointers that the rig does not delete; they are valid only as long as their owners
    // live.
    ParametreAppApiService *service = nullptr;
    SqliteConnection *db = nullptr;
};

// Fields left unset in Changes mean "leave as it is", which is different from a field set to an
// empty text; clearedTelephone2StaysCleared() relies on that difference.
ParametreApp::Changes named(const QString &nom)
{
    ParametreApp::Changes changes;
    changes.nom = nom;
    return changes;
}

// The image is the same at each call, so a test may serve one result and compare the loaded bytes
// with another.
QByteArray pngBytes()
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(QColor(0x1A, 0x52, 0x76));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Whether loading the image threw (waitFor does not carry exceptions).
QCoro::Task<bool> loadThrows(ParametreAppApiService *service, QString reference)
{
    try {
        co_await service->loadImage(reference);
    } catch (const std::exception &) {
        co_return true;
    }
    co_return false;
}

} // namespace

class ParametreAppApiServiceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The rig is a local of each test and is already gone when this runs. Emptying the shared
    // registry keeps one test's services from being found by the next.
    void cleanup() { ServiceRegistry::instance().clear(); }

    // A new establishment's settings saved offline: after one run there is
    // one row, synced, under the back end's id, and a second run sends
    // nothing more.
    void offlineSaveOfANewEstablishmentEndsAsOneSyncedRow()
    {
        SettingsRig rig;
        rig.f.goOffline();
        ParametreApp::Changes changes = named(QStringLiteral("Lycée Horizon"));
        changes.telephone = QStringLiteral("622000111");
        const WriteResult<ParametreApp> saved = QCoro::waitFor(rig.service->saveConfigApp(changes));
        QVERIFY(saved.outcome.keptLocally());
        QCOMPARE(saved.outcome.message, QStringLiteral("Configuration enregistrée localement. Synchronisation "
                                                       "automatique dès le retour du réseau."));
        QVERIFY(saved.record);
        // No back end has numbered the row yet, so it gets a negative id, which cannot collide
        // with one of the back end's.
        QVERIFY(*saved.record->id < 0);
        QCOMPARE(saved.record->instanceId, std::optional<qint64>(kFixtureInstance));
        QCOMPARE(rig.rows().size(), 1);

        rig.f.goOnline();
        QCoro::waitFor(rig.f.sync->syncAll());
        QCOMPARE(rig.f.sync->status(), QStringLiteral("completed"));
        const QList<QVariantMap> rows = rig.rows();
        QCOMPARE(rows.size(), 1);
        // 40 is the id the fake gives to the first settings it creates. With the row count still
        // at one, the negative row was renumbered or replaced and not joined by a second.
        QCOMPARE(rows.first().value("id").toLongLong(), qint64(40));
        QCOMPARE(rows.first().value("instance_id").toLongLong(), kFixtureInstance);
        QCOMPARE(rows.first().value("sync_status").toString(), QStringLiteral("synced"));
        QCOMPARE(rig.payload(rows.first()).value("nom").toString(), QStringLiteral("Lycée Horizon"));
        QCOMPARE(rig.posts().size(), 1);
        QCOMPARE(configtest::sentFields(rig.posts().first()).value("telephone").toString(),
                 QStringLiteral("622000111"));

        QCoro::waitFor(rig.f.sync->syncAll());
        // Still one POST in total: a synced row is not picked up by the next run.
        QCOMPARE(rig.posts().size(), 1);
        QCOMPARE(rig.rows().size(), 1);
        // The back end's copy read again lands on the same row.
        const auto read = QCoro::waitFor(rig.service->getConfigApp());
        QVERIFY(read.success);
        QCOMPARE(read.data->id, std::optional<qint64>(40));
        QCOMPARE(rig.rows().size(), 1);
    }

    // The back end already holds settings this computer never read: the
    // run reads them before the push fails, and the row saved here stays
    // the establishment's only one until the next run sends it.
    void savedRowStaysAloneBesideTheBackEndsCopy()
    {
        // The settings are put straight into the fake, with an old date, so the back end has a
        // record under id 40 that no local row mirrors.
        SettingsRig rig;
        rig.config.state().settings = QJsonObject{{"id", 40},
                                                  {"instance_id", kFixtureInstance},
                                                  {"nom", "Ancien nom"},
                                                  {"updated_at", "2024-01-01T08:00:00.000Z"}};
        rig.f.goOffline();
        QVERIFY(QCoro::waitFor(rig.service->saveConfigApp(named(QStringLiteral("Nouveau nom")))).outcome.keptLocally());
        rig.f.goOnline();
        // The scripted answer serves one POST and goes before the registered handler, so the
        // fake's settings keep the old name. The next run reaches the handler again.
        rig.f.backend.enqueue("POST", "/config-app", ScriptedAnswer::json(503, Envelope().success(false)));
        QCoro::waitFor(rig.f.sync->syncAll());
        // Proves that the run did read the back end's copy; without it, the single row below would
        // show nothing about the two records meeting.
        QCOMPARE(rig.f.backend.count("GET", "/config-app"), 1);
        QList<QVariantMap> rows = rig.rows();
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows.first().value("id").toLongLong() < 0);
        // A 503 is a passing failure, so the row goes on waiting. Compare the 422 in
        // refusedSaveIsKeptAsAnError(), which ends as 'error'.
        QCOMPARE(rows.first().value("sync_status").toString(), QStringLiteral("pending"));
        QCOMPARE(rig.payload(rows.first()).value("nom").toString(), QStringLiteral("Nouveau nom"));

        QCoro::waitFor(rig.f.sync->syncAll());
        rows = rig.rows();
        QCOMPARE(rows.size(), 1);
        // The push was merged into the existing settings, and the local row takes over their id.
        // The fake ignores a sent "id", so the negative one cannot replace 40.
        QCOMPARE(rows.first().value("id").toLongLong(), qint64(40));
        QCOMPARE(rows.first().value("sync_status").toString(), QStringLiteral("synced"));
        QCOMPARE(rig.config.state().settings->value("nom").toString(), QStringLiteral("Nouveau nom"));
    }

    // A waiting row sent on request: offline it stays; online it goes
    // through the step and ends synced under the back end's id.
    void pendingRowSentOnRequest()
    {
        SettingsRig rig;
        rig.f.goOffline();
        // The record is copied out of the temporary result. It keeps its negative id and is passed
        // unchanged to both calls below.
        const ParametreApp record =
            *QCoro::waitFor(rig.service->saveConfigApp(named(QStringLiteral("Horizon")))).record;
        const WriteResult<ParametreApp> still = QCoro::waitFor(rig.service->syncPendingLocalConfig(record));
        QVERIFY(still.outcome.keptLocally());
        QCOMPARE(still.outcome.message, QStringLiteral("Toujours hors-ligne"));
        QCOMPARE(rig.posts().size(), 0);

        rig.f.goOnline();
        const WriteResult<ParametreApp> sent = QCoro::waitFor(rig.service->syncPendingLocalConfig(record));
        QVERIFY(sent.outcome.saved());
        QCOMPARE(sent.outcome.message, QStringLiteral("Configuration synchronisée"));
        // The caller still holds the old negative id; the new one comes back in the returned
        // record, which is the one to use from here on.
        QCOMPARE(sent.record->id, std::optional<qint64>(40));
        QCOMPARE(rig.posts().size(), 1);
        QCOMPARE(rig.rows().size(), 1);
        QCOMPARE(rig.rows().first().value("sync_status").toString(), QStringLiteral("synced"));
    }

    // A refusal is kept on the row ('error'), not sent again by a run, and
    // the next read asks the back end again; a new save sends it again.
    void refusedSaveIsKeptAsAnError()
    {
        SettingsRig rig;
        rig.config.state().refuseStatus = 422;
        // Errors arrive as lists of texts by field name. The expected message puts the field, with
        // a capital, before its text: "telephone" becomes "Telephone: ...".
        rig.config.state().refuseErrors = {{"telephone", QJsonArray{"Le téléphone est invalide."}}};
        ParametreApp::Changes changes = named(QStringLiteral("Horizon"));
        changes.telephone = QStringLiteral("12");
        const WriteResult<ParametreApp> saved = QCoro::waitFor(rig.service->saveConfigApp(changes));
        QVERIFY(saved.outcome.refused());
        QCOMPARE(saved.outcome.status, 422);
        QCOMPARE(saved.outcome.message, QStringLiteral("Telephone: Le téléphone est invalide."));
        QCOMPARE(rig.rows().size(), 1);
        QCOMPARE(rig.rows().first().value("sync_status").toString(), QStringLiteral("error"));

        QCoro::waitFor(rig.f.sync->syncAll());
        // Still the one POST of the save itself: a run leaves rows in 'error' alone, since the
        // same values would be refused again.
        QCOMPARE(rig.posts().size(), 1);

        // Counts start again from zero here, which is why one POST is expected at the end of the
        // test and not two.
        rig.f.backend.clearRequests();
        const auto read = QCoro::waitFor(rig.service->getConfigApp());
        QCOMPARE(rig.f.backend.count("GET", "/config-app"), 1);
        QVERIFY(read.success);
        // The fake refused before storing anything, so its GET answers null. The read still
        // succeeds with the local row and its refused "12", and does not announce it as waiting to
        // be sent.
        QVERIFY(!read.pendingSync);
        QCOMPARE(read.data->telephone, std::optional<QString>(QStringLiteral("12")));

        rig.config.state().refuseStatus = 0;
        changes.telephone = QStringLiteral("622000111");
        const WriteResult<ParametreApp> again = QCoro::waitFor(rig.service->saveConfigApp(changes));
        QVERIFY(again.outcome.saved());
        QCOMPARE(rig.posts().size(), 1);
        QCOMPARE(rig.rows().first().value("sync_status").toString(), QStringLiteral("synced"));
    }

    // A run pushing the row and a save never interleave: the save waits,
    // and what it stored is sent after the run's answer.
    void saveDuringARunWaitsForIt()
    {
        SettingsRig rig;
        rig.f.goOffline();
        QVERIFY(QCoro::waitFor(rig.service->saveConfigApp(named(QStringLiteral("Première")))).outcome.keptLocally());
        rig.f.goOnline();
        // The fake merges a POST when it arrives and holds back only the answer, which leaves 400
        // ms in which the run is waiting for it.
        rig.config.state().postDelayMs = 400;
        auto run = rig.f.sync->syncAll();
        // Turns the event loop until the run's POST has arrived, so that the save below really
        // starts in the middle of the run.
        QTRY_COMPARE(rig.posts().size(), 1);
        auto save = rig.service->saveConfigApp(named(QStringLiteral("Seconde")));
        // Tasks can be moved but not copied. The save is awaited first although the run started
        // earlier; both advance in the same event loop, so the order of the two waits does not
        // decide the order of the requests.
        const WriteResult<ParametreApp> saved = QCoro::waitFor(std::move(save));
        QCoro::waitFor(std::move(run));
        QVERIFY(saved.outcome.saved());
        QCOMPARE(rig.posts().size(), 2);
        // The answer to the first POST carries "Première". Were it written over the row after the
        // save had stored "Seconde", the newer name would be lost; the checks on the row and on
        // the back end rule that out.
        QCOMPARE(configtest::sentFields(rig.posts().last()).value("nom").toString(), QStringLiteral("Seconde"));
        const QList<QVariantMap> rows = rig.rows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rig.payload(rows.first()).value("nom").toString(), QStringLiteral("Seconde"));
        QCOMPARE(rows.first().value("sync_status").toString(), QStringLiteral("synced"));
        QCOMPARE(rig.config.state().settings->value("nom").toString(), QStringLiteral("Seconde"));
    }

    // An optional text emptied on the form is emptied on the back end too,
    // and stays empty when its copy is read again.
    void clearedTelephone2StaysCleared()
    {
        SettingsRig rig;
        rig.config.state().settings = QJsonObject{{"id", 40},
                                                  {"instance_id", kFixtureInstance},
                                                  {"nom", "Horizon"},
                                                  {"telephone2", "664000222"},
                                                  {"updated_at", "2024-01-01T08:00:00.000Z"}};
        // This first read brings the back end's copy into the local row, so that there is a number
        // to clear.
        QCOMPARE(QCoro::waitFor(rig.service->getConfigApp()).data->telephone2,
                 std::optional<QString>(QStringLiteral("664000222")));
        ParametreApp::Changes changes;
        // The optional is set and holds an empty text. Left unset, it would mean that the
        // telephone is not being changed.
        changes.telephone2 = QString();
        const WriteResult<ParametreApp> saved = QCoro::waitFor(rig.service->saveConfigApp(changes));
        QVERIFY(saved.outcome.saved());
        // Compared as a JSON value and not as text, because a missing key would also read as an
        // empty text. The key must be there for the back end to overwrite its number.
        QCOMPARE(configtest::sentFields(rig.posts().first()).value("telephone2"), QJsonValue(QString()));
        QCOMPARE(saved.record->telephone2, std::optional<QString>(QString()));
        const auto read = QCoro::waitFor(rig.service->getConfigApp());
        QCOMPARE(read.data->telephone2, std::optional<QString>(QString()));
        // The name was unset in the changes and has survived both the save and the read.
        QCOMPARE(read.data->nom, std::optional<QString>(QStringLiteral("Horizon")));
    }

    // A picked logo is copied into the media folder and posted with the
    // settings as a multipart form; once the back end has it, the record
    // names the back end's copy and it is not sent again.
    void pickedLogoTravelsOnce()
    {
        SettingsRig rig;
        ParametreAppApiService::ConfigImages images;
        images.logo = PickedFile{pngBytes(), QStringLiteral("Logo.PNG"), QStringLiteral("/tmp/Logo.PNG"), {}};
        const WriteResult<ParametreApp> saved =
            QCoro::waitFor(rig.service->saveConfigApp(named(QStringLiteral("Horizon")), images));
        QVERIFY(saved.outcome.saved());
        const QList<configtest::FormPart> parts = configtest::formParts(rig.posts().first());
        QCOMPARE(parts.last().name, QStringLiteral("logo"));
        // Not the picked "Logo.PNG": "upload" is the base name used for bytes that come without a
        // name or path.
        QCOMPARE(parts.last().fileName, QStringLiteral("upload.png"));
        QCOMPARE(parts.last().contentType, QByteArray("image/png"));
        QVERIFY(!QImage::fromData(parts.last().content).isNull());
        // In a multipart form a boolean travels as text. The test never set this field, so
        // settings left at their default are sent along as well.
        QCOMPARE(configtest::sentFields(rig.posts().first()).value("prime_logement").toString(),
                 QStringLiteral("false"));
        const QStringList stored = QDir(ConfigMediaFs::folder()).entryList(QDir::Files);
        QCOMPARE(stored.size(), 1);
        // The local copy is named after the image kind and the establishment, as ConfigMediaFs
        // does it, whatever the picked file was called.
        QVERIFY(stored.first().startsWith(QStringLiteral("logo_%1_").arg(kFixtureInstance)));
        QVERIFY(stored.first().endsWith(QLatin1String(".png")));
        // The fake builds this path from the part name and its counter: "logo" and 1 give
        // "logos/logo_1.png". It is not a local reference, so the next save has no file left to
        // send and goes as JSON.
        QCOMPARE(saved.record->logo, std::optional<QString>(QStringLiteral("logos/logo_1.png")));

        QVERIFY(QCoro::waitFor(rig.service->saveConfigApp(named(QStringLiteral("Horizon 2")))).outcome.saved());
        QVERIFY(!rig.posts().last().header("content-type").startsWith("multipart/form-data"));
        QVERIFY(rig.posts().last().json().toObject().contains("nom"));
    }

    void emptyImageStopsTheSave()
    {
        SettingsRig rig;
        ParametreAppApiService::ConfigImages images;
        // A present file without bytes, unlike an unset one, which would mean that no stamp was
        // picked.
        images.cachet = PickedFile{};
        const WriteResult<ParametreApp> saved =
            QCoro::waitFor(rig.service->saveConfigApp(named(QStringLiteral("Horizon")), images));
        QVERIFY(saved.outcome.refused());
        QCOMPARE(saved.outcome.message, QStringLiteral("Fichier cachet vide"));
        // The check comes before anything is written. A refusal by the back end leaves a row in
        // 'error'; this one leaves no row and sends no request.
        QVERIFY(rig.rows().isEmpty());
        QCOMPARE(rig.posts().size(), 0);
    }

    // An image path the back end names on this computer is neither read nor
    // uploaded, even when such a file exists.
    void serverLogoPathIsNeitherReadNorSent()
    {
        // The file exists and is a valid PNG, so a missing or broken file cannot be the reason why
        // nothing is read. It lies in the test's directory but outside the media folder.
        SettingsRig rig;
        const QString path = rig.f.dir.filePath(QStringLiteral("elsewhere/x.png"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pngBytes());
        file.close();
        rig.config.state().settings = QJsonObject{{"id", 40},
                                                  {"instance_id", kFixtureInstance},
                                                  {"nom", "Horizon"},
                                                  {"logo", path},
                                                  {"logo_url", QUrl::fromLocalFile(path).toString()},
                                                  {"updated_at", "2024-01-01T08:00:00.000Z"}};
        const auto read = QCoro::waitFor(rig.service->getConfigApp());
        // The record keeps the path exactly as the back end gave it; the restriction applies when
        // the image is used.
        QCOMPARE(read.data->logo, std::optional<QString>(path));

        rig.f.backend.clearRequests();
        // A local reference outside the media folder gives no value. It does not throw, and it is
        // not turned into a request to the back end either, as the empty request list shows for
        // both spellings.
        QCOMPARE(QCoro::waitFor(rig.service->loadImage(path)), std::optional<QByteArray>());
        QCOMPARE(QCoro::waitFor(rig.service->loadImage(QUrl::fromLocalFile(path).toString())),
                 std::optional<QByteArray>());
        QVERIFY(rig.f.backend.requests().isEmpty());
        QVERIFY(!ParametreAppApiService::storedImagesOf(*read.data).logo);

        QVERIFY(QCoro::waitFor(rig.service->saveConfigApp(named(QStringLiteral("Horizon 2")))).outcome.saved());
        QCOMPARE(rig.posts().size(), 1);
        // A multipart form would mean that the path had been taken for an image still to be
        // uploaded.
        QVERIFY(!rig.posts().first().header("content-type").startsWith("multipart/form-data"));
    }

    // The token goes with image requests to the back end's origin only; a
    // redirect to another origin and a foreign address carry nothing there.
    void imageRequestsCarryTheTokenOnlyToTheBackEnd()
    {
        SettingsRig rig;
        testsupport::FakeBackend other;
        QVERIFY(other.start());
        const QString otherRoot = other.rootUrl().toString();
        // Both servers can serve this image, so a request that went to the wrong one would succeed
        // there and be noted in its list.
        rig.f.backend.on("GET", "/storage/logos/a.png", ScriptedAnswer::raw(200, pngBytes(), "image/png"));
        rig.f.backend.on("GET", "/storage/moved.png",
                         ScriptedAnswer::raw(302, {}).withHeader(
                             "Location", (other.apiBaseUrl() + "/storage/logos/a.png").toUtf8()));
        rig.f.backend.on("GET", "/storage/gone.png", ScriptedAnswer::json(404, Envelope().success(false)));
        rig.f.backend.on("GET", "/storage/denied.png", ScriptedAnswer::json(401, Envelope().success(false)));
        other.on("GET", "/storage/logos/a.png", ScriptedAnswer::raw(200, pngBytes(), "image/png"));

        const auto bytes = QCoro::waitFor(rig.service->loadImage(QStringLiteral("logos/a.png")));
        QCOMPARE(bytes, std::optional<QByteArray>(pngBytes()));
        const auto served = rig.f.backend.requestsTo("GET", "/storage/logos/a.png");
        QCOMPARE(served.size(), 1);
        QCOMPARE(served.first().header("authorization"),
                 QByteArray("Bearer ") + rig.f.routes->validToken().toUtf8());
        QCOMPARE(served.first().header("accept"), QByteArray("image/*, application/json"));

        // Redirected to another origin: refused, nothing reaches it.
        QVERIFY(QCoro::waitFor(loadThrows(rig.service, QStringLiteral("moved.png"))));
        // Another server on the back end's host: read from the back end.
        QCOMPARE(QCoro::waitFor(rig.service->loadImage(otherRoot + "/api/storage/logos/a.png")),
                 std::optional<QByteArray>(pngBytes()));
        QCOMPARE(rig.f.backend.count("GET", "/storage/logos/a.png"), 2);
        // A foreign HTTPS host is asked without the token (here it cannot
        // be reached at all): the request fails, no fake server hears it.
        rig.f.backend.clearRequests();
        // The ".invalid" domain is reserved and never resolves, so the request fails without
        // depending on the network.
        QVERIFY(QCoro::waitFor(loadThrows(rig.service, QStringLiteral("https://cdn.invalid/a.png"))));
        QVERIFY(rig.f.backend.requests().isEmpty());
        // Only the first server's list was cleared. This one covers the whole test, so neither the
        // redirect nor the address naming this server has reached it.
        QVERIFY(other.requests().isEmpty());

        // A blank reference throws, whereas a missing image or an error status just gives no
        // value. Callers have to handle both outcomes.
        QVERIFY(QCoro::waitFor(loadThrows(rig.service, QStringLiteral("  "))));
        QCOMPARE(QCoro::waitFor(rig.service->loadImage(QStringLiteral("gone.png"))), std::optional<QByteArray>());
        // An error page is no image.
        QCOMPARE(QCoro::waitFor(rig.service->loadImage(QStringLiteral("denied.png"))), std::optional<QByteArray>());
    }

    // The receipt header is stored on the back end, then merged into the
    // local row without changing its sync state.
    void headerMergeKeepsTheRowState_data()
    {
        QTest::addColumn<QString>("status");
        QTest::newRow("waiting") << "pending";
        QTest::newRow("refused") << "error";
        QTest::newRow("synced") << "synced";
    }
    void headerMergeKeepsTheRowState()
    {
        QFETCH(QString, status);
        SettingsRig rig;
        // The row is written with SQL because a save would choose the sync state itself, and the
        // test needs each of the three.
        rig.db->execute("INSERT INTO parametre_app (id, instance_id, payload_json, created_at, updated_at, "
                        "sync_status) VALUES (40, ?, ?, '2024-01-01T08:00:00', '2024-01-01T08:00:00', ?)",
                        {kFixtureInstance, QStringLiteral("{\"id\":40,\"nom\":\"Horizon\",\"entete_recu_titre\":\"Avant\"}"),
                         status});
        rig.f.backend.on("PUT", "/config-app/entete-recu",
                         ScriptedAnswer::json(200, Envelope().success(true).data(QJsonObject{
                                                       {"entete_recu_titre", "Reçu officiel"},
                                                       {"entete_recu_banner", "banners/b.png"},
                                                       {"entete_recu_banner_url", "/storage/banners/b.png"}})));
        ParametreAppApiService::EnteteRecuUpdate update;
        update.titre = QStringLiteral("Reçu officiel");
        update.style = QVariantMap{{"layout", "centre"}};
        const auto result = QCoro::waitFor(rig.service->updateEnteteRecu(update));
        QVERIFY(result.success);
        // The scripted answer has no message, so the service supplies its own. In
        // headerImagesAndRemovals() the back end's text is used instead.
        QCOMPARE(result.message, QStringLiteral("En-tête des reçus mis à jour"));
        const QJsonObject sent = rig.f.backend.requestsTo("PUT", "/config-app/entete-recu").first().json().toObject();
        // The style has to arrive as a JSON object and not as a text holding JSON.
        QVERIFY(sent.value("entete_recu_style").isObject());
        QCOMPARE(sent.value("entete_recu_sous_titre").toString(), QString());
        const QList<QVariantMap> rows = rig.rows();
        QCOMPARE(rows.size(), 1);
        // The header has already reached the back end, but other values in a 'pending' or 'error'
        // row may not have; marking the row 'synced' here would keep them from being sent.
        QCOMPARE(rows.first().value("sync_status").toString(), status);
        QCOMPARE(rig.payload(rows.first()).value("entete_recu_titre").toString(), QStringLiteral("Reçu officiel"));
        // The banner was not in the update. It comes from the back end's answer, while the name,
        // which the answer does not mention, is kept from the old payload.
        QCOMPARE(rig.payload(rows.first()).value("entete_recu_banner").toString(), QStringLiteral("banners/b.png"));
        QCOMPARE(rig.payload(rows.first()).value("nom").toString(), QStringLiteral("Horizon"));
    }

    // Removing an image goes as a multipart form; a picked file that is no
    // image, with nothing to remove, sends nothing.
    void headerImagesAndRemovals()
    {
        SettingsRig rig;
        rig.f.backend.on("POST", "/config-app/entete-recu",
                         ScriptedAnswer::json(200, Envelope().success(true).message("Enregistré")));
        ParametreAppApiService::EnteteRecuUpdate update;
        update.titre = QStringLiteral("Titre");
        // The bytes neither decode nor start like a PNG or JPEG, so no upload can be prepared from
        // them.
        update.bannerFile = PickedFile{QByteArray("pas une image"), QStringLiteral("notes.txt"), {}, {}};
        auto result = QCoro::waitFor(rig.service->updateEnteteRecu(update));
        QVERIFY(!result.success);
        QCOMPARE(result.message,
                 QStringLiteral("Impossible de préparer l’image (format non supporté). Utilisez JPG ou PNG."));
        QVERIFY(rig.f.backend.requests().isEmpty());

        // The same update is used again with its unusable banner still set. Now there is something
        // to remove, so the form goes out without the banner.
        update.clearImgDroite = true;
        result = QCoro::waitFor(rig.service->updateEnteteRecu(update));
        QVERIFY(result.success);
        QCOMPARE(result.message, QStringLiteral("Enregistré"));
        const QList<configtest::FormPart> parts =
            configtest::formParts(rig.f.backend.requestsTo("POST", "/config-app/entete-recu").first());
        QStringList names;
        for (const configtest::FormPart &part : parts)
            names << part.name;
        // The whole list is compared in order: texts left unset are sent too, no banner part
        // appears, and the removal mark comes last.
        QCOMPARE(names, (QStringList{"entete_recu_titre", "entete_recu_sous_titre", "entete_recu_ligne3",
                                     "entete_recu_style", "clear_entete_recu_img_droite"}));
        QCOMPARE(QString::fromUtf8(parts.last().content), QStringLiteral("1"));
        // The values sent, merged into a new row of the establishment.
        QCOMPARE(result.data->enteteRecuTitre, std::optional<QString>(QStringLiteral("Titre")));
        QCOMPARE(result.data->instanceId, std::optional<qint64>(kFixtureInstance));
    }

    // What a read answers, by the back end's answer.
    void readAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        // Null data under a 200 means that nothing has been set up yet, which is a success without
        // a record. The failing rows show the back end's message when it gives one and a general
        // text otherwise.
        QTest::newRow("no settings yet") << 200 << Envelope().success(true).data(QJsonValue::Null).toJson() << true
                                         << "Aucune configuration trouvée";
        QTest::newRow("not found") << 404 << Envelope().success(false).message("Introuvable").toJson() << false
                                   << "Introuvable";
        QTest::newRow("forbidden, no message") << 403 << QJsonObject{{"success", false}} << false
                                               << "Erreur lors de la récupération";
        QTest::newRow("server failure") << 503 << Envelope().success(false).message("Maintenance").toJson() << false
                                        << "Maintenance";
    }
    void readAnswers()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, body);
        QFETCH(bool, success);
        QFETCH(QString, message);
        SettingsRig rig;
        // Registered after the rig's own handler for the same path, and used in its place.
        rig.f.backend.on("GET", "/config-app", ScriptedAnswer::json(status, body));
        const auto read = QCoro::waitFor(rig.service->getConfigApp());
        QCOMPARE(read.success, success);
        QCOMPARE(read.message, message);
        QVERIFY(!read.data);
        // Neither an error body nor null data may be stored as if it were settings.
        QVERIFY(rig.rows().isEmpty());
    }

    // Signed out: the local record, and no request.
    void signedOutReadsNothingFromTheBackEnd()
    {
        SettingsRig rig;
        QCoro::waitFor(rig.f.session->logout(false));
        // Drops whatever the sign-in and sign-out sent, so the count below concerns the read
        // alone.
        rig.f.backend.clearRequests();
        const auto read = QCoro::waitFor(rig.service->getConfigApp());
        // Being signed out is not a failure: the read succeeds with the local record, which is
        // empty here because nothing was saved, and the message gives the reason.
        QVERIFY(read.success);
        QVERIFY(!read.data);
        QCOMPARE(read.message, QStringLiteral("Utilisateur non authentifié"));
        QCOMPARE(rig.f.backend.count("GET", "/config-app"), 0);
    }
};

TAVELO_TEST(ParametreAppApiServiceTest)
#include "parametre_app_api_service_test.moc"
