#pragma once

#include "app/data/models/matiere_classe.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace app {

class Section;

// The section whose sessions apply to a class: the section of that class
// within its cycle, else the section covering the whole cycle. Sections
// without session codes are never chosen.
std::optional<Section> resolveSectionFor(const std::optional<QString> &classeId,
                                         const std::optional<QString> &cycle, const QList<Section> &sections);

// The session codes of a class: those of the section that applies to it,
// else its cycle's own (three trimesters for the primary cycle, two
// semesters otherwise).
QStringList sessionCodesForClass(const std::optional<QString> &classeId, const std::optional<QString> &cycle,
                                 const QList<Section> &sections);
// The sessions a subject of the class may take: "annee" first, then its codes.
QStringList sessionsForClass(const std::optional<QString> &classeId, const std::optional<QString> &cycle,
                             const QList<Section> &sections);

// Two sections conflict when name (trimmed, any case), cycle (normalised)
// and class id (trimmed) are all equal.
bool sectionsConflict(const std::optional<QString> &classeIdA, const std::optional<QString> &cycleA,
                      const std::optional<QString> &nomA, const std::optional<QString> &classeIdB,
                      const std::optional<QString> &cycleB, const std::optional<QString> &nomB);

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
