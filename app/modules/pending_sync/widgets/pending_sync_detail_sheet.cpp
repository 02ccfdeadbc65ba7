/*
 * Assembles the sheet for one waiting change in a single call: an overlay over the window, a frame
 * inside it, then a header that stays put above a scrolling body. The item's texts are copied into
 * labels during the build, with the field rows supplied by PendingSyncLabels, so a later change to
 * the item does not show in an open sheet. The close button and the frame's dismissed signal both
 * end in closeWith() on the overlay, which also holds the callback that sizes the sheet.
 */
#include "app/modules/pending_sync/widgets/pending_sync_detail_sheet.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/modules/pending_sync/widgets/pending_sync_labels.h"
#include "app/services/sync/pending_sync_item.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/bottom_sheet_frame.h"
#include "app/widgets/window_overlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

namespace {

// Wrapping is on so that long text grows downwards instead of widening the sheet. The error text
// and the row values ask for mouse selection; the other labels leave it off.
QLabel *detailLabel(const QString &text, const QString &style, QWidget *parent, bool selectable = false)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(style);
    l->setWordWrap(true);
    if (selectable)
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

// `item`, `groupKey` and `accent` need to live only for the duration of the call: the lambdas left
// behind capture the overlay guard and the sheet, never these arguments.
WindowOverlay *PendingSyncDetailSheet::open(QWidget *window, const QString &groupKey, const PendingSyncItem &item,
                                            const QColor &accent)
{
    if (!window)
        return nullptr;
    auto *overlay = new WindowOverlay(window, WindowOverlay::Kind::Sheet, Qt::transparent, true);
    overlay->setObjectName(QStringLiteral("pending_sync_detail_overlay"));
    auto *sheet = new BottomSheetFrame(overlay);
    sheet->setObjectName(QStringLiteral("pending_sync_detail_sheet"));
    // The id selector keeps the border and rounded corners on the frame itself. A bare rule would
    // cascade to the child widgets, and the object name must stay equal to the selector for the
    // rule to match.
    sheet->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("#pending_sync_detail_sheet{background:white;border-top-left-radius:20px;"
                       "border-top-right-radius:20px;border:1px solid {border};}")));
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(20, 10, 20, 16);
    column->setSpacing(10);

    auto *handle = new QFrame(sheet);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("background:{borderStrong};border-radius:2px;")));
    column->addWidget(handle, 0, Qt::AlignHCenter);

    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->addWidget(detailLabel(
        t("settings_pending_detail_title"),
        StyleSheetBuilder::themed(QStringLiteral("font-size:18px;font-weight:800;color:{textPrimary};")), sheet));
    titles->addWidget(
        detailLabel(item.title, StyleSheetBuilder::themed(QStringLiteral("font-size:14px;color:{textMuted};")), sheet));
    header->addLayout(titles, 1);
    auto *close = new QPushButton(sheet);
    AppIcons::setButtonIcon(close, QStringLiteral("close"), QStringLiteral("textMuted"), 20);
    close->setObjectName(QStringLiteral("pending_sync_detail_close"));
    close->setFlat(true);
    close->setFixedSize(36, 36);
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    auto *scroll = new QScrollArea(sheet);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Created without a parent because setWidget() takes ownership. As the scroll area is
    // widget-resizable, the body follows the viewport's width and the wrapped labels reflow with
    // it.
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("pending_sync_detail_body"));
    body->setStyleSheet(QStringLiteral("#pending_sync_detail_body{background:white;}"));
    scroll->setWidget(body);
    auto *bl = new QVBoxLayout(body);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(12);
    // Three arg() calls fill %1 to %3 and leave %4 open, so the string serves as a template for
    // several opacities. An accent of 10, 20, 30 gives "rgba(10,20,30,%4)", and tint.arg(0.06)
    // then yields "rgba(10,20,30,0.06)".
    const QString tint = QStringLiteral("rgba(%1,%2,%3,%4)").arg(accent.red()).arg(accent.green()).arg(accent.blue());
    auto *subtitle = detailLabel(item.subtitle,
                           QStringLiteral("font-size:14px;font-weight:600;background:%1;border:1px solid %2;"
                                          "border-radius:12px;padding:12px;")
                               .arg(tint.arg(0.06), tint.arg(0.15)),
                           body);
    subtitle->setObjectName(QStringLiteral("pending_sync_detail_subtitle"));
    bl->addWidget(subtitle);
    // An error that is absent, empty or only whitespace gets no box. The trimming serves the test
    // alone; the label receives the full, untrimmed text.
    if (item.error && !item.error->trimmed().isEmpty()) {
        auto *box = new QFrame(body);
        box->setObjectName(QStringLiteral("pending_sync_detail_error"));
        box->setStyleSheet(QStringLiteral("#pending_sync_detail_error{background:%1;border:1px solid %2;"
                                          "border-radius:12px;}")
                               .arg(PendingSyncLabels::red50().name(), PendingSyncLabels::red200().name()));
        auto *el = new QVBoxLayout(box);
        const QString red = PendingSyncLabels::red800().name();
        el->addWidget(detailLabel(t("settings_pending_detail_error"), QStringLiteral("font-weight:bold;color:%1;").arg(red), box));
        el->addWidget(detailLabel(*item.error, QStringLiteral("font-size:13px;color:%1;").arg(red), box, true));
        bl->addWidget(box);
    }
    bl->addWidget(detailLabel(t("settings_pending_detail_info"), QStringLiteral("font-size:14px;font-weight:bold;"), body));
    for (const auto &row : PendingSyncLabels::detailRows(groupKey, item)) {
        auto *line = new QFrame(body);
        line->setObjectName(QStringLiteral("pending_sync_detail_row"));
        line->setStyleSheet(StyleSheetBuilder::themed(
            QStringLiteral("#pending_sync_detail_row{background:{surfaceMuted};border:1px solid {border};"
                           "border-radius:10px;}")));
        auto *ll = new QHBoxLayout(line);
        auto *name = detailLabel(row.first,
                                 StyleSheetBuilder::themed(QStringLiteral("font-size:12px;color:{textMuted};")), line);
        // Each row is a frame with its own layout, so nothing aligns one row with the next. The
        // fixed name width makes all the values start at the same x position.
        name->setFixedWidth(120);
        ll->addWidget(name, 0, Qt::AlignTop);
        ll->addWidget(detailLabel(row.second, QStringLiteral("font-size:13px;"), line, true), 1);
        bl->addWidget(line);
    }
    bl->addWidget(detailLabel(t("settings_pending_detail_hint"),
                              StyleSheetBuilder::themed(QStringLiteral("font-size:12px;color:{textMuted};")), body));
    // Takes up the spare height when the content is shorter than the viewport, so the rows stay
    // packed at the top.
    bl->addStretch(1);
    column->addWidget(scroll, 1);

    // The handlers hold a guarded pointer, which turns null once the overlay is destroyed. Passing
    // the overlay as the connection's context also drops both connections along with it.
    QPointer<WindowOverlay> guard(overlay);
    QObject::connect(close, &QPushButton::clicked, overlay, [guard]() {
        if (guard)
            guard->closeWith();
    });
    QObject::connect(sheet, &BottomSheetFrame::dismissed, overlay, [guard]() {
        if (guard)
            guard->closeWith();
    });
    // Works only from the size passed in, so it can run again for a new window size. The height is
    // truncated and the top derived from it, which keeps the bottom edge flush: at a height of
    // 701, h is 504 and the sheet starts at y = 197.
    overlay->setPlacement([sheet](const QSize &size) {
        const int h = int(size.height() * 0.72);
        sheet->setGeometry(0, size.height() - h, size.width(), h);
    });
    overlay->show();
    sheet->show();
    return overlay;
}

} // namespace app
