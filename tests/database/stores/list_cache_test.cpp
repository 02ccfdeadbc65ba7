/*
 * Checks the cached lists and lookups for students, enrolments, payments, fees and drafts:
 * filters, search, sorting, paging, totals and scope. Each test opens a database of its own,
 * writes records through the DAO and compares the ids or amounts it reads back. Two rules recur: a
 * query without an establishment finds nothing, and an empty list of allowed classes means no
 * class at all, while an unset one means no restriction. The paging tests also pin that pages read
 * earlier never hide a later change of the file.
 */
#include "tests/database/daos/dao_test_support.h"

#include "app/database/daos/eleve_dao.h"
#include "app/database/daos/inscription_dao.h"
#include "app/database/daos/inscription_draft_dao.h"
#include "app/database/daos/paiement_inscription_dao.h"
#include "app/database/daos/parametre_frais_scolarite_dao.h"
#include "app/database/daos/parametre_paiement_dao.h"
#include "app/database/sqlite/sqlite_connection.h"

#include "tests/support/test_registry.h"

#include <QTest>

namespace {

// Builds a student in the nested form the DAO takes: the phone sits under "utilisateur" and the
// class under "classe". With no classe the key is left out altogether, which gives a student
// without a class.
QVariantMap student(int id, const QString &nom, std::optional<qint64> classe, bool inscrit, bool transfert,
                    const QString &phone, const QString &photo)
{
    QVariantMap item{{"id", id},          {"instance_id", 1},      {"nom", nom},
                     {"prenom", "P"},      {"matricule", QStringLiteral("M%1").arg(id)},
                     {"is_inscrit", inscrit}, {"is_transfert", transfert}, {"photo", photo},
                     {"utilisateur", QVariantMap{{"telephone", phone}}}};
    if (classe)
        item.insert("classe", QVariantMap{{"id", *classe}, {"nom", QStringLiteral("C%1").arg(*classe)}, {"cycle", "Primaire"}});
    return item;
}

// The same id serves for the enrolment and its pupil, and the class name is derived from its id,
// so class 12 is called "C12" and can be searched for by that name.
QVariantMap enrolment(int id, qint64 classe, const QString &nom, const QString &phone, const char *created)
{
    return {{"id", id},
            {"uuid", QStringLiteral("u%1").arg(id)},
            {"instance_id", 1},
            {"created_at", QString::fromLatin1(created)},
            {"classe", QVariantMap{{"id", classe}, {"nom", QStringLiteral("C%1").arg(classe)}}},
            {"eleve", QVariantMap{{"id", id}, {"nom", nom}, {"prenom", "X"}, {"telephone", phone}}},
            {"section", "Primaire"}};
}

} // namespace

class ListCacheTest : public QObject
{
    Q_OBJECT

private slots:
    void studentFilters_data()
    {
        QTest::addColumn<QString>("filtre");
        QTest::addColumn<bool>("photoOnly");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<qint64>>("allowed");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("no filter") << QString() << false << QString() << QList<qint64>{} << QList<int>{1, 2, 3, 4};
        // The leading space and the capital must not matter: the text still selects the enrolled
        // students 1 and 3.
        QTest::newRow("enrolled, trimmed and capitalised") << " Inscrits" << false << QString() << QList<qint64>{} << QList<int>{1, 3};
        // Student 4 is not enrolled either but is marked as transferred, so only student 2 is
        // left.
        QTest::newRow("not enrolled leaves transfers out") << "non_inscrits" << false << QString() << QList<qint64>{} << QList<int>{2};
        QTest::newRow("transfers") << "transferes" << false << QString() << QList<qint64>{} << QList<int>{4};
        // A filter that is not recognised is ignored; it does not empty the list.
        QTest::newRow("unknown filter") << "tous" << false << QString() << QList<qint64>{} << QList<int>{1, 2, 3, 4};
        // Student 2 has a photo of two spaces and students 3 and 4 an empty one, so only student 1
        // counts as having a photo.
        QTest::newRow("photo only, blank photo dropped") << QString() << true << QString() << QList<qint64>{} << QList<int>{1};
        // With its space removed the search becomes 62045, which is found in the stored 620457891
        // of student 3.
        QTest::newRow("phone typed with spaces") << QString() << false << "620 45" << QList<qint64>{} << QList<int>{3};
        QTest::newRow("restricted classes") << QString() << false << QString() << QList<qint64>{10} << QList<int>{1, 2};
    }
    void studentFilters()
    {
        QFETCH(QString, filtre);
        QFETCH(bool, photoOnly);
        QFETCH(QString, search);
        QFETCH(QList<qint64>, allowed);
        QFETCH(QList<int>, ids);
        daotest::Database d;
        app::EleveDao dao(*d.owner);
        dbtest::await(dao.insertOrUpdate(student(1, "Alpha", 10, true, false, "111", "a.jpg")));
        dbtest::await(dao.insertOrUpdate(student(2, "Bah", 10, false, false, "222", "  ")));
        dbtest::await(dao.insertOrUpdate(student(3, "Camara", 11, true, false, "620457891", "")));
        dbtest::await(dao.insertOrUpdate(student(4, "Diallo", 11, false, true, "444", "")));
        app::EleveDao::Query q;
        q.instanceId = 1;
        q.perPage = 50;
        // A null filter, search or class list in the data row leaves that field of the query
        // untouched, so the "no filter" row tests the query's own defaults.
        if (!filtre.isNull())
            q.filtre = filtre;
        if (!search.isEmpty())
            q.search = search;
        // An empty list in the data table stands for "no restriction" and must not be passed on,
        // because the DAOs here take an explicit empty list as "no class allowed".
        if (!allowed.isEmpty())
            q.allowedClasseIds = allowed;
        q.hasPhotoOnly = photoOnly;
        const auto page = dbtest::await(dao.queryPage(q));
        QList<int> got;
        for (const auto &item : page.items)
            got << item.value("id").toInt();
        // The names run alphabetically in the order of the ids, so this comparison pins the order
        // of the page as well as its content.
        QCOMPARE(got, ids);
        QCOMPARE(page.total, qint64(ids.size()));
    }

