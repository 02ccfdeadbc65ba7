/*
 * Drives the app's buttons, form dialogs, snackbars, dropdowns, printing and PDF preview from the
 * outside, with synthetic mouse and key events, and checks what the user would see. Widgets that
 * animate run on a manual clock, so time moves when a test calls advance() and the timing checks
 * are exact. Stage puts that clock and a host window in place of the global ones and undoes both
 * at the end of its scope, while FakePrinting does the same for the printing channel and records
 * what arrives. Tests that close and reopen a popup must flush deferred deletions in between, or a
 * lookup by object name may find the old popup.
 */
#include "tests/support/temp_dir.h"
#include "tests/support/test_registry.h"

#include "app/documents/pdf_print_helper.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"
#include "app/widgets/animation_clock.h"
#include "app/widgets/app_form.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/app_snackbar.h"
#include "app/widgets/bottom_sheet_frame.h"
#include "app/widgets/custom_button.h"
#include "app/documents/file_saver.h"
#include "app/widgets/pdf_preview_dialog.h"
#include "app/widgets/searchable_dropdown.h"
#include "app/widgets/snackbar_helper.h"
#include "app/widgets/window_overlay.h"

#include "engine/engine.h"
#include "engine/plugin_channels.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace app;

namespace {

// Delivers one event to w synchronously, so its effects can be checked on the next line. pos is in
// w's own coordinates and the global position is derived from it, which keeps the two consistent.
// buttons is the state after the event, so a release has to pass Qt::NoButton, as Qt reports no
// button held by then.
void sendMouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons = Qt::LeftButton)
{
    const QPointF global = w->mapToGlobal(QPointF(pos));
    QMouseEvent event(type, QPointF(pos), global, Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

// Presses where the user would: on the topmost widget under `pos` of `window`.
void clickAt(QWidget *window, QPoint pos)
{
    // childAt() skips hidden widgets and returns null where no child lies, in which case the
    // window itself takes the click. An overlay covering the window is therefore hit before the
    // page beneath it, which is what the barrier tests rely on.
    QWidget *target = window->childAt(pos);
    if (!target)
        target = window;
    // The receiver expects its own coordinates, so the window position is mapped down to it before
    // sending.
    const QPoint local = target->mapFrom(window, pos);
    sendMouse(target, QEvent::MouseButtonPress, local);
    sendMouse(target, QEvent::MouseButtonRelease, local, Qt::NoButton);
}

// Searches the whole child tree of window. A closed overlay can remain a child until its deferred
// deletion runs, so isClosed() decides what counts as open, not mere presence in the tree.
QList<WindowOverlay *> openOverlays(QWidget *window)
{
    QList<WindowOverlay *> open;
    for (WindowOverlay *o : window->findChildren<WindowOverlay *>())
        if (!o->isClosed())
            open << o;
    return open;
}

// A main window that hosts dialogs and messages, and a manual clock.
struct Stage {
    QWidget window;
    AnimationClock clock{AnimationClock::Mode::Manual};
    // Members are initialised in declaration order, so this reads the current clock after clock is
    // built but before the constructor body installs it. Moving the read into the body after
    // setCurrent() would lose the clock to restore.
    AnimationClock *previous = AnimationClock::current();

    explicit Stage(QSize size = QSize(1000, 900))
    {
        AnimationClock::setCurrent(&clock);
        window.resize(size);
        window.show();
        QApplication::setActiveWindow(&window);
        // Makes this window the host that showAppFormDialog() and SnackbarHelper use, since the
        // tests pass neither of them a parent.
        WindowOverlay::setApplicationHost(&window);
    }
    ~Stage()
    {
        // The destructor body runs while window and clock still exist, so the global pointers are
        // replaced before their targets die. If previous turns out to be this very clock, null is
        // set instead, because restoring it would leave a dangling pointer.
        AnimationClock::setCurrent(previous == &clock ? nullptr : previous);
        WindowOverlay::setApplicationHost(nullptr);
    }
};

// Answers on "tavelo/printing" like the host's plug-in, as told.
struct FakePrinting {
    // Sent back for "printingInfo". When false, the print helper is expected to skip printPdf and
    // go straight to sharePdf.
    bool canPrint = true;
    // "true", "false" or "error".
    QString printAnswer = QStringLiteral("true");
    QString shareAnswer = QStringLiteral("true");
    // Method names in order of arrival, unknown ones included, so tests can compare the whole
    // sequence and not just the outcome.
    QStringList calls;
    QVariantMap lastPrint;

    // The handler captures this, so the object must stay at its address and outlive the
    // registration. The destructor swaps in an empty handler for that reason, and a copy of this
    // struct would not receive the calls.
    FakePrinting()
    {
        engine::defaultMessenger()->setPlatformHandler(
            QString::fromUtf8(engine::channels::kPrinting),
            [this](const engine::MethodCall &call, const engine::MethodResult &result) {
                calls << call.method;
                // Turns a told answer into a reply: "error" fails the call, "true" succeeds with
                // true, and every other text succeeds with false. A misspelt answer thus reads as
                // a cancelled dialog, not as a failure.
                const auto answer = [&result](const QString &how) {
                    if (how == QLatin1String("error"))
                        result.error(QStringLiteral("printing_error"), QStringLiteral("printer gone"));
                    else
                        result.success(how == QLatin1String("true"));
                };
                if (call.method == QLatin1String("printingInfo")) {
                    result.success(QVariantMap{{QStringLiteral("canPrint"), canPrint}});
                } else if (call.method == QLatin1String("printPdf")) {
                    // Keeps the arguments of the latest printPdf call so the test can check the
                    // bytes and the name that reached the plug-in.
                    lastPrint = call.arguments.toMap();
                    answer(printAnswer);
                } else if (call.method == QLatin1String("sharePdf")) {
                    answer(shareAnswer);
                } else {
                    result.notImplemented();
                }
            });
    }
    ~FakePrinting() { engine::defaultMessenger()->setPlatformHandler(QString::fromUtf8(engine::channels::kPrinting), {}); }
};

QByteArray twoPagePdf()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A5));
    // At 72 dots per inch one painter unit is one point. An A5 page is then about 420 by 595
    // units, and a 200 by 200 square covers 40000 of 249900, roughly 16 percent. The preview test
    // depends on this when it asks for a colour share above 0.1.
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    painter.fillRect(QRect(0, 0, 200, 200), Qt::red);
    writer.newPage();
    painter.fillRect(QRect(0, 0, 200, 200), Qt::blue);
    // Ending the painter writes the rest of the document into the buffer. Bytes taken before this
    // would be an incomplete PDF.
    painter.end();
    return bytes;
}

