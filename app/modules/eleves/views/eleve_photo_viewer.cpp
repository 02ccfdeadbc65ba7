/*
 * Shows one student photo in a frame laid over a window, with a header above a stack of three
 * pages. Opening it builds the overlay, makes the viewer its child, gives the overlay a rule for
 * placing it, shows both and only then starts the download. The stack's current page is the only
 * record of progress: it begins on the busy bar and moves to the picture or to the failure page
 * when the fetch ends.
 */
#include "app/modules/eleves/views/eleve_photo_viewer.h"

#include "app/modules/eleves/views/eleve_photo_zoom_view.h"

#include "app/core/constants/eleve_palette.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_tokens.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/window_overlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

ElevePhotoViewer::ElevePhotoViewer(const QString &name, const QColor &accent, WindowOverlay *overlay)
    : QFrame(overlay)
    , m_overlay(overlay)
{
    setObjectName(QStringLiteral("eleve_photo_viewer"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(StyleSheetBuilder()
                      .rule(QStringLiteral("QFrame#eleve_photo_viewer"),
                            QStringLiteral("background:{card};border-radius:{radius.xl};"))
                      .build());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(10);
    auto *header = new QHBoxLayout();
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    // A name made only of spaces counts as missing and gives a dash, so the title is not blank.
    auto *title = new QLabel(name.trimmed().isEmpty() ? QStringLiteral("—") : name, this);
    title->setObjectName(QStringLiteral("eleve_photo_viewer_name"));
    title->setWordWrap(true);
    title->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textPrimary};font-weight:700;font-size:{type.title};")));
    texts->addWidget(title);
    auto *hint = new QLabel(AppTranslations::tr(QStringLiteral("eleve_detail_photo_pinch_hint")), this);
    hint->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textMuted};")));
    texts->addWidget(hint);
    header->addLayout(texts, 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("eleve_photo_viewer_close"));
    close->setAutoRaise(true);
    close->setToolTip(AppTranslations::tr(QStringLiteral("common_close")));
    close->setIcon(AppIcons::icon(QStringLiteral("close"), ThemeTokens::current().textPrimary, 20));
    // The close goes through the overlay, which is the viewer's parent and carries the dark
    // barrier; closing the frame alone would leave that barrier up.
    connect(close, &QToolButton::clicked, this, [this]() { m_overlay->closeWith(); });
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    m_area = new QStackedWidget(this);
    m_area->setObjectName(QStringLiteral("eleve_photo_viewer_area"));
    m_area->setAttribute(Qt::WA_StyledBackground);
    m_area->setStyleSheet(QStringLiteral("QStackedWidget#eleve_photo_viewer_area{background:%1;border-radius:12px;}")
                              .arg(StyleSheetBuilder::css(ElevePalette::viewerBackdrop())));
    auto *loading = new QWidget(m_area);
    auto *loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addStretch(1);
    auto *bar = new QProgressBar(loading);
    // An empty range from 0 to 0 makes Qt draw a moving busy bar, since no progress figure is
    // reported here.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(4);
    bar->setStyleSheet(QStringLiteral("QProgressBar::chunk{background:%1;}").arg(StyleSheetBuilder::css(accent)));
    loadingColumn->addWidget(bar);
    loadingColumn->addStretch(1);
    // The pages must be added in this order, loading, picture, broken: state() returns the raw
    // index, and load() selects pages 1 and 2 by number.
    m_area->addWidget(loading);
    m_view = new ElevePhotoZoomView(m_area);
    m_area->addWidget(m_view);
    auto *broken = new QWidget(m_area);
    broken->setObjectName(QStringLiteral("eleve_photo_viewer_broken"));
    auto *brokenColumn = new QVBoxLayout(broken);
    brokenColumn->addStretch(1);
    auto *icon = new QLabel(broken);
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("image"), Qt::white, 40, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    brokenColumn->addWidget(icon);
    auto *text = new QLabel(AppTranslations::tr(QStringLiteral("eleve_detail_error")), broken);
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color:white;"));
    brokenColumn->addWidget(text);
    brokenColumn->addStretch(1);
    m_area->addWidget(broken);
    column->addWidget(m_area, 1);
}

int ElevePhotoViewer::state() const
{
    return m_area->currentIndex();
}

// Starts the fetch and returns at once; the result arrives later by switching the page. The
// coroutine takes its arguments by value and captures nothing, because it outlives this call and
// the references passed in.
void ElevePhotoViewer::load(const QString &address, const HeaderMap &headers)
{
    auto task = [](QPointer<ElevePhotoViewer> self, QString url, HeaderMap sent) -> QCoro::Task<void> {
        const std::optional<QImage> image = co_await NetworkImageCache::instance().fetch(QUrl(url), sent);
        // The viewer may have been closed and deleted during the wait. The guarded pointer is then
        // null, and touching the members would be a use after free.
        if (!self)
            co_return;
        // A fetch without a result and one that gives a null image end the same way, on the
        // failure page.
        if (image && !image->isNull()) {
            self->m_view->setImage(*image);
            self->m_area->setCurrentIndex(1);
        } else {
            self->m_area->setCurrentIndex(2);
        }
    };
    // The returned task is dropped on purpose: a QCoro task starts eagerly and runs on without its
    // handle.
    task(QPointer<ElevePhotoViewer>(this), address, headers);
}

ElevePhotoViewer *ElevePhotoViewer::open(const QString &name, const HeaderMap &headers, const QString &address,
                                         const QColor &accent, QWidget *host)
{
    QWidget *window = host ? host->window() : WindowOverlay::defaultHost();
    if (!window)
        return nullptr;
    QColor barrier(Qt::black);
    barrier.setAlphaF(0.54);
    auto *overlay = new WindowOverlay(window, WindowOverlay::Kind::Dialog, barrier, true);
    overlay->setObjectName(QStringLiteral("eleve_photo_viewer_overlay"));
    auto *viewer = new ElevePhotoViewer(name, accent, overlay);
    // Works out the geometry from the overlay's size. For 1000 by 600 the width is min(960, 380) =
    // 380 and the picture area min(240, 300) = 240; at 300 wide, the 20-pixel margins leave 260.
    // The width never goes below 120, even where the margins no longer fit.
    overlay->setPlacement([viewer](const QSize &size) {
        const int width = std::max(120, std::min(size.width() - 40, 380));
        const int area = std::min(int(size.height() * 0.4), 300);
        // The area's height is fixed before the size hint is read, because the hint includes it;
        // the other order would centre the frame with an outdated height.
        viewer->m_area->setFixedHeight(area);
        const int height = viewer->sizeHint().height();
        viewer->setGeometry((size.width() - width) / 2, (size.height() - height) / 2, width, height);
    });
    overlay->show();
    viewer->show();
    viewer->load(address, headers);
    return viewer;
}

} // namespace app
