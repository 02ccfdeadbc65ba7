// The students list controller on a stand-in for the students service: the
// queued reload, the cached page first, the counts, the filters and their
// delays, paging, the parent filter, exports, cards, import and the
// selections.
#include "tests/shell/eleves/eleves_controller_world.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_registry.h"

#include "app/core/service_registry.h"
#include "app/documents/file_saver.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using namespace app;
using testsupport::TempDir;
using elevesctl::ControllerWorld;
using elevesctl::FakeInscriptions;
using elevesctl::listAnswer;
using elevesctl::studentMap;

namespace {

Eleve eleveOf(const QVariantMap &map)
{
    return Eleve::fromMap(map);
}

QString eleveKeyText(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

} // namespace

class EleveApiControllerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations")));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }
    void cleanup()
    {
        ServiceRegistry::instance().clear();
        FileSaver::setFolderOverride(QString());
    }

    // Three loads asked while one runs, one of them forced, make exactly
    // one more load afterwards, and it is the forced one (page 1, the
    // cached page read first).
    void loadsDuringALoadQueueOneReload()
    {
        ControllerWorld w;
        QList<bool> refreshing;
        EleveApiController *controller = w.controller.get();
        w.source->server = [&refreshing, controller](const EleveListSource::Query &) {
            refreshing << controller->isRefreshing();
            return listAnswer({1, 2});
        };
        w.source->gate.closed = true;
        w.controller->loadEleves();
        QVERIFY(w.controller->isFetching());
        QVERIFY(w.controller->isLoading());
        QCOMPARE(w.source->serverCalls.size(), 1);
        w.controller->loadEleves();
        w.controller->loadEleves(true);
        w.controller->loadEleves();
        QCOMPARE(w.source->serverCalls.size(), 1);
        const int localBefore = int(w.source->localCalls.size());
        w.source->gate.open();
        QTRY_VERIFY(!w.controller->isFetching());
        QCOMPARE(w.source->serverCalls.size(), 2);
        // The queued load is the forced one: refreshing, from page 1, the
        // cached page read before the back end's.
        QCOMPARE(refreshing, (QList<bool>{false, true}));
        QCOMPARE(w.source->serverCalls.last().page, 1);
        QCOMPARE(w.source->localCalls.size(), localBefore + 1);
        QVERIFY(!w.controller->isRefreshing());
        QVERIFY(!w.controller->isLoading());
        QCOMPARE(w.controller->eleves().size(), 2);
        // Nothing more runs after it.
        QTest::qWait(50);
        QCOMPARE(w.source->serverCalls.size(), 2);
    }

    // Online with nothing shown, the cached page shows while the back end
    // answers; the back end's page then replaces it.
    void cachedPageShowsFirst()
    {
        ControllerWorld w;
        w.source->local = [](const EleveListSource::Query &) {
            QVariantMap cached = listAnswer({7, 8, 9});
            cached.insert(QStringLiteral("fromCache"), true);
            return cached;
        };
        w.source->gate.closed = true;
        w.controller->loadEleves();
        QTRY_COMPARE(w.controller->eleves().size(), 3);
        QVERIFY(w.controller->fromCache());
        QVERIFY(!w.controller->isLoading());
        w.source->gate.open();
        QTRY_VERIFY(!w.controller->isFetching());
        QCOMPARE(EleveApiController::rowKeyOf(w.controller->eleves().first()), QStringLiteral("1"));
        QCOMPARE(w.controller->eleves().size(), 2);
        QVERIFY(!w.controller->fromCache());
        QCOMPARE(w.controller->model()->rowCount(), 2);
    }

    // A failed read keeps the rows shown and tells to wait as long as the
    // back end asked (5 s when it said nothing readable); with nothing
    // shown the cache answers and no error stays.
    void failedReadKeepsTheRows_data()
    {
        QTest::addColumn<QVariant>("retryAfter");
        QTest::addColumn<int>("seconds");
        QTest::newRow("twelve seconds") << QVariant(12) << 12;
        QTest::newRow("as text") << QVariant(QStringLiteral("12")) << 12;
        QTest::newRow("not a number") << QVariant(QStringLiteral("bientôt")) << 5;
    }
    void failedReadKeepsTheRows()
    {
        QFETCH(QVariant, retryAfter);
        QFETCH(int, seconds);
        ControllerWorld w;
        QCoro::waitFor(w.controller->loadEleves());
        QCOMPARE(w.controller->eleves().size(), 2);
        w.source->server = [retryAfter](const EleveListSource::Query &) {
            return QVariantMap{{"success", false}, {"message", "Trop de requêtes"}, {"retry_after", retryAfter}};
        };
        QCoro::waitFor(w.controller->loadEleves());
        QCOMPARE(w.controller->eleves().size(), 2);
        QCOMPARE(w.controller->errorMessage(), QStringLiteral("Trop de requêtes"));
        QCOMPARE(w.ui.notices.size(), 1);
        QCOMPARE(w.ui.notices.first().message, QStringLiteral("Veuillez patienter %1 secondes").arg(seconds));
        QCOMPARE(int(w.ui.notices.first().tone), int(WriteOutcome::Tone::Warning));
        QCOMPARE(w.ui.noticeDurations.first(), std::chrono::milliseconds(seconds * 1000));
    }
    void failedReadWithNothingShownReadsTheCache()
    {
        ControllerWorld w;
        w.source->server = [](const EleveListSource::Query &) {
            return QVariantMap{{"success", false}, {"message", "Erreur serveur"}};
        };
        int localReads = 0;
        w.source->local = [&localReads](const EleveListSource::Query &) {
            return ++localReads == 1 ? listAnswer({}) : listAnswer({5});
        };
        QCoro::waitFor(w.controller->loadEleves());
        QCOMPARE(w.controller->eleves().size(), 1);
        QVERIFY(w.controller->errorMessage().isEmpty());
        QVERIFY(w.ui.notices.isEmpty());
    }

