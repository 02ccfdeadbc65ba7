/*
 * Turns the loosely typed maps of enrolment rows into the figures, texts, colours, addresses and
 * choices the list shows, without creating a widget. Row fields are read as text or checked for
 * their type first, so a missing or oddly typed field ends as empty text or no value rather than
 * an error. Small readers such as mapAt and fullName serve the larger ones, and the table builds
 * its cells from them. Filter options run from raw rows through inscriptionUniqueOptions, which
 * drops unusable and repeated ids. No call prepares another; the sort list is the one thing kept
 * between calls.
 */
#include "app/modules/inscriptions/views/inscription_list_rules.h"

#include "app/core/constants/inscription_palette.h"
#include "app/core/service_registry.h"
#include "app/services/config_app/theme_service.h"
#include "app/services/http/backend_origin.h"
#include "app/services/inscriptions/inscription_api_service.h"
#include "app/translations/app_translations.h"
#include "app/utils/pedagogical_cycle.h"
#include "app/widgets/person_photos.h"

#include <QDateTime>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// A map or a list has no text form in QVariant, so it reads as empty just like an absent value.
// Callers can therefore test isEmpty() alone.
QString inscriptionRuleText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    return value.toString();
}

// The written fields of an ISO 8601 text, without any time-zone shift.
std::optional<QDateTime> inscriptionWrittenDateTime(const QString &iso)
{
    const QString text = iso.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid()) {
        // The last attempt takes a bare date of exactly 10 characters, such as "2024-03-05", and
        // sets it to midnight. Longer text with an unreadable tail is refused rather than cut down
        // to its date.
        const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
        if (!date.isValid() || text.size() != 10)
            return std::nullopt;
        return QDateTime(date, QTime(0, 0));
    }
    // Rebuilding from the date and time fields drops the offset, so "2024-03-05T23:30:00Z" stays
    // on 5 March in whatever zone the program runs.
    return QDateTime(parsed.date(), parsed.time());
}

} // namespace

// pageRange takes this as its default size, so the range text follows the service's constant
// without a second copy of the number.
int InscriptionListRules::pageSize()
{
    return InscriptionApiService::kListPageSize;
}

