/*
 * Paints and fills the decorative side panel of the account screens. The constructor builds the
 * content once, as one centred column of badge, title, tagline and feature rows. paintEvent then
 * draws the background beneath it, since Qt paints a parent before its children. The two share
 * only the picture, loaded at construction and reused by each paint.
 */
#include "app/modules/auth/views/widgets/auth_brand_panel.h"

#include "app/core/constants/app_logo.h"
#include "app/core/constants/theme_tokens.h"
#include "app/widgets/app_icons.h"

#include <QHBoxLayout>

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace app {

AuthBrandPanel::AuthBrandPanel(const QString &title, const QString &tagline, const QList<Feature> &features,
                               QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("auth_brand_panel"));
    // The path is relative, so it resolves against the working directory; if loading fails the
    // pixmap stays null and paintEvent leaves the plain fill.
    m_background.load(QStringLiteral("images/bg-4.jpg"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(14);
    column->addStretch(1);
    auto *badge = new QWidget(this);
    badge->setFixedSize(120, 120);
    badge->setAttribute(Qt::WA_StyledBackground);
    // The radius is half the fixed 120 px side, which makes a circle; 20 px margins leave exactly
    // 80 px for the logo.
    badge->setStyleSheet(QStringLiteral("background:white;border-radius:60px;"));
    auto *badgeLayout = new QVBoxLayout(badge);
    badgeLayout->setContentsMargins(20, 20, 20, 20);
    badgeLayout->addWidget(new AppLogo(80, badge));
    column->addWidget(badge, 0, Qt::AlignHCenter);
    auto *name = new QLabel(title, this);
    name->setAlignment(Qt::AlignCenter);
    name->setStyleSheet(QStringLiteral("color:white;font-size:32px;font-weight:bold;"));
    column->addWidget(name);
    auto *line = new QLabel(tagline, this);
    line->setAlignment(Qt::AlignCenter);
    line->setStyleSheet(QStringLiteral("color:white;background:rgba(255,255,255,0.18);border-radius:14px;"
                                       "padding:6px 14px;font-size:14px;"));
    column->addWidget(line, 0, Qt::AlignHCenter);
    for (const Feature &feature : features) {
        auto *row = new QWidget(this);
        row->setObjectName(QStringLiteral("auth_brand_feature"));
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(10);
        auto *icon = new QLabel(row);
        icon->setFixedSize(18, 18);
        icon->setPixmap(AppIcons::pixmap(feature.icon, ThemeTokens::current().onPrimary, 18, devicePixelRatioF()));
        rowLayout->addWidget(icon);
        auto *f = new QLabel(feature.text, row);
        f->setStyleSheet(QStringLiteral("color:white;font-size:14px;"));
        rowLayout->addWidget(f);
        column->addWidget(row, 0, Qt::AlignHCenter);
    }
    // Matches the stretch above the badge, so spare height is split evenly and the content stays
    // in the middle.
    column->addStretch(1);
}

void AuthBrandPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ThemeTokens::current().primary);
    if (!m_background.isNull()) {
        // The picture goes over the opaque fill at 20 %, so the brand colour still shows through
        // it.
        p.setOpacity(0.2);
        p.drawPixmap(rect(), m_background.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    }
}

} // namespace app