// The part of the image's pixels that have this colour.
double share(const QImage &image, const QColor &color)
{
    // Counts exact matches, alpha included, so blended edge pixels do not count towards either
    // colour.
    int hits = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            hits += image.pixel(x, y) == color.rgba() ? 1 : 0;
    // A null image has zero width and height, so it is answered with 0.0 before the division is
    // reached.
    return image.isNull() ? 0.0 : double(hits) / (image.width() * image.height());
}

// Both flags start false and value is set only by a completed print, so a failed one reads as
// value false and threw true.
struct PrintOutcome {
    bool value = false;
    bool threw = false;
};

// Turns an exception from the helper into a flag, so QCoro::waitFor() returns a plain value that
// can be compared. The parameters are taken by value because a coroutine may suspend, and
// references to the caller's temporaries could then dangle.
QCoro::Task<PrintOutcome> printCatching(QByteArray bytes, QString name)
{
    PrintOutcome out;
    try {
        out.value = co_await PdfPrintHelper::print(bytes, name);
    } catch (const std::exception &) {
        out.threw = true;
    }
    co_return out;
}

// Fills in just the label and the callback. The remaining parameters keep their defaults, which is
// what the default colour checks build on.
CustomButton::Params buttonParams(const QString &label, std::function<void()> onPressed)
{
    CustomButton::Params params;
    params.label = label;
    params.onPressed = std::move(onPressed);
    return params;
}

// Four label and value pairs whose values run from 1 to 4, so row n holds value n + 1. Three
// labels contain "cm" without regard to case, "6ème CMA" among them in the middle of the text,
// while "Terminale SM" does not. The search test counts on that.
QList<SearchableDropdown::Item> classes()
{
    return {{QStringLiteral("CM1 A"), 1}, {QStringLiteral("CM2 B"), 2}, {QString::fromUtf8("6ème CMA"), 3},
            {QStringLiteral("Terminale SM"), 4}};
}

} // namespace

