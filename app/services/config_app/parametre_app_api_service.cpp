/*
 * Keeps one record of application settings per establishment, with its logo, signature and stamp
 * images, in the local database and in step with the back end. Ordinary saves are local first:
 * images go to the media folder, the row is written in a transaction, then it is pushed if the
 * network is there. The receipt header goes the other way, to the back end first and into the
 * local row only once accepted. Reads prefer unsent local rows over the back end's answer. The
 * sync engine uses the same request builder and row writers through the table configuration built
 * at the end.
 */
#include "app/services/config_app/parametre_app_api_service.h"

#include "app/core/service_registry.h"
#include "app/data/instance_scope.h"
#include "app/database/app_database.h"
#include "app/database/daos/parametre_app_dao.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/unit_of_work.h"
#include "app/database/temporary_ids.h"
#include "app/services/config_app/config_media_fs.h"
#include "app/services/config_app/image_upload_preparation.h"
#include "app/services/config_app/parametre_app_wire.h"
#include "app/services/http/backend_origin.h"
#include "app/services/http/http_client.h"
#include "app/services/http/token_source.h"
#include "app/services/rest/local_first_writes.h"
#include "app/services/rest/row_pusher.h"
#include "app/services/session/jwt_api_service.h"
#include "app/services/sync/sync_push_plans.h"
#include "app/utils/json_reader.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <array>
#include <exception>
#include <stdexcept>

namespace app {

namespace {

void configLog(const QString &line)
{
    qDebug().noquote() << QStringLiteral("ParametreAppApiService: ") + line;
}

// Half a minute to connect and to receive; every answer under 500 is an
// answer the service reads itself.
RestPolicy configPolicy()
{
    RestPolicy policy;
    policy.connectTimeout = std::chrono::milliseconds(30000);
    policy.receiveTimeout = std::chrono::milliseconds(30000);
    policy.accept = AcceptPolicy::Below500;
    return policy;
}

// Gives an empty string when there was no response, when the body is no JSON object, or when
// "message" is missing, blank or not a string; callers then fall back on their own wording.
QString failureBodyMessage(const HttpError &error)
{
    if (error.response && error.response->data.isObject()) {
        const QJsonValue message = error.response->data.toObject().value(QStringLiteral("message"));
        if (message.isString() && !message.toString().isEmpty())
            return message.toString();
    }
    return {};
}

// Goes by the extension alone, whatever its case, and takes PNG for the rest: "scan.JPEG" gives
// image/jpeg, "scan.bmp" gives image/png.
QByteArray mimeFromName(const QString &name)
{
    const QString lower = name.toLower();
    if (lower.endsWith(QLatin1String(".jpg")) || lower.endsWith(QLatin1String(".jpeg")))
        return "image/jpeg";
    if (lower.endsWith(QLatin1String(".webp")))
        return "image/webp";
    if (lower.endsWith(QLatin1String(".gif")))
        return "image/gif";
    return "image/png";
}

// A stored image rebuilt in memory (no name, no path of its own): the key
// first, then the address; only a file of the media folder or a "data:"
// address gives bytes.
std::optional<PickedFile> fileFromStoredMedia(const std::optional<QString> &key, const std::optional<QString> &url,
                                              const QString &name)
{
    QStringList candidates;
    for (const auto &value : {key, url})
        if (value && !value->trimmed().isEmpty())
            candidates << value->trimmed();
    // as_const keeps the range loop from detaching the Qt list.
    for (const QString &candidate : std::as_const(candidates)) {
        if (!ConfigMediaFs::isLocalConfigMediaRef(candidate))
            continue;
        // The first local reference decides: if its file is missing or empty the search ends here,
        // and the address is not tried in its place.
        const std::optional<QByteArray> bytes = ConfigMediaFs::readConfigMediaBytes(candidate);
        if (!bytes || bytes->isEmpty())
            return std::nullopt;
        PickedFile file;
        file.bytes = *bytes;
        file.contentType = mimeFromName(name);
        return file;
    }
    return std::nullopt;
}

// The bearer token of the session, sent only to the back end's origin.
class ImageTokenInterceptor : public HttpInterceptor
{
public:
    // The session is borrowed, not owned, and may be null; it has to outlive the interceptor.
    ImageTokenInterceptor(TokenSource *session, QString baseUrl)
        : m_session(session)
        , m_baseUrl(std::move(baseUrl))
    {
    }

