#pragma once

#include <QCoroTask>
#include <QString>

class QWidget;

namespace app {

// One teacher's timetable over the window, outside the page stack: a
// controller of its own is registered under a tag of its own for as long
// as the dialog is open, and removed when it closes. Several can exist at
// once, each with its own state.
class EmploiDuTempsDialog
{
public:
    // Completes when the dialog is closed.
    static QCoro::Task<void> openForEnseignant(qint64 enseignantId, QString enseignantNom, QWidget *window = nullptr);
    // The tag the next dialog's controller is registered under.
    static QString nextTag();
};

} // namespace app
