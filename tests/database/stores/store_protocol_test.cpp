/*
 * Runs one table of synchronisation scenarios against eleven stores, to prove that they settle
 * conflicts between local edits, deletions and server copies in the same way. stores() wraps each
 * DAO in a Store of small functions, lifecycle_data() combines every store with every scenario,
 * and lifecycle() replays the steps on a fresh database and inspects the resulting row. Two
 * further tests cover negative ids and the pending lists when nobody is signed in. A new store
 * joins all three tests by getting an entry in stores().
 */
#include "tests/database/daos/dao_test_support.h"

#include "app/database/daos/avance_salaire_dao.h"
#include "app/database/daos/compte_journalier_dao.h"
#include "app/database/daos/depense_dao.h"
#include "app/database/daos/evenement_scolaire_dao.h"
#include "app/database/daos/frais_fourniture_dao.h"
#include "app/database/daos/inscription_dao.h"
#include "app/database/daos/parametre_frais_scolarite_dao.h"
#include "app/database/daos/parametre_paiement_dao.h"
#include "app/database/daos/petite_caise_dao.h"
#include "app/database/daos/planification_evaluation_dao.h"
#include "app/database/daos/salaire_personnel_dao.h"
#include "app/database/sqlite/sqlite_connection.h"

#include "tests/support/test_registry.h"

#include <QTest>

#include <functional>

using app::PreciseDateTime;

