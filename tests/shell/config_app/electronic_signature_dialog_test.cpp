// The signature dialog: its pad records mouse and pen strokes, confirming
// hands back a transparent PNG of them, and every other way out none.
#include "tests/support/render_at_widths.h"
#include "tests/support/test_registry.h"

#include "app/modules/config_app/dialogs/electronic_signature_dialog.h"
#include "app/modules/config_app/widgets/signature_pad.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"
#include "app/widgets/animation_clock.h"
#include "app/widgets/app_snackbar.h"
#include "app/widgets/snackbar_helper.h"
#include "app/widgets/window_overlay.h"

#include <QCoroTask>
#include <QImage>
#include <QKeyEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QTabletEvent>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <algorithm>
#include <atomic>

using app::AnimationClock;
using app::AppLocale;
using app::AppTranslations;
using app::CurrentLocale;
using app::ElectronicSignatureDialog;
using app::SignaturePad;
using app::SnackbarHelper;
using app::WindowOverlay;

// The meta-type declaration is for the "strokes" data column, where each polygon is one stroke in
// pad coordinates.
Q_DECLARE_METATYPE(QList<QPolygonF>)

namespace {

// Expected texts are looked up by key, so the checks follow the translations that initTestCase
// loaded and not a fixed wording.
QString signatureSay(const char *key) { return AppTranslations::tr(QString::fromLatin1(key)); }

// Sends a whole stroke as a press, four evenly spaced moves and a release. From (20,100) to
// (300,60) the step is (70,-10), so the last move already reaches the end point. QPoint division
// rounds to whole pixels: from x 30 to 400 the step is 93 and the last move lands on 402, before
// the release at 400.
void drawSignatureLine(QWidget *pad, QPoint from, QPoint to)
{
    QTest::mousePress(pad, Qt::LeftButton, Qt::NoModifier, from);
    const QPoint step = (to - from) / 4;
    for (int i = 1; i <= 4; ++i) {
        // A move has no button of its own, hence NoButton, but the held left button must be among
        // the pressed ones: the pad ignores moves without it, as the hover check in
        // padRecordsMousePenAndClear shows.
        QMouseEvent move(QEvent::MouseMove, QPointF(from + step * i), pad->mapToGlobal(QPointF(from + step * i)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pad, &move);
    }
    QTest::mouseRelease(pad, Qt::LeftButton, Qt::NoModifier, to);
}

// Builds one pen event and delivers it straight to the pad, so the tests need no tablet. The
// caller must keep the order of press, moves and release.
void sendPenEvent(QWidget *pad, QEvent::Type type, QPointF at)
{
    // The device is made once and never deleted, because each event keeps a bare pointer to it and
    // the events of one stroke must come from the same pen.
    static const QPointingDevice *pen = new QPointingDevice(
        QStringLiteral("pen"), 1, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
    // Press and release name the left button as the one that changed, while a move changes none.
    const Qt::MouseButton button = type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton;
    // These are the buttons held after the event, so a release leaves none. A move reports the
    // left button as held even when it follows a release, so the pad has to remember by itself
    // that the stroke has ended.
    const Qt::MouseButtons buttons = type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton;
    QTabletEvent event(type, pen, at, pad->mapToGlobal(at), 0.5, 0, 0, 0, 0, 0, Qt::NoModifier, button, buttons);
    QCoreApplication::sendEvent(pad, &event);
}

} // namespace

// Each case opens the dialog over a window of its own and reads the outcome from m_result.
// Animations run on a manual clock that moves only when a test advances it.
class ElectronicSignatureDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;
    // Must outlive the window's widgets, which may still use it; cleanup resets the window first.
    std::unique_ptr<AnimationClock> m_clock;
    // The clock that was current before the test, put back by cleanup.
    AnimationClock *m_previousClock = nullptr;
    // Two levels tell three states apart: the outer is empty while the dialog is open, the inner
    // is empty once it has closed without a drawing, and the inner holds the PNG bytes after a
    // confirmation.
    std::optional<std::optional<QByteArray>> m_result;

    // Shows the dialog over a new window 800 high and returns it, or null when none was created.
    // An empty exporter leaves the dialog to its own export. A second call destroys the former
    // window, so pointers from an earlier call must not be used after it.
    ElectronicSignatureDialog *open(int width, ElectronicSignatureDialog::Exporter exporter = {})
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(width, 800);
        m_window->show();
        WindowOverlay::setApplicationHost(m_window.get());
        // Cleared before showing, so that an outcome left by an earlier dialog in the same test
        // cannot pass for this one's.
        m_result.reset();
        // show() returns a task that finishes when the dialog closes. Tying the callback to it
        // keeps open() from waiting, so the test can act on the dialog in the meantime.
        QCoro::connect(ElectronicSignatureDialog::show(m_window.get(), std::move(exporter)), this,
                       [this](std::optional<QByteArray> bytes) { m_result = bytes; });
        QCoreApplication::processEvents();
        return m_window->findChild<ElectronicSignatureDialog *>();
    }

