// The students list controller over the real students service, a real
// database file and the fake back end: the list online then offline with
// the same filters, a parent's own list, an export answered with JSON, and
// the import followed by the reconciliation.
#include "tests/services/eleves/eleves_test_support.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_registry.h"

#include "app/documents/file_saver.h"
#include "app/modules/eleves/bindings/eleve_api_binding.h"
#include "app/modules/eleves/controllers/eleve_api_controller.h"
#include "app/modules/eleves/controllers/eleve_list_source.h"
#include "app/shell/layouts/screen_refresh_hooks.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTest>

using namespace app;
using testsupport::TempDir;
using elevestest::ElevesEnv;
using elevestest::serverEleve;
using testsupport::Envelope;
using testsupport::ScriptedAnswer;
using testsupport::SessionRoutes;

namespace {

// Each test builds an ElevesEnv, seeds or scripts its back end, then drives an EleveApiController
// and checks the requests received, the cached rows, the notices or the controller's own state.
// The environment is declared before the controller, so the controller is destroyed first. Work
// started without a task to wait on is checked with QTRY macros; a task is run to its end with
// QCoro::waitFor. The students made here alternate between class 3 for odd ids and class 4 for
// even ones, 15 in each, with names padded to two digits so that text order follows id order.
QList<QJsonObject> twoClassesOfStudents()
{
    QList<QJsonObject> out;
    for (int i = 1; i <= 30; ++i)
        out << serverEleve(i, QStringLiteral("Eleve%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Awa"),
                           i % 2 ? 3 : 4);
    return out;
}

// Keys keep the order of the list, so comparing two results checks the sorting as well as the
// students.
QStringList keysOf(const EleveApiController &controller)
{
    QStringList keys;
    for (const Eleve &eleve : controller.eleves())
        keys << EleveApiController::rowKeyOf(eleve);
    return keys;
}

std::unique_ptr<EleveApiController> controllerOn(ElevesEnv &e, int width = 1280)
{
    auto controller = std::make_unique<EleveApiController>(std::make_shared<EleveListSource>(e.service));
    controller->onInit(width);
    // The display right may come some time after onInit, so the event loop runs until it does, for
    // 20 seconds at most. The controller is returned even after a timeout, and the test's own
    // checks then fail.
    QTest::qWaitFor([&]() { return controller->canAfficherEleve(); }, 20000);
    return controller;
}

} // namespace

class ElevesListEndToEndTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations")));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }
    // Runs after each test, even a failed one. The registry and the folder override are shared by
    // the whole process, so a leftover controller or folder would reach the next test.
    void cleanup()
    {
        ServiceRegistry::instance().clear();
        FileSaver::setFolderOverride(QString());
    }

    // Online the back end's page of the class, sorted by name, is shown and
    // cached; offline the same filters give the same students from the
    // cache, with the same paging.
    void listOnlineThenOffline()
    {
        ElevesEnv e;
        auto &resource = e.f.declare(QStringLiteral("/eleves"), {QStringLiteral("nom")}, {QStringLiteral("classe_id")});
        resource.seed(twoClassesOfStudents());
        auto controller = controllerOn(e);
        controller->filterByClasse(3);
        controller->setPerPage(10);
        controller->setSort(QStringLiteral("nom"), QStringLiteral("ASC"));
        // No load is called here: the three setters bring the new page by themselves, hence the
        // waits.
        QTRY_VERIFY(!controller->isFetching());
        QTRY_COMPARE(controller->eleves().size(), 10);
        const QStringList online = keysOf(*controller);
        QCOMPARE(online.first(), QStringLiteral("1"));
        // Class 3 holds the 15 odd ids, so pages of 10 give 2 pages, the second with 5 students.
        QCOMPARE(controller->totalEleves(), 15);
        QCOMPARE(controller->lastPage(), 2);
        // The last request is the one to read, since earlier ones may have left before all three
        // settings were in place.
        const auto request = e.f.backend.requestsTo("GET", "/eleves").last();
        QCOMPARE(request.query.queryItemValue("classe_id"), QStringLiteral("3"));
        QCOMPARE(request.query.queryItemValue("sort_field"), QStringLiteral("nom"));
        QVERIFY(!request.query.hasQueryItem("instance_id"));
        QVERIFY(!request.query.hasQueryItem("parent_id"));
        // The page is cached in the background.
        QTRY_COMPARE(e.count(QStringLiteral("is_deleted = 0")), 10);

        e.f.goOffline();
        // Emptying the record makes the zero count at the end speak of the offline load alone.
        e.f.backend.clearRequests();
        QCoro::waitFor(controller->loadEleves(true));
        // Only the ten students of the page shown were cached, and the same ten must come back in
        // the same order. Being offline is not reported as an error.
        QCOMPARE(keysOf(*controller), online);
        QVERIFY(controller->fromCache());
        QVERIFY(controller->errorMessage().isEmpty());
        QCOMPARE(e.f.backend.count("GET", "/eleves"), 0);
    }

    // A parent's session lists the parent's own children whatever the
    // filter held, shows no parent-phone section and looks nobody up.
    void parentSendsItsOwnId()
    {
        ElevesEnv e(SessionRoutes::sampleUser(40, QStringLiteral("parent")));
        auto &resource = e.f.declare(QStringLiteral("/eleves"), {QStringLiteral("nom")}, {QStringLiteral("parent_id")});
        resource.seed({serverEleve(1, "Bah", "Awa", 3, 40), serverEleve(2, "Sow", "Binta", 3, 41)});
        auto controller = controllerOn(e);
        // No filter has been set at this point: 40 is the id of the session's own user.
        QCOMPARE(controller->resolvedParentIdForList(), std::optional<qint64>(40));
        QVERIFY(!controller->showsParentFilterSection());
        QCoro::waitFor(controller->loadEleves());
        QCOMPARE(e.f.backend.requestsTo("GET", "/eleves").last().query.queryItemValue("parent_id"),
                 QStringLiteral("40"));
        // Cleared so that the empty record below proves the phone search sent nothing to the list
        // route.
        e.f.backend.clearRequests();
        controller->parentPhoneController()->setText(QStringLiteral("622 11 22 33"));
        QCoro::waitFor(controller->searchParentAndApplyListFilter());
        QCOMPARE(e.f.backend.requestsTo("GET", "/eleves").size(), 0);
        QCOMPARE(controller->parentFilterId(), std::optional<qint64>(40));
        // Clearing the filter keeps the parent's own.
        controller->clearParentListFilter();
        QCOMPARE(controller->parentFilterId(), std::optional<qint64>(40));
        // The parent's own id still counts as one active filter after the clearing.
        QCOMPARE(controller->activeFiltersCount(), 1);
    }

    // The counts are two one-row requests of the filters, enrolled and not.
    void statisticsAskOneRowEach()
    {
        ElevesEnv e;
        // The answer holds no rows, so the counts can only come from the pagination total. Two
        // different totals, 21 and 9, would show the two figures being swapped.
        e.f.backend.on("GET", "/eleves", [](const testsupport::RecordedRequest &r) {
            const int total = r.query.queryItemValue("filtre") == QLatin1String("inscrits") ? 21 : 9;
            return ScriptedAnswer::json(200, Envelope().success(true).data(QJsonArray{}).pagination(1, 1, total));
        });
        auto controller = controllerOn(e);
        controller->filterByClasse(4);
        QTRY_COMPARE(controller->totalInscrits(), 21);
        // Compared without waiting, so both totals have to be in place once the first one shows.
        QCOMPARE(controller->totalNonInscrits(), 9);
        const auto requests = e.f.backend.requestsTo("GET", "/eleves");
        // The very first request already carries class 4, so creating the controller must not
        // fetch the list: a request sent before filterByClasse would come first and fail here.
        QCOMPARE(requests.first().query.queryItemValue("per_page"), QStringLiteral("1"));
        QCOMPARE(requests.first().query.queryItemValue("classe_id"), QStringLiteral("4"));
    }

    // An export answered 200 with a JSON body is the back end's error: its
    // message shows and no file is saved.
    void exportAnsweredWithJson()
    {
        ElevesEnv e;
        TempDir dir;
        // Saved files are sent to the temporary folder, which is what lets an empty folder prove
        // that none was written.
        FileSaver::setFolderOverride(dir.path());
        // The status is 200, so the refusal can only be told from the body.
        e.f.backend.on("GET", "/eleves/export-pdf",
                       ScriptedAnswer::json(200, QJsonObject{{"success", false}, {"message", "Aucun élève à exporter"}}));
        auto controller = controllerOn(e);
        QCoro::waitFor(controller->exportListToPdf());
        QCOMPARE(e.f.ui.notices.last().message, QStringLiteral("Aucun élève à exporter"));
        QCOMPARE(int(e.f.ui.notices.last().tone), int(WriteOutcome::Tone::Error));
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
        // The busy flag has to drop after a failed export too.
        QVERIFY(!controller->isExportingPdf());
    }

    // The import: the workbook previewed, confirmed, the cache reconciled
    // with the back end (a student it no longer lists marked deleted) and
    // the list read again with the imported student.
    void importThenReconcile()
    {
        ElevesEnv e;
        // Student 5 is in the cache but missing from the list answer below, which makes it the one
        // to be marked deleted.
        e.cache({serverEleve(5, "Ancien", "Awa")});
        TempDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("eleves_2025.xlsx"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("PK\x03\x04 classeur");
        // Closing writes the buffered bytes to disk before the controller is given the path.
        file.close();
        e.f.backend.on("POST", "/eleves/import-excel/preview",
                       ScriptedAnswer::json(200, QJsonObject{{"success", true},
                                                             {"data", QJsonObject{{"preview", QJsonArray{QJsonObject{{"row", 2}}}},
                                                                                  {"valid", 1}}}}));
        e.f.backend.on("POST", "/eleves/import-excel",
                       ScriptedAnswer::json(200, QJsonObject{{"success", true}, {"message", "1 élève importé"}, {"created", 1}}));
        // This one answer serves both the reconciliation and the new reading of the list.
        e.f.backend.on("GET", "/eleves",
                       ScriptedAnswer::json(200, Envelope().success(true).data(QJsonArray{serverEleve(31, "Importé", "Awa")})
                                                     .pagination(1, 100, 1)));
        auto controller = controllerOn(e);
        controller->setPermissions(PermissionFlags{true, true, true, false});
        e.f.ui.pickedFile = path;
        QVariantMap shownPreview;
        EleveApiController *c = controller.get();
        // Stands in for the preview dialog: it keeps what the dialog would show, runs the import
        // as the confirm button would, and returns the outcome as the dialog's result. The
        // controller is captured as a plain pointer, valid because the test holds it until the
        // end.
        e.f.ui.dialogHandler = [c, &shownPreview](QString, QVariant arguments) -> QCoro::Task<QVariant> {
            shownPreview = arguments.toMap().value(QStringLiteral("preview")).toMap();
            const bool imported = co_await c->executePendingImport();
            co_return imported;
        };
        // The checks below do not wait, so the preview, import, reconciliation and reload must all
        // be finished when this task ends.
        QCoro::waitFor(controller->pickFileAndPreviewImport());
        // The back end nests the preview under "data", yet the dialog finds "valid" at the top of
        // its map: the wrapper is removed on the way.
        QCOMPARE(shownPreview.value("valid").toInt(), 1);
        const auto upload = e.f.backend.requestsTo("POST", "/eleves/import-excel").first();
        // The upload carries the bare file name, without its folder.
        QVERIFY(upload.body.contains("filename=\"eleves_2025.xlsx\""));
        QCOMPARE(e.row(31).value("nom").toString(), QStringLiteral("Importé"));
        // The row stays in the cache with its flag set, instead of being removed.
        QCOMPARE(e.row(5).value("is_deleted").toInt(), 1);
        QCOMPARE(keysOf(*controller), QStringList{QStringLiteral("31")});
        QCOMPARE(e.f.ui.notices.last().message, QStringLiteral("1 élève importé"));
        QCOMPARE(int(e.f.ui.notices.last().tone), int(WriteOutcome::Tone::Success));
    }

    // The binding registers the service and the controller of the route,
    // and the menu's hook refreshes it while it lives.
    void bindingAndMenuHook()
    {
        ElevesEnv e;
        e.f.backend.on("GET", "/eleves", ScriptedAnswer::json(200, Envelope().success(true).data(QJsonArray{}).pagination(1, 50, 0)));
        EleveApiBinding binding;
        binding.dependencies();
        QVERIFY(ScreenRefreshHooks::has(EleveApiController::kRoute));
        auto *controller = ServiceRegistry::instance().findOrNull<EleveApiController>();
        QVERIFY(controller);
        // Cleared so that the request counted below comes from the hook, not from the controller's
        // creation.
        e.f.backend.clearRequests();
        QVERIFY(ScreenRefreshHooks::refresh(EleveApiController::kRoute));
        QTRY_VERIFY(e.f.backend.count("GET", "/eleves") >= 1);
        // The hook stays callable once the registry is empty, and has to answer false instead of
        // reaching for a controller that is gone.
        ServiceRegistry::instance().clear();
        QVERIFY(!ScreenRefreshHooks::refresh(EleveApiController::kRoute));
    }
};

TAVELO_TEST(ElevesListEndToEndTest)
#include "eleves_list_end_to_end_test.moc"
