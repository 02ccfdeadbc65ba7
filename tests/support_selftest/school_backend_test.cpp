/*
 * Checks the simulated school service, SchoolBackend, which answers list, create, update and
 * delete requests on top of a FakeBackend. The tests that send requests build a fresh pair, start
 * the server, call install() and then talk to it only over HTTP through Client, comparing the
 * answers with rowCount() and rows() read directly from the SchoolBackend. Client.send() makes one
 * blocking request and Client.walk() follows the pagination block until the last page. Rows
 * created or deleted by one case cannot affect another, since the data lives in that case's own
 * backend.
 */
#include "tests/support/fake_backend.h"
#include "tests/support/school_backend.h"
#include "tests/support/test_registry.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QTest>

using testsupport::FakeBackend;
using testsupport::SchoolBackend;

namespace {

// The establishment passed to every SchoolBackend here. Several queries and one comparison below
// spell it out as the text 12, so the two must change together.
constexpr qint64 kInstance = 12;

// Reply reduced to its status and JSON object. A body that is not a JSON object leaves body empty,
// and the accessors then give undefined or empty values.
struct Answer {
    int status = 0;
    QJsonObject body;

    QJsonValue data() const { return body.value("data"); }
    QJsonObject pagination() const { return body.value("pagination").toObject(); }
};

// Keeps a reference to the backend, so the tests declare the backend first and it outlives the
// client.
struct Client {
    explicit Client(FakeBackend &b) : backend(b) {}

    FakeBackend &backend;
    QNetworkAccessManager nam;

