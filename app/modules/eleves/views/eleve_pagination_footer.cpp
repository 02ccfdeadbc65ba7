/*
 * Shows the row range, a page-size box and the page buttons under the list. The footer never
 * changes page by itself: a click emits a request, and the display moves when the owner calls
 * setState with the new figures. Those figures are stored, and rebuildPages derives the page
 * buttons and arrows from them, so it can also run alone after a change of width mode or theme.
 * The placing of the two halves is a separate matter, decided by placeRows from the footer's own
 * width.
 */
#include "app/modules/eleves/views/eleve_pagination_footer.h"

#include "app/core/constants/eleve_list_metrics.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/modules/eleves/views/eleve_list_rules.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QResizeEvent>
#include <QToolButton>

namespace app {

ElevePaginationFooter::ElevePaginationFooter(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("eleves_footer"));
    const auto &space = ThemeTokens::current().spacing;
    m_outer = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_outer->setContentsMargins(space.md, space.sm, space.md, space.sm);
    m_outer->setSpacing(space.sm);

    m_rangeBox = new QWidget(this);
    auto *rangeRow = new QHBoxLayout(m_rangeBox);
    rangeRow->setContentsMargins(0, 0, 0, 0);
    rangeRow->setSpacing(space.xs);
    rangeRow->addWidget(AppIcons::label(QStringLiteral("info"), QStringLiteral("textMuted"), 16, m_rangeBox));
    m_range = new QLabel(m_rangeBox);
    m_range->setObjectName(QStringLiteral("eleves_footer_range"));
    m_range->setMinimumWidth(0);
    // Lets the range text shrink rather than force a minimum width on the footer.
    m_range->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    rangeRow->addWidget(m_range, 1);

