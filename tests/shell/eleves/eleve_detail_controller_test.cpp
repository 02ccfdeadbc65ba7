// One student's page controller over the real students service, a real
// database file and the fake back end: the details online then from the
// cache offline, the invalid ids, the grades (no request for a student the
// back end cannot know, an answer without data, the retry), the photo
// upload (multipart, part "photo", the list row patched) and deletion (the
// row cleared), what a parent or a user without "modifier_eleve" may not
// send, the file edit, the card page and the re-enrolment's wait closed
// once by its own handle.
#include "tests/services/eleves/eleves_test_support.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_helpers.h"
#include "tests/support/test_registry.h"

#include "app/modules/eleves/controllers/eleve_api_controller.h"
#include "app/modules/eleves/controllers/eleve_detail_controller.h"
#include "app/modules/eleves/controllers/eleve_list_source.h"
#include "app/services/eleves/eleve_inscription_port.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"

#include <QImage>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using namespace app;
using elevestest::ElevesEnv;
using elevestest::serverEleve;
using testsupport::Envelope;
using testsupport::ScriptedAnswer;
using testsupport::SessionRoutes;

namespace {

// Expected texts are looked up by key in the same translations the controller uses, so rewording
// an entry in the assets does not break these tests. initTestCase must have loaded the
// translations first.
QString detailCtlText(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// The requests that would change a photo.
int detailPhotoRequests(const testsupport::FakeBackend &backend)
{
    // Each comparison yields a bool that is added as 0 or 1. A POST or DELETE on
    // "/eleves/12/photo" adds 1, while a GET on that route or any request to "/eleves/12" adds 0.
    int count = 0;
    for (const testsupport::RecordedRequest &request : backend.requests())
        count += request.route.endsWith(QLatin1String("/photo")) && request.method != QLatin1String("GET");
    return count;
}

// The page's controller for a student, started as the route starts it,
// once its first loads have ended.
std::unique_ptr<EleveDetailController> startedDetail(const QVariantMap &eleve,
                                                     EleveDetailController::Options options = {})
{
    // The options arrive by value and are moved on, so a test that passes its own variable keeps
    // it intact.
    auto controller = std::make_unique<EleveDetailController>(Eleve::fromMap(eleve), std::move(options));
    controller->start();
    // Details and grades load separately, and both must have ended before a test reads either. If
    // 20 seconds pass first, the controller is returned as it stands and the caller's own checks
    // report the state it is in.
    QTest::qWaitFor(
        [&controller]() {
            return controller->detailsState() != EleveDetailController::DetailsState::Loading
                   && !controller->isLoadingGrades();
        },
        20000);
    return controller;
}

// The students list holding the back end's students, on the same service.
std::unique_ptr<EleveApiController> detailListOn(ElevesEnv &e)
{
    // The source is built on the environment's service, so the list and the page under test work
    // over the same back end and cache.
    auto list = std::make_unique<EleveApiController>(std::make_shared<EleveListSource>(e.service));
    list->onInit(1280);
    // The load is held back until the right to show students is known or 20 seconds have passed.
    // loadEleves is then awaited, so the rows are in place when the list is returned.
    QTest::qWaitFor([&]() { return list->canAfficherEleve(); }, 20000);
    QCoro::waitFor(list->loadEleves(true));
    return list;
}

// Searches the rows by their text id, "13" and not 13, and gives back a copy. A test must call it
// again after an action to see a patched row, and must know the row exists before using -> on the
// result.
std::optional<Eleve> detailListRow(const EleveApiController &list, const QString &id)
{
    for (const Eleve &eleve : list.eleves())
        if (eleve.id == id)
            return eleve;
    return std::nullopt;
}

// The enrolment side, scripted: each step may fail.
class DetailInscriptionsFake : public EleveInscriptionPort
{
public:
    // The three switches choose how the steps end. They are set before the fake is handed to the
    // registry or through the raw pointer kept beside it.
    bool prepareThrows = false;
    bool openThrows = false;
    bool saved = false;
    // Holds the maps that reached prepareReinscription, including those of calls that then threw.
    // Together with the opened counter it shows how far a re-enrolment got.
    QList<QVariantMap> prepared;
    int opened = 0;

    // The lookups and downloads end at once with an empty map, so they neither fail nor reach the
    // fake back end.
    QCoro::Task<QVariantMap> searchParentElevesByPhone(QString) override { co_return QVariantMap(); }
    QCoro::Task<QVariantMap> downloadCarteScolaire(qint64) override { co_return QVariantMap(); }
    QCoro::Task<QVariantMap> downloadCarteRetrait(qint64) override { co_return QVariantMap(); }
    QCoro::Task<QVariantMap> downloadCartesScolairesPlanchePdf(QList<qint64>) override { co_return QVariantMap(); }
    // An exception thrown inside the coroutine is kept by its task and rethrown where the
    // controller awaits it, so it arrives the way a failure of a real asynchronous step would. The
    // call is recorded before the throw.
    QCoro::Task<void> prepareReinscription(QVariantMap eleve) override
    {
        prepared << eleve;
        if (prepareThrows)
            throw std::runtime_error("formulaire indisponible");
        co_return;
    }
    QCoro::Task<bool> openReinscriptionForm() override
    {
        // Counted before the possible throw, so a form that fails to open still counts as one
        // attempt.
        ++opened;
        if (openThrows)
            throw std::runtime_error("classes introuvables");
        co_return saved;
    }
};

} // namespace

// Each private slot is a test, and a slot ending in _data supplies the rows for the test of the
// same name. A test builds its own environment and controllers as locals, so these are already
// destroyed when cleanup empties the registry.
class EleveDetailControllerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The translations come from the source tree, so the tests need no installed assets. If
        // the load fails, Qt Test runs none of the tests of this class.
        QVERIFY(AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations")));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    // The locale is held by a process-wide instance, so it is unset here to keep French from
    // leaking into other test classes run by the same program.
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }
    // Runs after every test and every data row. Without it, an enrolment fake registered by one
    // row would still be found by the next test.
    void cleanup() { ServiceRegistry::instance().clear(); }

