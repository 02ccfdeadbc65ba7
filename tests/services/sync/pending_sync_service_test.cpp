// The pending-changes list over a real database file, and its two actions
// against the fake back end.
#include "tests/services/sync/sync_test_support.h"
#include "tests/support/test_helpers.h"
#include "tests/support/test_registry.h"

#include "app/services/sync/pending_sync_service.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QJsonDocument>
#include <QJsonObject>
#include <QCoroTimer>
#include <QTimer>

using namespace app;

using testsupport::pause;

namespace {

// Inserts a row, filling the NOT NULL columns without a default.
void insert(SqliteConnection *db, const QString &table, QVariantMap values)
{
    for (const QVariantMap &column : db->query(QStringLiteral("PRAGMA table_info(%1)").arg(table))) {
        const QString name = column.value(QStringLiteral("name")).toString();
        if (values.contains(name) || column.value(QStringLiteral("pk")).toInt() == 1)
            continue;
        // A null dflt_value means the column has no default, so leaving it out would break its NOT
        // NULL rule. Types containing "INT", such as INTEGER or BIGINT, get 0 and others an empty
        // text. Nullable columns are left out.
        if (column.value(QStringLiteral("notnull")).toInt() == 1 && column.value(QStringLiteral("dflt_value")).isNull())
            values.insert(name, column.value(QStringLiteral("type")).toString().contains(QLatin1String("INT"))
                                    ? QVariant(0)
                                    : QVariant(QString()));
    }
    // One mark per value, counted after the filling above. The sorted map keeps keys() and
    // values() in step, so the marks line up with the columns.
    QStringList marks;
    for (int i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    db->execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, values.keys().join(QLatin1Char(',')),
                                                                     marks.join(QLatin1Char(','))),
                values.values());
}

// The name does not fix the status: callers pass "pending", "error" or "syncing" as well. It
// supplies the establishment, status and deletion columns that the lists filter on.
QVariantMap synced(qint64 instance, const QString &status, int deleted = 0)
{
    return {{QStringLiteral("instance_id"), instance},
            {QStringLiteral("sync_status"), status},
            {QStringLiteral("is_deleted"), deleted}};
}

