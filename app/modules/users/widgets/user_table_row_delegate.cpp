/*
 * Draws one user as a table row and turns clicks on it into named actions. The horizontal layout
 * comes from columns(), which paint() and buttonRect() call with the same width, wide flag and
 * school flag. What is drawn is read from the model's row map, while the buttons depend on the
 * rights the controller gives for the user at the same row number. Hit testing in editorEvent()
 * goes through the same buttonRect() as painting, so a button answers where it is drawn.
 */
#include "app/modules/users/widgets/user_table_row_delegate.h"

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

constexpr int kRowButton = 28;
constexpr int kRowButtonGap = 6;

// Gives an empty map when the index belongs to another kind of model, such as a proxy, or when its
// row is past the end; paint() then draws nothing.
QVariantMap tableRowOf(const QModelIndex &index)
{
    const auto *model = qobject_cast<const PagedListModel *>(index.model());
    return model && index.row() < model->rowCount() ? model->rowAt(index.row()) : QVariantMap();
}

// The pointer leads into `columns`, so the caller has to keep that list in a variable for as long
// as it uses the result.
const UserTableRowDelegate::Column *columnNamed(const QList<UserTableRowDelegate::Column> &columns, const char *id)
{
    for (const auto &column : columns)
        if (column.id == QLatin1String(id))
            return &column;
    return nullptr;
}

// Elides with the painter's current font, so the font has to be set before the call. The width is
// held at zero or more because the inset box of a very narrow column has a negative one.
void drawRowText(QPainter &p, const QRect &box, const QString &text, const QColor &color, int flags = Qt::AlignLeft)
{
    p.setPen(color);
    p.drawText(box, Qt::AlignVCenter | flags, p.fontMetrics().elidedText(text, Qt::ElideRight, std::max(0, box.width())));
}

// An empty box means the row has no such button, which lets paint() ask for each button without
// checking the rights itself.
void drawRowButton(QPainter &p, const QRect &box, const QString &icon, const QColor &color, qreal dpr)
{
    if (box.isEmpty())
        return;
    QPainterPath path;
    path.addRoundedRect(box, 7, 7);
    p.fillPath(path, UsersPalette::tint(color, 0.12));
    const QPixmap glyph = AppIcons::pixmap(icon, color, 16, dpr);
    p.drawPixmap(box.x() + (box.width() - 16) / 2, box.y() + (box.height() - 16) / 2, glyph);
}

} // namespace

// Each column has either a fixed width or a share of what the fixed ones leave. Boxes start at x =
// 0 and y = 0, so callers move them to the row's place. When `width` is less than the fixed sum,
// the shared columns get no width and the fixed ones keep theirs.
QList<UserTableRowDelegate::Column> UserTableRowDelegate::columns(int width, bool wide, bool school)
{
    struct ColumnDecl
    {
        const char *id;
        const char *title;
        int fixed;
        int share;
    };
    QList<ColumnDecl> decls{{"number", "", wide ? 50 : 40, 0},
                      {"avatar", "", wide ? 56 : 46, 0},
                      {"name", "users_lastname", 0, wide ? 3 : 2},
                      {"phone", "users_phone", 0, 2},
                      {"role", "users_role_label", 0, 2}};
    if (school)
        decls.append({"school", "common_school", 0, 2});
    decls.append({"status", "users_status", wide ? 100 : 84, 0});
    decls.append({"actions", "common_actions", wide ? 112 : 104, 0});
    int fixed = 0;
    int shares = 0;
    for (const ColumnDecl &s : decls) {
        fixed += s.fixed;
        shares += s.share;
    }
    const int free = std::max(0, width - fixed);
    QList<Column> out;
    int x = 0;
    int given = 0;
    int sharesLeft = shares;
    for (const ColumnDecl &s : decls) {
        int w = s.fixed;
        if (s.share > 0) {
            // The last shared column takes the remainder, so rounding loses no pixel. At width
            // 1000, wide and with the school, 318 is fixed and 682 is free for 9 shares: the name
            // gets 682 * 3 / 9 = 227, phone and role 151 each, and the school 682 - 529 = 153.
            w = sharesLeft == s.share ? free - given : free * s.share / shares;
            given += w;
            sharesLeft -= s.share;
        }
        out.append({QString::fromLatin1(s.id), QString::fromLatin1(s.title), QRect(x, 0, w, kRowHeight)});
        x += w;
    }
    return out;
}

