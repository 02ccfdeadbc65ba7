#pragma once

#include <QColor>
#include <QVariantList>
#include <QWidget>

class QVBoxLayout;

namespace app {

class EleveDetailController;

// The student page's academic tab: the current enrolment (the first of the
// list), the grades section (loading, cards, empty, or the error with its
// retry) and the history (the second enrolment on). It follows the
// controller's grades.
class EleveDetailAcademicTab : public QWidget
{
    Q_OBJECT
public:
    EleveDetailAcademicTab(EleveDetailController &controller, const QVariantList &inscriptions, const QColor &accent,
                           QWidget *parent = nullptr);

private:
    void rebuildGrades();
    QWidget *currentEnrolmentCard(const QVariantMap &enrolment);
    QWidget *historyCard();

    EleveDetailController &m_controller;
    QVariantList m_inscriptions;
    QColor m_accent;
    QVBoxLayout *m_gradesBody = nullptr;
};

} // namespace app
