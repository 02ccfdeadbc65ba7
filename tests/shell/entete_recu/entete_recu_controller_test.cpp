// The receipt-header designer's state over the fake back end and a real
// database file: zones seeded from the older texts, the clamps, the older
// texts kept equal to the first centred zones, the preset and a load giving
// every surviving zone field its new text, one save at a time, removals and
// the footer as sent, and the rights that decide the buttons, the menu, the
// route and the locked state.
#include "tests/shell/entete_recu/entete_recu_world.h"
#include "tests/support/test_registry.h"

#include "app/core/navigation/router.h"
#include "app/modules/entete_recu/entete_recu_feature.h"
#include "app/shell/layouts/menu_model.h"
#include "app/shell/layouts/menu_rules.h"
#include "app/shell/my_app.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"

#include <QBuffer>

#include <QJsonArray>
#include <QStackedWidget>

using namespace app;
using enteteworld::EnteteWorld;

namespace {

// Compared character for character with the seeded zone and with the older title, so accents and
// apostrophe have to match the designer's own default.
const QString kEnteteMinistry = QStringLiteral("Ministère de l'enseignement pré-universitaire et de l'Alphabétisation");

// Keeps the order of allZones(), which the tests rely on: they compare whole lists and use
// positions in them.
QStringList enteteZoneIds(const EnteteRecuStyle &style)
{
    QStringList ids;
    for (const EnteteRecuFreeLine &zone : style.allZones())
        ids << zone.id;
    return ids;
}

// Reads the style whether the request carries it as JSON text or as an object. A request without
// the field gives an empty object, so the comparison that follows fails on a missing value instead
// of crashing.
QJsonObject enteteSentStyle(const testsupport::RecordedRequest &request)
{
    const QJsonValue style = configtest::sentFields(request).value(QStringLiteral("entete_recu_style"));
    return style.isString() ? QJsonDocument::fromJson(style.toString().toUtf8()).object() : style.toObject();
}

EnteteRecuFreeLine enteteZone(const char *id, const char *text, const char *column)
{
    EnteteRecuFreeLine zone;
    zone.id = QString::fromLatin1(id);
    zone.text = QString::fromUtf8(text);
    zone.column = QString::fromLatin1(column);
    return zone;
}

// The route's own binding would make the designer; the access alone is tested.
class EnteteRecuNoBinding : public Binding {
public:
    // Left empty so that entering the route creates no controller and needs no service.
    void dependencies() override {}
};

} // namespace

