// The sections in a synchronisation run: the step "syncSections" runs the
// sections service's entry point (SectionApiService::syncConfig) on a real
// database file, whether or not the service is registered.
#include "tests/services/sync/sync_test_support.h"
#include "tests/support/test_registry.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace app;
using testsupport::Envelope;
using testsupport::RecordedRequest;
using testsupport::ScriptedAnswer;

namespace {

// Each test fills the sections table with rows in chosen states, scripts the back end's routes,
// runs the single step "syncSections" and then checks the requests and the rows. The row's id,
// deletion mark and sync status decide what the step sends for it, so the helpers below mostly
// build those states and read them back. Routes must be scripted before the step runs. One test
// covers the ordinary run from push to pull, the other a creation whose answer never arrived.
const QString kSectionOld = QStringLiteral("2024-01-01T08:00:00.000");
// Far later than the date given to local rows, so the back end's version counts as the newer one.
const QString kSectionServerAt = QStringLiteral("2030-01-01T08:00:00.000Z");
constexpr qint64 kSectionInstance = synctest::Env::kInstance;

// Takes the row by value because missing columns are filled in on the copy. A caller names only
// the columns that matter to it.
void insertSectionRow(synctest::Env &env, QVariantMap row)
{
    // Writes back the given date, or the old one where none was given.
    row.insert(QStringLiteral("created_at"), row.value(QStringLiteral("created_at"), kSectionOld));
    row.insert(QStringLiteral("updated_at"), row.value(QStringLiteral("updated_at"), kSectionOld));
    // "pending" marks a local change waiting to be sent, so a row inserted without a status takes
    // part in the push.
    if (!row.contains(QStringLiteral("sync_status")))
        row.insert(QStringLiteral("sync_status"), QStringLiteral("pending"));
    QStringList marks;
    QVariantList values;
    // QVariantMap iterates in key order, the same order keys() returns below, so each value lines
    // up with its column name.
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        marks << QStringLiteral("?");
        values << it.value();
    }
    env.db->execute(QStringLiteral("INSERT INTO sections (%1) VALUES (%2)")
                        .arg(row.keys().join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                    values);
}

// The pagination takes its last number from the list itself, so the listing never announces more
// items than it holds.
ScriptedAnswer sectionList(const QJsonArray &items)
{
    return ScriptedAnswer::json(200, Envelope().success(true).data(items).pagination(1, 50, int(items.size())));
}

// Without an argument the data is null: the back end confirms the change but returns no record to
// copy from.
ScriptedAnswer sectionOk(const QJsonValue &data = QJsonValue())
{
    return ScriptedAnswer::json(200, Envelope().success(true).data(data));
}

// The table name is put into the text because SQLite cannot bind identifiers; the id is bound.
QString sectionStatus(synctest::Env &env, const QString &table, const QVariant &id)
{
    return env.db->queryValue(QStringLiteral("SELECT sync_status FROM %1 WHERE id = ?").arg(table), {id}).toString();
}

// Keeps the order in which requests arrived, as in "GET /sections", so a test can check what came
// last.
QStringList sectionRoutes(const synctest::Env &env)
{
    QStringList out;
    for (const RecordedRequest &r : env.backend.requests())
        out << r.method + QLatin1Char(' ') + r.route;
    return out;
}

} // namespace

class SectionSyncTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Deletions, then changes (the six-key body), then the pull; a refusal
    // stays on its row.
    void sectionsPushThenPull()
    {
        synctest::Env env;
        // A section that was never synced has neither a synced_at date nor a uuid. All four rows
        // take the default status "pending", so the id, the deletion mark and these two columns
        // make the difference.
        auto section = [&](qint64 id, const QString &nom, bool deleted, bool everSynced) {
            insertSectionRow(env, {{"id", id}, {"nom", nom}, {"cycle", "Primaire"}, {"code", "trimetre"},
                                     {"nombre_sessions", 3}, {"classe_id", 5}, {"instance_id", kSectionInstance},
                                     {"is_deleted", deleted ? 1 : 0}, {"synced_at", everSynced ? QVariant(kSectionOld) : QVariant()},
                                     {"uuid", everSynced ? QVariant(QStringLiteral("s%1").arg(id)) : QVariant()}});
        };
        // The negative id marks a section created here, to be sent with POST. Of the others, 31
        // and 33 are edits and 32 is a deletion.
        section(-5, "Nouvelle", false, false);
        section(31, "Modifiée", false, true);
        section(32, "Supprimée", true, true);
        section(33, "Refusée", false, true);
        // The new id 500 must take the place of the local -5.
        env.backend.on("POST", "/sections", ScriptedAnswer::json(201, Envelope().success(true).data(QJsonObject{
            {"id", 500}, {"nom", "Nouvelle"}, {"cycle", "Primaire"}, {"code", "trimetre"}, {"nombre_sessions", 3},
            {"classe_id", 5}, {"instance_id", kSectionInstance}})));
        // One handler answers for every id, so it tells 31 from 33 by the end of the route.
        env.backend.on("PUT", "/sections/{}", [](const RecordedRequest &r) {
            if (r.route.endsWith("/33"))
                return ScriptedAnswer::json(422, Envelope().success(false).message("Section en double"));
            return sectionOk();
        });
        env.backend.on("DELETE", "/sections/{}", sectionOk());
        // Only section 600 is listed. Sections 500, 31 and 33 are absent from the answer, yet
        // their rows are expected to be there after the pull.
        env.backend.on("GET", "/sections", sectionList({QJsonObject{{"id", 600}, {"nom", "Du serveur"}, {"cycle", "Lycée"},
                                                               {"instance_id", kSectionInstance}, {"updated_at", kSectionServerAt}}}));
        SyncService service(env.options());
        // The step succeeds although the back end refuses section 33: one refused row does not
        // fail the run.
        QVERIFY(QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncSections"))));

        // The pull comes last, so that local changes are sent before the back end's rows are read.
        QCOMPARE(sectionRoutes(env).last(), QStringLiteral("GET /sections"));
        // Section 32 is the only deletion, and its request must come before the creation and the
        // edits.
        QCOMPARE(env.backend.requests().first().method, QStringLiteral("DELETE"));
        const QJsonObject created = env.backend.requestsTo("POST", "/sections").first().json().toObject();
        // The codes are built from the stored code as it is spelt, "trimetre", and the count of 3.
        QCOMPARE(created.value("codes_sessions").toArray(), (QJsonArray{"1er_trimetre", "2eme_trimetre", "3eme_trimetre"}));
        QCOMPARE(created.value("classe_id").toInt(), 5);
        QVERIFY(env.row("sections", -5).isEmpty());
        QCOMPARE(sectionStatus(env, "sections", 500), QStringLiteral("synced"));
        QCOMPARE(sectionStatus(env, "sections", 31), QStringLiteral("synced"));
        // A confirmed deletion keeps its row, still marked as deleted but with nothing left to
        // send.
        QCOMPARE(env.row("sections", 32).value("is_deleted").toInt(), 1);
        QCOMPARE(sectionStatus(env, "sections", 32), QStringLiteral("synced"));
        QCOMPARE(sectionStatus(env, "sections", 33), QStringLiteral("error"));
        // A section known only to the back end is added by the pull.
        QCOMPARE(env.row("sections", 600).value("nom").toString(), QStringLiteral("Du serveur"));
    }


    // A creation whose answer was lost is looked up by its name, cycle and
    // class (none: a section of the whole cycle) before anything is sent:
    // found, the back end's row is adopted, never a second one made.
    void lostCreationIsFoundByItsName_data()
    {
        QTest::addColumn<QVariant>("classeId");
        // Tells whether the back end's listing contains the section whose answer was lost.
        QTest::addColumn<bool>("held");
        QTest::newRow("whole cycle, held") << QVariant() << true;
        QTest::newRow("one class, held") << QVariant(5) << true;
        QTest::newRow("not held: sent again") << QVariant() << false;
    }
    void lostCreationIsFoundByItsName()
    {
        QFETCH(QVariant, classeId);
        QFETCH(bool, held);
        synctest::Env env;
        // This is the state a creation without an answer leaves behind: a negative id, no
        // synced_at and the status "syncing".
        insertSectionRow(env, {{"id", -9}, {"nom", "Mensuel"}, {"cycle", "Primaire"}, {"code", "mensuel"},
                               {"nombre_sessions", 12}, {"classe_id", classeId}, {"instance_id", kSectionInstance},
                               {"is_deleted", 0}, {"sync_status", "syncing"}});
        // Same name for another class, and for the same class in another
        // cycle: neither is this section.
        QJsonArray listed{QJsonObject{{"id", 801}, {"nom", "mensuel "}, {"cycle", "Primaire"}, {"classe_id", 77},
                                      {"instance_id", kSectionInstance}},
                          QJsonObject{{"id", 802}, {"nom", "Mensuel"}, {"cycle", "Collège"},
                                      {"classe_id", QJsonValue::fromVariant(classeId)}, {"instance_id", kSectionInstance}}};
        // Added last, so the lookup has to pass over the two near matches, 801 and 802, before it
        // reaches 800. An invalid classeId becomes a JSON null, the form in which a section
        // without a class is listed.
        if (held)
            listed.append(QJsonObject{{"id", 800}, {"nom", "Mensuel"}, {"cycle", "Primaire"},
                                      {"classe_id", QJsonValue::fromVariant(classeId)}, {"code", "mensuel"},
                                      {"nombre_sessions", 12}, {"instance_id", kSectionInstance}});
        // The same listing answers any GET of the step, the lookup as well as the pull.
        env.backend.on("GET", "/sections", sectionList(listed));
        // Scripted even when the section is held, so that an unwanted second creation would be
        // answered and then show up in the count of POST requests.
        env.backend.on("POST", "/sections", ScriptedAnswer::json(201, Envelope().success(true).data(QJsonObject{
            {"id", 900}, {"nom", "Mensuel"}, {"cycle", "Primaire"}, {"code", "mensuel"}, {"nombre_sessions", 12},
            {"classe_id", QJsonValue::fromVariant(classeId)}, {"instance_id", kSectionInstance}})));
        SyncService service(env.options());
        QVERIFY(QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncSections"))));

        // The local row goes in all three cases, replaced either by the section found or by the
        // one newly created.
        QVERIFY(env.row("sections", -9).isEmpty());
        QCOMPARE(env.backend.count("POST", "/sections"), held ? 0 : 1);
        // The adopted id tells the two paths apart: 800 was found in the listing, 900 came from
        // the new POST.
        QCOMPARE(sectionStatus(env, "sections", held ? 800 : 900), QStringLiteral("synced"));
        // Exactly one row may remain. The listed near matches do not count here: 801 is spelt
        // "mensuel " and 802 belongs to another cycle.
        QCOMPARE(env.db->queryValue(QStringLiteral("SELECT COUNT(*) FROM sections WHERE nom = 'Mensuel' AND "
                                                   "cycle = 'Primaire'")).toInt(), 1);
    }
};

TAVELO_TEST(SectionSyncTest)
#include "section_sync_test.moc"