    // Blocks in a local event loop until the reply has finished. The content type is a parameter
    // so that a multipart form can be sent as well as JSON.
    Answer send(const QByteArray &verb, const QString &path, const QByteArray &body = {},
                const QByteArray &contentType = "application/json")
    {
        QNetworkRequest request(QUrl(backend.apiBaseUrl() + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        QNetworkReply *reply = nam.sendCustomRequest(request, verb, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        Answer out;
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out.body = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return out;
    }

    // Every row of a list, page after page as a client walks it.
    QList<QJsonObject> walk(const QString &path, int *pages = nullptr)
    {
        QList<QJsonObject> out;
        // The path may already carry a query: /classes?per_page=50 continues with &page=1, while
        // /planification-evaluations starts its query with ?page=1.
        const QChar join = path.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
        // The bound ends the walk after 49 pages even if the answers never report a last page.
        for (int page = 1; page < 50; ++page) {
            const Answer a = send("GET", path + join + QStringLiteral("page=%1").arg(page));
            // One failed page throws away the rows gathered so far, so a caller sees an empty list
            // and not a partial one that looks complete.
            if (a.status != 200)
                return {};
            for (const QJsonValue &row : a.data().toArray())
                out << row.toObject();
            // Written after each good page, so it ends up as the number of the last page read.
            if (pages)
                *pages = page;
            // A list without a pagination block is taken as whole after its first answer;
            // otherwise the walk stops once current_page reaches last_page.
            if (!a.body.contains("pagination") || a.pagination().value("current_page").toInt() >=
                                                       a.pagination().value("last_page").toInt())
                break;
        }
        return out;
    }
};

// Equal ids collapse in the set, so comparing its size with the row count shows whether a row was
// served twice.
QSet<qint64> idsOf(const QList<QJsonObject> &rows)
{
    QSet<qint64> ids;
    for (const QJsonObject &row : rows)
        ids.insert(row.value("id").toInteger());
    return ids;
}

} // namespace

class SchoolBackendTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every list a run reads answers, in the shape its step parses, with
    // the rows seeded for it.
    void everyListRouteAnswersItsRows_data()
    {
        QTest::addColumn<QString>("route");
        // This pair only supplies the route names for the test rows. The server is not started,
        // and each route is copied into the test table before the pair goes away.
        FakeBackend backend;
        const SchoolBackend school(backend, kInstance, 20);
        for (const QString &route : school.listRoutes())
            QTest::newRow(qPrintable(route)) << route;
    }
    void everyListRouteAnswersItsRows()
    {
        QFETCH(QString, route);
        FakeBackend backend;
        QVERIFY(backend.start());
        SchoolBackend school(backend, kInstance, 20);
        school.install();
        Client client(backend);

        // Routes with a placeholder are asked for class 1, the same number the classe_id check
        // below expects.
        const QString path = QString(route).replace(QStringLiteral("{}"), QStringLiteral("1"));
        const Answer a = client.send("GET", path + QStringLiteral("?per_page=100"));
        QCOMPARE(a.status, 200);
        QCOMPARE(a.body.value("success").toBool(), true);
        // The configuration route answers a single object where the others answer rows, so its
        // establishment id is checked instead of a count.
        if (route == QLatin1String("/config-app")) {
            QCOMPARE(a.data().toObject().value("instance_id").toInteger(), kInstance);
        } else if (route == QLatin1String("/eleves/transferts-list")) {
            // One route carries two lists under data. Both must hold rows, and rowCount() for the
            // route is their sum.
            const QJsonObject lists = a.data().toObject();
            QVERIFY(!lists.value("transferts_classe").toArray().isEmpty());
            QVERIFY(!lists.value("transferts_ecole").toArray().isEmpty());
            QCOMPARE(lists.value("transferts_classe").toArray().size() + lists.value("transferts_ecole").toArray().size(),
                     school.rowCount(route));
        } else if (route.contains(QLatin1String("{}"))) {
            // For the per-class routes the test checks that there are rows and that they belong to
            // the class asked for. It does not compare with rowCount().
            const QJsonArray data = a.data().toArray();
            QVERIFY(!data.isEmpty());
            for (const QJsonValue &row : data)
                QCOMPARE(row.toObject().value("classe_id").toInteger(), 1);
        } else {
            // total is the size of the whole list while data holds one page, hence the cap at the
            // 100 rows requested.
            QCOMPARE(a.pagination().value("total").toInt(), school.rowCount(route));
            QCOMPARE(a.data().toArray().size(), qMin(100, school.rowCount(route)));
        }
    }

    void pagesSplitTheListAndStopAtTheLast_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("total");
        // The expected last page is the total divided by the page size, rounded up: 120 rows by 50
        // make pages of 50, 50 and 20, so 3.
        QTest::addColumn<int>("lastPage");
        // 120 rows of each list.
        QTest::newRow("classes by 50, by name") << "/classes?per_page=50&sort_field=nom&sort_direction=asc&instance_id=12"
                                                << 120 << 3;
        // No per_page is sent. Eight pages for 120 rows fit a default size of 15 to 17 rows.
        QTest::newRow("planning at the default size") << "/planification-evaluations" << 120 << 8;
        // An exact division, 120 by 30, must give 4 pages with no empty fifth one announced.
        QTest::newRow("tuition settings by 30") << "/parametres-frais-scolarite?per_page=30&instance_id=12" << 120 << 4;
        // Also sent without per_page, yet this list comes back on a single page, so the default
        // size is not the same for every route.
        QTest::newRow("timetable whole") << "/cours?instance_id=12" << 120 << 1;
        QTest::newRow("filter on a field") << "/sections?per_page=50&classe_id=3" << 1 << 1;
        // An establishment other than the backend's own has no rows, but last_page is still 1 and
        // not 0.
        QTest::newRow("another establishment") << "/groupes?per_page=50&instance_id=14" << 0 << 1;
    }
    void pagesSplitTheListAndStopAtTheLast()
    {
        QFETCH(QString, query);
        QFETCH(int, total);
        QFETCH(int, lastPage);
        FakeBackend backend;
        QVERIFY(backend.start());
        SchoolBackend school(backend, kInstance);
        school.install();
        Client client(backend);

        const QChar join = query.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
        const Answer first = client.send("GET", query + join + QStringLiteral("page=1"));
        QCOMPARE(first.pagination().value("total").toInt(), total);
        QCOMPARE(first.pagination().value("last_page").toInt(), lastPage);
        int pages = 0;
        const QList<QJsonObject> rows = client.walk(query, &pages);
        QCOMPARE(pages, lastPage);
        QCOMPARE(rows.size(), total);
        // As many distinct ids as rows means no row turned up on two pages.
        QCOMPARE(idsOf(rows).size(), total);
        // Going through a QVariant string lets the id match whether the row holds it as a number
        // or as text.
        for (const QJsonObject &row : rows)
            QCOMPARE(row.value("instance_id").toVariant().toString(), QStringLiteral("12"));
        if (lastPage > 1) {
            const Answer second = client.send("GET", query + join + QStringLiteral("page=2"));
            QSet<qint64> one;
            QSet<qint64> two;
            for (const QJsonValue &v : first.data().toArray())
                one.insert(v.toObject().value("id").toInteger());
            for (const QJsonValue &v : second.data().toArray())
                two.insert(v.toObject().value("id").toInteger());
            // Needed before the intersection check, because an empty second page would have
            // nothing in common with the first and pass unnoticed.
            QVERIFY(!two.isEmpty());
            QVERIFY(!one.intersects(two));
        }
        // Asking past the end is a normal answer with no rows, not a 404.
        const Answer beyond = client.send("GET", query + join + QStringLiteral("page=%1").arg(lastPage + 1));
        QCOMPARE(beyond.status, 200);
        QVERIFY(beyond.data().toArray().isEmpty());
    }

