/*
 * Saves, edits, deletes, lists and prices enrolments against a REST back end, with a local
 * database behind it. A save first writes a queue row and provisional list rows under temporary
 * ids in one transaction, then, when online, pushes the payload and lets settlePush decide what
 * becomes of those rows. The replay uses the same push and settle pair, and m_inFlightLocalIds
 * tells it which ids a save is already pushing. Reads fall back to local tables or cached form
 * data when the server cannot serve them. Results are maps whose "success" key callers must test.
 */
#include "app/services/inscriptions/inscription_api_service.h"

#include "app/core/service_registry.h"
#include "app/data/instance_scope.h"
#include "app/data/models/annee.h"
#include "app/data/models/classe.h"
#include "app/data/models/groupe.h"
#include "app/data/models/parametre_frais_scolarite.h"
#include "app/data/models/parametre_paiement.h"
#include "app/data/models/school.h"
#include "app/data/models/user.h"
#include "app/database/app_database.h"
#include "app/database/daos/annee_dao.h"
#include "app/database/daos/classe_dao.h"
#include "app/database/daos/groupe_dao.h"
#include "app/database/daos/inscription_dao.h"
#include "app/database/daos/parametre_frais_scolarite_dao.h"
#include "app/database/daos/parametre_paiement_dao.h"
#include "app/database/daos/pending_inscription_dao.h"
#include "app/database/daos/pending_queue_table.h"
#include "app/database/daos/school_dao.h"
#include "app/database/daos/user_dao.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/unit_of_work.h"
#include "app/database/temporary_ids.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/eleves/eleve_api_service.h"
#include "app/services/http/http_client.h"
#include "app/services/http/ordered_json_object.h"
#include "app/services/inscriptions/inscription_eleve_port.h"
#include "app/services/inscriptions/inscription_recu_attachment_helper.h"
#include "app/utils/json_reader.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QStringDecoder>
#include <QTimer>
#include <QUuid>

#include <cmath>
#include <exception>

namespace app {

namespace {

// With Below500 a 4xx comes back as an ordinary answer, so callers have to look at the status and
// the "success" flag themselves, while a 5xx arrives as an error carrying its response. Requests
// that want to read a 500 body in their own code widen this to Below600, and slow or screen-bound
// ones set their own time-out.
RestPolicy inscriptionRestPolicy()
{
    RestPolicy policy;
    policy.connectTimeout = std::chrono::seconds(30);
    policy.receiveTimeout = std::chrono::seconds(30);
    policy.accept = AcceptPolicy::Below500;
    policy.onlineGate = RestPolicy::OnlineGate::RemoteApiUsable;
    policy.networkFailures = RestPolicy::NetworkFailures::ConnectionKindsAndUnknown;
    policy.reachability = RestPolicy::Reachability::AnswersAndFailures;
    return policy;
}

// One answer as the enrolment calls read it.
struct InscAnswer
{
    int status = 0;
    // Stays empty unless the body is a JSON object, so looking up a key in a text or list answer
    // finds nothing instead of failing.
    QVariantMap body;
    bool bodyIsMap = false;
    QByteArray raw;

