// The configuration controller against the fake back end and a real
// database file: what a load fills, the checks that stop a save, a cleared
// optional field saved and still cleared after a reload, the right a save
// needs, the outcome of a refused save, the locality cascade (the latest
// choice's lists, the cache, a stored selection that is never saved under
// its stand-in name) and the coordinates looked up on a local stand-in of
// the place search.
#include "tests/shell/config_app/config_app_world.h"
#include "tests/support/settle.h"
#include "tests/support/test_registry.h"

#include "app/modules/config_app/config_app_hooks.h"
#include "app/modules/config_app/controllers/config_localites.h"
#include "app/services/config_app/theme_service.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

#include <stdexcept>

using namespace app;
using configscreentest::ConfigWorld;
using testsupport::Envelope;
using testsupport::ScriptedAnswer;

namespace {

QJsonObject filledSettings()
{
    return QJsonObject{{"nom", "Lycée Horizon"},
                       {"telephone", "+224622000111"},
                       {"telephone2", "+224 622111222"},
                       {"email", "direction@horizon.gn"},
                       {"adresse", "Kaloum, Conakry"},
                       {"heure_debut", "07:30"},
                       {"heure_fin", "17:00"},
                       {"matricule_mode", "  "},
                       {"regle_calcul_moyenne", " matieres_composees "},
                       {"remise_famille_active", true},
                       {"remise_famille", "10"},
                       {"remise_simple", "5"},
                       {"remise_famille_nb_enfants", 1},
                       {"latitude", 9.5},
                       {"longitude", 10},
                       {"two_fa_enabled", true},
                       {"two_fa_otp_sms", true},
                       {"two_fa_otp_email", true},
                       {"two_fa_biometric_fingerprint", true},
                       {"two_fa_biometric_face", true},
                       {"ai_enabled", true},
                       {"ai_model", "gpt-4o"}};
}

QString keyText(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

} // namespace

class ConfigAppControllerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations"));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }
    void cleanup()
    {
        ConfigAppHooks::assistantEnabled() = {};
        ServiceRegistry::instance().clear();
    }

    // A load spreads the record over the form: blank mode "defaut", the
    // trimmed average rule, a discount's text only while it is on, 1 child
    // shown as 2, coordinates as short decimals, SMS and the fingerprint
    // winning their pairs, and the assistant told the flag.
    void loadFillsTheForm()
    {
        ConfigWorld w;
        w.seed(filledSettings());
        std::optional<bool> assistant;
        ConfigAppHooks::assistantEnabled() = [&assistant](bool on) { assistant = on; };
        auto c = w.controller();
        QVERIFY(c->config());
        QCOMPARE(c->nom.text(), QStringLiteral("Lycée Horizon"));
        QCOMPARE(c->matriculeMode(), QStringLiteral("defaut"));
        QCOMPARE(c->regleCalculMoyenne(), QStringLiteral("matieres_composees"));
        QCOMPARE(c->remiseFamille.text(), QStringLiteral("10"));
        QCOMPARE(c->remiseSimple.text(), QString());
        QCOMPARE(c->remiseFamilleNbEnfants.text(), QStringLiteral("2"));
        QCOMPARE(c->latitude.text(), QStringLiteral("9.5"));
        QCOMPARE(c->longitude.text(), QStringLiteral("10.0"));
        QCOMPARE(c->selectedOtpMethod(), std::optional<QString>(QStringLiteral("sms")));
        QCOMPARE(c->selectedBiometricMethod(), std::optional<QString>(QStringLiteral("fingerprint")));
        QCOMPARE(c->aiProvider(), QStringLiteral("openai"));
        QCOMPARE(c->colorText(QStringLiteral("navbar")), QStringLiteral("#FFFFFF"));
        QCOMPARE(assistant, std::optional<bool>(true));

        c->toggleOtpMethod(QStringLiteral("sms"));
        QCOMPARE(c->selectedOtpMethod(), std::nullopt);
        c->toggleOtpMethod(QStringLiteral("email"));
        QCOMPARE(c->selectedOtpMethod(), std::optional<QString>(QStringLiteral("email")));
        QCOMPARE(c->selectedBiometricMethod(), std::optional<QString>(QStringLiteral("fingerprint")));
        c->setTwoFaEnabled(false);
        QVERIFY(!c->twoFaOtpEmail() && !c->twoFaFingerprint());
    }

