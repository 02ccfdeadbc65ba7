/*
 * Tests the spreadsheet writer and reader from two directions. Some tests hand sheets to
 * XlsxWriter::write and pass the bytes to XlsxReader::read, then compare the cells. Others build a
 * minimal workbook from literal XML parts, which handMadeWorkbook assembles and zipOf packs into
 * an archive. Since handMadeWorkbookReads proves the unchanged workbook readable, a case that
 * swaps one part or adds one entry fails because of that change alone.
 */
#include "tests/support/test_registry.h"

#include "app/documents/xlsx_reader.h"
#include "app/documents/xlsx_writer.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <minizip/zip.h>

using app::XlsxCell;
using app::XlsxReader;
using app::XlsxSheet;
using app::XlsxWriter;

// QTest::addColumn and QFETCH carry cells in a QVariant, which needs this declaration at global
// scope.
Q_DECLARE_METATYPE(app::XlsxCell)

namespace {

// A zip holding the given parts, in order, names stored as given.
QByteArray zipOf(const QList<QPair<QString, QByteArray>> &parts)
{
    // minizip writes to a path, so the archive passes through a real file. The directory is
    // declared first and so is deleted last, after the file below has closed.
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("parts.zip")));
    zipFile zip = zipOpen64(path.constData(), APPEND_STATUS_CREATE);
    // Each failure returns an empty array, which the reader would also refuse; callers that expect
    // a refusal cannot tell the two apart.
    if (!zip)
        return {};
    for (const auto &[name, content] : parts) {
        zip_fileinfo info{};
        // The UTF-8 name is a temporary that lives until the whole condition is evaluated, long
        // enough for minizip to copy it into the entry. The chain stops at the first step that
        // fails.
        if (zipOpenNewFileInZip64(zip, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, 0)
                != ZIP_OK
            || zipWriteInFileInZip(zip, content.constData(), unsigned(content.size())) != ZIP_OK
            || zipCloseFileInZip(zip) != ZIP_OK) {
            zipClose(zip, nullptr);
            return {};
        }
    }
    // Closing writes the central directory, the index at the end of a zip. Bytes read before this
    // point would not form a complete archive.
    if (zipClose(zip, nullptr) != ZIP_OK)
        return {};
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The sheet is tied to its part only by r:id; relsXml must declare the same rId1 or the sheet
// leads nowhere.
const QByteArray kWorkbookXml =
    "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheets><sheet name=\"Notes\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";

// The target is relative to the folder xl/, so "worksheets/sheet1.xml" means the part
// xl/worksheets/sheet1.xml.
QByteArray relsXml(const QByteArray &sheetTarget)
{
    return "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
           "Target=\"" + sheetTarget + "\"/>"
           "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
           "Target=\"sharedStrings.xml\"/></Relationships>";
}

// Strings are addressed by position from 0. Index 1 is split into two runs, "Mariam" and "a",
// which must be joined to "Mariama".
const QByteArray kSharedStringsXml =
    "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<si><t>Bah</t></si><si><r><t>Mariam</t></r><r><t>a</t></r></si></sst>";

QByteArray sheetXml(const QByteArray &cells)
{
    return "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<sheetData><row r=\"1\">" + cells + "</row></sheetData></worksheet>";
}

// Covers three ways of storing a value: an index into the shared strings, an inline text and a
// plain number. B1 is left out on purpose, to leave a gap between A1 and C1.
const QByteArray kGoodCells = "<c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"inlineStr\"><is><t>7e A</t></is></c>"
                              "<c r=\"D1\"><v>14.5</v></c>";

// A small workbook written by hand, with the parts replaced as given.
QByteArray handMadeWorkbook(const QMap<QString, QByteArray> &changes, const QList<QPair<QString, QByteArray>> &extra = {})
{
    // The map sorts by name, so parts are stored in that order and not as listed here. These four
    // are all the reader is expected to need; there is no content types part.
    QMap<QString, QByteArray> parts{{QStringLiteral("xl/workbook.xml"), kWorkbookXml},
                                    {QStringLiteral("xl/_rels/workbook.xml.rels"), relsXml("worksheets/sheet1.xml")},
                                    {QStringLiteral("xl/sharedStrings.xml"), kSharedStringsXml},
                                    {QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml(kGoodCells)}};
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        // A null array removes the part, while an empty but non-null one, such as QByteArray(""),
        // would keep it with no content.
        if (it.value().isNull())
            parts.remove(it.key());
        else
            parts[it.key()] = it.value();
    }
    QList<QPair<QString, QByteArray>> list;
    for (auto it = parts.begin(); it != parts.end(); ++it)
        list << qMakePair(it.key(), it.value());
    // Extras come after the sorted parts, and being in a list they may even repeat a name.
    return zipOf(list + extra);
}

} // namespace

