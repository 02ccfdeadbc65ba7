#pragma once

#include "app/core/constants/config_screen_metrics.h"
#include "app/widgets/app_card.h"

#include <QColor>

class QLabel;
class QVBoxLayout;

namespace app {

// The shell of every card of the configuration screen: a header row (the
// icon in a small square tinted with the card's colour, then the bold
// title in that colour) above the card's body, at the card's inner margin
// of the width class.
class ConfigCard : public AppCard {
    Q_OBJECT
public:
    ConfigCard(const QString &objectName, const QString &title, const QString &iconName, const QColor &color,
               QWidget *parent = nullptr);

    QVBoxLayout *body() const { return m_body; }
    QLabel *titleLabel() const { return m_title; }
    // Margins follow the class; cards rearrange their rows at the 600 split.
    virtual void applyWidthClass(ConfigScreenMetrics::WidthClass widthClass);
    ConfigScreenMetrics::WidthClass widthClass() const { return m_widthClass; }

private:
    QLabel *m_title;
    QVBoxLayout *m_body;
    ConfigScreenMetrics::WidthClass m_widthClass = ConfigScreenMetrics::WidthClass::Wide;
};

} // namespace app
