#include "tests/services/sync/sync_test_support.h"
#include "tests/support/test_registry.h"

#include <QElapsedTimer>
#include <QJsonDocument>

#include <algorithm>
#include <QJsonObject>
#include <QSet>

using namespace app;
using testsupport::Envelope;
using testsupport::RecordedRequest;
using testsupport::ScriptedAnswer;

namespace {

const QString kOld = QStringLiteral("2024-01-01T08:00:00.000");
const QString kNew = QStringLiteral("2030-01-01T08:00:00.000Z");

void insertClasse(synctest::Env &env, qint64 id, const QString &nom, const QString &status, bool deleted,
                  bool everSynced)
{
    env.db->execute(QStringLiteral("INSERT INTO classes (id, uuid, nom, cycle, instance_id, is_deleted, created_at, "
                                   "updated_at, synced_at, sync_status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {id, everSynced ? QVariant(QStringLiteral("u%1").arg(id)) : QVariant(), nom,
                     QStringLiteral("Primaire"), synctest::Env::kInstance, deleted ? 1 : 0, kOld, kOld,
                     everSynced ? QVariant(kOld) : QVariant(), status});
}

QJsonObject serverClasse(qint64 id, const QString &nom, const QString &updatedAt = kNew)
{
    return QJsonObject{{"id", id}, {"nom", nom}, {"cycle", "Primaire"}, {"uuid", QStringLiteral("s%1").arg(id)},
                       {"instance_id", synctest::Env::kInstance}, {"created_at", updatedAt}, {"updated_at", updatedAt}};
}

ScriptedAnswer listOf(const QJsonArray &items)
{
    return ScriptedAnswer::json(200, Envelope().success(true).data(items).pagination(1, 50, int(items.size())));
}

} // namespace

class TableSyncStepTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void classesLifecycle()
    {
        synctest::Env env;
        insertClasse(env, 101, QStringLiteral("CP1"), "pending", false, true);      // update accepted
        insertClasse(env, -5, QStringLiteral("Nouvelle"), "pending", false, false); // create, server id 900
        insertClasse(env, 102, QStringLiteral("CE1"), "pending", true, true);       // delete accepted
        insertClasse(env, -6, QStringLiteral("Brouillon"), "pending", true, false); // local deletion only
        insertClasse(env, 103, QStringLiteral("Recréée"), "pending", false, true);  // update 404, recreated
        insertClasse(env, 104, QStringLiteral("Refusée"), "pending", false, true);  // update refused
        insertClasse(env, 105, QStringLiteral("Locale"), "pending", false, true);   // server down; twin pulled
        insertClasse(env, 106, QStringLiteral("Disparue"), "synced", false, true);  // gone from the server
        env.db->execute(QStringLiteral("INSERT INTO matiere_classe (id, classe_id, matiere_id, instance_id, "
                                       "is_deleted, created_at, updated_at, sync_status) "
                                       "VALUES (1, -5, 3, ?, 0, ?, ?, 'pending')"),
                        {synctest::Env::kInstance, kOld, kOld});

        env.backend.on("GET", "/classes", listOf({serverClasse(101, "CP1 serveur"), serverClasse(105, "Serveur", "2023-01-01T00:00:00Z")}));
        env.backend.on("PUT", "/classes/{}", [](const RecordedRequest &r) {
            const qint64 id = r.route.section('/', 2).toLongLong();
            if (id == 103)
                return ScriptedAnswer::json(404, Envelope().success(false).message("Classe introuvable"));
            if (id == 104)
                return ScriptedAnswer::json(
                    422, Envelope().success(false).errors({{"nom", QJsonArray{"Le nom existe déjà"}}}));
            if (id == 105)
                return ScriptedAnswer::json(503, Envelope().success(false).message("Maintenance"));
            return ScriptedAnswer::json(200, Envelope().success(true).data(serverClasse(id, "CP1")));
        });
        env.backend.on("POST", "/classes", [](const RecordedRequest &r) {
            const QString nom = r.json().toObject().value("nom").toString();
            return ScriptedAnswer::json(
                201, Envelope().success(true).data(serverClasse(nom == "Nouvelle" ? 900 : 103, nom)));
        });
        env.backend.on("DELETE", "/classes/{}", ScriptedAnswer::json(200, Envelope().success(true)));

        SyncService service(env.options());
        QVERIFY(QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncClasses"))));

        QCOMPARE(env.row("classes", 101).value("sync_status").toString(), QStringLiteral("synced"));
        QVERIFY(env.row("classes", -5).isEmpty());
        QCOMPARE(env.row("classes", 900).value("sync_status").toString(), QStringLiteral("synced"));
        QCOMPARE(env.row("matiere_classe", 1).value("classe_id").toLongLong(), 900);
        QCOMPARE(env.row("classes", 102).value("is_deleted").toInt(), 1);
        QCOMPARE(env.row("classes", 102).value("sync_status").toString(), QStringLiteral("synced"));
        QVERIFY(env.row("classes", -6).isEmpty());
        QCOMPARE(env.backend.count("DELETE", "/classes/-6"), 0);
        QCOMPARE(env.row("classes", 103).value("sync_status").toString(), QStringLiteral("synced"));
        QCOMPARE(env.row("classes", 104).value("sync_status").toString(), QStringLiteral("error"));
        QCOMPARE(env.row("classes", 105).value("sync_status").toString(), QStringLiteral("pending"));
        QCOMPARE(env.row("classes", 105).value("nom").toString(), QStringLiteral("Locale"));
        QCOMPARE(env.row("classes", 106).value("is_deleted").toInt(), 1);

        // The refusal is shown with its reasons and not sent again.
        QCOMPARE(service.lastErrorForLocalId(QStringLiteral("104")),
                 std::optional<QString>(QStringLiteral("Le nom existe déjà\nnom: Le nom existe déjà")));
        env.backend.clearRequests();
        QVERIFY(QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncClasses"))));
        QCOMPARE(env.backend.count("PUT", "/classes/104"), 0);
        QCOMPARE(env.backend.count("PUT", "/classes/105"), 1);
    }

    void reconcileNeedsAConfirmedEmptyList_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("isDeleted");
        QTest::newRow("total 0") << QByteArray("{\"success\":true,\"data\":[],\"pagination\":{\"current_page\":1,\"last_page\":1,\"per_page\":50,\"total\":0}}") << 1;
        QTest::newRow("no total") << QByteArray("{\"success\":true,\"data\":[],\"pagination\":{\"current_page\":1,\"last_page\":1,\"per_page\":50}}") << 0;
    }
    void reconcileNeedsAConfirmedEmptyList()
    {
        QFETCH(QByteArray, body);
        synctest::Env env;
        insertClasse(env, 50, QStringLiteral("CM2"), "synced", false, true);
        env.backend.on("GET", "/classes", ScriptedAnswer::raw(200, body, "application/json"));
        SyncService service(env.options());
        QVERIFY(QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncClasses"))));
        QTEST(env.row("classes", 50).value("is_deleted").toInt(), "isDeleted");
    }

    // Rows created here go out a few at a time: never more than the window
    // waits at once, and each answer is judged on its own row (accepted and
    // moved with its references, refused, or left pending when cut off).
    void createsGoOutTogetherEachJudgedAlone()
    {
        synctest::Env env;
        for (int i = 1; i <= 9; ++i) {
            insertClasse(env, -i, QStringLiteral("Classe %1").arg(i), "pending", false, false);
            env.db->execute(QStringLiteral("INSERT INTO matiere_classe (id, classe_id, matiere_id, instance_id, "
                                           "is_deleted, created_at, updated_at, sync_status) "
                                           "VALUES (?, ?, 3, ?, 0, ?, ?, 'pending')"),
                            {i, -i, synctest::Env::kInstance, kOld, kOld});
        }
        env.emptyList("/classes");
        constexpr int kDelayMs = 300;
        QElapsedTimer clock;
        clock.start();
        QList<qint64> arrivals;
        QSet<QString> sent;
        env.backend.on("POST", "/classes", [&](const RecordedRequest &r) {
            arrivals << clock.elapsed();
            const QString nom = r.json().toObject().value("nom").toString();
            sent.insert(nom);
            ScriptedAnswer answer;
            if (nom == QLatin1String("Classe 3"))
                answer = ScriptedAnswer::json(422, Envelope().success(false).message("Nom déjà pris"));
            else if (nom == QLatin1String("Classe 6"))
                answer = ScriptedAnswer::dropped();
            else
                answer = ScriptedAnswer::json(201, Envelope().success(true).data(
                                                       serverClasse(2000 + nom.section(' ', 1).toInt(), nom)));
            answer.delayMs = kDelayMs;
            return answer;
        });
        SyncService service(env.options());
        QVERIFY(QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncClasses"))));

        QCOMPARE(sent.size(), 9);
        const auto together = std::count_if(arrivals.cbegin(), arrivals.cend(),
                                            [&](qint64 at) { return at < arrivals.first() + kDelayMs; });
        QVERIFY2(together >= 2 && together <= 4, qPrintable(QString::number(together)));
        for (int i = 1; i <= 9; ++i) {
            const QVariantMap local = env.row("classes", -i);
            const QVariantMap server = env.row("classes", 2000 + i);
            const qint64 reference =
                env.db->queryValue(QStringLiteral("SELECT classe_id FROM matiere_classe WHERE id = ?"), {i}).toLongLong();
            if (i == 3) {
                QCOMPARE(local.value("sync_status").toString(), QStringLiteral("error"));
                QCOMPARE(reference, qint64(-3));
            } else if (i == 6) {
                QCOMPARE(local.value("sync_status").toString(), QStringLiteral("pending"));
                QCOMPARE(reference, qint64(-6));
            } else {
                QVERIFY(local.isEmpty());
                QCOMPARE(server.value("sync_status").toString(), QStringLiteral("synced"));
                QCOMPARE(reference, qint64(2000 + i));
            }
        }
    }

    // A push cut off midway leaves the unconfirmed rows pending; the next
    // run, by another instance of the service, finishes them, and nothing is
    // created twice.
    void interruptedPushIsFinishedByTheNextRun()
    {
        synctest::Env env;
        for (int i = 1; i <= 3; ++i)
            insertClasse(env, -i, QStringLiteral("Classe %1").arg(i), "pending", false, false);
        env.emptyList("/classes");
        int calls = 0;
        bool cut = true;
        QHash<QString, int> created;
        env.backend.on("POST", "/classes", [&](const RecordedRequest &r) {
            const QString nom = r.json().toObject().value("nom").toString();
            ++calls;
            if (cut && nom == QLatin1String("Classe 2"))
                return ScriptedAnswer::dropped();
            created[nom] += 1;
            return ScriptedAnswer::json(201, Envelope().success(true).data(serverClasse(1000 + calls, nom)));
        });
        {
            SyncService first(env.options());
            QVERIFY(QCoro::waitFor(first.runStepExclusive(QStringLiteral("syncClasses"))));
        }
        const auto pending = env.db->query(QStringLiteral("SELECT id FROM classes WHERE sync_status = 'pending'"));
        QCOMPARE(pending.size(), 1);
        cut = false;
        SyncService second(env.options());
        QVERIFY(QCoro::waitFor(second.runStepExclusive(QStringLiteral("syncClasses"))));
        QCOMPARE(env.db->queryValue(QStringLiteral("SELECT COUNT(*) FROM classes WHERE sync_status = 'synced' AND id > 0"))
                     .toInt(),
                 3);
        QCOMPARE(env.db->queryValue(QStringLiteral("SELECT COUNT(*) FROM classes WHERE id < 0")).toInt(), 0);
        QCOMPARE(created.size(), 3);
        for (int count : std::as_const(created))
            QCOMPARE(count, 1);
    }
};

TAVELO_TEST(TableSyncStepTest)
#include "table_sync_step_test.moc"
