// The account types and daily accounts services on a real database file,
// the fake back end and the real session and synchronisation services:
// offline work meeting a whole run (the account ends on its type's server
// id), refusals kept on the row, a deletion the back end no longer knows,
// the offline pages and the local work merged into the first page only.
#include "tests/support/feature_fixture.h"
#include "tests/support/school_backend.h"
#include "tests/support/test_registry.h"

#include "app/core/service_registry.h"
#include "app/services/comptes_journaliers/compte_journalier_api_service.h"
#include "app/services/comptes_journaliers/compte_journalier_list_mapper.h"
#include "app/services/comptes_journaliers/compte_journalier_statistics.h"
#include "app/services/type_compte_journalier/type_compte_journalier_api_service.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace app;
using testsupport::Envelope;
using testsupport::FeatureFixture;
using testsupport::ScriptedAnswer;

namespace {

// Handed to signIn by ComptesEnv and by the first test, which builds its own fixture. The accented
// keys are part of the value, so keep the source file in UTF-8.
const QStringList kComptesKeys{QStringLiteral("afficher_compte_journalier"), QStringLiteral("créer_compte_journalier"),
                               QStringLiteral("modifier_compte_journalier"),
                               QStringLiteral("supprimer_compte_journalier"),
                               QStringLiteral("afficher_type_compte_journalier"),
                               QStringLiteral("créer_type_compte_journalier")};

// Signs in, builds both services, waits for their onInit, starts synchronisation and then takes
// the connection, so a test body begins with everything ready. The fixture is a member and is
// built before the constructor body runs. The pointers stay null until that body assigns them, and
// this struct never deletes what they point to.
struct ComptesEnv {
    ComptesEnv()
    {
        f.signIn(kComptesKeys);
        types = f.putService<TypeCompteJournalierApiService>();
        comptes = f.putService<CompteJournalierApiService>();
        QCoro::waitFor(types->onInit());
        QCoro::waitFor(comptes->onInit());
        f.startSync();
        db = QCoro::waitFor(f.database->database());
    }

    // Writes the row straight to the table, without going through the service, so no creation is
    // attempted for it. The balance is fixed at the text '1000', which the statistics test relies
    // on for its total. synced_at is filled for the status "synced" and left null for another one,
    // so the two columns agree.
    void storedCompte(qint64 id, const QString &nom, const QString &status = QStringLiteral("synced"))
    {
        db->execute(QStringLiteral("INSERT INTO comptes_journaliers (id, nom_compte, montant_solde, instance_id, "
                                   "is_deleted, created_at, updated_at, synced_at, sync_status) "
                                   "VALUES (?, ?, '1000', ?, 0, '2025-01-01T08:00:00', '2025-01-01T08:00:00', ?, ?)"),
                    {id, nom, FeatureFixture::kInstance,
                     status == QLatin1String("synced") ? QVariant(QStringLiteral("2025-01-01T08:00:00")) : QVariant(),
                     status});
    }

    // A row that is not there gives an empty string, so comparing it with a real status fails
    // instead of passing unnoticed.
    QString status(const QString &table, qint64 id) { return f.row(table, id).value("sync_status").toString(); }

    FeatureFixture f;
    TypeCompteJournalierApiService *types = nullptr;
    CompteJournalierApiService *comptes = nullptr;
    SqliteConnection *db = nullptr;
};

// The balance is text, as the request body later carries it. Without a type the key is left out
// altogether rather than sent as null, which is how the tests make an account that has no type to
// wait for.
QVariantMap comptePayload(const QString &nom, std::optional<qint64> typeId)
{
    QVariantMap payload{{QStringLiteral("nom_compte"), nom}, {QStringLiteral("numero_compte"), QStringLiteral("N-1")},
                        {QStringLiteral("montant_solde"), QStringLiteral("-2500")}};
    if (typeId)
        payload.insert(QStringLiteral("type_compte_journalier_id"), *typeId);
    return payload;
}

} // namespace

