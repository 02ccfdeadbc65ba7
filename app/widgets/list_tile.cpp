/*
 * Implements a clickable row: an optional leading widget, a title over a subtitle, then an
 * optional trailing widget and chevron. The setters keep that order whichever is called first. The
 * mouse and the keyboard both end in the same clicked() signal. Hovering flips m_hovered and calls
 * applyStyle(), which builds the whole style sheet again and is also registered with
 * ThemeTokenSource.
 */
#include "app/widgets/list_tile.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/widgets/app_icons.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace app {

ListTile::ListTile(const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
    , m_title(new QLabel(title, this))
    , m_subtitle(new QLabel(subtitle, this))
{
    // applyStyle() selects the tile by this property. The styled-background attribute is needed as
    // well, since a QWidget subclass does not paint a style sheet background by itself.
    setProperty("uiRole", QStringLiteral("listTile"));
    setAttribute(Qt::WA_StyledBackground);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(56);
    const auto &space = ThemeTokens::current().spacing;
    m_row->setContentsMargins(space.md, space.sm, space.md, space.sm);
    m_row->setSpacing(space.md);
    m_title->setObjectName(QStringLiteral("list_tile_title"));
    m_subtitle->setObjectName(QStringLiteral("list_tile_subtitle"));
    m_title->setTextInteractionFlags(Qt::NoTextInteraction);
    m_subtitle->setWordWrap(true);
    m_subtitle->setVisible(!subtitle.isEmpty());
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    m_row->addLayout(texts, 1);
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

void ListTile::setLeadingIcon(const QString &iconName, const QString &colorToken)
{
    auto *bubble = new QWidget(this);
    bubble->setObjectName(QStringLiteral("list_tile_icon"));
    bubble->setFixedSize(40, 40);
    bubble->setAttribute(Qt::WA_StyledBackground);
    auto *inner = new QHBoxLayout(bubble);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(AppIcons::label(iconName, colorToken, 20, bubble), 0, Qt::AlignCenter);
    // The bubble is the follower, not the tile, because setLeading() may delete it while the tile
    // lives on. A radius of 20 on a 40 × 40 box makes a circle.
    ThemeTokenSource::follow(bubble, [bubble]() {
        bubble->setStyleSheet(StyleSheetBuilder::themed(
            QStringLiteral("#list_tile_icon{background:{primaryContainer};border-radius:20px;}")));
    });
    setLeading(bubble);
}

// Takes ownership and deletes the previous widget at once, so the widget passed must not be the
// one already set. Null just empties the place.
void ListTile::setLeading(QWidget *widget)
{
    delete m_leading;
    m_leading = widget;
    if (widget) {
        widget->setParent(this);
        m_row->insertWidget(0, widget, 0, Qt::AlignVCenter);
    }
}

void ListTile::setTrailing(QWidget *widget)
{
    delete m_trailing;
    m_trailing = widget;
    if (widget) {
        widget->setParent(this);
        // Keeps the chevron last. With leading widget, texts and chevron in the row, the chevron
        // is at index 2, so the new widget goes in at 2 and the chevron moves to 3.
        const int at = m_chevron ? m_row->indexOf(m_chevron) : m_row->count();
        m_row->insertWidget(at, widget, 0, Qt::AlignVCenter);
    }
}

void ListTile::setShowsChevron(bool shows)
{
    if (shows && !m_chevron) {
        m_chevron = AppIcons::label(QStringLiteral("chevron-right"), QStringLiteral("textDisabled"), 18, this);
        m_row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    } else if (!shows && m_chevron) {
        delete m_chevron;
        // Must go back to null, as setTrailing() and the next call here test it.
        m_chevron = nullptr;
    }
}

void ListTile::setTitle(const QString &title)
{
    m_title->setText(title);
}

void ListTile::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
    // An empty subtitle is hidden so that it takes no height under the title.
    m_subtitle->setVisible(!subtitle.isEmpty());
}

void ListTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QWidget::mouseReleaseEvent(event);
}

// Return, Enter and Space count as a click and stop here; other keys go on to QWidget.
void ListTile::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        Q_EMIT clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ListTile::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    applyStyle();
    QWidget::enterEvent(event);
}

void ListTile::leaveEvent(QEvent *event)
{
    m_hovered = false;
    applyStyle();
    QWidget::leaveEvent(event);
}

void ListTile::applyStyle()
{
    // Holds a token name, not a colour: arg() puts it into the rule first, and the builder
    // resolves it with the rest. The labels are transparent so that the hover colour shows through
    // them.
    const QString background = m_hovered ? QStringLiteral("{surfaceMuted}") : QStringLiteral("transparent");
    setStyleSheet(
        StyleSheetBuilder()
            .rule(QStringLiteral("QWidget[uiRole=\"listTile\"]"),
                  QStringLiteral("background:%1;border-radius:{radius.md};").arg(background))
            .rule(QStringLiteral("QWidget[uiRole=\"listTile\"]:focus"), QStringLiteral("border:1px solid {primary};"))
            .rule(QStringLiteral("#list_tile_title"),
                  QStringLiteral("color:{textPrimary};font-size:{type.body};font-weight:600;background:transparent;"))
            .rule(QStringLiteral("#list_tile_subtitle"),
                  QStringLiteral("color:{textSecondary};font-size:{type.small};background:transparent;"))
            .build());
}

} // namespace app
