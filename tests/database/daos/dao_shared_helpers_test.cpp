/*
 * Checks behaviour that several data-access objects have in common: building a WHERE clause from
 * optional filters, reading a user's class and group links in order, and queueing enrolments until
 * they are synced. The database tests create a daotest::Database, build the objects on its owner
 * and await their calls, going to the connection directly for states they set by hand. The
 * enrolment queue also depends on the session, so its tests hold a daotest::SignedIn object while
 * they call it.
 */
#include "tests/database/daos/dao_test_support.h"

#include "app/database/daos/cour_dao.h"
#include "app/database/daos/no_establishment_error.h"
#include "app/database/daos/pending_inscription_dao.h"
#include "app/database/daos/sql_where.h"
#include "app/database/daos/utilisateur_classe_dao.h"
#include "app/database/daos/utilisateur_groupe_dao.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/utils/precise_date_time.h"

#include "tests/support/test_registry.h"

#include <QTest>

namespace {

// The end time is the same for all courses, so the order of results can come only from the day,
// the start time or the id.
app::Cour course(qint64 id, const QString &jour, const QString &debut, qint64 classe, qint64 teacher)
{
    app::Cour cour;
    cour.id = id;
    cour.jour = jour;
    cour.heureDebut = debut;
    cour.heureFin = QStringLiteral("23:00");
    cour.classeId = classe;
    cour.utilisateurId = teacher;
    return cour;
}

// The cast comes first so that the whole product is computed in 64 bits: one day is 86,400,000,000
// microseconds, already too much for a 32-bit int. The result is ISO text, the form written into
// synced_at below.
QString daysAgo(int days)
{
    return app::PreciseDateTime::fromMicrosecondsSinceEpoch(app::PreciseDateTime::now().toMicrosecondsSinceEpoch() -
                                                            qint64(days) * 86400 * 1000000)
        .toIso();
}

} // namespace

// The filters, link readings and queue writes that several data-access
// objects share.
class DaoSharedHelpersTest : public QObject
{
    Q_OBJECT

private slots:
    void whereClauseSkipsUnsetFilters()
    {
        app::SqlWhere where;
        where.equals(QStringLiteral("is_deleted"), 0)
            .equalsIfSet(QStringLiteral("classe_id"), std::optional<qint64>())
            .equalsIfSet(QStringLiteral("jour"), std::optional<QString>(QString()))
            .equalsIfSet(QStringLiteral("groupe_id"), std::optional<qint64>(0))
            .in(QStringLiteral("classe_id"), {4, 5})
            .add(QStringLiteral("groupe_id IS NOT NULL"));
        // Of the three equalsIfSet calls, the empty optional and the empty string add nothing,
        // while groupe_id with 0 stays, because zero is a value and not an absence. The values
        // must follow the order of the question marks: 0, 0, 4, 5. The text passed to add() goes
        // in as it is and brings no value.
        QCOMPARE(where.text(), QStringLiteral("is_deleted = ? AND groupe_id = ? AND classe_id IN (?, ?) AND groupe_id IS NOT NULL"));
        QCOMPARE(where.values(), (QVariantList{0, qint64(0), qint64(4), qint64(5)}));
    }

