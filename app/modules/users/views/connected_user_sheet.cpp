/*
 * Shows one connected user in a sheet anchored to the bottom of a window, over an overlay that
 * covers it. The static open finds the window, creates the overlay, builds the sheet from the
 * user's map and gives the overlay a callback that places the sheet for a given size. The
 * constructor reads the map once and keeps no link to it, so an open sheet does not follow later
 * changes of the user. Dismissing the frame closes the overlay, and the colours that come from the
 * theme are set apart, in applyStyle.
 */
#include "app/modules/users/views/connected_user_sheet.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/modules/users/widgets/connected_user_row.h"
#include "app/modules/users/widgets/user_avatar.h"
#include "app/modules/users/widgets/users_palette.h"
#include "app/services/users/connected_user_info.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/window_overlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

namespace {

constexpr double kSessionsSheetHeightShare = 0.85;
constexpr int kSessionsSheetMaxWidth = 560;

// One icon and text line of the details card. The label takes all the spare width and wraps, so a
// long address grows downwards instead of widening the sheet.
QWidget *sessionsInfoLine(const QString &icon, const QString &text, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(AppIcons::label(icon, QStringLiteral("textSecondary"), 16, line));
    auto *label = new QLabel(text, line);
    label->setObjectName(QStringLiteral("connected_sheet_line"));
    label->setWordWrap(true);
    row->addWidget(label, 1);
    return line;
}

} // namespace

// Without a host the overlay's default one is used; when there is no window at all the result is
// null and nothing is created, so a caller that uses the sheet has to test it.
ConnectedUserSheet *ConnectedUserSheet::open(const QVariantMap &user, QWidget *host)
{
    QWidget *window = host ? host->window() : WindowOverlay::defaultHost();
    if (!window)
        return nullptr;
    auto *overlay = new WindowOverlay(window, WindowOverlay::Kind::Sheet, ThemeTokens::current().barrier, true);
    overlay->setObjectName(QStringLiteral("connected_sheet_overlay"));
    auto *sheet = new ConnectedUserSheet(user, overlay);
    // The callback holds a plain pointer, so the sheet has to live for as long as the overlay may
    // call it.
    overlay->setPlacement([sheet](const QSize &size) { sheet->place(size); });
    overlay->show();
    sheet->show();
    return sheet;
}

