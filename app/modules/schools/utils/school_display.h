#pragma once

#include "app/data/models/school.h"
#include "app/utils/precise_date_time.h"

#include <QString>

#include <optional>

namespace app {

// How an establishment reads on the screens: its status class, the labels
// of its status and type, its monogram and the dates of the details sheet.
class SchoolDisplay
{
public:
    enum class Status { Pending, Refused, Active, Inactive };

    // "en_attente" and "refusee" compared as stored; a blank status or
    // "active" (trimmed) is active; anything else inactive.
    static Status statusOf(const School &school);
    // The translation key of the status label.
    static QString statusKey(Status status);
    // Activation is offered for every establishment that is not validated,
    // an unknown status included (else nothing would lead it back to
    // active).
    static bool isActivatable(const School &school) { return !school.isValidatedSchool(); }

    // The sheet's three values: "en_attente", "refusee", else "active".
    static QString sheetValue(const School &school);

    // Fixed French labels of the establishment types; none is pre-university.
    static QString typeLabel(const std::optional<SchoolType> &type);
    // 0, 1, 2 in the order of the types.
    static int typeIndex(const std::optional<SchoolType> &type);

    // Two initials (or the first two letters of one word), "?" for none.
    static QString monogram(const QString &name);

    // "5 mars 2024 à 09:07", on the date's own calendar fields (no time-zone
    // conversion); none gives `unknown`.
    static QString dateText(const std::optional<PreciseDateTime> &date, const QString &unknown);

    // The text of a translation key with its "{name}" parameters filled.
    static QString fill(const QString &text, const QString &name, const QString &value);
};

} // namespace app
