// The settings as they travel: the POST body, and the merges of the back
// end's answers into the local record.
#include "tests/support/test_registry.h"

#include "app/services/config_app/parametre_app_wire.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace app;

// Checks how a settings record becomes an ordered list of key and value entries, how that list
// turns into a JSON body or multipart texts, and how back-end answers and a receipt header are
// folded into a local record. The tests share no state: each one builds its records from a
// default-constructed one and sets just the fields it is about. Values are checked on the parsed
// JSON object, key order on the list of entries. Declaring the metatype here lets a whole record
// be a column of a test table.
Q_DECLARE_METATYPE(app::ParametreApp)

namespace {

// The body as the JSON form sends it, keys in order.
QJsonObject bodyOf(const ParametreApp &record)
{
    // The body goes through real bytes and back, so the tests see what a JSON parser would read.
    // Bytes that don't parse give an empty object, on which the expected values then fail.
    return QJsonDocument::fromJson(ParametreAppWire::jsonBody(ParametreAppWire::postBody(record))).object();
}

// Order has to be read from the entries themselves: QJsonObject sorts its keys, so the object from
// bodyOf can't show it.
QStringList keysOf(const ParametreApp &record)
{
    QStringList keys;
    for (const ParametreAppWire::Entry &entry : ParametreAppWire::postBody(record))
        keys << entry.first;
    return keys;
}

} // namespace

