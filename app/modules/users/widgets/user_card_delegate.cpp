/*
 * Paints each user as a card and turns mouse releases on it into actions. The cards hold no
 * widgets: buttonRect works out where a button lies, paint draws there and editorEvent tests the
 * same rectangles, so the picture and the clickable areas stay together. The text comes from the
 * model's row map, while the buttons depend on the user and the rights that the controller gives
 * for the same row number. Model and controller must therefore agree on the row order.
 */
#include "app/modules/users/widgets/user_card_delegate.h"

#include "app/core/constants/theme_tokens.h"
#include "app/modules/users/controllers/user_row_actions.h"
#include "app/modules/users/controllers/users_api_controller.h"
#include "app/modules/users/widgets/user_avatar.h"
#include "app/modules/users/widgets/user_photo_loader.h"
#include "app/modules/users/widgets/users_palette.h"
#include "app/shell/kit/paged_list_model.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace app {

namespace {

// Pixel sizes used by both paint and buttonRect; changing one moves the drawing and the click area
// together.
constexpr int kCardPadding = 16;
constexpr int kCardAvatar = 52;
constexpr int kCardButton = 30;
constexpr int kCardFooter = 46;

// The index has to come straight from a PagedListModel. With another model, such as a proxy, the
// cast gives null and the empty map makes paint draw nothing; so does a row past the end.
QVariantMap cardRowOf(const QModelIndex &index)
{
    const auto *model = qobject_cast<const PagedListModel *>(index.model());
    return model && index.row() < model->rowCount() ? model->rowAt(index.row()) : QVariantMap();
}

// Takes off the margin that sizeHint adds on each side, which leaves a card of exactly
// kCardHeight.
QRect cardRectIn(const QRect &cell)
{
    const int m = UserCardDelegate::kCellMargin;
    return cell.adjusted(m, m, -m, -m);
}

void drawCardPill(QPainter &p, const QRect &box, const QString &text, const QColor &color)
{
    QPainterPath path;
    // A radius of half the height makes the ends full half circles: 11 for a pill 22 high.
    path.addRoundedRect(box, box.height() / 2.0, box.height() / 2.0);
    p.fillPath(path, UsersPalette::tint(color, 0.12));
    p.setPen(UsersPalette::tint(color, 0.35));
    p.drawPath(path);
    p.setPen(color.darker(120));
    p.drawText(box, Qt::AlignCenter, text);
}

// The icon is 14 wide and the text starts at 20, which leaves a gap of 6. Text too long for the
// rest of the line ends in an ellipsis, measured with the painter's current font, so the caller
// sets the font first.
void drawCardIconLine(QPainter &p, const QRect &line, const QString &icon, const QColor &iconColor, const QString &text,
                      const QColor &textColor, qreal dpr)
{
    const QPixmap glyph = AppIcons::pixmap(icon, iconColor, 14, dpr);
    p.drawPixmap(line.x(), line.y() + (line.height() - 14) / 2, glyph);
    const QRect textBox = line.adjusted(20, 0, 0, 0);
    p.setPen(textColor);
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(text, Qt::ElideRight, textBox.width()));
}

void drawCardButton(QPainter &p, const QRect &box, const QString &icon, const QColor &color, qreal dpr)
{
    // An empty box is buttonRect's way of saying that the action is not offered.
    if (box.isEmpty())
        return;
    QPainterPath path;
    path.addRoundedRect(box, 8, 8);
    p.fillPath(path, UsersPalette::tint(color, 0.12));
    const QPixmap glyph = AppIcons::pixmap(icon, color, 16, dpr);
    p.drawPixmap(box.x() + (box.width() - 16) / 2, box.y() + (box.height() - 16) / 2, glyph);
}

} // namespace

// The controller is kept by reference, so it must outlive the delegate.
UserCardDelegate::UserCardDelegate(UsersApiController &controller, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_controller(controller)
{
}

QSize UserCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return {m_cellWidth, kCardHeight + 2 * kCellMargin};
}

