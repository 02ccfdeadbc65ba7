#include "app/data/section_resolution.h"

#include "app/data/models/section.h"
#include "app/utils/pedagogical_cycle.h"

namespace app {

namespace {
QString trimmedOrEmpty(const std::optional<QString> &t)
{
    return t ? t->trimmed() : QString();
}
} // namespace

std::optional<Section> resolveSectionFor(const std::optional<QString> &classeId,
                                         const std::optional<QString> &cycle, const QList<Section> &sections)
{
    const QString c = normalizePedagogicalCycle(cycle);
    if (c.isEmpty())
        return std::nullopt;
    QList<const Section *> candidates;
    for (const Section &s : sections) {
        if (normalizePedagogicalCycle(s.cycle) == c && !s.codesSessions().isEmpty())
            candidates << &s;
    }
    if (candidates.isEmpty())
        return std::nullopt;
    const QString wanted = trimmedOrEmpty(classeId);
    if (!wanted.isEmpty()) {
        for (const Section *s : candidates) {
            if (trimmedOrEmpty(s->classeId) == wanted)
                return *s;
        }
    }
    for (const Section *s : candidates) {
        if (trimmedOrEmpty(s->classeId).isEmpty())
            return *s;
    }
    return std::nullopt;
}

bool sectionsConflict(const std::optional<QString> &classeIdA, const std::optional<QString> &cycleA,
                      const std::optional<QString> &nomA, const std::optional<QString> &classeIdB,
                      const std::optional<QString> &cycleB, const std::optional<QString> &nomB)
{
    return trimmedOrEmpty(nomA).toLower() == trimmedOrEmpty(nomB).toLower()
        && normalizePedagogicalCycle(cycleA) == normalizePedagogicalCycle(cycleB)
        && trimmedOrEmpty(classeIdA) == trimmedOrEmpty(classeIdB);
}

} // namespace app