    void studentPaging()
    {
        daotest::Database d;
        app::EleveDao dao(*d.owner);
        // The number is padded to two digits so that the text order N01 to N25 equals the order of
        // the ids. Without padding N10 would sort before N2 and the expected first ids would be
        // wrong.
        for (int i = 1; i <= 25; ++i)
            dbtest::await(dao.insertOrUpdate(student(i, QStringLiteral("N%1").arg(i, 2, 10, QLatin1Char('0')), 10, true, false, "", "")));
        app::EleveDao::Query q;
        q.instanceId = 1;
        q.perPage = 10;
        q.page = 3;
        auto page = dbtest::await(dao.queryPage(q));
        QCOMPARE(page.total, qint64(25));
        // Page 3 of 10 skips 20 of the 25 rows, which leaves 5 and starts at id 21. The total
        // still counts all 25.
        QCOMPARE(page.items.size(), 5);
        QCOMPARE(page.items.first().value("id").toInt(), 21);
        q.page = 0; // below 1 counts as the first page
        q.sortDirection = QStringLiteral("DESC");
        page = dbtest::await(dao.queryPage(q));
        QCOMPARE(page.items.first().value("id").toInt(), 25);
        // With no establishment the query must return nothing, not the students of every
        // establishment.
        q.instanceId.reset();
        QCOMPARE(dbtest::await(dao.queryPage(q)).total, qint64(0));
    }

