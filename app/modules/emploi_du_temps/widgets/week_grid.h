#pragma once

#include "app/core/constants/timetable_metrics.h"

#include <QList>
#include <QWidget>

class QLabel;
class QScrollArea;
class QScrollBar;

namespace app {

class EmploiDuTempsController;
class WeekGridBody;

// The week grid of the timetable: the hour gutter on the left, the row of
// day names on top and the cells. Its sizes follow the width it is given
// (TimetableMetrics); the cells scroll sideways under the day names, which
// follow them, and up and down with the hours.
class WeekGrid : public QWidget
{
    Q_OBJECT
public:
    explicit WeekGrid(EmploiDuTempsController &controller, QWidget *parent = nullptr);

    // "Lun" … "Dim" for the day names in any case; another name: itself up
    // to 3 characters, else its first 3.
    static QString shortJour(const QString &jour);

    const TimetableMetrics &metrics() const { return m_metrics; }
    WeekGridBody *body() const { return m_body; }
    QScrollBar *horizontalBar() const;
    // The day names as shown, and the row holding them (moved with the
    // cells' sideways scroll).
    const QList<QLabel *> &dayLabels() const { return m_dayLabels; }
    QWidget *dayRow() const { return m_dayRow; }
    QWidget *gutter() const { return m_gutter; }
    // Back to the first row and the first column.
    void scrollToStart();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyMetrics();
    void applyStyle();

    EmploiDuTempsController &m_controller;
    TimetableMetrics m_metrics;
    QWidget *m_corner = nullptr;
    QWidget *m_dayBand = nullptr;
    QWidget *m_dayRow = nullptr;
    QList<QLabel *> m_dayLabels;
    QWidget *m_gutter = nullptr;
    QList<QLabel *> m_hourLabels;
    QScrollArea *m_vertical = nullptr;
    QScrollArea *m_horizontal = nullptr;
    WeekGridBody *m_body = nullptr;
};

} // namespace app
