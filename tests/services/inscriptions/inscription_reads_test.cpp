// The enrolment service's reads on a real database file and the fake back
// end: the error map, the offline list page, the provisional numbers, the
// form data rebuilt offline, the statistics' local head-count and the card
// downloads' error messages.
#include "tests/services/inscriptions/inscription_test_env.h"
#include "tests/support/test_registry.h"

#include "app/services/http/http_error.h"

#include <QRegularExpression>
#include <QTest>

using namespace app;
using testsupport::Envelope;
using testsupport::InscriptionTestEnv;
using testsupport::ScriptedAnswer;

namespace {

// Drives the enrolment service's reads with a database file and a scripted back end, and compares
// the maps that come back. Each test builds its own environment, already signed in, so nothing
// passes from one to the next. The offline tests cut the network first, then fill the list cache,
// the student table or the form-data settings, and then read, so the answer has to come from that
// local data. errorMap hands errors straight to the service: answeredError makes one with a status
// and a body, kept as an object when it parses as one and as plain text otherwise. cardDownloads
// stays online and scripts an answer per route.
HttpError answeredError(int status, const QByteArray &body)
{
    HttpError error;
    error.kind = HttpError::Kind::BadResponse;
    error.message = QStringLiteral("bad response");
    HttpResponse response;
    response.status = status;
    response.body = body;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    response.data = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(QString::fromUtf8(body));
    error.response = response;
    return error;
}

} // namespace

class InscriptionReadsTest : public QObject {
    Q_OBJECT
private slots:
    void errorMap();
    void offlineListPage();
    void provisionalNumbers();
    void formDataOffline();
    void localHeadCount();
    void cardDownloads();
};

void InscriptionReadsTest::errorMap()
{
    // No request is made here. The "x" passed along with each error appears in none of the
    // expected messages, since every case has a better text of its own.
    InscriptionTestEnv env;
    HttpError sendTimeout;
    sendTimeout.kind = HttpError::Kind::SendTimeout;
    sendTimeout.message = QStringLiteral("envoi trop long");
    QCOMPARE(env.service->handleRequestError(sendTimeout, "x").value("message").toString(),
             QStringLiteral("Erreur réseau: envoi trop long"));
    // No message is set on this error, so the expected sentence has to come from the kind alone.
    HttpError timeout;
    timeout.kind = HttpError::Kind::ReceiveTimeout;
    QCOMPARE(env.service->handleRequestError(timeout, "x").value("message").toString(),
             QStringLiteral("Timeout de connexion. Vérifiez votre connexion Internet."));
    // The body is text and not an object, so there is no message or errors entry to read: the
    // wording comes from status 422, and errors stays null instead of holding the raw text.
    const QVariantMap textBody = env.service->handleRequestError(answeredError(422, "pas du json"), "x");
    QCOMPARE(textBody.value("message").toString(), QStringLiteral("Erreur de validation"));
    QVERIFY(textBody.value("errors").isNull());
    QCOMPARE(textBody.value("http_status").toInt(), 422);
    // When the body holds both keys, "message" wins and the "trace" under "error" is not shown.
    const QVariantMap server =
        env.service->handleRequestError(answeredError(500, R"({"message":"Panne","error":"trace"})"), "x");
    QCOMPARE(server.value("message").toString(), QStringLiteral("Panne"));
    // An empty object parses but brings no message, so the text for status 403 is used.
    QCOMPARE(env.service->handleRequestError(answeredError(403, "{}"), "x").value("message").toString(),
             QStringLiteral("Accès refusé."));
}

