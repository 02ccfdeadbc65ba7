#pragma once

#include <QWidget>

class QStackedLayout;

namespace app {

// Width classes of the screens: mobile below 600 logical pixels, tablet
// from 600 to below 1000, desktop from 1000. Every width rule of the screens
// comes from here.
//
// The widget shows one of three children by the width its parent gives it
// (not the window's width): 1000 or more the wide one, 600 or more the
// medium one, less the narrow one.
class ResponsiveLayout : public QWidget {
    Q_OBJECT
public:
    static constexpr double kTabletMinWidth = 600.0;
    static constexpr double kDesktopMinWidth = 1000.0;
    // A desktop wide enough for four columns of tiles.
    static constexpr double kWideDesktopMinWidth = 1200.0;
    // The content width that holds two columns of form fields side by side.
    static constexpr double kTwoColumnMinWidth = 900.0;
    // Above this width the establishments' cards and dialogs take their
    // large form.
    static constexpr double kLargeFormAboveWidth = 1024.0;
    // A window wide enough for three columns of cards.
    static constexpr double kThreeCardColumnsMinWidth = 1400.0;
    // Small tiles (one name and a line) fit two columns from 560, three from
    // 880 and four from the wide desktop width.
    static constexpr double kTwoTileColumnsMinWidth = 560.0;
    static constexpr double kThreeTileColumnsMinWidth = 880.0;
    // A dialog's content width that holds two short fields side by side.
    static constexpr double kPairedFieldsMinWidth = 400.0;

    enum class WidthClass { Mobile, Tablet, Desktop };

    static WidthClass classify(double width);
    static bool isMobile(double width) { return classify(width) == WidthClass::Mobile; }
    static bool isTablet(double width) { return classify(width) == WidthClass::Tablet; }
    static bool isDesktop(double width) { return classify(width) == WidthClass::Desktop; }
    static bool isWideDesktop(double width) { return width >= kWideDesktopMinWidth; }
    // From the tablet width on (the two-pane account screens).
    static bool isAtLeastTablet(double width) { return width >= kTabletMinWidth; }
    static bool fitsTwoColumns(double contentWidth) { return contentWidth >= kTwoColumnMinWidth; }
    static bool pairsDialogFields(double contentWidth) { return contentWidth >= kPairedFieldsMinWidth; }
    static bool isLargeForm(double width) { return width > kLargeFormAboveWidth; }
    // Above the phone width (a dialog's medium form starts past 600).
    static bool isAbovePhone(double width) { return width > kTabletMinWidth; }
    // Columns of cards: one on a phone, two from the tablet width, three
    // from 1400.
    static int cardColumns(double width)
    {
        return width >= kThreeCardColumnsMinWidth ? 3 : (width >= kTabletMinWidth ? 2 : 1);
    }
    // Columns of small tiles: one to four (see above).
    static int tileColumns(double width)
    {
        if (width >= kWideDesktopMinWidth)
            return 4;
        if (width >= kThreeTileColumnsMinWidth)
            return 3;
        return width >= kTwoTileColumnsMinWidth ? 2 : 1;
    }
    // Columns of larger tiles: one on a phone, two from the tablet width,
    // three from 900 and four from 1200.
    static int largeTileColumns(double width)
    {
        if (width >= kWideDesktopMinWidth)
            return 4;
        if (width >= kTwoColumnMinWidth)
            return 3;
        return width >= kTabletMinWidth ? 2 : 1;
    }
    // On the width of the window that holds `widget` (the screen width).
    static bool isMobile(const QWidget *widget);
    static bool isTablet(const QWidget *widget);
    static bool isDesktop(const QWidget *widget);

    // All three children are required; the layout takes them over.
    ResponsiveLayout(QWidget *narrow, QWidget *medium, QWidget *wide, QWidget *parent = nullptr);

    QWidget *narrow() const { return m_narrow; }
    QWidget *medium() const { return m_medium; }
    QWidget *wide() const { return m_wide; }
    QWidget *currentChild() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void choose(int width);

    QStackedLayout *m_stack = nullptr;
    QWidget *m_narrow = nullptr;
    QWidget *m_medium = nullptr;
    QWidget *m_wide = nullptr;
};

} // namespace app
