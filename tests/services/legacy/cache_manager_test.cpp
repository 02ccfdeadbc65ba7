// The cache manager: lifetimes per data type, cache-or-fetch, the skipped
// rewrite of unchanged content, the clean-up, secrets kept off the disk and
// one preload callback per cache key.
#include "tests/services/legacy/legacy_fixture.h"

#include "tests/support/test_registry.h"

#include "app/core/service_registry.h"
#include "app/data/models/extended_user.h"
#include "app/legacy/providers/annee_provider.h"
#include "app/legacy/providers/extended_user_provider.h"
#include "app/legacy/providers/school_provider.h"
#include "app/legacy/performance/performance_monitor.h"
#include "app/startup/service_initializer.h"
#include "app/legacy/sync_optimized/optimized_sync_service.h"

#include <QCoroTask>
#include <QTest>

#include <stdexcept>

using namespace app;
using legacytest::LegacyFixture;

namespace {

// Raw stored text whose name matches nothing the tests pass to updateCache. If it is still there
// after an update, the cache did not write the list.
const char *const kMarkerList = "[{\"nom\":\"marker\"}]";
// Written long ago, never read since, but protected.
const char *const kPriorityMeta = "{\"lastUpdated\":0,\"lastAccessed\":0,\"isPriority\":true}";

// The lists in these tests hold objects with this one key, and namesOf reads it back, so most
// checks compare plain lists of names in order.
QJsonObject namedObject(const QString &name)
{
    return QJsonObject{{QStringLiteral("nom"), name}};
}

// Keeps the order of the names. An empty list gives empty Items, which the empty-list row of
// getOrFetch_data needs: something is stored, but it holds nothing.
CacheManager::Items itemsNamed(const QStringList &names)
{
    CacheManager::Items items;
    for (const QString &n : names)
        items.append(namedObject(n));
    return items;
}

// An object without "nom" yields an empty string instead of being dropped, so a damaged item shows
// up in the comparison and does not merely shorten the list.
QStringList namesOf(const QList<QJsonObject> &items)
{
    QStringList names;
    for (const QJsonObject &o : items)
        names << o.value(QStringLiteral("nom")).toString();
    return names;
}

// The same for the array that storedList reads back from the preferences. A missing key or
// unreadable text arrives here as an empty array and so gives an empty list of names.
QStringList namesOf(const QJsonArray &items)
{
    QStringList names;
    for (const QJsonValue &v : items)
        names << v.toObject().value(QStringLiteral("nom")).toString();
    return names;
}

// The converter from stored JSON to the item type that getOrFetch and getCachedOnly ask for. The
// item type in these tests is QJsonObject itself, so nothing is converted.
std::function<QJsonObject(const QJsonObject &)> asIs()
{
    return [](const QJsonObject &o) { return o; };
}

} // namespace

// Lets the enum travel as a QVariant through the test table, from addColumn to QFETCH. The macro
// belongs at global scope, hence its place after the unnamed namespace and before the class.
Q_DECLARE_METATYPE(app::CacheDataType)

class CacheManagerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<LegacyFixture> m_fx;
    // The cache's clock calls back into m_fx->time through a captured pointer, so the cache must
    // be gone before the fixture. Declaring it after m_fx gives that order on destruction, and
    // cleanup() follows it too.
    std::unique_ptr<CacheManager> m_cache;

