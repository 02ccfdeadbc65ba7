/*
 * Exercises shared widgets, the Excel export, file saving and image fetching apart from the pages
 * that use them. Input goes in through direct calls, and time and network are replaced by a
 * hand-driven clock and by local back ends, so results do not depend on real delays or remote
 * servers. The save folder and the image cache's base address are process-wide: a test sets them
 * before the calls that need them and clears them afterwards. The fixture has no init() or
 * cleanup() to do it instead.
 */
#include "tests/support/fake_backend.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_registry.h"

#include "app/widgets/animation_clock.h"
#include "app/widgets/counting_number_animation.h"
#include "app/documents/export_service.h"
#include "app/documents/file_saver.h"
#include "app/widgets/network_image_cache.h"
#include "app/widgets/otp_input_field.h"
#include "app/widgets/person_photos.h"
#include "app/widgets/searchable_dropdown.h"
#include "app/widgets/text_controller.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

using namespace app;

namespace {
// Encodes a real picture, because the fetch must be able to decode the answer for a row to count
// as loaded.
QByteArray pngBytes()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer must be open for writing before the image is saved, and the format is named since
    // there is no file name to take it from.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A plain type known only to these tests: the export reads its columns through functions, so a row
// needs no base class or registration.
struct Row {
    QString nom;
    int age;
};
} // namespace

class SharedWidgetsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Follows one field through typing, deletion and a text set from outside. Completion is
    // reported once, when the sixth digit is typed.
    void otpTyping()
    {
        TextController controller;
        QStringList completed;
        OtpInputField field(&controller, [&](const QString &c) { completed << c; });
        field.resize(400, 60);
        // Box 0 gets "1" and box 5 gets "6", as typing would do one box at a time.
        for (int i = 0; i < 6; ++i)
            field.boxTextChanged(i, QString::number(i + 1));
        QCOMPARE(controller.text(), QStringLiteral("123456"));
        QCOMPARE(completed, QStringList{"123456"});
        // Boxes count from 0, so box 3 holds the "4". The controller's text closes up over the
        // empty box and gives five digits.
        field.boxTextChanged(3, QString());
        QCOMPARE(controller.text(), QStringLiteral("12356"));
        QCOMPARE(completed.size(), 1);
        // The caller sets four digits: shown from box 1, no completion.
        controller.setText(QStringLiteral("9876"));
        // The list keeps its six entries, with empty strings for the boxes not filled.
        QCOMPARE(field.values(), (QStringList{"9", "8", "7", "6", "", ""}));
        QCOMPARE(completed.size(), 1);
        // Both widths leave the same 40 between the boxes: 400 less six times 60, and 280 less six
        // times 40.
        QCOMPARE(OtpInputField::boxWidth(400), 60.0);
        QCOMPARE(OtpInputField::boxWidth(280), 40.0);
    }

    void otpPaste_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("completions");
        // The space is dropped, and six digits replace the whole code from the first box even
        // though the paste landed in box 2.
        QTest::newRow("whole code anywhere") << "" << 2 << "482 913" << "482913" << 1;
        // The digits go in from box 1 onward: "5" then "123" makes four, too few to complete.
        QTest::newRow("three digits after one") << "5" << 1 << "123" << "5123" << 0;
        QTest::newRow("no digit") << "5" << 1 << "ab-" << "5" << 0;
        // Box 5 is the last one: it takes the "6", the "7" has nowhere to go, and the code is
        // complete.
        QTest::newRow("second digit in last box") << "12345" << 5 << "67" << "123456" << 1;
    }
    void otpPaste()
    {
        QFETCH(QString, before);
        QFETCH(int, box);
        QFETCH(QString, pasted);
        QFETCH(QString, code);
        QFETCH(int, completions);
        TextController controller;
        int done = 0;
        OtpInputField field(&controller, [&](const QString &) { ++done; });
        // The starting code is set through the controller, which reports no completion, so "done"
        // counts the paste alone.
        controller.setText(before);
        // A paste takes the same path as typing: several characters arrive in one box.
        field.boxTextChanged(box, pasted);
        QCOMPARE(controller.text(), code);
        QCOMPARE(done, completions);
    }

    void dropdownFilter_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("labels");
        // The text may stand anywhere in the label, as the match in "6ème CMA" shows.
        QTest::newRow("trimmed, any case") << "  CM " << QStringList{"CM1 A", "CM2 - B", "6ème CMA"};
        QTest::newRow("empty gives all") << "" << QStringList{"CM1 A", "CM2 - B", "6ème CMA", "Élève"};
        QTest::newRow("no accent folding") << "eleve" << QStringList{};
        // The query is one piece: "CM2 - B" has a dash between "m2" and "b", so it does not match.
        QTest::newRow("no word split") << "m2 b" << QStringList{};
    }
    void dropdownFilter()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, labels);
        const QList<SearchableDropdown::Item> items{{"CM1 A", 1}, {"CM2 - B", 2}, {QString::fromUtf8("6ème CMA"), 3},
                                                    {QString::fromUtf8("Élève"), 4}};
        QStringList got;
        for (const auto &i : SearchableDropdown::filter(items, query))
            got << i.label;
        QCOMPARE(got, labels);
        // The top, 44, is the anchor's 10 + 30 plus a gap of 4. The height is 320 in a window 900
        // high, but 210, half the window, when only 420 is available.
        QCOMPARE(SearchableDropdown::panelGeometry(QRect(950, 10, 40, 30), QSize(1000, 900)), QRect(800, 44, 40, 320));
        QCOMPARE(SearchableDropdown::panelGeometry(QRect(0, 0, 40, 30), QSize(1000, 420)).height(), 210);
        // An invalid QVariant stands for no choice, so the hint is shown; the value 3 further down
        // finds its label in the list.
        SearchableDropdown unset("Élève", QVariant(), items, {}, "Choisir", "", SearchableDropdownStyle::dropdown);
        QVERIFY(unset.showsHint());
        SearchableDropdown set("Élève", 3, items, {}, "Choisir", "", SearchableDropdownStyle::dropdown);
        QCOMPARE(set.displayText(), QString::fromUtf8("6ème CMA"));
    }

    void countingSteps()
    {
        // Time moves only through advance(). The clock is declared before the number and so
        // outlives the animation using it.
        AnimationClock clock(AnimationClock::Mode::Manual);
        CountingNumberAnimation number(250, 1100, 200, nullptr, &clock);
        number.show();
        // At 150 the count has not begun, as the 200 given to the constructor has not passed; at
        // 150 + 600 = 750 it is on its way between 0 and 250.
        clock.advance(150);
        QCOMPARE(number.shown(), 0);
        clock.advance(600);
        QVERIFY(number.shown() > 0 && number.shown() < 250);
        const qint64 mid = number.shown();
        // A new target in mid-run carries on from the number on show; starting again from 0 would
        // make it jump back.
        number.setValue(300);
        clock.advance(16);
        QVERIFY(number.shown() >= mid);
        clock.advance(1200);
        QCOMPARE(number.text(), QStringLiteral("300"));
        // The count also goes down, and past zero.
        number.setValue(-3);
        clock.advance(1200);
        QCOMPARE(number.shown(), qint64(-3));
    }

    void exportAndSave()
    {
        testsupport::TempDir dir;
        // Sends the saves that follow into the temporary folder.
        FileSaver::setFolderOverride(dir.path());
        ExportService service;
        std::vector<Row> rows{{"Diallo", 12}, {"Bah", 9}};
        // One function per column, in the order of the headers; their numbers must agree or
        // nothing is exported.
        std::vector<std::function<QString(const Row &)>> ex{[](const Row &r) { return r.nom; },
                                                            [](const Row &r) { return QString::number(r.age); }};
        // The extension is recognised in capitals and the name is kept, with no second ".xlsx"
        // added.
        const auto name = QCoro::waitFor(service.exportToExcel(rows, QStringLiteral("eleves.XLSX"), {"Nom", "Âge"}, ex));
        QCOMPARE(name.value_or(QString()), QStringLiteral("eleves.XLSX"));
        QProcess unzip;
        // An .xlsx file is a zip archive, and "-p" prints one entry to standard output. The unzip
        // program must be installed, or waitForFinished() fails.
        unzip.start(QStringLiteral("unzip"), QStringList{"-p", QDir(dir.path()).filePath("eleves.XLSX"), "xl/sharedStrings.xml"});
        QVERIFY(unzip.waitForFinished());
        const QString xml = QString::fromUtf8(unzip.readAllStandardOutput());
        QVERIFY2(xml.contains("<t>Nom</t>") && xml.contains(QString::fromUtf8("<t>Âge</t>")), qPrintable(xml));
        // The headers enter the string table before the cells of the rows.
        QVERIFY(xml.indexOf("Nom") < xml.indexOf("Diallo"));
        // Mismatch saves nothing.
        QVERIFY(!QCoro::waitFor(service.exportToExcel(rows, QStringLiteral("x"), {"a", "b", "c"}, ex)));
        QVERIFY(!QFile::exists(QDir(dir.path()).filePath("x.xlsx")));
        // Names cannot leave the folder.
        QCOMPARE(FileSaver::safeFileName("../../etc/passwd"), QStringLiteral("passwd"));
        // A backslash separates folders here too, even on systems where it may be part of a file
        // name.
        QCOMPARE(FileSaver::safeFileName("..\\x.pdf"), QStringLiteral("x.pdf"));
        QCOMPARE(FileSaver::safeFileName(" .. "), QStringLiteral("export"));
        // A blank name falls back to "export", and "../export" on the next line is cut down to the
        // same name, so the second save replaces the first and the file holds "bb".
        QVERIFY(QCoro::waitFor(FileSaver::saveBytesDirectly("a", "  ", false)));
        QVERIFY(QCoro::waitFor(FileSaver::saveBytesDirectly("bb", "../export", false)));
        QFile saved(QDir(dir.path()).filePath("export"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("bb"));
        FileSaver::setFolderOverride({});
    }

    // Photo and logo addresses come from the back end: only the back end's
    // origin (here on 127.0.0.1) or HTTPS is fetched, and only the origin
    // receives the token, also across a redirect.
    void photoAddressesFollowTheOriginRule_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<int>("originRequests");
        QTest::addColumn<int>("otherRequests");
        QTest::newRow("storage path on the origin") << "\\public/storage/a.png" << true << 1 << 0;
        QTest::newRow("absolute on the origin") << "ORIGIN/storage/a.png" << true << 1 << 0;
        // The other server is on the same machine but on another port, which makes it another
        // origin. It is refused before a request is sent, so both counts are 0.
        QTest::newRow("plain http elsewhere") << "OTHER/storage/a.png" << false << 0 << 0;
        // The origin is asked once and answers with a redirect, which is not followed to the other
        // server.
        QTest::newRow("redirect to another origin") << "ORIGIN/storage/moved.png" << false << 1 << 0;
        QTest::newRow("file address") << "file:///etc/hostname" << false << 0 << 0;
    }
    void photoAddressesFollowTheOriginRule()
    {
        QFETCH(QString, address);
        QFETCH(bool, loaded);
        QFETCH(int, originRequests);
        QFETCH(int, otherRequests);
        testsupport::FakeBackend backend;
        testsupport::FakeBackend other;
        QVERIFY(backend.start());
        QVERIFY(other.start());
        // Takes the four-character path off the end of the base address, so that "/storage/..."
        // can follow the host and port.
        const QString otherRoot = other.apiBaseUrl().chopped(4);
        backend.on("GET", "/storage/a.png", testsupport::ScriptedAnswer::raw(200, pngBytes(), "image/png"));
        backend.on("GET", "/storage/moved.png", testsupport::ScriptedAnswer::raw(302, {}).withHeader(
                                                    "Location", (otherRoot + "/storage/a.png").toUtf8()));
        // The other server would answer with a good image, so a fetch that fails was refused and
        // did not merely miss its file.
        other.on("GET", "/storage/a.png", testsupport::ScriptedAnswer::raw(200, pngBytes(), "image/png"));
        NetworkImageCache::instance().setBaseUrl(backend.apiBaseUrl());
        // The rows carry placeholders because the ports are known only once the servers have
        // started.
        address.replace(QLatin1String("ORIGIN"), backend.apiBaseUrl().chopped(4))
            .replace(QLatin1String("OTHER"), otherRoot);
        // Only the storage path row lacks "://" and goes through the conversion, whose result is
        // dereferenced and so must hold a value.
        const QString url = address.contains(QLatin1String("://")) ? address
                                                                    : *PersonPhotos::publicStoragePhotoUrl(address);
        const HeaderMap headers{{"Authorization", "Bearer tok"}, {"Cookie", "s=1"}, {"Accept", "image/*"}};
        const auto image = QCoro::waitFor(NetworkImageCache::instance().fetch(QUrl(url), headers));
        // Cleared before the comparisons, because a failed one leaves the function and would carry
        // this address into later tests.
        NetworkImageCache::instance().setBaseUrl({});
        QCOMPARE(image.has_value(), loaded);
        QCOMPARE(backend.requests().size(), originRequests);
        QCOMPARE(other.requests().size(), otherRequests);
        // Runs zero times for the rows in which the origin gets no request.
        for (const auto &request : backend.requests())
            QCOMPARE(request.header("authorization"), QByteArray("Bearer tok"));
    }

    void photoHeadersLoseCredentialsElsewhere()
    {
        const QUrl base("https://api.ecole.gn/api");
        const HeaderMap headers{{"Authorization", "Bearer tok"}, {"cookie", "s=1"}, {"Accept", "image/*"}};
        QCOMPARE(NetworkImageCache::headersFor(QUrl("https://api.ecole.gn/storage/a.png"), headers, base), headers);
        // A sibling host under the same domain is still another origin. Both credential headers
        // go, whatever their case ("cookie" is in small letters here), and Accept stays.
        QCOMPARE(NetworkImageCache::headersFor(QUrl("https://cdn.ecole.gn/a.png"), headers, base),
                 (HeaderMap{{"Accept", "image/*"}}));
        // Staff photos never try the student address.
        QCOMPARE(PersonPhotos::candidateUrls(QStringLiteral("5"), QStringLiteral("staff"), QStringLiteral("p.png")).size(), 1);
    }
};

TAVELO_TEST(SharedWidgetsTest)
#include "shared_widgets_test.moc"
