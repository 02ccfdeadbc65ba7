/*
 * Draws a round avatar, in its own widget or through the static paint in another painter. Each
 * drawing asks the shared UserPhotoLoader for the image and falls back to the initial when there
 * is none. The loader's signal then repaints the widget, so a photo that arrives late replaces the
 * letter.
 */
#include "app/modules/users/widgets/user_avatar.h"

#include "app/core/constants/theme_tokens.h"
#include "app/modules/users/controllers/user_list_rules.h"
#include "app/modules/users/widgets/user_photo_loader.h"
#include "app/modules/users/widgets/users_palette.h"

#include <QPainter>
#include <QPainterPath>

namespace app {

UserAvatar::UserAvatar(int size, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
{
    setFixedSize(size, size);
    // The loader is shared, so the address is compared to repaint only the avatars that use this
    // photo. With `this` as context the connection ends with the avatar.
    connect(&UserPhotoLoader::instance(), &UserPhotoLoader::loaded, this, [this](const QString &url) {
        if (url == m_photoUrl)
            update();
    });
}

void UserAvatar::setPerson(const QString &name, const QString &photoUrl, const QColor &color)
{
    m_initial = UserListRules::initialOf(name);
    m_photoUrl = photoUrl;
    m_color = color;
    update();
}

void UserAvatar::setPresenceDot(bool shown)
{
    m_dot = shown;
    update();
}

bool UserAvatar::showsPhoto() const
{
    return UserPhotoLoader::instance().image(m_photoUrl).has_value();
}

void UserAvatar::paint(QPainter &painter, const QRectF &box, const QString &initial, const QString &photoUrl,
                       const QColor &color, bool filled)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(box);
    if (const std::optional<QImage> photo = UserPhotoLoader::instance().image(photoUrl)) {
        painter.setClipPath(circle);
        // Expanding fills the box on both sides: a 200 by 100 photo in a 48 box becomes 96 by 48,
        // and the circle clips what lies beyond.
        const QImage scaled = photo->scaled(box.size().toSize(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        painter.drawImage(box.topLeft(), scaled);
        painter.restore();
        return;
    }
    painter.fillPath(circle, filled ? color : UsersPalette::tint(color, 0.14));
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(std::max(10, int(box.height() * 0.40)));
    painter.setFont(font);
    painter.setPen(filled ? ThemeTokens::current().onPrimary : color);
    painter.drawText(box, Qt::AlignCenter, initial);
    painter.restore();
}

void UserAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF box(0.5, 0.5, m_size - 1.0, m_size - 1.0);
    paint(painter, box, m_initial, m_photoUrl, m_color, false);
    if (m_dot) {
        const double d = m_size * 0.27;
        // For a size of 48 the dot is 12.96 wide and ends at 47; half of the 2 pixel outline then
        // reaches exactly the widget's edge.
        const QRectF dot(m_size - d - 1, m_size - d - 1, d, d);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(ThemeTokens::current().card, 2));
        painter.setBrush(ThemeTokens::current().success);
        painter.drawEllipse(dot);
    }
}

} // namespace app
