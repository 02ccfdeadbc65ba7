/*
 * Shows a list of tickable tiles whose ticks mirror a selection that is owned outside the panel.
 * setItems builds the tiles, setSelected stores the chosen ids and ticks the matching tiles, and
 * setAccepting turns input on or off. The latter two and setItems all finish by refreshing the
 * header, so the hint, the count and the clear button follow each change. A click only emits a
 * signal and then puts the ticks back as m_selected has them; a new tick stays once the owner
 * calls setSelected. m_tiles and m_ids run in parallel, one id for each tile at the same index.
 */
#include "app/modules/users/widgets/assignment_panel.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

// The kind picks the key and the number goes in as the "count" parameter: Classes with 3 looks up
// "users_classes_selected" with count "3".
QString assignmentCountText(AssignmentPanel::Kind kind, int count)
{
    const QString key = kind == AssignmentPanel::Kind::Classes ? QStringLiteral("users_classes_selected")
                                                               : QStringLiteral("users_groupes_selected");
    return AppTranslations::trParams(key, {{QStringLiteral("count"), QString::number(count)}});
}

} // namespace

AssignmentPanel::AssignmentPanel(Kind kind, QWidget *parent)
    : QFrame(parent)
    , m_kind(kind)
{
    const bool classes = kind == Kind::Classes;
    // applyStyle builds its main selector from this name, so it has to be set before the style is
    // first applied.
    setObjectName(classes ? QStringLiteral("users_classes_panel") : QStringLiteral("users_groupes_panel"));
    const auto &space = ThemeTokens::current().spacing;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *head = new QWidget(this);
    head->setObjectName(QStringLiteral("assignment_head"));
    auto *row = new QHBoxLayout(head);
    row->setContentsMargins(space.md, space.sm, space.sm, space.sm);
    row->setSpacing(space.sm);
    row->addWidget(AppIcons::label(classes ? QStringLiteral("school") : QStringLiteral("users"), QStringLiteral("primary"),
                                   20, head));
    auto *texts = new QVBoxLayout();
    texts->setSpacing(0);
    auto *title = new QLabel(classes ? t("users_classes_label") : t("users_groupes_label"), head);
    title->setObjectName(QStringLiteral("assignment_title"));
    m_subtitle = new QLabel(head);
    m_subtitle->setObjectName(QStringLiteral("assignment_subtitle"));
    texts->addWidget(title);
    texts->addWidget(m_subtitle);
    // The stretch gives the texts the spare width, which keeps the count and the clear button at
    // the right edge.
    row->addLayout(texts, 1);
    m_count = new QLabel(head);
    m_count->setObjectName(QStringLiteral("assignment_count"));
    m_count->setAlignment(Qt::AlignCenter);
    m_count->setMinimumWidth(24);
    m_clear = new QToolButton(head);
    m_clear->setObjectName(QStringLiteral("assignment_clear"));
    m_clear->setToolTip(t("users_classes_clear"));
    AppIcons::setButtonIcon(m_clear, QStringLiteral("close"), QStringLiteral("textSecondary"), 16);
    m_clear->setAutoRaise(true);
    row->addWidget(m_count);
    row->addWidget(m_clear);
    column->addWidget(head);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("assignment_scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_listBox = new QWidget(scroll);
    m_listBox->setObjectName(QStringLiteral("assignment_list"));
    m_list = new QVBoxLayout(m_listBox);
    m_list->setContentsMargins(space.sm, space.sm, space.sm, space.sm);
    m_list->setSpacing(space.xs);
    auto *spinner = new QProgressBar(m_listBox);
    // A range of 0 to 0 turns the bar into a busy indicator with no percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumWidth(120);
    m_spinner = spinner;
    m_list->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_empty = new QLabel(classes ? t("users_classes_empty") : t("users_groupes_empty"), m_listBox);
    m_empty->setObjectName(QStringLiteral("assignment_empty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_list->addWidget(m_empty);
    // The stretch stays last and takes the spare height, so tiles inserted at the front gather at
    // the top instead of spreading out.
    m_list->addStretch(1);
    scroll->setWidget(m_listBox);
    column->addWidget(scroll, 1);

    connect(m_clear, &QToolButton::clicked, this, [this]() {
        if (m_accepting)
            Q_EMIT cleared();
    });
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
    // With no ids on either side this builds no tile; it settles the first state: spinner hidden,
    // empty text on, header filled. It needs the child widgets created above.
    setItems({}, false);
}

// The tiles are rebuilt only when the usable ids or their order change, so [3, 5] followed by [5,
// 3] rebuilds while a repeat of [3, 5] keeps the widgets. Visibility and ticks are refreshed on
// each call.
void AssignmentPanel::setItems(const QList<Item> &items, bool loading)
{
    QList<qint64> ids;
    for (const Item &item : items)
        if (item.id >= 1)
            ids << item.id;
    if (ids != m_ids) {
        // A deleted widget leaves its layout by itself, so m_list needs no separate cleaning. Both
        // lists are emptied together to stay in step.
        qDeleteAll(m_tiles);
        m_tiles.clear();
        m_ids.clear();
        // Counts tiles, not items, so a skipped item leaves no gap: ids 4, 0, 9 give tiles at
        // positions 0 and 1 and m_ids [4, 9].
        int at = 0;
        for (const Item &item : items) {
            // An item without a usable id is not offered.
            if (item.id < 1)
                continue;
            const QString subtitle = item.subtitle.trimmed();
            auto *tile = new QCheckBox(subtitle.isEmpty() ? item.title : item.title + QStringLiteral("\n") + subtitle,
                                       m_listBox);
            tile->setObjectName(QStringLiteral("assignment_tile"));
            tile->setCursor(Qt::PointingHandCursor);
            // Copied for the handler, which runs long after the loop's reference to the item has
            // ended.
            const qint64 id = item.id;
            // clicked comes from the user's action and not from setChecked, so ticking tiles in
            // setSelected does not emit toggled again.
            connect(tile, &QCheckBox::clicked, this, [this, id]() {
                if (m_accepting)
                    Q_EMIT toggled(id);
                // The controller's selection decides what shows ticked.
                setSelected(m_selected);
            });
            m_list->insertWidget(at++, tile);
            m_tiles << tile;
            m_ids << id;
        }
    }
    // While loading, the tiles are hidden and not deleted, so the same ids come back without a
    // rebuild. The empty text looks at the tiles made, so a list of only unusable ids counts as
    // empty.
    m_spinner->setVisible(loading);
    m_empty->setVisible(!loading && m_tiles.isEmpty());
    for (QCheckBox *tile : std::as_const(m_tiles))
        tile->setVisible(!loading);
    setSelected(m_selected);
}

// Ids without a tile are kept too, so a selection may arrive before its items. With [3, 8]
// selected and a tile for 3 alone, one tile is ticked and the header counts 2.
void AssignmentPanel::setSelected(const QList<qint64> &ids)
{
    m_selected = ids;
    // A panel that takes no input shows no tick, yet m_selected is left whole, so the ticks return
    // when it accepts again.
    for (int i = 0; i < m_tiles.size(); ++i)
        m_tiles.at(i)->setChecked(m_accepting && ids.contains(m_ids.at(i)));
    refreshHeader();
}

void AssignmentPanel::setAccepting(bool accepting, const QString &disabledHint)
{
    m_accepting = accepting;
    m_disabledHint = disabledHint;
    for (QCheckBox *tile : std::as_const(m_tiles))
        tile->setEnabled(accepting);
    if (accepting) {
        // The widget owns its effect: setting none, or another one, deletes the effect installed
        // before.
        setGraphicsEffect(nullptr);
    } else {
        auto *fade = new QGraphicsOpacityEffect(this);
        fade->setOpacity(0.55);
        setGraphicsEffect(fade);
    }
    setProperty("accepting", accepting);
    // Qt does not look again at property selectors when a property changes; the unpolish and
    // polish pair makes it match the rules anew.
    style()->unpolish(this);
    style()->polish(this);
    setSelected(m_selected);
}

// The subtitle takes the first that applies: the reason for being disabled, the number selected,
// then the general hint. A disabled panel without a reason therefore falls through to the other
// two.
void AssignmentPanel::refreshHeader()
{
    const int count = int(m_selected.size());
    if (!m_accepting && !m_disabledHint.isEmpty())
        m_subtitle->setText(m_disabledHint);
    else if (count > 0)
        m_subtitle->setText(assignmentCountText(m_kind, count));
    else
        m_subtitle->setText(m_kind == Kind::Classes ? t("users_classes_hint") : t("users_groupes_hint"));
    // The clear button shares the badge's condition, so it shows only when there is something to
    // clear and the panel accepts input.
    const bool badge = m_accepting && count > 0;
    m_count->setVisible(badge);
    m_count->setText(QString::number(count));
    m_clear->setVisible(badge);
}

void AssignmentPanel::applyStyle()
{
    const bool classes = m_kind == Kind::Classes;
    const QString accent = classes ? QStringLiteral("{info}") : QStringLiteral("{success}");
    // The selector names the panel itself because QLabel and QScrollArea are QFrames too and would
    // otherwise get the border. The accent goes in as a token in braces, so Classes yields "1px
    // solid {info}" before the builder receives it.
    setStyleSheet(StyleSheetBuilder()
                      .rule(QStringLiteral("QFrame#%1").arg(objectName()),
                            QStringLiteral("background:{card};border:1px solid %1;border-radius:{radius.lg};").arg(accent))
                      .rule(QStringLiteral("QFrame[accepting=\"false\"]"), QStringLiteral("background:{surfaceMuted};"))
                      .rule(QStringLiteral("#assignment_head"),
                            QStringLiteral("background:{surfaceMuted};border-top-left-radius:{radius.lg};"
                                           "border-top-right-radius:{radius.lg};"))
                      .rule(QStringLiteral("#assignment_title"), QStringLiteral("font-weight:700;color:{textPrimary};"))
                      .rule(QStringLiteral("#assignment_subtitle"),
                            QStringLiteral("color:{textSecondary};font-size:{type.caption};"))
                      .rule(QStringLiteral("#assignment_count"),
                            QStringLiteral("background:%1;color:{onPrimary};border-radius:{radius.pill};"
                                           "padding:2px 8px;font-weight:700;").arg(accent))
                      .rule(QStringLiteral("#assignment_list, #assignment_scroll"), QStringLiteral("background:transparent;"))
                      .rule(QStringLiteral("#assignment_empty"), QStringLiteral("color:{textMuted};font-size:{type.small};"))
                      .rule(QStringLiteral("#assignment_tile"),
                            QStringLiteral("background:{surfaceMuted};border:1px solid {border};border-radius:{radius.md};"
                                           "padding:6px;"))
                      .build());
}

} // namespace app