    void courseFilters_data()
    {
        QTest::addColumn<std::optional<qint64>>("classe");
        QTest::addColumn<std::optional<QString>>("jour");
        QTest::addColumn<std::optional<qint64>>("teacher");
        QTest::addColumn<std::optional<qint64>>("instance");
        QTest::addColumn<QList<qint64>>("ids");
        const std::optional<qint64> none;
        const std::optional<QString> noDay;
        // Course 3 is Monday at 08:00, course 1 Monday at 10:00 and course 2 Tuesday at 08:00,
        // which gives 3, 1, 2.
        QTest::newRow("all of the establishment, by day then hour") << none << noDay << none << std::optional<qint64>(1)
                                                                     << QList<qint64>{3, 1, 2};
        QTest::newRow("class") << std::optional<qint64>(10) << noDay << none << std::optional<qint64>(1) << QList<qint64>{3, 1};
        QTest::newRow("empty day is no filter") << none << std::optional<QString>(QString()) << none
                                                << std::optional<qint64>(1) << QList<qint64>{3, 1, 2};
        QTest::newRow("day and teacher") << none << std::optional<QString>(QStringLiteral("Lundi"))
                                         << std::optional<qint64>(7) << std::optional<qint64>(1) << QList<qint64>{3};
        // A missing establishment gives an empty list. It is not treated as an unset filter, which
        // would return the courses of every establishment.
        QTest::newRow("no establishment") << none << noDay << none << none << QList<qint64>{};
    }
    void courseFilters()
    {
        QFETCH(std::optional<qint64>, classe);
        QFETCH(std::optional<QString>, jour);
        QFETCH(std::optional<qint64>, teacher);
        QFETCH(std::optional<qint64>, instance);
        QFETCH(QList<qint64>, ids);
        daotest::Database database;
        app::CourDao dao(*database.owner);
        dbtest::await(dao.insertOrUpdate(course(1, QStringLiteral("Lundi"), QStringLiteral("10:00"), 10, 8), 1, true));
        dbtest::await(dao.insertOrUpdate(course(2, QStringLiteral("Mardi"), QStringLiteral("08:00"), 11, 7), 1, true));
        dbtest::await(dao.insertOrUpdate(course(3, QStringLiteral("Lundi"), QStringLiteral("08:00"), 10, 7), 1, true));
        dbtest::await(dao.insertOrUpdate(course(4, QStringLiteral("Lundi"), QStringLiteral("09:00"), 10, 7), 2, true));
        // Course 5 would sort between 3 and 1 if it were not flagged as deleted just below, and
        // course 4 would do the same if its establishment were ignored. Either one showing up in
        // the result means that a condition was lost.
        dbtest::await(dao.insertOrUpdate(course(5, QStringLiteral("Lundi"), QStringLiteral("09:00"), 10, 7), 1, true));
        database.db->execute(QStringLiteral("UPDATE cours SET is_deleted = 1 WHERE id = 5"), {});

        QList<qint64> got;
        for (const app::Cour &cour : dbtest::await(dao.getAllCours(classe, instance, jour, teacher)))
            got << cour.id;
        QCOMPARE(got, ids);
    }

    void userLinksByNameThenId()
    {
        daotest::Database database;
        app::UtilisateurClasseDao classes(*database.owner);
        app::UtilisateurGroupeDao groupes(*database.owner);
        const QHash<qint64, QString> names{{3, QStringLiteral("A")}, {1, QStringLiteral("B")}, {2, QStringLiteral("B")}};
        // The repeated 2 is stored once and the 0 is dropped, leaving three links. Class 3 has the
        // name A and comes first; classes 1 and 2 share the name B and fall back to their ids,
        // hence 3, 1, 2. Groups are given no names, so 5 and 4 come back as 4, 5.
        dbtest::await(classes.replaceForUtilisateur({2, 1, 3, 2, 0}, 9, false, 7, names));
        dbtest::await(groupes.replaceForUtilisateur({5, 4}, 9, true, 7));
        dbtest::await(classes.replaceForUtilisateur({6}, 9, false, 8));

        QCOMPARE(dbtest::await(classes.getClasseIdsForUtilisateur(7)), (QList<qint64>{3, 1, 2}));
        const auto links = dbtest::await(classes.getByUtilisateur(7));
        QCOMPARE(links.size(), 3);
        QCOMPARE(links.first().classeId, 3);
        QCOMPARE(links.first().classeNom, std::optional<QString>(QStringLiteral("A")));
        // A link made locally gets a uuid built from the user and the class: user 7 and class 3
        // give local-7-3.
        QCOMPARE(links.first().uuid, std::optional<QString>(QStringLiteral("local-7-3")));
        QVERIFY(links.first().id.has_value());
        QVERIFY(links.first().createdAt.has_value());

        QCOMPARE(dbtest::await(groupes.getGroupeIdsForUtilisateur(7)), (QList<qint64>{4, 5}));
        QCOMPARE(dbtest::await(groupes.getByUtilisateur(7)).last().groupeId, 5);
        // User 8 has a class link but no group link, so the two kinds of link must not be mixed
        // up.
        QVERIFY(dbtest::await(groupes.getByUtilisateur(8)).isEmpty());
    }