namespace {

// The records are written under this establishment and the tests sign in to the same one; if the
// two differed, the pending lists could not be expected to show the records.
constexpr qint64 kInstance = 7;
// Positive on purpose: a negative id counts as local-only by itself, so with 5 the answer has to
// come from the stored row.
constexpr qint64 kId = 5;

// Dereferences the parsed value without a check, so it may only be given valid ISO text such as
// the constants below.
PreciseDateTime at(const char *iso)
{
    return *PreciseDateTime::parseIso(QString::fromLatin1(iso));
}

// What the lifecycle table needs of one store.
struct Store
{
    // Also put into the SQL of lifecycle(), so it must be the real table name and match the key
    // used in stores().
    QString table;
    // Writes record kId with that update time.
    std::function<void(app::AppDatabase &, const char *updatedAt, bool synced, bool fromServer)> write;
    // Takes the id as an argument, unlike write, because one test asks about an id that has no
    // row.
    std::function<bool(app::AppDatabase &, qint64)> isLocalOnly;
    // Ids returned by the pending-changes list (empty function: none).
    std::function<QList<qint64>(app::AppDatabase &)> unsyncedIds;
    // False for stores whose write function drops updatedAt. The scenarios in which a later server
    // time has to win cannot be played on them and are skipped.
    bool passesServerTime = true;
};

template<typename Dao, typename List>
std::function<QList<qint64>(app::AppDatabase &)> idsOf(List (Dao::*getter)() const,
                                                       std::function<qint64(const typename List::value_type &)> idOf)
{
    return [getter, idOf](app::AppDatabase &db) {
        Dao dao(db);
        QList<qint64> ids;
        for (const auto &item : dbtest::await((dao.*getter)()))
            ids << idOf(item);
        return ids;
    };
}

// Builds the table of stores keyed by table name. The functions capture nothing and create a DAO
// for the database passed at each call, so a Store can be used with any database and kept after
// the map is gone. In the write functions s means synced and f means from the server, and each
// writes the same record kId, so that a second call meets the row of the first.
QMap<QString, Store> stores()
{
    QMap<QString, Store> all;
    all["depenses"] = {"depenses",
                       [](app::AppDatabase &db, const char *t, bool s, bool f) {
                           app::DepenseApiModel r;
                           r.id = kId;
                           r.updatedAt = QString::fromLatin1(t);
                           dbtest::await(app::DepenseDao(db).insertOrUpdate(r, kInstance, s, f));
                       },
                       [](app::AppDatabase &db, qint64 id) { return dbtest::await(app::DepenseDao(db).isLocalOnly(id)); },
                       [](app::AppDatabase &db) {
                           QList<qint64> ids;
                           // A record without an id is listed as 0, which can never be taken for
                           // kId, so it makes the check for a listed record fail instead of
                           // passing by accident.
                           for (const auto &r : dbtest::await(app::DepenseDao(db).pending(false)))
                               ids << r.id.value_or(0);
                           return ids;
                       }};
    all["petites_caisses"] = {"petites_caisses",
                              [](app::AppDatabase &db, const char *t, bool s, bool f) {
                                  app::PetiteCaiseApiModel r;
                                  r.id = kId;
                                  r.updatedAt = QString::fromLatin1(t);
                                  dbtest::await(app::PetiteCaiseDao(db).insertOrUpdate(r, kInstance, s, f));
                              },
                              [](app::AppDatabase &db, qint64 id) { return dbtest::await(app::PetiteCaiseDao(db).isLocalOnly(id)); },
                              [](app::AppDatabase &db) {
                                  QList<qint64> ids;
                                  for (const auto &r : dbtest::await(app::PetiteCaiseDao(db).pending(false)))
                                      ids << r.id.value_or(0);
                                  return ids;
                              }};
    all["comptes_journaliers"] = {"comptes_journaliers",
                                  [](app::AppDatabase &db, const char *t, bool s, bool f) {
                                      app::CompteJournalier r;
                                      // This model holds its id as text, so it is converted here
                                      // and turned back with toLongLong in the pending list; a
                                      // missing id becomes 0.
                                      r.id = QString::number(kId);
                                      r.nomCompte = QStringLiteral("Caisse");
                                      r.instanceId = kInstance;
                                      r.updatedAt = at(t);
                                      dbtest::await(app::CompteJournalierDao(db).insertOrUpdate(r, s, f));
                                  },
                                  [](app::AppDatabase &db, qint64 id) { return dbtest::await(app::CompteJournalierDao(db).isLocalOnly(id)); },
                                  [](app::AppDatabase &db) {
                                      QList<qint64> ids;
                                      for (const auto &r : dbtest::await(app::CompteJournalierDao(db).pending(false)))
                                          ids << r.id.value_or(QString()).toLongLong();
                                      return ids;
                                  }};
    // A salary item is identified by its user: the user's id is what isLocalOnly and the row
    // lookup receive as kId. The time parameter is unnamed because the item is written without
    // one, hence the closing false.
    all["salaires_personnel"] = {"salaires_personnel",
                                 [](app::AppDatabase &db, const char *, bool s, bool f) {
                                     app::SalairePersonnelListItem r;
                                     r.utilisateur.id = QString::number(kId);
                                     dbtest::await(app::SalairePersonnelDao(db).insertOrUpdate(r, kInstance, s, f));
                                 },
                                 [](app::AppDatabase &db, qint64 id) { return dbtest::await(app::SalairePersonnelDao(db).isLocalOnly(id)); },
                                 [](app::AppDatabase &db) {
                                     QList<qint64> ids;
                                     for (const auto &r : dbtest::await(app::SalairePersonnelDao(db).pending(false)))
                                         ids << r.utilisateur.id.toLongLong();
                                     return ids;
                                 },
                                 false};
    // The advance is also written without the time it is given, so this store too is marked as
    // passing no server time.
    all["avances_salaire"] = {"avances_salaire",
                              [](app::AppDatabase &db, const char *, bool s, bool f) {
                                  app::AvanceSalaireItem r;
                                  r.id = kId;
                                  dbtest::await(app::AvanceSalaireDao(db).insertOrUpdate(r, kInstance, s, f));
                              },
                              [](app::AppDatabase &db, qint64 id) { return dbtest::await(app::AvanceSalaireDao(db).isLocalOnly(id)); },
                              [](app::AppDatabase &db) {
                                  QList<qint64> ids;
                                  for (const auto &r : dbtest::await(app::AvanceSalaireDao(db).pending(false)))
                                      ids << r.id;
                                  return ids;
                              },
                              false};
    all["parametre_frais_scolarite"] = {"parametre_frais_scolarite",
                                        [](app::AppDatabase &db, const char *t, bool s, bool f) {
                                            app::ParametreFraisScolarite r;
                                            r.id = QString::number(kId);
                                            r.instanceId = kInstance;
                                            // Here the time is a typed value, so the text has to
                                            // be parsed first; the expense and petty cash entries
                                            // above pass it on as text.
                                            r.updatedAt = at(t);
                                            dbtest::await(app::ParametreFraisScolariteDao(db).insertOrUpdate(r, s, f));
                                        },
                                        [](app::AppDatabase &db, qint64 id) { return dbtest::await(app::ParametreFraisScolariteDao(db).isLocalOnly(id)); },
                                        [](app::AppDatabase &db) {
                                            QList<qint64> ids;
                                            for (const auto &r : dbtest::await(app::ParametreFraisScolariteDao(db).pending(false)))
                                                ids << r.id.value_or(QString()).toLongLong();
                                            return ids;
                                        }};
    all["parametres_paiement"] = {"parametres_paiement",
                                  [](app::AppDatabase &db, const char *t, bool s, bool f) {
                                      app::ParametrePaiement r;
                                      r.id = kId;
                                      r.nom = QStringLiteral("frais_inscription");
                                      r.instanceId = kInstance;
                                      r.updatedAt = at(t);
                                      dbtest::await(app::ParametrePaiementDao(db).insertOrUpdate(r, s, f));
                                  },
                                  [](app::AppDatabase &db, qint64 id) { return dbtest::await(app::ParametrePaiementDao(db).isLocalOnly(id)); },
                                  [](app::AppDatabase &db) {
                                      QList<qint64> ids;
                                      for (const auto &r : dbtest::await(app::ParametrePaiementDao(db).pending(false)))
                                          ids << r.id.value_or(0);
                                      return ids;
                                  }};
    all["frais_fournitures"] = {"frais_fournitures",
                                [](app::AppDatabase &db, const char *t, bool s, bool f) {
                                    app::FraisFourniture r;
                                    r.id = kId;
                                    r.nom = QStringLiteral("Cahiers");
                                    r.instanceId = kInstance;
                                    r.updatedAt = at(t);
                                    dbtest::await(app::FraisFournitureDao(db).insertOrUpdate(r, s, f));
                                },
                                [](app::AppDatabase &db, qint64 id) { return dbtest::await(app::FraisFournitureDao(db).isLocalOnly(id)); },
                                [](app::AppDatabase &db) {
                                    QList<qint64> ids;
                                    for (const auto &r : dbtest::await(app::FraisFournitureDao(db).pending(false)))
                                        ids << r.id.value_or(0);
                                    return ids;
                                }};
    all["evenements_scolaires"] = {"evenements_scolaires",
                                   [](app::AppDatabase &db, const char *t, bool s, bool f) {
                                       app::EvenementScolaireItem r;
                                       r.id = kId;
                                       // Only a server copy brings a uuid. A local edit of a
                                       // synced row therefore arrives with an empty one, and the
                                       // row must keep the uuid it already has, or it would look
                                       // as if it had never been sent.
                                       r.uuid = f ? QStringLiteral("srv-uuid") : QString();
                                       r.titre = QStringLiteral("Fête");
                                       r.dateDebut = QStringLiteral("2025-01-01");
                                       r.instanceId = kInstance;
                                       r.updatedAt = at(t);
                                       dbtest::await(app::EvenementScolaireDao(db).insertOrUpdate(r, s, f));
                                   },
                                   [](app::AppDatabase &db, qint64 id) { return dbtest::await(app::EvenementScolaireDao(db).isLocalOnly(id)); },
                                   [](app::AppDatabase &db) {
                                       QList<qint64> ids;
                                       for (const auto &r : dbtest::await(app::EvenementScolaireDao(db).pending(false)))
                                           ids << r.id;
                                       return ids;
                                   }};
    all["planification_evaluations"] = {"planification_evaluations",
                                        [](app::AppDatabase &db, const char *t, bool s, bool f) {
                                            app::PlanificationEvaluationItem r;
                                            r.id = kId;
                                            // As with the events, the uuid is empty on a local
                                            // write, so the scenario of editing a synced row tests
                                            // that the stored one is not wiped.
                                            r.uuid = f ? QStringLiteral("srv-uuid") : QString();
                                            r.datePrevue = QStringLiteral("2025-01-01");
                                            r.classeId = 1;
                                            r.matiereId = 1;
                                            r.session = QStringLiteral("1er_trimestre");
                                            r.instanceId = kInstance;
                                            r.updatedAt = at(t);
                                            dbtest::await(app::PlanificationEvaluationDao(db).insertOrUpdate(r, s, f));
                                        },
                                        [](app::AppDatabase &db, qint64 id) { return dbtest::await(app::PlanificationEvaluationDao(db).isLocalOnly(id)); },
                                        [](app::AppDatabase &db) {
                                            QList<qint64> ids;
                                            for (const auto &r : dbtest::await(app::PlanificationEvaluationDao(db).pending(false)))
                                                ids << r.id;
                                            return ids;
                                        }};
    // Enrolments are written as a map, not a typed model, so on a local write the uuid key is
    // missing altogether instead of being empty. The last pair of braces leaves unsyncedIds
    // without a function, which callers have to test for.
    all["inscriptions"] = {"inscriptions",
                           [](app::AppDatabase &db, const char *t, bool s, bool f) {
                               QVariantMap item{{"id", kId}, {"instance_id", kInstance}, {"updated_at", QString::fromLatin1(t)}};
                               if (f)
                                   item.insert("uuid", QStringLiteral("srv-uuid"));
                               dbtest::await(app::InscriptionDao(db).insertOrUpdate(item, s, f));
                           },
                           [](app::AppDatabase &db, qint64 id) { return dbtest::await(app::InscriptionDao(db).isLocalOnlyRecord(id)); },
                           {}};
    return all;
}

// The actions a scenario is made of. The first four go through the store's write function, while
// the last three change the row directly in SQL. They travel as plain int because the data column
// is a QList<int>.
enum Step { LocalWrite, ServerWriteSame, ServerWriteLater, ServerWriteEarlier, SoftDelete, MarkError, MarkSynced };

// The three times are far apart so that each comparison is clear-cut. The soft delete in
// lifecycle() uses 2024-06-01, which lies after kT and before kLater: a copy dated kLater beats
// the deletion, one dated kEarlier loses to it.
const char *const kT = "2024-05-01T10:00:00.000";
const char *const kLater = "2099-01-01T00:00:00.000";
const char *const kEarlier = "2001-01-01T00:00:00.000";

} // namespace

