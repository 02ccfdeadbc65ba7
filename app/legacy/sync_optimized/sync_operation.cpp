/*
 * Converts queued operations to JSON text and back, and sets how often each priority may be
 * retried. Enums are stored by name and not by number, and reading searches the same name
 * functions that writing uses, so the two directions agree. toJson and fromMap must be changed
 * together, since a key missing on one side is lost or rejected on the other. Reading throws on a
 * bad required field, so a caller gets either a complete operation or an exception.
 */
#include "app/legacy/sync_optimized/sync_operation.h"

#include "app/services/http/ordered_json_object.h"
#include "app/utils/precise_date_time.h"

#include <stdexcept>

namespace app {

namespace {

// Finds the enum value whose name equals the text by trying each in turn; N is deduced from the
// array. The match is exact, including case, and an unknown name throws with what telling which
// field was wrong.
template<class E, int N>
E byName(const QString &name, const E (&values)[N], QString (*nameOf)(E), const char *what)
{
    for (E v : values) {
        if (nameOf(v) == name)
            return v;
    }
    throw std::runtime_error(std::string("unknown ") + what + ": " + name.toStdString());
}

// fromMap can read back only values listed here: a new enumerator needs an entry in its array as
// well as a case in its name function.
constexpr SyncOperationType kTypes[] = {SyncOperationType::fetch,       SyncOperationType::create,
                                        SyncOperationType::update,      SyncOperationType::remove,
                                        SyncOperationType::incremental, SyncOperationType::batch,
                                        SyncOperationType::conflictResolution};
constexpr SyncPriority kPriorities[] = {SyncPriority::immediate, SyncPriority::high, SyncPriority::normal,
                                        SyncPriority::low, SyncPriority::background};
constexpr ConflictResolutionStrategy kStrategies[] = {
    ConflictResolutionStrategy::clientWins, ConflictResolutionStrategy::serverWins,
    ConflictResolutionStrategy::mostRecent, ConflictResolutionStrategy::manual};

QString isoText(const QDateTime &dt)
{
    return PreciseDateTime(dt).toIso();
}

// Turns an unparsable date into an exception, so no operation is built with an invalid time.
QDateTime parseIso(const QString &text)
{
    const auto parsed = PreciseDateTime::parseIso(text);
    if (!parsed)
        throw std::runtime_error("invalid date: " + text.toStdString());
    return parsed->dateTime();
}

} // namespace

// Gives the highest retryCount an operation may reach and still stay queued; the service drops it
// once the count goes above. An immediate operation thus survives five failures and goes at the
// sixth.
int SyncOperation::maxRetries(SyncPriority priority)
{
    switch (priority) {
    case SyncPriority::immediate: return 5;
    case SyncPriority::high: return 3;
    case SyncPriority::normal: return 2;
    case SyncPriority::low: return 1;
    case SyncPriority::background: return 1;
    }
    // Reached only for a value outside the enumerators above, such as one made by a cast.
    return 1;
}

QString SyncOperation::typeName(SyncOperationType type)
{
    switch (type) {
    case SyncOperationType::fetch: return QStringLiteral("fetch");
    case SyncOperationType::create: return QStringLiteral("create");
    case SyncOperationType::update: return QStringLiteral("update");
    // The stored text is "delete", because delete is a C++ keyword and cannot name the enumerator.
    // Stored operations depend on this spelling.
    case SyncOperationType::remove: return QStringLiteral("delete");
    case SyncOperationType::incremental: return QStringLiteral("incremental");
    case SyncOperationType::batch: return QStringLiteral("batch");
    case SyncOperationType::conflictResolution: return QStringLiteral("conflictResolution");
    }
    return {};
}

QString SyncOperation::priorityName(SyncPriority priority)
{
    switch (priority) {
    case SyncPriority::immediate: return QStringLiteral("immediate");
    case SyncPriority::high: return QStringLiteral("high");
    case SyncPriority::normal: return QStringLiteral("normal");
    case SyncPriority::low: return QStringLiteral("low");
    case SyncPriority::background: return QStringLiteral("background");
    }
    return {};
}

QString SyncOperation::strategyName(ConflictResolutionStrategy strategy)
{
    switch (strategy) {
    case ConflictResolutionStrategy::clientWins: return QStringLiteral("clientWins");
    case ConflictResolutionStrategy::serverWins: return QStringLiteral("serverWins");
    case ConflictResolutionStrategy::mostRecent: return QStringLiteral("mostRecent");
    case ConflictResolutionStrategy::manual: return QStringLiteral("manual");
    }
    return {};
}

QByteArray SyncOperation::toJson() const
{
    OrderedJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("type"), typeName(type));
    o.insert(QStringLiteral("priority"), priorityName(priority));
    o.insert(QStringLiteral("collection"), collection);
    // Missing data is written as an explicit null, which fromMap reads back as no data; an empty
    // object stays an object, so the two remain distinct.
    o.insert(QStringLiteral("data"), data ? QJsonValue(*data) : QJsonValue());
    o.insert(QStringLiteral("scheduledAt"), isoText(scheduledAt));
    o.insert(QStringLiteral("conflictStrategy"), strategyName(conflictStrategy));
    o.insert(QStringLiteral("metadata"), metadata);
    o.insert(QStringLiteral("retryCount"), retryCount);
    o.insert(QStringLiteral("lastAttempt"), lastAttempt ? QJsonValue(isoText(*lastAttempt)) : QJsonValue());
    o.insert(QStringLiteral("error"), error ? QJsonValue(*error) : QJsonValue());
    return o.toJson();
}

