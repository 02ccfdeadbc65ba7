// The subjects of the classes in a synchronisation run: the step
// "syncMatiereClasses" runs the classes service's entry point
// (ClasseApiService::subjectsSyncConfig) on a real database file.
#include "tests/services/sync/sync_test_support.h"
#include "tests/support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace app;
using testsupport::Envelope;
using testsupport::RecordedRequest;
using testsupport::ScriptedAnswer;

namespace {

// Seeds matiere_classe rows in a database, scripts the back end's answers, runs the one step
// through SyncService, then checks both the requests received and the rows left behind. A row with
// a negative id was created here and has no server id yet; once its creation is settled, it is
// replaced by a row under the server's id. A row's sync_status says whether work is still waiting.
// Answers have to be scripted and rows inserted before the step runs, since push and pull happen
// within that single call.
const QString kSubjectOld = QStringLiteral("2024-01-01T08:00:00.000");
// Later than kSubjectServerAt, which is itself later than kSubjectOld: a row stamped with this was
// edited here after the server's copy.
const QString kSubjectNewer = QStringLiteral("2031-01-01T08:00:00.000");
const QString kSubjectServerAt = QStringLiteral("2030-01-01T08:00:00.000Z");
constexpr qint64 kSubjectInstance = synctest::Env::kInstance;

// Takes the row by value so that defaults can be filled in without touching the caller's map.
// Unless the caller says otherwise, a row is old and pending, that is, waiting to be pushed.
void insertRow(synctest::Env &env, const QString &table, QVariantMap row)
{
    row.insert(QStringLiteral("created_at"), row.value(QStringLiteral("created_at"), kSubjectOld));
    row.insert(QStringLiteral("updated_at"), row.value(QStringLiteral("updated_at"), kSubjectOld));
    if (!row.contains(QStringLiteral("sync_status")))
        row.insert(QStringLiteral("sync_status"), QStringLiteral("pending"));
    QStringList marks;
    QVariantList values;
    // A QVariantMap iterates in key order, the same order keys() gives, so every bound value lines
    // up with its column name.
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        marks << QStringLiteral("?");
        values << it.value();
    }
    // Table and column names become part of the SQL text, since they cannot be bound as
    // parameters; the values are bound.
    env.db->execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(table, row.keys().join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                    values);
}

// Inserted as synced under a positive id, so the back end counts as knowing the class and its
// subjects can be sent.
void insertClasse(synctest::Env &env, qint64 id, const QString &cycle)
{
    insertRow(env, "classes", {{"id", id}, {"uuid", QStringLiteral("c%1").arg(id)}, {"nom", QStringLiteral("Classe %1").arg(id)},
                               {"cycle", cycle}, {"instance_id", kSubjectInstance}, {"is_deleted", 0},
                               {"synced_at", kSubjectOld}, {"sync_status", "synced"}});
}

ScriptedAnswer listOfRows(const QJsonArray &items)
{
    return ScriptedAnswer::json(200, Envelope().success(true).data(items).pagination(1, 50, int(items.size())));
}

// Without an argument the data is JSON null, enough for updates and deletions. The creation in the
// default-term test passes an empty array instead.
ScriptedAnswer okAnswer(const QJsonValue &data = QJsonValue())
{
    return ScriptedAnswer::json(200, Envelope().success(true).data(data));
}

QString statusOf(synctest::Env &env, const QString &table, const QVariant &id)
{
    return env.db->queryValue(QStringLiteral("SELECT sync_status FROM %1 WHERE id = ?").arg(table), {id}).toString();
}

} // namespace

