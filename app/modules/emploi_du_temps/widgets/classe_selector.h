#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;

namespace app {

class EmploiDuTempsController;

// What the timetable shows before a class is chosen: an invitation and one
// chip per class of the establishment (in list order, in the class's
// colours), or "Aucune classe disponible". A chip opens that class's
// timetable.
class ClasseSelector : public QWidget
{
    Q_OBJECT
public:
    explicit ClasseSelector(EmploiDuTempsController &controller, QWidget *parent = nullptr);

    const QList<QPushButton *> &chips() const { return m_chips; }
    QLabel *emptyLabel() const { return m_empty; }

private:
    void rebuildChips();
    void applyStyle();

    EmploiDuTempsController &m_controller;
    QWidget *m_chipsHolder = nullptr;
    QList<QPushButton *> m_chips;
    QLabel *m_icon = nullptr;
    QLabel *m_empty = nullptr;
};

} // namespace app