UserTableRowDelegate::UserTableRowDelegate(UsersApiController &controller, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_controller(controller)
{
}

// The title band asks this too, so titles and rows agree on whether the school column exists.
bool UserTableRowDelegate::showsSchool() const
{
    return m_wide && m_controller.isPlatformAdminUser();
}

QSize UserTableRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), kRowHeight};
}

// Places the buttons as one centred group in the order view, edit, more. A button the rights hide
// leaves no hole: with only edit and more shown, edit has index 0.
QRect UserTableRowDelegate::buttonRect(const QRect &rect, int row, const QString &action) const
{
    const std::optional<User> user = m_controller.userAt(row);
    if (!user)
        return {};
    const UserRowActions::Context context = m_controller.actionContext(*user);
    QStringList shown;
    if (context.canView)
        shown << QStringLiteral("view");
    if (context.canEdit)
        shown << QStringLiteral("edit");
    if (UserRowActions::rowHasMenu(*user, context))
        shown << QStringLiteral("more");
    const int index = int(shown.indexOf(action));
    if (index < 0)
        return {};
    const auto cols = columns(rect.width(), m_wide, showsSchool());
    const Column *actions = columnNamed(cols, "actions");
    if (!actions)
        return {};
    // Three buttons take 3 * 28 + 2 * 6 = 96 pixels. They are centred in the full column box, 104
    // or 112 wide, and not in the box less 8 pixels a side that paint() uses for text, where 104
    // would leave only 88.
    const int total = int(shown.size()) * kRowButton + int(shown.size() - 1) * kRowButtonGap;
    const int left = rect.left() + actions->box.left() + (actions->box.width() - total) / 2;
    return {left + index * (kRowButton + kRowButtonGap), rect.top() + (rect.height() - kRowButton) / 2, kRowButton,
            kRowButton};
}

void UserTableRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariantMap row = tableRowOf(index);
    if (row.isEmpty())
        return;
    const ThemeTokens &tokens = ThemeTokens::current();
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const int state = row.value(QStringLiteral("state")).toInt();
    const bool deleted = UserListRules::State(state) == UserListRules::State::Deleted;
    const QRect r = option.rect;
    QPainter &p = *painter;
    // The painter is shared with the other rows, so the pen, brush, font and render hint set below
    // are undone by the restore at the end. The early return above comes before the save and needs
    // no restore.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (deleted) {
        p.fillRect(r, UsersPalette::tint(tokens.errorContainer, 0.55));
        p.fillRect(QRect(r.left(), r.top(), 3, r.height()), tokens.errorBorder);
    } else {
        p.fillRect(r, index.row() % 2 ? UsersPalette::tint(tokens.primary, 0.04) : tokens.card);
    }
    p.setPen(tokens.border);
    p.drawLine(r.bottomLeft(), r.bottomRight());

    const auto cols = columns(r.width(), m_wide, showsSchool());
    // Moves a column to the row's place and takes 8 pixels off each side. A column without width
    // comes out 16 pixels negative, which is why the widths below are clamped. A column that is
    // not there gives a null box.
    const auto boxOf = [&cols, &r](const char *id) {
        const Column *c = columnNamed(cols, id);
        return c ? c->box.translated(r.left(), r.top()).adjusted(8, 0, -8, 0) : QRect();
    };
    QFont body = option.font;
    body.setPixelSize(tokens.type.small);
    p.setFont(body);
    drawRowText(p, boxOf("number"), QString::number(index.row() + 1), tokens.textMuted, Qt::AlignHCenter);

    const QRect avatarCell = boxOf("avatar");
    // The narrow layout's 46 pixel column leaves 30 after the insets, so the avatar shrinks to 30;
    // the wide one's 56 leaves 40 and the avatar gets its full 36.
    const int size = std::min(36, avatarCell.width());
    const QRect avatar(avatarCell.left() + (avatarCell.width() - size) / 2, r.top() + (r.height() - size) / 2, size, size);
    UserAvatar::paint(p, avatar, row.value(QStringLiteral("initial")).toString(),
                      UserPhotoLoader::addressOf(row.value(QStringLiteral("photo"))), deleted ? tokens.error : tokens.primary, false);

    const QRect name = boxOf("name");
    QFont bold = body;
    bold.setBold(true);
    bold.setPixelSize(tokens.type.body);
    p.setFont(bold);
    drawRowText(p, QRect(name.left(), r.top() + 9, name.width(), 20),
                row.value(QStringLiteral("nom")).toString() + QLatin1Char(' ') + row.value(QStringLiteral("prenom")).toString(),
                deleted ? tokens.textMuted : tokens.textPrimary);
    p.setFont(body);
    drawRowText(p, QRect(name.left(), r.top() + 30, name.width(), 18), row.value(QStringLiteral("email")).toString(),
                deleted ? tokens.textDisabled : tokens.textMuted);

    const QRect phone = boxOf("phone");
    QRect phoneText = phone;
    // The icon and its gap take 20 pixels, so below 36 the icon is dropped and the number gets the
    // whole cell.
    if (phone.width() >= 36) {
        p.drawPixmap(phone.left(), r.top() + (r.height() - 14) / 2,
                     AppIcons::pixmap(QStringLiteral("phone"), deleted ? tokens.textDisabled : tokens.success, 14, dpr));
        phoneText.setLeft(phone.left() + 20);
    }
    drawRowText(p, phoneText, row.value(QStringLiteral("telephone")).toString(),
                deleted ? tokens.textMuted : tokens.textSecondary);

    const QColor roleColor = UsersPalette::roleColorOf(row.value(QStringLiteral("roleFamily")).toInt());
    const QRect roleCell = boxOf("role");
    QFont caption = body;
    caption.setPixelSize(tokens.type.caption);
    caption.setBold(true);
    // Set before measuring: the chip's width, and the pill's further down, are taken from this
    // font's metrics.
    p.setFont(caption);
    const QString role = row.value(QStringLiteral("roleName")).toString();
    // The 16 pixels cover the 8 and 6 of inset around the text below and leave 2 spare, so a name
    // that fits is not elided by its own chip.
    const int roleWidth = std::min(roleCell.width(), p.fontMetrics().horizontalAdvance(role) + 16);
    const QRect roleChip(roleCell.left(), r.top() + (r.height() - 22) / 2, std::max(roleWidth, 0), 22);
    QPainterPath chip;
    chip.addRoundedRect(roleChip, 6, 6);
    p.fillPath(chip, UsersPalette::tint(roleColor, 0.12));
    drawRowText(p, roleChip.adjusted(8, 0, -6, 0), role, roleColor.darker(115));

    if (showsSchool())
        drawRowText(p, boxOf("school"), row.value(QStringLiteral("school")).toString(),
                    deleted ? tokens.textMuted : tokens.textSecondary);

    // The state pill: green while the account is active, grey otherwise.
    const QRect statusCell = boxOf("status");
    // Deleted is tested first, so its error colour wins over the colour of the state.
    const QColor statusColor = deleted ? tokens.error : UsersPalette::stateColorOf(state);
    const QString status = AppTranslations::tr(row.value(QStringLiteral("statusKey")).toString());
    // Of the 24 extra pixels, 17 on the left make room for the dot and 4 close the right side.
    const int pillWidth = std::min(statusCell.width(), p.fontMetrics().horizontalAdvance(status) + 24);
    const QRect pill(statusCell.left(), r.top() + (r.height() - 22) / 2, std::max(pillWidth, 0), 22);
    QPainterPath pillPath;
    pillPath.addRoundedRect(pill, 11, 11);
    p.fillPath(pillPath, UsersPalette::tint(statusColor, 0.10));
    p.setBrush(statusColor);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(pill.left() + 10, pill.center().y() + 0.5), 3, 3);
    drawRowText(p, pill.adjusted(17, 0, -4, 0), status, statusColor);

    p.setFont(body);
    drawRowButton(p, buttonRect(r, index.row(), QStringLiteral("view")), QStringLiteral("eye"), tokens.primary, dpr);
    drawRowButton(p, buttonRect(r, index.row(), QStringLiteral("edit")), QStringLiteral("edit"), tokens.success, dpr);
    drawRowButton(p, buttonRect(r, index.row(), QStringLiteral("more")), QStringLiteral("more"), tokens.textSecondary,
                  dpr);
    p.restore();
}

// Acts on the release of the left button; other events are left unhandled. The gaps between the
// buttons count as the row, so a click there is a "tap".
bool UserTableRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                       const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const QPoint at = mouse->position().toPoint();
    for (const QString &action : {QStringLiteral("view"), QStringLiteral("edit"), QStringLiteral("more")}) {
        // The box is empty for a button the row lacks and contains no point, so a hidden action
        // cannot be reported.
        if (buttonRect(option.rect, index.row(), action).contains(at)) {
            Q_EMIT actionClicked(index.row(), action, mouse->globalPosition().toPoint());
            return true;
        }
    }
    Q_EMIT actionClicked(index.row(), QStringLiteral("tap"), mouse->globalPosition().toPoint());
    return true;
}

} // namespace app
