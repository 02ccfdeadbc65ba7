#pragma once

#include "app/data/models/matiere_classe.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace app {

// The subjects of a class under one session key: a canonical session code,
// or "_sans_session_" for the subjects without one.
struct MatieresOfSession
{
    QString key;
    QList<MatiereClasse> matieres;
};

// The class's subjects by session, in display order: the class's sessions
// (`sessionsForClass`) that hold subjects, then any other session in the
// order its first subject came, the subjects without a session last. Within
// a session: by order (none counts 0), then by the subject's name without
// regard to case.
QList<MatieresOfSession> groupMatieresBySession(const QList<MatiereClasse> &matieres,
                                                const QStringList &classSessions);

} // namespace app