// Gives an empty rectangle for an unknown action, a row without a user, or an action the rights do
// not allow. Callers rely on that instead of checking the rights themselves.
QRect UserCardDelegate::buttonRect(const QRect &cell, int row, const QString &action) const
{
    const std::optional<User> user = m_controller.userAt(row);
    if (!user)
        return {};
    const QRect card = cardRectIn(cell);
    const UserRowActions::Context context = m_controller.actionContext(*user);
    if (action == QLatin1String("more")) {
        if (UserRowActions::cardMenu(*user, context).isEmpty())
            return {};
        // QRect::right() is the last pixel inside, hence the + 1: a card 300 wide from 0 has
        // right() 299, so the button starts at 254, ends at 283 and leaves 16 pixels. The 30 below
        // the padding clears the 22 pixel pill with a gap of 8.
        return {card.right() - kCardPadding - kCardButton + 1, card.top() + kCardPadding + 30, kCardButton,
                kCardButton};
    }
    // Centres the button in the footer: (46 - 30) / 2 puts it 8 pixels below the footer's top.
    const int y = card.bottom() - kCardFooter + (kCardFooter - kCardButton) / 2 + 1;
    const bool edit = context.canEdit && !user->isDeleted;
    int right = card.right() - kCardPadding + 1;
    if (action == QLatin1String("edit"))
        return edit ? QRect(right - kCardButton, y, kCardButton, kCardButton) : QRect();
    // View moves left only when edit is there. On a card 300 wide from 0, edit starts at 254 and
    // view at 216, 8 pixels apart; without edit, view takes the place at 254.
    if (edit)
        right -= kCardButton + 8;
    if (action == QLatin1String("view"))
        return context.canView ? QRect(right - kCardButton, y, kCardButton, kCardButton) : QRect();
    return {};
}

void UserCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariantMap row = cardRowOf(index);
    if (row.isEmpty())
        return;
    const ThemeTokens &tokens = ThemeTokens::current();
    // The glyphs are made for the device's pixel ratio; a painter without a device counts as 1.
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const int state = row.value(QStringLiteral("state")).toInt();
    const bool deleted = UserListRules::State(state) == UserListRules::State::Deleted;
    const QColor roleColor = UsersPalette::roleColorOf(row.value(QStringLiteral("roleFamily")).toInt());
    const QColor stateColor = UsersPalette::stateColorOf(state);
    const QRect card = cardRectIn(option.rect);

    QPainter &p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    // The half pixel inset puts the one pixel border on pixel centres, so antialiasing does not
    // smear it over two.
    outline.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    p.fillPath(outline, tokens.card);
    p.setPen(deleted ? tokens.errorBorder : tokens.border);
    p.drawPath(outline);
    // The state's accent along the left edge.
    p.save();
    // The clip keeps the accent and the footer inside the rounded corners. The inner save and
    // restore drop it again before the rest is drawn. The footer is painted second, over the
    // lowest part of the accent.
    p.setClipPath(outline);
    p.fillRect(QRect(card.left(), card.top(), 4, card.height()), UsersPalette::accentOf(state));
    const QRect footer(card.left(), card.bottom() - kCardFooter + 1, card.width(), kCardFooter);
    p.fillRect(footer, tokens.surfaceMuted);
    p.restore();

    const QRect avatar(card.left() + kCardPadding, card.top() + kCardPadding, kCardAvatar, kCardAvatar);
    UserAvatar::paint(p, avatar, row.value(QStringLiteral("initial")).toString(),
                      UserPhotoLoader::addressOf(row.value(QStringLiteral("photo"))), deleted ? tokens.error : tokens.primary, true);

    // The state's pill, top right.
    QFont small = option.font;
    small.setPixelSize(tokens.type.caption);
    small.setBold(true);
    p.setFont(small);
    const QString status = AppTranslations::tr(row.value(QStringLiteral("statusKey")).toString());
    // The width follows the translated status, with 10 pixels on each side. The font must be set
    // before this, and the pill placed before the name, which ends 8 pixels to its left.
    const int pillWidth = p.fontMetrics().horizontalAdvance(status) + 20;
    const QRect pill(card.right() - kCardPadding - pillWidth + 1, card.top() + kCardPadding, pillWidth, 22);
    drawCardPill(p, pill, status, stateColor);

    // Name, role, phone and school beside the avatar.
    const int textLeft = avatar.right() + 12;
    const int textRight = pill.left() - 8;
    QFont nameFont = option.font;
    nameFont.setPixelSize(tokens.type.body + 1);
    nameFont.setBold(true);
    p.setFont(nameFont);
    p.setPen(deleted ? tokens.textMuted : tokens.textPrimary);
    // A long status could leave no room, so the name keeps at least 40 pixels and is elided to
    // fit.
    const QRect nameBox(textLeft, card.top() + kCardPadding, std::max(40, textRight - textLeft), 22);
    p.drawText(nameBox, Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(row.value(QStringLiteral("fullName")).toString().toUpper(), Qt::ElideRight,
                                          nameBox.width()));
    // Back to the small font before measuring, since the metrics are those of the painter's
    // current font.
    p.setFont(small);
    const QString role = row.value(QStringLiteral("roleName")).toString();
    // The chip fits its text plus 16 pixels, but stops short of the column of the menu button; it
    // is never narrower than 24.
    const int roleWidth = std::min(p.fontMetrics().horizontalAdvance(role) + 16, card.right() - kCardPadding - textLeft - kCardButton - 8);
    const QRect roleChip(textLeft, nameBox.bottom() + 6, std::max(roleWidth, 24), 20);
    QPainterPath chip;
    chip.addRoundedRect(roleChip, 6, 6);
    p.fillPath(chip, UsersPalette::tint(roleColor, 0.12));
    p.setPen(roleColor.darker(115));
    p.drawText(roleChip, Qt::AlignCenter, p.fontMetrics().elidedText(role, Qt::ElideRight, roleChip.width() - 8));

    QFont body = option.font;
    body.setPixelSize(tokens.type.small);
    p.setFont(body);
    int y = roleChip.bottom() + 6;
    const int lineRight = card.right() - kCardPadding - kCardButton - 8;
    const QString phone = row.value(QStringLiteral("telephone")).toString();
    if (!phone.isEmpty()) {
        drawCardIconLine(p, QRect(textLeft, y, lineRight - textLeft, 20), QStringLiteral("phone"), tokens.success, phone,
                         tokens.textSecondary, dpr);
        // y moves on only when a phone was drawn, so without one the school takes its line.
        y += 22;
    }
    const QString school = row.value(QStringLiteral("school")).toString();
    // The school matters only to a platform admin, and "-" stands for having none.
    if (m_controller.isPlatformAdminUser() && school != QLatin1String("-"))
        drawCardIconLine(p, QRect(textLeft, y, lineRight - textLeft, 20), QStringLiteral("school"), tokens.primary,
                         school, tokens.textSecondary, dpr);

    // The menu button.
    drawCardButton(p, buttonRect(option.rect, index.row(), QStringLiteral("more")), QStringLiteral("more-vertical"),
                   tokens.textSecondary, dpr);

    // Footer: e-mail and role, then the view and edit buttons.
    const QRect view = buttonRect(option.rect, index.row(), QStringLiteral("view"));
    const QRect edit = buttonRect(option.rect, index.row(), QStringLiteral("edit"));
    int footerRight = card.right() - kCardPadding;
    // View lies to the left of edit, so it is tested first and sets the limit for the texts
    // whenever it is shown.
    if (!view.isEmpty())
        footerRight = view.left() - 8;
    else if (!edit.isEmpty())
        footerRight = edit.left() - 8;
    // Splits the room left between e-mail and role. With both buttons on a card 300 wide from 0,
    // footerRight is 208 and half is 96: the e-mail takes 16 to 104 and the role 112 to 208. The
    // least half is 40.
    const int half = std::max(40, (footerRight - card.left() - kCardPadding) / 2);
    const QString email = row.value(QStringLiteral("email")).toString();
    const int footerY = footer.top() + (kCardFooter - 20) / 2;
    drawCardIconLine(p, QRect(card.left() + kCardPadding, footerY, half - 8, 20), QStringLiteral("mail"),
                     tokens.textMuted, email.isEmpty() ? t("common_not_available") : email, tokens.textSecondary, dpr);
    drawCardIconLine(p, QRect(card.left() + kCardPadding + half, footerY, half, 20),
                     deleted ? QStringLiteral("trash") : QStringLiteral("tag"), roleColor, role, tokens.textSecondary, dpr);
    drawCardButton(p, view, QStringLiteral("eye"), tokens.primary, dpr);
    drawCardButton(p, edit, QStringLiteral("edit"), tokens.success, dpr);
    p.restore();
}

// Acts on the left button's release alone and returns false for other events, leaving them to the
// view. A release in the margin between cards is not taken either.
bool UserCardDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton || !cardRectIn(option.rect).contains(mouse->position().toPoint()))
        return false;
    const QPoint at = mouse->position().toPoint();
    for (const QString &action : {QStringLiteral("more"), QStringLiteral("view"), QStringLiteral("edit")}) {
        // An action that is not offered has an empty rectangle, which contains no point, so a
        // click at that place counts as a tap on the card.
        if (buttonRect(option.rect, index.row(), action).contains(at)) {
            // The position is global, so the receiver can place a menu without mapping it from the
            // view.
            Q_EMIT actionClicked(index.row(), action, mouse->globalPosition().toPoint());
            return true;
        }
    }
    // Reached when no button was hit: the rest of the card acts as one large target.
    Q_EMIT actionClicked(index.row(), QStringLiteral("tap"), mouse->globalPosition().toPoint());
    return true;
}

} // namespace app