    QCoro::Task<void> onRequest(HttpRequest &request) override
    {
        // The decision is made for each request from its full address, so an image hosted
        // elsewhere is fetched without the session's token.
        if (!m_session || !BackendOrigin::mayCarryCredentials(QUrl(request.path), QUrl(m_baseUrl)))
            co_return;
        // A token that cannot be had does not stop the request: it leaves without the
        // Authorization header and the back end decides what to answer.
        try {
            const QString token = co_await m_session->getToken();
            if (!token.isEmpty())
                request.setHeader("Authorization", "Bearer " + token.toUtf8());
        } catch (const std::exception &e) {
            configLog(QStringLiteral("⚠️ jeton indisponible pour l'image - ") + QString::fromUtf8(e.what()));
        }
    }

private:
    TokenSource *m_session;
    QString m_baseUrl;
};

bool isDevelopmentImageHost(const QString &host)
{
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") ||
           host == QLatin1String("0.0.0.0") || host == QLatin1String("10.0.2.2");
}

// Drops what a caller may have filled in for identity, date and images. saveConfigApp sets the
// establishment, the date and the image references afterwards, and writeLocalConfig gives an id
// only to a new row.
ParametreApp::Changes onlySettingsOf(ParametreApp::Changes changes)
{
    // What the service sets itself.
    changes.id.reset();
    changes.instanceId.reset();
    changes.updatedAt.reset();
    changes.logo.reset();
    changes.logoUrl.reset();
    changes.signature.reset();
    changes.signatureUrl.reset();
    changes.cachet.reset();
    changes.cachetUrl.reset();
    return changes;
}

// Each image that can be prepared, as the named file part.
QList<MultipartPart> preparedImageParts(const QList<QPair<QString, const std::optional<PickedFile> *>> &images)
{
    QList<MultipartPart> parts;
    // The pairs hold pointers to the caller's optionals, which must stay alive during the call. An
    // image that is absent or cannot be prepared is left out without an error, so a caller that
    // cares has to check for an empty list.
    for (const auto &image : images) {
        if (!*image.second)
            continue;
        if (const auto upload = ImageUploadPreparation::tryPrepare(**image.second))
            parts << upload->part(image.first);
    }
    return parts;
}

QList<MultipartPart> headerImageParts(const ParametreAppApiService::EnteteRecuUpdate &update)
{
    return preparedImageParts({{QStringLiteral("entete_recu_banner"), &update.bannerFile},
                               {QStringLiteral("entete_recu_img_gauche"), &update.imgGaucheFile},
                               {QStringLiteral("entete_recu_img_droite"), &update.imgDroiteFile}});
}

// Carries the refusal alone, with the record left at its default, for saves that end before any
// push.
WriteResult<ParametreApp> refusedConfig(const QString &message)
{
    WriteResult<ParametreApp> result;
    result.outcome = LocalFirstWrites::refusedHere(message);
    return result;
}

} // namespace

QVariantMap ParametreAppApiService::ConfigResult::toResultMap() const
{
    // "success", "data" and "message" are present in every map, "data" as an invalid QVariant when
    // there is no record. The keys added below appear only when they say something: a status of 0
    // means that no status was recorded.
    QVariantMap map{{QStringLiteral("success"), success},
                    {QStringLiteral("data"), data ? QVariant(data->toMap()) : QVariant()},
                    {QStringLiteral("message"), message}};
    if (pendingSync)
        map.insert(QStringLiteral("pendingSync"), true);
    if (statusCode != 0)
        map.insert(QStringLiteral("status_code"), statusCode);
    if (!errors.isEmpty())
        map.insert(QStringLiteral("errors"), errors);
    return map;
}

// A null database stands for the application's shared instance. The DAO is created in the body
// because it works on m_database, which must be set first.
ParametreAppApiService::ParametreAppApiService(RestContext context, AppDatabase *database, QObject *parent)
    : RestServiceBase(QStringLiteral("ParametreAppApiService"), configPolicy(), std::move(context), parent)
    , m_database(database ? *database : AppDatabase::instance())
{
    m_dao = std::make_unique<ParametreAppDao>(m_database);
}

// Defined here, where ParametreAppDao is a complete type, as the unique_ptr needs that to delete
// it.
ParametreAppApiService::~ParametreAppApiService() = default;

QCoro::Task<ParametreAppApiService *> ParametreAppApiService::onInit()
{
    // The flag is raised before client() is called, so a repeated onInit does nothing more.
    if (!m_initialized) {
        m_initialized = true;
        client();
    }
    co_return this;
}

ParametreAppApiService &ParametreAppApiService::ensureRegistered()
{
    return LocalFirstWrites::registered<ParametreAppApiService>();
}

std::optional<qint64> ParametreAppApiService::instanceId() const
{
    return currentUserInstanceId();
}

// With an establishment known, only its own row is given, and an empty result stays empty. The
// first row of the table stands in only when the session names no establishment.
QCoro::Task<std::optional<ParametreApp>> ParametreAppApiService::localConfig() const
{
    const std::optional<qint64> instance = instanceId();
    if (!instance) {
        std::optional<ParametreApp> first = co_await m_dao->getFirst();
        co_return first;
    }
    std::optional<ParametreApp> own = co_await m_dao->getByInstanceId(*instance);
    co_return own;
}

// ---- Reads ----

QCoro::Task<void> ParametreAppApiService::storeServerConfig(QJsonValue data) const
{
    // Null, a list or any other shape leaves the local row untouched.
    if (!data.isObject())
        co_return;
    const ParametreApp record = ParametreAppWire::serverRecord(data.toObject(), instanceId());
    co_await m_dao->insertOrUpdate(record, true, true);
}

// Tries its sources in a fixed order: the local row when logged out, then rows not sent yet, then
// the local row when offline, and only then the back end. Each step returns at once, so a later
// one can rely on the earlier conditions being false.
QCoro::Task<ParametreAppApiService::ConfigResult> ParametreAppApiService::getConfigApp()
{
    ConfigResult out;
    // Declared outside the try so that the fallback after the catch can still return what had been
    // read before the exception.
    std::optional<ParametreApp> local;
    bool unexpected = false;
    try {
        JwtApiService *session = ServiceRegistry::instance().findOrNull<JwtApiService>();
        // Only a session that says it is logged out stops here; when no session service is
        // registered, the read goes on.
        if (session && !session->isLoggedIn()) {
            local = co_await localConfig();
            // Counts as a success even with no local row; the message alone then tells the caller
            // why there is no data.
            out.success = true;
            out.data = local;
            if (!local)
                out.message = QStringLiteral("Utilisateur non authentifié");
            co_return out;
        }
        // Without an establishment the check for unsent rows is skipped, since it is made per
        // establishment.
        const std::optional<qint64> instance = instanceId();
        if (instance) {
            const QList<ParametreApp> pending = co_await m_dao->getUnsyncedByInstanceId(*instance);
            if (!pending.isEmpty()) {
                // What was saved here and not sent yet wins.
                local = co_await localConfig();
                out.success = true;
                // The pending list was read by a separate query, so its first row serves if the
                // second read finds nothing.
                out.data = local ? local : pending.first();
                out.pendingSync = true;
                co_return out;
            }
        }
        // Read before the network call, so that each failure below has a local copy to fall back
        // on.
        local = co_await localConfig();
        if (!isOnline()) {
            out.success = local.has_value();
            out.data = local;
            if (!local)
                out.message = QStringLiteral("Aucune configuration locale disponible");
            co_return out;
        }
        // Under the service's policy a 4xx still counts as a result, and is handled at the end of
        // this block; the branch just below is for no answer or a 5xx.
        const HttpResult result = co_await send(HttpRequest::get(kResource));
        if (!result.ok()) {
            // No answer, or the back end failed (5xx).
            configLog(QStringLiteral("⚠️ GET échoué - ") + result.error().describe());
            out.success = local.has_value();
            out.data = local;
            // A local copy shown because the call failed is marked pendingSync, which the offline
            // answer above does not do.
            out.pendingSync = local.has_value();
            if (!local) {
                const QString message = failureBodyMessage(result.error());
                out.message = message.isEmpty() ? QStringLiteral("Erreur de connexion") : message;
            }
            co_return out;
        }
        const HttpResponse &response = result.response();
        const ApiEnvelope envelope = ApiEnvelope::fromResponse(response);
        const QJsonValue data = envelope.data();
        // The back end answered properly but holds no settings: the local row is kept and
        // returned, not erased.
        if (response.status == 200 && envelope.successFlag() && (data.isNull() || data.isUndefined())) {
            out.success = true;
            out.data = local;
            if (!local)
                out.message = QStringLiteral("Aucune configuration trouvée");
            co_return out;
        }
        if (response.status == 200 && envelope.successFlag() && data.isObject()) {
            const ParametreApp record = ParametreAppWire::serverRecord(data.toObject(), instance);
            co_await m_dao->insertOrUpdate(record, true, true);
            // Read back after storing, so the caller gets the row as the database holds it; the
            // converted answer serves only if that read finds nothing.
            const std::optional<ParametreApp> stored = co_await localConfig();
            out.success = true;
            out.data = stored ? stored : std::optional<ParametreApp>(record);
            co_return out;
        }
        // What remains is a refusal or an unexpected shape, for example a 401, or a 200 whose
        // success flag is false. A local row hides it from the caller; without one, the back end's
        // message is passed on if it has any.
        out.success = local.has_value();
        out.data = local;
        if (!local)
            out.message = envelope.message().isEmpty() ? QStringLiteral("Erreur lors de la récupération")
                                                       : envelope.message();
        co_return out;
    } catch (const std::exception &e) {
        configLog(QStringLiteral("❌ getConfigApp - ") + QString::fromUtf8(e.what()));
        unexpected = true;
    }
    if (unexpected) {
        // Built afresh rather than from "out", which the exception may have left half filled.
        ConfigResult fallback;
        fallback.success = local.has_value();
        fallback.data = local;
        if (!local)
            fallback.message = QStringLiteral("Erreur inattendue");
        co_return fallback;
    }
    co_return out;
}

// ---- Local-first saves ----

std::pair<QString, QString> ParametreAppApiService::storeMedia(const PickedFile &file, const QString &kind) const
{
    // The name is made from the kind, the file, the establishment and the current time in
    // milliseconds, so a new logo does not normally take the name of the old one.
    const QString name =
        ConfigMediaFs::mediaFilename(kind, file, instanceId(), QDateTime::currentMSecsSinceEpoch());
    const QString path = ConfigMediaFs::writeConfigMediaBytes(file.bytes, name);
    // The order matters to saveConfigApp: first the address for display, second the path on disk.
    return {ConfigMediaFs::toLocalMediaDisplayUrl(path), path};
}

QCoro::Task<QVariant> ParametreAppApiService::writeLocalConfig(ParametreApp::Changes changes)
{
    SqliteConnection *db = co_await m_database.database();
    // Read and written in one transaction, under the synchronisation guard:
    // the row is the one as it stands now (a run may have given it the back
    // end's id meanwhile).
    UnitOfWork unit(*db);
    // Looked up by establishment, not by id, because changes carries no id at this point. Without
    // an establishment, no row is looked for and a new one is made.
    const std::optional<ParametreApp> stored =
        changes.instanceId ? ParametreAppDao::byInstanceOn(unit.db(), *changes.instanceId) : std::nullopt;
    // Only a new row takes a temporary id, inside the same transaction as its insertion; an
    // existing row keeps the id it has.
    if (!stored)
        changes.id = TemporaryIds::take(unit.db());
    // The changes are laid over the stored row, or over an empty record, so settings the caller
    // did not mention keep their stored values.
    const ParametreApp record = stored.value_or(ParametreApp{}).copyWith(changes);
    // The false stores the row as not synced, which is what leaves it waiting for a push.
    const qint64 id = m_dao->insertOrUpdateOn(unit.db(), record, false);
    unit.commit();
    co_return QVariant(id);
}

// Rewrites only the message, never the status or the kind of outcome. The tests go from the most
// certain case to the least: saved, refused, then the reasons for which a row stayed here, so each
// branch may assume that the earlier ones did not apply.
WriteOutcome ParametreAppApiService::withSaveMessage(WriteOutcome outcome, bool imagesGiven, bool online) const
{
    if (outcome.saved()) {
        if (outcome.message.isEmpty())
            outcome.message = QStringLiteral("Configuration synchronisée avec succès");
        return outcome;
    }
    if (outcome.refused()) {
        // Errors tied to fields win over the general message, since they tell the user what to
        // correct.
        const std::optional<QString> fields = ParametreAppWire::formatValidationErrors(outcome.fieldErrors);
        if (fields)
            outcome.message = *fields;
        else if (outcome.message.isEmpty())
            outcome.message = QStringLiteral("Erreur lors de la sauvegarde");
        return outcome;
    }
    if (!online) {
        outcome.message = imagesGiven ? QStringLiteral("Configuration et images enregistrées localement. "
                                                       "Synchronisation automatique dès le retour du réseau.")
                                      : QStringLiteral("Configuration enregistrée localement. Synchronisation "
                                                       "automatique dès le retour du réseau.");
        return outcome;
    }
    // Status 0 while online means that no HTTP answer came back.
    if (outcome.status == 0) {
        outcome.message = imagesGiven ? QStringLiteral("Configuration et images enregistrées localement (serveur "
                                                       "injoignable). Sync au retour du réseau.")
                                      : QStringLiteral("Configuration enregistrée localement (serveur injoignable). "
                                                       "Sync automatique au retour du réseau.");
        return outcome;
    }
    if (outcome.status >= 500) {
        outcome.message = QStringLiteral("Configuration enregistrée localement. Sync reportée: ") + outcome.message;
        return outcome;
    }
    // Left here are rows kept after an answer under 500: a message "X" becomes "Configuration
    // enregistrée localement. Sync reportée (erreur: X)".
    outcome.message =
        QStringLiteral("Configuration enregistrée localement. Sync reportée (erreur: %1)").arg(outcome.message);
    return outcome;
}

QCoro::Task<WriteResult<ParametreApp>> ParametreAppApiService::saveConfigApp(ParametreApp::Changes changes,
                                                                             ConfigImages images)
{
    // Noted at the start, as the choice of message at the end depends on it.
    const bool imagesGiven = images.any();
    ParametreApp::Changes settings = onlySettingsOf(std::move(changes));
    // Pairs each picked file with the two fields it fills, through pointers to members, so one
    // loop serves the three images. The file pointers lead into "images", a by-value parameter
    // that lives as long as the coroutine.
    struct Kind
    {
        const char *name;
        const std::optional<PickedFile> *file;
        std::optional<QString> ParametreAppChanges::*reference;
        std::optional<QString> ParametreAppChanges::*url;
    };
    const std::array<Kind, 3> kinds{
        Kind{"logo", &images.logo, &ParametreAppChanges::logo, &ParametreAppChanges::logoUrl},
        Kind{"signature", &images.signature, &ParametreAppChanges::signature, &ParametreAppChanges::signatureUrl},
        Kind{"cachet", &images.cachet, &ParametreAppChanges::cachet, &ParametreAppChanges::cachetUrl}};
    // The images first, in this order: an empty one stops the save before
    // the row is written (those copied already stay in the folder).
    std::optional<QString> refusal;
    for (const Kind &kind : kinds) {
        if (!*kind.file)
            continue;
        const QString name = QLatin1String(kind.name);
        if ((*kind.file)->bytes.isEmpty()) {
            refusal = QStringLiteral("Fichier %1 vide").arg(name);
            break;
        }
        try {
            const std::pair<QString, QString> stored = storeMedia(**kind.file, name);
            // The path becomes the stored reference and the display address goes into the url
            // field; fileFromStoredMedia later tries them in that order when the row is pushed.
            settings.*kind.reference = stored.second;
            settings.*kind.url = stored.first;
        } catch (const std::exception &e) {
            configLog(QStringLiteral("❌ image %1 non enregistrée - %2").arg(name, QString::fromUtf8(e.what())));
            refusal = QStringLiteral("Impossible d'enregistrer l'image %1").arg(name);
            break;
        }
    }
    if (refusal)
        co_return refusedConfig(*refusal);
    // When the session names no establishment, localConfig gives the first row of the table, and
    // its establishment is used. If that fails too the save is refused, since the row is found
    // again by this value.
    std::optional<qint64> establishment = instanceId();
    if (!establishment) {
        const std::optional<ParametreApp> first = co_await localConfig();
        if (first)
            establishment = first->instanceId;
    }
    if (!establishment)
        co_return refusedConfig(LocalFirstWrites::kNoEstablishment);
    settings.instanceId = establishment;
    settings.updatedAt = PreciseDateTime::now();

    // Asked once, so that the attempt to push and the message shown afterwards rest on the same
    // answer even if the network changes in between.
    const bool online = isOnline();
    WriteResult<ParametreApp> result;
    bool written = true;
    try {
        // The lambda is not a coroutine itself: it passes a copy of the settings to
        // writeLocalConfig, whose own frame holds them while it waits. "this" must outlive the
        // save.
        RowPusher::RowWrite write = [this, settings]() { return writeLocalConfig(settings); };
        result.outcome = co_await writeThenPushRow(kTable, std::move(write), online);
    } catch (const std::exception &e) {
        configLog(QStringLiteral("❌ enregistrement local échoué - ") + QString::fromUtf8(e.what()));
        written = false;
    }
    // A failed local write is a refusal, not a kept row: nothing is waiting to be sent. Images
    // already copied stay in the media folder.
    if (!written)
        co_return refusedConfig(QStringLiteral("Impossible d'enregistrer la configuration localement"));
    result.outcome = withSaveMessage(std::move(result.outcome), imagesGiven, online);
    // Read again after the push, which may have replaced the row with the back end's answer and
    // its id.
    result.record = co_await m_dao->getByInstanceId(*establishment);
    co_return result;
}

// Retries a row already stored here; it writes no settings of its own. Offline, the record is
// handed back as it came, with an outcome that says it is still kept.
QCoro::Task<WriteResult<ParametreApp>> ParametreAppApiService::syncPendingLocalConfig(ParametreApp record)
{
    WriteResult<ParametreApp> result;
    result.record = record;
    if (!isOnline()) {
        result.outcome = WriteOutcome::keptOutcome(QStringLiteral("Toujours hors-ligne"));
        result.outcome.id = record.id ? QVariant(*record.id) : QVariant();
        co_return result;
    }
    std::optional<qint64> id = record.id;
    // A record that came without an id is found through its establishment. The push needs the
    // row's id, so with neither the call is refused.
    if (!id && record.instanceId) {
        const std::optional<ParametreApp> stored = co_await m_dao->getByInstanceId(*record.instanceId);
        if (stored)
            id = stored->id;
    }
    if (!id)
        co_return refusedConfig(QStringLiteral("Configuration non trouvée localement"));
    WriteOutcome outcome = co_await pushStoredRow(kTable, QVariant(*id), true);
    if (outcome.saved()) {
        outcome.message = QStringLiteral("Configuration synchronisée");
    } else if (outcome.refused()) {
        // The false for images has no effect here, because the refused branch of withSaveMessage
        // returns before looking at it.
        outcome = withSaveMessage(std::move(outcome), false, true);
    } else if (outcome.keptLocally() && outcome.status == 0) {
        outcome.message = QStringLiteral("Serveur injoignable");
    }
    result.outcome = outcome;
    if (record.instanceId) {
        // The push may have changed the row, so the stored version replaces the record passed in;
        // if none is found, the caller gets its own record back.
        const std::optional<ParametreApp> stored = co_await m_dao->getByInstanceId(*record.instanceId);
        if (stored)
            result.record = stored;
    }
    co_return result;
}

// ---- The receipt header ----

QCoro::Task<ParametreAppApiService::ConfigResult> ParametreAppApiService::updateEnteteRecu(EnteteRecuUpdate update)
{
    // Here the back end decides first: until it accepts, nothing is written locally and the header
    // is not queued for later.
    ConfigResult out;
    const bool imagesGiven = update.bannerFile || update.imgGaucheFile || update.imgDroiteFile;
    const bool clearing = update.clearBanner || update.clearImgGauche || update.clearImgDroite;
    // Decoding and encoding images is work for the thread pool.
    QFuture<QList<MultipartPart>> preparing = QtConcurrent::run([update]() { return headerImageParts(update); });
    QList<MultipartPart> files = co_await preparing;
    // Stops only if images were given, none could be prepared and nothing is to be cleared. One
    // usable image out of three is enough to go on, and so is a request to clear one.
    if (imagesGiven && files.isEmpty() && !clearing) {
        out.message = QStringLiteral("Impossible de préparer l’image (format non supporté). Utilisez JPG ou PNG.");
        co_return out;
    }
    // A form field holds text, so the style travels as compact JSON in the multipart request; the
    // plain JSON request below embeds it as an object.
    const QString styleText = QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(update.style)).toJson(QJsonDocument::Compact));
    HttpRequest request;
    // Files need a multipart body, and the clear flags travel as form fields too, so both cases
    // use POST. A change of texts and style alone is a PUT with a JSON body.
    if (!files.isEmpty() || clearing) {
        QList<MultipartPart> parts{MultipartPart::field(QStringLiteral("entete_recu_titre"), update.titre),
                                   MultipartPart::field(QStringLiteral("entete_recu_sous_titre"), update.sousTitre),
                                   MultipartPart::field(QStringLiteral("entete_recu_ligne3"), update.ligne3),
                                   MultipartPart::field(QStringLiteral("entete_recu_style"), styleText)};
        if (update.clearBanner)
            parts << MultipartPart::field(QStringLiteral("clear_entete_recu_banner"), QStringLiteral("1"));
        if (update.clearImgGauche)
            parts << MultipartPart::field(QStringLiteral("clear_entete_recu_img_gauche"), QStringLiteral("1"));
        if (update.clearImgDroite)
            parts << MultipartPart::field(QStringLiteral("clear_entete_recu_img_droite"), QStringLiteral("1"));
        request = HttpRequest::post(kEnteteResource);
        request.withMultipart(parts + files);
    } else {
        const QJsonObject body{{QStringLiteral("entete_recu_titre"), update.titre},
                               {QStringLiteral("entete_recu_sous_titre"), update.sousTitre},
                               {QStringLiteral("entete_recu_ligne3"), update.ligne3},
                               {QStringLiteral("entete_recu_style"), QJsonObject::fromVariantMap(update.style)}};
        request = HttpRequest::put(kEnteteResource, body);
    }
    // Widens the service's policy for this call: a 5xx also comes back as a result, so its
    // message, errors and status can be passed to the caller.
    request.withAccept(AcceptPolicy::Below600);
    const HttpResult result = co_await send(std::move(request));
    if (!result.ok()) {
        const QString message = failureBodyMessage(result.error());
        out.message = !message.isEmpty()               ? message
                      : !result.error().message.isEmpty() ? result.error().message
                                                        : QStringLiteral("Erreur réseau");
        co_return out;
    }
    const HttpResponse &response = result.response();
    const QJsonObject body = response.object();
    // Deliberately narrow: a 201, or "success" given as the text "true" rather than a boolean, is
    // not an acceptance.
    const bool accepted = response.status == 200 && response.isObject() &&
                          body.value(QStringLiteral("success")).toBool(false) == true;
    if (!accepted) {
        const QJsonValue message = body.value(QStringLiteral("message"));
        out.message = response.isObject() && !message.isUndefined() && !message.isNull()
                          ? json::textForm(message.toVariant())
                          : QStringLiteral("Erreur");
        if (response.isObject() && body.value(QStringLiteral("errors")).isObject())
            out.errors = body.value(QStringLiteral("errors")).toObject().toVariantMap();
        out.statusCode = response.status;
        co_return out;
    }
    const QJsonValue message = body.value(QStringLiteral("message"));
    out.message = message.isUndefined() || message.isNull() ? QStringLiteral("En-tête des reçus mis à jour")
                                                            : json::textForm(message.toVariant());
    // The header to merge is what the back end returned or, if it returned no object, what was
    // just sent, under the same keys.
    QVariantMap header;
    if (body.value(QStringLiteral("data")).isObject()) {
        header = body.value(QStringLiteral("data")).toObject().toVariantMap();
    } else {
        header = {{QStringLiteral("entete_recu_titre"), update.titre},
                  {QStringLiteral("entete_recu_sous_titre"), update.sousTitre},
                  {QStringLiteral("entete_recu_ligne3"), update.ligne3},
                  {QStringLiteral("entete_recu_style"), update.style}};
    }
    const std::optional<qint64> instance = instanceId();
    bool merged = true;
    try {
        RowPusher::RowWrite write = [this, header, instance]() -> QCoro::Task<QVariant> {
            return mergeEnteteRecuLocally(header, instance);
        };
        // Passing false for online keeps this write from being pushed: the back end already has
        // the header.
        co_await writeThenPushRow(kTable, std::move(write), false);
    } catch (const std::exception &e) {
        configLog(QStringLiteral("❌ en-tête non fusionné localement - ") + QString::fromUtf8(e.what()));
        merged = false;
    }
    // The header is saved on the back end by now, so a failed local merge is logged but does not
    // turn the result into a failure; the data returned is then the local row without the new
    // header.
    out.success = true;
    out.data = co_await localConfig();
    if (!merged)
        configLog(QStringLiteral("⚠️ en-tête enregistré sur le serveur seulement"));
    co_return out;
}

