// The users, teachers, parents and connected-users screens as their routes
// build them, at a phone's, a tablet's and a desktop's width (PNG saved
// when TAVELO_SHOTS_DIR is set); the declaration's routes, keys and menu
// entries; the menu's reload of a list on display; the form dialog closing
// itself only.
#include "tests/shell/users/users_screen_env.h"
#include "tests/support/render_at_widths.h"
#include "tests/support/test_registry.h"

#include "app/core/navigation/router.h"
#include "app/modules/users/bindings/connected_users_binding.h"
#include "app/modules/users/bindings/users_binding.h"
#include "app/modules/users/controllers/connected_users_controller.h"
#include "app/modules/users/controllers/parent_children_source.h"
#include "app/modules/users/controllers/user_form.h"
#include "app/modules/users/users_feature.h"
#include "app/modules/users/views/connected_user_sheet.h"
#include "app/modules/users/views/connected_users_view.h"
#include "app/modules/users/views/parent_children_dialog.h"
#include "app/modules/users/views/user_details_dialog.h"
#include "app/modules/users/views/user_form_dialog.h"
#include "app/modules/users/views/users_filter_sheet.h"
#include "app/modules/users/views/users_view.h"
#include "app/modules/users/widgets/assignment_panel.h"
#include "app/modules/users/widgets/connected_user_row.h"
#include "app/modules/users/widgets/user_photo_loader.h"
#include "app/modules/users/widgets/users_list_view.h"
#include "app/shell/layouts/screen_refresh_hooks.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"
#include "app/widgets/debounced_search_field.h"
#include "app/widgets/kpi_tile.h"
#include "app/widgets/pagination_footer.h"
#include "app/widgets/window_overlay.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

using namespace app;
using usersui::UsersScreenEnv;


namespace {

// The right edge of `child` in `window`'s coordinates.
int rightEdgeIn(const QWidget *child, const QWidget *window)
{
    // The point one past the child's last pixel column, so a child at x = 10 that is 380 wide
    // gives 390 and a child flush with the window's edge gives exactly the window's width. That is
    // why the tests compare with `<=`. `mapTo` needs `window` to be an ancestor of `child`.
    return child->mapTo(window, QPoint(child->width(), 0)).x();
}

// A bare top-level window that a test fills with one screen and that overlays use as their host.
// Adding a view to `layout` makes `window` its parent, so the views the tests create with `new`
// are deleted along with this struct.
struct ScreenWindow
{
    ScreenWindow()
    {
        window.setObjectName(QStringLiteral("users_test_window"));
        layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        WindowOverlay::setApplicationHost(&window);
    }
    // The body runs before the members are destroyed, so the host is reset while `window` still
    // exists and the static setting never points to a dead widget.
    ~ScreenWindow() { WindowOverlay::setApplicationHost(nullptr); }
    QWidget window;
    QVBoxLayout *layout = nullptr;
};

} // namespace

