// The roles screen's and the permission-assignment screen's controllers
// against the fake back end and a real database file: the rights each key
// opens, the stored page offline with its search and school filter, the
// platform staff's school options, the role form and the deletion, and the
// key changes (single, group, all) with their refusals, the platform-only
// keys, the missing "assigner" key and the silent push when the back end
// is back.
#include "tests/shell/roles/roles_world.h"
#include "tests/support/settle.h"
#include "tests/support/test_registry.h"

#include "app/modules/roles/controllers/assign_role_permission_controller.h"
#include "app/modules/roles/controllers/role_api_controller.h"
#include "app/modules/roles/controllers/role_form.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"

#include <QJsonDocument>

using namespace app;
using rolestest::RolesWorld;
using testsupport::Envelope;
using testsupport::ScriptedAnswer;

namespace {

// Written out instead of looked up through the translations, so a change of the French text breaks
// the tests that compare with it.
const QString kNoPermission = QStringLiteral("Vous n'avez pas la permission d'effectuer cette action.");

// Gives a roles controller whose first load is over. It is built on the world's service and UI
// port, so the world must be declared first and outlive it.
std::unique_ptr<RoleApiController> rolesList(RolesWorld &w)
{
    auto list = std::make_unique<RoleApiController>(*w.roleService);
    list->setUiPort(&w.f.ui);
    QCoro::waitFor(list->refreshOnScreenEnter());
    // Work may go on after the awaited call returns, hence the second wait. Its result is dropped:
    // a load still running after 20 seconds shows in the caller's comparisons.
    QTest::qWaitFor([&list]() { return !list->busy() && list->state() != ListState::Loading; }, 20000);
    return list;
}

// Keeps the order of the list, so a comparison with the result checks the sorting as well as the
// content.
QStringList namesOf(const RoleApiController &list)
{
    QStringList names;
    for (const Role &role : list.items())
        names << role.nom;
    return names;
}

// Gives a permission controller that has finished loading the role named by the argument. Grants
// the back end should list must be put in the world before this call, since the load reads them.
std::unique_ptr<AssignRolePermissionController> assignment(RolesWorld &w, const QVariant &argument)
{
    auto c = std::make_unique<AssignRolePermissionController>(*w.permissionService, *w.roleService, argument);
    c->setUiPort(&w.f.ui);
    c->start();
    // start() is not awaited, so the end of the load is polled through both flags.
    QTest::qWaitFor([&c]() { return !c->isLoading() && !c->busy(); }, 20000);
    return c;
}

// Wraps a whole Role, so that the controller has the name at hand and need not fetch the role; the
// "a role" row of routeArgument checks this.
QVariant roleArgument(qint64 id, const QString &nom)
{
    Role role;
    role.id = id;
    role.nom = nom;
    role.instanceId = rolestest::kInstance;
    return QVariant::fromValue(role);
}

// The keys come in the order they were sent, which the group tests rely on when they compare with
// a group's own order.
QStringList keysSent(const QList<QJsonObject> &toggles)
{
    QStringList keys;
    for (const QJsonObject &t : toggles)
        keys << t.value("permission").toString();
    return keys;
}

} // namespace

