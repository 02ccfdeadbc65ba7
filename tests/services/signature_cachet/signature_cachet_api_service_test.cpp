// The signatures and stamps client against the fake back end: what each
// write sends (fields, file parts and their names), how answers and
// failures become result maps, and the receipt signatory asked newest first.
#include "tests/support/feature_fixture.h"
#include "tests/support/test_registry.h"

#include "app/core/service_registry.h"
#include "app/services/config_app/logo_background_remover.h"
#include "app/services/config_app/parametre_app_api_service.h"
#include "app/services/signature_cachet/signature_cachet_api_service.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

using namespace app;
using testsupport::Envelope;
using testsupport::FeatureFixture;
using testsupport::FormPart;
using testsupport::RecordedRequest;
using testsupport::ScriptedAnswer;

namespace {

// Signed-in client for one test. The fixture signs in with both permissions before the service is
// built on its REST context, and onInit has finished before any test calls the service. Each test
// makes its own, so scripted answers and recorded requests start empty.
struct SignatureCachetEnv {
    SignatureCachetEnv()
    {
        f.signIn({QStringLiteral("afficher_signature_cachet"), QStringLiteral("modifier_signature_cachet")});
        auto made = std::make_unique<SignatureCachetApiService>(f.restContext());
        QCoro::waitFor(made->onInit());
        // Ownership moves into the registry here, so the test keeps only the pointer that put
        // returns.
        service = ServiceRegistry::instance().put<SignatureCachetApiService>(std::move(made));
    }

    // Gives the newest request to a route. With none sent it returns a blank record, because
    // last() on an empty list is not allowed; a check on a field of the blank record then fails in
    // the ordinary way.
    RecordedRequest last(const QString &method, const QString &route)
    {
        const auto sent = f.backend.requestsTo(method, route);
        return sent.isEmpty() ? RecordedRequest() : sent.last();
    }

    FeatureFixture f;
    // Borrowed from the registry; never delete it here.
    SignatureCachetApiService *service = nullptr;
};

// One row as the server would list it. Only id and name vary: the type stays "recu" even when a
// test writes another one, so checks on what was sent must read the request, not this answer.
QJsonObject signatureCachetRow(int id, const QString &nom)
{
    return QJsonObject{{"id", id},
                       {"nom_complet_signataire", nom},
                       {"poste_signataire", "Directeur"},
                       {"type_signature", "recu"},
                       {"signature_url", "https://cdn.example.org/s.png"},
                       {"certificat_url", "https://cdn.example.org/c.pdf"}};
}

// Finds the first part of that name, or null when the form has none, which is how the tests tell
// an omitted field from an empty one. The result points into the caller's list and is valid only
// while that list lives; a temporary list may be used only within the same expression.
const FormPart *signatureCachetPart(const QList<FormPart> &parts, const QString &name)
{
    for (const FormPart &part : parts) {
        if (part.name == name)
            return &part;
    }
    return nullptr;
}

// A 40 by 30 picture of one background colour with a dark blue line at y = 15, from x = 10 to 29.
// Pixel (0, 0) is therefore background and (15, 15) is ink, the two points checked after the
// background removal.
QByteArray signatureCachetPng(const QColor &background)
{
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(background);
    for (int x = 10; x < 30; ++x)
        image.setPixelColor(x, 15, Qt::darkBlue);
    return LogoBackgroundRemover::encodePng(image);
}

} // namespace

