// "/entete-recu" over the fake back end and a real database file: renders
// at 390, 800 and 1280 px and the two columns from 980 px, the preview's
// elements and what a tap selects (no zones, image mode without a banner,
// the blank classic header; PNGs saved when TAVELO_SHOTS_DIR is set), the
// format toolbar's label and colour entry, the panels' empty state and
// arrows, the locked page and the save button the rights allow.
#include "tests/shell/entete_recu/entete_recu_world.h"
#include "tests/support/render_at_widths.h"
#include "tests/support/test_registry.h"

#include "app/modules/entete_recu/views/entete_recu_canvas.h"
#include "app/modules/entete_recu/views/entete_recu_hex_field.h"
#include "app/modules/entete_recu/views/entete_recu_panels.h"
#include "app/modules/entete_recu/views/entete_recu_toolbar.h"
#include "app/modules/entete_recu/views/entete_recu_view.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"
#include "app/widgets/state_view.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

using namespace app;
using enteteworld::EnteteWorld;

namespace {

// The telephone gives the preset something for its footer, and the name and motto fill the zones.
QJsonObject enteteScreenSettings()
{
    return QJsonObject{{"nom", "Lycée Horizon"}, {"devise", "Travail"}, {"telephone", "622 00 00 00"},
                       {"email", "direction@horizon.gn"}};
}

// Asks whether the widget would show within its window, so a hidden parent counts as hidden. A
// null pointer gives false: a negated check therefore also holds when no child bears the name,
// which matters when an object name is changed.
bool enteteShown(const QWidget *widget)
{
    return widget && widget->isVisibleTo(widget->window());
}

// With a null controller the view looks up the registered one itself. The wait lets the first
// layout finish, since widths and item boxes mean nothing before it.
std::unique_ptr<EnteteRecuView> enteteViewAt(EnteteRecuController *c, int width, int height = 1400)
{
    auto view = std::make_unique<EnteteRecuView>(c);
    view->resize(width, height);
    view->show();
    QTest::qWait(60);
    return view;
}

// Positions in this list match those in items(), so an index found here can be used to fetch the
// item's box.
QStringList enteteItemKeys(const EnteteRecuCanvas *canvas)
{
    QStringList keys;
    for (const EnteteRecuCanvas::Item &item : canvas->items())
        keys << item.key;
    return keys;
}

} // namespace