    // Both tests are needed: the back end can answer with the wanted status and still report
    // "success": false, which is a refusal. A body that is not an object has no such key and so
    // never counts as a success.
    bool succeeded(int wanted) const { return status == wanted && body.value(QStringLiteral("success")).toBool() == true; }
    bool succeededAny() const
    {
        // For calls that create something, where 200 and 201 are equally good; the "success" flag
        // is still required.
        return status >= 200 && status < 300 && body.value(QStringLiteral("success")).toBool() == true;
    }
    QString text(const char *key) const { return json::textOr(body.value(QString::fromLatin1(key))); }
    QString messageOr(const QString &fallback) const
    {
        const QString m = text("message");
        return m.isEmpty() ? fallback : m;
    }
    QVariant errors() const { return body.value(QStringLiteral("errors")); }
    QVariant errorsOrEmpty() const
    {
        // Gives an empty map in place of a missing or null "errors", so that a caller can walk the
        // result without a null test. errors() is the variant that keeps the null.
        const QVariant e = errors();
        return e.isNull() || !e.isValid() ? QVariant(QVariantMap()) : e;
    }
};

InscAnswer inscAnswerOf(const HttpResponse &response)
{
    InscAnswer answer;
    answer.status = response.status;
    answer.raw = response.body;
    answer.bodyIsMap = response.data.isObject();
    if (answer.bodyIsMap)
        answer.body = response.data.toObject().toVariantMap();
    return answer;
}

QString inscText(const QVariant &value)
{
    return json::textOr(value);
}

std::optional<QString> inscOptionalText(const QVariant &value)
{
    // Tells "not given" from "given but empty": a missing or null value yields nothing, while an
    // empty text is passed on. pushSinglePayload relies on this to leave out a field in the first
    // case and send it blank in the second.
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    return json::textForm(value);
}

std::optional<qint64> inscParseInt(const QVariant &value)
{
    // Accepts numbers and numeric text alike, since form values arrive as text and payloads read
    // back from JSON as numbers. " 12 " gives 12 and "12a" gives no value; nothing is turned into
    // 0 here, so each caller picks its own default with value_or.
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    if (json::isInteger(value))
        return value.toLongLong();
    bool ok = false;
    const qint64 parsed = json::textForm(value).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(parsed) : std::nullopt;
}

QJsonValue inscJsonOf(const QVariant &value)
{
    return QJsonValue::fromVariant(value);
}

QVariantMap inscFailure(const QString &message)
{
    return {{QStringLiteral("success"), false}, {QStringLiteral("message"), message}};
}

// "l'erreur" of an exception, as the messages show it.
QString inscWhat(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

QVariantMap inscDecodeOrdered(const QByteArray &json)
{
    // Meant for lookups by key only: QVariantMap sorts its keys, so the order of the text is gone
    // afterwards. Text that is not a JSON object gives an empty map.
    return QJsonDocument::fromJson(json).object().toVariantMap();
}

} // namespace

InscriptionApiService::InscriptionApiService(RestContext context, AppDatabase *database, QObject *parent)
    : InscriptionApiService(std::move(context), database, Options{}, parent)
{
}

// A null database selects the application-wide instance. The DAOs are built from m_database, so
// that member has to be declared before them in the class: C++ initialises members in declaration
// order, whatever order this list has.
InscriptionApiService::InscriptionApiService(RestContext context, AppDatabase *database, Options options,
                                             QObject *parent)
    : RestServiceBase(QStringLiteral("InscriptionApiService"), inscriptionRestPolicy(), std::move(context), parent)
    , m_database(database ? *database : AppDatabase::instance())
    , m_options(std::move(options))
    , m_pending(std::make_unique<PendingInscriptionDao>(m_database))
    , m_inscriptions(std::make_unique<InscriptionDao>(m_database))
    , m_classes(std::make_unique<ClasseDao>(m_database))
    , m_groupes(std::make_unique<GroupeDao>(m_database))
    , m_users(std::make_unique<UserDao>(m_database))
    , m_fraisScolarite(std::make_unique<ParametreFraisScolariteDao>(m_database))
    , m_paiements(std::make_unique<ParametrePaiementDao>(m_database))
    , m_annees(std::make_unique<AnneeDao>(m_database))
    , m_schools(std::make_unique<SchoolDao>(m_database))
{
    // Options may come without a clock function; the system clock then stands in, so nowText and
    // the provisional numbers can use the clock without testing it.
    if (!m_options.clock.now)
        m_options.clock = ServiceClock::system();
}

InscriptionApiService::~InscriptionApiService()
{
    // Done here, while the members still exist: the QObject base would drop the connection only
    // after they have been destroyed.
    QObject::disconnect(m_onlineSubscription);
}

QCoro::Task<InscriptionApiService *> InscriptionApiService::onInit()
{
    // Once a first call has run to its end, later calls return at once. The flag is set last,
    // after the listener is in place and the waiting count has been read, so an initialised
    // service already has both.
    if (m_initialized)
        co_return this;
    client();
    setupOnlineListener();
    co_await refreshPendingCount();
    m_initialized = true;
    co_return this;
}

InscriptionApiService &InscriptionApiService::ensureRegistered()
{
    ServiceRegistry &registry = ServiceRegistry::instance();
    InscriptionApiService *found = registry.findOrNull<InscriptionApiService>();
    if (!found)
        found = registry.put<InscriptionApiService>(std::make_unique<InscriptionApiService>());
    // Runs also when the service was found in the registry, so that a service registered by other
    // means gets its port too. The port holds on to the service, hence the order: service first,
    // port second.
    registerElevePort(*found);
    return *found;
}

void InscriptionApiService::registerElevePort(InscriptionApiService &service)
{
    ServiceRegistry &registry = ServiceRegistry::instance();
    // A port that is already registered is kept, which makes repeated calls harmless and lets a
    // substitute put there earlier stay in use.
    if (!registry.isRegistered<EleveInscriptionPort>())
        registry.put<EleveInscriptionPort>(std::make_unique<InscriptionElevePort>(service));
}

void InscriptionApiService::setupOnlineListener()
{
    ConnectivityService *net = connectivity();
    if (!net)
        return;
    // Dropping the earlier subscription first keeps one listener at a time; without it a second
    // set-up would start two replays for each return of the network.
    QObject::disconnect(m_onlineSubscription);
    QPointer<InscriptionApiService> self(this);
    QPointer<ConnectivityService> watched(net);
    m_onlineSubscription = connect(net, &ConnectivityService::isConnectedChanged, this, [self, watched](bool connected) {
        // Being connected to a network is not enough: the server itself must be reachable. The two
        // guarded pointers cover a signal delivered while the service or the connectivity object
        // is going away.
        if (!connected || !self || !watched || !watched->isServerReachable())
            return;
        // Not awaited: a replay already running refuses a second one.
        QCoro::connect(self->syncPendingInscriptions(), self.data(), [](const QVariantMap &) {});
    });
    // The signal reports changes, so a service set up when the remote API is already usable would
    // hear nothing. This start covers what an earlier session left in the queue.
    if (net->canUseRemoteApi())
        QCoro::connect(syncPendingInscriptions(), this, [](const QVariantMap &) {});
}

QCoro::Task<void> InscriptionApiService::refreshPendingCount()
{
    // The total is queue rows still to push plus unsynced enrolment rows. A failed read is logged
    // and counts as 0 rather than reaching the caller, which lets saves and replays call this as
    // their last step without guarding it.
    qint64 total = 0;
    try {
        const qint64 queued = co_await m_pending->countPending();
        const qint64 unsynced = co_await m_inscriptions->countUnsynced();
        total = queued + unsynced;
    } catch (const std::exception &error) {
        qWarning().noquote() << "⚠️ InscriptionApiService: comptage des inscriptions en attente -" << error.what();
        total = 0;
    }
    // The signal goes out only when the number differs, so calling this after each step does not
    // make listeners redraw for nothing.
    if (total != m_pendingSyncCount) {
        m_pendingSyncCount = total;
        Q_EMIT pendingSyncCountChanged(total);
    }
}

QVariantMap InscriptionApiService::handleRequestError(const HttpError &error, const QString &action) const
{
    qWarning().noquote() << "❌ InscriptionApiService: Erreur lors de " + action + " - " + error.message;
    // No response means that nothing came back, so the kind of failure picks the message. With a
    // response, the status picks it further down.
    if (!error.response) {
        switch (error.kind) {
        case HttpError::Kind::ConnectionTimeout:
        case HttpError::Kind::ReceiveTimeout:
            return inscFailure(QStringLiteral("Timeout de connexion. Vérifiez votre connexion Internet."));
        case HttpError::Kind::ConnectionError:
            return inscFailure(QStringLiteral("Erreur de connexion. Vérifiez votre connexion Internet."));
        default:
            return inscFailure(QStringLiteral("Erreur réseau: ") + error.message);
        }
    }
    const InscAnswer answer = inscAnswerOf(*error.response);
    switch (answer.status) {
    case 401:
        return inscFailure(QStringLiteral("Non autorisé. Veuillez vous reconnecter."));
    case 403:
        return inscFailure(QStringLiteral("Accès refusé."));
    case 404:
        return inscFailure(QStringLiteral("Ressource non trouvée."));
    case 422: {
        // A validation refusal may carry its text under "message" or under "error"; the first that
        // is not empty wins, then a fixed text. The status and the "errors" map go along so that a
        // form can point at the fields concerned.
        QString message = answer.text("message");
        if (message.isEmpty())
            message = answer.text("error");
        if (message.isEmpty())
            message = QStringLiteral("Erreur de validation");
        QVariantMap result = inscFailure(message);
        result.insert(QStringLiteral("http_status"), 422);
        result.insert(QStringLiteral("errors"), answer.bodyIsMap ? answer.errors() : QVariant());
        return result;
    }
    case 429:
        return inscFailure(QStringLiteral("Trop de requêtes. Veuillez patienter quelques instants."));
    default:
        break;
    }
    // Reached by statuses without a case of their own, a 500 for instance. The text is looked for
    // in the same order as for a 422, but no status is put in the result; the push methods add
    // "http_status" themselves.
    QString message = answer.text("message");
    if (message.isEmpty())
        message = answer.text("error");
    if (answer.bodyIsMap && (answer.body.contains(QStringLiteral("error")) || answer.body.contains(QStringLiteral("message")))) {
        // The log prefers "error" while the text returned to the user prefers "message", so the
        // two may differ for one answer.
        const QString logged = answer.body.contains(QStringLiteral("error")) ? answer.text("error") : answer.text("message");
        const QString status = answer.status ? QString::number(answer.status) : QStringLiteral("?");
        qWarning().noquote() << "❌ InscriptionApiService: Erreur serveur (" + status + ") - " + logged;
    }
    return inscFailure(message.isEmpty() ? QStringLiteral("Erreur serveur") : message);
}

std::optional<QDateTime> InscriptionApiService::parseDate(const QVariant &value)
{
    // Reads a full date-time with or without milliseconds, or a bare date, which stands for the
    // start of that day in local time. Blank and unreadable text both give no value; callers
    // cannot tell one from the other.
    const QString text = inscText(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid()) {
        const QDate day = QDate::fromString(text, Qt::ISODate);
        if (day.isValid())
            parsed = day.startOfDay();
    }
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

MultipartPart InscriptionApiService::multipartFromBytes(const QString &partName, const QString &fileName,
                                                        const QByteArray &bytes)
{
    // Any folder is cut from the name before it is used. The type is judged from the extension
    // alone, so the bytes are not inspected: "photo.jpg" gives image/jpeg, and an unknown
    // extension keeps the generic type.
    const QString name = InscriptionRecuAttachmentHelper::baseName(fileName);
    QByteArray type = "application/octet-stream";
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    if (mime.isValid() && !mime.isDefault())
        type = mime.name().toLatin1();
    return MultipartPart::file(partName, name, bytes, type);
}

MultipartPart InscriptionApiService::multipartFromFile(const QString &partName, const QString &path)
{
    QFile file(path);
    QByteArray bytes;
    // A file that cannot be opened yields a part with its name and no bytes.
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    return multipartFromBytes(partName, path, bytes);
}

bool InscriptionApiService::isPermanentInscriptionFailure(int status)
{
    // These statuses are counted as final answers. Others, such as 401, 404, 429 and the 5xx
    // range, are not.
    return status == 400 || status == 403 || status == 409 || status == 422;
}

std::unique_ptr<QSettings> InscriptionApiService::preferences() const
{
    // An opener given in the options takes the place of the application's settings. The caller
    // owns the object, and destroying it is what flushes a value just set, so it should be held no
    // longer than the read or write.
    if (m_options.openPreferences)
        return m_options.openPreferences();
    return std::make_unique<QSettings>();
}

QString InscriptionApiService::nowText() const
{
    // Milliseconds are kept in the text; the same stamp is used for the queue row and the
    // provisional rows of one save, because the caller reads it once and passes it on.
    return m_options.clock.currentDateTime().toString(Qt::ISODateWithMs);
}

// ---- Saves ----

namespace {

const QString kInscLocalFailure = QStringLiteral("Impossible d'enregistrer localement: ");
const QString kInscNoEstablishment = QStringLiteral("aucun établissement actif");

void inscInsertIfGiven(OrderedJsonObject &payload, const char *key, const std::optional<QString> &value)
{
    // An empty text that was given is still written, which keeps "cleared" apart from "not
    // stated". Use inscInsertIfNotEmpty where blank and absent mean the same.
    if (value)
        payload.insert(QString::fromLatin1(key), *value);
}

void inscInsertIfNotEmpty(OrderedJsonObject &payload, const char *key, const QString &value)
{
    // A blank value leaves no key at all, so the push, which tests these fields for emptiness,
    // leaves them out of the form as well.
    if (!value.isEmpty())
        payload.insert(QString::fromLatin1(key), value);
}

void inscInsertIdIfGiven(OrderedJsonObject &payload, const char *key, const std::optional<qint64> &value)
{
    // Only absence leaves the key out; an id of 0 is written like any other.
    if (value)
        payload.insert(QString::fromLatin1(key), *value);
}

// The provisional row of one student of a batch.
QVariantMap inscBatchStudentItem(const QString &clientUuid, qint64 instanceId, qint64 id, int index,
                                 const QVariantMap &student, const QVariantMap &payload, const QString &now)
{
    // Students of a batch may use either of two spellings, such as "nomEleve" and "nom". The first
    // is taken unless it is missing or null; an empty text under the first key still wins over the
    // second.
    const auto pick = [&student](const char *first, const char *second) {
        const QVariant a = student.value(QString::fromLatin1(first));
        return (a.isNull() || !a.isValid()) ? student.value(QString::fromLatin1(second)) : a;
    };
    // A class that is not a number becomes a null id instead of 0, so the provisional row does not
    // point at a class that was never chosen. "12" gives 12. The group below follows the same
    // rule.
    const QVariant classeId = inscParseInt(student.value(QStringLiteral("classe"))).has_value()
        ? QVariant(*inscParseInt(student.value(QStringLiteral("classe"))))
        : QVariant();
    const QVariant groupeId = inscParseInt(student.value(QStringLiteral("groupe"))).has_value()
        ? QVariant(*inscParseInt(student.value(QStringLiteral("groupe"))))
        : QVariant();
    // The uuid is "local-", the batch's client uuid, "-" and the student's index.
    // withdrawLocalOnly takes it apart by position to find the batch again, so its shape must not
    // change on one side alone. The parent comes from the batch payload, being common to its
    // students.
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("uuid"), QStringLiteral("local-") + clientUuid + QLatin1Char('-') + QString::number(index)},
        {QStringLiteral("instance_id"), instanceId},
        {QStringLiteral("section"), pick("cycle", "section")},
        {QStringLiteral("option"), student.value(QStringLiteral("option"))},
        {QStringLiteral("pending_local"), true},
        {QStringLiteral("created_at"), now},
        {QStringLiteral("updated_at"), now},
        {QStringLiteral("eleve"),
         QVariantMap{{QStringLiteral("nom"), pick("nomEleve", "nom")},
                     {QStringLiteral("prenom"), pick("prenomEleve", "prenom")},
                     {QStringLiteral("genre"), pick("genreEleve", "genre")}}},
        {QStringLiteral("classe"), QVariantMap{{QStringLiteral("id"), classeId}}},
        {QStringLiteral("groupe"), QVariantMap{{QStringLiteral("id"), groupeId}}},
        {QStringLiteral("parent"),
         QVariantMap{{QStringLiteral("nom"), payload.value(QStringLiteral("nomParent"))},
                     {QStringLiteral("prenom"), payload.value(QStringLiteral("prenomParent"))},
                     {QStringLiteral("telephone"), payload.value(QStringLiteral("telephoneParent"))}}},
    };
}

} // namespace

QVariantMap InscriptionApiService::listItemFromSinglePayload(const QString &clientUuid, qint64 instanceId,
                                                             qint64 localId, const QVariantMap &p, const QString &now)
{
    // Turns the flat keys of a queued payload into the nested shape in which the server lists an
    // enrolment, so that a provisional row can be shown by the same code as a synced one.
    QVariantMap eleve{
        {QStringLiteral("nom"), p.value(QStringLiteral("nomEleve"))},
        {QStringLiteral("prenom"), p.value(QStringLiteral("prenomEleve"))},
        {QStringLiteral("genre"), p.value(QStringLiteral("genreEleve"))},
        {QStringLiteral("matricule"), p.value(QStringLiteral("matricule"))},
        {QStringLiteral("telephone"), p.value(QStringLiteral("telephoneEleve"))},
        {QStringLiteral("telephone2"), p.value(QStringLiteral("telephone2Eleve"))},
        {QStringLiteral("date_naissance"), p.value(QStringLiteral("date_naissance"))},
        {QStringLiteral("lieu_naissance"), p.value(QStringLiteral("lieu_naissance"))},
        {QStringLiteral("email"), p.value(QStringLiteral("emailEleve"))},
        {QStringLiteral("adresse"), p.value(QStringLiteral("adresseEleve"))},
    };
    const QVariant eleveId = p.value(QStringLiteral("eleveId"));
    // The student's id is set only when the payload names an existing student; a new one has no
    // "id" key rather than a null one.
    if (p.contains(QStringLiteral("eleveId")) && !eleveId.isNull())
        eleve.insert(QStringLiteral("id"), eleveId);
    // Class and group are carried as bare ids, without their names, because the payload holds
    // nothing else. Text that is not a number gives a null id.
    const auto idMap = [&p](const char *key) {
        const auto id = inscParseInt(p.value(QString::fromLatin1(key)));
        return QVariantMap{{QStringLiteral("id"), id ? QVariant(*id) : QVariant()}};
    };
    // "pending_local" marks the row as not yet known to the server. Its uuid is "local-" and the
    // client uuid, by which withdrawLocalOnly later finds the queue row that belongs to it.
    return {
        {QStringLiteral("id"), localId},
        {QStringLiteral("uuid"), QStringLiteral("local-") + clientUuid},
        {QStringLiteral("instance_id"), instanceId},
        {QStringLiteral("section"), p.value(QStringLiteral("cycle"))},
        {QStringLiteral("option"), p.value(QStringLiteral("option"))},
        {QStringLiteral("pending_local"), true},
        {QStringLiteral("created_at"), now},
        {QStringLiteral("updated_at"), now},
        {QStringLiteral("eleve"), eleve},
        {QStringLiteral("classe"), idMap("classe")},
        {QStringLiteral("groupe"), idMap("groupe")},
        {QStringLiteral("parent"),
         QVariantMap{{QStringLiteral("nom"), p.value(QStringLiteral("nomParent"))},
                     {QStringLiteral("prenom"), p.value(QStringLiteral("prenomParent"))},
                     {QStringLiteral("telephone"), p.value(QStringLiteral("telephoneParent"))},
                     {QStringLiteral("email"), p.value(QStringLiteral("emailParent"))},
                     {QStringLiteral("adresse"), p.value(QStringLiteral("adresseParent"))},
                     {QStringLiteral("profession"), p.value(QStringLiteral("professionParent"))}}},
    };
}

QCoro::Task<QVariantMap> InscriptionApiService::saveInscription(SaveInput in)
{
    // An enrolment belongs to an establishment, so without one nothing is written and the save
    // fails at once. Past this point a success means at least "stored here"; the "synced" key says
    // whether the server has it too.
    const std::optional<qint64> instance = currentUserInstanceId();
    if (!instance) {
        qWarning().noquote() << "❌ InscriptionApiService: échec sauvegarde locale - " + kInscNoEstablishment;
        co_return inscFailure(kInscLocalFailure + kInscNoEstablishment);
    }
    // Made once per save and stored in the payload, so that each later sending of this enrolment
    // carries the same uuid and the back end can recognise a repeat.
    const QString clientUuid = QUuid::createUuid().toString(QUuid::WithoutBraces);

    // Attachments that cannot go with the save are named in its result.
    QStringList skipped;
    // Base64 text handed in by the caller wins over the path. A file is wrapped as a data URL,
    // which is what makes the push send it as a file part; bare Base64 without that prefix travels
    // as a plain text field.
    QString photo = in.photoBase64;
    if (photo.isEmpty() && !in.photoPath.isEmpty()) {
        QFile file(in.photoPath);
        if (file.open(QIODevice::ReadOnly))
            photo = QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(file.readAll().toBase64());
        else
            skipped << InscriptionRecuAttachmentHelper::baseName(in.photoPath);
    }
    std::optional<QVariantMap> recuInscription;
    if (!in.recuInscriptionPath.isEmpty()) {
        // The helper returns nothing for a file it will not take. The enrolment is still saved
        // without the receipt, and the file's name is reported at the end.
        recuInscription = InscriptionRecuAttachmentHelper::toBase64Payload(in.recuInscriptionPath);
        if (!recuInscription)
            skipped << InscriptionRecuAttachmentHelper::baseName(in.recuInscriptionPath);
    }
    std::optional<QVariantMap> recuScolarite;
    if (!in.recuScolaritePath.isEmpty()) {
        recuScolarite = InscriptionRecuAttachmentHelper::toBase64Payload(in.recuScolaritePath);
        if (!recuScolarite)
            skipped << InscriptionRecuAttachmentHelper::baseName(in.recuScolaritePath);
    }

    // Only the exact text "OUI" switches the advance on; any other value is stored as "NON", and
    // the months, instalments and dates that go with an advance are then held back.
    const bool payeAvance = in.payerAvance == QLatin1String("OUI");
    OrderedJsonObject payload;
    payload.insert(QStringLiteral("kind"), QStringLiteral("single"));
    payload.insert(QStringLiteral("client_uuid"), clientUuid);
    payload.insert(QStringLiteral("nomParent"), in.nomParent);
    payload.insert(QStringLiteral("prenomParent"), in.prenomParent);
    payload.insert(QStringLiteral("telephoneParent"), in.telephoneParent);
    inscInsertIfGiven(payload, "adresseParent", in.adresseParent);
    inscInsertIfGiven(payload, "emailParent", in.emailParent);
    inscInsertIfGiven(payload, "professionParent", in.professionParent);
    payload.insert(QStringLiteral("nomEleve"), in.nomEleve);
    payload.insert(QStringLiteral("prenomEleve"), in.prenomEleve);
    payload.insert(QStringLiteral("genreEleve"), in.genreEleve);
    payload.insert(QStringLiteral("pere"), in.pere);
    payload.insert(QStringLiteral("mere"), in.mere);
    inscInsertIfNotEmpty(payload, "matricule", in.matricule);
    inscInsertIfNotEmpty(payload, "numero_recu", in.numeroRecu);
    if (in.eleveId.isValid() && !in.eleveId.isNull())
        payload.insert(QStringLiteral("eleveId"), inscJsonOf(in.eleveId));
    // A missing birth date is written as empty text, so the key is present in each payload; the
    // push reads that as no date and sends the field blank.
    payload.insert(QStringLiteral("date_naissance"),
                   in.dateNaissance ? in.dateNaissance->toString(Qt::ISODate) : QString());
    payload.insert(QStringLiteral("lieu_naissance"), inscJsonOf(in.lieuNaissance));
    inscInsertIfNotEmpty(payload, "telephoneEleve", in.telephoneEleve);
    payload.insert(QStringLiteral("telephone2Eleve"), in.telephone2Eleve);
    inscInsertIfNotEmpty(payload, "adresseEleve", in.adresseEleve);
    inscInsertIfNotEmpty(payload, "emailEleve", in.emailEleve);
    inscInsertIfNotEmpty(payload, "photo_base64", photo);
    payload.insert(QStringLiteral("cycle"), in.cycle);
    payload.insert(QStringLiteral("classe"), in.classe);
    payload.insert(QStringLiteral("groupe"), in.groupe);
    inscInsertIfNotEmpty(payload, "option", in.option);
    payload.insert(QStringLiteral("remise"), in.remise);
    inscInsertIfNotEmpty(payload, "remise_type", in.remiseType);
    // Always "0" here: a discount on the enrolment fee is not an input of this call.
    payload.insert(QStringLiteral("remise_inscription"), QStringLiteral("0"));
    payload.insert(QStringLiteral("avance"), in.avance);
    payload.insert(QStringLiteral("payer_avance"), payeAvance ? QStringLiteral("OUI") : QStringLiteral("NON"));
    // Stored as 1 or 0 rather than as a boolean. The push accepts 1, "1", true and "true" alike
    // when it reads the flag back.
    payload.insert(QStringLiteral("payer_frais_fourniture"), in.payerFraisFourniture ? 1 : 0);
    if (!in.fraisFournitureIds.isEmpty()) {
        QJsonArray ids;
        for (qint64 id : in.fraisFournitureIds)
            ids.append(id);
        payload.insert(QStringLiteral("frais_fourniture_ids"), ids);
    }
    inscInsertIfNotEmpty(payload, "modalite_paiement", in.modalitePaiement);
    // Counts go in only with an advance and only above zero, so a number left in the form after
    // the advance was switched off does not reach the server.
    if (payeAvance && in.nombreAvanceMois.value_or(0) > 0)
        payload.insert(QStringLiteral("nombreAvanceMois"), *in.nombreAvanceMois);
    if (payeAvance && in.nombreAvanceTranches.value_or(0) > 0)
        payload.insert(QStringLiteral("nombreAvanceTranches"), *in.nombreAvanceTranches);
    // The key is present even without an advance, with an empty list, whatever dates the caller
    // passed.
    payload.insert(QStringLiteral("selectedDates"),
                   payeAvance ? QJsonArray::fromStringList(in.selectedDates) : QJsonArray());
    if (!in.echeancesMontants.isEmpty())
        payload.insert(QStringLiteral("echeances_montants"), QJsonArray::fromVariantList(in.echeancesMontants));
    inscInsertIdIfGiven(payload, "compte_journalier_inscription_id", in.compteJournalierInscriptionId);
    inscInsertIdIfGiven(payload, "compte_journalier_scolarite_id", in.compteJournalierScolariteId);
    inscInsertIdIfGiven(payload, "api_externe_inscription_id", in.apiExterneInscriptionId);
    inscInsertIdIfGiven(payload, "api_externe_scolarite_id", in.apiExterneScolariteId);
    // Trimmed first, so that a transaction id made of blanks counts as absent.
    inscInsertIfNotEmpty(payload, "djomy_transaction_id", in.djomyTransactionId.trimmed());
    payload.insert(QStringLiteral("appliquer_remise_annuelle"), in.appliquerRemiseAnnuelle ? 1 : 0);
    inscInsertIfNotEmpty(payload, "type", in.type);
    if (in.forceReinscription)
        payload.insert(QStringLiteral("force_reinscription"), 1);
    if (recuInscription) {
        // The receipt's content goes into the payload, not its path: a replay days later can still
        // send it when the file has been moved or deleted.
        payload.insert(QStringLiteral("recu_piece_jointe_inscription_base64"), recuInscription->value(QStringLiteral("data")).toString());
        payload.insert(QStringLiteral("recu_piece_jointe_inscription_filename"), recuInscription->value(QStringLiteral("filename")).toString());
    }
    if (recuScolarite) {
        payload.insert(QStringLiteral("recu_piece_jointe_scolarite_base64"), recuScolarite->value(QStringLiteral("data")).toString());
        payload.insert(QStringLiteral("recu_piece_jointe_scolarite_filename"), recuScolarite->value(QStringLiteral("filename")).toString());
    }
    const QByteArray payloadJson = payload.toJson();
    // Read back from the very text that is queued, so that the first push works on what was stored
    // and not on values that only this call ever had.
    const QVariantMap payloadMap = inscDecodeOrdered(payloadJson);

    // The queue row and the provisional row go in together, under an id
    // that is in flight before either exists: no replay can push it twice.
    qint64 localId = 0;
    try {
        SqliteConnection *db = co_await m_database.database();
        const QString now = nowText();
        UnitOfWork unit(*db);
        // The id is taken on the same connection and inside the unit of work that uses it. It
        // serves twice: as the key of the queue row and as the id of the provisional enrolment.
        localId = TemporaryIds::take(*db);
        m_inFlightLocalIds.insert(localId);
        m_pending->insertOn(*db, localId, clientUuid, *instance, QStringLiteral("single"), payloadJson, now);
        m_inscriptions->insertNewOn(*db, listItemFromSinglePayload(clientUuid, *instance, localId, payloadMap, now));
        // Until this line neither row counts. A failure in either insert lands in the handler
        // below, and the caller is told that nothing was saved.
        unit.commit();
    } catch (const std::exception &error) {
        // When the failure came before an id was taken this removes 0, which is not in the set and
        // changes nothing.
        m_inFlightLocalIds.remove(localId);
        qWarning().noquote() << "❌ InscriptionApiService: échec sauvegarde locale - " + inscWhat(error);
        co_return inscFailure(kInscLocalFailure + inscWhat(error));
    }
    qDebug().noquote() << "💾 InscriptionApiService: inscription single sauvée localement (" + QString::number(localId) + ")";
    co_await refreshPendingCount();

    QVariantMap result;
    if (!isOnline()) {
        // Released without a push, so that the replay started by the return of the network may
        // pick the row up; an id left in the set would be skipped there.
        m_inFlightLocalIds.remove(localId);
        qDebug().noquote() << "📱 InscriptionApiService: hors-ligne — sync différée";
        result = {{QStringLiteral("success"), true},
                  {QStringLiteral("synced"), false},
                  {QStringLiteral("pending"), true},
                  {QStringLiteral("pendingSync"), true},
                  {QStringLiteral("local_id"), localId},
                  {QStringLiteral("message"),
                   QStringLiteral("Inscription enregistrée localement. Elle sera synchronisée dès le retour du réseau.")}};
    } else {
        const QVariantMap answer = co_await pushSinglePayload(localId, payloadMap);
        // The last argument says that this row was not found half-sent: it was created a moment
        // ago. The judgement of the answer, and the clean-up that follows, are left to settlePush.
        const int outcome = co_await settlePush(localId, payloadMap, QStringLiteral("single"), answer, false);
        m_inFlightLocalIds.remove(localId);
        // A push that may succeed later is still a success for the user, because the enrolment is
        // kept and will be tried again. The reason is passed along as "sync_error".
        if (outcome == int(PendingQueueTable::Outcome::Error)) {
            result = {{QStringLiteral("success"), true},
                      {QStringLiteral("synced"), false},
                      {QStringLiteral("pending"), true},
                      {QStringLiteral("pendingSync"), true},
                      {QStringLiteral("local_id"), localId},
                      {QStringLiteral("message"), QStringLiteral("Inscription enregistrée localement. La synchronisation "
                                                                 "serveur a échoué et sera retentée automatiquement.")},
                      {QStringLiteral("sync_error"), answer.value(QStringLiteral("message"))}};
        } else {
            // Here the matter is closed, accepted or refused for good, so the server's own answer
            // is the base of the result and nothing is pending any more.
            result = answer;
            const bool synced = outcome == int(PendingQueueTable::Outcome::Synced);
            result.insert(QStringLiteral("synced"), synced);
            result.insert(QStringLiteral("pending"), false);
            result.insert(QStringLiteral("local_id"), localId);
            if (synced) {
                // The classification has the last word over the answer: an outcome judged as
                // synced is reported as a success even if the answer itself did not say so.
                result.insert(QStringLiteral("success"), true);
                result.insert(QStringLiteral("pendingSync"), false);
            }
        }
    }
    // Added to whichever result was built above, so a left-out attachment warns the user without
    // turning a stored enrolment into a failure.
    if (!skipped.isEmpty()) {
        result.insert(QStringLiteral("pieces_ignorees"), skipped);
        result.insert(QStringLiteral("avertissement"),
                      QStringLiteral("Pièce(s) jointe(s) non envoyée(s) (plus de 2 Mo ou illisible): ") +
                          skipped.join(QStringLiteral(", ")));
    }
    co_return result;
}

QCoro::Task<QVariantMap> InscriptionApiService::saveMultipleInscriptions(BatchInput in)
{
    const std::optional<qint64> instance = currentUserInstanceId();
    if (!instance)
        co_return inscFailure(kInscLocalFailure + kInscNoEstablishment);
    const QString clientUuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Zero students are possible here: one id is then taken for the operation and no provisional
    // row is written.
    const int count = int(in.eleves.size());

    qint64 localId = 0;
    QList<qint64> studentIds;
    QVariantMap payloadMap;
    try {
        SqliteConnection *db = co_await m_database.database();
        const QString now = nowText();
        UnitOfWork unit(*db);
        // N + 1 ids, each new: the operation's, then one per student.
        QList<qint64> taken;
        // The bound is inclusive on purpose. Three students take four ids: the first becomes the
        // key of the queue row, the other three go to the students in their order.
        for (int i = 0; i <= count; ++i)
            taken << TemporaryIds::take(*db);
        localId = taken.first();
        studentIds = taken.mid(1);
        // Marked as in flight before the rows are written, as for a single save. Only the
        // operation's id is entered, since the replay looks at queue rows and not at the students'
        // ids.
        m_inFlightLocalIds.insert(localId);

        OrderedJsonObject payload;
        payload.insert(QStringLiteral("kind"), QStringLiteral("multiple"));
        payload.insert(QStringLiteral("client_uuid"), clientUuid);
        // Unlike the single save, the parent's fields are written even when they are null, so a
        // batch payload has the same parent keys each time.
        payload.insert(QStringLiteral("nomParent"), inscJsonOf(in.nomParent));
        payload.insert(QStringLiteral("prenomParent"), inscJsonOf(in.prenomParent));
        payload.insert(QStringLiteral("telephoneParent"), inscJsonOf(in.telephoneParent));
        payload.insert(QStringLiteral("emailParent"), inscJsonOf(in.emailParent));
        payload.insert(QStringLiteral("adresseParent"), inscJsonOf(in.adresseParent));
        payload.insert(QStringLiteral("professionParent"), inscJsonOf(in.professionParent));
        payload.insert(QStringLiteral("eleves"), QJsonArray::fromVariantList(in.eleves));
        payload.insert(QStringLiteral("modalite_paiement"), inscJsonOf(in.modalitePaiement));
        inscInsertIdIfGiven(payload, "compte_journalier_inscription_id", in.compteJournalierInscriptionId);
        inscInsertIdIfGiven(payload, "compte_journalier_scolarite_id", in.compteJournalierScolariteId);
        inscInsertIdIfGiven(payload, "api_externe_inscription_id", in.apiExterneInscriptionId);
        inscInsertIdIfGiven(payload, "api_externe_scolarite_id", in.apiExterneScolariteId);
        inscInsertIfNotEmpty(payload, "djomy_transaction_id", in.djomyTransactionId.trimmed());
        // Never sent: which provisional rows stand for the students.
        QJsonArray provisional;
        for (qint64 id : studentIds)
            provisional.append(id);
        // The list is kept in the order of "eleves": position i of one belongs to position i of
        // the other. provisionalIdsOf and withdrawLocalOnly both depend on that pairing.
        payload.insert(QStringLiteral("provisional_ids"), provisional);
        const QByteArray payloadJson = payload.toJson();
        payloadMap = inscDecodeOrdered(payloadJson);

        m_pending->insertOn(*db, localId, clientUuid, *instance, QStringLiteral("multiple"), payloadJson, now);
        // The index i ties together the student's data, the temporary id and the end of the row's
        // uuid. Queue row and student rows share one unit of work, so a batch is stored whole or
        // not at all.
        for (int i = 0; i < count; ++i)
            m_inscriptions->insertNewOn(*db, inscBatchStudentItem(clientUuid, *instance, studentIds.at(i), i,
                                                                  in.eleves.at(i).toMap(), payloadMap, now));
        unit.commit();
    } catch (const std::exception &error) {
        m_inFlightLocalIds.remove(localId);
        qWarning().noquote() << "❌ InscriptionApiService: échec sauvegarde locale - " + inscWhat(error);
        co_return inscFailure(kInscLocalFailure + inscWhat(error));
    }
    qDebug().noquote() << "💾 InscriptionApiService: inscriptions multiple sauvées localement (" + QString::number(localId) + ")";
    co_await refreshPendingCount();

    // As with a single save, being offline is no failure: the batch is stored, its id is released
    // and the replay will send it.
    if (!isOnline()) {
        m_inFlightLocalIds.remove(localId);
        co_return QVariantMap{{QStringLiteral("success"), true},
                              {QStringLiteral("synced"), false},
                              {QStringLiteral("pending"), true},
                              {QStringLiteral("pendingSync"), true},
                              {QStringLiteral("local_id"), localId},
                              {QStringLiteral("message"), QStringLiteral("Inscriptions enregistrées localement. "
                                                                         "Synchronisation dès le retour du réseau.")}};
    }
    // One request carries the whole batch, so there is one answer and one outcome for all its
    // students; none of them is settled on its own.
    const QVariantMap answer = co_await pushMultiplePayload(localId, payloadMap);
    const int outcome = co_await settlePush(localId, payloadMap, QStringLiteral("multiple"), answer, false);
    m_inFlightLocalIds.remove(localId);
    // The rows stay and the batch is tried again later, which is why the user sees a success with
    // the server's reason beside it.
    if (outcome == int(PendingQueueTable::Outcome::Error))
        co_return QVariantMap{{QStringLiteral("success"), true},
                              {QStringLiteral("synced"), false},
                              {QStringLiteral("pending"), true},
                              {QStringLiteral("pendingSync"), true},
                              {QStringLiteral("local_id"), localId},
                              {QStringLiteral("message"), QStringLiteral("Inscriptions enregistrées localement. La "
                                                                         "synchronisation sera retentée automatiquement.")},
                              {QStringLiteral("sync_error"), answer.value(QStringLiteral("message"))}};
    QVariantMap result = answer;
    const bool synced = outcome == int(PendingQueueTable::Outcome::Synced);
    result.insert(QStringLiteral("synced"), synced);
    result.insert(QStringLiteral("pending"), false);
    result.insert(QStringLiteral("local_id"), localId);
    // Overrides whatever the answer said, as in the single save, because the classification
    // decides whether the batch arrived.
    if (synced) {
        result.insert(QStringLiteral("success"), true);
        result.insert(QStringLiteral("pendingSync"), false);
    }
    co_return result;
}

QList<qint64> InscriptionApiService::provisionalIdsOf(qint64 localId, const QVariantMap &payload,
                                                      const QString &kind) const
{
    QList<qint64> ids;
    // For a single enrolment the queue row and the provisional row share one id, so the list has
    // one entry.
    if (kind != QLatin1String("multiple")) {
        ids << localId;
        return ids;
    }
    ids << localId;
    const QVariant listed = payload.value(QStringLiteral("provisional_ids"));
    // A batch that lists its ids is read from that list. With operation -10 and provisional_ids
    // [-11, -12] the result is -10, -11, -12; entries that are not numbers are passed over.
    if (json::isList(listed)) {
        for (const QVariant &id : listed.toList())
            if (const auto parsed = inscParseInt(id))
                ids << *parsed;
        return ids;
    }
    // For a batch payload without the list, the ids are taken to follow the operation's upwards:
    // operation -10 with two students gives -10, -9 and -8.
    const QVariant eleves = payload.value(QStringLiteral("eleves"));
    const int n = json::isList(eleves) ? int(eleves.toList().size()) : 0;
    for (int i = 1; i <= n; ++i)
        ids << localId + i;
    return ids;
}

QCoro::Task<int> InscriptionApiService::settlePush(qint64 localId, const QVariantMap &payload, const QString &kind,
                                                   const QVariantMap &answer, bool wasInFlight)
{
    // Turns the raw answer into one of three outcomes and brings the queue and the provisional
    // rows into line with it. The outcome goes back as an int for the caller's own result.
    const PendingQueueTable::Classified judged = PendingQueueTable::classifyPush(answer, wasInFlight);
    const QList<qint64> provisional = provisionalIdsOf(localId, payload, kind);
    switch (judged.outcome) {
    case PendingQueueTable::Outcome::Synced:
        // Accepted: the queue row is closed first, then the provisional rows go, and only then are
        // the server's rows cached. Caching before the deletion would show the same enrolment
        // twice for a moment.
        co_await m_pending->markSynced(localId);
        for (qint64 id : provisional)
            co_await m_inscriptions->deletePermanently(id);
        co_await cacheListItem(answer.value(QStringLiteral("data")));
        break;
    case PendingQueueTable::Outcome::Failed:
        // Refused for good: the provisional rows disappear from the lists, while the queue row
        // stays with the reason.
        co_await m_pending->markFailed(localId, judged.message);
        for (qint64 id : provisional)
            co_await m_inscriptions->deletePermanently(id);
        break;
    case PendingQueueTable::Outcome::Error:
        // Undecided: the provisional rows are left alone, so the enrolment remains visible until a
        // later replay settles it.
        co_await m_pending->markError(localId, judged.message);
        break;
    }
    co_await refreshPendingCount();
    co_return int(judged.outcome);
}

// ---- Pushes ----

namespace {

// The bytes after the last "base64," of a data URL; throws when they do
// not decode.
QByteArray inscDecodeDataUrl(const QString &text)
{
    const qsizetype at = text.lastIndexOf(QLatin1String("base64,"));
    // 7 is the length of "base64,". The callers test that the marker is present before they come
    // here; without it the offset would point at nothing meaningful.
    const QByteArray encoded = text.mid(at + 7).toLatin1();
    // Strict decoding: a damaged text raises an error instead of producing a shortened image or
    // receipt that would then be uploaded.
    const auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw std::runtime_error("base64 invalide");
    return *decoded;
}

} // namespace

QCoro::Task<QVariantMap> InscriptionApiService::pushSinglePayload(qint64 localId, QVariantMap p)
{
    // 0 stands for "no local id" and is not entered in the set.
    if (localId > 0 || localId < 0)
        m_inFlightLocalIds.insert(localId);
    QList<MultipartPart> parts;
    bool built = false;
    QString failure;
    try {
        // Written before anything is sent. If the process ends during the request, the row is
        // found as "syncing" next time, which tells the replay that the enrolment may already have
        // arrived.
        co_await m_pending->markSyncing(localId);
        const auto field = [&parts](const char *name, const QString &value) {
            parts << MultipartPart::field(QString::fromLatin1(name), value);
        };
        const auto textOf = [&p](const char *key) { return inscText(p.value(QString::fromLatin1(key))); };
        const auto optionalOf = [&p](const char *key) { return inscOptionalText(p.value(QString::fromLatin1(key))); };
        const auto intOf = [&p](const char *key) { return inscParseInt(p.value(QString::fromLatin1(key))); };

        std::optional<MultipartPart> photoFile;
        QString photoText = textOf("photo_base64");
        // A data URL is sent as a file part named after the local id, "photo_-5.jpg" for id -5,
        // and the text is cleared so that the photo does not go twice. Any other text is sent
        // below as the field "photo_base64".
        if (photoText.contains(QLatin1String("base64,"))) {
            photoFile = multipartFromBytes(QStringLiteral("photo"), QStringLiteral("photo_") + QString::number(localId) + QStringLiteral(".jpg"),
                                           inscDecodeDataUrl(photoText));
            photoText.clear();
        }
        const auto recuFile = [&](const char *dataKey, const char *nameKey, const QString &fallback,
                                  const QString &partName) -> std::optional<MultipartPart> {
            // Without the "base64," marker there is no attachment and no part is made. The default
            // file name serves only when the name key is absent; an empty stored name is not
            // replaced.
            const QString data = textOf(dataKey);
            if (!data.contains(QLatin1String("base64,")))
                return std::nullopt;
            const QString name = p.contains(QString::fromLatin1(nameKey)) ? textOf(nameKey) : fallback;
            return multipartFromBytes(partName, name, inscDecodeDataUrl(data));
        };
        const auto recuInscription = recuFile("recu_piece_jointe_inscription_base64", "recu_piece_jointe_inscription_filename",
                                              QStringLiteral("recu_inscription.pdf"), QStringLiteral("recu_piece_jointe_inscription"));
        const auto recuScolarite = recuFile("recu_piece_jointe_scolarite_base64", "recu_piece_jointe_scolarite_filename",
                                            QStringLiteral("recu_scolarite.pdf"), QStringLiteral("recu_piece_jointe_scolarite"));

        const QString payerAvance = p.contains(QStringLiteral("payer_avance")) ? textOf("payer_avance") : QStringLiteral("NON");
        const bool payeAvance = payerAvance == QLatin1String("OUI");
        QList<qint64> fournitureIds;
        const QVariant rawIds = p.value(QStringLiteral("frais_fourniture_ids"));
        if (json::isList(rawIds)) {
            for (const QVariant &id : rawIds.toList()) {
                // Unreadable, zero and negative ids are dropped, so only real positive ids are
                // sent.
                const qint64 parsed = inscParseInt(id).value_or(0);
                if (parsed > 0)
                    fournitureIds << parsed;
            }
        }
        const QVariant fourniture = p.value(QStringLiteral("payer_frais_fourniture"));
        // A list with entries switches the option on by itself, even when the stored flag is 0:
        // naming supplies implies paying for them. Otherwise the flag counts as true, 1, "1" or
        // "true".
        const bool payerFourniture = (json::isList(rawIds) && !rawIds.toList().isEmpty()) ||
            fourniture == QVariant(true) || inscText(fourniture) == QLatin1String("1") || inscText(fourniture) == QLatin1String("true");

        const QString clientUuid = textOf("client_uuid");
        if (!clientUuid.isEmpty())
            field("client_uuid", clientUuid);
        // The form has two kinds of field: those sent in any case, blank when the payload lacks
        // them, as here, and those left out when they have nothing to say, as in the loops and
        // tests below.
        field("nomParent", textOf("nomParent"));
        field("prenomParent", textOf("prenomParent"));
        field("telephoneParent", textOf("telephoneParent"));
        // Left out when missing or null, but sent blank when the payload holds an empty text,
        // matching the way saveInscription stores these three.
        for (const char *key : {"adresseParent", "emailParent", "professionParent"})
            if (const auto v = optionalOf(key))
                field(key, *v);
        field("nomEleve", textOf("nomEleve"));
        field("prenomEleve", textOf("prenomEleve"));
        // The default applies to a payload without the key. A key that is present but empty is
        // sent as it is.
        field("genreEleve", p.contains(QStringLiteral("genreEleve")) ? textOf("genreEleve") : QStringLiteral("Masculin"));
        field("pere", textOf("pere"));
        field("mere", textOf("mere"));
        if (!textOf("matricule").isEmpty())
            field("matricule", textOf("matricule"));
        if (!textOf("numero_recu").isEmpty())
            field("numero_recu", textOf("numero_recu"));
        if (const auto v = optionalOf("eleveId"))
            field("eleveId", *v);
        // Whatever form the stored date has, the field carries the day alone:
        // "2010-03-07T00:00:00" goes out as "2010-03-07". Unreadable text goes out blank.
        const auto naissance = parseDate(p.value(QStringLiteral("date_naissance")));
        field("date_naissance", naissance ? naissance->date().toString(Qt::ISODate) : QString());
        field("lieu_naissance", textOf("lieu_naissance"));
        if (!textOf("telephoneEleve").isEmpty())
            field("telephoneEleve", textOf("telephoneEleve"));
        field("telephone2Eleve", textOf("telephone2Eleve"));
        for (const char *key : {"adresseEleve", "emailEleve"})
            if (!textOf(key).isEmpty())
                field(key, textOf(key));
        if (!photoText.isEmpty())
            field("photo_base64", photoText);
        field("cycle", p.contains(QStringLiteral("cycle")) ? textOf("cycle") : QStringLiteral("Primaire"));
        field("classe", textOf("classe"));
        field("groupe", textOf("groupe"));
        if (!textOf("option").isEmpty())
            field("option", textOf("option"));
        // A null discount becomes "0" here, whereas "avance" below gets its "0" only when the key
        // itself is missing.
        field("remise", optionalOf("remise").value_or(QStringLiteral("0")));
        if (!textOf("remise_type").isEmpty())
            field("remise_type", textOf("remise_type"));
        field("remise_inscription", optionalOf("remise_inscription").value_or(QStringLiteral("0")));
        field("avance", p.contains(QStringLiteral("avance")) ? textOf("avance") : QStringLiteral("0"));
        field("payer_avance", payerAvance);
        field("payer_frais_fourniture", payerFourniture ? QStringLiteral("1") : QStringLiteral("0"));
        if (!textOf("modalite_paiement").isEmpty())
            field("modalite_paiement", textOf("modalite_paiement"));
        // The same conditions as at the time of saving are tested again, since the payload may
        // come from the queue and not from the save that has just run.
        for (const char *key : {"nombreAvanceMois", "nombreAvanceTranches"})
            if (payeAvance && intOf(key).value_or(0) > 0)
                field(key, QString::number(*intOf(key)));
        // A form field holds text, so the instalments travel as one compact JSON array in a single
        // field. Entries that are not maps are dropped, and if none is left the field is not sent.
        const QVariant echeances = p.value(QStringLiteral("echeances_montants"));
        if (json::isList(echeances)) {
            QJsonArray maps;
            for (const QVariant &entry : echeances.toList())
                if (json::isMap(entry))
                    maps.append(QJsonObject::fromVariantMap(entry.toMap()));
            if (!maps.isEmpty())
                field("echeances_montants", QString::fromUtf8(QJsonDocument(maps).toJson(QJsonDocument::Compact)));
        }
        // Numbers stored as text are normalised on the way, and an id that is not a number is left
        // out.
        for (const char *key : {"compte_journalier_inscription_id", "compte_journalier_scolarite_id",
                                "api_externe_inscription_id", "api_externe_scolarite_id"})
            if (const auto v = intOf(key))
                field(key, QString::number(*v));
        const QString djomy = textOf("djomy_transaction_id").trimmed();
        if (!djomy.isEmpty())
            field("djomy_transaction_id", djomy);
        const QVariant annuelle = p.value(QStringLiteral("appliquer_remise_annuelle"));
        field("appliquer_remise_annuelle", (annuelle == QVariant(true) || inscText(annuelle) == QLatin1String("1"))
                                               ? QStringLiteral("1")
                                               : QStringLiteral("0"));
        if (!textOf("type").isEmpty())
            field("type", textOf("type"));
        const QVariant force = p.value(QStringLiteral("force_reinscription"));
        if (force == QVariant(true) || inscText(force) == QLatin1String("1") || inscText(force) == QLatin1String("true"))
            field("force_reinscription", QStringLiteral("1"));
        QStringList dates;
        const QVariant rawDates = p.value(QStringLiteral("selectedDates"));
        if (json::isList(rawDates))
            for (const QVariant &d : rawDates.toList())
                dates << inscText(d);
        // One field per date, all under the same bracketed name, which is how a form carries a
        // list.
        if (payeAvance && !dates.isEmpty()) {
            for (const QString &d : dates)
                parts << MultipartPart::field(QStringLiteral("selectedDates[]"), d);
        } else {
            // With no date to send, one blank entry goes out so that the field is present in the
            // request all the same.
            parts << MultipartPart::field(QStringLiteral("selectedDates[]"), QString());
        }
        for (qint64 id : fournitureIds)
            parts << MultipartPart::field(QStringLiteral("frais_fourniture_ids[]"), QString::number(id));
        if (photoFile)
            parts << *photoFile;
        if (recuInscription)
            parts << *recuInscription;
        if (recuScolarite)
            parts << *recuScolarite;
        // Reached only when the form is complete. A failure on the way, a damaged attachment for
        // example, leaves this false, and no half-built form is posted.
        built = true;
    } catch (const std::exception &error) {
        failure = inscWhat(error);
    }
    QVariantMap answer;
    // The request is made outside the try block. A form that could not be built becomes a failure
    // without "http_status", since no server was asked.
    if (built)
        answer = co_await postSaveInscriptionOnline(parts);
    else
        answer = inscFailure(QStringLiteral("Erreur sync: ") + failure);
    // The id is released here although the caller has still to settle the answer; the replay
    // therefore enters it again around its own settlement.
    m_inFlightLocalIds.remove(localId);
    co_return answer;
}

QCoro::Task<QVariantMap> InscriptionApiService::postSaveInscriptionOnline(QList<MultipartPart> parts)
{
    HttpRequest request = HttpRequest::post(kResource);
    request.withMultipart(std::move(parts));
    // 4xx answers are wanted as answers, so that the validation errors in their bodies can be read
    // below and handed to the classification.
    request.withAccept(AcceptPolicy::Below500);
    const HttpResult result = co_await send(std::move(request));
    if (!result.ok()) {
        QVariantMap mapped = handleRequestError(result.error(), QStringLiteral("l'inscription"));
        const int status = result.error().status();
        // A status of 0 means that no answer arrived and is passed on as null, which keeps "the
        // server said no" apart from "the server was not reached".
        mapped.insert(QStringLiteral("http_status"), status ? QVariant(status) : QVariant());
        co_return mapped;
    }
    const InscAnswer answer = inscAnswerOf(result.response());
    if (answer.succeededAny())
        co_return QVariantMap{{QStringLiteral("success"), true},
                              {QStringLiteral("data"), answer.body.value(QStringLiteral("data"))},
                              {QStringLiteral("message"), answer.messageOr(QStringLiteral("Inscription effectuée avec succès"))},
                              {QStringLiteral("http_status"), answer.status}};
    // The "errors" and the status go with the message: settlePush judges the push from this map
    // alone and never sees the HTTP response.
    co_return QVariantMap{{QStringLiteral("success"), false},
                          {QStringLiteral("message"), answer.messageOr(QStringLiteral("Erreur lors de l'inscription"))},
                          {QStringLiteral("errors"), answer.errors()},
                          {QStringLiteral("http_status"), answer.status}};
}

QCoro::Task<QVariantMap> InscriptionApiService::pushMultiplePayload(qint64 localId, QVariantMap payload)
{
    m_inFlightLocalIds.insert(localId);
    QVariantMap answer;
    bool marked = false;
    QString failure;
    try {
        // As for a single enrolment, the row is marked before the request, so that an interrupted
        // batch can be recognised later. If the mark cannot be written the batch is not sent at
        // all.
        co_await m_pending->markSyncing(localId);
        marked = true;
    } catch (const std::exception &error) {
        failure = inscWhat(error);
    }
    if (marked)
        answer = co_await postSaveMultipleOnline(payload);
    else
        answer = inscFailure(QStringLiteral("Erreur sync: ") + failure);
    m_inFlightLocalIds.remove(localId);
    co_return answer;
}

QCoro::Task<QVariantMap> InscriptionApiService::postSaveMultipleOnline(QVariantMap p)
{
    // The body is built key by key from the payload instead of sending the payload whole. "kind"
    // and "provisional_ids" are for local use and stay behind for that reason.
    OrderedJsonObject body;
    const QVariant uuid = p.value(QStringLiteral("client_uuid"));
    if (!uuid.isNull() && uuid.isValid())
        body.insert(QStringLiteral("client_uuid"), inscJsonOf(uuid));
    // The parent's keys are sent even when null, in this fixed order; the optional ids further
    // down are sent only when they hold a value.
    for (const char *key : {"nomParent", "prenomParent", "telephoneParent", "emailParent", "adresseParent", "professionParent"})
        body.insert(QString::fromLatin1(key), inscJsonOf(p.value(QString::fromLatin1(key))));
    const QVariant eleves = p.value(QStringLiteral("eleves"));
    // Something other than a list is sent as an empty list, so the key has the same type in each
    // request.
    body.insert(QStringLiteral("eleves"), json::isList(eleves) ? QJsonArray::fromVariantList(eleves.toList()) : QJsonArray());
    body.insert(QStringLiteral("modalite_paiement"), inscJsonOf(p.value(QStringLiteral("modalite_paiement"))));
    for (const char *key : {"compte_journalier_inscription_id", "compte_journalier_scolarite_id", "api_externe_inscription_id",
                            "api_externe_scolarite_id", "djomy_transaction_id"}) {
        const QVariant v = p.value(QString::fromLatin1(key));
        if (!v.isNull() && v.isValid())
            body.insert(QString::fromLatin1(key), inscJsonOf(v));
    }
    HttpRequest request = HttpRequest::post(kResource + QStringLiteral("/multiple"));
    request.withJsonBytes(body.toJson());
    // Here 5xx answers count as answers too, so the server's own message and errors for a failed
    // batch reach the caller instead of a general text.
    request.withAccept(AcceptPolicy::Below600);
    // Four times the 30 seconds of the service's policy, as one request enrols all the students of
    // the batch.
    request.withTimeout(std::chrono::seconds(120));
    const HttpResult result = co_await send(std::move(request));
    if (!result.ok()) {
        QVariantMap mapped = handleRequestError(result.error(), QStringLiteral("l'enregistrement des inscriptions multiples"));
        const int status = result.error().status();
        mapped.insert(QStringLiteral("http_status"), status ? QVariant(status) : QVariant());
        co_return mapped;
    }
    const InscAnswer answer = inscAnswerOf(result.response());
    if (answer.succeededAny())
        co_return QVariantMap{{QStringLiteral("success"), true},
                              {QStringLiteral("message"), answer.messageOr(QStringLiteral("Inscriptions enregistrées avec succès"))},
                              {QStringLiteral("data"), answer.body.value(QStringLiteral("data"))},
                              {QStringLiteral("http_status"), answer.status}};
    co_return QVariantMap{{QStringLiteral("success"), false},
                          {QStringLiteral("message"), answer.messageOr(QStringLiteral("Erreur lors de l'enregistrement des inscriptions"))},
                          {QStringLiteral("errors"), answer.errorsOrEmpty()},
                          {QStringLiteral("http_status"), answer.status}};
}

QCoro::Task<void> InscriptionApiService::cacheListItem(QVariant data)
{
    if (data.isNull() || !data.isValid())
        co_return;
    if (json::isList(data)) {
        // A list is taken item by item through this same method. Each item handles its own failure
        // below, so one that cannot be stored does not keep the rest out of the cache.
        for (const QVariant &item : data.toList())
            co_await cacheListItem(item);
        co_return;
    }
    if (!json::isMap(data))
        co_return;
    try {
        QVariantMap item = data.toMap();
        const QVariant id = item.value(QStringLiteral("id"));
        const QVariant inner = item.value(QStringLiteral("inscription"));
        // Some answers wrap the enrolment: {"inscription": {"id": 7, ...}, ...} without an id of
        // its own. The two levels are merged into one row, and where both have a key the outer
        // value wins.
        if ((id.isNull() || !id.isValid()) && json::isMap(inner)) {
            QVariantMap merged = inner.toMap();
            for (auto it = item.constBegin(); it != item.constEnd(); ++it)
                merged.insert(it.key(), it.value());
            // The outer map's own "id" was none: the inner one stays.
            merged.insert(QStringLiteral("id"), inner.toMap().value(QStringLiteral("id")));
            item = merged;
        }
        const QVariant instance = item.value(QStringLiteral("instance_id"));
        // Local queries ask for rows of the current establishment, so a row stored without one
        // would not be found by them. The current establishment is filled in only when the server
        // left it out.
        if (instance.isNull() || !instance.isValid()) {
            const auto current = currentUserInstanceId();
            if (current)
                item.insert(QStringLiteral("instance_id"), *current);
        }
        co_await m_inscriptions->insertOrUpdate(item, true, true);
    } catch (const std::exception &error) {
        // Caching is a convenience for later reads: a failure is logged and the call that led here
        // goes on with its answer.
        qWarning().noquote() << "⚠️ InscriptionApiService: cache liste échoué - " + inscWhat(error);
    }
}

// ---- Edit, deletion, replay, reconciliation ----

QCoro::Task<QVariantMap> InscriptionApiService::updateInscription(qint64 id, SaveInput in)
{
    // Here the photo is sent as bare Base64, without the data URL prefix that a save puts in
    // front. A file that cannot be read leaves the photo out of the edit.
    QString photo = in.photoBase64;
    if (photo.isEmpty() && !in.photoPath.isEmpty()) {
        QFile file(in.photoPath);
        if (file.open(QIODevice::ReadOnly))
            photo = QString::fromLatin1(file.readAll().toBase64());
    }
    // An edit has neither queue nor provisional row: it goes straight to the server, and a failed
    // request is simply a failed edit that the user has to repeat.
    OrderedJsonObject body;
    body.insert(QStringLiteral("nomParent"), in.nomParent);
    body.insert(QStringLiteral("prenomParent"), in.prenomParent);
    body.insert(QStringLiteral("telephoneParent"), in.telephoneParent);
    inscInsertIfGiven(body, "adresseParent", in.adresseParent);
    inscInsertIfGiven(body, "emailParent", in.emailParent);
    inscInsertIfGiven(body, "professionParent", in.professionParent);
    body.insert(QStringLiteral("nomEleve"), in.nomEleve);
    body.insert(QStringLiteral("prenomEleve"), in.prenomEleve);
    body.insert(QStringLiteral("genreEleve"), in.genreEleve);
    body.insert(QStringLiteral("pere"), in.pere);
    body.insert(QStringLiteral("mere"), in.mere);
    inscInsertIfNotEmpty(body, "matricule", in.matricule);
    if (in.eleveId.isValid() && !in.eleveId.isNull())
        body.insert(QStringLiteral("eleveId"), inscJsonOf(in.eleveId));
    body.insert(QStringLiteral("date_naissance"), in.dateNaissance ? in.dateNaissance->toString(Qt::ISODate) : QString());
    body.insert(QStringLiteral("lieu_naissance"), inscText(in.lieuNaissance));
    inscInsertIfNotEmpty(body, "telephoneEleve", in.telephoneEleve);
    body.insert(QStringLiteral("telephone2Eleve"), in.telephone2Eleve);
    inscInsertIfNotEmpty(body, "adresseEleve", in.adresseEleve);
    inscInsertIfNotEmpty(body, "emailEleve", in.emailEleve);
    body.insert(QStringLiteral("cycle"), in.cycle);
    body.insert(QStringLiteral("classe"), in.classe);
    body.insert(QStringLiteral("groupe"), in.groupe);
    inscInsertIfNotEmpty(body, "option", in.option);
    inscInsertIfNotEmpty(body, "photo_base64", photo);
    body.insert(QStringLiteral("ajuster_frais"), true);
    body.insert(QStringLiteral("remise"), in.remise);
    body.insert(QStringLiteral("remise_type"), in.remiseType);
    body.insert(QStringLiteral("avance"), in.avance);
    // The text is sent as the caller gave it and is not reduced to "OUI" or "NON"; the counts and
    // dates below are likewise sent without regard to it.
    body.insert(QStringLiteral("payer_avance"), in.payerAvance);
    if (in.nombreAvanceMois)
        body.insert(QStringLiteral("nombreAvanceMois"), *in.nombreAvanceMois);
    if (in.nombreAvanceTranches)
        body.insert(QStringLiteral("nombreAvanceTranches"), *in.nombreAvanceTranches);
    body.insert(QStringLiteral("selectedDates"), QJsonArray::fromStringList(in.selectedDates));
    if (!in.echeancesMontants.isEmpty())
        body.insert(QStringLiteral("echeances_montants"), QJsonArray::fromVariantList(in.echeancesMontants));
    inscInsertIdIfGiven(body, "compte_journalier_scolarite_id", in.compteJournalierScolariteId);
    inscInsertIdIfGiven(body, "compte_journalier_inscription_id", in.compteJournalierInscriptionId);
    body.insert(QStringLiteral("modalite_paiement"), in.modalitePaiement);
    // The same value goes out under both spellings of the key; a change to one has to be made to
    // the other.
    body.insert(QStringLiteral("modalitePaiement"), in.modalitePaiement);
    body.insert(QStringLiteral("appliquer_remise_annuelle"), in.appliquerRemiseAnnuelle);
    inscInsertIfNotEmpty(body, "type", in.type);
    if (in.forceReinscription)
        body.insert(QStringLiteral("force_reinscription"), 1);

    HttpRequest request = HttpRequest::put(itemPath(kResource, id));
    request.withJsonBytes(body.toJson());
    request.setHeader("Accept", "application/json");
    const HttpResult result = co_await send(std::move(request));
    if (!result.ok())
        co_return handleRequestError(result.error(), QStringLiteral("la modification de l'inscription"));
    const InscAnswer answer = inscAnswerOf(result.response());
    // Both 200 and 201 are taken as success, provided that the body says so too.
    if ((answer.status == 200 || answer.status == 201) && answer.body.value(QStringLiteral("success")).toBool())
        co_return QVariantMap{{QStringLiteral("success"), true},
                              {QStringLiteral("data"), answer.body.value(QStringLiteral("data"))},
                              {QStringLiteral("message"), answer.messageOr(QStringLiteral("Inscription mise à jour avec succès"))},
                              {QStringLiteral("classe_changee"), answer.body.value(QStringLiteral("classe_changee")) == QVariant(true)}};
    co_return QVariantMap{{QStringLiteral("success"), false},
                          {QStringLiteral("message"), answer.messageOr(QStringLiteral("Erreur lors de la modification"))},
                          {QStringLiteral("errors"), answer.errors()}};
}

QCoro::Task<QVariantMap> InscriptionApiService::withdrawLocalOnly(qint64 id, const std::optional<QVariantMap> &row)
{
    // The row goes first. What is needed of it afterwards, its uuid, comes from the copy passed
    // in; without that copy only the row and the count are dealt with.
    co_await m_inscriptions->deletePermanently(id);
    // Only the queued operation this row stands for goes: a single save's
    // row by its client uuid; a batch student leaves its batch's list.
    const QString uuid = row ? inscText(row->value(QStringLiteral("uuid"))) : QString();
    if (uuid.startsWith(QLatin1String("local-"))) {
        // 6 is the length of "local-". What remains is a client uuid of 36 characters, or for a
        // batch student that uuid, a "-" and the student's index.
        const QString tail = uuid.mid(6);
        try {
            if (auto single = co_await m_pending->byClientUuid(tail)) {
                // The queue row must also have this id. For a single save the two ids are the
                // same, so the test keeps an unrelated operation from being removed.
                if (single->value(QStringLiteral("id")).toLongLong() == id)
                    co_await m_pending->deleteById(id);
            } else if (tail.size() > 37 && tail.at(36) == QLatin1Char('-')) {
                // A tail such as 36 characters and "-2" has at least 38, hence the test above. The
                // first 36 are the client uuid of the batch.
                if (auto batch = co_await m_pending->byClientUuid(tail.left(36))) {
                    const QString status = inscText(batch->value(QStringLiteral("sync_status")));
                    // A batch on its way to the server, or already there, is left as it is:
                    // changing the stored payload would no longer change what the server gets.
                    if (status != QLatin1String("syncing") && status != QLatin1String("synced")) {
                        QVariantMap payload = batch->value(QStringLiteral("payload")).toMap();
                        QVariantList eleves = payload.value(QStringLiteral("eleves")).toList();
                        QVariantList provisional = payload.value(QStringLiteral("provisional_ids")).toList();
                        qsizetype at = -1;
                        // The student is found by id and not by the index in the uuid. After
                        // student 0 of three has been withdrawn, the one numbered 2 stands at
                        // position 1.
                        for (qsizetype i = 0; i < provisional.size(); ++i)
                            if (inscParseInt(provisional.at(i)) == id)
                                at = i;
                        const qint64 batchId = batch->value(QStringLiteral("id")).toLongLong();
                        if (at >= 0 && at < eleves.size()) {
                            // Both lists lose the same position, which keeps each remaining
                            // student beside its provisional id.
                            eleves.removeAt(at);
                            provisional.removeAt(at);
                            if (eleves.isEmpty()) {
                                // With the last student gone there is nothing left to send, so the
                                // whole operation is dropped.
                                co_await m_pending->deleteById(batchId);
                            } else {
                                payload.insert(QStringLiteral("eleves"), eleves);
                                payload.insert(QStringLiteral("provisional_ids"), provisional);
                                // Going through QJsonObject sorts the keys of the stored text.
                                // That does no harm to the push, which looks the values up by name
                                // and sets its own order.
                                const QByteArray text = QJsonDocument(QJsonObject::fromVariantMap(payload)).toJson(QJsonDocument::Compact);
                                co_await m_pending->updatePayload(batchId, text);
                            }
                        }
                    }
                }
            }
        } catch (const std::exception &error) {
            qWarning().noquote() << "⚠️ InscriptionApiService: file d'attente non mise à jour - " + inscWhat(error);
        }
    }
    co_await refreshPendingCount();
    co_return QVariantMap{{QStringLiteral("success"), true},
                          {QStringLiteral("pendingSync"), true},
                          {QStringLiteral("pending"), true},
                          {QStringLiteral("message"), QStringLiteral("Inscription supprimée localement")}};
}

QCoro::Task<QVariantMap> InscriptionApiService::deleteInscription(qint64 id)
{
    // Deleted rows are looked up as well, so a second deletion of the same enrolment still finds
    // its row and its uuid.
    const std::optional<QVariantMap> row = co_await m_inscriptions->getByIdIncludingDeleted(id);
    // Negative ids are given out locally and are unknown to the server. For other ids the DAO is
    // asked whether the row exists only here.
    bool localOnly = id < 0;
    if (!localOnly)
        localOnly = co_await m_inscriptions->isLocalOnlyRecord(id);
    QString previous = QStringLiteral("synced");
    if (row) {
        // Remembered before the row is touched, because restore needs it if the server refuses. A
        // row without a recorded status is treated as synced.
        previous = (co_await m_inscriptions->getSyncStatus(id)).value_or(QStringLiteral("synced"));
        // Hidden at once, before the server is asked, so the enrolment leaves the lists without
        // waiting for the network.
        co_await m_inscriptions->deleteSoft(id);
    }
    if (localOnly)
        co_return co_await withdrawLocalOnly(id, row);

    const QVariantMap keptLocally{{QStringLiteral("success"), true},
                                  {QStringLiteral("pendingSync"), true},
                                  {QStringLiteral("pending"), true},
                                  {QStringLiteral("message"),
                                   QStringLiteral("Inscription supprimée localement (sera synchronisée plus tard)")}};
    if (!isOnline()) {
        if (!row) {
            // A record of the back end's this cache never held: a
            // tombstone whose uuid marks it as the back end's, so that the
            // deletion push sends it.
            const QString now = nowText();
            QVariantMap tombstone{{QStringLiteral("id"), id},
                                  {QStringLiteral("uuid"), QStringLiteral("tombstone-") + QString::number(id)},
                                  {QStringLiteral("created_at"), now},
                                  {QStringLiteral("updated_at"), now}};
            if (const auto instance = currentUserInstanceId())
                tombstone.insert(QStringLiteral("instance_id"), *instance);
            // The row is written first and then marked as deleted, since a soft deletion needs a
            // row to act on.
            co_await m_inscriptions->insertOrUpdate(tombstone, false);
            co_await m_inscriptions->deleteSoft(id);
        }
        co_await refreshPendingCount();
        // The deletion remains recorded in the row, and syncPendingLocalInscriptionDeletes sends
        // it later.
        co_return keptLocally;
    }

    HttpRequest request = HttpRequest::del(itemPath(kResource, id));
    const HttpResult result = co_await send(std::move(request));
    if (!result.ok()) {
        const HttpError &error = result.error();
        // When no answer came it is not known whether the server deleted the record. The local
        // deletion is kept and sent again later; a repeat does no harm, because a 404 counts as
        // deleted.
        const bool connection = !error.response &&
            (error.kind == HttpError::Kind::ConnectionTimeout || error.kind == HttpError::Kind::ReceiveTimeout ||
             error.kind == HttpError::Kind::ConnectionError || error.kind == HttpError::Kind::Unknown);
        if (connection) {
            co_await refreshPendingCount();
            co_return keptLocally;
        }
        // The server did answer, or the request failed for another reason, so the deletion is
        // undone and the row gets back the sync status it had before.
        if (row)
            co_await m_inscriptions->restore(id, previous);
        co_return handleRequestError(error, QStringLiteral("la suppression de l'inscription"));
    }
    const InscAnswer answer = inscAnswerOf(result.response());
    // A record that the server no longer has is as good as deleted, so a 404 closes the deletion
    // instead of bringing the row back.
    if (answer.succeeded(200) || answer.status == 404) {
        co_await m_inscriptions->markDeletedAndSynced(id);
        co_await refreshPendingCount();
        co_return QVariantMap{{QStringLiteral("success"), true},
                              {QStringLiteral("message"), answer.status == 404
                                   ? QStringLiteral("Inscription déjà absente sur le serveur")
                                   : answer.messageOr(QStringLiteral("Inscription supprimée avec succès"))}};
    }
    // A refusal, such as a 403 or a 200 with "success": false, puts the enrolment back in the
    // lists.
    if (row)
        co_await m_inscriptions->restore(id, previous);
    co_return QVariantMap{{QStringLiteral("success"), false},
                          {QStringLiteral("message"), answer.messageOr(QStringLiteral("Erreur lors de la suppression de l'inscription"))},
                          {QStringLiteral("errors"), answer.errorsOrEmpty()}};
}

QCoro::Task<QVariantMap> InscriptionApiService::syncPendingInscriptions()
{
    // The test and the setting of the flag further down have no co_await between them, so two
    // calls on the same thread cannot both pass. The second gets a success with nothing synced,
    // which is no error for its caller.
    if (m_syncInProgress)
        co_return QVariantMap{{QStringLiteral("success"), true},
                              {QStringLiteral("message"), QStringLiteral("Sync déjà en cours")},
                              {QStringLiteral("synced"), 0}};
    if (!isOnline())
        co_return QVariantMap{{QStringLiteral("success"), false},
                              {QStringLiteral("message"), QStringLiteral("Hors ligne")},
                              {QStringLiteral("synced"), 0}};
    m_syncInProgress = true;
    int synced = 0;
    int failed = 0;
    QString failure;
    try {
        // Deletions go first: an enrolment withdrawn here is taken out of the queue before the
        // queue is read, and so is not sent for nothing.
        co_await syncPendingLocalInscriptionDeletes();
        // Rows an earlier process left "syncing" are read as they stand (an
        // "already exists" for their uuid means they arrived), then reset.
        // Only the signed-in user's: another user's enrolments wait for them.
        const QList<QVariantMap> rows = co_await m_pending->getPending(WaitingAuthor::signedIn());
        // The ids in flight are handed over so that rows which a running save has marked "syncing"
        // are not reset under it.
        co_await m_pending->resetStuckSyncing(m_inFlightLocalIds);
        qDebug().noquote() << "🔄 InscriptionApiService: " + QString::number(rows.size()) + " inscription(s) en attente";
        for (const QVariantMap &row : rows) {
            const qint64 id = row.value(QStringLiteral("id")).toLongLong();
            // A save of this process is pushing it, or its class waits for
            // its server id.
            if (m_inFlightLocalIds.contains(id) || namesTemporaryParent(row.value(QStringLiteral("payload")).toMap()))
                continue;
            const QString kind = row.value(QStringLiteral("kind")).isNull() ? QStringLiteral("single")
                                                                              : inscText(row.value(QStringLiteral("kind")));
            const QVariantMap payload = row.value(QStringLiteral("payload")).toMap();
            // True for a row that was marked before the reset above, that is, one whose earlier
            // push never got settled. settlePush weighs the answer differently for such a row.
            const bool wasInFlight = inscText(row.value(QStringLiteral("sync_status"))) == QLatin1String("syncing");
            QVariantMap answer;
            if (kind == QLatin1String("multiple"))
                answer = co_await pushMultiplePayload(id, payload);
            else
                answer = co_await pushSinglePayload(id, payload);
            // The push released the id when it returned. It is entered again so that the row
            // counts as busy until its outcome has been written.
            m_inFlightLocalIds.insert(id);
            const int outcome = co_await settlePush(id, payload, kind, answer, wasInFlight);
            m_inFlightLocalIds.remove(id);
            if (outcome == int(PendingQueueTable::Outcome::Synced))
                ++synced;
            else
                ++failed;
        }
        co_await m_pending->deleteSyncedOlderThan();
        co_await refreshPendingCount();
    } catch (const std::exception &error) {
        // An error outside the pushes themselves ends the run early. Only its text is kept here,
        // so that the flag below is cleared on both paths; a flag left set would block later
        // replays.
        failure = inscWhat(error);
    }
    m_syncInProgress = false;
    // The counts tell how far the run got before it stopped; rows settled by then stay settled.
    if (!failure.isEmpty())
        co_return QVariantMap{{QStringLiteral("success"), false},
                              {QStringLiteral("synced"), synced},
                              {QStringLiteral("failed"), failed},
                              {QStringLiteral("message"), QStringLiteral("Erreur sync inscriptions: ") + failure}};
    // One failed row is enough to make the run unsuccessful, yet the message still names the
    // synced ones: two synced and one failed give "success": false with a text about 2 enrolments.
    co_return QVariantMap{{QStringLiteral("success"), failed == 0},
                          {QStringLiteral("synced"), synced},
                          {QStringLiteral("failed"), failed},
                          {QStringLiteral("message"), synced > 0
                               ? QString::number(synced) + QStringLiteral(" inscription(s) synchronisée(s)")
                               : QStringLiteral("Aucune inscription à synchroniser")}};
}

QCoro::Task<void> InscriptionApiService::syncPendingLocalInscriptionDeletes()
{
    // This method has a flag of its own because it is called both from within the replay and
    // directly from getInscriptions.
    if (!isOnline() || m_deleteSyncInProgress)
        co_return;
    m_deleteSyncInProgress = true;
    QList<QVariantMap> rows;
    try {
        rows = co_await m_inscriptions->getUnsyncedDeleted(WaitingAuthor::signedIn());
    } catch (...) {
        // The flag must not survive a failed read, or no deletion would be sent again in this
        // session. The error itself goes on to the caller.
        m_deleteSyncInProgress = false;
        throw;
    }
    for (const QVariantMap &row : rows) {
        try {
            const qint64 id = inscParseInt(row.value(QStringLiteral("id"))).value_or(0);
            const bool localOnly = co_await m_inscriptions->isLocalOnlyRecord(id);
            // An id that cannot be read becomes 0 and takes this branch unless the DAO calls it
            // local only. Negative ids go to the withdrawal, since the server has nothing to
            // delete for them.
            if (id >= 0 && !localOnly) {
                HttpRequest request = HttpRequest::del(itemPath(kResource, id));
                const HttpResult result = co_await send(std::move(request));
                // A failed request or a refusal changes nothing: the row stays deleted and
                // unsynced and is taken up by the next run.
                if (result.ok()) {
                    const InscAnswer answer = inscAnswerOf(result.response());
                    if (answer.succeeded(200) || answer.status == 404)
                        co_await m_inscriptions->markDeletedAndSynced(id);
                }
            } else {
                co_await withdrawLocalOnly(id, row);
            }
        } catch (const std::exception &error) {
            // Caught inside the loop, so that one row in trouble does not hold up the deletions
            // after it.
            qWarning().noquote() << "⚠️ InscriptionApiService: suppression non synchronisée - " + inscWhat(error);
        }
    }
    co_await refreshPendingCount();
    m_deleteSyncInProgress = false;
}

QCoro::Task<bool> InscriptionApiService::reconcileLocalInscriptionsWithServer()
{
    if (!isOnline())
        co_return false;
    const std::optional<qint64> instance = currentUserInstanceId();
    if (!instance)
        co_return false;
    try {
        // The ids of all pages are gathered before anything is marked. Rows that the server no
        // longer lists can be told only from the whole listing, not from one page.
        QSet<qint64> serverIds;
        int page = 1;
        bool complete = false;
        while (true) {
            QUrlQuery query;
            query.addQueryItem(QStringLiteral("page"), QString::number(page));
            query.addQueryItem(QStringLiteral("per_page"), QString::number(kReconcilePageSize));
            HttpRequest request = HttpRequest::get(kResource, query);
            const HttpResult result = co_await send(std::move(request));
            // Leaving here keeps "complete" false. Taking a partial listing for the whole would
            // mark enrolments as deleted merely because their page was not fetched.
            if (!result.ok())
                break;
            const InscAnswer answer = inscAnswerOf(result.response());
            if (!answer.succeeded(200))
                break;
            const QVariantList items = answer.body.value(QStringLiteral("data")).toList();
            for (const QVariant &item : items) {
                if (!json::isMap(item))
                    continue;
                // An item without a readable id is still offered to the cache, but it cannot
                // protect a local row from being marked.
                if (const auto id = inscParseInt(item.toMap().value(QStringLiteral("id"))))
                    serverIds.insert(*id);
                co_await cacheListItem(item);
            }
            QVariant paging = answer.body.value(QStringLiteral("pagination"));
            if (!json::isMap(paging))
                paging = answer.body.value(QStringLiteral("meta"));
            // Without paging data the current page counts as the last one. With last_page 3, pages
            // 1 and 2 go round again and page 3 ends the listing as complete.
            const int last = json::isMap(paging) ? int(inscParseInt(paging.toMap().value(QStringLiteral("last_page"))).value_or(page)) : page;
            // An empty page also ends the loop, whatever last_page says, so a wrong page count
            // cannot keep it running.
            if (page < last && !items.isEmpty()) {
                ++page;
                continue;
            }
            complete = true;
            break;
        }
        if (!complete)
            co_return false;
        // An empty listing marks nothing (InscriptionDao's rule).
        co_await m_inscriptions->markDeletedExcept(serverIds, instance);
        co_return true;
    } catch (const std::exception &error) {
        qWarning().noquote() << "⚠️ InscriptionApiService: réconciliation échouée - " + inscWhat(error);
    }
    co_return false;
}

bool InscriptionApiService::namesTemporaryParent(const QVariantMap &payload)
{
    // A negative class or group id was given out locally and means nothing to the server yet. An
    // absent or unreadable value counts as 0 and so does not hold the enrolment back: "-4" waits,
    // "4" and "" do not.
    const auto temporary = [](const QVariantMap &map) {
        for (const char *key : {"classe", "classe_id", "groupe", "groupe_id"})
            if (inscParseInt(map.value(QString::fromLatin1(key))).value_or(0) < 0)
                return true;
        return false;
    };
    if (temporary(payload))
        return true;
    // In a batch each student has a class of its own, and one temporary id is enough to make the
    // whole batch wait.
    for (const QVariant &student : payload.value(QStringLiteral("eleves")).toList())
        if (temporary(student.toMap()))
            return true;
    return false;
}

namespace {

// A free coroutine with the JSON as a value parameter keeps it in its own frame. A coroutine
// lambda would reach its captures through the lambda object, which may be gone after the first
// suspension.
QCoro::Task<void> storeListedInscription(InscriptionApiService *service, QJsonObject json)
{
    co_await service->cacheListItem(json.toVariantMap());
}

QCoro::Task<void> synchroniseInscriptionsInRun(InscriptionApiService *service, SyncFence)
{
    // Drops the result map, because the hook it serves expects a task without a value; failures
    // have been logged or recorded in the queue by then.
    co_await service->synchronise();
}

} // namespace

TableSyncConfig InscriptionApiService::syncConfig()
{
    TableSyncConfig c;
    c.key = QStringLiteral("inscriptions");
    c.resource = kResource;
    c.label = QStringLiteral("inscriptions");
    c.table = &m_inscriptions->table();
    // The lambda is not a coroutine itself: it only starts one and hands over the JSON. It
    // captures this service, so the configuration must not be used after the service is gone.
    c.store = [this](QJsonObject json, bool) { return storeListedInscription(this, std::move(json)); };
    c.pullFirst = true;
    // The general pull and push are switched off, because enrolments have a queue and a
    // reconciliation of their own; afterRun carries out both through synchronise().
    c.pull = false;
    c.push = false;
    c.successLine = QStringLiteral("✅ SyncService: inscriptions synchronisées");
    c.afterRun = std::bind_front(&synchroniseInscriptionsInRun, this);
    return c;
}

QCoro::Task<QVariantMap> InscriptionApiService::synchronise()
{
    // The order matters: what waits here is pushed before the server's listing is compared, so
    // that enrolments accepted a moment ago are already part of that listing.
    QVariantMap result = co_await syncPendingInscriptions();
    // Asked again, since the connection may have been lost during the push. The result returned is
    // that of the push; the outcome of the comparison is not reported.
    if (isOnline())
        co_await reconcileLocalInscriptionsWithServer();
    co_return result;
}

// ---- Fees ----

QCoro::Task<QVariantMap> InscriptionApiService::computeFraisLocally(InscriptionFraisCalculator::Inputs in)
{
    const std::optional<qint64> instance = currentUserInstanceId();
    bool ok = false;
    // The class comes as text from the form. Without a number neither the tuition setting nor the
    // fee can be looked up, so the calculation stops before it reads anything.
    const qint64 classeId = in.classe.trimmed().toLongLong(&ok);
    if (!ok)
        co_return inscFailure(QStringLiteral("Classe invalide pour le calcul local des frais"));
    InscriptionFraisCalculator::Sources src;
    const std::optional<Annee> annee = co_await m_annees->getActiveAnnee(instance);
    std::optional<qint64> anneeId;
    if (annee) {
        // The year's id is held as text. If there is no active year, or its id is not a number,
        // the settings are looked up without a year.
        anneeId = inscParseInt(annee->id.value_or(QString()));
        src.annee = qMakePair(annee->anneePrecedente, annee->anneeEnCours);
    }
    src.formData = readFormDataCache().value_or(QVariantMap());
    if (instance) {
        // The school's own settings are optional for the calculation: if they cannot be read, the
        // fields keep their defaults and the rest goes on.
        try {
            const std::optional<School> school = co_await m_schools->byId(*instance);
            if (school) {
                src.ecoleMoisScolarite = school->moisScolarite;
                src.ecoleAvanceScolarite = school->avanceScolarite;
            }
        } catch (const std::exception &) {
        }
    }
    const std::optional<ParametreFraisScolarite> setting = co_await m_fraisScolarite->getByClasseId(classeId, instance, anneeId);
    if (setting) {
        // Says that the class has a tuition setting at all, so that an amount of 0 can be told
        // from no setting.
        src.hasScolarite = true;
        src.scolariteMontant = setting->montant;
        src.montantsTranches = setting->montantsTranches;
        src.remiseAnnuelle = setting->remiseAnnuelle;
        src.remiseFamille = setting->remiseFamille;
        src.remiseNormale = setting->remiseNormale;
    }
    // A re-enrolment and a first enrolment have separate fees, stored under separate names; any
    // type other than "reinscription" gets the fee of a first enrolment.
    const QString nom = in.type == QLatin1String("reinscription") ? QStringLiteral("frais_reinscription")
                                                                 : QStringLiteral("frais_inscription");
    const std::optional<ParametrePaiement> fee = co_await m_paiements->getLatestByNom(nom, classeId, instance, anneeId);
    if (fee)
        src.fraisInscription = fee->montant;
    co_return QVariantMap{{QStringLiteral("success"), true},
                          {QStringLiteral("data"), InscriptionFraisCalculator::compute(in, src)},
                          {QStringLiteral("fromCache"), true}};
}

QCoro::Task<QVariantMap> InscriptionApiService::getFrais(InscriptionFraisCalculator::Inputs in)
{
    // Computed before the server is asked, so that it is at hand for each way the request can go
    // wrong: offline, no answer, a refusal, or an answer without usable data.
    const QVariantMap local = co_await computeFraisLocally(in);
    if (!isOnline())
        co_return local;
    const bool localOk = local.value(QStringLiteral("success")).toBool();
    OrderedJsonObject body;
    body.insert(QStringLiteral("appliquer_remise_annuelle"), in.appliquerRemiseAnnuelle ? 1 : 0);
    body.insert(QStringLiteral("classe"), in.classe);
    body.insert(QStringLiteral("inclure_remise_famille"), in.inclureRemiseFamille ? 1 : 0);
    inscInsertIfNotEmpty(body, "modalite_paiement", in.modalitePaiement);
    if (in.nombreAvanceMois)
        body.insert(QStringLiteral("nombreAvanceMois"), *in.nombreAvanceMois);
    if (in.nombreAvanceTranches)
        body.insert(QStringLiteral("nombreAvanceTranches"), *in.nombreAvanceTranches);
    // Left out when it is 0 or below, so that the server applies its own rule for the number of
    // students.
    if (in.nombreEleves > 0)
        body.insert(QStringLiteral("nombre_eleves_inscription"), in.nombreEleves);
    body.insert(QStringLiteral("payer_avance"), in.payerAvance);
    // An empty discount is sent as "0", so the field holds a number in each request.
    body.insert(QStringLiteral("remise"), in.remise.isEmpty() ? QStringLiteral("0") : in.remise);
    inscInsertIfNotEmpty(body, "remise_type", in.remiseType);
    body.insert(QStringLiteral("type"), in.type);
    body.insert(QStringLiteral("remise_inscription"), QStringLiteral("0"));
    HttpRequest request = HttpRequest::post(kResource + QStringLiteral("/frais"));
    request.withJsonBytes(body.toJson());
    // Short, because a local figure is ready: better to show that after 6 seconds than to keep the
    // form waiting for the policy's 30.
    request.withTimeout(std::chrono::seconds(6));
    const HttpResult result = co_await send(std::move(request));
    if (!result.ok()) {
        qWarning().noquote() << "⚠️ InscriptionApiService: calcul des frais en ligne - " + result.error().message;
        if (localOk)
            co_return local;
        co_return handleRequestError(result.error(), QStringLiteral("le calcul des frais"));
    }
    const InscAnswer answer = inscAnswerOf(result.response());
    if (answer.succeeded(200)) {
        const QVariant data = answer.body.value(QStringLiteral("data"));
        if (json::isMap(data))
            co_return QVariantMap{{QStringLiteral("success"), true}, {QStringLiteral("data"), data}};
        // A success without a data map is of no use to the form, so the local figures step in;
        // only when those are missing too is it an error.
        if (localOk)
            co_return local;
        co_return inscFailure(QStringLiteral("Erreur inattendue: réponse sans données"));
    }
    if (localOk)
        co_return local;
    // Reached only when the server refused and the local calculation failed as well, so the
    // server's message is the best explanation left.
    co_return QVariantMap{{QStringLiteral("success"), false},
                          {QStringLiteral("message"), answer.messageOr(QStringLiteral("Erreur lors du calcul des frais"))},
                          {QStringLiteral("errors"), answer.errors()}};
}

// ---- Reads ----

QCoro::Task<QVariantMap> InscriptionApiService::getInscriptionsFromLocal(ListQuery q)
{
    try {
        InscriptionDao::Query query;
        // The server's sort names are translated into columns of the local table. The first two
        // match inside longer names, "inscriptions.created_at" for instance. A sort by class name
        // becomes one by class id here, and unknown names fall back to the creation date.
        const QString sort = q.sortBy;
        if (sort.contains(QLatin1String("created_at")))
            query.sortField = QStringLiteral("created_at");
        else if (sort.contains(QLatin1String("updated_at")))
            query.sortField = QStringLiteral("updated_at");
        else if (sort == QLatin1String("eleve.nom"))
            query.sortField = QStringLiteral("eleve_nom");
        else if (sort == QLatin1String("eleve.matricule"))
            query.sortField = QStringLiteral("eleve_matricule");
        else if (sort == QLatin1String("classe.nom"))
            query.sortField = QStringLiteral("classe_id");
        else
            query.sortField = QStringLiteral("created_at");
        // Anything but the exact text "asc" sorts downwards, so the newest come first by default.
        query.sortDirection = q.sortDirection == QLatin1String("asc") ? QStringLiteral("asc") : QStringLiteral("desc");
        query.classeId = q.classeId;
        query.groupeId = q.groupeId;
        query.instanceId = currentUserInstanceId();
        query.page = q.page;
        query.perPage = kListPageSize;
        if (!q.search.isEmpty())
            query.search = q.search;
        query.parentId = q.parentId;
        if (!q.cycle.isEmpty())
            query.cycle = q.cycle;
        // No value means that the user may see any class; a list, even an empty one, restricts the
        // query to its classes.
        query.allowedClasseIds = co_await currentUserScopedClasseIds();
        const ListPage page = co_await m_inscriptions->queryPage(query);
        const qint64 total = page.total;
        // Division rounded up: with 20 rows to a page, 41 rows give (41 + 19) / 20 = 3 pages. An
        // empty result still has one page, so that a pager has something to show.
        const qint64 last = total == 0 ? 1 : (total + kListPageSize - 1) / kListPageSize;
        QVariantList items;
        for (const QVariantMap &item : page.items)
            items << item;
        // The keys are those of the server's answer, paging included, so the caller need not know
        // where the page came from.
        co_return QVariantMap{{QStringLiteral("success"), true},
                              {QStringLiteral("data"), items},
                              {QStringLiteral("pagination"),
                               QVariantMap{{QStringLiteral("current_page"), q.page},
                                           {QStringLiteral("last_page"), last},
                                           {QStringLiteral("per_page"), kListPageSize},
                                           {QStringLiteral("total"), total}}}};
    } catch (const std::exception &) {
    }
    co_return inscFailure(QStringLiteral("Erreur lors de la lecture locale des inscriptions"));
}

QCoro::Task<QVariantMap> InscriptionApiService::getInscriptions(ListQuery q)
{
    if (!isOnline())
        co_return co_await getInscriptionsFromLocal(q);
    // Waiting work goes to the server first, otherwise its listing would lack the enrolments made
    // here and still show the deleted ones. skipPush lets a caller that wants the page alone avoid
    // the wait.
    if (!q.skipPush) {
        const qint64 waiting = (co_await m_inscriptions->countUnsynced()) + (co_await m_pending->countPending());
        if (waiting > 0) {
            co_await syncPendingInscriptions();
            co_await syncPendingLocalInscriptionDeletes();
        }
    }
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("page"), QString::number(q.page));
    query.addQueryItem(QStringLiteral("per_page"), QString::number(kListPageSize));
    // Filters that are not set are left out of the address altogether, so the server applies its
    // own defaults to them.
    if (!q.search.isEmpty())
        query.addQueryItem(QStringLiteral("search"), q.search);
    if (q.classeId)
        query.addQueryItem(QStringLiteral("classe_id"), QString::number(*q.classeId));
    if (q.groupeId)
        query.addQueryItem(QStringLiteral("groupe_id"), QString::number(*q.groupeId));
    if (q.parentId)
        query.addQueryItem(QStringLiteral("parent_id"), QString::number(*q.parentId));
    if (!q.cycle.isEmpty())
        query.addQueryItem(QStringLiteral("cycle"), q.cycle);
    if (!q.sortBy.isEmpty())
        query.addQueryItem(QStringLiteral("sort_by"), q.sortBy);
    if (!q.sortDirection.isEmpty())
        query.addQueryItem(QStringLiteral("sort_direction"), q.sortDirection);
    HttpRequest request = HttpRequest::get(kResource, query);
    const HttpResult result = co_await send(std::move(request));
    if (!result.ok()) {
        const QVariantMap local = co_await getInscriptionsFromLocal(q);
        // Without an answer from the server the local page is accepted even when it is empty.
        // After an answer that was refused, further down, it has to contain something.
        if (local.value(QStringLiteral("success")).toBool())
            co_return local;
        co_return handleRequestError(result.error(), QStringLiteral("la récupération des inscriptions"));
    }
    const InscAnswer answer = inscAnswerOf(result.response());
    if (answer.succeeded(200)) {
        const QVariantList items = answer.body.value(QStringLiteral("data")).toList();
        // Between this answer and the timer the service may be destroyed; the guarded pointer is
        // tested before the caching starts.
        QPointer<InscriptionApiService> self(this);
        // Cached after the page was handed back.
        QTimer::singleShot(0, this, [self, items]() {
            if (self)
                QCoro::connect(self->cacheListItem(items), self.data(), []() {});
        });
        // The paging data may stand under "pagination" or "meta"; if neither is a map an empty one
        // is returned, so the key is present for the caller.
        QVariant paging = answer.body.value(QStringLiteral("pagination"));
        if (!json::isMap(paging))
            paging = answer.body.value(QStringLiteral("meta"));
        co_return QVariantMap{{QStringLiteral("success"), true},
                              {QStringLiteral("data"), items},
                              {QStringLiteral("pagination"), json::isMap(paging) ? paging : QVariant(QVariantMap())}};
    }
    // A 404 is reported as it is and not covered up with local rows.
    if (answer.status == 404)
        co_return QVariantMap{{QStringLiteral("success"), false},
                              {QStringLiteral("message"), answer.messageOr(QStringLiteral("Ressource non trouvée"))},
                              {QStringLiteral("errors"), answer.errorsOrEmpty()}};
    const QVariantMap local = co_await getInscriptionsFromLocal(q);
    // An empty local page would hide the server's refusal behind a blank list, so in that case the
    // error is returned instead.
    if (local.value(QStringLiteral("success")).toBool() && !local.value(QStringLiteral("data")).toList().isEmpty())
        co_return local;
    co_return QVariantMap{{QStringLiteral("success"), false},
                          {QStringLiteral("message"), answer.messageOr(QStringLiteral("Erreur lors de la récupération des inscriptions"))},
                          {QStringLiteral("errors"), answer.errorsOrEmpty()}};
}

