#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace app {

// Session codes of a section: "1er_trimetre", "2eme_trimetre", ...
class SectionSessionCodes
{
public:
    // The `count` codes of a session type; empty for a blank type or a count
    // below 1.
    static QStringList generate(const std::optional<QString> &type, std::optional<qint64> count);
    // "1er" for 1, otherwise the number followed by "eme".
    static QString ordinalPrefix(qint64 n);
    // The translation key of the five known codes, else the code with its
    // underscores as blanks.
    static QString labelFor(const QString &code);
    static bool isTranslationKey(const QString &code);

    // The whole school year, and the group of subjects without a session.
    static inline const QString kAnnee = QStringLiteral("annee");
    static inline const QString kWithoutSession = QStringLiteral("_sans_session_");

    // A session text in its canonical form: trimmed, lower case, "trimestre"
    // written "trimetre" and "semestre" "semetre"; "année", "annee_scolaire"
    // and "année_scolaire" are "annee". Blank: empty.
    static QString normalize(const QString &session);
    static bool isAnnee(const QString &session) { return normalize(session) == kAnnee; }
    // Both non-empty and the same once canonical.
    static bool sameSession(const QString &a, const QString &b);
    // A cycle's own sessions when no section applies: three trimesters for
    // the primary cycle, two semesters for every other (maternelle too).
    static QStringList defaultCodes(const std::optional<QString> &cycle);
    // Its first session ("1er_trimetre" or "1er_semetre").
    static QString defaultSession(const std::optional<QString> &cycle);
    // The display order of session groups: the class's sessions in their
    // order ("annee" first), then the other keys in the order given, the
    // subjects without a session last. Only keys of `present` appear.
    static QStringList orderedGroupKeys(const QStringList &classSessions, const QStringList &present);

    // The sections a form offers to start from.
    struct Preset
    {
        QString nom;
        QString code;
        int sessions = 0;
    };
    // "Mensuel" (12), "Périodiques" (4), "Trimestre" (3), "Semestre" (2).
    static const QList<Preset> &presets();
    // The preset whose code is `code` (trimmed, any case), else whose name
    // is `nom` (trimmed, any case).
    static std::optional<Preset> presetFor(const QString &code, const QString &nom = {});
};

} // namespace app
