/*
 * Sorts widths into three classes and shows the matching one of three child widgets. The
 * constructor stacks the children and makes a first choice; after that each resize event leads
 * through choose and classify to the page shown. The static widget checks use the same classify,
 * but on the width of the enclosing window.
 */
#include "app/core/constants/responsive_layout.h"

#include <QResizeEvent>
#include <QStackedLayout>

namespace app {

namespace {

double windowWidth(const QWidget *widget)
{
    // A null widget counts as width 0, which classify makes Mobile.
    return widget ? widget->window()->width() : 0.0;
}

} // namespace

ResponsiveLayout::WidthClass ResponsiveLayout::classify(double width)
{
    // The wider limit is tested first, as 1000 and more would also pass the tablet test.
    if (width >= kDesktopMinWidth)
        return WidthClass::Desktop;
    if (width >= kTabletMinWidth)
        return WidthClass::Tablet;
    return WidthClass::Mobile;
}

bool ResponsiveLayout::isMobile(const QWidget *widget) { return isMobile(windowWidth(widget)); }
bool ResponsiveLayout::isTablet(const QWidget *widget) { return isTablet(windowWidth(widget)); }
bool ResponsiveLayout::isDesktop(const QWidget *widget) { return isDesktop(windowWidth(widget)); }

ResponsiveLayout::ResponsiveLayout(QWidget *narrow, QWidget *medium, QWidget *wide, QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedLayout(this))
    , m_narrow(narrow)
    , m_medium(medium)
    , m_wide(wide)
{
    Q_ASSERT(narrow && medium && wide);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_narrow);
    m_stack->addWidget(m_medium);
    m_stack->addWidget(m_wide);
    // Sets the page before any resize event arrives; the stack would otherwise start on the first
    // one added.
    choose(width());
}

QWidget *ResponsiveLayout::currentChild() const
{
    return m_stack->currentWidget();
}

void ResponsiveLayout::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    choose(event->size().width());
}

void ResponsiveLayout::choose(int width)
{
    switch (classify(width)) {
    case WidthClass::Desktop:
        m_stack->setCurrentWidget(m_wide);
        break;
    case WidthClass::Tablet:
        m_stack->setCurrentWidget(m_medium);
        break;
    case WidthClass::Mobile:
        m_stack->setCurrentWidget(m_narrow);
        break;
    }
}

} // namespace app