    // Two loads that cross: the one asked last decides, whatever the order
    // of the answers.
    void newestLoadWins()
    {
        ConfigWorld w;
        w.seed(filledSettings());
        auto c = w.controller();
        QJsonObject older = *w.config.state().settings;
        older.insert(QStringLiteral("nom"), QStringLiteral("Ancien nom"));
        w.f.backend.enqueue(QStringLiteral("GET"), QStringLiteral("/config-app"),
                            ScriptedAnswer::json(200, Envelope().success(true).data(older)).withDelay(400));
        QJsonObject newer = *w.config.state().settings;
        newer.insert(QStringLiteral("nom"), QStringLiteral("Nouveau nom"));
        w.config.state().settings = newer;
        QVERIFY(testsupport::settleNetwork());
        const int asked = w.f.backend.count(QStringLiteral("GET"), QStringLiteral("/config-app")) + 1;
        c->whenDone(c->loadConfigApp(), []() {});
        // The older load has reached the back end before the newer one starts.
        QTRY_COMPARE(w.f.backend.count(QStringLiteral("GET"), QStringLiteral("/config-app")), asked);
        QCoro::waitFor(c->loadConfigApp());
        QCOMPARE(c->nom.text(), QStringLiteral("Nouveau nom"));
        QVERIFY(testsupport::settleNetwork()); // the older answer has come
        QCOMPARE(c->nom.text(), QStringLiteral("Nouveau nom"));
        QVERIFY(!c->isLoading());
    }

    // A picked logo goes through the background removal (a PNG comes
    // back); an undecodable file is used as picked only when its name says
    // it is an image; the camera is missing here.
    void logoPicks()
    {
        ConfigWorld w;
        w.seed(filledSettings());
        std::optional<PickedFile> next;
        ConfigAppController::Options o = w.options();
        o.pickImage = [&next](bool camera) -> QCoro::Task<std::optional<PickedFile>> {
            if (camera)
                throw std::runtime_error("caméra occupée");
            co_return next;
        };
        ConfigAppController c(o);
        c.setUiPort(&w.f.ui);
        c.onInit();
        ConfigWorld::settle(c);

        QImage white(40, 30, QImage::Format_RGB32);
        white.fill(Qt::white);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        white.save(&buffer, "JPG");
        const PickedFile photo{png, QStringLiteral("logo.jpg"), QString(), {}};
        next = photo;
        QCoro::waitFor(c.pickLogo());
        QVERIFY(c.logoFile());
        QVERIFY(c.logoFile()->bytes.startsWith("\x89PNG"));

        next = PickedFile{QByteArray("pas une image"), QStringLiteral("LOGO.PNG"), QString(), {}};
        QCoro::waitFor(c.pickLogo());
        QCOMPARE(c.logoFile()->name, QStringLiteral("LOGO.PNG"));

        next = PickedFile{QByteArray("pas une image"), QStringLiteral("logo.bmp"), QString(), {}};
        w.f.ui.notices.clear();
        QCoro::waitFor(c.pickLogo());
        QCOMPARE(c.logoFile()->name, QStringLiteral("LOGO.PNG"));
        QCOMPARE(w.f.ui.notices.last().message, keyText("config_logo_format_unsupported"));
        QCOMPARE(w.f.ui.notices.last().tone, WriteOutcome::Tone::Warning);

        QCoro::waitFor(c.takePhoto());
        QCOMPARE(w.f.ui.notices.last().message, keyText("config_error_camera") + QStringLiteral(": caméra occupée"));

        // Saved with the settings (sent as a file part), then let go.
        next = photo;
        QCoro::waitFor(c.pickLogo());
        QCoro::waitFor(c.saveConfigApp());
        QVERIFY(!c.logoFile());
        QVERIFY(w.storedPayload().value(QStringLiteral("logo")).toString().startsWith(QStringLiteral("logos/")));
    }

