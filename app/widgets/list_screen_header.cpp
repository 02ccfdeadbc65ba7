/*
 * Lays out the band of a list screen and styles it from the theme. The constructor creates the
 * widgets, names them after the prefix and registers applyStyle() with ThemeTokenSource.
 * applyStyle() reaches them through those same names, so a suffix changed in one method must
 * change in the other. The count's text, the layout button's icon and the click handling are left
 * to whoever uses the accessors.
 */
#include "app/widgets/list_screen_header.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/widgets/app_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

ListScreenHeader::ListScreenHeader(Texts texts, QWidget *parent)
    : QFrame(parent)
    , m_prefix(texts.prefix)
    , m_gradient(texts.gradient)
{
    const ThemeTokens &tokens = ThemeTokens::current();
    setObjectName(m_prefix + QStringLiteral("_header"));
    auto *row = new QHBoxLayout(this);
    // Margins are set from the tokens here only; applyStyle() does not touch them.
    row->setContentsMargins(tokens.spacing.lg, tokens.spacing.md, tokens.spacing.lg, tokens.spacing.md);
    row->addWidget(AppIcons::label(texts.icon, QStringLiteral("onPrimary"), 26, this));
    auto *column = new QVBoxLayout();
    m_title = new QLabel(texts.title, this);
    m_title->setObjectName(m_prefix + QStringLiteral("_title"));
    m_count = new QLabel(this);
    m_count->setObjectName(m_prefix + QStringLiteral("_count"));
    m_count->setWordWrap(true);
    // A long title wraps on a phone rather than widening the screen.
    m_title->setWordWrap(true);
    column->addWidget(m_title);
    column->addWidget(m_count);
    // Stretch 1 gives the texts the spare width and keeps the buttons at the right edge.
    row->addLayout(column, 1);
    m_layout = new QToolButton(this);
    m_layout->setObjectName(m_prefix + QStringLiteral("_layout"));
    m_refresh = new QToolButton(this);
    m_refresh->setObjectName(m_prefix + QStringLiteral("_refresh"));
    m_refresh->setToolTip(texts.refreshTip);
    m_add = new QPushButton(texts.add, this);
    m_add->setObjectName(m_prefix + QStringLiteral("_add"));
    m_add->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_layout);
    row->addWidget(m_refresh);
    row->addWidget(m_add);
    // Registered last because applyStyle() uses m_refresh and m_add, which must exist by then.
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

void ListScreenHeader::applyStyle()
{
    // With the prefix "sections" this is "#sections", and the rules below address
    // "#sections_header", "#sections_title" and so on. Names in braces are theme tokens, left for
    // StyleSheetBuilder to fill in.
    const QString p = QStringLiteral("#") + m_prefix;
    const QString background = m_gradient ? QStringLiteral("background:qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 {primary},"
                                                           "stop:1 {primaryMuted});")
                                          : QStringLiteral("background:{primary};");
    setStyleSheet(StyleSheetBuilder()
                      .rule(p + QStringLiteral("_header"), background + QStringLiteral("border-radius:{radius.xl};"))
                      .rule(p + QStringLiteral("_title"),
                            QStringLiteral("color:{onPrimary};font-size:{type.headline};font-weight:700;"))
                      .rule(p + QStringLiteral("_count"), QStringLiteral("color:{onPrimary};font-size:{type.small};"))
                      .rule(p + QStringLiteral("_header QToolButton"), QStringLiteral("border:none;background:transparent;"))
                      .rule(p + QStringLiteral("_add"),
                            QStringLiteral("background:{surface};color:{primary};border:none;border-radius:{radius.md};"
                                           "padding:{space.sm} {space.md};font-weight:700;"))
                      .build());
    const ThemeTokens &tokens = ThemeTokens::current();
    // An icon carries its colour in its pixels, out of the style sheet's reach, so both are made
    // anew on each run. Refresh stands on the accent and takes onPrimary; add has a surface
    // background and takes primary.
    m_refresh->setIcon(AppIcons::icon(QStringLiteral("refresh"), tokens.onPrimary, 20));
    m_add->setIcon(AppIcons::icon(QStringLiteral("plus"), tokens.primary, 16));
}

} // namespace app
