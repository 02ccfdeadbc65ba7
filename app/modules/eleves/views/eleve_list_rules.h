#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace app {

struct Eleve;

// The plain rules of the students list screen: the page window of the
// footer, the range and row numbers, the page-size choice, the gender mark,
// the header's figures and the sort options. Nothing here draws.
class EleveListRules
{
public:
    // An entry of the page window that is an ellipsis, not a page.
    static constexpr int kEllipsis = 0;

    // The page buttons around `current` of `last` with `buttons` numbered
    // buttons (3 or 5): page 1 and an ellipsis before the window when it
    // starts later (no ellipsis when it starts at 2), an ellipsis and the
    // last page after it in the same way.
    static QList<int> pageWindow(int current, int last, int buttons);
    // Three buttons on a narrow list, five on a wide one.
    static int pageButtons(bool wide) { return wide ? 5 : 3; }

    struct Range
    {
        int from = 0;
        int to = 0;
    };
    // First and last row of the page: 0 and 0 for an empty list.
    static Range pageRange(int page, int perPage, int total);
    // The number of a row of the page, index from 0.
    static int rowNumber(int page, int perPage, int index);

    static const QList<int> &perPageChoices();
    // The choice shown: the size when offered, else 50.
    static int perPageShown(int perPage);

    enum class GenderMark { None, Male, Female, Other };
    static GenderMark genderMark(const std::optional<QString> &genre);

    struct Figures
    {
        int total = 0;
        int inscrits = 0;
        int nonInscrits = 0;
        double inscritsRatio = 0;
        double nonInscritsRatio = 0;
    };
    // The total is the sum of both counts; a ratio is 0 below one student.
    static Figures figures(int inscrits, int nonInscrits);
    // "62.5%": one decimal.
    static QString percentText(double ratio);

    struct SortOption
    {
        QString field;
        QString direction;
        QString labelKey;
    };
    static const QList<SortOption> &sortOptions();
    // The first option with this pair; -1 when none.
    static int sortIndex(const QString &field, const QString &direction);

    // A student's key: id, else uuid, else matricule, else empty.
    static QString rowKey(const Eleve &eleve);
    // The class and group joined by " • ", whichever are present; empty
    // when neither.
    static QString classAndGroup(const Eleve &eleve);
    // The parent's phone, else the student's own, trimmed; empty when none.
    static QString contactPhone(const Eleve &eleve);
    // A trimmed text, or "-" when absent or blank.
    static QString orDash(const std::optional<QString> &text);
    static bool isEnrolled(const Eleve &eleve);
    // The first character of the display name in upper case.
    static QString initial(const Eleve &eleve);
};

} // namespace app
