/*
 * Builds the tile for one role, either as a wide row or as a gradient card, from the same name,
 * school, date and action widgets. The constructor makes those widgets first, then places them in
 * the layout of the chosen shape, and finally registers the styling callback. A click on an action
 * button leaves the tile as a signal carrying the tile's own copy of the role; the tile changes
 * nothing itself. Object names given while building are what the style rules select on, so the two
 * must stay in step.
 */
#include "app/modules/roles/widgets/role_tile.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

// m_shape is set in the initialiser list because actionButton reads it while the body is still
// running. A button whose right is missing is not created, so its accessor returns null and
// callers must check for that.
RoleTile::RoleTile(const Role &role, Shape shape, Rights rights, const QString &schoolLine,
                   const QString &createdLine, QWidget *parent)
    : QFrame(parent)
    , m_role(role)
    , m_shape(shape)
{
    const bool card = shape == Shape::Card;
    setObjectName(card ? QStringLiteral("role_card") : QStringLiteral("role_row"));
    // Has the frame paint the background its style sheet gives it, such as the card's gradient.
    setAttribute(Qt::WA_StyledBackground);
    const ThemeTokens &tokens = ThemeTokens::current();
    const QString onTile = card ? QStringLiteral("onPrimary") : QStringLiteral("primary");

    m_name = new QLabel(role.nom, this);
    m_name->setObjectName(QStringLiteral("role_tile_name"));
    // A card is narrow, so a long name wraps there; in a row it stays on one line.
    m_name->setWordWrap(card);
    m_school = new QLabel(schoolLine, this);
    m_school->setObjectName(QStringLiteral("role_tile_line"));
    // An empty school line hides the label here and its icon further down; both tests must agree,
    // or a lone icon would remain.
    m_school->setVisible(!schoolLine.isEmpty());
    m_created = new QLabel(createdLine, this);
    m_created->setObjectName(QStringLiteral("role_tile_line"));

    // Must exist before the first actionButton call, which makes its buttons children of this
    // widget.
    m_actions = new QWidget(this);
    auto *actionRow = new QHBoxLayout(m_actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(card ? tokens.spacing.md : tokens.spacing.xs);
    if (rights.assign) {
        m_assign = actionButton(QStringLiteral("shield"), "roles_assign_permissions", "role_tile_assign");
        actionRow->addWidget(m_assign);
        // The signal passes a reference to m_role, which lives as long as the tile; a receiver
        // that needs the role later should copy it.
        connect(m_assign, &QToolButton::clicked, this, [this]() { Q_EMIT assignRequested(m_role); });
    }
    if (rights.edit) {
        m_edit = actionButton(QStringLiteral("edit"), "common_edit", "role_tile_edit");
        actionRow->addWidget(m_edit);
        connect(m_edit, &QToolButton::clicked, this, [this]() { Q_EMIT editRequested(m_role); });
    }
    if (rights.remove) {
        m_delete = actionButton(QStringLiteral("trash"), "common_delete", "role_tile_delete");
        actionRow->addWidget(m_delete);
        connect(m_delete, &QToolButton::clicked, this, [this]() { Q_EMIT deleteRequested(m_role); });
    }
    // Without any right the area is hidden, so the layout reserves no room for it.
    m_actions->setVisible(rights.any());
    // Maximum keeps the area from growing past its size hint, so spare width goes to the texts.
    m_actions->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);

    auto *schoolRow = new QHBoxLayout();
    schoolRow->setSpacing(tokens.spacing.xs);
    QLabel *schoolIcon = AppIcons::label(QStringLiteral("school"), card ? onTile : QStringLiteral("textSecondary"), 14,
                                         this);
    schoolIcon->setVisible(!schoolLine.isEmpty());
    schoolRow->addWidget(schoolIcon);
    schoolRow->addWidget(m_school, 1);

    if (card) {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(tokens.spacing.lg, tokens.spacing.lg, tokens.spacing.lg, tokens.spacing.md);
        column->setSpacing(tokens.spacing.sm);
        auto *top = new QHBoxLayout();
        top->addWidget(AppIcons::label(QStringLiteral("key"), onTile, 20, this), 0, Qt::AlignTop);
        top->addWidget(m_name, 1);
        column->addLayout(top);
        column->addLayout(schoolRow);
        // The stretch takes the spare height, which keeps the date and the actions at the bottom
        // when cards are taller than their content.
        column->addStretch(1);
        auto *bottom = new QHBoxLayout();
        bottom->addWidget(m_created, 1);
        bottom->addWidget(m_actions);
        column->addLayout(bottom);
    } else {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(tokens.spacing.md, tokens.spacing.md, tokens.spacing.md, tokens.spacing.md);
        row->setSpacing(tokens.spacing.md);
        auto *badge = new QLabel(this);
        badge->setObjectName(QStringLiteral("role_row_badge"));
        badge->setAlignment(Qt::AlignCenter);
        badge->setFixedSize(44, 44);
        // The pixel ratio lets the 22-point icon stay sharp on high-density screens.
        badge->setPixmap(AppIcons::pixmap(QStringLiteral("key"), tokens.onPrimary, 22, devicePixelRatioF()));
        row->addWidget(badge, 0, Qt::AlignLeft | Qt::AlignTop);
        // Expanding lets the three texts use the width left between the badge and the actions.
        for (QLabel *line : {m_name, m_school, m_created})
            line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto *texts = new QVBoxLayout();
        texts->setSpacing(tokens.spacing.xs);
        texts->addWidget(m_name);
        texts->addLayout(schoolRow);
        texts->addWidget(m_created);
        row->addLayout(texts, 1);
        row->addWidget(m_actions, 0, Qt::AlignRight | Qt::AlignVCenter);
    }
    // The style sheet is set through this callback, not by a direct call, and it can run again
    // when the theme changes. It comes last, once the named children exist.
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

// Makes one flat icon button inside m_actions; the caller adds it to the row and connects it. On a
// card the icon takes onPrimary, trash included, to stand out on the gradient. In a row trash
// takes error and the others primary.
QToolButton *RoleTile::actionButton(const QString &icon, const char *tooltipKey, const char *name)
{
    auto *button = new QToolButton(m_actions);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(AppTranslations::tr(QString::fromLatin1(tooltipKey)));
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    const bool card = m_shape == Shape::Card;
    QString colour = QStringLiteral("primary");
    if (card)
        colour = QStringLiteral("onPrimary");
    else if (icon == QLatin1String("trash"))
        colour = QStringLiteral("error");
    AppIcons::setButtonIcon(button, icon, colour, 18);
    return button;
}

// Replaces the whole sheet for the current shape, so it can be run repeatedly. The names in braces
// are theme tokens for StyleSheetBuilder to fill in. On a card one QLabel rule colours the texts
// and keeps their background transparent over the gradient; in a row the name and the smaller
// lines have separate colours.
void RoleTile::applyStyle()
{
    if (m_shape == Shape::Card) {
        setStyleSheet(StyleSheetBuilder()
                          .rule(QStringLiteral("#role_card"),
                                QStringLiteral("background:qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 {primary},"
                                               "stop:1 {primaryMuted});border-radius:{radius.xl};"))
                          .rule(QStringLiteral("#role_card QLabel"), QStringLiteral("color:{onPrimary};background:transparent;"))
                          .rule(QStringLiteral("#role_tile_name"),
                                QStringLiteral("font-size:{type.title};font-weight:700;"))
                          .rule(QStringLiteral("#role_tile_line"), QStringLiteral("font-size:{type.small};"))
                          .rule(QStringLiteral("#role_card QToolButton"), QStringLiteral("border:none;background:transparent;"))
                          .build());
        return;
    }
    setStyleSheet(StyleSheetBuilder()
                      .rule(QStringLiteral("#role_row"),
                            QStringLiteral("background:{card};border:1px solid {border};border-radius:{radius.lg};"))
                      .rule(QStringLiteral("#role_row_badge"),
                            QStringLiteral("background:{primary};border-radius:{radius.md};"))
                      .rule(QStringLiteral("#role_tile_name"),
                            QStringLiteral("color:{textPrimary};font-size:{type.bodyLarge};font-weight:700;"))
                      .rule(QStringLiteral("#role_tile_line"),
                            QStringLiteral("color:{textSecondary};font-size:{type.small};"))
                      .rule(QStringLiteral("#role_row QToolButton"), QStringLiteral("border:none;background:transparent;"))
                      .build());
}

} // namespace app