ConnectedUserSheet::ConnectedUserSheet(const QVariantMap &user, WindowOverlay *overlay)
    : BottomSheetFrame(overlay)
    , m_overlay(overlay)
{
    setObjectName(QStringLiteral("connected_sheet"));
    const ThemeTokens &tokens = ThemeTokens::current();
    const auto &space = tokens.spacing;
    // Read once, so that the card and every session tile measure their last activity from the same
    // instant.
    const QDateTime now = QDateTime::currentDateTime();
    auto *outer = new QVBoxLayout(this);
    // No side margins here: the scroll area reaches both edges and the body brings its own
    // padding. The handle sits outside the scroll area, so it stays in place while the details
    // scroll.
    outer->setContentsMargins(0, space.sm, 0, 0);
    auto *handle = new QFrame(this);
    handle->setObjectName(QStringLiteral("connected_sheet_handle"));
    handle->setFixedSize(40, 4);
    outer->addWidget(handle, 0, Qt::AlignHCenter);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("connected_sheet_body"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(space.lg, space.md, space.lg, space.lg);
    column->setSpacing(space.md);

    const QString name = ConnectedUserInfo::displayName(user);
    auto *head = new QHBoxLayout();
    auto *avatar = new UserAvatar(64, body);
    // A dash stands for a missing name in the title; the avatar gets an empty string instead, so
    // that the dash is not taken for a person's name.
    avatar->setPerson(name == QStringLiteral("—") ? QString() : name, ConnectedUserRow::photoOf(user), tokens.primary);
    avatar->setPresenceDot(true);
    head->addWidget(avatar);
    auto *texts = new QVBoxLayout();
    auto *title = new QLabel(name, body);
    title->setObjectName(QStringLiteral("connected_sheet_name"));
    texts->addWidget(title);
    auto *chips = new QHBoxLayout();
    const QString role = user.value(QStringLiteral("role")).toString().trimmed();
    auto *roleChip = new QLabel(role.isEmpty() ? QStringLiteral("—") : role, body);
    roleChip->setObjectName(QStringLiteral("connected_sheet_role"));
    auto *online = new QLabel(t("users_connected_online"), body);
    online->setObjectName(QStringLiteral("connected_sheet_online"));
    chips->addWidget(roleChip);
    chips->addWidget(online);
    chips->addStretch(1);
    texts->addLayout(chips);
    head->addLayout(texts, 1);
    column->addLayout(head);

    auto *card = new QFrame(body);
    card->setObjectName(QStringLiteral("connected_sheet_card"));
    auto *lines = new QVBoxLayout(card);
    lines->setContentsMargins(space.md, space.md, space.md, space.md);
    // A missing key reads as an empty string, and blank values give no line. With a school, an
    // e-mail of spaces and no phone, the card holds two lines: the school and the last activity,
    // which is added whatever the map contains.
    for (const auto &[key, icon] : {std::pair<const char *, const char *>{"ecole", "school"}, {"email", "mail"},
                                    {"telephone", "phone"}}) {
        const QString value = user.value(QLatin1String(key)).toString().trimmed();
        if (!value.isEmpty())
            lines->addWidget(sessionsInfoLine(QLatin1String(icon), value, card));
    }
    lines->addWidget(sessionsInfoLine(QStringLiteral("clock"),
                                      ConnectedUserRow::lastSeenText(user.value(QStringLiteral("last_seen_at")), now), card));
    column->addWidget(card);

    const QList<QVariantMap> sessions = ConnectedUserInfo::sortedSessions(user);
    if (!sessions.isEmpty()) {
        auto *heading = new QLabel(t("users_connected_devices"), body);
        heading->setObjectName(QStringLiteral("connected_sheet_heading"));
        column->addWidget(heading);
    }
    for (const QVariantMap &session : sessions) {
        const QString platform = ConnectedUserInfo::platformOf(session);
        const QColor color = ConnectedUserRow::platformColor(platform);
        auto *tile = new QFrame(body);
        tile->setObjectName(QStringLiteral("connected_sheet_session"));
        // The selector keeps the border and background on the tile itself; without it they would
        // cascade to the labels inside. These colours come from the platform and are fixed at
        // construction, so applyStyle has no rule for the tile.
        tile->setStyleSheet(QStringLiteral("#connected_sheet_session{background:%1;border:1px solid %2;border-radius:10px;}")
                                .arg(UsersPalette::css(color, 0.08), UsersPalette::css(color, 0.3)));
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(space.md, space.sm, space.md, space.sm);
        auto *icon = new QLabel(tile);
        icon->setFixedSize(40, 40);
        icon->setAlignment(Qt::AlignCenter);
        icon->setStyleSheet(QStringLiteral("background:%1;border-radius:8px;").arg(UsersPalette::css(color, 0.18)));
        // The pixel ratio is passed along so that the 20-pixel icon stays sharp on scaled screens.
        icon->setPixmap(AppIcons::pixmap(ConnectedUserRow::platformIcon(platform), color, 20, devicePixelRatioF()));
        row->addWidget(icon);
        auto *labels = new QVBoxLayout();
        auto *label = new QLabel(ConnectedUserRow::platformLabel(platform), tile);
        label->setObjectName(QStringLiteral("connected_sheet_platform"));
        labels->addWidget(label);
        labels->addWidget(new QLabel(ConnectedUserRow::lastSeenText(session.value(QStringLiteral("last_seen_at")), now), tile));
        row->addLayout(labels, 1);
        column->addWidget(tile);
        ++m_sessions;
    }
    // Takes the height left over when the content is shorter than the scroll area, which keeps the
    // card and tiles at the top.
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    // The overlay is closed, not just the sheet, since it would otherwise stay over the window.
    connect(this, &BottomSheetFrame::dismissed, this, [this]() { m_overlay->closeWith(); });
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

// Full width on a mobile window, else at most 560, centred and resting on the bottom edge. The
// height follows the content, with a floor of 200 and a cap of 85% of the window; the cap is
// applied last and wins. In a desktop window of 1000 by 800, content of 300 gives a sheet of 560
// by 300 at (220, 500), and content of 900 is cut to 680 and scrolls.
void ConnectedUserSheet::place(const QSize &window)
{
    const int width = ResponsiveLayout::isMobile(window.width()) ? window.width()
                                                                 : std::min(kSessionsSheetMaxWidth, window.width());
    const int height = std::min(int(window.height() * kSessionsSheetHeightShare), std::max(200, sizeHint().height()));
    setGeometry((window.width() - width) / 2, window.height() - height, width, height);
}

// The rules find their widgets by the object names set in the constructor, so a name changed there
// loses its style unless it is changed here too.
void ConnectedUserSheet::applyStyle()
{
    setStyleSheet(StyleSheetBuilder()
                      .rule(QStringLiteral("#connected_sheet"),
                            QStringLiteral("background:{surface};border-top-left-radius:{radius.xl};"
                                           "border-top-right-radius:{radius.xl};"))
                      .rule(QStringLiteral("#connected_sheet_body"), QStringLiteral("background:transparent;"))
                      .rule(QStringLiteral("#connected_sheet_handle"),
                            QStringLiteral("background:{borderStrong};border-radius:2px;"))
                      .rule(QStringLiteral("#connected_sheet_name"),
                            QStringLiteral("font-size:{type.title};font-weight:700;color:{textPrimary};"))
                      .rule(QStringLiteral("#connected_sheet_role"),
                            QStringLiteral("background:{primaryContainer};color:{primary};border-radius:{radius.pill};"
                                           "padding:2px 8px;"))
                      .rule(QStringLiteral("#connected_sheet_online"),
                            QStringLiteral("background:{successContainer};color:{success};border-radius:{radius.pill};"
                                           "padding:2px 8px;"))
                      .rule(QStringLiteral("#connected_sheet_card"),
                            QStringLiteral("background:{surfaceMuted};border:1px solid {border};border-radius:{radius.lg};"))
                      .rule(QStringLiteral("#connected_sheet_heading"), QStringLiteral("font-weight:700;"))
                      .rule(QStringLiteral("#connected_sheet_platform"), QStringLiteral("font-weight:700;"))
                      .build());
}

} // namespace app
