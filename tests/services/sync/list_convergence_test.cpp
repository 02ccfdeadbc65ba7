/*
 * Checks that a sync step leaves each local table equal to the back end's list, apart from rows
 * still waiting to be sent. Each test starts from an empty-handed service and a fake school of 130
 * entries, runs the step once to fill the table, then changes both sides and runs it again. The
 * order matters: the writes are made to fail and the local rows inserted only after the first run,
 * so the second meets them unsent. Expected ids come from the fake back end's own rows, mapped to
 * local ids, and are compared as sets with the live rows in SQLite. The last test replaces the
 * listing with damaged ones, where nothing may be removed.
 */
#include "tests/services/sync/sync_test_support.h"
#include "tests/support/school_backend.h"
#include "tests/support/test_registry.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace app;
using testsupport::Envelope;
using testsupport::RecordedRequest;
using testsupport::ScriptedAnswer;

namespace {

const QString kStamp = QStringLiteral("2026-12-01T09:15:00.000");

// Runs one step by its name and blocks until its coroutine ends; the event loop keeps turning
// meanwhile, so requests can be answered. The result is the step's own verdict, which can be true
// even when a listing was cut short, as the last test's table shows.
bool run(SyncService &service, const QString &step)
{
    return QCoro::waitFor(service.runStepExclusive(step));
}

// A row written here: of the signed-in establishment, live, in `status`.
void insert(synctest::Env &env, const QString &table, qint64 id, const QString &status, QVariantMap columns)
{
    // The six common columns are set last, so they replace entries of the same name passed by the
    // caller.
    columns.insert(QStringLiteral("id"), id);
    columns.insert(QStringLiteral("instance_id"), synctest::Env::kInstance);
    columns.insert(QStringLiteral("is_deleted"), 0);
    columns.insert(QStringLiteral("created_at"), kStamp);
    columns.insert(QStringLiteral("updated_at"), kStamp);
    columns.insert(QStringLiteral("sync_status"), status);
    // One placeholder per column: a bank brings two columns of its own, which makes eight marks
    // with the six above. QVariantMap returns keys() and values() in the same key order, so each
    // value meets its column.
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    env.db->execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(table, columns.keys().join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                    columns.values());
}

QSet<qint64> liveIds(synctest::Env &env, const QString &table, const QString &condition = QStringLiteral("1"))
{
    // The condition goes into the SQL as it stands, after an AND; one that contains OR needs its
    // own parentheses, or it would escape the establishment filter. The default "1" filters
    // nothing.
    QSet<qint64> ids;
    const auto rows = env.db->query(QStringLiteral("SELECT id FROM %1 WHERE is_deleted = 0 AND instance_id = ? AND %2")
                                        .arg(table, condition),
                                    {synctest::Env::kInstance});
    for (const QVariantMap &row : rows)
        ids.insert(row.value(QStringLiteral("id")).toLongLong());
    return ids;
}

qint64 idIn(const QJsonValue &value)
{
    // Ids may come as strings or as numbers. A missing or null value, or a string that is not a
    // number, gives 0.
    return value.isString() ? value.toString().toLongLong() : qint64(value.toDouble());
}

// The id the back end's row takes here: a salary entry is its sheet's, or its
// staff member's when it has none.
qint64 localIdOf(const QString &route, const QJsonObject &row)
{
    if (route == QLatin1String("/salaires-personnel")) {
        // A missing or null sheet becomes an empty object, so the test on "id" also covers those
        // cases and falls through to the staff member.
        const QJsonObject sheet = row.value(QStringLiteral("salaire")).toObject();
        return sheet.contains(QStringLiteral("id")) ? idIn(sheet.value(QStringLiteral("id")))
                                                    : idIn(row.value(QStringLiteral("utilisateur")).toObject().value(QStringLiteral("id")));
    }
    return idIn(row.value(QStringLiteral("id")));
}

// The key the fake back end files the row under.
qint64 keyOf(const QString &route, const QJsonObject &row)
{
    // Always the staff member, even when the entry has a sheet. With sheet 9 for staff member 501,
    // the row is removed from the fake under 501 but looked up in the local table under 9, so this
    // and localIdOf() must not be swapped.
    if (route == QLatin1String("/salaires-personnel"))
        return idIn(row.value(QStringLiteral("utilisateur")).toObject().value(QStringLiteral("id")));
    return idIn(row.value(QStringLiteral("id")));
}

// What the back end lists for the establishment, under the ids they take here.
QSet<qint64> listedIds(const testsupport::SchoolBackend &school, const QString &route)
{
    QSet<qint64> ids;
    for (const QJsonValue &value : school.rows(route)) {
        const QJsonObject row = value.toObject();
        // A row without the flag matches neither form and counts as live.
        const QJsonValue deleted = row.value(QStringLiteral("is_deleted"));
        if (deleted == QJsonValue(true) || deleted == QJsonValue(1))
            continue;
        if (idIn(row.value(QStringLiteral("instance_id"))) == synctest::Env::kInstance)
            ids.insert(localIdOf(route, row));
    }
    return ids;
}

// Sends nothing further: every write to the route is answered 503, so the
// rows written here keep waiting.
void backEndWritesFail(synctest::Env &env, const QString &route)
{
    // If these writes succeeded, the waiting rows would be sent and marked synced, and the tests
    // could no longer tell that an unsent row survives the clean-up.
    const ScriptedAnswer unavailable = ScriptedAnswer::json(503, Envelope().success(false).message("Indisponible"));
    env.backend.on(QStringLiteral("POST"), route, unavailable);
    // Edits and deletions carry the row's id as one more path segment, so they need patterns of
    // their own beside the bare route.
    env.backend.on(QStringLiteral("PUT"), route + QStringLiteral("/{}"), unavailable);
    env.backend.on(QStringLiteral("DELETE"), route + QStringLiteral("/{}"), unavailable);
}

// One page of `rows` as the back end pages them.
ScriptedAnswer pageOf(const QJsonArray &rows, int page, int perPage, int total)
{
    // Pages count from 1: page 2 of 100 rows by 60 covers indexes 60 to 99, and a page past the
    // end is empty. The total is taken as given, not counted, so a caller can state one the rows
    // do not reach.
    QJsonArray data;
    for (qsizetype i = qsizetype(page - 1) * perPage; i < rows.size() && i < qsizetype(page) * perPage; ++i)
        data.append(rows.at(i));
    return ScriptedAnswer::json(200, Envelope().success(true).data(data).pagination(page, perPage, total));
}

int pageAsked(const RecordedRequest &request)
{
    // A request without a page number, or with an unreadable one, converts to 0 and is treated as
    // asking for page 1.
    return qMax(1, request.query.queryItemValue(QStringLiteral("page")).toInt());
}

} // namespace

