/*
 * Shows a picture from an address or from raw bytes, scaled to the label, with an icon when there
 * is none. Each new source raises a counter, so a slow load cannot replace what was set after it.
 */
#include "app/modules/signature_cachet/widgets/signature_cachet_image.h"

#include "app/core/constants/theme_tokens.h"
#include "app/services/signature_cachet/signature_cachet_api_service.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QCoroTask>
#include <QPointer>
#include <QResizeEvent>

namespace app {

SignatureCachetImage::SignatureCachetImage(QString fallbackIcon, QWidget *parent)
    : QLabel(parent)
    , m_fallbackIcon(std::move(fallbackIcon))
{
    setAlignment(Qt::AlignCenter);
    setMinimumSize(48, 48);
    showFallback();
}

void SignatureCachetImage::setAddress(const QString &address)
{
    const QString trimmed = address.trimmed();
    // The same address is asked for again while no image is held, so a failed load can be retried.
    if (trimmed == m_address && (hasImage() || trimmed.isEmpty()))
        return;
    m_address = trimmed;
    m_image = QPixmap();
    // If A takes 1 and B then takes 2, A's late answer is dropped.
    const int generation = ++m_generation;
    if (trimmed.isEmpty()) {
        showFallback();
        return;
    }
    setPixmap(QPixmap());
    setText(AppTranslations::tr(QStringLiteral("common_loading")));
    QPointer<SignatureCachetImage> self(this);
    SignatureCachetApiService &service = SignatureCachetApiService::ensureRegistered();
    QCoro::connect(service.loadImage(trimmed), this, [self, generation](std::optional<QByteArray> bytes) {
        // Only the answer for the address now shown counts.
        if (!self || generation != self->m_generation)
            return;
        if (bytes && !bytes->isEmpty())
            self->m_image.loadFromData(*bytes);
        if (self->m_image.isNull())
            self->showFallback();
        else
            self->showImage();
    });
}

void SignatureCachetImage::setBytes(const QByteArray &bytes)
{
    // Cancels the effect of a running load; clearing the address lets the same stored address load
    // again afterwards.
    ++m_generation;
    m_address.clear();
    m_image = QPixmap();
    m_image.loadFromData(bytes);
    if (m_image.isNull())
        showFallback();
    else
        showImage();
}

void SignatureCachetImage::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // Scales again from the full image, so repeated resizing does not blur it.
    if (!m_image.isNull())
        showImage();
}

void SignatureCachetImage::showFallback()
{
    setText(QString());
    setPixmap(AppIcons::pixmap(m_fallbackIcon, ThemeTokens::current().textMuted, 32));
}

void SignatureCachetImage::showImage()
{
    setText(QString());
    // Leaves 10 pixels on each side: a 300x148 label gives 280x128, where a 400x200 image becomes
    // 256x128. The 16-pixel floor keeps the size positive.
    const QSize box = size() - QSize(20, 20);
    setPixmap(m_image.scaled(box.expandedTo(QSize(16, 16)), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace app
