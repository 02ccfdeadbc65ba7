#pragma once

#include "app/data/models/parametre_app.h"
#include "app/services/config_app/picked_file.h"
#include "app/services/rest/rest_service_base.h"
#include "app/services/sync/table_sync_config.h"
#include "app/utils/write_outcome.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace app {

class AppDatabase;
class ParametreAppDao;

// The establishment's settings ("/config-app"): one local row per
// establishment read by every screen and document that needs a setting.
// Reads answer the local row while it waits to be sent, else ask the back
// end and store its copy under the conflict rule. Saves are local-first:
// picked images are copied into the media folder, the row is stored
// pending, then sent through the settings step (built on `syncConfig()`),
// so "/config-app" is posted from one place; the write and its push hold
// the synchronisation guard, so a run never sends the row half-way through
// a save. A refusal of the back end stays on the row ('error') until the
// settings are saved again.
class ParametreAppApiService : public RestServiceBase
{
    Q_OBJECT
public:
    static inline const QString kResource = QStringLiteral("/config-app");
    static inline const QString kEnteteResource = QStringLiteral("/config-app/entete-recu");
    static inline const QString kTable = QStringLiteral("parametre_app");
    static inline const QString kStep = QStringLiteral("syncParametreApp");

    // What a read or the receipt-header update answers.
    struct ConfigResult
    {
        bool success = false;
        std::optional<ParametreApp> data;
        QString message;
        bool pendingSync = false;
        int statusCode = 0;
        QVariantMap errors;

        // success, data (the record's map or null), message, and pendingSync,
        // status_code, errors when set.
        QVariantMap toResultMap() const;
    };

    // The images a save may carry: the logo, the signature and the stamp.
    struct ConfigImages
    {
        std::optional<PickedFile> logo;
        std::optional<PickedFile> signature;
        std::optional<PickedFile> cachet;

        bool any() const { return logo || signature || cachet; }
    };

    // The receipt header as its editor gives it.
    struct EnteteRecuUpdate
    {
        QString titre;
        QString sousTitre;
        QString ligne3;
        QVariantMap style;
        std::optional<PickedFile> bannerFile;
        std::optional<PickedFile> imgGaucheFile;
        std::optional<PickedFile> imgDroiteFile;
        bool clearBanner = false;
        bool clearImgGauche = false;
        bool clearImgDroite = false;
    };

    explicit ParametreAppApiService(RestContext context = RestContext::fromRegistry(),
                                    AppDatabase *database = nullptr, QObject *parent = nullptr);
    ~ParametreAppApiService() override;

    // Later calls do nothing.
    QCoro::Task<ParametreAppApiService *> onInit();
    // The registered service, made and registered (permanent) when missing.
    static ParametreAppApiService &ensureRegistered();

    const ParametreAppDao &dao() const { return *m_dao; }
    AppDatabase &database() const { return m_database; }

    // The signed-in user's establishment; none without a session.
    std::optional<qint64> instanceId() const;
    // The row of that establishment, or (nobody signed in) the first row.
    QCoro::Task<std::optional<ParametreApp>> localConfig() const;

    // The current establishment's settings; never throws. A row waiting to
    // be sent answers without a request (pendingSync).
    QCoro::Task<ConfigResult> getConfigApp();

    // Stores the given settings (absent ones keep their value; an empty text
    // replaces it) and the picked images, then sends them. An empty image
    // is refused before anything is written ("Fichier logo vide"). The id,
    // images, establishment and date of `changes` are the service's own.
    QCoro::Task<WriteResult<ParametreApp>> saveConfigApp(ParametreApp::Changes changes, ConfigImages images = {});
    // Sends a stored row waiting to be sent (its images rebuilt from the
    // media folder) now, after any run going on.
    QCoro::Task<WriteResult<ParametreApp>> syncPendingLocalConfig(ParametreApp record);

    // Online only: PUT of the texts and style, or a multipart POST when an
    // image goes or is removed; the accepted header is merged into the local
    // row, whose sync state stays as it was. Never throws.
    QCoro::Task<ConfigResult> updateEnteteRecu(EnteteRecuUpdate update);

    // The bytes of an image reference: a "data:" address or a file of the
    // media folder is read here; any other local path gives none (never read,
    // never asked); anything else is asked of the back end (its storage
    // path) or of its own HTTPS host, the token going to the back end's
    // origin only. None when missing (404, 403) or not an image answer.
    // Throws on an empty reference ("URL image vide") and when the request
    // fails (no answer, 5xx).
    QCoro::Task<std::optional<QByteArray>> loadImage(QString reference);
    // The address an image reference is asked at: a full address on another
    // host unchanged; the back end's (or a development host's) address, or
    // a storage path, under the base URL's "/storage/". Throws
    // std::invalid_argument on an empty reference.
    static QString resolveImageRequestUrl(const QString &reference, const QString &baseUrl);

    // The synchronisation entry point: the back end's settings first (a row
    // waiting here stays), then the waiting row posted whole (multipart with
    // its stored images), its answer merged in under the back end's id; a
    // refusal marks the row 'error'.
    TableSyncConfig syncConfig() const;
    // The POST of a stored row (JSON, or multipart when an image of the
    // media folder goes with it); any thread may build it.
    static HttpRequest pushRequest(const ParametreApp &record);
    // That request for a stored row, built on the thread pool.
    static QCoro::Task<std::optional<PushPlan>> planConfigPush(QVariantMap row);
    // The images of a record that go with its push: only pairs naming a
    // file of the media folder (or a "data:" address).
    static ConfigImages storedImagesOf(const ParametreApp &record);

private:
    QCoro::Task<void> storeServerConfig(QJsonValue data) const;
    // The picked image copied into the media folder: (display URL, storage key).
    std::pair<QString, QString> storeMedia(const PickedFile &file, const QString &kind) const;
    // The row of the establishment `changes` names, changed and stored
    // pending (a new one under a temporary id); answers its id.
    QCoro::Task<QVariant> writeLocalConfig(ParametreApp::Changes changes);
    QCoro::Task<QVariant> mergeEnteteRecuLocally(QVariantMap header, std::optional<qint64> instance);
    WriteOutcome withSaveMessage(WriteOutcome outcome, bool imagesGiven, bool online) const;

    std::unique_ptr<ParametreAppDao> m_dao;
    AppDatabase &m_database;
    bool m_initialized = false;
};

} // namespace app
