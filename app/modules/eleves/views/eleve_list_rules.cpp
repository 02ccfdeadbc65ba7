/*
 * Holds the calculations and text choices of the students list as static functions without
 * changing state. One group works on page numbers counted from 1, another on enrolment counts, and
 * the rest pick a text from a student's optional fields. The pickers try their sources in order
 * and take the first usable one. Absent data gives an empty text, a dash or a neutral value rather
 * than an error.
 */
#include "app/modules/eleves/views/eleve_list_rules.h"

#include "app/data/models/eleve.h"

#include <algorithm>

namespace app {

QList<int> EleveListRules::pageWindow(int current, int last, int buttons)
{
    QList<int> entries;
    if (last < 1 || buttons < 1)
        return entries;
    const auto clampPage = [last](int page) { return std::clamp(page, 1, last); };
    // Centres the window on `current`, then clamps both ends. Page 5 of 10 with 3 buttons starts
    // at 4 and ends at 6, giving 1, ellipsis, 4, 5, 6, ellipsis, 10.
    int start = clampPage(current - buttons / 2);
    const int end = clampPage(start + buttons - 1);
    // Near the last page the window comes out short, so its start moves back to fill it. Page 10
    // of 10 with 5 buttons first gives 8 to 10, then 6 to 10. With fewer pages than buttons the
    // clamp stops at page 1.
    if (end - start < buttons - 1)
        start = clampPage(end - buttons + 1);
    if (start > 1) {
        entries << 1;
        // A window starting at 2 follows page 1 directly, so an ellipsis there would stand for no
        // page at all.
        if (start > 2)
            entries << kEllipsis;
    }
    for (int page = start; page <= end; ++page)
        entries << page;
    if (end < last) {
        if (end < last - 1)
            entries << kEllipsis;
        entries << last;
    }
    return entries;
}

EleveListRules::Range EleveListRules::pageRange(int page, int perPage, int total)
{
    Range range;
    if (total > 0)
        range.from = (page - 1) * perPage + 1;
    // The last page is usually partial: page 3 of 25 rows out of 60 runs from 51 to 60, not 75.
    // The inner max keeps the upper bound from falling below 0, since std::clamp needs ordered
    // bounds.
    range.to = std::clamp(page * perPage, 0, std::max(total, 0));
    return range;
}

int EleveListRules::rowNumber(int page, int perPage, int index)
{
    return (page - 1) * perPage + index + 1;
}

const QList<int> &EleveListRules::perPageChoices()
{
    static const QList<int> choices{10, 25, 50, 100};
    return choices;
}

int EleveListRules::perPageShown(int perPage)
{
    return perPageChoices().contains(perPage) ? perPage : 50;
}

EleveListRules::GenderMark EleveListRules::genderMark(const std::optional<QString> &genre)
{
    if (!genre || genre->isEmpty())
        return GenderMark::None;
    // Trimming and lower case let " Masculin" or "F" match the lists below; a given value found in
    // neither is Other, as distinct from None.
    const QString value = genre->trimmed().toLower();
    static const QStringList male{QStringLiteral("m"), QStringLiteral("masculin"), QStringLiteral("homme"),
                                  QStringLiteral("male")};
    static const QStringList female{QStringLiteral("f"), QStringLiteral("féminin"), QStringLiteral("feminin"),
                                    QStringLiteral("femme"), QStringLiteral("female")};
    if (male.contains(value))
        return GenderMark::Male;
    if (female.contains(value))
        return GenderMark::Female;
    return GenderMark::Other;
}

EleveListRules::Figures EleveListRules::figures(int inscrits, int nonInscrits)
{
    Figures figures;
    figures.inscrits = inscrits;
    figures.nonInscrits = nonInscrits;
    figures.total = inscrits + nonInscrits;
    // Guards the divisions against a zero total. With 30 and 10 the ratios are 0.75 and 0.25;
    // without the casts, integer division would make both 0.
    if (figures.total >= 1) {
        figures.inscritsRatio = static_cast<double>(inscrits) / figures.total;
        figures.nonInscritsRatio = static_cast<double>(nonInscrits) / figures.total;
    }
    return figures;
}

QString EleveListRules::percentText(double ratio)
{
    // QString::number ignores the user's locale, so the decimal separator is a point even in a
    // French interface.
    return QString::number(ratio * 100.0, 'f', 1) + QLatin1Char('%');
}

const QList<EleveListRules::SortOption> &EleveListRules::sortOptions()
{
    static const QList<SortOption> options{
        {QStringLiteral("nom"), QStringLiteral("ASC"), QStringLiteral("eleve_view_sort_name_asc")},
        {QStringLiteral("nom"), QStringLiteral("DESC"), QStringLiteral("eleve_view_sort_name_desc")},
        {QStringLiteral("created_at"), QStringLiteral("DESC"), QStringLiteral("eleve_view_sort_recent")},
        {QStringLiteral("created_at"), QStringLiteral("ASC"), QStringLiteral("eleve_view_sort_oldest")},
        {QStringLiteral("matricule"), QStringLiteral("ASC"), QStringLiteral("eleve_view_sort_matricule")},
    };
    return options;
}

int EleveListRules::sortIndex(const QString &field, const QString &direction)
{
    const QList<SortOption> &options = sortOptions();
    for (int i = 0; i < options.size(); ++i)
        if (options.at(i).field == field && options.at(i).direction == direction)
            return i;
    return -1;
}

QString EleveListRules::rowKey(const Eleve &eleve)
{
    // The key is returned untrimmed, unlike the display texts below, so it stays equal to the
    // stored value.
    for (const std::optional<QString> &value : {eleve.id, eleve.uuid, eleve.matricule})
        if (value && !value->isEmpty())
            return *value;
    return {};
}

QString EleveListRules::classAndGroup(const Eleve &eleve)
{
    QStringList parts;
    for (const std::optional<QString> &value : {eleve.currentClasse(), eleve.currentGroupe()})
        if (value && !value->trimmed().isEmpty())
            parts << value->trimmed();
    return parts.join(QStringLiteral(" • "));
}

QString EleveListRules::contactPhone(const Eleve &eleve)
{
    // A parent's phone made of blanks counts as missing, and the student's own number is then
    // used.
    for (const std::optional<QString> &value : {eleve.parentPhone(), eleve.telephone})
        if (value && !value->trimmed().isEmpty())
            return value->trimmed();
    return {};
}

QString EleveListRules::orDash(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return QStringLiteral("-");
    return text->trimmed();
}

bool EleveListRules::isEnrolled(const Eleve &eleve)
{
    // An unknown enrolment counts as not enrolled.
    return eleve.isInscrit.value_or(false);
}

QString EleveListRules::initial(const Eleve &eleve)
{
    const QString name = eleve.displayName();
    return name.isEmpty() ? QString() : name.left(1).toUpper();
}

} // namespace app
