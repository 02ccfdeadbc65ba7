#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace app {

// What one write came to, for every service, step and screen. The one rule
// that judges an answer is `kindOf`: only an answer that never came, a
// time-out, 408, 429 and 5xx keep a write waiting; every other 4xx but 401
// is a refusal that sending again cannot mend.
struct WriteOutcome
{
    enum class Kind {
        Saved,       // the back end accepted it
        KeptLocally, // stored here, waiting to be sent
        Refused,     // the back end said no: kept on the row as an error
        NeedsSignIn, // the session ended: stored here, sent after a sign-in
    };
    // The colour a screen shows it in.
    enum class Tone { Success, Warning, Error };

    Kind kind = Kind::KeptLocally;
    // 0: no answer.
    int status = 0;
    QString message;
    // Field name to its messages (a 422's "errors").
    QMap<QString, QStringList> fieldErrors;
    // Seconds a 429 asked to wait.
    std::optional<int> retryAfter;
    // The stored row's id (the back end's once it accepted a creation).
    QVariant id;

    bool saved() const { return kind == Kind::Saved; }
    bool keptLocally() const { return kind == Kind::KeptLocally; }
    bool refused() const { return kind == Kind::Refused; }
    bool needsSignIn() const { return kind == Kind::NeedsSignIn; }
    // Whether the row still waits to be sent (kept or waiting for a sign-in).
    bool pending() const { return kind == Kind::KeptLocally || kind == Kind::NeedsSignIn; }
    Tone tone() const { return toneOf(kind); }

    // The judgement of one answer. `answered` false: nothing came back
    // (connection failure, time-out, offline).
    static Kind kindOf(bool answered, int status, bool successFlag = true);
    static bool isRefusalStatus(int status);
    static Tone toneOf(Kind kind);

    static WriteOutcome savedOutcome(QVariant id = {}, QString message = {});
    static WriteOutcome keptOutcome(QString message = {}, int status = 0);
    static WriteOutcome refusedOutcome(int status, QString message, QMap<QString, QStringList> fieldErrors = {});
    static WriteOutcome signInOutcome(QString message = {});
    // The local database failed during the write (it cannot be read or
    // written): refused here, status 0, nothing sent; shown red.
    static WriteOutcome localStorageFailure();
    // From an answer's envelope fields ("message", "errors", "retry_after").
    static WriteOutcome fromAnswer(bool answered, int status, bool successFlag, const QVariantMap &envelope);
    // From a result map a service produced (reads "success", "pendingSync",
    // "status_code" or "http_status", "message", "errors").
    static WriteOutcome fromResultMap(const QVariantMap &result);

    // The result map the screens read: success, message, pendingSync,
    // errors, status_code (and retry_after, needsSignIn when set).
    QVariantMap toResultMap() const;
    // The first field message, else the message.
    QString displayMessage() const;
};

// A write's outcome with the record as it is stored after it.
template<class T>
struct WriteResult
{
    WriteOutcome outcome;
    std::optional<T> record;
};

// What a write of result type R ends with when the local database fails
// under it (`known`: R is a write's result).
template<class R>
struct LocalStorageFailure
{
    static constexpr bool known = false;
};
template<>
struct LocalStorageFailure<WriteOutcome>
{
    static constexpr bool known = true;
    static WriteOutcome value() { return WriteOutcome::localStorageFailure(); }
};
template<class T>
struct LocalStorageFailure<WriteResult<T>>
{
    static constexpr bool known = true;
    static WriteResult<T> value() { return WriteResult<T>{WriteOutcome::localStorageFailure(), std::nullopt}; }
};
// A service's result map ("success", "message").
template<>
struct LocalStorageFailure<QVariantMap>
{
    static constexpr bool known = true;
    static QVariantMap value() { return WriteOutcome::localStorageFailure().toResultMap(); }
};

} // namespace app