    // Online the back end's record is shown (and cached); offline the same
    // student comes from the cache, shown alike.
    void detailsOnlineThenOfflineFromCache()
    {
        ElevesEnv e;
        QJsonObject record = serverEleve(12, "Bah", "Awa");
        record.insert("date_naissance", "2012-03-05");
        e.f.backend.on("GET", "/eleves/12", ScriptedAnswer::json(200, Envelope().success(true).data(record)));
        e.f.backend.on("GET", "/eleves/12/grades",
                       ScriptedAnswer::json(200, Envelope().success(true).data(QJsonArray{})));
        // The opening name differs from the back end's on purpose: reading "Bah" afterwards proves
        // that the loaded record replaced the map the page was opened with.
        const QVariantMap opened{{"id", 12}, {"nom", "Ancien nom"}};

        auto online = startedDetail(opened);
        // The enum values are compared as int so that a failed comparison can print both sides.
        QCOMPARE(int(online->detailsState()), int(EleveDetailController::DetailsState::Loaded));
        QCOMPARE(online->details().value("nom").toString(), QStringLiteral("Bah"));
        QCOMPARE(e.f.backend.count("GET", "/eleves/12"), 1);
        QVERIFY(online->grades().isEmpty());
        QVERIFY(!online->gradesError());

        e.f.goOffline();
        // Forgets the online request, so the count of 0 below speaks for the offline controller
        // alone.
        e.f.backend.clearRequests();
        auto offline = startedDetail(opened);
        QCOMPARE(int(offline->detailsState()), int(EleveDetailController::DetailsState::Loaded));
        QCOMPARE(offline->details().value("nom").toString(), QStringLiteral("Bah"));
        QCOMPARE(offline->details().value("date_naissance").toString(), QStringLiteral("2012-03-05"));
        QCOMPARE(e.f.backend.count("GET", "/eleves/12"), 0);
        // The grades need the back end: the service's words and the retry.
        QCOMPARE(offline->gradesError(), std::optional<QString>(QStringLiteral("Connexion requise pour charger les notes")));

        // A student the cache does not hold: the service's words.
        auto missing = startedDetail({{"id", 99}});
        // 99 is a well-formed id, so this is the cache lookup failing and not the invalid-id case.
        // Both end in NotFound and only the message tells them apart.
        QCOMPARE(int(missing->detailsState()), int(EleveDetailController::DetailsState::NotFound));
        QCOMPARE(missing->detailsMessage(), QStringLiteral("Élève non trouvé localement"));
    }

