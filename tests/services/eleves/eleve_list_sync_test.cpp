// The students list against the fake back end's students resource and a
// real database file: what was read online is what the cache gives offline
// for the same query, and the students step runs as part of a run.
#include "tests/services/eleves/eleves_test_support.h"
#include "tests/support/test_registry.h"

#include "app/services/sync/sync_service.h"

#include <QSignalSpy>

using namespace app;
using elevestest::ElevesEnv;
using elevestest::idsOf;
using elevestest::serverEleve;
using testsupport::PagedResource;

namespace {

const QStringList kListNoms{"Bah", "Baldé", "Barry", "Camara", "Diallo", "Sow", "Touré"};

// 70 students over classes 1 to 5, two to a name, first names in order.
QList<QJsonObject> seededEleves()
{
    QList<QJsonObject> rows;
    for (int i = 0; i < 70; ++i) {
        const QString nom = kListNoms.at(i % kListNoms.size());
        const QString prenom = QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0'));
        rows << serverEleve(100 + i, nom, prenom, 1 + i % 5, 40 + i % 9);
    }
    return rows;
}

} // namespace

class EleveListSyncTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { ServiceRegistry::instance().clear(); }

    // Every page of a query read online, then offline: the same rows in the
    // same order, the same paging.
    void onlineThenOfflineGiveTheSameRows_data()
    {
        QTest::addColumn<qint64>("classeId"); // 0: every class
        QTest::addColumn<QString>("cycle");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("descending");
        QTest::newRow("class and search") << qint64(3) << "" << "ba" << false;
        QTest::newRow("cycle, by name descending") << qint64(0) << "Collège" << "" << true;
        QTest::newRow("class, cycle and search") << qint64(1) << "Primaire" << "BA" << false;
    }
    void onlineThenOfflineGiveTheSameRows()
    {
        QFETCH(qint64, classeId);
        QFETCH(QString, cycle);
        QFETCH(QString, search);
        QFETCH(bool, descending);
        ElevesEnv e;
        PagedResource &eleves = e.f.declare(QStringLiteral("/eleves"), {"nom", "prenom"}, {"classe_id", "cycle"});
        eleves.seed(seededEleves());
        EleveApiService::ListQuery q;
        q.pageSize = 4;
        q.search = search;
        q.cycle = cycle;
        q.descending = descending;
        if (classeId)
            q.classeId = classeId;

        // The whole cache first, as a run leaves it.
        QVERIFY(QCoro::waitFor(e.service->reconcileLocalElevesWithServer()).complete);
        QCOMPARE(e.count(), 70);

        QList<QVariantMap> online;
        int lastPage = 1;
        for (q.page = 1; q.page <= lastPage; ++q.page) {
            online << QCoro::waitFor(e.service->getEleves(q));
            QVERIFY(online.last().value("success").toBool());
            QVERIFY(!online.last().contains("fromCache"));
            lastPage = online.last().value("last_page").toInt();
        }
        QVERIFY(online.first().value("total").toInt() > q.pageSize);

        e.f.goOffline();
        for (q.page = 1; q.page <= lastPage; ++q.page) {
            const QVariantMap local = QCoro::waitFor(e.service->getEleves(q));
            QVERIFY(local.value("fromCache").toBool());
            const QVariantMap &server = online.at(q.page - 1);
            QCOMPARE(idsOf(local.value("data")), idsOf(server.value("data")));
            for (const char *key : {"current_page", "last_page", "per_page", "total"})
                QCOMPARE(local.value(QLatin1String(key)).toInt(), server.value(QLatin1String(key)).toInt());
        }
    }

    // A page read online is cached, after it was handed back, as the back
    // end gave it.
    void onlinePageIsCachedAfterItIsHandedBack()
    {
        ElevesEnv e;
        PagedResource &eleves = e.f.declare(QStringLiteral("/eleves"), {"nom"}, {"classe_id"});
        eleves.seed(seededEleves());
        EleveApiService::ListQuery q;
        q.pageSize = 10;
        const QVariantMap result = QCoro::waitFor(e.service->getEleves(q));
        QCOMPARE(idsOf(result.value("data")).size(), 10);
        QTRY_COMPARE(e.count(), 10);
        const QVariantMap cached = QCoro::waitFor(e.service->dao().getById(idsOf(result.value("data")).first())).value();
        QCOMPARE(cached.value("utilisateur").toMap().value("telephone").toString(), QStringLiteral("622 11 22 33"));
    }

    // The students step stands at its place in the run and is the
    // reconciliation: the students the back end lists are stored, those it
    // no longer lists are marked deleted; it shows "pulling_eleves" and
    // sends nothing.
    void studentsStepRunsInARun()
    {
        ElevesEnv e;
        PagedResource &eleves = e.f.declare(QStringLiteral("/eleves"), {"nom"}, {"classe_id"});
        QList<QJsonObject> listed = seededEleves();
        eleves.seed(listed);
        e.cache({serverEleve(900, "Parti", "Awa")});
        SyncService &sync = e.f.startSync();
        const QStringList order = sync.stepNames();
        QVERIFY(order.contains(EleveApiService::kStep));
        QCOMPARE(SyncService::runOrder().indexOf(EleveApiService::kStep), 14);
        QVERIFY(order.indexOf(EleveApiService::kStep) > order.indexOf(QStringLiteral("syncRoles")));

        QStringList statuses;
        QObject::connect(&sync, &SyncService::statusChanged, &sync, [&statuses](const QString &s) {
            if (s.endsWith(QLatin1String("_eleves")))
                statuses << s;
        });
        QVERIFY(QCoro::waitFor(sync.runStepExclusive(EleveApiService::kStep)));
        QCOMPARE(statuses, (QStringList{"syncing_eleves", "pulling_eleves"}));
        QCOMPARE(e.count("is_deleted = 0"), 70);
        QCOMPARE(e.row(900).value("is_deleted").toInt(), 1);
        for (const testsupport::RecordedRequest &r : e.f.backend.requests())
            if (r.route.startsWith(QLatin1String("/eleves")))
                QCOMPARE(r.method, QStringLiteral("GET"));
        QCOMPARE(e.f.backend.count("GET", "/eleves"), 1);
    }
};

TAVELO_TEST(EleveListSyncTest)
#include "eleve_list_sync_test.moc"
