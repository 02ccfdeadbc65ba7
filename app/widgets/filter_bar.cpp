/*
 * Gathers an optional search box and any number of combo boxes into one map of filter values. A
 * change in one of them goes through changed, which updates the reset button and emits the whole
 * map, not just the part that moved. The first entry of each combo counts as its neutral choice,
 * both for reset and for deciding whether filters are active. The m_resetting flag holds changed
 * back while reset moves several controls.
 */
#include "app/widgets/filter_bar.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/debounced_search_field.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QPushButton>
#include <QResizeEvent>

namespace app {

FilterBar::FilterBar(QWidget *parent)
    : QWidget(parent)
    , m_row(new QBoxLayout(QBoxLayout::LeftToRight, this))
    , m_reset(new QPushButton(t("common_reset_filters"), this))
{
    setObjectName(QStringLiteral("filter_bar"));
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(ThemeTokens::current().spacing.sm);
    m_reset->setObjectName(QStringLiteral("filter_bar_reset"));
    m_reset->setCursor(Qt::PointingHandCursor);
    m_reset->setEnabled(false);
    AppIcons::setButtonIcon(m_reset, QStringLiteral("refresh"), QStringLiteral("primary"), 16);
    connect(m_reset, &QPushButton::clicked, this, &FilterBar::reset);
    m_row->addWidget(m_reset);
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

DebouncedSearchField *FilterBar::addSearch(const QString &placeholder, int delayMs)
{
    // A bar has one search box at most: a second call returns the existing one and ignores its
    // arguments.
    if (m_search)
        return m_search;
    m_search = new DebouncedSearchField(delayMs, this);
    if (!placeholder.isEmpty())
        m_search->setPlaceholderText(placeholder);
    // The search box goes first, whatever was added before it, and its stretch of 1 gives it the
    // spare width.
    m_row->insertWidget(0, m_search, 1);
    connect(m_search, &DebouncedSearchField::searchChanged, this, [this]() { changed(); });
    return m_search;
}

QComboBox *FilterBar::addChoice(const QString &key, const QList<Choice> &choices)
{
    auto *combo = new QComboBox(this);
    combo->setObjectName(QStringLiteral("filter_") + key);
    for (const Choice &choice : choices)
        combo->addItem(choice.label, choice.value);
    // Inserting at the reset button's index puts each combo after the earlier ones and keeps the
    // button last.
    m_row->insertWidget(m_row->indexOf(m_reset), combo);
    m_choices.append({key, combo});
    // Connected after the entries are added, because the first entry put into an empty combo
    // changes its index from -1 to 0 and would emit a filter change during setup.
    connect(combo, &QComboBox::currentIndexChanged, this, [this]() { changed(); });
    return combo;
}

QVariantMap FilterBar::values() const
{
    QVariantMap out;
    if (m_search)
        out.insert(QStringLiteral("search"), m_search->query());
    // The map holds one value per key: if two combos share a key, the one added later wins, and a
    // combo with the key "search" replaces the search text.
    for (const auto &[key, combo] : m_choices)
        out.insert(key, combo->currentData());
    return out;
}

void FilterBar::reset()
{
    // Each combo that moves back to 0 calls changed at once. The flag swallows those calls, so
    // resetting three combos gives one signal instead of three, and no half-reset map goes out.
    m_resetting = true;
    if (m_search)
        m_search->setQuery(QString());
    for (const auto &entry : m_choices)
        entry.second->setCurrentIndex(0);
    // Must be cleared before the call below, which would otherwise return without emitting.
    m_resetting = false;
    changed();
}

void FilterBar::changed()
{
    if (m_resetting)
        return;
    bool narrowed = m_search && !m_search->query().isEmpty();
    // Index 0 and the -1 of an empty combo both count as not filtering; one combo on index 1 or
    // higher is enough to enable the reset button.
    for (const auto &entry : m_choices)
        narrowed = narrowed || entry.second->currentIndex() > 0;
    m_reset->setEnabled(narrowed);
    Q_EMIT filtersChanged(values());
}

void FilterBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The test uses the bar's own new width, not the window's, so a bar in a narrow panel stacks
    // its controls even in a wide window.
    m_row->setDirection(ResponsiveLayout::isMobile(event->size().width()) ? QBoxLayout::TopToBottom
                                                                          : QBoxLayout::LeftToRight);
}

void FilterBar::applyStyle()
{
    setStyleSheet(
        StyleSheetBuilder()
            .rule(QStringLiteral("#filter_bar QComboBox"),
                  QStringLiteral("background:{inputFill};border:1px solid {border};border-radius:{radius.md};"
                                 "padding:0 {space.md};min-height:42px;color:{textPrimary};"))
            .rule(QStringLiteral("#filter_bar QComboBox::drop-down"), QStringLiteral("border:none;width:{space.xl};"))
            .rule(QStringLiteral("#filter_bar_reset"),
                  QStringLiteral("background:transparent;border:none;color:{primary};font-weight:600;"
                                 "padding:0 {space.sm};min-height:42px;"))
            .rule(QStringLiteral("#filter_bar_reset:disabled"), QStringLiteral("color:{textDisabled};"))
            .build());
}

} // namespace app
