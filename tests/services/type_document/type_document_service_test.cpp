// The document types service on a real database file, the fake back end and
// the real session and synchronisation services: offline pages, the local
// work heading every online page, an update the back end no longer knows,
// refusals kept on the row, and an offline creation sent by the step once
// the back end answers again.
#include "tests/support/feature_fixture.h"
#include "tests/support/test_registry.h"

#include "app/core/service_registry.h"
#include "app/services/type_document/type_document_api_service.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace app;
using testsupport::Envelope;
using testsupport::FeatureFixture;
using testsupport::ScriptedAnswer;

namespace {

const QStringList kTypeDocumentKeys{QStringLiteral("afficher_type_document"), QStringLiteral("créer_type_document"),
                                    QStringLiteral("modifier_type_document"),
                                    QStringLiteral("supprimer_type_document")};

struct TypeDocumentEnv {
    TypeDocumentEnv()
    {
        f.signIn(kTypeDocumentKeys);
        service = f.putService<TypeDocumentApiService>();
        QCoro::waitFor(service->onInit());
        f.startSync();
        db = QCoro::waitFor(f.database->database());
    }

    void stored(qint64 id, const QString &nom, const QString &status = QStringLiteral("synced"))
    {
        db->execute(QStringLiteral("INSERT INTO types_document (id, nom, description, instance_id, is_deleted, "
                                   "created_at, updated_at, synced_at, sync_status) "
                                   "VALUES (?, ?, 'Pièce', ?, 0, '2025-01-01T08:00:00', '2025-01-01T08:00:00', ?, ?)"),
                    {id, nom, FeatureFixture::kInstance,
                     status == QLatin1String("synced") ? QVariant(QStringLiteral("2025-01-01T08:00:00")) : QVariant(),
                     status});
    }

    QString status(qint64 id) { return f.row(QStringLiteral("types_document"), id).value("sync_status").toString(); }

    FeatureFixture f;
    TypeDocumentApiService *service = nullptr;
    SqliteConnection *db = nullptr;
};

TypeDocumentApiService::ListQuery typeDocumentQuery(int page, int size, const QString &search = {})
{
    TypeDocumentApiService::ListQuery q;
    q.page = page;
    q.pageSize = size;
    q.search = search;
    return q;
}

} // namespace

class TypeDocumentServiceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { ServiceRegistry::instance().clear(); }

    // 25 types at 10 a page: 10, 10, 5, then nothing; the search looks in
    // the name, then the description, in lower case, accents kept.
    void offlinePagesAndSearch()
    {
        TypeDocumentEnv env;
        for (int i = 1; i <= 25; ++i)
            env.stored(i, QStringLiteral("Type %1").arg(i, 2, 10, QLatin1Char('0')));
        env.stored(26, QStringLiteral("Relevé"));
        env.db->execute("UPDATE types_document SET is_deleted = 1 WHERE id = 26");
        env.f.goOffline();
        const QList<int> sizes{10, 10, 5, 0};
        for (int page = 1; page <= 4; ++page) {
            const Page<TypeDocument> one = QCoro::waitFor(env.service->getAll(typeDocumentQuery(page, 10)));
            QCOMPARE(one.items.size(), sizes.at(page - 1));
            QCOMPARE(one.total, 25);
            QCOMPARE(one.lastPage, 3);
            QCOMPARE(one.page, page);
        }
        QCOMPARE(QCoro::waitFor(env.service->getAll(typeDocumentQuery(3, 10))).items.first().nom,
                 QStringLiteral("Type 21"));
        env.stored(40, QStringLiteral("Bulletin élève"));
        QCOMPARE(QCoro::waitFor(env.service->getAll(typeDocumentQuery(1, 10, "ÉLÈVE"))).items.size(), 1);
        QCOMPARE(QCoro::waitFor(env.service->getAll(typeDocumentQuery(1, 10, "eleve"))).items.size(), 0);
        QCOMPARE(QCoro::waitFor(env.service->getAll(typeDocumentQuery(1, 50, "pièce"))).items.size(), 26);
        QCOMPARE(QCoro::waitFor(env.service->getAll(typeDocumentQuery(1, 10))).total, 26);
    }

    // Online, a type not yet on the back end heads every page it is asked
    // for, unless that page already lists it.
    void unpushedTypesHeadEveryOnlinePage()
    {
        TypeDocumentEnv env;
        auto &listed = env.f.declare(QStringLiteral("/types-document"), {"nom"}, {});
        QList<QJsonObject> rows;
        for (int i = 1; i <= 25; ++i)
            rows << QJsonObject{{"id", i}, {"nom", QStringLiteral("Type %1").arg(i)}, {"instance_id", FeatureFixture::kInstance}};
        listed.seed(rows);
        env.f.backend.enqueue("POST", "/types-document", ScriptedAnswer::json(503, Envelope().success(false)));
        const auto waiting = QCoro::waitFor(env.service->create(QStringLiteral("Attestation"), QString()));
        QVERIFY(waiting.outcome.keptLocally());
        const QString waitingId = *waiting.record->id;
        for (int page = 1; page <= 3; ++page) {
            const Page<TypeDocument> one = QCoro::waitFor(env.service->getAll(typeDocumentQuery(page, 10)));
            QCOMPARE(*one.items.first().id, waitingId);
            QCOMPARE(one.items.size(), page == 3 ? 6 : 11);
        }
        // Stored as listed: the back end's rows are in the table, synced.
        QCOMPARE(env.status(7), QStringLiteral("synced"));
    }

    // What each answer to a write comes to, for the screen and the row: a
    // refusal is never "saved locally" and no run sends it again.
    void writeAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("rowStatus");
        QTest::addColumn<int>("resent");
        QTest::newRow("422") << 422 << "refused" << "error" << 0;
        QTest::newRow("403") << 403 << "refused" << "error" << 0;
        QTest::newRow("409") << 409 << "refused" << "error" << 0;
        QTest::newRow("500") << 500 << "kept" << "pending" << 1;
        QTest::newRow("429") << 429 << "kept" << "pending" << 1;
    }
    void writeAnswers()
    {
        QFETCH(int, status);
        QFETCH(QString, kind);
        QFETCH(QString, rowStatus);
        QFETCH(int, resent);
        TypeDocumentEnv env;
        env.f.backend.on("POST", "/types-document",
                         ScriptedAnswer::json(status, Envelope().success(false).message("Ce nom existe déjà")));
        const auto made = QCoro::waitFor(env.service->create(QStringLiteral("Reçu"), QStringLiteral("Paiement")));
        QCOMPARE(made.outcome.refused(), kind == QLatin1String("refused"));
        QCOMPARE(made.outcome.keptLocally(), kind == QLatin1String("kept"));
        QCOMPARE(made.outcome.toResultMap().value("pendingSync").toBool(), kind == QLatin1String("kept"));
        if (made.outcome.refused())
            QCOMPARE(made.outcome.message, QStringLiteral("Ce nom existe déjà"));
        const qint64 id = made.record->id->toLongLong();
        QVERIFY(id < 0);
        QCOMPARE(env.status(id), rowStatus);

        const int before = env.f.backend.count("POST", "/types-document");
        env.f.backend.on("GET", "/types-document", ScriptedAnswer::json(200, Envelope().success(true).data(QJsonArray())));
        QVERIFY(QCoro::waitFor(env.f.sync->runStepExclusive(TypeDocumentApiService::kStep)));
        QCOMPARE(env.f.backend.count("POST", "/types-document") - before, resent);
        QCOMPARE(env.status(id), rowStatus);
    }

    // An update the back end no longer knows (404) is sent again as a
    // creation and the row ends under the new server id.
    void anUpdateAnswered404BecomesACreation()
    {
        TypeDocumentEnv env;
        env.stored(31, QStringLiteral("Relevé"));
        env.f.backend.on("PUT", "/types-document/31",
                         ScriptedAnswer::json(404, Envelope().success(false).message("Introuvable")));
        env.f.backend.on("POST", "/types-document",
                         ScriptedAnswer::json(201, Envelope().success(true).data(QJsonObject{
                                                       {"id", 77}, {"nom", "Relevé de notes"},
                                                       {"instance_id", FeatureFixture::kInstance}})));
        const auto changed = QCoro::waitFor(env.service->update(31, QStringLiteral("Relevé de notes"), std::nullopt));
        QVERIFY2(changed.outcome.saved(), qPrintable(changed.outcome.message));
        QCOMPARE(env.f.backend.count("PUT", "/types-document/31"), 1);
        const auto posts = env.f.backend.requestsTo("POST", "/types-document");
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().json().toObject().value("nom").toString(), QStringLiteral("Relevé de notes"));
        QVERIFY(env.f.row("types_document", 31).isEmpty());
        QCOMPARE(env.status(77), QStringLiteral("synced"));
    }

    // A deletion the back end answers 404 or 410 is done: deleted and
    // synced, never resent.
    void aDeletionOfAMissingTypeIsDone_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("404") << 404;
        QTest::newRow("410") << 410;
    }
    void aDeletionOfAMissingTypeIsDone()
    {
        QFETCH(int, status);
        TypeDocumentEnv env;
        env.stored(31, QStringLiteral("Relevé"));
        env.f.backend.on("DELETE", "/types-document/31",
                         ScriptedAnswer::json(status, Envelope().success(false).message("Introuvable")));
        const WriteOutcome gone = QCoro::waitFor(env.service->remove(31));
        QVERIFY2(gone.saved(), qPrintable(gone.message));
        const QVariantMap row = env.f.row("types_document", 31);
        QCOMPARE(row.value("is_deleted").toInt(), 1);
        QCOMPARE(row.value("sync_status").toString(), QStringLiteral("synced"));

        // A type never sent is removed here, with no request.
        env.f.goOffline();
        const auto local = QCoro::waitFor(env.service->create(QStringLiteral("Coffre"), QString()));
        const qint64 localId = local.record->id->toLongLong();
        env.f.backend.clearRequests();
        const WriteOutcome removed = QCoro::waitFor(env.service->remove(localId));
        QVERIFY(removed.saved());
        QCOMPARE(removed.message, QStringLiteral("Type supprimé localement"));
        QVERIFY(env.f.row("types_document", localId).isEmpty());
        QVERIFY(env.f.backend.requests().isEmpty());
    }

    // Made offline, the type goes out with the step once the back end
    // answers again and ends under the server's id.
    void anOfflineCreationIsPushedByTheStep()
    {
        TypeDocumentEnv env;
        auto &listed = env.f.declare(QStringLiteral("/types-document"), {"nom"}, {});
        listed.nextId = 500;
        env.f.goOffline();
        const auto made = QCoro::waitFor(env.service->create(QStringLiteral("Certificat"), QStringLiteral("Scolarité")));
        QVERIFY(made.outcome.keptLocally());
        QCOMPARE(made.outcome.message, QStringLiteral("Type créé localement (sera synchronisé plus tard)"));
        const qint64 localId = made.record->id->toLongLong();
        QVERIFY(localId < 0);
        QCOMPARE(env.f.backend.count("POST", "/types-document"), 0);

        env.f.goOnline();
        QVERIFY(QCoro::waitFor(env.f.sync->runStepExclusive(TypeDocumentApiService::kStep)));
        QCOMPARE(env.f.backend.count("POST", "/types-document"), 1);
        const QJsonObject body = env.f.backend.requestsTo("POST", "/types-document").first().json().toObject();
        QCOMPARE(body.value("nom").toString(), QStringLiteral("Certificat"));
        QCOMPARE(body.value("description").toString(), QStringLiteral("Scolarité"));
        QVERIFY(env.f.row("types_document", localId).isEmpty());
        const QList<QVariantMap> rows = env.db->query("SELECT * FROM types_document WHERE nom = 'Certificat'");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("id").toLongLong(), 500);
        QCOMPARE(rows.first().value("sync_status").toString(), QStringLiteral("synced"));
        // The list of the step is the resource's own route, nothing else.
        for (const auto &r : env.f.backend.requests())
            QVERIFY2(r.route.startsWith("/types-document") || r.route.startsWith("/auth"), qPrintable(r.route));
    }
};

TAVELO_TEST(TypeDocumentServiceTest)
#include "type_document_service_test.moc"
