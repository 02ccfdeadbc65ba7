/*
 * Loads a person's photo in a coroutine and paints an arc, the photo or a fallback icon according
 * to the outcome. Every load resets the state and raises a generation number, so just the latest
 * request may store its result. The loaded() signal follows failures too, so listeners need
 * hasFailed() to tell them apart.
 */
#include "app/widgets/card_person_photo.h"

#include "app/widgets/person_photos.h"

#include <QPainter>
#include <QPointer>

namespace app {

CardPersonPhoto::CardPersonPhoto(std::optional<QString> photoPath, std::optional<QString> personId,
                                 std::optional<QString> personType, QSize size, QIcon fallbackIcon, QWidget *parent)
    : QWidget(parent)
    , m_path(std::move(photoPath))
    , m_id(std::move(personId))
    , m_type(std::move(personType))
    , m_size(size)
    , m_fallback(std::move(fallbackIcon))
{
    setFixedSize(size);
    load();
}

void CardPersonPhoto::setPerson(std::optional<QString> photoPath, std::optional<QString> personId,
                                std::optional<QString> personType)
{
    // The same person is not loaded again, even if the last attempt failed.
    if (photoPath == m_path && personId == m_id && personType == m_type)
        return;
    m_path = std::move(photoPath);
    m_id = std::move(personId);
    m_type = std::move(personType);
    load();
}

void CardPersonPhoto::load()
{
    m_loading = true;
    m_failed = false;
    // Dropping the old image at once keeps the previous person's face from being returned by
    // image() during the new load.
    m_image = QImage();
    update();
    const quint64 generation = ++m_generation;
    QPointer<CardPersonPhoto> self(this);
    // Everything is passed as a parameter because parameters live in the coroutine frame, while
    // captures would end with the lambda.
    auto task = [](QPointer<CardPersonPhoto> self, quint64 generation, std::optional<QString> id,
                   std::optional<QString> type, std::optional<QString> path) -> QCoro::Task<void> {
        std::optional<QImage> image = co_await PersonPhotos::loadPersonPhotoMemoryImage(id, type, path);
        // Gone, or asked for another person meanwhile.
        if (!self || self->m_generation != generation)
            co_return;
        self->m_loading = false;
        self->m_image = image.value_or(QImage());
        // Only a missing result counts as failed; a null image that did arrive still ends at the
        // fallback icon through the isNull() test in paintEvent.
        self->m_failed = !image;
        self->update();
        Q_EMIT self->loaded();
    };
    task(self, generation, m_id, m_type, m_path);
}

void CardPersonPhoto::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_loading) {
        const double side = 0.28 * width();
        p.setPen(QPen(QColor(0xBD, 0xBD, 0xBD), 2));
        // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock, so the
        // arc starts at the top and leaves the upper right quarter open. In a widget 100 wide its
        // side is 28.
        p.drawArc(QRectF((width() - side) / 2, (height() - side) / 2, side, side), 90 * 16, 270 * 16);
        return;
    }
    if (!m_failed && !m_image.isNull()) {
        const QImage scaled = m_image.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // A 300x600 photo in an 80x80 widget scales to 80x160 and is drawn at y = -40, losing 40
        // at the top and at the bottom.
        p.drawImage(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
        return;
    }
    m_fallback.paint(&p, rect());
}

} // namespace app