QCoro::Task<QVariantMap> InscriptionApiService::getInscription(QString uuid)
{
    // Read before the request, so that it is ready for each of the fallbacks below. The helper
    // after it must be called only when a row was found, as it reads the optional without a test.
    const std::optional<QVariantMap> cached = co_await m_inscriptions->getByUuid(uuid);
    const auto cachedResult = [&cached]() {
        return QVariantMap{{QStringLiteral("success"), true}, {QStringLiteral("data"), *cached}};
    };
    if (!isOnline()) {
        if (cached)
            co_return cachedResult();
        co_return inscFailure(QStringLiteral("Inscription non trouvée localement"));
    }
    HttpRequest request = HttpRequest::get(kResource + QStringLiteral("/show/") + uuid);
    // A 500 is wanted as an answer here, because it can still be met with the local copy, or at
    // least with the server's own text.
    request.withAccept(AcceptPolicy::Below600);
    const HttpResult result = co_await send(std::move(request));
    if (!result.ok()) {
        if (cached)
            co_return cachedResult();
        co_return handleRequestError(result.error(), QStringLiteral("la récupération de l'inscription"));
    }
    const InscAnswer answer = inscAnswerOf(result.response());
    if (answer.succeeded(200)) {
        // Stored before returning, so that the same enrolment can be opened offline afterwards.
        co_await cacheListItem(answer.body.value(QStringLiteral("data")));
        co_return QVariantMap{{QStringLiteral("success"), true}, {QStringLiteral("data"), answer.body.value(QStringLiteral("data"))}};
    }
    // An enrolment known here is shown rather than an error, even if the server does not find it
    // or fails on it. Other statuses, a 403 for example, do not fall back.
    if ((answer.status == 404 || answer.status == 500) && cached)
        co_return cachedResult();
    if (answer.status == 404)
        co_return QVariantMap{{QStringLiteral("success"), false},
                              {QStringLiteral("message"), answer.messageOr(QStringLiteral("Inscription non trouvée"))},
                              {QStringLiteral("errors"), answer.errorsOrEmpty()}};
    if (answer.status == 500) {
        QString message = answer.text("message");
        if (message.isEmpty())
            message = answer.text("error");
        co_return inscFailure(message.isEmpty() ? QStringLiteral("Erreur serveur lors de la récupération de l'inscription") : message);
    }
    co_return QVariantMap{{QStringLiteral("success"), false},
                          {QStringLiteral("message"), answer.messageOr(QStringLiteral("Erreur lors de la récupération de l'inscription"))},
                          {QStringLiteral("errors"), answer.errorsOrEmpty()}};
}