    // Moves the manual clock by one 16 ms frame, lets the pending events run and returns the
    // message of the current snackbar, or an empty string when there is none.
    QString noticeShown()
    {
        m_clock->advance(16);
        QCoreApplication::processEvents();
        app::AppSnackbar *bar = SnackbarHelper::current();
        return bar ? bar->message() : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here stops the whole class, since every expected message depends on these
        // texts.
        QVERIFY(AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations")));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }
    void init()
    {
        m_clock = std::make_unique<AnimationClock>(AnimationClock::Mode::Manual);
        m_previousClock = AnimationClock::current();
        AnimationClock::setCurrent(m_clock.get());
    }
    // Runs after failed cases too, so an open dialog cannot leak into the next one. The order
    // matters: dialogs close while their window lives, pending events deliver the outcomes, the
    // host is cleared before the window goes, and the former clock is back in place before the
    // manual one is destroyed.
    void cleanup()
    {
        while (WindowOverlay *d = WindowOverlay::topDialog())
            d->closeWith();
        QCoreApplication::processEvents();
        WindowOverlay::setApplicationHost(nullptr);
        m_window.reset();
        AnimationClock::setCurrent(m_previousClock);
        m_clock.reset();
    }

    // Each row gives strokes, a point that must be inked and one that must stay clear. In the
    // first, the clear point lies only 3 units above the line, which limits how thick the pen may
    // draw.
    void pngIsTransparentWithOpaqueStrokes_data()
    {
        QTest::addColumn<QList<QPolygonF>>("strokes");
        QTest::addColumn<QPointF>("inked");
        QTest::addColumn<QPointF>("blank");
        QTest::newRow("horizontal line")
            << QList<QPolygonF>{QPolygonF{QPointF(20, 40), QPointF(120, 40)}} << QPointF(70, 40) << QPointF(70, 37);
        QTest::newRow("two strokes, the gap between them clear")
            << QList<QPolygonF>{QPolygonF{QPointF(10, 10), QPointF(10, 90)}, QPolygonF{QPointF(60, 10), QPointF(60, 90)}}
            << QPointF(60, 50) << QPointF(35, 50);
        // The clear point is 2.8 units off in both directions, about 3.96 from the centre, so a
        // square blot reaching that far would fail where a round dot passes.
        QTest::newRow("a lone dot") << QList<QPolygonF>{QPolygonF{QPointF(50, 50)}} << QPointF(50, 50) << QPointF(47.2, 47.2);
        // The point halfway between the strokes must stay clear: a stroke of one point is drawn by
        // itself and not joined to the next.
        QTest::newRow("a tap is a dot") << QList<QPolygonF>{QPolygonF{QPointF(50, 50)}, QPolygonF{QPointF(90, 50), QPointF(90, 52)}}
                                        << QPointF(50, 50) << QPointF(70, 50);
    }
    void pngIsTransparentWithOpaqueStrokes()
    {
        QFETCH(QList<QPolygonF>, strokes);
        QFETCH(QPointF, inked);
        QFETCH(QPointF, blank);
        const double scale = 2.0;
        const QByteArray bytes = SignaturePad::toPng(strokes, scale);
        QVERIFY(bytes.startsWith("\x89PNG"));
        QImage image;
        QVERIFY(image.loadFromData(bytes, "PNG"));
        QVERIFY(image.hasAlphaChannel());
        // The image covers the strokes and the pen's reach, no more.
        QPolygonF points;
        for (const QPolygonF &s : strokes)
            points << s;
        // Taken from the points: a lone dot has an empty bounding rectangle.
        const QRectF bounds(QPointF(std::min_element(points.begin(), points.end(), [](QPointF a, QPointF b) { return a.x() < b.x(); })->x(),
                                    std::min_element(points.begin(), points.end(), [](QPointF a, QPointF b) { return a.y() < b.y(); })->y()),
                            QPointF(std::max_element(points.begin(), points.end(), [](QPointF a, QPointF b) { return a.x() < b.x(); })->x(),
                                    std::max_element(points.begin(), points.end(), [](QPointF a, QPointF b) { return a.y() < b.y(); })->y()));
        // The margin is added on all four sides. The horizontal line spans 100 by 0, so at scale 2
        // its image is (100 + 2 * margin) * 2 pixels wide and 4 * margin high.
        const double margin = SignaturePad::kStrokeWidth + 1;
        QCOMPARE(image.width(), int(std::ceil((bounds.width() + 2 * margin) * scale)));
        QCOMPARE(image.height(), int(std::ceil((bounds.height() + 2 * margin) * scale)));
        const QPointF origin = bounds.topLeft() - QPointF(margin, margin);
        // Converts pad coordinates to image pixels. For the horizontal line, (70,40) becomes (50 +
        // margin, margin) from the origin, then doubles with the scale.
        auto pixel = [&](QPointF at) { return image.pixelColor(((at - origin) * scale).toPoint()); };
        const QColor ink = pixel(inked);
        QCOMPARE(ink.alpha(), 255);
        // Full opacity is required, but the colour only has to be close to black.
        QVERIFY(ink.red() < 20 && ink.green() < 20 && ink.blue() < 20);
        QCOMPARE(pixel(blank).alpha(), 0);
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(image.pixelColor(image.width() - 1, image.height() - 1).alpha(), 0);
    }

    // Without strokes the result is an empty byte array, not a blank image, so callers can test it
    // with isEmpty().
    void nothingDrawnGivesNoBytes() { QVERIFY(SignaturePad::toPng({}).isEmpty()); }

    void padRecordsMousePenAndClear()
    {
        SignaturePad pad;
        pad.resize(400, 200);
        pad.show();
        QVERIFY(pad.isEmpty());
        drawSignatureLine(&pad, QPoint(20, 100), QPoint(300, 60));
        QCOMPARE(pad.strokes().size(), 1);
        QCOMPARE(pad.strokes().first().first(), QPointF(20, 100));
        QCOMPARE(pad.strokes().first().last(), QPointF(300, 60));
        // Moving without a button held draws nothing.
        QMouseEvent hover(QEvent::MouseMove, QPointF(50, 50), pad.mapToGlobal(QPointF(50, 50)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&pad, &hover);
        // The press and four moves make five points. The release fell on the last move's position
        // and added no sixth, and neither did the hover.
        QCOMPARE(pad.strokes().first().size(), 5);

        sendPenEvent(&pad, QEvent::TabletPress, QPointF(40, 40));
        sendPenEvent(&pad, QEvent::TabletMove, QPointF(60, 45));
        sendPenEvent(&pad, QEvent::TabletMove, QPointF(80, 50));
        sendPenEvent(&pad, QEvent::TabletRelease, QPointF(90, 52));
        QCOMPARE(pad.strokes().size(), 2);
        // Here the release is at a new position, (90,52), and so becomes the stroke's last point.
        QCOMPARE(pad.strokes().last(), QPolygonF({QPointF(40, 40), QPointF(60, 45), QPointF(80, 50), QPointF(90, 52)}));
        // A pen hovering after the release adds nothing.
        sendPenEvent(&pad, QEvent::TabletMove, QPointF(120, 80));
        QCOMPARE(pad.strokes().last().size(), 4);

        pad.clear();
        QVERIFY(pad.isEmpty());
    }

    // Narrow windows leave a gap around the dialog: 390 - 32 = 358 and 500 - 40 = 460. From 800
    // on, the width stays at 560 and the pad is 220 high instead of 180.
    void sizeFollowsTheWindow_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("padHeight");
        QTest::newRow("phone") << 390 << 358 << 180;
        QTest::newRow("500") << 500 << 460 << 180;
        QTest::newRow("tablet") << 800 << 560 << 220;
        QTest::newRow("1200") << 1200 << 560 << 220;
    }
    void sizeFollowsTheWindow()
    {
        QFETCH(int, window);
        QFETCH(int, width);
        QFETCH(int, padHeight);
        ElectronicSignatureDialog *dialog = open(window);
        QVERIFY(dialog);
        QCOMPARE(dialog->width(), width);
        QCOMPARE(dialog->pad()->height(), padHeight);
    }

    void confirmingHandsBackTheDrawing()
    {
        ElectronicSignatureDialog *dialog = open(800);
        drawSignatureLine(dialog->pad(), QPoint(30, 100), QPoint(400, 120));
        QTest::mouseClick(dialog->findChild<QPushButton *>("signature_validate"), Qt::LeftButton);
        // The outcome arrives through the event loop some time after the click, so the check is
        // repeated until it does.
        QTRY_VERIFY(m_result.has_value());
        QVERIFY(m_result->has_value());
        QImage image;
        // The first star opens the outer optional, the second the inner one; both were checked
        // just above.
        QVERIFY(image.loadFromData(**m_result, "PNG"));
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        QVERIFY(!WindowOverlay::topDialog());
    }

    void anEmptyPadIsNotConfirmed()
    {
        ElectronicSignatureDialog *dialog = open(800);
        // Drawn, then cleared.
        drawSignatureLine(dialog->pad(), QPoint(30, 100), QPoint(200, 100));
        QTest::mouseClick(dialog->findChild<QPushButton *>("signature_clear"), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QPushButton *>("signature_validate"), Qt::LeftButton);
        QCOMPARE(noticeShown(), signatureSay("config_signature_draw_empty"));
        QCoreApplication::processEvents();
        // Neither an outcome nor a closing is allowed here: the overlay that is the dialog's
        // parent must still be the top one.
        QVERIFY(!m_result.has_value());
        QCOMPARE(WindowOverlay::topDialog(), dialog->parentWidget());
    }

    void everyOtherWayOutGivesNothing_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("close icon") << "close";
        QTest::newRow("cancel button") << "cancel";
        QTest::newRow("escape") << "escape";
        QTest::newRow("back key") << "back";
    }
    void everyOtherWayOutGivesNothing()
    {
        QFETCH(QString, way);
        ElectronicSignatureDialog *dialog = open(800);
        // Something is drawn first, so an empty outcome proves that the drawing was dropped and
        // not that there was none.
        drawSignatureLine(dialog->pad(), QPoint(30, 100), QPoint(300, 100));
        // A press on the barrier outside the dialog does nothing.
        QTest::mouseClick(dialog->parentWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QCoreApplication::processEvents();
        QVERIFY(!m_result.has_value());
        if (way == QLatin1String("close")) {
            QTest::mouseClick(dialog->findChild<QToolButton *>("signature_close"), Qt::LeftButton);
        } else if (way == QLatin1String("cancel")) {
            QTest::mouseClick(dialog->findChild<QPushButton *>("signature_cancel"), Qt::LeftButton);
        } else {
            // From inside the pad, as a user would press it while drawing.
            dialog->pad()->setFocus();
            // Sending the key directly to the pad makes the case independent of whether the test
            // window is active.
            QKeyEvent press(QEvent::KeyPress, way == QLatin1String("escape") ? Qt::Key_Escape : Qt::Key_Back,
                            Qt::NoModifier);
            QCoreApplication::sendEvent(dialog->pad(), &press);
        }
        QTRY_VERIFY(m_result.has_value());
        // The outer value says the dialog has finished, the empty inner one that it gave no
        // drawing.
        QVERIFY(!m_result->has_value());
    }

    void aFailedExportKeepsTheDialogAndItsStrokes_data()
    {
        QTest::addColumn<bool>("throws");
        QTest::newRow("no bytes") << false;
        QTest::newRow("an error") << true;
    }
    void aFailedExportKeepsTheDialogAndItsStrokes()
    {
        QFETCH(bool, throws);
        // The replaced exporter fails in one of two ways, by returning no bytes or by throwing.
        // Both must end in the same message, with the dialog open and usable again.
        ElectronicSignatureDialog *dialog = open(800, [throws](const QList<QPolygonF> &) -> QByteArray {
            if (throws)
                throw std::runtime_error("codec");
            return {};
        });
        drawSignatureLine(dialog->pad(), QPoint(30, 100), QPoint(300, 100));
        QTest::mouseClick(dialog->findChild<QPushButton *>("signature_validate"), Qt::LeftButton);
        QTRY_VERIFY(!dialog->isExporting());
        QCOMPARE(noticeShown(), signatureSay("config_signature_draw_export_error"));
        QVERIFY(!m_result.has_value());
        // The stroke has to survive the failure, so that the user can confirm again without
        // redrawing.
        QCOMPARE(dialog->pad()->strokes().size(), 1);
        QVERIFY(dialog->findChild<QPushButton *>("signature_validate")->isEnabled());
    }

    void buttonsWaitWhileExporting()
    {
        // Atomic because the exporter may run on a different thread from the one that reads the
        // count.
        std::atomic<int> exports{0};
        ElectronicSignatureDialog *dialog = open(800, [&exports](const QList<QPolygonF> &strokes) {
            ++exports;
            // Keeps the export busy long enough for the checks on the disabled buttons to run
            // before it ends.
            QThread::msleep(300);
            return SignaturePad::toPng(strokes);
        });
        drawSignatureLine(dialog->pad(), QPoint(30, 100), QPoint(300, 100));
        auto *validate = dialog->findChild<QPushButton *>("signature_validate");
        QTest::mouseClick(validate, Qt::LeftButton);
        QVERIFY(dialog->isExporting());
        for (const char *name : {"signature_validate", "signature_clear", "signature_cancel"})
            QVERIFY2(!dialog->findChild<QPushButton *>(name)->isEnabled(), name);
        QVERIFY(!dialog->findChild<QToolButton *>("signature_close")->isEnabled());
        // A second confirmation cannot start another export.
        dialog->validate();
        QTRY_VERIFY(m_result.has_value());
        QVERIFY(m_result->has_value());
        // Read only after the outcome has arrived; a count of one shows that the extra validate()
        // call was ignored.
        QCOMPARE(exports.load(), 1);
    }

    void rendersAtEveryWidth()
    {
        for (int width : testsupport::screenWidths()) {
            ElectronicSignatureDialog *dialog = open(width);
            drawSignatureLine(dialog->pad(), QPoint(20, 120), QPoint(200, 60));
            // right() is the last pixel column inside the dialog, so a dialog ending exactly at
            // the window's edge still passes.
            QVERIFY(dialog->geometry().right() < width);
            QVERIFY(dialog->isVisible());
            testsupport::saveShot(m_window.get(), QStringLiteral("electronic_signature_dialog_%1").arg(width));
            // The dialog is closed and its outcome awaited before the next open() replaces the
            // window under it.
            dialog->cancel();
            QTRY_VERIFY(m_result.has_value());
        }
    }
};

TAVELO_TEST(ElectronicSignatureDialogTest)
#include "electronic_signature_dialog_test.moc"
