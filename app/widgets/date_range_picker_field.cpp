/*
 * Keeps a period as two dates and fills it from two picks in one calendar. The first pick is only
 * held in m_firstPick and shown in the hint; the second closes the calendar and passes both to
 * setRange, which orders, stores and reports them. Clearing takes the same path with two null
 * dates. Closing the calendar early drops the first pick and leaves the stored period untouched.
 */
#include "app/widgets/date_range_picker_field.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/picker_button_row.h"
#include "app/widgets/calendar_popup.h"
#include "app/widgets/date_picker_field.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

#include <utility>

namespace app {

DateRangePickerField::DateRangePickerField(const QString &placeholder, QWidget *parent)
    : QWidget(parent)
    , m_button(new QPushButton(this))
    , m_clear(new QToolButton(this))
    , m_placeholder(placeholder.isEmpty() ? t("common_select_period") : placeholder)
{
    setObjectName(QStringLiteral("date_range_picker"));
    PickerButtonRow::build(this, m_button, QStringLiteral("date_range_button"), m_clear, QStringLiteral("date_range_clear"));
    connect(m_button, &QPushButton::clicked, this, &DateRangePickerField::openPicker);
    connect(m_clear, &QToolButton::clicked, this, &DateRangePickerField::clear);
    refresh();
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

void DateRangePickerField::setRange(const QDate &start, const QDate &end)
{
    QDate first = start;
    QDate last = end;
    // Swaps only when both ends are valid: the 20th and then the 5th become 5th to 20th, and the
    // same day twice stays a one-day period.
    if (first.isValid() && last.isValid() && last < first)
        std::swap(first, last);
    // Compared after the swap, so giving the current period in reverse order emits nothing.
    if (first == m_start && last == m_end)
        return;
    m_start = first;
    m_end = last;
    refresh();
    Q_EMIT rangeChanged(m_start, m_end);
}

void DateRangePickerField::clear()
{
    setRange(QDate(), QDate());
}

void DateRangePickerField::setBounds(const QDate &minimum, const QDate &maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

void DateRangePickerField::openPicker()
{
    if (m_popup)
        return;
    // Each opening starts with no first day, since the validity of this date tells the handler
    // below which of the two picks it is getting.
    m_firstPick = QDate();
    m_popup = CalendarPopup::open(this, m_start.isValid() ? m_start : QDate::currentDate(), m_minimum, m_maximum);
    if (!m_popup)
        return;
    m_popup->setHint(t("common_start_date"));
    connect(m_popup, &CalendarPopup::picked, this, [this](const QDate &date) {
        if (!m_firstPick.isValid()) {
            m_firstPick = date;
            m_popup->setHint(t("common_end_date") + QStringLiteral(" (") + DatePickerField::format(date)
                             + QStringLiteral(" - ...)"));
            return;
        }
        CalendarPopup *popup = m_popup;
        m_popup = nullptr;
        // Copied before close, because the closed handler resets m_firstPick and the first day
        // would be lost.
        const QDate first = m_firstPick;
        m_firstPick = QDate();
        popup->close();
        setRange(first, date);
    });
    connect(m_popup, &CalendarPopup::closed, this, [this]() {
        m_popup = nullptr;
        m_firstPick = QDate();
    });
}

void DateRangePickerField::refresh()
{
    // A period with only one valid end counts as unset here: the button shows the placeholder and
    // the clear button stays hidden, although that date is stored.
    const bool set = hasRange();
    m_button->setText(set ? DatePickerField::format(m_start) + QStringLiteral(" - ") + DatePickerField::format(m_end)
                          : m_placeholder);
    m_button->setProperty("empty", !set);
    m_clear->setVisible(set);
    applyStyle();
}

void DateRangePickerField::applyStyle()
{
    setStyleSheet(PickerButtonRow::styleSheet(QStringLiteral("date_range_button")));
}

} // namespace app