QString InscriptionApiService::formDataCacheKey() const
{
    const auto instance = currentUserInstanceId();
    // One entry per establishment, so switching schools does not mix their classes and fees. A
    // change to the stored shape needs a new key, or old entries would be read as the new shape.
    return QStringLiteral("inscription_form_data_v1_") + (instance ? QString::number(*instance) : QString());
}

std::optional<QVariantMap> InscriptionApiService::readFormDataCache() const
{
    // No establishment, no cache: another school's form data never serves.
    if (!currentUserInstanceId())
        return std::nullopt;
    try {
        const std::unique_ptr<QSettings> prefs = preferences();
        const QString text = prefs->value(formDataCacheKey()).toString();
        if (text.isEmpty())
            return std::nullopt;
        // Text that is damaged or not an object is treated like an empty cache, and so is any
        // exception: the form data can be fetched again, so there is nothing to report.
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
        if (!doc.isObject())
            return std::nullopt;
        return doc.object().toVariantMap();
    } catch (...) {
        return std::nullopt;
    }
}

QVariantList InscriptionApiService::defaultMois()
{
    static const char *const names[] = {"Janvier", "Février", "Mars",      "Avril",   "Mai",      "Juin",
                                        "Juillet", "Août",    "Septembre", "Octobre", "Novembre", "Décembre"};
    QVariantList out;
    // The ids are the month numbers as text, "1" for Janvier up to "12" for Décembre.
    for (int i = 0; i < 12; ++i)
        out << QVariantMap{{QStringLiteral("id"), QString::number(i + 1)}, {QStringLiteral("nom"), QString::fromUtf8(names[i])}};
    return out;
}

