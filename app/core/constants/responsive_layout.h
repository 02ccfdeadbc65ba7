#pragma once

#include <QWidget>

class QStackedLayout;

namespace app {

// Width classes of the screens: mobile below 600 logical pixels, tablet
// from 600 to below 1000, desktop from 1000.
//
// The widget shows one of three children by the width its parent gives it
// (not the window's width): 1000 or more the wide one, 600 or more the
// medium one, less the narrow one.
class ResponsiveLayout : public QWidget {
    Q_OBJECT
public:
    static constexpr double kTabletMinWidth = 600.0;
    static constexpr double kDesktopMinWidth = 1000.0;

    enum class WidthClass { Mobile, Tablet, Desktop };

    static WidthClass classify(double width);
    static bool isMobile(double width) { return classify(width) == WidthClass::Mobile; }
    static bool isTablet(double width) { return classify(width) == WidthClass::Tablet; }
    static bool isDesktop(double width) { return classify(width) == WidthClass::Desktop; }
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
