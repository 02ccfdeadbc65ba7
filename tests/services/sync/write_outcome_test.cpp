/*
 * Pushes one stored class row to a scripted back end and checks what each answer leads to: the
 * outcome's kind, tone and message, the state left on the row, the result map and the snackbar
 * colour. A data row names the answer, the POST handler turns that name into a response, and
 * pushStoredRow reaches the handler through the SyncService built in the test. That service must
 * exist before the push, because it is found through RowPusher::current(). A second test gives
 * ready-made result maps to WriteOutcome::fromResultMap and expects the same kinds.
 */
#include "tests/services/sync/sync_test_support.h"
#include "tests/support/test_registry.h"

#include "app/services/http/token_source.h"
#include "app/services/rest/row_pusher.h"
#include "app/utils/write_outcome.h"
#include "app/widgets/snackbar_helper.h"

#include <QJsonObject>

using namespace app;
using testsupport::Envelope;
using testsupport::RecordedRequest;
using testsupport::ScriptedAnswer;

namespace {

// The local row and the server's copy both carry this time, so neither can look newer than the
// other.
const QString kStamp = QStringLiteral("2024-01-01T08:00:00.000");

// A session whose token the back end may call stale; a refresh swaps it for
// a fresh one, or fails.
class ScriptedTokens : public TokenSource {
public:
    // The handler accepts only "Bearer fresh" in the 401 cases, so this default makes their first
    // request fail.
    QString token = QStringLiteral("stale");
    bool refreshWorks = true;
    QCoro::Task<QString> getToken() override { co_return token; }
    QCoro::Task<bool> refreshTokenShared() override
    {
        // The token changes before the result is returned, so a caller that reads it again after a
        // successful refresh gets the fresh one. A failed refresh leaves the stale one in place.
        if (refreshWorks)
            token = QStringLiteral("fresh");
        co_return refreshWorks;
    }
    QCoro::Task<QString> getDeviceId() override { co_return QStringLiteral("device"); }
};

// Name and cycle equal those of the local row while the id differs, so the swap from -5 to 900 is
// the change the test can see.
QJsonObject serverClasse(qint64 id)
{
    return QJsonObject{{"id", id}, {"nom", "CM1 A"}, {"cycle", "Primaire"}, {"uuid", "s900"},
                       {"instance_id", synctest::Env::kInstance}, {"created_at", kStamp}, {"updated_at", kStamp}};
}

} // namespace

class WriteOutcomeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One class created offline (id -5), then pushed on its own, as a
    // local-first write does: what the screen is told, the colour, and what
    // is left on the row.
    void outcomeOfEachAnswer_data()
    {
        // A key for the handler rather than a plain status: "dropped" and "offline" have no status
        // at all, and "200-false" shares its status with "200".
        QTest::addColumn<QString>("answer");
        // Enums travel as int, which Qt Test can store and print without the enum being registered
        // as a metatype.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("rowStatus"); // of the stored row ("" : replaced by id 900)
        QTest::addColumn<int>("tone");
        // Left empty where the wording is not checked.
        QTest::addColumn<QString>("message");
        using K = WriteOutcome::Kind;
        using T = WriteOutcome::Tone;
        QTest::newRow("201") << "201" << int(K::Saved) << "" << int(T::Success) << "Classe créée";
        QTest::newRow("200") << "200" << int(K::Saved) << "" << int(T::Success) << "Classe créée";
        // The success flag in the body outranks the HTTP status: a 200 carrying false is a
        // refusal.
        QTest::newRow("200 success false") << "200-false" << int(K::Refused) << "error" << int(T::Error)
                                           << "Année non active";
        // The text of the field error is shown, not the general "Erreur de validation" that the
        // same answer carries.
        QTest::newRow("422 field errors") << "422" << int(K::Refused) << "error" << int(T::Error)
                                          << "Le nom existe déjà";
        QTest::newRow("403") << "403" << int(K::Refused) << "error" << int(T::Error) << "Action non autorisée";
        QTest::newRow("404") << "404" << int(K::Refused) << "error" << int(T::Error) << "Ressource introuvable";
        QTest::newRow("401 then refresh") << "401-refresh" << int(K::Saved) << "" << int(T::Success)
                                          << "Classe créée";
        // The session failed here, not the data, so the row stays pending instead of turning to
        // error.
        QTest::newRow("401, refresh refused") << "401-ended" << int(K::NeedsSignIn) << "pending" << int(T::Warning)
                                              << "";
        // For 408, 429 and 500 an answer did arrive, so the row goes back to pending and needs no
        // lookup before the next send.
        QTest::newRow("408") << "408" << int(K::KeptLocally) << "pending" << int(T::Warning) << "";
        QTest::newRow("429") << "429" << int(K::KeptLocally) << "pending" << int(T::Warning) << "";
        QTest::newRow("500") << "500" << int(K::KeptLocally) << "pending" << int(T::Warning) << "";
        // No answer: the request may have arrived, so the row stays in
        // flight and is looked up before it is sent again.
        QTest::newRow("dropped connection") << "dropped" << int(K::KeptLocally) << "syncing" << int(T::Warning) << "";
        QTest::newRow("time-out") << "timeout" << int(K::KeptLocally) << "syncing" << int(T::Warning) << "";
        QTest::newRow("offline") << "offline" << int(K::KeptLocally) << "pending" << int(T::Warning) << "";
    }
    void outcomeOfEachAnswer()
    {
        QFETCH(QString, answer);
        synctest::Env env;
        ScriptedTokens tokens;
        tokens.refreshWorks = answer != QLatin1String("401-ended");
        // Cases other than the 401 ones start with a good token, so no refresh plays a part in
        // them.
        if (!answer.startsWith(QLatin1String("401")))
            tokens.token = QStringLiteral("fresh");
        // Written straight to the table, so the push under test is the first service call to touch
        // the row.
        env.db->execute(QStringLiteral("INSERT INTO classes (id, nom, cycle, instance_id, is_deleted, created_at, "
                                       "updated_at, sync_status) VALUES (-5, 'CM1 A', 'Primaire', ?, 0, ?, ?, "
                                       "'pending')"),
                        {synctest::Env::kInstance, kStamp, kStamp});
        // Runs once per request, so one key can give two answers: "401-refresh" gets 401 with the
        // stale token, then 201 with the fresh one. The fresh-token test must come before the
        // general 401 branch, or the second request would fail too.
        env.backend.on("POST", "/classes", [answer](const RecordedRequest &r) {
            const bool fresh = r.header("authorization") == "Bearer fresh";
            const QJsonObject created = Envelope().success(true).message("Classe créée").data(serverClasse(900)).toJson();
            if (answer == "201" || (answer.startsWith("401") && fresh))
                return ScriptedAnswer::json(201, created);
            if (answer.startsWith("401"))
                return ScriptedAnswer::json(401, Envelope().success(false).message("Token expiré"));
            if (answer == "200")
                return ScriptedAnswer::json(200, created);
            if (answer == "200-false")
                return ScriptedAnswer::json(200, Envelope().success(false).message("Année non active"));
            if (answer == "422")
                return ScriptedAnswer::json(422, Envelope().success(false).message("Erreur de validation").errors(
                                                     {{"nom", QJsonArray{"Le nom existe déjà"}}}));
            if (answer == "403")
                return ScriptedAnswer::json(403, Envelope().success(false).message("Action non autorisée"));
            if (answer == "404")
                return ScriptedAnswer::json(404, Envelope().success(false).message("Ressource introuvable"));
            if (answer == "408")
                return ScriptedAnswer::json(408, Envelope().success(false));
            if (answer == "429")
                return ScriptedAnswer::json(429, Envelope().success(false)).withHeader("Retry-After", "30");
            if (answer == "dropped")
                return ScriptedAnswer::dropped();
            // The answer is a valid creation that comes 12 s after the request, while the service
            // waits 2 s. The push therefore ends without knowing that the class was accepted.
            if (answer == "timeout")
                return ScriptedAnswer::json(201, created).withDelay(12000);
            return ScriptedAnswer::json(500, Envelope().success(false).message("Erreur interne"));
        });
        SyncService::Options options = env.options();
        // The lambda keeps a reference to tokens, which is declared before the service and so
        // outlives it.
        options.context.session = [&tokens]() -> TokenSource * { return &tokens; };
        // Room for a loaded machine; the late answer comes far after.
        options.requestTimeout = std::chrono::milliseconds(2000);
        SyncService service(options);
        // pushStoredRow is given no service, so this confirms that the push below will go through
        // the one just configured.
        QCOMPARE(RowPusher::current(), static_cast<RowPusher *>(&service));

        const bool online = answer != QLatin1String("offline");
        const WriteOutcome outcome = QCoro::waitFor(pushStoredRow(QStringLiteral("classes"), qint64(-5), online));

        QTEST(int(outcome.kind), "kind");
        QTEST(int(outcome.tone()), "tone");
        QFETCH(QString, message);
        if (!message.isEmpty())
            QCOMPARE(outcome.displayMessage(), message);
        QFETCH(QString, rowStatus);
        // An empty status means the row was replaced: nothing remains under -5, and both the
        // outcome and the table carry 900.
        if (rowStatus.isEmpty()) {
            QVERIFY(env.row("classes", -5).isEmpty());
            QCOMPARE(outcome.id.toLongLong(), 900);
            QCOMPARE(env.row("classes", 900).value("sync_status").toString(), QStringLiteral("synced"));
        } else {
            QCOMPARE(env.row("classes", -5).value("sync_status").toString(), rowStatus);
        }
        // Checked as "at least one" because the refresh case posts twice.
        QCOMPARE(env.backend.count("POST", "/classes") > 0, online);

        // What the screen reads and shows.
        const QVariantMap result = outcome.toResultMap();
        QCOMPARE(result.value("pendingSync").toBool(), outcome.pending());
        // A row kept locally also counts as success for the screen, so pendingSync is what tells
        // it from a saved one. A 500 gives true for both, a 403 gives false for success.
        QCOMPARE(result.value("success").toBool(), outcome.saved() || outcome.keptLocally());
        if (answer == QLatin1String("422")) {
            QCOMPARE(result.value("status_code").toInt(), 422);
            QCOMPARE(result.value("errors").toMap().value("nom").toStringList(), QStringList{"Le nom existe déjà"});
        }
        if (answer == QLatin1String("429"))
            QCOMPARE(outcome.retryAfter, std::optional<int>(30));
        const QColor colour = SnackbarHelper::toneColor(outcome.tone());
        const QColor expected = outcome.saved()     ? QColor(0x4C, 0xAF, 0x50)
                                : outcome.refused() ? SnackbarHelper::defaultColor()
                                                    : QColor(0xF5, 0x7C, 0x00);
        QCOMPARE(colour, expected);

        // A refused row is not sent again until it is edited.
        if (outcome.refused()) {
            // Without this the POST of the first push would still be counted below.
            env.backend.clearRequests();
            // Passed as online, so it is the row's error state that stops the request, not the
            // connection.
            const WriteOutcome again = QCoro::waitFor(pushStoredRow(QStringLiteral("classes"), qint64(-5), true));
            QVERIFY(again.refused());
            QCOMPARE(env.backend.count("POST", "/classes"), 0);
        }
    }

    // Result maps a service already made are judged by the same rule.
    void resultMapsFollowTheOneRule_data()
    {
        QTest::addColumn<QVariantMap>("result");
        QTest::addColumn<int>("kind");
        using K = WriteOutcome::Kind;
        QTest::newRow("accepted") << QVariantMap{{"success", true}} << int(K::Saved);
        // pendingSync turns an otherwise successful map into one kept locally.
        QTest::newRow("saved locally") << QVariantMap{{"success", true}, {"pendingSync", true}} << int(K::KeptLocally);
        // The status is read from http_status as well as from status_code, which the next rows
        // use.
        QTest::newRow("403 by http_status") << QVariantMap{{"success", false}, {"http_status", 403}} << int(K::Refused);
        QTest::newRow("409 by status_code") << QVariantMap{{"success", false}, {"status_code", 409}} << int(K::Refused);
        QTest::newRow("401") << QVariantMap{{"success", false}, {"status_code", 401}} << int(K::NeedsSignIn);
        QTest::newRow("503") << QVariantMap{{"success", false}, {"status_code", 503}} << int(K::KeptLocally);
        // With no status under either key, the map is taken as a write that got no answer, so it
        // is kept and not refused.
        QTest::newRow("no answer") << QVariantMap{{"success", false}, {"message", "Erreur de connexion"}}
                                   << int(K::KeptLocally);
    }
    void resultMapsFollowTheOneRule()
    {
        QFETCH(QVariantMap, result);
        QTEST(int(WriteOutcome::fromResultMap(result).kind), "kind");
    }
};

TAVELO_TEST(WriteOutcomeTest)
#include "write_outcome_test.moc"