QVariantList InscriptionApiService::filtrerClassesAutorisees(const QVariantList &classes,
                                                             const std::optional<QList<qint64>> &allowed)
{
    // No list means no restriction, while an empty list lets nothing through. The two must not be
    // mixed up when this is called.
    if (!allowed)
        return classes;
    QVariantList out;
    for (const QVariant &c : classes) {
        // A class without a readable id is dropped under a restriction, since it cannot be shown
        // to be allowed.
        const auto id = inscParseInt(c.toMap().value(QStringLiteral("id")));
        if (id && allowed->contains(*id))
            out << c;
    }
    return out;
}

QCoro::Task<QVariantMap> InscriptionApiService::buildFormDataFromLocalCaches()
{
    const std::optional<QVariantMap> cached = readFormDataCache();
    const std::optional<QList<qint64>> allowed = co_await currentUserScopedClasseIds();
    const std::optional<qint64> instance = currentUserInstanceId();
    QVariantList classes;
    QVariantList groupes;
    if (instance) {
        // Classes and groups are read in separate try blocks, so a failure in one table leaves the
        // other usable; the emptied list is then filled from the cached form data if possible.
        try {
            const QList<Classe> rows = co_await m_classes->ofInstance(*instance);
            for (const Classe &c : rows)
                classes << QVariantMap{{QStringLiteral("id"), c.id.value_or(QString())},
                                       {QStringLiteral("nom"), c.nom},
                                       {QStringLiteral("cycle"), c.cycle ? QVariant(*c.cycle) : QVariant()}};
        } catch (const std::exception &) {
            classes.clear();
        }
        try {
            const QList<Groupe> groupeRows = co_await m_groupes->getGroupesByInstance(*instance);
            for (const Groupe &g : groupeRows)
                groupes << QVariantMap{{QStringLiteral("id"), g.id.value_or(QString())}, {QStringLiteral("nom"), g.nom}};
        } catch (const std::exception &) {
            groupes.clear();
        }
    }
    // Filtered before the test for emptiness, so a user whose classes are all filtered out gets
    // the cached list, and that one passes through the same filter.
    classes = filtrerClassesAutorisees(classes, allowed);
    const QVariantMap base = cached.value_or(QVariantMap());
    if (classes.isEmpty() && json::isList(base.value(QStringLiteral("classes"))))
        classes = filtrerClassesAutorisees(base.value(QStringLiteral("classes")).toList(), allowed);
    if (groupes.isEmpty() && json::isList(base.value(QStringLiteral("groupes"))))
        groupes = base.value(QStringLiteral("groupes")).toList();
    // Starts from the cached map, which keeps keys this method knows nothing about, and then sets
    // the ones it has fresher values or defaults for.
    QVariantMap data = base;
    data.insert(QStringLiteral("classes"), classes);
    data.insert(QStringLiteral("groupes"), groupes);
    // A cached value wins if the key is there. Otherwise the form gets twelve months, payment by
    // month and three instalments, enough to be usable.
    data.insert(QStringLiteral("mois"), base.contains(QStringLiteral("mois")) ? base.value(QStringLiteral("mois")) : QVariant(defaultMois()));
    data.insert(QStringLiteral("modalite_paiement"),
                base.contains(QStringLiteral("modalite_paiement")) ? base.value(QStringLiteral("modalite_paiement")) : QVariant(QStringLiteral("mois")));
    data.insert(QStringLiteral("nombre_tranches"),
                base.contains(QStringLiteral("nombre_tranches")) ? base.value(QStringLiteral("nombre_tranches")) : QVariant(3));
    // Succeeds if at least one source gave something: a class, a group or an earlier cached
    // answer. The defaults above do not count, since a form with nothing but defaults cannot be
    // filled in.
    co_return QVariantMap{{QStringLiteral("success"), !classes.isEmpty() || !groupes.isEmpty() || cached.has_value()},
                          {QStringLiteral("data"), data},
                          {QStringLiteral("fromCache"), true}};
}

