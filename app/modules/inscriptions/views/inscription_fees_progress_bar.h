#pragma once

#include <QColor>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace app {

// How many students of a batch have their fees computed. Nothing shows for
// no student.
class InscriptionFeesProgressBar : public QWidget {
    Q_OBJECT
public:
    InscriptionFeesProgressBar(int doneCount, int totalCount, const QColor &accentColor, QWidget *parent = nullptr);

    void setCounts(int doneCount, int totalCount);
    void setAccentColor(const QColor &accentColor);

    // done / total within 0..1 (0 for no student).
    static double ratio(int doneCount, int totalCount);
    // The rounded percentage with "%": 1 of 8 is "13%".
    static QString percentText(int doneCount, int totalCount);
    static bool isComplete(int doneCount, int totalCount);

    // False without students: nothing is drawn.
    bool isShown() const { return m_total >= 1; }
    QLabel *label() const { return m_label; }
    QLabel *percent() const { return m_percent; }
    QProgressBar *bar() const { return m_bar; }

private:
    void refresh();

    int m_done;
    int m_total;
    QColor m_accent;
    QLabel *m_icon = nullptr;
    QLabel *m_label = nullptr;
    QLabel *m_percent = nullptr;
    QProgressBar *m_bar = nullptr;
};

} // namespace app
