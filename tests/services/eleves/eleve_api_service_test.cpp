// The students service on a real database file, the fake back end and the
// real session service: the list and its cache, the phone lookup, the
// reconciliation, the record, the online calls and the exports.
#include "tests/services/eleves/eleves_test_support.h"
#include "tests/support/test_registry.h"

#include "app/data/instance_scope.h"
#include "app/services/http/multipart_body.h"

#include <QJsonDocument>
#include <QTemporaryDir>

using namespace app;
using elevestest::ElevesEnv;
using elevestest::idsOf;
using elevestest::serverEleve;
using testsupport::Envelope;
using testsupport::RecordedRequest;
using testsupport::ScriptedAnswer;
using testsupport::SessionRoutes;

namespace {

// Pits the students service's two sources against each other, the cached rows and the back end's
// answers, and checks which one a call shows or whether it is refused. The helpers build numbered
// students, list pages and a session limited to some classes. A test fills the cache, scripts its
// routes, sets the connection and the session, waits for one call, then reads the returned map,
// the recorded requests and the rows. The cache and the routes have to be ready before the call.
// Cached and served students differ in id or name, so the data tells where it came from.
QList<QJsonObject> numberedEleves(int count)
{
    QList<QJsonObject> out;
    // The number is padded to three digits so that order by name equals order by id: "Eleve002"
    // comes before "Eleve010", while "Eleve2" would come after "Eleve10". offlinePaging counts on
    // this for its 120 students.
    for (int i = 1; i <= count; ++i)
        out << serverEleve(i, QStringLiteral("Eleve%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Awa"));
    return out;
}

// Both ends are included; a last id below the first gives an empty list.
QList<qint64> range(qint64 first, qint64 last)
{
    QList<qint64> ids;
    for (qint64 id = first; id <= last; ++id)
        ids << id;
    return ids;
}

// Leaves the page number at its default, so a test that wants another page sets it afterwards.
EleveApiService::ListQuery firstPageOf(qint64 instanceId = elevestest::kInstance)
{
    EleveApiService::ListQuery q;
    q.pageSize = 50;
    q.instanceId = instanceId;
    return q;
}

// One page of the list as the reconciliation reads it. The names, such as "Serveur1", differ from
// the cached ones, so a refreshed row can be told from an old one.
QJsonObject listBody(const QList<qint64> &ids, int page, int lastPage)
{
    QJsonArray data;
    for (qint64 id : ids)
        data.append(serverEleve(id, QStringLiteral("Serveur%1").arg(id), QStringLiteral("Binta")));
    QJsonObject body = Envelope().success(true).data(data).toJson();
    // The last page is what the reader has to go by. The size of 100 and the total of 250 are
    // fixed and do not follow the ids given.
    body.insert(QStringLiteral("pagination"),
                QJsonObject{{"current_page", page}, {"last_page", lastPage}, {"per_page", 100}, {"total", 250}});
    return body;
}

// A session restricted to some classes, for a while.
class ClassScopedSession : public ScopeSession {
public:
    // Remembers the session in force, then takes its place; the destructor puts the old one back.
    // An object of this class has to be declared after the environment whose session it replaces,
    // so that it is destroyed first.
    ClassScopedSession(std::optional<qint64> instanceId, QList<qint64> classes)
        : m_previous(scopeSession())
        , m_instanceId(instanceId)
        , m_classes(std::move(classes))
    {
        setScopeSession(this);
    }
    ~ClassScopedSession() override { setScopeSession(m_previous); }
    // No value stands for a user without an establishment.
    std::optional<qint64> signedInUserInstanceId() const override { return m_instanceId; }
    // An empty list and no value are different answers. The list limits the user to its classes,
    // so an empty one leaves nothing to see, while the missing value given for groups below sets
    // no limit.
    QCoro::Task<std::optional<QList<qint64>>> scopedClasseIdsOrNull() override
    {
        std::optional<QList<qint64>> classes = m_classes;
        co_return classes;
    }
    QCoro::Task<std::optional<QList<qint64>>> scopedGroupeIdsOrNull() override { co_return std::nullopt; }

private:
    // Not owned, just held to be put back.
    ScopeSession *m_previous;
    std::optional<qint64> m_instanceId;
    QList<qint64> m_classes;
};

// Reads the flag straight from the table, so rows that the service hides are seen too. The ids are
// text to match the expected column of the reconciliation.
QStringList deletedIds(ElevesEnv &e)
{
    QStringList ids;
    for (const QVariantMap &row : e.db->query(QStringLiteral("SELECT id FROM eleves WHERE is_deleted = 1 ORDER BY id")))
        ids << row.value(QStringLiteral("id")).toString();
    return ids;
}

} // namespace

class EleveApiServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { ServiceRegistry::instance().clear(); }

    // Offline, a page of the cache is the rows of that page in the list's
    // order, with the paging the screens show.
    void offlinePaging_data()
    {
        QTest::addColumn<int>("cached");
        QTest::addColumn<int>("page");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<int>("lastPage");
        QTest::addColumn<int>("total");
        // 120 students at 50 a page make three pages, the last with 20 of them: ids 101 to 120.
        QTest::newRow("third of three pages") << 120 << 3 << range(101, 120) << 3 << 120;
        QTest::newRow("first page") << 120 << 1 << range(1, 50) << 3 << 120;
        // A page past the end is an empty success. It keeps the page number asked for, 4, and
        // still gives the true last page, 3.
        QTest::newRow("past the last page") << 120 << 4 << QList<qint64>() << 3 << 120;
        // An empty cache counts as one page, so the last page is 1 and not 0.
        QTest::newRow("nothing cached") << 0 << 1 << QList<qint64>() << 1 << 0;
    }
    void offlinePaging()
    {
        QFETCH(int, cached);
        QFETCH(int, page);
        ElevesEnv e;
        e.cache(numberedEleves(cached));
        e.f.goOffline();
        EleveApiService::ListQuery q = firstPageOf();
        q.page = page;
        const QVariantMap result = QCoro::waitFor(e.service->getEleves(q));
        QVERIFY(result.value("success").toBool());
        QVERIFY(result.value("fromCache").toBool());
        // Compares the ids in sequence, so a page in the wrong order fails as well as one with the
        // wrong rows.
        QTEST(idsOf(result.value("data")), "ids");
        const QVariantMap paging = result.value("pagination").toMap();
        QCOMPARE(paging.value("current_page").toInt(), page);
        QCOMPARE(paging.value("per_page").toInt(), 50);
        QTEST(paging.value("last_page").toInt(), "lastPage");
        QTEST(paging.value("total").toInt(), "total");
        // The last page is given twice, at the top of the result and inside its paging, and the
        // two have to agree.
        QCOMPARE(result.value("last_page"), paging.value("last_page"));
        QCOMPARE(e.f.backend.count("GET", "/eleves"), 0);
    }

    // A teacher sees the cached students of the classes given to them
    // only; a teacher given none, or a session without an establishment,
    // sees nothing.
    void offlinePageKeepsToTheUsersScope_data()
    {
        QTest::addColumn<qint64>("instance"); // 0: none
        QTest::addColumn<QList<qint64>>("classes");
        QTest::addColumn<QList<qint64>>("ids");
        // Students 1, 2 and 3 are in classes 3, 4 and 5, so classes 3 and 5 leave students 1 and
        // 3.
        QTest::newRow("two classes") << elevestest::kInstance << QList<qint64>{3, 5} << QList<qint64>{1, 3};
        // Taking the empty list for "no limit" would show all three students.
        QTest::newRow("no class") << elevestest::kInstance << QList<qint64>() << QList<qint64>();
        // The classes would match two students, but without an establishment they must not count.
        QTest::newRow("no establishment") << qint64(0) << QList<qint64>{3, 5} << QList<qint64>();
    }
    void offlinePageKeepsToTheUsersScope()
    {
        QFETCH(qint64, instance);
        QFETCH(QList<qint64>, classes);
        ElevesEnv e;
        e.cache({serverEleve(1, "Bah", "Awa", 3), serverEleve(2, "Barry", "Awa", 4), serverEleve(3, "Camara", "Awa", 5)});
        // Declared after the cache is filled, so the rows are written under the environment's own
        // session and just the reading below is limited.
        ClassScopedSession teacher(instance ? std::optional<qint64>(instance) : std::nullopt, classes);
        e.f.goOffline();
        EleveApiService::ListQuery q = firstPageOf();
        // With no establishment in the query, the limit has to come from the session.
        q.instanceId.reset();
        const QVariantMap result = QCoro::waitFor(e.service->getEleves(q));
        QVERIFY(result.value("success").toBool());
        QTEST(idsOf(result.value("data")), "ids");
    }

    // Online, what each answer of the back end to a list comes to. A 403,
    // or a 401 the new token does not cure, is the refusal: the device's
    // cache never stands in for it.
    void onlineListAnswers_data()
    {
        // 0 stands for a connection dropped without an answer.
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("successFlag");
        QTest::addColumn<bool>("withCache");
        QTest::addColumn<QString>("expect"); // server, cache, refusal
        QTest::addColumn<QString>("message");
        QTest::newRow("200") << 200 << true << true << "server" << "";
        QTest::newRow("201 with success") << 201 << true << true << "server" << "";
        // The body holds student 9 in this row too, but with success false it must not be shown.
        QTest::newRow("200 without success, cache") << 200 << false << true << "cache" << "";
        QTest::newRow("422, cache") << 422 << false << true << "cache" << "";
        // A 422 gives way to cached rows when there are some. With none, the back end's message is
        // worth more than an empty list.
        QTest::newRow("422, nothing cached") << 422 << false << false << "refusal" << "Filtre invalide";
        QTest::newRow("403, cache") << 403 << false << true << "refusal" << "Filtre invalide";
        QTest::newRow("401 not cured, cache") << 401 << false << true << "refusal" << "Filtre invalide";
        // Unlike the 422 without a cache, a server that is down leads to an empty list marked as
        // cached, not to a refusal.
        QTest::newRow("503, nothing cached") << 503 << false << false << "cache" << "";
        QTest::newRow("no answer, cache") << 0 << false << true << "cache" << "";
    }
    void onlineListAnswers()
    {
        QFETCH(int, status);
        QFETCH(bool, successFlag);
        QFETCH(bool, withCache);
        QFETCH(QString, expect);
        QFETCH(QString, message);
        ElevesEnv e;
        if (withCache)
            e.cache({serverEleve(1, "Bah", "Awa"), serverEleve(2, "Barry", "Awa")});
        // The same message and the same student 9 go into each scripted body, whatever the status.
        // A result with id 9 can therefore come only from the back end, and one with ids 1 and 2
        // only from the cache.
        const QJsonObject body = Envelope()
                                     .success(successFlag)
                                     .message(QStringLiteral("Filtre invalide"))
                                     .data(QJsonArray{serverEleve(9, "Sow", "Mariama")})
                                     .pagination(1, 50, 1)
                                     .toJson();
        if (status == 0)
            e.f.backend.on("GET", "/eleves", ScriptedAnswer::dropped());
        else
            e.f.backend.on("GET", "/eleves", ScriptedAnswer::json(status, body));
        // The route keeps its 401, so the request repeated after a refresh is turned down as well.
        if (status == 401)
            e.f.routes->revokeToken();
        const QVariantMap result = QCoro::waitFor(e.service->getEleves(firstPageOf()));
        if (expect == QLatin1String("server")) {
            QVERIFY(result.value("success").toBool());
            // The key has to be absent for a server answer, not present with the value false.
            QVERIFY(!result.contains("fromCache"));
            QCOMPARE(idsOf(result.value("data")), QList<qint64>{9});
            QCOMPARE(result.value("total").toInt(), 1);
        } else if (expect == QLatin1String("cache")) {
            QVERIFY(result.value("success").toBool());
            QVERIFY(result.value("fromCache").toBool());
            QCOMPARE(idsOf(result.value("data")), withCache ? (QList<qint64>{1, 2}) : QList<qint64>());
        } else {
            QVERIFY(!result.value("success").toBool());
            QCOMPARE(result.value("message").toString(), message);
            // A refusal hands on the HTTP status, so the caller can tell a 403 from a 422.
            QCOMPARE(result.value("status_code").toInt(), status);
            // No list may come with a refusal, neither the cached rows nor the student in the
            // refused body.
            QVERIFY(!result.contains("data"));
        }
    }

    // A 401 that a new token cures: the list is asked once more and shown.
    void onlineListAfterARefreshedToken()
    {
        ElevesEnv e;
        e.f.backend.on("GET", "/eleves",
                       ScriptedAnswer::json(200, Envelope().success(true).data(QJsonArray{serverEleve(5, "Keïta", "Néné")})));
        // Answers 401 to the first request only, so the repeat reaches the 200 scripted above: two
        // list requests with one refresh between them.
        e.f.routes->unauthorisedOnce("GET", "/eleves");
        const QVariantMap result = QCoro::waitFor(e.service->getEleves(firstPageOf()));
        QVERIFY(result.value("success").toBool());
        QCOMPARE(idsOf(result.value("data")), QList<qint64>{5});
        QCOMPARE(e.f.backend.count("GET", "/eleves"), 2);
        QCOMPARE(e.f.backend.count("POST", "/auth/refresh"), 1);
    }

    // The lookup searches the digits a parent's number ends with.
    void parentPhoneDigits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("digits"); // empty: refused
        // The digits are 224622112233, twelve in all; the last nine, 622112233, are the ones
        // searched.
        QTest::newRow("country code, plus and blanks") << "+224 622 11 22 33" << "622112233";
        QTest::newRow("country code without plus") << "224622112233" << "622112233";
        // Ten digits with the zero, and again the last nine are kept, so this form meets the one
        // with the country code.
        QTest::newRow("leading zero") << "0622112233" << "622112233";
        QTest::newRow("nine digits with dashes") << "622-11-22-33" << "622112233";
        // Eight digits are enough to search but fewer than nine, so they are used as they are.
        QTest::newRow("eight digits searched whole") << "62211223" << "62211223";
        // One digit fewer is too short, and the number is refused.
        QTest::newRow("seven digits") << "6221122" << "";
        QTest::newRow("five digits") << "62 211" << "";
        QTest::newRow("no digit") << "téléphone" << "";
    }
    void parentPhoneDigits()
    {
        QFETCH(QString, typed);
        QFETCH(QString, digits);
        // A refused number has no value; it is turned into an empty text to fit the column.
        QCOMPARE(EleveApiService::parentPhoneDigits(typed).value_or(QString()), digits);
    }

    // The cached children of a number, and the parent read from them; a
    // parent's own lookup never lists another family's children, even for
    // a number both families share.
    void parentLookup_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<QVariant>("parentId");
        // The number belongs to families 7 and 40, so staff see the children of both. The parent
        // shown is that of the first child, 7.
        QTest::newRow("staff, country code") << "admin" << "+224 622 11 22 33" << QList<qint64>{1, 2, 3} << QVariant(7);
        // Typed as 0655 00 00 01 and stored as +224 655 00 00 01, both come down to 655000001.
        QTest::newRow("staff, other family") << "admin" << "0655 00 00 01" << QList<qint64>{4} << QVariant(41);
        // The same number as in the staff row, but the signed-in parent is account 7, so student 3
        // of family 40 is dropped.
        QTest::newRow("parent, own number") << "parent" << "622112233" << QList<qint64>{1, 2} << QVariant(7);
        // Student 4 is in the cache under this number, yet belongs to parent 41, so the result is
        // the same as for a number nobody has.
        QTest::newRow("parent, another family's number") << "parent" << "655000001" << QList<qint64>() << QVariant();
        QTest::newRow("too short") << "admin" << "622 11" << QList<qint64>() << QVariant();
    }
    void parentLookup()
    {
        QFETCH(QString, role);
        QFETCH(QString, typed);
        QFETCH(QList<qint64>, ids);
        QFETCH(QVariant, parentId);
        // The account has id 7 in each row. In the parent rows it has to equal the parent id of
        // students 1 and 2, the last argument of serverEleve there.
        ElevesEnv e(SessionRoutes::sampleUser(7, role));
        // Family 7 (the parent's account) and family 40 share a number.
        e.cache({serverEleve(1, "Bah", "Awa", 3, 7), serverEleve(2, "Bah", "Ousmane", 4, 7),
                 serverEleve(3, "Camara", "Hawa", 3, 40),
                 serverEleve(4, "Sylla", "Alpha", 3, 41, QStringLiteral("+224 655 00 00 01"))});
        e.f.goOffline();
        const QVariantMap result = QCoro::waitFor(e.service->searchParentElevesByPhoneLocal(typed));
        const QVariantMap data = result.value("data").toMap();
        QCOMPARE(idsOf(data.value("eleves")), ids);
        // Finding nobody is a failure with a message, unlike an empty page of the list, which is a
        // success.
        QCOMPARE(result.value("success").toBool(), !ids.isEmpty());
        if (ids.isEmpty()) {
            QVERIFY(!result.value("message").toString().isEmpty());
            return;
        }
        QVERIFY(result.value("fromCache").toBool());
        const QVariantMap parent = data.value("parent").toMap();
        QCOMPARE(parent.value("parentId").toLongLong(), parentId.toLongLong());
        // This is not the child's first name: student 4 is Alpha Sylla and the expected name is
        // still "Awa". It has to come from the parent's details in the cached student.
        QCOMPARE(parent.value("prenom").toString(), QStringLiteral("Awa"));
        QVERIFY(!parent.value("telephone").toString().isEmpty());
    }

    // The reconciliation marks deleted the cached students the back end no
    // longer lists only after it read every page of the whole
    // establishment; pending rows and rows made here stay as they are.
    void reconciliation_data()
    {
        // The account's role decides whether the list can stand for the whole establishment.
        QTest::addColumn<QString>("role");
        QTest::addColumn<QList<int>>("statuses");       // per page
        QTest::addColumn<QList<QList<qint64>>>("pages"); // ids listed per page
        QTest::addColumn<QStringList>("deleted");
        // True when the list was read to its end. It does not mean that anything was marked, as
        // the teacher and parent rows show.
        QTest::addColumn<bool>("complete");
        // Lists students 1 to 4 over three pages. Of the eight in the cache, 5 and 6 are then the
        // ones that can be marked, since 7 is pending and the last was made here.
        const QList<QList<qint64>> three{{1, 2}, {3}, {4}};
        QTest::newRow("every page read") << "admin" << QList<int>{200, 200, 200} << three
                                         << QStringList{"5", "6"} << true;
        // The read is complete, but an empty list must not mark the whole cache as deleted.
        QTest::newRow("empty first page") << "admin" << QList<int>{200} << QList<QList<qint64>>{{}} << QStringList()
                                          << true;
        // Student 3 is on the page that failed. Marking after a partial read would delete that
        // student although the back end still has it.
        QTest::newRow("404 on page 2 of 3") << "admin" << QList<int>{200, 404, 200} << three << QStringList() << false;
        QTest::newRow("500 on the last page") << "admin" << QList<int>{200, 200, 500} << three << QStringList() << false;
        // An empty page before the announced last one is taken as a broken read, even with status
        // 200.
        QTest::newRow("empty page 2 of 3") << "admin" << QList<int>{200, 200, 200}
                                           << QList<QList<qint64>>{{1, 2}, {}, {4}} << QStringList() << false;
        // A teacher is given the students of some classes only, so one missing from the list may
        // simply be in another class. The read is complete and nothing is marked.
        QTest::newRow("teacher of two classes") << "enseignant" << QList<int>{200, 200, 200} << three << QStringList()
                                                << true;
        QTest::newRow("parent") << "parent" << QList<int>{200, 200, 200} << three << QStringList() << true;
    }
    void reconciliation()
    {
        QFETCH(QString, role);
        QFETCH(QList<int>, statuses);
        QFETCH(QList<QList<qint64>>, pages);
        QFETCH(bool, complete);
        ElevesEnv e(SessionRoutes::sampleUser(7, role));
        e.cache({serverEleve(1, "Bah", "Awa"), serverEleve(2, "Barry", "Awa"), serverEleve(3, "Sow", "Awa"),
                 serverEleve(4, "Cissé", "Awa"), serverEleve(5, "Condé", "Awa"), serverEleve(6, "Touré", "Awa"),
                 serverEleve(7, "Sylla", "Awa"), serverEleve(8, "Keïta", "Awa")});
        // One waiting for its own push, one made here.
        e.db->execute("UPDATE eleves SET sync_status = 'pending' WHERE id = 7");
        // A negative id marks a student the back end has not been told of, so being absent from
        // its list proves nothing.
        e.db->execute("UPDATE eleves SET id = -8 WHERE id = 8");
        // The handler keeps references to the row's statuses and pages, which live until the end
        // of the test and so outlast the call that uses them.
        e.f.backend.on("GET", "/eleves", [&](const RecordedRequest &r) {
            const int page = r.query.queryItemValue("page").toInt();
            // Pages count from 1 and the list from 0. A page beyond the list gets a 404, so a
            // reader that went past the last page would end up incomplete.
            const int status = statuses.value(page - 1, 404);
            if (status != 200)
                return ScriptedAnswer::json(status, Envelope().success(false).message("Indisponible"));
            // The number of pages in the row is sent as the last page, also on a page that lists
            // nobody.
            return ScriptedAnswer::json(200, listBody(pages.value(page - 1), page, int(pages.size())));
        });
        const auto outcome = QCoro::waitFor(e.service->reconcileLocalElevesWithServer());
        QCOMPARE(outcome.complete, complete);
        QTEST(deletedIds(e), "deleted");
        // Each page must be asked with the same size and establishment, or the pages would not fit
        // together into one list.
        for (const RecordedRequest &r : e.f.backend.requestsTo("GET", "/eleves")) {
            QCOMPARE(r.query.queryItemValue("per_page"), QStringLiteral("100"));
            QCOMPARE(r.query.queryItemValue("instance_id"), QString::number(elevestest::kInstance));
        }
        // What was listed is refreshed in the cache on the way.
        if (statuses.first() == 200 && !pages.first().isEmpty())
            QCOMPARE(e.row(1).value("nom").toString(), QStringLiteral("Serveur1"));
        // Checked for each row of the table, and most telling in the first, where 5 and 6 are
        // marked and these two are just as absent from the list.
        QCOMPARE(e.row(7).value("is_deleted").toInt(), 0);
        QCOMPARE(e.row(-8).value("is_deleted").toInt(), 0);
    }

    // Nothing is asked or marked offline.
    void reconciliationOffline()
    {
        ElevesEnv e;
        e.cache({serverEleve(1, "Bah", "Awa")});
        e.f.goOffline();
        const auto outcome = QCoro::waitFor(e.service->reconcileLocalElevesWithServer());
        // Not complete, so a caller cannot take an offline call for proof that the cache matches
        // the back end.
        QVERIFY(!outcome.complete);
        QCOMPARE(e.f.backend.count("GET", "/eleves"), 0);
        QCOMPARE(e.count("is_deleted = 0"), 1);
    }

    // The record: the back end's copy stored first, else the cache, but
    // never the cache in place of a refusal.
    void record_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("cached");
        // Any text other than "server" and "cache" is itself the message expected.
        QTest::addColumn<QString>("expect"); // server, cache, or the message
        QTest::newRow("online") << true << 200 << true << "server";
        // A 404 is not treated as a refusal: the cached copy is shown, and the back end's message
        // comes up only when there is none.
        QTest::newRow("404, cached") << true << 404 << true << "cache";
        QTest::newRow("404, not cached") << true << 404 << false << "Introuvable";
        // The cached copy exists, but a 403 means that this user may not see the record.
        QTest::newRow("403, cached") << true << 403 << true << "Introuvable";
        QTest::newRow("503, cached") << true << 503 << true << "cache";
        QTest::newRow("offline, cached") << false << 0 << true << "cache";
        QTest::newRow("offline, not cached") << false << 0 << false << "Élève non trouvé localement";
    }
    void record()
    {
        QFETCH(bool, online);
        QFETCH(int, status);
        QFETCH(bool, cached);
        QFETCH(QString, expect);
        ElevesEnv e;
        if (cached)
            e.cache({serverEleve(5, "Bah", "Awa")});
        // Student 6 serves the last check of the test and has no part in the expectations of the
        // row.
        e.cache({serverEleve(6, "Sow", "Awa")});
        e.db->execute("UPDATE eleves SET is_deleted = 1 WHERE id = 6");
        // The server's copy is named "Baldé" and the cached one "Bah", so the name shows which of
        // them was used.
        const QJsonObject body = status == 200 ? Envelope().success(true).data(serverEleve(5, "Baldé", "Awa")).toJson()
                                               : Envelope().success(false).message("Introuvable").toJson();
        e.f.backend.on("GET", "/eleves/{}", ScriptedAnswer::json(status, body));
        if (!online)
            e.f.goOffline();
        const QVariantMap result = QCoro::waitFor(e.service->getEleve(5));
        if (expect == QLatin1String("server")) {
            QVERIFY(result.value("success").toBool());
            QVERIFY(!result.contains("fromCache"));
            // Reads the table and not the result, to show that the answer was stored.
            QCOMPARE(e.row(5).value("nom").toString(), QStringLiteral("Baldé"));
        } else if (expect == QLatin1String("cache")) {
            QVERIFY(result.value("success").toBool());
            QVERIFY(result.value("fromCache").toBool());
            QCOMPARE(result.value("data").toMap().value("nom").toString(), QStringLiteral("Bah"));
        } else {
            QVERIFY(!result.value("success").toBool());
            QCOMPARE(result.value("message").toString(), expect);
        }
        // A student deleted here is not found offline.
        e.f.goOffline();
        // The message is the same as for a student that was never cached, so the flag is not given
        // away.
        QCOMPARE(QCoro::waitFor(e.service->getEleve(6)).value("message").toString(),
                 QStringLiteral("Élève non trouvé localement"));
    }

    // The online calls: any 2xx whose success is true succeeds; what needs
    // a token sends nothing without one; the back end's refusals come back
    // through the error mapping.
    void onlineCalls_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("withToken");
        // Whether any request under /eleves reached the back end.
        QTest::addColumn<bool>("sent");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        QTest::newRow("class transfer 200") << "classe" << 200 << true << true << true << "Transféré";
        QTest::newRow("class transfer 201") << "classe" << 201 << true << true << true << "Transféré";
        // The status is fine, but the body's flag decides; its message is passed on all the same.
        QTest::newRow("class transfer 200 without success") << "classe" << 200 << true << true << false << "Transféré";
        QTest::newRow("class transfer without token") << "classe" << 200 << false << false << false << "Connexion requise";
        // The school transfer goes out without a token, while the class transfer above is stopped
        // on the device.
        QTest::newRow("school transfer without token") << "ecole" << 201 << false << true << true << "Transféré";
        // The text comes from the error on the field, not from the general "Données invalides"
        // beside it.
        QTest::newRow("class transfer 422") << "classe" << 422 << true << true << false << "Le groupe est requis.";
        // The body's own message, "Transféré", gives way to the text for too many requests.
        QTest::newRow("grades 429") << "grades" << 429 << true << true << false
                                    << "Trop de requêtes. Veuillez patienter quelques instants.";
        QTest::newRow("form data without token") << "form" << 200 << false << false << false
                                                 << "Connexion requise pour charger les données";
    }
    void onlineCalls()
    {
        QFETCH(QString, call);
        QFETCH(int, status);
        QFETCH(bool, withToken);
        QFETCH(bool, success);
        ElevesEnv e;
        // The expected outcome also sets the flag in the body, which is how the row with status
        // 200 and no success gets its answer. An error status has the flag false in any case.
        QJsonObject body = Envelope().success(status < 300 && success).message("Transféré").toJson();
        if (status == 422)
            body = Envelope().success(false).message("Données invalides")
                       .errors(QJsonObject{{"groupe_id", QJsonArray{"Le groupe est requis."}}}).toJson();
        ScriptedAnswer answer = ScriptedAnswer::json(status, body);
        if (status == 429)
            answer.withHeader("Retry-After", "12");
        // All the routes get the same answer; the call chosen by the row decides which one is
        // used.
        for (const char *route : {"/eleves/{}/transfert-classe", "/eleves/{}/transfert-ecole"})
            e.f.backend.on("POST", QLatin1String(route), answer);
        e.f.backend.on("GET", "/eleves/{}/grades", answer);
        e.f.backend.on("GET", "/eleves/form-data", answer);
        // Just the token is taken away and the device stays online, so "Connexion requise" here
        // means that the token is missing.
        if (!withToken)
            QCoro::waitFor(e.f.session->store().erase({QString::fromLatin1(JwtApiService::kTokenKey)}));
        QVariantMap result;
        // The blanks round the option are there to be trimmed: the body checked below holds "SS".
        if (call == QLatin1String("classe"))
            result = QCoro::waitFor(e.service->executeTransfertClasse(5, 3, 9, QStringLiteral("  SS ")));
        else if (call == QLatin1String("ecole"))
            result = QCoro::waitFor(e.service->executeTransfertEcole(5, 14));
        else if (call == QLatin1String("grades"))
            result = QCoro::waitFor(e.service->getGrades(5));
        else
            result = QCoro::waitFor(e.service->getFormData());
        int toEleves = 0;
        for (const RecordedRequest &r : e.f.backend.requests())
            toEleves += r.route.startsWith(QLatin1String("/eleves")) ? 1 : 0;
        // Compares whether there was a request at all and not how many, so a retry would not fail
        // the row.
        QTEST(toEleves > 0, "sent");
        QTEST(result.value("success").toBool(), "success");
        QTEST(result.value("message").toString(), "message");
        // The wait comes from the Retry-After header, as the body does not mention it.
        if (status == 429)
            QCOMPARE(result.value("retry_after").toInt(), 12);
        // Without a token there is no recorded request to read, hence the condition.
        if (call == QLatin1String("classe") && withToken) {
            const QJsonObject sentBody = e.f.backend.requestsTo("POST", "/eleves/{}/transfert-classe").first().json().toObject();
            // Compares the whole object, so an unexpected key fails too.
            QCOMPARE(sentBody, (QJsonObject{{"classe_id", 3}, {"groupe_id", 9}, {"option", "SS"}}));
        }
    }

    // An option of blanks is not sent; the preview never sends one.
    void transferOptionOnlyWhenGiven()
    {
        ElevesEnv e;
        e.f.backend.on("POST", "/eleves/{}/transfert-classe", ScriptedAnswer::json(200, Envelope().success(true)));
        e.f.backend.on("POST", "/eleves/{}/transfert-classe/preview",
                       ScriptedAnswer::json(200, Envelope().success(true).data(QJsonObject{{"frais", 150000}})));
        // Three blanks trim down to nothing, and the key must then be absent and not empty.
        QVERIFY(QCoro::waitFor(e.service->executeTransfertClasse(5, 3, 9, QStringLiteral("   "))).value("success").toBool());
        const QVariantMap preview = QCoro::waitFor(e.service->previewTransfertClasse(5, 3, 9));
        QCOMPARE(preview.value("data").toMap().value("frais").toInt(), 150000);
        // The transfer comes first and the preview second, so last() below is the preview. The
        // same body is expected of both.
        const auto requests = e.f.backend.requestsTo("POST", "/eleves/{}/transfert-classe") +
                              e.f.backend.requestsTo("POST", "/eleves/{}/transfert-classe/preview");
        QCOMPARE(requests.size(), 2);
        for (const RecordedRequest &r : requests)
            QCOMPARE(r.json().toObject(), (QJsonObject{{"classe_id", 3}, {"groupe_id", 9}}));
        QCOMPARE(requests.last().route, QStringLiteral("/eleves/5/transfert-classe/preview"));
    }

    // Lists the back end leaves out come back empty, of their kind.
    void transferListsWithoutData()
    {
        ElevesEnv e;
        e.f.backend.on("GET", "/eleves/transferts-list", ScriptedAnswer::json(200, Envelope().success(true)));
        e.f.backend.on("GET", "/eleves/ecoles-for-transfer", ScriptedAnswer::json(200, Envelope().success(true)));
        const QVariantMap transfers = QCoro::waitFor(e.service->getTransfertsList());
        const QVariantMap ecoles = QCoro::waitFor(e.service->getEcolesForTransfer());
        // The type is checked first because toMap() on a missing value gives an empty map as well,
        // and would hide that the key is not there. The two calls also differ in kind: a map for
        // the transfers, a list for the schools.
        QCOMPARE(transfers.value("data").typeId(), QMetaType::QVariantMap);
        QVERIFY(transfers.value("data").toMap().isEmpty());
        QCOMPARE(ecoles.value("data").typeId(), QMetaType::QVariantList);
        QVERIFY(ecoles.value("data").toList().isEmpty());
    }

    // The photo goes as a multipart file named "photo" under the image's
    // own name, its bytes whole; the cache is left as it was.
    void photoUpload()
    {
        ElevesEnv e;
        e.cache({serverEleve(5, "Bah", "Awa")});
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("photo_123.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Holds a byte outside ASCII and both kinds of line ending, so any conversion to text on
        // the way would change it and the search in the body would fail.
        const QByteArray image("\x89PNG\r\n\x1a\n-image-");
        file.write(image);
        // Closed before the upload, since bytes still in the buffer would not be in the file the
        // service reads.
        file.close();
        e.f.backend.on("POST", "/eleves/{}/photo",
                       ScriptedAnswer::json(201, Envelope().success(true).data(QJsonObject{{"photo", "eleves/5.png"}})));
        const QString before = e.row(5).value("data_json").toString();
        const QVariantMap result = QCoro::waitFor(e.service->updatePhoto(5, path));
        QVERIFY(result.value("success").toBool());
        QCOMPARE(result.value("message").toString(), QStringLiteral("Photo mise à jour avec succès"));
        const RecordedRequest sent = e.f.backend.requestsTo("POST", "/eleves/{}/photo").first();
        QVERIFY(sent.header("content-type").startsWith("multipart/form-data; boundary="));
        // The part takes the file's own name, without a path.
        QVERIFY(sent.body.contains("name=\"photo\"; filename=\"photo_123.png\""));
        QVERIFY(sent.body.contains(image));
        // The directory on the device must not go out with the photo.
        QVERIFY(!sent.body.contains(dir.path().toUtf8()));
        // The answer names a new picture, "eleves/5.png", but the cached record stays as it was
        // before the call.
        QCOMPARE(e.row(5).value("data_json").toString(), before);

        e.f.goOffline();
        QCOMPARE(QCoro::waitFor(e.service->updatePhoto(5, path)).value("message").toString(),
                 QStringLiteral("Connexion requise pour mettre à jour la photo"));
        // Still the one request made while online.
        QCOMPARE(e.f.backend.count("POST", "/eleves/{}/photo"), 1);
    }

    // An export is the back end's document; a JSON body is its error,
    // whatever the status, and never handed on as the document.
    void exportBodies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        const QByteArray pdf("%PDF-1.7\n1 0 obj\n");
        QTest::newRow("document") << 200 << pdf << QByteArray("application/pdf") << true << "";
        // The status says success, but the body is a message and must not be handed on as a PDF.
        QTest::newRow("200 with a JSON message") << 200 << QByteArray(R"({"success":false,"message":"Aucun élève"})")
                                                 << QByteArray("application/json") << false << "Aucun élève";
        // The declared type is plain text, so the type alone cannot be relied on: the body itself
        // has to be looked at.
        QTest::newRow("200 JSON sent as text") << 200 << QByteArray(R"({"message":"Export indisponible"})")
                                               << QByteArray("text/plain") << false << "Export indisponible";
        // An array is JSON too, but holds no message, so the default text is used.
        QTest::newRow("200 starting with [") << 200 << QByteArray("[1,2]") << QByteArray("application/octet-stream")
                                             << false << "Erreur lors de l'export PDF";
        // An empty body is no document, even with the right type and status.
        QTest::newRow("200 empty") << 200 << QByteArray() << QByteArray("application/pdf") << false
                                   << "Erreur lors de l'export PDF";
        QTest::newRow("403 with a message") << 403 << QByteArray(R"({"message":"Accès refusé"})")
                                            << QByteArray("application/json") << false << "Accès refusé";
        // No message can be read from HTML, so the default text is shown and the page's markup is
        // not.
        QTest::newRow("403 not JSON") << 403 << QByteArray("<html>Forbidden</html>") << QByteArray("text/html")
                                      << false << "Erreur lors de l'export PDF";
    }
    void exportBodies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, type);
        ElevesEnv e;
        e.f.backend.on("GET", "/eleves/export-pdf", ScriptedAnswer::raw(status, body, type));
        EleveApiService::ListQuery filters;
        // A null search must be left out of the query and not sent as an empty filter.
        filters.search = QString();
        filters.filtre = QStringLiteral("inscrits");
        filters.classeId = 3;
        const QVariantMap result = QCoro::waitFor(e.service->downloadElevesPdfExport(filters));
        QTEST(result.value("success").toBool(), "success");
        // On success the document has to match byte for byte; the message is compared only for a
        // failure.
        if (result.value("success").toBool())
            QCOMPARE(result.value("data").toByteArray(), body);
        else
            QTEST(result.value("message").toString(), "message");
        // The request is the same whatever the answer, so it is checked in each row. The filters
        // go along but the page does not, since the export is not one page of the list.
        const QUrlQuery query = e.f.backend.requestsTo("GET", "/eleves/export-pdf").first().query;
        QVERIFY(!query.hasQueryItem("search"));
        QVERIFY(!query.hasQueryItem("page"));
        QCOMPARE(query.queryItemValue("filtre"), QStringLiteral("inscrits"));
        QCOMPARE(query.queryItemValue("classe_id"), QStringLiteral("3"));
    }

    void exportOffline()
    {
        ElevesEnv e;
        e.f.goOffline();
        // The filters are left at their defaults, as the offline check has to come before they
        // matter.
        const QVariantMap result = QCoro::waitFor(e.service->downloadElevesExcelExport({}));
        QCOMPARE(result.value("message").toString(), QStringLiteral("Connexion requise"));
        // Counts requests to all routes, so nothing else may go out offline either.
        QCOMPARE(e.f.backend.requests().size(), 0);
    }

    // The template is the back end's workbook; a JSON body is its error,
    // never saved as "modele_eleves.xlsx".
    void importTemplate_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QString>("message"); // empty: the workbook
        const QByteArray workbook("PK\x03\x04 modele");
        QTest::newRow("workbook") << 200 << workbook
                                  << QByteArray("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet") << "";
        // Refused in spite of the status, with the message of the body.
        QTest::newRow("200 with a JSON message") << 200 << QByteArray(R"({"success":false,"message":"Modèle absent"})")
                                                 << QByteArray("application/json") << "Modèle absent";
        // Here an error status gives the default text even though the body has a message, unlike
        // the PDF export, which shows the message of a 403.
        QTest::newRow("404") << 404 << QByteArray(R"({"message":"Introuvable"})") << QByteArray("application/json")
                             << "Impossible de télécharger le modèle Excel";
        QTest::newRow("empty") << 200 << QByteArray() << QByteArray("application/octet-stream")
                               << "Impossible de télécharger le modèle Excel";
    }
    void importTemplate()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, type);
        QFETCH(QString, message);
        ElevesEnv e;
        e.f.backend.on("GET", "/eleves/import-template", ScriptedAnswer::raw(status, body, type));
        const QVariantMap result = QCoro::waitFor(e.service->downloadElevesImportTemplate());
        // The message column doubles as the expected outcome: success exactly when it is empty.
        QCOMPARE(result.value("success").toBool(), message.isEmpty());
        if (message.isEmpty()) {
            QCOMPARE(result.value("bytes").toByteArray(), body);
            QCOMPARE(result.value("filename").toString(), QStringLiteral("modele_eleves.xlsx"));
        } else {
            QCOMPARE(result.value("message").toString(), message);
            // A failure must leave no bytes that a caller could save as a workbook.
            QVERIFY(!result.contains("bytes"));
        }
    }

    // The workbook goes as "fichier" with the establishment; an accepted
    // import reconciles the cache before it answers.
    void spreadsheetImport()
    {
        ElevesEnv e;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("liste.xlsx"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("PK\x03\x04 workbook");
        file.close();
        // The count comes as the text "3" and the number of invalid rows is left out; the result
        // must read as 3 and 0.
        e.f.backend.on("POST", "/eleves/import-excel/preview",
                       ScriptedAnswer::json(200, QJsonObject{{"success", true},
                                                             {"data", QJsonObject{{"preview", QJsonArray{QJsonObject{{"row", 2}}}},
                                                                                  {"valid", "3"},
                                                                                  {"warnings", QJsonArray{"Matricule existant"}}}}}));
        // Carries neither a message nor a count of skipped rows, so the service has to supply
        // "Import effectué" and 0.
        e.f.backend.on("POST", "/eleves/import-excel",
                       ScriptedAnswer::json(200, QJsonObject{{"success", true}, {"created", 2}, {"updated", 1},
                                                             {"errors", QJsonArray{"Ligne 4: nom manquant"}}}));
        // Needed for the reconciliation that follows the import: one page with student 31, who is
        // not in the cache yet.
        e.f.backend.on("GET", "/eleves",
                       ScriptedAnswer::json(200, Envelope().success(true).data(QJsonArray{serverEleve(31, "Importé", "Awa")})
                                                     .pagination(1, 100, 1)));
        // With an empty name, the upload has to take the file's own, "liste.xlsx".
        const QVariantMap preview = QCoro::waitFor(e.service->previewElevesImportExcel(path, QString()));
        QVERIFY(preview.value("success").toBool());
        QCOMPARE(preview.value("valid").toInt(), 3);
        QCOMPARE(preview.value("invalid").toInt(), 0);
        QCOMPARE(preview.value("preview").toList().size(), 1);
        QCOMPARE(preview.value("warnings").toList().size(), 1);
        const RecordedRequest upload = e.f.backend.requestsTo("POST", "/eleves/import-excel/preview").first();
        QVERIFY(upload.body.contains("name=\"fichier\"; filename=\"liste.xlsx\""));
        // The call names no establishment, so the service has to add it. The blank line is what
        // separates a part's headers from its value.
        QVERIFY(upload.body.contains("name=\"instance_id\"\r\n\r\n12"));

        const QVariantMap imported = QCoro::waitFor(e.service->importElevesExcel(path, QStringLiteral("eleves.xlsx")));
        QVERIFY(imported.value("success").toBool());
        QCOMPARE(imported.value("message").toString(), QStringLiteral("Import effectué"));
        QCOMPARE(imported.value("created").toInt(), 2);
        QCOMPARE(imported.value("skipped").toInt(), 0);
        // An error on one line of the workbook is reported but does not turn the import into a
        // failure.
        QCOMPARE(imported.value("errors").toList().size(), 1);
        // Student 31 is found nowhere but in the list answer, so seeing the row straight after the
        // call shows that the cache was brought up to date before the import returned.
        QCOMPARE(e.row(31).value("nom").toString(), QStringLiteral("Importé"));

        // An empty path is turned down with a message about the file itself.
        QCOMPARE(QCoro::waitFor(e.service->importElevesExcel(QString())).value("message").toString(),
                 QStringLiteral("Fichier Excel introuvable"));
    }

    // The matricule goes trimmed; a refusal (401 and 429 too) is the back
    // end's message.
    void matricule_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        // The answer has no message of its own, so this text is the service's.
        QTest::newRow("saved") << 200 << true << "Matricule mis à jour";
        QTest::newRow("created") << 201 << true << "Matricule mis à jour";
        QTest::newRow("taken") << 422 << false << "Ce matricule est déjà utilisé";
        // Keeps the back end's message, unlike the 429 in onlineCalls, where a general text
        // replaces it.
        QTest::newRow("too many") << 429 << false << "Ce matricule est déjà utilisé";
        QTest::newRow("server down") << 500 << false << "Ce matricule est déjà utilisé";
    }
    void matricule()
    {
        QFETCH(int, status);
        ElevesEnv e;
        const QJsonObject body = status < 300 ? Envelope().success(true).data(QJsonObject{{"matricule", "GSH-2024-01"}}).toJson()
                                              : Envelope().success(false).message("Ce matricule est déjà utilisé").toJson();
        e.f.backend.on("POST", "/eleves/{}/matricule", ScriptedAnswer::json(status, body));
        // The blanks on both sides must be gone in the body compared below.
        const QVariantMap result = QCoro::waitFor(e.service->updateMatricule(5, QStringLiteral("  GSH-2024-01 ")));
        QTEST(result.value("success").toBool(), "success");
        QTEST(result.value("message").toString(), "message");
        QCOMPARE(e.f.backend.requestsTo("POST", "/eleves/{}/matricule").first().json().toObject(),
                 (QJsonObject{{"matricule", "GSH-2024-01"}}));
    }

    // The file's fields in their order; the birth date as year-month-day,
    // the gender and the date only when set.
    void fileUpdate()
    {
        ElevesEnv e;
        e.f.backend.on("POST", "/eleves/{}/update",
                       ScriptedAnswer::json(200, Envelope().success(true).data(QJsonObject{{"dossier_complet", true}})));
        // Neither the gender nor fields such as the father's name are set. The gender has to be
        // left out of the form, while the others still go out as empty fields.
        EleveApiService::FileUpdate update;
        update.nom = QStringLiteral("Bah");
        update.prenom = QStringLiteral("Awa");
        update.dateNaissance = QDate(2014, 3, 9);
        update.telephone = QStringLiteral("622112233");
        const QVariantMap result = QCoro::waitFor(e.service->updateEleve(5, update));
        QVERIFY(result.value("success").toBool());
        QCOMPARE(result.value("message").toString(), QStringLiteral("Informations élève mises à jour"));
        const QByteArray body = e.f.backend.requestsTo("POST", "/eleves/{}/update").first().body;
        QStringList names;
        qsizetype at = 0;
        // Walks the raw form for its field names. Each hit moves past the six characters of name="
        // and reads up to the next quote, and the next search goes on from there. A filename would
        // match as well, but this form carries no file.
        while ((at = body.indexOf("name=\"", at)) >= 0) {
            at += 6;
            names << QString::fromLatin1(body.mid(at, body.indexOf('"', at) - at));
        }
        // Compares the order too. The birth date is listed because it was set.
        QCOMPARE(names, (QStringList{"nom", "prenom", "pere", "mere", "date_naissance", "lieu_naissance", "telephone",
                                     "telephone2", "adresse", "email"}));
        // Month and day are padded to two digits: 9 March 2014 goes out as 2014-03-09.
        QVERIFY(body.contains("2014-03-09"));
    }
};

TAVELO_TEST(EleveApiServiceTest)
#include "eleve_api_service_test.moc"
