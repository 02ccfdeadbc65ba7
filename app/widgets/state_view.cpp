/*
 * Builds a centred column of icon, title, message and button whose look depends on a kind. The
 * constructor creates the parts once; the setters then change texts and visibility in place. The
 * kind chooses the icon, the colours and, as long as the caller has given no title, the wording.
 * Colours and icon go through applyStyle, which setKind calls and which is also registered with
 * the theme source.
 */
#include "app/widgets/state_view.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {

// The disc behind the icon is 32 larger: 56 + 32 = 88 on each side, so a radius of 44 makes it
// round.
constexpr int kStateIconSize = 56;

} // namespace

StateView::StateView(Kind kind, const QString &title, const QString &message, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_icon(new QLabel(this))
    , m_title(new QLabel(this))
    , m_message(new QLabel(message, this))
    , m_action(new QPushButton(this))
{
    setObjectName(QStringLiteral("state_view"));
    m_icon->setObjectName(QStringLiteral("state_icon"));
    m_title->setObjectName(QStringLiteral("state_title"));
    m_message->setObjectName(QStringLiteral("state_message"));
    m_action->setObjectName(QStringLiteral("state_action"));
    m_icon->setFixedSize(kStateIconSize + 32, kStateIconSize + 32);
    m_icon->setAlignment(Qt::AlignCenter);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setVisible(!message.isEmpty());
    m_action->setCursor(Qt::PointingHandCursor);
    // An explicit hide holds when the parent is shown, so the button stays out until setAction
    // gives it a label.
    m_action->hide();
    // m_onAction is read at each click, so setAction can swap it without reconnecting. The test
    // matters because calling an empty std::function throws.
    connect(m_action, &QPushButton::clicked, this, [this]() {
        if (m_onAction)
            m_onAction();
    });

    const auto &space = ThemeTokens::current().spacing;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(space.xl, space.xl, space.xl, space.xl);
    column->setSpacing(space.md);
    // This stretch and the equal one at the end keep the block in the vertical middle.
    column->addStretch(1);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    column->addWidget(m_title);
    column->addWidget(m_message);
    column->addSpacing(space.sm);
    column->addWidget(m_action, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // Remembered so that setKind replaces a default title but leaves the caller's own alone.
    m_customTitle = !title.isEmpty();
    m_title->setText(m_customTitle ? title : defaultTitle(kind));
    // Registered once the labels exist, since applyStyle draws into the icon label.
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

QString StateView::iconName(Kind kind)
{
    switch (kind) {
    case Kind::Empty:
        return QStringLiteral("inbox");
    case Kind::Error:
        return QStringLiteral("alert-circle");
    case Kind::Offline:
        return QStringLiteral("wifi-off");
    case Kind::Locked:
        return QStringLiteral("lock");
    }
    return QStringLiteral("inbox");
}

QString StateView::defaultTitle(Kind kind)
{
    switch (kind) {
    case Kind::Empty:
        return t("common_no_data");
    case Kind::Error:
        return t("common_error");
    case Kind::Offline:
        return t("common_offline");
    case Kind::Locked:
        return t("common_access_denied");
    }
    return {};
}

void StateView::setKind(Kind kind)
{
    m_kind = kind;
    if (!m_customTitle)
        m_title->setText(defaultTitle(kind));
    applyStyle();
}

// An empty title hands the wording back to the kind, and later setKind calls change it again.
void StateView::setTitle(const QString &title)
{
    m_customTitle = !title.isEmpty();
    m_title->setText(m_customTitle ? title : defaultTitle(m_kind));
}

void StateView::setMessage(const QString &message)
{
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}

// The callback is replaced together with the label, so passing only a new label leaves the button
// without an effect if onPressed is empty.
void StateView::setAction(const QString &label, std::function<void()> onPressed)
{
    m_action->setText(label);
    m_onAction = std::move(onPressed);
    m_action->setVisible(!label.isEmpty());
}

void StateView::applyStyle()
{
    // This local t hides the t() that defaultTitle calls for its texts.
    const ThemeTokens &t = ThemeTokens::current();
    // Both hold token names, not colours: tone for the icon, container for the disc. These
    // starting values are the ones Empty keeps.
    QString tone = QStringLiteral("primary");
    QString container = QStringLiteral("primaryContainer");
    if (m_kind == Kind::Error) {
        tone = QStringLiteral("error");
        container = QStringLiteral("errorContainer");
    } else if (m_kind == Kind::Offline) {
        tone = QStringLiteral("warning");
        container = QStringLiteral("warningContainer");
    } else if (m_kind == Kind::Locked) {
        tone = QStringLiteral("textMuted");
        container = QStringLiteral("surfaceMuted");
    }
    // arg() puts the token's name between the braces before the builder sees it: for Error the
    // icon's rule reads background:{errorContainer};border-radius:44px;.
    setStyleSheet(
        StyleSheetBuilder(t)
            .rule(QStringLiteral("#state_icon"),
                  QStringLiteral("background:{%1};border-radius:%2px;").arg(container).arg((kStateIconSize + 32) / 2))
            .rule(QStringLiteral("#state_title"),
                  QStringLiteral("color:{textPrimary};font-size:{type.title};font-weight:700;"))
            .rule(QStringLiteral("#state_message"), QStringLiteral("color:{textSecondary};font-size:{type.body};"))
            .rule(QStringLiteral("#state_action"),
                  QStringLiteral("background:{primary};color:{onPrimary};border:none;border-radius:{radius.md};"
                                 "padding:10px 20px;font-weight:600;"))
            .build());
    // A style sheet cannot recolour a pixmap, so the icon is drawn again in the tone's colour on
    // each restyle, at the screen's pixel ratio.
    m_icon->setPixmap(AppIcons::pixmap(iconName(m_kind), t.color(tone), kStateIconSize, devicePixelRatioF()));
}

} // namespace app