    void idsThatSendNothing_data()
    {
        QTest::addColumn<QVariant>("id");
        QTest::addColumn<bool>("invalidPanel");
        // A negative id belongs to a student known only locally. The page can therefore show it
        // from the cache, without the invalid-id panel, yet still may not ask the back end about
        // it. The two other ids cannot be read as a number and get the panel.
        QTest::newRow("negative") << QVariant(-7) << false;
        QTest::newRow("empty") << QVariant(QString()) << true;
        QTest::newRow("uuid") << QVariant(QStringLiteral("9b2f0c1e-5d7a-4a7e-9a51-2f7f3f1f0c11")) << true;
    }
    // Neither the details, nor the grades, nor the photo go to the back end
    // for an id it cannot know.
    void idsThatSendNothing()
    {
        QFETCH(QVariant, id);
        QFETCH(bool, invalidPanel);
        ElevesEnv e;
        // The cache knows the temporary one.
        QJsonObject local = serverEleve(-7, "Local", "Awa");
        // Gives the local student a photo, so the refused deletion in the negative row comes from
        // the id and not from there being no photo to delete.
        local.insert("photo", "photos/local.jpg");
        e.cache({local});
        // Whatever preparing the cache may have sent is dropped, because the test ends by
        // requiring an empty request list.
        e.f.backend.clearRequests();
        auto controller = startedDetail({{"id", id}, {"nom", "Bah"}});
        if (invalidPanel) {
            QCOMPARE(int(controller->detailsState()), int(EleveDetailController::DetailsState::NotFound));
            QCOMPARE(controller->detailsMessage(), detailCtlText("eleve_detail_invalid_id"));
        } else {
            QCOMPARE(controller->details().value("nom").toString(), QStringLiteral("Local"));
        }
        // No grades and no error together mean the load was skipped. A load that was tried and
        // failed offline leaves an error instead.
        QVERIFY(controller->grades().isEmpty());
        QVERIFY(!controller->gradesError());
        // No picture is created at this path, and none is needed, since the id alone must stop the
        // upload.
        QCoro::waitFor(controller->uploadPhoto(QStringLiteral("/tmp/nothing.png")));
        QCoro::waitFor(controller->deletePhoto());
        QCOMPARE(e.f.ui.notices.last().message, detailCtlText("eleve_detail_invalid_id"));
        controller->generateCard();
        QVERIFY(e.f.ui.routes.isEmpty());
        // The message names the first stray route. Its own emptiness test is needed because
        // QVERIFY2 may build the message even when the check passes, and first() may not be called
        // on an empty list.
        QVERIFY2(e.f.backend.requests().isEmpty(),
                 qPrintable(e.f.backend.requests().isEmpty() ? QString() : e.f.backend.requests().first().route));
        QVERIFY(!controller->hasChanges());
    }

    void gradesAnswers_data()
    {
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<int>("cards");
        QTest::addColumn<QString>("error");
        QTest::newRow("two summaries")
            << QJsonValue(Envelope().success(true).data(QJsonArray{QJsonObject{{"session", "1er_semetre"}},
                                                                   QJsonObject{{"session", "2eme_semetre"}}}))
            << 2 << QString();
        // A success without data counts as an error, unlike an empty array, which is a valid
        // answer with no grades.
        QTest::newRow("success without data") << QJsonValue(Envelope().success(true)) << 0
                                              << detailCtlText("eleve_detail_grades_error");
        // One unusable entry rejects the whole answer: the array holding just the number 1 gives 0
        // cards and the general error text.
        QTest::newRow("an entry that is no map") << QJsonValue(Envelope().success(true).data(QJsonArray{1}))
                                                 << 0 << detailCtlText("eleve_detail_grades_error");
        // When the back end refuses with a message, that message is shown as it came in place of
        // the general text.
        QTest::newRow("refused with words") << QJsonValue(Envelope().success(false).message("Année non clôturée"))
                                            << 0 << "Année non clôturée";
    }
    void gradesAnswers()
    {
        QFETCH(QJsonValue, answer);
        QFETCH(int, cards);
        QFETCH(QString, error);
        ElevesEnv e;
        e.f.backend.on("GET", "/eleves/12", ScriptedAnswer::json(200, Envelope().success(true).data(serverEleve(12, "Bah", "Awa"))));
        e.f.backend.on("GET", "/eleves/12/grades", ScriptedAnswer::json(200, answer));
        auto controller = startedDetail({{"id", 12}});
        QCOMPARE(controller->grades().size(), cards);
        QCOMPARE(controller->gradesError().value_or(QString()), error);
        // Only the row with two summaries has an index 1. Checking the second entry also shows
        // that the back end's order is kept.
        if (cards)
            QCOMPARE(controller->grades().at(1).session, std::optional<QString>("2eme_semetre"));
        // The retry asks again; a reload of the details leaves the grades.
        QCoro::waitFor(controller->loadGrades());
        // One request came from the start and one from the retry, which makes 2. The details
        // reload that follows must leave the count at 2.
        QCOMPARE(e.f.backend.count("GET", "/eleves/12/grades"), 2);
        QCoro::waitFor(controller->reloadDetails());
        QCOMPARE(e.f.backend.count("GET", "/eleves/12/grades"), 2);
    }