// Every test function, and every data row, works on an Env of its own, so request counts and row
// ids never carry over from one case to the next.
class ClassSubjectSyncTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Deletions, then every waiting row: an update sends the whole row and
    // its competences; a creation sends the subject for its session and
    // option, then the whole row under the server's id. A row naming a
    // class the back end has no id for, or no class at all, waits.
    void subjectPush()
    {
        synctest::Env env;
        insertClasse(env, 5, "Primaire");
        // Builds a live row from the three ids. The fields in extra are merged last, so they would
        // win over a default of the same name.
        auto subject = [&](qint64 id, qint64 classeId, qint64 matiereId, QVariantMap extra = {}) {
            QVariantMap row{{"id", id},       {"classe_id", classeId}, {"matiere_id", matiereId},
                            {"instance_id", kSubjectInstance}, {"is_deleted", 0}, {"matiere_nom", QStringLiteral("M%1").arg(id)}};
            row.insert(extra);
            insertRow(env, "matiere_classe", row);
        };
        subject(11, 0, 4, {{"coefficient", 2}});                          // class id 0: not sent
        // A positive id with a synced_at makes this an update. Its session is left out on purpose,
        // to see what the push fills in.
        subject(12, 5, 5, {{"coefficient", 3}, {"coefficient_ss", 2}, {"synced_at", kSubjectOld}, {"ordre", 4},
                           {"exclure_moyenne", 1}, {"competences_json", "[\"Lire\",\"Écrire\"]"}});
        // A creation that also has an ordre and competences, which the creation request does not
        // carry and which must follow separately.
        subject(-13, 5, 6, {{"session", "2eme_trimetre"}, {"option_lycee", "SE"}, {"ordre", 2},
                            {"competences_json", "[\"Compter\"]"}});
        subject(-14, -8, 7, {{"session", "1er_semetre"}});                // class not on the server yet: waits
        // Deleted here but known to the server, so the deletion itself has to be pushed.
        insertRow(env, "matiere_classe", {{"id", 15}, {"classe_id", 5}, {"matiere_id", 9}, {"instance_id", kSubjectInstance},
                                          {"is_deleted", 1}, {"synced_at", kSubjectOld}});
        // The class list comes back empty, so what the rows hold after the run comes from the push
        // and not from pulled data.
        env.backend.on("GET", "/classes/{}/matieres", listOfRows({}));
        env.backend.on("PUT", "/classes/{}/matieres/{}/coefficient", okAnswer());
        env.backend.on("PUT", "/classes/{}/matieres/{}/competences", okAnswer());
        env.backend.on("DELETE", "/classes/{}/matieres/{}", okAnswer());
        env.backend.on("POST", "/classes/{}/matieres", [](const RecordedRequest &r) {
            const QJsonObject body = r.json().toObject();
            const int matiere = body.value("matieres").toArray().first().toInt();
            // The server's id is 300 plus the matiere, so matiere 6 comes back as 306, the id used
            // in the checks below. The answer holds neither ordre nor competences.
            return ScriptedAnswer::json(200, Envelope().success(true).data(QJsonArray{QJsonObject{
                {"id", 300 + matiere}, {"classe_id", r.route.section('/', 2).toInt()}, {"matiere_id", matiere},
                {"session", body.value("session")}, {"coefficient", 1}}}));
        });
        SyncService service(env.options());
        QVERIFY(QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncMatiereClasses"))));

        // A row that cannot be sent stays pending and does not make the step fail.
        QCOMPARE(statusOf(env, "matiere_classe", 11), QStringLiteral("pending"));
        // Looks through the requests of every method, so a stray GET or DELETE for those class ids
        // would be caught as well.
        for (const RecordedRequest &r : env.backend.requests())
            QVERIFY2(!r.route.startsWith("/classes/0/") && !r.route.startsWith("/classes/-8/"), qPrintable(r.route));
        // The whole row, then its competences.
        const auto put = env.backend.requestsTo("PUT", "/classes/5/matieres/12/coefficient");
        QCOMPARE(put.size(), 1);
        // Whole objects are compared, so a missing or extra key fails too. Unset columns go out as
        // explicit nulls, the stored 1 becomes true, and the missing session becomes 1er_trimetre
        // because class 5 is "Primaire".
        QCOMPARE(put.first().json().toObject(),
                 (QJsonObject{{"coefficient", 3}, {"coefficient_ss", 2}, {"coefficient_se", QJsonValue()},
                              {"coefficient_sm", QJsonValue()}, {"session", "1er_trimetre"},
                              {"option_lycee", QJsonValue()}, {"ordre", 4}, {"exclure_moyenne", true}}));
        QCOMPARE(env.backend.requestsTo("PUT", "/classes/5/matieres/12/competences").first().json().toObject(),
                 (QJsonObject{{"competences", QJsonArray{"Lire", "Écrire"}}}));
        QCOMPARE(statusOf(env, "matiere_classe", 12), QStringLiteral("synced"));

        const auto post = env.backend.requestsTo("POST", "/classes/5/matieres");
        // One creation for the class: row -14 adds none, and row 12 is not created again.
        QCOMPARE(post.size(), 1);
        QCOMPARE(post.first().json().toObject(),
                 (QJsonObject{{"matieres", QJsonArray{6}}, {"session", "2eme_trimetre"}, {"option_lycee", "SE"}}));
        // The local row must not remain beside row 306, or the same subject would be there twice.
        QVERIFY(env.row("matiere_classe", -13).isEmpty());
        // Then what the creation did not carry, under the server's id.
        const auto completed = env.backend.requestsTo("PUT", "/classes/5/matieres/306/coefficient");
        QCOMPARE(completed.size(), 1);
        QCOMPARE(completed.first().json().toObject().value("ordre").toInt(), 2);
        QCOMPARE(env.backend.requestsTo("PUT", "/classes/5/matieres/306/competences").first().json().toObject(),
                 (QJsonObject{{"competences", QJsonArray{"Compter"}}}));
        const QVariantMap created = env.row("matiere_classe", 306);
        QCOMPARE(created.value("sync_status").toString(), QStringLiteral("synced"));
        // The creation's answer had no ordre, so this 2 was carried over from row -13.
        QCOMPARE(created.value("ordre").toInt(), 2);
        QCOMPARE(created.value("competences_json").toString(), QStringLiteral("[\"Compter\"]"));

        QCOMPARE(statusOf(env, "matiere_classe", -14), QStringLiteral("pending"));
        // A pushed deletion keeps the row, still marked as deleted, and settles its status instead
        // of removing it.
        QCOMPARE(env.row("matiere_classe", 15).value("is_deleted").toInt(), 1);
        QCOMPARE(statusOf(env, "matiere_classe", 15), QStringLiteral("synced"));
    }

    // A subject put in no session goes to the first term of its class's
    // cycle, written canonical.
    void defaultTermFollowsTheCycle_data()
    {
        QTest::addColumn<QString>("cycle");
        QTest::addColumn<bool>("classKnown");
        QTest::addColumn<QString>("session");
        QTest::newRow("primaire") << "Primaire" << true << "1er_trimetre";
        // The cycle is matched without regard to case.
        QTest::newRow("primaire in capitals") << "PRIMAIRE" << true << "1er_trimetre";
        QTest::newRow("maternelle") << "Maternelle" << true << "1er_semetre";
        QTest::newRow("college") << "Collège" << true << "1er_semetre";
        QTest::newRow("lycee") << "Lycée" << true << "1er_semetre";
        // With no class row there is no cycle to read. The subject is sent all the same, with the
        // semester value used for every cycle here but primaire.
        QTest::newRow("class not found") << "" << false << "1er_semetre";
    }
    void defaultTermFollowsTheCycle()
    {
        QFETCH(QString, cycle);
        QFETCH(bool, classKnown);
        QFETCH(QString, session);
        synctest::Env env;
        if (classKnown)
            insertClasse(env, 5, cycle);
        // No session is given, so the one found in the request has to come from the default.
        insertRow(env, "matiere_classe", {{"id", -1}, {"classe_id", 5}, {"matiere_id", 3},
                                          {"instance_id", kSubjectInstance}, {"is_deleted", 0}});
        env.backend.on("GET", "/classes/{}/matieres", listOfRows({}));
        // Success with no created row in it: this test looks at the request alone, not at what
        // becomes of row -1.
        env.backend.on("POST", "/classes/{}/matieres", okAnswer(QJsonArray()));
        SyncService service(env.options());
        QVERIFY(QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncMatiereClasses"))));
        const auto post = env.backend.requestsTo("POST", "/classes/5/matieres");
        QCOMPARE(post.size(), 1);
        QCOMPARE(post.first().json().toObject().value("session").toString(), session);
    }

    // Pulled subjects of a class pass the conflict rule: a deletion or an
    // edit still waiting here is not overwritten; a synced row is.
    void pullKeepsLocalWork()
    {
        synctest::Env env;
        insertClasse(env, 5, "Primaire");
        // A deletion waiting to be pushed; the server still lists the subject as live with
        // coefficient 1.
        insertRow(env, "matiere_classe", {{"id", 20}, {"classe_id", 5}, {"matiere_id", 3}, {"instance_id", kSubjectInstance},
                                          {"is_deleted", 1}, {"coefficient", 2}, {"synced_at", kSubjectOld},
                                          {"updated_at", kSubjectNewer}});
        // An edit waiting to be pushed: 5 here, 1 on the server, and the local change is the later
        // one.
        insertRow(env, "matiere_classe", {{"id", 21}, {"classe_id", 5}, {"matiere_id", 4}, {"instance_id", kSubjectInstance},
                                          {"is_deleted", 0}, {"coefficient", 5}, {"synced_at", kSubjectOld},
                                          {"updated_at", kSubjectNewer}});
        // Nothing is waiting on this row and its date is older than the server's, so the pull may
        // replace it.
        insertRow(env, "matiere_classe", {{"id", 22}, {"classe_id", 5}, {"matiere_id", 6}, {"instance_id", kSubjectInstance},
                                          {"is_deleted", 0}, {"coefficient", 1}, {"synced_at", kSubjectOld},
                                          {"sync_status", "synced"}});
        auto server = [](int id, int matiere, int coefficient) {
            return QJsonObject{{"id", id}, {"classe_id", 5}, {"matiere_id", matiere}, {"instance_id", kSubjectInstance},
                               {"coefficient", coefficient}, {"updated_at", kSubjectServerAt}};
        };
        // Each server coefficient differs from the local one (1 against 2, 1 against 5, 4 against
        // 1), so the value left in a row shows which side won.
        env.backend.on("GET", "/classes/5/matieres", listOfRows({server(20, 3, 1), server(21, 4, 1), server(22, 6, 4)}));
        // The back end is down for the push, so the rows keep their local work.
        env.backend.on("DELETE", "/classes/{}/matieres/{}", ScriptedAnswer::json(503, Envelope().success(false)));
        env.backend.on("PUT", "/classes/{}/matieres/{}/coefficient", ScriptedAnswer::json(503, Envelope().success(false)));
        SyncService service(env.options());
        // The step reports success even though its pushes were answered with 503; the rows' status
        // is what records the unfinished work.
        QVERIFY(QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncMatiereClasses"))));

        QCOMPARE(env.row("matiere_classe", 20).value("is_deleted").toInt(), 1);
        QCOMPARE(statusOf(env, "matiere_classe", 20), QStringLiteral("pending"));
        QCOMPARE(env.row("matiere_classe", 21).value("coefficient").toInt(), 5);
        QCOMPARE(statusOf(env, "matiere_classe", 21), QStringLiteral("pending"));
        // Goes from 1 to the server's 4, which proves that the pull did run and that rows 20 and
        // 21 were kept by the rule, not by a skipped pull.
        QCOMPARE(env.row("matiere_classe", 22).value("coefficient").toInt(), 4);
    }

    // A creation whose answer was lost, or that the back end says it holds
    // already: the back end's row of the same subject, session and option
    // in the class's list is adopted, never a second one made, and what was
    // set here goes out under its id.
    void lostCreationIsFoundInTheClassList_data()
    {
        QTest::addColumn<bool>("answerLost");
        QTest::newRow("answer lost") << true;
        QTest::newRow("already there (422)") << false;
    }
    void lostCreationIsFoundInTheClassList()
    {
        QFETCH(bool, answerLost);
        synctest::Env env;
        insertClasse(env, 5, "Lycée");
        // "syncing" stands for a creation that was sent but whose answer never arrived; "pending"
        // for one not sent yet. Apart from that the two cases start from the same row.
        insertRow(env, "matiere_classe", {{"id", -2}, {"classe_id", 5}, {"matiere_id", 8}, {"instance_id", kSubjectInstance},
                                          {"session", "1er_semetre"}, {"option_lycee", "SM"}, {"is_deleted", 0},
                                          {"ordre", 3}, {"sync_status", answerLost ? "syncing" : "pending"}});
        const QJsonObject held{{"id", 410}, {"classe_id", 5}, {"matiere_id", 8}, {"session", "1er_semetre"},
                               {"option_lycee", "SM"}, {"instance_id", kSubjectInstance}, {"coefficient", 1}};
        // Differs from the wanted row in its session alone, so a match on class, matiere and
        // option would not tell the two apart.
        const QJsonObject other{{"id", 411}, {"classe_id", 5}, {"matiere_id", 8}, {"session", "2eme_semetre"},
                                {"option_lycee", "SM"}, {"instance_id", kSubjectInstance}, {"coefficient", 1}};
        // The wrong candidate comes first, so taking the first row with the same matiere would
        // adopt 411 instead of 410.
        env.backend.on("GET", "/classes/5/matieres", listOfRows({other, held}));
        env.backend.on("POST", "/classes/{}/matieres",
                       ScriptedAnswer::json(422, Envelope().success(false).message("Déjà associée")));
        env.backend.on("PUT", "/classes/{}/matieres/{}/coefficient", okAnswer());
        env.backend.on("PUT", "/classes/{}/matieres/{}/competences", okAnswer());
        SyncService service(env.options());
        QVERIFY(QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncMatiereClasses"))));

        // After a lost answer the list is consulted before anything is sent, hence no POST. A
        // pending row is posted once, and its 422 leads to the list.
        QCOMPARE(env.backend.count("POST", "/classes/5/matieres"), answerLost ? 0 : 1);
        QVERIFY(env.row("matiere_classe", -2).isEmpty());
        // The same subject in another session is a row of its own.
        QCOMPARE(statusOf(env, "matiere_classe", 411), QStringLiteral("synced"));
        // The server's row has no ordre, so the 3 shows that the local values moved from -2 to the
        // adopted row.
        QCOMPARE(env.row("matiere_classe", 410).value("ordre").toInt(), 3);
        // Adoption alone would leave the server without the local ordre; this update delivers it,
        // and the row can then count as synced.
        QCOMPARE(env.backend.requestsTo("PUT", "/classes/5/matieres/410/coefficient").size(), 1);
        QCOMPARE(statusOf(env, "matiere_classe", 410), QStringLiteral("synced"));
    }
};

TAVELO_TEST(ClassSubjectSyncTest)
#include "class_subject_sync_test.moc"
