/*
 * Checks how an EnteteRecuStyle is read from JSON, written back and turned into lines to show.
 * Most tests feed a JSON snippet through read(), which goes by way of fromVariant, then compare
 * the resulting fields, so they fix the rules for aliases, defaults, limits and odd input. The
 * later ones call the value operations directly: effectiveLines, withAllZones, copyWith, the
 * colour helpers and guineeSchoolPreset. Qt Test runs each slot ending in _data before the slot of
 * the same name, once to fill the table and then the test once per row. The tests share no state,
 * so their order does not matter.
 */
#include "tests/support/test_registry.h"

#include "app/data/models/entete_recu_style.h"
#include "app/data/models/entete_recu_values.h"
#include "tests/data/finance/finance_test_support.h"

#include <QTest>

using app::EnteteRecuFreeLine;
using app::EnteteRecuImageSlot;
using app::EnteteRecuLineStyle;
using app::EnteteRecuStyle;
using financetest::obj;
using financetest::val;

namespace {
// Goes through fromVariant rather than fromJson so that input which is not an object at all can be
// passed too.
EnteteRecuStyle read(const QByteArray &json)
{
    return EnteteRecuStyle::fromVariant(val(json));
}
// Keeps the order of the lines, so comparing the result checks which lines are present and how
// they are sorted in a single step.
QStringList ids(const QList<EnteteRecuFreeLine> &lines)
{
    QStringList out;
    for (const auto &l : lines)
        out << l.id;
    return out;
}
} // namespace

class FinanceEnteteRecuStyleTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void notAnObjectGivesTheDefault()
    {
        // The third input is a JSON string whose content looks like an object. It must not be
        // parsed a second time: if it were, mode would become "image" and the style would differ
        // from the default.
        for (const QByteArray &json : {QByteArray(), QByteArray("null"), QByteArray("\"{\\\"mode\\\": \\\"image\\\"}\"")}) {
            const EnteteRecuStyle s = read(json);
            QCOMPARE(s, EnteteRecuStyle{});
            QVERIFY(!s.appliesToDocument());
        }
        // These values are spelled out because comparing with EnteteRecuStyle{} above would still
        // pass if a default changed.
        const EnteteRecuStyle d;
        QCOMPARE(d.leftImage, (EnteteRecuImageSlot{QStringLiteral("logo"), 64}));
        QCOMPARE(d.ecole.fontSize, 12.0);
        QVERIFY(d.ecole.uppercase);
        QCOMPARE(d.devise.color, QStringLiteral("#616161"));
    }

    // A flag that is present decides the result. Without one, the style is applicable when mode is
    // "image" or when there is at least one line.
    void applicability_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("applicable");
        QTest::addColumn<QString>("mode");
        QTest::newRow("image mode") << QByteArray(R"({"mode": "image"})") << true << "image";
        QTest::newRow("image, said no") << QByteArray(R"({"mode": "image", "is_applicable": "no"})") << false << "image";
        // A flag that is present but null counts as no, so image mode does not make this style
        // applicable. It is not treated like a missing key.
        QTest::newRow("image, null flag") << QByteArray(R"({"mode": "image", "is_applicable": null})") << false << "image";
        // A null under the snake-case key does not hide the camel-case key: isApplicable is still
        // consulted and gives true.
        QTest::newRow("camel-case flag") << QByteArray(R"({"is_applicable": null, "isApplicable": true})") << true
                                         << "builder";
        QTest::newRow("has lines") << QByteArray(R"({"lines": [{"text": "A"}]})") << true << "builder";
        QTest::newRow("empty lines") << QByteArray(R"({"lines": []})") << false << "builder";
        // Mode names are matched with their case. "IMAGE" becomes "builder", and therefore no
        // longer makes the style applicable either.
        QTest::newRow("unknown mode") << QByteArray(R"({"mode": "IMAGE"})") << false << "builder";
    }
    void applicability()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, applicable);
        QFETCH(QString, mode);
        const EnteteRecuStyle s = read(json);
        QCOMPARE(s.isApplicable, applicable);
        QCOMPARE(s.mode, mode);
    }

    // The version falls back to 2 when there are lines and to 1 otherwise, while a given number is
    // truncated, so 3.9 gives 3. Document types are trimmed and lower-cased before they are
    // matched.
    void versionAndDocumentType_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("version");
        QTest::addColumn<QString>("documentType");
        QTest::addColumn<bool>("applies");
        QTest::newRow("lines make version 2") << QByteArray(R"({"lines": [{"text": "A"}]})") << qint64(2) << "recu"
                                              << true;
        QTest::newRow("older form") << QByteArray(R"({"titre": {}})") << qint64(1) << "recu" << false;
        QTest::newRow("real version") << QByteArray(R"({"version": 3.9})") << qint64(3) << "recu" << false;
        // The flag is true here, yet appliesToDocument() is false, because the type must also be
        // "recu". The two conditions are separate, which is why isApplicable alone is not enough
        // for a caller.
        QTest::newRow("card") << QByteArray(R"({"document_type": " CARTE ", "is_applicable": true})") << qint64(1)
                              << "carte" << false;
        QTest::newRow("alias key") << QByteArray(R"({"type_document": "autre"})") << qint64(1) << "autre" << false;
        // An unknown type falls back to "recu" instead of being kept, and the number 1 counts as a
        // true flag, so this style does apply.
        QTest::newRow("unknown type") << QByteArray(R"({"document_type": "facture", "is_applicable": 1})")
                                      << qint64(1) << "recu" << true;
    }
    void versionAndDocumentType()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, version);
        QFETCH(QString, documentType);
        QFETCH(bool, applies);
        const EnteteRecuStyle s = read(json);
        QCOMPARE(s.version, version);
        QCOMPARE(s.documentType, documentType);
        QCOMPARE(s.appliesToDocument(), applies);
    }

    void olderLogoPositionFillsTheSlots()
    {
        // The older size ends up in two places with different results: logoSize is limited to 120,
        // while the slot receives the 200 as sent. The side without the logo gets source "none"
        // and the default size 64.
        const EnteteRecuStyle right = read(R"({"logo_position": "right", "logo_size": 200})");
        QCOMPARE(right.logoSize, 120.0);
        QCOMPARE(right.rightImage, (EnteteRecuImageSlot{QStringLiteral("logo"), 200}));
        QCOMPARE(right.leftImage, (EnteteRecuImageSlot{QStringLiteral("none"), 64}));

        // An unknown position falls back to "left", so the logo stays visible. This input also
        // shows that the size is accepted under its camel-case key.
        const EnteteRecuStyle odd = read(R"({"logo_position": "middle", "logoSize": 30})");
        QCOMPARE(odd.logoPosition, QStringLiteral("left"));
        QCOMPARE(odd.leftImage, (EnteteRecuImageSlot{QStringLiteral("logo"), 30}));

        // "hidden" is a known position of its own: it empties both slots instead of falling back
        // to the left one.
        const EnteteRecuStyle hidden = read(R"({"logo_position": "hidden"})");
        QCOMPARE(hidden.leftImage.source, QStringLiteral("none"));
        QCOMPARE(hidden.rightImage.source, QStringLiteral("none"));

        // Explicit slots win over the older form.
        const EnteteRecuStyle explicitSlots = read(R"({"logo_position": "right", "left_image": {"source": "x", "size": "300"}})");
        // The unknown source "x" becomes "none", and the text "300" is read as a number and then
        // cut to the slot limit of 140.
        QCOMPARE(explicitSlots.leftImage, (EnteteRecuImageSlot{QStringLiteral("none"), 140}));
        // Only the left slot was given, yet the older "right" position is ignored here as well.
        // One explicit slot is enough to switch off the older form for both sides.
        QCOMPARE(explicitSlots.rightImage, (EnteteRecuImageSlot{QStringLiteral("none"), 64}));
    }

    // A colour is stored upper-case with a leading hash, and one that does not have six digits
    // gives way to the default. Widths separate unreadable input, which takes the default 1.5,
    // from readable input that is too small, which is raised to the minimum.
    void borders_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("color");
        QTest::addColumn<double>("width");
        QTest::newRow("lower-case without hash") << QByteArray(R"({"border_color": "a1b2c3"})") << "#A1B2C3" << 1.5;
        QTest::newRow("five digits") << QByteArray("{\"border_color\": \"#12345\"}") << "#2E7D32" << 1.5;
        // Zero is a readable number, so it is raised to 0.5 and not replaced by the default 1.5.
        QTest::newRow("zero width") << QByteArray(R"({"border_width": 0})") << "#2E7D32" << 0.5;
        QTest::newRow("text width") << QByteArray(R"({"border_width": "3"})") << "#2E7D32" << 3.0;
        QTest::newRow("unreadable width") << QByteArray(R"({"border_width": "épais"})") << "#2E7D32" << 1.5;
    }
    void borders()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, color);
        QFETCH(double, width);
        const EnteteRecuStyle s = read(json);
        QCOMPARE(s.borderColor, color);
        QCOMPARE(s.borderWidth, width);
    }

    // Each row sets one key of a line and leaves the rest to the defaults, so the other expected
    // values in the row are 8.0, "center" and false.
    void freeLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("column");
        QTest::addColumn<double>("fontSize");
        QTest::addColumn<bool>("bold");
        QTest::newRow("zone alias") << QByteArray(R"({"zone": "RIGHT "})") << "right" << 8.0 << false;
        QTest::newRow("unknown column") << QByteArray(R"({"column": "top"})") << "center" << 8.0 << false;
        // A size above the limit is cut to 36 rather than replaced by the default 8.
        QTest::newRow("font clamped") << QByteArray(R"({"font_size": 50})") << "center" << 36.0 << false;
        QTest::newRow("Yes") << QByteArray(R"({"bold": "Yes"})") << "center" << 8.0 << true;
        // Text flags ignore case but not surrounding spaces, so " yes" is false. Column names are
        // handled differently: "RIGHT " with its trailing space is accepted above.
        QTest::newRow("untrimmed yes") << QByteArray(R"({"bold": " yes"})") << "center" << 8.0 << false;
        QTest::newRow("number two") << QByteArray(R"({"bold": 2})") << "center" << 8.0 << true;
    }
    void freeLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, column);
        QFETCH(double, fontSize);
        QFETCH(bool, bold);
        // Rows without a valid column expect "center", the column passed here as the fallback.
        const EnteteRecuFreeLine l = EnteteRecuFreeLine::fromMap(obj(line), QStringLiteral("center"), QStringLiteral("x"));
        QCOMPARE(l.column, column);
        QCOMPARE(l.style.fontSize, fontSize);
        QCOMPARE(l.style.bold, bold);
    }

    void lineArraysAndFallbackIds()
    {
        const EnteteRecuStyle s = read(R"({"left_meta": [{"text": "a"}, 7, {"text": "c", "column": "center"}],
                                           "lines": [{"text": "d", "column": "full"}, {"id": "e", "column": "left"}]})");
        // Fallback ids are made of the array name and the position in the original array. The 7 is
        // dropped but still uses up position 1, so the third entry is "left_meta_2". Line "e" came
        // from the "lines" array and moves here because its column is "left".
        QCOMPARE(ids(s.leftMeta), (QStringList{QStringLiteral("left_meta_0"), QStringLiteral("left_meta_2"),
                                               QStringLiteral("e")}));
        QCOMPARE(ids(s.lines), QStringList{QStringLiteral("lines_0")});
        // Being in left_meta outweighs the entry's own column: "c" asks for "center" and still
        // ends up "left".
        for (const auto &l : s.leftMeta)
            QCOMPARE(l.column, QStringLiteral("left"));
        QCOMPARE(s.zonesIn(QStringLiteral("full")).size(), 1);

        // "zones" wins over the two other arrays.
        const EnteteRecuStyle z = read(R"({"zones": [{"id": "z", "column": "right"}], "lines": [{"id": "l"}]})");
        // The "lines" entry "l" must be gone altogether, not appended after "z".
        QCOMPARE(ids(z.allZones()), QStringList{QStringLiteral("z")});
    }

    // Mixes the older arrays with values that need tidying, so the round trip also shows that the
    // written form is already normalised and does not change when it is read again.
    void writtenStyleReadsBackTheSame()
    {
        const EnteteRecuStyle s = read(R"({"version": 1, "mode": "builder", "is_applicable": true,
            "border_enabled": "true", "footer_text": "Merci",
            "left_meta": [{"id": "m", "text": "MENA", "italic": 1}],
            "lines": [{"id": "t", "text": "École", "column": "center", "uppercase": true,
                       "spans": [{"text": "É", "color": "c62828", "bold": true}, 3]},
                      {"id": "f", "text": "Pied", "column": "full", "align": "RIGHT"}]})");
        const QJsonObject json = s.toJson();
        // The input says version 1, but writing always uses the current layout, where left_meta
        // and lines are merged into a single "zones" array: one entry plus two gives three.
        QCOMPARE(json.value(QStringLiteral("version")).toInteger(), 2);
        QCOMPARE(json.value(QStringLiteral("zones")).toArray().size(), 3);
        const EnteteRecuStyle back = EnteteRecuStyle::fromJson(json);
        QCOMPARE(back.allZones(), s.allZones());
        // The written form has no separate left_meta, so this list has to be rebuilt from the
        // column of each zone.
        QCOMPARE(back.leftMeta, s.leftMeta);
        // The stray 3 in the spans array was dropped on the first read, which leaves one span.
        QCOMPARE(back.lines.at(0).spans.size(), 1);
        QCOMPARE(back.lines.at(0).spans.at(0).color, QStringLiteral("#C62828"));
        QCOMPARE(back.lines.at(1).style.align, QStringLiteral("right"));
        QCOMPARE(back.footerText, s.footerText);
        QVERIFY(back.borderEnabled);
        QCOMPARE(back.version, 2);
    }

    void effectiveLinesFromTheOlderTexts()
    {
        const EnteteRecuStyle d;
        // The title and school lines are kept even when their text is blank, while the other three
        // are left out when absent or empty. The third and fourth arguments are both empty
        // strings, yet only the fourth produces a line.
        const auto blank = d.effectiveLines(QStringLiteral("  "), std::nullopt, QString(), QString(), std::nullopt);
        QCOMPARE(ids(blank), (QStringList{QStringLiteral("titre"), QStringLiteral("ecole")}));
        QVERIFY(blank.at(0).text.isEmpty());

        const auto all = d.effectiveLines(QStringLiteral(" T "), QStringLiteral("S"), QStringLiteral("L"),
                                          QStringLiteral("E"), QStringLiteral("D"));
        QCOMPARE(ids(all), (QStringList{QStringLiteral("titre"), QStringLiteral("sous_titre"), QStringLiteral("ligne3"),
                                        QStringLiteral("ecole"), QStringLiteral("devise")}));
        // Texts are trimmed, so " T " becomes "T".
        QCOMPARE(all.at(0).text, QStringLiteral("T"));
        // A line built from an older text takes its style from the field of the same name in the
        // EnteteRecuStyle.
        QCOMPARE(all.at(3).style, d.ecole);

        // As soon as a style has lines of its own, the older texts are ignored, even the non-blank
        // title passed here.
        const EnteteRecuStyle withLines = read(R"({"lines": [{"id": "x"}]})");
        QCOMPARE(ids(withLines.effectiveLines(QStringLiteral("T"), {}, {}, {}, {})), QStringList{QStringLiteral("x")});
    }

    void zonesAreSplitByColumn()
    {
        EnteteRecuFreeLine left;
        left.id = QStringLiteral("a");
        left.column = QStringLiteral("left");
        EnteteRecuFreeLine right;
        right.id = QStringLiteral("b");
        right.column = QStringLiteral("right");
        // The zones are passed with the right one first. Splitting sends "left" to leftMeta and
        // the other to lines, and allZones() lists leftMeta first, so the result is a, b and not
        // the order given.
        const EnteteRecuStyle s = EnteteRecuStyle{}.withAllZones({right, left});
        QCOMPARE(ids(s.leftMeta), QStringList{QStringLiteral("a")});
        QCOMPARE(ids(s.lines), QStringList{QStringLiteral("b")});
        QCOMPARE(ids(s.allZones()), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    }

    void colours()
    {
        // The expected values carry FF as alpha: six-digit text is read as a fully opaque colour.
        // The hash is optional and outer spaces are ignored.
        QCOMPARE(app::parseEnteteHexColor(QStringLiteral("#0d47a1")), std::optional<QColor>(QColor::fromRgba(0xFF0D47A1)));
        QCOMPARE(app::parseEnteteHexColor(QStringLiteral(" 2E7D32 ")), std::optional<QColor>(QColor::fromRgba(0xFF2E7D32)));
        // The three-digit short form is refused, although QColor itself would accept "#FFF".
        QVERIFY(!app::parseEnteteHexColor(QStringLiteral("#FFF")));
        QVERIFY(!app::parseEnteteHexColor(QStringLiteral("#GGGGGG")));
        EnteteRecuLineStyle style;
        style.color = QStringLiteral("bleu");
        // A line with an unreadable colour is shown in 0D47A1, whereas a span without one is shown
        // in black, so the two types do not share a fallback.
        QCOMPARE(style.displayColor(), QColor::fromRgba(0xFF0D47A1));
        QCOMPARE(app::EnteteRecuSpan{}.displayColor(), QColor::fromRgba(0xFF000000));
        // The fallback is handed back untouched: it is neither checked as a colour nor put in
        // upper case.
        QCOMPARE(app::normalizeEnteteHex(QStringLiteral("bleu"), QStringLiteral("as given")), QStringLiteral("as given"));
    }

    void guineePreset()
    {
        // Blank arguments, including one made of spaces, give fixed texts in the lines. The footer
        // stays empty instead, because there is no contact to list.
        const EnteteRecuStyle blank = EnteteRecuStyle::guineeSchoolPreset({}, QStringLiteral("  "), {}, {}, {});
        QVERIFY(blank.footerText.isEmpty());
        QCOMPARE(blank.leftMeta.at(1).text, QStringLiteral("IRE: CONAKRY"));
        QCOMPARE(blank.leftMeta.at(2).text, QStringLiteral("DCE: —"));
        QCOMPARE(blank.lines.at(2).text, QStringLiteral("NOM DE L'ÉCOLE"));
        QVERIFY(blank.appliesToDocument());
        QVERIFY(blank.lines.at(1).hasSpans());

        const EnteteRecuStyle p = EnteteRecuStyle::guineeSchoolPreset(
            QStringLiteral(" Matoto "), QStringLiteral("lycée donka"), QStringLiteral("a@b.gn"), QStringLiteral("Conakry"),
            QStringLiteral(" 620 00 00 00 "));
        QCOMPARE(p.lines.at(2).text, QStringLiteral("LYCÉE DONKA"));
        QCOMPARE(p.leftMeta.at(2).text, QStringLiteral("DCE: Matoto"));
        // The footer prints the phone, passed last, before the e-mail, passed third, and trims the
        // phone.
        QCOMPARE(p.footerText, QStringLiteral("CONTACTS : 620 00 00 00  E-mail : a@b.gn"));
        // The three meta lines sit in the left column, so allZones() lists them ahead of the four
        // main lines. The indexes used with leftMeta and lines above rely on this order.
        QCOMPARE(ids(p.allZones()), (QStringList{QStringLiteral("meta_1"), QStringLiteral("meta_2"), QStringLiteral("meta_3"),
                                                 QStringLiteral("l1"), QStringLiteral("l2"), QStringLiteral("l3"),
                                                 QStringLiteral("l4")}));
    }

    void copyOperations()
    {
        // Fields left unset in Changes keep their old value. Those that are set pass through the
        // same tidying as JSON input, so "AUTRE " becomes "autre".
        EnteteRecuStyle::Changes c;
        c.documentType = QStringLiteral("AUTRE ");
        QCOMPARE(EnteteRecuStyle{}.copyWith(c).documentType, QStringLiteral("autre"));

        EnteteRecuFreeLine line;
        line.id = QStringLiteral("keep");
        line.column = QStringLiteral("right");
        EnteteRecuFreeLine::Changes lc;
        lc.column = QStringLiteral("top");
        // An unknown column keeps the line's current one, "right". This differs from fromMap,
        // which uses the fallback column it was given.
        QCOMPARE(line.copyWith(lc).column, QStringLiteral("right"));
        lc.column = QStringLiteral(" FULL");
        QCOMPARE(line.copyWith(lc).column, QStringLiteral("full"));
        QCOMPARE(line.copyWith(lc).id, QStringLiteral("keep"));

        EnteteRecuLineStyle upper;
        upper.uppercase = true;
        // The accented first letter has to change as well, which a plain ASCII conversion would
        // miss.
        QCOMPARE(upper.applyCase(QStringLiteral("école")), QStringLiteral("ÉCOLE"));
    }
};

// Q_OBJECT sits in a .cpp file here, so the moc output has to be included at the end, after the
// class is complete.
TAVELO_TEST(FinanceEnteteRecuStyleTest)
#include "finance_entete_recu_style_test.moc"
