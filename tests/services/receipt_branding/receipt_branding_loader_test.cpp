// The branding of a receipt print over the fake back end and a real
// database file: the defaults without settings, the texts as trimmed (a
// blank motto empty, not absent), the address before the stored path, the
// images read only from the back end or the media folder, the signatory's
// images replacing the settings' ones only when they download, and an image
// on another host asked without the token.
#include "tests/services/config_app/config_backend.h"
#include "tests/support/feature_fixture.h"
#include "tests/support/test_registry.h"

#include "app/core/service_registry.h"
#include "app/services/config_app/config_media_fs.h"
#include "app/services/config_app/parametre_app_api_service.h"
#include "app/services/receipt_branding_loader/receipt_branding_loader.h"
#include "app/services/signature_cachet/signature_cachet_api_service.h"
#include "app/utils/app_data_folder.h"

#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTest>

using namespace app;
using testsupport::Envelope;
using testsupport::FeatureFixture;
using testsupport::ScriptedAnswer;

namespace {

const QString kBrandingMinistry = QStringLiteral("Ministère de l'enseignement pré-universitaire et de l'Alphabétisation");

// Sets up one signed-in installation for a case: the fake back end, the settings it serves and the
// two registered services. The fixture is declared before config because config is built on the
// fixture's back end, and it is therefore also destroyed after it. The settings member is a plain
// pointer that this struct never deletes.
struct BrandingWorld {
    BrandingWorld()
        : config(f.backend, FeatureFixture::kInstance)
    {
        // Set before the services start, so that local files go under the fixture's own directory
        // and not into the user's real data folder.
        AppDataFolder::setOverride(f.dir.filePath(QStringLiteral("appdata")));
        f.signIn({QStringLiteral("afficher_configuration")});
        settings = f.putService<ParametreAppApiService>();
        QCoro::waitFor(settings->onInit());
        auto made = std::make_unique<SignatureCachetApiService>(f.restContext());
        QCoro::waitFor(made->onInit());
        ServiceRegistry::instance().put<SignatureCachetApiService>(std::move(made));
        // By default the list succeeds with no rows, so a case without a signatory tests an empty
        // list and not a failed request.
        signatories(QJsonArray{});
        // Drops the requests made by sign-in and start-up. Without this, counts such as the single
        // GET on the signatories would include traffic that load() did not cause.
        f.backend.clearRequests();
    }
    // The override is global to the process and would otherwise still point at this fixture's
    // directory in the next case.
    ~BrandingWorld() { AppDataFolder::setOverride({}); }

    // Takes the object by value and adds the identifying fields, replacing the caller's if
    // present. It runs after the settings service has started, so load() must fetch the settings
    // again to see what is stored here.
    void seed(QJsonObject s)
    {
        s.insert(QStringLiteral("id"), 40);
        s.insert(QStringLiteral("instance_id"), FeatureFixture::kInstance);
        s.insert(QStringLiteral("updated_at"), QStringLiteral("2024-01-01T10:00:00.000Z"));
        config.state().settings = s;
    }
    // Can be called again within a case: the later answer replaces the earlier one, which lets one
    // world go through several signatories.
    void signatories(const QJsonArray &rows)
    {
        f.backend.on(QStringLiteral("GET"), QStringLiteral("/signatures-cachets"),
                     ScriptedAnswer::json(200, QJsonObject{{"success", true}, {"data", rows}}));
    }
    // An image the back end serves under "/storage/<path>".
    void image(const QString &path, const QByteArray &bytes)
    {
        f.backend.on(QStringLiteral("GET"), QStringLiteral("/storage/") + path,
                     ScriptedAnswer::raw(200, bytes, "image/png"));
    }
    // Gives the paths in the order they were asked, so a comparison checks the sequence as well as
    // the set. The prefix "/storage/" has 9 characters, so "/storage/logos/url.png" becomes
    // "logos/url.png". A query such as "?v=2" is not part of the route.
    QStringList imagesAsked() const
    {
        QStringList out;
        for (const testsupport::RecordedRequest &r : f.backend.requests())
            if (r.route.startsWith(QLatin1String("/storage/")))
                out << r.route.mid(9);
        return out;
    }
    ReceiptBranding load() { return QCoro::waitFor(ReceiptBrandingLoader::load()); }