// Qt Test runs each private slot as a test, except that initTestCase() runs once beforehand and a
// slot ending in _data supplies the rows for the slot of the same name.
class ShellComponentsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Later tests compare visible text with translations, so the run must not go on without
        // them. TAVELO_SOURCE_DIR has to be a string literal, because it is joined with the path
        // at compile time.
        QVERIFY(AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations")));
    }

    void buttonPressAndRelease()
    {
        AnimationClock clock(AnimationClock::Mode::Manual);
        int taps = 0;
        CustomButton button(buttonParams(QStringLiteral("Vérifier"), [&taps]() { ++taps; }), nullptr, &clock);
        button.resize(200, 50);
        button.show();
        QCOMPARE(button.fillColor(), QColor(0x1A, 0x52, 0x76));
        QVERIFY(button.hasShadow());

        sendMouse(&button, QEvent::MouseButtonPress, QPoint(100, 25));
        QVERIFY(button.isPressed());
        QVERIFY(!button.hasShadow());
        // Compared with a tolerance because QColor stores alpha as an integer, so 0.8 does not
        // come back exactly.
        QVERIFY(std::abs(button.fillColor().alphaF() - 0.8) < 0.01);
        // After 64 ms the shrink is still under way. The next step brings the total to 164 ms, by
        // when the scale must sit at exactly 0.95 rather than just near it.
        clock.advance(64);
        QVERIFY(button.currentScale() < 1.0 && button.currentScale() > 0.95);
        clock.advance(100);
        QCOMPARE(button.currentScale(), 0.95);
        // The action belongs to the release, so holding the button down must not have fired it
        // yet.
        QCOMPARE(taps, 0);

        sendMouse(&button, QEvent::MouseButtonRelease, QPoint(100, 25), Qt::NoButton);
        QCOMPARE(taps, 1);
        QVERIFY(!button.isPressed());
        clock.advance(160);
        QCOMPARE(button.currentScale(), 1.0);
        QVERIFY(button.hasShadow());
        QVERIFY(!button.grab().isNull());
    }

    void buttonDraggedOffIsCancelled()
    {
        AnimationClock clock(AnimationClock::Mode::Manual);
        int taps = 0;
        CustomButton button(buttonParams(QStringLiteral("Enregistrer"), [&taps]() { ++taps; }), nullptr, &clock);
        button.resize(200, 55);
        button.show();
        sendMouse(&button, QEvent::MouseButtonPress, QPoint(20, 20));
        clock.advance(160);
        QCOMPARE(button.currentScale(), 0.95);
        // The button is 200 wide, so x = 260 lies outside it. Leaving cancels the press at once,
        // the scale returns to 1.0, and the later release out there must not count as a tap.
        sendMouse(&button, QEvent::MouseMove, QPoint(260, 20));
        QVERIFY(!button.isPressed());
        clock.advance(160);
        QCOMPARE(button.currentScale(), 1.0);
        sendMouse(&button, QEvent::MouseButtonRelease, QPoint(260, 20), Qt::NoButton);
        QCOMPARE(taps, 0);
    }

    // The second row sets colour and icon together, to show that loading dims the caller's own
    // colour in the same way as the default one.
    void buttonWhileLoading_data()
    {
        QTest::addColumn<bool>("withColour");
        QTest::addColumn<bool>("withIcon");
        QTest::newRow("default colour") << false << false;
        QTest::newRow("own colour and icon") << true << true;
    }
    void buttonWhileLoading()
    {
        QFETCH(bool, withColour);
        QFETCH(bool, withIcon);
        AnimationClock clock(AnimationClock::Mode::Manual);
        int taps = 0;
        CustomButton::Params params = buttonParams(QStringLiteral("Vérifier"), [&taps]() { ++taps; });
        params.isLoading = true;
        if (withColour)
            params.backgroundColor = QColor(0x2E, 0xCC, 0x71);
        if (withIcon) {
            QPixmap pixmap(16, 16);
            pixmap.fill(Qt::black);
            params.icon = QIcon(pixmap);
        }
        // No resize() follows, so the expected 180 by 50 size comes from this width and the
        // button's own default height.
        params.width = 180;
        CustomButton button(params, nullptr, &clock);
        button.show();
        QCOMPARE(button.size(), QSize(180, 50));
        QVERIFY(button.showsSpinner());
        QVERIFY(!button.hasShadow());
        const QColor base = withColour ? QColor(0x2E, 0xCC, 0x71) : QColor(0x1A, 0x52, 0x76);
        // rgb() leaves out the alpha, so the colour itself and its dimming to 0.8 are checked
        // separately.
        QCOMPARE(button.fillColor().rgb(), base.rgb());
        QVERIFY(std::abs(button.fillColor().alphaF() - 0.8) < 0.01);
        // While loading, a press must neither start the shrink animation nor lead to a tap, and
        // the Space key must not get round that either.
        sendMouse(&button, QEvent::MouseButtonPress, QPoint(90, 25));
        clock.advance(160);
        QCOMPARE(button.currentScale(), 1.0);
        sendMouse(&button, QEvent::MouseButtonRelease, QPoint(90, 25), Qt::NoButton);
        QTest::keyClick(&button, Qt::Key_Space);
        QCOMPARE(taps, 0);
        QVERIFY(!button.grab().isNull());
        // The caller ends the action: the button works again.
        button.setLoading(false);
        QVERIFY(button.hasShadow());
        // The clock is not advanced between press and release, so the tap cannot depend on the
        // shrink animation having finished.
        sendMouse(&button, QEvent::MouseButtonPress, QPoint(90, 25));
        sendMouse(&button, QEvent::MouseButtonRelease, QPoint(90, 25), Qt::NoButton);
        QCOMPARE(taps, 1);
        QVERIFY(!button.grab().isNull());
    }

    // The margins change at a window width of 600. The maximum height is the window height less
    // both vertical margins: 800 - 2 * 16 = 768 and 800 - 2 * 24 = 752. It is raised to at least
    // 160, so 180 - 48 = 132 becomes 160, but it never exceeds the window, so a height of 120
    // stays 120.
    void dialogFrame_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("hMargin");
        QTest::addColumn<int>("vMargin");
        QTest::addColumn<int>("pad");
        QTest::addColumn<int>("maxHeight");
        QTest::newRow("599 wide") << QSize(599, 800) << 16 << 16 << 16 << 768;
        QTest::newRow("600 wide") << QSize(600, 800) << 40 << 24 << 24 << 752;
        QTest::newRow("short window keeps 160") << QSize(800, 180) << 40 << 24 << 24 << 160;
        QTest::newRow("lower than 160") << QSize(800, 120) << 40 << 24 << 24 << 120;
    }
    void dialogFrame()
    {
        QFETCH(QSize, window);
        QFETCH(int, hMargin);
        QFETCH(int, vMargin);
        QFETCH(int, pad);
        QFETCH(int, maxHeight);
        const auto f = AppFormDialog::frameFor(window, 0, std::nullopt);
        QCOMPARE(f.horizontalMargin, hMargin);
        QCOMPARE(f.verticalMargin, vMargin);
        QCOMPARE(f.padding, QMargins(pad, pad, pad, pad));
        QCOMPARE(f.maxHeight, maxHeight);
        // Padding given by the caller replaces the default that depends on the width, even where
        // its four sides differ.
        QCOMPARE(AppFormDialog::frameFor(window, 0, QMargins(1, 2, 3, 4)).padding, QMargins(1, 2, 3, 4));
        // With the last argument false the card takes the full maximum height, although its
        // content needs just 50. With true, as checked further down, it follows the content up to
        // that maximum.
        const QRect fixed = AppFormDialog::cardGeometry(window, 0, 520, 50, false);
        QCOMPARE(fixed.height(), maxHeight);
        QCOMPARE(fixed.width(), std::min(520, window.width() - 2 * hMargin));
        // Integer halves can round either way for odd sizes, so the centres may differ by one
        // pixel.
        QVERIFY(std::abs(fixed.center().x() - QRect(QPoint(0, 0), window).center().x()) <= 1);
        QCOMPARE(AppFormDialog::cardGeometry(window, 0, 520, 100, true).height(), std::min(100, maxHeight));
        QCOMPARE(AppFormDialog::cardGeometry(window, 0, 520, 5000, true).height(), maxHeight);
    }

    void formDialogValidateAndClose()
    {
        Stage stage;
        // These are filled in by the builder and turn null if the dialog's widgets are destroyed.
        // They are declared before the task because the builder and the field's validator hold
        // references to them.
        QPointer<QLineEdit> name;
        QPointer<QLabel> error;
        auto first = showAppFormDialog([&](QWidget *) {
            auto *form = new AppForm();
            auto *column = new QVBoxLayout(form);
            name = new QLineEdit(form);
            error = new QLabel(form);
            column->addWidget(name);
            column->addWidget(error);
            // The validator returns the error text, or an empty string when the value is fine.
            // Because of trimmed(), a name made of spaces counts as missing.
            form->addField(name, [&name]() { return name->text().trimmed().isEmpty() ? QStringLiteral("Nom requis") : QString(); },
                           error);
            return form;
        });
        QCOMPARE(openOverlays(&stage.window).size(), 1);
        QVERIFY(WindowOverlay::topDialog());
        auto *card = stage.window.findChild<AppFormDialog *>();
        QVERIFY(card);
        QCOMPARE(card->geometry().width(), 520);
        QCOMPARE(card->padding(), QMargins(24, 24, 24, 24));

        // A second form never stacks over the first.
        int builds = 0;
        // The refused call finishes at once with an invalid QVariant and never runs its builder,
        // so a caller sees the same result as for a dialog that was dismissed.
        const QVariant second = QCoro::waitFor(showAppFormDialog([&](QWidget *) {
            ++builds;
            return new QWidget();
        }));
        QVERIFY(!second.isValid());
        QCOMPARE(builds, 0);
        QCOMPARE(openOverlays(&stage.window).size(), 1);

        // Taken before the error label shows, as the reference for the growth check below.
        const int before = card->height();
        QVERIFY(!validateAppForm(name));
        // isHidden() reports the label's own hidden flag, so the check does not depend on whether
        // its parents are on screen.
        QVERIFY(!error->isHidden());
        // The card grows with the error text instead of scrolling.
        QTRY_VERIFY(card->height() > before);
        QCOMPARE(error->text(), QStringLiteral("Nom requis"));
        name->setText(QStringLiteral("Diallo"));
        QVERIFY(validateAppForm(name));
        QVERIFY(error->isHidden());
        // From above the form: the first form below is found.
        QVERIFY(validateAppForm(&stage.window));
        // A field with no AppForm around it fails validation, so a misplaced call cannot pass as
        // valid input.
        QWidget lonely;
        new QLineEdit(&lonely);
        QVERIFY(!validateAppForm(&lonely));

        // The barrier does not close a form by default.
        clickAt(&stage.window, QPoint(5, 5));
        QCOMPARE(openOverlays(&stage.window).size(), 1);
        QTest::keyClick(openOverlays(&stage.window).first(), Qt::Key_Escape);
        QCOMPARE(openOverlays(&stage.window).size(), 1);

        // With a null widget the topmost dialog is closed, and the value given here becomes the
        // result of the task that opened it.
        closeAppDialog(nullptr, 42);
        QCOMPARE(QCoro::waitFor(first), QVariant(42));
        QVERIFY(openOverlays(&stage.window).isEmpty());
        QVERIFY(!WindowOverlay::topDialog());
        // Nothing open and nothing to go back to: nothing happens.
        closeAppDialog();
    }

    void formDialogBarrierDismissible()
    {
        Stage stage(QSize(500, 700));
        AppFormDialog::Options options;
        options.barrierDismissible = true;
        options.scrollable = false;
        options.barrierColor = QColor(0, 0, 0, 30);
        auto task = showAppFormDialog([](QWidget *) { return new QLabel(QStringLiteral("Année")); }, options);
        auto overlays = openOverlays(&stage.window);
        QCOMPARE(overlays.size(), 1);
        QCOMPARE(overlays.first()->barrierColor(), QColor(0, 0, 0, 30));
        auto *card = stage.window.findChild<AppFormDialog *>();
        // At 500 wide the small margins of 16 apply, which gives 500 - 32 = 468 by 700 - 32 = 668.
        // The card fills the whole height because scrollable is off, even though its content is
        // one label.
        QCOMPARE(card->geometry(), QRect(16, 16, 468, 668));
        // A tap on the card itself keeps it open.
        clickAt(&stage.window, card->geometry().center());
        QCOMPARE(openOverlays(&stage.window).size(), 1);
        // This point lies inside the 16 pixel margin, so it hits the barrier and not the card.
        // Closing that way gives an invalid result.
        clickAt(&stage.window, QPoint(2, 690));
        QVERIFY(!QCoro::waitFor(task).isValid());
    }

    void snackbarTiming()
    {
        Stage stage(QSize(800, 600));
        QCOMPARE(SnackbarHelper::host(), &stage.window);
        SnackbarHelper::show(QStringLiteral("Enregistré"), QString());
        // Not before the next frame.
        QVERIFY(!SnackbarHelper::current());
        stage.clock.advance(16);
        AppSnackbar *bar = SnackbarHelper::current();
        QVERIFY(bar);
        QCOMPARE(bar->parentWidget(), &stage.window);
        // An empty title must leave out the title label altogether, not show a blank one.
        QVERIFY(!bar->findChild<QLabel *>(QStringLiteral("snackbar_title")));
        QCOMPARE(bar->findChild<QLabel *>(QStringLiteral("snackbar_message"))->text(), QStringLiteral("Enregistré"));
        QCOMPARE(bar->background(), QColor(0xF4, 0x43, 0x36));
        QCOMPARE(bar->geometry().left(), 12);
        QCOMPARE(bar->geometry().width(), 800 - 24);
        // QRect::bottom() is top + height - 1, hence the + 1 to get the real lower edge. The same
        // check after the resize shows that the bar follows its host.
        QCOMPARE(bar->geometry().bottom() + 1, 600 - 12);
        stage.window.resize(700, 500);
        QCOMPARE(bar->geometry().bottom() + 1, 500 - 12);
        // The bar appeared at 16 ms. After 2960 ms more it must still be there, and after 3008 ms
        // it must be gone, which brackets the default display time of about three seconds.
        stage.clock.advance(2960);
        QVERIFY(SnackbarHelper::current());
        stage.clock.advance(48);
        QVERIFY(!SnackbarHelper::current());
    }

    void snackbarReplacesPrevious()
    {
        Stage stage(QSize(800, 600));
        SnackbarHelper::show(QStringLiteral("Premier"), QStringLiteral("Un"));
        // Asked for before the next frame, so both requests are pending together. Just the later
        // one may turn into a bar.
        SnackbarHelper::show(QStringLiteral("Second"), QStringLiteral("Deux"), QColor(0x4C, 0xAF, 0x50),
                             std::chrono::seconds(5));
        stage.clock.advance(16);
        const auto bars = stage.window.findChildren<AppSnackbar *>();
        QCOMPARE(bars.size(), 1);
        QCOMPARE(bars.first()->message(), QStringLiteral("Second"));
        QCOMPARE(bars.first()->findChild<QLabel *>(QStringLiteral("snackbar_title"))->text(), QStringLiteral("Deux"));
        // The first bar's time-out does not take the second one away.
        stage.clock.advance(3200);
        // 3200 ms is past the default three seconds but short of the five asked for. The next step
        // reaches 5200 ms and must remove the bar.
        QVERIFY(SnackbarHelper::current());
        stage.clock.advance(2000);
        QVERIFY(!SnackbarHelper::current());
    }

    void snackbarWithoutHostIsDropped()
    {
        AnimationClock clock(AnimationClock::Mode::Manual);
        AnimationClock *previous = AnimationClock::current();
        AnimationClock::setCurrent(&clock);
        // With no Stage there is no application host, and with no active window there is no
        // fallback, so the message has nowhere to appear and must be dropped without error.
        QApplication::setActiveWindow(nullptr);
        SnackbarHelper::show(QStringLiteral("Perdu"), QString());
        clock.advance(16);
        QVERIFY(!SnackbarHelper::current());
        // The clock is local, so the global pointer must be moved off it before this scope ends.
        AnimationClock::setCurrent(previous == &clock ? nullptr : previous);
    }

    void savedFileShowsSnackbar()
    {
        Stage stage(QSize(800, 600));
        // The expected texts below are French, so the locale is fixed here and handed back at the
        // end together with the folder override.
        CurrentLocale::instance().setLocale(AppLocale::frFR());
        testsupport::TempDir dir;
        FileSaver::setFolderOverride(dir.path());
        QVERIFY(QCoro::waitFor(FileSaver::saveBytesDirectly("abc", QStringLiteral("liste.xlsx"))));
        // The last argument turns the message off. Had it been ignored, this later save would have
        // replaced the first one's bar, and the message check would find "muet.xlsx".
        QVERIFY(QCoro::waitFor(FileSaver::saveBytesDirectly("abc", QStringLiteral("muet.xlsx"), false)));
        stage.clock.advance(16);
        const auto bars = stage.window.findChildren<AppSnackbar *>();
        QCOMPARE(bars.size(), 1);
        QCOMPARE(bars.first()->title(), QStringLiteral("Exporter"));
        QCOMPARE(bars.first()->message(), QString::fromUtf8("Fichier enregistré : liste.xlsx. Retrouvez-le dans "
                                                            "Téléchargements ou l’app Fichiers."));
        QCOMPARE(bars.first()->background(), QColor(0x38, 0x8E, 0x3C));
        // This bar stays longer than the default: still there 3984 ms after it appeared and gone
        // at 4016 ms, so about four seconds.
        stage.clock.advance(3984);
        QVERIFY(SnackbarHelper::current());
        stage.clock.advance(32);
        QVERIFY(!SnackbarHelper::current());
        FileSaver::setFolderOverride(QString());
        CurrentLocale::instance().setLocale(std::nullopt);
    }

    // Each row gives the plug-in's answers, then the expected outcome and the exact call order. A
    // cancelled dialog ends there, whereas a failed print or a missing printer leads on to
    // sharePdf. Only when sharing fails as well does the caller get an exception.
    void printingOnTheChannel_data()
    {
        QTest::addColumn<bool>("canPrint");
        QTest::addColumn<QString>("printAnswer");
        QTest::addColumn<QString>("shareAnswer");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("threw");
        QTest::addColumn<QStringList>("calls");
        const QString info = QStringLiteral("printingInfo");
        const QString print = QStringLiteral("printPdf");
        const QString share = QStringLiteral("sharePdf");
        QTest::newRow("printed") << true << "true" << "true" << true << false << QStringList{info, print};
        QTest::newRow("dialog cancelled") << true << "false" << "true" << false << false << QStringList{info, print};
        QTest::newRow("print fails: offered for saving") << true << "error" << "true" << false << false
                                                         << QStringList{info, print, share};
        QTest::newRow("no printer: offered for saving") << false << "true" << "true" << false << false
                                                        << QStringList{info, share};
        QTest::newRow("both fail: error passed on") << false << "true" << "error" << false << true
                                                    << QStringList{info, share};
    }
    void printingOnTheChannel()
    {
        QFETCH(bool, canPrint);
        QFETCH(QString, printAnswer);
        QFETCH(QString, shareAnswer);
        QFETCH(bool, result);
        QFETCH(bool, threw);
        QFETCH(QStringList, calls);
        FakePrinting fake;
        fake.canPrint = canPrint;
        fake.printAnswer = printAnswer;
        fake.shareAnswer = shareAnswer;
        const QByteArray pdf = twoPagePdf();
        const PrintOutcome out = QCoro::waitFor(printCatching(pdf, QStringLiteral("Recu_0042")));
        QCOMPARE(out.value, result);
        QCOMPARE(out.threw, threw);
        QCOMPARE(fake.calls, calls);
        // Rows that never reach printPdf leave lastPrint empty, so the arguments are checked just
        // where that call is expected.
        if (calls.contains(QStringLiteral("printPdf"))) {
            QCOMPARE(fake.lastPrint.value(QStringLiteral("bytes")).toByteArray(), pdf);
            QCOMPARE(fake.lastPrint.value(QStringLiteral("name")).toString(), QStringLiteral("Recu_0042"));
        }
    }

    void printingWithoutPlugin()
    {
        // No plug-in answers: nothing printed, and the failure reaches the caller.
        engine::defaultMessenger()->setPlatformHandler(QString::fromUtf8(engine::channels::kPrinting), {});
        // The bytes need not be a real PDF here, since the call has to fail for lack of an answer
        // on the channel.
        const PrintOutcome out = QCoro::waitFor(printCatching("x", QStringLiteral("doc")));
        QVERIFY(out.threw);
    }

    void previewRendersPages()
    {
        FakePrinting fake;
        PdfPreviewDialog dialog(twoPagePdf(), QStringLiteral("Bulletin"));
        dialog.resize(600, 800);
        dialog.show();
        // Lets pending show and layout events run, so that page sizes are worked out from the real
        // dialog width.
        QApplication::processEvents();
        QVERIFY(dialog.isLoaded());
        QCOMPARE(dialog.pageCount(), 2);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Bulletin"));
        const QImage first = dialog.pageImage(0);
        QVERIFY(!first.isNull());
        QVERIFY(dialog.pageWidth() > 200 && dialog.pageWidth() < 600);
        // A5 keeps its proportions.
        QVERIFY(std::abs(double(first.height()) / first.width() - 210.0 / 148.0) < 0.02);
        // Page 0 carries just the red square and page 1 just the blue one, so a swapped or
        // repeated page would show up in these shares.
        QVERIFY(share(first, Qt::red) > 0.1 && share(first, Qt::blue) == 0.0);
        QVERIFY(share(dialog.pageImage(1), Qt::blue) > 0.1 && share(dialog.pageImage(1), Qt::red) == 0.0);
        // The document has pages 0 and 1, and an index past the last page gives a null image
        // instead of failing.
        QVERIFY(dialog.pageImage(2).isNull());

        auto *print = dialog.findChild<QPushButton *>(QStringLiteral("pdf_preview_print"));
        QVERIFY(print && print->isEnabled());
        // Printing from the preview goes through the same channel calls as the helper and uses the
        // dialog's title as the document name.
        QVERIFY(QCoro::waitFor(dialog.printDocument()));
        QCOMPARE(fake.calls, (QStringList{QStringLiteral("printingInfo"), QStringLiteral("printPdf")}));
        QCOMPARE(fake.lastPrint.value(QStringLiteral("name")).toString(), QStringLiteral("Bulletin"));
    }

    void previewOfBrokenBytes()
    {
        FakePrinting fake;
        PdfPreviewDialog dialog("not a pdf", QStringLiteral("x"));
        dialog.show();
        QVERIFY(!dialog.isLoaded());
        QCOMPARE(dialog.pageCount(), 0);
        QVERIFY(!dialog.findChild<QPushButton *>(QStringLiteral("pdf_preview_print"))->isEnabled());
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("pdf_preview_info"))->text(),
                 AppTranslations::tr(QStringLiteral("pdf_preview_unavailable")));
        // With nothing loaded, printing returns false before the channel is touched, so even
        // printingInfo must not be asked.
        QVERIFY(!QCoro::waitFor(dialog.printDocument()));
        QVERIFY(fake.calls.isEmpty());
    }

    void dropdownPanel()
    {
        Stage stage(QSize(1000, 900));
        QList<QVariant> changes;
        auto *column = new QVBoxLayout(&stage.window);
        // The value 2 is chosen beforehand, so row 1, "CM2 B", is the one that must carry the icon
        // while row 0 has none.
        auto *field = new SearchableDropdown(QStringLiteral("Élève"), 2, classes(),
                                             [&changes](const QVariant &v) { changes << v; }, QStringLiteral("Choisir"),
                                             QStringLiteral("Rechercher"), SearchableDropdownStyle::dropdown);
        column->addWidget(field);
        int pageClicks = 0;
        auto *below = new QPushButton(QStringLiteral("Page"));
        column->addStretch(1);
        column->addWidget(below);
        connect(below, &QPushButton::clicked, this, [&pageClicks]() { ++pageClicks; });
        // The layout has to place the box before it is clicked, because the panel's expected
        // position is worked out from the box's geometry.
        QApplication::processEvents();

        auto *box = field->findChild<QPushButton *>(QStringLiteral("searchable_dropdown_box"));
        box->click();
        auto *panel = stage.window.findChild<QFrame *>(QStringLiteral("searchable_dropdown_panel"));
        QVERIFY(panel);
        const QRect fieldRect(box->mapTo(&stage.window, QPoint(0, 0)), box->size());
        QCOMPARE(panel->geometry(), SearchableDropdown::panelGeometry(fieldRect, stage.window.size()));
        QCOMPARE(panel->height(), 320);
        auto *list = panel->findChild<QListWidget *>(QStringLiteral("searchable_dropdown_list"));
        QCOMPARE(list->count(), 4);
        QVERIFY(!list->item(1)->icon().isNull());
        QVERIFY(list->item(0)->icon().isNull());
        auto *search = panel->findChild<QLineEdit *>(QStringLiteral("searchable_dropdown_search"));
        // The search ignores surrounding spaces and case, so this matches "CM1 A", "CM2 B" and
        // "6ème CMA".
        search->setText(QStringLiteral("  cm "));
        QCOMPARE(list->count(), 3);
        search->setText(QStringLiteral("zzz"));
        QVERIFY(list->isHidden());
        QVERIFY(!panel->findChild<QLabel *>(QStringLiteral("searchable_dropdown_empty"))->isHidden());

        // A tap on the page below only closes the panel.
        clickAt(&stage.window, below->geometry().center());
        QCOMPARE(pageClicks, 0);
        QVERIFY(changes.isEmpty());
        QVERIFY(openOverlays(&stage.window).isEmpty());

        // Reopened: a fresh search, and a choice reports its value once.
        box->click();
        // The closed panel is deleted through a posted event. Without this flush, findChild()
        // could return the old panel, with its old search text, under the same object name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        panel = stage.window.findChild<QFrame *>(QStringLiteral("searchable_dropdown_panel"));
        list = panel->findChild<QListWidget *>(QStringLiteral("searchable_dropdown_list"));
        QCOMPARE(panel->findChild<QLineEdit *>(QStringLiteral("searchable_dropdown_search"))->text(), QString());
        QCOMPARE(list->count(), 4);
        // Emits the list's signal directly, so the choice does not depend on where the row is
        // drawn. Row 1 holds the value 2.
        Q_EMIT list->itemClicked(list->item(1));
        QCOMPARE(changes, (QList<QVariant>{2}));
        QVERIFY(openOverlays(&stage.window).isEmpty());
    }

    void dropdownSheet()
    {
        Stage stage(QSize(390, 800));
        QList<QVariant> changes;
        auto *column = new QVBoxLayout(&stage.window);
        auto *field = new SearchableDropdown(QStringLiteral("Élève"), QVariant(), classes(),
                                             [&changes](const QVariant &v) { changes << v; }, QStringLiteral("Choisir"),
                                             QStringLiteral("Rechercher"), SearchableDropdownStyle::bottomSheet);
        column->addWidget(field);
        column->addStretch(1);
        QApplication::processEvents();
        auto *box = field->findChild<QPushButton *>(QStringLiteral("searchable_dropdown_box"));

        box->click();
        auto *sheet = stage.window.findChild<BottomSheetFrame *>(QStringLiteral("searchable_dropdown_sheet"));
        QVERIFY(sheet);
        // It rises from the bottom edge to half the window.
        QCOMPARE(sheet->y(), 800);
        // Partway through the rise the sheet must be between its start and its end. The next step
        // brings the total to 320 ms, when it rests at 400, half of the 800 high window.
        stage.clock.advance(120);
        QVERIFY(sheet->y() > 400 && sheet->y() < 800);
        stage.clock.advance(200);
        QCOMPARE(sheet->geometry(), QRect(0, 400, 390, 400));
        // A swipe down closes it and reports nothing.
        sendMouse(sheet, QEvent::MouseButtonPress, QPoint(100, 4));
        // A drag from 4 to 180 is 176 pixels, enough to close the sheet. The later one from 4 to
        // 40 is just 36 and must not close it.
        sendMouse(sheet, QEvent::MouseMove, QPoint(100, 180));
        sendMouse(sheet, QEvent::MouseButtonRelease, QPoint(100, 180), Qt::NoButton);
        QVERIFY(openOverlays(&stage.window).isEmpty());

        box->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Lets the new sheet finish rising before it is dragged, since the spring-back check
        // expects it to return to its resting place at y = 400.
        stage.clock.advance(320);
        sheet = stage.window.findChild<BottomSheetFrame *>(QStringLiteral("searchable_dropdown_sheet"));
        // A short drag springs back.
        sendMouse(sheet, QEvent::MouseButtonPress, QPoint(100, 4));
        sendMouse(sheet, QEvent::MouseMove, QPoint(100, 40));
        sendMouse(sheet, QEvent::MouseButtonRelease, QPoint(100, 40), Qt::NoButton);
        QCOMPARE(openOverlays(&stage.window).size(), 1);
        // The clock has not moved since the release, so the sheet must be back in place at once.
        QCOMPARE(sheet->y(), 400);
        // Back (Escape) closes it too.
        QTest::keyClick(openOverlays(&stage.window).first(), Qt::Key_Escape);
        QVERIFY(openOverlays(&stage.window).isEmpty());

        box->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        stage.clock.advance(320);
        sheet = stage.window.findChild<BottomSheetFrame *>(QStringLiteral("searchable_dropdown_sheet"));
        auto *list = sheet->findChild<QListWidget *>(QStringLiteral("searchable_dropdown_list"));
        // Row 3 holds the value 4. The list of changes must contain that alone, which also shows
        // that the swipe and the Escape before it reported nothing.
        Q_EMIT list->itemClicked(list->item(3));
        QCOMPARE(changes, (QList<QVariant>{4}));
        QVERIFY(openOverlays(&stage.window).isEmpty());
    }

    void dropdownWithoutItemsOpensNothing()
    {
        Stage stage(QSize(600, 600));
        auto *column = new QVBoxLayout(&stage.window);
        auto *field = new SearchableDropdown(QStringLiteral("Élève"), QVariant(), {}, {}, QStringLiteral("Choisir"),
                                             QString(), SearchableDropdownStyle::dropdown);
        column->addWidget(field);
        QApplication::processEvents();
        // Calls open() directly instead of clicking the box, so the refusal to open is tested in
        // the method itself. With no items and no value, the field goes on showing its hint.
        field->open();
        QVERIFY(openOverlays(&stage.window).isEmpty());
        QVERIFY(field->showsHint());
    }
};

// The .moc include below has to stay after the class: the class uses Q_OBJECT inside a .cpp file,
// so its meta-object code is compiled in here and needs the full definition.
TAVELO_TEST(ShellComponentsTest)
#include "shell_components_test.moc"
