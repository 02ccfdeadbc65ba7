/*
 * Measures and paints one model row, either as a card or as a compact line. The measuring and
 * painting methods each work out the card's layout separately from the font metrics and theme
 * spacing, so a changed line height or gap in one must be changed in the other too. Both take
 * their detail lines from the same filtered list, which keeps the reserved and painted line counts
 * equal. The column roles, card flag and card width steer both; their setters only store the
 * value, so the view has to be laid out again by whoever changes them.
 */
#include "app/widgets/responsive_list_delegate.h"

#include "app/core/constants/theme_tokens.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace app {

namespace {

// Empty strip at the bottom of each card's row. It is added to the measured height and left
// unpainted, which is what separates neighbouring cards.
constexpr int kCardGap = 8;
constexpr int kCompactHeight = 60;

} // namespace

ResponsiveListDelegate::ResponsiveListDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QString ResponsiveListDelegate::cell(const QModelIndex &index, int column) const
{
    // A role left at -1 reads as blank text here, so callers test for an empty string instead of
    // checking column numbers. An invalid index has no model and ends here too.
    if (column < 0 || !index.model() || column >= index.model()->columnCount(index.parent()))
        return {};
    return index.siblingAtColumn(column).data(Qt::DisplayRole).toString();
}

QList<int> ResponsiveListDelegate::detailColumns(const QAbstractItemModel *model) const
{
    QList<int> out;
    if (!model)
        return out;
    for (int c = 0; c < model->columnCount(); ++c) {
        // With title 0, subtitle 2, no trailing or leading column and column 4 hidden, a
        // six-column model leaves 1, 3 and 5, in model order.
        if (c != m_columns.title && c != m_columns.subtitle && c != m_columns.trailing && c != m_columns.leading
            && !m_columns.hidden.contains(c))
            out << c;
    }
    return out;
}

QList<int> ResponsiveListDelegate::shownDetails(const QModelIndex &index) const
{
    // A blank value would draw a label with nothing after it.
    QList<int> out;
    // Decided row by row, so two cards of the same model can differ in height.
    for (int c : detailColumns(index.model()))
        if (!cell(index, c).isEmpty())
            out << c;
    return out;
}

int ResponsiveListDelegate::paintLeadingBadge(QPainter *painter, const QRect &box, const QModelIndex &index,
                                              const QFont &font) const
{
    const QString text = cell(index, m_columns.leading);
    // The 0 lets callers add the result to their left edge without asking whether there is a
    // badge.
    if (text.isEmpty())
        return 0;
    const ThemeTokens &t = ThemeTokens::current();
    // The diameter follows the font but never exceeds the box. With a font height of 16 it is 30;
    // in a box 44 high the circle starts 7 below the top, and in a box 20 high it shrinks to 20.
    const int size = std::min(box.height(), QFontMetrics(font).height() + 14);
    const QRect badge(box.left(), box.top() + (box.height() - size) / 2, size, size);
    painter->setPen(Qt::NoPen);
    painter->setBrush(t.primaryContainer);
    painter->drawEllipse(badge);
    QFont bold = font;
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(t.primary);
    painter->drawText(badge, Qt::AlignCenter, text);
    // Only the brush is put back. Font and pen stay changed, so the caller has to set both before
    // its next text.
    painter->setBrush(Qt::NoBrush);
    // Includes the gap after the circle, so the caller's text can start right at the new edge.
    return size + t.spacing.md;
}

QSize ResponsiveListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const ThemeTokens &t = ThemeTokens::current();
    // Compact lines all have one height, whatever the font or the row's texts.
    if (!m_cards)
        return QSize(option.rect.width(), kCompactHeight);
    const QFontMetrics fm(option.font);
    // With a font height of 16, a subtitle and two details, the text takes 20 + 18 + 2 * 20 = 78.
    // The vertical padding, the gap above the details and the card gap come on top.
    int height = 2 * t.spacing.md + fm.height() + 4;
    if (!cell(index, m_columns.subtitle).isEmpty())
        height += fm.height() + 2;
    const int lines = int(shownDetails(index).size());
    if (lines > 0)
        height += t.spacing.sm + lines * (fm.height() + 4);
    // A set card width replaces the row's width, which is how several cards fit side by side.
    return QSize(m_cardWidth > 0 ? m_cardWidth : option.rect.width(), height + kCardGap);
}

void ResponsiveListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const ThemeTokens &t = ThemeTokens::current();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool selected = option.state & QStyle::State_Selected;
    const bool hovered = option.state & QStyle::State_MouseOver;
    QFont titleFont = option.font;
    titleFont.setBold(true);
    const QFontMetrics fm(option.font);
    const QString title = cell(index, m_columns.title);
    const QString subtitle = cell(index, m_columns.subtitle);
    const QString trailing = cell(index, m_columns.trailing);

    if (m_cards) {
        // The half-pixel inset puts the one-pixel border on pixel centres, so its straight edges
        // stay sharp: a row 200 wide starting at 0 gives a card from 0.5 to 199.5.
        const QRectF card = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -kCardGap - 0.5);
        QPainterPath path;
        path.addRoundedRect(card, t.radius.lg, t.radius.lg);
        painter->fillPath(path, selected ? t.primaryContainer : t.card);
        painter->setPen(QPen(selected ? t.primary : t.border, 1));
        painter->drawPath(path);
        QRect inner = card.toRect().adjusted(t.spacing.lg, t.spacing.md, -t.spacing.lg, -t.spacing.md);
        // Height of the title and subtitle only, so the badge is centred beside the heading and
        // not beside the whole card.
        const int headHeight = fm.height() + 4 + (subtitle.isEmpty() ? 0 : fm.height() + 2);
        // Moves the left edge for everything that follows, so the details line up with the title
        // and not with the badge.
        inner.setLeft(inner.left() +
                      paintLeadingBadge(painter, QRect(inner.left(), inner.top(), inner.width(), headHeight), index,
                                        option.font));
        int y = inner.top();
        int titleRight = inner.right();
        if (!trailing.isEmpty()) {
            painter->setFont(titleFont);
            painter->setPen(t.primary);
            // The trailing text gets its full width first and the title is elided into what
            // remains. With a right edge at 300 and a trailing text 50 wide, the title ends at 250
            // less the gap.
            const int w = QFontMetrics(titleFont).horizontalAdvance(trailing);
            painter->drawText(QRect(inner.right() - w, y, w, fm.height() + 4), Qt::AlignRight | Qt::AlignVCenter,
                              trailing);
            titleRight -= w + t.spacing.md;
        }
        painter->setFont(titleFont);
        painter->setPen(t.textPrimary);
        const QRect titleBox(inner.left(), y, titleRight - inner.left(), fm.height() + 4);
        painter->drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(titleFont).elidedText(title, Qt::ElideRight, titleBox.width()));
        y += fm.height() + 4;
        painter->setFont(option.font);
        if (!subtitle.isEmpty()) {
            painter->setPen(t.textSecondary);
            painter->drawText(QRect(inner.left(), y, inner.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                              fm.elidedText(subtitle, Qt::ElideRight, inner.width()));
            y += fm.height() + 2;
        }
        const QList<int> details = shownDetails(index);
        if (!details.isEmpty()) {
            // This is the extra gap that measuring adds only when there are details; the separator
            // runs through its middle.
            y += t.spacing.sm;
            painter->setPen(QPen(t.border, 1));
            painter->drawLine(inner.left(), y - t.spacing.sm / 2, inner.right(), y - t.spacing.sm / 2);
        }
        for (int column : details) {
            const QString header = index.model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
            const QRect line(inner.left(), y, inner.width(), fm.height() + 4);
            painter->setPen(t.textSecondary);
            painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, header);
            painter->setPen(t.textPrimary);
            // The header is drawn whole and the value is elided into the rest. The lower bound of
            // 0 covers a header that fills the line by itself.
            const int headerWidth = fm.horizontalAdvance(header) + t.spacing.md;
            painter->drawText(
                line.adjusted(headerWidth, 0, 0, 0), Qt::AlignRight | Qt::AlignVCenter,
                fm.elidedText(cell(index, column), Qt::ElideRight, std::max(0, line.width() - headerWidth)));
            y += fm.height() + 4;
        }
    } else {
        const QRect row = option.rect;
        // Selection wins over hover when both apply. Hover is shown on compact lines only; cards
        // change colour just for selection.
        if (selected || hovered)
            painter->fillRect(row, selected ? t.primaryContainer : t.surfaceMuted);
        painter->setPen(QPen(t.border, 1));
        painter->drawLine(row.left(), row.bottom(), row.right(), row.bottom());
        QRect inner = row.adjusted(t.spacing.lg, t.spacing.sm, -t.spacing.lg, -t.spacing.sm);
        inner.setLeft(inner.left() + paintLeadingBadge(painter, inner, index, option.font));
        int textRight = inner.right();
        if (!trailing.isEmpty()) {
            painter->setFont(titleFont);
            painter->setPen(t.primary);
            const int w = QFontMetrics(titleFont).horizontalAdvance(trailing);
            painter->drawText(QRect(inner.right() - w, inner.top(), w, inner.height()),
                              Qt::AlignRight | Qt::AlignVCenter, trailing);
            textRight -= w + t.spacing.md;
        }
        const int width = textRight - inner.left();
        painter->setFont(titleFont);
        painter->setPen(t.textPrimary);
        // A lone title is centred in the row. With a subtitle the title sits at the bottom of the
        // upper half and the subtitle at the top of the lower half, so they meet in the middle; an
        // odd height of 45 splits into 22 and 23.
        if (subtitle.isEmpty()) {
            painter->drawText(QRect(inner.left(), inner.top(), width, inner.height()), Qt::AlignLeft | Qt::AlignVCenter,
                              QFontMetrics(titleFont).elidedText(title, Qt::ElideRight, width));
        } else {
            const int half = inner.height() / 2;
            painter->drawText(QRect(inner.left(), inner.top(), width, half), Qt::AlignLeft | Qt::AlignBottom,
                              QFontMetrics(titleFont).elidedText(title, Qt::ElideRight, width));
            painter->setFont(option.font);
            painter->setPen(t.textSecondary);
            painter->drawText(QRect(inner.left(), inner.top() + half, width, inner.height() - half),
                              Qt::AlignLeft | Qt::AlignTop, fm.elidedText(subtitle, Qt::ElideRight, width));
        }
    }
    painter->restore();
}

} // namespace app