InscriptionListRules::Stats InscriptionListRules::stats(const QVariantList &filtered, int total)
{
    Stats s;
    s.total = total;
    // Counts the rows as given, including one that is not a map; such a row is skipped only for
    // the class count below.
    s.filtered = int(filtered.size());
    QSet<QString> classes;
    for (const QVariant &row : filtered) {
        if (row.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariant classe = row.toMap().value(QStringLiteral("classe"));
        if (classe.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap map = classe.toMap();
        if (!map.contains(QStringLiteral("id")))
            continue;
        // Ids are compared as text, so 7 and "7" count as one class. An empty id is left out.
        const QString id = inscriptionRuleText(map.value(QStringLiteral("id")));
        if (!id.isEmpty())
            classes.insert(id);
    }
    s.classes = int(classes.size());
    // A fraction and not a percentage: 25 rows out of 200 give 0.125. A total of zero gives 0
    // instead of dividing by it.
    s.filteredPct = total > 0 ? double(s.filtered) / double(total) : 0.0;
    return s;
}

int InscriptionListRules::activeFiltersCount(const QString &searchQuery, const std::optional<QString> &cycle,
                                             std::optional<qint64> classe, std::optional<qint64> groupe)
{
    int count = searchQuery.trimmed().isEmpty() ? 0 : 1;
    // Only the presence of a value counts, so an optional holding an empty cycle or the id 0 still
    // adds one.
    if (cycle)
        ++count;
    if (classe)
        ++count;
    if (groupe)
        ++count;
    return count;
}

int InscriptionListRules::cardColumns(double available)
{
    if (available <= 300)
        return 1;
    // Starts from the fewest columns that keep a card at 400 or less with gaps of 16 (416 = 400 +
    // 16). A width of 1000 gives 1016 / 416 = 2.44, so 3 columns of about 323.
    int k = int(std::ceil((available + 16) / 416));
    // Gives columns back while a card would fall under 300. A width of 600 starts at 2, but (600 -
    // 16) / 2 is 292, so it ends at 1.
    while (k > 1 && (available - (k - 1) * 16) / k < 300)
        --k;
    // The cap comes last, so on very wide areas the cards grow past 400: a width of 4000 starts at
    // 10 columns and is held to 8.
    return std::clamp(k, 1, 8);
}

std::pair<int, int> InscriptionListRules::pageRange(int page, int total, int size)
{
    if (total <= 0)
        return {0, 0};
    // Pages count from 1 and `page` must be one that exists, because only the upper end is
    // clamped. With 45 rows and a size of 20, page 3 gives 41 to 45.
    const int from = (page - 1) * size + 1;
    const int to = std::clamp(page * size, 0, total);
    return {from, to};
}

// A key that is absent or holds something else gives an empty map, so callers can go on to look up
// fields in the result without a check.
QVariantMap InscriptionListRules::mapAt(const QVariantMap &item, const QString &key)
{
    const QVariant value = item.value(key);
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

QString InscriptionListRules::textAt(const QVariantMap &item, const QString &map, const QString &key)
{
    return inscriptionRuleText(mapAt(item, map).value(key));
}

// The trim removes the joining space when one part is missing, so two empty parts give an empty
// text rather than a single space.
QString InscriptionListRules::fullName(const QVariantMap &eleve)
{
    return (inscriptionRuleText(eleve.value(QStringLiteral("prenom"))) + QLatin1Char(' ') + inscriptionRuleText(eleve.value(QStringLiteral("nom"))))
        .trimmed();
}

std::optional<QString> InscriptionListRules::parentName(const QVariantMap &parent)
{
    const QString name = fullName(parent);
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

// The parent's own number wins, then the student's second one. Both are trimmed before the test,
// so a number made of spaces counts as missing.
std::optional<QString> InscriptionListRules::parentPhone(const QVariantMap &parent, const QVariantMap &eleve)
{
    const QString own = inscriptionRuleText(parent.value(QStringLiteral("telephone"))).trimmed();
    if (!own.isEmpty())
        return own;
    const QString student = inscriptionRuleText(eleve.value(QStringLiteral("telephone2"))).trimmed();
    if (!student.isEmpty())
        return student;
    return std::nullopt;
}

// The cycle of the class comes first. The row's own "section" serves when the class is not a map
// or its cycle is blank, and may itself be empty.
QString InscriptionListRules::cycleLabel(const QVariantMap &item)
{
    const QVariant classe = item.value(QStringLiteral("classe"));
    if (classe.typeId() == QMetaType::QVariantMap) {
        const QString cycle = inscriptionRuleText(classe.toMap().value(QStringLiteral("cycle"))).trimmed();
        if (!cycle.isEmpty())
            return cycle;
    }
    return inscriptionRuleText(item.value(QStringLiteral("section")));
}

QString InscriptionListRules::formatDateTime(const QString &iso)
{
    const std::optional<QDateTime> parsed = inscriptionWrittenDateTime(iso);
    if (!parsed)
        return iso;
    const QDate d = parsed->date();
    return QStringLiteral("%1/%2/%3").arg(d.day()).arg(d.month()).arg(d.year());
}

QColor InscriptionListRules::avatarColor(const QString &name)
{
    return InscriptionPalette::avatar(name);
}

QString InscriptionListRules::avatarInitial(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("?");
    return name.left(1).toUpper();
}

QString InscriptionListRules::backendOrigin()
{
    QString base = PersonPhotos::baseUrl();
    // Slashes go first, otherwise a base ending in "/api/" would not match the "/api" test below.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (base.endsWith(QLatin1String("/api")))
        base.chop(4);
    return base;
}

std::optional<QString> InscriptionListRules::photoUrl(const QVariantMap &eleve)
{
    return photoUrl(eleve, backendOrigin());
}

std::optional<QString> InscriptionListRules::photoUrl(const QVariantMap &eleve, const QString &origin)
{
    QString s = inscriptionRuleText(eleve.value(QStringLiteral("photo")));
    if (s.isEmpty())
        return std::nullopt;
    QString result;
    if (s.startsWith(QLatin1String("http://")) || s.startsWith(QLatin1String("https://"))) {
        // Such an address names the machine that wrote it, so only its path is kept and put behind
        // `origin`. The query part is dropped.
        if (s.contains(QLatin1String("localhost"))) {
            const QUrl url(s);
            s = origin + url.path(QUrl::FullyEncoded);
        }
        s.replace(QLatin1String("/api/storage"), QLatin1String("/storage"));
        result = s;
    } else if (s.startsWith(QLatin1String("file://"))) {
        return std::nullopt;
    } else {
        // Relative paths lose their "api" part before the prefix tests, so "api/storage/a.jpg" is
        // treated as "storage/a.jpg".
        s.replace(QLatin1String("/api/"), QLatin1String("/"));
        s.remove(QLatin1String("api/"));
        if (s.startsWith(QLatin1String("/storage"))) {
            result = origin + s;
        } else if (s.startsWith(QLatin1String("/public"))) {
            s.replace(0, 7, QStringLiteral("/storage"));
            result = origin + s;
        } else {
            // "public/" and "/public" are both 7 characters long, hence the same count in both
            // replacements. "public/a.jpg" becomes "storage/a.jpg" here and "/storage/a.jpg"
            // below, while a plain "a.jpg" gets the whole prefix.
            if (s.startsWith(QLatin1String("public/")))
                s.replace(0, 7, QStringLiteral("storage/"));
            if (!s.startsWith(QLatin1String("storage/")) && !s.startsWith(QLatin1String("/storage")))
                s.prepend(QStringLiteral("storage/"));
            if (!s.startsWith(QLatin1Char('/')))
                s.prepend(QLatin1Char('/'));
            result = origin + s;
        }
    }
    // An address from a row is only requested over HTTPS or on the back
    // end's own origin (the session's token goes to that origin only).
    if (!BackendOrigin::mayFollow(QUrl(result), QUrl(origin)))
        return std::nullopt;
    return result;
}

// The first matching reason wins: a search hides the filter message, and the invitation to create
// an enrolment appears only when nothing was searched, filtered or loaded.
QString InscriptionListRules::emptySubtitle(const QString &searchQuery, bool anyFilter, bool anyLoaded)
{
    if (!searchQuery.isEmpty())
        return QStringLiteral("Aucun résultat pour \"%1\"").arg(searchQuery);
    if (anyFilter)
        return QStringLiteral("Aucune inscription ne correspond aux filtres sélectionnés");
    if (anyLoaded)
        return QStringLiteral("Aucune inscription trouvée");
    return QStringLiteral("Commencez par créer une nouvelle inscription");
}

// Built anew on each call because the labels are translated at that moment. The values stay in
// French whatever the language, and the first entry carries an invalid QVariant, meaning no cycle.
QList<InscriptionListRules::Choice> InscriptionListRules::cycleChoices()
{
    return {{QStringLiteral("inscriptions_cycle_all"), t("inscriptions_cycle_all"), QVariant()},
            {QStringLiteral("inscriptions_cycle_maternelle"), t("inscriptions_cycle_maternelle"),
             QStringLiteral("Maternelle")},
            {QStringLiteral("inscriptions_cycle_primary"), t("inscriptions_cycle_primary"), QStringLiteral("Primaire")},
            {QStringLiteral("inscriptions_cycle_college"), t("inscriptions_cycle_college"), QStringLiteral("Collège")},
            {QStringLiteral("inscriptions_cycle_lycee"), t("inscriptions_cycle_lycee"), QStringLiteral("Lycée")}};
}

// Holds translation keys instead of translated labels, so one static list can serve for the whole
// run. sortIndex returns positions in this order, so moving an entry changes those indexes.
const QList<InscriptionListRules::SortChoice> &InscriptionListRules::sortChoices()
{
    static const QList<SortChoice> choices{
        {QStringLiteral("inscriptions_sort_recent"), QStringLiteral("inscription.created_at"), QStringLiteral("desc")},
        {QStringLiteral("inscriptions_sort_oldest"), QStringLiteral("inscription.created_at"), QStringLiteral("asc")},
        {QStringLiteral("inscriptions_sort_name_asc"), QStringLiteral("eleve.nom"), QStringLiteral("asc")},
        {QStringLiteral("inscriptions_sort_name_desc"), QStringLiteral("eleve.nom"), QStringLiteral("desc")},
        {QStringLiteral("inscriptions_sort_matricule"), QStringLiteral("eleve.matricule"), QStringLiteral("asc")},
        {QStringLiteral("inscriptions_sort_classe"), QStringLiteral("classe.nom"), QStringLiteral("asc")}};
    return choices;
}

int InscriptionListRules::sortIndex(const QString &field, const QString &direction)
{
    const QList<SortChoice> &choices = sortChoices();
    for (int i = 0; i < choices.size(); ++i)
        if (choices.at(i).field == field && choices.at(i).direction == direction)
            return i;
    return -1;
}

// Goes through text so that numbers and numeric strings are read alike: 12 and " 12 " both give
// 12, while "12.5" and "abc" give none.
std::optional<qint64> InscriptionListRules::readId(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 id = value.toString().trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return id;
}

namespace {

// Keeps list order, and the first row with a given id wins. A row without a readable id is
// dropped, since it could not be chosen by id; one without a name stays, under a placeholder.
QList<InscriptionListRules::Option> inscriptionUniqueOptions(const QVariantList &rows,
                                                  const std::function<bool(const QVariantMap &)> &keep)
{
    QList<InscriptionListRules::Option> out;
    QSet<qint64> seen;
    for (const QVariant &row : rows) {
        const QVariantMap map = row.toMap();
        if (!keep(map))
            continue;
        const std::optional<qint64> id = InscriptionListRules::readId(map.value(QStringLiteral("id")));
        if (!id || seen.contains(*id))
            continue;
        seen.insert(*id);
        QString name = inscriptionRuleText(map.value(QStringLiteral("nom")));
        if (name.isEmpty())
            name = t("inscriptions_classe_no_name");
        out.append({*id, name});
    }
    return out;
}

} // namespace

QList<InscriptionListRules::Option> InscriptionListRules::classCandidates(const QVariantList &classes,
                                                                          const std::optional<QString> &cycle)
{
    if (!cycle || cycle->isEmpty())
        return {};
    // Both sides go through the same normalisation, so a class and the chosen cycle are compared
    // in one form.
    const QString wanted = normalizePedagogicalCycle(*cycle);
    // Capturing `wanted` by reference is fine because the filter runs only during this call.
    return inscriptionUniqueOptions(classes, [&wanted](const QVariantMap &map) {
        return normalizePedagogicalCycle(inscriptionRuleText(map.value(QStringLiteral("cycle")))) == wanted;
    });
}

QList<InscriptionListRules::Option> InscriptionListRules::groupOptions(const QVariantList &groupes)
{
    return inscriptionUniqueOptions(groupes, [](const QVariantMap &) { return true; });
}

// No id is never a match, so an unset choice reads as absent from the options.
bool InscriptionListRules::containsId(const QList<Option> &options, std::optional<qint64> id)
{
    if (!id)
        return false;
    return std::any_of(options.cbegin(), options.cend(), [&](const Option &o) { return o.id == *id; });
}

QColor InscriptionListRules::themeColor()
{
    return ThemeService::schoolColor();
}

} // namespace app
