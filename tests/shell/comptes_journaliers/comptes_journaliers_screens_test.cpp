// The three accounts screens over a real database file and the fake back
// end: each drawn at 390, 800 and 1280 pixels (PNGs saved when
// TAVELO_SHOTS_DIR is set), the journal with 60 movements and its detail
// sheet; the journal's pages of 50 appended, a failed next page that leaves
// the page number, the newest load winning, the offline export; the
// accounts' figures over every account; the types' offline save.
#include "tests/support/feature_fixture.h"
#include "tests/support/render_at_widths.h"
#include "tests/support/settle.h"
#include "tests/support/test_registry.h"

#include "app/core/service_registry.h"
#include "app/modules/comptes_journaliers/controllers/compte_journalier_controller.h"
#include "app/modules/comptes_journaliers/controllers/historique_journaux_comptable_controller.h"
#include "app/modules/comptes_journaliers/controllers/type_compte_journalier_controller.h"
#include "app/modules/comptes_journaliers/controllers/type_compte_journalier_form.h"
#include "app/modules/comptes_journaliers/views/compte_journalier_view.h"
#include "app/modules/comptes_journaliers/views/historique_journaux_comptable_view.h"
#include "app/modules/comptes_journaliers/views/type_compte_journalier_view.h"
#include "app/services/comptes_journaliers/compte_journalier_api_service.h"
#include "app/services/historiques_journaux/historique_journaux_comptable_api_service.h"
#include "app/services/type_compte_journalier/type_compte_journalier_api_service.h"
#include "app/shell/kit/paged_list_model.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"
#include "app/widgets/kpi_tile.h"
#include "app/widgets/responsive_list.h"
#include "app/widgets/window_overlay.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QSet>

using namespace app;
using testsupport::Envelope;
using testsupport::FeatureFixture;
using testsupport::ScriptedAnswer;

