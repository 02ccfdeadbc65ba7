/*
 * Keeps one optional date and shows it on a button, with a second button to clear it. A pick in
 * the calendar and the clear button both end in setDate, which stores the date, refreshes the
 * texts and then emits the signal. An invalid QDate stands for no date throughout. The popup
 * pointer is non-null only while a calendar is open, and it keeps a second one from opening.
 */
#include "app/widgets/date_picker_field.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/picker_button_row.h"
#include "app/widgets/calendar_popup.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

namespace app {

DatePickerField::DatePickerField(const QString &placeholder, QWidget *parent)
    : QWidget(parent)
    , m_button(new QPushButton(this))
    , m_clear(new QToolButton(this))
    , m_placeholder(placeholder.isEmpty() ? t("finances_select_date") : placeholder)
{
    setObjectName(QStringLiteral("date_picker"));
    PickerButtonRow::build(this, m_button, QStringLiteral("date_picker_button"), m_clear, QStringLiteral("date_picker_clear"));
    connect(m_button, &QPushButton::clicked, this, &DatePickerField::openPicker);
    connect(m_clear, &QToolButton::clicked, this, [this]() { setDate(QDate()); });
    refresh();
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

QString DatePickerField::format(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

void DatePickerField::setDate(const QDate &date)
{
    // Two null dates compare equal, so clearing an empty field emits nothing.
    if (date == m_date)
        return;
    m_date = date;
    refresh();
    Q_EMIT dateChanged(m_date);
}

// The limits are only handed to the calendar when it opens: a date already set is not checked
// against them, and an open calendar keeps its old ones.
void DatePickerField::setRange(const QDate &minimum, const QDate &maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

void DatePickerField::setClearable(bool clearable)
{
    m_clearable = clearable;
    refresh();
}

void DatePickerField::openPicker()
{
    if (m_popup)
        return;
    m_popup = CalendarPopup::open(this, m_date.isValid() ? m_date : QDate::currentDate(), m_minimum, m_maximum);
    if (!m_popup)
        return;
    connect(m_popup, &CalendarPopup::picked, this, [this](const QDate &date) {
        // The pointer is cleared and the calendar closed before the date is reported, so a slot on
        // dateChanged sees no open popup and can open the picker again.
        CalendarPopup *popup = m_popup;
        m_popup = nullptr;
        popup->close();
        setDate(date);
    });
    connect(m_popup, &CalendarPopup::closed, this, [this]() { m_popup = nullptr; });
}

void DatePickerField::refresh()
{
    m_button->setText(m_date.isValid() ? format(m_date) : m_placeholder);
    m_button->setProperty("empty", !m_date.isValid());
    m_clear->setVisible(m_clearable && m_date.isValid());
    // Changing a dynamic property does not restyle a widget by itself; setting the sheet again
    // makes Qt re-evaluate rules that select on "empty".
    applyStyle();
}

void DatePickerField::applyStyle()
{
    setStyleSheet(PickerButtonRow::styleSheet(QStringLiteral("date_picker_button")));
}

} // namespace app