private Q_SLOTS:
    // QTest runs this before each test function and before each data row. The hit and miss
    // counters therefore start at zero, the clock at 2024-03-04 08:00 and the preferences in a
    // file of their own, which is why the tests can compare absolute counts.
    void init()
    {
        m_fx = std::make_unique<LegacyFixture>();
        m_cache = m_fx->makeCache();
        QCoro::waitFor(m_cache->init());
        QVERIFY(m_cache->isInitialized());
    }

    // Runs after each row as well, even when a check has failed and the test function returned
    // early.
    void cleanup()
    {
        // Services left in the registry by the start-up test hold the fixture's clock and
        // preferences, so they are dropped while the fixture still exists.
        ServiceRegistry::instance().clear();
        m_cache.reset();
        m_fx.reset();
    }

    // Each data type has a pair of rows around its limit, which itself is already outside the
    // lifetime: a schools list is valid at 7199 s and invalid at 7200 s.
    void lifetimes_data()
    {
        QTest::addColumn<CacheDataType>("type");
        QTest::addColumn<qint64>("ageSecs");
        QTest::addColumn<bool>("valid");
        QTest::newRow("schools, just under 2 h") << CacheDataType::schools << qint64(7199) << true;
        QTest::newRow("schools, 2 h") << CacheDataType::schools << qint64(7200) << false;
        QTest::newRow("users, just under 1 h") << CacheDataType::users << qint64(3599) << true;
        QTest::newRow("users, 1 h") << CacheDataType::users << qint64(3600) << false;
        QTest::newRow("classes, just under 6 h") << CacheDataType::classes << qint64(21599) << true;
        QTest::newRow("classes, 6 h") << CacheDataType::classes << qint64(21600) << false;
        QTest::newRow("statistics, just under 12 h") << CacheDataType::statistics << qint64(43199) << true;
        QTest::newRow("statistics, 12 h") << CacheDataType::statistics << qint64(43200) << false;
    }
    // A list is served from the cache while its data type's lifetime runs,
    // and fetched again afterwards.
    void lifetimes()
    {
        QFETCH(CacheDataType, type);
        QFETCH(qint64, ageSecs);
        QFETCH(bool, valid);
        // The type's name doubles as the cache key, so one function body serves all four types.
        const QString key = cachetypes::name(type);
        QCoro::waitFor(m_cache->updateCache(itemsNamed({QStringLiteral("stored")}), key));
        // Time moves only through the fixture's clock; nothing sleeps, so a 12 h lifetime costs no
        // waiting.
        m_fx->time.advanceSecs(ageSecs);
        // This has to come before getOrFetch: a miss stores the fetched list at the current time,
        // and the key would then be valid in the expired rows too.
        QCOMPARE(m_cache->isCacheValid(key, type), valid);

        int fetches = 0;
        // A coroutine lambda reads its captures from the lambda object, not from the coroutine's
        // own frame. Keeping the function in a local, and waiting for the result below, keeps
        // fetches reachable until the fetch has ended.
        std::function<QCoro::Task<QList<QJsonObject>>()> fetch = [&]() -> QCoro::Task<QList<QJsonObject>> {
            ++fetches;
            co_return itemsNamed({QStringLiteral("fresh")});
        };
        const auto got = QCoro::waitFor(m_cache->getOrFetch<QJsonObject>(key, type, fetch, asIs()));
        QCOMPARE(namesOf(got), QStringList{valid ? QStringLiteral("stored") : QStringLiteral("fresh")});
        QCOMPARE(fetches, valid ? 0 : 1);
        // Exactly one hit or one miss in total, so neither the updateCache nor the isCacheValid
        // call above is counted.
        QCOMPARE(m_cache->totalHits(), valid ? 1 : 0);
        QCOMPARE(m_cache->totalMisses(), valid ? 0 : 1);
        // After a miss the fetched list has also replaced the expired one in the store, not just
        // been returned.
        QCOMPARE(namesOf(m_fx->storedList(key)), QStringList{valid ? QStringLiteral("stored") : QStringLiteral("fresh")});
    }

    // The column "stored" is separate from the names because an empty list that was stored and a
    // key that was not written are different cases.
    void getOrFetch_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QStringList>("storedNames");
        QTest::addColumn<qint64>("ageSecs");
        QTest::addColumn<bool>("forceRefresh");
        QTest::addColumn<bool>("fetchFails");
        QTest::addColumn<QStringList>("expected");
        const QStringList a{QStringLiteral("a")};
        const QStringList fresh{QStringLiteral("fresh")};
        // At age 0 the list is inside its lifetime, yet it holds nothing, so the cache fetches
        // instead of answering with an empty list.
        QTest::newRow("valid but empty list is a miss") << true << QStringList() << qint64(0) << false << false << fresh;
        QTest::newRow("forced refresh skips a valid list") << true << a << qint64(0) << true << false << fresh;
        // 7200 s is the first second at which a schools list is invalid, so the fetch is tried.
        // When it throws, the old list is returned instead of an error.
        QTest::newRow("failed fetch gives the expired list") << true << a << qint64(7200) << false << true << a;
        // With nothing to fall back on, the caller gets an empty list, and the exception still
        // does not reach it.
        QTest::newRow("failed fetch, nothing stored") << false << QStringList() << qint64(0) << false << true
                                                      << QStringList();
    }
    void getOrFetch()
    {
        QFETCH(bool, stored);
        QFETCH(QStringList, storedNames);
        QFETCH(qint64, ageSecs);
        QFETCH(bool, forceRefresh);
        QFETCH(bool, fetchFails);
        QFETCH(QStringList, expected);
        const QString key = QStringLiteral("schools");
        if (stored)
            QCoro::waitFor(m_cache->updateCache(itemsNamed(storedNames), key));
        m_fx->time.advanceSecs(ageSecs);
        int fetches = 0;
        std::function<QCoro::Task<QList<QJsonObject>>()> fetch = [&]() -> QCoro::Task<QList<QJsonObject>> {
            ++fetches;
            // The exception is kept in the task and thrown again where getOrFetch awaits it. Were
            // it passed on from there, the waitFor below would throw and the test would fail.
            if (fetchFails)
                throw std::runtime_error("remote gone");
            co_return itemsNamed({QStringLiteral("fresh")});
        };
        const auto got = QCoro::waitFor(
            m_cache->getOrFetch<QJsonObject>(key, CacheDataType::schools, fetch, asIs(), forceRefresh));
        QCOMPARE(namesOf(got), expected);
        // The rows differ in why the cached list is not used, but each leads to a single fetch: a
        // failed one is not tried again.
        QCOMPARE(fetches, 1);
        // A forced refresh counts as a miss too, although a valid list was there.
        QCOMPARE(m_cache->totalMisses(), 1);
    }

    // Writing the same content again does not renew the list: a "users"
    // list rewritten unchanged every 30 minutes is invalid one hour after
    // its first write, until its content changes.
    void unchangedContentIsNotRewritten()
    {
        const QString key = QStringLiteral("users");
        const auto items = itemsNamed({QStringLiteral("Awa"), QStringLiteral("Issa")});
        QCoro::waitFor(m_cache->updateCache(items, key));
        // A copy taken before the clock moves. The loop compares later metadata with it to show
        // that the time of the first write is kept.
        const QDateTime firstWrite = m_cache->metadata(key)->lastUpdated;
        const QString checksum = m_cache->metadata(key)->checksum;
        QCOMPARE(checksum, CacheManager::checksumOf(items));

        // Two steps of 1800 s add up to 3600 s, exactly the lifetime of the users list.
        for (int i = 0; i < 2; ++i) {
            m_fx->time.advanceSecs(1800);
            // A raw edit of the stored text shows whether the list is written again.
            m_fx->prefs->setString(QStringLiteral("cache_users"), QString::fromLatin1(kMarkerList));
            // The items equal those of the first write while the stored text now differs, so the
            // marker can only survive if the decision rests on the remembered checksum and not on
            // the text in the store.
            QCoro::waitFor(m_cache->updateCache(items, key));
            QCOMPARE(namesOf(m_fx->storedList(key)), QStringList{QStringLiteral("marker")});
            const auto meta = m_cache->metadata(key);
            QCOMPARE(meta->lastUpdated, firstWrite);
            // The skipped write still counts as an access: lastAccessed moves to now, and
            // accessCount goes from 1 after the first write to 2 and then 3.
            QCOMPARE(meta->lastAccessed, m_fx->time.now);
            QCOMPARE(meta->accessCount, qint64(2 + i));
        }
        // 3600 s after the first write the list is invalid. Had either unchanged update renewed
        // it, it would be at most 1800 s old and still valid.
        QVERIFY(!m_cache->isCacheValid(key, CacheDataType::users));

        // One name fewer changes the checksum, so this update is written: the marker disappears
        // and the lifetime starts again from now.
        QCoro::waitFor(m_cache->updateCache(itemsNamed({QStringLiteral("Awa")}), key));
        QCOMPARE(m_cache->metadata(key)->lastUpdated, m_fx->time.now);
        QVERIFY(m_cache->isCacheValid(key, CacheDataType::users));
        QCOMPARE(namesOf(m_fx->storedList(key)), QStringList{QStringLiteral("Awa")});
    }

    // In readAfterDays, -1 means the list is not read before the clean-up. An empty metaOverride
    // leaves the metadata that updateCache wrote.
    void expiredListsCleanup_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("readAfterDays");
        QTest::addColumn<QString>("metaOverride");
        QTest::addColumn<bool>("removed");
        QTest::newRow("expired, unread for 8 days") << "users" << -1 << QString() << true;
        // Read on day 2 and cleaned on day 8, so the last access is 6 days old. The list expired
        // long ago, and only the recent read separates this row from the one above.
        QTest::newRow("expired, read 6 days ago") << "users" << 2 << QString() << false;
        QTest::newRow("statistics, 8 days old") << "statistics" << -1 << QString() << true;
        QTest::newRow("years have no data type") << "annees" << -1 << QString() << false;
        QTest::newRow("roles have no data type") << "roles_cache" << -1 << QString() << false;
        // Without readable metadata the age cannot be told, and the clean-up leaves the list where
        // it is.
        QTest::newRow("unreadable metadata") << "users" << -1 << "not json" << false;
        QTest::newRow("priority list")
            << "users" << -1 << QString::fromLatin1(kPriorityMeta) << false;
    }
    // Each row reaches the clean-up 8 days after the write, either in one step or split around a
    // read, such as 2 + 6. The rows thus differ in access, key and metadata, not in age.
    void expiredListsCleanup()
    {
        QFETCH(QString, key);
        QFETCH(int, readAfterDays);
        QFETCH(QString, metaOverride);
        QFETCH(bool, removed);
        QCoro::waitFor(m_cache->updateCache(itemsNamed({QStringLiteral("x")}), key));
        // Must follow updateCache, which writes its own metadata under this key and would
        // overwrite the replacement.
        if (!metaOverride.isEmpty())
            m_fx->prefs->setString(QStringLiteral("meta_") + key, metaOverride);
        if (readAfterDays >= 0) {
            m_fx->time.advanceSecs(qint64(readAfterDays) * 86400);
            // A users list is expired after one hour, yet this read still returns it 2 days later,
            // as getCachedOnly does not apply the lifetime. The read also renews the last access,
            // which is what saves the list below.
            QCOMPARE(QCoro::waitFor(m_cache->getCachedOnly<QJsonObject>(key, asIs())).size(), 1);
            m_fx->time.advanceSecs(qint64(8 - readAfterDays) * 86400);
        } else {
            m_fx->time.advanceSecs(8 * 86400);
        }
        m_cache->cleanupExpiredEntries();
        QCOMPARE(m_fx->prefs->contains(QStringLiteral("cache_") + key), !removed);
        // List and metadata go or stay together.
        QCOMPARE(m_fx->prefs->contains(QStringLiteral("meta_") + key), !removed);
    }

    // Passwords, password-reset tokens and remember tokens never reach the
    // preferences file, whoever writes the list.
    void secretsNeverReachTheDisk()
    {
        // Each value is distinctive, so a plain search through the file's bytes finds it wherever
        // it was written.
        const QJsonObject secrets{{QStringLiteral("password"), QStringLiteral("pw-hunter2")},
                                  {QStringLiteral("token_update_password"), QStringLiteral("reset-tok-91")},
                                  {QStringLiteral("remember_token"), QStringLiteral("remember-tok-77")}};
        QJsonObject user = secrets;
        user.insert(QStringLiteral("nom"), QStringLiteral("Awa"));
        // The same secrets one level down, in an object and in an object inside an array. Removing
        // only the top-level keys would leave these in the file.
        QJsonObject withNested{{QStringLiteral("nom"), QStringLiteral("Issa")},
                               {QStringLiteral("compte"), secrets},
                               {QStringLiteral("comptes"), QJsonArray{secrets}}};
        QCoro::waitFor(m_cache->updateCache({user, withNested}, QStringLiteral("users")));

        // A second way to the disk: a fetched list that getOrFetch stores by itself. The lambda
        // holds its own copy of the user.
        std::function<QCoro::Task<QList<QJsonObject>>()> fetch = [user]() -> QCoro::Task<QList<QJsonObject>> {
            co_return QList<QJsonObject>{user};
        };
        const auto fetched = QCoro::waitFor(
            m_cache->getOrFetch<QJsonObject>(QStringLiteral("classes"), CacheDataType::classes, fetch, asIs()));
        QCOMPARE(fetched.size(), 1);

        // The user provider's own writes: its cache and its pending store.
        PerformanceMonitor::Options mo;
        mo.preferences = m_fx->prefs;
        mo.clock = m_fx->time.clock();
        mo.cacheManager = [this]() { return m_cache.get(); };
        // The monitor, the sync service and the provider reach one another through these getters
        // as raw pointers. As locals they are destroyed in reverse order, so each goes before the
        // ones it refers to.
        PerformanceMonitor monitor(mo);
        QCoro::waitFor(monitor.init());
        OptimizedSyncService::Options sync;
        sync.preferences = m_fx->prefs;
        sync.cacheManager = [this]() { return m_cache.get(); };
        sync.performanceMonitor = [&monitor]() { return &monitor; };
        OptimizedSyncService syncService(sync);
        QCoro::waitFor(syncService.init());
        ExtendedUserProvider::Options po;
        po.preferences = m_fx->prefs;
        po.clock = m_fx->time.clock();
        po.cacheManager = [this]() { return m_cache.get(); };
        po.syncService = [&syncService]() { return &syncService; };
        po.performanceMonitor = [&monitor]() { return &monitor; };
        ExtendedUserProvider provider(po);
        QCoro::waitFor(provider.init());
        QJsonObject newUser = secrets;
        newUser.insert(QStringLiteral("nom"), QStringLiteral("Diallo"));
        newUser.insert(QStringLiteral("prenom"), QStringLiteral("Mariam"));
        newUser.insert(QStringLiteral("email"), QStringLiteral("mariam@ecole.gn"));
        const ExtendedUser added = ExtendedUser::fromJson(newUser);
        // Shows that the model really carries the password into addUser. Otherwise its absence
        // from the file could be due to fromJson having dropped it.
        QCOMPARE(added.password, std::optional<QString>(QStringLiteral("pw-hunter2")));
        QVERIFY(QCoro::waitFor(provider.addUser(added)));

        // Reads the bytes from the disk and not through the preferences object, so whatever was
        // written under any key is covered.
        const QByteArray onDisk = m_fx->fileContents();
        // The three names prove that each write reached the file; without them, the missing
        // secrets would prove nothing.
        QVERIFY(onDisk.contains("Awa"));
        QVERIFY(onDisk.contains("Issa"));
        QVERIFY(onDisk.contains("Mariam"));
        // The provider's pending store exists as well, so the search below also covers the queued
        // operation and not only the cached list.
        QVERIFY(m_fx->prefs->contains(QStringLiteral("user_pending_operations")));
        for (const QByteArray &secret : {QByteArray("pw-hunter2"), QByteArray("reset-tok-91"), QByteArray("remember-tok-77")})
            QVERIFY2(!onDisk.contains(secret), secret.constData());
        // For this field the key itself must be absent, not just its value.
        QVERIFY(!onDisk.contains("remember_token"));
    }

    void clearingUsersKeepsOtherKeys()
    {
        // Each list holds its own key as its name. "annees" and "roles_cache" name no data type of
        // their own, so they show that clearing one type does not sweep away such keys.
        for (const QString &key : {QStringLiteral("users"), QStringLiteral("annees"), QStringLiteral("roles_cache"),
                                  QStringLiteral("schools")})
            QCoro::waitFor(m_cache->updateCache(itemsNamed({key}), key));
        QCoro::waitFor(m_cache->clearCache(CacheDataType::users));
        QVERIFY(!m_fx->prefs->contains(QStringLiteral("cache_users")));
        QVERIFY(!m_fx->prefs->contains(QStringLiteral("meta_users")));
        for (const QString &key : {QStringLiteral("annees"), QStringLiteral("roles_cache"), QStringLiteral("schools")}) {
            QVERIFY2(m_fx->prefs->contains(QStringLiteral("cache_") + key), qPrintable(key));
            QVERIFY2(m_fx->prefs->contains(QStringLiteral("meta_") + key), qPrintable(key));
        }
    }

    // Schools and school years share the schools' data type but each keeps
    // its own callback and its own list, in the priority preload and in the
    // hourly refresh alike.
    void eachKeyKeepsItsOwnPreloadList()
    {
        // Numbers the names the callbacks return, so a stored name tells which run wrote it. The
        // callbacks refer to these locals while m_cache outlives them, so they may only be run
        // inside this function.
        int round = 1;
        int schoolCalls = 0;
        int yearCalls = 0;
        // Registered without a key, the callback is filed under the type's name, "schools".
        m_cache->registerPreloadCallback(CacheDataType::schools, [&]() -> QCoro::Task<CacheManager::Items> {
            ++schoolCalls;
            co_return itemsNamed({QStringLiteral("ecole-%1").arg(round)});
        });
        m_cache->registerPreloadCallback(CacheDataType::schools, QStringLiteral("annees"),
                                         [&]() -> QCoro::Task<CacheManager::Items> {
                                             ++yearCalls;
                                             co_return itemsNamed({QStringLiteral("annee-%1").arg(round)});
                                         });
        QVERIFY(m_cache->hasCallback(QStringLiteral("schools")));
        QVERIFY(m_cache->hasCallback(QStringLiteral("annees")));

        QCoro::waitFor(m_cache->preloadPriorityData());
        QCOMPARE(namesOf(m_fx->storedList(QStringLiteral("schools"))), QStringList{QStringLiteral("ecole-1")});
        QCOMPARE(namesOf(m_fx->storedList(QStringLiteral("annees"))), QStringList{QStringLiteral("annee-1")});
        QCOMPARE(m_cache->metadata(QStringLiteral("annees"))->preloadStrategy, PreloadStrategy::immediate);

        round = 2;
        // Runs at the same clock time as the priority preload and still refreshes both lists: the
        // hourly limit counts from the previous smart preload, not from the priority one.
        QCoro::waitFor(m_cache->performSmartPreload());
        QCOMPARE(namesOf(m_fx->storedList(QStringLiteral("schools"))), QStringList{QStringLiteral("ecole-2")});
        QCOMPARE(namesOf(m_fx->storedList(QStringLiteral("annees"))), QStringList{QStringLiteral("annee-2")});
        QCOMPARE(schoolCalls, 2);
        QCOMPARE(yearCalls, 2);

        // At most one refresh an hour.
        round = 3;
        // 3599 s after the last refresh nothing is called, so the count stays at 2; one second
        // later the full 3600 s have passed and it becomes 3.
        m_fx->time.advanceSecs(3599);
        QCoro::waitFor(m_cache->performSmartPreload());
        QCOMPARE(schoolCalls, 2);
        m_fx->time.advanceSecs(1);
        QCoro::waitFor(m_cache->performSmartPreload());
        QCOMPARE(schoolCalls, 3);
        QCOMPARE(namesOf(m_fx->storedList(QStringLiteral("annees"))), QStringList{QStringLiteral("annee-3")});

        // A second callback for the same key replaces the first one only.
        m_cache->registerPreloadCallback(CacheDataType::schools, [&]() -> QCoro::Task<CacheManager::Items> {
            co_return itemsNamed({QStringLiteral("remplacee")});
        });
        // The year callback runs a fourth time, but round is still 3, so its list keeps the name
        // annee-3.
        QCoro::waitFor(m_cache->preloadPriorityData());
        QCOMPARE(namesOf(m_fx->storedList(QStringLiteral("schools"))), QStringList{QStringLiteral("remplacee")});
        QCOMPARE(namesOf(m_fx->storedList(QStringLiteral("annees"))), QStringList{QStringLiteral("annee-3")});
        QCOMPARE(yearCalls, 4);
    }

    // Start-up registers the school list and the year list under their own
    // keys; the year callback does not take the schools' place.
    void startupRegistersSchoolsAndYearsApart()
    {
        auto &registry = ServiceRegistry::instance();
        // A second cache, apart from m_cache, though both use the same preferences. The registry
        // owns it and hands back a plain pointer, valid until cleanup() clears the registry.
        CacheManager *cache = registry.put<CacheManager>(m_fx->makeCache());
        QCoro::waitFor(cache->init());
        PerformanceMonitor::Options mo;
        mo.preferences = m_fx->prefs;
        mo.clock = m_fx->time.clock();
        registry.put<PerformanceMonitor>(std::make_unique<PerformanceMonitor>(mo));
        SchoolProvider::Options so;
        so.preferences = m_fx->prefs;
        so.clock = m_fx->time.clock();
        auto schools = std::make_unique<SchoolProvider>(so);
        // Each provider is initialised while this function still owns it. The registry takes it
        // over afterwards, and the local pointer is empty from then on.
        QCoro::waitFor(schools->init());
        registry.put<SchoolProvider>(std::move(schools));
        AnneeProvider::Options ao;
        ao.preferences = m_fx->prefs;
        ao.clock = m_fx->time.clock();
        auto annees = std::make_unique<AnneeProvider>(ao);
        QCoro::waitFor(annees->init());
        registry.put<AnneeProvider>(std::move(annees));

        // Takes no arguments, so the services it works with have to be in the registry before this
        // call.
        QCoro::waitFor(ServiceInitializer::setupPreloadCallbacks());
        QVERIFY(cache->hasCallback(QStringLiteral("schools")));
        QVERIFY(cache->hasCallback(QStringLiteral("annees")));
        // No user provider was registered above, and set-up leaves the users type without a
        // callback.
        QVERIFY(!cache->hasCallback(CacheDataType::users));
        QVERIFY(m_fx->prefs->contains(QStringLiteral("meta_annees")));
        QVERIFY(m_fx->prefs->contains(QStringLiteral("meta_schools")));
    }
};

TAVELO_TEST(CacheManagerTest)
#include "cache_manager_test.moc"
