// The subjects screen's controller over the real service, a database file
// and the back end's "/matieres" resource: the first visit and the return
// load, paging, the delayed search, the two sorts, the rights, the form's
// outcomes and the deletion after a question.
#include "tests/shell/matieres/matieres_world.h"
#include "tests/support/request_clock.h"
#include "tests/support/settle.h"
#include "tests/support/test_registry.h"

#include "app/modules/matieres/bindings/matiere_api_binding.h"
#include "app/modules/matieres/controllers/matiere_api_controller.h"
#include "app/modules/matieres/controllers/matiere_form.h"
#include "app/shell/layouts/screen_refresh_hooks.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"

#include <QJsonArray>

using namespace app;
using matierestest::MatieresWorld;
using testsupport::Envelope;
using testsupport::RecordedRequest;
using testsupport::ScriptedAnswer;

namespace {

// Until the controller has answered its last load.
void waitLoaded(const MatiereApiController &controller)
{
    // Idle is ruled out as well as Loading, because a controller that has not begun is not busy
    // either. Ready, Locked and Error all end the wait; callers check which one they got.
    QTRY_VERIFY_WITH_TIMEOUT(controller.permissionsLoaded() && !controller.busy() &&
                                 controller.state() != ListState::Idle && controller.state() != ListState::Loading,
                             5000);
}

// The controller on its screen's entry, loaded.
void enter(MatiereApiController &controller)
{
    // The entry coroutine and the list load are waited for separately, so the helper returns only
    // once the list has its answer.
    QCoro::waitFor(controller.refreshOnScreenEnter());
    waitLoaded(controller);
}

QString lastListQuery(const MatieresWorld &w, const QString &item)
{
    const auto asked = w.f.backend.requestsTo(QStringLiteral("GET"), QStringLiteral("/matieres"));
    return asked.isEmpty() ? QStringLiteral("<none>") : asked.last().query.queryItemValue(item, QUrl::FullyDecoded);
}

} // namespace

