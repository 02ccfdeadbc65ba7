// The connected users' establishment filter, for the platform's staff: the
// establishments' service's list (every page, nothing stored), by name; a
// chosen establishment no longer listed is let go.
#include "tests/support/feature_fixture.h"
#include "tests/support/test_registry.h"

#include "app/modules/users/controllers/connected_users_controller.h"
#include "app/services/schools/school_api_service.h"
#include "app/services/users/user_api_service.h"

#include <QJsonArray>
#include <QTest>

using namespace app;
using testsupport::Envelope;
using testsupport::ScriptedAnswer;

// Signs in a user, scripts the answers for connected users and establishments, then starts the
// controller and waits for its filter list. The checks cover the order and content of that list,
// the dropping of a filter chosen beforehand, the single request made and the untouched schools
// table.
class ConnectedUsersFilterTest : public QObject
{
    Q_OBJECT

private slots:
    void platformStaffChooseAmongTheEstablishments()
    {
        testsupport::FeatureFixture f;
        f.routes->state().user = testsupport::SessionRoutes::sampleUser(7, QStringLiteral("Brindel"));
        f.signIn({QStringLiteral("afficher_utilisateur")});
        // Declared after the fixture and before the controller, so that it is destroyed after the
        // controller and before the fixture it draws on.
        UserApiService users(f.restContext(), f.database.get());
        // The controller's constructor takes only the users' service, so this one is registered
        // before start() needs it.
        ServiceRegistry::instance().put<SchoolApiService>(
            std::make_unique<SchoolApiService>(f.restContext(), f.database.get()));
        f.backend.on(QStringLiteral("GET"), QStringLiteral("/users/connected"),
                     ScriptedAnswer::json(200, QJsonObject{{"success", true}, {"data", QJsonArray()}, {"count", 0}}));
        // Out of name order on purpose, with one blank name: three rows come in, and two are
        // expected out, id 4 before id 3.
        const QJsonArray schools{QJsonObject{{"id", 3}, {"nom", "lycée Donka"}},
                                 QJsonObject{{"id", 9}, {"nom", "  "}},
                                 QJsonObject{{"id", 4}, {"nom", "Collège Camayenne"}}};
        QJsonObject page = Envelope().success(true).data(schools).toJson();
        // last_page equals current_page, so one read completes the list, as the request count
        // below expects.
        page.insert(QStringLiteral("pagination"), QJsonObject{{"current_page", 1}, {"last_page", 1}, {"total", 3}});
        f.backend.on(QStringLiteral("GET"), QStringLiteral("/instances"), ScriptedAnswer::json(200, page));

        ConnectedUsersController c(users);
        c.setUiPort(&f.ui);
        // 42 is none of the ids 3, 9 and 4, so the filter must be empty once the list has loaded.
        c.setInstanceFilter(42);
        c.start();
        // Not loading is also true before a load begins, so the list must be non-empty as well.
        QTRY_VERIFY(!c.isLoadingInstances() && !c.filterInstances().isEmpty());
        QStringList names;
        for (const QVariant &entry : c.filterInstances())
            names << entry.toMap().value(QStringLiteral("nom")).toString();
        QCOMPARE(names, (QStringList{"Collège Camayenne", "lycée Donka"}));
        QCOMPARE(c.filterInstances().first().toMap().value(QStringLiteral("id")).toLongLong(), qint64(4));
        QVERIFY(!c.instanceFilter().has_value());
        const auto reads = f.backend.requestsTo(QStringLiteral("GET"), QStringLiteral("/instances"));
        QCOMPARE(reads.size(), 1);
        QCOMPARE(reads.first().query.queryItemValue(QStringLiteral("per_page")), QStringLiteral("200"));
        SqliteConnection *db = QCoro::waitFor(f.database->database());
        // Counted after the list has loaded, so a row written while loading would show up here.
        QCOMPARE(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM schools")).toInt(), 0);
    }
};

TAVELO_TEST(ConnectedUsersFilterTest)
#include "connected_users_filter_test.moc"