// Works on a copy of base, and a key present in both takes its value from more.
QVariantMap with(QVariantMap base, const QVariantMap &more)
{
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

QString json(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Returns null when no group has that key, which is also how an empty group looks, so check before
// using it. The result points into the list and is not a copy: do not keep it across a refresh().
const PendingSyncGroup *group(const PendingSyncService &s, const QString &key)
{
    for (const PendingSyncGroup &g : s.groups())
        if (g.key == key)
            return &g;
    return nullptr;
}

// Steps for a SyncService under test: each run records `failures` failures,
// after `delayMs`.
struct Steps {
    // Read while the step runs and not when it is made, so a test can set it after init() has
    // already built the service.
    int failures = 0;
    int delayMs = 0;
    // While set, the step waits on after `delayMs` until the test lets it
    // go, so that what the test does meanwhile happens during the run.
    bool held = false;
    // Counts starts, not completed runs: it goes up before the first wait. A value of 1 after two
    // requests to sync means the second joined the first.
    int runs = 0;
    // Filled in by init() once the service exists. The service needs the steps to be built and the
    // step needs the service to log, so one of the two links has to be set afterwards.
    SyncService *service = nullptr;

    std::vector<SyncStep> make()
    {
        // The lambda keeps the address of this object, so it must stay where it is for as long as
        // the service may run the step.
        return {{QStringLiteral("syncScripted"), [this](SyncFence) { return run(this); }}};
    }
    // A static coroutine taking the pointer as a parameter: parameters are copied into the
    // coroutine's frame, whereas the captures of a coroutine lambda would be gone if the lambda
    // were destroyed during a wait.
    static QCoro::Task<SyncStepResult> run(Steps *self)
    {
        ++self->runs;
        if (self->delayMs > 0)
            co_await pause(self->delayMs);
        // At most ten seconds: a test that forgets to let go only waits.
        for (int waited = 0; self->held && waited < 10000; waited += 5)
            co_await pause(5);
        // With failures at 2 this logs "Refus 1" for id "100" and "Refus 2" for id "101". The step
        // still returns ok, so the service under test has to learn of the refusals from the log
        // and not from the step's result.
        for (int i = 0; i < self->failures; ++i)
            self->service->logSyncFailure(QStringLiteral("Refus %1").arg(i + 1), QStringLiteral("classes"), {},
                                          QStringLiteral("Classe"), QString::number(100 + i));
        co_return SyncStepResult::ok();
    }
};

} // namespace

class PendingSyncServiceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<synctest::Env> m_env;
    // Declared before m_sync because the step inside that service points here; members are
    // destroyed in reverse order, so the service goes first.
    Steps m_steps;
    std::unique_ptr<SyncService> m_sync;
    std::unique_ptr<ConnectivityService> m_offline;

    // Call it after init(), since it reads m_env and m_sync. Without sync, the provider returns
    // null, which stands for an application with no engine. The lambdas hold plain pointers that
    // cleanup() makes invalid, so a service built from these options must not outlive its test.
    PendingSyncService::Options options(bool withSync = true, bool offline = false)
    {
        PendingSyncService::Options o;
        o.database = m_env->owner.get();
        SyncService *sync = withSync ? m_sync.get() : nullptr;
        o.syncService = [sync]() { return sync; };
        if (offline) {
            // No network, and the back end's address answers nothing.
            m_env->plugin.report({});
            ConnectivityService::Options c;
            c.baseUrl = QStringLiteral("http://127.0.0.1:9/api");
            // Short limits, so that a probe which gets no answer costs the test at most a fraction
            // of a second each time.
            c.probeTimeout = std::chrono::milliseconds(300);
            c.readyProbeTimeout = std::chrono::milliseconds(300);
            m_offline = std::make_unique<ConnectivityService>(c);
            // Waits for the start-up to finish, so the service has had its chance to settle on a
            // state before a test asks it.
            QCoro::waitFor(m_offline->onInit());
            ConnectivityService *conn = m_offline.get();
            o.connectivity = [conn]() { return conn; };
        } else {
            ConnectivityService *conn = m_env->connectivity.get();
            o.connectivity = [conn]() { return conn; };
        }
        // The cast gives the lambda a pointer return type; a bare nullptr would be deduced as
        // nullptr_t.
        o.session = []() { return static_cast<JwtApiService *>(nullptr); };
        return o;
    }

    // The defaults describe a new class of the current establishment waiting to be sent; tests
    // pass further arguments to move it out of the list or into another state.
    void addClass(qint64 id, const QString &nom, const QString &status = QStringLiteral("pending"), int deleted = 0,
                  qint64 instance = synctest::Env::kInstance)
    {
        insert(m_env->db, QStringLiteral("classes"),
               with(synced(instance, status, deleted), {{"id", id}, {"nom", nom}}));
    }

private Q_SLOTS:
    void init()
    {
        // The order matters: the environment gives the options, make() gives the step that points
        // at m_steps, and the link back to the service can be set once m_sync exists. Resetting
        // m_steps clears the counters of the previous test.
        m_env = std::make_unique<synctest::Env>();
        m_steps = Steps{};
        m_sync = std::make_unique<SyncService>(m_env->options(m_steps.make()));
        m_steps.service = m_sync.get();
    }
    void cleanup()
    {
        // The services go before the environment, because they were built on its database and
        // connections.
        m_sync.reset();
        m_offline.reset();
        m_env.reset();
    }

    void groupsComeInOrderWithTheirTexts()
    {
        SqliteConnection *db = m_env->db;
        const qint64 me = synctest::Env::kInstance;
        // Goes in without an id, so SQLite numbers it. The amount and the student's fee number are
        // read from payload_json, which is where the title, subtitle and details below come from.
        insert(db, QStringLiteral("pending_paiements_scolarite"),
               {{"instance_id", me}, {"sync_status", "pending"}, {"created_at", "2024-05-01T10:20:30"},
                {"payload_json", json({{"scolarite_id", 12}, {"montant", 150000}, {"mois", "Octobre"}})}});
        // Of these four classes two should be listed: 10, and 11 which is marked deleted. Class 12
        // belongs to establishment 99 and class 13 has already been sent.
        addClass(10, QStringLiteral("6ème A"));
        addClass(11, QStringLiteral("5ème B"), QStringLiteral("pending"), 1);
        addClass(12, QStringLiteral("Ailleurs"), QStringLiteral("pending"), 0, 99); // another establishment
        addClass(13, QStringLiteral("Envoyée"), QStringLiteral("synced"));
        insert(db, QStringLiteral("annees"),
               with(synced(me, "pending_delete", 1),
                    {{"id", "a1"}, {"nom", "2023-2024"}, {"annee_precedente", "2023"}, {"annee_en_cours", "2024"}}));
        insert(db, QStringLiteral("sections"), with(synced(me, "pending", 1), {{"id", 5}, {"nom", "Section A"}}));
        insert(db, QStringLiteral("transferts"),
               with(synced(me, "pending"), {{"id", 7}, {"type", "ecole"}, {"eleve_prenom", "Awa"},
                                            {"eleve_nom", "Diallo"}, {"destination_instance_nom", "Lycée Donka"}}));
        // One character over the 40 that the subtitle shows, so the cut is exercised here with the
        // smallest length that triggers it.
        const QString desc41 = QString(41, QLatin1Char('x'));
        insert(db, QStringLiteral("depenses"),
               with(synced(me, "pending"), {{"id", 8}, {"montant", 25000}, {"description", desc41}}));
        insert(db, QStringLiteral("pending_notes"),
               {{"instance_id", me}, {"sync_status", "pending"}, {"operation", "delete_note"},
                {"payload_json", json({{"id", 44}})}, {"created_at", "2024-05-02T08:00:00"}});
        // Failures recorded for two local ids: only the section group looks them up.
        m_sync->logSyncFailure(QStringLiteral("Nom déjà pris"), QStringLiteral("sections"), QStringLiteral("nom: unique"),
                               QStringLiteral("Section A"), QStringLiteral("5"));
        m_sync->logSyncFailure(QStringLiteral("Refus"), QStringLiteral("classes"), {}, QStringLiteral("5ème B"),
                               QStringLiteral("11"));

        PendingSyncService service(options());
        QCoro::waitFor(service.refresh());
        QStringList keys;
        for (const PendingSyncGroup &g : service.groups())
            keys << g.key;
        // Kinds with no waiting row, such as banks, do not appear at all. The order differs from
        // that of the inserts above, so it comes from the service.
        QCOMPARE(keys, (QStringList{"scolarites", "classes", "annees", "sections", "transferts_ecole", "depenses",
                                    "notes"}));
        // One payment, two classes, and one each of year, section, transfer, expense and note: 1 +
        // 2 + 5 = 8.
        QCOMPARE(service.totalCount(), 8);
        QVERIFY(!service.isLoading());

        const PendingSyncItem pay = group(service, "scolarites")->items.first();
        QCOMPARE(pay.title, QStringLiteral("Paiement scolarité"));
        QCOMPARE(pay.subtitle, QStringLiteral("Scolarité #12 · 150000 GNF"));
        QCOMPARE(pay.details.first(), (QPair<QString, QString>("Scolarité", "#12")));
        QCOMPARE(pay.details.at(2), (QPair<QString, QString>("Mois", "Octobre")));
        QVERIFY(pay.createdAt.has_value());

        const auto &classes = group(service, "classes")->items;
        QCOMPARE(classes.size(), 2);
        QCOMPARE(classes.at(0).subtitle, QStringLiteral("6ème A"));
        QCOMPARE(classes.at(1).title, QStringLiteral("Classe (suppression)"));
        // Stored as "pending" with is_deleted at 1, and shown as "pending_delete": for a class the
        // deletion mark decides what is displayed.
        QCOMPARE(classes.at(1).syncStatus, QStringLiteral("pending_delete"));
        // A failure was logged for this very id, "11", yet none is shown, since the classes group
        // does not look the log up.
        QVERIFY(!classes.at(1).error);

        const PendingSyncItem year = group(service, "annees")->items.first();
        QCOMPARE(year.subtitle, QStringLiteral("2023-2024"));
        // The year is stored as "pending_delete" and deleted, and is expected as "pending": this
        // group does not derive its status the way classes do. Keep the difference in mind before
        // sharing code between the two.
        QCOMPARE(year.syncStatus, QStringLiteral("pending"));

        const PendingSyncItem section = group(service, "sections")->items.first();
        QCOMPARE(section.title, QStringLiteral("Section (suppression)"));
        // The row itself says "pending"; the status becomes "error" because the log holds a
        // failure for sections with the local id "5". The shown text joins the message and its
        // details with a line break.
        QCOMPARE(section.syncStatus, QStringLiteral("error"));
        QCOMPARE(section.error, std::optional<QString>(QStringLiteral("Nom déjà pris\nnom: unique")));
        QCOMPARE(section.details, (PendingSyncItem::Details{{"ID local", "5"}}));

        QCOMPARE(group(service, "transferts_ecole")->items.first().subtitle, QStringLiteral("Awa Diallo · Lycée Donka"));

        const PendingSyncItem spend = group(service, "depenses")->items.first();
        // The amount is written with one decimal, 25000.0, unlike the payment's 150000 above. The
        // 41-character description becomes 40 characters and an ellipsis, while the details keep
        // it whole.
        QCOMPARE(spend.subtitle, QStringLiteral("25000.0 GNF · ") + QString(40, QLatin1Char('x')) + QStringLiteral("…"));
        QCOMPARE(spend.details.at(0).first, QStringLiteral("ID local"));
        QCOMPARE(spend.details.at(3), (QPair<QString, QString>("Description", desc41)));

        const PendingSyncItem note = group(service, "notes")->items.first();
        QCOMPARE(note.title, QStringLiteral("Suppression note"));
        // The number is the note's id from the payload, 44, not the id of the queue row.
        QCOMPARE(note.subtitle, QStringLiteral("Note #44"));
        QCOMPARE(note.syncStatus, QStringLiteral("pending_delete"));
    }

    // The view shows the declared groups only, in their declared places,
    // whatever order the reader table has.
    void groupsFollowTheDeclarations()
    {
        const qint64 me = synctest::Env::kInstance;
        addClass(10, QStringLiteral("6ème A"));
        insert(m_env->db, QStringLiteral("sections"), with(synced(me, "pending"), {{"id", 5}, {"nom", "Section A"}}));
        insert(m_env->db, QStringLiteral("depenses"), with(synced(me, "pending"), {{"id", 8}, {"montant", 25000}}));

        PendingSyncService::Options o = options();
        // The smaller number comes first: depenses at 10 precedes classes at 20, although it is
        // declared second. Sections has a waiting row but no declaration, so neither the list nor
        // the total of 2 includes it.
        o.catalog.groups = {{QStringLiteral("classes"), 20}, {QStringLiteral("depenses"), 10}};
        PendingSyncService service(o);
        QCoro::waitFor(service.refresh());
        QStringList keys;
        for (const PendingSyncGroup &g : service.groups())
            keys << g.key;
        QCOMPARE(keys, (QStringList{"depenses", "classes"}));
        QCOMPARE(service.totalCount(), 2);
    }

    // The discard empties the declared tables and leaves the others alone.
    void discardEmptiesTheDeclaredTablesOnly()
    {
        const qint64 me = synctest::Env::kInstance;
        addClass(10, QStringLiteral("6ème A"));
        insert(m_env->db, QStringLiteral("depenses"), with(synced(me, "pending"), {{"id", 8}, {"montant", 25000}}));

        // Built without a sync engine, so no reload follows the discard and the table counts show
        // its effect alone.
        PendingSyncService::Options o = options(false);
        o.catalog.discardTables = {QStringLiteral("classes")};
        PendingSyncService service(o);
        const QVariantMap result = QCoro::waitFor(service.discardLocalPendingAndReload());
        QCOMPARE(result.value("deleted").toInt(), 1);
        QCOMPARE(m_env->db->queryValue(QStringLiteral("SELECT COUNT(*) FROM classes")).toInt(), 0);
        // The expense is pending just like the class, so what spares it is its absence from
        // discardTables and not its status.
        QCOMPARE(m_env->db->queryValue(QStringLiteral("SELECT COUNT(*) FROM depenses")).toInt(), 1);
    }

    void expenseDescriptionCut_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("cut");
        // The two lengths on either side of the limit: 40 must be left alone and 41 must lose its
        // last character.
        QTest::newRow("40 shown whole") << 40 << false;
        QTest::newRow("41 cut") << 41 << true;
    }
    void expenseDescriptionCut()
    {
        QFETCH(int, length);
        QFETCH(bool, cut);
        const QString text(length, QLatin1Char('d'));
        // The two leading spaces must be trimmed before the length is measured. Otherwise the
        // 40-character text would count as 42 and be cut.
        QCOMPARE(PendingSyncService::shortDescription(QStringLiteral("  ") + text),
                 cut ? text.left(40) + QStringLiteral("…") : text);
    }

    // A row the back end refused ("error") stays listed, as an error, in
    // every kind of group; before, a refused class simply vanished.
    void refusedRowsShowAsErrors_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<QVariantMap>("values");
        QTest::newRow("class") << "classes" << "classes" << 0 << QVariantMap{{"id", 21}, {"nom", "CP"}};
        QTest::newRow("deleted group") << "groupes" << "groupes" << 1 << QVariantMap{{"id", 22}, {"nom", "G1"}};
        // No failure is logged for these rows, so the error has to come from the row's own status.
        QTest::newRow("bank, no log entry") << "banques" << "banques" << 0
                                            << QVariantMap{{"id", 23}, {"nom_banque", "BICIGUI"}, {"code_banque", "B1"}};
        QTest::newRow("subject (unsent selection)") << "matieres" << "matieres" << 0
                                                    << QVariantMap{{"id", 24}, {"nom", "Maths"}, {"uuid", "m-24"}};
    }
    void refusedRowsShowAsErrors()
    {
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(int, deleted);
        QFETCH(QVariantMap, values);
        insert(m_env->db, table, with(synced(synctest::Env::kInstance, "error", deleted), values));
        // In the "class" case this row shares the group with the refused one, which shows that the
        // error stays on its own item.
        addClass(30, QStringLiteral("Toujours en attente"));
        PendingSyncService service(options());
        QCoro::waitFor(service.refresh());
        const PendingSyncGroup *g = group(service, key);
        QVERIFY(g);
        const QString id = values.value("id").toString();
        // Counting the matches, instead of stopping at the first, also catches a row listed twice.
        int found = 0;
        for (const PendingSyncItem &item : g->items) {
            if (item.localId == id) {
                ++found;
                QCOMPARE(item.syncStatus, QStringLiteral("error"));
                QVERIFY(item.hasError());
            }
        }
        QCOMPARE(found, 1);
        // A waiting row beside it keeps its own status.
        for (const PendingSyncItem &item : group(service, "classes")->items)
            if (item.localId == QStringLiteral("30"))
                QCOMPARE(item.syncStatus, QStringLiteral("pending"));
    }

    // A creation sent whose answer never came, of a table that cannot
    // recognise the back end's copy, says it may arrive twice; one of a table
    // that can, and a row not sent yet, say nothing of the kind.
    void unansweredCreationSaysItMayArriveTwice_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<bool>("twice");
        // The negative id marks a creation: the server has not given this bank an id yet. The same
        // bank is used in two cases, so the status alone makes the difference between them.
        const QVariantMap bank{{"id", -23}, {"nom_banque", "BICIGUI"}, {"code_banque", "B1"}};
        QTest::newRow("bank in flight") << "banques" << "syncing" << bank << true;
        QTest::newRow("bank not sent yet") << "banques" << "pending" << bank << false;
        // The same "syncing" status as the first case but another table, so the warning depends on
        // the kind of row and not just on its being in flight.
        QTest::newRow("class in flight") << "classes" << "syncing" << QVariantMap{{"id", -21}, {"nom", "CP"}} << false;
    }
    void unansweredCreationSaysItMayArriveTwice()
    {
        QFETCH(QString, table);
        QFETCH(QString, status);
        QFETCH(QVariantMap, values);
        QFETCH(bool, twice);
        insert(m_env->db, table, with(synced(synctest::Env::kInstance, status, 0), values));
        PendingSyncService service(options());
        QCoro::waitFor(service.refresh());
        const PendingSyncGroup *g = group(service, table);
        QVERIFY(g);
        QCOMPARE(g->items.size(), 1);
        const PendingSyncItem &item = g->items.first();
        QCOMPARE(item.mayArriveTwice, twice);
        bool said = false;
        // Looks through the details for the words "en double", so the flag and the text the user
        // reads are checked to agree.
        for (const auto &[label, value] : item.details)
            said = said || value.contains(QStringLiteral("en double"));
        QCOMPARE(said, twice);
    }

    void noEstablishmentListsNothingAndSyncsNothing()
    {
        addClass(10, QStringLiteral("6ème A"));
        PendingSyncService service(options());
        QCoro::waitFor(service.refresh());
        // Shows that the class is listed while an establishment is set, so the empty list after
        // the session is removed is due to the removal.
        QCOMPARE(service.totalCount(), 1);
        setScopeSession(nullptr);
        QCoro::waitFor(service.refresh());
        QVERIFY(service.groups().isEmpty());
        QCOMPARE(service.totalCount(), 0);
        m_env->backend.clearRequests();
        const QVariantMap result = QCoro::waitFor(service.syncNow());
        QCOMPARE(result.value("success"), QVariant(false));
        QCOMPARE(result.value("message").toString(), QStringLiteral("Aucune école connectée. Impossible de synchroniser."));
        QCOMPARE(m_steps.runs, 0);
        // Puts the environment's scope back before cleanup() takes the environment down.
        setScopeSession(&m_env->scope);
    }

    void syncNowReports_data()
    {
        QTest::addColumn<int>("pending");
        QTest::addColumn<int>("failures");
        QTest::addColumn<bool>("success");
        QTest::addColumn<int>("errors");
        QTest::addColumn<QString>("message");
        QTest::newRow("all sent") << 0 << 0 << true << 0 << "Toutes les données ont été synchronisées.";
        // Rows left waiting are never a green success.
        QTest::newRow("some left") << 2 << 0 << false << 0 << "2 élément(s) restent en attente.";
        // The summary counts all nine failures but the list of texts stops at five, so errorCount
        // and the size of errors differ in this case.
        QTest::newRow("nine failures, five shown") << 1 << 9 << false << 5 << "9 erreur(s). 1 élément(s) restent en attente.";
        QTest::newRow("failures, nothing left") << 0 << 2 << false << 2 << "2 erreur(s) pendant la synchronisation.";
    }
    void syncNowReports()
    {
        QFETCH(int, pending);
        QFETCH(int, failures);
        // The scripted step sends nothing, so these classes are still waiting after the run and
        // become the "remaining" count.
        for (int i = 0; i < pending; ++i)
            addClass(40 + i, QStringLiteral("C%1").arg(i));
        // A failure from before the run. It must stay out of the result: with failures at 0 and
        // nothing waiting, the answer is still a success.
        m_sync->logSyncFailure(QStringLiteral("Ancienne"), QStringLiteral("sync"));
        m_steps.failures = failures;
        PendingSyncService service(options());
        // Attached before the call so that both changes are caught: one when syncing starts and
        // one when it ends.
        QSignalSpy syncing(&service, &PendingSyncService::isSyncingChanged);
        const QVariantMap result = QCoro::waitFor(service.syncNow());
        QTEST(result.value("success").toBool(), "success");
        QTEST(result.value("message").toString(), "message");
        // Green for all sent, red for refusals, orange for rows left waiting.
        QCOMPARE(result.value("tone").toString(),
                 result.value("success").toBool() ? QStringLiteral("success")
                 : failures > 0                   ? QStringLiteral("error")
                                                  : QStringLiteral("warning"));
        QCOMPARE(result.value("remaining").toInt(), pending);
        QCOMPARE(result.value("errorCount").toInt(), failures);
        QTEST(int(result.value("errors").toStringList().size()), "errors");
        // The newest failure comes first: with nine logged, the list starts at "Refus 9 — Classe".
        // The text joins the message with the label given to the log.
        if (failures > 0)
            QCOMPARE(result.value("errors").toStringList().first(), QStringLiteral("Refus %1 — Classe").arg(failures));
        QCOMPARE(m_steps.runs, 1);
        QCOMPARE(syncing.count(), 2);
        QVERIFY(!service.isSyncing());
    }

    void syncNowOfflinePushesNothing()
    {
        addClass(10, QStringLiteral("6ème A"));
        PendingSyncService service(options(true, true));
        const QVariantMap result = QCoro::waitFor(service.syncNow());
        QCOMPARE(result.value("success"), QVariant(false));
        QCOMPARE(result.value("message").toString(), QStringLiteral("Connexion Internet requise pour synchroniser."));
        // The refusal is given before anything is counted, so the result has no "remaining" entry
        // at all, instead of a zero that could be taken for nothing left.
        QVERIFY(!result.contains("remaining"));
        QCOMPARE(m_steps.runs, 0);
        QVERIFY(!service.isSyncing());
    }

    // "Push now" while the engine's own run is going waits for that run
    // and reports the failures it came to, not the count of that moment.
    void syncNowDuringARunReportsItsOutcome()
    {
        // Long enough for the call below to join the run on a loaded
        // machine too (it checks the back end before joining).
        m_steps.delayMs = 2000;
        m_steps.failures = 2;
        // The task is kept and awaited at the end of the test. Its step uses m_steps and m_sync,
        // so it has to finish before cleanup() destroys the service.
        auto running = m_sync->syncAll();
        // Lets the event loop turn until the run has begun; without it syncNow() might start a run
        // of its own instead of joining this one.
        QTRY_VERIFY(m_sync->isRunning());
        PendingSyncService service(options());
        const QVariantMap result = QCoro::waitFor(service.syncNow());
        // One start for two requests: the second waited for the run under way. The two failures
        // below are logged at the end of that run, after the delay, so seeing them proves the
        // wait.
        QCOMPARE(m_steps.runs, 1);
        QCOMPARE(result.value("success"), QVariant(false));
        QCOMPARE(result.value("errorCount").toInt(), 2);
        QCOMPARE(result.value("message").toString(), QStringLiteral("2 erreur(s) pendant la synchronisation."));
        QCoro::waitFor(std::move(running));
    }

    void discard_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("withSync");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("reloaded");
        QTest::addColumn<QString>("message");
        QTest::newRow("online") << false << true << 3 << true << "3 élément(s) local(aux) effacé(s). Données serveur rechargées.";
        QTest::newRow("online, nothing") << false << true << 0 << true
                                         << "Aucune donnée locale en attente. Données serveur rechargées.";
        QTest::newRow("offline") << true << true << 2 << false
                                 << "2 élément(s) local(aux) effacé(s). Reconnectez-vous pour recharger les données serveur.";
        // Nothing reloaded the server's data: the answer does not claim it.
        QTest::newRow("online, no engine") << false << false << 0 << false
                                           << "0 élément(s) local(aux) effacé(s). Reconnectez-vous pour recharger les données serveur.";
    }
    void discard()
    {
        QFETCH(bool, offline);
        QFETCH(bool, withSync);
        QFETCH(int, rows);
        QFETCH(bool, reloaded);
        // The first row is one the server refused, so the discard is checked on "error" rows as
        // well as on "pending" ones. With rows at 0 nothing is added.
        for (int i = 0; i < rows; ++i)
            addClass(50 + i, QStringLiteral("C%1").arg(i), i == 0 ? QStringLiteral("error") : QStringLiteral("pending"));
        // Already sent, so it is neither listed nor erased; it is the single class left in the
        // count at the end.
        addClass(60, QStringLiteral("Envoyée"), QStringLiteral("synced"));
        PendingSyncService service(options(withSync, offline));
        QCoro::waitFor(service.refresh());
        QCOMPARE(service.totalCount(), rows);
        const QVariantMap result = QCoro::waitFor(service.discardLocalPendingAndReload());
        QCOMPARE(result.value("success"), QVariant(true));
        QCOMPARE(result.value("deleted").toInt(), rows);
        QCOMPARE(result.value("reloaded").toBool(), reloaded);
        QTEST(result.value("message").toString(), "message");
        // "remaining" is part of the answer just when a reload took place, in step with the run
        // counter checked next: one run with a reload, none without.
        QCOMPARE(result.contains("remaining"), reloaded);
        QCOMPARE(m_steps.runs, reloaded ? 1 : 0);
        QCOMPARE(service.totalCount(), 0);
        QCOMPARE(m_env->db->queryValue(QStringLiteral("SELECT COUNT(*) FROM classes")).toInt(), 1);
        QVERIFY(!service.isDiscarding());
    }

    // A run of the engine may be pushing the very rows: nothing is erased.
    void discardRefusedWhileASyncRuns()
    {
        addClass(10, QStringLiteral("6ème A"));
        m_steps.delayMs = 300;
        // Keeps the run going until the test lets go, so a slow machine cannot let it finish
        // before the discard is attempted.
        m_steps.held = true;
        auto running = m_sync->syncAll();
        QTRY_VERIFY(m_sync->isRunning());
        PendingSyncService service(options());
        const QVariantMap result = QCoro::waitFor(service.discardLocalPendingAndReload());
        // Released once the answer is in and before the final wait; otherwise that wait would last
        // until the step's ten-second limit.
        m_steps.held = false;
        QCOMPARE(result.value("success"), QVariant(false));
        QCOMPARE(result.value("message").toString(), QStringLiteral("Une opération est déjà en cours."));
        // The class is still there, so the refusal came before any row was erased.
        QCOMPARE(m_env->db->queryValue(QStringLiteral("SELECT COUNT(*) FROM classes")).toInt(), 1);
        QCoro::waitFor(std::move(running));
    }
};

TAVELO_TEST(PendingSyncServiceTest)
#include "pending_sync_service_test.moc"
