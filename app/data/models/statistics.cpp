/*
 * Converts the dashboard figures between JSON and their fields, delegating the summary and each
 * list item to their own types. Wrong containers are refused with FormatError, while missing or
 * null ones leave the defaults. copyWith() marks a copy as coming from the cache.
 */
#include "app/data/models/statistics.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

namespace {

// A missing or null key gives an empty list and any other non-list throws. Items that are not
// objects are skipped, so [{...}, 3, {...}] gives two entries.
template<typename T>
QList<T> readList(const QVariantMap &map, const char *key)
{
    const QVariant v = at(map, QString::fromUtf8(key));
    QList<T> out;
    if (isNone(v))
        return out;
    const auto l = list(v);
    if (!l)
        throw FormatError(QStringLiteral("\"%1\" doit être une liste").arg(QString::fromUtf8(key)));
    for (const QVariant &item : *l)
        if (const auto m = object(item))
            out << T::fromMap(*m);
    return out;
}

template<typename T>
QVariantList writeList(const QList<T> &items)
{
    QVariantList out;
    for (const T &item : items)
        out << item.toMap();
    return out;
}

} // namespace

Statistics Statistics::fromMap(const QVariantMap &map)
{
    Statistics s;
    const QVariant summary = at(map, QStringLiteral("summary"));
    // A null or missing summary keeps the default-constructed one instead of failing.
    if (!isNone(summary)) {
        const auto m = object(summary);
        if (!m)
            throw FormatError(QStringLiteral("\"summary\" doit être un objet"));
        s.summary = StatisticsSummary::fromMap(*m);
    }
    s.studentsByClass = readList<StudentsByClass>(map, "students_by_class");
    s.studentsByGender = readList<StudentsByGender>(map, "students_by_gender");
    s.paymentsByClass = readList<PaymentsByClass>(map, "payments_by_class");
    s.enrollmentsByYear = readList<EnrollmentByYear>(map, "enrollments_by_year");
    const QVariant fromCache = at(map, QStringLiteral("from_cache"));
    // Only a real boolean true counts; 1 or "true" leaves the flag false.
    s.fromCache = kindOf(fromCache) == Kind::Bool && fromCache.toBool();
    s.cachedAt = date(at(map, QStringLiteral("cached_at")));
    return s;
}

Statistics Statistics::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap Statistics::toMap() const
{
    QVariantMap m{{QStringLiteral("summary"), summary.toMap()},
                  {QStringLiteral("students_by_class"), writeList(studentsByClass)},
                  {QStringLiteral("students_by_gender"), writeList(studentsByGender)},
                  {QStringLiteral("payments_by_class"), writeList(paymentsByClass)},
                  {QStringLiteral("enrollments_by_year"), writeList(enrollmentsByYear)},
                  {QStringLiteral("from_cache"), fromCache}};
    // The key is left out when there is no cache time, not written as null.
    if (cachedAt)
        m.insert(QStringLiteral("cached_at"), cachedAt->toIso());
    return m;
}

QJsonObject Statistics::toJson() const
{
    return toJsonObject(toMap());
}

Statistics Statistics::empty()
{
    return Statistics{};
}

// An argument left as none keeps the current value, so this method cannot clear cachedAt. The
// lists are carried over unchanged, and fromCache becomes true even when no argument is given.
Statistics Statistics::copyWith(const std::optional<StatisticsSummary> &summary_,
                                const std::optional<PreciseDateTime> &cachedAt_) const
{
    Statistics s = *this;
    if (summary_)
        s.summary = *summary_;
    s.cachedAt = keepOr(cachedAt_, cachedAt);
    s.fromCache = true;
    return s;
}

} // namespace app
