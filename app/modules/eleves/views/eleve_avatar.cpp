/*
 * Draws the coloured disc and initial itself and lays the photo over them as a masked child
 * widget, so the disc stays visible wherever the photo paints nothing. The photo is chosen once,
 * in the constructor; afterwards only the ring can change.
 */
#include "app/modules/eleves/views/eleve_avatar.h"

#include "app/core/constants/eleve_palette.h"
#include "app/data/models/eleve.h"
#include "app/modules/eleves/views/eleve_list_rules.h"
#include "app/widgets/auth_cached_eleve_photo.h"
#include "app/widgets/person_photos.h"

#include <QPainter>
#include <QRegion>

namespace app {

EleveAvatar::EleveAvatar(const Eleve &eleve, int size, QWidget *parent)
    : QWidget(parent)
    , m_initial(EleveListRules::initial(eleve))
    , m_fill(ElevePalette::avatar(eleve.displayName()))
{
    setObjectName(QStringLiteral("eleve_avatar"));
    setFixedSize(size, size);
    const std::optional<QString> url =
        PersonPhotos::authenticatedElevePhotoImageUrl(eleve.id.value_or(QString()), eleve.photo.value_or(QString()));
    if (url) {
        const QString key = eleve.id.value_or(QString()) + QLatin1Char('_') + eleve.photo.value_or(QString());
        // Leaves the outer 2 px free for the ring, since a child paints over its parent. For size
        // 44 the photo is 40 by 40 at (2, 2).
        const int inset = 2;
        m_photo = new AuthCachedElevePhoto(*url, QSize(size - 2 * inset, size - 2 * inset), nullptr, nullptr, key, this);
        m_photo->setObjectName(QStringLiteral("eleve_avatar_photo"));
        m_photo->move(inset, inset);
        m_photo->setMask(QRegion(0, 0, size - 2 * inset, size - 2 * inset, QRegion::Ellipse));
    }
}

void EleveAvatar::setRing(const QColor &ring)
{
    m_ring = ring;
    update();
}

void EleveAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setBrush(m_fill);
    painter.setPen(m_ring.isValid() ? QPen(m_ring, 2) : Qt::NoPen);
    painter.drawEllipse(circle);
    QFont font = painter.font();
    font.setBold(true);
    // Two fifths of the height but at least 10 px: 44 gives 17, 20 gives 10.
    font.setPixelSize(std::max(10, height() * 2 / 5));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, m_initial);
}

} // namespace app
