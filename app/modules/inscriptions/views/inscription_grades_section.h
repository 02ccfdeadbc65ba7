#pragma once

#include "app/data/models/eleve_grades.h"

#include <QColor>
#include <QList>
#include <QSize>
#include <QWidget>

class QVBoxLayout;

namespace app {

// The grade summaries of a re-enrolled student above the form's steps:
// one read-only card per summary (class and room, the period averages, the
// general average, the pass and repeat decisions as the server sent them),
// in a panel 30 % of the window's height that scrolls its cards. A spinner
// while they load; nothing at all when there are none.
class InscriptionGradesSection : public QWidget {
    Q_OBJECT
public:
    explicit InscriptionGradesSection(QWidget *parent = nullptr);

    void setState(bool loading, const QList<EleveGrades> &grades, const QSize &window, const QColor &accent);

    enum class Shown { Nothing, Spinner, Panel };
    Shown shown() const { return m_shown; }
    bool compact() const;
    // The panel's height (0 when no panel shows).
    int panelHeight() const;

    // "12.50": two decimals, a point.
    static QString formatAverage(double value);
    // The period rows of a summary: label and average.
    static QList<QPair<QString, double>> periodRows(const EleveGrades &grades);
    static QString passText(bool passe);
    static QString redoubleText(bool redouble);

private:
    void rebuild();
    QWidget *buildCard(const EleveGrades &grades, bool compact);

    bool m_loading = false;
    QList<EleveGrades> m_grades;
    QSize m_window;
    QColor m_accent;
    Shown m_shown = Shown::Nothing;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_content = nullptr;
};

} // namespace app
