/*
 * Sorts what came of a write into saved, kept, refused or needing a sign-in, and converts it to
 * and from the result maps that services and screens exchange. fromAnswer judges a raw answer
 * through kindOf, while fromResultMap first trusts the flags a service set and falls back on
 * kindOf for the rest. Both then build the outcome with the small factory functions, which supply
 * a default text when no message is given.
 */
#include "app/utils/write_outcome.h"

#include "app/translations/app_translations.h"

namespace app {

namespace {

// Default texts, used as they stand with no translation lookup.
const QString kSavedText = QStringLiteral("Enregistré avec succès");
const QString kKeptText = QStringLiteral("Enregistré localement. Synchronisation en attente.");
const QString kRefusedText = QStringLiteral("Erreur de validation");
const QString kSignInText = QStringLiteral("Session expirée. Enregistré localement : reconnectez-vous pour synchroniser.");

// Takes a list or a single value per field, drops empty strings and leaves out a field with
// nothing left: {"name": ["", "Requis"], "age": ""} gives only "name" with "Requis". A value that
// is not a map gives no errors.
QMap<QString, QStringList> fieldErrorsOf(const QVariant &value)
{
    QMap<QString, QStringList> errors;
    const QVariantMap map = value.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        QStringList messages;
        // Both list types are needed: toResultMap stores its messages as QStringList, while a
        // decoded JSON array is a QVariantList.
        if (it.value().typeId() == QMetaType::QVariantList || it.value().typeId() == QMetaType::QStringList) {
            for (const QVariant &item : it.value().toList())
                if (!item.toString().isEmpty())
                    messages << item.toString();
        } else if (!it.value().toString().isEmpty()) {
            messages << it.value().toString();
        }
        if (!messages.isEmpty())
            errors.insert(it.key(), messages);
    }
    return errors;
}

// Tells an absent value from a real 0: a missing key gives an invalid QVariant, whose conversion
// fails, so the result is none.
std::optional<int> wholeNumber(const QVariant &value)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    if (ok)
        return number;
    return std::nullopt;
}

} // namespace

bool WriteOutcome::isRefusalStatus(int status)
{
    return status >= 400 && status < 500 && status != 401 && status != 408 && status != 429;
}

WriteOutcome::Kind WriteOutcome::kindOf(bool answered, int status, bool successFlag)
{
    // Status 0 counts as no answer even when `answered` is true.
    if (!answered || status == 0)
        return Kind::KeptLocally;
    if (status >= 200 && status < 300)
        // An answer that says it did not do it is a refusal, not a success.
        return successFlag ? Kind::Saved : Kind::Refused;
    // Needs its own test: isRefusalStatus leaves 401 out, so without this line an ended session
    // would end up as KeptLocally.
    if (status == 401)
        return Kind::NeedsSignIn;
    if (isRefusalStatus(status))
        return Kind::Refused;
    // 408, 429, 5xx and anything the back end cannot judge yet.
    return Kind::KeptLocally;
}

WriteOutcome::Tone WriteOutcome::toneOf(Kind kind)
{
    switch (kind) {
    case Kind::Saved:
        return Tone::Success;
    case Kind::KeptLocally:
    case Kind::NeedsSignIn:
        return Tone::Warning;
    case Kind::Refused:
        return Tone::Error;
    }
    return Tone::Error;
}

WriteOutcome WriteOutcome::savedOutcome(QVariant id, QString message)
{
    WriteOutcome outcome;
    outcome.kind = Kind::Saved;
    // Fixed at 200: an answer of 201 is also recorded as 200.
    outcome.status = 200;
    outcome.id = std::move(id);
    outcome.message = message.isEmpty() ? kSavedText : std::move(message);
    return outcome;
}

WriteOutcome WriteOutcome::keptOutcome(QString message, int status)
{
    WriteOutcome outcome;
    outcome.kind = Kind::KeptLocally;
    outcome.status = status;
    outcome.message = message.isEmpty() ? kKeptText : std::move(message);
    return outcome;
}

WriteOutcome WriteOutcome::refusedOutcome(int status, QString message, QMap<QString, QStringList> fieldErrors)
{
    WriteOutcome outcome;
    outcome.kind = Kind::Refused;
    outcome.status = status;
    outcome.fieldErrors = std::move(fieldErrors);
    outcome.message = message.isEmpty() ? kRefusedText : std::move(message);
    return outcome;
}

WriteOutcome WriteOutcome::signInOutcome(QString message)
{
    WriteOutcome outcome;
    outcome.kind = Kind::NeedsSignIn;
    outcome.status = 401;
    outcome.message = message.isEmpty() ? kSignInText : std::move(message);
    return outcome;
}

WriteOutcome WriteOutcome::localStorageFailure()
{
    // Refused rather than kept, so pending() is false and nobody waits for a sync of a row that
    // was not stored.
    return refusedOutcome(0, AppTranslations::tr(QStringLiteral("local_data_save_failed")));
}

