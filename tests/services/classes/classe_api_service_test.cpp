// The classes service on a real database file, the fake back end and the
// real session and synchronisation services: what each write comes to, the
// offline pages, the subjects of a class and the reconciliation.
#include "tests/support/creation_outcome_rows.h"
#include "tests/support/feature_fixture.h"
#include "tests/support/test_registry.h"

#include "app/core/service_registry.h"
#include "app/data/instance_scope.h"
#include "app/database/daos/classe_dao.h"
#include "app/database/daos/matiere_classe_dao.h"
#include "app/services/classes/classe_api_service.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace app;
using testsupport::Envelope;
using testsupport::FeatureFixture;
using testsupport::RecordedRequest;
using testsupport::ScriptedAnswer;

namespace {

// Each test builds a `ClassesEnv`, scripts the fake back end, makes one or more service calls
// through `QCoro::waitFor`, then checks three things: the returned outcome, the row left in the
// database and the requests recorded. The outcome tells refused, kept or pending, and saved apart;
// the row's `sync_status` and `is_deleted` must agree with it. `classeAnswer` turns an HTTP status
// into the reply to script, and `WithoutEstablishment` swaps the session for one block. Rows
// inserted directly into the tables stand for what an earlier synchronisation left, so the service
// under test has no part in the starting state.
const QStringList kClassRights{QStringLiteral("afficher_classe"), QStringLiteral("créer_classe"),
                               QStringLiteral("modifier_classe"), QStringLiteral("supprimer_classe")};
// Rows seeded with this value belong to the establishment the fixture signs in to. One more than
// it stands for another establishment, whose rows must stay out of the results.
constexpr qint64 kClassesInstance = FeatureFixture::kInstance;

// The service registered as start-up does, with the synchronisation
// service that sends its rows.
struct ClassesEnv {
    // The rights can be narrowed per test; by default the user holds all four, so a refusal then
    // has to come from the back end or from the session's establishment.
    explicit ClassesEnv(const QStringList &keys = kClassRights)
    {
        f.signIn(keys);
        service = f.putService<ClasseApiService>();
        f.startSync();
        // The connection is borrowed from the fixture's database and is used to seed rows and to
        // count them behind the service's back. It is fetched once here so that the tests can
        // query it without waiting again.
        db = QCoro::waitFor(f.database->database());
    }

    // Column names come from the map's keys, so a test names only the columns it cares about. The
    // table and the keys go straight into the SQL text, while the values are bound.
    void insert(const QString &table, QVariantMap row)
    {
        // The default fills in only when the caller gave no date: the present value is read back
        // and inserted again, so a given one survives.
        row.insert(QStringLiteral("created_at"), row.value(QStringLiteral("created_at"), "2024-09-01T08:00:00.000"));
        row.insert(QStringLiteral("updated_at"), row.value(QStringLiteral("updated_at"), "2024-09-01T08:00:00.000"));
        QStringList marks;
        // The marks are counted after the two dates were added; counting earlier would leave the
        // statement two placeholders short.
        for (int i = 0; i < row.size(); ++i)
            marks << QStringLiteral("?");
        // `QVariantMap` gives `keys()` and `values()` in the same sorted key order, which is what
        // pairs each bound value with its column.
        db->execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(table, row.keys().join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                    row.values());
    }

    // A class as a finished synchronisation leaves it: a positive id, not deleted and nothing
    // waiting to be sent. Tests that need local work insert their own row instead.
    void syncedClasse(qint64 id, const QString &nom, const QString &cycle)
    {
        insert(QStringLiteral("classes"), {{"id", id}, {"uuid", QStringLiteral("c-%1").arg(id)}, {"nom", nom},
                                           {"cycle", cycle}, {"instance_id", kClassesInstance}, {"is_deleted", 0},
                                           {"synced_at", "2024-09-01T08:00:00.000"}, {"sync_status", "synced"}});
    }

