/*
 * Shows the position in a paged list and asks for other pages without turning them itself.
 * setState brings the page, page size and total into range, and refresh derives both labels and
 * the enabled state of both buttons from them. A click only emits pageRequested; m_page stays as
 * it is until the owner calls setState, so a second click before that asks for the same page.
 */
#include "app/widgets/pagination_footer.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QToolButton>

#include <algorithm>

namespace app {

PaginationFooter::PaginationFooter(QWidget *parent)
    : QWidget(parent)
    , m_range(new QLabel(this))
    , m_pageText(new QLabel(this))
    , m_previous(new QToolButton(this))
    , m_next(new QToolButton(this))
{
    setObjectName(QStringLiteral("pagination_footer"));
    m_range->setObjectName(QStringLiteral("pagination_range"));
    m_pageText->setObjectName(QStringLiteral("pagination_page"));
    m_previous->setObjectName(QStringLiteral("pagination_previous"));
    m_next->setObjectName(QStringLiteral("pagination_next"));
    m_previous->setToolTip(t("common_previous_page"));
    m_next->setToolTip(t("common_next_page"));
    for (QToolButton *b : {m_previous, m_next}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setFixedSize(36, 36);
    }
    AppIcons::setButtonIcon(m_previous, QStringLiteral("chevron-left"), QStringLiteral("textPrimary"), 18);
    AppIcons::setButtonIcon(m_next, QStringLiteral("chevron-right"), QStringLiteral("textPrimary"), 18);
    auto *row = new QHBoxLayout(this);
    const auto &space = ThemeTokens::current().spacing;
    row->setContentsMargins(space.sm, space.sm, space.sm, space.sm);
    row->setSpacing(space.sm);
    row->addWidget(m_range);
    row->addStretch(1);
    row->addWidget(m_previous);
    row->addWidget(m_pageText);
    row->addWidget(m_next);
    connect(m_previous, &QToolButton::clicked, this, [this]() {
        // The limits are tested here as well as in refresh, so a click emits no page outside the
        // range whatever the button's state.
        if (m_page > 1)
            Q_EMIT pageRequested(m_page - 1);
    });
    connect(m_next, &QToolButton::clicked, this, [this]() {
        if (m_page < pageCount())
            Q_EMIT pageRequested(m_page + 1);
    });
    // Before the first setState this shows "0-0 / 0" on page 1 of 1, with both buttons disabled.
    refresh();
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

int PaginationFooter::pageCount() const
{
    if (m_total <= 0 || m_pageSize <= 0)
        return 1;
    // Division rounded up: 230 rows by 50 give 279 / 50 = 5 pages, and 200 rows give 249 / 50 = 4.
    // The result is at least 1, which the clamp in setState needs as its upper bound.
    return (m_total + m_pageSize - 1) / m_pageSize;
}

void PaginationFooter::setState(int page, int pageSize, int total)
{
    // The size and total are stored before the page because pageCount reads them. If a list on
    // page 5 shrinks from 230 to 180 rows, the page becomes 4; no signal tells the owner, who can
    // read it from page().
    m_pageSize = std::max(1, pageSize);
    m_total = std::max(0, total);
    m_page = std::clamp(page, 1, pageCount());
    refresh();
}

void PaginationFooter::refresh()
{
    const QLocale locale;
    // Page 5 of 230 rows by 50 starts at 201 and ends at 230, the smaller of 230 and 250. An empty
    // list starts at 0 and not 1.
    const int first = m_total == 0 ? 0 : (m_page - 1) * m_pageSize + 1;
    const int last = std::min(m_total, m_page * m_pageSize);
    m_range->setText(
        QStringLiteral("%1-%2 / %3").arg(locale.toString(first), locale.toString(last), locale.toString(m_total)));
    QString pageText = t("common_page_info");
    // A translation lacking one of these placeholders simply stays without that number.
    pageText.replace(QStringLiteral("{current}"), QString::number(m_page));
    pageText.replace(QStringLiteral("{total}"), QString::number(pageCount()));
    m_pageText->setText(pageText);
    m_previous->setEnabled(m_page > 1);
    m_next->setEnabled(m_page < pageCount());
}

// The button rules select by type under the footer, so they cover both buttons; the disabled look
// follows the state set in refresh.
void PaginationFooter::applyStyle()
{
    setStyleSheet(
        StyleSheetBuilder()
            .rule(QStringLiteral("#pagination_range"), QStringLiteral("color:{textSecondary};font-size:{type.small};"))
            .rule(QStringLiteral("#pagination_page"),
                  QStringLiteral("color:{textPrimary};font-size:{type.small};font-weight:600;"))
            .rule(QStringLiteral("#pagination_footer QToolButton"),
                  QStringLiteral("background:{surface};border:1px solid {border};border-radius:{radius.md};"))
            .rule(QStringLiteral("#pagination_footer QToolButton:disabled"),
                  QStringLiteral("background:{surfaceMuted};border-color:{surfaceMuted};"))
            .build());
}

} // namespace app