    void enrolmentQueue()
    {
        daotest::Database database;
        app::PendingInscriptionDao dao(*database.owner);
        {
            // The session state lasts as long as this object, so the block limits the signed-out
            // part. Without an establishment, insert() throws before the operation can be queued.
            daotest::SignedIn signedOut(std::nullopt);
            QVERIFY_THROWS_EXCEPTION(app::NoEstablishmentError,
                                     dbtest::await(dao.insert(QStringLiteral("a"), 100, std::nullopt, QStringLiteral("create"), {})));
        }
        daotest::SignedIn signedIn(1);
        const QVariantMap payload{{QStringLiteral("nom"), QStringLiteral("Diallo")}};
        QCOMPARE(dbtest::await(dao.insert(QStringLiteral("a"), 100, std::nullopt, QStringLiteral("create"), payload)), 100);
        // Another operation proposing the same id takes a temporary one; the same one keeps its id.
        const qint64 moved = dbtest::await(dao.insert(QStringLiteral("b"), 100, std::nullopt, QStringLiteral("update"), payload));
        QVERIFY(moved < 0);
        // Repeating operation "a" returns its id 100 again without adding a row. The pending list
        // below therefore has two entries after three successful inserts.
        QCOMPARE(dbtest::await(dao.insert(QStringLiteral("a"), 100, std::nullopt, QStringLiteral("create"), payload)), 100);

        // Keyed by id in a QMap, which sorts its keys, so the check does not rely on the order
        // getPending() returns. The temporary id is negative and so comes before 100.
        QMap<qint64, QVariantMap> pending;
        for (const QVariantMap &row : dbtest::await(dao.getPending()))
            pending.insert(row.value(QStringLiteral("id")).toLongLong(), row);
        QCOMPARE(pending.keys(), (QList<qint64>{moved, 100}));
        QCOMPARE(pending[100].value(QStringLiteral("kind")).toString(), QStringLiteral("create"));
        QCOMPARE(pending[100].value(QStringLiteral("client_uuid")).toString(), QStringLiteral("a"));
        QCOMPARE(pending[100].value(QStringLiteral("sync_status")).toString(), QStringLiteral("pending"));
        // No establishment is passed to insert(); the 1 comes from the signed-in session.
        QCOMPARE(pending[100].value(QStringLiteral("instance_id")).toLongLong(), 1);
        QCOMPARE(pending[100].value(QStringLiteral("payload")).toMap(), payload);
        QCOMPARE(pending[moved].value(QStringLiteral("kind")).toString(), QStringLiteral("update"));

        dbtest::await(dao.markFailed(moved, QStringLiteral("refusé")));
        const auto failed = dbtest::await(dao.getFailed());
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().value(QStringLiteral("payload")).toMap(), payload);
    }

    void syncedQueueRowsGoAfterAWeek()
    {
        daotest::Database database;
        daotest::SignedIn signedIn(1);
        app::PendingInscriptionDao dao(*database.owner);
        for (qint64 id : {100, 200, 300})
            dbtest::await(dao.insert(QStringLiteral("op%1").arg(id), id, std::nullopt, QStringLiteral("create"), {}));
        // Row 100 was synced 8 days ago and goes, while row 200 at 6 days stays, so the default
        // limit lies between the two. Row 300 has a date 30 days old but is still pending, and
        // must stay because it has not been sent: age alone is not enough to delete a row.
        database.db->execute(QStringLiteral("UPDATE pending_inscriptions SET sync_status = 'synced', synced_at = ? WHERE id = 100"),
                             {daysAgo(8)});
        database.db->execute(QStringLiteral("UPDATE pending_inscriptions SET sync_status = 'synced', synced_at = ? WHERE id = 200"),
                             {daysAgo(6)});
        database.db->execute(QStringLiteral("UPDATE pending_inscriptions SET synced_at = ? WHERE id = 300"), {daysAgo(30)});
        dbtest::await(dao.deleteSyncedOlderThan());
        QVERIFY(database.row(QStringLiteral("pending_inscriptions"), 100).isEmpty());
        QVERIFY(!database.row(QStringLiteral("pending_inscriptions"), 200).isEmpty());
        QVERIFY(!database.row(QStringLiteral("pending_inscriptions"), 300).isEmpty());
    }
};

TAVELO_TEST(DaoSharedHelpersTest)
#include "dao_shared_helpers_test.moc"