QCoro::Task<QVariant> ParametreAppApiService::mergeEnteteRecuLocally(QVariantMap header, std::optional<qint64> instance)
{
    SqliteConnection *db = co_await m_database.database();
    UnitOfWork unit(*db);
    // The establishment's own row comes first, then the first row of the table, both read in the
    // transaction that writes the result.
    std::optional<ParametreApp> base = instance ? ParametreAppDao::byInstanceOn(unit.db(), *instance) : std::nullopt;
    if (!base)
        base = ParametreAppDao::firstOn(unit.db());
    if (!base) {
        // With an empty table the header starts a record of its own; the establishment serves as
        // both id and instanceId, and both stay unset when it is unknown.
        ParametreApp empty;
        empty.id = instance;
        empty.instanceId = instance;
        base = empty;
    }
    const ParametreApp merged = ParametreAppWire::mergeEnteteRecu(*base, header, PreciseDateTime::now());
    // Settings saved here and not sent yet stay waiting (or refused).
    const qint64 id = m_dao->updateKeepingStatusOn(unit.db(), merged);
    unit.commit();
    co_return QVariant(id);
}

// ---- Images ----

QString ParametreAppApiService::resolveImageRequestUrl(const QString &reference, const QString &baseUrl)
{
    // Turns the many forms of a stored image reference into one address under the back end's
    // "storage/" folder. An empty reference throws, since there is nothing to ask for.
    const QString text = reference.trimmed();
    if (text.isEmpty())
        throw std::invalid_argument("URL image vide");
    const QString backHost = QUrl(baseUrl).host().toLower();
    QString path = text;
    QString query;
    if (text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"))) {
        const QUrl url(text);
        const QString host = url.host().toLower();
        // An address on a foreign host is returned as it stands. One on the back end or on a
        // development host is rebuilt on baseUrl, so its own scheme, host and port are dropped and
        // only path and query survive.
        if (host != backHost && !isDevelopmentImageHost(host))
            return text;
        if (host != backHost)
            configLog(QStringLiteral("ℹ️ image d'un hôte de développement lue sur le serveur: ") + host);
        // Kept fully encoded so that escaped characters, such as %20 in a file name, are still
        // escaped when the address is put together again.
        path = url.path(QUrl::FullyEncoded);
        query = url.query(QUrl::FullyEncoded);
    }
    // The prefixes come off in this order, each at most once: "/api/public/img/a.png" becomes
    // "api/public/img/a.png", "public/img/a.png", "img/a.png" and finally "storage/img/a.png".
    // Swapping the "api/" and "public/" steps would leave "public/" in that path.
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    if (path.startsWith(QLatin1String("api/")))
        path.remove(0, 4);
    if (path.startsWith(QLatin1String("public/")))
        path.remove(0, 7);
    if (!path.startsWith(QLatin1String("storage/")))
        path.prepend(QStringLiteral("storage/"));
    // One trailing slash is removed, because the join below adds its own.
    QString root = baseUrl;
    if (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root + QLatin1Char('/') + path + (query.isEmpty() ? QString() : QLatin1Char('?') + query);
}

QCoro::Task<std::optional<QByteArray>> ParametreAppApiService::loadImage(QString reference)
{
    // Has three endings: bytes for an image, nullopt when there is none to show, and an exception
    // for an empty reference or a request that failed.
    const QString text = reference.trimmed();
    if (text.isEmpty())
        throw std::invalid_argument("URL image vide");
    // Tested before the broader check below, which also matches local paths outside the media
    // folder; reversed, stored images would be refused.
    if (ConfigMediaFs::isStoredMedia(text))
        co_return ConfigMediaFs::readConfigMediaBytes(text);
    if (ConfigMediaFs::isLocalConfigMediaRef(text)) {
        // A path this computer did not store (a back end's value): neither
        // read nor asked for.
        configLog(QStringLiteral("⚠️ image locale hors du dossier des médias ignorée"));
        co_return std::nullopt;
    }
    const QString baseUrl = context().baseUrl;
    const QString url = resolveImageRequestUrl(text, baseUrl);
    HttpClientOptions options;
    options.baseUrl = baseUrl;
    options.accept = AcceptPolicy::Below500;
    // A client of its own, living for this one request, so that the interceptor can decide from
    // the image's final address whether the token goes along.
    HttpClient images(options);
    images.addInterceptor(std::make_unique<ImageTokenInterceptor>(session(), baseUrl));
    HttpRequest request = HttpRequest::get(url);
    request.setHeader("Accept", "image/*, application/json");
    const HttpResult result = co_await images.send(std::move(request));
    // No answer or a 5xx throws, so a caller can tell a failure that may pass from an image that
    // does not exist.
    if (!result.ok()) {
        configLog(QStringLiteral("❌ image %1 - %2").arg(text, result.error().describe()));
        throw std::runtime_error(result.error().describe().toStdString());
    }
    const HttpResponse &response = result.response();
    if (response.status == 404 || response.status == 403) {
        configLog(QStringLiteral("⚠️ image introuvable (%1): %2").arg(response.status).arg(text));
        co_return std::nullopt;
    }
    // An empty body counts as no image even under a success status.
    if (!response.isSuccessStatus() || response.body.isEmpty()) {
        // An error page is no image.
        configLog(QStringLiteral("⚠️ pas d'image (%1): %2").arg(response.status).arg(text));
        co_return std::nullopt;
    }
    co_return response.body;
}

// ---- Synchronisation ----

ParametreAppApiService::ConfigImages ParametreAppApiService::storedImagesOf(const ParametreApp &record)
{
    ConfigImages images;
    images.logo = fileFromStoredMedia(record.logo, record.logoUrl, QStringLiteral("logo.png"));
    images.signature = fileFromStoredMedia(record.signature, record.signatureUrl, QStringLiteral("signature.png"));
    images.cachet = fileFromStoredMedia(record.cachet, record.cachetUrl, QStringLiteral("cachet.png"));
    return images;
}

// Works from the record alone, without the service's state, because planConfigPush runs it on a
// worker thread.
HttpRequest ParametreAppApiService::pushRequest(const ParametreApp &record)
{
    const QList<ParametreAppWire::Entry> body = ParametreAppWire::postBody(record);
    const ConfigImages images = storedImagesOf(record);
    const QList<MultipartPart> files = preparedImageParts({{QStringLiteral("logo"), &images.logo},
                                                           {QStringLiteral("signature"), &images.signature},
                                                           {QStringLiteral("cachet"), &images.cachet}});
    HttpRequest request = HttpRequest::post(kResource);
    // The same entries go out either way, as JSON bytes or as form fields beside the files. An
    // image that is not a local file with bytes adds no part, so a record holding only back end
    // addresses is sent as JSON.
    if (files.isEmpty())
        request.withJsonBytes(ParametreAppWire::jsonBody(body));
    else
        request.withMultipart(ParametreAppWire::formFields(body) + files);
    return request;
}

// Takes the row by value, and the worker receives its own copy of the record, so neither depends
// on the caller while the request is being built.
QCoro::Task<std::optional<PushPlan>> ParametreAppApiService::planConfigPush(QVariantMap row)
{
    const ParametreApp record = ParametreAppDao::fromRow(row);
    // The images are read, decoded and encoded on the thread pool.
    QFuture<HttpRequest> building = QtConcurrent::run([record]() { return pushRequest(record); });
    PushPlan plan;
    plan.label = kTable;
    plan.request = co_await building;
    co_return plan;
}

TableSyncConfig ParametreAppApiService::syncConfig() const
{
    // The callbacks below keep these raw pointers, so the service and its DAO must outlive the
    // configuration returned.
    const ParametreAppApiService *self = this;
    const ParametreAppDao *dao = m_dao.get();
    TableSyncConfig c = syncplans::pushThenRefresh(kTable, kResource, QStringLiteral("paramètres"), &dao->table(), {},
                                                   kStep, QString(),
                                                   QStringLiteral("✅ SyncService: parametre_app synchronisé"));
    // The back end's settings first; a row waiting here stays as it is.
    c.refreshFirst = true;
    // The resource answers with one settings object, not with a list of rows, which is also the
    // only shape storeServerConfig accepts.
    c.refresh.first().pageSize = 0;
    c.refresh.first().withInstance = false;
    c.refresh.first().storeData = [self](QJsonValue data) { return self->storeServerConfig(std::move(data)); };
    // One record per establishment, always posted whole.
    c.planPush = [](QVariantMap row, PushKind) { return planConfigPush(std::move(row)); };
    c.pushDeletions = false;
    c.alwaysCreate = true;
    // The back end's answer, of the pushed row's establishment, under the
    // row's id when it names none, with what the pushed row held where it
    // gives nothing; stored synced in place of the row.
    c.serverRow = [](const QVariantMap &row, QJsonObject data) {
        // The establishment is filled in before the conversion, so serverRecord sees it in the
        // data; the pushed row's own establishment is also passed beside it.
        data = syncplans::withRowInstance(row, data);
        const QJsonValue id = data.value(QStringLiteral("id"));
        if (id.isNull() || id.isUndefined())
            data.insert(QStringLiteral("id"), QJsonValue::fromVariant(row.value(QStringLiteral("id"))));
        const ParametreApp pushed = ParametreAppDao::fromRow(row);
        const ParametreApp server = ParametreAppWire::serverRecord(data, pushed.instanceId);
        // The merged record leaves as JSON and serverRowWriter reads it back with fromJson, so a
        // field missing from either conversion would be lost between the two.
        return ParametreAppWire::mergeAfterPush(server, pushed).toJson();
    };
    c.serverRowWriter = [dao](QJsonObject json) {
        const ParametreApp record = ParametreApp::fromJson(json);
        // The record is captured by value because the write runs later, on the connection it is
        // given, after this callback has returned.
        return readyWrite([dao, record](SqliteConnection &db) { dao->insertOrUpdateOn(db, record, true); });
    };
    return c;
}

} // namespace app