// Qt Test runs the private slots one after the other. A slot whose name ends in _data fills a
// table, and the slot of the same name without that ending then runs once per row, with cleanup
// after each run.
class ComptesJournaliersServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The registry is one shared instance while the tests build their own fixtures, so it is
    // emptied between them. The fixture is a local of the test and is already destroyed when this
    // runs, also when a failed check made the test return early.
    void cleanup() { ServiceRegistry::instance().clear(); }

    // A type and an account on it, both made offline: one run sends the
    // type first, the account waits for its server id and goes out naming
    // it; here the account's column follows the type's id.
    void offlineTypeAndAccountMeetOneRun()
    {
        // Set up by hand because the school back end has to be installed before the sign-in, and
        // ComptesEnv signs in within its constructor. The services are also used here without a
        // call to onInit.
        FeatureFixture f;
        testsupport::SchoolBackend school(f.backend, FeatureFixture::kInstance, 6);
        school.install();
        f.signIn(kComptesKeys);
        auto *types = f.putService<TypeCompteJournalierApiService>();
        auto *comptes = f.putService<CompteJournalierApiService>();
        f.startSync();
        SqliteConnection *db = QCoro::waitFor(f.database->database());

        f.goOffline();
        const auto type = QCoro::waitFor(types->create(QStringLiteral("Mobile money"), QString()));
        QVERIFY(type.outcome.keptLocally());
        QCOMPARE(type.outcome.message, QStringLiteral("Type créé localement (sera synchronisé plus tard)"));
        const qint64 localType = type.record->id->toLongLong();
        // A record made offline carries a negative id until a run gives it the server's positive
        // one. The sign tells the two apart here and in the checks after syncAll.
        QVERIFY(localType < 0);
        const auto compte = QCoro::waitFor(comptes->create(comptePayload(QStringLiteral("Wallet Orange"), localType)));
        QVERIFY(compte.outcome.keptLocally());
        // The payload named the type by its temporary id alone; the service found the name in the
        // local data, so the screen can show it before anything is sent.
        QCOMPARE(compte.record->typeCompteJournalierNom, std::optional<QString>(QStringLiteral("Mobile money")));
        const qint64 localCompte = compte.record->id->toLongLong();
        QVERIFY(localCompte < 0);

        f.goOnline();
        QCoro::waitFor(f.sync->syncAll());
        QCOMPARE(f.sync->status(), QStringLiteral("completed"));

        // Looked up by name because the id changes during the run. Exactly one row shows that the
        // temporary row became the server's row and was not left beside it, which the account
        // check below repeats.
        const QList<QVariantMap> typeRows = db->query("SELECT * FROM types_compte_journalier WHERE nom = 'Mobile money'");
        QCOMPARE(typeRows.size(), 1);
        const qint64 serverType = typeRows.first().value("id").toLongLong();
        QVERIFY(serverType > 0);
        const QList<QVariantMap> compteRows = db->query("SELECT * FROM comptes_journaliers WHERE nom_compte = 'Wallet Orange'");
        QCOMPARE(compteRows.size(), 1);
        const qint64 serverCompte = compteRows.first().value("id").toLongLong();
        QVERIFY(serverCompte > 0);
        // The local link was written with the negative id, so this fails if the run renumbers the
        // type without also updating the accounts that point to it.
        QCOMPARE(compteRows.first().value("type_compte_journalier_id").toLongLong(), serverType);
        QCOMPARE(compteRows.first().value("sync_status").toString(), QStringLiteral("synced"));
        // The same link seen from the back end: what it stored must name the id it gave the type
        // itself, not just agree with the local table.
        QCOMPARE(school.row(QStringLiteral("/comptes-journaliers"), serverCompte).value("type_compte_journalier_id").toInteger(),
                 serverType);
        // The account never went out naming the temporary type.
        for (const auto &post : f.backend.requestsTo("POST", "/comptes-journaliers"))
            QVERIFY(post.json().toObject().value("type_compte_journalier_id").toInteger() > 0);
        // toInteger gives 0 for a missing key, so the loop above also rejects an account sent with
        // no type at all. The body keeps the balance as text, sign included, and leaves out the
        // columns that matter to the local database.
        const QJsonObject body = f.backend.requestsTo("POST", "/comptes-journaliers").first().json().toObject();
        QCOMPARE(body.value("montant_solde").toString(), QStringLiteral("-2500"));
        QVERIFY(!body.contains("id") && !body.contains("uuid") && !body.contains("instance_id"));
    }

    // Each answer to a creation, as the screen will see it and the row keeps
    // it: a refusal is never "saved locally" and is not sent again.
    void creationAnswers_data()
    {
        // status is what the back end answers, kind is the outcome the caller gets, rowStatus is
        // what the row keeps in sync_status, and message is the text for the screen.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("rowStatus");
        QTest::addColumn<QString>("message");
        QTest::newRow("422") << 422 << "refused" << "error" << "Le nom est déjà pris";
        QTest::newRow("403") << 403 << "refused" << "error" << "Le nom est déjà pris";
        QTest::newRow("409") << 409 << "refused" << "error" << "Le nom est déjà pris";
        // The scripted body says "Le nom est déjà pris" for this status too, yet the local
        // creation text is expected: for 500 and 429 the back end's message is not shown, and the
        // row stays pending for a later run.
        QTest::newRow("500") << 500 << "kept" << "pending" << "Compte créé localement (sera synchronisé plus tard)";
        QTest::newRow("429") << 429 << "kept" << "pending" << "Compte créé localement (sera synchronisé plus tard)";
    }
    // Creates one account against the scripted status, checks the outcome and the stored row, then
    // runs the account step alone and counts how many further creations go out.
    void creationAnswers()
    {
        QFETCH(int, status);
        QFETCH(QString, kind);
        QFETCH(QString, rowStatus);
        QFETCH(QString, message);
        ComptesEnv env;
        env.f.backend.on("POST", "/comptes-journaliers",
                         ScriptedAnswer::json(status, Envelope().success(false).message("Le nom est déjà pris")));
        const auto made = QCoro::waitFor(env.comptes->create(comptePayload(QStringLiteral("Caisse"), std::nullopt)));
        // Both flags are compared on every row, so an outcome that claimed to be refused and kept
        // at once would fail.
        QCOMPARE(made.outcome.refused(), kind == QLatin1String("refused"));
        QCOMPARE(made.outcome.keptLocally(), kind == QLatin1String("kept"));
        QCOMPARE(made.outcome.message, message);
        // A refused creation still returns its record, and the row stays in the table with the
        // status "error"; this id is what finds it.
        const qint64 id = made.record->id->toLongLong();
        QCOMPARE(env.status("comptes_journaliers", id), rowStatus);

        // A run does not send a refused row again.
        const int before = env.f.backend.count("POST", "/comptes-journaliers");
        env.f.backend.on("GET", "/comptes-journaliers", ScriptedAnswer::json(200, Envelope().success(true).data(QJsonArray())));
        // The step has to return true on all five rows, including those whose account is still
        // waiting. The list request is scripted as an empty success just before, so it cannot be
        // the cause of a failure.
        QVERIFY(QCoro::waitFor(env.f.sync->runStepExclusive(CompteJournalierApiService::kStep)));
        // The creation itself was already posted, hence the difference: for 422 the count does not
        // move during the run, while for 500 the pending row is posted one more time.
        QCOMPARE(env.f.backend.count("POST", "/comptes-journaliers") - before, kind == QLatin1String("refused") ? 0 : 1);
    }

    // The same rule for the types, and a deletion the back end no longer
    // knows (404) ends deleted and synced, for both tables.
    void typeRefusalAndDeletionsOfMissingRows()
    {
        ComptesEnv env;
        env.f.backend.on("POST", "/types-compte-journalier",
                         ScriptedAnswer::json(422, Envelope().success(false).message("Nom invalide")));
        // The name plays no part in the refusal; the scripted 422 decides it. The service must
        // pass on the back end's message and keep the row as "error", as it does for accounts.
        const auto refused = QCoro::waitFor(env.types->create(QStringLiteral("?"), QString()));
        QVERIFY(refused.outcome.refused());
        QCOMPARE(refused.outcome.message, QStringLiteral("Nom invalide"));
        QCOMPARE(env.status("types_compte_journalier", refused.record->id->toLongLong()), QStringLiteral("error"));

        // Positive ids and the status "synced" make these rows look known to the back end, so
        // removing them has to send a DELETE, which is then answered with 404.
        env.db->execute("INSERT INTO types_compte_journalier (id, nom, instance_id, is_deleted, created_at, updated_at, "
                        "synced_at, sync_status) VALUES (31, 'Banque', ?, 0, '2025-01-01', '2025-01-01', '2025-01-01', "
                        "'synced')",
                        {FeatureFixture::kInstance});
        env.storedCompte(41, QStringLiteral("Caisse principale"));
        env.f.backend.on("DELETE", "/types-compte-journalier/31",
                         ScriptedAnswer::json(404, Envelope().success(false).message("Introuvable")));
        env.f.backend.on("DELETE", "/comptes-journaliers/41",
                         ScriptedAnswer::json(404, Envelope().success(false).message("Introuvable")));
        // A 404 means the goal is already reached, so the caller sees a saved outcome rather than
        // a refusal.
        const WriteOutcome typeGone = QCoro::waitFor(env.types->remove(31));
        const WriteOutcome compteGone = QCoro::waitFor(env.comptes->remove(41));
        QVERIFY(typeGone.saved());
        QVERIFY(compteGone.saved());
        // The rows are still there, marked deleted and synced, which leaves nothing for a later
        // run to send. Compare the end of this test, where the row really disappears.
        for (const auto &[table, id] : {std::pair<QString, qint64>{"types_compte_journalier", 31},
                                        std::pair<QString, qint64>{"comptes_journaliers", 41}}) {
            const QVariantMap row = env.f.row(table, id);
            QCOMPARE(row.value("is_deleted").toInt(), 1);
            QCOMPARE(row.value("sync_status").toString(), QStringLiteral("synced"));
        }

        // A type never sent is removed here, with no request.
        env.f.goOffline();
        const auto local = QCoro::waitFor(env.types->create(QStringLiteral("Coffre"), QString()));
        const qint64 localId = local.record->id->toLongLong();
        // The row exists on this device alone, so it is dropped from the table instead of being
        // marked: the lookup below must come back empty, not with is_deleted at 1.
        const WriteOutcome removed = QCoro::waitFor(env.types->remove(localId));
        QVERIFY(removed.saved());
        QCOMPARE(removed.message, QStringLiteral("Type supprimé localement"));
        QVERIFY(env.f.row("types_compte_journalier", localId).isEmpty());
    }

    // Offline: 45 accounts at 30 a page give a second page of 15 and a
    // third empty one; the account waiting to be sent is shown once.
    // Online: the waiting account heads the first page only.
    void pagesAndTheWaitingAccount()
    {
        ComptesEnv env;
        // 44 stored accounts plus the one created below make the 45. Numbers are padded to two
        // digits, so "Compte 02" sorts before "Compte 10" as text, and "Compte zz attente" comes
        // after them all.
        for (int i = 1; i <= 44; ++i)
            env.storedCompte(i, QStringLiteral("Compte %1").arg(i, 2, 10, QLatin1Char('0')));
        env.f.goOffline();
        const auto waiting = QCoro::waitFor(env.comptes->create(comptePayload(QStringLiteral("Compte zz attente"), std::nullopt)));
        QVERIFY(waiting.outcome.keptLocally());
        const QString waitingId = *waiting.record->id;

        int seen = 0;
        for (int page = 1; page <= 3; ++page) {
            // With 45 rows at 30 a page, page 1 holds 30 and page 2 holds 15. Page 3 is past the
            // end but still a success: its list is empty, while last_page stays 2 and total stays
            // 45.
            const QVariantMap result = QCoro::waitFor(env.comptes->getAll(page, 30));
            QCOMPARE(result.value("success").toBool(), true);
            QCOMPARE(result.value("last_page").toInt(), 2);
            QCOMPARE(result.value("total").toInt(), 45);
            const QVariantList data = result.value("data").toList();
            QCOMPARE(data.size(), page == 1 ? 30 : page == 2 ? 15 : 0);
            for (const QVariant &item : data)
                seen += item.toMap().value("id").toString() == waitingId ? 1 : 0;
        }
        // Counted over all three pages, so both an account missing from the pages and one repeated
        // on two of them would fail.
        QCOMPARE(seen, 1);

        env.f.goOnline();
        // From here the pages come from the back end's own list of 44 accounts, which does not
        // contain the waiting one.
        auto &listed = env.f.declare(QStringLiteral("/comptes-journaliers"), {"nom_compte"}, {});
        QList<QJsonObject> rows;
        for (int i = 1; i <= 44; ++i)
            rows << QJsonObject{{"id", i}, {"nom_compte", QStringLiteral("Compte %1").arg(i)}, {"instance_id", FeatureFixture::kInstance}};
        listed.seed(rows);
        // The create would be sent by any push: the back end keeps it waiting.
        env.f.backend.on("POST", "/comptes-journaliers", ScriptedAnswer::json(503, Envelope().success(false)));
        // Starts again at zero, because the offline loop left it at 1.
        seen = 0;
        for (int page = 1; page <= 2; ++page) {
            const QVariantMap result = QCoro::waitFor(env.comptes->getAll(page, 30));
            for (const QVariant &item : result.value("data").toList())
                seen += item.toMap().value("id").toString() == waitingId ? 1 : 0;
            // The waiting account is put ahead of the back end's rows on page 1. Merging it into
            // page 2 as well would bring seen to 2.
            if (page == 1)
                QCOMPARE(result.value("data").toList().first().toMap().value("id").toString(), waitingId);
            // The total is the back end's figure and does not count the merged account: 44 here,
            // against 45 offline, where the waiting row is part of the local table.
            QCOMPARE(result.value("total").toInt(), 44);
        }
        QCOMPARE(seen, 1);
    }

    // The statistics count every account stored, not a page.
    void statisticsOfEveryAccount()
    {
        ComptesEnv env;
        for (int i = 1; i <= 45; ++i)
            env.storedCompte(i, QStringLiteral("Compte %1").arg(i));
        const CompteJournalierStatistics stats = QCoro::waitFor(env.comptes->statistics());
        // storedCompte gives each account 1000, so 45 accounts make 45000. Reading just a page of
        // 30 would give 30000.
        QCOMPARE(stats.count, 45);
        QCOMPARE(stats.totalBalance.francs(), 45000);
    }

    // An amount is digits with at most one minus in front. Other text has no value at all, which
    // is different from a value of zero.
    void wholeFrancs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qlonglong>("francs");
        QTest::newRow("plain") << "1500000" << true << 1500000LL;
        QTest::newRow("minus") << "-2500" << true << -2500LL;
        QTest::newRow("letters") << "abc" << false << 0LL;
        QTest::newRow("decimal") << "12.5" << false << 0LL;
        QTest::newRow("lone minus") << "-" << false << 0LL;
        QTest::newRow("inner minus") << "25-00" << false << 0LL;
        QTest::newRow("empty") << "" << false << 0LL;
    }
    void wholeFrancs()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qlonglong, francs);
        const auto read = CompteJournalierStatistics::wholeFrancs(text);
        QCOMPARE(read.has_value(), valid);
        // The optional is read only when a value is expected; the 0 in the invalid rows is a
        // filler that is never compared.
        if (valid)
            QCOMPARE(*read, francs);
    }

    // The most used means: the type's name, else the method; ties go to
    // the first met; "-2 500 GNF" for a negative total.
    void statisticsRules()
    {
        // An empty argument leaves the type name or the method unset instead of storing empty
        // text. The balance is set in each case, even when it is not a number.
        auto compte = [](const char *type, const char *methode, const char *solde) {
            CompteJournalier c;
            if (*type)
                c.typeCompteJournalierNom = QString::fromUtf8(type);
            if (*methode)
                c.methodePaiement = QString::fromUtf8(methode);
            c.montantSolde = QString::fromUtf8(solde);
            return c;
        };
        // " Banque " is trimmed and counts with "Banque", and the fourth account goes to its type
        // although it also has a method. That makes two for Banque and two for Espèces, and Banque
        // was met first. The total is -3000 + 500 + 0 = -2500: "abc" adds nothing, yet its account
        // is still among the 4 counted.
        const auto stats = CompteJournalierStatistics::of(
            {compte(" Banque ", "", "-3000"), compte("", "Espèces", "500"), compte("", "Espèces", "abc"),
             compte("Banque", "Espèces", "0")});
        QCOMPARE(stats.count, 4);
        QCOMPARE(stats.totalBalance.toText(), QStringLiteral("-2 500 GNF"));
        QCOMPARE(stats.topMethod, QStringLiteral("Banque"));
        // With neither a type nor a method there is nothing to rank, and the result is empty text.
        QCOMPARE(CompteJournalierStatistics::of({compte("", "", "1")}).topMethod, QString());
    }

    // The payment means: `is_default` only from a pivot saying true or 1.
    void pivotMapping_data()
    {
        QTest::addColumn<QVariant>("pivot");
        QTest::addColumn<bool>("isDefault");
        QTest::newRow("no pivot") << QVariant() << false;
        QTest::newRow("pivot true") << QVariant(QVariantMap{{"is_default", true}}) << true;
        QTest::newRow("pivot 1") << QVariant(QVariantMap{{"is_default", 1}}) << true;
        QTest::newRow("pivot 0") << QVariant(QVariantMap{{"is_default", 0}}) << false;
        // A text "1" does not count as the number 1, so the mapping looks at the kind of value and
        // not merely at what it would convert to.
        QTest::newRow("pivot text") << QVariant(QVariantMap{{"is_default", "1"}}) << false;
        QTest::newRow("pivot not a map") << QVariant(QStringLiteral("oui")) << false;
    }
    void pivotMapping()
    {
        QFETCH(QVariant, pivot);
        QFETCH(bool, isDefault);
        // The account's own is_default is true on purpose: the "no pivot" row still expects false,
        // which shows that this outer flag is ignored.
        QVariantMap externe{{"id", 7}, {"nom", "Orange"}, {"is_default", true}};
        // An invalid QVariant stands for "no pivot": the key is then left out, not added with an
        // empty value.
        if (pivot.isValid())
            externe.insert("pivot", pivot);
        const QVariantList list{QVariantMap{{"nom_compte", "Caisse"}, {"api_externes", QVariantList{externe}}}};
        const QList<QVariantMap> mapped = mapComptesJournaliersFromApiList(list);
        QCOMPARE(mapped.size(), 1);
        // The source map has neither id nor numero_compte, and both read back as empty text. The
        // same holds for the url of the external account below.
        QCOMPARE(mapped.first().value("id").toString(), QString());
        QCOMPARE(mapped.first().value("numero_compte").toString(), QString());
        const QVariantMap entry = mapped.first().value("api_externes").toList().first().toMap();
        QCOMPARE(entry.value("is_default").toBool(), isDefault);
        QCOMPARE(entry.value("id").toInt(), 7);
        QCOMPARE(entry.value("url").toString(), QString());
    }

    // Ids alone link the external accounts, the default one marked.
    void payloadWithIdsOnly()
    {
        const QVariantMap payload{{"api_externe_ids", QVariantList{3, 5}}, {"default_api_externe_id", 5}};
        CompteJournalier stored;
        stored.nomCompte = QStringLiteral("Caisse");
        // The payload has no name, so the one on the stored account is kept: a partial payload
        // does not blank what it leaves out.
        const CompteJournalier made = CompteJournalierApiService::fromPayload(payload, "9", 12, stored);
        QCOMPARE(made.nomCompte, QStringLiteral("Caisse"));
        QCOMPARE(made.apiExterneIds(), (QList<qint64>{3, 5}));
        // Only the id is known for this link, so a name is made from it: id 3 gives "API #3".
        QCOMPARE(made.apiExternes.at(0).nom, QStringLiteral("API #3"));
        QCOMPARE(made.defaultApiExterneId(), std::optional<qint64>(5));
        // Neither the payload nor the stored account has a balance, and the result is the text "0"
        // rather than an unset value.
        QCOMPARE(made.montantSolde, std::optional<QString>(QStringLiteral("0")));
        // The body sends the links as plain ids, without the made-up names, and leaves out
        // annee_id, which nothing here has set.
        const QJsonObject body = CompteJournalierApiService::postBody(made);
        QCOMPARE(body.value("api_externe_ids").toArray(), (QJsonArray{3, 5}));
        QCOMPARE(body.value("default_api_externe_id").toInteger(), 5);
        QVERIFY(!body.contains("annee_id"));
    }
};

TAVELO_TEST(ComptesJournaliersServiceTest)
#include "comptes_journaliers_service_test.moc"