QCoro::Task<QVariantMap> InscriptionApiService::getFormData()
{
    const QString offlineMessage = QStringLiteral("Données du formulaire indisponibles hors-ligne. Ouvrez l'écran une "
                                                  "fois en ligne pour les mettre en cache.");
    if (!isOnline()) {
        const QVariantMap local = co_await buildFormDataFromLocalCaches();
        if (local.value(QStringLiteral("success")).toBool())
            co_return local;
        co_return inscFailure(offlineMessage);
    }
    HttpRequest request = HttpRequest::get(kResource + QStringLiteral("/form-data"));
    request.withAccept(AcceptPolicy::Below600);
    // Kept short because local data can take over when the server is slow.
    request.withTimeout(std::chrono::seconds(8));
    const HttpResult result = co_await send(std::move(request));
    if (!result.ok()) {
        const QVariantMap local = co_await buildFormDataFromLocalCaches();
        if (local.value(QStringLiteral("success")).toBool())
            co_return local;
        co_return handleRequestError(result.error(), QStringLiteral("la récupération des données du formulaire"));
    }
    const InscAnswer answer = inscAnswerOf(result.response());
    if (answer.succeeded(200)) {
        const QVariant data = answer.body.value(QStringLiteral("data"));
        // Only a map is cached, as the reader accepts nothing else, and only with an
        // establishment, as the key depends on it.
        if (json::isMap(data) && currentUserInstanceId()) {
            try {
                const std::unique_ptr<QSettings> prefs = preferences();
                // Stored as compact JSON text in the form readFormDataCache parses. If writing
                // fails the fresh data is still returned; only the next offline opening lacks it.
                prefs->setValue(formDataCacheKey(), QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(data.toMap())).toJson(QJsonDocument::Compact)));
            } catch (...) {
                qWarning().noquote() << "⚠️ InscriptionApiService: données du formulaire non mises en cache";
            }
        }
        co_return QVariantMap{{QStringLiteral("success"), true}, {QStringLiteral("data"), data}};
    }
    // The server answered, but not with success. Local data is preferred to an error, and the
    // status is looked at only when there is none.
    const QVariantMap local = co_await buildFormDataFromLocalCaches();
    if (local.value(QStringLiteral("success")).toBool())
        co_return local;
    if (answer.status == 500) {
        QString message = answer.text("message");
        if (message.isEmpty())
            message = answer.text("error");
        co_return inscFailure(message.isEmpty() ? QStringLiteral("Erreur serveur lors de la récupération des données") : message);
    }
    co_return inscFailure(answer.messageOr(QStringLiteral("Erreur lors de la récupération des données")));
}