namespace {

// Fills a real database file with known types, accounts and movements, drives the controllers and
// views over it, and compares what they show with figures worked out from those rows. Where
// ComptesWorld is used it comes first, since it signs in, creates the services and fills the
// tables; a test then sets the connection, gives the controller its UI port, starts a load and
// waits for it before checking. Notices, routes and saved files are read back from that port.
// Counts such as 12, 20 or 597 500 follow from the insert loops, so a change there must be carried
// into the tests.
const QStringList kAllComptesKeys{QStringLiteral("afficher_compte_journalier"),
                                  QStringLiteral("créer_compte_journalier"),
                                  QStringLiteral("modifier_compte_journalier"),
                                  QStringLiteral("supprimer_compte_journalier"),
                                  QStringLiteral("afficher_type_compte_journalier"),
                                  QStringLiteral("créer_type_compte_journalier"),
                                  QStringLiteral("modifier_type_compte_journalier"),
                                  QStringLiteral("supprimer_type_compte_journalier")};

// The signed-in user, the services and the stored rows a test starts from. The movement count is a
// parameter because the paging tests depend on it: 60 gives two pages of 50 and 10, 120 gives
// three.
struct ComptesWorld {
    explicit ComptesWorld(int movements = 60)
    {
        // Signing in comes before the services are created, so they start with a user who holds
        // every right on accounts and types.
        f.signIn(kAllComptesKeys);
        types = f.putService<TypeCompteJournalierApiService>();
        comptes = f.putService<CompteJournalierApiService>();
        journal = f.putService<HistoriqueJournauxComptableApiService>();
        // No synchronisation service: its runs would read the same routes.
        // The connectivity service may probe the back end again at any time:
        // its lists answer 503, so the local rows show either way.
        for (const char *route : {"/types-compte-journalier", "/comptes-journaliers", "/historiques-journaux-comptables"})
            f.backend.on(QStringLiteral("GET"), QString::fromLatin1(route),
                         ScriptedAnswer::json(503, Envelope().success(false).message(QStringLiteral("Maintenance"))));
        // The rows are written straight through the connection, past the services, so the seed
        // causes no request and leaves no pending write: each row is stored as already synced.
        db = QCoro::waitFor(f.database->database());
        const QString at = QStringLiteral("2025-02-01T08:00:00");
        for (int i = 1; i <= 3; ++i)
            db->execute("INSERT INTO types_compte_journalier (id, nom, description, instance_id, is_deleted, created_at, "
                        "updated_at, synced_at, sync_status) VALUES (?, ?, ?, ?, 0, ?, ?, ?, 'synced')",
                        {i, QStringList{"Caisse", "Banque", "Mobile money"}.at(i - 1), QStringLiteral("Type %1").arg(i),
                         FeatureFixture::kInstance, at, at, at});
        // The type id is 1 + i % 3 and the name is taken at index i % 3, so the two agree: account
        // 1 gets type 2, "Banque". Account 2 alone is negative, which makes the total 4 x 150000 -
        // 2500 = 597500.
        for (int i = 1; i <= 5; ++i)
            db->execute("INSERT INTO comptes_journaliers (id, nom_compte, numero_compte, montant_solde, "
                        "type_compte_journalier_id, type_compte_journalier_nom, instance_id, is_deleted, created_at, "
                        "updated_at, synced_at, sync_status) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, 'synced')",
                        {i, QStringLiteral("Compte %1").arg(i), QStringLiteral("CJ-%1").arg(i),
                         i == 2 ? QStringLiteral("-2500") : QStringLiteral("150000"), 1 + i % 3,
                         QStringList{"Caisse", "Banque", "Mobile money"}.at(i % 3), FeatureFixture::kInstance, at, at,
                         at});
        // The remainders set the counts the tests expect. With 60 movements, i % 3 == 0 gives 20
        // outgoings, and 1 + i % 5 gives each of the five accounts 12 movements. Days run from 01
        // to 28 and then repeat, so several movements share one timestamp (1, 29 and 57 all fall
        // on 2 February) and the date alone does not settle their order.
        for (int i = 1; i <= movements; ++i)
            db->execute("INSERT INTO historiques_journaux_comptables (id, type_operation, moyen_paiement, montant, "
                        "compte_journalier_id, compte_journalier_json, utilisateur_json, instance_id, created_at, "
                        "sync_status) VALUES (?, ?, 'espece', ?, ?, ?, ?, ?, ?, 'synced')",
                        {i, i % 3 == 0 ? QStringLiteral("sortie") : QStringLiteral("entree"), 1000 * i, 1 + i % 5,
                         QStringLiteral("{\"id\":%1,\"nom_compte\":\"Compte %1\",\"numero_compte\":\"CJ-%1\","
                                        "\"type_compte_journalier\":{\"nom\":\"Caisse\"}}")
                             .arg(1 + i % 5),
                         QStringLiteral("{\"id\":7,\"nom\":\"Diallo\",\"prenom\":\"Mariama\"}"), FeatureFixture::kInstance,
                         QStringLiteral("2025-02-%1T10:00:00").arg(1 + i % 28, 2, 10, QLatin1Char('0'))});
        // Requests made during the setup are forgotten here, so a test that counts them starts
        // from zero.
        f.backend.clearRequests();
    }

    // The fixture is declared first and therefore destroyed last. The pointers below own nothing;
    // the constructor sets them, and the tests dereference them to give the controllers their
    // references.
    FeatureFixture f;
    TypeCompteJournalierApiService *types = nullptr;
    CompteJournalierApiService *comptes = nullptr;
    HistoriqueJournauxComptableApiService *journal = nullptr;
    SqliteConnection *db = nullptr;
};

// Waits until a list controller has its rights and has finished loading. It checks no result
// itself, so a load that never ends shows up in the assertions of the caller.
template<class Controller>
void waitListLoaded(Controller &controller)
{
    testsupport::settleUntil(
        [&controller]() {
            // Idle is refused as well as Loading: a controller that has not begun yet would
            // otherwise count as loaded.
            const ListState state = controller.state();
            return controller.permissionsLoaded() && state != ListState::Idle && state != ListState::Loading &&
                   !controller.busy();
        },
        testsupport::kSettleMs);
    // A last turn of the event loop lets the view take in the new state before it is measured or
    // drawn.
    QTest::qWait(30);
}

// The journal has separate flags for a first load and for a next page, and both must be down. A
// controller with neither flag set passes at once, so ask for the load before calling this.
void waitJournal(HistoriqueJournauxComptableController &controller)
{
    testsupport::settleUntil([&controller]() { return !controller.isLoading() && !controller.isLoadingMore(); }, testsupport::kSettleMs);
    QTest::qWait(30);
}

} // namespace

class ComptesJournaliersScreensTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Translations and locale are set once for the whole class, because the notices are compared
    // with their French texts.
    void initTestCase()
    {
        AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations"));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    // The locale lives in a single shared instance, so it is put back to unset rather than left
    // for whatever runs next in the process.
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }
    // QtTest calls this after each test function, so services registered by one test cannot be
    // found by the next.
    void cleanup() { ServiceRegistry::instance().clear(); }

    void typesRenderAtThreeWidths()
    {
        ComptesWorld w;
        w.f.goOffline();
        for (int width : testsupport::screenWidths()) {
            // Each width gets a fresh controller and view over the same stored rows. The view is
            // declared second because it refers to the controller and has to be destroyed before
            // it.
            TypeCompteJournalierController controller(*w.types);
            controller.setUiPort(&w.f.ui);
            TypeCompteJournalierView view(controller);
            view.resize(width, 844);
            view.show();
            waitListLoaded(controller);
            QCOMPARE(controller.model()->rowCount(), 3);
            QVERIFY(controller.offline());
            // The expected mode comes from the list's own width rule, so moving a breakpoint does
            // not break this check.
            QCOMPARE(int(view.list()->mode()), int(ResponsiveList::modeFor(width)));
            testsupport::renderAtWidth(&view, QStringLiteral("types_compte_journalier"), width);
        }
    }

    // Offline, a new type is kept locally (orange notice) and listed.
    void typeSavedOffline()
    {
        // Three types are stored at the start, which is why the count reaches 4 once the new one
        // is kept.
        ComptesWorld w;
        w.f.goOffline();
        TypeCompteJournalierController controller(*w.types);
        controller.setUiPort(&w.f.ui);
        QCoro::waitFor(controller.refreshOnScreenEnter());
        waitListLoaded(controller);
        QVERIFY(controller.showForm());
        // Offline is set again right before the save, since time has passed in the waits and the
        // save must take the local path.
        w.f.goOffline();
        controller.form()->setValue(TypeCompteJournalierForm::kNom, QStringLiteral("  Coffre "));
        // Success is returned even though nothing reached the back end; the warning tone of the
        // notice is what sets a local save apart from a sent one.
        QVERIFY(QCoro::waitFor(controller.submitForm()));
        QCOMPARE(w.f.ui.notices.last().tone, WriteOutcome::Tone::Warning);
        QCOMPARE(w.f.ui.notices.last().message, QStringLiteral("Type créé localement (sera synchronisé plus tard)"));
        // Polled rather than read once, as the list may still be reloading when the save returns.
        QTRY_COMPARE(controller.model()->rowCount(), 4);
        // A blank name never reaches the service.
        QVERIFY(controller.showForm());
        // The form is opened again and submitted untouched. This also shows that "Coffre" was not
        // carried over from the first form, as a leftover name would have passed the check.
        QVERIFY(!QCoro::waitFor(controller.submitForm()));
        QCOMPARE(controller.form()->errorOf(TypeCompteJournalierForm::kNom)->key,
                 QStringLiteral("type_compte_journalier_nom_required"));
    }

    // The figures count every account stored, whatever the page shows.
    void comptesRenderAtThreeWidths()
    {
        ComptesWorld w;
        w.f.goOffline();
        for (int width : testsupport::screenWidths()) {
            CompteJournalierController controller(*w.comptes, *w.types);
            controller.setUiPort(&w.f.ui);
            // Two accounts a page against five stored: the count tile must read 5, not 2, and the
            // last page is 5 / 2 rounded up, 3.
            controller.setPageSize(2);
            CompteJournalierView view(controller);
            view.resize(width, 844);
            view.show();
            waitListLoaded(controller);
            // The figures may arrive after the list itself, so the first tile is polled; the
            // checks after it rely on that wait.
            QTRY_COMPARE(view.countTile()->valueLabel()->text(), QStringLiteral("5"));
            QCOMPARE(controller.lastPage(), 3);
            // Four accounts at 150 000 less the one at -2 500; a sum over the visible page could
            // not reach this figure.
            QCOMPARE(view.totalTile()->valueLabel()->text(), QStringLiteral("597 500 GNF"));
            QVERIFY(!view.methodTile()->valueLabel()->text().isEmpty());
            testsupport::renderAtWidth(&view, QStringLiteral("comptes_journalier"), width);
        }
        // An account's journal opens on it.
        CompteJournalierController controller(*w.comptes, *w.types);
        // This controller has no view and has loaded nothing, so its rights are read by hand
        // before the journal is opened.
        controller.setUiPort(&w.f.ui);
        CompteJournalier compte;
        compte.id = QStringLiteral("4");
        controller.readPermissionsOf(CompteJournalierController::kPermissionResource);
        controller.openHistorique(compte);
        QCOMPARE(w.f.ui.routes.last(), QStringLiteral("/historiques-journaux-comptables"));
    }

    // 60 movements: 50, then 10 more as the list asks; cards below the
    // desktop width, a table from it; the detail sheet of a movement.
    void journalRendersAtThreeWidths()
    {
        ComptesWorld w;
        w.f.goOffline();
        for (int width : testsupport::screenWidths()) {
            HistoriqueJournauxComptableController controller(*w.journal, *w.comptes, std::nullopt);
            controller.setUiPort(&w.f.ui);
            HistoriqueJournauxComptableView view(controller);
            // The journal does not load by being shown: start() begins it, once the UI port is set
            // and the view is attached.
            controller.start();
            view.resize(width, 844);
            view.show();
            waitJournal(controller);
            // Only the first page is held, yet the total and the statistics below already cover
            // all 60 movements.
            QCOMPARE(controller.items().size(), 50);
            QCOMPARE(controller.total(), 60);
            QCOMPARE(controller.stats().totalOperations, 60);
            // Among the three widths only 1280 reaches the 1000 limit, so 390 and 800 are both
            // expected as cards.
            QCOMPARE(int(view.list()->mode()),
                     int(width >= 1000 ? ResponsiveList::Mode::Table : ResponsiveList::Mode::Cards));
            // isVisible() is true only when the parents are shown too, so this check needs the
            // show() above.
            QVERIFY(view.footerLabel()->isVisible());
            controller.loadMore();
            waitJournal(controller);
            // The next page is appended, not swapped in: 50 + 10. The row count of the model is
            // checked as well, because the list draws from the model and not from items().
            QCOMPARE(controller.items().size(), 60);
            QCOMPARE(controller.currentPage(), 2);
            QCOMPARE(controller.model()->rowCount(), 60);
            testsupport::renderAtWidth(&view, QStringLiteral("historiques_journaux_comptables"), width);
            // The argument is a row, so the sheet shows the first movement of the list. Its parts
            // are then found by object name, which makes those names part of what the test relies
            // on.
            view.showDetail(0);
            QTest::qWait(30);
            auto *sheet = view.findChild<QWidget *>(QStringLiteral("journal_detail_sheet"));
            QVERIFY(sheet);
            QVERIFY(sheet->findChild<QWidget *>(QStringLiteral("journal_detail_compte")));
            QVERIFY(sheet->findChild<QWidget *>(QStringLiteral("journal_detail_user")));
            testsupport::renderAtWidth(&view, QStringLiteral("historiques_journaux_comptables_detail"), width);
            // The sheet is drawn over the view and is closed before the view and its controller go
            // out of scope.
            if (auto *overlay = view.findChild<WindowOverlay *>(QStringLiteral("journal_detail_overlay")))
                overlay->closeWith();
        }
    }

    // Opened on an account: filtered from the first load, its banner once
    // the accounts are read; its reset removes that filter only.
    void journalOnOneAccount()
    {
        ComptesWorld w;
        w.f.goOffline();
        // The account is given to the constructor, so the very first load is already filtered and
        // no unfiltered page comes before it.
        HistoriqueJournauxComptableController controller(*w.journal, *w.comptes, 3);
        controller.setUiPort(&w.f.ui);
        HistoriqueJournauxComptableView view(controller);
        controller.start();
        view.resize(1280, 844);
        view.show();
        waitJournal(controller);
        // Movements and accounts are read separately, so the label can come later than the list
        // and is polled.
        QTRY_COMPARE(controller.selectedCompteLabel(), std::optional<QString>(QStringLiteral("Compte 3")));
        QCOMPARE(controller.activeFiltersCount(), 1);
        // Account 3 is 1 + i % 5 for i = 2, 7, 12 up to 57: twelve movements.
        QCOMPARE(controller.total(), 12);
        for (const auto &item : controller.items())
            QCOMPARE(item.compteJournalierId, std::optional<qint64>(3));
        QCOMPARE(view.compteBox()->currentText(), QStringLiteral("Compte 3"));
        controller.setTypeFilter(QStringLiteral("sortie"));
        waitJournal(controller);
        // With both filters on, only movements 12, 27, 42 and 57 match. Dropping the account alone
        // must give the 20 outgoings; a reset that cleared both filters would give 60.
        controller.setCompteFilter(std::nullopt);
        waitJournal(controller);
        QCOMPARE(controller.typeFilter(), std::optional<QString>(QStringLiteral("sortie")));
        QCOMPARE(controller.total(), 20);
    }

    // A next page that fails leaves the page number: the next attempt asks
    // for the same page again.
    void failedNextPageKeepsThePage()
    {
        // 120 movements make three pages of 50, 50 and 20, so a page remains after the one that
        // fails and a skipped page can be noticed.
        ComptesWorld w(120);
        w.f.goOffline();
        HistoriqueJournauxComptableController controller(*w.journal, *w.comptes, std::nullopt);
        controller.setUiPort(&w.f.ui);
        controller.start();
        waitJournal(controller);
        QCOMPARE(controller.currentPage(), 1);
        QCOMPARE(controller.lastPage(), 3);
        // Hiding the table makes the local read of the next page fail while the connection itself
        // stays usable, so the same read can succeed once the name is restored.
        w.db->execute("ALTER TABLE historiques_journaux_comptables RENAME TO journal_hidden");
        controller.loadMore();
        waitJournal(controller);
        QCOMPARE(controller.currentPage(), 1);
        // The failure keeps the rows already loaded and sets an error message beside them.
        QCOMPARE(controller.items().size(), 50);
        QVERIFY(!controller.errorMessage().isEmpty());
        w.db->execute("ALTER TABLE journal_hidden RENAME TO historiques_journaux_comptables");
        controller.loadMore();
        waitJournal(controller);
        // Had the failed attempt advanced the page, this load would have fetched page 3 and left
        // 70 items instead of 100.
        QCOMPARE(controller.currentPage(), 2);
        QCOMPARE(controller.items().size(), 100);
        // Page 2 itself, not page 3: no movement shown twice, none skipped.
        QSet<qint64> ids;
        // Rows without an id would all fall on 0 and shrink the set, so a missing id fails the
        // size check as a duplicate would.
        for (const auto &item : controller.items())
            ids.insert(item.id.value_or(0));
        QCOMPARE(ids.size(), 100);
        // The same page is read straight from the service, with the same size and no filter. Index
        // 50 is the first row after page 1 and must match its first row.
        const auto second = QCoro::waitFor(w.journal->localHistoriques(2, 50, {}));
        QCOMPARE(controller.items().at(50).id, second.items.first().id);
    }

    // Two loads cross: the newest asked wins, whatever answers last.
    void newestJournalLoadWins()
    {
        ComptesWorld w;
        // Both answers hold a single movement, so the item count cannot tell them apart; the ids
        // 901 and 902 can.
        const QJsonObject slow{{"success", true},
                               {"data", QJsonArray{QJsonObject{{"id", 901}, {"type_operation", "entree"}, {"montant", 5}}}},
                               {"pagination", QJsonObject{{"current_page", 1}, {"last_page", 1}, {"total", 1}}}};
        const QJsonObject fast{{"success", true},
                               {"data", QJsonArray{QJsonObject{{"id", 902}, {"type_operation", "sortie"}, {"montant", 7}}}},
                               {"pagination", QJsonObject{{"current_page", 1}, {"last_page", 1}, {"total", 1}}}};
        // The first load (no type) answers late; the one asked after it
        // (outgoings only) answers at once.
        w.f.backend.on("GET", "/historiques-journaux-comptables", [slow, fast](const testsupport::RecordedRequest &r) {
            if (r.query.queryItemValue(QStringLiteral("type_operation")) == QLatin1String("sortie"))
                return ScriptedAnswer::json(200, fast);
            // The delay holds the first answer back long enough for the second, asked later, to
            // overtake it.
            return ScriptedAnswer::json(200, slow).withDelay(400);
        });
        // The scripted answer is set before going online, so no load meets the 503 given by the
        // setup.
        w.f.goOnline();
        HistoriqueJournauxComptableController controller(*w.journal, *w.comptes, std::nullopt);
        controller.setUiPort(&w.f.ui);
        controller.start();
        // No wait after start(): the filter has to change while the first load is still under way,
        // or the two would never cross.
        controller.setTypeFilter(QStringLiteral("sortie"));
        // Both answers are in, the first one's last.
        QTRY_COMPARE(w.f.backend.count("GET", "/historiques-journaux-comptables"), 2);
        QVERIFY(testsupport::settleNetwork());
        waitJournal(controller);
        // Counted again to show that the late answer did not set off another load.
        QCOMPARE(w.f.backend.count("GET", "/historiques-journaux-comptables"), 2);
        QCOMPARE(controller.items().size(), 1);
        // A controller that kept whatever arrived last would hold 901 here.
        QCOMPARE(controller.items().first().id, std::optional<qint64>(902));
    }

    // Offline the export says so and nothing is saved; online the bytes are
    // saved through the UI port.
    void journalExports()
    {
        ComptesWorld w;
        w.f.goOffline();
        HistoriqueJournauxComptableController controller(*w.journal, *w.comptes, std::nullopt);
        controller.setUiPort(&w.f.ui);
        controller.start();
        waitJournal(controller);
        // The connectivity service probes again after a while: offline from
        // here on.
        w.f.goOffline();
        QCoro::waitFor(controller.exportToPdf());
        QCOMPARE(w.f.ui.notices.last().message, QStringLiteral("Connexion requise pour exporter PDF"));
        QCOMPARE(w.f.ui.notices.last().tone, WriteOutcome::Tone::Error);
        QVERIFY(w.f.ui.savedFiles.isEmpty());
        // The refused export must also lower its busy flag.
        QVERIFY(!controller.isExportingPdf());

        w.f.goOnline();
        // The body is not a real workbook, which is enough because the bytes are handed on unread
        // and compared as they are.
        w.f.backend.on("GET", "/historiques-journaux-comptables/export-excel",
                       ScriptedAnswer::raw(200, "PK-xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"));
        QCoro::waitFor(controller.exportToExcel());
        QCOMPARE(w.f.ui.savedFiles.size(), 1);
        // A saved file is a pair, name first and bytes second.
        QVERIFY(w.f.ui.savedFiles.first().first.endsWith(QStringLiteral(".xlsx")));
        QCOMPARE(w.f.ui.savedFiles.first().second, QByteArray("PK-xlsx"));
        QCOMPARE(w.f.ui.notices.last().tone, WriteOutcome::Tone::Success);
    }

    // Without the right: nothing is asked and the exports do nothing.
    void journalWithoutRight()
    {
        // ComptesWorld signs in with every right, so this test builds its own fixture with one key
        // that does not open the journal.
        FeatureFixture f;
        f.signIn({QStringLiteral("afficher_type_compte_journalier")});
        auto *journal = f.putService<HistoriqueJournauxComptableApiService>();
        auto *comptes = f.putService<CompteJournalierApiService>();
        HistoriqueJournauxComptableController controller(*journal, *comptes, std::nullopt);
        controller.setUiPort(&f.ui);
        HistoriqueJournauxComptableView view(controller);
        controller.start();
        // The rights are already known when start() returns, so no wait is needed before these two
        // checks.
        QVERIFY(controller.permissionsChecked());
        QVERIFY(!controller.canView());
        QCoro::waitFor(controller.exportToPdf());
        // A request sent by mistake would leave a little later, so time is given before zero is
        // counted.
        QTest::qWait(50);
        QCOMPARE(f.backend.count("GET", "/historiques-journaux-comptables"), 0);
        QCOMPARE(f.backend.count("GET", "/historiques-journaux-comptables/export-pdf"), 0);
        // The accounts that fill the filter are not asked for either, not just the movements.
        QCOMPARE(f.backend.count("GET", "/comptes-journaliers"), 0);
        // The refused export stays silent here, unlike the offline one, which shows an error
        // notice.
        QVERIFY(f.ui.notices.isEmpty());
        testsupport::renderAtWidth(&view, QStringLiteral("historiques_journaux_comptables_locked"), 390);
    }
};

TAVELO_TEST(ComptesJournaliersScreensTest)
#include "comptes_journaliers_screens_test.moc"
