#pragma once

#include <QDate>
#include <QWidget>

class QPushButton;
class QToolButton;

namespace app {

class CalendarPopup;

// A field that shows a date (dd/MM/yyyy) and opens a calendar when pressed.
// Picking a day closes the calendar and reports it.
class DatePickerField : public QWidget {
    Q_OBJECT
public:
    explicit DatePickerField(const QString &placeholder = {}, QWidget *parent = nullptr);

    QDate date() const { return m_date; }
    // Reports a change only.
    void setDate(const QDate &date);
    void setRange(const QDate &minimum, const QDate &maximum);
    // A clear button while a date is set.
    void setClearable(bool clearable);

    void openPicker();
    // The open calendar, if any.
    CalendarPopup *popup() const { return m_popup; }
    QPushButton *button() const { return m_button; }
    QToolButton *clearButton() const { return m_clear; }

    static QString format(const QDate &date);

Q_SIGNALS:
    void dateChanged(const QDate &date);

private:
    void refresh();
    void applyStyle();

    QPushButton *m_button;
    QToolButton *m_clear;
    QString m_placeholder;
    QDate m_date;
    QDate m_minimum;
    QDate m_maximum;
    bool m_clearable = false;
    CalendarPopup *m_popup = nullptr;
};

} // namespace app