QCoro::Task<QVariantMap> InscriptionApiService::getClassesByCycle(QString cycle)
{
    // A coroutine lambda that is awaited within this method each time, so the lambda object with
    // its captures outlives the run. It must not be started and left to finish on its own.
    const auto localAnswer = [this, cycle]() -> QCoro::Task<QVariantMap> {
        const std::optional<QList<qint64>> allowed = co_await currentUserScopedClasseIds();
        QVariantList out;
        if (const auto instance = currentUserInstanceId()) {
            const QList<Classe> rows = co_await m_classes->ofInstance(*instance);
            // Cycles are compared without regard to case, so "primaire" finds "Primaire"; a class
            // without a cycle never matches.
            for (const Classe &c : rows)
                if (c.cycle && c.cycle->compare(cycle, Qt::CaseInsensitive) == 0)
                    out << QVariantMap{{QStringLiteral("id"), c.id.value_or(QString())},
                                       {QStringLiteral("nom"), c.nom},
                                       {QStringLiteral("cycle"), *c.cycle}};
        }
        out = filtrerClassesAutorisees(out, allowed);
        // The table may be empty or hold nothing for this cycle. The cached form data is then
        // searched by the same comparison and the same restriction.
        if (out.isEmpty()) {
            const QVariantList cachedClasses = readFormDataCache().value_or(QVariantMap()).value(QStringLiteral("classes")).toList();
            QVariantList matching;
            for (const QVariant &c : cachedClasses)
                if (inscText(c.toMap().value(QStringLiteral("cycle"))).compare(cycle, Qt::CaseInsensitive) == 0)
                    matching << c;
            out = filtrerClassesAutorisees(matching, allowed);
        }
        // Always a success, even with an empty list. That is why the online paths below test the
        // list and not the flag before they prefer this answer.
        co_return QVariantMap{{QStringLiteral("success"), true}, {QStringLiteral("data"), out}};
    };
    if (!isOnline())
        co_return co_await localAnswer();
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("cycle"), cycle);
    HttpRequest request = HttpRequest::get(kResource + QStringLiteral("/classes-by-cycle"), query);
    request.withTimeout(std::chrono::seconds(8));
    const HttpResult result = co_await send(std::move(request));
    if (result.ok()) {
        const InscAnswer answer = inscAnswerOf(result.response());
        if (answer.succeeded(200))
            co_return QVariantMap{{QStringLiteral("success"), true}, {QStringLiteral("data"), answer.body.value(QStringLiteral("data"))}};
        const QVariantMap local = co_await localAnswer();
        if (!local.value(QStringLiteral("data")).toList().isEmpty())
            co_return local;
        co_return inscFailure(answer.messageOr(QStringLiteral("Erreur lors de la récupération des classes")));
    }
    const QVariantMap local = co_await localAnswer();
    if (!local.value(QStringLiteral("data")).toList().isEmpty())
        co_return local;
    co_return handleRequestError(result.error(), QStringLiteral("la récupération des classes"));
}

QCoro::Task<QVariantMap> InscriptionApiService::searchParentByPhone(QString telephone)
{
    const std::optional<qint64> instance = currentUserInstanceId();
    // The search goes from near to far: known users, then the parents named in cached enrolments,
    // then the server. The first hit ends it, so a parent known here needs no request.
    const std::optional<User> user = co_await m_users->findByTelephone(telephone, instance);
    if (user) {
        co_return QVariantMap{{QStringLiteral("success"), true},
                              {QStringLiteral("data"),
                               QVariantMap{{QStringLiteral("parentId"), user->id ? QVariant(*user->id) : QVariant()},
                                           {QStringLiteral("nom"), user->nom},
                                           {QStringLiteral("prenom"), user->prenom},
                                           {QStringLiteral("telephone"), user->telephone},
                                           {QStringLiteral("email"), user->email},
                                           {QStringLiteral("adresse"), user->adresse.value_or(QString())},
                                           {QStringLiteral("profession"), user->profession.value_or(QString())}}}};
    }
    // Covers parents who are known only through an enrolment stored here and have no user row.
    const auto parent = co_await m_inscriptions->findParentByTelephone(telephone, instance);
    if (parent)
        co_return QVariantMap{{QStringLiteral("success"), true}, {QStringLiteral("data"), *parent}};
    if (!isOnline())
        co_return inscFailure(QStringLiteral("Aucun parent trouvé localement avec ce numéro"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("telephone"), telephone);
    HttpRequest request = HttpRequest::get(kResource + QStringLiteral("/search-parent"), query);
    request.withTimeout(std::chrono::seconds(6));
    const HttpResult result = co_await send(std::move(request));
    if (!result.ok())
        co_return handleRequestError(result.error(), QStringLiteral("la recherche du parent"));
    const InscAnswer answer = inscAnswerOf(result.response());
    if (answer.succeeded(200))
        co_return QVariantMap{{QStringLiteral("success"), true}, {QStringLiteral("data"), answer.body.value(QStringLiteral("data"))}};
    // Not finding the number is an ordinary result of a search, so it gets a plain message of its
    // own.
    if (answer.status == 404)
        co_return inscFailure(QStringLiteral("Aucun parent trouvé avec ce numéro"));
    co_return QVariantMap{{QStringLiteral("success"), false},
                          {QStringLiteral("message"), answer.messageOr(QStringLiteral("Erreur lors de la recherche du parent"))},
                          {QStringLiteral("errors"), answer.errors()}};
}

QCoro::Task<QVariantMap> InscriptionApiService::searchParentElevesByPhone(QString telephone)
{
    EleveApiService *eleves = ServiceRegistry::instance().findOrNull<EleveApiService>();
    // Serves as the answer when the student service is not registered; otherwise the local search
    // replaces it.
    QVariantMap local = inscFailure(QStringLiteral("Aucun élève trouvé pour ce numéro de téléphone"));
    if (eleves)
        local = co_await eleves->searchParentElevesByPhoneLocal(telephone);
    const bool localOk = local.value(QStringLiteral("success")).toBool();
    if (!isOnline())
        co_return local;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("telephone"), telephone);
    HttpRequest request = HttpRequest::get(kResource + QStringLiteral("/parent-eleves"), query);
    const HttpResult result = co_await send(std::move(request));
    if (!result.ok()) {
        if (localOk)
            co_return local;
        co_return handleRequestError(result.error(), QStringLiteral("la recherche des élèves du parent"));
    }
    const InscAnswer answer = inscAnswerOf(result.response());
    if (answer.succeeded(200)) {
        const QVariant data = answer.body.value(QStringLiteral("data"));
        const QVariant list = data.toMap().value(QStringLiteral("eleves"));
        // Students are cached only when the answer has the expected shape and the student service
        // exists to take them; the answer is returned in either case.
        if (json::isMap(data) && json::isList(list) && eleves)
            co_await eleves->cacheElevesFromList(list.toList());
        co_return QVariantMap{{QStringLiteral("success"), true}, {QStringLiteral("data"), data}};
    }
    // What was found here counts for more than a refusal, a 404 included.
    if (localOk)
        co_return local;
    if (answer.status == 404)
        co_return inscFailure(answer.messageOr(QStringLiteral("Aucun élève trouvé pour ce numéro")));
    co_return QVariantMap{{QStringLiteral("success"), false},
                          {QStringLiteral("message"), answer.messageOr(QStringLiteral("Erreur lors de la recherche des élèves"))},
                          {QStringLiteral("errors"), answer.errors()}};
}

