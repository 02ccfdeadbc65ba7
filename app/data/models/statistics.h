#pragma once

#include "app/data/models/enrollment_by_year.h"
#include "app/data/models/payments_by_class.h"
#include "app/data/models/statistics_summary.h"
#include "app/data/models/students_by_class.h"
#include "app/data/models/students_by_gender.h"
#include "app/utils/precise_date_time.h"

#include <QJsonObject>
#include <QList>
#include <QVariantMap>

#include <optional>

namespace app {

// The figure set of the home dashboard, from the back end or the cache.
struct Statistics
{
    StatisticsSummary summary;
    QList<StudentsByClass> studentsByClass;
    QList<StudentsByGender> studentsByGender;
    QList<PaymentsByClass> paymentsByClass;
    QList<EnrollmentByYear> enrollmentsByYear;
    bool fromCache = false;
    std::optional<PreciseDateTime> cachedAt;

    // Throws json::FormatError when "summary" is neither an object nor null
    // or a list key holds something other than an array or null.
    static Statistics fromMap(const QVariantMap &map);
    static Statistics fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    static Statistics empty();
    // The same figures marked as read from the cache.
    Statistics copyWith(const std::optional<StatisticsSummary> &summary = std::nullopt,
                        const std::optional<PreciseDateTime> &cachedAt = std::nullopt) const;
};

} // namespace app