class SignatureCachetApiServiceTest : public QObject
{
    Q_OBJECT

private slots:
    void writesSendTheirFieldsAndOnlyTheNewFiles()
    {
        SignatureCachetEnv env;
        env.f.backend.on("POST", "/signatures-cachets",
                         ScriptedAnswer::json(201, Envelope().success(true).data(signatureCachetRow(4, "A")).toJson()));
        // The braces stand for one path segment, so this script answers the update sent to
        // /signatures-cachets/4.
        env.f.backend.on("POST", "/signatures-cachets/{}",
                         ScriptedAnswer::json(200, Envelope().success(true).data(signatureCachetRow(4, "A")).toJson()));

        // A drawn signature has bytes only: it goes under the default name.
        PickedFile drawn;
        drawn.bytes = signatureCachetPng(Qt::transparent);
        // A picked stamp goes through the background removal first.
        PickedFile picked;
        // White and fully opaque at the start, so a transparent corner later can only come from
        // the removal step.
        picked.bytes = signatureCachetPng(Qt::white);
        // The .jpg ending is deliberate: the processed stamp must go out under a new .png name,
        // not this one.
        picked.name = QStringLiteral("tampon.jpg");
        const std::optional<PickedFile> stamp = QCoro::waitFor(LogoBackgroundRemover::process(picked, true, "cachet"));
        QVERIFY(stamp);

        QVariantMap created = QCoro::waitFor(
            env.service->create("Awa Camara", std::nullopt, "recu", std::optional<PickedFile>(drawn), stamp));
        QVERIFY(created.value("success").toBool());
        QCOMPARE(created.value("message").toString(), QStringLiteral("Créé avec succès"));
        const QList<FormPart> createParts = env.last("POST", "/signatures-cachets").formParts();
        // Without a post, create leaves the field out altogether. Update treats the same nullopt
        // differently and sends an empty field.
        QVERIFY(!signatureCachetPart(createParts, "poste_signataire"));
        // A create is a true POST, so it must carry no method override.
        QVERIFY(!signatureCachetPart(createParts, "_method"));
        QCOMPARE(signatureCachetPart(createParts, "nom_complet_signataire")->content, QByteArray("Awa Camara"));
        QCOMPARE(signatureCachetPart(createParts, "type_signature")->content, QByteArray("recu"));
        const FormPart *signature = signatureCachetPart(createParts, "signature");
        QVERIFY(signature);
        QCOMPARE(signature->fileName, QStringLiteral("signature.png"));
        // The drawn bytes arrive unchanged: create does no image processing of its own, which is
        // why the stamp was processed beforehand.
        QCOMPARE(signature->content, drawn.bytes);
        const FormPart *cachet = signatureCachetPart(createParts, "cachet");
        QVERIFY(cachet);
        // The name joins the "cachet" prefix given to process, an underscore, thirteen digits and
        // .png. The digits differ from run to run, so only the shape can be compared.
        QVERIFY2(QRegularExpression("^cachet_\\d{13}\\.png$").match(cachet->fileName).hasMatch(),
                 qPrintable(cachet->fileName));
        // Naming the format makes decoding fail if the part holds anything but PNG; a null image
        // would then fail the alpha check below.
        const QImage sentStamp = QImage::fromData(cachet->content, "PNG");
        QVERIFY(sentStamp.hasAlphaChannel());
        // The white corner is now fully transparent, while the line at (15, 15) must keep some
        // opacity. Together they rule out both a removal that did nothing and one that wiped the
        // whole picture.
        QCOMPARE(sentStamp.pixelColor(0, 0).alpha(), 0);
        QVERIFY(sentStamp.pixelColor(15, 15).alpha() > 0);

        // An update is a POST asking for PUT; an absent post clears it; no
        // file given means no part.
        QVariantMap updated =
            QCoro::waitFor(env.service->update(4, "Awa Camara", std::nullopt, "attestation", std::nullopt, std::nullopt));
        QVERIFY(updated.value("success").toBool());
        const RecordedRequest put = env.last("POST", "/signatures-cachets/4");
        QCOMPARE(put.method, QStringLiteral("POST"));
        const QList<FormPart> updateParts = put.formParts();
        QCOMPARE(signatureCachetPart(updateParts, "_method")->content, QByteArray("PUT"));
        // Presence is checked before content because the two mean different things here: the part
        // must exist and be empty for the stored post to be cleared.
        QVERIFY(signatureCachetPart(updateParts, "poste_signataire"));
        QCOMPARE(signatureCachetPart(updateParts, "poste_signataire")->content, QByteArray());
        QVERIFY(!signatureCachetPart(updateParts, "signature"));
        QVERIFY(!signatureCachetPart(updateParts, "cachet"));
        // The method change lives only in the _method field; no request with the PUT verb may
        // reach the back end.
        QCOMPARE(env.f.backend.count("PUT", "/signatures-cachets/{}"), 0);
        QVERIFY(!put.header("authorization").isEmpty());

        // With a post, the create sends it.
        QCoro::waitFor(env.service->create("B", QStringLiteral("Censeur"), "recu", std::nullopt, std::nullopt));
        QCOMPARE(signatureCachetPart(env.last("POST", "/signatures-cachets").formParts(), "poste_signataire")->content,
                 QByteArray("Censeur"));
    }

