#include "tests/support/test_registry.h"

#include "app/documents/qr_code.h"

#include <QPainter>
#include <QTest>

using app::QrCode;

namespace {

// The 7 x 7 finder pattern with its corner at (x, y): dark ring, light
// ring, dark 3 x 3 centre.
bool hasFinderAt(const QrCode &code, int x0, int y0)
{
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            const int ring = std::max(std::abs(x - 3), std::abs(y - 3));
            const bool dark = ring != 2;
            if (code.isDark(x0 + x, y0 + y) != dark)
                return false;
        }
    }
    return true;
}

} // namespace

class QrCodeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A symbol of version v has 17 + 4v modules a side, with the three
    // finder patterns in its corners.
    void symbolSizeFollowsTheVersion_data()
    {
        QTest::addColumn<int>("version");
        for (int v : {1, 2, 7, 10, 25, 40})
            QTest::newRow(qPrintable(QStringLiteral("version %1").arg(v))) << v;
    }
    void symbolSizeFollowsTheVersion()
    {
        QFETCH(int, version);
        const auto code = QrCode::encode("R-2024-0001", QrCode::ErrorCorrection::Medium, version);
        QVERIFY(code);
        QCOMPARE(code->version(), version);
        QCOMPARE(code->size(), 17 + 4 * version);
        QCOMPARE(QrCode::sizeForVersion(version), code->size());
        const int far = code->size() - 7;
        QVERIFY(hasFinderAt(*code, 0, 0));
        QVERIFY(hasFinderAt(*code, far, 0));
        QVERIFY(hasFinderAt(*code, 0, far));
        QVERIFY(!hasFinderAt(*code, far, far));
        QVERIFY(!code->isDark(-1, 0) && !code->isDark(0, code->size()));
    }

    // The same bytes give the same symbol; other bytes another one; more
    // bytes or a stronger correction need a larger symbol; too many none.
    void encodingIsDeterministicAndGrowsWithTheData()
    {
        const QByteArray text = QStringLiteral("https://verif.tavelo.app/recu?n=R-2024-0001&é").toUtf8();
        const auto a = QrCode::encode(text);
        const auto b = QrCode::encode(text);
        QVERIFY(a && b);
        QVERIFY(*a == *b);
        const auto other = QrCode::encode(text + "2");
        QVERIFY(other && !(*other == *a));

        const auto low = QrCode::encode(QByteArray(300, 'x'), QrCode::ErrorCorrection::Low);
        const auto high = QrCode::encode(QByteArray(300, 'x'), QrCode::ErrorCorrection::High);
        QVERIFY(low && high);
        QVERIFY(low->version() > a->version());
        QVERIFY(high->version() > low->version());

        QVERIFY(!QrCode::encode(QByteArray(3000, 'x'), QrCode::ErrorCorrection::High));
        QVERIFY(!QrCode::encode({}));
        QVERIFY(!QrCode::encode("x", QrCode::ErrorCorrection::Medium, 41));
    }

    // Painted or turned into an image, every module comes back as it is in
    // the matrix, with the quiet zone light.
    void paintedModulesReadBack()
    {
        const auto code = QrCode::encode("Élève: Fatoumata Diallo, 7e A");
        QVERIFY(code);
        const int module = 4;
        const int quiet = 4;
        const QImage image = code->toImage(module, quiet);
        const int side = (code->size() + 2 * quiet) * module;
        QCOMPARE(image.size(), QSize(side, side));

        QImage painted(side + 40, side, QImage::Format_RGB32);
        painted.fill(Qt::gray);
        QPainter painter(&painted);
        code->paint(painter, QRectF(0, 0, side + 40, side), quiet);
        painter.end();

        auto darkAt = [](const QImage &img, int x, int y) { return qGray(img.pixel(x, y)) < 128; };
        for (int y = -quiet; y < code->size() + quiet; ++y) {
            for (int x = -quiet; x < code->size() + quiet; ++x) {
                const int cx = (x + quiet) * module + module / 2;
                const int cy = (y + quiet) * module + module / 2;
                QCOMPARE(darkAt(image, cx, cy), code->isDark(x, y));
                // Centred: the painted square starts 20 pixels in.
                QCOMPARE(darkAt(painted, cx + 20, cy), code->isDark(x, y));
            }
        }
        QCOMPARE(QColor(painted.pixel(5, side / 2)), QColor(Qt::gray));
    }
};

TAVELO_TEST(QrCodeTest)
#include "qr_code_test.moc"