// The push-then-refresh steps read their whole list and drop what the back
// end no longer lists, never a row that waits to be sent.
class ListConvergenceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void banksFollowTheBackEndPastItsFirstPage()
    {
        synctest::Env env;
        testsupport::SchoolBackend school(env.backend, synctest::Env::kInstance, 130);
        school.install();
        SyncService service(env.options());
        QVERIFY(run(service, QStringLiteral("syncBanques")));
        QCOMPARE(liveIds(env, QStringLiteral("banques")).size(), 130);

        // Waiting here: a creation, an edit of a bank deleted there, one in
        // flight; refused: one kept for its author to mend.
        backEndWritesFail(env, QStringLiteral("/banques"));
        insert(env, QStringLiteral("banques"), -5, QStringLiteral("pending"),
               {{"code_banque", "LOC"}, {"nom_banque", "Banque locale"}});
        insert(env, QStringLiteral("banques"), -6, QStringLiteral("error"),
               {{"code_banque", "REF"}, {"nom_banque", "Banque refusée"}});
        insert(env, QStringLiteral("banques"), -8, QStringLiteral("syncing"),
               {{"code_banque", "VOL"}, {"nom_banque", "Banque en vol"}});
        // Written straight to the table, so the row looks like an unsent edit. Bank 3 is also
        // among those removed from the back end below.
        env.db->execute(QStringLiteral("UPDATE banques SET sync_status = 'pending', nom_banque = 'Renommée' WHERE id = 3"));
        // Taken before the removals, so the indexes keep pointing at the same banks while rows
        // disappear.
        const QJsonArray banks = school.rows(QStringLiteral("/banques"));
        // Removes indexes 2, 6, 10 and so on up to 118, thirty banks spread over the list, leaving
        // 100 of the 130.
        for (int i = 0; i < 30; ++i)
            school.removeRow(QStringLiteral("/banques"), keyOf(QStringLiteral("/banques"), banks.at(i * 4 + 2).toObject()));
        // Guards the scenario: if bank 3 were still listed, its survival would prove nothing about
        // edits of deleted rows.
        QVERIFY(!listedIds(school, QStringLiteral("/banques")).contains(3));

        QVERIFY(run(service, QStringLiteral("syncBanques")));
        // The two queries split the live banks by status: the 100 synced ones must be exactly
        // those still listed, and the rest exactly the four local rows. Bank 3 belongs to the
        // second group only.
        const QSet<qint64> synced = liveIds(env, QStringLiteral("banques"), QStringLiteral("sync_status = 'synced'"));
        QCOMPARE(synced.size(), 100);
        QCOMPARE(synced, listedIds(school, QStringLiteral("/banques")));
        QCOMPARE(liveIds(env, QStringLiteral("banques"), QStringLiteral("sync_status <> 'synced'")),
                 (QSet<qint64>{-5, -6, -8, 3}));
        // The local name must survive too, not just the row.
        QCOMPARE(env.row(QStringLiteral("banques"), 3).value("nom_banque").toString(), QStringLiteral("Renommée"));
        for (const RecordedRequest &request : env.backend.requestsTo(QStringLiteral("GET"), QStringLiteral("/banques")))
            QCOMPARE(request.query.queryItemValue(QStringLiteral("instance_id")),
                     QString::number(synctest::Env::kInstance));
    }

    // Every step of that shape, over a list longer than one page: all of it
    // arrives; rows deleted there go here, rows waiting here stay.
    void everyListedTableConverges_data()
    {
        // Each row below gives these in order: the step, the route it lists, the local table, and
        // the columns a local row needs beyond those insert() fills in.
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QVariantMap>("columns");
        QTest::newRow("mentions") << "syncMentions" << "/mentions" << "mentions"
                                  << QVariantMap{{"libelle", "Passable"}};
        QTest::newRow("banks") << "syncBanques" << "/banques" << "banques"
                               << QVariantMap{{"code_banque", "LOC"}, {"nom_banque", "Banque locale"}};
        QTest::newRow("account types") << "syncTypeComptesJournalier" << "/types-compte-journalier"
                                       << "types_compte_journalier" << QVariantMap{{"nom", "Caisse locale"}};
        QTest::newRow("daily accounts") << "syncComptesJournaliers" << "/comptes-journaliers" << "comptes_journaliers"
                                        << QVariantMap{{"nom_compte", "Caisse locale"}};
        QTest::newRow("document types") << "syncTypesDocument" << "/types-document" << "types_document"
                                        << QVariantMap{{"nom", "Attestation"}};
        QTest::newRow("bonus types") << "syncTypesPrime" << "/types-prime" << "types_prime"
                                     << QVariantMap{{"nom", "Prime locale"}};
        QTest::newRow("petty cash") << "syncPetitesCaisses" << "/petites-caisses" << "petites_caisses"
                                    << QVariantMap{{"montant", 5000}, {"source_financement", "Caisse"}};
        QTest::newRow("expenses") << "syncDepenses" << "/depenses" << "depenses"
                                  << QVariantMap{{"montant", 2500}, {"description", "Craies"}};
        QTest::newRow("external accounts") << "syncApiExternes" << "/api-externes" << "api_externes"
                                           << QVariantMap{{"nom", "Passerelle"}, {"url", "https://pay.example"}};
        // The one route here whose rows take their local id and their back end key from nested
        // objects, so it exercises the special branches of localIdOf() and keyOf().
        QTest::newRow("salaries") << "syncSalairesPersonnel" << "/salaires-personnel" << "salaires_personnel"
                                  << QVariantMap{{"payload_json", "{}"}};
        QTest::newRow("advances") << "syncAvancesSalaire" << "/avances-salaire" << "avances_salaire"
                                  << QVariantMap{{"montant", "50000"}, {"utilisateur_id", 501}};
    }
    void everyListedTableConverges()
    {
        QFETCH(QString, step);
        QFETCH(QString, route);
        QFETCH(QString, table);
        QFETCH(QVariantMap, columns);
        synctest::Env env;
        testsupport::SchoolBackend school(env.backend, synctest::Env::kInstance, 130);
        school.install();
        SyncService service(env.options());
        const QSet<qint64> before = listedIds(school, route);
        // The removals below reach index 87, so a short list would break them, and would not span
        // several pages.
        QVERIFY(before.size() > 100);
        QVERIFY(run(service, step));
        QCOMPARE(liveIds(env, table), before);

        backEndWritesFail(env, route);
        insert(env, table, -5, QStringLiteral("pending"), columns);
        insert(env, table, -6, QStringLiteral("error"), columns);
        // This copy also serves after the removals, to find the local id of a row the back end no
        // longer has.
        const QJsonArray rows = school.rows(route);
        for (int i = 0; i < 30; ++i)
            school.removeRow(route, keyOf(route, rows.at(i * 3).toObject()));
        // Row 0 is the first one removed above, so marking it pending makes an edit of a row
        // deleted on the back end.
        const qint64 edited = localIdOf(route, rows.at(0).toObject());
        env.db->execute(QStringLiteral("UPDATE %1 SET sync_status = 'pending' WHERE id = ?").arg(table), {edited});
        const QSet<qint64> after = listedIds(school, route);
        // Confirms that the thirty removals each hit a different live row of this establishment; a
        // wrong key would show here rather than as a sync failure.
        QCOMPARE(after.size(), before.size() - 30);

        QVERIFY(run(service, step));
        // The edited row is absent from the remaining list and has to be added to it. With 130
        // rows at the start, this expects 100 listed ones plus three.
        QCOMPARE(liveIds(env, table), after + (QSet<qint64>{-5, -6, edited}));
        QCOMPARE(env.row(table, -5).value("sync_status").toString(), QStringLiteral("pending"));
        QCOMPARE(env.row(table, edited).value("sync_status").toString(), QStringLiteral("pending"));
    }

    // A listing that failed or was cut short says nothing of what the back
    // end deleted: every local bank stays.
    void anIncompleteListingRemovesNothing_data()
    {
        QTest::addColumn<QString>("fault");
        // Live banks expected after the second run: 100 if the thirty unlisted ones were removed,
        // 130 if the listing was not believed.
        QTest::addColumn<int>("live");
        // A malformed page fails the step: the run says the answer was unreadable.
        QTest::addColumn<bool>("stepOk");
        // The control case: the same hundred banks, fully delivered, do cause thirty removals, so
        // the 130 of the other cases comes from the fault alone.
        QTest::newRow("whole listing") << "none" << 100 << true;
        QTest::newRow("page 2 answered 500") << "failed" << 130 << true;
        QTest::newRow("page 2 never answered") << "dropped" << 130 << true;
        QTest::newRow("back end stuck on page 1") << "stuck" << 130 << true;
        QTest::newRow("page 2 not a list") << "not a list" << 130 << false;
        QTest::newRow("a row without an id") << "no id" << 130 << false;
        // All 100 rows arrive but the total says 125, so the absent banks cannot be taken as
        // deleted.
        QTest::newRow("fewer rows than the total stated") << "short" << 130 << true;
    }
    void anIncompleteListingRemovesNothing()
    {
        QFETCH(QString, fault);
        synctest::Env env;
        testsupport::SchoolBackend school(env.backend, synctest::Env::kInstance, 130);
        school.install();
        SyncService service(env.options());
        QVERIFY(run(service, QStringLiteral("syncBanques")));
        QCOMPARE(liveIds(env, QStringLiteral("banques")).size(), 130);

        const QJsonArray all = school.rows(QStringLiteral("/banques"));
        QJsonArray kept;
        // Drops the first three of every thirteen; 130 banks make ten such groups, so ten times
        // ten are kept.
        for (int i = 0; i < all.size(); ++i)
            if (i % 13 >= 3)
                kept.append(all.at(i));
        QCOMPARE(kept.size(), 100);
        // Answers in pages of 60 whatever size is asked for, so the 100 banks need a second page,
        // where most faults strike. It holds the local variables by reference, so they must
        // outlive the requests.
        env.backend.on(QStringLiteral("GET"), QStringLiteral("/banques"), [&](const RecordedRequest &request) {
            const int page = pageAsked(request);
            // Tested before the page number: whatever page is asked, the first sixty rows come
            // back labelled page 1.
            if (fault == QLatin1String("stuck"))
                return pageOf(kept, 1, 60, int(kept.size()));
            if (page == 2 && fault == QLatin1String("failed"))
                return ScriptedAnswer::json(500, Envelope().success(false).message("Erreur serveur"));
            if (page == 2 && fault == QLatin1String("dropped"))
                return ScriptedAnswer::dropped();
            // The status, the envelope and the pagination are all in order; only the data is a
            // single object in place of an array.
            if (page == 2 && fault == QLatin1String("not a list"))
                return ScriptedAnswer::json(200, Envelope().success(true).data(kept.at(70)).pagination(2, 60, 100));
            // Index 70 falls on page 2, which holds 60 to 99, so the first page is sound and just
            // one row of the second lacks its id.
            if (page == 2 && fault == QLatin1String("no id")) {
                QJsonArray rows = kept;
                QJsonObject row = rows.at(70).toObject();
                row.remove(QStringLiteral("id"));
                rows.replace(70, row);
                return pageOf(rows, page, 60, int(rows.size()));
            }
            return pageOf(kept, page, 60, int(kept.size()) + (fault == QLatin1String("short") ? 25 : 0));
        });

        // QTEST compares with the named column of the current data row, so a tolerated fault must
        // still report success and a malformed page must not.
        QTEST(run(service, QStringLiteral("syncBanques")), "stepOk");
        QVERIFY(env.backend.count(QStringLiteral("GET"), QStringLiteral("/banques")) >= 2);
        QTEST(int(liveIds(env, QStringLiteral("banques")).size()), "live");
    }
};

// The include that follows brings in moc's output, needed because a Q_OBJECT class is declared in
// a .cpp.
TAVELO_TEST(ListConvergenceTest)
#include "list_convergence_test.moc"
