// The groups service on a real database file, the fake back end and the
// real session and synchronisation services.
#include "tests/support/creation_outcome_rows.h"
#include "tests/support/feature_fixture.h"
#include "tests/support/test_registry.h"

#include "app/core/service_registry.h"
#include "app/data/instance_scope.h"
#include "app/database/daos/groupe_dao.h"
#include "app/services/groupes/groupe_api_service.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace app;
using testsupport::Envelope;
using testsupport::FeatureFixture;
using testsupport::RecordedRequest;
using testsupport::ScriptedAnswer;

namespace {

// Calls the groups service and checks three things after each step: the outcome it returns, the
// row left in the groupes table and the requests the back end recorded. Apart from dedupe(), which
// works on plain values, a test builds its own GroupesEnv, scripts the routes it needs, waits for
// the service call with QCoro::waitFor and compares. A route has to be scripted before the call
// that reaches it, and recorded requests are cleared before a second half counts its own. Positive
// ids stand for groups the server knows, negative ones for groups that exist only locally.
constexpr qint64 kGroupesInstance = FeatureFixture::kInstance;

struct GroupesEnv {
    // Signs in with the four group permissions first, then registers the service, starts
    // synchronisation and fetches the connection. The service and db pointers are never deleted
    // here, and tests use them only while f is alive.
    GroupesEnv()
    {
        f.signIn({QStringLiteral("afficher_groupe"), QStringLiteral("créer_groupe"),
                  QStringLiteral("modifier_groupe"), QStringLiteral("supprimer_groupe")});
        service = f.putService<GroupeApiService>();
        f.startSync();
        db = QCoro::waitFor(f.database->database());
    }

    // Writes a row straight into the table, past the service, so that a test can start from a
    // known state without any request. The three timestamps share one value and the uuid follows
    // the id: stored(5, "Matin") gives the uuid g-5 and the status synced.
    void stored(qint64 id, const QString &nom, qint64 instanceId = kGroupesInstance,
                const QString &status = QStringLiteral("synced"), const QString &createdAt = QStringLiteral("2024-09-01T08:00:00"))
    {
        db->execute(QStringLiteral("INSERT INTO groupes (id, uuid, nom, instance_id, is_deleted, created_at, updated_at, "
                                   "synced_at, sync_status) VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?)"),
                    {id, QStringLiteral("g-%1").arg(id), nom, instanceId, createdAt, createdAt, createdAt, status});
    }

    // Comes back empty when no row has the id; deletions() relies on that to see that a row is
    // really gone.
    QVariantMap row(qint64 id) { return f.row(QStringLiteral("groupes"), id); }
    // Counts rows flagged as deleted too, since the query has no condition.
    int count() { return db->queryValue("SELECT COUNT(*) FROM groupes").toInt(); }

    FeatureFixture f;
    GroupeApiService *service = nullptr;
    SqliteConnection *db = nullptr;
};

// The session's establishment taken away for a while.
class NoGroupesEstablishment : public ScopeSession {
public:
    // Installs itself as the scope session and remembers the one it replaces; the destructor puts
    // that one back. Declare it after the GroupesEnv, so that the environment signs in under the
    // real session and the real session is restored before the environment goes.
    NoGroupesEstablishment() : m_previous(scopeSession()) { setScopeSession(this); }
    ~NoGroupesEstablishment() override { setScopeSession(m_previous); }
    std::optional<qint64> signedInUserInstanceId() const override { return std::nullopt; }
    QCoro::Task<std::optional<QList<qint64>>> scopedClasseIdsOrNull() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QList<qint64>>> scopedGroupeIdsOrNull() override { co_return std::nullopt; }

private:
    ScopeSession *m_previous;
};

QJsonObject serverGroupe(qint64 id, const QString &nom)
{
    return QJsonObject{{"id", id}, {"nom", nom}, {"instance_id", kGroupesInstance}};
}

// Joins name and id as "G1#5", so that one list comparison checks names, ids and order together. A
// group without an id ends in a bare "#".
QStringList namesOf(const QList<Groupe> &groupes)
{
    QStringList names;
    for (const Groupe &g : groupes)
        names << g.nom + QLatin1Char('#') + g.id.value_or(QString());
    return names;
}

} // namespace

class GroupeApiServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after each test function and each data row, once the local GroupesEnv is destroyed, so
    // that the next one starts with an empty registry.
    void cleanup() { ServiceRegistry::instance().clear(); }

    // What a group created here comes to, for each answer of the back end. A
    // group made offline takes a temporary id; a refusal stays on its row.
    void createOutcomes_data() { testsupport::addCreationOutcomeRows(); }
    void createOutcomes()
    {
        // A positive answer is the HTTP status to send. Zero or less scripts a dropped connection,
        // and a negative value also takes the application offline.
        QFETCH(int, answer);
        QFETCH(int, kind);
        QFETCH(QString, stored);
        GroupesEnv e;
        if (answer > 0) {
            Envelope envelope;
            // The data holds group 640 even when the answer is a refusal, which lets the id check
            // below show that a refused creation does not adopt it.
            envelope.success(answer < 300)
                .message(answer < 300 ? QStringLiteral("Groupe créé") : QStringLiteral("Refusé"))
                .data(serverGroupe(640, QStringLiteral("Groupe A")));
            e.f.backend.on("POST", "/groupes", ScriptedAnswer::json(answer, envelope));
        } else {
            e.f.backend.on("POST", "/groupes", ScriptedAnswer::dropped());
        }
        // A 422 on a name looks the back end's group up: there is none.
        e.f.backend.on("GET", "/groupes", ScriptedAnswer::json(200, Envelope().success(true).data(QJsonArray())));
        if (answer < 0)
            e.f.goOffline();
        // The blanks around the name are deliberate: the row and the request body must both hold
        // "Groupe A".
        const auto result = QCoro::waitFor(e.service->createGroupe(QStringLiteral("  Groupe A ")));
        QCOMPARE(int(result.outcome.kind), kind);
        QVERIFY(result.record.has_value());
        const qint64 id = result.record->id->toLongLong();
        QVERIFY(result.outcome.saved() ? id == 640 : id < 0);
        QCOMPARE(e.row(id).value("sync_status").toString(), stored);
        QCOMPARE(e.row(id).value("nom").toString(), QStringLiteral("Groupe A"));
        // One row in every case: after a success, no temporary row may stay beside group 640.
        QCOMPARE(e.count(), 1);
        // With -1 nothing is expected to have left, so there is no first request to read.
        // Otherwise the whole body is compared, and an extra field, such as the temporary id,
        // would fail the test.
        if (answer != -1) {
            const QJsonObject body = e.f.backend.requestsTo("POST", "/groupes").first().json().toObject();
            QCOMPARE(body, (QJsonObject{{"nom", "Groupe A"}, {"instance_id", kGroupesInstance}}));
        }
    }

    // Only the list refreshes the token and asks again after a 401; a write
    // answered 401 waits for a new sign-in, unsent again meanwhile.
    void unauthorisedAnswers()
    {
        GroupesEnv e;
        e.f.backend.on("GET", "/groupes",
                       ScriptedAnswer::json(200, Envelope().success(true).data(QJsonArray{serverGroupe(5, "G1")})
                                                     .pagination(1, 30, 1)));
        e.f.routes->unauthorisedOnce("GET", "/groupes");
        const auto listed = QCoro::waitFor(e.service->page(GroupeApiService::ListQuery()));
        QVERIFY(listed.ok());
        QCOMPARE(namesOf(listed.value->items), QStringList{"G1#5"});
        // The first GET gets the 401, one refresh follows, and the second GET gets the scripted
        // page.
        QCOMPARE(e.f.backend.count("GET", "/groupes"), 2);
        QCOMPARE(e.f.backend.count("POST", "/auth/refresh"), 1);

        // The second half counts from a point where nothing of the first is
        // still on its way.
        QVERIFY(testsupport::settleUntil([&e]() { return !e.f.session->refresher().isRefreshing(); }));
        e.f.backend.clearRequests();
        e.f.backend.on("POST", "/groupes", ScriptedAnswer::json(201, Envelope().success(true).data(serverGroupe(9, "G2"))));
        e.f.routes->unauthorisedOnce("POST", "/groupes");
        const auto created = QCoro::waitFor(e.service->createGroupe(QStringLiteral("G2")));
        QCOMPARE(created.outcome.kind, WriteOutcome::Kind::NeedsSignIn);
        // The scripted 201 is never reached: a second POST would have received it and turned the
        // outcome into a saved one.
        QCOMPARE(e.f.backend.count("POST", "/groupes"), 1);
        QCOMPARE(e.f.backend.count("POST", "/auth/refresh"), 0);
        const qint64 id = created.record->id->toLongLong();
        QVERIFY(id < 0);
        QCOMPARE(e.row(id).value("sync_status").toString(), QStringLiteral("pending"));
    }

    // Writes without an establishment are refused before anything is
    // written; lists without one are empty.
    void withoutEstablishment()
    {
        GroupesEnv e;
        // A stored group makes the empty lists below meaningful: they come from the missing
        // establishment, not from an empty table.
        e.stored(3, QStringLiteral("G1"));
        NoGroupesEstablishment none;
        e.f.goOffline();
        const auto created = QCoro::waitFor(e.service->createGroupe(QStringLiteral("G2")));
        QVERIFY(created.outcome.refused());
        QCOMPARE(created.outcome.message, QStringLiteral("École introuvable pour créer le groupe"));
        QCOMPARE(e.count(), 1);
        const Page<Groupe> local = QCoro::waitFor(e.service->localPage(GroupeApiService::ListQuery()));
        QCOMPARE(local.items.size(), 0);
        // An empty result still counts as one page, not zero.
        QCOMPARE(local.lastPage, 1);
        QCOMPARE(QCoro::waitFor(e.service->groupesForFilter()).size(), 0);
    }

    // A deletion the back end refuses is undone; a group that never reached
    // it goes without a request, even when no row has that id.
    void deletions()
    {
        GroupesEnv e;
        e.stored(11, QStringLiteral("G1"));
        e.f.backend.on("DELETE", "/groupes/{}", ScriptedAnswer::json(409, Envelope().success(false).message("Utilisé")));
        QVERIFY(QCoro::waitFor(e.service->deleteGroupe(11)).refused());
        // The refusal must bring back both the flag and the former status; a row left pending
        // would look like a change still to send.
        QCOMPARE(e.row(11).value("is_deleted").toInt(), 0);
        QCOMPARE(e.row(11).value("sync_status").toString(), QStringLiteral("synced"));

        e.f.goOffline();
        const auto local = QCoro::waitFor(e.service->createGroupe(QStringLiteral("G2")));
        const qint64 localId = local.record->id->toLongLong();
        QVERIFY(localId < 0);
        e.f.goOnline();
        // Clearing here lets the final count of zero cover both deletions of negative ids.
        e.f.backend.clearRequests();
        QVERIFY(QCoro::waitFor(e.service->deleteGroupe(localId)).saved());
        // A group known only locally is removed from the table outright, not flagged as deleted.
        QVERIFY(e.row(localId).isEmpty());
        QVERIFY(QCoro::waitFor(e.service->deleteGroupe(-999)).saved());
        QCOMPARE(e.f.backend.requests().size(), 0);
    }

    // A rename revives a deleted group and goes out under its id.
    void renameRevives()
    {
        GroupesEnv e;
        e.stored(21, QStringLiteral("G1"));
        // Puts the row in the state of a deletion that is still waiting to be sent.
        e.db->execute("UPDATE groupes SET is_deleted = 1, sync_status = 'pending' WHERE id = 21");
        e.f.backend.on("PUT", "/groupes/21", ScriptedAnswer::json(200, Envelope().success(true).data(serverGroupe(21, "Groupe 1"))));
        const auto renamed = QCoro::waitFor(e.service->updateGroupe(21, QStringLiteral(" Groupe 1 ")));
        QVERIFY(renamed.outcome.saved());
        QCOMPARE(e.row(21).value("is_deleted").toInt(), 0);
        QCOMPARE(e.row(21).value("nom").toString(), QStringLiteral("Groupe 1"));
        // Unlike a creation, a rename sends the name alone, without instance_id.
        QCOMPARE(e.f.backend.requestsTo("PUT", "/groupes/21").first().json().toObject(),
                 (QJsonObject{{"nom", "Groupe 1"}}));
        // Here 404 is a group id that has no row, not a status.
        QVERIFY(QCoro::waitFor(e.service->updateGroupe(404, QStringLiteral("X"))).outcome.refused());
    }

    // The name lookup ignores blanks and case, and finds nothing in the
    // local table when the back end fails.
    void findByName()
    {
        GroupesEnv e;
        // This row matches the name searched at the end, so an empty result there proves that the
        // local table is not consulted.
        e.stored(4, QStringLiteral("Groupe A"));
        // "groupe ab" comes first to show that whole names are compared, not beginnings. "  Groupe
        // a" and "GROUPE A " agree once trimmed and compared without case, so group 9 is found.
        e.f.backend.on("GET", "/groupes",
                       ScriptedAnswer::json(200, Envelope().success(true).data(
                                                     QJsonArray{serverGroupe(8, "groupe ab"), serverGroupe(9, "GROUPE A ")})));
        const auto found = QCoro::waitFor(e.service->findServerGroupeByNom(QStringLiteral("  Groupe a")));
        QVERIFY(found.has_value());
        QCOMPARE(found->id.value_or(QString()), QStringLiteral("9"));
        const RecordedRequest asked = e.f.backend.requestsTo("GET", "/groupes").first();
        QCOMPARE(asked.query.queryItemValue("per_page"), QStringLiteral("100"));
        e.f.backend.on("GET", "/groupes", ScriptedAnswer::json(500, Envelope().success(false)));
        QVERIFY(!QCoro::waitFor(e.service->findServerGroupeByNom(QStringLiteral("Groupe A"))).has_value());
    }

    // Offline, the filter offers the groups the cached enrolments use, else
    // the numbered ones, else all; one per name.
    void offlineFilter()
    {
        GroupesEnv e;
        e.f.goOffline();
        e.stored(5, QStringLiteral("Matin"));
        e.stored(6, QStringLiteral("Soir"));
        // No name is numbered and there are no enrolments yet, so all groups are offered.
        QCOMPARE(namesOf(QCoro::waitFor(e.service->groupesForFilter())), (QStringList{"Matin#5", "Soir#6"}));
        e.stored(7, QStringLiteral("G1"));
        e.stored(8, QStringLiteral("groupe 2"));
        QCOMPARE(namesOf(QCoro::waitFor(e.service->groupesForFilter())), (QStringList{"G1#7", "groupe 2#8"}));
        // The pairs are enrolment id and group id. Group 5 is used twice and listed once, group 9
        // has no row and drops out, and the numbered groups 7 and 8 give way because enrolments
        // now exist.
        for (const auto &[id, groupe] : {std::pair<int, int>{1, 5}, {2, 9}, {3, 5}})
            e.db->execute(QStringLiteral("INSERT INTO inscriptions (id, instance_id, groupe_id, classe_id, is_deleted, "
                                         "data_json, created_at, updated_at) VALUES (?, ?, ?, 1, 0, '{}', "
                                         "'2024-09-01T08:00:00', '2024-09-01T08:00:00')"),
                          {id, kGroupesInstance, groupe});
        QCOMPARE(namesOf(QCoro::waitFor(e.service->groupesForFilter())), QStringList{"Matin#5"});
    }

    // One entry per name: the smallest server id, a server id over a
    // temporary one, never id 0.
    void dedupe()
    {
        auto g = [](qint64 id, const QString &nom) {
            Groupe groupe;
            groupe.id = QString::number(id);
            groupe.nom = nom;
            return groupe;
        };
        // All three names reduce to "a". Of the server ids 12 and 7 the smaller wins, and its
        // entry keeps its own spelling, hence "a #7".
        QCOMPARE(namesOf(GroupeApiService::dedupeByNom({g(12, "A"), g(-3, " a"), g(7, "a ")})), QStringList{"a #7"});
        // Id 0 does not count as a server id, so the temporary -3 is kept although 0 is larger.
        QCOMPARE(namesOf(GroupeApiService::dedupeByNom({g(-3, "B"), g(0, "b")})), QStringList{"B#-3"});
    }
};

TAVELO_TEST(GroupeApiServiceTest)
#include "groupe_api_service_test.moc"