// The tests build a RolesWorld, set its grants, refusals or stored rows, then drive one of the two
// controllers and compare three sides: what the controller shows, what the fake back end received,
// and what the database or the recorded notices kept. The world must be set up before the
// controller loads, and going offline usually comes after the load, so that the rights and the
// first data are in.
class RolesControllersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Notices, titles and dates are compared with French literals, so the translations and the
        // locale are set before the first world is built.
        AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations"));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    // Gives back the process-wide locale, which would otherwise stay French for later tests in the
    // same process.
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }
    // Runs after every data row too, so each row registers its services in an empty registry. A
    // test that builds two worlds in one function has to clear it itself, as openingARole does.
    void cleanup() { ServiceRegistry::instance().clear(); }

    // Each key opens its own action; without "afficher_role" the list is
    // locked and the back end is not asked for roles.
    void rightsOfTheRolesList_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QList<bool>>("rights"); // view, create, edit, delete, assign
        QTest::addColumn<int>("state");
        QTest::newRow("every key") << rolestest::allRoleKeys() << QList<bool>{true, true, true, true, true}
                                   << int(ListState::Ready);
        // "assigner" opens the assignment alone; it brings no right to create, edit or delete.
        QTest::newRow("view and assigner") << QStringList{"afficher_role", "assigner"}
                                           << QList<bool>{true, false, false, false, true} << int(ListState::Ready);
        QTest::newRow("view only") << QStringList{"afficher_role"} << QList<bool>{true, false, false, false, false}
                                   << int(ListState::Ready);
        // The lock concerns the view alone: creating, editing and assigning stay allowed by their
        // own keys, and deleting is refused because its key is absent, not because of the lock.
        QTest::newRow("no view key") << QStringList{"créer_role", "modifier_role", "assigner"}
                                     << QList<bool>{false, true, true, false, true} << int(ListState::Locked);
    }
    void rightsOfTheRolesList()
    {
        QFETCH(QStringList, keys);
        QFETCH(QList<bool>, rights);
        QFETCH(int, state);
        RolesWorld w(keys);
        auto list = rolesList(w);
        // The outer parentheses keep the commas inside the braces from being taken as separators
        // of the macro's arguments.
        QCOMPARE((QList<bool>{list->canView(), list->canCreate(), list->canEdit(), list->canDelete(),
                              list->canAssignPermissions()}),
                 rights);
        QTRY_COMPARE(int(list->state()), state);
        const bool locked = state == int(ListState::Locked);
        QCOMPARE(w.f.backend.count("GET", "/roles") == 0, locked);
        // The back end of the world offers five roles by default, all on the first page.
        QCOMPARE(list->items().size(), locked ? 0 : 5);
        // Day and month are written without leading zeros.
        if (!locked)
            QCOMPARE(RoleApiController::createdLineOf(list->items().first()), QStringLiteral("Créé le 5/3/2024"));
    }

    // Offline, the stored roles with the same search; the platform's staff
    // see every establishment's and may narrow them to one, anyone else
    // sees the session's establishment whatever the filter asks.
    void offlineStoredPage_data()
    {
        // The stored roles go in as Comptable, Censeur, Caissier and are expected the other way
        // round, so the "names" column checks the order too.
        QTest::addColumn<QString>("label");
        QTest::addColumn<qint64>("school"); // 0: none chosen
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("staff, every school") << "Brindel" << qint64(0) << "" << QStringList{"Caissier", "Censeur", "Comptable"};
        // The label has capitals and outer spaces here and must still count as the platform's
        // staff.
        QTest::newRow("staff, one school") << " BRINDEL " << qint64(14) << "" << QStringList{"Censeur"};
        // All three stored names begin with "c", so the search alone would keep them all; school
        // 12 is what leaves Censeur out.
        QTest::newRow("staff, search and school") << "Brindel" << qint64(12) << "c" << QStringList{"Caissier", "Comptable"};
        // The filter asks for 14, yet the two roles of school 12, the session's own, come back and
        // Censeur does not.
        QTest::newRow("establishment user") << "admin" << qint64(14) << "" << QStringList{"Caissier", "Comptable"};
        QTest::newRow("establishment user, search in capitals") << "admin" << qint64(0) << "CAIS"
                                                                << QStringList{"Caissier"};
    }
    void offlineStoredPage()
    {
        QFETCH(QString, label);
        QFETCH(qint64, school);
        QFETCH(QString, search);
        QFETCH(QStringList, names);
        RolesWorld w(rolestest::allRoleKeys(), label);
        w.storedRole(21, QStringLiteral("Comptable"), 12, QStringLiteral("Horizon"));
        w.storedRole(22, QStringLiteral("Censeur"), 14);
        w.storedRole(23, QStringLiteral("Caissier"), 12, QStringLiteral("Horizon"));
        // Offline before the controller exists, so its very first load has to come from the stored
        // rows.
        w.f.goOffline();
        // The rights as the session holds them: a refresh of them would
        // find the back end again.
        RoleApiController list(*w.roleService);
        list.setUiPort(&w.f.ui);
        // Filter and search are set before start(), so the first load already carries them and no
        // unfiltered page is expected in between.
        if (school)
            list.setInstanceFilter(school);
        if (!search.isEmpty()) {
            list.setSearch(search);
            list.submitSearch();
        }
        list.start();
        QTRY_COMPARE(namesOf(list), names);
        QTRY_VERIFY(!list.busy());
        QCOMPARE(int(list.state()), int(ListState::Offline));
        // The total counts the rows left after the filter and the search, not the three stored:
        // with school 14 chosen it is 1.
        QCOMPARE(list.total(), qint64(names.size()));
        QCOMPARE(w.f.backend.count("GET", "/roles"), 0);
    }

    // The school options of the platform's staff: the back end's named
    // establishments, else those of the stored roles ("École #" and the id
    // for one without a name); a school chosen that is not offered any more
    // gives every school again. Nobody else gets options.
    void schoolOptions_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QJsonArray>("schools");
        QTest::addColumn<QStringList>("options");
        // School 15 has a name made of spaces and is left out. The others are sent as 14 then 12
        // and expected as 12 then 14, so the order of the answer is not kept.
        QTest::newRow("the back end's schools")
            << "Brindel"
            << QJsonArray{QJsonObject{{"id", 14}, {"nom", "Lycée Donka"}}, QJsonObject{{"id", 12}, {"nom", "Horizon"}},
                          QJsonObject{{"id", 15}, {"nom", "  "}}}
            << QStringList{"12 Horizon", "14 Lycée Donka"};
        // An empty but successful answer is enough to fall back on the stored roles. Role 32 was
        // stored without a school name, which gives "École #14".
        QTest::newRow("the stored roles' schools") << "Brindel" << QJsonArray{}
                                                   << QStringList{"12 Horizon", "14 École #14"};
        // The stored roles have schools in this row as well, so the empty list comes from the
        // user's label and not from a lack of data.
        QTest::newRow("not the platform's staff") << "admin" << QJsonArray{} << QStringList{};
    }
    void schoolOptions()
    {
        QFETCH(QString, label);
        QFETCH(QJsonArray, schools);
        QFETCH(QStringList, options);
        RolesWorld w(rolestest::allRoleKeys(), label);
        w.f.backend.on("GET", "/instances",
                       ScriptedAnswer::json(200, Envelope().success(true).data(schools).pagination(1, 200, int(schools.size()))));
        w.storedRole(31, QStringLiteral("Directeur"), 12, QStringLiteral("Horizon"));
        w.storedRole(32, QStringLiteral("Censeur"), 14);
        RoleApiController list(*w.roleService);
        list.setUiPort(&w.f.ui);
        // 99 is in none of the expected option lists, so the choice must be dropped once the
        // options are loaded; the check on the selected id expects none in every row.
        list.setInstanceFilter(99);
        QCoro::waitFor(list.loadFilterInstances());
        QStringList shown;
        for (const RoleApiController::SchoolOption &o : list.filterInstances())
            shown << QStringLiteral("%1 %2").arg(o.id).arg(o.nom);
        QCOMPARE(shown, options);
        QVERIFY(!list.isLoadingInstances());
        QCOMPARE(list.selectedInstanceId(), std::nullopt);
        // Compares two truths: the establishments are asked for when the user is of the platform's
        // staff, and not asked for at all otherwise.
        QCOMPARE(w.f.backend.count("GET", "/instances") > 0, list.isPlatformUser());
    }

    // The role form: the name saved trimmed, blanks refused before anything
    // is sent, a creation kept here while the back end is away (shown in
    // the list at once), a rename, and a refusal's words on the field.
    void roleForm_data()
    {
        // "closes" is what submitForm() must return, and "sent" counts the requests on the route
        // of the write: POST for a creation, PUT for a rename.
        QTest::addColumn<bool>("online");
        QTest::addColumn<qint64>("renamed"); // 0: a creation
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("refusal");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("tone"); // -1: no notice
        QTest::addColumn<int>("sent");
        using T = WriteOutcome::Tone;
        QTest::newRow("created") << true << qint64(0) << " Surveillant général " << 0 << true << int(T::Success) << 1;
        // A blank name is told on the field alone: no request and no notice.
        QTest::newRow("blank name") << true << qint64(0) << "   " << 0 << false << -1 << 0;
        // Nothing reaches the back end, yet the form closes as after a success; the warning tone
        // is what tells the user that the role is kept here for now.
        QTest::newRow("created offline") << false << qint64(0) << "Surveillant général" << 0 << true << int(T::Warning)
                                         << 0;
        QTest::newRow("renamed") << true << qint64(2) << "Comptable principal " << 0 << true << int(T::Success) << 1;
        // A refusal is told twice, by an error notice and on the field, and the form stays open
        // with what was typed.
        QTest::newRow("refused") << true << qint64(0) << "Comptable" << 422 << false << int(T::Error) << 1;
    }
    void roleForm()
    {
        QFETCH(bool, online);
        QFETCH(qint64, renamed);
        QFETCH(QString, typed);
        QFETCH(int, refusal);
        QFETCH(bool, closes);
        QFETCH(int, tone);
        QFETCH(int, sent);
        RolesWorld w;
        auto list = rolesList(w);
        // The list was loaded online just before, so the rights and the first page are in when the
        // back end goes away.
        if (!online)
            w.f.goOffline();
        // The errors are keyed by "nom", the field's name on the back end, and must end up on the
        // form's name field.
        if (refusal)
            w.f.backend.enqueue("POST", "/roles",
                                ScriptedAnswer::json(refusal, Envelope().success(false).message("Données invalides")
                                                                  .errors({{"nom", QJsonArray{"Ce nom existe déjà"}}})));
        const QString method = renamed ? QStringLiteral("PUT") : QStringLiteral("POST");
        const QString route = renamed ? QStringLiteral("/roles/%1").arg(renamed) : QStringLiteral("/roles");
        // Requests and notices of the first load are dropped, so that the counts below concern the
        // submission alone.
        w.f.backend.clearRequests();
        w.f.ui.notices.clear();
        // The id sets the route: 2 gives PUT /roles/2. An id and a name are enough for the role to
        // be edited.
        if (renamed) {
            Role role;
            role.id = renamed;
            role.nom = QStringLiteral("Comptable");
            QVERIFY(list->editRole(role));
        } else {
            QVERIFY(list->showForm());
        }
        list->form()->setValue(RoleForm::kNom, typed);
        QCOMPARE(QCoro::waitFor(list->submitForm()), closes);
        QCOMPARE(w.f.backend.count(method, route), sent);
        // The body must hold the trimmed name and nothing else; an extra field would make the
        // comparison fail.
        if (sent && !refusal)
            QCOMPARE(w.f.backend.requestsTo(method, route).first().json().toObject(),
                     (QJsonObject{{"nom", typed.trimmed()}}));
        QCOMPARE(w.f.ui.notices.isEmpty(), tone < 0);
        if (tone >= 0)
            QCOMPARE(int(w.f.ui.notices.last().tone), tone);
        // An unfinished form shows either the back end's words or the local "required" text, and
        // the checks after this block, which expect an emptied form, do not apply.
        if (!closes) {
            QCOMPARE(list->form()->errorText(RoleForm::kNom),
                     refusal ? QStringLiteral("Ce nom existe déjà") : QStringLiteral("Le nom est requis"));
            return;
        }
        // A finished form is reset, so that the next creation does not start with the old name or
        // as an edit.
        QVERIFY(!list->form()->isEditing());
        QVERIFY(list->form()->value(RoleForm::kNom).isEmpty());
        // Polled, because the list may be refreshed after submitForm() has returned. The offline
        // row passes here too, so the kept role must be listed without the back end.
        QTRY_VERIFY(namesOf(*list).contains(typed.trimmed()));
    }

    // A deletion needs the right and a yes; the back end's refusal leaves
    // the role where it was.
    void deletion_data()
    {
        // "asked" counts the confirmations shown, "sent" the DELETE requests, and "gone" is both
        // the result of deleteRole() and the absence of the role from the list.
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("refusal");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("sent");
        QTest::addColumn<bool>("gone");
        QTest::newRow("deleted") << rolestest::allRoleKeys() << true << 0 << 1 << 1 << true;
        QTest::newRow("not confirmed") << rolestest::allRoleKeys() << false << 0 << 1 << 0 << false;
        QTest::newRow("refused") << rolestest::allRoleKeys() << true << 409 << 1 << 1 << false;
        // The right is checked before the question is put: without it the user is not asked to
        // confirm something that would then be refused.
        QTest::newRow("no delete key") << QStringList{"afficher_role", "modifier_role"} << true << 0 << 0 << 0 << false;
    }
    void deletion()
    {
        QFETCH(QStringList, keys);
        QFETCH(bool, confirm);
        QFETCH(int, refusal);
        QFETCH(int, asked);
        QFETCH(int, sent);
        QFETCH(bool, gone);
        RolesWorld w(keys);
        auto list = rolesList(w);
        // The answer the test's UI port gives to the confirmation; it must be set before the
        // deletion starts.
        w.f.ui.confirmAnswer = confirm;
        if (refusal)
            w.f.backend.enqueue("DELETE", "/roles/3",
                                ScriptedAnswer::json(refusal, Envelope().success(false).message("Rôle utilisé")));
        const Role enseignant = list->items().at(2);
        // Guards the index: the requests below are counted on /roles/3, so the third row has to be
        // the expected role.
        QCOMPARE(enseignant.nom, QStringLiteral("Enseignant"));
        QCOMPARE(QCoro::waitFor(list->deleteRole(enseignant)), gone);
        QCOMPARE(w.f.ui.confirmations.size(), asked);
        if (asked)
            QCOMPARE(w.f.ui.confirmations.first(), QStringLiteral("Confirmer la suppression"));
        QCOMPARE(w.f.backend.count("DELETE", "/roles/3"), sent);
        // A deletion may be followed by a reload; checking the names before it ends could read a
        // list that is about to change.
        QTest::qWaitFor([&list]() { return !list->busy(); }, 20000);
        QCOMPARE(namesOf(*list).contains(QStringLiteral("Enseignant")), !gone);
        // The back end's own words are shown, not a general error text.
        if (refusal)
            QCOMPARE(w.f.ui.notices.last().message, QStringLiteral("Rôle utilisé"));
        if (asked == 0)
            QCOMPARE(w.f.ui.notices.last().message, kNoPermission);
    }

    // The permissions of a role open with the role itself, and only with
    // "assigner"; a role without id opens no form.
    void openingARole()
    {
        {
            // The inner block destroys the first controller and world before the second ones are
            // built.
            RolesWorld w;
            auto list = rolesList(w);
            // Refused although every key is held: a default role has no id that an update could
            // name.
            QVERIFY(!list->editRole(Role()));
            QVERIFY(list->openPermissions(list->items().first()));
            QCOMPARE(w.f.ui.routes, QStringList{"/assign-role-permission"});
        }
        // cleanup() does not run in the middle of a test function, so the first world's services
        // are removed by hand before the second world registers its own.
        ServiceRegistry::instance().clear();
        RolesWorld w({QStringLiteral("afficher_role"), QStringLiteral("modifier_role")});
        auto list = rolesList(w);
        QVERIFY(!list->openPermissions(list->items().first()));
        QVERIFY(w.f.ui.routes.isEmpty());
        QCOMPARE(w.f.ui.notices.last().message, kNoPermission);
    }

    // What the route's argument names.
    void routeArgument_data()
    {
        // "fetch" is true just where an id comes without its role, since the name then has to be
        // read from the back end. With a role at hand there is nothing to fetch, and with id 0
        // there is nothing to ask for.
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<qint64>("roleId");
        QTest::addColumn<bool>("fetch");
        QTest::addColumn<QString>("nom");
        Role noId;
        noId.nom = QStringLiteral("Sans id");
        const QVariantMap fields{{"id", 4}, {"nom", "Comptable"}};
        QTest::newRow("none") << QVariant() << qint64(0) << false << "";
        QTest::newRow("a role") << roleArgument(4, "Comptable") << qint64(4) << false << "Comptable";
        // The role is kept for its name, but the id stays 0, the value that also stands for no
        // role at all.
        QTest::newRow("a role without id") << QVariant::fromValue(noId) << qint64(0) << false << "Sans id";
        QTest::newRow("an id") << QVariant(qint64(4)) << qint64(4) << true << "";
        // A separate row because an int and a qint64 are two different types inside a QVariant,
        // and both must be accepted.
        QTest::newRow("an int") << QVariant(4) << qint64(4) << true << "";
        QTest::newRow("a map holding the role") << QVariant(QVariantMap{{"role", fields}}) << qint64(4) << false
                                                << "Comptable";
        QTest::newRow("the role's map") << QVariant(fields) << qint64(4) << false << "Comptable";
        // The text "4" is not turned into the id 4; it counts as no role.
        QTest::newRow("a text") << QVariant(QStringLiteral("4")) << qint64(0) << false << "";
    }
    void routeArgument()
    {
        QFETCH(QVariant, argument);
        // targetOf() is static and works on the argument alone, so this test needs no world.
        const auto target = AssignRolePermissionController::targetOf(argument);
        // QTEST compares with the data column of the given name, which is why these columns are
        // not fetched above.
        QTEST(target.roleId, "roleId");
        QTEST(target.fetchRole, "fetch");
        QTEST(target.role ? target.role->nom : QString(), "nom");
    }

    // Without a role nothing is asked and the screen says why; with an id
    // alone, the title is the role's name read from the back end.
    void roleOfTheScreen()
    {
        RolesWorld w;
        auto none = assignment(w, QVariant());
        QCOMPARE(none->errorMessage(), QStringLiteral("Rôle invalide ou non sélectionné"));
        QVERIFY(!none->isLoading());
        QCOMPARE(none->title(), QStringLiteral("Rôles"));
        // Other routes may be asked; what must not appear is a request under /roles, as there is
        // no role to ask about. The route is printed when the check fails.
        for (const testsupport::RecordedRequest &r : w.f.backend.requests())
            QVERIFY2(!r.route.startsWith(QLatin1String("/roles")), qPrintable(r.route));

        auto byId = assignment(w, QVariant(qint64(2)));
        // The controller can be done loading before the name read from the back end is in the
        // title, hence the polling.
        QTRY_COMPARE(byId->title(), QStringLiteral("Comptable"));
        QCOMPARE(byId->groupedPermissions().size(), 3);
        QVERIFY(byId->errorMessage().isEmpty());
    }

    // One key changed: what is shown, said and kept for each answer.
    void singleChange_data()
    {
        // One "answer" column drives the case: a negative value takes the back end away, 200
        // leaves its normal answer, and another value is scripted as a refusal.
        QTest::addColumn<int>("answer"); // -1 offline, 200, or a refusal
        QTest::addColumn<QString>("refusalText");
        QTest::addColumn<bool>("assigned");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("tone");
        QTest::addColumn<qint64>("pending");
        using T = WriteOutcome::Tone;
        QTest::newRow("accepted") << 200 << "" << true << "Permission assignée" << "Succès" << int(T::Success) << qint64(0);
        // The key shows as granted at once although nothing was confirmed; the pending count of 1
        // and the warning tone mark the difference.
        QTest::newRow("kept offline") << -1 << "" << true << "Permission assignée localement (en attente de synchronisation)"
                                      << "Information" << int(T::Warning) << qint64(1);
        QTest::newRow("refused with words") << 403 << "Action interdite" << false << "Action interdite" << "Erreur"
                                            << int(T::Error) << qint64(0);
        // With no words from the back end, a general text for the status takes their place, so the
        // notice is not left blank.
        QTest::newRow("refused without words") << 422 << "" << false << "Erreur de validation" << "Erreur"
                                               << int(T::Error) << qint64(0);
    }
    void singleChange()
    {
        QFETCH(int, answer);
        QFETCH(QString, refusalText);
        QFETCH(bool, assigned);
        QFETCH(qint64, pending);
        RolesWorld w;
        auto c = assignment(w, roleArgument(2, "Comptable"));
        // The change of scene comes after the load, so that the role's grants are already read and
        // the toggle alone meets the offline state or the refusal.
        if (answer < 0)
            w.f.goOffline();
        else if (answer != 200)
            w.refuse(QStringLiteral("afficher_eleve"), answer, refusalText);
        w.f.ui.notices.clear();
        // Role 2 does not hold this key at the start, so the toggle is a grant and not a
        // withdrawal.
        QCoro::waitFor(c->togglePermission(QStringLiteral("afficher_eleve")));
        QCOMPARE(c->isPermissionAssigned(QStringLiteral("afficher_eleve")), assigned);
        QCOMPARE(w.f.ui.notices.size(), 1);
        QTEST(w.f.ui.notices.first().message, "message");
        QTEST(w.f.ui.notices.first().title, "title");
        QTEST(int(w.f.ui.notices.first().tone), "tone");
        QCOMPARE(c->pendingCount(), pending);
        QCOMPARE(c->isPermissionPending(QStringLiteral("afficher_eleve")), pending > 0);
        QVERIFY(!c->isSaving());
        // grant() gives the sync status of the stored row, or an empty text without one. A refused
        // change must leave no row, otherwise the key would come back as granted from the
        // database.
        QCOMPARE(w.grant(2, QStringLiteral("afficher_eleve")),
                 assigned ? (pending ? QStringLiteral("pending") : QStringLiteral("synced")) : QString());
    }

    // Three keys changed at once, the second refused with words and the
    // third without: the first stays, the two others go back, one summary.
    void groupWithTwoRefusals()
    {
        RolesWorld w;
        w.refuse(QStringLiteral("créer_role"), 403, QStringLiteral("Refusé par le serveur"));
        w.refuse(QStringLiteral("assigner"), 422);
        auto c = assignment(w, roleArgument(2, "Comptable"));
        const QStringList keys{"afficher_role", "créer_role", "assigner"};
        // Ties the literal list to the group's real order, on which the comparison with the sent
        // keys depends.
        QCOMPARE(c->groupedPermissions().at(1).keys, keys);
        QCoro::waitFor(c->toggleGroupPermissions(keys));
        // One request goes out for each key, in group order; the refusal of the second does not
        // stop the third.
        QCOMPARE(keysSent(w.toggles(2)), keys);
        QVERIFY(c->isPermissionAssigned("afficher_role"));
        QVERIFY(!c->isPermissionAssigned("créer_role"));
        QVERIFY(!c->isPermissionAssigned("assigner"));
        // One key of three is granted, so the group is neither full nor empty.
        QVERIFY(c->isGroupPartiallyAssigned(keys));
        // A single summary replaces the notices of the three keys; partial success takes the
        // warning tone, not the error one.
        QCOMPARE(w.f.ui.notices.size(), 1);
        QCOMPARE(w.f.ui.notices.first().message, QStringLiteral("1 réussie(s), 2 échouée(s)"));
        QCOMPARE(w.f.ui.notices.first().title, QStringLiteral("Information"));
        QCOMPARE(int(w.f.ui.notices.first().tone), int(WriteOutcome::Tone::Warning));
        QCOMPARE(w.grant(2, "afficher_role"), QStringLiteral("synced"));
        QCOMPARE(w.grant(2, "créer_role"), QString());
        QCOMPARE(w.grant(2, "assigner"), QString());
        QVERIFY(!c->isSaving());
    }

    // A partly granted group is completed with its missing keys only; a
    // fully granted one is emptied; everything granted leaves select-all
    // with nothing to send and nothing to say. A key granted in other
    // letter case counts as granted.
    void groupAndWholeChanges()
    {
        RolesWorld w;
        // Three of the group's five keys are granted, one of them in capitals with an accent, so
        // the comparison must also fold the letter É.
        w.granted[2] = QStringList{"afficher_eleve", "CRÉER_ELEVE", "modifier_eleve"};
        auto c = assignment(w, roleArgument(2, "Comptable"));
        const QStringList eleves = c->groupedPermissions().first().keys;
        QVERIFY(c->isPermissionAssigned("créer_eleve"));
        QVERIFY(c->isGroupPartiallyAssigned(eleves));
        QCoro::waitFor(c->toggleGroupPermissions(eleves));
        // Two of five are missing and two are sent. The key granted in capitals is not sent again,
        // which a case-sensitive comparison would do.
        QCOMPARE(keysSent(w.toggles(2)), (QStringList{"supprimer_eleve", "imprimer_recu"}));
        QVERIFY(c->isGroupFullyAssigned(eleves));
        QCOMPARE(w.f.ui.notices.last().message, QStringLiteral("2 permission(s) cochée(s)"));

        w.f.backend.clearRequests();
        QCoro::waitFor(c->toggleGroupPermissions(eleves));
        QCOMPARE(keysSent(w.toggles(2)), eleves);
        // The group was full, so the same call now withdraws: all five keys go out with "assign"
        // false.
        for (const QJsonObject &t : w.toggles(2))
            QCOMPARE(t.value("assign").toBool(), false);
        QVERIFY(!c->isGroupPartiallyAssigned(eleves) && !c->isGroupFullyAssigned(eleves));

        QCoro::waitFor(c->selectAllPermissions());
        QVERIFY(c->areAllPermissionsAssigned());
        // The notices so far are counted, so that the second select-all can be shown to add none.
        const int notices = int(w.f.ui.notices.size());
        w.f.backend.clearRequests();
        QCoro::waitFor(c->selectAllPermissions());
        QCOMPARE(w.toggles(2).size(), 0);
        QCOMPARE(int(w.f.ui.notices.size()), notices);
    }

    // The two platform-only keys: shown, counted and sent for the
    // platform's staff only; a group made only of them is not shown to
    // anyone else, and a grant of one the back end lists stays hidden.
    void platformOnlyKeys_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<int>("total");
        QTest::newRow("establishment user") << "admin" << QStringList{"élèves", "rôles", "écoles"} << 9;
        // The staff see two keys more, 11 against 9: "créer_ecole" inside the third group, and the
        // key that makes up the fourth group on its own.
        QTest::newRow("platform staff") << "Brindel" << QStringList{"élèves", "rôles", "écoles", "plateforme"} << 11;
    }
    void platformOnlyKeys()
    {
        QFETCH(QString, label);
        QFETCH(QStringList, groups);
        QFETCH(int, total);
        const bool staff = label == QLatin1String("Brindel");
        RolesWorld w(rolestest::allRoleKeys(), label);
        // The back end lists this grant for every user. The staff count it as 1 assigned; for
        // anyone else it is neither shown nor counted, so the count is 0.
        w.granted[2] = QStringList{"créer_ecole"};
        auto c = assignment(w, roleArgument(2, "Comptable"));
        QStringList names;
        for (const auto &g : c->groupedPermissions())
            names << g.name;
        QCOMPARE(names, groups);
        QCOMPARE(c->groupedPermissions().at(2).keys.contains("créer_ecole"), staff);
        QCOMPARE(c->totalCount(), total);
        QCOMPARE(c->assignedCount(), staff ? 1 : 0);

        // Also sets up the next step: for the staff this grants the key, so select-all will have
        // one key less to send.
        QCoro::waitFor(c->togglePermission("supprimer_ecole"));
        QCOMPARE(w.toggles(2).size(), staff ? 1 : 0);
        if (!staff)
            QCOMPARE(w.f.ui.notices.last().message, QStringLiteral("Permission réservée à Brindel"));

        w.f.backend.clearRequests();
        QCoro::waitFor(c->selectAllPermissions());
        const QStringList sent = keysSent(w.toggles(2));
        // For the staff, 11 keys less the two already granted, one from the start and one by the
        // toggle above, makes 9. Anyone else has 9 visible keys and none granted, so all 9 are
        // sent.
        QCOMPARE(sent.size(), staff ? total - 2 : total);
        QVERIFY(!sent.contains("supprimer_ecole"));
        QCOMPARE(sent.contains("créer_ecole"), false); // granted already for the staff, hidden for anyone else
    }

    // Without "assigner" nothing is sent: no change, no push of what waits
    // (not even when the back end is back), the role is only read.
    void withoutAssignerNothingIsSent()
    {
        RolesWorld w({QStringLiteral("afficher_role"), QStringLiteral("modifier_role")});
        w.storedRole(2, QStringLiteral("Comptable"));
        // The waiting change is written straight into the database, because without "assigner" the
        // controller could not be used to create it.
        w.db->execute(QStringLiteral("INSERT INTO role_permission (role_id, permission, created_at, updated_at, "
                                     "sync_status) VALUES (2, 'afficher_eleve', '2024-09-01T08:00:00', "
                                     "'2024-09-01T08:00:00', 'pending')"));
        auto c = assignment(w, roleArgument(2, "Comptable"));
        QVERIFY(!c->canAssign());
        // The waiting change is still counted and shown to a user who may not send it.
        QCOMPARE(c->pendingCount(), qint64(1));
        QCOMPARE(w.f.backend.count("GET", "/roles/2/permissions"), 1);
        QCoro::waitFor(c->togglePermission("créer_eleve"));
        QCoro::waitFor(c->toggleGroupPermissions(c->groupedPermissions().first().keys));
        QCoro::waitFor(c->selectAllPermissions());
        QCoro::waitFor(c->syncNow());
        // Leaving and coming back is what sets off the silent push in pushWhenTheBackEndIsBack;
        // here the same change must set off nothing.
        w.f.goOffline();
        w.f.goOnline();
        // There is no event to wait for when nothing should happen, so a fixed pause and a settled
        // network give an unwanted push the time to show itself before the requests are counted.
        QTest::qWait(200);
        QVERIFY(testsupport::settleNetwork());
        QCOMPARE(w.toggles(2).size(), 0);
        QVERIFY(!c->isPermissionAssigned("créer_eleve"));
        // The waiting row keeps its status: it is neither sent, nor dropped, nor marked as synced.
        QCOMPARE(w.grant(2, "afficher_eleve"), QStringLiteral("pending"));
        QCOMPARE(w.grant(2, "créer_eleve"), QString());
        // Four calls were made above and three notices are expected, all with the same words.
        QCOMPARE(w.f.ui.notices.size(), 3);
        for (const auto &notice : std::as_const(w.f.ui.notices))
            QCOMPARE(notice.message, kNoPermission);
    }

    // A change kept while the back end was away goes out by itself, without
    // a word, once it is back; a push asked for says how it went.
    void pushWhenTheBackEndIsBack()
    {
        RolesWorld w;
        auto c = assignment(w, roleArgument(2, "Comptable"));
        w.f.goOffline();
        QCoro::waitFor(c->togglePermission("afficher_eleve"));
        QCoro::waitFor(c->togglePermission("créer_eleve"));
        QCOMPARE(c->pendingCount(), qint64(2));
        QCOMPARE(w.toggles(2).size(), 0);
        // The two offline changes have already given their notices; the count is taken now so that
        // the push can be shown to add none.
        const int notices = int(w.f.ui.notices.size());
        w.f.goOnline();
        QTRY_COMPARE(w.toggles(2).size(), 2);
        // The requests arrive before their answers are stored, so the pending count and the
        // syncing flag are polled separately after them.
        QTRY_COMPARE(c->pendingCount(), qint64(0));
        QTRY_VERIFY(!c->isSyncing());
        QCOMPARE(int(w.f.ui.notices.size()), notices);
        QVERIFY(c->isPermissionAssigned("afficher_eleve") && c->isPermissionAssigned("créer_eleve"));
        QCOMPARE(w.grant(2, "afficher_eleve"), QStringLiteral("synced"));

        w.f.goOffline();
        QCoro::waitFor(c->togglePermission("modifier_eleve"));
        w.f.ui.notices.clear();
        // A push asked for while offline sends nothing but answers with the number of changes that
        // wait, 1 here, as the first two were synced before.
        QCoro::waitFor(c->syncNow());
        QCOMPARE(w.f.ui.notices.size(), 1);
        QCOMPARE(w.f.ui.notices.first().message, QStringLiteral("Hors ligne — 1 modification(s) en attente"));
        QCOMPARE(int(w.f.ui.notices.first().tone), int(WriteOutcome::Tone::Warning));
        // This time the connectivity service is told directly that the server answers, and that
        // alone must start the push.
        w.f.connectivity->markServerReachable();
        QTRY_COMPARE(c->pendingCount(), qint64(0));
        QTRY_VERIFY(!c->isSyncing());
        w.f.ui.notices.clear();
        // Nothing waits any more, yet a push asked for still gets an answer; silence is kept for
        // the automatic one.
        QCoro::waitFor(c->syncNow());
        QCOMPARE(w.f.ui.notices.first().message, QStringLiteral("Permissions synchronisées"));
        QCOMPARE(int(w.f.ui.notices.first().tone), int(WriteOutcome::Tone::Success));
    }
};

// As the Q_OBJECT class is defined in this source file, its .moc file has to be included after it,
// or its meta-object code would be missing at link time.
TAVELO_TEST(RolesControllersTest)
#include "roles_controllers_test.moc"
