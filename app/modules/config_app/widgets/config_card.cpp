/*
 * Builds the coloured header and an empty body below it, which subclasses fill through body(). The
 * constructor leaves the card's margins alone; they are set when applyWidthClass() is called,
 * which also stores the class that widthClass() returns.
 */
#include "app/modules/config_app/widgets/config_card.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/widgets/app_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace app {

ConfigCard::ConfigCard(const QString &objectName, const QString &title, const QString &iconName,
                       const QColor &color, QWidget *parent)
    : AppCard(parent)
{
    setObjectName(objectName);
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    auto *square = new QLabel(this);
    square->setObjectName(objectName + QStringLiteral("_icon"));
    square->setFixedSize(36, 36);
    square->setAlignment(Qt::AlignCenter);
    square->setPixmap(AppIcons::pixmap(iconName, color, 20));
    // A see-through copy of the colour for the square, written as #AARRGGBB because the plain
    // #RRGGBB name would drop the alpha.
    QColor tint = color;
    tint.setAlphaF(0.12);
    square->setStyleSheet(QStringLiteral("background:%1;border-radius:8px;").arg(tint.name(QColor::HexArgb)));
    header->addWidget(square);
    m_title = new QLabel(title, this);
    m_title->setObjectName(objectName + QStringLiteral("_title"));
    m_title->setWordWrap(true);
    m_title->setStyleSheet(QStringLiteral("color:%1;font-weight:700;font-size:17px;").arg(color.name()));
    header->addWidget(m_title, 1);
    contentLayout()->addLayout(header);
    m_body = new QVBoxLayout;
    m_body->setSpacing(12);
    contentLayout()->addLayout(m_body);
}

// An override has to call this version to keep the stored class and the margins right, and has to
// compare with widthClass() before that call if it needs the old value.
void ConfigCard::applyWidthClass(ConfigScreenMetrics::WidthClass widthClass)
{
    m_widthClass = widthClass;
    const int padding = ConfigScreenMetrics::cardPadding(widthClass);
    contentLayout()->setContentsMargins(padding, padding, padding, padding);
    m_body->setSpacing(ConfigScreenMetrics::spacing(widthClass));
}

} // namespace app
