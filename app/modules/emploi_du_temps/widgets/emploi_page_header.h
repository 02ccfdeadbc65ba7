#pragma once

#include "app/core/constants/timetable_metrics.h"

#include <QFrame>
#include <QList>

class QLabel;
class QToolButton;

namespace app {

class EmploiDuTempsController;

// The timetable's page header: the title with its calendar icon, the chips
// (the weekly planning, the class or teacher shown), the number of courses
// loaded, the class picker and the refresh button, arranged by the window's
// width (narrow below 640, medium, wide from the desktop width). The
// picker lists each class once (ids of 1 or more, first seen) and opens the
// chosen one.
class EmploiPageHeader : public QFrame
{
    Q_OBJECT
public:
    explicit EmploiPageHeader(EmploiDuTempsController &controller, QWidget *parent = nullptr);

    TimetableMetrics::HeaderArrangement arrangement() const { return m_arrangement; }
    // The texts of the chips shown, in order.
    QStringList chipTexts() const;
    // The course counter's number ("" when it is hidden).
    QString counterText() const;
    QToolButton *pickerButton() const { return m_picker; }
    QToolButton *refreshButton() const { return m_refresh; }
    QString pickerText() const;

    // The classes the picker offers: ids of 1 or more, each once (the first).
    struct PickerClass
    {
        qint64 id = 0;
        QString nom;
    };
    QList<PickerClass> pickerClasses() const;
    // Opens the sheet of classes; the choice opens its timetable.
    void openPicker();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void arrange();
    void refreshChips();
    void refreshCounter();
    void refreshPicker();
    void applyStyle();
    void followNewHeight();

    EmploiDuTempsController &m_controller;
    TimetableMetrics::HeaderArrangement m_arrangement = TimetableMetrics::HeaderArrangement::Wide;
    bool m_arranged = false;
    QWidget *m_body = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QWidget *m_chips = nullptr;
    QFrame *m_weekChip = nullptr;
    QFrame *m_classeChip = nullptr;
    QFrame *m_teacherChip = nullptr;
    QFrame *m_counter = nullptr;
    QLabel *m_counterNumber = nullptr;
    QLabel *m_counterLabel = nullptr;
    QToolButton *m_picker = nullptr;
    QToolButton *m_refresh = nullptr;
};

} // namespace app
