// The student page's plain rules: the ids a request may name, the birth
// dates, the grade cards' titles and tiles by session code, the status and
// averages, the header's texts, the photo address (a positive whole id
// only), the quick actions and their bar at 419 and 420 px.
#include "tests/support/test_registry.h"

#include "app/modules/eleves/controllers/eleve_detail_rules.h"
#include "app/modules/eleves/views/eleve_detail_header_card.h"
#include "app/modules/eleves/views/eleve_detail_quick_actions.h"
#include "app/modules/eleves/views/eleve_grade_card.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"

#include <QPushButton>
#include <QTest>

using namespace app;

namespace {

QString detailRulesText(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// Keeps the order of the keys, so the result can be compared with a card's labels position by
// position.
QStringList detailRulesTexts(const QStringList &keys)
{
    QStringList texts;
    for (const QString &key : keys)
        texts << AppTranslations::tr(key);
    return texts;
}

} // namespace

class EleveDetailRulesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // This must come before the data functions run: sessionCodes_data() already translates its
        // expected titles while building its rows.
        QVERIFY(AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations")));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }

    // "read" is what idOf() must give and "sendable" whether the id may be put in a request. They
    // are separate because a negative id can be read but must not be sent.
    void ids_data()
    {
        QTest::addColumn<QVariant>("id");
        QTest::addColumn<qint64>("read");
        QTest::addColumn<bool>("sendable");
        QTest::newRow("number") << QVariant(12) << qint64(12) << true;
        QTest::newRow("text of digits") << QVariant(QStringLiteral("12")) << qint64(12) << true;
        // A number from JSON may arrive as a double, so 12.0 counts as the id 12. The "fraction"
        // row is the counterpart: 12.5 gives 0 and is not cut down to 12.
        QTest::newRow("whole double") << QVariant(12.0) << qint64(12) << true;
        QTest::newRow("negative") << QVariant(-7) << qint64(-7) << false;
        QTest::newRow("negative text") << QVariant(QStringLiteral("-7")) << qint64(-7) << false;
        // Zero stands for "no usable id", so empty text, an absent value and a real 0 all read the
        // same and none may be sent.
        QTest::newRow("empty") << QVariant(QString()) << qint64(0) << false;
        QTest::newRow("absent") << QVariant() << qint64(0) << false;
        QTest::newRow("zero") << QVariant(0) << qint64(0) << false;
        // The text starts with the digit 9, yet it must read as 0: a leading number is not enough,
        // the whole text has to be one.
        QTest::newRow("uuid") << QVariant(QStringLiteral("9b2f0c1e-5d7a-4a7e-9a51-2f7f3f1f0c11")) << qint64(0) << false;
        QTest::newRow("fraction") << QVariant(12.5) << qint64(0) << false;
    }
    void ids()
    {
        QFETCH(QVariant, id);
        QFETCH(qint64, read);
        QFETCH(bool, sendable);
        QCOMPARE(EleveDetailRules::idOf(id), read);
        QCOMPARE(EleveDetailRules::serverIdOf(id).has_value(), sendable);
        // The token goes only with the address of a student the back end
        // knows.
        const QVariantMap eleve{{"id", id}, {"photo", "photos/e.jpg"}};
        // The photo is always present in this map, so the id alone decides. The photo address and
        // the card generation arguments must agree with serverIdOf() on every row; loosening one
        // of them makes its row fail.
        QCOMPARE(EleveDetailHeaderCard::photoAddressOf(eleve).has_value(), sendable);
        QCOMPARE(EleveDetailRules::cardGenerationArguments(eleve).has_value(), sendable);
    }

    // The other half of the rule tested in ids(): here the id is good, and a missing or empty
    // photo must still give no address.
    void photoAddressNeedsAPhoto()
    {
        QVERIFY(!EleveDetailHeaderCard::photoAddressOf({{"id", 12}}));
        QVERIFY(!EleveDetailHeaderCard::photoAddressOf({{"id", 12}, {"photo", ""}}));
        // The id is given as text and the path holds a slash and a space. Both are percent-encoded
        // ("%2F", "%20") so the path stays a single query value, and a new photo path gives a new
        // address for the same student. Only the end is compared, which leaves the base address
        // out of the test.
        const auto address = EleveDetailHeaderCard::photoAddressOf({{"id", "12"}, {"photo", "photos/a b.jpg"}});
        QVERIFY(address);
        QVERIFY(address->endsWith(QStringLiteral("/eleves/12/photo?v=photos%2Fa%20b.jpg")));
        // Unlike the address, the cache key joins the id and the photo path without encoding.
        QCOMPARE(EleveDetailRules::photoCacheKey({{"id", "12"}, {"photo", "photos/x.jpg"}}),
                 QStringLiteral("12_photos/x.jpg"));
    }

    void birthDates_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("date") << "2012-03-05" << "05/03/2012";
        QTest::newRow("iso with Z") << "2012-03-05T00:00:00.000Z" << "05/03/2012";
        // A late UTC time keeps its own day.
        QTest::newRow("late utc") << "2012-03-05T23:30:00Z" << "05/03/2012";
        // 08:00 at +02:00 is 06:00 UTC, the same day either way, so this row tests that an offset
        // is accepted, not which side of midnight it falls on.
        QTest::newRow("offset") << "2012-03-05T08:00:00+02:00" << "05/03/2012";
        // Text that is not in a stored form comes back untouched. This covers a date already
        // written day first and, in the last row, month 13 and day 40: the user sees the raw value
        // and not a blank.
        QTest::newRow("day first unchanged") << "05/03/2012" << "05/03/2012";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("not a date") << "2012-13-40" << "2012-13-40";
    }
    void birthDates()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(EleveDetailRules::formatDate(stored), shown);
    }

    // Titles and tiles follow different rules. A title needs a known code such as "1er_semetre",
    // otherwise the code itself is shown; tiles depend on the kind of session, and anything not
    // recognised falls back to two generic columns.
    void sessionCodes_data()
    {
        QTest::addColumn<QVariant>("session");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("tiles");
        // These lists hold translation keys, not texts: averageTileKeys() is compared with them
        // directly, and the card's labels with their translation.
        const QStringList semester{"eleve_detail_first_semester", "eleve_detail_second_semester"};
        const QStringList trimester{"eleve_detail_first_trimester", "eleve_detail_second_trimester",
                                    "eleve_detail_third_trimester"};
        const QStringList generic{"eleve_detail_avg_column_1", "eleve_detail_avg_column_2"};
        QTest::newRow("1er_semetre") << QVariant("1er_semetre") << detailRulesText("notes_semester_1") << semester;
        QTest::newRow("2eme_semetre") << QVariant("2eme_semetre") << detailRulesText("notes_semester_2") << semester;
        QTest::newRow("1er_trimetre") << QVariant("1er_trimetre") << detailRulesText("notes_trimester_1") << trimester;
        QTest::newRow("3eme_trimetre") << QVariant("3eme_trimetre") << detailRulesText("notes_trimester_3") << trimester;
        QTest::newRow("trimetre") << QVariant("trimetre") << "trimetre" << trimester;
        // The recognised codes are spelled "semetre" and "trimetre". The usual spelling with an
        // "s" is therefore unknown and gets the generic tiles, so correcting the spelling in the
        // rules would break matching with these codes.
        QTest::newRow("trimestre with an s") << QVariant("trimestre") << "trimestre" << generic;
        QTest::newRow("semestre with an s") << QVariant("1er_semestre") << "1er_semestre" << generic;
        // Case is ignored for the tiles but not for the title: "1ER_TRIMETRE" gets the three
        // trimester tiles while its title stays as received.
        QTest::newRow("other case") << QVariant("1ER_TRIMETRE") << "1ER_TRIMETRE" << trimester;
        QTest::newRow("annual") << QVariant("annuel") << "annuel" << generic;
        // With no code to show, whether empty or absent, the title becomes the general word for a
        // session.
        QTest::newRow("empty") << QVariant("") << detailRulesText("eleve_detail_session") << generic;
        QTest::newRow("none") << QVariant() << detailRulesText("eleve_detail_session") << generic;
    }
    void sessionCodes()
    {
        QFETCH(QVariant, session);
        QFETCH(QString, title);
        QFETCH(QStringList, tiles);
        // All three averages are always there, so the number of tiles can only come from the
        // session code. The second is text, to check that "14" is read as a number too.
        QVariantMap map{{"moyenne_1", 12.5}, {"moyenne_2", "14"}, {"moyenne_3", 9}, {"moyenne_generale", 13.456}};
        // The "none" row leaves the key out of the map, which is a different input from the empty
        // text of the row before it.
        if (session.isValid())
            map.insert("session", session);
        const EleveGrades grades = EleveGrades::fromMap(map);
        QCOMPARE(EleveDetailRules::gradeSessionLabel(grades.session), title);
        QCOMPARE(EleveDetailRules::averageTileKeys(grades), tiles);
        // The card draws the same: its title, its tiles and their values.
        EleveGradeCard card(grades, QColor(Qt::blue));
        QCOMPARE(card.title(), title);
        QCOMPARE(card.tileLabels(), detailRulesTexts(tiles));
        // Averages are written with two decimals. A semester or generic card has two tiles and
        // must show 12.50 and 14.00, leaving out the 9.00 although the record holds it.
        const QStringList values{"12.50", "14.00", "9.00"};
        QCOMPARE(card.tileValues(), values.mid(0, tiles.size()));
    }

    void gradeStatus_data()
    {
        QTest::addColumn<QVariant>("passe");
        QTest::addColumn<QVariant>("redouble");
        QTest::addColumn<QString>("badge");
        // Both flags are set here and passing wins. The rows also mix 1 and 0 with true and false,
        // since either form must be understood.
        QTest::newRow("passed as 1 and repeated") << QVariant(1) << QVariant(true) << "eleve_detail_admitted";
        QTest::newRow("repeated") << QVariant(false) << QVariant(1) << "eleve_detail_redoubled";
        // An invalid variant puts the key in the map without a value, which must count as not
        // repeated.
        QTest::newRow("neither") << QVariant(0) << QVariant() << "";
    }
    void gradeStatus()
    {
        QFETCH(QVariant, passe);
        QFETCH(QVariant, redouble);
        QFETCH(QString, badge);
        const EleveGrades grades = EleveGrades::fromMap(
            {{"session", "1er_semetre"}, {"passe_classe_superieure", passe}, {"redouble", redouble}});
        EleveGradeCard card(grades, QColor(Qt::blue));
        // With neither flag the badge text is empty, and the empty key is not sent through the
        // translations.
        QCOMPARE(card.badge(), badge.isEmpty() ? QString() : AppTranslations::tr(badge));
        // An average of zero is a real mark and is written out, not treated as missing.
        QCOMPARE(EleveDetailRules::averageText(0), QStringLiteral("0.00"));
    }

    // The four texts are built from the same map but differ in how they treat gaps: the header
    // name is in capitals and trimmed, while the personal name keeps its case and its joining
    // space.
    void headerTexts_data()
    {
        QTest::addColumn<QVariantMap>("eleve");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("classLabel");
        QTest::addColumn<QString>("personal");
        const QVariantList enrolment{QVariantMap{{"classe", QVariantMap{{"nom", "CM1"}}},
                                                 {"groupe", QVariantMap{{"nom", "A"}}}}};
        QTest::newRow("named and enrolled") << QVariantMap{{"prenom", "Awa"}, {"nom", "Bah"}, {"inscriptions", enrolment}}
                                            << "AWA BAH" << "A" << "CM1 • A" << "Awa Bah";
        // Without a first name the initial comes from the last name. The space before "Bah" is
        // expected: the personal name joins both parts with one space even when one is empty.
        QTest::newRow("no first name") << QVariantMap{{"nom", "Bah"}} << "BAH" << "B" << "" << " Bah";
        // With no name at all the header shows a dash, the initial falls back to "E" and the
        // personal name is just the joining space.
        QTest::newRow("no name") << QVariantMap{} << "—" << "E" << "" << " ";
        // With a class but no group the label is the class alone, without the bullet.
        QTest::newRow("class only")
            << QVariantMap{{"prenom", "Awa"}, {"inscriptions", QVariantList{QVariantMap{{"classe", QVariantMap{{"nom", "CM2"}}}}}}}
            << "AWA" << "A" << "CM2" << "Awa ";
    }
    void headerTexts()
    {
        QFETCH(QVariantMap, eleve);
        QFETCH(QString, name);
        QFETCH(QString, initial);
        QFETCH(QString, classLabel);
        QFETCH(QString, personal);
        QCOMPARE(EleveDetailRules::headerName(eleve), name);
        QCOMPARE(EleveDetailRules::initial(eleve), initial);
        QCOMPARE(EleveDetailRules::classLabel(eleve), classLabel);
        QCOMPARE(EleveDetailRules::personalFullName(eleve), personal);
    }

    void quickActions_data()
    {
        QTest::addColumn<bool>("enrolled");
        QTest::addColumn<bool>("reinscription");
        QTest::addColumn<bool>("cardRoute");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<bool>>("primary");
        // Order and emphasis are both checked: re-enrolment comes first and is the only primary
        // action.
        QTest::newRow("not enrolled, everything there")
            << false << true << true << QStringList{"eleve_detail_reinscrire", "eleve_detail_modifier", "cartes_nfc_generate"}
            << QList<bool>{true, false, false};
        // The enrolment form is available here too, but a student who is already enrolled is not
        // offered it.
        QTest::newRow("enrolled") << true << true << true << QStringList{"eleve_detail_modifier", "cartes_nfc_generate"}
                                  << QList<bool>{true, false};
        // The student is not enrolled, yet without the form re-enrolment must disappear, and
        // without the card page so must card generation. Editing remains and does not become
        // primary.
        QTest::newRow("no enrolment form, no card page") << false << false << false
                                                         << QStringList{"eleve_detail_modifier"} << QList<bool>{false};
    }
    void quickActions()
    {
        QFETCH(bool, enrolled);
        QFETCH(bool, reinscription);
        QFETCH(bool, cardRoute);
        QFETCH(QStringList, labels);
        QFETCH(QList<bool>, primary);
        QVariantMap eleve{{"id", 12}};
        if (enrolled)
            eleve.insert("inscriptions", QVariantList{QVariantMap{{"id", 1}}});
        QStringList gotLabels;
        QList<bool> gotPrimary;
        // Labels and flags are collected in the order returned, so a swapped, missing or extra
        // action fails the comparison.
        for (const auto &item : EleveDetailRules::quickActions(eleve, reinscription, cardRoute)) {
            gotLabels << QString::fromLatin1(item.labelKey);
            gotPrimary << item.primary;
        }
        QCOMPARE(gotLabels, labels);
        QCOMPARE(gotPrimary, primary);
    }

    // 419 and 420 are the two sides of the limit: 420 is the first width laid out as a row.
    void actionBarWidths_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("column");
        QTest::newRow("390") << 390 << true;
        QTest::newRow("419") << 419 << true;
        QTest::newRow("420") << 420 << false;
        QTest::newRow("800") << 800 << false;
    }
    void actionBarWidths()
    {
        QFETCH(int, width);
        QFETCH(bool, column);
        QCOMPARE(EleveDetailRules::quickActionsInColumn(width), column);
        // The map has no enrolment and both options are on, which yields the full set of three
        // buttons expected below.
        EleveDetailQuickActions bar(EleveDetailRules::quickActions({{"id", 12}}, true, true), QColor(Qt::blue));
        bar.resize(width, 200);
        bar.show();
        // Button positions are only meaningful once the shown bar has been laid out, so the event
        // loop runs briefly before they are read.
        QTest::qWait(10);
        QCOMPARE(bar.isColumn(), column);
        const QList<QPushButton *> &buttons = bar.buttons();
        QCOMPARE(buttons.size(), 3);
        const QWidget *first = buttons.at(0);
        const QWidget *second = buttons.at(1);
        // The real geometry is compared as well as isColumn(): stacked buttons go downwards and
        // take the full width of the bar, while buttons in a row share one height position and go
        // from left to right.
        if (column) {
            QVERIFY(second->y() > first->y());
            QCOMPARE(first->width(), width);
        } else {
            QCOMPARE(second->y(), first->y());
            QVERIFY(second->x() > first->x());
        }
    }
};

TAVELO_TEST(EleveDetailRulesTest)
#include "eleve_detail_rules_test.moc"
