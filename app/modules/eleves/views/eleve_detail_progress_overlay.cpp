/*
 * Puts a busy card in the middle of a host's window while the caller waits. open() makes the
 * window overlay, then the card as its child, and hands back the card; close() goes from the card
 * to the overlay and shuts that, so the caller needs a single handle.
 */
#include "app/modules/eleves/views/eleve_detail_progress_overlay.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_tokens.h"
#include "app/translations/app_translations.h"
#include "app/widgets/window_overlay.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

EleveDetailProgressOverlay::EleveDetailProgressOverlay(WindowOverlay *overlay)
    : QFrame(overlay)
    , m_overlay(overlay)
{
    setObjectName(QStringLiteral("eleve_detail_progress"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(StyleSheetBuilder()
                      .rule(QStringLiteral("QFrame#eleve_detail_progress"),
                            QStringLiteral("background:{card};border-radius:{radius.xl};"))
                      .build());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    auto *bar = new QProgressBar(this);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(6);
    column->addWidget(bar);
    auto *label = new QLabel(AppTranslations::tr(QStringLiteral("common_loading")), this);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
}

EleveDetailProgressOverlay *EleveDetailProgressOverlay::open(QWidget *host)
{
    QWidget *window = host ? host->window() : WindowOverlay::defaultHost();
    if (!window)
        return nullptr;
    auto *overlay = new WindowOverlay(window, WindowOverlay::Kind::Dialog, ThemeTokens::current().barrier, false);
    overlay->setObjectName(QStringLiteral("eleve_detail_progress_overlay"));
    auto *card = new EleveDetailProgressOverlay(overlay);
    // At most 240 wide, with 16 left free on each side in a narrow window: a window width of 1000
    // gives 240 at x 380, a width of 200 gives 168 at x 16.
    overlay->setPlacement([card](const QSize &size) {
        const int width = std::min(240, size.width() - 32);
        const int height = card->sizeHint().height();
        card->setGeometry((size.width() - width) / 2, (size.height() - height) / 2, width, height);
    });
    overlay->show();
    card->show();
    return card;
}

void EleveDetailProgressOverlay::close(QPointer<EleveDetailProgressOverlay> &handle)
{
    // The card is the overlay's child, so a destroyed overlay takes the card along and the handle
    // is already null here. That is why the plain m_overlay pointer can be followed once the
    // handle tests true.
    if (handle && handle->m_overlay && !handle->m_overlay->isClosed())
        handle->m_overlay->closeWith();
    handle = nullptr;
}

} // namespace app
