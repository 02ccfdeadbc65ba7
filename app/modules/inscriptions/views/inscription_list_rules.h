#pragma once

#include "app/core/constants/inscription_list_metrics.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>

namespace app {

// The plain rules of the enrolment list: key figures, size classes, card
// columns, paging range, the texts of a row and its photo address, the
// filter and sort choices. Widgets read them; nothing here draws.
class InscriptionListRules
{
public:
    // The page size of the enrolment list service.
    static int pageSize();

    struct Stats
    {
        int total = 0;
        int filtered = 0;
        int classes = 0;
        double filteredPct = 0;
    };
    // One pass over the rows shown; `total` is the server's count.
    static Stats stats(const QVariantList &filtered, int total);
    // Search text (trimmed) and each of the three filters set: 0 to 4.
    static int activeFiltersCount(const QString &searchQuery, const std::optional<QString> &cycle,
                                  std::optional<qint64> classe, std::optional<qint64> groupe);

    // Window classes of the screen (InscriptionListMetrics).
    static bool isVeryNarrow(double w) { return InscriptionListMetrics::isVeryNarrow(w); }
    static bool isNarrow(double w) { return InscriptionListMetrics::isNarrow(w); }
    static bool isShort(double h) { return InscriptionListMetrics::isShort(h); }
    static bool isDesktop(double w) { return InscriptionListMetrics::isDesktop(w); }
    static bool isCompactPanel(double p) { return InscriptionListMetrics::isCompactPanel(p); }
    static bool isWidePanel(double p) { return InscriptionListMetrics::isWidePanel(p); }
    static bool forcesCards(double w) { return InscriptionListMetrics::forcesCards(w); }
    static bool isWideTable(double w) { return InscriptionListMetrics::isWideTable(w); }
    static int cardSideInset(double w) { return InscriptionListMetrics::cardSideInset(w); }
    static int cardRise(double w) { return InscriptionListMetrics::cardRise(w); }
    // Columns of cards for the width A the cards may take: a card is never
    // narrower than 300 unless alone; at most 8.
    static int cardColumns(double available);
    static int cardColumnsForWindow(double w) { return cardColumns(w - 2 * cardSideInset(w)); }

    // "from" and "to" of page `page` out of `total` rows.
    static std::pair<int, int> pageRange(int page, int total, int size = pageSize());

    // Texts of a row.
    static QString fullName(const QVariantMap &eleve);
    static std::optional<QString> parentName(const QVariantMap &parent);
    static std::optional<QString> parentPhone(const QVariantMap &parent, const QVariantMap &eleve);
    static QString cycleLabel(const QVariantMap &item);
    // "5/3/2024" from the written fields; unreadable text unchanged.
    static QString formatDateTime(const QString &iso);
    static QColor avatarColor(const QString &fullName);
    static QString avatarInitial(const QString &fullName);
    static QString textAt(const QVariantMap &item, const QString &map, const QString &key);
    static QVariantMap mapAt(const QVariantMap &item, const QString &key);

    // The picture of a row's student: absolute, through the back end's
    // origin `origin` (its base address without "/api"); none for no photo,
    // a local file, or an address the origin rule does not let us follow.
    static std::optional<QString> photoUrl(const QVariantMap &eleve, const QString &origin);
    static std::optional<QString> photoUrl(const QVariantMap &eleve);
    static QString backendOrigin();

    // The empty view's subtitle.
    static QString emptySubtitle(const QString &searchQuery, bool anyFilter, bool anyLoaded);

    struct Choice
    {
        QString key;
        QString label;
        QVariant value;
    };
    static QList<Choice> cycleChoices();
    struct SortChoice
    {
        QString key;
        QString field;
        QString direction;
    };
    static const QList<SortChoice> &sortChoices();
    // Index of the pair in sortChoices(), -1 when none.
    static int sortIndex(const QString &field, const QString &direction);

    struct Option
    {
        qint64 id = 0;
        QString name;
    };
    // The classes of the chosen cycle, one per integer id, in list order;
    // none without a cycle.
    static QList<Option> classCandidates(const QVariantList &classes, const std::optional<QString> &cycle);
    // Every group, one per integer id.
    static QList<Option> groupOptions(const QVariantList &groupes);
    static bool containsId(const QList<Option> &options, std::optional<qint64> id);
    static std::optional<qint64> readId(const QVariant &value);

    // The school's colour (`ThemeService::schoolColor`).
    static QColor themeColor();
};

} // namespace app