    // The `id` is that of the link between class and subject, not of the subject, and the
    // service's subject calls take this one. The seeded `ordre` of 1 and the single competence
    // "Lire" are the values later checks expect to find untouched.
    void syncedSubject(qint64 id, qint64 classeId, qint64 matiereId, const QString &session)
    {
        insert(QStringLiteral("matiere_classe"),
               {{"id", id}, {"uuid", QStringLiteral("mc-%1").arg(id)}, {"classe_id", classeId}, {"matiere_id", matiereId},
                {"instance_id", kClassesInstance}, {"session", session}, {"coefficient", 2}, {"ordre", 1},
                {"exclure_moyenne", 0}, {"competences_json", "[\"Lire\"]"}, {"matiere_nom", "Français"},
                {"is_deleted", 0}, {"synced_at", "2024-09-01T08:00:00.000"}, {"sync_status", "synced"}});
    }

    QVariantMap row(const QString &table, qint64 id) { return f.row(table, id); }

    FeatureFixture f;
    ClasseApiService *service = nullptr;
    SqliteConnection *db = nullptr;
};

// Statuses below 300 count as success. The data goes into the envelope whatever the status, so a
// test can pass the same object for accepted and refused answers.
ScriptedAnswer classeAnswer(int status, const QJsonValue &data = QJsonValue())
{
    Envelope envelope;
    envelope.success(status < 300).data(data);
    // 422 has to be tested before the general branch, which would take it too and lose the
    // per-field error that `createOutcomes` reads back.
    if (status == 422)
        envelope.message(QStringLiteral("Le nom est déjà pris.")).errors({{"nom", QJsonArray{"Le nom est déjà pris."}}});
    else if (status >= 400)
        envelope.message(QStringLiteral("Refusé"));
    ScriptedAnswer answer = ScriptedAnswer::json(status, envelope);
    // A 429 has already received the general refusal message above; the header adds the delay,
    // which the service reports as `retryAfter` 30.
    if (status == 429)
        answer.withHeader("Retry-After", "30");
    return answer;
}

// Signed in, but no establishment resolved: nothing may be written.
class WithoutEstablishment : public ScopeSession {
public:
    // Works as a scope guard: the session in force is remembered before this object takes its
    // place, and the destructor puts it back. Nested guards must therefore end in the reverse
    // order of their creation.
    WithoutEstablishment() : m_previous(scopeSession()) { setScopeSession(this); }
    ~WithoutEstablishment() override { setScopeSession(m_previous); }
    // An empty optional, rather than some id, is what tells the service that no establishment is
    // known.
    std::optional<qint64> signedInUserInstanceId() const override { return std::nullopt; }
    QCoro::Task<std::optional<QList<qint64>>> scopedClasseIdsOrNull() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QList<qint64>>> scopedGroupeIdsOrNull() override { co_return std::nullopt; }

private:
    // Borrowed, not owned: the previous session must outlive this guard.
    ScopeSession *m_previous;
};

} // namespace

class ClasseApiServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this after every test function and after each data row. The registry is one
    // shared instance, so a service left in it would still be there for the next row.
    void cleanup() { ServiceRegistry::instance().clear(); }

    // What a class created here comes to, for each answer of the back end.
    void createOutcomes_data()
    {
        // The rows are shared through the support header; they have to provide the columns
        // `answer`, `kind` and `stored` that the body fetches.
        testsupport::addCreationOutcomeRows();
    }
    void createOutcomes()
    {
        QFETCH(int, answer);
        QFETCH(int, kind);
        QFETCH(QString, stored);
        // Built anew for each row, so the database starts without classes and the final count of
        // one is meaningful.
        ClassesEnv e;
        // The id 900 is the one the back end assigns. Finding the row under it shows that the
        // local row took over the server's id.
        const QJsonObject created{{"id", 900}, {"nom", "6ème A"}, {"cycle", "Collège"},
                                  {"instance_id", kClassesInstance}, {"uuid", "srv-900"}};
        // `answer` has three ranges: above zero it is an HTTP status, zero is a request whose
        // reply is lost, and below zero the device is offline and nothing is sent.
        if (answer > 0)
            e.f.backend.on("POST", "/classes", classeAnswer(answer, created));
        else
            e.f.backend.on("POST", "/classes", ScriptedAnswer::dropped());
        // The look-up of a creation whose answer was lost cannot tell yet;
        // after an "already exists" it answers that no such class is there.
        if (answer == 422)
            e.f.backend.on("GET", "/classes",
                           ScriptedAnswer::json(200, Envelope().success(true).data(QJsonArray{}).pagination(1, 1, 0)));
        else
            e.f.backend.on("GET", "/classes", ScriptedAnswer::dropped());
        // Going offline comes after the scripting, so the request count of zero at the end is due
        // to the connection state and not to a missing route.
        if (answer < 0)
            e.f.goOffline();

        const WriteResult<Classe> result = QCoro::waitFor(e.service->createClasse(QStringLiteral("6ème A"),
                                                                                  QStringLiteral("Collège")));
        QCOMPARE(int(result.outcome.kind), kind);
        QVERIFY(result.record.has_value());
        // The id is taken from the result, since a temporary one cannot be known beforehand.
        const qint64 id = result.record->id->toLongLong();
        QCOMPARE(e.row("classes", id).value("sync_status").toString(), stored);
        QCOMPARE(e.row("classes", id).value("instance_id").toLongLong(), kClassesInstance);
        // Saved: under the back end's id; otherwise under a temporary one.
        QCOMPARE(id, result.outcome.saved() ? qint64(900) : id);
        // A creation that is not saved must sit under a negative id. Negative ids mark local rows
        // and cannot collide with those of the back end.
        QVERIFY(result.outcome.saved() || id < 0);
        // One row, whatever the answer: a saved creation must not leave a temporary row beside the
        // one numbered 900.
        QCOMPARE(e.db->queryValue("SELECT COUNT(*) FROM classes").toInt(), 1);
        // Without an answer too the transport sent it once.
        QCOMPARE(e.f.backend.count("POST", "/classes"), answer < 0 ? 0 : 1);
        // The field error has to travel from the envelope to the outcome unchanged, so that a form
        // can show it beside the right input.
        if (answer == 422)
            QCOMPARE(result.outcome.fieldErrors.value("nom"), QStringList{"Le nom est déjà pris."});
        if (answer == 429)
            QCOMPARE(result.outcome.retryAfter, std::optional<int>(30));
    }

    // Nothing is written without an establishment; an edit of a class not
    // stored here belongs to the establishment the user works in.
    void establishmentOfTheSession()
    {
        ClassesEnv e;
        // Offline from the start, so the refusals below cannot come from the back end: they are
        // decided locally.
        e.f.goOffline();
        {
            // The inner block bounds the life of the guard. At its closing brace the fixture's
            // session is back, and the same edit of class 44 is then accepted.
            WithoutEstablishment none;
            const auto created = QCoro::waitFor(e.service->createClasse(QStringLiteral("CP"), QStringLiteral("Primaire")));
            QVERIFY(created.outcome.refused());
            const auto added = QCoro::waitFor(e.service->addMatieres(5, {3}, QStringLiteral("1er_trimetre")));
            QVERIFY(added.outcome.refused());
            // `std::nullopt` gives no cycle, so this edit carries the name alone.
            const auto edited = QCoro::waitFor(e.service->updateClasse(44, QStringLiteral("CE1"), std::nullopt));
            QVERIFY(edited.outcome.refused());
        }
        // A refused write must leave no trace, not even a pending row that a later run would send.
        QCOMPARE(e.db->queryValue("SELECT COUNT(*) FROM classes").toInt(), 0);
        const auto edited = QCoro::waitFor(e.service->updateClasse(44, QStringLiteral("CE1"), QStringLiteral("Primaire")));
        QVERIFY(edited.outcome.keptLocally());
        // Class 44 has no local row to take an establishment from, so the value can only come from
        // the session.
        QCOMPARE(e.row("classes", 44).value("instance_id").toLongLong(), kClassesInstance);
        QCOMPARE(e.row("classes", 44).value("sync_status").toString(), QStringLiteral("pending"));
        // Sent as the edit of the back end's class, not as a new one.
        e.f.goOnline();
        // The route is scripted with a `{}` placeholder but counted below by its full path, which
        // also proves that the request went to class 44.
        e.f.backend.on("PUT", "/classes/{}", classeAnswer(200, QJsonObject{{"id", 44}, {"nom", "CE1"},
                                                                          {"instance_id", kClassesInstance}}));
        QVERIFY(QCoro::waitFor(e.f.sync->runStepExclusive(QStringLiteral("syncClasses"))));
        // The positive id is what tells an edit from a creation: a pending row numbered 44 goes
        // out as a PUT, although it was first stored here while offline.
        QCOMPARE(e.f.backend.count("PUT", "/classes/44"), 1);
        QCOMPARE(e.f.backend.count("POST", "/classes"), 0);
        QCOMPARE(e.row("classes", 44).value("sync_status").toString(), QStringLiteral("synced"));
    }

    // Offline, the list is the local table's page with the same query.
    void offlinePageIsTheLocalPage()
    {
        ClassesEnv e;
        // The number is padded to two digits so that order by name equals order by number; without
        // it "Classe 10" would sort before "Classe 2". Odd numbers are "Primaire", which makes 13
        // of the 25, and even ones are "Collège".
        for (int i = 1; i <= 25; ++i)
            e.syncedClasse(i, QStringLiteral("Classe %1").arg(i, 2, 10, QLatin1Char('0')),
                           i % 2 ? QStringLiteral("Primaire") : QStringLiteral("Collège"));
        // Same cycle, other establishment: if the establishment were not filtered, the total below
        // would be 14 instead of 13.
        e.insert(QStringLiteral("classes"), {{"id", 99}, {"nom", "Autre école"}, {"cycle", "Primaire"},
                                             {"instance_id", kClassesInstance + 1}, {"is_deleted", 0}});
        e.f.goOffline();
        ClasseApiService::ListQuery query;
        query.pageSize = 5;
        query.page = 2;
        query.cycle = QStringLiteral("Primaire");
        const Page<Classe> page = QCoro::waitFor(e.service->localPage(query));
        // The 13 matches at five a page make three pages. Page one holds 01, 03, 05, 07 and 09, so
        // page two opens with 11.
        QCOMPARE(page.total, qint64(13));
        QCOMPARE(page.lastPage, 3);
        QCOMPARE(page.items.size(), 5);
        QCOMPARE(page.items.first().nom, QStringLiteral("Classe 11"));
        query.descending = true;
        // Back to the first page, because the search leaves only five matches and a second page
        // would be empty.
        query.page = 1;
        // The search is in lower case while the names begin with a capital, so the match must
        // ignore case. Together with the cycle it keeps 01, 03, 05, 07 and 09, and descending
        // order puts 09 first.
        query.search = QStringLiteral("classe 0");
        const Page<Classe> searched = QCoro::waitFor(e.service->localPage(query));
        QCOMPARE(searched.total, qint64(5));
        QCOMPARE(searched.items.first().nom, QStringLiteral("Classe 09"));
        // The local page must be answered from the table alone, without trying the network.
        QCOMPARE(e.f.backend.count("GET", "/classes"), 0);
    }

    // A deletion the back end refuses is undone here; without an answer it
    // waits; a class never sent goes without a request.
    void deleteOutcomes_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<QString>("stored");
        QTest::newRow("200") << 200 << 1 << "synced";
        // A 404 means that the class is already gone, which is what the deletion wanted, so it
        // ends like a success.
        QTest::newRow("404: gone already") << 404 << 1 << "synced";
        QTest::newRow("403") << 403 << 0 << "synced";
        // A server error gives no verdict on the deletion, so the mark stays and the row waits to
        // be sent again.
        QTest::newRow("500") << 500 << 1 << "pending";
    }
    void deleteOutcomes()
    {
        QFETCH(int, answer);
        QFETCH(int, deleted);
        QFETCH(QString, stored);
        ClassesEnv e;
        e.syncedClasse(31, QStringLiteral("Terminale SM"), QStringLiteral("Lycée"));
        e.f.backend.on("DELETE", "/classes/{}", classeAnswer(answer));
        const WriteOutcome outcome = QCoro::waitFor(e.service->deleteClasse(31));
        // Only the 403 is a verdict against the deletion; the 500 must not be reported as a
        // refusal.
        QCOMPARE(outcome.refused(), answer == 403);
        QCOMPARE(e.row("classes", 31).value("is_deleted").toInt(), deleted);
        QCOMPARE(e.row("classes", 31).value("sync_status").toString(), stored);

        // This second part is independent of the scripted answer and repeats for each row. The
        // class is made offline so that it exists only here, under a temporary id.
        e.f.goOffline();
        const auto local = QCoro::waitFor(e.service->createClasse(QStringLiteral("CP"), QStringLiteral("Primaire")));
        const qint64 localId = local.record->id->toLongLong();
        e.f.goOnline();
        // Drops the DELETE of class 31 from the record, so that the count of zero below speaks of
        // the local class alone.
        e.f.backend.clearRequests();
        QVERIFY(QCoro::waitFor(e.service->deleteClasse(localId)).saved());
        // The row is really removed, not marked: the back end never knew this class, so no
        // deletion has to be remembered for it.
        QVERIFY(e.row("classes", localId).isEmpty());
        QCOMPARE(e.f.backend.requests().size(), 0);
    }

    // Every page is read before anything is marked: a page that fails
    // marks nothing; a complete listing marks the classes it no longer
    // holds, never one with local work.
    void reconciliationNeedsEveryPage_data()
    {
        QTest::addColumn<bool>("viaRun");
        QTest::addColumn<bool>("secondPageFails");
        QTest::newRow("service, second page fails") << false << true;
        QTest::newRow("service, every page read") << false << false;
        QTest::newRow("run, second page fails") << true << true;
        QTest::newRow("run, every page read") << true << false;
    }
    void reconciliationNeedsEveryPage()
    {
        QFETCH(bool, viaRun);
        QFETCH(bool, secondPageFails);
        ClassesEnv e;
        e.syncedClasse(1, QStringLiteral("A"), QStringLiteral("Primaire"));
        e.syncedClasse(2, QStringLiteral("B"), QStringLiteral("Primaire"));
        e.syncedClasse(3, QStringLiteral("Disparue"), QStringLiteral("Primaire"));
        // Local work that the back end has not seen. It is missing from the listing just like
        // class 3, and only its pending state and temporary id tell the two apart.
        e.insert(QStringLiteral("classes"), {{"id", -4}, {"nom", "Nouvelle"}, {"instance_id", kClassesInstance},
                                             {"is_deleted", 0}, {"sync_status", "pending"}});
        // The listing spans two pages with one class each: A on the first and B on the second.
        // Class 3 is on neither, but that is known only once both have been read.
        e.f.backend.on("GET", "/classes", [secondPageFails](const RecordedRequest &r) {
            const int page = r.query.queryItemValue("page").toInt();
            if (page == 2 && secondPageFails)
                return ScriptedAnswer::json(500, Envelope().success(false));
            const QJsonObject row{{"id", page}, {"nom", page == 1 ? "A" : "B"}, {"cycle", "Primaire"},
                                  {"instance_id", kClassesInstance}};
            return ScriptedAnswer::json(200, Envelope().success(true).data(QJsonArray{row}).pagination(page, 1, 2));
        });
        // Needed when the whole step runs, since that also sends the pending class, which may then
        // change from -4 to 50.
        e.f.backend.on("POST", "/classes", classeAnswer(201, QJsonObject{{"id", 50}, {"nom", "Nouvelle"},
                                                                       {"instance_id", kClassesInstance}}));
        if (viaRun) {
            QVERIFY(QCoro::waitFor(e.f.sync->runStepExclusive(QStringLiteral("syncClasses"))));
        } else {
            const bool done = QCoro::waitFor(e.service->reconcileLocalClassesWithServer());
            // Called directly, the reconciliation reports an incomplete listing by returning
            // false. The step above is expected to return true in both cases.
            QCOMPARE(done, !secondPageFails);
        }
        // After a failed second page, class 3 might have been on it, so it must stay. Marking page
        // by page would delete classes on a passing server error.
        QCOMPARE(e.row("classes", 3).value("is_deleted").toInt(), secondPageFails ? 0 : 1);
        QCOMPARE(e.row("classes", 1).value("is_deleted").toInt(), 0);
        // Counted by name, because the id depends on whether the class was sent in between.
        QCOMPARE(e.db->queryValue("SELECT COUNT(*) FROM classes WHERE nom = 'Nouvelle' AND is_deleted = 0").toInt(), 1);
    }

    // Removing a subject takes the right to delete that offers it, and no
    // other: the edit right alone does not remove, the delete right alone does.
    void subjectRemovalNeedsTheDeleteRight_data()
    {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("removed");
        QTest::newRow("edit only") << QStringList{"afficher_classe", "modifier_classe"} << false;
        QTest::newRow("delete only") << QStringList{"afficher_classe", "supprimer_classe"} << true;
    }
    void subjectRemovalNeedsTheDeleteRight()
    {
        QFETCH(QStringList, rights);
        QFETCH(bool, removed);
        ClassesEnv e(rights);
        e.syncedClasse(5, QStringLiteral("CM1"), QStringLiteral("Primaire"));
        e.syncedSubject(70, 5, 3, QStringLiteral("1er_trimetre"));
        // The back end would accept the removal in both rows, so a refusal can only come from the
        // rights checked here.
        e.f.backend.on("DELETE", "/classes/{}/matieres/{}", classeAnswer(200));
        // The second number is the id of the link row, 70, not that of the subject, 3.
        const WriteOutcome outcome = QCoro::waitFor(e.service->removeMatiere(5, 70));
        QCOMPARE(outcome.saved(), removed);
        QCOMPARE(outcome.refused(), !removed);
        QCOMPARE(e.row("matiere_classe", 70).value("is_deleted").toInt(), removed ? 1 : 0);
        QCOMPARE(e.f.backend.count("DELETE", "/classes/5/matieres/70"), removed ? 1 : 0);
    }

    // Adding subjects and saving their order need the right to edit classes.
    void subjectWritesNeedTheEditRight()
    {
        // Only the right to view is given, and no route is scripted: each of the three writes has
        // to stop before it reaches the network.
        ClassesEnv e({QStringLiteral("afficher_classe")});
        e.syncedClasse(5, QStringLiteral("CM1"), QStringLiteral("Primaire"));
        e.syncedSubject(70, 5, 3, QStringLiteral("1er_trimetre"));
        QVERIFY(QCoro::waitFor(e.service->addMatieres(5, {4}, QStringLiteral("1er_trimetre"))).outcome.refused());
        QVERIFY(QCoro::waitFor(e.service->updateOrdre(5, 70, 3)).outcome.refused());
        QVERIFY(QCoro::waitFor(e.service->updateMatiereCompetences(5, 70, {"Écrire"})).outcome.refused());
        // Subject 4 must not have been added, and row 70 keeps its seeded `ordre` of 1 although 3
        // was asked for.
        QCOMPARE(e.db->queryValue("SELECT COUNT(*) FROM matiere_classe").toInt(), 1);
        QCOMPARE(e.row("matiere_classe", 70).value("ordre").toInt(), 1);
        QCOMPARE(e.f.backend.requests().size(), 0);
    }

    // Refused competences or a refused removal leave the row as it was;
    // only an answer that never came keeps the change waiting.
    void refusedSubjectChangesAreUndone_data()
    {
        QTest::addColumn<bool>("removal");
        QTest::addColumn<int>("answer");
        QTest::newRow("competences refused") << false << 422;
        QTest::newRow("competences, no answer") << false << 0;
        QTest::newRow("removal refused") << true << 403;
        QTest::newRow("removal, server error") << true << 500;
    }
    void refusedSubjectChangesAreUndone()
    {
        QFETCH(bool, removal);
        QFETCH(int, answer);
        ClassesEnv e;
        e.syncedClasse(5, QStringLiteral("CM1"), QStringLiteral("Primaire"));
        e.syncedSubject(70, 5, 3, QStringLiteral("1er_trimetre"));
        // This route succeeds throughout, so the result under test depends only on the answer of
        // the competences or removal route.
        e.f.backend.on("PUT", "/classes/{}/matieres/{}/coefficient", classeAnswer(200));
        // Zero stands for a lost reply here, as in the creation test. Both routes get the same
        // answer, and `removal` decides which one is called.
        const ScriptedAnswer scripted = answer ? classeAnswer(answer) : ScriptedAnswer::dropped();
        e.f.backend.on("PUT", "/classes/{}/matieres/{}/competences", scripted);
        e.f.backend.on("DELETE", "/classes/{}/matieres/{}", scripted);
        WriteOutcome outcome;
        if (removal)
            outcome = QCoro::waitFor(e.service->removeMatiere(5, 70));
        else
            outcome = QCoro::waitFor(e.service->updateMatiereCompetences(5, 70, {"  Lire ", "", "Écrire"})).outcome;
        const QVariantMap row = e.row("matiere_classe", 70);
        // The 4xx answers are verdicts and undo the change. A lost reply and a 500 leave open what
        // the back end did, so the change is kept as pending.
        if (answer >= 400 && answer < 500) {
            QVERIFY(outcome.refused());
            QCOMPARE(row.value("sync_status").toString(), QStringLiteral("synced"));
            QCOMPARE(row.value("is_deleted").toInt(), 0);
            // The list from before the edit is back, not an empty one: undoing needs the earlier
            // value to have been kept.
            QCOMPARE(row.value("competences_json").toString(), QStringLiteral("[\"Lire\"]"));
        } else {
            QVERIFY(outcome.pending());
            QCOMPARE(row.value("sync_status").toString(), QStringLiteral("pending"));
            QCOMPARE(row.value("is_deleted").toInt(), removal ? 1 : 0);
            // The edit passed "  Lire ", an empty string and "Écrire"; names are trimmed and empty
            // ones dropped before the list is stored.
            if (!removal)
                QCOMPARE(row.value("competences_json").toString(), QStringLiteral("[\"Lire\",\"Écrire\"]"));
        }
    }

    // A subject goes in once per session and option; adding it again for
    // the same ones leaves the row as it is.
    void subjectsAddedOncePerSessionAndOption()
    {
        ClassesEnv e;
        e.syncedClasse(5, QStringLiteral("Terminale"), QStringLiteral("Lycée"));
        // The local subject is needed offline: its name is what the added row shows as
        // `matiere->nom`.
        e.insert(QStringLiteral("matieres"), {{"id", 3}, {"nom", "Physique"}, {"instance_id", kClassesInstance},
                                              {"is_deleted", 0}, {"sync_status", "synced"}});
        e.f.goOffline();
        // The subject is listed twice on purpose: duplicates within one call must collapse to a
        // single row as well.
        const auto first = QCoro::waitFor(e.service->addMatieres(5, {3, 3}, QStringLiteral("1er_Semestre"),
                                                                 QStringLiteral("SM")));
        QVERIFY(first.outcome.keptLocally());
        QCOMPARE(first.record->size(), 1);
        const MatiereClasse added = first.record->first();
        // The session was given as "1er_Semestre" and is stored as "1er_semetre". Without one
        // common spelling, the same session could be added twice.
        QCOMPARE(added.session, std::optional<QString>(QStringLiteral("1er_semetre")));
        QCOMPARE(added.coefficient, std::optional<qint64>(1));
        QCOMPARE(added.matiere->nom, QStringLiteral("Physique"));
        QVERIFY(added.id->toLongLong() < 0);
        // The same session in its stored spelling, with the same option, must find the first row
        // again; the equal id proves that no new one was made.
        const auto again = QCoro::waitFor(e.service->addMatieres(5, {3}, QStringLiteral("1er_semetre"),
                                                                 QStringLiteral("SM")));
        QCOMPARE(again.record->first().id, added.id);
        const auto otherSession = QCoro::waitFor(e.service->addMatieres(5, {3}, QStringLiteral("2eme_semetre"),
                                                                        QStringLiteral("SM")));
        QVERIFY(otherSession.record->first().id != added.id);
        // No option is a key of its own: it does not match the row that has "SM".
        const auto otherOption = QCoro::waitFor(e.service->addMatieres(5, {3}, QStringLiteral("1er_semetre")));
        QVERIFY(otherOption.record->first().id != added.id);
        // The three rows are first session with SM, second session with SM, and first session
        // without an option.
        QCOMPARE(e.db->queryValue("SELECT COUNT(*) FROM matiere_classe").toInt(), 3);
        // Moving a row onto a session and option another row holds is refused.
        ClasseApiService::MatiereClasseEdit onto;
        // Together these two values are the place held by `added`, while the edit below is aimed
        // at the row of the second session. Accepting it would leave two rows for one subject,
        // session and option.
        onto.session = QStringLiteral("1er_semetre");
        onto.optionLycee = QStringLiteral("SM");
        QVERIFY(QCoro::waitFor(e.service->updateCoefficient(5, otherSession.record->first().id->toLongLong(), onto))
                    .outcome.refused());
    }

    // The linkable subjects: the back end's; offline the local subjects; a
    // failed load is a failure, not an empty list.
    void availableSubjects()
    {
        ClassesEnv e;
        // The local subject differs from the one the back end offers, so the name in each result
        // shows where it came from.
        e.insert(QStringLiteral("matieres"), {{"id", 3}, {"nom", "Physique"}, {"instance_id", kClassesInstance},
                                              {"is_deleted", 0}, {"sync_status", "synced"}});
        e.f.backend.on("GET", "/classes/available-matieres",
                       ScriptedAnswer::json(200, Envelope().success(true).data(QJsonArray{
                                                     QJsonObject{{"id", 8}, {"nom", "Chimie"}, {"code", "CHI"}}})));
        auto online = QCoro::waitFor(e.service->availableMatieres());
        QVERIFY(online.ok() && !online.offline);
        QCOMPARE(online.items.size(), 1);
        QCOMPARE(online.items.first().code, std::optional<QString>(QStringLiteral("CHI")));

        // Scripting the route again replaces the earlier answer for the calls that follow.
        e.f.backend.on("GET", "/classes/available-matieres", ScriptedAnswer::json(500, Envelope().success(false)));
        const auto failed = QCoro::waitFor(e.service->availableMatieres());
        // While online, a failure must not fall back to the local subject: the list stays empty
        // and `ok()` is false, so a caller can tell it from a back end that offers nothing.
        QVERIFY(!failed.ok());
        QVERIFY(failed.items.isEmpty());

        e.f.goOffline();
        const auto offline = QCoro::waitFor(e.service->availableMatieres());
        // Being offline is not an error: the result is valid, and the `offline` flag says that it
        // comes from the local table.
        QVERIFY(offline.ok() && offline.offline);
        QCOMPARE(offline.items.size(), 1);
        QCOMPARE(offline.items.first().nom, QStringLiteral("Physique"));
    }
};

// The `.moc` include below is needed because the `Q_OBJECT` class is defined in a source file;
// without it the class's meta-object code would be missing at link time.
TAVELO_TEST(ClasseApiServiceTest)
#include "classe_api_service_test.moc"
