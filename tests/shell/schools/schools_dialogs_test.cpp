// The establishments screen's dialogs and sheets: the association sheet
// shows the answer of the last search asked (never an older, slower one),
// and the blocking wait of a deletion is gone before its notice shows.
#include "tests/shell/schools/schools_fixture.h"
#include "tests/support/test_registry.h"

#include "app/modules/schools/controllers/school_form.h"
#include "app/modules/schools/views/school_details_sheet.h"
#include "app/modules/schools/views/school_form_dialog.h"
#include "app/modules/schools/views/schools_view.h"
#include "app/widgets/action_sheet.h"
#include "app/widgets/app_form_dialog.h"
#include "app/modules/schools/views/widgets/associate_users_sheet.h"
#include "app/services/users/user_api_service.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"
#include "app/widgets/window_overlay.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace app;
using schoolstest::SchoolsScreen;
using schoolstest::serverSchool;

namespace {

// All accounts share the family name and establishment 12, so the first name and the role are what
// tell them apart. The id is padded to four digits in the phone number: id 3 gives 622000003.
QJsonObject serverUser(qint64 id, const QString &prenom, const QString &role)
{
    return QJsonObject{{"id", id},
                       {"nom", "Camara"},
                       {"prenom", prenom},
                       {"email", QStringLiteral("user%1@ecole.gn").arg(id)},
                       {"telephone", QStringLiteral("62200%1").arg(id, 4, 10, QLatin1Char('0'))},
                       {"role", QJsonObject{{"nom", role}}},
                       {"instance_id", 12},
                       {"instance_name", "Groupe Scolaire Horizon"},
                       {"is_valide", true},
                       {"status_compte", true}};
}

// Keeps the order, so the comparisons below also check the order in which the sheet lists people.
QStringList firstNames(const QList<User> &users)
{
    QStringList out;
    for (const User &u : users)
        out << u.prenom;
    return out;
}

// A port that also notes whether a dialog was still open at each notice.
class OverlayNoticePort : public testsupport::FakeUiPort {
public:
    // One entry for each notice, at the same index as in notices.
    QList<bool> dialogOpenAtNotice;
    // The state of the overlay is read before the notice is passed on, at the moment the user
    // would see it. Checking after the task has ended would be too late: the wait would be closed
    // by then in either order.
    void notify(const QString &message, const QString &title, WriteOutcome::Tone tone) override
    {
        // There may be no dialog at all, and one that is closed may still exist for a while before
        // it is destroyed. Neither counts as open.
        WindowOverlay *open = WindowOverlay::topDialog();
        dialogOpenAtNotice << (open && !open->isClosed());
        FakeUiPort::notify(message, title, tone);
    }
};

} // namespace