    // The checks before a save, in their order: each stops it with its
    // orange message and nothing is sent.
    void checksStopTheSave_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("matricule");
        QTest::addColumn<QString>("recu");
        QTest::addColumn<QString>("annuelle");
        QTest::addColumn<QString>("children");
        QTest::addColumn<QString>("key");
        QTest::newRow("pattern without counter") << "pattern" << "ELV-{seq}" << "" << "" << "2"
                                                 << "config_matricule_pattern_invalid";
        QTest::newRow("receipt without counter") << "defaut" << "" << "REC-{ANNEE2}" << "" << "2"
                                                 << "config_recu_numero_pattern_invalid";
        QTest::newRow("annual discount empty") << "defaut" << "" << "" << " " << "2" << "config_remise_pct_required";
        QTest::newRow("annual discount over") << "defaut" << "" << "" << "100.5" << "2" << "config_remise_pct_invalid";
        QTest::newRow("family children") << "defaut" << "" << "" << "12,5" << "150"
                                         << "config_remise_famille_nb_enfants_invalid";
        QTest::newRow("all good") << "pattern" << "ELV-{SEQ4}" << "" << "12,5" << "3" << "";
    }
    void checksStopTheSave()
    {
        QFETCH(QString, mode);
        QFETCH(QString, matricule);
        QFETCH(QString, recu);
        QFETCH(QString, annuelle);
        QFETCH(QString, children);
        QFETCH(QString, key);
        ConfigWorld w;
        w.seed(filledSettings());
        auto c = w.controller();
        c->setMatriculeMode(mode);
        c->matriculePattern.setText(matricule);
        c->recuNumeroPattern.setText(recu);
        c->setRemiseActive(ConfigAppController::Remise::Annuelle, true);
        c->remiseAnnuelle.setText(annuelle);
        c->remiseFamille.setText(QStringLiteral("10"));
        c->remiseFamilleNbEnfants.setText(children);
        w.f.ui.notices.clear();
        QCoro::waitFor(c->saveConfigApp());
        if (key.isEmpty()) {
            QCOMPARE(w.f.backend.count(QStringLiteral("POST"), QStringLiteral("/config-app")), 1);
            const QJsonObject sent = w.lastPost();
            QCOMPARE(sent.value(QStringLiteral("remise_annuelle")).toString(), QStringLiteral("12,5"));
            QCOMPARE(sent.value(QStringLiteral("remise_famille_nb_enfants")).toInt(), 3);
            QCOMPARE(sent.value(QStringLiteral("matricule_pattern")).toString(), QStringLiteral("ELV-{SEQ4}"));
            QVERIFY(!c->successMessage().isEmpty());
            return;
        }
        QCOMPARE(w.f.backend.count(QStringLiteral("POST"), QStringLiteral("/config-app")), 0);
        QCOMPARE(w.f.ui.notices.size(), 1);
        QCOMPARE(w.f.ui.notices.first().message, keyText(key.toLatin1().constData()));
        QCOMPARE(w.f.ui.notices.first().tone, WriteOutcome::Tone::Warning);
        QCOMPARE(c->errorMessage(), keyText(key.toLatin1().constData()));
        QVERIFY(!c->isSaving());
    }

    // Optional texts the user cleared go as "" and replace the stored
    // values, here and on the back end: after a reload by a new controller
    // they are still empty.
    void clearedOptionalFieldsStayClearedAfterReload()
    {
        ConfigWorld w;
        QJsonObject settings = filledSettings();
        settings.insert(QStringLiteral("sigle"), QStringLiteral("LH"));
        settings.insert(QStringLiteral("devise"), QStringLiteral("Travail"));
        w.seed(settings);
        auto c = w.controller();
        QCOMPARE(c->telephone2.text(), QStringLiteral("+224 622111222"));
        c->telephone2.clear();
        c->sigle.setText(QStringLiteral("   "));
        c->devise.clear();
        QCoro::waitFor(c->saveConfigApp());
        const QJsonObject sent = w.lastPost();
        QCOMPARE(sent.value(QStringLiteral("telephone2")), QJsonValue(QString()));
        QCOMPARE(sent.value(QStringLiteral("sigle")), QJsonValue(QString()));
        QCOMPARE(sent.value(QStringLiteral("devise")), QJsonValue(QString()));
        QCOMPARE(w.storedPayload().value(QStringLiteral("telephone2")).toString(), QString());

        c.reset();
        auto again = w.controller();
        QVERIFY(again->config());
        QCOMPARE(again->telephone2.text(), QString());
        QCOMPARE(again->sigle.text(), QString());
        QCOMPARE(again->devise.text(), QString());
        QCOMPARE(again->telephone.text(), QStringLiteral("+224622000111"));
    }

    // The same offline: the row waits with the cleared value, and the run
    // sends it cleared.
    void clearedFieldSavedOfflineIsSentCleared()
    {
        ConfigWorld w;
        w.seed(filledSettings());
        auto c = w.controller();
        w.f.goOffline();
        c->telephone2.clear();
        QCoro::waitFor(c->saveConfigApp());
        QCOMPARE(w.f.backend.count(QStringLiteral("POST"), QStringLiteral("/config-app")), 0);
        QCOMPARE(w.f.ui.notices.last().tone, WriteOutcome::Tone::Warning);
        QCOMPARE(w.storedPayload().value(QStringLiteral("telephone2")).toString(), QString());
        w.f.goOnline();
        QCoro::waitFor(w.f.sync->syncAll());
        QCOMPARE(w.lastPost().value(QStringLiteral("telephone2")), QJsonValue(QString()));
        QCOMPARE(w.config.state().settings->value(QStringLiteral("telephone2")).toString(), QString());
    }

    // Without "modifier_configuration" nothing is written or sent: a red
    // notice says so.
    void saveNeedsTheEditRight()
    {
        ConfigWorld w({QStringLiteral("afficher_configuration")});
        w.seed(filledSettings());
        auto c = w.controller();
        QVERIFY(c->canView());
        QVERIFY(!c->canSave());
        c->nom.setText(QStringLiteral("Autre nom"));
        w.f.ui.notices.clear();
        QCoro::waitFor(c->saveConfigApp());
        QCOMPARE(w.f.backend.count(QStringLiteral("POST"), QStringLiteral("/config-app")), 0);
        QCOMPARE(w.storedPayload().value(QStringLiteral("nom")).toString(), QStringLiteral("Lycée Horizon"));
        QCOMPARE(w.f.ui.notices.size(), 1);
        QCOMPARE(w.f.ui.notices.first().tone, WriteOutcome::Tone::Error);
    }

    // A 422 with field messages: the banner lists them by readable field
    // name, in red, and the success message is cleared.
    void refusedSaveListsTheFieldMessages()
    {
        ConfigWorld w;
        w.seed(filledSettings());
        auto c = w.controller();
        w.config.state().refuseStatus = 422;
        w.config.state().refuseErrors = QJsonObject{{"heure_debut", QJsonArray{"obligatoire"}}};
        QCoro::waitFor(c->saveConfigApp());
        QCOMPARE(c->errorMessage(), keyText("config_validation_errors") + QStringLiteral(":\n• Heure Debut: obligatoire"));
        QCOMPARE(c->successMessage(), QString());
        QCOMPARE(w.f.ui.notices.last().tone, WriteOutcome::Tone::Error);
    }

    // After a save the theme takes the saved colours.
    void saveHandsTheColoursToTheTheme()
    {
        ConfigWorld w;
        w.seed(filledSettings());
        auto *theme = ServiceRegistry::instance().put<ThemeService>(std::make_unique<ThemeService>());
        QCoro::waitFor(theme->onInit());
        auto c = w.controller();
        c->setColorText(QStringLiteral("navbar"), QStringLiteral("#2E7D32"));
        c->setColorText(QStringLiteral("sidebar"), QStringLiteral("#802E7D32"));
        QCoro::waitFor(c->saveConfigApp());
        QTRY_COMPARE(theme->navbarColor().rgba(), 0xFF2E7D32u);
        QTRY_COMPARE(theme->sidebarColor().rgba(), 0x802E7D32u);
    }

    // Two quick region choices: the first one's prefectures answer last
    // and are dropped; the lists shown are those of the latest choice.
    void latestLocalityChoiceWins()
    {
        ConfigWorld w;
        w.f.backend.on(QStringLiteral("GET"), QStringLiteral("/localites/regions"),
                       ScriptedAnswer::json(200, QJsonArray{QJsonObject{{"id", 1}, {"nom", "Conakry"}},
                                                            QJsonObject{{"id", 2}, {"nom", "Kindia"}}}));
        w.f.backend.on(QStringLiteral("GET"), QStringLiteral("/localites/prefectures"),
                       [](const testsupport::RecordedRequest &request) {
                           const QString region = request.query.queryItemValue(QStringLiteral("region_id"));
                           const QJsonArray list{QJsonObject{{"id", region.toInt() * 10}, {"nom", "P" + region}}};
                           ScriptedAnswer answer = ScriptedAnswer::json(200, configscreentest::localitesAnswer(list));
                           answer.withDelay(region == QLatin1String("1") ? 400 : 0);
                           return answer;
                       });
        auto c = w.controller();
        QCOMPARE(c->regions().size(), 2);
        c->onRegionChanged(1);
        c->onRegionChanged(2);
        // Both answers are in, the first one's last.
        QTRY_COMPARE(w.f.backend.count(QStringLiteral("GET"), QStringLiteral("/localites/prefectures")), 2);
        QVERIFY(testsupport::settleNetwork());
        QCOMPARE(c->selectedRegionId(), std::optional<qint64>(2));
        QCOMPARE(ConfigLocalites::dropdownItems(c->prefectures()),
                 (QList<QPair<qint64, QString>>{{20, QStringLiteral("P2")}}));
        QCOMPARE(c->localitySummaryLabel(), QStringLiteral("Kindia"));
        // Choosing none empties what lies below and loads nothing.
        const int asked = w.f.backend.count(QStringLiteral("GET"), QStringLiteral("/localites/prefectures"));
        c->onRegionChanged(std::nullopt);
        QVERIFY(c->prefectures().isEmpty());
        QTest::qWait(50);
        QCOMPARE(w.f.backend.count(QStringLiteral("GET"), QStringLiteral("/localites/prefectures")), asked);
    }

    // The lists come from the cache when the back end cannot give them; a
    // stored region that no list holds shows as "#5" and a save never
    // stores that stand-in as its name.
    void standInLocalityIsNeverSavedAsAName()
    {
        ConfigWorld w;
        QJsonObject settings = filledSettings();
        settings.insert(QStringLiteral("region_id"), 5);
        w.seed(settings);
        w.f.backend.on(QStringLiteral("GET"), QStringLiteral("/localites/regions"),
                       ScriptedAnswer::json(500, Envelope().success(false)));
        auto c = w.controller();
        QCOMPARE(c->selectedRegionId(), std::optional<qint64>(5));
        QCOMPARE(ConfigLocalites::labelOf(c->regions(), 5), std::optional<QString>(QStringLiteral("#5")));
        QCoro::waitFor(c->saveConfigApp());
        QCOMPARE(w.lastPost().value(QStringLiteral("region_id")).toInt(), 5);
        QVERIFY(!w.storedPayload().contains(QStringLiteral("region_nom"))
                || w.storedPayload().value(QStringLiteral("region_nom")).isNull());

        // A list read once is kept: the back end away, it comes back from
        // the preferences.
        w.f.backend.on(QStringLiteral("GET"), QStringLiteral("/localites/regions"),
                       ScriptedAnswer::json(200, QJsonArray{QJsonObject{{"id", 5}, {"nom", "Boké"}}}));
        QCoro::waitFor(c->loadRegions());
        w.f.backend.on(QStringLiteral("GET"), QStringLiteral("/localites/regions"),
                       ScriptedAnswer::json(503, Envelope().success(false)));
        auto again = w.controller();
        QCOMPARE(ConfigLocalites::labelOf(again->regions(), 5), std::optional<QString>(QStringLiteral("Boké")));
        QCoro::waitFor(again->saveConfigApp());
        QCOMPARE(w.storedPayload().value(QStringLiteral("region_nom")).toString(), QStringLiteral("Boké"));
    }

    // The place search: only the chosen names with the country, no token;
    // the first hit fills both fields with six decimals; an empty answer
    // or a failure says so and changes nothing.
    void coordinatesFromTheChosenLocality()
    {
        ConfigWorld w;
        w.f.backend.on(QStringLiteral("GET"), QStringLiteral("/localites/regions"),
                       ScriptedAnswer::json(200, QJsonArray{QJsonObject{{"id", 2}, {"nom", "Kindia"}}}));
        auto c = w.controller();
        QVERIFY(!c->canFetchCoordinates());
        QCoro::waitFor(c->fetchCoordinatesFromLocality());
        QCOMPARE(w.f.ui.notices.last().message, keyText("config_coords_select_locality"));
        QCOMPARE(w.places.requests().size(), 0);

        c->onRegionChanged(2);
        w.places.on(QStringLiteral("GET"), QStringLiteral("/search"),
                    ScriptedAnswer::json(200, QJsonArray{QJsonObject{{"lat", "9.5"}, {"lon", "-13.7"}}}));
        QCoro::waitFor(c->fetchCoordinatesFromLocality());
        QCOMPARE(c->latitude.text(), QStringLiteral("9.500000"));
        QCOMPARE(c->longitude.text(), QStringLiteral("-13.700000"));
        QCOMPARE(w.f.ui.notices.last().tone, WriteOutcome::Tone::Success);
        const testsupport::RecordedRequest asked = w.places.requests().last();
        QCOMPARE(asked.query.queryItemValue(QStringLiteral("state")), QStringLiteral("Kindia"));
        QCOMPARE(asked.query.queryItemValue(QStringLiteral("country"), QUrl::FullyDecoded), QStringLiteral("Guinée"));
        QVERIFY(!asked.query.hasQueryItem(QStringLiteral("city")));
        QCOMPARE(asked.query.queryItemValue(QStringLiteral("countrycodes")), QStringLiteral("gn"));
        QVERIFY(asked.header("authorization").isEmpty());
        QCOMPARE(asked.header("user-agent"), QByteArray("Tavelo/1.0 (school-config)"));

        w.places.on(QStringLiteral("GET"), QStringLiteral("/search"), ScriptedAnswer::json(200, QJsonArray{}));
        QCoro::waitFor(c->fetchCoordinatesFromLocality());
        QCOMPARE(w.f.ui.notices.last().message, keyText("config_coords_fetch_not_found"));
        w.places.on(QStringLiteral("GET"), QStringLiteral("/search"), ScriptedAnswer::dropped());
        QCoro::waitFor(c->fetchCoordinatesFromLocality());
        QCOMPARE(w.f.ui.notices.last().message, keyText("config_coords_fetch_error"));
        QCOMPARE(c->latitude.text(), QStringLiteral("9.500000"));
        QVERIFY(!c->isFetchingCoordinates());
    }
};

TAVELO_TEST(ConfigAppControllerTest)
#include "config_app_controller_test.moc"