    // The picked picture goes as the multipart part "photo"; the list's row
    // takes the back end's photo, and the page has changes to report.
    void photoUploadPatchesListRow()
    {
        ElevesEnv e;
        auto &resource = e.f.declare(QStringLiteral("/eleves"), {QStringLiteral("nom")}, {});
        // Student 13 is served by the declared resource, which answers both the list and the
        // details. Only the photo route has to be scripted by hand.
        resource.seed({serverEleve(13, "Bah", "Awa")});
        e.f.backend.on("POST", "/eleves/13/photo",
                       ScriptedAnswer::json(200, Envelope().success(true).message("Photo enregistrée").data(
                                                     QJsonObject{{"photo", "photos/eleve-13-v2.png"}})));
        auto list = detailListOn(e);
        QVERIFY(detailListRow(*list, "13"));
        testsupport::TempDir dir;
        const QString picked = dir.filePath(QStringLiteral("portrait.jpg"));
        // The width of 2400 is above the 2048 limit checked below, so a picture sent without
        // scaling would fail the test.
        QImage image(2400, 1800, QImage::Format_RGB32);
        // A new QImage has undefined pixels until it is filled.
        image.fill(QColor(90, 60, 40));
        QVERIFY(image.save(picked, "JPEG"));
        e.f.ui.pickedFile = picked;
        EleveDetailController::Options options;
        // The function captures the local list by reference and is asked for it later. The list is
        // declared before the controller, so it is destroyed after it and the reference stays
        // valid for the controller's whole life.
        options.listController = [&list]() { return list.get(); };
        auto controller = startedDetail({{"id", 13}}, options);
        QVERIFY(controller->canChangePhoto());
        // The spy is attached after the first loads, so it records only what the upload emits:
        // true when the wait opens, then false when it closes.
        QSignalSpy blocking(controller.get(), &EleveDetailController::blockingChanged);
        // Drops the start's own details request, so the single GET counted at the end can only be
        // the read that follows the upload.
        e.f.backend.clearRequests();

        QCoro::waitFor(controller->pickPhoto(PhotoPickStep::Source::gallery));

        const auto posts = e.f.backend.requestsTo("POST", "/eleves/13/photo");
        QCOMPARE(posts.size(), 1);
        QVERIFY(posts.first().header("content-type").startsWith("multipart/form-data; boundary="));
        const QList<testsupport::FormPart> parts = posts.first().formParts();
        QCOMPARE(parts.size(), 1);
        QCOMPARE(parts.first().name, QStringLiteral("photo"));
        QVERIFY(!parts.first().content.isEmpty());
        // Scaled to 2048 at most, then made a portrait PNG.
        const QImage sent = QImage::fromData(parts.first().content);
        QVERIFY(!sent.isNull());
        QVERIFY(sent.width() <= 2048 && sent.height() <= 2048);
        QCOMPARE(blocking.size(), 2);
        QCOMPARE(blocking.at(0).at(0).toBool(), true);
        QCOMPARE(blocking.at(1).at(0).toBool(), false);
        QCOMPARE(detailListRow(*list, "13")->photo, std::optional<QString>("photos/eleve-13-v2.png"));
        QCOMPARE(e.f.ui.notices.last().message, QStringLiteral("Photo enregistrée"));
        QCOMPARE(int(e.f.ui.notices.last().tone), int(WriteOutcome::Tone::Success));
        QVERIFY(controller->hasChanges());
        // The details were read again.
        QCOMPARE(e.f.backend.count("GET", "/eleves/13"), 1);
        list->close();
    }

