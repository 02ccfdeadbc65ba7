#pragma once

#include "app/core/constants/responsive_layout.h"

#include <QPointer>
#include <QWidget>

class QStackedWidget;

namespace app {

class SplashController;

// The splash and welcome screen: the brand on its gradient and the welcome
// card, laid out for mobile, compact desktop or desktop by the width.
class SplashView : public QWidget {
    Q_OBJECT
public:
    explicit SplashView(QWidget *parent = nullptr);

    ResponsiveLayout::WidthClass layoutClass() const { return m_class; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    QWidget *buildHeader(int logoSize, int nameSize, int taglineSize, bool centred);
    QWidget *buildCard(bool mobile);
    QWidget *buildCapsules();
    void updateCard();

    QPointer<SplashController> m_controller;
    ResponsiveLayout::WidthClass m_class = ResponsiveLayout::WidthClass::Mobile;
    bool m_built = false;
    QWidget *m_content = nullptr;
    QStackedWidget *m_cardState = nullptr;
};

} // namespace app