QString InscriptionApiService::offlineProvisionalNumeroRecu(const QStringList &exclude) const
{
    const qint64 ms = m_options.clock.currentDateTime().toMSecsSinceEpoch();
    for (int a = 0; a < 40; ++a) {
        // The last six digits of the time in milliseconds: 1700000123456 gives "PI-123456". If
        // that is excluded the next try gives "PI-123457", and so on for up to 40 tries.
        const QString digits = QString::number(ms + a);
        const QString candidate = QStringLiteral("PI-") + digits.right(6);
        if (!exclude.contains(candidate))
            return candidate;
    }
    // Used when all 40 were excluded. The whole time stamp is longer than six digits, so it cannot
    // equal one of the short numbers tried above.
    return QStringLiteral("PI-") + QString::number(ms);
}

QString InscriptionApiService::offlineProvisionalMatricule(const QStringList &exclude) const
{
    const QDateTime now = m_options.clock.currentDateTime();
    const qint64 micros = now.toMSecsSinceEpoch() * 1000;
    for (int a = 0; a < 40; ++a) {
        const QString hex = QString::number(micros, 16);
        // The last six hex digits of the time and the number of the try, padded to eight: "a1b2c0"
        // gives "0A1B2C00" on try 0 and "A1B2C012" on try 12. The time is read once, so the try
        // number alone makes the candidates differ.
        QString candidate = (hex.size() <= 6 ? hex : hex.right(6)) + QString::number(a);
        candidate = candidate.toUpper().rightJustified(8, QLatin1Char('0')).left(8);
        if (!exclude.contains(candidate))
            return candidate;
    }
    return QString::number(now.toMSecsSinceEpoch());
}

QCoro::Task<QVariantMap> InscriptionApiService::fetchNextNumeroRecu(QStringList exclude)
{
    const QString provisional = offlineProvisionalNumeroRecu(exclude);
    // Prepared before the request, so that each failure to reach the server can return it.
    // "offline" tells the form that the number is provisional; it stands under both keys that a
    // reader might look for.
    QVariantMap offline{{QStringLiteral("success"), true},
                        {QStringLiteral("offline"), true},
                        {QStringLiteral("data"), QVariantMap{{QStringLiteral("numero_recu"), provisional},
                                                             {QStringLiteral("reference"), provisional}}}};
    if (!isOnline())
        co_return offline;
    QUrlQuery query;
    // The same name is repeated for each number to avoid, such as those already given to other
    // students in the open form.
    for (const QString &value : exclude)
        query.addQueryItem(QStringLiteral("exclude"), value);
    HttpRequest request = HttpRequest::get(kResource + QStringLiteral("/next-numero-recu"), query);
    request.withTimeout(std::chrono::seconds(8));
    const HttpResult result = co_await send(std::move(request));
    if (!result.ok()) {
        // Still a success, because the form gets a usable number; the reason for the missing
        // server number is added beside it.
        offline.insert(QStringLiteral("sync_error"), result.error().message);
        co_return offline;
    }
    const InscAnswer answer = inscAnswerOf(result.response());
    if (answer.bodyIsMap && answer.succeeded(200))
        co_return QVariantMap{{QStringLiteral("success"), true}, {QStringLiteral("data"), answer.body.value(QStringLiteral("data"))}};
    // When the server answers but refuses, no provisional number is put in its place: the refusal
    // is shown.
    co_return inscFailure(answer.messageOr(QStringLiteral("Génération impossible")));
}

QCoro::Task<QVariantMap> InscriptionApiService::fetchNextMatricule(QStringList exclude)
{
    QVariantMap offline{{QStringLiteral("success"), true},
                        {QStringLiteral("offline"), true},
                        {QStringLiteral("data"), QVariantMap{{QStringLiteral("matricule"), offlineProvisionalMatricule(exclude)}}}};
    if (!isOnline())
        co_return offline;
    QUrlQuery query;
    for (const QString &value : exclude)
        query.addQueryItem(QStringLiteral("exclude"), value);
    HttpRequest request = HttpRequest::get(kResource + QStringLiteral("/next-matricule"), query);
    request.withTimeout(std::chrono::seconds(8));
    const HttpResult result = co_await send(std::move(request));
    if (!result.ok()) {
        offline.insert(QStringLiteral("sync_error"), result.error().message);
        co_return offline;
    }
    const InscAnswer answer = inscAnswerOf(result.response());
    if (answer.bodyIsMap && answer.succeeded(200))
        co_return QVariantMap{{QStringLiteral("success"), true}, {QStringLiteral("data"), answer.body.value(QStringLiteral("data"))}};
    // The server can leave the number to be entered by hand. This is reported apart from a plain
    // failure, so that the form can open the field for typing.
    if (answer.bodyIsMap && answer.body.value(QStringLiteral("manual")) == QVariant(true))
        co_return QVariantMap{{QStringLiteral("success"), false},
                              {QStringLiteral("manual"), true},
                              {QStringLiteral("message"), answer.messageOr(QStringLiteral("Matricule manuel requis"))}};
    co_return inscFailure(answer.messageOr(QStringLiteral("Génération impossible")));
}

// ---- Statistics and cards ----

QCoro::Task<QVariantMap> InscriptionApiService::localEffectif()
{
    const std::optional<qint64> instance = currentUserInstanceId();
    if (!instance)
        co_return inscFailure(QStringLiteral("Instance introuvable pour l'effectif local"));
    const std::optional<Annee> annee = co_await m_annees->getActiveAnnee(instance);
    std::optional<qint64> anneeId;
    if (annee)
        anneeId = inscParseInt(annee->id.value_or(QString()));
    const std::optional<QList<qint64>> allowed = co_await currentUserScopedClasseIds();
    // Counts are limited to the classes the user may see and to the active year. Without a
    // readable year the DAO is given none.
    const InscriptionDao::Effectifs effectifs = co_await m_inscriptions->computeEffectifParClasse(allowed, anneeId, *instance);
    QVariantList data;
    for (const QVariantMap &entry : effectifs.data)
        data << entry;
    co_return QVariantMap{{QStringLiteral("success"), true},
                          {QStringLiteral("data"), data},
                          {QStringLiteral("totals"), effectifs.totals},
                          {QStringLiteral("from_cache"), true}};
}

QCoro::Task<QVariantMap> InscriptionApiService::getEffectifParClasse()
{
    if (!isOnline())
        co_return co_await localEffectif();
    HttpRequest request = HttpRequest::get(kResource + QStringLiteral("/stats/effectif-par-classe"));
    request.withAccept(AcceptPolicy::Below600);
    const HttpResult result = co_await send(std::move(request));
    if (!result.ok()) {
        // After a failed request local figures are used only if they could be computed; otherwise
        // the reason for the failed request is what the user gets.
        const QVariantMap local = co_await localEffectif();
        if (local.value(QStringLiteral("success")).toBool())
            co_return local;
        co_return handleRequestError(result.error(), QStringLiteral("la récupération de l'effectif par classe"));
    }
    const InscAnswer answer = inscAnswerOf(result.response());
    if (answer.succeeded(200)) {
        const QVariant data = answer.body.value(QStringLiteral("data"));
        const QVariant totals = answer.body.value(QStringLiteral("totals"));
        // Values of an unexpected type are replaced by an empty list or map, so that the caller
        // can read both keys without testing them.
        co_return QVariantMap{{QStringLiteral("success"), true},
                              {QStringLiteral("data"), json::isList(data) ? data : QVariant(QVariantList())},
                              {QStringLiteral("totals"), json::isMap(totals) ? totals : QVariant(QVariantMap())}};
    }
    const QVariantMap local = co_await localEffectif();
    if (local.value(QStringLiteral("success")).toBool())
        co_return local;
    co_return inscFailure(answer.messageOr(QStringLiteral("Erreur lors de la récupération de l'effectif par classe")));
}

QCoro::Task<QVariantMap> InscriptionApiService::getDashboardHomeStats()
{
    const auto localBuild = [this]() -> QCoro::Task<QVariantMap> {
        // Builds on getEffectifParClasse, which itself asks the server when online and counts the
        // local rows otherwise. Its failure ends this build with its own message.
        const QVariantMap effectif = co_await getEffectifParClasse();
        if (!effectif.value(QStringLiteral("success")).toBool())
            co_return inscFailure(json::textOr(effectif.value(QStringLiteral("message")),
                                               QStringLiteral("Erreur lors de la récupération des statistiques du dashboard")));
        const QVariantMap totals = effectif.value(QStringLiteral("totals")).toMap();
        const QVariant data = effectif.value(QStringLiteral("data"));
        // Has the shape of the server's dashboard, so the screen needs one reader. Teachers,
        // parents, payments and yearly figures have no source in this build and are given as 0 or
        // empty; the school counts as 1.
        co_return QVariantMap{
            {QStringLiteral("success"), true},
            {QStringLiteral("from_cache"), true},
            {QStringLiteral("data"),
             QVariantMap{{QStringLiteral("summary"),
                          QVariantMap{{QStringLiteral("eleves"), totals.value(QStringLiteral("total"), 0)},
                                      {QStringLiteral("filles"), totals.value(QStringLiteral("filles"), 0)},
                                      {QStringLiteral("garcons"), totals.value(QStringLiteral("garcons"), 0)},
                                      {QStringLiteral("enseignants"), 0},
                                      {QStringLiteral("parents"), 0},
                                      {QStringLiteral("ecoles"), 1}}},
                         {QStringLiteral("effectif_par_classe"), json::isList(data) ? data : QVariant(QVariantList())},
                         {QStringLiteral("payments_by_class"), QVariantList()},
                         {QStringLiteral("enrollments_by_year"), QVariantList()}}}};
    };
    if (!isOnline())
        co_return co_await localBuild();
    HttpRequest request = HttpRequest::get(kResource + QStringLiteral("/stats/dashboard-home"));
    request.withAccept(AcceptPolicy::Below600);
    const HttpResult result = co_await send(std::move(request));
    if (result.ok()) {
        const InscAnswer answer = inscAnswerOf(result.response());
        if (answer.succeeded(200)) {
            const QVariant data = answer.body.value(QStringLiteral("data"));
            co_return QVariantMap{{QStringLiteral("success"), true},
                                  {QStringLiteral("data"), json::isMap(data) ? data : QVariant(QVariantMap())}};
        }
        const QVariantMap local = co_await localBuild();
        if (local.value(QStringLiteral("success")).toBool())
            co_return local;
        co_return inscFailure(answer.messageOr(QStringLiteral("Erreur lors de la récupération des statistiques du dashboard")));
    }
    // The request itself failed. The rebuilt figures are tried before the error is shown, as after
    // an answer without success.
    const QVariantMap local = co_await localBuild();
    if (local.value(QStringLiteral("success")).toBool())
        co_return local;
    co_return handleRequestError(result.error(), QStringLiteral("la récupération des statistiques du dashboard"));
}

QString InscriptionApiService::messageFromCarteErrorBytes(const QByteArray &bytes)
{
    const QString fallback = QStringLiteral("Erreur lors du téléchargement de la carte");
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The conversion runs when its result is assigned to the string, so hasError() has a meaning
    // only after this line.
    const QString text = decoder(bytes);
    // A body that is not UTF-8 text, image data for example, cannot hold a message. It gets the
    // fixed text, as do text that is not a JSON object and an object without a message.
    if (decoder.hasError())
        return fallback;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        return fallback;
    const QJsonValue message = doc.object().value(QStringLiteral("message"));
    if (message.isNull() || message.isUndefined())
        return fallback;
    return message.isString() ? message.toString() : json::textForm(message.toVariant());
}

QCoro::Task<QVariantMap> InscriptionApiService::downloadCartesScolairesPlanchePdf(QList<qint64> eleveIds)
{
    // An empty selection is turned down here, without asking the server for a sheet with no cards.
    if (eleveIds.isEmpty())
        co_return inscFailure(QStringLiteral("Aucun élève"));
    QJsonArray ids;
    for (qint64 id : eleveIds)
        ids.append(id);
    const QJsonObject body{{QStringLiteral("eleve_ids"), ids}};
    HttpRequest request = HttpRequest::post(kResource + QStringLiteral("/cartes-scolaires-planche"), body);
    request.withAccept(AcceptPolicy::Below600);
    // Half an hour: one request makes the cards of all the chosen students, which can be many.
    request.withTimeout(std::chrono::seconds(1800));
    const HttpResult result = co_await send(std::move(request));
    if (!result.ok())
        co_return handleRequestError(result.error(), QStringLiteral("le PDF des cartes"));
    const HttpResponse &response = result.response();
    // The raw bytes are returned, not the decoded body, since the answer is a document and not
    // JSON. An empty body with a 200 is treated as a failure.
    if (response.status == 200 && !response.body.isEmpty())
        co_return QVariantMap{{QStringLiteral("success"), true}, {QStringLiteral("data"), response.body}};
    // Any other answer with a body is read as an error message, which is why the request lets 5xx
    // answers through.
    if (!response.body.isEmpty())
        co_return inscFailure(messageFromCarteErrorBytes(response.body));
    co_return inscFailure(QStringLiteral("Erreur lors du téléchargement du PDF des cartes"));
}

QCoro::Task<QVariantMap> InscriptionApiService::downloadCartePng(QString path, QString label)
{
    HttpRequest request = HttpRequest::get(path);
    request.withAccept(AcceptPolicy::Below600);
    request.withTimeout(std::chrono::seconds(120));
    const HttpResult result = co_await send(std::move(request));
    if (!result.ok())
        co_return handleRequestError(result.error(), label);
    const HttpResponse &response = result.response();
    if (response.status == 200 && !response.body.isEmpty())
        co_return QVariantMap{{QStringLiteral("success"), true}, {QStringLiteral("data"), response.body}};
    if (!response.body.isEmpty())
        co_return inscFailure(messageFromCarteErrorBytes(response.body));
    co_return inscFailure(QStringLiteral("Erreur lors du téléchargement de ") + label);
}

QCoro::Task<QVariantMap> InscriptionApiService::downloadCarteScolaire(qint64 inscriptionId)
{
    // Both card downloads differ only in the last part of the path and in the label; answers and
    // errors are handled in one place.
    co_return co_await downloadCartePng(itemPath(kResource, inscriptionId) + QStringLiteral("/carte-scolaire"),
                                        QStringLiteral("la carte scolaire"));
}

QCoro::Task<QVariantMap> InscriptionApiService::downloadCarteRetrait(qint64 inscriptionId)
{
    co_return co_await downloadCartePng(itemPath(kResource, inscriptionId) + QStringLiteral("/carte-retrait"),
                                        QStringLiteral("la carte de retrait"));
}

} // namespace app