    // After a question, the photo is deleted and the list row has none.
    void photoDeletionClearsListRow()
    {
        ElevesEnv e;
        auto &resource = e.f.declare(QStringLiteral("/eleves"), {QStringLiteral("nom")}, {});
        resource.seed({serverEleve(13, "Bah", "Awa")});
        // The answer carries no message, so the notice checked below has to come from the
        // application's translations. The upload test covers the other case, where the back end's
        // words are shown.
        e.f.backend.on("DELETE", "/eleves/13/photo", ScriptedAnswer::json(200, Envelope().success(true)));
        auto list = detailListOn(e);
        // The row must have a photo to begin with, otherwise finding none after the deletion would
        // prove nothing.
        QVERIFY(detailListRow(*list, "13")->photo);
        EleveDetailController::Options options;
        options.listController = [&list]() { return list.get(); };
        auto controller = startedDetail({{"id", 13}}, options);

        // Declined: nothing is deleted.
        e.f.ui.confirmAnswer = false;
        QCoro::waitFor(controller->deletePhoto());
        QCOMPARE(e.f.backend.count("DELETE", "/eleves/13/photo"), 0);
        QVERIFY(!controller->hasChanges());

        e.f.ui.confirmAnswer = true;
        QCoro::waitFor(controller->deletePhoto());
        QCOMPARE(e.f.ui.confirmations.last(), detailCtlText("eleve_detail_delete_photo_title"));
        // The total is 1 over both attempts, so the declined one sent nothing and the accepted one
        // was not repeated.
        QCOMPARE(e.f.backend.count("DELETE", "/eleves/13/photo"), 1);
        QVERIFY(!detailListRow(*list, "13")->photo);
        QCOMPARE(e.f.ui.notices.last().message, detailCtlText("eleve_detail_photo_deleted"));
        QVERIFY(controller->hasChanges());
        list->close();
    }

    // A refusal is shown in red; the list keeps its row, nothing changed.
    void photoRefusalChangesNothing()
    {
        ElevesEnv e;
        auto &resource = e.f.declare(QStringLiteral("/eleves"), {QStringLiteral("nom")}, {});
        resource.seed({serverEleve(13, "Bah", "Awa")});
        e.f.backend.on("DELETE", "/eleves/13/photo",
                       ScriptedAnswer::json(422, Envelope().success(false).message("Photo verrouillée")));
        auto list = detailListOn(e);
        EleveDetailController::Options options;
        options.listController = [&list]() { return list.get(); };
        auto controller = startedDetail({{"id", 13}}, options);
        // The confirmation answer is left at the environment's default, which lets the request go
        // out: the words checked next exist only in the back end's refusal.
        QCoro::waitFor(controller->deletePhoto());
        QCOMPARE(e.f.ui.notices.last().message, QStringLiteral("Photo verrouillée"));
        QCOMPARE(int(e.f.ui.notices.last().tone), int(WriteOutcome::Tone::Error));
        QVERIFY(detailListRow(*list, "13")->photo);
        QVERIFY(!controller->hasChanges());
        // The wait must also end on the refused path, or the page would stay blocked after the
        // notice.
        QVERIFY(!controller->isBlocking());
        list->close();
    }