// Qt Test runs each private slot as a test of its own; a slot ending in _data fills the table for
// its namesake, which then runs once per row.
class XlsxRoundTripTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What is written comes back with its type: accented and N'Ko text,
    // whole francs far beyond 2^31, dates, decimals, booleans, gaps, column
    // widths, several sheets; a text that looks like a formula stays text.
    void writtenWorkbookReadsBackTyped()
    {
        XlsxSheet eleves;
        eleves.name = QStringLiteral("Élèves");
        eleves.headerRows = 1;
        eleves.columnWidths = {14, 32, 0, 18};
        // Chosen for their edges: a leap day, the last day of a century's 1999, amounts outside 32
        // bits on both sides of zero, an empty cell between filled ones, and the largest whole
        // number the writer accepts.
        eleves.rows = {
            {XlsxCell::text(QStringLiteral("Matricule")), XlsxCell::text(QStringLiteral("Nom")),
             XlsxCell::text(QStringLiteral("Né le")), XlsxCell::text(QStringLiteral("Total payé"))},
            {XlsxCell::text(QStringLiteral("ELV-001")), XlsxCell::text(QStringLiteral("Aïssatou Bah — à l'école")),
             XlsxCell::date(QDate(2012, 2, 29)), XlsxCell::money(12'500'000'000)},
            {XlsxCell::text(QStringLiteral("ELV-002")), XlsxCell::text(QStringLiteral("ߒߞߏ ߞߊ߲ ߘߐ߫")),
             XlsxCell::date(QDate(1999, 12, 31)), XlsxCell::money(-3'000'000'001)},
            {XlsxCell::text(QStringLiteral("=SUM(A1:A2)")), XlsxCell(), XlsxCell::boolean(true),
             XlsxCell::whole(XlsxCell::kMaxExactWhole)},
        };
        XlsxSheet notes;
        notes.name = QStringLiteral("ߞߊ߬ߙߊ߲");
        // 4'294'967'296 is 2^32, which would come back as 0 if any step kept only 32 bits.
        notes.rows = {{XlsxCell::number(14.75), XlsxCell::whole(4'294'967'296), XlsxCell::boolean(false)}};

        QString error;
        const std::optional<QByteArray> bytes = XlsxWriter::write({eleves, notes}, &error);
        QVERIFY2(bytes, qPrintable(error));

        // The dereference holds because QVERIFY2 leaves the slot when the writer returned nothing.
        const XlsxReader::Result read = XlsxReader::read(*bytes);
        QVERIFY2(read.ok(), qPrintable(read.error));
        QCOMPARE(read.sheets.size(), 2);
        const XlsxSheet &a = read.sheets[0];
        QCOMPARE(a.name, QStringLiteral("Élèves"));
        QCOMPARE(read.sheets[1].name, QStringLiteral("ߞߊ߬ߙߊ߲"));
        QCOMPARE(a.rows.size(), 4);
        for (int r = 0; r < eleves.rows.size(); ++r) {
            for (int c = 0; c < eleves.rows[r].size(); ++c) {
                XlsxCell expected = eleves.rows[r][c];
                // Money is whole francs once read.
                if (expected.kind() == XlsxCell::Kind::Money)
                    expected = XlsxCell::whole(expected.wholeValue());
                QVERIFY2(a.cell(r, c) == expected, qPrintable(QStringLiteral("row %1 column %2").arg(r).arg(c)));
            }
        }
        // These checks use plain values and kinds, so they do not depend on how XlsxCell compares
        // itself.
        QCOMPARE(a.cell(1, 3).wholeValue(), 12'500'000'000);
        QCOMPARE(a.cell(2, 1).textValue(), QStringLiteral("ߒߞߏ ߞߊ߲ ߘߐ߫"));
        QCOMPARE(a.cell(3, 0).kind(), XlsxCell::Kind::Text);
        // All four widths must return, even the third, given as 0; the second may differ from 32
        // by less than one.
        QCOMPARE(a.columnWidths.size(), 4);
        QVERIFY(qAbs(a.columnWidths[1] - 32) < 1);
        const XlsxSheet &b = read.sheets[1];
        QCOMPARE(b.cell(0, 0), XlsxCell::number(14.75));
        QCOMPARE(b.cell(0, 1), XlsxCell::whole(4'294'967'296));
        QCOMPARE(b.cell(0, 2), XlsxCell::boolean(false));
    }

    // Values a spreadsheet cannot hold exactly are refused, not rounded.
    void writerRefusesWhatItCannotKeep_data()
    {
        QTest::addColumn<XlsxCell>("cell");
        // With the limit at 2^53, as the row name puts it, one more is 9007199254740993, the first
        // whole number a double cannot hold. The money row goes to -9007199254740994, which a
        // double does hold, so that refusal rests on the range and not on rounding.
        QTest::newRow("whole beyond 2^53") << XlsxCell::whole(XlsxCell::kMaxExactWhole + 1);
        QTest::newRow("money below -2^53") << XlsxCell::money(-XlsxCell::kMaxExactWhole - 2);
        QTest::newRow("date before 1900") << XlsxCell::date(QDate(1899, 1, 1));
        QTest::newRow("infinite number") << XlsxCell::number(std::numeric_limits<double>::infinity());
    }
    void writerRefusesWhatItCannotKeep()
    {
        QFETCH(XlsxCell, cell);
        XlsxSheet sheet;
        // The good cell comes first so that the error has to point at the second column, counted
        // from 1.
        sheet.rows = {{XlsxCell::text(QStringLiteral("ok")), cell}};
        QString error;
        QVERIFY(!XlsxWriter::write({sheet}, &error));
        QVERIFY2(error.contains(QStringLiteral("colonne 2")), qPrintable(error));
        // A workbook without sheets is refused as well.
        QVERIFY(!XlsxWriter::write({}, &error));
    }

    void sheetNamesAreMadeAcceptable()
    {
        // Spreadsheet programs limit sheet names to 31 characters, forbid slashes and brackets,
        // and ignore case when comparing them. Hence "NOTES" already takes "Notes", which becomes
        // "Notes (2)", while a blank name gets a default.
        QCOMPARE(XlsxWriter::sheetName(QStringLiteral("6e A/B [2024]"), {}), QStringLiteral("6e A_B _2024_"));
        QCOMPARE(XlsxWriter::sheetName(QStringLiteral("  "), {}), QStringLiteral("Feuille"));
        QCOMPARE(XlsxWriter::sheetName(QStringLiteral("'Notes'"), {}), QStringLiteral("Notes"));
        QCOMPARE(XlsxWriter::sheetName(QString(40, QLatin1Char('x')), {}).size(), 31);
        QCOMPARE(XlsxWriter::sheetName(QStringLiteral("Notes"), {QStringLiteral("NOTES")}), QStringLiteral("Notes (2)"));
        // Two sheets of one name both get written.
        XlsxSheet one;
        one.name = QStringLiteral("Classe");
        one.rows = {{XlsxCell::text(QStringLiteral("1"))}};
        const auto bytes = XlsxWriter::write({one, one});
        QVERIFY(bytes);
        const auto read = XlsxReader::read(*bytes);
        QVERIFY(read.ok());
        QCOMPARE(read.sheets[1].name, QStringLiteral("Classe (2)"));
    }

    // The hand-made workbook the hostile cases start from reads well.
    void handMadeWorkbookReads()
    {
        // Guards the helper itself: if zipOf failed, the refusal cases would be reading empty
        // input and pass for the wrong reason.
        QVERIFY(!handMadeWorkbook({}).isEmpty());
        const auto read = XlsxReader::read(handMadeWorkbook({}));
        QVERIFY2(read.ok(), qPrintable(read.error));
        QCOMPARE(read.sheets.size(), 1);
        QCOMPARE(read.sheets[0].cell(0, 0), XlsxCell::text(QStringLiteral("Mariama")));
        // The omitted B1 must read as an empty cell, without pulling C1 one column to the left.
        QCOMPARE(read.sheets[0].cell(0, 1), XlsxCell());
        QCOMPARE(read.sheets[0].cell(0, 2), XlsxCell::text(QStringLiteral("7e A")));
        QCOMPARE(read.sheets[0].cell(0, 3), XlsxCell::number(14.5));
    }

    // Broken or hostile files give an error and no sheet, never a crash,
    // a read outside the archive or a huge allocation.
    void hostileArchivesFailCleanly_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = handMadeWorkbook({});
        // Starts with the signature of a zip entry, so looking at the first bytes is not enough to
        // accept it.
        QTest::newRow("not a zip") << QByteArray("PK\x03\x04 not really a zip");
        QTest::newRow("empty") << QByteArray();
        // The record that locates the central directory sits at the very end, so the first half
        // has lost it.
        QTest::newRow("cut in half") << good.left(good.size() / 2);
        QTest::newRow("no workbook") << handMadeWorkbook({{QStringLiteral("xl/workbook.xml"), QByteArray()}});
        QTest::newRow("no relationships") << handMadeWorkbook({{QStringLiteral("xl/_rels/workbook.xml.rels"), QByteArray()}});
        QTest::newRow("sheet part missing") << handMadeWorkbook({{QStringLiteral("xl/worksheets/sheet1.xml"), QByteArray()}});
        // A1 still asks for string 1, which now has no table to come from.
        QTest::newRow("shared strings missing") << handMadeWorkbook({{QStringLiteral("xl/sharedStrings.xml"), QByteArray()}});
        // The workbook's own parts are intact here; the name of one unused entry is enough to
        // refuse the archive.
        QTest::newRow("entry named ../") << handMadeWorkbook({}, {{QStringLiteral("../../evil.xml"), "x"}});
        QTest::newRow("absolute entry name") << handMadeWorkbook({}, {{QStringLiteral("/etc/evil.xml"), "x"}});
        // From xl/ a single ".." reaches the archive's root, so this target goes two levels above
        // it.
        QTest::newRow("target climbs out")
            << handMadeWorkbook({{QStringLiteral("xl/_rels/workbook.xml.rels"), relsXml("../../../etc/passwd")}});
        // The index is 1000 times 2^32. Cut to 32 bits it would be 0, a valid index that returns
        // "Bah".
        QTest::newRow("huge shared string index")
            << handMadeWorkbook({{QStringLiteral("xl/worksheets/sheet1.xml"),
                                  sheetXml("<c r=\"A1\" t=\"s\"><v>4294967296000</v></c>")}});
        QTest::newRow("negative shared string index")
            << handMadeWorkbook({{QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml("<c r=\"A1\" t=\"s\"><v>-1</v></c>")}});
        // XFD is column 16384, the last one, so XFE is 16385. The next case does the same for
        // rows, where the last is 1048576.
        QTest::newRow("column beyond XFD")
            << handMadeWorkbook({{QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml("<c r=\"XFE1\"><v>1</v></c>")}});
        QTest::newRow("row beyond the last")
            << handMadeWorkbook({{QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml("<c r=\"A1048577\"><v>1</v></c>")}});
        QTest::newRow("number that is not one")
            << handMadeWorkbook({{QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml("<c r=\"A1\"><v>douze</v></c>")}});
        // The entity grows to only 40 characters, so a limit on size would hardly catch it. The
        // second string keeps index 1 valid, so a missing string cannot be the cause.
        QTest::newRow("entity declarations")
            << handMadeWorkbook({{QStringLiteral("xl/sharedStrings.xml"),
                                  "<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                                  "<sst><si><t>&b;</t></si><si><t>x</t></si></sst>"}});
        QTest::newRow("malformed xml")
            << handMadeWorkbook({{QStringLiteral("xl/worksheets/sheet1.xml"), "<worksheet><sheetData><row>"}});
        // Millions of rows of one far cell each would allocate gigabytes.
        QByteArray far;
        // Stored as a full grid, these 400 cells in the last column would take 400 x 16384 =
        // 6,553,600 places.
        for (int r = 1; r <= 400; ++r)
            far += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"XFD" + QByteArray::number(r) + "\"><v>1</v></c></row>";
        QTest::newRow("cells far apart")
            << handMadeWorkbook({{QStringLiteral("xl/worksheets/sheet1.xml"),
                                  "<worksheet><sheetData>" + far + "</sheetData></worksheet>"}});
    }
    void hostileArchivesFailCleanly()
    {
        QFETCH(QByteArray, bytes);
        const XlsxReader::Result read = XlsxReader::read(bytes);
        QVERIFY(!read.ok());
        // No partial result: sheets read before the fault was met must not be returned.
        QVERIFY(read.sheets.isEmpty());
        QVERIFY(!read.error.trimmed().isEmpty());
    }
};

TAVELO_TEST(XlsxRoundTripTest)
#include "xlsx_round_trip_test.moc"
