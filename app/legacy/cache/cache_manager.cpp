/*
 * Stores each list as compact JSON under "cache_" plus its key, with a metadata record under
 * "meta_" plus the same key, and decides from that record whether the list is still valid or can
 * be dropped. init() has to run first because it sets m_prefs: before that, metadata reads give
 * none and updateCache only logs an error. Writes pass through updateCache, which strips secrets,
 * compares checksums and then saves the list and its record. Two timers repeat the work in the
 * background, one refetching lists through the registered callbacks and the other removing old
 * pairs.
 */
#include "app/legacy/cache/cache_manager.h"

#include "app/legacy/cache/preferences_store.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QTimer>
#include <QtEndian>

#include <algorithm>

namespace app {

namespace {

const QString kCachePrefix = QStringLiteral("cache_");
const QString kMetaPrefix = QStringLiteral("meta_");

// Both the stored text and the checksum come from this encoding, so the checksum covers exactly
// what is saved. QJsonObject keeps its keys sorted, so insertion order within an item does not
// matter, but the order of items in the list does.
QByteArray encode(const CacheManager::Items &data)
{
    QJsonArray array;
    for (const QJsonObject &o : data)
        array.append(o);
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

} // namespace

CacheManager::CacheManager(QObject *parent)
    : CacheManager(Options{}, parent)
{
}

CacheManager::CacheManager(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

CacheManager::~CacheManager() = default;

void CacheManager::log(const QString &line) const
{
    qDebug().noquote() << "[CacheManager]" << line;
}

// Returns this even when a step throws, so a caller learns of failure from isInitialized(), not
// from the result. The preferences are set before the clean-up, which returns at once without
// them.
QCoro::Task<CacheManager *> CacheManager::init()
{
    try {
        m_prefs = m_options.preferences ? m_options.preferences : PreferencesStore::shared();
        cleanupExpiredEntries();
        setupAutomaticTimers();
        m_isInitialized = true;
    } catch (const std::exception &e) {
        log(QStringLiteral("Erreur d'initialisation: ") + QString::fromUtf8(e.what()));
    }
    co_return this;
}

void CacheManager::onClose()
{
    if (m_refreshTimer)
        m_refreshTimer->stop();
    if (m_cleanupTimer)
        m_cleanupTimer->stop();
}

bool CacheManager::timersActive() const
{
    return m_refreshTimer && m_refreshTimer->isActive() && m_cleanupTimer && m_cleanupTimer->isActive();
}

void CacheManager::setupAutomaticTimers()
{
    // The timers are created once and owned by this object. A second init(), or one after
    // onClose(), reuses them and restarts their intervals, so each timeout stays connected a
    // single time.
    if (!m_refreshTimer) {
        m_refreshTimer = new QTimer(this);
        connect(m_refreshTimer, &QTimer::timeout, this, [this]() { performSmartPreload(); });
        m_cleanupTimer = new QTimer(this);
        connect(m_cleanupTimer, &QTimer::timeout, this, [this]() { cleanupExpiredEntries(); });
    }
    m_refreshTimer->start(m_options.refreshInterval);
    m_cleanupTimer->start(m_options.cleanupInterval);
}

// Works on its own copy, leaving the caller's item unchanged, and calls itself for nested objects
// and for objects that sit directly in an array. A user inside a class's "users" array therefore
// loses its "password" as well.
QJsonObject CacheManager::withoutSecrets(QJsonObject item)
{
    static const QStringList secrets{QStringLiteral("password"), QStringLiteral("token_update_password"),
                                     QStringLiteral("remember_token")};
    for (const QString &key : secrets)
        item.remove(key);
    for (auto it = item.begin(); it != item.end(); ++it) {
        if (it.value().isObject()) {
            it.value() = withoutSecrets(it.value().toObject());
        } else if (it.value().isArray()) {
            QJsonArray array = it.value().toArray();
            for (auto element = array.begin(); element != array.end(); ++element) {
                if (element->isObject())
                    *element = withoutSecrets(element->toObject());
            }
            // The array was edited as a copy, so without this assignment the item would keep the
            // unstripped elements.
            it.value() = array;
        }
    }
    return item;
}

// Reads the first 8 bytes of the SHA-1 digest as one big-endian number and prints it in decimal:
// bytes 00 00 00 00 00 00 01 00 give "256". As text all 64 bits survive in the metadata, whereas a
// JSON double is exact only up to 53 bits.
QString CacheManager::checksumOf(const Items &data)
{
    const QByteArray digest = QCryptographicHash::hash(encode(data), QCryptographicHash::Sha1);
    return QString::number(qFromBigEndian<quint64>(digest.constData()));
}

// Gives none alike for unset preferences, an absent record, broken JSON and a record that fromMap
// refuses. Callers treat all of these as a list without metadata.
std::optional<CacheMetadata> CacheManager::metadata(const QString &key) const
{
    if (!m_prefs)
        return std::nullopt;
    const auto text = m_prefs->getString(kMetaPrefix + key);
    if (!text)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return CacheMetadata::fromMap(doc.object());
}

// Keeps two cases apart: none means nothing is stored under the key, while an exception means the
// preferences are unset or the text is unusable. A single element that is not an object rejects
// the whole list, so no partial list is returned.
std::optional<CacheManager::Items> CacheManager::storedItems(const QString &key) const
{
    if (!m_prefs)
        throw std::runtime_error("preferences not ready");
    const auto text = m_prefs->getString(kCachePrefix + key);
    if (!text)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        throw std::runtime_error("unreadable cached list");
    Items items;
    for (const QJsonValue &v : doc.array()) {
        if (!v.isObject())
            throw std::runtime_error("cached item is not an object");
        items.append(v.toObject());
    }
    return items;
}

bool CacheManager::isCacheValid(const QString &key, CacheDataType type) const
{
    const auto meta = metadata(key);
    if (!meta)
        return false;
    const QDateTime now = m_options.clock.currentDateTime();
    // The deadline counts from the last write, not the last read, and is itself excluded. A users
    // list written at 10:00:00 is valid at 10:59:59 and expired at 11:00:00.
    return now < meta->lastUpdated.addSecs(cachetypes::timeToLiveSeconds(type));
}

// Moves only the count and the access date. lastUpdated stays, so reading a list often does not
// prolong its validity, though it does postpone its removal by cleanupExpiredEntries. m_prefs can
// be used below without a check because metadata() gives none when it is unset.
void CacheManager::updateAccessMetadata(const QString &key)
{
    const auto meta = metadata(key);
    if (!meta)
        return;
    const CacheMetadata next = meta->copyWith(meta->accessCount + 1, m_options.clock.currentDateTime());
    m_prefs->setString(kMetaPrefix + key, QString::fromUtf8(QJsonDocument(next.toMap()).toJson(QJsonDocument::Compact)));
}

void CacheManager::saveMetadata(const QString &key, PreloadStrategy strategy, const QString &checksum)
{
    const auto previous = metadata(key);
    CacheMetadata meta;
    meta.lastUpdated = m_options.clock.currentDateTime();
    meta.lastAccessed = meta.lastUpdated;
    // The count continues across rewrites: a record at 4 becomes 5, and a first write starts at 1.
    meta.accessCount = previous ? previous->accessCount + 1 : 1;
    meta.isPriority = false;
    meta.checksum = checksum;
    meta.preloadStrategy = strategy;
    m_prefs->setString(kMetaPrefix + key, QString::fromUtf8(QJsonDocument(meta.toMap()).toJson(QJsonDocument::Compact)));
}

// Catches storage errors and logs them, so awaiting this call does not tell whether the list was
// saved; getOrFetch still returns the fetched list in that case.
QCoro::Task<void> CacheManager::updateCache(Items data, QString key, PreloadStrategy strategy)
{
    try {
        if (!m_prefs)
            throw std::runtime_error("preferences not ready");
        // Passwords and reset or remember tokens never reach the disk.
        for (QJsonObject &item : data)
            item = withoutSecrets(item);
        const qint64 started = m_options.clock.elapsedMs();
        // Computed after the secrets are removed, so it is comparable with the checksum of what is
        // on disk.
        const QString checksum = checksumOf(data);
        const auto meta = metadata(key);
        if (meta && meta->checksum == checksum) {
            updateAccessMetadata(key);
            co_return;
        }
        // The list goes first. If the program stops before the metadata is saved, the old checksum
        // no longer matches the new data, and the next update with that data writes both again.
        m_prefs->setString(kCachePrefix + key, QString::fromUtf8(encode(data)));
        saveMetadata(key, strategy, checksum);
        log(QStringLiteral("Cache écrit %1: %2 éléments (%3ms)")
                .arg(key)
                .arg(data.size())
                .arg(m_options.clock.elapsedMs() - started));
    } catch (const std::exception &e) {
        log(QStringLiteral("Erreur de mise à jour du cache %1: %2").arg(key, QString::fromUtf8(e.what())));
    }
}

QCoro::Task<void> CacheManager::clearCache(CacheDataType type)
{
    try {
        if (!m_prefs)
            throw std::runtime_error("preferences not ready");
        for (const QString &key : m_prefs->keys()) {
            if (!key.startsWith(kCachePrefix) && !key.startsWith(kMetaPrefix))
                continue;
            QString rest = key;
            rest.remove(kCachePrefix);
            rest.remove(kMetaPrefix);
            // A key that names no type gives none, which equals no type, so it is kept. For users,
            // "cache_users_5" and "meta_users_5" both reduce to "users_5" and are removed as a
            // pair.
            if (cachetypes::fromKey(rest) == type)
                m_prefs->remove(key);
        }
    } catch (const std::exception &e) {
        log(QStringLiteral("Erreur de suppression du cache: ") + QString::fromUtf8(e.what()));
    }
    co_return;
}

// Entry and metadata counts come from the preferences and so include lists saved by earlier runs,
// while hits and misses start at zero with this object.
QVariantMap CacheManager::getCacheInfo() const
{
    int entries = 0;
    int metas = 0;
    if (m_prefs) {
        for (const QString &key : m_prefs->keys()) {
            if (key.startsWith(kCachePrefix))
                ++entries;
            else if (key.startsWith(kMetaPrefix))
                ++metas;
        }
    }
    return QVariantMap{{QStringLiteral("isInitialized"), m_isInitialized},
                       {QStringLiteral("totalHits"), m_totalHits},
                       {QStringLiteral("totalMisses"), m_totalMisses},
                       {QStringLiteral("entriesCount"), entries},
                       {QStringLiteral("compressedEntriesCount"), 0},
                       {QStringLiteral("metadataCount"), metas},
                       {QStringLiteral("compressionRatio"), 1.0},
                       {QStringLiteral("compressionSavings"), 0},
                       {QStringLiteral("avgCompressionTime"), 0.0},
                       {QStringLiteral("failedCompressions"), 0},
                       {QStringLiteral("batchOperationsPending"), 0}};
}

void CacheManager::registerPreloadCallback(CacheDataType type, Callback callback)
{
    registerPreloadCallback(type, cachetypes::name(type), std::move(callback));
}

void CacheManager::registerPreloadCallback(CacheDataType type, const QString &key, Callback callback)
{
    log(QStringLiteral("Callback de préchargement: %1 (%2)").arg(key, cachetypes::name(type)));
    for (PreloadEntry &entry : m_callbacks) {
        // Registering a known key again replaces its type and callback in place, so the entry
        // keeps its position among the others and the key is not fetched twice in one pass.
        if (entry.key == key) {
            entry.type = type;
            entry.callback = std::move(callback);
            return;
        }
    }
    m_callbacks.push_back({type, key, std::move(callback)});
}

bool CacheManager::hasCallback(CacheDataType type) const
{
    return std::any_of(m_callbacks.begin(), m_callbacks.end(), [&](const PreloadEntry &e) { return e.type == type; });
}

bool CacheManager::hasCallback(const QString &key) const
{
    return std::any_of(m_callbacks.begin(), m_callbacks.end(), [&](const PreloadEntry &e) { return e.key == key; });
}

// Scans the whole registration list once per type, which keeps registration order within a type.
// Registering statistics, users, schools gives schools, users, statistics.
std::vector<CacheManager::PreloadEntry> CacheManager::orderedCallbacks() const
{
    std::vector<PreloadEntry> ordered;
    for (CacheDataType type : cachetypes::all()) {
        for (const PreloadEntry &entry : m_callbacks) {
            if (entry.type == type)
                ordered.push_back(entry);
        }
    }
    return ordered;
}

QCoro::Task<void> CacheManager::preloadPriorityData()
{
    if (!m_isInitialized)
        co_return;
    // Copies: a callback may register or replace callbacks while it runs.
    const std::vector<PreloadEntry> entries = orderedCallbacks();
    for (const PreloadEntry &entry : entries) {
        // Keeps schools and users; the timer's preload covers the other types.
        if (cachetypes::priority(entry.type) > 2)
            continue;
        // The try sits inside the loop so that one failing callback is logged and the next still
        // runs. The callbacks run one after another, each list being stored before the next fetch
        // begins.
        try {
            Items items = co_await entry.callback();
            co_await updateCache(items, entry.key, PreloadStrategy::immediate);
        } catch (const std::exception &e) {
            log(QStringLiteral("Préchargement prioritaire %1: %2").arg(entry.key, QString::fromUtf8(e.what())));
        }
    }
}

QCoro::Task<void> CacheManager::performSmartPreload()
{
    if (m_callbacks.empty()) {
        m_isPreloading = false;
        co_return;
    }
    const QDateTime now = m_options.clock.currentDateTime();
    // The refresh timer ticks every 5 minutes by default, but a pass is skipped until a full hour
    // has gone by since the last one ended. After a pass ending at 10:02, ticks before 11:02 do
    // nothing.
    if (m_lastSmartPreload && m_lastSmartPreload->addSecs(3600) > now) {
        m_isPreloading = false;
        co_return;
    }
    m_isPreloading = true;
    // Each list comes from its own key's callback: the school years under
    // "annees" never receive the schools' list, nor the reverse.
    const std::vector<PreloadEntry> entries = orderedCallbacks();
    for (const PreloadEntry &entry : entries) {
        try {
            Items items = co_await entry.callback();
            co_await updateCache(items, entry.key, PreloadStrategy::idle);
            log(QStringLiteral("Préchargement %1: %2 éléments").arg(entry.key).arg(items.size()));
        } catch (const std::exception &e) {
            log(QStringLiteral("Préchargement %1 échoué: %2").arg(entry.key, QString::fromUtf8(e.what())));
        }
    }
    // Set after the loop whether or not callbacks failed, so a list that could not be fetched also
    // waits out the hour.
    m_lastSmartPreload = m_options.clock.currentDateTime();
    m_isPreloading = false;
}

void CacheManager::cleanupExpiredEntries()
{
    try {
        if (!m_prefs)
            return;
        const QDateTime now = m_options.clock.currentDateTime();
        QStringList marked;
        for (const QString &key : m_prefs->keys()) {
            if (!key.startsWith(kMetaPrefix))
                continue;
            const QString cacheKey = key.mid(kMetaPrefix.size());
            const auto meta = metadata(cacheKey);
            const auto type = cachetypes::fromKey(cacheKey);
            if (!meta || !type)
                continue;
            // All three conditions must hold: past its lifetime, unread for over 7 days and not
            // marked priority. A users list written 10 days ago but read 3 days ago stays, still
            // available to getCachedOnly or as getOrFetch's fallback.
            if (meta->lastUpdated.addSecs(cachetypes::timeToLiveSeconds(*type)) < now
                && meta->lastAccessed.addDays(7) < now && !meta->isPriority)
                marked.append(cacheKey);
        }
        for (const QString &cacheKey : marked) {
            // The list is removed before its metadata because the scan above finds candidates by
            // metadata key; if the second removal does not happen, the next clean-up can still
            // find the pair.
            m_prefs->remove(kCachePrefix + cacheKey);
            m_prefs->remove(kMetaPrefix + cacheKey);
        }
        if (!marked.isEmpty())
            log(QStringLiteral("%1 entrées expirées supprimées").arg(marked.size()));
    } catch (const std::exception &e) {
        log(QStringLiteral("Erreur de nettoyage: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace app