// The tests take the controller from registered(), which returns a pointer they do not own, and
// act on it directly while the widgets are on show. Views and panels are declared after the world,
// so they are destroyed before the controller they watch. Short waits stand between a change and
// the check of what is visible, because the widgets may refresh from the event loop.
class EnteteRecuScreenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations"));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }

    void rendersAtThreeWidths()
    {
        EnteteWorld world;
        world.seed(enteteScreenSettings());
        EnteteRecuController *c = world.registered();
        c->applyGuineePreset();
        // Passing no controller makes the view find the registered one, which the next check
        // confirms.
        auto view = enteteViewAt(nullptr, 1280);
        QCOMPARE(view->controller(), c);
        // The checks run at each width in turn. A failing QVERIFY returns from this lambda only,
        // so the remaining widths may still be tried.
        testsupport::renderAtWidths(view.get(), QStringLiteral("entete_recu"), 1500, [&](int width) {
            QTest::qWait(40);
            // 390 and 800 px give one column and 1280 gives two.
            QCOMPARE(view->isTwoColumns(), width >= 980);
            QVERIFY(enteteShown(view->findChild<QWidget *>(QStringLiteral("entete_recu_editor"))));
            QVERIFY(enteteShown(view->findChild<QWidget *>(QStringLiteral("entete_recu_toolbar"))));
            QVERIFY(enteteShown(view->findChild<QWidget *>(QStringLiteral("entete_recu_canvas"))));
            QVERIFY(enteteShown(view->findChild<QWidget *>(QStringLiteral("entete_recu_save"))));
            // The centre keeps room for its lines beside the side columns.
            const auto *canvas = view->findChild<EnteteRecuCanvas *>(QStringLiteral("entete_recu_canvas"));
            // Other items are passed over; the preset's first centred line must keep at least 50
            // px, or its text would be squeezed between the side columns.
            for (const EnteteRecuCanvas::Item &item : canvas->items())
                if (item.key == QLatin1String("line:l1"))
                    QVERIFY2(item.box.width() >= 50, qPrintable(QString::number(item.box.width())));
            // No column is wider than its scrolling area.
            for (const char *name : {"entete_recu_preview_column", "entete_recu_editor_column"}) {
                const QWidget *column = view->findChild<QWidget *>(QString::fromLatin1(name));
                // The message carries the column's minimum width, which tells whether its content
                // is what forces it beyond the view.
                QVERIFY2(column->width() <= width, qPrintable(QStringLiteral("%1 %2 at %3 (min %4)").arg(QString::fromLatin1(name)).arg(column->width()).arg(width).arg(column->minimumSizeHint().width())));
            }
        });
    }

    void twoColumnsFrom980()
    {
        EnteteWorld world;
        world.seed(enteteScreenSettings());
        EnteteRecuController *c = world.registered();
        // One pixel below the limit. The same view is then widened to 980, so the test covers the
        // switch on a live screen and not just the first layout.
        auto view = enteteViewAt(c, 979);
        QVERIFY(!view->isTwoColumns());
        QVERIFY(enteteShown(view->findChild<QScrollArea *>(QStringLiteral("entete_recu_single_scroll"))));
        view->resize(980, 1400);
        QTest::qWait(30);
        QVERIFY(view->isTwoColumns());
        QVERIFY(enteteShown(view->findChild<QScrollArea *>(QStringLiteral("entete_recu_preview_scroll"))));
        // The single scrolling area has to disappear when the two others show, or the content
        // would have two homes.
        QVERIFY(!enteteShown(view->findChild<QScrollArea *>(QStringLiteral("entete_recu_single_scroll"))));
    }

    // The three preview faces worth a look, and what a tap selects on each.
    void previewFaces()
    {
        EnteteWorld world;
        // An empty name and a style without a mode: the designer opens as a builder, with zones
        // that are removed below.
        world.seed(QJsonObject{{"nom", ""}, {"entete_recu_style", QJsonObject{{"is_applicable", true}}}});
        EnteteRecuController *c = world.registered();
        auto view = enteteViewAt(c, 1280);
        auto *canvas = view->findChild<EnteteRecuCanvas *>(QStringLiteral("entete_recu_canvas"));
        QVERIFY(canvas);

        // Builder without zones: the slots around an empty centre, the footer.
        for (const EnteteRecuFreeLine &zone : c->style().allZones())
            c->removeZone(zone.id);
        QTest::qWait(30);
        QVERIFY(!canvas->isClassic());
        // The order is part of the check: the frame comes first, then the left and right slots,
        // which are fetched by position 1 and 2 just below.
        QCOMPARE(enteteItemKeys(canvas), (QStringList{"border", "left_image", "right_image", "footer"}));
        const QRectF left = canvas->items().at(1).box;
        const QRectF right = canvas->items().at(2).box;
        // Between the two slots nothing but the frame is hit.
        QCOMPARE(canvas->keyAt(QPointF((left.right() + right.left()) / 2, left.center().y())), QStringLiteral("border"));
        // Boxes are in the canvas's own coordinates, so their centres can be given to the mouse
        // click directly.
        QTest::mouseClick(canvas, Qt::LeftButton, {}, right.center().toPoint());
        QCOMPARE(c->selectedKey(), QStringLiteral("right_image"));
        testsupport::saveShot(canvas, QStringLiteral("entete_recu_preview_no_zones"));

        // Image mode without a banner: one target, the banner.
        c->setMode(QStringLiteral("image"));
        QTest::qWait(30);
        QCOMPARE(enteteItemKeys(canvas), QStringList{"banner"});
        QCOMPARE(canvas->keyAt(canvas->items().first().box.center()), QStringLiteral("banner"));
        // Near the corner, outside the banner, a tap hits nothing and the key is empty: in image
        // mode there is no frame behind it to select.
        QCOMPARE(canvas->keyAt(QPointF(2, 2)), QString());
        auto *panels = view->findChild<EnteteRecuPanels *>();
        // The banner's panel takes the place of the builder's panels, and with no banner there is
        // nothing to clear.
        QVERIFY(enteteShown(panels->findChild<QWidget *>(QStringLiteral("entete_recu_banner_panel"))));
        QVERIFY(!enteteShown(panels->findChild<QWidget *>(QStringLiteral("entete_recu_builder_panels"))));
        QVERIFY(!enteteShown(panels->findChild<QWidget *>(QStringLiteral("entete_recu_clear_banner"))));
        testsupport::saveShot(canvas, QStringLiteral("entete_recu_preview_banner_empty"));

        // Not applicable: the classic header, nothing to select, no toolbar.
        c->setIsApplicable(false);
        QTest::qWait(30);
        QVERIFY(canvas->isClassic());
        QVERIFY(canvas->items().isEmpty());
        QVERIFY(!enteteShown(view->findChild<QWidget *>(QStringLiteral("entete_recu_toolbar"))));
        QCOMPARE(view->findChild<QLabel *>(QStringLiteral("entete_recu_preview_subtitle"))->text(),
                 AppTranslations::tr(QStringLiteral("entete_recu_preview_classic_hint")));
        testsupport::saveShot(canvas, QStringLiteral("entete_recu_preview_classic_blank"));

        // Applicable for identity cards: the warning, still classic.
        c->setIsApplicable(true);
        // Applicable alone is not enough: a type other than the receipt keeps the classic header,
        // and the warning says so. Setting "recu" brings the toolbar back without touching the
        // other settings.
        c->setDocumentType(QStringLiteral("carte"));
        QTest::qWait(30);
        QVERIFY(canvas->isClassic());
        QVERIFY(enteteShown(view->findChild<QWidget *>(QStringLiteral("entete_recu_type_warning"))));
        c->setDocumentType(QStringLiteral("recu"));
        QTest::qWait(30);
        QVERIFY(!enteteShown(view->findChild<QWidget *>(QStringLiteral("entete_recu_type_warning"))));
        QVERIFY(enteteShown(view->findChild<QWidget *>(QStringLiteral("entete_recu_toolbar"))));
    }

    void tapOnAZoneSelectsIt()
    {
        EnteteWorld world;
        world.seed(enteteScreenSettings());
        EnteteRecuController *c = world.registered();
        c->applyGuineePreset();
        auto view = enteteViewAt(c, 1280);
        auto *canvas = view->findChild<EnteteRecuCanvas *>(QStringLiteral("entete_recu_canvas"));
        QTest::qWait(30);
        const QStringList keys = enteteItemKeys(canvas);
        // One key of each kind that can be tapped in a filled header: a side zone, a centred line,
        // the footer and a picture slot.
        for (const QString &key : {"meta:meta_2", "line:l3", "footer", "left_image"}) {
            // Checked before the lookup, because indexOf() gives -1 for a missing key and at() may
            // not be called with it.
            QVERIFY2(keys.contains(key), qPrintable(key));
            // The box is read again on each turn, after the selection made by the previous tap.
            const QRectF box = canvas->items().at(keys.indexOf(key)).box;
            QTest::mouseClick(canvas, Qt::LeftButton, {}, box.center().toPoint());
            QCOMPARE(c->selectedKey(), key);
        }
        // The selection moves nothing.
        QTest::qWait(30);
        QCOMPARE(enteteItemKeys(canvas), keys);
    }

    void toolbarFollowsTheSelection()
    {
        EnteteWorld world;
        world.seed(enteteScreenSettings());
        EnteteRecuController *c = world.registered();
        // Made without the view around it, so it has to follow the controller by itself.
        EnteteRecuToolbar toolbar(c);
        toolbar.resize(700, 200);
        toolbar.show();
        // Adding a zone also selects it, which is why the toolbar's label follows the edits below
        // without a call to select().
        c->addTextZone(QStringLiteral("center"));
        const QString id = c->style().allZones().last().id;
        c->editLineText(id, QString(28, QLatin1Char('a')));
        // Up to 28 characters are shown whole. With 29 the first 28 are kept and an ellipsis is
        // added. No wait stands between edit and check, so the label has to be current at once.
        QCOMPARE(toolbar.targetLabel(), QString(28, QLatin1Char('a')));
        c->editLineText(id, QString(29, QLatin1Char('b')));
        QCOMPARE(toolbar.targetLabel(), QString(28, QLatin1Char('b')) + QStringLiteral("…"));
        c->editLineText(id, QStringLiteral("   "));
        // A text of blanks counts as empty and the general zone label is used, so the label is
        // never a blank.
        QCOMPARE(toolbar.targetLabel(), AppTranslations::tr(QStringLiteral("entete_recu_zone_label")));
        QTest::qWait(20);
        QVERIFY(enteteShown(toolbar.findChild<QWidget *>(QStringLiteral("entete_recu_text_toolbar"))));
        // The motto's entry shows for a centred zone and must go when the footer is selected,
        // although both are texts.
        QVERIFY(enteteShown(toolbar.findChild<QWidget *>(QStringLiteral("entete_recu_motto_spans"))));

        c->select(QStringLiteral("footer"));
        QTest::qWait(20);
        QCOMPARE(toolbar.targetLabel(), AppTranslations::tr(QStringLiteral("entete_recu_footer")));
        QVERIFY(!enteteShown(toolbar.findChild<QWidget *>(QStringLiteral("entete_recu_motto_spans"))));
        // A swatch applies its colour.
        QTest::mouseClick(toolbar.findChild<QToolButton *>(QStringLiteral("entete_recu_swatch_C62828")), Qt::LeftButton);
        QCOMPARE(c->style().footerStyle.color, QStringLiteral("#C62828"));

        c->select(QStringLiteral("left_image"));
        QTest::qWait(20);
        QVERIFY(enteteShown(toolbar.findChild<QWidget *>(QStringLiteral("entete_recu_image_toolbar"))));
        // The button for choosing a file makes sense with the "custom" source only, so it is
        // hidden until that source is clicked.
        QVERIFY(!enteteShown(toolbar.findChild<QWidget *>(QStringLiteral("entete_recu_toolbar_pick"))));
        QTest::mouseClick(toolbar.findChild<QPushButton *>(QStringLiteral("entete_recu_source_custom")), Qt::LeftButton);
        QTest::qWait(20);
        QCOMPARE(c->style().leftImage.source, QStringLiteral("custom"));
        QVERIFY(enteteShown(toolbar.findChild<QWidget *>(QStringLiteral("entete_recu_toolbar_pick"))));

        // The left slot was selected a moment ago, but in image mode its tools have to give way to
        // the banner's hint.
        c->setMode(QStringLiteral("image"));
        QTest::qWait(20);
        QVERIFY(enteteShown(toolbar.findChild<QWidget *>(QStringLiteral("entete_recu_toolbar_banner_hint"))));
        QVERIFY(!enteteShown(toolbar.findChild<QWidget *>(QStringLiteral("entete_recu_image_toolbar"))));
    }

    void colourEntry_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("applied");
        // The second column is the colour handed on, in upper case with "#". An entry without six
        // digits gives an empty text.
        QTest::newRow("lower case without #") << "c62828" << "#C62828";
        QTest::newRow("with # and blanks") << " #1b5e20 " << "#1B5E20";
        QTest::newRow("five digits") << "#12345" << "";
        QTest::newRow("empty") << "" << "";
    }
    void colourEntry()
    {
        QFETCH(QString, typed);
        QFETCH(QString, applied);
        // The conversion is tested on the raw entry, blanks included, and then through the field
        // with the Return key.
        QCOMPARE(EnteteRecuHexField::committedColor(typed), applied);
        // Declared before the field, whose callback writes into it. It starts empty, so a refused
        // entry leaves the expected empty text.
        QString got;
        EnteteRecuHexField field([&got](const QString &c) { got = c; });
        field.setText(typed.trimmed());
        QTest::keyClick(&field, Qt::Key_Return);
        QCOMPARE(got, applied);
        // A colour given in another case does not replace what was typed.
        field.setText(QStringLiteral("#c62828"));
        field.setColorText(QStringLiteral("#C62828"));
        // Both texts are the same colour. Rewriting the field would change the letters under the
        // user's cursor, so it is left as typed; a different colour does replace it.
        QCOMPARE(field.text(), QStringLiteral("#c62828"));
        field.setColorText(QStringLiteral("#000000"));
        QCOMPARE(field.text(), QStringLiteral("#000000"));
    }

    void panelsWithoutZonesAndWithOne()
    {
        EnteteWorld world;
        world.seed(enteteScreenSettings());
        EnteteRecuController *c = world.registered();
        // The panels work without the view, driven by the controller alone.
        EnteteRecuPanels panels(c);
        panels.resize(600, 1200);
        panels.show();
        for (const EnteteRecuFreeLine &zone : c->style().allZones())
            c->removeZone(zone.id);
        QTest::qWait(30);
        // The counter and the empty state must agree: zero zones, and a button that offers to add
        // one.
        QCOMPARE(panels.findChild<QLabel *>(QStringLiteral("entete_recu_zone_count"))->text(), QStringLiteral("0"));
        QVERIFY(enteteShown(panels.findChild<QWidget *>(QStringLiteral("entete_recu_empty_zones"))));
        QTest::mouseClick(panels.findChild<QPushButton *>(QStringLiteral("entete_recu_empty_add")), Qt::LeftButton);
        QTest::qWait(30);
        QCOMPARE(c->style().allZones().size(), 1);
        QCOMPARE(c->style().allZones().first().column, QStringLiteral("center"));
        // The tile's object name ends with the zone's generated id, so the id is read from the
        // style first.
        const QString id = c->style().allZones().first().id;
        auto *tile = panels.findChild<QWidget *>(QStringLiteral("entete_recu_zone_tile_") + id);
        QVERIFY(tile);
        QVERIFY(enteteShown(tile));
        // A single zone is both first and last, so neither arrow has anywhere to move it.
        QVERIFY(!tile->findChild<QToolButton *>(QStringLiteral("entete_recu_move_up"))->isEnabled());
        QVERIFY(!tile->findChild<QToolButton *>(QStringLiteral("entete_recu_move_down"))->isEnabled());
        // The number in the label counts from 1, while positions in the list count from 0.
        QCOMPARE(tile->findChild<QLabel *>(QStringLiteral("entete_recu_zone_label"))->text(),
                 AppTranslations::tr(QStringLiteral("entete_recu_zone_label")) + QStringLiteral(" 1"));
        // Typing in the tile edits the zone; the field keeps its text.
        auto *field = tile->findChild<QPlainTextEdit *>(QStringLiteral("entete_recu_zone_field"));
        // Setting the text raises the same change signal as typing. The zone has to follow at
        // once, and with it the older title, which copies the first centred zone.
        field->setPlainText(QStringLiteral("Direction"));
        QCOMPARE(c->style().allZones().first().text, QStringLiteral("Direction"));
        QCOMPARE(c->titreController.text(), QStringLiteral("Direction"));
        // The footer's clear button shows with a footer text.
        QVERIFY(!enteteShown(panels.findChild<QWidget *>(QStringLiteral("entete_recu_clear_footer"))));
        panels.findChild<QPlainTextEdit *>(QStringLiteral("entete_recu_footer_field"))->setPlainText(QStringLiteral("Tel"));
        QTest::qWait(30);
        QCOMPARE(c->style().footerText, QStringLiteral("Tel"));
        QVERIFY(enteteShown(panels.findChild<QWidget *>(QStringLiteral("entete_recu_clear_footer"))));
        // The tile fetched before the edits is used again, so typing has to refresh tiles in
        // place. Rebuilding them would leave this pointer dangling.
        QTest::mouseClick(tile->findChild<QToolButton *>(QStringLiteral("entete_recu_remove_zone")), Qt::LeftButton);
        QTest::qWait(30);
        QVERIFY(c->style().allZones().isEmpty());
    }

    void lockedWithoutTheViewRight()
    {
        // A key of another screen: the user is signed in but may not view the header.
        EnteteWorld world(QStringList{QStringLiteral("afficher_eleve")});
        world.seed(enteteScreenSettings());
        EnteteRecuController *c = world.registered();
        auto view = enteteViewAt(c, 800);
        auto *error = view->findChild<StateView *>(QStringLiteral("entete_recu_error"));
        QVERIFY(enteteShown(error));
        QCOMPARE(error->messageLabel()->text(), AppTranslations::tr(QStringLiteral("entete_recu_no_permission")));
        // The error's button tries again. Without the right the page has to stay locked, and the
        // count below shows that the settings were not requested by the opening or by the retry.
        QTest::mouseClick(error->actionButton(), Qt::LeftButton);
        QTest::qWait(50);
        QVERIFY(enteteShown(error));
        QCOMPARE(world.f.backend.count("GET", "/config-app"), 0);
        testsupport::saveShot(view.get(), QStringLiteral("entete_recu_locked"));
    }

    void saveButtonFollowsTheRights()
    {
        for (const bool edit : {false, true}) {
            // The settings' view key opens the screen without letting it save, so the button is
            // there but disabled.
            EnteteWorld world(edit ? enteteworld::editorKeys() : QStringList{QStringLiteral("afficher_configuration")});
            world.seed(enteteScreenSettings());
            EnteteRecuController *c = world.registered();
            auto view = enteteViewAt(c, 1280);
            auto *save = view->findChild<QPushButton *>(QStringLiteral("entete_recu_save"));
            QCOMPARE(save->isEnabled(), edit);
            if (!edit)
                continue;
            *world.saveDelayMs = 300;
            QTest::mouseClick(save, Qt::LeftButton);
            // 50 ms is well inside the 300 ms the answer is held back, so the checks below see the
            // save still running.
            QTest::qWait(50);
            QCOMPARE(save->text(), QStringLiteral("..."));
            QVERIFY(!save->isEnabled());
            // A click on the disabled button must not count as a second save; after settling there
            // is one request and the button can be used again.
            QTest::mouseClick(save, Qt::LeftButton);
            EnteteWorld::settle(*c);
            QCOMPARE(world.saves().size(), 1);
            QVERIFY(save->isEnabled());
        }
    }
};

TAVELO_TEST(EnteteRecuScreenTest)
#include "entete_recu_screen_test.moc"
