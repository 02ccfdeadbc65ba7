#pragma once

#include <QDate>
#include <QWidget>

class QPushButton;
class QToolButton;

namespace app {

class CalendarPopup;

// A field for a period: the calendar takes the first day, then the last one
// (picked in either order), then closes and reports both. Closing it after
// one day keeps the period it had.
class DateRangePickerField : public QWidget {
    Q_OBJECT
public:
    explicit DateRangePickerField(const QString &placeholder = {}, QWidget *parent = nullptr);

    QDate start() const { return m_start; }
    QDate end() const { return m_end; }
    bool hasRange() const { return m_start.isValid() && m_end.isValid(); }
    // Dates in the wrong order are swapped; reports a change only.
    void setRange(const QDate &start, const QDate &end);
    void clear();
    void setBounds(const QDate &minimum, const QDate &maximum);

    void openPicker();
    CalendarPopup *popup() const { return m_popup; }
    QPushButton *button() const { return m_button; }
    QToolButton *clearButton() const { return m_clear; }

Q_SIGNALS:
    void rangeChanged(const QDate &start, const QDate &end);

private:
    void refresh();
    void applyStyle();

    QPushButton *m_button;
    QToolButton *m_clear;
    QString m_placeholder;
    QDate m_start;
    QDate m_end;
    QDate m_minimum;
    QDate m_maximum;
    QDate m_firstPick;
    CalendarPopup *m_popup = nullptr;
};

} // namespace app
