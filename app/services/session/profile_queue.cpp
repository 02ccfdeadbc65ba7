/*
 * Keeps at most one pending profile change and one pending photo action in secure storage, each as
 * JSON text under its own key, and sends them to the back end. The update methods queue first and
 * then try to send at once; push() later sends whatever is still stored. Both paths go through the
 * same senders and acceptPush(), which stores the user the back end returned and then removes the
 * queue entry. The queued text itself identifies an entry, so a finished send removes only what it
 * sent. A network error leaves the entry for a later run.
 */
#include "app/services/session/profile_queue.h"

#include "app/services/connectivity/connectivity_service.h"
#include "app/services/http/http_client.h"
#include "app/services/http/ordered_json_object.h"
#include "app/services/session/secure_storage.h"
#include "app/services/session/session_answer.h"
#include "app/services/session/session_backend.h"
#include "app/services/session/session_store.h"
#include "app/utils/json_reader.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

namespace app {

namespace {

const QString kProfileQueueTag = QStringLiteral("JWT API:");

// Chooses the type from the end of the name, ignoring case; the bytes are not examined. A name
// with no extension or an unlisted one is sent as JPEG.
QString profilePhotoContentType(const QString &fileName)
{
    const QString lower = fileName.toLower();
    if (lower.endsWith(QLatin1String(".png")))
        return QStringLiteral("image/png");
    if (lower.endsWith(QLatin1String(".webp")))
        return QStringLiteral("image/webp");
    if (lower.endsWith(QLatin1String(".gif")))
        return QStringLiteral("image/gif");
    return QStringLiteral("image/jpeg");
}

void logQueuedRejection(const char *what, const HttpError &error)
{
    QString errors;
    if (error.response && error.response->isObject()) {
        const QJsonValue e = error.response->object().value(QStringLiteral("errors"));
        // QJsonDocument holds only an array or an object at its root, so the value is wrapped in
        // an array: a plain string "x" is logged as ["x"].
        if (!e.isUndefined() && !e.isNull())
            errors = QString::fromUtf8(QJsonDocument(QJsonArray{e}).toJson(QJsonDocument::Compact));
    }
    qDebug().noquote() << "⚠️" << kProfileQueueTag << what << "refusé(e) par le serveur, statut" << error.status()
                       << errors;
}

} // namespace

// The store, storage and back end are kept as references, so they must outlive this object and any
// task still running on it.
ProfileQueue::ProfileQueue(SessionStore &store, SecureStorage &storage, SessionBackend &backend, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_storage(storage)
    , m_backend(backend)
{
}

QStringList ProfileQueue::storageKeys()
{
    return {QString::fromLatin1(kProfilePendingKey), QString::fromLatin1(kPhotoPendingKey)};
}

// Emits only on a real change, so callers can set the same value repeatedly without waking
// listeners.
void ProfileQueue::setHasPending(bool pending)
{
    if (m_hasPending == pending)
        return;
    m_hasPending = pending;
    Q_EMIT hasPendingChanged(pending);
}

void ProfileQueue::watch(ConnectivityService *connectivity)
{
    if (!connectivity)
        return;
    // Dropping the earlier connection keeps a second watch() from triggering two pushes per
    // change. A null service returns before this point and leaves the earlier connection in place.
    QObject::disconnect(m_connectivityWatcher);
    // The task returned by push() is not awaited, so its outcome shows only in the log and the
    // pending flag. With `this` as context, the connection ends when the queue is destroyed.
    m_connectivityWatcher = connect(connectivity, &ConnectivityService::isConnectedChanged, this, [this](bool connected) {
        if (connected && m_store.isLoggedIn() && m_hasPending)
            push();
    });
}

void ProfileQueue::stopWatching()
{
    QObject::disconnect(m_connectivityWatcher);
}

// Returns the exact stored text beside the parsed map, because clearQueued() later compares that
// text to recognise the entry. A failed read gives the same empty result as no entry, and neither
// removes anything.
QCoro::Task<std::optional<std::pair<QByteArray, QVariantMap>>> ProfileQueue::readQueued(const char *pendingKey)
{
    const SecureRead read = co_await m_storage.read(QString::fromLatin1(pendingKey));
    if (!read.ok || !read.value || read.value->isEmpty())
        co_return std::nullopt;
    const QByteArray text = read.value->toUtf8();
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (!doc.isObject())
        co_return std::nullopt;
    co_return std::make_pair(text, json::toVariantMap(doc.object()));
}

QCoro::Task<void> ProfileQueue::saveQueued(const char *pendingKey, QByteArray json)
{
    // A failed write is logged and does not stop the caller, which goes on to send from its own
    // copy. The flag is raised in both cases and holds until refreshPendingFlag() reads the
    // storage again.
    const auto stored = co_await m_storage.write(QString::fromLatin1(pendingKey), QString::fromUtf8(json));
    if (!stored) {
        const bool photo = qstrcmp(pendingKey, kPhotoPendingKey) == 0;
        qDebug().noquote() << "⚠️" << kProfileQueueTag
                           << (photo ? "modification de la photo gardée en mémoire seulement"
                                     : "modification du profil gardée en mémoire seulement");
    }
    setHasPending(true);
}

// Removes an entry only if its stored text still equals onlyIfStill; an empty onlyIfStill removes
// it without comparing. If text A was sent and B has since been written under the same key, B
// differs and stays. A failed read also keeps the entry, since nothing proves it is the one sent.
QCoro::Task<void> ProfileQueue::clearQueued(const char *pendingKey, QByteArray onlyIfStill)
{
    // A newer change queued while this one was being sent stays queued.
    bool remove = true;
    if (!onlyIfStill.isEmpty()) {
        const SecureRead read = co_await m_storage.read(QString::fromLatin1(pendingKey));
        remove = read.ok && read.value && read.value->toUtf8() == onlyIfStill;
    }
    if (remove)
        co_await m_storage.remove(QString::fromLatin1(pendingKey));
    co_await refreshPendingFlag();
}

QCoro::Task<void> ProfileQueue::refreshPendingFlag()
{
    const SecureRead profile = co_await m_storage.read(QString::fromLatin1(kProfilePendingKey));
    const SecureRead photo = co_await m_storage.read(QString::fromLatin1(kPhotoPendingKey));
    // If either read fails the flag keeps its last value, because an unreadable entry cannot be
    // taken for an absent one.
    if (!profile.ok || !photo.ok)
        co_return;
    setHasPending(!profile.value.value_or(QString()).isEmpty() || !photo.value.value_or(QString()).isEmpty());
}

// Common end of the three senders. A failed result is returned untouched with the entry still
// queued, leaving the caller to keep or drop it. Success needs all of status 200, a true "success"
// and a "user" object that converts to a User; anything less becomes an error.
QCoro::Task<HttpResult> ProfileQueue::acceptPush(HttpResult result, const char *pendingKey, QByteArray sent,
                                                 QString fallbackMessage)
{
    if (!result.ok())
        co_return result;
    const HttpResponse response = result.response();
    const QJsonObject answer = response.object();
    const QJsonValue userValue = answer.value(QStringLiteral("user"));
    if (response.status == 200 && SessionAnswer::isTrue(answer.value(QStringLiteral("success")))
        && userValue.isObject()) {
        if (const std::optional<User> user = SessionStore::userFromMap(json::toVariantMap(userValue.toObject()))) {
            // The queue entry goes last: if the task stops before that, the change is still stored
            // and gets sent again rather than lost.
            co_await m_store.saveUser(*user);
            m_store.setUser(user);
            co_await clearQueued(pendingKey, sent);
            co_return result;
        }
    }
    // Reached when an answer arrived but did not confirm the change, for instance status 200 with
    // "success" false. The answer's own message is preferred over the fallback, and the response
    // is attached so that logQueuedRejection() can read its "errors".
    HttpError error;
    error.kind = HttpError::Kind::BadResponse;
    error.message = SessionAnswer::messageOf(answer).value_or(fallbackMessage);
    error.response = response;
    co_return HttpResult(std::move(error));
}

// Builds the full profile body from the queued values, filling gaps from the stored user as it is
// at sending time, not as it was when the change was queued.
QCoro::Task<HttpResult> ProfileQueue::pushProfile(QVariantMap queued, QByteArray queuedJson)
{
    HttpClient *client = m_backend.sessionClient();
    const std::optional<User> current = m_store.user();
    const auto pick = [&](const char *field, const std::optional<QString> &fallback) -> QJsonValue {
        const QVariant v = queued.value(QString::fromLatin1(field));
        // Three-step choice: the queued value, else the current user's, else JSON null. If only
        // "telephone" was edited, "nom" was queued as null and so goes out with the stored name.
        if (!json::isNone(v))
            return json::textForm(v);
        return fallback ? QJsonValue(*fallback) : QJsonValue(QJsonValue::Null);
    };
    const auto currentText = [&](QString User::*member) -> std::optional<QString> {
        if (!current)
            return std::nullopt;
        return (*current).*member;
    };
    OrderedJsonObject body;
    body.insert(QStringLiteral("nom"), pick("nom", currentText(&User::nom)));
    body.insert(QStringLiteral("prenom"), pick("prenom", currentText(&User::prenom)));
    body.insert(QStringLiteral("email"), pick("email", currentText(&User::email)));
    body.insert(QStringLiteral("telephone"), pick("telephone", currentText(&User::telephone)));
    body.insert(QStringLiteral("adresse"), pick("adresse", current ? current->adresse : std::nullopt));
    body.insert(QStringLiteral("profession"), pick("profession", current ? current->profession : std::nullopt));
    // Reduced to two accepted spellings by the first letter: "femme" and " F" give "Feminin", any
    // other non-blank text gives "Masculin". A blank value leaves the key out, whereas the other
    // fields are sent as null.
    const QString genre = pick("genre", currentText(&User::genre)).toString().trimmed();
    if (!genre.isEmpty()) {
        body.insert(QStringLiteral("genre"), genre.toLower().startsWith(QLatin1Char('f')) ? QStringLiteral("Feminin")
                                                                                           : QStringLiteral("Masculin"));
    }
    HttpResult result = co_await client->send(HttpRequest::put(QStringLiteral("/auth/me")).withJsonBytes(body.toJson()));
    HttpResult accepted = co_await acceptPush(std::move(result), kProfilePendingKey, queuedJson,
                                              QStringLiteral("Échec de la mise à jour du profil"));
    co_return accepted;
}

// Sends the raw bytes as a multipart file; queuedJson is not sent and only tells acceptPush()
// which entry to remove.
QCoro::Task<HttpResult> ProfileQueue::pushPhoto(QByteArray bytes, QString fileName, QByteArray queuedJson)
{
    HttpClient *client = m_backend.sessionClient();
    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/auth/me/photo");
    request.withMultipart(
        {MultipartPart::file(QStringLiteral("photo"), fileName, bytes, profilePhotoContentType(fileName).toUtf8())});
    HttpResult result = co_await client->send(request);
    HttpResult accepted = co_await acceptPush(std::move(result), kPhotoPendingKey, queuedJson,
                                              QStringLiteral("Échec de la mise à jour de la photo"));
    co_return accepted;
}

// Goes through acceptPush() too, so the deletion counts as done only when the answer carries the
// updated user.
QCoro::Task<HttpResult> ProfileQueue::pushDeletePhoto(QByteArray queuedJson)
{
    HttpClient *client = m_backend.sessionClient();
    HttpResult result = co_await client->send(HttpRequest::del(QStringLiteral("/auth/me/photo")));
    HttpResult accepted = co_await acceptPush(std::move(result), kPhotoPendingKey, queuedJson,
                                              QStringLiteral("Échec de la suppression de la photo"));
    co_return accepted;
}

QCoro::Task<ProfileUpdateResult> ProfileQueue::updateProfile(ProfileChanges changes)
{
    // Taken before editUser() changes the store, since this copy is what a refusal restores.
    const std::optional<User> before = m_store.user();
    const QString updatedAt = PreciseDateTime::now().toIso();
    const std::pair<const char *, std::optional<QString>> fields[] = {
        {"nom", changes.nom},             {"prenom", changes.prenom},   {"email", changes.email},
        {"telephone", changes.telephone}, {"adresse", changes.adresse}, {"profession", changes.profession},
        {"genre", changes.genre}};
    // Only the fields given change the stored user; the others keep their
    // value and are sent as they are.
    QVariantMap edits;
    // Two forms of the same change: the queued one lists all seven fields with null for those not
    // given, while edits holds only the given ones, so that the others are not overwritten
    // locally. The shared timestamp also helps tell two otherwise equal edits apart when
    // clearQueued() compares texts.
    OrderedJsonObject queued;
    for (const auto &[name, value] : fields) {
        queued.insert(QString::fromLatin1(name), value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null));
        if (value)
            edits.insert(QString::fromLatin1(name), *value);
    }
    queued.insert(QStringLiteral("updated_at"), updatedAt);
    edits.insert(QStringLiteral("updated_at"), updatedAt);

    const std::optional<User> edited = co_await m_store.editUser(edits);
    const QByteArray queuedJson = queued.toJson();
    // Queued before the online check and the send, so the change survives being offline or a send
    // that is cut short.
    co_await saveQueued(kProfilePendingKey, queuedJson);
    ProfileUpdateResult outcome{edited ? edited : before, false, std::nullopt};
    if (!m_backend.isOnline())
        co_return outcome;

    // The queued text is parsed back so that this first attempt sends from the same map that
    // push() would build from storage.
    const HttpResult pushed =
        co_await pushProfile(json::toVariantMap(QJsonDocument::fromJson(queuedJson).object()), queuedJson);
    // Reads the store again because acceptPush() has just replaced the user with the back end's
    // version.
    if (pushed.ok())
        co_return ProfileUpdateResult{m_store.user(), true, std::nullopt};
    // The entry and the local edit both stay. The outcome reports not synchronised but carries no
    // error, exactly as when offline.
    if (isNetworkError(pushed.error()))
        co_return outcome;
    // Refused: the local edit is undone and the refusal reaches the screen.
    co_await clearQueued(kProfilePendingKey, queuedJson);
    if (before) {
        co_await m_store.saveUser(*before);
        m_store.setUser(before);
    }
    co_return ProfileUpdateResult{m_store.user(), false, pushed.error()};
}

// The stored user is not touched here; it changes only when acceptPush() saves the back end's
// answer. A refusal therefore has just the queue entry to remove.
QCoro::Task<ProfileUpdateResult> ProfileQueue::updatePhoto(QByteArray bytes, QString fileName)
{
    OrderedJsonObject queued;
    queued.insert(QStringLiteral("action"), QStringLiteral("update"));
    // JSON cannot carry raw bytes, so they are stored as base64, four characters for every three
    // bytes; push() decodes them again.
    queued.insert(QStringLiteral("bytes"), QString::fromLatin1(bytes.toBase64()));
    queued.insert(QStringLiteral("filename"), fileName);
    queued.insert(QStringLiteral("updated_at"), PreciseDateTime::now().toIso());
    const QByteArray queuedJson = queued.toJson();
    // Uploads and deletions share this key, so a later photo action replaces one still waiting and
    // push() sends only the latest.
    co_await saveQueued(kPhotoPendingKey, queuedJson);
    if (!m_backend.isOnline())
        co_return ProfileUpdateResult{m_store.user(), false, std::nullopt};
    const HttpResult pushed = co_await pushPhoto(bytes, fileName, queuedJson);
    if (pushed.ok())
        co_return ProfileUpdateResult{m_store.user(), true, std::nullopt};
    if (isNetworkError(pushed.error()))
        co_return ProfileUpdateResult{m_store.user(), false, std::nullopt};
    co_await clearQueued(kPhotoPendingKey, queuedJson);
    co_return ProfileUpdateResult{m_store.user(), false, pushed.error()};
}

QCoro::Task<ProfileUpdateResult> ProfileQueue::deletePhoto()
{
    // The key is present with an empty value, which marks the photo as a field to change rather
    // than one left out.
    const QVariantMap changes{{QStringLiteral("photo"), QVariant()}};
    const std::optional<User> edited = co_await m_store.editUser(changes);
    OrderedJsonObject queued;
    queued.insert(QStringLiteral("action"), QStringLiteral("delete"));
    queued.insert(QStringLiteral("updated_at"), PreciseDateTime::now().toIso());
    const QByteArray queuedJson = queued.toJson();
    co_await saveQueued(kPhotoPendingKey, queuedJson);
    if (!m_backend.isOnline())
        co_return ProfileUpdateResult{edited, false, std::nullopt};
    const HttpResult pushed = co_await pushDeletePhoto(queuedJson);
    if (pushed.ok())
        co_return ProfileUpdateResult{m_store.user(), true, std::nullopt};
    if (isNetworkError(pushed.error()))
        co_return ProfileUpdateResult{edited, false, std::nullopt};
    co_await clearQueued(kPhotoPendingKey, queuedJson);
    co_return ProfileUpdateResult{edited, false, pushed.error()};
}

// Sends the profile, then the photo, each from its stored entry. A failed profile send does not
// prevent the photo attempt.
QCoro::Task<void> ProfileQueue::push()
{
    if (m_isPushing || !m_store.isLoggedIn() || !m_backend.isOnline())
        co_return;
    // Set before the first co_await, so a call arriving while this run is suspended returns at
    // once. Any return added further down must reset it first, or later pushes would all be
    // skipped.
    m_isPushing = true;

    const auto profile = co_await readQueued(kProfilePendingKey);
    if (profile) {
        const HttpResult pushed = co_await pushProfile(profile->second, profile->first);
        // Only logging is left to do here, as acceptPush() has already saved the user and cleared
        // the entry.
        if (pushed.ok()) {
            qDebug().noquote() << "✅" << kProfileQueueTag << "profil synchronisé";
        } else if (!isNetworkError(pushed.error())) {
            logQueuedRejection("profil en attente", pushed.error());
            // A refused entry is dropped so that it is not sent again on every push; a network
            // error skips this branch and keeps it.
            co_await clearQueued(kProfilePendingKey, profile->first);
        }
    }

    const auto photo = co_await readQueued(kPhotoPendingKey);
    if (photo) {
        const QVariantMap &queued = photo->second;
        // Stays empty when nothing was sent, which is the case for an upload entry without usable
        // bytes. That entry is removed, since retrying it could never succeed.
        std::optional<HttpResult> pushed;
        // Any action other than "delete", even a missing one, is handled as an upload.
        if (queued.value(QStringLiteral("action")).toString() == QLatin1String("delete")) {
            pushed = co_await pushDeletePhoto(photo->first);
        } else {
            const QVariant bytes = queued.value(QStringLiteral("bytes"));
            if (json::isText(bytes) && !bytes.toString().isEmpty()) {
                QString fileName = json::textOr(queued.value(QStringLiteral("filename")));
                // The default name also settles the content type: its .jpg ending makes the upload
                // image/jpeg.
                if (fileName.isEmpty())
                    fileName = QStringLiteral("profil.jpg");
                const QByteArray decoded = QByteArray::fromBase64(bytes.toString().toLatin1());
                pushed = co_await pushPhoto(decoded, fileName, photo->first);
            } else {
                co_await clearQueued(kPhotoPendingKey, photo->first);
            }
        }
        if (pushed) {
            if (pushed->ok()) {
                qDebug().noquote() << "✅" << kProfileQueueTag << "photo de profil synchronisée";
            } else if (!isNetworkError(pushed->error())) {
                logQueuedRejection("photo en attente", pushed->error());
                co_await clearQueued(kPhotoPendingKey, photo->first);
            }
        }
    }

    m_isPushing = false;
    // Storage decides the final flag, because a newer change may have been queued during the run
    // and kept by clearQueued().
    co_await refreshPendingFlag();
}

// The photo entry is removed only if removing the profile entry succeeded. The flag is then read
// back from storage, so it reflects whatever is left.
QCoro::Task<void> ProfileQueue::discard()
{
    const auto deleted = co_await m_storage.remove(QString::fromLatin1(kProfilePendingKey));
    if (deleted)
        co_await m_storage.remove(QString::fromLatin1(kPhotoPendingKey));
    co_await refreshPendingFlag();
}

} // namespace app