class StoreProtocolTest : public QObject
{
    Q_OBJECT

private slots:
    // Crosses the eleven stores with the eleven scenarios, which gives 121 rows, each tagged with
    // its table and scenario so that a failure names both.
    void lifecycle_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<QString>("status");      // expected sync_status
        QTest::addColumn<int>("deleted");         // expected is_deleted
        QTest::addColumn<int>("syncedAtSet");     // 1 set, 0 NULL
        QTest::addColumn<int>("localOnly");       // 1, 0, -1: not checked
        QTest::addColumn<int>("listedUnsynced");  // 1, 0, -1: not checked
        QTest::addColumn<bool>("needsServerTime");
        // One scenario with the state expected after its last step; the numbers follow the same 1,
        // 0 and -1 convention as the columns above.
        struct Case
        {
            const char *tag;
            QList<int> steps;
            const char *status;
            int deleted, syncedAt, localOnly, listed;
            bool needsTime;
        };
        // Example: LocalWrite then ServerWriteLater leaves a pending row dated 2024-05-01, and a
        // server copy dated 2099 replaces it, so it ends synced, with synced_at set, neither
        // local-only nor listed. With ServerWriteSame the times are equal and the local row stays:
        // a tie goes to the unsent edit. An error row is protected in the same way, but it is not
        // listed until a new local write makes it pending again.
        const QList<Case> cases{
            {"local insert is local-only", {LocalWrite}, "pending", 0, 0, 1, 1, false},
            {"server insert is synced", {ServerWriteSame}, "synced", 0, 1, 0, 0, false},
            {"local edit of a synced row keeps its identity", {ServerWriteSame, LocalWrite}, "pending", 0, 1, 0, 1, false},
            {"pending row kept against an equal server time", {LocalWrite, ServerWriteSame}, "pending", 0, 0, 1, 1, false},
            {"pending row replaced by a later server copy", {LocalWrite, ServerWriteLater}, "synced", 0, 1, 0, 0, true},
            {"error row kept against an earlier server copy", {LocalWrite, MarkError, ServerWriteEarlier}, "error", 0, 0, -1, 0, false},
            {"error row waits for an edit", {LocalWrite, MarkError}, "error", 0, 0, -1, 0, false},
            {"edit of an error row is pushed", {LocalWrite, MarkError, LocalWrite}, "pending", 0, 0, -1, 1, false},
            {"deletion survives an older server copy", {ServerWriteSame, SoftDelete, MarkSynced, ServerWriteEarlier}, "synced", 1, 1, 0, 0, false},
            {"newer live server copy revives a deletion", {ServerWriteSame, SoftDelete, MarkSynced, ServerWriteLater}, "synced", 0, 1, 0, 0, true},
            {"local write revives a deletion", {ServerWriteSame, SoftDelete, LocalWrite}, "pending", 0, 1, 0, 1, false},
        };
        // keys() returns a list of its own, so the loop does not depend on the temporary map,
        // which is destroyed before the first pass.
        for (const QString &table : stores().keys())
            for (const Case &c : cases)
                QTest::addRow("%s: %s", qPrintable(table), c.tag)
                    << table << c.steps << QString::fromLatin1(c.status) << c.deleted << c.syncedAt << c.localOnly
                    << c.listed << c.needsTime;
    }

    void lifecycle()
    {
        QFETCH(QString, table);
        QFETCH(QList<int>, steps);
        QFETCH(QString, status);
        QFETCH(int, deleted);
        QFETCH(int, syncedAtSet);
        QFETCH(int, localOnly);
        QFETCH(int, listedUnsynced);
        QFETCH(bool, needsServerTime);
        // Only the table name travels in the data row; the functions that go with it are looked up
        // again here.
        const Store store = stores().value(table);
        // Two stores pass no time and two scenarios need one, so 4 of the 121 rows are skipped.
        if (needsServerTime && !store.passesServerTime)
            QSKIP("this store passes no server time: a pending or deleted row always wins");

        // The pending lists return rows only for a signed-in establishment, so the session has to
        // last until the final check.
        daotest::SignedIn session(kInstance);
        daotest::Database d;
        for (int step : steps) {
            switch (step) {
            // Both flags are false for a local write and both true for a server copy; the three
            // server cases differ only in their time.
            case LocalWrite: store.write(*d.owner, kT, false, false); break;
            case ServerWriteSame: store.write(*d.owner, kT, true, true); break;
            case ServerWriteLater: store.write(*d.owner, kLater, true, true); break;
            case ServerWriteEarlier: store.write(*d.owner, kEarlier, true, true); break;
            // Written in SQL because Store has no delete function. synced_at is left alone, so a
            // row that was synced before its deletion still has it set, as the scenario that
            // revives it with a local write expects.
            case SoftDelete:
                d.db->execute(QStringLiteral("UPDATE %1 SET is_deleted = 1, sync_status = 'pending', updated_at = ? WHERE id = ?").arg(table),
                              {QStringLiteral("2024-06-01T00:00:00.000"), kId});
                break;
            // Only the status changes. The row keeps its update time and its empty synced_at,
            // which is why the error scenarios expect synced_at to be NULL.
            case MarkError: d.db->execute(QStringLiteral("UPDATE %1 SET sync_status = 'error' WHERE id = ?").arg(table), {kId}); break;
            case MarkSynced:
                // Stands for a deletion that has been delivered: the row stays in the table with
                // is_deleted set. This is what allows an older server copy arriving later to be
                // recognised as outdated and not bring the record back.
                d.db->execute(QStringLiteral("UPDATE %1 SET sync_status = 'synced', synced_at = updated_at WHERE id = ?").arg(table), {kId});
                break;
            }
        }
        const QVariantMap row = d.row(table, kId);
        // Checked first, because the values of an empty map read as 0 and null and could match the
        // expected state by accident.
        QVERIFY2(!row.isEmpty(), "the row is gone");
        QCOMPARE(row.value("sync_status").toString(), status);
        QCOMPARE(row.value("is_deleted").toInt(), deleted);
        // Only whether the time is set is compared, since its value depends on the store and on
        // the step that wrote it.
        QCOMPARE(!row.value("synced_at").isNull(), syncedAtSet == 1);
        // The error scenarios give -1, so nothing is claimed there about the row being local-only.
        if (localOnly >= 0)
            QCOMPARE(store.isLocalOnly(*d.owner, kId), localOnly == 1);
        // The list is consulted only if the store has one and the row is expected to be live; for
        // a deleted row the listed value of the scenario is not checked.
        if (listedUnsynced >= 0 && store.unsyncedIds && deleted == 0)
            QCOMPARE(store.unsyncedIds(*d.owner).contains(kId), listedUnsynced == 1);
    }

    void negativeIdIsLocalOnlyWithoutRow()
    {
        // The database stays empty, so the sign of the id is all the stores have to go by.
        daotest::Database d;
        for (const Store &store : stores())
            QVERIFY2(store.isLocalOnly(*d.owner, -42), qPrintable(store.table));
    }

    void unsyncedNeedsAnEstablishment()
    {
        daotest::Database d;
        daotest::SignedIn session(kInstance);
        // Every store gets a pending row while signed in. Without these rows an empty list further
        // down would prove nothing.
        for (const Store &store : stores())
            store.write(*d.owner, kT, false, false);
        // A second session object replaces the first for the rest of the test and stands for
        // nobody being signed in. The lists must then be empty and not fall back to the rows of
        // every establishment.
        daotest::SignedIn signedOut(std::nullopt);
        for (const Store &store : stores())
            if (store.unsyncedIds)
                QVERIFY2(store.unsyncedIds(*d.owner).isEmpty(), qPrintable(store.table));
    }
};

TAVELO_TEST(StoreProtocolTest)
#include "store_protocol_test.moc"