// Test functions build their own EnteteWorld, so nothing stored or sent by one reaches the next.
// The order inside them matters: seed() first, because controller() returns a designer that has
// already loaded, and the controller declared after the world so that it is destroyed before it.
class EnteteRecuControllerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Loaded before the locale is chosen, since expected messages are looked up through the
        // same translations as the designer's.
        AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations"));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    // The locale is shared by the whole process, so it is given back here for whatever runs
    // afterwards.
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }

    void emptyOlderTextsSeedThreeZones()
    {
        EnteteWorld world;
        // Three kinds of missing text: an empty title, a blank motto, and a subtitle that is not
        // stored at all. The title and subtitle get default wording, the blank motto gives no
        // zone, and the school's name is trimmed.
        world.seed(QJsonObject{{"nom", "  Lycée Horizon "}, {"entete_recu_titre", ""}, {"devise", "   "}});
        auto c = world.controller();
        // Checked first, so that a failed load shows up as its own message and not as a wrong list
        // of zones.
        QCOMPARE(c->errorMessage(), QString());
        QCOMPARE(enteteZoneIds(c->style()), (QStringList{"titre", "sous_titre", "ecole"}));
        const QList<EnteteRecuFreeLine> zones = c->style().allZones();
        QCOMPARE(zones.at(0).text, QStringLiteral("République de Guinée"));
        QCOMPARE(zones.at(1).text, kEnteteMinistry);
        QCOMPARE(zones.at(2).text, QStringLiteral("Lycée Horizon"));
        // A selection key is a prefix and the zone's id. After a load in builder mode, the first
        // of these zones is the selected one.
        QCOMPARE(c->selectedKey(), QStringLiteral("line:titre"));
        // The stored texts stay as they were until a zone is edited.
        QCOMPARE(c->titreController.text(), QString());
    }

    void storedImageModeOpensOnTheBanner()
    {
        EnteteWorld world;
        world.seed(QJsonObject{{"nom", "Horizon"},
                               {"entete_recu_style", QJsonObject{{"mode", "image"}, {"is_applicable", true}}}});
        // The selection made by the load depends on the stored mode: "image" gives the banner,
        // where the zones' mode would give a zone.
        auto c = world.controller();
        QCOMPARE(c->selectedKey(), QStringLiteral("banner"));
    }

    void clamps_data()
    {
        // The ranges are 5 to 36 for the font, 0.5 to 6 for the frame and 24 to 140 for a slot. A
        // value outside lands on the nearer limit, and 10.5 inside the range must come back
        // unrounded.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<double>("given");
        QTest::addColumn<double>("stored");
        QTest::newRow("font size above") << "font" << 40.0 << 36.0;
        QTest::newRow("font size below") << "font" << 2.0 << 5.0;
        QTest::newRow("font size within") << "font" << 10.5 << 10.5;
        QTest::newRow("frame width below") << "border" << 0.1 << 0.5;
        QTest::newRow("frame width above") << "border" << 9.0 << 6.0;
        QTest::newRow("slot size above") << "slot" << 200.0 << 140.0;
        QTest::newRow("slot size below") << "slot" << 10.0 << 24.0;
    }
    void clamps()
    {
        QFETCH(QString, operation);
        QFETCH(double, given);
        QFETCH(double, stored);
        EnteteWorld world;
        world.seed(QJsonObject{{"nom", "Horizon"}});
        auto c = world.controller();
        if (operation == QLatin1String("font")) {
            // The font size applies to the selected text, so a zone has to be selected before the
            // setter is called.
            c->select(QStringLiteral("line:ecole"));
            c->setFontSize(given);
            QCOMPARE(c->selectedLineStyle().fontSize, stored);
        } else if (operation == QLatin1String("border")) {
            // The frame's width needs no selection, unlike the font and slot sizes.
            c->setBorderWidth(given);
            QCOMPARE(c->style().borderWidth, stored);
        } else {
            // The size goes to the selected slot. The left one must keep its 64, which shows that
            // the two slots do not share a size.
            c->select(QStringLiteral("right_image"));
            c->setImageSlotSize(given);
            QCOMPARE(c->style().rightImage.size, stored);
            QCOMPARE(c->style().leftImage.size, 64.0);
        }
    }

    void formattingActsOnlyOnText()
    {
        EnteteWorld world;
        world.seed(QJsonObject{{"nom", "Horizon"}});
        auto c = world.controller();
        // A copy of the whole style, so that the comparison after the loop catches a change in any
        // part of it and not just in the texts.
        const EnteteRecuStyle before = c->style();
        for (const char *key : {"border", "left_image", "banner"}) {
            c->select(QString::fromLatin1(key));
            c->setColor(QStringLiteral("#C62828"));
            c->toggleBold();
            c->setFontSize(20);
        }
        QCOMPARE(c->style(), before);
        c->select(QStringLiteral("footer"));
        // Six hexadecimal digits are accepted without the "#" and in lower case, and are stored as
        // "#C62828".
        c->setColor(QStringLiteral("c62828"));
        QCOMPARE(c->style().footerStyle.color, QStringLiteral("#C62828"));
        // A word that is no hexadecimal colour does not leave the red set just before: the
        // footer's colour becomes #0D47A1.
        c->setColor(QStringLiteral("rouge"));
        QCOMPARE(c->style().footerStyle.color, QStringLiteral("#0D47A1"));
        // A zone that is gone changes nothing.
        c->select(QStringLiteral("line:absent"));
        c->toggleItalic();
        // Zones are compared here and not the whole style, because the footer's colour was changed
        // on purpose above.
        QCOMPARE(c->style().allZones(), before.allZones());
    }

    void olderTextsFollowTheCentredZones()
    {
        EnteteWorld world;
        world.seed(QJsonObject{{"nom", "Horizon"}});
        auto c = world.controller();
        // Replace the seeded zones by: center A, right B, full C.
        for (const QString &id : enteteZoneIds(c->style()))
            c->removeZone(id);
        // With the last zone gone there is no text left to select, and the selection falls back to
        // the frame.
        QCOMPARE(c->selectedKey(), QStringLiteral("border"));
        c->addTextZone(QStringLiteral("center"));
        c->addTextZone(QStringLiteral("right"));
        c->addTextZone(QStringLiteral("full"));
        // The ids of added zones are generated, so they are read back here, in the order in which
        // the zones were added.
        const QStringList ids = enteteZoneIds(c->style());
        QCOMPARE(ids.size(), 3);
        QCOMPARE(ids.at(0).left(5), QStringLiteral("zone_"));
        // The older texts take the centred and full-width zones in order: A becomes the title, B
        // is passed over because it stands on the right, C becomes the subtitle, and the third
        // line has nothing left to take.
        c->editLineText(ids.at(0), QStringLiteral("A"));
        c->editLineText(ids.at(1), QStringLiteral("B"));
        c->editLineText(ids.at(2), QStringLiteral("C"));
        QCOMPARE(c->titreController.text(), QStringLiteral("A"));
        QCOMPARE(c->sousTitreController.text(), QStringLiteral("C"));
        QCOMPARE(c->ligne3Controller.text(), QString());
        // A left zone does not count either, and is keyed "meta:".
        c->addTextZone(QStringLiteral("bogus-left"));
        // An unknown column name is not refused; the zone goes to the centre.
        QCOMPARE(c->style().allZones().last().column, QStringLiteral("center"));
        // Moving the zone to the left puts it among leftMeta and changes its key's prefix. The
        // selection has to follow, or it would name a zone that can no longer be found.
        c->setZoneColumn(c->style().allZones().last().id, QStringLiteral("left"));
        QVERIFY(c->selectedKey().startsWith(QStringLiteral("meta:")));
        QCOMPARE(c->style().leftMeta.last().style.align, QStringLiteral("left"));
        QCOMPARE(c->sousTitreController.text(), QStringLiteral("C"));
    }

    void movesStayWithinTheList()
    {
        EnteteWorld world;
        // A stored third line adds a fourth zone, placed before the school's name.
        world.seed(QJsonObject{{"nom", "Horizon"}, {"entete_recu_ligne3", "Ligne"}});
        auto c = world.controller();
        const QStringList ids = enteteZoneIds(c->style());
        QCOMPARE(ids, (QStringList{"titre", "sous_titre", "ligne3", "ecole"}));
        int told = 0;
        // Connected after the load, so the count covers the moves alone.
        connect(c.get(), &EnteteRecuController::previewChanged, this, [&told]() { ++told; });
        // Up from the first place, down from the last, and an unknown id: none may change the
        // order or announce a new preview.
        c->moveZone(QStringLiteral("titre"), -1);
        c->moveZone(QStringLiteral("ecole"), +1);
        c->moveZone(QStringLiteral("absent"), +1);
        QCOMPARE(told, 0);
        QCOMPARE(enteteZoneIds(c->style()), ids);
        // The target is held within the list: from index 0, +10 ends at index 3, the last of four.
        // The whole move is announced once, and the title now takes its text from the new first
        // zone.
        c->moveZone(QStringLiteral("titre"), +10);
        QCOMPARE(enteteZoneIds(c->style()), (QStringList{"sous_titre", "ligne3", "ecole", "titre"}));
        QCOMPARE(c->titreController.text(), kEnteteMinistry);
        QCOMPARE(told, 1);
    }

    void presetAndLoadRefreshSurvivingFields()
    {
        EnteteWorld world;
        // The telephone is stored because the preset builds the footer from it.
        world.seed(QJsonObject{{"nom", "Horizon"}, {"telephone", "622 00 00 00"}});
        auto c = world.controller();
        c->applyGuineePreset();
        QCOMPARE(c->selectedKey(), QStringLiteral("line:l1"));
        QCOMPARE(c->footerController.text(), QStringLiteral("CONTACTS : 622 00 00 00"));
        TextController *field = c->lineControllerFor(QStringLiteral("l1"), QStringLiteral("REPUBLIQUE DE GUINEE"));
        // Setting the field's text and passing it to editLineText are two steps, as when a user
        // types. Both the field and the zone then differ from the preset, and applying it again
        // must reset both.
        field->setText(QStringLiteral("Ma république"));
        c->editLineText(QStringLiteral("l1"), field->text());
        c->applyGuineePreset();
        // The empty second argument shows that a field which already exists keeps its own text and
        // does not take the one passed in.
        QCOMPARE(c->lineControllerFor(QStringLiteral("l1"), QString())->text(), QStringLiteral("REPUBLIQUE DE GUINEE"));
        QCOMPARE(c->titreController.text(), QStringLiteral("REPUBLIQUE DE GUINEE"));
        // Index 3 in the full list, yet first for the older title: the three zones before it are
        // not counted as centred. The sent "zones" array is read at the same index below.
        QCOMPARE(c->style().allZones().at(3).text, QStringLiteral("REPUBLIQUE DE GUINEE"));

        // The save sends the preset's text, and a load gives the stored one.
        QVERIFY(c->canEdit());
        QCoro::waitFor(c->save());
        QCOMPARE(world.saves().size(), 1);
        const QJsonArray zones = enteteSentStyle(world.saves().first()).value("zones").toArray();
        QCOMPARE(zones.at(3).toObject().value("text").toString(), QStringLiteral("REPUBLIQUE DE GUINEE"));
        // Only the field is changed, not the zone, so the style still holds HORIZON. The load must
        // put that text back into the field, or the screen would show one text and save another.
        c->lineControllerFor(QStringLiteral("l3"), QString())->setText(QStringLiteral("périmé"));
        QCoro::waitFor(c->load());
        QCOMPARE(c->lineControllerFor(QStringLiteral("l3"), QString())->text(), QStringLiteral("HORIZON"));
        // A zone that is gone loses its field.
        c->removeZone(QStringLiteral("l3"));
        // Looks the field up by id and gives null once removeZone has dropped it.
        QCOMPARE(c->existingLineController(QStringLiteral("l3")), nullptr);
    }

    void twoQuickSavesSendOneRequest()
    {
        EnteteWorld world;
        world.seed(QJsonObject{{"nom", "Horizon"}});
        auto c = world.controller();
        *world.saveDelayMs = 300;
        c->setFooterText(QStringLiteral("  Contacts : 622  "));
        // A QCoro task starts running when it is called, so the first save is under way before the
        // second begins. With the answer held back for 300 ms, the second call meets isSaving()
        // and sends nothing.
        auto first = c->save();
        auto second = c->save();
        QVERIFY(c->isSaving());
        // Tasks cannot be copied, hence the moves. Both are awaited so that no save is still
        // running when the world goes.
        QCoro::waitFor(std::move(second));
        QCoro::waitFor(std::move(first));
        QVERIFY(!c->isSaving());
        QCOMPARE(world.saves().size(), 1);
        const testsupport::RecordedRequest sent = world.saves().first();
        QCOMPARE(sent.method, QStringLiteral("PUT"));
        // Blanks around the footer are removed from what is sent.
        QCOMPARE(enteteSentStyle(sent).value("footer_text").toString(), QStringLiteral("Contacts : 622"));
        QCOMPARE(enteteSentStyle(sent).value("version").toInt(), 2);
        QCOMPARE(world.f.ui.notices.last().tone, WriteOutcome::Tone::Success);
    }

    void removalsAreSentOnceThenForgotten()
    {
        EnteteWorld world;
        world.seed(QJsonObject{{"nom", "Horizon"}, {"entete_recu_img_gauche", "entete/g.png"}});
        auto c = world.controller();
        // Clearing does two things: the style's source becomes "none", and a flag records that the
        // stored file has to be removed.
        c->clearImage(QStringLiteral("left"));
        QCOMPARE(c->style().leftImage.source, QStringLiteral("none"));
        QVERIFY(c->clearImgGauche());
        QCoro::waitFor(c->save());
        QCOMPARE(world.saves().size(), 1);
        // A save that removes a picture goes out as a POST with a "clear_" field set to "1". For a
        // picture left alone the field is absent, not "0".
        QCOMPARE(world.saves().first().method, QStringLiteral("POST"));
        QCOMPARE(configtest::sentFields(world.saves().first()).value("clear_entete_recu_img_gauche").toString(),
                 QStringLiteral("1"));
        QVERIFY(!configtest::sentFields(world.saves().first()).contains("clear_entete_recu_banner"));
        // The flag falls after the successful save. If it stayed up, the next save would ask for
        // the removal again; instead it is a plain PUT.
        QVERIFY(!c->clearImgGauche());
        QCoro::waitFor(c->save());
        QCOMPARE(world.saves().last().method, QStringLiteral("PUT"));
    }

    void pickedBannerSwitchesToImageMode()
    {
        EnteteWorld world;
        world.seed(QJsonObject{{"nom", "Horizon"}});
        auto c = world.controller();
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        // The picture is encoded in memory, so the test needs no file on disk.
        QByteArray png;
        QBuffer buffer(&png);
        image.save(&buffer, "PNG");
        world.picked = PickedFile{png, QStringLiteral("banniere.png"), {}, {}};
        QCoro::waitFor(c->pickImage(QStringLiteral("banner")));
        QCOMPARE(c->style().mode, QStringLiteral("image"));
        QCOMPARE(c->selectedKey(), QStringLiteral("banner"));
        // At 40 px wide the banner is small enough to be kept byte for byte, under its own name.
        QCOMPARE(c->bannerBytes(), std::optional<QByteArray>(png));
        QCOMPARE(c->bannerFile()->name, QStringLiteral("banniere.png"));
        // With nothing picked, as when the user cancels, the left slot keeps its "logo" source.
        world.picked.reset();
        QCoro::waitFor(c->pickImage(QStringLiteral("left")));
        QCOMPARE(c->style().leftImage.source, QStringLiteral("logo"));
        // A wide photo comes down to 2000 px.
        QImage wide(2400, 600, QImage::Format_RGB32);
        wide.fill(Qt::blue);
        QByteArray widePng;
        QBuffer wideBuffer(&widePng);
        wide.save(&wideBuffer, "PNG");
        world.picked = PickedFile{widePng, QStringLiteral("photo.png"), {}, {}};
        QCoro::waitFor(c->pickImage(QStringLiteral("left")));
        QCOMPARE(c->style().leftImage.source, QStringLiteral("custom"));
        QCOMPARE(c->selectedKey(), QStringLiteral("left_image"));
        // Bringing the photo down from 2400 to 2000 px also changes its format, so the name's
        // ending goes from png to jpg.
        QCOMPARE(c->imgGaucheFile()->name, QStringLiteral("photo.jpg"));
        QCOMPARE(QImage::fromData(*c->imgGaucheBytes()).width(), 2000);
    }

    // Which rights open the designer, let it save, show its menu entry and
    // let its route be entered.
    void rights_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("view");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("menuAndRoute");
        // Viewing is given by either the header's key or the settings' key, and so is editing.
        QTest::newRow("header view only") << QStringList{"afficher_entete_recu"} << true << false << true;
        QTest::newRow("header view and edit")
            << QStringList{"afficher_entete_recu", "modifier_entete_recu"} << true << true << true;
        QTest::newRow("settings view only") << QStringList{"afficher_configuration"} << true << false << true;
        QTest::newRow("settings view and edit")
            << QStringList{"afficher_configuration", "modifier_configuration"} << true << true << true;
        // The edit key alone does not open the designer: the menu and the route follow the view
        // right.
        QTest::newRow("header edit alone") << QStringList{"modifier_entete_recu"} << false << true << false;
        QTest::newRow("another screen's keys") << QStringList{"afficher_eleve"} << false << false << false;
    }
    void rights()
    {
        QFETCH(QStringList, keys);
        QFETCH(bool, view);
        QFETCH(bool, edit);
        QFETCH(bool, menuAndRoute);
        EnteteWorld world(keys);
        world.seed(QJsonObject{{"nom", "Horizon"}});
        auto c = world.controller();
        QCOMPARE(c->canView(), view);
        QCOMPARE(c->canEdit(), edit);
        // Without the view right the designer must not even ask for the settings, neither on
        // opening nor on an explicit load() below.
        const int gets = world.f.backend.count("GET", "/config-app");
        QCOMPARE(gets > 0, view);
        if (!view) {
            QCOMPARE(c->errorMessage(), AppTranslations::tr(QStringLiteral("entete_recu_no_permission")));
            QCoro::waitFor(c->load());
            QCOMPARE(world.f.backend.count("GET", "/config-app"), 0);
        }
        QCoro::waitFor(c->save());
        // Saving depends on the edit right alone: the row with just "modifier_entete_recu" sends
        // one request although nothing was loaded.
        QCOMPARE(world.saves().size(), edit ? 1 : 0);
        if (!edit)
            QCOMPARE(world.f.ui.notices.last().message,
                     AppTranslations::tr(QStringLiteral("entete_recu_no_permission_edit")));

        const FeatureModule feature = enteteRecuFeature();
        QCOMPARE(feature.menuEntries.size(), 1);
        QCOMPARE(MenuModel::allows(feature.menuEntries.first(), MenuAccess::fromSession(world.f.session)), menuAndRoute);
        // A copy of the real route keeps its access conditions. Page and binding are replaced, so
        // that what decides the outcome is the access rule and not whether the screen can be
        // built.
        RouteDefinition route = feature.routes.front();
        route.page = []() { return new QWidget(); };
        route.binding = []() { return std::make_unique<EnteteRecuNoBinding>(); };
        // Declared before the router that uses it, so it is destroyed after it.
        QStackedWidget stack;
        Router router(&stack, {route}, QStringLiteral("/none"), []() { return new QWidget(); });
        // Has to be installed before toNamed(), as the rule acts when the route is entered.
        MyApp::installAccessRule(router);
        router.toNamed(QStringLiteral("/entete-recu"));
        // A refused navigation leaves the router on another route, so comparing the current one
        // tells whether it was let in.
        QCOMPARE(router.currentRoute() == QLatin1String("/entete-recu"), menuAndRoute);
    }
};

// The class with Q_OBJECT is defined in this source file, which is why its generated moc file is
// included right after.
TAVELO_TEST(EnteteRecuControllerTest)
#include "entete_recu_controller_test.moc"
