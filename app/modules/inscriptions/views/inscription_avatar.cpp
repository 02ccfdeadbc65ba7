/*
 * Draws a round student badge in two layers. paintEvent paints the tinted disc, ring and initial
 * on the widget itself, and a photo, when an address is given, is a child widget lying above that
 * painting. Without an address no child is made and photo() stays null.
 */
#include "app/modules/inscriptions/views/inscription_avatar.h"

#include "app/widgets/auth_cached_eleve_photo.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>

namespace app {

InscriptionAvatar::InscriptionAvatar(const QString &initial, const QColor &color, int size,
                                     const std::optional<QString> &photoUrl, QWidget *parent)
    : QWidget(parent)
    , m_initial(initial)
    , m_color(color)
{
    setObjectName(QStringLiteral("inscription_avatar"));
    setFixedSize(size, size);
    if (photoUrl) {
        // The photo is inset so the ring stays visible around it: at size 40 it is 36 by 36,
        // placed at (2, 2).
        const int inset = 2;
        const QSize inner(size - 2 * inset, size - 2 * inset);
        // The image cache sends the session's token to the back end's
        // origin only, and fetches nothing its origin rule refuses.
        m_photo = new AuthCachedElevePhoto(*photoUrl, inner, nullptr, [](const QString &, const QString &) -> QWidget * {
            return nullptr;
        }, *photoUrl, this);
        m_photo->setObjectName(QStringLiteral("inscription_avatar_photo"));
        m_photo->move(inset, inset);
        // The mask is in the photo's own coordinates, so it starts at 0, 0 whatever the inset; it
        // cuts the square picture to a circle.
        m_photo->setMask(QRegion(0, 0, inner.width(), inner.height(), QRegion::Ellipse));
    }
}

void InscriptionAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_color;
    fill.setAlphaF(0.15);
    QColor ring = m_color;
    ring.setAlphaF(0.35);
    painter.setBrush(fill);
    painter.setPen(QPen(ring, 1.5));
    // The pen is 1.5 wide and centred on the outline, so it reaches 0.75 beyond it; the inset of 1
    // keeps the ring from being clipped at the widget's edge.
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    QFont font = painter.font();
    font.setBold(true);
    // Two fifths of the height, but at least 10 pixels: a height of 40 gives 16, while 20 would
    // give 8 and is raised to 10.
    font.setPixelSize(std::max(10, height() * 2 / 5));
    painter.setFont(font);
    painter.setPen(m_color);
    painter.drawText(rect(), Qt::AlignCenter, m_initial);
}

} // namespace app