    // The ids of a query are read once for its pages; any change of the
    // file since, through this connection or another, is seen by the next
    // page, and so is a change inside an open transaction.
    void studentPagesFollowWrites_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<qint64>("total");
        // The first id expected on page 2 after the change. A new student "A" sorts ahead of N01
        // and pushes N10 onto page 2, so 10; removing N03, or renaming it to "Z", pulls N12 up to
        // the top of page 2, so 12.
        QTest::addColumn<int>("firstId");
        QTest::newRow("nothing") << "" << qint64(25) << 11;
        QTest::newRow("a new student first") << "insert" << qint64(26) << 10;
        QTest::newRow("a student deleted") << "delete" << qint64(24) << 12;
        QTest::newRow("a student renamed last") << "rename" << qint64(25) << 12;
        QTest::newRow("a row removed by SQL") << "sql" << qint64(24) << 12;
        QTest::newRow("another connection") << "other" << qint64(26) << 10;
        QTest::newRow("inside a transaction") << "transaction" << qint64(26) << 10;
    }
    void studentPagesFollowWrites()
    {
        QFETCH(QString, change);
        QFETCH(qint64, total);
        QFETCH(int, firstId);
        daotest::Database d;
        app::EleveDao dao(*d.owner);
        for (int i = 1; i <= 25; ++i)
            dbtest::await(dao.insertOrUpdate(student(i, QStringLiteral("N%1").arg(i, 2, 10, QLatin1Char('0')), 10, true, false, "", "")));
        app::EleveDao::Query q;
        q.instanceId = 1;
        q.perPage = 10;
        q.page = 2;
        // This first read is what makes the test meaningful: it lets the DAO keep the ids of the
        // query, so that a change made afterwards could be missed.
        QCOMPARE(dbtest::await(dao.queryPage(q)).items.first().value("id").toInt(), 11);
        // Writes the row in plain SQL, past the DAO, so no DAO method can take note of the change.
        // The columns the list depends on, such as search_blob and data_json, therefore have to be
        // filled by hand.
        const QString insertA = QStringLiteral(
            "INSERT INTO eleves (id, instance_id, nom, prenom, is_deleted, cycle, is_inscrit, search_blob, data_json, "
            "created_at, updated_at, sync_status) VALUES (99, 1, 'A', 'P', 0, '', 1, 'a p', '{\"id\":99}', 'x', 'x', "
            "'synced')");
        const bool inTransaction = change == QLatin1String("transaction");
        if (change == QLatin1String("insert")) {
            dbtest::await(dao.insertOrUpdate(student(99, QStringLiteral("A"), 10, true, false, "", "")));
        } else if (inTransaction) {
            // The transaction is left open while page 1 is read, so the new row has to be counted
            // before it is committed.
            d.db->exec(QStringLiteral("BEGIN"));
            d.db->execute(insertA);
        } else if (change == QLatin1String("delete")) {
            // A deletion arrives as an ordinary record carrying the is_delete flag; the student
            // must then drop out of the list and the total falls to 24.
            QVariantMap gone = student(3, QStringLiteral("N03"), 10, true, false, "", "");
            gone.insert("is_delete", true);
            dbtest::await(dao.insertOrUpdate(gone));
        } else if (change == QLatin1String("rename")) {
            dbtest::await(dao.insertOrUpdate(student(3, QStringLiteral("Z"), 10, true, false, "", "")));
        } else if (change == QLatin1String("sql")) {
            d.db->execute(QStringLiteral("DELETE FROM eleves WHERE id = 3"));
        } else if (change == QLatin1String("other")) {
            auto other = app::SqliteConnection::open(d.dir->filePath(QStringLiteral("tavelo.db")));
            // Lets the second connection wait up to 5000 ms for a lock on the shared file instead
            // of failing at once.
            other->exec(QStringLiteral("PRAGMA busy_timeout = 5000"));
            other->execute(insertA);
        }
        // The first page of the same query, then page 2 again.
        q.page = 1;
        const auto first = dbtest::await(dao.queryPage(q));
        // The rollback comes before the comparisons because a failing QCOMPARE leaves the
        // function, which would skip it and leave the transaction open.
        if (inTransaction)
            d.db->exec(QStringLiteral("ROLLBACK"));
        QCOMPARE(first.total, total);
        q.page = 2;
        const auto second = dbtest::await(dao.queryPage(q));
        if (inTransaction) {
            // Ids read inside the transaction must not outlive its rollback: student 99 is gone
            // again, so the total is back to 25 and page 2 starts at 11.
            QCOMPARE(second.total, qint64(25));
            QCOMPARE(second.items.first().value("id").toInt(), 11);
        } else {
            QCOMPARE(second.total, total);
            QCOMPARE(second.items.first().value("id").toInt(), firstId);
        }
    }

    void parentPhoneRespectsScope()
    {
        daotest::Database d;
        app::EleveDao dao(*d.owner);
        dbtest::await(dao.insertOrUpdate(student(1, "Alpha", 10, true, false, "620457891", "")));
        dbtest::await(dao.insertOrUpdate(student(2, "Bah", std::nullopt, true, false, "620457891", "")));
        // The typed number carries the country prefix and spaces, yet has to match the stored
        // 620457891. Without a class restriction the student who has no class is found too, hence
        // 2.
        QCOMPARE(dbtest::await(dao.queryByParentPhone("+224 620 45 78 91", std::nullopt, 1)).size(), 2);
        // A user restricted to class 10 sees no student without a class.
        const auto scoped = dbtest::await(dao.queryByParentPhone("620457891", QList<qint64>{10}, 1));
        QCOMPARE(scoped.size(), 1);
        QCOMPARE(scoped.first().value("id").toInt(), 1);
        // An empty list allows no class, so nothing is found; treating it like std::nullopt would
        // show every student to a user who may see none.
        QVERIFY(dbtest::await(dao.queryByParentPhone("620457891", QList<qint64>{}, 1)).isEmpty());
        // Leaving the classes unrestricted does not make up for a missing establishment.
        QVERIFY(dbtest::await(dao.queryByParentPhone("620457891", std::nullopt, std::nullopt)).isEmpty());
    }

    void enrolmentQueries_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("sortField");
        QTest::addColumn<QString>("sortDirection");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("default newest first") << QString() << QString("created_at") << QString("desc") << QList<int>{3, 2, 1};
        // Only the unknown field is replaced: the direction given is still honoured, which yields
        // 1, 2, 3 and not the newest-first order of the default.
        QTest::newRow("unknown sort falls back to created_at") << QString() << QString("nom") << QString("ASC") << QList<int>{1, 2, 3};
        // By name the order is Alpha (2), Bah (3), Zeta (1), which differs from both date orders,
        // so a sort that was ignored would show.
        QTest::newRow("name ascending") << QString() << QString("eleve_nom") << QString("asc") << QList<int>{2, 3, 1};
        // Here the stored phone has spaces as well, "620 45 78 91".
        QTest::newRow("phone digits typed with a space") << QString("620 45") << QString("created_at") << QString("desc") << QList<int>{2};
        // The text matches the class name C12 regardless of case.
        QTest::newRow("class name") << QString("c12") << QString("created_at") << QString("desc") << QList<int>{3};
    }
    void enrolmentQueries()
    {
        QFETCH(QString, search);
        QFETCH(QString, sortField);
        QFETCH(QString, sortDirection);
        QFETCH(QList<int>, ids);
        daotest::Database d;
        app::InscriptionDao dao(*d.owner);
        // The two flags say that the record is synced and that it comes from the server. Dates
        // rise with the ids, so newest first means 3, 2, 1.
        dbtest::await(dao.insertOrUpdate(enrolment(1, 11, "Zeta", "111", "2024-01-01T00:00:00"), true, true));
        dbtest::await(dao.insertOrUpdate(enrolment(2, 11, "Alpha", "620 45 78 91", "2024-01-02T00:00:00"), true, true));
        dbtest::await(dao.insertOrUpdate(enrolment(3, 12, "Bah", "333", "2024-01-03T00:00:00"), true, true));
        app::InscriptionDao::Query q;
        q.instanceId = 1;
        q.sortField = sortField;
        q.sortDirection = sortDirection;
        if (!search.isEmpty())
            q.search = search;
        const auto page = dbtest::await(dao.queryPage(q));
        QList<int> got;
        for (const auto &item : page.items)
            got << item.value("id").toInt();
        QCOMPARE(got, ids);
    }

    void parentLookupNeedsAnEstablishment()
    {
        daotest::Database d;
        app::InscriptionDao dao(*d.owner);
        QVariantMap item = enrolment(1, 11, "Alpha", "999", "2024-01-01T00:00:00");
        // The parent's number is stored with the prefix 00224 and looked up with +224 and spaces.
        // The pupil has a different phone, 999, so the match can only come from the parent.
        item.insert("parent", QVariantMap{{"id", 44}, {"nom", "Bah"}, {"telephone", "00224620457891"}});
        dbtest::await(dao.insertOrUpdate(item, true, true));
        const auto found = dbtest::await(dao.findParentByTelephone("+224 620 45 78 91", 1));
        QVERIFY(found);
        QCOMPARE(found->value("parentId").toInt(), 44);
        QVERIFY(!dbtest::await(dao.findParentByTelephone("620457891", std::nullopt)));
        // One digit short of the stored number: this lookup compares the whole number and, unlike
        // the list search, accepts no partial match.
        QVERIFY(!dbtest::await(dao.findParentByTelephone("62045789", 1)));
    }

    void paymentTotalsAndLimit()
    {
        daotest::Database d;
        app::PaiementInscriptionDao dao(*d.owner);
        // The first payment gives its amount as the text "150 000", so the total is right only if
        // the space is removed before the amount is turned into a number. The dates rise with the
        // ids from 2024-01-01 to 2024-01-25.
        for (int i = 1; i <= 25; ++i)
            dbtest::await(dao.insertOrUpdate({{"id", i},
                                              {"instance_id", 1},
                                              {"montant", i == 1 ? QVariant("150 000") : QVariant(1000)},
                                              {"created_at", QStringLiteral("2024-01-%1").arg(i, 2, 10, QLatin1Char('0'))},
                                              {"inscription", QVariantMap{{"classe", QVariantMap{{"id", 5}, {"nom", "CM2"}}}}}},
                                             true, true));
        auto page = dbtest::await(dao.queryPage(std::nullopt, std::nullopt, 1, 10, std::nullopt));
        QCOMPARE(page.items.size(), 10);
        QCOMPARE(page.total, qint64(25));
        // The sum covers all 25 matching payments, 174000, and not just the 10 on the page.
        QCOMPARE(page.totalAmount, 150000.0 + 24 * 1000.0);
        // The newest payment comes first.
        QCOMPARE(page.items.first().value("id").toInt(), 25);
        page = dbtest::await(dao.queryPage(QList<qint64>{5}, std::nullopt, 1, 100, QStringLiteral("cm2")));
        QCOMPARE(page.total, qint64(25));
        // No allowed class gives a total of 0, whereas the unset list in the first query gave all
        // 25.
        QCOMPARE(dbtest::await(dao.queryPage(QList<qint64>{}, std::nullopt, 1, 100, std::nullopt)).total, qint64(0));
    }

    void feeLookupsStayInTheirYear()
    {
        daotest::Database d;
        app::ParametrePaiementDao params(*d.owner);
        app::ParametrePaiement p;
        p.id = 1;
        p.nom = "frais_inscription";
        p.montant = 50000;
        p.instanceId = 3;
        p.anneeId = 4;
        dbtest::await(params.insertOrUpdate(p, true));
        // The last argument is the year. The only record belongs to year 4, so a lookup for year 5
        // must come back empty and not borrow the amount of another year.
        QVERIFY(!dbtest::await(params.getLatestByNom("frais_inscription", 12, 3, 5)));
        QVERIFY(dbtest::await(params.getLatestByNom("frais_inscription", 12, 3, 4)));
        QVERIFY(!dbtest::await(params.getLatestByNom("frais_inscription", 12, std::nullopt, 4)));
        // The same object is saved again under a new id and without a year. A record like that
        // serves years that have none of their own, so year 5 now gets 60000.
        p.id = 2;
        p.anneeId.reset();
        p.montant = 60000;
        dbtest::await(params.insertOrUpdate(p, true));
        QCOMPARE(dbtest::await(params.getLatestByNom("frais_inscription", 12, 3, 5))->montant, 60000.0);

        app::ParametreFraisScolariteDao fees(*d.owner);
        app::ParametreFraisScolarite f;
        f.id = "9";
        f.classeId = 12;
        f.instanceId = 3;
        f.anneeId = 4;
        f.montant = "900000";
        dbtest::await(fees.insertOrUpdate(f, true));
        // The only fee for class 12 is tied to year 4, so year 5 finds nothing.
        QVERIFY(!dbtest::await(fees.getByClasseId(12, 3, 5)));
        QCOMPARE(dbtest::await(fees.getByClasseId(12, 3, 4))->montant, QStringLiteral("900000"));
        QVERIFY(!dbtest::await(fees.getByClasseId(12, std::nullopt, 4)));
    }

    void drafts()
    {
        daotest::Database d;
        // The signed-in establishment has to be set first, since listForCurrentInstance takes no
        // id and depends on the session.
        daotest::SignedIn session(2);
        app::InscriptionDraftDao dao(*d.owner);
        const auto first = dbtest::await(dao.upsert(std::nullopt, "Draft A", {{"step", 1}}));
        const auto second = dbtest::await(dao.upsert(std::nullopt, "Draft B", {{"step", 2}}));
        QVERIFY(first && second);
        // The list is ordered by last change. The short wait gives the next save a later time than
        // "Draft B"; within the same millisecond the two could tie and the order would be open.
        QTest::qWait(2);
        // Saving with a known id updates that draft and returns the same id, so the list still
        // holds two entries, with the edited one now in front.
        QCOMPARE(dbtest::await(dao.upsert(first, "Draft A2", {{"step", 3}})), first);
        auto list = dbtest::await(dao.listForCurrentInstance());
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.first().value("id").toLongLong(), *first);
        QCOMPARE(list.first().value("payload").toMap().value("step").toInt(), 3);
        dbtest::await(dao.deleteById(*first));
        QVERIFY(!dbtest::await(dao.getById(*first)));
        // Saving over a draft that no longer exists is a failure, not a success.
        QVERIFY(!dbtest::await(dao.upsert(first, "Draft A3", {})));
        // The stored text is not valid JSON. The draft must still load, with an empty payload, so
        // that one damaged row does not make it unreachable.
        d.db->execute("UPDATE inscription_drafts SET payload_json = 'pas du json' WHERE id = ?", {*second});
        QVERIFY(dbtest::await(dao.getById(*second))->value("payload").toMap().isEmpty());
    }
};

TAVELO_TEST(ListCacheTest)
#include "list_cache_test.moc"