void InscriptionReadsTest::offlineListPage()
{
    InscriptionTestEnv env;
    env.f.goOffline();
    // An empty cache is still a valid page: no rows, and last_page 1 rather than 0.
    QVariantMap empty = QCoro::waitFor(env.service->getInscriptions({}));
    QCOMPARE(empty.value("data").toList().size(), 0);
    QCOMPARE(empty.value("pagination").toMap().value("last_page").toInt(), 1);
    // Ids run from 201 to 220 and numbers from M001 to M020. The padding to three digits makes
    // text order equal number order; without it M10 would sort before M2.
    for (int i = 1; i <= 20; ++i)
        QCoro::waitFor(env.service->cacheListItem(QVariantMap{
            {"id", 200 + i},
            {"uuid", QStringLiteral("srv-%1").arg(i)},
            {"eleve", QVariantMap{{"nom", "Eleve"}, {"matricule", QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0'))}}}}));
    // The query sets no page size, so the default of 15 applies: 20 rows give 2 pages, and page 2
    // holds rows 16 to 20, which is 5 items starting at M016.
    InscriptionApiService::ListQuery query;
    query.page = 2;
    query.sortBy = QStringLiteral("eleve.matricule");
    query.sortDirection = QStringLiteral("asc");
    const QVariantMap page = QCoro::waitFor(env.service->getInscriptions(query));
    const QVariantList items = page.value("data").toList();
    QCOMPARE(items.size(), 5);
    QCOMPARE(items.first().toMap().value("eleve").toMap().value("matricule").toString(), QStringLiteral("M016"));
    const QVariantMap paging = page.value("pagination").toMap();
    QCOMPARE(paging.value("current_page").toInt(), 2);
    QCOMPARE(paging.value("last_page").toInt(), 2);
    QCOMPARE(paging.value("per_page").toInt(), 15);
    // No request at all was recorded, which shows that both lists were built from the cache.
    QCOMPARE(env.f.backend.requests().size(), 0);
}

void InscriptionReadsTest::provisionalNumbers()
{
    InscriptionTestEnv env;
    // The environment's clock reads clockNow at each call, so setting it after the service was
    // made still takes effect.
    env.clockNow = QDateTime::fromMSecsSinceEpoch(1736500000123);
    env.f.goOffline();
    // The list passed in holds a number already in use. The next one counts on from it and keeps
    // the six-digit padding: PI-000123 gives PI-000124.
    const QVariantMap recu = QCoro::waitFor(env.service->fetchNextNumeroRecu({QStringLiteral("PI-000123")}));
    QVERIFY(recu.value("offline").toBool());
    QCOMPARE(recu.value("data").toMap().value("numero_recu").toString(), QStringLiteral("PI-000124"));
    const QString matricule =
        QCoro::waitFor(env.service->fetchNextMatricule({})).value("data").toMap().value("matricule").toString();
    // With no known numbers given, only the shape is checked: eight characters, a 0 at each end
    // and six upper-case hexadecimal digits between.
    QVERIFY2(QRegularExpression("^0[0-9A-F]{6}0$").match(matricule).hasMatch(), qPrintable(matricule));
}

void InscriptionReadsTest::formDataOffline()
{
    InscriptionTestEnv env;
    env.f.goOffline();
    // Nothing is cached yet, so the read must report failure with a message and not hand back an
    // empty form.
    const QVariantMap none = QCoro::waitFor(env.service->getFormData());
    QVERIFY(!none.value("success").toBool());
    QVERIFY(none.value("message").toString().startsWith("Données du formulaire indisponibles hors-ligne"));
    // The settings file is written behind the service's back, so the next read has to fetch it
    // again and may not remember the failure above.
    env.cacheFormData(QJsonObject{{"classes", QJsonArray{QJsonObject{{"id", 4}, {"nom", "CP1"}, {"cycle", "Primaire"}}}},
                                  {"annee", "2024-2025"}});
    const QVariantMap rebuilt = QCoro::waitFor(env.service->getFormData());
    QVERIFY(rebuilt.value("fromCache").toBool());
    const QVariantMap data = rebuilt.value("data").toMap();
    // The cached data has only classes and annee. The twelve months, the payment mode and the 3
    // instalments are therefore defaults added while rebuilding, and the two cached entries must
    // come through unchanged.
    QCOMPARE(data.value("mois").toList().size(), 12);
    QCOMPARE(data.value("mois").toList().first().toMap().value("nom").toString(), QStringLiteral("Janvier"));
    QCOMPARE(data.value("modalite_paiement").toString(), QStringLiteral("mois"));
    QCOMPARE(data.value("nombre_tranches").toInt(), 3);
    QCOMPARE(data.value("classes").toList().size(), 1);
    QCOMPARE(data.value("annee").toString(), QStringLiteral("2024-2025"));
    // The class was cached with the cycle "Primaire" and is asked for as "primaire": the match
    // ignores case.
    const QVariantMap lycee = QCoro::waitFor(env.service->getClassesByCycle(QStringLiteral("primaire")));
    QCOMPARE(lycee.value("data").toList().size(), 1);
}

void InscriptionReadsTest::localHeadCount()
{
    InscriptionTestEnv env;
    env.f.goOffline();
    int id = 1;
    // One girl, one boy and one student without a gender. The last counts in the total but on
    // neither side, so 3 students give 1 and 1.
    for (const char *genre : {"Féminin", "M", ""}) {
        // The student row goes straight into the table, because the head-count takes the gender
        // from there: the cached enrolment below names its student by id only.
        env.db->execute("INSERT INTO eleves (id, nom, prenom, genre, instance_id, is_deleted, data_json, created_at, "
                        "updated_at) VALUES (?, 'Nom', 'Prenom', ?, 12, 0, '{}', '2024-01-01', '2024-01-01')",
                        {id, QString::fromUtf8(genre)});
        QCoro::waitFor(env.service->cacheListItem(QVariantMap{{"id", 300 + id},
                                                              {"uuid", QStringLiteral("e-%1").arg(id)},
                                                              {"classe", QVariantMap{{"id", 4}, {"nom", "CP1"}}},
                                                              {"eleve", QVariantMap{{"id", id}}}}));
        ++id;
    }
    // An enrolment whose student row is missing is not counted.
    QCoro::waitFor(env.service->cacheListItem(QVariantMap{{"id", 399}, {"uuid", "e-orphan"}, {"eleve", QVariantMap{{"id", 77}}}}));
    // Four enrolments are cached by now, 301 to 303 and the orphan 399, and three must be counted.
    const QVariantMap stats = QCoro::waitFor(env.service->getDashboardHomeStats());
    QVERIFY2(stats.value("success").toBool(), qPrintable(stats.value("message").toString()));
    QVERIFY(stats.value("from_cache").toBool());
    const QVariantMap summary = stats.value("data").toMap().value("summary").toMap();
    QCOMPARE(summary.value("eleves").toInt(), 3);
    QCOMPARE(summary.value("filles").toInt(), 1);
    QCOMPARE(summary.value("garcons").toInt(), 1);
    QCOMPARE(summary.value("ecoles").toInt(), 1);
    const QVariantList perClass = stats.value("data").toMap().value("effectif_par_classe").toList();
    // The three counted enrolments share class 4, so they fall into one group.
    QCOMPARE(perClass.size(), 1);
    QCOMPARE(perClass.first().toMap().value("classe").toString(), QStringLiteral("CP1"));
}

void InscriptionReadsTest::cardDownloads()
{
    InscriptionTestEnv env;
    // An empty selection is answered locally, before anything is sent.
    const QVariantMap empty = QCoro::waitFor(env.service->downloadCartesScolairesPlanchePdf({}));
    QCOMPARE(empty.value("message").toString(), QStringLiteral("Aucun élève"));
    QCOMPARE(env.f.backend.requests().size(), 0);

    env.f.backend.on("GET", "/inscriptions/{}/carte-scolaire",
                     ScriptedAnswer::json(404, QJsonObject{{"message", "Inscription introuvable"}}));
    QCOMPARE(QCoro::waitFor(env.service->downloadCarteScolaire(12)).value("message").toString(),
             QStringLiteral("Inscription introuvable"));
    // An HTML error page has no message to show, so the download falls back on its own wording and
    // the page's text does not reach the user.
    env.f.backend.on("GET", "/inscriptions/{}/carte-retrait", ScriptedAnswer::raw(500, "<html>panne</html>", "text/html"));
    QCOMPARE(QCoro::waitFor(env.service->downloadCarteRetrait(12)).value("message").toString(),
             QStringLiteral("Erreur lors du téléchargement de la carte"));
    env.f.backend.on("POST", "/inscriptions/cartes-scolaires-planche", ScriptedAnswer::raw(200, "%PDF-1.7", "application/pdf"));
    const QVariantMap sheet = QCoro::waitFor(env.service->downloadCartesScolairesPlanchePdf({5, 6}));
    QVERIFY(sheet.value("success").toBool());
    QCOMPARE(sheet.value("data").toByteArray(), QByteArray("%PDF-1.7"));
    // Both student ids must travel in the one request, under eleve_ids.
    QCOMPARE(env.f.backend.requestsTo("POST", "/inscriptions/cartes-scolaires-planche").first().json().toObject().value("eleve_ids").toArray().size(), 2);
}

TAVELO_TEST(InscriptionReadsTest)
#include "inscription_reads_test.moc"