    // Fixes the order of sources for a file part: a readable path first, then the bytes in memory,
    // and no part for no file. The name follows its own rule, the file's name if it has one, else
    // the default passed in.
    void aFileIsReadFromItsPathElseFromItsBytes()
    {
        testsupport::TempDir dir;
        const QString path = dir.filePath("sig.png");
        QFile disk(path);
        QVERIFY(disk.open(QIODevice::WriteOnly));
        disk.write("from-disk");
        disk.close();
        PickedFile onDisk;
        onDisk.path = path;
        // Path and bytes hold different text so that the result shows which source was read.
        onDisk.bytes = "in-memory";
        QCOMPARE(SignatureCachetApiService::multipartFromFile("signature", onDisk, "signature.png")->bytes,
                 QByteArray("from-disk"));
        // No name was set on this file, so the default is used; it is not taken from the path,
        // which ends in sig.png.
        QCOMPARE(SignatureCachetApiService::multipartFromFile("signature", onDisk, "signature.png")->fileName,
                 QStringLiteral("signature.png"));
        // Same bytes, but the path leads nowhere, so the read fails and the bytes are used instead
        // of giving up. The name is now set and wins over the default cachet.png.
        PickedFile missing = onDisk;
        missing.path = dir.filePath("absent.png");
        missing.name = QStringLiteral("mine.jpg");
        const auto fallback = SignatureCachetApiService::multipartFromFile("cachet", missing, "cachet.png");
        QCOMPARE(fallback->bytes, QByteArray("in-memory"));
        QCOMPARE(fallback->fileName, QStringLiteral("mine.jpg"));
        QVERIFY(!SignatureCachetApiService::multipartFromFile("cachet", std::nullopt, "cachet.png"));
    }

    // Each row is one operation, the status and body the server gives, and the three things the
    // result map must show: success, message and whether an errors key exists.
    void answersBecomeResultMaps_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("hasErrors");