// Qt Test finds the private slots through the meta-object and pairs a slot with the one of the
// same name plus "_data", so renaming one means renaming both. As the class has Q_OBJECT and lives
// in a .cpp file, the .moc include at the end must stay.
class ParametreAppWireTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // What a record sends: the defaults of the required keys, the clamp of
    // the family discount's threshold, discounts only while switched on, a
    // cleared optional text sent empty, an unset one left out.
    void postBody_data()
    {
        QTest::addColumn<ParametreApp>("record");
        QTest::addColumn<QJsonObject>("expected"); // keys that must hold these values
        // Keys that must be missing altogether; one sent as null or as an empty text fails the
        // row.
        QTest::addColumn<QStringList>("absent");

        ParametreApp empty;
        // An untouched record still sends its required keys, with empty texts for telephone, email
        // and nom, while optional fields that were never set, such as adresse, give no key.
        QTest::newRow("defaults") << empty
                                  << QJsonObject{{"heure_debut", "08:00"},
                                                 {"heure_fin", "17:00"},
                                                 {"telephone", ""},
                                                 {"email", ""},
                                                 {"nom", ""},
                                                 {"matricule_mode", "defaut"},
                                                 {"regle_calcul_moyenne", "total_classe"},
                                                 {"remise_famille_nb_enfants", 2},
                                                 {"prime_logement", false},
                                                 {"remise_simple_active", false},
                                                 {"ai_enabled", false}}
                                  << QStringList{"adresse", "sigle", "telephone2", "region_id", "latitude",
                                                 "two_fa_enabled", "matricule_pattern", "remise_simple",
                                                 "entete_recu_titre", "ai_model", "color_navbar", "logo"};
        // The threshold is kept within 2 to 99: 1 is raised to 2 here, and 150 is lowered to 99 in
        // the next row.
        ParametreApp one;
        one.remiseFamilleNbEnfants = 1;
        QTest::newRow("one child is two") << one << QJsonObject{{"remise_famille_nb_enfants", 2}} << QStringList{};
        ParametreApp many;
        many.remiseFamilleNbEnfants = 150;
        QTest::newRow("150 children is 99") << many << QJsonObject{{"remise_famille_nb_enfants", 99}}
                                            << QStringList{};
        // Both discounts hold an amount and differ in their switch. The "10" is dropped while its
        // flag still travels as false; the " 5 " is sent, trimmed to "5".
        ParametreApp inactive;
        inactive.remiseSimple = QStringLiteral("10");
        inactive.remiseSimpleActive = false;
        inactive.remiseFamille = QStringLiteral(" 5 ");
        inactive.remiseFamilleActive = true;
        QTest::newRow("inactive discount left out")
            << inactive << QJsonObject{{"remise_simple_active", false}, {"remise_famille", "5"}}
            << QStringList{"remise_simple"};
        ParametreApp cleared;
        // Assigning even a null QString fills the optional, which is what tells a cleared field
        // from telephone3, never set here. A text of blanks trims to empty and is sent as such.
        cleared.telephone2 = QString();
        cleared.adresse = QString();
        cleared.matriculePattern = QStringLiteral("   ");
        QTest::newRow("cleared texts go empty")
            << cleared << QJsonObject{{"telephone2", ""}, {"adresse", ""}, {"matricule_pattern", ""}}
            << QStringList{"telephone3"};
        ParametreApp located;
        located.regionId = 3;
        located.latitude = 9.6412;
        located.twoFaEnabled = true;
        located.primeLogement = true;
        // The region's name is held by the record but is not sent; only its id is. Each id and
        // coordinate also stands alone: latitude goes out though longitude is unset.
        located.regionNom = QStringLiteral("Conakry");
        QTest::newRow("ids, coordinates and flags")
            << located
            << QJsonObject{{"region_id", 3}, {"latitude", 9.6412}, {"two_fa_enabled", true}, {"prime_logement", true}}
            << QStringList{"region_nom", "prefecture_id", "longitude"};
    }
    void postBody()
    {
        QFETCH(ParametreApp, record);
        QFETCH(QJsonObject, expected);
        QFETCH(QStringList, absent);
        const QJsonObject body = bodyOf(record);
        // Only the listed keys are compared, so a row may name just those it is about. A key
        // missing from the body reads as undefined, which equals none of the expected values.
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(body.value(it.key()), it.value());
        for (const QString &key : std::as_const(absent))
            QVERIFY2(!body.contains(key), qPrintable(key));
        // Whatever is left out, the order of the keys stays the body's.
        const QStringList keys = keysOf(record);
        QCOMPARE(keys.first(), QStringLiteral("heure_debut"));
        QVERIFY(keys.indexOf("nom") < keys.indexOf("matricule_mode"));
        QVERIFY(keys.indexOf("regle_calcul_moyenne") < keys.indexOf("ai_enabled"));
    }

    void everyKeyInItsPlace()
    {
        // With each optional field filled, the whole key list can be compared at once. A key added
        // to the body, moved or removed has to be changed in the expected list too.
        ParametreApp full;
        full.adresse = full.colorNavbar = full.colorTextNavbar = full.colorSidebar = full.colorTextSidebar =
            full.sigle = full.devise = full.ire = full.dce = full.telephone2 = full.telephone3 = full.matriculePattern =
                full.recuNumeroPattern = full.enteteRecuTitre = full.enteteRecuSousTitre = full.enteteRecuLigne3 =
                    full.remiseAnnuelle = full.remiseFamille = full.remiseSimple = full.aiProvider = full.aiModel =
                        QStringLiteral("x");
        full.regionId = full.prefectureId = full.communeId = 1;
        full.latitude = full.longitude = 1.5;
        // The three discount switches are needed for the amounts set above: without them
        // remise_annuelle, remise_famille and remise_simple would drop out of the list.
        full.twoFaEnabled = full.twoFaOtpSms = full.twoFaOtpEmail = full.twoFaBiometricFingerprint =
            full.twoFaBiometricFace = full.remiseAnnuelleActive = full.remiseFamilleActive = full.remiseSimpleActive =
                true;
        const QStringList expected{
            "heure_debut", "heure_fin", "telephone", "email", "adresse", "prime_responsabilite", "prime_logement",
            "prime_transport", "prime_anciennete", "prime_cherte_vie", "color_navbar", "color_text_navbar",
            "color_sidebar", "color_text_sidebar", "nom", "sigle", "devise", "ire", "dce", "telephone2",
            "telephone3", "region_id", "prefecture_id", "commune_id", "latitude", "longitude", "two_fa_enabled",
            "two_fa_otp_sms", "two_fa_otp_email", "two_fa_biometric_fingerprint", "two_fa_biometric_face",
            "matricule_mode", "matricule_pattern", "recu_numero_pattern", "entete_recu_titre",
            "entete_recu_sous_titre", "entete_recu_ligne3", "remise_annuelle_active", "remise_famille_active",
            "remise_simple_active", "remise_famille_nb_enfants", "remise_annuelle", "remise_famille",
            "remise_simple", "regle_calcul_moyenne", "ai_enabled", "ai_provider", "ai_model"};
        QCOMPARE(keysOf(full), expected);
    }

    // The multipart form carries every value as text.
    void formFieldsAreTexts()
    {
        ParametreApp record;
        record.primeTransport = true;
        record.latitude = 9.5;
        record.communeId = 12;
        QMap<QString, QString> texts;
        for (const MultipartPart &part : ParametreAppWire::formFields(ParametreAppWire::postBody(record)))
            texts.insert(part.name, QString::fromUtf8(part.bytes));
        // Booleans become the words "true" and "false", and an unset prime_logement is still sent,
        // as "false".
        QCOMPARE(texts.value("prime_transport"), QStringLiteral("true"));
        QCOMPARE(texts.value("prime_logement"), QStringLiteral("false"));
        QCOMPARE(texts.value("remise_famille_nb_enfants"), QStringLiteral("2"));
        QCOMPARE(texts.value("latitude"), QStringLiteral("9.5"));
        QCOMPARE(texts.value("commune_id"), QStringLiteral("12"));
    }

    // The back end's object: an absent establishment is its id, else the
    // signed-in user's; an unreadable one is the user's, which then also
    // gives an absent id.
    void serverRecordEstablishment_data()
    {
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<qint64>("expectedInstance");
        QTest::addColumn<qint64>("expectedId");
        // The signed-in user's establishment is 7 in each row, so a 7 in the result shows that the
        // fallback was used.
        QTest::newRow("named") << QJsonObject{{"id", 3}, {"instance_id", 12}} << qint64(12) << qint64(3);
        QTest::newRow("id only") << QJsonObject{{"id", 12}} << qint64(12) << qint64(12);
        // The -1 stands for a record that must have no id: the fallback fills the establishment
        // alone, unlike in the next row, where an unreadable "abc" makes both 7.
        QTest::newRow("neither") << QJsonObject{{"nom", "Horizon"}} << qint64(7) << qint64(-1);
        QTest::newRow("unreadable establishment")
            << QJsonObject{{"instance_id", "abc"}} << qint64(7) << qint64(7);
    }
    void serverRecordEstablishment()
    {
        QFETCH(QJsonObject, data);
        QFETCH(qint64, expectedInstance);
        QFETCH(qint64, expectedId);
        const ParametreApp record = ParametreAppWire::serverRecord(data, qint64(7));
        QCOMPARE(record.instanceId, std::optional<qint64>(expectedInstance));
        QCOMPARE(record.id, expectedId < 0 ? std::nullopt : std::optional<qint64>(expectedId));
    }

    void mergeAfterPushKeepsWhatTheBackEndLeavesOut()
    {
        ParametreApp pushed;
        pushed.regionId = 2;
        pushed.communeNom = QStringLiteral("Kaloum");
        pushed.aiEnabled = true;
        pushed.latitude = 9.5;
        pushed.nom = QStringLiteral("ici");
        pushed.telephone2 = QStringLiteral("620000000");
        ParametreApp server;
        server.regionId = 5;
        server.nom = QStringLiteral("serveur");
        // Both arguments have the same type, so swapping them would compile: the back end's record
        // comes first, the pushed one second.
        const ParametreApp merged = ParametreAppWire::mergeAfterPush(server, pushed);
        // Where both sides have a value the back end's wins, 5 over 2; the pushed value only fills
        // a gap.
        QCOMPARE(merged.regionId, std::optional<qint64>(5));
        QCOMPARE(merged.communeNom, std::optional<QString>(QStringLiteral("Kaloum")));
        QCOMPARE(merged.aiEnabled, std::optional<bool>(true));
        QCOMPARE(merged.latitude, std::optional<double>(9.5));
        // Every other field is the back end's.
        QCOMPARE(merged.nom, std::optional<QString>(QStringLiteral("serveur")));
        // The number was pushed but is unset in the back end's record, and it stays unset:
        // telephone2 is not among the fields that fall back on the pushed record.
        QVERIFY(!merged.telephone2);
    }

    // The receipt header merged into the stored record.
    void mergeEnteteRecu()
    {
        ParametreApp base;
        base.enteteRecuTitre = QStringLiteral("Ancien titre");
        base.enteteRecuSousTitre = QStringLiteral("Sous-titre");
        base.enteteRecuBanner = QStringLiteral("banners/a.png");
        base.enteteRecuBannerUrl = QStringLiteral("/storage/banners/a.png");
        base.enteteRecuImgGauche = QStringLiteral("left.png");
        base.enteteRecuImgGaucheUrl = QStringLiteral("/storage/left.png");
        base.enteteRecuStyle = QVariantMap{{"layout", "centre"}};
        base.nom = QStringLiteral("Horizon");
        // Each key shows a different case: a blank text keeps the old title, a padded one is
        // trimmed, a null clears, and a style given as JSON text is decoded into a map. The left
        // image has no key at all, so it must stay as it was.
        const QVariantMap header{{"entete_recu_titre", "   "},
                                 {"entete_recu_sous_titre", " Nouveau "},
                                 {"entete_recu_banner", QVariant::fromValue(nullptr)},
                                 {"entete_recu_img_droite", "right.png"},
                                 {"entete_recu_style", "{\"layout\":\"gauche\"}"}};
        // The time is read once and passed in, so updatedAt can be compared exactly.
        const PreciseDateTime now = PreciseDateTime::now();
        const ParametreApp merged = ParametreAppWire::mergeEnteteRecu(base, header, now);
        QCOMPARE(merged.enteteRecuTitre, std::optional<QString>(QStringLiteral("Ancien titre")));
        QCOMPARE(merged.enteteRecuSousTitre, std::optional<QString>(QStringLiteral("Nouveau")));
        QVERIFY(!merged.enteteRecuBanner);
        // Clearing the banner clears its URL with it, though the header names only the banner;
        // otherwise the record would still point to the old picture.
        QVERIFY(!merged.enteteRecuBannerUrl);
        QCOMPARE(merged.enteteRecuImgGauche, std::optional<QString>(QStringLiteral("left.png")));
        QCOMPARE(merged.enteteRecuImgGaucheUrl, std::optional<QString>(QStringLiteral("/storage/left.png")));
        QCOMPARE(merged.enteteRecuImgDroite, std::optional<QString>(QStringLiteral("right.png")));
        QCOMPARE(merged.enteteRecuStyle->value("layout").toString(), QStringLiteral("gauche"));
        QCOMPARE(merged.nom, base.nom);
        QCOMPARE(merged.updatedAt, std::optional<PreciseDateTime>(now));
    }

    void validationMessages()
    {
        // Only a field's first message is shown, so "Autre" is dropped, and a field with an empty
        // list gives no line. Keys are split at underscores and each word is capitalised:
        // two_fa_otp_sms becomes "Two Fa Otp Sms".
        const QMap<QString, QStringList> errors{{"heure_debut", {"Format invalide", "Autre"}},
                                                {"two_fa_otp_sms", {"Requis"}},
                                                {"vide", {}}};
        QCOMPARE(ParametreAppWire::formatValidationErrors(errors),
                 std::optional<QString>(QStringLiteral("Heure Debut: Format invalide\nTwo Fa Otp Sms: Requis")));
        // No errors at all gives an empty optional, not an empty text.
        QCOMPARE(ParametreAppWire::formatValidationErrors({}), std::optional<QString>());
    }
};

TAVELO_TEST(ParametreAppWireTest)
#include "parametre_app_wire_test.moc"