    m_controls = new QWidget(this);
    auto *controls = new QHBoxLayout(m_controls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(space.xs);
    m_rowsLabel = new QLabel(t("eleve_view_rows_per_page"), m_controls);
    m_rowsLabel->setObjectName(QStringLiteral("eleves_footer_rows_label"));
    controls->addWidget(m_rowsLabel);
    m_perPage = new QComboBox(m_controls);
    m_perPage->setObjectName(QStringLiteral("eleves_footer_per_page"));
    for (int choice : EleveListRules::perPageChoices())
        m_perPage->addItem(QString::number(choice), choice);
    controls->addWidget(m_perPage);
    m_pager = new QWidget(m_controls);
    auto *pager = new QHBoxLayout(m_pager);
    pager->setContentsMargins(space.xs, 0, 0, 0);
    pager->setSpacing(2);
    m_previous = new QToolButton(m_pager);
    m_previous->setObjectName(QStringLiteral("eleves_footer_previous"));
    m_next = new QToolButton(m_pager);
    m_next->setObjectName(QStringLiteral("eleves_footer_next"));
    for (QToolButton *arrow : {m_previous, m_next}) {
        arrow->setAutoRaise(true);
        arrow->setCursor(Qt::PointingHandCursor);
        arrow->setFixedSize(32, 32);
    }
    m_pagesRow = new QHBoxLayout();
    m_pagesRow->setSpacing(2);
    pager->addWidget(m_previous);
    pager->addLayout(m_pagesRow);
    pager->addWidget(m_next);
    controls->addWidget(m_pager);

    // The handlers test the stored page as well as relying on the arrows' enabled state, so
    // previous never asks for a page below 1 and next never for one past the last.
    connect(m_previous, &QToolButton::clicked, this, [this]() {
        if (m_current >= 2)
            Q_EMIT previousRequested();
    });
    connect(m_next, &QToolButton::clicked, this, [this]() {
        if (m_current < m_last)
            Q_EMIT nextRequested();
    });
    // The activated signal comes from the user's choice and not from setCurrentIndex, so setState
    // can move the box without causing a new request. It also fires when the same entry is picked
    // again, hence the comparison with the size in use.
    connect(m_perPage, &QComboBox::activated, this, [this](int index) {
        const int chosen = m_perPage->itemData(index).toInt();
        if (chosen != m_perPageValue)
            Q_EMIT perPageChosen(chosen);
    });

    // The child widgets must exist by now: placeRows puts the two halves in the layout, setState
    // fills them, and the theme callback rebuilds the page buttons.
    placeRows();
    setState(1, 1, 50, 0);
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

// Takes the list's figures and redraws from them. Page numbers are raised to at least 1 and the
// total to at least 0, so an empty list reads as page 1 of 1 with a range of 0 to 0.
void ElevePaginationFooter::setState(int currentPage, int lastPage, int perPage, int total)
{
    m_current = std::max(1, currentPage);
    m_last = std::max(1, lastPage);
    m_perPageValue = perPage;
    m_total = std::max(0, total);
    const EleveListRules::Range range = EleveListRules::pageRange(m_current, perPage, m_total);
    m_range->setText(AppTranslations::trParams(QStringLiteral("eleve_view_pagination_range"),
                                               {{QStringLiteral("from"), QString::number(range.from)},
                                                {QStringLiteral("to"), QString::number(range.to)},
                                                {QStringLiteral("total"), QString::number(m_total)}}));
    // A size that is not offered is shown as 50, but m_perPageValue keeps the real one. With a
    // size of 30 the box shows 50, and picking 50 still emits a request because 50 differs from
    // 30.
    m_perPage->setCurrentIndex(m_perPage->findData(EleveListRules::perPageShown(perPage)));
    rebuildPages();
}

void ElevePaginationFooter::setWide(bool wide)
{
    // An unchanged mode is skipped when page buttons are already shown. With a single page m_shown
    // is empty, so the call goes through and rebuilds.
    if (wide == m_wide && !m_shown.isEmpty())
        return;
    m_wide = wide;
    rebuildPages();
}

QToolButton *ElevePaginationFooter::pageButton(int page) const
{
    // The row mixes buttons and ellipsis labels; the cast passes over the labels. A page outside
    // the current window has no button, so the result is then null.
    for (QWidget *widget : m_pageWidgets)
        if (auto *button = qobject_cast<QToolButton *>(widget); button && button->property("page").toInt() == page)
            return button;
    return nullptr;
}

// Recreates the page buttons from m_current, m_last and m_wide, and refreshes the arrows. Pointers
// obtained earlier from pageButton() are no longer valid after this.
void ElevePaginationFooter::rebuildPages()
{
    m_rowsLabel->setVisible(m_wide);
    // Deleting a widget also takes it out of its layout, so m_pagesRow is empty before the new
    // entries are added; the list is cleared next so that it keeps no dangling pointers.
    for (QWidget *widget : m_pageWidgets)
        delete widget;
    m_pageWidgets.clear();
    // With a single page there is nothing to turn, so the pager is hidden, arrows included, and
    // the window is left empty.
    m_pager->setVisible(m_last > 1);
    m_shown = m_last > 1 ? EleveListRules::pageWindow(m_current, m_last, EleveListRules::pageButtons(m_wide))
                         : QList<int>();
    const ThemeTokens &tokens = ThemeTokens::current();
    for (int page : m_shown) {
        if (page == EleveListRules::kEllipsis) {
            auto *dots = new QLabel(QStringLiteral("…"), m_pager);
            dots->setObjectName(QStringLiteral("eleves_footer_ellipsis"));
            m_pagesRow->addWidget(dots);
            m_pageWidgets << dots;
            continue;
        }
        auto *button = new QToolButton(m_pager);
        button->setObjectName(QStringLiteral("eleves_footer_page"));
        button->setText(QString::number(page));
        // pageButton() searches by "page", and the style sheet highlights the button whose
        // "current" is true. Since the buttons are new at each rebuild, the style sees the final
        // values without having to be reapplied.
        button->setProperty("page", page);
        button->setProperty("current", page == m_current);
        button->setFixedSize(m_wide ? 32 : 28, m_wide ? 32 : 28);
        button->setCursor(page == m_current ? Qt::ArrowCursor : Qt::PointingHandCursor);
        // The button of the current page is left unconnected, so clicking it requests nothing.
        if (page != m_current)
            connect(button, &QToolButton::clicked, this, [this, page]() { Q_EMIT pageRequested(page); });
        m_pagesRow->addWidget(button);
        m_pageWidgets << button;
    }
    m_previous->setEnabled(m_current >= 2);
    m_next->setEnabled(m_current < m_last);
    const QColor accent = tokens.primary;
    // The arrow colours are drawn into the icons, out of the style sheet's reach, so they are
    // renewed here once the enabled state is known.
    m_previous->setIcon(AppIcons::icon(QStringLiteral("chevron-left"), m_previous->isEnabled() ? accent : tokens.textDisabled, 18));
    m_next->setIcon(AppIcons::icon(QStringLiteral("chevron-right"), m_next->isEnabled() ? accent : tokens.textDisabled, 18));
}

void ElevePaginationFooter::placeRows()
{
    const bool side = EleveListMetrics::footerSideBySide(width());
    // Resizing calls this often, so the layout is left alone unless the arrangement changes. The
    // count test lets the first call through, when the layout is still empty.
    if (side == m_sideBySide && m_outer->count() > 0)
        return;
    m_sideBySide = side;
    // Deleting what takeAt returns frees the layout item and not its widget, so both halves live
    // on as children of the footer and can be added again in the new direction.
    while (m_outer->count() > 0)
        delete m_outer->takeAt(0);
    // Side by side, the range text takes the spare width and the controls stay at the right;
    // otherwise the controls go on their own line below, still aligned right.
    if (side) {
        m_outer->setDirection(QBoxLayout::LeftToRight);
        m_outer->addWidget(m_rangeBox, 1);
        m_outer->addWidget(m_controls, 0, Qt::AlignRight | Qt::AlignVCenter);
    } else {
        m_outer->setDirection(QBoxLayout::TopToBottom);
        m_outer->addWidget(m_rangeBox);
        m_outer->addWidget(m_controls, 0, Qt::AlignRight);
    }
}

void ElevePaginationFooter::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The width is already the new one at this point, so the placement follows the size just
    // received.
    placeRows();
}

void ElevePaginationFooter::applyStyle()
{
    setStyleSheet(
        StyleSheetBuilder()
            .rule(QStringLiteral("#eleves_footer"),
                  QStringLiteral("background:{surfaceMuted};border:none;border-top:1px solid {border};"))
            .rule(QStringLiteral("#eleves_footer_range, #eleves_footer_rows_label"),
                  QStringLiteral("color:{textSecondary};font-size:{type.small};"))
            .rule(QStringLiteral("#eleves_footer_ellipsis"), QStringLiteral("color:{textMuted};"))
            .rule(QStringLiteral("#eleves_footer_page"),
                  QStringLiteral("background:transparent;border:none;border-radius:{radius.sm};"
                                 "color:{textLabel};font-size:{type.small};"))
            .rule(QStringLiteral("#eleves_footer_page:hover"), QStringLiteral("background:{border};"))
            .rule(QStringLiteral("#eleves_footer_page[current=\"true\"]"),
                  QStringLiteral("background:{primary};color:{onPrimary};font-weight:700;"))
            .build());
    // The arrow icons take their colours from the theme tokens, so a style sheet alone would leave
    // them in the old theme's colours.
    rebuildPages();
}

} // namespace app
