/*
 * Checks the dashboard's stat cards, their grid and the bar and pie charts by building each widget
 * in code and reading back its figures, geometry or painted pixels. The animated cases hand the
 * widget a manual clock and advance it by chosen amounts, so a state before, during or after an
 * animation is reached without waiting. Charts are then grabbed as images and searched for their
 * colours, while the static scaling functions are checked directly. Cases run from data tables
 * whose rows sit at size limits and at empty or zero input.
 */
#include "tests/support/test_registry.h"

#include "app/widgets/animated_pie_chart.h"
#include "app/widgets/animated_stacked_bar_chart.h"
#include "app/widgets/animation_clock.h"
#include "app/widgets/animation_controller.h"
#include "app/documents/chart_data.h"
#include "app/widgets/counting_number_animation.h"
#include "app/widgets/modern_stat_card.h"
#include "app/widgets/modern_stats_grid.h"

#include <QImage>
#include <QTest>

using namespace app;

namespace {
// True when some pixel of the image is close to `color`.
bool contains(const QImage &image, const QColor &color)
{
    // Reads every second pixel in both directions, which is enough for areas several pixels wide
    // but could miss a line one pixel thin. Each channel may differ by up to 11. An empty image
    // gives false.
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) < 12 && std::abs(c.green() - color.green()) < 12 &&
                std::abs(c.blue() - color.blue()) < 12)
                return true;
        }
    }
    return false;
}

// Sample data with one rod in each of two groups. The second rod starts at 40 and not at zero, so
// the scaling check can see its lower end move as well.
BarChartData twoGroups()
{
    BarChartData data;
    data.maxY = 200;
    BarGroup a;
    a.x = 0;
    a.rods << BarRod{0, 120, 16, QColor(0x2E, 0xCC, 0x71), {}, 4};
    BarGroup b;
    b.x = 1;
    b.rods << BarRod{40, 180, 16, QColor(0xE7, 0x4C, 0x3C), {}, 4};
    data.groups << a << b;
    data.bottomLabel = [](double x) { return x == 0 ? QStringLiteral("Jan") : QStringLiteral("Fév"); };
    return data;
}
} // namespace

class DashboardWidgetsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The shown column is the text expected once everything has finished; for "87%" it is the
    // digits alone. Whether a value counts is not a column: the test asks parseFigure and expects
    // a counter exactly when that returns a number.
    void statCardFigure_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole number counts up") << "12" << "12";
        QTest::newRow("negative counts down") << "-3" << "-3";
        QTest::newRow("dash stays as text") << QString::fromUtf8("—") << QString::fromUtf8("—");
        QTest::newRow("rate shows its digits") << "87%" << "87";
    }
    void statCardFigure()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        // Declared before the card, so it is destroyed after the card that holds a pointer to it.
        AnimationClock clock(AnimationClock::Mode::Manual);
        ModernStatCard::Options o;
        o.title = QStringLiteral("Élèves");
        o.value = value;
        o.delayMs = 80;
        ModernStatCard card(o, nullptr, &clock);
        card.resize(260, 120);
        card.show();
        const bool counts = ModernStatCard::parseFigure(value).has_value();
        QCOMPARE(card.counter() != nullptr, counts);
        if (counts) {
            // Counting starts 180 ms after the entrance begins.
            clock.advance(80 + 170);
            // The clock stands at 250 ms: the 80 ms delay plus 170 ms of the entrance, 10 ms short
            // of the start of the count.
            QCOMPARE(card.counter()->shown(), qint64(0));
        }
        // Long enough to finish both the entrance and the count, so the final text can be
        // compared.
        clock.advance(2000);
        QCOMPARE(card.figureText(), shown);
        QCOMPARE(card.entranceController()->value(), 1.0);
    }

    // The rows sit on both sides of each limit. Exactly 600 takes the large figure of 22, widths
    // from 601 to 1024 take 20, and 1025 is large again.
    void statCardSizeClass_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("figure");
        QTest::newRow("599 compact") << 599.0 << 18;
        QTest::newRow("600 large") << 600.0 << 22;
        QTest::newRow("601 medium") << 601.0 << 20;
        QTest::newRow("1024 medium") << 1024.0 << 20;
        QTest::newRow("1025 large") << 1025.0 << 22;
    }
    void statCardSizeClass()
    {
        QFETCH(double, width);
        QFETCH(int, figure);
        QCOMPARE(ModernStatCard::sizes(ModernStatCard::sizeClass(width)).figure, figure);
    }

    void statCardTap()
    {
        AnimationClock clock(AnimationClock::Mode::Manual);
        int taps = 0;
        ModernStatCard::Options o;
        o.title = QStringLiteral("Classes");
        o.value = QStringLiteral("4");
        o.onTap = [&taps]() { ++taps; };
        ModernStatCard card(o, nullptr, &clock);
        card.resize(260, 120);
        card.show();
        // The entrance is run to its end first, so the click meets a card at rest.
        clock.advance(2000);
        QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(130, 60));
        QCOMPARE(taps, 1);
    }

    // The limits apply to the window's width less 32. A window of 1232 leaves 1200 and gets two
    // columns, 1233 leaves 1201 and gets four, and 631 leaves 599, below the 600 needed for two.
    // Zero columns stands for the strip.
    void gridColumns_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("columns");
        QTest::newRow("1400: four") << 1400 << 4;
        QTest::newRow("1232: available 1200 is two") << 1232 << 2;
        QTest::newRow("1233: four") << 1233 << 4;
        QTest::newRow("900: two") << 900 << 2;
        QTest::newRow("632: available 600 is two") << 632 << 2;
        QTest::newRow("631: strip") << 631 << 0;
        QTest::newRow("560: strip") << 560 << 0;
    }
    void gridColumns()
    {
        QFETCH(int, window);
        QFETCH(int, columns);
        AnimationClock clock(AnimationClock::Mode::Manual);
        QList<ModernStatCard *> cards;
        for (int i = 0; i < 4; ++i) {
            ModernStatCard::Options o;
            o.title = QStringLiteral("Carte %1").arg(i);
            o.value = QString::number(i * 10);
            cards << new ModernStatCard(o, nullptr, &clock);
        }
        ModernStatsGrid grid(cards);
        grid.resize(window, grid.heightForWidth(window));
        grid.show();
        QCOMPARE(ModernStatsGrid::columnsFor(window - 32), columns);
        QCOMPARE(grid.columns(), columns);
        const QSize cell = cards.first()->size();
        if (columns == 0) {
            // In the strip the cards keep a fixed size whatever the window's width.
            QCOMPARE(cell, QSize(260, 120));
        } else {
            // The gaps of 12 between columns are taken off before dividing. For 1400 that is (1368
            // - 36) / 4 = 333 and for 900 it is (868 - 12) / 2 = 428. The tolerance of 1.5 covers
            // rounding to whole pixels.
            const double expected = (window - 32 - (columns - 1) * 12.0) / columns;
            QVERIFY2(std::abs(cell.width() - expected) <= 1.5, qPrintable(QString::number(cell.width())));
            QVERIFY(std::abs(cell.height() - expected / ModernStatsGrid::aspectRatio(columns)) <= 1.5);
            // Cards of one row share a top; the grid is as tall as its rows.
            const int rows = (4 + columns - 1) / columns;
            // The row count is four cards divided by the columns, rounded up: one row for four
            // columns, two rows for two. The grid may be taller than its cells, since there can be
            // space around them.
            QVERIFY(grid.heightForWidth(window) >= rows * cell.height());
            QCOMPARE(cards.at(1)->y(), cards.at(0)->y());
        }
    }

    // The tiny and zero-height rows check that painting copes with almost no room or none, and the
    // empty ones that it copes with data without groups.
    void barChartPaints_data()
    {
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QSize>("size");
        QTest::newRow("data, wide") << false << QSize(600, 300);
        QTest::newRow("data, tiny") << false << QSize(12, 8);
        QTest::newRow("no groups") << true << QSize(400, 240);
        QTest::newRow("no groups, zero height") << true << QSize(200, 0);
    }
    void barChartPaints()
    {
        QFETCH(bool, empty);
        QFETCH(QSize, size);
        AnimationClock clock(AnimationClock::Mode::Manual);
        BarChartData data = empty ? BarChartData{} : twoGroups();
        AnimatedStackedBarChart chart(data, size.width(), size.height(), 220, nullptr, &clock);
        chart.resize(size);
        chart.show();
        clock.advance(200);
        // At 200 ms the chart is still inside its 220 ms delay, so nothing has grown yet.
        QCOMPARE(chart.progress(), 0.0);
        // A chart without height has nothing to grab, so a null pixmap is accepted for that row
        // only.
        QVERIFY(!chart.grab().isNull() || size.isEmpty());
        // Brings the clock to 1452 ms, which is 1232 ms after the delay and past the end of the
        // growth.
        clock.advance(1220 + 32);
        QCOMPARE(chart.progress(), 1.0);
        const QImage image = chart.grab().toImage();
        // The colours are looked for only in the wide chart; at 12 by 8 the rods may have no
        // visible area.
        if (!empty && size.width() > 100)
            QVERIFY(contains(image, QColor(0x2E, 0xCC, 0x71)) && contains(image, QColor(0xE7, 0x4C, 0x3C)));
        // The axis range is the caller's, however far the bars have grown.
        QCOMPARE(AnimatedStackedBarChart::scaled(data, 0.5).maxY, data.maxY);
        // Half growth halves the lower end too: the second rod's 40 becomes 20.
        if (!empty)
            QCOMPARE(AnimatedStackedBarChart::scaled(data, 0.5).groups.at(1).rods.at(0).fromY, 20.0);
    }

    // A count of -1 marks the row with two sections of value zero, where the total is zero and no
    // share can be worked out by dividing by it.
    void pieChartPaints_data()
    {
        QTest::addColumn<int>("sections");
        QTest::addColumn<int>("height");
        QTest::newRow("three sections") << 3 << 240;
        QTest::newRow("one section, small") << 1 << 20;
        QTest::newRow("no section") << 0 << 200;
        QTest::newRow("all zero values") << -1 << 200;
    }
    void pieChartPaints()
    {
        QFETCH(int, sections);
        QFETCH(int, height);
        AnimationClock clock(AnimationClock::Mode::Manual);
        QList<PieSection> list;
        const QList<QColor> colors{QColor(0x1A, 0x52, 0x76), QColor(0xF3, 0x9C, 0x12), QColor(0x2E, 0xCC, 0x71)};
        const auto section = [](const QColor &color, double value, const QString &title) {
            PieSection s;
            s.color = color;
            s.value = value;
            // With the centre space of 30 the pie reaches 90 from its middle: it fits the chart
            // 240 high but is far larger than the one of 20.
            s.radius = 60;
            s.title = title;
            return s;
        };
        // Gives values of 10, 20 and 30 with matching titles. For zero and for -1 the loop does
        // not run.
        for (int i = 0; i < sections; ++i)
            list << section(colors.at(i), 10.0 * (i + 1), QStringLiteral("%1 %").arg(10 * (i + 1)));
        if (sections < 0)
            list << section(colors.at(0), 0.0, QStringLiteral("0 %")) << section(colors.at(1), 0.0, QStringLiteral("0 %"));
        AnimatedPieChart chart(list, height, 30, nullptr, &clock);
        chart.resize(height, height);
        chart.show();
        clock.advance(600 + 300);
        // Early in the growth: no titles yet.
        for (const PieSection &s : AnimatedPieChart::scaled(list, 0.5))
            QVERIFY(s.title.isEmpty());
        // Brings the clock to 3000 ms, by which time the growth must be complete.
        clock.advance(2100);
        QCOMPARE(chart.progress(), 1.0);
        const QImage image = chart.grab().toImage();
        QVERIFY(!image.isNull());
        const auto shown = AnimatedPieChart::scaled(list, 1.0);
        // At full growth every section has its own title back, in the order given.
        for (int i = 0; i < shown.size(); ++i)
            QCOMPARE(shown.at(i).title, list.at(i).title);
        // The colour check needs a visible section, so it leaves out the empty and all-zero rows
        // and the chart 20 high.
        if (sections > 0 && height >= 100)
            QVERIFY(contains(image, colors.at(0)));
        QCOMPARE(chart.centerSpaceRadius(), 30.0);
    }
};

TAVELO_TEST(DashboardWidgetsTest)
#include "dashboard_widgets_test.moc"
