#pragma once

#include <QDate>
#include <QFrame>

class QCalendarWidget;
class QLabel;

namespace app {

class WindowOverlay;

// A month calendar on a window overlay, under the field that opened it (in
// the middle of the window on a phone width). The date pickers use it.
class CalendarPopup : public QFrame {
    Q_OBJECT
public:
    static CalendarPopup *open(QWidget *anchor, const QDate &selected, const QDate &minimum, const QDate &maximum);

    QCalendarWidget *calendar() const { return m_calendar; }
    WindowOverlay *overlay() const { return m_overlay; }
    // A line above the calendar ("Date de fin").
    void setHint(const QString &text);
    void close();

Q_SIGNALS:
    void picked(const QDate &date);
    void closed();

private:
    CalendarPopup(WindowOverlay *overlay);
    void place(QWidget *anchor, const QSize &window);
    void applyStyle();

    WindowOverlay *m_overlay;
    QCalendarWidget *m_calendar;
    QLabel *m_hint;
};

} // namespace app