// Each test builds its own MatieresWorld, which holds the back end, the database, the service and
// the recorded user interface. The controller is declared after it, or kept in the registry,
// because it works on the world's service by reference. Notices and questions land in w.f.ui,
// where the tests read them.
class MatiereApiControllerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations"));
        // Several checks compare with French sentences, so the language is fixed for the whole
        // run.
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }
    void cleanup()
    {
        // The binding registers a refresh under this route in a table shared by the process. Left
        // there, it would still be found by the next test.
        ScreenRefreshHooks::remove(QStringLiteral("/matieres"));
        ServiceRegistry::instance().clear();
    }

    // Nothing is asked before the screen is entered; the entry reads the
    // rights (not ready meanwhile), then the first page; the menu's refresh
    // of the screen on display finds the controller the binding made and
    // reads the list again.
    void entryAndMenuRefreshLoad()
    {
        MatieresWorld w;
        // Registers both the controller and the route's refresh, which is why the controller is
        // looked up in the registry afterwards.
        MatiereApiBinding().dependencies();
        QVERIFY(ScreenRefreshHooks::has(QStringLiteral("/matieres")));
        auto *controller = ServiceRegistry::instance().find<MatiereApiController>();
        QCOMPARE(&controller->service(), w.service);
        QCOMPARE(w.listRequests(), 0);
        QCOMPARE(int(controller->state()), int(ListState::Idle));

        // The task is kept instead of awaited at once, so the state in the middle of the entry can
        // be seen: the rights have not been read yet.
        auto entry = controller->refreshOnScreenEnter();
        QVERIFY(!controller->permissionsLoaded());
        // A task can be moved but not copied, so it is handed over to be finished here.
        QCoro::waitFor(std::move(entry));
        waitLoaded(*controller);
        QVERIFY(controller->canView());
        QCOMPARE(controller->model()->rowCount(), 12);
        QCOMPARE(controller->items().first().nom, QStringLiteral("Matière 01"));
        QCOMPARE(w.listRequests(), 1);
        QCOMPARE(lastListQuery(w, "per_page"), QStringLiteral("30"));

        QVERIFY(ScreenRefreshHooks::refresh(QStringLiteral("/matieres")));
        // Waits for the second request before waitLoaded(). The controller still looks loaded from
        // its first answer, so waitLoaded() alone could return too early.
        QTRY_COMPARE_WITH_TIMEOUT(w.listRequests(), 2, 20000);
        waitLoaded(*controller);
        QCOMPARE(controller->model()->rowCount(), 12);
    }

    // Thirty a page; the previous and next pages stop at the ends.
    void paging()
    {
        // With 30 to a page, 45 subjects make two pages, of 30 and 15.
        MatieresWorld w(matierestest::allMatiereKeys(), 45);
        MatiereApiController controller(*w.service);
        controller.setUiPort(&w.f.ui);
        enter(controller);
        QCOMPARE(controller.model()->rowCount(), 30);
        QCOMPARE(controller.lastPage(), 2);
        QCOMPARE(controller.total(), qint64(45));
        // Already on page 1, so no request may go out and the count stays at 1.
        controller.goToPreviousPage();
        QCOMPARE(w.listRequests(), 1);
        controller.goToNextPage();
        waitLoaded(controller);
        QCOMPARE(controller.page(), 2);
        QCOMPARE(controller.model()->rowCount(), 15);
        QCOMPARE(lastListQuery(w, "page"), QStringLiteral("2"));
        // Page 2 is the last one; going further asks nothing, so the count is still 2.
        controller.goToNextPage();
        QCOMPARE(w.listRequests(), 2);
        controller.goToPreviousPage();
        waitLoaded(controller);
        QCOMPARE(controller.page(), 1);
        QCOMPARE(w.listRequests(), 3);
    }

    // Keystrokes within 500 ms make one request, with the last text, from
    // the first page; clearing the search reads the whole list again.
    void searchWaitsForTheTypingToPause()
    {
        MatieresWorld w(matierestest::allMatiereKeys(), 45);
        MatiereApiController controller(*w.service);
        controller.setUiPort(&w.f.ui);
        enter(controller);
        // Starts from page 2 so that the later check for page 1 proves the search goes back to the
        // beginning.
        controller.goToNextPage();
        waitLoaded(controller);
        // Traffic still under way must end before the record is cleared, or a late request would
        // be counted as part of the search.
        QVERIFY(testsupport::settleNetwork());
        w.f.backend.clearRequests();
        testsupport::RequestClock asked(w.f.backend, QStringLiteral("GET"), QStringLiteral("/matieres"));
        // The times of both keystrokes are kept because the real gap between them can exceed the
        // 200 ms asked for on a slow machine.
        const qint64 firstKey = asked.now();
        controller.setSearch(QStringLiteral("ière"));
        QTest::qWait(200); // the user's pace
        controller.setSearch(QStringLiteral("ière 1"));
        const qint64 lastKey = asked.now();
        // The delay runs from the last keystroke, so nothing may have been asked at this point.
        QCOMPARE(w.listRequests(), 0);
        // Waits for the last text and not just for a request: after a long pause the first text
        // may be asked for on its own.
        QTRY_VERIFY(w.listRequests() >= 1 && lastListQuery(w, "search") == QStringLiteral("ière 1"));
        waitLoaded(controller);
        QCOMPARE(lastListQuery(w, "search"), QStringLiteral("ière 1"));
        QCOMPARE(lastListQuery(w, "page"), QStringLiteral("1"));
        // "ière 1" matches Matière 10 to Matière 19, ten of the 45. Matière 01 is not among them
        // because its number begins with 0.
        QCOMPARE(controller.model()->rowCount(), 10);
        // Asked a full pause after the last keystroke; once, unless the
        // machine itself paused a whole delay between the two keystrokes.
        QVERIFY2(asked.arrivals().last().atMs - lastKey >= 300,
                 qPrintable(QString::number(asked.arrivals().last().atMs - lastKey)));
        // A gap of 200 ms is under the delay, so the second keystroke cancels the first search and
        // one request is expected. A gap of 650 ms would let the first search go out, making two.
        const int expected = lastKey - firstKey < MatiereApiController::kSearchDelayMs ? 1 : 2;
        // Longer than the search delay, so a surplus request would have been sent before the count
        // is checked.
        QTest::qWait(600);
        QVERIFY(testsupport::settleNetwork());
        QCOMPARE(w.listRequests(), expected);
        controller.clearSearch();
        waitLoaded(controller);
        QCOMPARE(controller.total(), qint64(45));
        QCOMPARE(lastListQuery(w, "search"), QString());
    }

    // By name A to Z at first; the name sort turns each time it is chosen
    // again; the most recent first; back to the name: A to Z.
    void sorts()
    {
        MatieresWorld w;
        MatiereApiController controller(*w.service);
        controller.setUiPort(&w.f.ui);
        enter(controller);
        QVERIFY(controller.sortsByName());
        QVERIFY(!controller.sortDescending());
        // The order matters, since each step starts from the sort the last one left. From name
        // ascending, choosing the name turns it to descending, then back to ascending. Coming from
        // the recent sort, the name starts at ascending again instead of turning.
        const QList<std::pair<std::function<void()>, QString>> steps{
            {[&controller]() { controller.setSortByName(); }, "nom desc Matière 12"},
            {[&controller]() { controller.setSortByName(); }, "nom asc Matière 01"},
            {[&controller]() { controller.setSortByRecent(); }, "created_at desc Matière 12"},
            {[&controller]() { controller.setSortByName(); }, "nom asc Matière 01"},
        };
        for (const auto &[step, expected] : steps) {
            step();
            waitLoaded(controller);
            // Field, direction and first subject are joined into one text, so a failure shows all
            // three at once. The first two come from the request, the third from the list shown.
            QCOMPARE(QStringLiteral("%1 %2 %3")
                         .arg(lastListQuery(w, "sort_field"), lastListQuery(w, "sort_direction"),
                              controller.items().first().nom),
                     expected);
        }
        // Choosing the name in the last step must also have ended the recent sort.
        QVERIFY(!controller.sortsByRecent());
    }

    // Each right opens its action, and only its action; without the view
    // right nothing is asked at all.
    void rightsGateEachAction_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("creates");
        QTest::addColumn<bool>("edits");
        QTest::addColumn<bool>("deletes");
        QTest::newRow("every right") << matierestest::allMatiereKeys() << "ready" << true << true << true;
        QTest::newRow("view only") << QStringList{"afficher_matiere"} << "ready" << false << false << false;
        QTest::newRow("view and edit") << QStringList{"afficher_matiere", "modifier_matiere"} << "ready" << false
                                       << true << false;
        // The create right works without the view right: the list is locked and not asked for, yet
        // the form may be opened.
        QTest::newRow("no view") << QStringList{"créer_matiere", "afficher_classe"} << "locked" << true << false
                                 << false;
    }
    void rightsGateEachAction()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, state);
        QFETCH(bool, creates);
        QFETCH(bool, edits);
        QFETCH(bool, deletes);
        MatieresWorld w(keys);
        MatiereApiController controller(*w.service);
        controller.setUiPort(&w.f.ui);
        enter(controller);
        QCOMPARE(controller.state() == ListState::Locked ? QStringLiteral("locked") : QStringLiteral("ready"), state);
        // The locked case must send no list request at all, not merely hide the answer.
        QCOMPARE(w.listRequests(), state == QLatin1String("locked") ? 0 : 1);
        QCOMPARE(controller.canCreate(), creates);
        QCOMPARE(controller.canEdit(), edits);
        QCOMPARE(controller.canDelete(), deletes);

        // Cleared so that the count below holds only the refusals of the two calls that follow.
        w.f.ui.notices.clear();
        QCOMPARE(controller.showForm(), creates);
        // Built from JSON rather than taken from the list, which is empty in the locked row.
        Matiere shown = Matiere::fromJson(matierestest::listedMatiere(3));
        QCOMPARE(controller.editMatiere(shown), edits);
        // Each refused call gives one notice: view only expects 2, view and edit expects 1, every
        // right expects 0.
        const int refusals = (creates ? 0 : 1) + (edits ? 0 : 1);
        QCOMPARE(int(w.f.ui.notices.size()), refusals);
        for (const auto &notice : std::as_const(w.f.ui.notices)) {
            QCOMPARE(notice.message, t("common_no_permission"));
            QCOMPARE(notice.tone, WriteOutcome::Tone::Error);
        }
        // An edit submitted without the right sends nothing.
        controller.form()->startEdit(shown);
        // The form is filled directly, past editMatiere(), so submitForm() has to check the right
        // itself.
        controller.form()->setValue(MatiereForm::kNom, QStringLiteral("Autre nom"));
        QCOMPARE(QCoro::waitFor(controller.submitForm()), edits);
        QCOMPARE(w.f.backend.count("PUT", "/matieres/3"), edits ? 1 : 0);
        // The answer to the question is left at its starting value. The row with every right
        // passes only if that value accepts the deletion.
        QCOMPARE(QCoro::waitFor(controller.deleteMatiere(shown)), deletes);
        QCOMPARE(w.f.backend.count("DELETE", "/matieres/3"), deletes ? 1 : 0);
    }

    // The database stops taking writes while the program runs: a save and a
    // deletion each end red within a second, nothing is sent, and the form
    // is given back.
    void writesOnAFailingDatabaseEndRed()
    {
        MatieresWorld w;
        MatiereApiController controller(*w.service);
        controller.setUiPort(&w.f.ui);
        enter(controller);
        app::SqliteConnection *db = QCoro::waitFor(w.f.database->database());
        // SQLite then refuses writes on this connection but still reads, so the list stays usable.
        // Switched on after the first load, which is thus not affected.
        db->exec(QStringLiteral("PRAGMA query_only = ON"));
        // The loop further down looks at all recorded requests, so those of the first load are
        // removed here.
        w.f.backend.clearRequests();
        w.f.ui.notices.clear();

        QVERIFY(controller.showForm());
        controller.form()->setValue(MatiereForm::kNom, QStringLiteral("Philosophie"));
        // Three outcomes must be told apart: still empty means not finished, false means failed,
        // true means saved.
        std::optional<bool> saved;
        // connect() returns without waiting, which lets the next line set a limit of one second;
        // waitFor() here would have none.
        QCoro::connect(controller.submitForm(), &controller, [&saved](bool done) { saved = done; });
        QTRY_VERIFY_WITH_TIMEOUT(saved.has_value(), 1000);
        QVERIFY(!*saved);
        QCOMPARE(w.f.ui.notices.size(), 1);
        QCOMPARE(w.f.ui.notices.last().tone, WriteOutcome::Tone::Error);
        // The message must be the one for failing local storage, not one about the network or a
        // refusal by the back end.
        QCOMPARE(w.f.ui.notices.last().message, WriteOutcome::localStorageFailure().message);
        QVERIFY(!controller.form()->isSubmitting());

        std::optional<bool> deleted;
        QCoro::connect(controller.deleteMatiere(controller.items().at(3)), &controller,
                       [&deleted](bool done) { deleted = done; });
        QTRY_VERIFY_WITH_TIMEOUT(deleted.has_value(), 1000);
        QVERIFY(!*deleted);
        // One notice per failed write: the first came from the save, the second from the deletion.
        QCOMPARE(w.f.ui.notices.size(), 2);
        QCOMPARE(w.f.ui.notices.last().tone, WriteOutcome::Tone::Error);
        // Reads may still go out; what is ruled out is any POST, PUT or DELETE for a change that
        // could not be stored locally.
        for (const RecordedRequest &request : w.f.backend.requests())
            QCOMPARE(request.method, QStringLiteral("GET"));
        db->exec(QStringLiteral("PRAGMA query_only = OFF"));
    }

    // The form: a blank name is caught before anything is sent; a creation
    // offline is kept and said so in the orange tone, the form emptied; a
    // refusal puts the back end's field errors back on the form.
    void formOutcomes()
    {
        MatieresWorld w;
        MatiereApiController controller(*w.service);
        controller.setUiPort(&w.f.ui);
        enter(controller);

        QVERIFY(controller.showForm());
        // Three spaces are not an empty text, so this shows that the name is trimmed before the
        // check.
        controller.form()->setValue(MatiereForm::kNom, QStringLiteral("   "));
        QVERIFY(!QCoro::waitFor(controller.submitForm()));
        QCOMPARE(controller.form()->errorText(MatiereForm::kNom), t("matiere_api_name_required"));
        QCOMPARE(w.f.backend.count("POST", "/matieres"), 0);

        w.f.goOffline();
        controller.form()->setValue(MatiereForm::kNom, QStringLiteral(" Philosophie "));
        // Being offline is not a failure: the subject is kept in the local database and the call
        // returns true, with a warning tone in place of success.
        QVERIFY(QCoro::waitFor(controller.submitForm()));
        QCOMPARE(w.f.ui.notices.last().message, QStringLiteral("Matière créée localement (sera synchronisée plus tard)"));
        QCOMPARE(w.f.ui.notices.last().title, t("common_info"));
        QCOMPARE(w.f.ui.notices.last().tone, WriteOutcome::Tone::Warning);
        QCOMPARE(controller.form()->value(MatiereForm::kNom), QString());
        QVERIFY(!controller.form()->isEditing());
        waitLoaded(controller);
        // The twelve subjects plus the one created offline, read while the back end cannot be
        // reached.
        QCOMPARE(controller.model()->rowCount(), 13);
        w.f.goOnline();

        // The answer names the field "nom", and that key is what ties the message to the form's
        // name field below.
        w.f.backend.on("POST", "/matieres",
                       ScriptedAnswer::json(422, Envelope().success(false).message("Le nom est déjà pris.")
                                                     .errors({{"nom", QJsonArray{"Le nom est déjà pris."}}})));
        QVERIFY(controller.showForm());
        controller.form()->setValue(MatiereForm::kNom, QStringLiteral("Matière 01"));
        QVERIFY(!QCoro::waitFor(controller.submitForm()));
        // The text is the back end's own, shown unchanged on the field rather than replaced by a
        // general message.
        QCOMPARE(controller.form()->errorText(MatiereForm::kNom), QStringLiteral("Le nom est déjà pris."));
        QCOMPARE(w.f.ui.notices.last().tone, WriteOutcome::Tone::Error);
        QVERIFY(!controller.form()->isSubmitting());

        // "{}" stands for any id in the path. The answer carries id 4 to match the subject edited
        // below.
        w.f.backend.on("PUT", "/matieres/{}",
                       ScriptedAnswer::json(200, Envelope().success(true).data(QJsonObject{
                                                     {"id", 4}, {"nom", "Mathématiques"},
                                                     {"instance_id", testsupport::FeatureFixture::kInstance}})));
        // Index 3 is Matière 04 with id 4. The subject created above sorts after the Matière
        // names, so it does not shift this position.
        QVERIFY(controller.editMatiere(controller.items().at(3)));
        controller.form()->setValue(MatiereForm::kNom, QStringLiteral("Mathématiques"));
        QVERIFY(QCoro::waitFor(controller.submitForm()));
        QCOMPARE(w.f.ui.notices.last().tone, WriteOutcome::Tone::Success);
        // The request holds just the changed name, not the whole subject. The outer brackets keep
        // the macro from splitting the value at its commas.
        QCOMPARE(w.f.backend.requestsTo("PUT", "/matieres/4").first().json().toObject(),
                 (QJsonObject{{"nom", "Mathématiques"}}));
    }

    // The deletion asks first; a refusal is told in red and the subject
    // stays listed.
    void deletionAsksFirst()
    {
        MatieresWorld w;
        MatiereApiController controller(*w.service);
        controller.setUiPort(&w.f.ui);
        enter(controller);
        // A copy, because the list is read again after the deletion and a reference into it could
        // dangle.
        const Matiere first = controller.items().first();
        w.f.ui.confirmAnswer = false;
        QVERIFY(!QCoro::waitFor(controller.deleteMatiere(first)));
        // Comparing the whole list shows that the question was asked exactly once, before anything
        // was sent.
        QCOMPARE(w.f.ui.confirmations, QStringList{t("matiere_api_delete_title")});
        QCOMPARE(w.f.backend.count("DELETE", "/matieres/1"), 0);

        w.f.ui.confirmAnswer = true;
        // Same subject, now with the answer yes: the call returns true and the list falls from 12
        // to 11.
        QVERIFY(QCoro::waitFor(controller.deleteMatiere(first)));
        waitLoaded(controller);
        QCOMPARE(controller.model()->rowCount(), 11);
        QCOMPARE(w.f.ui.notices.last().tone, WriteOutcome::Tone::Success);

        // From here each deletion is refused by the back end, although the user agrees to it.
        w.f.backend.on("DELETE", "/matieres/{}", ScriptedAnswer::json(409, Envelope().success(false).message("Utilisée")));
        const Matiere second = controller.items().first();
        QVERIFY(!QCoro::waitFor(controller.deleteMatiere(second)));
        QCOMPARE(w.f.ui.notices.last().message, QStringLiteral("Utilisée"));
        waitLoaded(controller);
        QCOMPARE(controller.model()->rowCount(), 11);
        // The count alone could hide a swap, so the refused subject is also checked to be first in
        // the list still.
        QCOMPARE(controller.items().first().nom, second.nom);
    }

    // A load the back end refuses is told in red when no subject is shown;
    // subjects already shown stay, without a second notice.
    void refusedLoadIsToldWhenNothingShows()
    {
        MatieresWorld w;
        MatiereApiController controller(*w.service);
        controller.setUiPort(&w.f.ui);
        enter(controller);
        QCOMPARE(controller.model()->rowCount(), 12);
        // Set after a good first load, so this controller already has twelve subjects to keep when
        // the refusal arrives.
        w.f.backend.on("GET", "/matieres",
                       ScriptedAnswer::json(400, Envelope().success(false).message("Paramètres invalides")));
        controller.refresh();
        waitLoaded(controller);
        // The state becomes Error while the rows stay: a failed reload does not empty the list.
        QCOMPARE(int(controller.state()), int(ListState::Error));
        QCOMPARE(controller.model()->rowCount(), 12);
        QVERIFY(w.f.ui.notices.isEmpty());

        // A second controller over the same service has no rows of its own yet, so the same
        // refusal must now be told.
        MatiereApiController fresh(*w.service);
        fresh.setUiPort(&w.f.ui);
        enter(fresh);
        QCOMPARE(int(fresh.state()), int(ListState::Error));
        QCOMPARE(fresh.errorMessage(), QStringLiteral("Paramètres invalides"));
        // Exactly one: the first controller added none, and the new one tells its refusal once.
        QCOMPARE(int(w.f.ui.notices.size()), 1);
        QCOMPARE(w.f.ui.notices.last().message, QStringLiteral("Paramètres invalides"));
        QCOMPARE(w.f.ui.notices.last().tone, WriteOutcome::Tone::Error);
    }

    // What a line or a tile shows of a subject.
    void initialAndMetaLine_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<int>("coefficient");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("meta");
        // A coefficient of 0 in this table means none is set, so the meta line begins with the
        // date. The initial skips leading spaces and is put in upper case.
        QTest::newRow("spaces, lower case") << "  histoire" << 0 << "H" << "Ajoutée le 05/03/2025";
        QTest::newRow("accent, coefficient") << "éducation civique" << 3 << "É" << "Coef. 3 · Ajoutée le 05/03/2025";
        // A name of blanks has no first letter, so a question mark takes its place; the meta line
        // does not depend on the name.
        QTest::newRow("blank") << "   " << 1 << "?" << "Coef. 1 · Ajoutée le 05/03/2025";
    }
    void initialAndMetaLine()
    {
        QFETCH(QString, nom);
        QFETCH(int, coefficient);
        QFETCH(QString, initial);
        QFETCH(QString, meta);
        Matiere matiere;
        matiere.nom = nom;
        // Leaves the field unset for 0 instead of storing a zero, so the line without a
        // coefficient can be tested.
        if (coefficient > 0)
            matiere.coefficient = coefficient;
        // The time of day is given but must not appear: the meta line shows the day, month and
        // year, in that order.
        matiere.createdAt = PreciseDateTime(QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
        QCOMPARE(MatiereApiController::initialOf(nom), initial);
        QCOMPARE(MatiereApiController::metaLineOf(matiere), meta);
    }
};

TAVELO_TEST(MatiereApiControllerTest)
#include "matiere_api_controller_test.moc"