    // A created row gets a server id, is listed, and is gone once deleted.
    void createdRowsAreListedUntilDeleted_data()
    {
        QTest::addColumn<QString>("createPath");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("listPath");
        // The %1 is replaced by the id the server gave, which is known only after the creation.
        QTest::addColumn<QString>("itemPath");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        const QByteArray json = "application/json";
        QTest::newRow("class") << "/classes" << QByteArray(R"({"nom":"Terminale Z","cycle":"Lycée","annee_id":3})")
                               << json << "/classes?per_page=50" << "/classes/%1" << "nom" << "Terminale Z";
        QTest::newRow("subject of a class")
            << "/classes/4/matieres" << QByteArray(R"({"matieres":[7],"session":"1er_semetre"})") << json
            << "/classes/4/matieres" << "/classes/4/matieres/%1" << "session" << "1er_semetre";
        // Each part opens with the boundary named in the content type, preceded by two dashes. The
        // file's content is not checked: the listed row must show its name under justificatifs/,
        // so devis.pdf becomes justificatifs/devis.pdf.
        QTest::newRow("expense as a form")
            << "/depenses"
            << QByteArray("--b0undary\r\nContent-Disposition: form-data; name=\"montant\"\r\n\r\n150000\r\n"
                          "--b0undary\r\nContent-Disposition: form-data; name=\"description\"\r\n\r\nAchat de bancs\r\n"
                          "--b0undary\r\nContent-Disposition: form-data; name=\"justificatif\"; filename=\"devis.pdf\"\r\n"
                          "Content-Type: application/octet-stream\r\n\r\n%PDF-1.4\r\n--b0undary--\r\n")
            << QByteArray("multipart/form-data; boundary=b0undary") << "/depenses?per_page=100"
            << "/depenses/%1" << "justificatif" << "justificatifs/devis.pdf";
    }
    void createdRowsAreListedUntilDeleted()
    {
        QFETCH(QString, createPath);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, listPath);
        QFETCH(QString, itemPath);
        QFETCH(QString, field);
        QFETCH(QString, value);
        FakeBackend backend;
        QVERIFY(backend.start());
        SchoolBackend school(backend, kInstance);
        school.install();
        Client client(backend);