SyncOperation SyncOperation::fromMap(const QJsonObject &map)
{
    // Throws for a missing key as well as for a value of another type, naming the key in the
    // message.
    auto requiredText = [&](const char *key) {
        const QJsonValue v = map.value(QLatin1String(key));
        if (!v.isString())
            throw std::runtime_error(std::string("missing ") + key);
        return v.toString();
    };
    SyncOperation op;
    op.id = requiredText("id");
    op.collection = requiredText("collection");
    op.scheduledAt = parseIso(requiredText("scheduledAt"));
    // A missing or non-text type becomes an empty string, which matches no name, so byName throws.
    // The same holds for priority and conflictStrategy.
    op.type = byName(map.value(QStringLiteral("type")).toString(), kTypes, &SyncOperation::typeName, "type");
    op.priority =
        byName(map.value(QStringLiteral("priority")).toString(), kPriorities, &SyncOperation::priorityName, "priority");
    op.conflictStrategy = byName(map.value(QStringLiteral("conflictStrategy")).toString(), kStrategies,
                                 &SyncOperation::strategyName, "strategy");
    const QJsonValue data = map.value(QStringLiteral("data"));
    // Null and absent both leave op.data unset, while an array, text or number is refused.
    if (data.isObject())
        op.data = data.toObject();
    else if (!data.isNull() && !data.isUndefined())
        throw std::runtime_error("data is not an object");
    // More lenient than data: toObject gives an empty object when the value is absent or of
    // another type.
    op.metadata = map.value(QStringLiteral("metadata")).toObject();
    const QJsonValue retry = map.value(QStringLiteral("retryCount"));
    // QJsonValue reports whole numbers as double too, hence the test and the cast. Null or absent
    // keeps the member's initial value.
    if (retry.isDouble())
        op.retryCount = qint64(retry.toDouble());
    else if (!retry.isNull() && !retry.isUndefined())
        throw std::runtime_error("retryCount is not an integer");
    const QJsonValue last = map.value(QStringLiteral("lastAttempt"));
    // A text that is present must be a valid date, or the whole operation is rejected; a value
    // that is not text leaves the field unset.
    if (last.isString())
        op.lastAttempt = parseIso(last.toString());
    const QJsonValue error = map.value(QStringLiteral("error"));
    if (error.isString())
        op.error = error.toString();
    return op;
}

} // namespace app