// Each test drives the real widgets against the scripted back end of `UsersScreenEnv`. Where a
// test has both an environment and a `ScreenWindow`, the environment is declared first: locals are
// destroyed in reverse order, so the window and its views go while the service and the database
// are still there. Keep that order in new tests.
class UsersScreensTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A fixed locale keeps the displayed texts and the expected ones, which are looked up through
    // the same translations, independent of the machine's language.
    void initTestCase() { CurrentLocale::instance().setLocale(AppLocale::frFR()); }
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }
    // Qt Test calls this after each test and each data row. The environment's destructor has
    // already emptied the registry by then, so this matters for a test that registers something
    // without an environment.
    void cleanup() { ServiceRegistry::instance().clear(); }

    // Each list's screen at the three widths: cards and the slim bar on a
    // phone, the header panel and the table from a tablet's width on, the
    // figures of its mode, nothing past the right edge.
    void listScreensAtThreeWidths_data()
    {
        // The column names and types must match the `QFETCH` lines of the test, and each row
        // streams its values in this order. `figures` is the number of KPI tiles the mode should
        // show.
        QTest::addColumn<UsersMode>("mode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("figures");
        QTest::newRow("/utilisateurs") << UsersMode::Users << "users_list" << 4;
        QTest::newRow("/enseignants") << UsersMode::Enseignants << "users_enseignants" << 1;
        QTest::newRow("/parents") << UsersMode::Parents << "users_parents" << 4;
    }
    void listScreensAtThreeWidths()
    {
        QFETCH(UsersMode, mode);
        QFETCH(QString, name);
        QFETCH(int, figures);
        // One environment, so one back end and one database, serves all the widths of a row; only
        // the window, the view and the controller are new each time. 45 accounts are more than one
        // page of 30.
        UsersScreenEnv e(UsersScreenEnv::allRights(), 45);
        for (int width : testsupport::screenWidths()) {
            ScreenWindow w;
            // The view is given only its mode, not a controller, so the binding has to run first;
            // the check on `c` below catches a view that found none.
            UsersBinding(mode).dependencies();
            auto *view = new UsersView(mode);
            w.layout->addWidget(view);
            UsersApiController *c = view->controller();
            QVERIFY(c);
            // The assertion macros return from the enclosing function, which here is the lambda.
            // After a failed check the loop therefore still reaches the clean-up at its end and
            // goes on with the next width, while Qt Test keeps the failure on record.
            testsupport::renderAtWidth(&w.window, QStringLiteral("%1").arg(name), width, 844, [&](int shown) {
                UsersScreenEnv::waitIdle(*c);
                QTRY_COMPARE(view->bodyShown(), QStringLiteral("list"));
                QCoreApplication::processEvents();
                // The limit itself belongs to the larger layout: 599 gives cards and the slim bar,
                // 600 gives the table and the header panel.
                const bool phone = shown < 600;
                QCOMPARE(view->list()->showsTable(), !phone);
                QCOMPARE(view->headerPanel()->isVisible(), !phone);
                QCOMPARE(view->collapsedBar()->isVisible(), phone);
                QCOMPARE(view->kpiTiles().size(), figures);
                QCOMPARE(view->titleLabel()->text(), AppTranslations::tr(mode == UsersMode::Enseignants
                                                                             ? QStringLiteral("enseignants_title")
                                                                             : mode == UsersMode::Parents
                                                                                   ? QStringLiteral("parents_title")
                                                                                   : QStringLiteral("users_title")));
                // Checked before the comparison below, which an empty model and an empty filtered
                // list would also pass as 0 == 0.
                QVERIFY(c->model()->rowCount() > 0);
                QCOMPARE(c->model()->rowCount(), c->filteredUsers().size());
                if (phone) {
                    QCOMPARE(view->list()->cardColumns(), 1);
                    QVERIFY(view->countLabel()->text().contains(QString::number(c->filteredUsers().size())));
                } else {
                    QVERIFY(view->footer()->isVisible());
                    QVERIFY(view->list()->tableHeader()->isVisible());
                    // The table has two forms: from 600 to 999 the narrower one, from 1000 on the
                    // wide one.
                    QCOMPARE(view->list()->wideTable(), shown >= 1000);
                }
                // The casts give both widgets the one pointer type that a braced list in a
                // range-for needs.
                for (const QWidget *part : {static_cast<const QWidget *>(view->list()),
                                            static_cast<const QWidget *>(view->searchField())})
                    QVERIFY2(rightEdgeIn(part, &w.window) <= shown,
                             qPrintable(QStringLiteral("%1 at %2: %3").arg(part->objectName()).arg(shown).arg(w.window.width())));
                // The panel is hidden on a phone, and layouts skip hidden widgets, so its geometry
                // there would say nothing about the screen.
                if (view->headerPanel()->isVisible())
                    QVERIFY(rightEdgeIn(view->headerPanel(), &w.window) <= shown);
            });
            // Takes out the controller registered under this mode's tag, so that the next width's
            // binding does not start with the one just used. The window `w` goes out of scope only
            // after this, so the view is still there when its controller is removed.
            ServiceRegistry::instance().remove<UsersApiController>(UsersApiController::tagOf(mode));
        }
    }

    // Cards: as many columns as 300-400 px cards hold in the width.
    void cardsTakeTheirColumnsFromTheWidth()
    {
        // 1280 px divided by 400 is 3.2 and by 300 about 4.3, so three or four columns are
        // expected. Twelve accounts fill the first row in both cases; with fewer cards than
        // columns the count of the first row would fall short.
        UsersScreenEnv e(UsersScreenEnv::allRights(), 12);
        ScreenWindow w;
        UsersBinding(UsersMode::Users).dependencies();
        auto *view = new UsersView(UsersMode::Users);
        w.layout->addWidget(view);
        testsupport::renderAtWidth(&w.window, QStringLiteral("users_cards_wide"), 1280, 844, [&](int) {
            // At this width the screen would show the table, so the cards have to be asked for.
            view->controller()->setTableView(false);
            UsersScreenEnv::waitIdle(*view->controller());
            // Under load the cards page can take its width a few events later.
            QTRY_VERIFY(view->list()->cardColumns() >= 3);
            const int columns = view->list()->cardColumns();
            // The first row of the grid holds that many cards.
            QListView *cards = view->list()->cardsView();
            // The view lays its items out a few events later.
            const auto inFirstRow = [cards]() {
                // Cards of one grid row share their top edge, so the cards level with card 0 are
                // counted. With 12 cards in 4 columns, rows 0 to 3 of the model match, row 4
                // starts lower, and the result is 4.
                const int top = cards->visualRect(cards->model()->index(0, 0)).top();
                int count = 0;
                for (int row = 0; row < cards->model()->rowCount(); ++row)
                    count += cards->visualRect(cards->model()->index(row, 0)).top() == top ? 1 : 0;
                return count;
            };
            // `columns` was read once above, while `inFirstRow` is evaluated afresh at each try
            // until the two agree.
            QTRY_COMPARE(inFirstRow(), columns);
            // The grid fills from the left, so model row `columns - 1` is the last card of the
            // first line, the one that would be cut off if the cards were too wide.
            QVERIFY(cards->visualRect(cards->model()->index(columns - 1, 0)).right() <= cards->viewport()->width());
        });
    }

    // The connected users at the three widths, and a user's sessions.
    void connectedUsersAtThreeWidths()
    {
        UsersScreenEnv e(UsersScreenEnv::allRights(), 4);
        const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
        // Five minutes before `now`, so the two users differ clearly in their last activity. Both
        // times are fixed before the loop and their order holds however long the widths take.
        const QString earlier = QDateTime::currentDateTimeUtc().addSecs(-300).toString(Qt::ISODate);
        const QJsonArray users{
            QJsonObject{{"prenom", "Mariama"}, {"nom", "Diallo"}, {"role", "Admin"}, {"email", "m.diallo@horizon.gn"},
                        {"last_seen_at", now}, {"photo", "assets/images/placeholder.jpg"},
                        {"sessions", QJsonArray{QJsonObject{{"platform", "windows"}, {"last_seen_at", now}},
                                                QJsonObject{{"platform", ""}, {"user_agent", "Mozilla/5.0 (Linux; Android 13)"},
                                                            {"last_seen_at", earlier}},
                                                QJsonObject{{"platform", "web"}, {"last_seen_at", earlier}},
                                                QJsonObject{{"platform", "ios"}, {"last_seen_at", earlier}}}}},
            QJsonObject{{"prenom", "Sékou"}, {"nom", "Camara"}, {"role", "Enseignant"}, {"last_seen_at", earlier},
                        {"sessions", QJsonArray{QJsonObject{{"platform", "android"}, {"last_seen_at", earlier}}}}}};
        // Scripted before the loop, so the answer is in place before the first screen exists. It
        // carries the rows alone, without a total.
        e.f.backend.on(QStringLiteral("GET"), QStringLiteral("/users/connected"),
                       testsupport::ScriptedAnswer::json(200, QJsonObject{{"success", true}, {"data", users}}));
        for (int width : testsupport::screenWidths()) {
            ScreenWindow w;
            ConnectedUsersBinding().dependencies();
            auto *view = new ConnectedUsersView();
            w.layout->addWidget(view);
            testsupport::renderAtWidth(&w.window, QStringLiteral("users_connected"), width, 844, [&](int shown) {
                // The test asks for no load itself: the binding and the view have to bring the
                // screen to its list on their own.
                QTRY_COMPARE(view->shown(), QStringLiteral("list"));
                QCoreApplication::processEvents();
                QCOMPARE(view->rows().size(), 2);
                // Latest activity first; the count falls back on the rows.
                QCOMPARE(view->rows().first()->nameLabel()->text(), QStringLiteral("Mariama Diallo"));
                // The first user has four sessions, one of them with an empty platform and only a
                // browser string. The row is expected to show three icons, whereas the sheet
                // opened further down gives each of the four sessions its own tile.
                QCOMPARE(view->rows().first()->platformIcons(), 3);
                QVERIFY(view->rows().first()->photoUrl().isEmpty());
                QCOMPARE(view->countLabel()->text(), AppTranslations::trParams(QStringLiteral("users_connected_count"),
                                                                               {{QStringLiteral("count"), "2"}}));
                QVERIFY(!view->schoolChoice()->isVisible());
                for (const ConnectedUserRow *row : view->rows())
                    QVERIFY(rightEdgeIn(row, &w.window) <= shown);
            });
            ServiceRegistry::instance().remove<ConnectedUsersController>();
        }
        // The windows of the loop reset the overlay host when they were destroyed; this one's
        // constructor sets it again before the sheet opens.
        ScreenWindow w;
        w.window.resize(390, 844);
        w.window.show();
        // The sheet takes the user as a plain map, so the scripted JSON is passed straight in,
        // without a controller or a request.
        ConnectedUserSheet *sheet = ConnectedUserSheet::open(users.first().toObject().toVariantMap(), &w.window);
        QVERIFY(sheet);
        QCoreApplication::processEvents();
        QCOMPARE(sheet->sessionTiles(), 4);
        testsupport::saveShot(&w.window, QStringLiteral("users_connected_sheet_390"));
        sheet->overlay()->closeWith();
    }

    // The teacher form: fields, the fixed role, the classes from the local
    // table and the groups waiting for a class; it closes itself, and only
    // itself, when the form is cancelled.
    void teacherFormAtThreeWidths()
    {
        UsersScreenEnv e(UsersScreenEnv::allRights(), 6);
        SqliteConnection *db = QCoro::waitFor(e.f.database->database());
        // Written straight into the local table, under the fixture's school and marked as synced.
        // Classes 1 and 3 get a cycle padded with spaces and classes 2 and 4 a null one; the four
        // tiles expected below show that neither kind drops a class.
        for (int i = 1; i <= 4; ++i)
            db->execute(QStringLiteral("INSERT INTO classes (id, nom, cycle, instance_id, is_deleted, created_at, updated_at, "
                                       "sync_status) VALUES (?, ?, ?, ?, 0, '2024-09-01', '2024-09-01', 'synced')"),
                        {i, QStringLiteral("%1ème année").arg(i), i % 2 ? QStringLiteral(" Primaire ") : QString(),
                         QString::number(testsupport::FeatureFixture::kInstance)});
        for (int width : testsupport::screenWidths()) {
            ScreenWindow w;
            UsersBinding(UsersMode::Enseignants).dependencies();
            UsersApiController *c = UsersApiController::registered(UsersMode::Enseignants);
            // The binding made this controller, not `UsersScreenEnv::controller`, so the fixture's
            // UI port has to be set by hand.
            c->setUiPort(&e.f.ui);
            // The roles are loaded before the form opens because the teacher form fixes its role
            // itself: the check below expects id 2, the scripted "Enseignant".
            QCoro::waitFor(c->loadRoles(true));
            w.window.resize(width, 844);
            w.window.show();
            QVERIFY(c->addUser());
            UserFormDialog::open(*c, false, &w.window);
            QTRY_VERIFY(WindowOverlay::topDialog());
            auto *dialog = w.window.findChild<UserFormDialog *>();
            QVERIFY(dialog);
            // The classes are read from the database after the dialog opens, hence the retry.
            QTRY_COMPARE(dialog->classesPanel()->tiles().size(), 4);
            QVERIFY(dialog->fixedRoleRow());
            QVERIFY(!dialog->roleChoice());
            QCOMPARE(c->form()->roleId(), qint64(2));
            QVERIFY(!dialog->groupesPanel()->accepting());
            QCOMPARE(dialog->groupesPanel()->subtitleLabel()->text(), t("users_groupes_need_classe"));
            QCOMPARE(dialog->groupesPanel()->emptyLabel()->isVisible(), true);
            // The second tile is class 2, since the classes were numbered from 1 and are shown in
            // that order. Choosing it is what makes the groups panel start accepting.
            dialog->classesPanel()->tiles().at(1)->click();
            QCOMPARE(c->form()->selectedClasseIds(), QList<qint64>{2});
            QVERIFY(dialog->groupesPanel()->accepting());
            QVERIFY(dialog->classesPanel()->countBadge()->isVisible());
            QCoreApplication::processEvents();
            testsupport::saveShot(&w.window, QStringLiteral("users_teacher_form_%1").arg(width));
            QVERIFY(rightEdgeIn(dialog, &w.window) <= width);

            // An empty e-mail stops the save on the field.
            dialog->submit();
            QCOMPARE(dialog->errorLabel(UserForm::kEmail)->text(), t("validation_required"));
            QVERIFY(WindowOverlay::topDialog());

            // Cancel closes this dialog and empties the form; nothing else.
            dialog->cancelButton()->click();
            QTRY_VERIFY(!WindowOverlay::topDialog());
            QVERIFY(!c->form()->isOpen());
            QVERIFY(c->form()->selectedClasseIds().isEmpty());
            // The dialog lives inside this window, so a close that reached too far would take the
            // window with it.
            QVERIFY(w.window.isVisible());
            ServiceRegistry::instance().remove<UsersApiController>(UsersApiController::tagOf(UsersMode::Enseignants));
        }
    }

    // The filter sheet writes each choice at once; "apply" asks again and
    // closes, "reset" stays open.
    void filterSheetChoices()
    {
        UsersScreenEnv e(UsersScreenEnv::allRights(), 10);
        ScreenWindow w;
        w.window.resize(390, 844);
        w.window.show();
        // This controller belongs to the test and is not in the registry, so nothing has to be
        // removed at the end. It is destroyed before `w`, being declared later; the sheet opened
        // on it is closed by "apply" before that.
        auto c = e.controller(UsersMode::Users);
        QCoro::waitFor(c->loadRoles(true));
        c->loadUsers(false);
        UsersScreenEnv::waitIdle(*c);
        // The roles are loaded by now, so the sheet can tell that this name matches none of them.
        c->setRoleFilter(QStringLiteral("Nobody here"));
        UsersFilterSheet *sheet = UsersFilterSheet::open(*c, &w.window);
        QVERIFY(sheet);
        // A role no loaded role names is dropped when the sheet shows it.
        QCOMPARE(c->roleFilter(), QString());
        // The five roles scripted by the environment and one further entry.
        QCOMPARE(sheet->roleChoice()->count(), 6);
        QVERIFY(!sheet->schoolField());
        // The last chip and the "deleted" option are two controls for the same choice: the chip
        // ticks the option, and unticking the option clears the status filter along with
        // `showDeleted`.
        sheet->statusChips().last()->click();
        QCOMPARE(c->statusFilter(), QStringLiteral("Supprimer"));
        QVERIFY(sheet->deletedOption()->isChecked());
        sheet->deletedOption()->click();
        QCOMPARE(c->statusFilter(), QString());
        QVERIFY(!c->showDeleted());
        sheet->statusChips().at(2)->click();
        // Only the status counts: the unknown role was dropped when the sheet opened.
        QCOMPARE(c->criteriaFiltersCount(), 1);
        for (const User &user : c->filteredUsers())
            QVERIFY(!user.statusCompte);
        testsupport::saveShot(&w.window, QStringLiteral("users_filter_sheet_390"));
        // From here on the recorded requests come from the sheet's buttons and chips, not from the
        // first load.
        e.f.backend.clearRequests();
        sheet->resetButton()->click();
        QCOMPARE(c->statusFilter(), QString());
        QVERIFY(!sheet->overlay()->isClosed());
        // The spy has to exist before the click. Its count is compared straight after, without
        // waiting, so the sheet must close within the click itself.
        QSignalSpy closed(sheet->overlay(), &WindowOverlay::closed);
        sheet->statusChips().at(1)->click();
        sheet->applyButton()->click();
        QCOMPARE(closed.size(), 1);
        UsersScreenEnv::waitIdle(*c);
        const auto reads = e.f.backend.requestsTo(QStringLiteral("GET"), QStringLiteral("/users"));
        QVERIFY(!reads.isEmpty());
        // The last read is the one examined, as the reset or the chip may have caused reads of
        // their own before "apply".
        QCOMPARE(reads.last().query.queryItemValue(QStringLiteral("status_filter")), QStringLiteral("Valide"));
    }

    // The details of a deleted user: red, "Supprimé", no identity card; the
    // information block left out when there is nothing in it.
    void detailsOfADeletedUser()
    {
        UsersScreenEnv e(UsersScreenEnv::allRights(), 4);
        ScreenWindow w;
        w.window.resize(800, 844);
        w.window.show();
        auto c = e.controller(UsersMode::Users);
        // Built by hand and unknown to the back end, whose accounts start at 501. The fields left
        // unset are what empties the information block, so only the contact and account sections
        // are expected.
        User user;
        user.id = 77;
        user.code = QStringLiteral("USR-77");
        user.nom = QStringLiteral("Sow");
        user.prenom = QStringLiteral("Hawa");
        user.email = QStringLiteral("hawa.sow@horizon.gn");
        user.telephone = QStringLiteral("622007777");
        user.genre = QStringLiteral("Feminin");
        user.roleLabel = QStringLiteral("Comptable");
        user.isDeleted = true;
        user.photo = QStringLiteral("assets/images/placeholder.jpg");
        // Stays empty until the dialog hands the user back. The callback holds a reference to it,
        // so it has to live until the edit button has done its work.
        std::optional<User> edited;
        UserDetailsDialog::open(*c, user, [&edited](const User &u) { edited = u; }, &w.window);
        QTRY_VERIFY(w.window.findChild<UserDetailsDialog *>());
        auto *dialog = w.window.findChild<UserDetailsDialog *>();
        QCOMPARE(dialog->statusBadge()->text(), t("users_status_deleted"));
        QVERIFY(!dialog->cardButton());
        QCOMPARE(dialog->sectionTitles(), (QStringList{t("users_details_contact"), t("users_details_account")}));
        QCOMPARE(dialog->rowValue(t("common_gender")), t("users_gender_female"));
        QCOMPARE(dialog->rowValue(t("users_role_label")), QStringLiteral("Comptable"));
        testsupport::saveShot(&w.window, QStringLiteral("users_details_800"));
        // "Modifier" opens the form once the dialog is gone.
        QVERIFY(dialog->editButton());
        dialog->editButton()->click();
        QTRY_VERIFY(edited.has_value());
        // Checked without a retry as soon as `edited` is set: the callback may run only after the
        // dialog has left the overlay. `dialog` must not be used from here on.
        QVERIFY(!WindowOverlay::topDialog());
        QCOMPARE(edited->id, user.id);
    }

    // Without a source of children the dialog says so at once; with one it
    // lists them, a child without names by its number, then "-".
    void parentChildren()
    {
        UsersScreenEnv e(UsersScreenEnv::allRights(), 4);
        ScreenWindow w;
        w.window.resize(390, 844);
        w.window.show();
        ParentChildrenDialog::open(QStringLiteral("Fanta Camara"), 42, &w.window);
        QTRY_VERIFY(w.window.findChild<ParentChildrenDialog *>());
        auto *dialog = w.window.findChild<ParentChildrenDialog *>();
        QCOMPARE(dialog->shown(), QStringLiteral("error"));
        QCOMPARE(dialog->messageLabel()->text(), t("parents_load_children_error"));
        WindowOverlay::topDialog()->closeWith();
        // Waits until the first dialog is really gone; otherwise the search after the second
        // opening could find the old one.
        QTRY_VERIFY(!w.window.findChild<ParentChildrenDialog *>());

        // Answers at once with three children: one with names, one with only a number and one with
        // nothing at all, which still gets a row. `asked` records the parent's id so the test can
        // check that the dialog passed on 42.
        struct Source : ParentChildrenSource {
            qint64 asked = 0;
            QCoro::Task<Children> childrenOf(qint64 parentId) override
            {
                asked = parentId;
                Children out;
                out.success = true;
                Eleve named;
                named.nom = QStringLiteral("Camara");
                named.prenom = QStringLiteral("Ibrahima");
                Eleve numbered;
                numbered.matricule = QStringLiteral("MAT-0007");
                out.eleves = {named, numbered, Eleve{}};
                co_return out;
            }
        };
        // The registry owns the source and hands back a pointer to the base type. The cast further
        // down is valid because the object put in here is a `Source`.
        auto *source = ServiceRegistry::instance().put<ParentChildrenSource>(std::make_unique<Source>());
        ParentChildrenDialog::open(QStringLiteral("Fanta Camara"), 42, &w.window);
        QTRY_VERIFY(w.window.findChild<ParentChildrenDialog *>());
        QPointer<ParentChildrenDialog> listed = w.window.findChild<ParentChildrenDialog *>();
        QTRY_COMPARE(listed->shown(), QStringLiteral("list"));
        dialog = listed.data();
        QCOMPARE(static_cast<Source *>(source)->asked, qint64(42));
        QCOMPARE(dialog->childRows().size(), 3);
        QCOMPARE(ParentChildrenDialog::titleOf(Eleve{}), QStringLiteral("-"));
        QVERIFY(dialog->childRows().at(1)->text().contains(QStringLiteral("MAT-0007")));
        QCOMPARE(ParentChildrenDialog::initialOf(Eleve{}), QStringLiteral("?"));
        WindowOverlay::topDialog()->closeWith();
    }

    // Photo paths become addresses under the back end's origin; an address
    // the program may not follow, or the placeholder, shows the initial.
    void photoAddresses()
    {
        UsersScreenEnv e(UsersScreenEnv::allRights(), 2);
        // Dropping the path of the API's base URL leaves the scheme, host and port, the part that
        // photo addresses share. In the first case below the leading "public" gives way to
        // "/storage" under that origin.
        const QString origin = QUrl(e.f.backend.apiBaseUrl()).adjusted(QUrl::RemovePath).toString();
        QCOMPARE(UserPhotoLoader::addressOf(QStringLiteral("public/photos/a.jpg")), origin + QStringLiteral("/storage/photos/a.jpg"));
        QCOMPARE(UserPhotoLoader::addressOf(QStringLiteral("assets/images/placeholder.jpg")), QString());
        QCOMPARE(UserPhotoLoader::addressOf(QStringLiteral("http://tracker.example/p.jpg")), QString());
        // An invalid variant, as from a user without a photo, also gives an empty address.
        QCOMPARE(UserPhotoLoader::addressOf(QVariant()), QString());
    }

    // The declaration: each route behind its key, its menu entry gated by
    // the same key; the binding's hook reloads the list on display.
    void routesKeysMenuAndReload()
    {
        // The declaration is plain data and is checked before any environment exists. A route
        // missing from `keys` yields an empty string, so a misspelt name fails the comparison
        // instead of passing unnoticed.
        const FeatureModule feature = usersFeature();
        QHash<QString, QString> keys;
        for (const RouteDefinition &route : feature.routes)
            keys.insert(route.name, route.access.key);
        QCOMPARE(keys.value(QStringLiteral("/utilisateurs")), QStringLiteral("afficher_utilisateur"));
        QCOMPARE(keys.value(QStringLiteral("/enseignants")), QStringLiteral("afficher_enseignant"));
        QCOMPARE(keys.value(QStringLiteral("/parents")), QStringLiteral("afficher_utilisateur"));
        QCOMPARE(keys.value(QStringLiteral("/utilisateurs/connectes")), QStringLiteral("afficher_utilisateur"));
        QCOMPARE(feature.menuEntries.size(), 4);
        // The entry's first key in its first group is compared with the key of the route it opens,
        // so a menu entry and its screen cannot drift apart.
        for (const MenuEntryDecl &entry : feature.menuEntries)
            QCOMPARE(entry.keys.first().first(), keys.value(entry.route));

        UsersScreenEnv e(UsersScreenEnv::allRights(), 6);
        // The list test also runs the parents binding and may have left its hook behind. Removing
        // it first makes the check below prove that this binding registered one.
        ScreenRefreshHooks::remove(QStringLiteral("/parents"));
        UsersBinding(UsersMode::Parents).dependencies();
        QVERIFY(ScreenRefreshHooks::has(QStringLiteral("/parents")));
        e.f.backend.clearRequests();
        // No view is built in this test: the hook has to work through the registered controller
        // alone.
        QVERIFY(ScreenRefreshHooks::refresh(QStringLiteral("/parents")));
        UsersApiController *c = UsersApiController::registered(UsersMode::Parents);
        QVERIFY(c);
        UsersScreenEnv::waitIdle(*c);
        // The roles are read beside the list: on a loaded machine their
        // request may leave after the list settled.
        QTRY_VERIFY(e.f.backend.count(QStringLiteral("GET"), QStringLiteral("/users/roles")) >= 1);
        QTRY_VERIFY(e.f.backend.count(QStringLiteral("GET"), QStringLiteral("/users")) >= 1);
        ServiceRegistry::instance().remove<UsersApiController>(UsersApiController::tagOf(UsersMode::Parents));
        // With the controller gone from the registry there is nothing to reload, and the refresh
        // has to report that with false.
        QVERIFY(!ScreenRefreshHooks::refresh(QStringLiteral("/parents")));
    }
};

// The `.moc` include that follows is needed because this class has `Q_OBJECT` inside a source
// file, so its meta-object code must be compiled in this same unit.
TAVELO_TEST(UsersScreensTest)
#include "users_screens_test.moc"