        const Answer created = client.send("POST", createPath, body, contentType);
        QCOMPARE(created.status, 201);
        // Creation may answer a list of rows or a single row; both shapes are accepted and the
        // first row is taken from a list.
        const QJsonObject row = created.data().isArray() ? created.data().toArray().first().toObject()
                                                          : created.data().toObject();
        const qint64 id = row.value("id").toInteger();
        // Ids given to created rows start at 100000.
        QVERIFY(id >= 100000);
        // None of the request bodies names an establishment, so the server must have filled it in.
        QCOMPARE(row.value("instance_id").toInteger(), kInstance);

        // The whole list is walked because the new row may be on a later page: 121 expenses at 100
        // a page take two.
        const QList<QJsonObject> listed = client.walk(listPath);
        const auto found = std::find_if(listed.begin(), listed.end(),
                                        [id](const QJsonObject &r) { return r.value("id").toInteger() == id; });
        QVERIFY(found != listed.end());
        QCOMPARE(found->value(field).toString(), value);

        QCOMPARE(client.send("DELETE", itemPath.arg(id)).status, 200);
        QVERIFY(!idsOf(client.walk(listPath)).contains(id));
        // Deleting the same row twice must be refused. The default of true given to toBool() makes
        // a missing success key fail the check too.
        const Answer again = client.send("DELETE", itemPath.arg(id));
        QCOMPARE(again.status, 404);
        QCOMPARE(again.body.value("success").toBool(true), false);
    }

    void refusalsAnswerTheBackEndsEnvelope_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errorField");
        // The route template under which rows() finds the list the request aims at; it differs
        // from path when the path holds ids.
        QTest::addColumn<QString>("table");
        // The 422 rests on seeded data: a group already answers to this name, just as class 5 in
        // the next row already has its tuition setting.
        QTest::newRow("group name taken") << QByteArray("POST") << "/groupes" << QByteArray(R"({"nom":"matin a"})") << 422
                                          << "nom" << "/groupes";
        QTest::newRow("second tuition setting of a class")
            << QByteArray("POST") << "/parametres-frais-scolarite" << QByteArray(R"({"classe_id":5,"montant":"900000"})")
            << 422 << "classe_id" << "/parametres-frais-scolarite";
        // The error key includes the position in the array that was sent: 99999 is entry 0 of
        // matieres, hence matieres.0.
        QTest::newRow("unknown subject") << QByteArray("POST") << "/classes/2/matieres"
                                         << QByteArray(R"({"matieres":[99999],"session":"1er_semetre"})") << 422
                                         << "matieres.0" << "/classes/{}/matieres";
        QTest::newRow("update of an unknown row") << QByteArray("PUT") << "/banques/777777"
                                                  << QByteArray(R"({"nom_banque":"X"})") << 404 << QString() << "/banques";
        // The class in the path counts as well as the row id: id 1 asked for through class 2 is
        // answered as not found.
        QTest::newRow("subject of another class") << QByteArray("PUT") << "/classes/2/matieres/1/coefficient"
                                                  << QByteArray(R"({"coefficient":3})") << 404 << QString()
                                                  << "/classes/{}/matieres";
    }
    void refusalsAnswerTheBackEndsEnvelope()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, errorField);
        QFETCH(QString, table);
        FakeBackend backend;
        QVERIFY(backend.start());
        SchoolBackend school(backend, kInstance);
        school.install();
        Client client(backend);
        // Taken before the request so that the last check can show that a refused write left the
        // list untouched, in content and in order.
        const QJsonArray before = school.rows(table);

        const Answer a = client.send(method, path, body);
        QCOMPARE(a.status, status);
        QCOMPARE(a.body.value("success").toBool(true), false);
        QVERIFY(!a.body.value("message").toString().isEmpty());
        // Only the 422 cases name a field. A missing key gives an undefined value, which is not an
        // array, so its absence fails as well.
        if (!errorField.isEmpty())
            QVERIFY(a.body.value("errors").toObject().value(errorField).isArray());
        QCOMPARE(school.rows(table), before);
    }
};

TAVELO_TEST(SchoolBackendTest)
#include "school_backend_test.moc"
