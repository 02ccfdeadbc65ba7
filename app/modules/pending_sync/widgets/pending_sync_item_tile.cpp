/*
 * Lays out one waiting change as a clickable row: a status-coloured bar, a column of texts and a
 * chevron. The constructor does all the building and keeps nothing of the item, so a changed item
 * needs a new tile. Optional parts are left out entirely when their data is missing, which lets
 * the height vary from tile to tile. Afterwards the only behaviour is the mouse release handler,
 * which reports a press through clicked() and leaves the reaction to whoever is connected.
 */
#include "app/modules/pending_sync/widgets/pending_sync_item_tile.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/modules/pending_sync/widgets/pending_sync_labels.h"
#include "app/services/sync/pending_sync_item.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace app {

namespace {

QString tileRgba(const QColor &c, double alpha)
{
    return QStringLiteral("tileRgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

// The object name is optional; the closing hint is the one label created without it.
QLabel *tileLabel(const QString &text, const QString &style, QWidget *parent, const char *name = nullptr)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(style);
    l->setWordWrap(true);
    if (name)
        l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

PendingSyncItemTile::PendingSyncItemTile(const PendingSyncItem &item, const QColor &accent, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("pending_sync_item"));
    setCursor(Qt::PointingHandCursor);
    // Looked up once, so the bar and the status pill agree on the colour. `accent` plays no part
    // here and colours only the hint at the bottom.
    const QColor status = PendingSyncLabels::statusColor(item.syncStatus);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);

    auto *bar = new QFrame(this);
    bar->setFixedSize(4, 48);
    bar->setStyleSheet(QStringLiteral("background:%1;border-radius:2px;").arg(status.name()));
    row->addWidget(bar, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(
        tileLabel(item.title,
                  StyleSheetBuilder::themed(QStringLiteral("font-size:14px;font-weight:bold;color:{textPrimary};")),
                  this, "pending_sync_item_title"),
        1);
    auto *pill = tileLabel(PendingSyncLabels::statusLabel(item.syncStatus),
                       QStringLiteral("font-size:11px;font-weight:bold;color:%1;background:%2;border-radius:8px;"
                                      "padding:2px 8px;")
                           .arg(status.name(), tileRgba(status, 0.12)),
                       this, "pending_sync_item_status");
    // Undoes the wrapping that tileLabel() switches on, keeping the status on one line while the
    // title, which has the stretch, takes the remaining width and wraps.
    pill->setWordWrap(false);
    titleRow->addWidget(pill, 0, Qt::AlignTop);
    column->addLayout(titleRow);
    column->addWidget(tileLabel(item.subtitle,
                                StyleSheetBuilder::themed(QStringLiteral("font-size:13px;color:{textMuted};")), this,
                                "pending_sync_item_subtitle"));
    if (!item.details.isEmpty()) {
        auto *chips = new QHBoxLayout;
        chips->setSpacing(6);
        // Shows the first two details in their given order: with five entries, i runs over 0 and 1
        // and the other three are not drawn. The stretch after the loop keeps the chips at the
        // left.
        for (int i = 0; i < item.details.size() && i < 2; ++i) {
            auto *chip = tileLabel(item.details.at(i).first + QStringLiteral(": ") + item.details.at(i).second,
                                   StyleSheetBuilder::themed(QStringLiteral(
                                       "font-size:11px;color:{textMuted};background:{surfaceMuted};border-radius:6px;"
                                       "padding:2px 6px;")),
                                   this, "pending_sync_item_chip");
            chips->addWidget(chip);
        }
        chips->addStretch(1);
        column->addLayout(chips);
    }
    if (item.createdAt)
        column->addWidget(tileLabel(PendingSyncLabels::dateTimeText(*item.createdAt),
                                    StyleSheetBuilder::themed(QStringLiteral("font-size:11px;color:{textDisabled};")),
                                    this, "pending_sync_item_date"));
    if (item.error && !item.error->trimmed().isEmpty()) {
        // Two lines at most, then an ellipsis.
        const QString first = item.error->trimmed();
        // Splitting the trimmed text means leading blank lines do not use up the two that are
        // kept. These are lines of the text; wrapping can still spread them over more lines on
        // screen.
        const QStringList lines = first.split(QLatin1Char('\n'));
        QString shown = lines.mid(0, 2).join(QLatin1Char('\n'));
        // Either limit adds the ellipsis. Three lines of 10 characters leave 21 after the join,
        // which left(160) keeps whole before "…" is added. Two lines of 100 make 201, cut to the
        // first line, the newline and 59 characters of the second.
        if (lines.size() > 2 || shown.size() > 160)
            shown = shown.left(160) + QStringLiteral("…");
        column->addWidget(tileLabel(shown, QStringLiteral("font-size:12px;color:%1;").arg(PendingSyncLabels::red700().name()),
                                this, "pending_sync_item_error"));
    }
    // The colour follows `refused` and not the item's own status, borrowing the "error" or
    // "pending" status colour, so it can differ from that of the bar.
    if (!item.reason.isEmpty())
        column->addWidget(tileLabel(item.reason,
                                    QStringLiteral("font-size:12px;color:%1;")
                                        .arg(PendingSyncLabels::statusColor(item.refused ? QStringLiteral("error")
                                                                                         : QStringLiteral("pending"))
                                                 .name()),
                                    this, "pending_sync_item_reason"));
    column->addWidget(tileLabel(AppTranslations::tr(QStringLiteral("settings_pending_tap_details")),
                            QStringLiteral("font-size:11px;font-weight:600;color:%1;").arg(accent.name()), this));
    row->addLayout(column, 1);
    row->addWidget(AppIcons::label(QStringLiteral("chevron-right"), QStringLiteral("textDisabled"), 18, this), 0,
                   Qt::AlignVCenter);
}

// Counts as a click only if the left button is released inside the tile, so dragging off before
// letting go cancels it. Directly connected slots run before the base handler is called on this
// same object, so they must not delete the tile on the spot; deleteLater() is fine.
void PendingSyncItemTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QFrame::mouseReleaseEvent(event);
}

} // namespace app