        const QJsonObject ok{{"success", true}, {"data", signatureCachetRow(4, "A")}};
        // Carries both a general message and a field error with different words, to show which one
        // an operation picks. Create reports "Données invalides", while the list reports the field
        // error "Nom requis"; both keep the errors.
        const QJsonObject invalid{{"success", false},
                                  {"message", "Données invalides"},
                                  {"errors", QJsonObject{{"nom_complet_signataire", QJsonArray{"Nom requis"}}}}};
        QTest::newRow("create 201") << "create" << 201 << ok << true << "Créé avec succès" << false;
        QTest::newRow("create 422") << "create" << 422 << invalid << false << "Données invalides" << true;
        // An empty body offers no message, so the operation's own failure text is used.
        QTest::newRow("create 500 bare") << "create" << 500 << QJsonObject() << false << "Erreur de création" << false;
        QTest::newRow("update 200") << "update" << 200 << ok << true << "Modifié avec succès" << false;
        // The exact status counts, not just the success flag: update accepts 200, so a 201 whose
        // body says success is still a failure, and the server's "Créé" becomes its message.
        QTest::newRow("update 201 fails") << "update" << 201 << QJsonObject{{"success", true}, {"message", "Créé"}}
                                          << false << "Créé" << false;
        QTest::newRow("delete 200") << "delete" << 200 << QJsonObject{{"success", true}} << true
                                    << "Supprimé avec succès" << false;
        QTest::newRow("delete 403") << "delete" << 403 << QJsonObject{{"success", false}, {"message", "Interdit"}}
                                    << false << "Interdit" << false;
        QTest::newRow("certificate 200") << "certificate" << 200 << ok << true << "Certificat généré" << false;
        QTest::newRow("certificate 500") << "certificate" << 500 << QJsonObject() << false
                                         << "Erreur lors de la génération" << false;
        QTest::newRow("list 422") << "list" << 422 << invalid << false << "Nom requis" << true;
        // The opposite case: status 200 is not enough when the body says success is false. With no
        // message given, the list falls back to "Erreur".
        QTest::newRow("list 200 refused") << "list" << 200 << QJsonObject{{"success", false}} << false << "Erreur"
                                          << false;
    }

    void answersBecomeResultMaps()
    {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(QJsonObject, body);
        SignatureCachetEnv env;
        // Every route gets the same answer, so the operation name alone decides which call is
        // tested and no row needs its own script.
        const ScriptedAnswer answer = ScriptedAnswer::json(status, body);
        env.f.backend.on("POST", "/signatures-cachets", answer);
        env.f.backend.on("POST", "/signatures-cachets/{}", answer);
        env.f.backend.on("POST", "/signatures-cachets/{}/generer-certificat", answer);
        env.f.backend.on("DELETE", "/signatures-cachets/{}", answer);
        env.f.backend.on("GET", "/signatures-cachets", answer);
        QVariantMap result;
        if (operation == "create")
            result = QCoro::waitFor(env.service->create("A", std::nullopt, "recu", std::nullopt, std::nullopt));
        else if (operation == "update")
            result = QCoro::waitFor(env.service->update(4, "A", std::nullopt, "recu", std::nullopt, std::nullopt));
        else if (operation == "delete")
            result = QCoro::waitFor(env.service->deleteSignature(4));
        else if (operation == "certificate")
            result = QCoro::waitFor(env.service->genererCertificat(4));
        else
            result = QCoro::waitFor(env.service->getAll(1, 30));
        QTEST(result.value("success").toBool(), "success");
        QTEST(result.value("message").toString(), "message");
        // Tests that the key is present, not what it holds: a result without field errors must
        // have no errors key at all.
        QTEST(result.contains("errors"), "hasErrors");
        // The server nests this address inside data; the result map lifts it to the top level,
        // where callers read it.
        if (operation == "certificate" && result.value("success").toBool())
            QCOMPARE(result.value("certificat_url").toString(), QStringLiteral("https://cdn.example.org/c.pdf"));
        // An HTTP failure of the list also hands on its status, which a success or a lost
        // connection need not have.
        if (operation == "list" && status == 422)
            QCOMPARE(result.value("status_code").toInt(), 422);
    }

    // The answer holds no paging data, so the map is filled from the request and defaults: asked
    // for page 3 by 30, it gives current page 3, per page 30, last page 1 and total 0, although
    // one row is listed. Total is thus not a count of the rows received.
    void listSendsOnlyWhatIsGivenAndFillsPaging()
    {
        SignatureCachetEnv env;
        env.f.backend.on("GET", "/signatures-cachets",
                         ScriptedAnswer::json(200, QJsonObject{{"success", true},
                                                               {"data", QJsonArray{signatureCachetRow(1, "A")}},
                                                               {"types", QJsonObject{{"recu", "Reçu"}}}}));
        const QVariantMap page = QCoro::waitFor(env.service->getAll(3, 30, QString(), QString()));
        QVERIFY(page.value("success").toBool());
        QCOMPARE(page.value("current_page").toInt(), 3);
        QCOMPARE(page.value("last_page").toInt(), 1);
        QCOMPARE(page.value("per_page").toInt(), 30);
        QCOMPARE(page.value("total").toInt(), 0);
        QCOMPARE(page.value("types").toMap().value("recu").toString(), QStringLiteral("Reçu"));
        QCOMPARE(page.value("data").toList().size(), 1);
        const RecordedRequest sent = env.last("GET", "/signatures-cachets");
        // The type and search were passed as empty strings and must add no query item, so the
        // count stays at two.
        QCOMPARE(sent.query.queryItems().size(), 2);
        QCOMPARE(sent.query.queryItemValue("page"), QStringLiteral("3"));

        QCoro::waitFor(env.service->getAll(1, 30, "recu", "awa"));
        const RecordedRequest filtered = env.last("GET", "/signatures-cachets");
        QCOMPARE(filtered.query.queryItemValue("type_signature"), QStringLiteral("recu"));
        QCOMPARE(filtered.query.queryItemValue("search"), QStringLiteral("awa"));
    }

    void latestReceiptSignatoryIsAskedNewestFirst()
    {
        SignatureCachetEnv env;
        // Two rows come back although one is asked for, which shows that the first row is taken
        // and the client does not sort by id or date itself.
        env.f.backend.enqueue("GET", "/signatures-cachets",
                              ScriptedAnswer::json(200, QJsonObject{{"success", true},
                                                                    {"data", QJsonArray{signatureCachetRow(9, "Neuf"),
                                                                                        signatureCachetRow(2, "Ancien")}}}));
        // Called without a type, it asks for "recu", as the query check below confirms.
        const std::optional<SignatureCachet> latest = QCoro::waitFor(env.service->getLatestForType());
        QVERIFY(latest);
        QCOMPARE(latest->nomCompletSignataire, QStringLiteral("Neuf"));
        const RecordedRequest sent = env.last("GET", "/signatures-cachets");
        QCOMPARE(sent.query.queryItemValue("type_signature"), QStringLiteral("recu"));
        QCOMPARE(sent.query.queryItemValue("per_page"), QStringLiteral("1"));
        QCOMPARE(sent.query.queryItemValue("sort_field"), QStringLiteral("created_at"));
        QCOMPARE(sent.query.queryItemValue("sort_direction"), QStringLiteral("desc"));

        // Nothing listed, a malformed answer, a refusal, no answer: none.
        env.f.backend.enqueue("GET", "/signatures-cachets",
                              ScriptedAnswer::json(200, QJsonObject{{"success", true}, {"data", QJsonArray{}}}));
        // The list holds a number where an object belongs; that must give no signatory rather than
        // an empty one.
        env.f.backend.enqueue("GET", "/signatures-cachets",
                              ScriptedAnswer::json(200, QJsonObject{{"success", true}, {"data", QJsonArray{7}}}));
        env.f.backend.enqueue("GET", "/signatures-cachets",
                              ScriptedAnswer::json(401, QJsonObject{{"message", "Non authentifié"}}));
        env.f.backend.enqueue("GET", "/signatures-cachets", ScriptedAnswer::dropped());
        // One turn for each of the four answers queued above, in their order.
        for (int i = 0; i < 4; ++i)
            QVERIFY(!QCoro::waitFor(env.service->getLatestForType()));
    }

    void aBrokenConnectionIsAFailureMap()
    {
        SignatureCachetEnv env;
        env.f.backend.on("POST", "/signatures-cachets", ScriptedAnswer::dropped());
        const QVariantMap result =
            QCoro::waitFor(env.service->create("A", std::nullopt, "recu", std::nullopt, std::nullopt));
        QVERIFY(!result.value("success").toBool());
        QVERIFY(!result.value("message").toString().isEmpty());
        // No answer means no HTTP status, so the key is missing and the map yields an invalid
        // variant. Callers can tell this from a refusal by the server.
        QVERIFY(!result.value("status_code").isValid());
    }

    // Image loading needs the configuration service, so it is initialised and put in the registry
    // before the first loadImage.
    void imagesLoadThroughTheConfigurationRule()
    {
        SignatureCachetEnv env;
        auto config = std::make_unique<ParametreAppApiService>(env.f.restContext(), env.f.database.get());
        QCoro::waitFor(config->onInit());
        ServiceRegistry::instance().put<ParametreAppApiService>(std::move(config));
        env.f.backend.on("GET", "/storage/signatures/s.png", ScriptedAnswer::raw(200, "PNGDATA", "image/png"));
        env.f.backend.on("GET", "/storage/signatures/absent.png", ScriptedAnswer::raw(404, "", "text/plain"));

        // The spaces are trimmed and the relative path is requested under /storage/. A missing
        // image becomes an empty array here, so the comparison fails instead of reading an empty
        // optional.
        QCOMPARE(QCoro::waitFor(env.service->loadImage("  signatures/s.png ")).value_or(QByteArray()),
                 QByteArray("PNGDATA"));
        const auto served = env.f.backend.requestsTo("GET", "/storage/signatures/s.png");
        QCOMPARE(served.size(), 1);
        // Images on the back end itself are asked for with the session's bearer token.
        QVERIFY(served.first().header("authorization").startsWith("Bearer "));
        QVERIFY(!QCoro::waitFor(env.service->loadImage("signatures/absent.png")));
        // Blank: no request. Plain HTTP elsewhere, an unreachable host or a
        // file outside the data folder: none, and nothing thrown.
        env.f.backend.clearRequests();
        QVERIFY(!QCoro::waitFor(env.service->loadImage("   ")));
        QVERIFY(!QCoro::waitFor(env.service->loadImage("http://images.example.org/s.png")));
        // The .invalid domain is reserved and never resolves, so this case does not depend on the
        // network.
        QVERIFY(!QCoro::waitFor(env.service->loadImage("https://cdn.invalid/s.png")));
        QVERIFY(!QCoro::waitFor(env.service->loadImage("file:///etc/passwd")));
        // Holds for all four calls above, since the list was cleared after the two storage
        // requests: none may be redirected to the back end.
        QVERIFY(env.f.backend.requests().isEmpty());
    }
};

TAVELO_TEST(SignatureCachetApiServiceTest)
#include "signature_cachet_api_service_test.moc"
