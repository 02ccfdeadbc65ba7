#pragma once

#include "app/core/constants/timetable_metrics.h"
#include "app/data/models/cour.h"

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <optional>

class QTimer;

namespace app {

class EmploiDuTempsController;

// The cells of the week grid: seven day columns of twelve hourly rows. A
// cell shows the course that starts in its hour (as the controller finds
// it) as a card in its subject's colours, or, under the pointer, the hint
// to add one. A click adds (empty cell) or edits (card); a long press or a
// right click on a card asks to delete it.
class WeekGridBody : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;

    explicit WeekGridBody(EmploiDuTempsController &controller, QWidget *parent = nullptr);

    void setMetrics(const TimetableMetrics &metrics);
    const TimetableMetrics &metrics() const { return m_metrics; }

    // Day index (0: "Lundi") and row (0: "07:00") of a point; none outside.
    struct Cell
    {
        int day = 0;
        int row = 0;
        bool operator==(const Cell &) const = default;
    };
    std::optional<Cell> cellAt(const QPoint &point) const;
    QRect cellRect(int day, int row) const;
    std::optional<Cell> hoveredCell() const { return m_hover; }
    // The course a cell shows.
    std::optional<Cour> courseAt(int day, int row) const;

    // What a click on a cell does: edit its course, or add one from its
    // hour to the next ("18:00" proposes "18:00" to "18:00").
    void activate(int day, int row);
    // What a long press or a right click does: asks to delete its course.
    void askDelete(int day, int row);
    // The two lines of a course card.
    QString cardTitle(const Cour &cour) const;
    QString cardSubtitle(const Cour &cour) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void paintCard(QPainter &painter, const QRect &cell, const Cour &cour, bool hovered) const;
    void paintAddHint(QPainter &painter, const QRect &cell) const;

    EmploiDuTempsController &m_controller;
    TimetableMetrics m_metrics;
    std::optional<Cell> m_hover;
    std::optional<Cell> m_pressed;
    bool m_longPressed = false;
    QTimer *m_longPress = nullptr;
};

} // namespace app