    void nothingSentWithoutTheRight_data()
    {
        QTest::addColumn<bool>("parent");
        QTest::addColumn<QStringList>("keys");
        // The parent holds the keys, so being a parent is what stops the actions. The second row
        // lacks only "modifier_eleve", so that key is what stops them there.
        QTest::newRow("parent with every key") << true
                                               << QStringList{"afficher_eleve", "modifier_eleve", "créer_inscription"};
        QTest::newRow("no modifier_eleve") << false << QStringList{"afficher_eleve", "créer_inscription"};
    }
    // A parent sees the page read-only; a user without "modifier_eleve"
    // is told the right is missing. Neither sends a photo or opens the file.
    void nothingSentWithoutTheRight()
    {
        QFETCH(bool, parent);
        QFETCH(QStringList, keys);
        // The parent signs in as user 40, the account the ownership checks below are measured
        // against. The empty object of the other row leaves the choice of user to the environment.
        ElevesEnv e(parent ? SessionRoutes::sampleUser(40, QStringLiteral("parent")) : QJsonObject(), keys);
        QJsonObject record = serverEleve(12, "Bah", "Awa");
        record.insert("inscriptions", QJsonArray{});
        e.f.backend.on("GET", "/eleves/12", ScriptedAnswer::json(200, Envelope().success(true).data(record)));
        testsupport::TempDir dir;
        const QString picked = dir.filePath(QStringLiteral("p.png"));
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::gray);
        QVERIFY(image.save(picked));
        // A readable picture is ready to be picked, so an absent request cannot be explained by an
        // empty or failed pick.
        e.f.ui.pickedFile = picked;
        auto controller = startedDetail({{"id", 12}});
        QCOMPARE(controller->isReadOnlyViewer(), parent);
        QVERIFY(!controller->canChangePhoto());
        QCOMPARE(controller->quickActions().isEmpty(), parent);
        // Cleared so that the four calls below can be matched to notices: 4 for the user without
        // the right, 0 for the parent, whose page simply offers nothing.
        e.f.ui.notices.clear();

