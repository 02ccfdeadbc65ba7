#pragma once

#include <QColor>
#include <QFrame>
#include <QList>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedLayout;

namespace app {

// The enrolment form's step indicator: a row of three step nodes joined by
// bars when it has 600 px or more inside its card, else a counter, a
// progress bar, the step's label and three dots. Done and current steps
// can be tapped; pending ones cannot.
class InscriptionStepIndicator : public QFrame {
    Q_OBJECT
public:
    explicit InscriptionStepIndicator(QWidget *parent = nullptr);

    void setCurrentStep(int step);
    void setAccentColor(const QColor &color);
    int currentStep() const { return m_current; }
    bool isCompact() const;
    // The width inside the card, which chooses the variant.
    int availableWidth() const;

    static QString stepLabel(int step);

    QPushButton *node(int step) const { return m_nodes.value(step); }
    QPushButton *dot(int step) const { return m_dots.value(step); }
    QLabel *counter() const { return m_counter; }

Q_SIGNALS:
    // A done or the current step was tapped.
    void stepRequested(int step);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void tapped(int step);
    void applyVariant();
    void restyle();

    int m_current = 0;
    QColor m_accent;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_full = nullptr;
    QWidget *m_compactView = nullptr;
    QList<QPushButton *> m_nodes;
    QList<QLabel *> m_nodeLabels;
    QList<QFrame *> m_connectors;
    QList<QPushButton *> m_dots;
    QLabel *m_counter = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_compactLabel = nullptr;
};

} // namespace app
