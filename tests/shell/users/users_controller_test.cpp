// The users lists' controller against the fake back end's school and a real
// database file: one load at a time with one replay, stale answers never
// shown, appended cards reloaded without doubles, a refused deletion put
// back, actions named by id only, nobody deleting their own account, a
// refused creation saved again on its own row; and the connected users,
// where the last load asked is the one shown.
#include "tests/shell/users/users_screen_env.h"
#include "tests/support/settle.h"
#include "tests/support/test_registry.h"

#include "app/modules/users/controllers/connected_users_controller.h"
#include "app/modules/users/controllers/user_form.h"
#include "app/modules/users/controllers/users_api_controller.h"
#include "app/services/groupes/groupe_api_service.h"
#include "app/translations/app_translations.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace app;
using testsupport::Envelope;
using testsupport::ScriptedAnswer;
using usersui::UsersScreenEnv;

namespace {

QList<int> perPageOfListReads(const testsupport::FakeBackend &backend)
{
    QList<int> sizes;
    for (const testsupport::RecordedRequest &r : backend.requestsTo(QStringLiteral("GET"), QStringLiteral("/users")))
        sizes << r.query.queryItemValue(QStringLiteral("per_page")).toInt();
    return sizes;
}

QList<qint64> idsOf(const QList<User> &users)
{
    QList<qint64> ids;
    for (const User &user : users)
        ids << user.id.value_or(0);
    return ids;
}

} // namespace

class UsersControllerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { ServiceRegistry::instance().clear(); }

    // Loads asked while one runs collapse into one replay, forced when one
    // of them was: the waiting users are sent and the list reconciled (a
    // listing of 200) before the page is read again.
    void loadsWaitForTheRunningOneAndReplayOnce()
    {
        UsersScreenEnv e(UsersScreenEnv::allRights(), 40);
        auto c = e.controller(UsersMode::Users);
        // Slow enough that the loads below come while it runs, on a loaded
        // machine too.
        e.f.backend.enqueue(QStringLiteral("GET"), QStringLiteral("/users"), e.slowFirstPage(3000));
        const int before = e.f.backend.count(QStringLiteral("GET"), QStringLiteral("/users"));
        c->loadUsers(false);
        QTRY_COMPARE(e.f.backend.count(QStringLiteral("GET"), QStringLiteral("/users")), before + 1);
        QVERIFY(c->isLoading());
        c->loadUsers(false);
        c->loadUsers(true);
        c->loadUsers(false);
        QCOMPARE(perPageOfListReads(e.f.backend), QList<int>{30});
        e.waitIdle(*c);
        QCOMPARE(perPageOfListReads(e.f.backend), (QList<int>{30, 200, 30}));
        QCOMPARE(c->users().size(), 30);
        QCOMPARE(c->totalUsers(), qint64(40));
        QVERIFY(!c->busy());
        QVERIFY(!c->isLoading() && !c->isRefreshing());
    }

    // An answer to a question asked before a newer one is never shown.
    void staleAnswerIsNeverShown()
    {
        UsersScreenEnv e(UsersScreenEnv::allRights(), 40);
        auto c = e.controller(UsersMode::Users);
        QJsonObject stale = e.school->rows(QStringLiteral("/users")).first().toObject();
        stale.insert(QStringLiteral("id"), 9999);
        stale.insert(QStringLiteral("nom"), QStringLiteral("Périmé"));
        stale.insert(QStringLiteral("email"), QStringLiteral("perime@exemple.gn"));
        stale.insert(QStringLiteral("telephone"), QStringLiteral("600000999"));
        e.f.backend.enqueue(QStringLiteral("GET"), QStringLiteral("/users"),
                            ScriptedAnswer::json(200, Envelope().success(true).data(QJsonArray{stale}).pagination(1, 30, 1))
                                .withDelay(3000));
        QStringList shown;
        QObject::connect(c.get(), &UsersApiController::usersChanged, c.get(), [&shown, &c]() {
            for (const User &user : c->filteredUsers())
                shown << user.nom;
        });
        const int before = e.f.backend.count(QStringLiteral("GET"), QStringLiteral("/users"));
        c->loadUsers(false);
        QTRY_COMPARE(e.f.backend.count(QStringLiteral("GET"), QStringLiteral("/users")), before + 1);
        c->updateSearch(QStringLiteral("diallo"));
        c->submitSearch();
        e.waitIdle(*c);
        QVERIFY2(!shown.contains(QStringLiteral("Périmé")), qPrintable(shown.join(QLatin1Char(','))));
        QVERIFY(!c->filteredUsers().isEmpty());
        for (const User &user : c->filteredUsers())
            QCOMPARE(user.nom, QStringLiteral("Diallo"));
        QCOMPARE(c->model()->rowCount(), c->filteredUsers().size());
    }

    // Cards grow by whole pages; a plain reload afterwards shows the first
    // page again, never a page twice.
    void reloadAfterAppendedPagesAddsNoDoubles()
    {
        UsersScreenEnv e(UsersScreenEnv::allRights(), 70);
        auto c = e.controller(UsersMode::Users);
        c->setTableView(false);
        c->loadUsers(false);
        e.waitIdle(*c);
        QCOMPARE(c->users().size(), 30);
        QVERIFY(c->hasMoreUsers());
        c->loadMoreUsers();
        e.waitIdle(*c);
        c->loadMoreUsers();
        e.waitIdle(*c);
        QCOMPARE(c->users().size(), 70);
        QVERIFY(!c->hasMoreUsers());
        QCOMPARE(c->model()->rowCount(), 70);
        // An account action's plain reload.
        c->loadUsers(false);
        e.waitIdle(*c);
        const QList<qint64> ids = idsOf(c->users());
        QCOMPARE(ids.size(), 30);
        QCOMPARE(QSet<qint64>(ids.cbegin(), ids.cend()).size(), 30);
        QCOMPARE(c->model()->rowCount(), 30);
        QVERIFY(c->hasMoreUsers());
        // The table shows one page: appended cards give way to it.
        c->loadMoreUsers();
        e.waitIdle(*c);
        QCOMPARE(c->users().size(), 60);
        c->setTableView(true);
        e.waitIdle(*c);
        QCOMPARE(c->users().size(), 30);
    }

    // A deletion the back end refuses puts the row back where it was, says
    // why in red, and leaves the stored user live.
    void refusedDeletionPutsTheRowBack()
    {
        UsersScreenEnv e(UsersScreenEnv::allRights(), 12);
        auto c = e.controller(UsersMode::Users);
        c->loadUsers(false);
        e.waitIdle(*c);
        UsersScreenEnv::settle();
        const User target = c->filteredUsers().at(3);
        QVERIFY(!e.f.row(QStringLiteral("users"), *target.id).isEmpty());
        e.f.backend.enqueue(QStringLiteral("DELETE"), QStringLiteral("/users/{}"),
                            ScriptedAnswer::json(403, Envelope().success(false).message(QStringLiteral("Action non autorisée"))));
        QSignalSpy finished(c.get(), &UsersApiController::actionFinished);
        c->askDelete(target);
        QVERIFY(finished.wait(20000));
        QCOMPARE(e.f.ui.confirmations.size(), 1);
        QCOMPARE(finished.first().at(1).toBool(), false);
        QCOMPARE(e.f.backend.count(QStringLiteral("DELETE"), QStringLiteral("/users/%1").arg(*target.id)), 1);
        QCOMPARE(c->filteredUsers().at(3).id, target.id);
        QCOMPARE(c->filteredUsers().size(), 12);
        QCOMPARE(e.f.ui.notices.last().message, QStringLiteral("Action non autorisée"));
        QCOMPARE(int(e.f.ui.notices.last().tone), int(WriteOutcome::Tone::Error));
        QCOMPARE(e.f.row(QStringLiteral("users"), *target.id).value(QStringLiteral("is_deleted")).toInt(), 0);

        // Accepted: gone, in green, and the list read again.
        c->askDelete(target);
        QTRY_COMPARE(finished.size(), 2);
        QCOMPARE(finished.last().at(1).toBool(), true);
        QCOMPARE(int(e.f.ui.notices.last().tone), int(WriteOutcome::Tone::Success));
        e.waitIdle(*c);
        QVERIFY(!idsOf(c->filteredUsers()).contains(*target.id));
    }

    // Nobody deletes the account they are signed in with, whatever their
    // rights: no question, no request.
    void nobodyDeletesTheirOwnAccount()
    {
        UsersScreenEnv e(UsersScreenEnv::allRights(), 8, UsersScreenEnv::kFirstUser);
        auto c = e.controller(UsersMode::Users);
        c->loadUsers(false);
        e.waitIdle(*c);
        const User me = c->filteredUsers().first();
        QCOMPARE(*me.id, UsersScreenEnv::kFirstUser);
        const User other = c->filteredUsers().at(1);
        QVERIFY(c->canDelete());
        QVERIFY(!c->canDeleteTargetUser(me));
        QVERIFY(c->canDeleteTargetUser(other));
        QVERIFY(!UserRowActions::cardMenu(me, c->actionContext(me)).contains(UserRowActions::Action::Delete));
        QVERIFY(UserRowActions::cardMenu(other, c->actionContext(other)).contains(UserRowActions::Action::Delete));
        // The same account read without its id is another account for this
        // rule: it has no id to act on either.
        User noId = me;
        noId.id.reset();
        noId.code = QStringLiteral("USR-0501");
        QVERIFY(c->canDeleteTargetUser(noId));
        c->askDelete(me);
        QTRY_VERIFY(!e.f.ui.notices.isEmpty());
        QTest::qWait(100);
        QVERIFY(e.f.ui.confirmations.isEmpty());
        QCOMPARE(e.f.ui.notices.last().message, t("common_no_permission"));
        QCOMPARE(e.f.backend.count(QStringLiteral("DELETE"), QStringLiteral("/users/{}")), 0);
    }

    // Actions name a user by its id: the digits of a code never stand in.
    void actionsTargetTheIdOnly()
    {
        UsersScreenEnv e(UsersScreenEnv::allRights(), 4);
        auto c = e.controller(UsersMode::Parents);
        User coded;
        coded.code = QStringLiteral("USR-0042");
        coded.nom = QStringLiteral("Kaba");
        QSignalSpy children(c.get(), &UsersApiController::childrenRequested);
        c->askToggleStatus(coded);
        c->askResetPassword(coded);
        c->askValidate(coded);
        c->askDelete(coded);
        c->openChildren(coded);
        c->openTimetable(coded);
        QTRY_COMPARE(e.f.ui.notices.size(), 6);
        QTest::qWait(100);
        QVERIFY(e.f.ui.confirmations.isEmpty());
        QVERIFY(children.isEmpty());
        QStringList messages;
        for (const auto &notice : std::as_const(e.f.ui.notices))
            messages << notice.message;
        QCOMPARE(messages, (QStringList{t("users_invalid_id"), t("users_invalid_id"), t("users_invalid_id"),
                                        t("users_invalid_id"), t("parents_invalid_id"), t("users_enseignant_invalid_id")}));
        for (const testsupport::RecordedRequest &r : e.f.backend.requests())
            QVERIFY2(!r.route.startsWith(QLatin1String("/users")), qPrintable(r.route));

        // With its id, a negative one of a user made offline included.
        coded.id = -7;
        c->openChildren(coded);
        QCOMPARE(children.size(), 1);
        QCOMPARE(children.first().at(1).toLongLong(), qint64(-7));
    }

    // Account actions exist on the back end only: offline, the user is told
    // before any question.
    void accountActionsNeedTheBackEnd()
    {
        UsersScreenEnv e(UsersScreenEnv::allRights(), 4);
        auto c = e.controller(UsersMode::Users);
        c->loadUsers(false);
        e.waitIdle(*c);
        const User user = c->filteredUsers().first();
        e.f.goOffline();
        e.f.backend.clearRequests();
        c->askResetPassword(user);
        c->askToggleStatus(user);
        c->askValidate(user);
        QTRY_COMPARE(e.f.ui.notices.size(), 3);
        QTest::qWait(100);
        QVERIFY(e.f.ui.confirmations.isEmpty());
        QCOMPARE(e.f.ui.notices.size(), 3);
        QCOMPARE(e.f.ui.notices.first().message, t("users_action_online_only"));
        for (const testsupport::RecordedRequest &r : e.f.backend.requests())
            QVERIFY2(!r.route.startsWith(QLatin1String("/users")), qPrintable(r.route));

        // Online, the question comes first; "no" sends nothing.
        e.f.goOnline();
        e.f.ui.confirmAnswer = false;
        c->askToggleStatus(user);
        QTRY_COMPARE(e.f.ui.confirmations.size(), 1);
        QTest::qWait(100);
        QVERIFY(testsupport::settleNetwork());
        QCOMPARE(e.f.backend.count(QStringLiteral("POST"), QStringLiteral("/users/{}/toggle-status")), 0);
    }

    // A creation the back end refuses stays stored as an error; the
    // corrected save goes to that row, so no second user appears.
    void refusedCreationIsSavedAgainOnItsRow()
    {
        UsersScreenEnv e(UsersScreenEnv::allRights(), 4);
        auto c = e.controller(UsersMode::Enseignants);
        QCoro::waitFor(c->loadRoles(true));
        QVERIFY(c->addUser());
        UserForm *form = c->form();
        QCOMPARE(form->roleId(), qint64(2));
        form->setValue(UserForm::kNom, QStringLiteral("Kourouma"));
        form->setValue(UserForm::kPrenom, QStringLiteral("Lansana"));
        form->setValue(UserForm::kEmail, QStringLiteral("l.kourouma@horizon.gn"));
        form->setValue(UserForm::kTelephone, QStringLiteral("622 45 67 89"));
        e.f.backend.enqueue(QStringLiteral("POST"), QStringLiteral("/users"),
                            ScriptedAnswer::json(422, Envelope()
                                                          .success(false)
                                                          .message(QStringLiteral("Erreur de validation"))
                                                          .errors({{"email", QJsonArray{"Cet email est déjà utilisé"}}})));
        QSignalSpy submitted(c.get(), &UsersApiController::submitted);
        c->submitForm();
        QVERIFY(submitted.wait(20000));
        QCOMPARE(submitted.first().first().toBool(), false);
        QVERIFY(form->isOpen());
        QCOMPARE(form->errorText(UserForm::kEmail), QStringLiteral("Cet email est déjà utilisé"));
        QCOMPARE(e.f.ui.notices.last().message,
                 t("users_validation_errors") + QStringLiteral("\nemail: Cet email est déjà utilisé"));
        QCOMPARE(int(e.f.ui.notices.last().tone), int(WriteOutcome::Tone::Error));

        form->setValue(UserForm::kEmail, QStringLiteral("lansana.kourouma@horizon.gn"));
        c->submitForm();
        QVERIFY(submitted.wait(20000));
        QCOMPARE(submitted.last().first().toBool(), true);
        QVERIFY(!form->isOpen());
        QCOMPARE(int(e.f.ui.notices.last().tone), int(WriteOutcome::Tone::Success));
        SqliteConnection *db = QCoro::waitFor(e.f.database->database());
        const auto rows = db->query(QStringLiteral("SELECT id, email, sync_status FROM users WHERE nom = ?"),
                                    {QStringLiteral("Kourouma")});
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows.first().value(QStringLiteral("id")).toLongLong() > 0);
        QCOMPARE(rows.first().value(QStringLiteral("email")).toString(), QStringLiteral("lansana.kourouma@horizon.gn"));
        QCOMPARE(e.f.backend.count(QStringLiteral("POST"), QStringLiteral("/users")), 2);
    }

    // The teacher form's groups come from the groups service: the
    // establishment's first 200 by name from the back end, from the local
    // table when it cannot be reached (a group made here offline among
    // them), none when no groups service is registered. Editing a teacher
    // reads those of the teacher's establishment.
    void teacherFormOffersTheGroupsOfTheService_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("back end") << "online";
        QTest::newRow("local table") << "offline";
        QTest::newRow("no groups service") << "none";
    }
    void teacherFormOffersTheGroupsOfTheService()
    {
        QFETCH(QString, source);
        UsersScreenEnv e(UsersScreenEnv::allRights(), 6);
        QStringList expected;
        for (const QJsonValue &row : e.school->rows(QStringLiteral("/groupes")))
            expected << row.toObject().value(QStringLiteral("nom")).toString();
        GroupeApiService *groupes = nullptr;
        if (source != QLatin1String("none"))
            groupes = e.f.putService<GroupeApiService>();
        if (source == QLatin1String("offline")) {
            // The groups an earlier read stored, and one made here offline.
            GroupeApiService::ListQuery all;
            all.pageSize = 200;
            QVERIFY(QCoro::waitFor(groupes->page(all)).ok());
            e.f.goOffline();
            QVERIFY(QCoro::waitFor(groupes->createGroupe(QStringLiteral("Groupe du samedi"))).outcome.keptLocally());
            expected << QStringLiteral("Groupe du samedi");
        }
        if (source == QLatin1String("none"))
            expected.clear();
        expected.sort();
        auto c = e.controller(UsersMode::Enseignants);
        QCoro::waitFor(c->loadRoles(true));
        e.f.backend.clearRequests();
        QVERIFY(c->addUser());
        QTRY_VERIFY_WITH_TIMEOUT(!c->form()->loadingGroupes(), 20000);
        QStringList offered;
        for (const Groupe &g : c->form()->availableGroupes())
            offered << g.nom;
        offered.sort();
        QCOMPARE(offered, expected);
        const auto asked = e.f.backend.requestsTo(QStringLiteral("GET"), QStringLiteral("/groupes"));
        QCOMPARE(asked.size(), source == QLatin1String("online") ? 1 : 0);
        if (source != QLatin1String("online"))
            return;
        const QUrlQuery query = asked.first().query;
        QCOMPARE(query.queryItemValue(QStringLiteral("per_page")), QStringLiteral("200"));
        QCOMPARE(query.queryItemValue(QStringLiteral("page")), QStringLiteral("1"));
        QCOMPARE(query.queryItemValue(QStringLiteral("sort_field")), QStringLiteral("nom"));
        QCOMPARE(query.queryItemValue(QStringLiteral("sort_direction")), QStringLiteral("asc"));
        QCOMPARE(query.queryItemValue(QStringLiteral("instance_id")),
                 QString::number(testsupport::FeatureFixture::kInstance));

        c->resetForm();
        c->loadUsers(false);
        e.waitIdle(*c);
        QVERIFY(!c->filteredUsers().isEmpty());
        e.f.backend.clearRequests();
        QVERIFY(c->editUser(c->filteredUsers().first()));
        QTRY_COMPARE_WITH_TIMEOUT(e.f.backend.count(QStringLiteral("GET"), QStringLiteral("/groupes")), 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!c->form()->loadingGroupes() && !c->form()->availableGroupes().isEmpty(), 20000);
        QCOMPARE(c->form()->availableGroupes().size(), expected.size());
    }

    // The teachers' list: its own rights, its preset role, the teachers
    // alone among the loaded users.
    void teachersListKeepsItsRoleAndRights()
    {
        UsersScreenEnv e({QStringLiteral("afficher_enseignant"), QStringLiteral("modifier_enseignant")}, 20);
        auto c = e.controller(UsersMode::Enseignants);
        QVERIFY(c->canView());
        QVERIFY(c->canEdit());
        QVERIFY(!c->canCreate());
        // Editing a teacher lets one activate the account.
        QVERIFY(c->canActivate());
        QCOMPARE(c->roleFilter(), QStringLiteral("enseignant"));
        QCOMPARE(c->criteriaFiltersCount(), 0);
        QCOMPARE(c->activeFiltersCount(), 0);
        QCoro::waitFor(c->loadRoles(true));
        c->loadUsers(false);
        e.waitIdle(*c);
        QVERIFY(!c->filteredUsers().isEmpty());
        for (const User &user : c->filteredUsers())
            QCOMPARE(user.roleId, std::optional<qint64>(2));
        QVERIFY(!c->addUser());
        QCOMPARE(e.f.ui.notices.last().message, t("common_no_permission"));
        c->resetFilters();
        QCOMPARE(c->roleFilter(), QStringLiteral("enseignant"));
    }

    // Who is connected: loads are not waited for one another, and the
    // answer to the last one asked is the one shown.
    void connectedUsersShowTheLastAskedAnswer()
    {
        UsersScreenEnv e(UsersScreenEnv::allRights(), 4);
        const auto answer = [](const QString &who) {
            const QJsonArray users{QJsonObject{{"prenom", who},
                                               {"nom", "Diallo"},
                                               {"last_seen_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
                                               {"sessions", QJsonArray{QJsonObject{{"platform", "android"}}}}}};
            return QJsonObject{{"success", true}, {"data", users}, {"count", 1}};
        };
        e.f.backend.on(QStringLiteral("GET"), QStringLiteral("/users/connected"),
                       [answer](const testsupport::RecordedRequest &r) {
                           const bool five = r.query.queryItemValue(QStringLiteral("window")) == QLatin1String("5");
                           ScriptedAnswer out = ScriptedAnswer::json(200, answer(five ? "Cinq" : "Dix"));
                           return five ? out.withDelay(3000) : out;
                       });
        ConnectedUsersController c(*e.service);
        c.setUiPort(&e.f.ui);
        c.load();
        QTRY_COMPARE(e.f.backend.count(QStringLiteral("GET"), QStringLiteral("/users/connected")), 1);
        c.setWindowMinutes(10);
        QTRY_VERIFY(!c.isLoading());
        // Both answers are in, the first one's last.
        QTRY_COMPARE(e.f.backend.count(QStringLiteral("GET"), QStringLiteral("/users/connected")), 2);
        QVERIFY(testsupport::settleNetwork());
        QCOMPARE(e.f.backend.count(QStringLiteral("GET"), QStringLiteral("/users/connected")), 2);
        QCOMPARE(c.users().size(), 1);
        QCOMPARE(c.users().first().value(QStringLiteral("prenom")).toString(), QStringLiteral("Dix"));
        QCOMPARE(c.windowMinutes(), 10);
    }
};

TAVELO_TEST(UsersControllerTest)
#include "users_controller_test.moc"