    // Offline the cache answers with the same query; an unreadable cache
    // is the error line.
    void offlineReadsTheCache()
    {
        ControllerWorld w;
        w.source->online = false;
        w.source->local = [](const EleveListSource::Query &q) {
            return q.page == 1 ? listAnswer({3, 4}, 1, 2, 60) : QVariantMap{{"success", false}};
        };
        w.controller->filterByClasse(9);
        QCoro::waitFor(w.controller->loadEleves());
        QVERIFY(w.source->serverCalls.isEmpty() || w.source->serverCalls.first().pageSize == 1);
        QCOMPARE(w.source->localCalls.last().classeId, std::optional<qint64>(9));
        QCOMPARE(w.controller->totalEleves(), 60);
        QCOMPARE(w.controller->lastPage(), 2);
        w.controller->goToPage(2);
        QTRY_VERIFY(w.source->localCalls.last().page == 2);
        QTRY_VERIFY(!w.controller->isFetching());
        QCOMPARE(w.controller->errorMessage(), QStringLiteral("Aucune donnée locale"));
        QCOMPARE(w.controller->eleves().size(), 2);
    }

    // The search reloads page 1 once, 500 ms after the last change; a
    // filter 300 ms after it; the sort and page size reload at once; the
    // status filter changes no count.
    void filterDelays()
    {
        ControllerWorld w;
        QCoro::waitFor(w.controller->loadEleves());
        w.source->serverCalls.clear();
        w.source->serverCallTimes.clear();
        const qint64 firstKey = w.source->clock.elapsed();
        w.controller->searchEleves(QStringLiteral("ba"));
        QTest::qWait(200); // the user's pace
        w.controller->searchEleves(QStringLiteral(" bah "));
        const qint64 lastKey = w.source->clock.elapsed();
        const auto listCalls = [&w]() {
            int n = 0;
            for (const auto &q : w.source->serverCalls)
                n += q.pageSize == 1 ? 0 : 1;
            return n;
        };
        const auto lastListCallAt = [&w]() {
            for (qsizetype i = w.source->serverCalls.size() - 1; i >= 0; --i)
                if (w.source->serverCalls.at(i).pageSize != 1)
                    return w.source->serverCallTimes.at(i);
            return qint64(-1);
        };
        QCOMPARE(listCalls(), 0);
        // Once, unless the machine itself paused a whole delay between the
        // two keystrokes; always a full pause after the last one.
        const int expected = lastKey - firstKey < EleveApiController::kSearchDelayMs ? 1 : 2;
        QTRY_COMPARE(listCalls(), expected);
        QCOMPARE(w.controller->searchQuery(), QStringLiteral("bah"));
        QVERIFY2(lastListCallAt() - lastKey >= 300, qPrintable(QString::number(lastListCallAt() - lastKey)));
        QTest::qWait(600);
        QCOMPARE(listCalls(), expected);

        w.source->serverCalls.clear();
        w.controller->setFiltre(QStringLiteral("inscrits"));
        QCOMPARE(w.source->serverCalls.size(), 0); // no count for the status
        QTRY_COMPARE(listCalls(), 1);
        QCOMPARE(w.source->serverCalls.last().filtre, QStringLiteral("inscrits"));

        w.source->serverCalls.clear();
        w.controller->setSort(QStringLiteral("created_at"), QStringLiteral("DESC"));
        QCOMPARE(w.source->serverCalls.size(), 0);
        w.controller->setSort(QStringLiteral("nom"), QStringLiteral("ASC"));
        QTRY_COMPARE(listCalls(), 1);
        QCOMPARE(w.source->serverCalls.last().sortField, QStringLiteral("nom"));
        QVERIFY(!w.source->serverCalls.last().descending);
    }

    // A count asked while one runs is made again once afterwards, with the
    // filters of then, so the counts follow the latest filters.
    void statisticsFollowTheLatestFilters()
    {
        ControllerWorld w;
        w.source->server = [](const EleveListSource::Query &q) {
            const qint64 total = q.filtre == QLatin1String("inscrits") ? 10 + q.classeId.value_or(0) : 3;
            return listAnswer({}, 1, 1, total);
        };
        w.source->gate.closed = true;
        w.controller->filterByClasse(1);
        QCOMPARE(w.source->serverCalls.size(), 2);
        w.controller->filterByClasse(2);
        w.controller->filterByClasse(5);
        QCOMPARE(w.source->serverCalls.size(), 2);
        w.source->gate.open();
        QTRY_COMPARE(w.controller->totalInscrits(), 15);
        QCOMPARE(w.controller->totalNonInscrits(), 3);
        // The first pair and one more, not one per change.
        int counts = 0;
        for (const auto &q : w.source->serverCalls)
            counts += q.pageSize == 1 ? 1 : 0;
        QCOMPARE(counts, 4);
        QCOMPARE(w.source->serverCalls.at(2).classeId, std::optional<qint64>(5));
        QCOMPARE(w.source->serverCalls.at(2).page, 1);
    }