WriteOutcome WriteOutcome::fromAnswer(bool answered, int status, bool successFlag, const QVariantMap &envelope)
{
    const QString message = envelope.value(QStringLiteral("message")).toString();
    switch (kindOf(answered, status, successFlag)) {
    case Kind::Saved: {
        const QVariant data = envelope.value(QStringLiteral("data"));
        return savedOutcome(data.toMap().value(QStringLiteral("id")), message);
    }
    case Kind::Refused: {
        QString text = message;
        // The text is the first non-empty of "message", "error" and the default that
        // refusedOutcome supplies.
        if (text.isEmpty())
            text = envelope.value(QStringLiteral("error")).toString();
        return refusedOutcome(status, text, fieldErrorsOf(envelope.value(QStringLiteral("errors"))));
    }
    case Kind::NeedsSignIn:
        return signInOutcome();
    case Kind::KeptLocally:
        break;
    }
    WriteOutcome outcome = keptOutcome({}, status);
    // Only a 429 passes on the server's wait and message; a 503, for example, keeps the default
    // text for a row stored locally.
    if (status == 429) {
        outcome.retryAfter = wholeNumber(envelope.value(QStringLiteral("retry_after")));
        if (!message.isEmpty())
            outcome.message = message;
    }
    return outcome;
}

WriteOutcome WriteOutcome::fromResultMap(const QVariantMap &result)
{
    std::optional<int> status = wholeNumber(result.value(QStringLiteral("status_code")));
    if (!status)
        status = wholeNumber(result.value(QStringLiteral("http_status")));
    const bool success = result.value(QStringLiteral("success")).toBool();
    const bool pending = result.value(QStringLiteral("pendingSync")).toBool();
    const QString message = result.value(QStringLiteral("message")).toString();
    WriteOutcome outcome;
    // `success` alone is not enough: toResultMap also sets it for a row kept locally, and
    // "pendingSync" is what tells the two apart.
    if (success && !pending) {
        outcome = savedOutcome(result.value(QStringLiteral("data")).toMap().value(QStringLiteral("id")), message);
    } else if (status && *status == 401) {
        // Must come before the pending test, because a sign-in outcome also carries "pendingSync"
        // and would otherwise be read back as merely kept.
        outcome = signInOutcome(message);
    } else if (pending || !status) {
        // A map with neither success nor a status is taken as an answer that never came.
        outcome = keptOutcome(message, status.value_or(0));
    } else {
        // An answer with a status: judged by the one rule.
        const Kind kind = kindOf(true, *status, success);
        // `success` is false by now, so a 200 or a 422 becomes a refusal, while a 503 stays kept.
        if (kind == Kind::Refused || (kind == Kind::Saved && !success))
            outcome = refusedOutcome(*status, message, fieldErrorsOf(result.value(QStringLiteral("errors"))));
        else
            outcome = keptOutcome(message, *status);
    }
    // Read for any kind of outcome here, unlike fromAnswer.
    if (const auto wait = wholeNumber(result.value(QStringLiteral("retry_after"))))
        outcome.retryAfter = wait;
    return outcome;
}

QVariantMap WriteOutcome::toResultMap() const
{
    QVariantMap result;
    // True for a row kept locally too, so a reader must look at "pendingSync" before calling it
    // sent.
    result.insert(QStringLiteral("success"), kind == Kind::Saved || kind == Kind::KeptLocally);
    result.insert(QStringLiteral("message"), message);
    if (pending())
        result.insert(QStringLiteral("pendingSync"), true);
    if (kind == Kind::NeedsSignIn)
        result.insert(QStringLiteral("needsSignIn"), true);
    // Status 0 is left out, so a reader finds no status rather than a zero.
    if (status != 0)
        result.insert(QStringLiteral("status_code"), status);
    if (!fieldErrors.isEmpty()) {
        QVariantMap errors;
        for (auto it = fieldErrors.cbegin(); it != fieldErrors.cend(); ++it)
            errors.insert(it.key(), it.value());
        result.insert(QStringLiteral("errors"), errors);
    }
    if (retryAfter)
        result.insert(QStringLiteral("retry_after"), *retryAfter);
    if (id.isValid() && !id.isNull())
        result.insert(QStringLiteral("id"), id);
    return result;
}

QString WriteOutcome::displayMessage() const
{
    if (kind == Kind::Refused && status == 422) {
        // QMap walks its keys in sorted order, so errors on "name" and "email" show the one for
        // "email". Other refusals show the general message even when they carry field errors.
        for (auto it = fieldErrors.cbegin(); it != fieldErrors.cend(); ++it)
            if (!it.value().isEmpty())
                return it.value().first();
    }
    return message;
}

} // namespace app
