// The configuration form's rules as tables: colour texts (as the theme and
// as the colour fields read them), the time filter and time check, the
// counter patterns, percentages, children, coordinates, e-mail, field
// names, and the reading of locality lists.
#include "tests/support/test_registry.h"

#include "app/core/constants/config_screen_metrics.h"
#include "app/core/constants/config_screen_palette.h"
#include "app/modules/config_app/controllers/config_app_checks.h"
#include "app/modules/config_app/controllers/config_app_controller.h"
#include "app/modules/config_app/controllers/config_localites.h"
#include "app/modules/config_app/widgets/config_colors_card.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <cmath>
#include <limits>

using namespace app;

// Checks the settings form's validation, formatting and parsing helpers by calling them directly,
// with no window or network. Qt Test runs each function ending in _data once to build a table,
// then calls its partner once for every row; the partner fetches the row's columns by name and
// compares the results. The error checks return an optional string, where nullopt means accepted
// and a text names the error. QTest::addColumn needs a metatype for its column type, hence this
// declaration for the optional. The last two functions have no table, so their first failing
// comparison ends them.
Q_DECLARE_METATYPE(std::optional<QString>)

class ConfigAppChecksTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What the theme receives after a save, and what the fields and the
    // picker show, for the same texts.
    void colourTexts_data()
    {
        // Values streamed into a row must match the column types in order and exactly, so the
        // colours carry the u suffix to be quint32, the type rgba() returns. Plain string literals
        // are accepted for QString columns.
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("theme");
        QTest::addColumn<quint32>("shown");
        QTest::newRow("six digits") << "#2E7D32" << 0xFF2E7D32u << 0xFF2E7D32u;
        QTest::newRow("lower case") << "#1a5276" << 0xFF1A5276u << 0xFF1A5276u;
        QTest::newRow("eight digits keep their alpha") << "#802E7D32" << 0x802E7D32u << 0x802E7D32u;
        // The two readers differ here. The theme takes ABC as the bare number 0x00000ABC, while
        // the expected display value 0x000FFABC is what FF followed by ABC reads as. With six
        // digits the same prefix fills the alpha byte, but with three it lands lower, so both
        // results have alpha 0.
        QTest::newRow("three digits are a number, alpha 0") << "#ABC" << 0x00000ABCu << 0x000FFABCu;
        // Unreadable text has a different fallback on each side: opaque grey 9E9E9E for the theme
        // and opaque white for the fields.
        QTest::newRow("a word is no colour") << "blue" << 0xFF9E9E9Eu << 0xFFFFFFFFu;
        QTest::newRow("not hexadecimal") << "#1A527G" << 0xFF9E9E9Eu << 0xFFFFFFFFu;
    }
    void colourTexts()
    {
        QFETCH(QString, text);
        QFETCH(quint32, theme);
        QFETCH(quint32, shown);
        QCOMPARE(ConfigAppController::parseColorFromHex(text).rgba(), theme);
        QCOMPARE(ConfigScreenPalette::displayColor(text).rgba(), shown);
    }

    // The picker's entry writes only a complete, readable "#RRGGBB".
    void typedColours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("written");
        QTest::newRow("complete") << "#1a5276" << true;
        QTest::newRow("six characters") << "#1A527" << false;
        QTest::newRow("not hexadecimal") << "#1A527G" << false;
        // This text has seven characters, as many as a complete colour, so only the missing hash
        // can refuse it. The two rows above likewise isolate the length and the digits.
        QTest::newRow("no hash") << "1A52760" << false;
    }
    void typedColours()
    {
        QFETCH(QString, text);
        QTEST(ConfigColorsCard::isTypedColor(text), "written");
    }

    // Keys typed one after the other into the time field.
    void timeFilter_data()
    {
        // Each typed entry is the whole content of the field after a key, not the key alone, and
        // shown holds the filter's answer at the same position. Both lists need the same length
        // because the loop indexes them together.
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("shown");
        // The colon appears with the third digit: 123 becomes 12:3. A fifth digit is dropped, so
        // 12:301 stays 12:30.
        QTest::newRow("digit by digit") << QStringList{"1", "12", "123", "12:30", "12:301"}
                                        << QStringList{"1", "12", "12:3", "12:30", "12:30"};
        QTest::newRow("hours clamped") << QStringList{"9", "95"} << QStringList{"9", "23"};
        QTest::newRow("minutes clamped") << QStringList{"1", "12", "127", "12:75"}
                                         << QStringList{"1", "12", "12:7", "12:59"};
        // Only the digits 815 count. The first two are read as hour 81 and clamped to 23, and the
        // 5 is left as the start of the minutes, giving 23:5.
        QTest::newRow("pasted 8h15") << QStringList{"8h15"} << QStringList{"23:5"};
        // A colon after a single digit is removed, so the next key yields 73 rather than 7:3. That
        // is clamped to 23, and the following 0 opens the minutes.
        QTest::newRow("a colon typed") << QStringList{"7", "7:", "73", "230"}
                                       << QStringList{"7", "7", "23", "23:0"};
        QTest::newRow("leading zero") << QStringList{"0", "07", "073", "07:30"}
                                      << QStringList{"0", "07", "07:3", "07:30"};
        QTest::newRow("emptied") << QStringList{"1", ""} << QStringList{"1", ""};
    }
    void timeFilter()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, shown);
        QString field;
        for (int i = 0; i < typed.size(); ++i) {
            // The filter receives its own previous output as well as the new text, so the steps of
            // a row depend on one another and must run in order.
            field = ConfigAppChecks::formatTimeInput(field, typed[i]);
            QCOMPARE(field, shown[i]);
        }
    }

    // The check is stricter than the typing filter: 23:5, which the filter can leave in the field,
    // is refused here because five characters are needed.
    void timeCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("error");
        const std::optional<QString> invalid = QStringLiteral("config_time_format_invalid");
        QTest::newRow("valid") << "07:30" << std::optional<QString>();
        QTest::newRow("bounds") << "23:59" << std::optional<QString>();
        QTest::newRow("four characters") << "8:00" << invalid;
        QTest::newRow("23:5") << "23:5" << invalid;
        QTest::newRow("24 hours") << "24:00" << invalid;
        // For an empty text the error is the one passed in by the caller, so each time field can
        // name its own; a malformed text gets the shared format error.
        QTest::newRow("empty") << "" << std::optional<QString>(QStringLiteral("config_end_time_required"));
    }
    void timeCheck()
    {
        QFETCH(QString, text);
        QTEST(ConfigAppChecks::timeError(text, QStringLiteral("config_end_time_required")), "error");
    }

    // Registration numbers in mode "pattern" and receipt numbers need a
    // {SEQ} or {SEQn} counter; other modes are not checked.
    void numberingPatterns_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("matricule");
        QTest::addColumn<QString>("recu");
        QTest::addColumn<std::optional<QString>>("error");
        const std::optional<QString> none;
        const std::optional<QString> matricule = QStringLiteral("config_matricule_pattern_invalid");
        const std::optional<QString> recu = QStringLiteral("config_recu_numero_pattern_invalid");
        QTest::newRow("counter with digits") << "pattern" << "ELV-{SEQ4}" << "" << none;
        QTest::newRow("bare counter") << "pattern" << "{SIGLE}-{ANNEE}-{SEQ}" << "" << none;
        // The counter may have a width of more than one digit, as in SEQ12. In the receipt pattern
        // it is SEQ6 that satisfies the check, since ANNEE2 alone is refused further down.
        QTest::newRow("long counter") << "pattern" << "MAT{SEQ12}" << "REC-{ANNEE2}-{SEQ6}" << none;
        // Blanks count as no pattern, and mode "pattern" refuses that. An empty receipt pattern,
        // by contrast, passes in this same table.
        QTest::newRow("empty pattern") << "pattern" << "  " << "" << matricule;
        QTest::newRow("no counter") << "pattern" << "{SIGLE}-{ANNEE}" << "" << matricule;
        QTest::newRow("unclosed") << "pattern" << "ELV-{SEQ" << "" << matricule;
        QTest::newRow("lower case") << "pattern" << "ELV-{seq}" << "" << matricule;
        QTest::newRow("other mode unchecked") << "defaut" << "{SIGLE}" << "" << none;
        QTest::newRow("receipt without counter") << "defaut" << "" << "REC-{ANNEE2}" << recu;
        QTest::newRow("receipt lower case") << "manuel" << "" << "REC-{seq}" << recu;
        // Both patterns lack a counter, so either check would fail; the row fixes which error is
        // reported.
        QTest::newRow("registration first") << "pattern" << "X" << "REC" << matricule;
    }
    void numberingPatterns()
    {
        QFETCH(QString, mode);
        QFETCH(QString, matricule);
        QFETCH(QString, recu);
        std::optional<QString> error = ConfigAppChecks::matriculePatternError(mode, matricule);
        // The receipt check takes no mode, so it applies in every mode, but it runs only when the
        // registration pattern has passed.
        if (!error)
            error = ConfigAppChecks::recuNumeroPatternError(recu);
        QTEST(error, "error");
    }

    // Each row feeds two independent inputs, a percentage and a number of children. The latter is
    // tested twice: for the error shown and for the value sent, which stays within 2 to 99 even
    // when the text is refused.
    void percentagesAndChildren_data()
    {
        QTest::addColumn<QString>("percent");
        QTest::addColumn<std::optional<QString>>("percentError");
        QTest::addColumn<QString>("children");
        QTest::addColumn<std::optional<QString>>("childrenError");
        QTest::addColumn<qint64>("childrenSent");
        const std::optional<QString> none;
        const std::optional<QString> pct = QStringLiteral("config_remise_pct_invalid");
        const std::optional<QString> kids = QStringLiteral("config_remise_famille_nb_enfants_invalid");
        // A decimal comma is accepted in a percentage, unlike in the coordinates, where 9,5 is an
        // error.
        QTest::newRow("comma, two") << "12,5" << none << "2" << none << qint64(2);
        QTest::newRow("bounds") << "100" << none << "99" << none << qint64(99);
        // Zero is a valid percentage, as is 100. For the children, 150 gives an error and is sent
        // as 99.
        QTest::newRow("zero") << "0" << none << "150" << kids << qint64(99);
        // 100.01 is just past the upper bound. One child is below the minimum, so it is refused
        // and sent as 2.
        QTest::newRow("over") << "100.01" << pct << "1" << kids << qint64(2);
        QTest::newRow("negative") << "-1" << pct << "100" << kids << qint64(99);
        QTest::newRow("empty") << " " << std::optional<QString>(QStringLiteral("config_remise_pct_required")) << ""
                               << std::optional<QString>(QStringLiteral("config_remise_famille_nb_enfants_required"))
                               << qint64(2);
        // Text that is no number falls back to the lower limit, 2, as the empty text does.
        QTest::newRow("letters") << "abc" << pct << "x" << kids << qint64(2);
    }
    void percentagesAndChildren()
    {
        QFETCH(QString, percent);
        QFETCH(QString, children);
        QTEST(ConfigAppChecks::remisePercentError(percent), "percentError");
        QTEST(ConfigAppChecks::nbEnfantsError(children), "childrenError");
        QTEST(ConfigAppChecks::nbEnfantsValue(children), "childrenSent");
    }

    // One table serves several checks with the same signature in spirit, text in and optional
    // error out; the kind column picks which one runs.
    void fieldChecks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("error");
        const std::optional<QString> none;
        QTest::newRow("latitude bound") << "lat" << "90" << none;
        QTest::newRow("latitude negative bound") << "lat" << "-90" << none;
        QTest::newRow("latitude over") << "lat" << "90.0001"
                                       << std::optional<QString>(QStringLiteral("config_latitude_range"));
        QTest::newRow("latitude comma") << "lat" << "9,5"
                                        << std::optional<QString>(QStringLiteral("config_latitude_invalid"));
        // Blanks are not treated as empty: the empty latitude is accepted because the field is
        // optional, but two spaces are an unreadable number.
        QTest::newRow("latitude blanks") << "lat" << "  "
                                         << std::optional<QString>(QStringLiteral("config_latitude_invalid"));
        QTest::newRow("latitude empty") << "lat" << "" << none;
        QTest::newRow("longitude under") << "lon" << "-180.5"
                                         << std::optional<QString>(QStringLiteral("config_longitude_range"));
        // Exponents are read as numbers: 1.2e2 is 120, inside the range of 180 either way.
        QTest::newRow("longitude exponent") << "lon" << "1.2e2" << none;
        QTest::newRow("e-mail") << "email" << "direction@horizon.gn" << none;
        QTest::newRow("e-mail bracketed") << "email" << "a@[10.0.0.1]" << none;
        QTest::newRow("e-mail no dot") << "email" << "a@localhost"
                                       << std::optional<QString>(QStringLiteral("config_email_invalid"));
        QTest::newRow("e-mail empty") << "email" << ""
                                      << std::optional<QString>(QStringLiteral("config_email_required"));
        QTest::newRow("main phone empty") << "phone" << ""
                                          << std::optional<QString>(QStringLiteral("config_phone_required"));
        QTest::newRow("phone short") << "phone2" << "6221"
                                     << std::optional<QString>(QStringLiteral("config_phone_invalid"));
        QTest::newRow("optional phone empty") << "phone2" << "" << none;
        QTest::newRow("phone nine digits") << "phone" << "622111222" << none;
    }
    void fieldChecks()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        std::optional<QString> error;
        if (kind == QLatin1String("lat"))
            error = ConfigAppChecks::latitudeError(text);
        else if (kind == QLatin1String("lon"))
            error = ConfigAppChecks::longitudeError(text);
        else if (kind == QLatin1String("email"))
            error = ConfigAppChecks::emailError(text);
        else
            error = ConfigAppChecks::phoneError(text, kind == QLatin1String("phone"));
        // Any kind other than lat, lon and email reaches the phone check. Only the exact kind
        // "phone" makes the number required, so "phone2" may stay empty.
        QTEST(error, "error");
    }

    void fieldNamesAndWidths()
    {
        QCOMPARE(ConfigAppChecks::formatFieldName(QStringLiteral("heure_debut")), QStringLiteral("Heure Debut"));
        QCOMPARE(ConfigAppChecks::formatFieldName(QStringLiteral("two_fa_otp_sms")), QStringLiteral("Two Fa Otp Sms"));
        // Two underscores give two spaces: the empty part between them is kept, not collapsed.
        QCOMPARE(ConfigAppChecks::formatFieldName(QStringLiteral("a__b")), QStringLiteral("A  B"));
        QCOMPARE(ConfigScreenMetrics::classify(599), ConfigScreenMetrics::WidthClass::Narrow);
        // The lower limit of each class belongs to it: 600 is already Medium and 1024 already
        // Wide.
        QCOMPARE(ConfigScreenMetrics::classify(600), ConfigScreenMetrics::WidthClass::Medium);
        QCOMPARE(ConfigScreenMetrics::classify(1023), ConfigScreenMetrics::WidthClass::Medium);
        QCOMPARE(ConfigScreenMetrics::classify(1024), ConfigScreenMetrics::WidthClass::Wide);
        // NaN compares false with every number, so a width that is not a number needs a defined
        // outcome, and that is Wide.
        QCOMPARE(ConfigScreenMetrics::classify(std::numeric_limits<double>::quiet_NaN()),
                 ConfigScreenMetrics::WidthClass::Wide);
        QCOMPARE(ConfigAppController::coordinateText(9.5), QStringLiteral("9.5"));
        // A whole number keeps one decimal, so the text still reads as a coordinate; other values
        // keep their digits without padding.
        QCOMPARE(ConfigAppController::coordinateText(10.0), QStringLiteral("10.0"));
        QCOMPARE(ConfigAppController::coordinateText(-13.712345), QStringLiteral("-13.712345"));
    }

    // Ids as the back end gives them, the envelope or a bare list, doubles,
    // stand-ins that are shown but never saved.
    void localityLists()
    {
        QCOMPARE(ConfigLocalites::parseLocaliteId(QVariant(3)), std::optional<qint64>(3));
        QCOMPARE(ConfigLocalites::parseLocaliteId(QVariant(QStringLiteral("3"))), std::optional<qint64>(3));
        QCOMPARE(ConfigLocalites::parseLocaliteId(QVariant(3.9)), std::optional<qint64>(3));
        // Fractions are cut toward zero, so -3.9 becomes -3 and not -4 as rounding down would
        // give.
        QCOMPARE(ConfigLocalites::parseLocaliteId(QVariant(-3.9)), std::optional<qint64>(-3));
        QCOMPARE(ConfigLocalites::parseLocaliteId(QVariant(QStringLiteral("abc"))), std::nullopt);
        QCOMPARE(ConfigLocalites::parseLocaliteId(QVariant()), std::nullopt);

        // The id is a string here and a number in the bare list below, yet both must yield the
        // same items. The stray 7 is not an object and is dropped, which leaves one entry.
        const QJsonArray wrapped{QJsonObject{{"id", "3"}, {"nom", "Kindia"}}, 7};
        const QJsonObject envelope{{"success", true}, {"data", wrapped}};
        const QVariantList fromEnvelope = ConfigLocalites::parseList(envelope);
        const QVariantList bare = ConfigLocalites::parseList(QJsonArray{QJsonObject{{"id", 3}, {"nom", "Kindia"}}});
        QCOMPARE(fromEnvelope.size(), 1);
        QCOMPARE(ConfigLocalites::dropdownItems(fromEnvelope), ConfigLocalites::dropdownItems(bare));
        // An object without a data list gives an empty list rather than an entry made from the
        // object itself.
        QVERIFY(ConfigLocalites::parseList(QJsonObject{{"message", "x"}}).isEmpty());

        // 12.7 is cut to 12 and "12" is read as 12, so the first two entries collide. The first
        // one wins, keeping the name A, and the entry without an id is left out.
        const QVariantList doubled = ConfigLocalites::parseList(
            QJsonArray{QJsonObject{{"id", 12.7}, {"nom", "A"}}, QJsonObject{{"id", "12"}, {"nom", "B"}},
                       QJsonObject{{"nom", "sans id"}}});
        const QList<QPair<qint64, QString>> items = ConfigLocalites::dropdownItems(doubled);
        QCOMPARE(items.size(), 1);
        // The extra parentheses keep the comma inside the template arguments from splitting the
        // macro's parameters.
        QCOMPARE(items.first(), (QPair<qint64, QString>(12, QStringLiteral("A"))));

        // With no name known for id 5, the added option is labelled #5. That label must not come
        // back as a name: resolveNom returns nothing, or the fallback name if one is given.
        const QVariantList standIn = ConfigLocalites::ensureOption({}, 5, std::nullopt);
        QCOMPARE(ConfigLocalites::labelOf(standIn, 5), std::optional<QString>(QStringLiteral("#5")));
        QCOMPARE(ConfigLocalites::resolveNom(standIn, 5, std::nullopt), std::nullopt);
        QCOMPARE(ConfigLocalites::resolveNom(standIn, 5, QStringLiteral("Boké")),
                 std::optional<QString>(QStringLiteral("Boké")));
        // A real name in the list takes precedence over the fallback, so the outdated text passed
        // in is ignored.
        QCOMPARE(ConfigLocalites::resolveNom(bare, 3, QStringLiteral("ancien")),
                 std::optional<QString>(QStringLiteral("Kindia")));
        // A missing level is skipped together with its separator, so no double dot appears between
        // A and C.
        QCOMPARE(ConfigLocalites::summary({QStringLiteral("A"), std::nullopt, QStringLiteral("C")}),
                 QStringLiteral("A · C"));
        QCOMPARE(ConfigLocalites::cacheKey(QStringLiteral("prefectures_3")),
                 QStringLiteral("config_localites_prefectures_3"));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its generated moc code has to be included
// after it; without that the build lacks the meta-object through which Qt Test finds the slots.
TAVELO_TEST(ConfigAppChecksTest)
#include "config_app_checks_test.moc"
