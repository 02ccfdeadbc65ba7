/*
 * Builds, canonicalises, labels and orders the text codes of sessions. Comparison and grouping go
 * through normalize, so "1er_trimestre" and "1er_trimetre" meet on one form. labelFor and
 * isTranslationKey look a code up exactly as given, so a caller holding raw text has to normalise
 * it first.
 */
#include "app/utils/section_session_codes.h"

#include <QHash>

namespace app {

namespace {
const QHash<QString, QString> &knownLabels()
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("1er_trimetre"), QStringLiteral("notes_trimester_1")},
        {QStringLiteral("2eme_trimetre"), QStringLiteral("notes_trimester_2")},
        {QStringLiteral("3eme_trimetre"), QStringLiteral("notes_trimester_3")},
        {QStringLiteral("1er_semetre"), QStringLiteral("notes_semester_1")},
        {QStringLiteral("2eme_semetre"), QStringLiteral("notes_semester_2")},
    };
    return labels;
}
} // namespace

QStringList SectionSessionCodes::generate(const std::optional<QString> &type, std::optional<qint64> count)
{
    // The type is trimmed and lowercased but not passed through normalize: " Trimetre " with 3
    // gives "1er_trimetre", "2eme_trimetre", "3eme_trimetre".
    const QString t = type.value_or(QString()).trimmed().toLower();
    const qint64 n = count.value_or(0);
    if (t.isEmpty() || n < 1)
        return {};
    QStringList out;
    // The cap bounds the memory reserved up front; the list still receives n codes.
    out.reserve(int(qMin<qint64>(n, 1000)));
    for (qint64 i = 1; i <= n; ++i)
        out << ordinalPrefix(i) + QLatin1Char('_') + t;
    return out;
}

QString SectionSessionCodes::ordinalPrefix(qint64 n)
{
    if (n == 1)
        return QStringLiteral("1er");
    return QString::number(n) + QStringLiteral("eme");
}

QString SectionSessionCodes::labelFor(const QString &code)
{
    const auto it = knownLabels().constFind(code);
    if (it != knownLabels().constEnd())
        return *it;
    // An unknown code becomes readable text, "1er_mensuel" giving "1er mensuel"; replace edits in
    // place, so it works on a copy.
    return QString(code).replace(QLatin1Char('_'), QLatin1Char(' '));
}

bool SectionSessionCodes::isTranslationKey(const QString &code)
{
    return knownLabels().contains(code);
}

QString SectionSessionCodes::normalize(const QString &session)
{
    QString key = session.trimmed().toLower();
    if (key.isEmpty())
        return key;
    // These replacements act inside the text, so the ordinal stays: "2eme_Semestre" ends as
    // "2eme_semetre".
    key.replace(QStringLiteral("trimestre"), QStringLiteral("trimetre"));
    key.replace(QStringLiteral("semestre"), QStringLiteral("semetre"));
    static const QStringList yearForms{QStringLiteral("annee"), QStringLiteral("année"),
                                       QStringLiteral("annee_scolaire"), QStringLiteral("année_scolaire")};
    if (yearForms.contains(key))
        return kAnnee;
    return key;
}

bool SectionSessionCodes::sameSession(const QString &a, const QString &b)
{
    const QString left = normalize(a);
    // Two blank sessions do not count as the same session.
    return !left.isEmpty() && left == normalize(b);
}

QStringList SectionSessionCodes::defaultCodes(const std::optional<QString> &cycle)
{
    if (cycle && cycle->trimmed().toLower() == QLatin1String("primaire"))
        return {QStringLiteral("1er_trimetre"), QStringLiteral("2eme_trimetre"), QStringLiteral("3eme_trimetre")};
    return {QStringLiteral("1er_semetre"), QStringLiteral("2eme_semetre")};
}

QString SectionSessionCodes::defaultSession(const std::optional<QString> &cycle)
{
    // Both branches of defaultCodes return a filled list, so constFirst has an element to read.
    return defaultCodes(cycle).constFirst();
}

QStringList SectionSessionCodes::orderedGroupKeys(const QStringList &classSessions, const QStringList &present)
{
    QStringList ordered;
    // Entries of `present` are compared with canonical keys, so they must already be normalised.
    // Class sessions "2eme_trimestre", "1er_trimestre" with present "1er_trimetre", "annee",
    // "2eme_trimetre" give "2eme_trimetre", "1er_trimetre", "annee".
    for (const QString &session : classSessions) {
        const QString key = normalize(session);
        if (present.contains(key) && !ordered.contains(key))
            ordered << key;
    }
    for (const QString &key : present) {
        if (key != kWithoutSession && !ordered.contains(key))
            ordered << key;
    }
    if (present.contains(kWithoutSession))
        ordered << kWithoutSession;
    return ordered;
}

const QList<SectionSessionCodes::Preset> &SectionSessionCodes::presets()
{
    static const QList<Preset> list{{QStringLiteral("Mensuel"), QStringLiteral("mensuel"), 12},
                                    {QStringLiteral("Périodiques"), QStringLiteral("periode"), 4},
                                    {QStringLiteral("Trimestre"), QStringLiteral("trimetre"), 3},
                                    {QStringLiteral("Semestre"), QStringLiteral("semetre"), 2}};
    return list;
}

std::optional<SectionSessionCodes::Preset> SectionSessionCodes::presetFor(const QString &code, const QString &nom)
{
    const QString c = code.trimmed().toLower();
    if (!c.isEmpty()) {
        // A known code wins over the name; an unknown one falls through to it. "trimestre" matches
        // no code, since the preset's is "trimetre", but it does match as a name.
        for (const Preset &preset : presets())
            if (preset.code == c)
                return preset;
    }
    const QString n = nom.trimmed().toLower();
    if (!n.isEmpty()) {
        for (const Preset &preset : presets())
            if (preset.nom.toLower() == n)
                return preset;
    }
    return std::nullopt;
}

} // namespace app