    // Paging: only real moves, on the next turn of the loop.
    void paging()
    {
        ControllerWorld w;
        w.source->server = [](const EleveListSource::Query &q) { return listAnswer({q.page}, q.page, 4, 200); };
        QCoro::waitFor(w.controller->loadEleves());
        QCOMPARE(w.controller->lastPage(), 4);
        w.source->serverCalls.clear();
        for (int page : {0, 5, 1})
            w.controller->goToPage(page);
        w.controller->loadPreviousPage();
        QTest::qWait(20);
        QVERIFY(w.source->serverCalls.isEmpty());
        w.controller->goToPage(4);
        QTRY_COMPARE(w.controller->currentPage(), 4);
        QTRY_VERIFY(!w.controller->isFetching());
        w.controller->loadNextPage();
        QTest::qWait(20);
        QCOMPARE(w.source->serverCalls.size(), 1);
        w.controller->setPerPage(50);
        QCOMPARE(w.source->serverCalls.size(), 1);
        w.controller->setPerPage(25);
        QTRY_VERIFY(!w.controller->isFetching());
        QCOMPARE(w.source->serverCalls.last().pageSize, 25);
        QCOMPARE(w.source->serverCalls.last().page, 1);
    }

    // The card view appends the next page; a failed one puts the page back.
    void loadMoreAppends()
    {
        ControllerWorld w;
        w.source->server = [](const EleveListSource::Query &q) { return listAnswer({q.page * 10}, q.page, 3, 3); };
        QCoro::waitFor(w.controller->loadEleves());
        QCoro::waitFor(w.controller->loadMoreEleves());
        QCOMPARE(w.controller->eleves().size(), 2);
        QCOMPARE(w.controller->currentPage(), 2);
        w.source->server = [](const EleveListSource::Query &) { return QVariantMap{{"success", false}}; };
        QCoro::waitFor(w.controller->loadMoreEleves());
        QCOMPARE(w.controller->currentPage(), 2);
        QCOMPARE(w.controller->eleves().size(), 2);
    }

