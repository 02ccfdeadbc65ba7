/*
 * Picks the section that governs a class, derives the class's session codes from it, and groups
 * the class's subjects under those sessions for display. Cycles and session codes are normalised
 * and ids trimmed before they are compared, so spelling variants meet. The lookups build on each
 * other: the session list comes from the codes, and the codes from the resolved section or the
 * cycle's defaults. Nothing is kept between calls; results depend on the lists passed in.
 */
#include "app/data/section_resolution.h"

#include "app/data/models/section.h"
#include "app/utils/pedagogical_cycle.h"
#include "app/utils/section_session_codes.h"

#include <QHash>

#include <algorithm>

namespace app {

namespace {
// Makes an absent, empty or blank text the same value, so callers need a single emptiness test.
QString trimmedOrEmpty(const std::optional<QString> &t)
{
    return t ? t->trimmed() : QString();
}
QString matiereSessionGroupKey(const MatiereClasse &matiere)
{
    const QString key = SectionSessionCodes::normalize(matiere.session.value_or(QString()));
    return key.isEmpty() ? SectionSessionCodes::kWithoutSession : key;
}

QString matiereSubjectNameForOrder(const MatiereClasse &matiere)
{
    return matiere.matiere ? matiere.matiere->nom : QString();
}

} // namespace

std::optional<Section> resolveSectionFor(const std::optional<QString> &classeId,
                                         const std::optional<QString> &cycle, const QList<Section> &sections)
{
    const QString c = normalizePedagogicalCycle(cycle);
    if (c.isEmpty())
        return std::nullopt;
    // Points into the caller's list to avoid copying sections; the chosen one is copied on return.
    QList<const Section *> candidates;
    for (const Section &s : sections) {
        if (normalizePedagogicalCycle(s.cycle) == c && !s.codesSessions().isEmpty())
            candidates << &s;
    }
    if (candidates.isEmpty())
        return std::nullopt;
    const QString wanted = trimmedOrEmpty(classeId);
    if (!wanted.isEmpty()) {
        // With several sections for one class, the first in list order wins.
        for (const Section *s : candidates) {
            if (trimmedOrEmpty(s->classeId) == wanted)
                return *s;
        }
    }
    for (const Section *s : candidates) {
        if (trimmedOrEmpty(s->classeId).isEmpty())
            return *s;
    }
    // Reached when the cycle's candidates all belong to other classes: their sessions are not
    // borrowed.
    return std::nullopt;
}

QStringList sessionCodesForClass(const std::optional<QString> &classeId, const std::optional<QString> &cycle,
                                 const QList<Section> &sections)
{
    if (const auto section = resolveSectionFor(classeId, cycle, sections))
        return section->codesSessions();
    return SectionSessionCodes::defaultCodes(cycle);
}

QStringList sessionsForClass(const std::optional<QString> &classeId, const std::optional<QString> &cycle,
                             const QList<Section> &sections)
{
    return QStringList{SectionSessionCodes::kAnnee} + sessionCodesForClass(classeId, cycle, sections);
}

bool sectionsConflict(const std::optional<QString> &classeIdA, const std::optional<QString> &cycleA,
                      const std::optional<QString> &nomA, const std::optional<QString> &classeIdB,
                      const std::optional<QString> &cycleB, const std::optional<QString> &nomB)
{
    // Two sections without a class id compare equal here, so same-named whole-cycle sections
    // conflict.
    return trimmedOrEmpty(nomA).toLower() == trimmedOrEmpty(nomB).toLower()
        && normalizePedagogicalCycle(cycleA) == normalizePedagogicalCycle(cycleB)
        && trimmedOrEmpty(classeIdA) == trimmedOrEmpty(classeIdB);
}

QList<MatieresOfSession> groupMatieresBySession(const QList<MatiereClasse> &matieres,
                                                const QStringList &classSessions)
{
    QStringList seen;
    QHash<QString, QList<MatiereClasse>> groups;
    for (const MatiereClasse &matiere : matieres) {
        const QString key = matiereSessionGroupKey(matiere);
        // The hash has no order, so first appearances are recorded separately.
        if (!seen.contains(key))
            seen << key;
        groups[key].append(matiere);
    }
    QList<MatieresOfSession> ordered;
    for (const QString &key : SectionSessionCodes::orderedGroupKeys(classSessions, seen)) {
        QList<MatiereClasse> list = groups.value(key);
        // Orders 2, none and 0 give none and 0 first, sorted by name, then 2. Full ties keep their
        // incoming order because the sort is stable.
        std::stable_sort(list.begin(), list.end(), [](const MatiereClasse &a, const MatiereClasse &b) {
            const qint64 left = a.ordre.value_or(0);
            const qint64 right = b.ordre.value_or(0);
            if (left != right)
                return left < right;
            return matiereSubjectNameForOrder(a).compare(matiereSubjectNameForOrder(b), Qt::CaseInsensitive) < 0;
        });
        ordered.append({key, list});
    }
    return ordered;
}

} // namespace app
