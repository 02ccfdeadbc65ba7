/*
 * Exercises RecordFields on a small record made for the purpose. One static table ties each member
 * to a JSON key, with options for older keys, another column name, or a place in the row only. The
 * slots read JSON through it, then write the same record as a row and as a map and read both back,
 * which shows where the two shapes differ.
 */
#include "tests/support/test_registry.h"

#include "app/data/record_fields.h"

#include <QJsonObject>
#include <QTest>

using namespace app;

namespace {

// Mixes optional and plain members, so that an absent value shows as nothing in some and as a
// default in others. The false and 0 set here are what the JSON rows without is_active or moyenne
// expect.
struct Sample {
    std::optional<qint64> id;
    QString nom;
    std::optional<QString> code;
    bool actif = false;
    double moyenne = 0;
    std::optional<PreciseDateTime> dateFin;
    QString note;
};

// The table is built once and only read afterwards, so all slots share it. Each entry binds a key
// to a member pointer, which lets one list serve reading and writing alike.
const RecordFields<Sample> &sampleFields()
{
    static const RecordFields<Sample> fields =
        RecordFields<Sample>()
            .field("id", &Sample::id)
            .field("nom", &Sample::nom, {.aliases = {"libelle", "name"}})
            .field("code", &Sample::code, {.column = "code_local"})
            .field("is_active", &Sample::actif, {.column = "actif"})
            .field("moyenne", &Sample::moyenne)
            .field("date_fin", &Sample::dateFin)
            .field("note_locale", &Sample::note, {.rowOnly = true});
    return fields;
}

} // namespace

class RecordFieldsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The lenient reading of the back end's shapes, the older keys included.
    void readsJsonLeniently_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("nom");
        QTest::addColumn<bool>("actif");
        QTest::addColumn<double>("moyenne");
        QTest::newRow("native kinds") << QJsonObject{{"id", 12}, {"nom", "CM1"}, {"is_active", true}, {"moyenne", 12.5}}
                                      << qint64(12) << "CM1" << true << 12.5;
        QTest::newRow("texts") << QJsonObject{{"id", "12"}, {"nom", "CM1"}, {"is_active", "1"}, {"moyenne", "12.5"}}
                               << qint64(12) << "CM1" << true << 12.5;
        // With both older keys present, the order of the alias list decides: "libelle" comes
        // before "name".
        QTest::newRow("first alias") << QJsonObject{{"id", 3}, {"libelle", "Ancien"}, {"name", "Autre"}} << qint64(3)
                                     << "Ancien" << false << 0.0;
        // A null under the main key counts as no value, so the search goes on; any later alias can
        // still supply the name.
        QTest::newRow("null key falls to alias") << QJsonObject{{"id", 3}, {"nom", QJsonValue::Null}, {"name", "Autre"}}
                                                 << qint64(3) << "Autre" << false << 0.0;
        QTest::newRow("key wins over alias") << QJsonObject{{"id", 3}, {"nom", "Neuf"}, {"libelle", "Ancien"}}
                                             << qint64(3) << "Neuf" << false << 0.0;
    }
    void readsJsonLeniently()
    {
        QFETCH(QJsonObject, json);
        const Sample s = sampleFields().fromJson(json);
        // An id that could not be read would show as -1, a value no row expects.
        QTEST(s.id.value_or(-1), "id");
        QTEST(s.nom, "nom");
        QTEST(s.actif, "actif");
        QTEST(s.moyenne, "moyenne");
    }

    // The row holds columns (renamed ones, flags as 0/1, row-only fields);
    // the JSON map holds keys; both come back whole.
    void rowAndMapRoundTrip()
    {
        Sample s;
        s.id = 9;
        s.nom = QStringLiteral("Élève");
        s.code = QStringLiteral("X-1");
        s.actif = true;
        s.moyenne = 14.25;
        s.dateFin = PreciseDateTime::parseIso(QStringLiteral("2025-06-30T00:00:00.000"));
        s.note = QStringLiteral("gardée ici");

        const QVariantMap row = sampleFields().toRow(s);
        QCOMPARE(row.value("code_local").toString(), QStringLiteral("X-1"));
        // The column holds the flag as the number 1, while the map below keeps a true boolean.
        QCOMPARE(row.value("actif"), QVariant(1));
        QVERIFY(!row.contains("is_active"));
        QCOMPARE(row.value("note_locale").toString(), QStringLiteral("gardée ici"));
        const Sample fromRow = sampleFields().fromRow(row);
        QCOMPARE(fromRow.code, s.code);
        QCOMPARE(fromRow.actif, true);
        QCOMPARE(fromRow.note, s.note);
        // Comparing the text forms also catches a zone marker gained on the way: the date was
        // given without one.
        QCOMPARE(fromRow.dateFin->toIso(), s.dateFin->toIso());

        const QVariantMap map = sampleFields().toMap(s);
        QVERIFY(!map.contains("note_locale"));
        QCOMPARE(map.value("is_active"), QVariant(true));
        QCOMPARE(map.value("code").toString(), QStringLiteral("X-1"));
        const Sample back = sampleFields().fromMap(map);
        QCOMPARE(back.nom, s.nom);
        QCOMPARE(back.moyenne, s.moyenne);
        // The map carries no note_locale, so a record rebuilt from it loses the note; only the row
        // brings it back.
        QVERIFY(back.note.isEmpty());

        Sample empty;
        // Absent optionals are not replaced by a made-up date or an empty text in either shape.
        QVERIFY(sampleFields().toMap(empty).value("date_fin").isNull());
        QVERIFY(sampleFields().toRow(empty).value("code_local").isNull());
    }
};

TAVELO_TEST(RecordFieldsTest)
#include "record_fields_test.moc"