    // The page buttons: five around the current page on a wide window,
    // three otherwise, with the ends and "…" (0) where pages are skipped.
    void pageWindow_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("last");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<QList<int>>("pages");
        QTest::newRow("one page") << 1 << 1 << true << QList<int>{1};
        QTest::newRow("start, wide") << 1 << 10 << true << QList<int>{1, 2, 3, 4, 5, 0, 10};
        QTest::newRow("middle, wide") << 6 << 10 << true << QList<int>{1, 0, 4, 5, 6, 7, 8, 0, 10};
        QTest::newRow("window from 2: no dots") << 4 << 10 << true << QList<int>{1, 2, 3, 4, 5, 6, 0, 10};
        QTest::newRow("end, narrow") << 10 << 10 << false << QList<int>{1, 0, 8, 9, 10};
        QTest::newRow("middle, narrow") << 5 << 9 << false << QList<int>{1, 0, 4, 5, 6, 0, 9};
        QTest::newRow("window to last - 1") << 7 << 9 << false << QList<int>{1, 0, 6, 7, 8, 9};
        QTest::newRow("fewer than the window") << 2 << 3 << true << QList<int>{1, 2, 3};
    }
    void pageWindow()
    {
        QFETCH(int, current);
        QFETCH(int, last);
        QFETCH(bool, wide);
        QFETCH(QList<int>, pages);
        QCOMPARE(EleveApiController::pageWindow(current, last, wide), pages);
    }

    // Each filter counts once; the reset brings the count back to 0.
    void activeFiltersCount()
    {
        ControllerWorld w;
        QCOMPARE(w.controller->activeFiltersCount(), 0);
        w.controller->searchEleves(QStringLiteral("  "));
        QCOMPARE(w.controller->activeFiltersCount(), 0);
        w.controller->searchEleves(QStringLiteral("bah"));
        w.controller->setFiltre(QStringLiteral("inscrits"));
        w.controller->setHasPhotoOnly(true);
        QCOMPARE(w.controller->activeFiltersCount(), 3);
        w.controller->filterByCycle(QStringLiteral("Primaire"));
        w.controller->filterByClasse(3);
        w.controller->filterByGroupe(4);
        w.controller->setIncompleteOnly(true);
        QCOMPARE(w.controller->activeFiltersCount(), 7);
        w.controller->resetFilters();
        QCOMPARE(w.controller->activeFiltersCount(), 0);
        QVERIFY(!w.controller->hasActiveListFilters());
        QVERIFY(!w.controller->hasActiveParentFilter());
    }

    // A cycle keeps a selected class of its own (ids as numbers or text)
    // and drops another cycle's; no cycle drops the class, not the group.
    void cycleMatching_data()
    {
        QTest::addColumn<QString>("cycle");
        QTest::addColumn<qint64>("classe");
        QTest::addColumn<bool>("kept");
        QTest::newRow("class of the cycle") << "Primaire" << qint64(3) << true;
        QTest::newRow("id given as text") << "primaire" << qint64(4) << true;
        QTest::newRow("class of another cycle") << "Primaire" << qint64(7) << false;
        QTest::newRow("deleted class") << "Primaire" << qint64(5) << false;
        QTest::newRow("no cycle") << "" << qint64(3) << false;
    }
    void cycleMatching()
    {
        QFETCH(QString, cycle);
        QFETCH(qint64, classe);
        QFETCH(bool, kept);
        ControllerWorld w;
        w.source->formData = {{"success", true},
                              {"data", QVariantMap{{"classes", QVariantList{
                                                                   QVariantMap{{"id", 3}, {"cycle", "Primaire"}},
                                                                   QVariantMap{{"id", "4"}, {"cycle", "PRIMAIRE"}},
                                                                   QVariantMap{{"id", 5}, {"cycle", "Primaire"}, {"is_deleted", 1}},
                                                                   QVariantMap{{"id", 7}, {"cycle", "Collège"}}}},
                                                   {"groupes", QVariantList{QVariantMap{{"id", 1}}}}}}};
        QCoro::waitFor(w.controller->loadFormData());
        QCOMPARE(w.controller->classes().size(), 3);
        QCOMPARE(w.controller->groupes().size(), 1);
        w.controller->filterByGroupe(1);
        w.controller->filterByClasse(classe);
        w.controller->filterByCycle(cycle.isEmpty() ? std::nullopt : std::optional<QString>(cycle));
        QCOMPARE(w.controller->selectedClasseId().has_value(), kept);
        QCOMPARE(w.controller->selectedGroupeId(), std::optional<qint64>(1));
    }

    // The parent phone: the digits, the last nine of ten or more; fewer
    // than eight are refused with a warning and nothing is asked.
    void parentPhone_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("searched");
        QTest::newRow("country code") << "+224 622 11 22 33" << "622112233";
        QTest::newRow("leading zero") << "0622112233" << "622112233";
        QTest::newRow("eight digits") << "62211223" << "62211223";
        QTest::newRow("seven digits") << "6221122" << "";
        QTest::newRow("empty") << "   " << "";
    }
    void parentPhone()
    {
        QFETCH(QString, typed);
        QFETCH(QString, searched);
        ControllerWorld w;
        w.controller->parentPhoneController()->setText(typed);
        QCoro::waitFor(w.controller->searchParentAndApplyListFilter());
        if (searched.isEmpty()) {
            QVERIFY(w.source->parentPhones.isEmpty());
            QCOMPARE(w.ui.notices.first().message, eleveKeyText("eleve_view_filter_parent_phone_required"));
            QCOMPARE(int(w.ui.notices.first().tone), int(WriteOutcome::Tone::Warning));
        } else {
            QCOMPARE(w.source->parentPhones, QStringList{searched});
        }
        QVERIFY(!w.controller->isSearchingParent());
    }

    // A lookup that finds a parent without an id shows exactly its students
    // on one page; the next loads look the phone up again.
    void parentLookupWithoutIdShowsTheFamily()
    {
        ControllerWorld w;
        w.source->parentLookup = {{"success", true},
                                  {"data", QVariantMap{{"parent", QVariantMap{{"nom", "Bah"}, {"prenom", "Awa"}}},
                                                       {"eleves", QVariantList{studentMap(1, "Bah"), studentMap(2, "Bah"),
                                                                               studentMap(3, "Bah")}}}}};
        w.controller->parentPhoneController()->setText(QStringLiteral("622 11 22 33"));
        QCoro::waitFor(w.controller->searchParentAndApplyListFilter());
        QCOMPARE(w.controller->eleves().size(), 3);
        QCOMPARE(w.controller->totalEleves(), 3);
        QCOMPARE(w.controller->lastPage(), 1);
        QCOMPARE(w.controller->parentFilterName(), QStringLiteral("Awa Bah"));
        QVERIFY(!w.controller->parentFilterId());
        QCOMPARE(w.controller->activeFiltersCount(), 1);
        QCOMPARE(w.ui.notices.last().message,
                 AppTranslations::trParams(QStringLiteral("eleve_view_filter_parent_applied"), {{"name", "Awa Bah"}}));
        w.source->serverCalls.clear();
        QCoro::waitFor(w.controller->loadEleves(true));
        QCOMPARE(w.source->parentPhones.size(), 2);
        QVERIFY(w.source->serverCalls.isEmpty());
        w.controller->clearParentListFilter();
        QTRY_VERIFY(!w.controller->isFetching());
        QVERIFY(!w.controller->hasActiveParentFilter());
        QVERIFY(!w.source->serverCalls.isEmpty());
    }

    // A reset that only takes the parent filter off reads the whole list
    // again at once (no filter delay would).
    void resetOfTheParentFilterAloneReloads()
    {
        ControllerWorld w;
        w.source->parentLookup = {{"success", true},
                                  {"data", QVariantMap{{"parent", QVariantMap{{"nom", "Bah"}}},
                                                       {"eleves", QVariantList{studentMap(7, "Bah")}}}}};
        w.controller->parentPhoneController()->setText(QStringLiteral("622112233"));
        QCoro::waitFor(w.controller->searchParentAndApplyListFilter());
        QCOMPARE(w.controller->eleves().size(), 1);
        w.source->serverCalls.clear();
        w.controller->resetFilters();
        QTRY_COMPARE(w.controller->eleves().size(), 2);
        QCOMPARE(w.source->serverCalls.size(), 1);
        QCOMPARE(w.source->parentPhones.size(), 1);
        QCOMPARE(w.controller->activeFiltersCount(), 0);
    }

    // With the enrolment side registered the lookup is its own; a parent id
    // found filters the list by it.
    void parentLookupThroughTheEnrolmentSide()
    {
        ControllerWorld w;
        auto *inscriptions = ServiceRegistry::instance().put<EleveInscriptionPort>(std::make_unique<FakeInscriptions>());
        static_cast<FakeInscriptions *>(inscriptions)->parentAnswer = {
            {"success", true},
            {"data", QVariantMap{{"parent", QVariantMap{{"parentId", "40"}, {"nom", "Bah"}}},
                                 {"eleves", QVariantList{studentMap(1, "Bah")}}}}};
        QVERIFY(w.controller->hasInscriptionService());
        w.controller->parentPhoneController()->setText(QStringLiteral("622112233"));
        QCoro::waitFor(w.controller->searchParentAndApplyListFilter());
        QVERIFY(w.source->parentPhones.isEmpty());
        QCOMPARE(w.controller->parentFilterId(), std::optional<qint64>(40));
        QCOMPARE(w.source->serverCalls.last().parentId, std::optional<qint64>(40));
    }

    // "/eleves" with `incomplete`: the incomplete filter, the enrolled
    // status when none was chosen, the filter bar; anything else changes
    // nothing. The default view follows the first width only.
    void routeArgumentsAndViewMode_data()
    {
        QTest::addColumn<QVariant>("arguments");
        QTest::addColumn<bool>("incomplete");
        QTest::newRow("text 1") << QVariant(QVariantMap{{"incomplete", "1"}}) << true;
        QTest::newRow("true") << QVariant(QVariantMap{{"incomplete", true}}) << true;
        QTest::newRow("false") << QVariant(QVariantMap{{"incomplete", false}}) << false;
        QTest::newRow("not a map") << QVariant(QStringLiteral("incomplete")) << false;
    }
    void routeArgumentsAndViewMode()
    {
        QFETCH(QVariant, arguments);
        QFETCH(bool, incomplete);
        auto source = std::make_shared<elevesctl::FakeEleveSource>();
        EleveApiController controller(source);
        controller.onInit(599, arguments);
        QCOMPARE(controller.incompleteOnly(), incomplete);
        QCOMPARE(controller.showFilterBar(), incomplete);
        QCOMPARE(controller.filtre(), incomplete ? QStringLiteral("inscrits") : QString());
        QVERIFY(!controller.isTableView());
        controller.applyDefaultViewMode(1200);
        QVERIFY(!controller.isTableView());
        EleveApiController wide(source);
        wide.applyDefaultViewMode(600);
        QVERIFY(wide.isTableView());
    }

    // Without a session no right is given, and the guards say so.
    void noSessionNoRights()
    {
        ControllerWorld w(false);
        QVERIFY(!w.controller->canAfficherEleve());
        QVERIFY(!w.controller->canReinscrireEleve());
        QVERIFY(!w.controller->ensureModifierEleve());
        QVERIFY(!w.controller->ensureReinscrireEleve());
        QCOMPARE(w.ui.notices.size(), 2);
        QCOMPARE(w.ui.notices.first().message, eleveKeyText("common_no_permission"));
        QCOMPARE(int(w.ui.notices.first().tone), int(WriteOutcome::Tone::Error));
        QCoro::waitFor(w.controller->exportListToPdf());
        QVERIFY(w.source->exportCalls.isEmpty());
    }

    // An export sends the list's filters, saves the bytes under
    // "liste_eleves_<ms>.pdf" and says so; one export at a time; a refusal
    // is the back end's message and saves nothing.
    void exports()
    {
        ControllerWorld w;
        TempDir dir;
        FileSaver::setFolderOverride(dir.path());
        w.controller->searchEleves(QStringLiteral("bah"));
        w.controller->filterByClasse(3);
        QCoro::waitFor(w.controller->exportListToPdf());
        QCOMPARE(w.source->exportCalls.size(), 1);
        QCOMPARE(w.source->exportCalls.first().search, QStringLiteral("bah"));
        QCOMPARE(w.source->exportCalls.first().classeId, std::optional<qint64>(3));
        const QStringList saved = QDir(dir.path()).entryList({QStringLiteral("liste_eleves_*.pdf")});
        QCOMPARE(saved.size(), 1);
        QVERIFY(QRegularExpression(QStringLiteral("^liste_eleves_\\d{13}\\.pdf$")).match(saved.first()).hasMatch());
        QCOMPARE(w.ui.notices.last().message, eleveKeyText("eleve_view_export_pdf_success"));
        QVERIFY(!w.controller->isExportingPdf());

        w.source->pdfExport = {{"success", false}, {"message", "Accès refusé"}};
        QCoro::waitFor(w.controller->exportListToExcel());
        QCOMPARE(w.ui.notices.last().message, QStringLiteral("Accès refusé"));
        QCOMPARE(w.ui.notices.last().title, eleveKeyText("eleve_view_export_excel"));
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.xlsx")}).size(), 0);
    }

    // Card file names: the matricule made safe, "eleve" without one, the
    // withdrawal card for the nursery.
    void carteFileNames_data()
    {
        QTest::addColumn<QVariantMap>("eleve");
        QTest::addColumn<QString>("name");
        QTest::newRow("slash and space") << QVariantMap{{"matricule", "MAT/2024 01"}} << "carte_scolaire_MAT_2024_01.png";
        QTest::newRow("no matricule") << QVariantMap{} << "carte_scolaire_eleve.png";
        QTest::newRow("run of signs") << QVariantMap{{"matricule", "A é//b-c_d"}} << "carte_scolaire_A_b-c_d.png";
        QTest::newRow("nursery")
            << QVariantMap{{"matricule", "M1"},
                           {"inscriptions", QVariantList{QVariantMap{{"id", 1}, {"classe", QVariantMap{{"nom", "Petite Section A"}}}}}}}
            << "carte_retrait_M1.png";
    }
    void carteFileNames()
    {
        QFETCH(QVariantMap, eleve);
        QFETCH(QString, name);
        QCOMPARE(EleveApiController::carteFileName(eleveOf(eleve)), name);
    }

    // One card: downloaded once even when asked twice, saved, its path on
    // the clipboard; no photo or no enrolment: a warning and no request.
    void oneCarte()
    {
        ControllerWorld w;
        TempDir dir;
        FileSaver::setFolderOverride(dir.path());
        auto owned = std::make_unique<FakeInscriptions>();
        FakeInscriptions *inscriptions = owned.get();
        ServiceRegistry::instance().put<EleveInscriptionPort>(std::move(owned));
        const Eleve eleve = eleveOf(studentMap(4, "Bah"));
        inscriptions->gate.closed = true;
        w.controller->downloadCarteForEleve(eleve);
        QCOMPARE(w.controller->downloadingCarteIds(), QStringList{QStringLiteral("4")});
        w.controller->downloadCarteForEleve(eleve);
        inscriptions->gate.open();
        QTRY_VERIFY(w.controller->downloadingCarteIds().isEmpty());
        QCOMPARE(inscriptions->cartes, QList<qint64>{40});
        const QString path = QDir(dir.path()).filePath(QStringLiteral("carte_scolaire_MAT-4.png"));
        QVERIFY(QFile::exists(path));
        QCOMPARE(QGuiApplication::clipboard()->text(), path);
        QCOMPARE(w.ui.notices.last().message, eleveKeyText("eleve_view_carte_share_fallback"));

        QCoro::waitFor(w.controller->downloadCarteForEleve(eleveOf(studentMap(5, "Sow", true, 40, QString()))));
        QCOMPARE(w.ui.notices.last().message, eleveKeyText("eleve_view_carte_no_photo"));
        QVariantMap noEnrolment = studentMap(6, "Sow");
        noEnrolment.remove(QStringLiteral("inscriptions"));
        QCoro::waitFor(w.controller->downloadCarteForEleve(eleveOf(noEnrolment)));
        QCOMPARE(w.ui.notices.last().message, eleveKeyText("eleve_view_carte_no_inscription"));
        QCOMPARE(inscriptions->cartes.size(), 1);
    }

    // The A4 sheet of the selection: students without a positive id are
    // left out; none left: failure without a request; the sheet is saved
    // and its path is on the clipboard.
    void cartesSheet()
    {
        ControllerWorld w;
        TempDir dir;
        FileSaver::setFolderOverride(dir.path());
        auto owned = std::make_unique<FakeInscriptions>();
        FakeInscriptions *inscriptions = owned.get();
        ServiceRegistry::instance().put<EleveInscriptionPort>(std::move(owned));
        QVariantMap local = studentMap(-3, "Local");
        QVariantMap byMatricule = studentMap(0, "Sans id");
        byMatricule.remove(QStringLiteral("id"));
        byMatricule.remove(QStringLiteral("uuid"));
        w.source->server = [=](const EleveListSource::Query &) {
            QVariantMap answer = listAnswer({});
            answer.insert(QStringLiteral("data"), QVariantList{local, byMatricule, studentMap(8, "Bah"),
                                                               studentMap(9, "Sans photo", true, 40, QString())});
            return answer;
        };
        QCoro::waitFor(w.controller->loadEleves());
        w.controller->selectAllFilteredCarteEligible();
        QCOMPARE(w.controller->selectedCarteIds(), (QStringList{"-3", "MAT-0", "8"}));
        w.controller->toggleCarteRowSelection(w.controller->eleves().at(2));
        QCoro::waitFor(w.controller->downloadSelectedCartesA4Batch());
        QVERIFY(inscriptions->sheets.isEmpty());
        QCOMPARE(w.ui.notices.last().message, eleveKeyText("eleve_view_carte_batch_all_failed"));
        QVERIFY(!w.controller->isDownloadingCartesA4());

        QCoro::waitFor(w.controller->downloadFilteredCartesA4Batch());
        QCOMPARE(inscriptions->sheets, (QList<QList<qint64>>{{8}}));
        const QStringList sheets = QDir(dir.path()).entryList({QStringLiteral("cartes_scolaires_*.pdf")});
        QCOMPARE(sheets.size(), 1);
        QCOMPARE(QGuiApplication::clipboard()->text(), QDir(dir.path()).filePath(sheets.first()));
        QCOMPARE(int(w.ui.notices.last().tone), int(WriteOutcome::Tone::Warning));
    }

    // The batch re-enrolment: only students not enrolled; one family only
    // (a student without a parent key does not count); the maps go to the
    // batch screen and a saved batch reads the list again.
    void reinscriptionSelection_data()
    {
        QTest::addColumn<QList<qint64>>("parents");
        QTest::addColumn<bool>("launched");
        QTest::newRow("one student") << QList<qint64>{40} << true;
        QTest::newRow("same parent") << QList<qint64>{40, 40} << true;
        QTest::newRow("two parents") << QList<qint64>{40, 41} << false;
        QTest::newRow("one without parent") << QList<qint64>{40, 0} << true;
    }
    void reinscriptionSelection()
    {
        QFETCH(QList<qint64>, parents);
        QFETCH(bool, launched);
        ControllerWorld w;
        w.source->server = [parents](const EleveListSource::Query &) {
            QVariantList data{studentMap(100, "Inscrit", true)};
            for (int i = 0; i < parents.size(); ++i) {
                QVariantMap m = studentMap(i + 1, "Bah", false, parents.at(i));
                if (parents.at(i) == 0)
                    m.remove(QStringLiteral("utilisateur_id"));
                data << m;
            }
            QVariantMap answer = listAnswer({});
            answer.insert(QStringLiteral("data"), data);
            return answer;
        };
        QCoro::waitFor(w.controller->loadEleves());
        w.controller->enterReinscriptionSelectionMode();
        QVERIFY(w.controller->isReinscriptionSelectionMode());
        w.controller->selectAllFilteredReinscriptionEligible();
        QCOMPARE(w.controller->selectedReinscriptionIds().size(), parents.size());
        QVERIFY(!w.controller->isReinscriptionEligible(w.controller->eleves().first()));
        w.ui.routeResult = true;
        QCoro::waitFor(w.controller->launchReinscriptionMultiple());
        if (!launched) {
            QCOMPARE(w.ui.notices.last().message, eleveKeyText("reinscription_multiple_same_parent_required"));
            QVERIFY(w.ui.routes.isEmpty());
            QVERIFY(w.controller->isReinscriptionSelectionMode());
            QCOMPARE(w.controller->selectedReinscriptionIds().size(), parents.size());
            return;
        }
        QCOMPARE(w.ui.routes, QStringList{EleveApiController::kReinscriptionsMultipleRoute});
        const QVariantList maps = w.ui.routeArguments.first().toMap().value("reinscriptionEleves").toList();
        QCOMPARE(maps.size(), parents.size());
        QCOMPARE(maps.first().toMap().value("utilisateur").toMap().value("id").toLongLong(), parents.first());
        QCOMPARE(maps.first().toMap().value("inscription").toList().size(), 1);
        QVERIFY(!w.controller->isReinscriptionSelectionMode());
        QVERIFY(w.controller->selectedReinscriptionIds().isEmpty());
        // The saved batch reads the list again.
        QTRY_VERIFY(w.source->serverCalls.size() >= 4);
    }

    // Without the re-enrolment right nobody is eligible and the launch is
    // refused.
    void reinscriptionNeedsTheRight()
    {
        ControllerWorld w;
        w.controller->setPermissions(PermissionFlags{true, false, false, false});
        w.source->server = [](const EleveListSource::Query &) {
            QVariantMap answer = listAnswer({});
            answer.insert(QStringLiteral("data"), QVariantList{studentMap(1, "Bah", false)});
            return answer;
        };
        QCoro::waitFor(w.controller->loadEleves());
        w.controller->selectAllFilteredReinscriptionEligible();
        QVERIFY(w.controller->selectedReinscriptionIds().isEmpty());
        QCoro::waitFor(w.controller->launchReinscriptionMultiple());
        QCOMPARE(w.ui.notices.last().message, eleveKeyText("common_no_permission"));
        QVERIFY(w.ui.routes.isEmpty());
    }

    // The detail page: a true result reads the list again half a second
    // later; any other result leaves it.
    void detailPageResult_data()
    {
        QTest::addColumn<QVariant>("result");
        QTest::addColumn<bool>("reloaded");
        QTest::newRow("changed") << QVariant(true) << true;
        QTest::newRow("unchanged") << QVariant(false) << false;
        QTest::newRow("closed") << QVariant() << false;
    }
    void detailPageResult()
    {
        QFETCH(QVariant, result);
        QFETCH(bool, reloaded);
        ControllerWorld w;
        QCoro::waitFor(w.controller->loadEleves());
        w.source->serverCalls.clear();
        w.source->serverCallTimes.clear();
        w.ui.routeResult = result;
        QCoro::waitFor(w.controller->showEleveDetails(w.controller->eleves().first()));
        QCOMPARE(w.ui.routes, QStringList{EleveApiController::kDetailRoute});
        const qint64 back = w.source->clock.elapsed();
        QVERIFY(w.source->serverCalls.isEmpty());
        if (reloaded) {
            // Read again, and not before 300 ms had passed.
            QTRY_VERIFY(!w.source->serverCalls.isEmpty());
            QVERIFY2(w.source->serverCallTimes.first() - back >= 300,
                     qPrintable(QString::number(w.source->serverCallTimes.first() - back)));
        } else {
            QTest::qWait(700);
            QVERIFY(w.source->serverCalls.isEmpty());
        }
    }

    // The file dialog: the saved student replaces its row; on an
    // incomplete-only list a now complete file reads the list again.
    void fileDialog()
    {
        ControllerWorld w;
        QCoro::waitFor(w.controller->loadEleves());
        QVariantMap saved = studentMap(1, "Nouveau");
        saved.insert(QStringLiteral("dossier_complet"), true);
        w.ui.dialogAnswer = saved;
        w.source->serverCalls.clear();
        QCoro::waitFor(w.controller->showCompleterDossier(w.controller->eleves().first()));
        QCOMPARE(w.ui.dialogs, QStringList{EleveApiController::kDossierDialog});
        QVERIFY(!w.ui.dialogArguments.first().toMap().value("completionMode").toBool());
        QCOMPARE(w.controller->eleves().first().nom.value_or(QString()), QStringLiteral("Nouveau"));
        QCOMPARE(w.controller->model()->rowAt(0).value("nom").toString(), QStringLiteral("Nouveau"));
        QVERIFY(w.source->serverCalls.isEmpty());

        w.controller->setIncompleteOnly(true);
        // The filter's own reload, over before the count starts.
        QTRY_VERIFY(!w.source->serverCalls.isEmpty());
        QTRY_VERIFY(!w.controller->isFetching());
        w.source->serverCalls.clear();
        QCoro::waitFor(w.controller->showCompleterDossier(w.controller->eleves().first()));
        QVERIFY(w.ui.dialogArguments.last().toMap().value("completionMode").toBool());
        // The list read again (and the counts), so the completed file leaves.
        bool listRead = false;
        for (const auto &q : w.source->serverCalls)
            listRead = listRead || q.pageSize != 1;
        QVERIFY(listRead);
    }

    // Re-enrolling one student: the map the form starts from (the parent's
    // name split at its first space), the form opened once prepared; a
    // failure to prepare is told with its text.
    void reinscriptionOfOne()
    {
        ControllerWorld w;
        auto owned = std::make_unique<FakeInscriptions>();
        FakeInscriptions *inscriptions = owned.get();
        ServiceRegistry::instance().put<EleveInscriptionPort>(std::move(owned));
        QVariantMap map = studentMap(1, "Bah", false, 40);
        map.insert(QStringLiteral("pere"), QStringLiteral("Mamadou Saliou Bah"));
        QCoro::waitFor(w.controller->showReinscription(eleveOf(map)));
        QCOMPARE(inscriptions->prepared.size(), 1);
        const QVariantMap parent = inscriptions->prepared.first().value("utilisateur").toMap();
        QCOMPARE(parent.value("id").toLongLong(), 40);
        QCOMPARE(parent.value("nom").toString(), QStringLiteral("Mamadou"));
        QCOMPARE(parent.value("prenom").toString(), QStringLiteral("Saliou Bah"));
        QCOMPARE(inscriptions->prepared.first().value("inscription").toList().size(), 1);

        inscriptions->prepareThrows = true;
        QCoro::waitFor(w.controller->showReinscription(eleveOf(map)));
        QCOMPARE(w.ui.notices.last().title, eleveKeyText("eleve_view_error"));
        QVERIFY(w.ui.notices.last().message.contains(QStringLiteral("formulaire indisponible")));
        QVERIFY(!w.controller->busy());
    }

    // Import: the picked workbook is previewed, the dialog confirms the
    // import, which reads the list again; a failed preview forgets the
    // file, a failed import keeps it.
    void importFlow()
    {
        ControllerWorld w;
        w.ui.pickedFile = QStringLiteral("/tmp/classe.xlsx");
        w.ui.dialogHandler = [&w](QString, QVariant) -> QCoro::Task<QVariant> {
            const bool imported = co_await w.controller->executePendingImport();
            co_return imported;
        };
        QCoro::waitFor(w.controller->pickFileAndPreviewImport());
        QCOMPARE(w.ui.dialogs, QStringList{EleveApiController::kImportPreviewDialog});
        QCOMPARE(w.source->uploads, (QStringList{"preview:classe.xlsx", "import:classe.xlsx"}));
        QCOMPARE(w.ui.notices.last().message, QStringLiteral("Import effectué"));
        QVERIFY(!w.source->serverCalls.isEmpty());
        QVERIFY(w.controller->pendingImportFileName().isEmpty());

        w.source->importAnswer = {{"success", false},
                                  {"message", "Fichier invalide"},
                                  {"errors", QVariantList{"l1", "l2", "l3", "l4", "l5", "l6"}}};
        QCoro::waitFor(w.controller->pickFileAndPreviewImport());
        QCOMPARE(w.ui.notices.last().message, QStringLiteral("Fichier invalide\nl1\nl2\nl3\nl4\nl5"));
        QCOMPARE(w.controller->pendingImportFileName(), QStringLiteral("classe.xlsx"));

        w.source->preview = {{"success", false}};
        QCoro::waitFor(w.controller->pickFileAndPreviewImport());
        QCOMPARE(w.ui.notices.last().message, eleveKeyText("eleve_view_import_preview_error"));
        QVERIFY(w.controller->pendingImportFileName().isEmpty());
        QCOMPARE(w.ui.dialogs.size(), 2);
    }

    // Nothing is written once the route was left.
    void closedControllerTakesNoAnswer()
    {
        ControllerWorld w;
        w.source->gate.closed = true;
        w.controller->loadEleves();
        w.controller->close();
        w.source->gate.open();
        QTest::qWait(20);
        QVERIFY(w.controller->eleves().isEmpty());
    }
};

TAVELO_TEST(EleveApiControllerTest)
#include "eleve_api_controller_test.moc"