        QCoro::waitFor(controller->pickPhoto(PhotoPickStep::Source::gallery));
        QCoro::waitFor(controller->uploadPhoto(picked));
        QCoro::waitFor(controller->deletePhoto());
        QCoro::waitFor(controller->editDossier());
        QCOMPARE(detailPhotoRequests(e.f.backend), 0);
        QVERIFY(e.f.ui.dialogs.isEmpty());
        QVERIFY(e.f.ui.confirmations.isEmpty());
        if (parent) {
            QVERIFY(e.f.ui.notices.isEmpty());
            QVERIFY(EleveDetailController::isOwnChild(QVariantMap{{"eleve", record.toVariantMap()}}));
            QVariantMap other = record.toVariantMap();
            // The owner is recorded twice, as a plain id and inside a nested map. Both are changed
            // to 41, so no link to user 40 remains.
            other.insert("utilisateur_id", 41);
            other.insert("utilisateur", QVariantMap{{"id", 41}});
            QVERIFY(!EleveDetailController::isOwnChild(QVariantMap{{"eleve", other}}));
        } else {
            QCOMPARE(e.f.ui.notices.size(), 4);
            for (const auto &notice : e.f.ui.notices)
                QCOMPARE(notice.message, detailCtlText("common_no_permission"));
            // The same record is not an own child for a user who is not a parent, so the role
            // counts as well as the owner's id.
            QVERIFY(!EleveDetailController::isOwnChild(QVariantMap{{"eleve", record.toVariantMap()}}));
        }
        QVERIFY(!controller->hasChanges());
    }

    // The camera is not available in this build: the photo-taking error,
    // and nothing is sent.
    void cameraUnavailable()
    {
        ElevesEnv e;
        e.f.backend.on("GET", "/eleves/12", ScriptedAnswer::json(200, Envelope().success(true).data(serverEleve(12, "Bah", "Awa"))));
        auto controller = startedDetail({{"id", 12}});
        QCoro::waitFor(controller->pickPhoto(PhotoPickStep::Source::camera));
        // The reason is inserted into the translated sentence as its "error" parameter, so the
        // expected text is built the same way.
        QCOMPARE(e.f.ui.notices.last().message,
                 AppTranslations::trParams(QStringLiteral("eleve_detail_error_photo_take"),
                                           {{"error", QString::fromUtf8(PhotoPickStep::kCameraUnavailable)}}));
        QCOMPARE(e.f.ui.noticeDurations.last(), std::chrono::milliseconds(3000));
        QCOMPARE(detailPhotoRequests(e.f.backend), 0);
        // A cancelled pick shows nothing.
        e.f.ui.notices.clear();
        // With no file set, the fake picker answers as if the user had cancelled.
        e.f.ui.pickedFile.reset();
        QCoro::waitFor(controller->pickPhoto(PhotoPickStep::Source::gallery));
        QVERIFY(e.f.ui.notices.isEmpty());
    }

    // The file dialog opens on the shown record with the opened one's
    // missing items; a saved file patches the list and reads the details
    // again; a dialog closed without saving changes nothing.
    void dossierEdit()
    {
        ElevesEnv e;
        auto &resource = e.f.declare(QStringLiteral("/eleves"), {QStringLiteral("nom")}, {});
        resource.seed({serverEleve(13, "Bah", "Awa")});
        auto list = detailListOn(e);
        EleveDetailController::Options options;
        options.listController = [&list]() { return list.get(); };
        // The opening map has the missing items but no name, and the name comes from the loaded
        // record. Finding both in the dialog's arguments shows that the two were merged.
        auto controller = startedDetail({{"id", 13}, {"missing_fields", QVariantList{"pere"}}}, options);
        e.f.backend.clearRequests();

        // No dialog answer has been set yet, so this first opening ends as a dialog closed without
        // saving.
        QCoro::waitFor(controller->editDossier());
        QCOMPARE(e.f.ui.dialogs, QStringList{EleveApiController::kDossierDialog});
        const QVariantMap arguments = e.f.ui.dialogArguments.last().toMap();
        // The dialog opens in completion mode for a student whose opening map lists something
        // missing, here "pere".
        QVERIFY(arguments.value("completionMode").toBool());
        const QVariantMap sent = arguments.value("eleve").toMap();
        QCOMPARE(sent.value("nom").toString(), QStringLiteral("Bah"));
        QCOMPARE(sent.value("missing_fields").toStringList(), QStringList{"pere"});
        QVERIFY(!controller->hasChanges());
        QCOMPARE(e.f.backend.count("GET", "/eleves/13"), 0);

        // The dialog hands back the whole student as a map. The fake back end's record is not
        // edited, so the father's name found in the list row must come from this map.
        QVariantMap saved = serverEleve(13, "Bah", "Awa").toVariantMap();
        saved.insert("pere", "Mamadou Bah");
        e.f.ui.dialogAnswer = saved;
        QCoro::waitFor(controller->editDossier());
        QCOMPARE(detailListRow(*list, "13")->pere, std::optional<QString>("Mamadou Bah"));
        QVERIFY(controller->hasChanges());
        QCOMPARE(e.f.backend.count("GET", "/eleves/13"), 1);
        list->close();
    }

    // The card page opens with the student's identity, only when the page
    // exists.
    void cardGeneration()
    {
        ElevesEnv e;
        e.f.backend.on("GET", "/eleves/12", ScriptedAnswer::json(200, Envelope().success(true).data(serverEleve(12, "Bah", "Awa"))));
        bool routeThere = false;
        EleveDetailController::Options options;
        // The flag is captured by reference, so changing it below changes the answer for the same
        // controller. This checks that the route is looked up at each use and not remembered from
        // the start.
        options.routeExists = [&routeThere](const QString &route) {
            return routeThere && route == EleveDetailController::kCardRoute;
        };
        auto controller = startedDetail({{"id", 12}}, options);
        for (const auto &item : controller->quickActions())
            QVERIFY(item.action != EleveDetailRules::QuickAction::GenerateCard);
        controller->generateCard();
        QVERIFY(e.f.ui.routes.isEmpty());

        routeThere = true;
        // Once the page exists, the card action appears at the end of the list, and generateCard,
        // which did nothing a moment ago, opens the route.
        QCOMPARE(controller->quickActions().last().action, EleveDetailRules::QuickAction::GenerateCard);
        controller->generateCard();
        QCOMPARE(e.f.ui.routes, QStringList{EleveDetailController::kCardRoute});
        const QVariantMap arguments = e.f.ui.routeArguments.last().toMap();
        QCOMPARE(arguments.value("personType").toString(), QStringLiteral("eleve"));
        QCOMPARE(arguments.value("personId").toLongLong(), 12);
        // The first name goes before the family name, although serverEleve takes them the other
        // way round: "Bah", "Awa" gives "Awa Bah".
        QCOMPARE(arguments.value("personName").toString(), QStringLiteral("Awa Bah"));
        // This student has no photo.
        QVERIFY(arguments.value("photo").isNull());
    }

    void reinscriptionWait_data()
    {
        QTest::addColumn<bool>("prepareThrows");
        QTest::addColumn<bool>("openThrows");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("failureShown");
        // A failed preparation must keep the form from opening at all, so opened stays 0 in this
        // row and is 1 in the others.
        QTest::newRow("preparation fails") << true << false << false << true;
        // The wait is already closed when the form fails, so handling this failure must not close
        // it a second time.
        QTest::newRow("form fails after the wait closed") << false << true << false << true;
        QTest::newRow("form closed without saving") << false << false << false << false;
        QTest::newRow("saved") << false << false << true << false;
    }
    // The wait opens once and is closed once by its own handle; a failure
    // shows its notice and never closes the page; a saved re-enrolment
    // reads the details again.
    void reinscriptionWait()
    {
        QFETCH(bool, prepareThrows);
        QFETCH(bool, openThrows);
        QFETCH(bool, saved);
        QFETCH(bool, failureShown);
        ElevesEnv e;
        QJsonObject record = serverEleve(12, "Bah", "Awa");
        record.insert("inscriptions", QJsonArray{});
        e.f.backend.on("GET", "/eleves/12", ScriptedAnswer::json(200, Envelope().success(true).data(record)));
        auto fake = std::make_unique<DetailInscriptionsFake>();
        DetailInscriptionsFake *inscriptions = fake.get();
        inscriptions->prepareThrows = prepareThrows;
        inscriptions->openThrows = openThrows;
        inscriptions->saved = saved;
        // The registry takes ownership, and the raw pointer stays usable because the registry is
        // cleared only after the test has returned. The fake has to be registered before the
        // re-enrolment looks for it.
        ServiceRegistry::instance().put<EleveInscriptionPort>(std::move(fake));
        auto controller = startedDetail({{"id", 12}});
        // For this record, whose list of enrolments is present and empty, re-enrolment is the
        // first action offered.
        QCOMPARE(controller->quickActions().first().action, EleveDetailRules::QuickAction::Reinscrire);
        QSignalSpy blocking(controller.get(), &EleveDetailController::blockingChanged);
        e.f.backend.clearRequests();

        QCoro::waitFor(controller->reinscrire());

        // Two signals are expected in every row, one opening and one closing. A third would mean a
        // second close, and a single one a page left blocked.
        QCOMPARE(blocking.size(), 2);
        QVERIFY(!controller->isBlocking());
        QCOMPARE(inscriptions->prepared.size(), 1);
        QCOMPARE(inscriptions->prepared.first().value("id").toString(), QStringLiteral("12"));
        QCOMPARE(inscriptions->opened, prepareThrows ? 0 : 1);
        QVERIFY(!e.f.ui.routes.contains(QStringLiteral("back")));
        QCOMPARE(!e.f.ui.notices.isEmpty(), failureShown);
        if (failureShown)
            QCOMPARE(e.f.ui.notices.last().title, detailCtlText("eleve_detail_error"));
        // The requests were cleared before the call, so 1 is the read after a save and 0 shows
        // that a failure or an unsaved form asks for nothing.
        QCOMPARE(e.f.backend.count("GET", "/eleves/12"), saved ? 1 : 0);
        QCOMPARE(int(controller->detailsState()), int(EleveDetailController::DetailsState::Loaded));
    }

    // Without the right to re-enrol: the notice, no wait, no form.
    void reinscriptionWithoutRight()
    {
        // The user may see students but holds no enrolment right. The fake is registered and set
        // to succeed, so only the missing right can stop the call.
        ElevesEnv e({}, {QStringLiteral("afficher_eleve")});
        auto fake = std::make_unique<DetailInscriptionsFake>();
        DetailInscriptionsFake *inscriptions = fake.get();
        ServiceRegistry::instance().put<EleveInscriptionPort>(std::move(fake));
        auto controller = startedDetail({{"id", 12}});
        QSignalSpy blocking(controller.get(), &EleveDetailController::blockingChanged);
        QCoro::waitFor(controller->reinscrire());
        // The right is checked before the wait opens, so the page does not even flicker into its
        // blocked state.
        QCOMPARE(blocking.size(), 0);
        QVERIFY(inscriptions->prepared.isEmpty());
        QCOMPARE(e.f.ui.notices.last().message, detailCtlText("common_no_permission"));
    }
};

// Registers the class with the test runner. The moc output is included after it because Q_OBJECT
// is used on a class defined in this source file, and the generated code needs the full
// definition.
TAVELO_TEST(EleveDetailControllerTest)
#include "eleve_detail_controller_test.moc"