// Most checks on widgets use QTRY macros, because sheets and dialogs open and go away through the
// event loop. Tasks that wait for a click are started with QCoro::connect; waiting for them
// directly would block before the click could be made.
class SchoolsDialogsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations")));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }
    // Here too the registry must be emptied between tests, since the sheet takes its services from
    // it and would otherwise find those of an earlier screen.
    void cleanup() { ServiceRegistry::instance().clear(); }

    // A slow search typed first and a quick one typed after: the quick one
    // is shown and stays shown when the slow answer arrives. Teachers and
    // the platform's own accounts are never offered.
    void associationSheetShowsTheLastSearch()
    {
        SchoolsScreen s({QStringLiteral("afficher_ecole")}, {serverSchool(12, "Groupe Scolaire Horizon")},
                        QStringLiteral("brindel"));
        testsupport::PagedResource &users = s.f.declare(QStringLiteral("/users"), {QStringLiteral("prenom")}, {});
        // Two of the five must never appear: Alpha for the teacher's role and Abdoulaye for the
        // platform's. Both would come up in a search for "A", so the role is what keeps them out.
        users.seed({serverUser(1, "Aminata", "admin"), serverUser(2, "Binta", "fondateur"),
                    serverUser(3, "Alpha", "enseignant"), serverUser(4, "Abdoulaye", "brindel"),
                    serverUser(5, "Boubacar", "admin")});
        // The text is compared whole, so just the search for "A" is held for 700 ms; the first
        // load and the searches for "B" or "Bin" are answered at once.
        users.delay = [](const testsupport::RecordedRequest &r) {
            return r.query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded) == QLatin1String("A") ? 700 : 0;
        };
        auto made = std::make_unique<UserApiService>(s.f.restContext(), s.f.database.get());
        QCoro::waitFor(made->onInit());
        // Has to come before the sheet is built: the sheet is not handed the service and starts
        // its first search by itself.
        ServiceRegistry::instance().put<UserApiService>(std::move(made));

        AssociateUsersSheet sheet({});
        // Shortens the pause after typing, so that the test does not sit through the real one.
        sheet.setSearchDelay(std::chrono::milliseconds(20));
        QTRY_COMPARE(firstNames(sheet.results()), (QStringList{"Aminata", "Binta", "Boubacar"}));
        QVERIFY(!sheet.searching());
        QCOMPARE(sheet.schools().size(), 1);

        bool slowDone = false;
        // Asked first and left running. Its answer would bring Aminata back, so a late overwrite
        // of the results for "B" could not go unnoticed.
        QCoro::connect(sheet.search(QStringLiteral("A")), &sheet, [&slowDone]() { slowDone = true; });
        QCoro::waitFor(sheet.search(QStringLiteral("B")));
        QCOMPARE(firstNames(sheet.results()), (QStringList{"Binta", "Boubacar"}));
        QVERIFY(!sheet.searching());
        // The results are compared again once the slow search has ended; the first comparison
        // alone would pass before that answer could do any harm.
        QTRY_VERIFY_WITH_TIMEOUT(slowDone, 20000);
        QCOMPARE(firstNames(sheet.results()), (QStringList{"Binta", "Boubacar"}));

        // Typing waits for the pause, then searches once.
        s.f.backend.clearRequests();
        // Two keystrokes in a row: "Bin" restarts the pause begun by "Bi". The requests were
        // cleared just before, so a count of one means that "Bi" was not searched.
        sheet.onSearchChanged(QStringLiteral("Bi"));
        sheet.onSearchChanged(QStringLiteral("Bin"));
        QTRY_COMPARE(firstNames(sheet.results()), QStringList{"Binta"});
        QCOMPARE(s.f.backend.count("GET", "/users"), 1);

        sheet.toggle(sheet.results().first());
        QCOMPARE(firstNames(sheet.selection()), QStringList{"Binta"});
        // Changing the role starts a new search and does not keep the typed "Bin", as both admins
        // are listed. Binta is a founder and leaves the results but stays selected: the selection
        // is kept apart from what is on show.
        sheet.setRoleFilter(AssociateUsersSheet::RoleFilter::Admin);
        QTRY_VERIFY(!sheet.searching());
        QCOMPARE(firstNames(sheet.results()), (QStringList{"Aminata", "Boubacar"}));
        QCOMPARE(firstNames(sheet.selection()), QStringList{"Binta"});
    }

    // A deletion: the blocking wait opens, and is closed on every outcome
    // before the notice, for one done and one refused.
    void deletionWaitClosesBeforeTheNotice()
    {
        SchoolsScreen s({QStringLiteral("afficher_ecole"), QStringLiteral("supprimer_ecole")},
                        {serverSchool(12, "Groupe Scolaire Horizon"), serverSchool(21, "Lycée Donka")},
                        QStringLiteral("brindel"));
        OverlayNoticePort port;
        // Replaces the fixture's port, so the notices of this test are found in port and not in
        // s.f.ui.
        s.controller->setUiPort(&port);
        s.start(2);
        QVERIFY(s.controller->canDelete());
        QWidget window;
        window.resize(1280, 900);
        // The view belongs to the window and is destroyed with it, so it is not deleted here.
        SchoolsView *view = new SchoolsView(*s.controller, &window);
        view->resize(window.size());
        window.show();
        // The blocking wait needs a host window to open on. It is taken back at the end of the
        // test, because the window is a local variable.
        WindowOverlay::setApplicationHost(&window);
        School donka;
        for (const School &school : s.controller->schools())
            if (school.id == 21)
                donka = school;
        QCoro::waitFor(view->performDelete(donka));
        QCOMPARE(port.notices.size(), 1);
        QCOMPARE(port.notices.first().tone, WriteOutcome::Tone::Success);
        QCOMPARE(port.dialogOpenAtNotice, QList<bool>{false});
        // Waits, because the list is read again after the notice: two schools less the deleted
        // one.
        QTRY_COMPARE(s.controller->schools().size(), 1);

        // A School without an id cannot be sent, which gives a refusal without having to script an
        // error from the back end.
        School missing;
        missing.nom = QStringLiteral("Sans identifiant");
        QCoro::waitFor(view->performDelete(missing));
        QCOMPARE(port.notices.size(), 2);
        QCOMPARE(port.notices.last().message, AppTranslations::tr(QStringLiteral("schools_delete_error_missing_id")));
        // The second entry is the one for the refusal: the wait must be closed on that path too.
        QCOMPARE(port.dialogOpenAtNotice, (QList<bool>{false, false}));
        WindowOverlay::setApplicationHost(nullptr);
    }

    // From the details sheet, Edit closes the sheet and opens the form on
    // that establishment; without the edit right there is no Edit.
    void detailsEditOpensTheForm()
    {
        SchoolsScreen s({QStringLiteral("afficher_ecole"), QStringLiteral("modifier_ecole")},
                        {serverSchool(12, "Groupe Scolaire Horizon"), serverSchool(21, "Lycée Donka")});
        s.start(2);
        QWidget window;
        window.resize(1280, 900);
        window.show();
        WindowOverlay::setApplicationHost(&window);
        School donka;
        for (const School &school : s.controller->schools())
            if (school.id == 21)
                donka = school;
        // The task goes on while the sheet is open, so it is left running with an empty callback.
        QCoro::connect(SchoolDetailsSheet::open(*s.controller, donka, &window), &window, []() {});
        QTRY_VERIFY(window.findChild<SchoolDetailsSheet *>() != nullptr);
        SchoolDetailsSheet *sheet = window.findChild<SchoolDetailsSheet *>();
        // isHidden looks at the button's own state, set by the edit right, whether or not the
        // sheet around it is already on screen.
        QVERIFY(!sheet->editButton()->isHidden());
        sheet->editButton()->click();
        QTRY_VERIFY(window.findChild<SchoolFormDialog *>() != nullptr);
        // The sheet must be destroyed and not just hidden, as findChild also finds hidden widgets.
        // The sheet pointer above is not to be used after this line.
        QTRY_VERIFY(window.findChild<SchoolDetailsSheet *>() == nullptr);
        SchoolFormDialog *form = window.findChild<SchoolFormDialog *>();
        QVERIFY(form->isEditing());
        QCOMPARE(form->editor(SchoolForm::kNom)->text(), QStringLiteral("Lycée Donka"));
        // The form is closed and its end awaited before the host is taken away and the window
        // destroyed.
        closeAppDialog(form);
        QTRY_VERIFY(window.findChild<SchoolFormDialog *>() == nullptr);
        WindowOverlay::setApplicationHost(nullptr);
    }

    // The status sheet: "refusee" asks for the reason and sends it trimmed
    // behind the blocking wait; the status already in force sends nothing.
    void statusSheetSendsTheChoiceWithTheReason()
    {
        SchoolsScreen s({QStringLiteral("afficher_ecole"), QStringLiteral("modifier_ecole")},
                        {serverSchool(12, "Groupe Scolaire Horizon"), serverSchool(22, "Ecole en attente", "en_attente")});
        // Writes the status received into the stored row, so the list read afterwards shows what
        // was really sent and not a fixed value.
        s.f.backend.on("POST", "/instances/22/statut", [&s](const testsupport::RecordedRequest &r) {
            for (QJsonObject &row : s.resource->rows())
                if (row.value("id").toInteger() == 22)
                    row.insert("statut", r.json().toObject().value("statut"));
            return testsupport::ScriptedAnswer::json(200, testsupport::Envelope().success(true).message("Statut mis à jour"));
        });
        OverlayNoticePort port;
        s.controller->setUiPort(&port);
        s.start(2);
        QWidget window;
        window.resize(1280, 900);
        SchoolsView *view = new SchoolsView(*s.controller, &window);
        view->resize(window.size());
        window.show();
        WindowOverlay::setApplicationHost(&window);
        School pending;
        for (const School &school : s.controller->schools())
            if (school.id == 22)
                pending = school;

        // The status in force: nothing is sent.
        bool done = false;
        QCoro::connect(view->changeStatut(pending), &window, [&done]() { done = true; });
        QTRY_VERIFY(window.findChild<ActionSheet *>() != nullptr);
        // The buttons follow the order of the statuses: index 1 is "en_attente", the one in force,
        // and index 2, used below, is "refusee".
        window.findChild<ActionSheet *>()->actionButtons().at(1)->click();
        QTRY_VERIFY(done);
        QCOMPARE(s.f.backend.count("POST", "/instances/22/statut"), 0);

        // The flag is still true from the first choice. Left so, the wait further down would pass
        // at once.
        done = false;
        QCoro::connect(view->changeStatut(pending), &window, [&done]() { done = true; });
        QTRY_VERIFY(window.findChild<ActionSheet *>() != nullptr);
        window.findChild<ActionSheet *>()->actionButtons().at(2)->click();
        QTRY_VERIFY(window.findChild<QPlainTextEdit *>(QStringLiteral("schools_refuse_motif_text")) != nullptr);
        // The spaces on both sides are there to be removed: the request must carry "Dossier
        // incomplet".
        window.findChild<QPlainTextEdit *>(QStringLiteral("schools_refuse_motif_text"))
            ->setPlainText(QStringLiteral("  Dossier incomplet  "));
        window.findChild<QPushButton *>(QStringLiteral("schools_refuse_motif_confirm"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
        const QList<testsupport::RecordedRequest> sent = s.f.backend.requestsTo("POST", "/instances/22/statut");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().json().toObject().value("statut").toString(), QStringLiteral("refusee"));
        QCOMPARE(sent.first().json().toObject().value("motif_refus").toString(), QStringLiteral("Dossier incomplet"));
        // One notice for the two choices: picking the status already in force is silent as well as
        // unsent.
        QCOMPARE(port.notices.size(), 1);
        QCOMPARE(port.notices.first().tone, WriteOutcome::Tone::Success);
        QCOMPARE(port.dialogOpenAtNotice, QList<bool>{false});
        // Refused schools are sorted last, so school 22 moves from the first place to the last
        // once the list is read again. Until then last() is school 12, hence the wait.
        QTRY_VERIFY(s.controller->schools().last().statut == std::optional<QString>(QStringLiteral("refusee")));
        WindowOverlay::setApplicationHost(nullptr);
    }
};

TAVELO_TEST(SchoolsDialogsTest)

#include "schools_dialogs_test.moc"
