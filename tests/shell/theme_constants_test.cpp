/*
 * Pins down the rules that screens are sized and coloured by: width classes, tile columns,
 * adaptive sizes, contrast, hex colours and the default theme colours. The width and contrast
 * checks are tables with values on and just beside each threshold, passed to static functions. The
 * colour source and the measured screen size are global state, so cleanup() resets both, and some
 * tests rely on starting from that unset state. Real widgets are created only to see which child a
 * layout shows and what the logo paints.
 */
#include "tests/support/test_registry.h"

#include "app/core/constants/app_logo.h"
#include "app/core/constants/dynamic_app_colors.h"
#include "app/core/constants/hex_color.h"
#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/size_config.h"

#include <QHBoxLayout>
#include <QTest>

using app::appColors;
using app::DynamicAppColors;
using app::HexColor;
using app::ResponsiveLayout;
using app::SizeConfig;
using app::ThemeColors;

class ThemeConstantsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // If a check fails early in appColoursFollowTheThemeSource(), the source left behind still
    // refers to that test's local theme, and the next reader would use a dead object.
    void cleanup()
    {
        appColors().setThemeSource({});
        SizeConfig::reset();
    }

    void breakpoints_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("expected"); // ResponsiveLayout::WidthClass
        QTest::newRow("599") << 599.0 << int(ResponsiveLayout::WidthClass::Mobile);
        QTest::newRow("599.9") << 599.9 << int(ResponsiveLayout::WidthClass::Mobile);
        QTest::newRow("600") << 600.0 << int(ResponsiveLayout::WidthClass::Tablet);
        QTest::newRow("999") << 999.0 << int(ResponsiveLayout::WidthClass::Tablet);
        QTest::newRow("999.9") << 999.9 << int(ResponsiveLayout::WidthClass::Tablet);
        QTest::newRow("1000") << 1000.0 << int(ResponsiveLayout::WidthClass::Desktop);
    }

    void breakpoints()
    {
        QFETCH(double, width);
        QFETCH(int, expected);
        QCOMPARE(int(ResponsiveLayout::classify(width)), expected);
        // The three predicates must agree with classify(), so exactly one is true for a width. As
        // 599.9 is still mobile, the width must not be rounded before it is compared.
        QCOMPARE(ResponsiveLayout::isMobile(width), expected == int(ResponsiveLayout::WidthClass::Mobile));
        QCOMPARE(ResponsiveLayout::isTablet(width), expected == int(ResponsiveLayout::WidthClass::Tablet));
        QCOMPARE(ResponsiveLayout::isDesktop(width), expected == int(ResponsiveLayout::WidthClass::Desktop));
    }

    // Tiles: one column below 560, two below 880, three below 1200, then four.
    void tileColumns_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("390") << 390.0 << 1;
        QTest::newRow("559") << 559.0 << 1;
        QTest::newRow("560") << 560.0 << 2;
        QTest::newRow("879") << 879.0 << 2;
        QTest::newRow("880") << 880.0 << 3;
        QTest::newRow("1199") << 1199.0 << 3;
        QTest::newRow("1200") << 1200.0 << 4;
        QTest::newRow("2560") << 2560.0 << 4;
    }
    void tileColumns()
    {
        QFETCH(double, width);
        QTEST(ResponsiveLayout::tileColumns(width), "columns");
    }

    // Larger tiles: 1, 2, 3, then 4 columns at 600, 900 and 1200.
    void largeTileColumns_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("390") << 390.0 << 1;
        QTest::newRow("599") << 599.0 << 1;
        QTest::newRow("600") << 600.0 << 2;
        QTest::newRow("899") << 899.0 << 2;
        QTest::newRow("900") << 900.0 << 3;
        QTest::newRow("1199") << 1199.0 << 3;
        QTest::newRow("1200") << 1200.0 << 4;
    }
    void largeTileColumns()
    {
        QFETCH(double, width);
        QTEST(ResponsiveLayout::largeTileColumns(width), "columns");
    }

    // At exactly 600 the two helpers differ: ResponsiveLayout already says tablet, SizeConfig does
    // not until the width is above it. Swapping one for the other would change the answer for that
    // width.
    void sizeConfigTabletIsStrictlyAbove600()
    {
        SizeConfig::init(QSizeF(600, 900));
        QVERIFY(!SizeConfig::isTablet());
        QVERIFY(ResponsiveLayout::isTablet(600.0));
        SizeConfig::init(QSizeF(601, 900));
        QVERIFY(SizeConfig::isTablet());
    }

    // The window is 1200 wide but the layout is held at 700, so it shows the medium child by its
    // own width. isDesktop(), given the same widget, still answers desktop, so it does not go by
    // those 700 pixels.
    void layoutDecidesOnItsOwnWidth()
    {
        QWidget window;
        window.resize(1200, 800);
        auto *row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        auto *narrow = new QWidget;
        auto *medium = new QWidget;
        auto *wide = new QWidget;
        auto *layout = new ResponsiveLayout(narrow, medium, wide);
        layout->setFixedWidth(700);
        row->addWidget(layout);
        row->addStretch();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(layout->currentChild(), medium);
        QVERIFY(ResponsiveLayout::isDesktop(layout));

        layout->setFixedWidth(599);
        // The new width can arrive with a later resize event, so the child is polled. The two
        // widths tried here, 599 and 1000, lie just outside the tablet range.
        QTRY_COMPARE(layout->currentChild(), narrow);
        layout->setFixedWidth(1000);
        QTRY_COMPARE(layout->currentChild(), wide);
    }

    void contrastColour_data()
    {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("brand primary") << QColor(0x1A, 0x52, 0x76) << QColor(Qt::white);
        QTest::newRow("white") << QColor(Qt::white) << QColor(Qt::black);
        QTest::newRow("black") << QColor(Qt::black) << QColor(Qt::white);
        QTest::newRow("yellow") << QColor(0xFF, 0xFF, 0x00) << QColor(Qt::black);
        // Grey just below and just above a luminance of 0.5 (linearised, not 187/255).
        QTest::newRow("#BBBBBB") << QColor(0xBB, 0xBB, 0xBB) << QColor(Qt::white);
        // 188/255 is 0.737, which linearises to about 0.503, so black is expected; 187/255 gives
        // about 0.497 and white. Without the linearising both would count as light.
        QTest::newRow("#BCBCBC") << QColor(0xBC, 0xBC, 0xBC) << QColor(Qt::black);
        // It looks bright, but its weighted linear luminance is about 0.45, below one half, so
        // white is expected.
        QTest::newRow("secondary green") << QColor(0x2E, 0xCC, 0x71) << QColor(Qt::white);
    }

    void contrastColour()
    {
        QFETCH(QColor, background);
        QFETCH(QColor, expected);
        QCOMPARE(DynamicAppColors::getContrastColor(background), expected);
    }

    void hexColour_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QRgb>("argb");
        QTest::newRow("with hash") << "#1A5276" << true << QRgb(0xFF1A5276);
        QTest::newRow("lower case") << "#1a5276" << true << QRgb(0xFF1A5276);
        QTest::newRow("no hash") << "1A5276" << true << QRgb(0xFF1A5276);
        // With eight digits the alpha comes first: 80 is the alpha and 1A5276 the colour. With six
        // digits the alpha is FF.
        QTest::newRow("own alpha") << "#801A5276" << true << QRgb(0x801A5276);
        QTest::newRow("not hexadecimal") << "#zzzzzz" << false << QRgb(0);
        QTest::newRow("empty") << "" << false << QRgb(0);
    }

    void hexColour()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QRgb, argb);
        const QColor colour = HexColor::fromHex(text);
        QCOMPARE(colour.isValid(), valid);
        // An invalid colour has no channels worth comparing, so the 0 in those table rows is only
        // a filler.
        if (valid)
            QCOMPARE(colour.rgba(), argb);
    }

    void appColoursFollowTheThemeSource()
    {
        DynamicAppColors &colours = appColors();
        QCOMPARE(&colours, &appColors());
        // The defaults show only while no source is set, which cleanup() ensures after an earlier
        // test.
        QCOMPARE(colours.primary(), QColor(0x1A, 0x52, 0x76));
        QCOMPARE(colours.secondary(), QColor(0x2E, 0xCC, 0x71));
        QCOMPARE(colours.accent(), QColor(0xF3, 0x9C, 0x12));
        QCOMPARE(colours.navbarText(), QColor(Qt::white));
        QCOMPARE(colours.sidebar(), QColor(Qt::white));

        ThemeColors theme{QColor(0x8E, 0x44, 0xAD), QColor(Qt::black), QColor(0xF5, 0xF5, 0xF5)};
        // Captures theme by reference, so the later change to theme.navbar is seen with no second
        // call of setThemeSource(). The first colour of the theme feeds primary(), the second
        // navbarText() and the third sidebar().
        colours.setThemeSource([&theme] { return std::optional<ThemeColors>(theme); });
        QCOMPARE(colours.primary(), QColor(0x8E, 0x44, 0xAD));
        QCOMPARE(colours.navbarText(), QColor(Qt::black));
        QCOMPARE(colours.sidebar(), QColor(0xF5, 0xF5, 0xF5));
        // Read again on every use: a new establishment colour shows at once.
        theme.navbar = QColor(0x11, 0x22, 0x33);
        QCOMPARE(colours.primary(), QColor(0x11, 0x22, 0x33));

        // A source that is set but gives no theme leads to the same default as no source at all.
        colours.setThemeSource([] { return std::optional<ThemeColors>(); });
        QCOMPARE(colours.primary(), QColor(0x1A, 0x52, 0x76));
    }

    void sizeConfigFormulas()
    {
        QVERIFY(!SizeConfig::isInitialized());
        // Without init() there is no screen to measure: one unit counts as 8 pixels, so 15 gives
        // 120 and 2 gives 16, and font sizes pass through unchanged.
        QCOMPARE(SizeConfig::getAdaptiveWidth(15), 120.0);
        QCOMPARE(SizeConfig::getProportionateScreenHeight(2), 16.0);
        QCOMPARE(SizeConfig::getAdaptiveFontSize(14), 14.0);

        SizeConfig::init(QSizeF(800, 600));
        QCOMPARE(SizeConfig::orientation(), SizeConfig::Orientation::Landscape);
        // Arguments are percentages. In landscape the adaptive width gains a factor of 1.2 and the
        // height one of 0.8: 15 % of 800 is 120, giving 144, and 10 % of 600 is 60, giving 48. The
        // proportionate width has no factor.
        QCOMPARE(SizeConfig::getAdaptiveWidth(15), 144.0);
        QCOMPARE(SizeConfig::getAdaptiveHeight(10), 48.0);
        QCOMPARE(SizeConfig::getProportionateScreenWidth(50), 400.0);

        SizeConfig::init(QSizeF(600, 800));
        QCOMPARE(SizeConfig::orientation(), SizeConfig::Orientation::Portrait);
        // Portrait applies no factor: 15 % of 600 is 90 and 10 % of 800 is 80.
        QCOMPARE(SizeConfig::getAdaptiveWidth(15), 90.0);
        QCOMPARE(SizeConfig::getAdaptiveHeight(10), 80.0);

        SizeConfig::init(QSizeF(1024, 768), 1.0);
        QCOMPARE(SizeConfig::getAdaptiveFontSize(14), 14.0 * 1.2);
        SizeConfig::init(QSizeF(500, 900), 1.0);
        QCOMPARE(SizeConfig::getAdaptiveFontSize(14), 14.0);
        // The second argument divides the font size: 14 with 2.0 becomes 7.
        SizeConfig::init(QSizeF(500, 900), 2.0);
        QCOMPARE(SizeConfig::getAdaptiveFontSize(14), 7.0);
    }

    void logoFallsBackToTheSchoolIcon()
    {
        app::AppLogo logo(80);
        QCOMPARE(logo.size(), QSize(80, 80));
        // No logo image ships with the assets: the primary-coloured icon is drawn.
        QVERIFY(!logo.hasImage());
        const QImage drawn = logo.grab().toImage();
        bool primaryFound = false;
        // One pixel of exactly the primary colour is enough, and both loops stop there. Smoothed
        // edges blend with the background, so only a fully covered pixel can match.
        for (int y = 0; y < drawn.height() && !primaryFound; ++y)
            for (int x = 0; x < drawn.width() && !primaryFound; ++x)
                primaryFound = drawn.pixelColor(x, y).rgb() == QColor(0x1A, 0x52, 0x76).rgb();
        QVERIFY(primaryFound);
    }
};

TAVELO_TEST(ThemeConstantsTest)
#include "theme_constants_test.moc"