    FeatureFixture f;
    configtest::ConfigBackend config;
    ParametreAppApiService *settings = nullptr;
};

// Starts from a valid receipt signatory and lays the given fields over it. As insert() replaces an
// existing key, a caller can also override the id, the type or the date.
QJsonObject brandingSignatory(const QJsonObject &fields)
{
    QJsonObject row{{"id", 9}, {"type_signature", "recu"}, {"created_at", "2024-03-01T10:00:00Z"}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

// A certificate for 127.0.0.2 made for this run (the openssl program comes
// with the CA certificates), so that another host can be asked over HTTPS.
bool brandingMakeCertificate(const QString &dir, QSslCertificate &certificate, QSslKey &key)
{
    QProcess openssl;
    // The address has to be in subjectAltName because a client that connects to an IP address
    // checks it there. The -nodes option leaves the key without a passphrase, so QSslKey can read
    // it directly.
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.2",
                   "-addext", "subjectAltName=IP:127.0.0.2", "-keyout", dir + "/key.pem", "-out", dir + "/cert.pem"});
    // A program that is missing, too slow or fails gives false, and the calling test then stops at
    // its QVERIFY instead of going on with null certificates.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        return false;
    QFile certFile(dir + "/cert.pem");
    QFile keyFile(dir + "/key.pem");
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        return false;
    certificate = QSslCertificate(certFile.readAll(), QSsl::Pem);
    key = QSslKey(keyFile.readAll(), QSsl::Rsa, QSsl::Pem);
    return !certificate.isNull() && !key.isNull();
}

} // namespace

class ReceiptBrandingLoaderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void noSettingsGiveTheDefaults()
    {
        BrandingWorld world;
        const ReceiptBranding b = world.load();
        QCOMPARE(b.ecoleNom, QStringLiteral("École"));
        QCOMPARE(b.enteteTitre, QStringLiteral("République de Guinée"));
        QCOMPARE(b.enteteSousTitre, kBrandingMinistry);
        QCOMPARE(b.enteteLigne3, QString());
        QCOMPARE(b.enteteStyle, EnteteRecuStyle());
        // Without settings the instance and the motto are absent, whereas the third header line
        // above is an empty string. Callers can tell "not given" from "blank" only for the
        // optional fields.
        QCOMPARE(b.instanceId, std::nullopt);
        QCOMPARE(b.ecoleDevise, std::nullopt);
        for (const auto &bytes : {b.logoBytes, b.bannerBytes, b.imgGaucheBytes, b.imgDroiteBytes, b.signatureBytes,
                                  b.cachetBytes})
            QVERIFY(!bytes);
        QVERIFY(!b.nomSignataire && !b.posteSignataire);
        QVERIFY(world.imagesAsked().isEmpty());
        // The signatory was still asked for.
        QCOMPARE(world.f.backend.count("GET", "/signatures-cachets"), 1);
    }

    void texts_data()
    {
        QTest::addColumn<QJsonObject>("settings");
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QVariant>("devise"); // null: absent
        QTest::addColumn<QString>("titre");
        QTest::addColumn<QString>("sousTitre");
        QTest::addColumn<QString>("ligne3");
        QTest::newRow("as stored, trimmed")
            << QJsonObject{{"nom", " Lycée Horizon "}, {"devise", " Travail "}, {"entete_recu_titre", " Titre "},
                           {"entete_recu_sous_titre", "Sous"}, {"entete_recu_ligne3", " DCE Kaloum "}}
            << "Lycée Horizon" << QVariant("Travail") << "Titre" << "Sous" << "DCE Kaloum";
        // The three spaces are trimmed to nothing but the field exists, so the motto is present
        // and empty. The title and subtitle are missing here and take the defaults.
        QTest::newRow("blank motto is empty")
            << QJsonObject{{"nom", "Horizon"}, {"devise", "   "}} << "Horizon" << QVariant(QString("")) << "République de Guinée"
            << kBrandingMinistry << "";
        // Unlike the motto, a blank name, title or subtitle counts as missing and takes its
        // default. The third line has no default text and ends up empty.
        QTest::newRow("no motto is absent, blanks give defaults")
            << QJsonObject{{"nom", "  "}, {"entete_recu_titre", "  "}, {"entete_recu_sous_titre", " "},
                           {"entete_recu_ligne3", "   "}}
            << "École" << QVariant() << "République de Guinée" << kBrandingMinistry << "";
    }
    void texts()
    {
        QFETCH(QJsonObject, settings);
        QFETCH(QString, nom);
        QFETCH(QVariant, devise);
        QFETCH(QString, titre);
        QFETCH(QString, sousTitre);
        QFETCH(QString, ligne3);
        BrandingWorld world;
        // Added to each row, so the style is checked together with the texts and has to be read
        // even where the other header fields are blank or missing.
        settings.insert("entete_recu_style", QJsonObject{{"mode", "image"}, {"is_applicable", true}});
        world.seed(settings);
        const ReceiptBranding b = world.load();
        QCOMPARE(b.ecoleNom, nom);
        // Presence is compared first: a QVariant without a value stands for an absent motto, and
        // dereferencing an empty optional in the next check would be undefined.
        QCOMPARE(b.ecoleDevise.has_value(), devise.isValid());
        if (devise.isValid())
            QCOMPARE(*b.ecoleDevise, devise.toString());
        QCOMPARE(b.enteteTitre, titre);
        QCOMPARE(b.enteteSousTitre, sousTitre);
        QCOMPARE(b.enteteLigne3, ligne3);
        QCOMPARE(b.enteteStyle.mode, QStringLiteral("image"));
        QCOMPARE(b.instanceId, std::optional<qint64>(FeatureFixture::kInstance));
    }

    void addressBeatsStoredPathAndLocalFilesStayInTheDataFolder()
    {
        BrandingWorld world;
        world.image("logos/url.png", "URL");
        world.image("logos/stored.png", "STORED");
        world.image("entete/banner.png", "BANNER");
        world.image("entete/gauche.png", "");
        // The returned path is what goes into the settings below. It lies in the media folder
        // under the overridden data folder, which is why the loader agrees to read it from disk.
        const QString media = ConfigMediaFs::writeConfigMediaBytes("LOCAL", QStringLiteral("droite.png"));
        // Each field takes a different route. The logo has both an address and a path, and the
        // address wins. The banner's address is blank, so its stored path is used. The left image
        // is served with no bytes, the right one is a local file, and the last two point at a
        // system file outside the media folder.
        world.seed(QJsonObject{{"nom", "Horizon"},
                               {"logo_url", world.f.backend.apiBaseUrl() + "/storage/logos/url.png?v=2"},
                               {"logo", "logos/stored.png"},
                               {"entete_recu_banner_url", "  "},
                               {"entete_recu_banner", "entete/banner.png"},
                               {"entete_recu_img_gauche", "entete/gauche.png"},
                               {"entete_recu_img_droite", media},
                               {"signature", "/etc/hostname"},
                               {"cachet_url", "file:///etc/hostname"}});
        const ReceiptBranding b = world.load();
        QCOMPARE(b.logoBytes, std::optional<QByteArray>("URL"));
        QCOMPARE(b.bannerBytes, std::optional<QByteArray>("BANNER"));
        // An empty answer is no image.
        QCOMPARE(b.imgGaucheBytes, std::nullopt);
        QCOMPARE(b.imgDroiteBytes, std::optional<QByteArray>("LOCAL"));
        // A path outside the media folder is neither read nor asked.
        QCOMPARE(b.signatureBytes, std::nullopt);
        QCOMPARE(b.cachetBytes, std::nullopt);
        // "logos/stored.png" is missing from the list because the address was enough. The right
        // image is missing because it came from disk.
        QCOMPARE(world.imagesAsked(), (QStringList{"logos/url.png", "entete/banner.png", "entete/gauche.png"}));
    }

    void signatoryImagesReplaceOnlyWhatDownloads()
    {
        BrandingWorld world;
        world.image("conf/signature.png", "CONF-SIG");
        world.image("conf/cachet.png", "CONF-CACHET");
        world.image("signatures/new-cachet.png", "NEW-CACHET");
        // This makes the signatory's signature fail to download while the stamp's request
        // succeeds, so the two images must be decided separately.
        world.f.backend.on("GET", "/storage/signatures/missing.png", ScriptedAnswer::json(404, QJsonObject{}));
        world.seed(QJsonObject{{"nom", "Horizon"}, {"signature", "conf/signature.png"}, {"cachet", "conf/cachet.png"}});
        world.signatories(QJsonArray{brandingSignatory({{"nom_complet_signataire", " Awa Camara "},
                                                        {"signature_url", world.f.backend.apiBaseUrl() + "/storage/signatures/missing.png"},
                                                        {"cachet", "signatures/new-cachet.png"}})});
        ReceiptBranding b = world.load();
        // The 404 leaves the settings' signature in place, while the stamp that did download takes
        // over from the settings' one.
        QCOMPARE(b.signatureBytes, std::optional<QByteArray>("CONF-SIG"));
        QCOMPARE(b.cachetBytes, std::optional<QByteArray>("NEW-CACHET"));
        QCOMPARE(b.nomSignataire, std::optional<QString>("Awa Camara"));
        QCOMPARE(b.posteSignataire, std::nullopt);
        // Descending order puts the newest signatory first in the list.
        QCOMPARE(world.f.backend.requestsTo("GET", "/signatures-cachets").first().query.queryItemValue("sort_direction"),
                 QStringLiteral("desc"));

        // A blank name and a blank post: no signer.
        world.signatories(QJsonArray{brandingSignatory({{"nom_complet_signataire", "  "}, {"poste_signataire", " "}})});
        b = world.load();
        QVERIFY(!b.nomSignataire && !b.posteSignataire);
        // This signatory carries no image at all, so the settings' signature remains.
        QCOMPARE(b.signatureBytes, std::optional<QByteArray>("CONF-SIG"));

        // The signatory's list refused: the settings' images, no signer.
        world.f.backend.on("GET", "/signatures-cachets", ScriptedAnswer::json(500, QJsonObject{{"success", false}}));
        // A failed list must not make the whole load fail. The stamp is back to the settings' one,
        // which also shows that nothing was kept from the first load.
        b = world.load();
        QCOMPARE(b.cachetBytes, std::optional<QByteArray>("CONF-CACHET"));
        QVERIFY(!b.nomSignataire);
    }

    void anImageOnAnotherHostGoesWithoutTheToken()
    {
        BrandingWorld world;
        QSslCertificate certificate;
        QSslKey key;
        QVERIFY(brandingMakeCertificate(world.f.dir.path(), certificate, key));
        // The client trusts it for this test only.
        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = before;
        trusting.addCaCertificate(certificate);
        QSslConfiguration::setDefaultConfiguration(trusting);
        // The default TLS configuration is shared by the whole process, and a failing QVERIFY or
        // QCOMPARE returns from the function at once. A destructor restores the old configuration
        // on those paths too.
        struct Restore {
            QSslConfiguration configuration;
            ~Restore() { QSslConfiguration::setDefaultConfiguration(configuration); }
        } restore{before};

        testsupport::FakeBackend cdn;
        cdn.sslSetup(certificate, key);
        // A different loopback address makes this another host than the back end while everything
        // stays on the local machine. It is also the address named in the certificate.
        QVERIFY(cdn.startOn(QHostAddress(QStringLiteral("127.0.0.2"))));
        // Routes are registered without the "/api" prefix, so this one answers the address
        // ".../api/sig.png" used below.
        cdn.on("GET", "/sig.png", ScriptedAnswer::raw(200, "CDN-SIG", "image/png"));
        world.image("logos/logo.png", "LOGO");
        world.seed(QJsonObject{{"nom", "Horizon"}, {"logo", "logos/logo.png"}});
        world.signatories(QJsonArray{brandingSignatory(
            {{"nom_complet_signataire", "Awa"},
             {"poste_signataire", " Directrice "},
             {"signature_url", QStringLiteral("https://127.0.0.2:%1/api/sig.png").arg(cdn.port())},
             // Plain HTTP to another host is never followed.
             {"cachet_url", QStringLiteral("http://127.0.0.2:%1/api/cachet.png").arg(cdn.port())}})});
        const ReceiptBranding b = world.load();
        QCOMPARE(b.signatureBytes, std::optional<QByteArray>("CDN-SIG"));
        QCOMPARE(b.cachetBytes, std::nullopt);
        QCOMPARE(b.posteSignataire, std::optional<QString>("Directrice"));
        // One request means that only the signature was fetched. The stamp's plain HTTP address
        // names the same port, so an attempt that got through as a request would have been counted
        // here.
        QCOMPARE(cdn.requests().size(), 1);
        QVERIFY(!cdn.requests().first().headers.contains("authorization"));
        // The back end's own image carries it.
        const auto logo = world.f.backend.requestsTo("GET", "/storage/logos/logo.png");
        QCOMPARE(logo.size(), 1);
        // This is the counterpart of the check above: during the same load, the token goes to the
        // back end's own host and is left out for the other one.
        QVERIFY(logo.first().headers.value("authorization").startsWith("Bearer "));
    }
};

TAVELO_TEST(ReceiptBrandingLoaderTest)
#include "receipt_branding_loader_test.moc"
