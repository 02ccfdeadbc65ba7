/*
 * Drives a student's detail screen: it loads the record and grades, works out what the session may
 * do, and carries out edits, re-enrolment, card generation and photo changes. start() must come
 * first, because it sets the rights the actions test and launches both loads. Successful edits and
 * photo changes set m_hasChanges, update the student list controller where it can be found, then
 * go through reloadDetails(), so m_details is refilled from the service or cache instead of being
 * patched locally. Methods that touch members after a co_await take guard() beforehand and stop
 * once the controller is gone.
 */
#include "app/modules/eleves/controllers/eleve_detail_controller.h"

#include "app/core/navigation/router.h"
#include "app/core/service_registry.h"
#include "app/database/daos/eleve_dao.h"
#include "app/modules/eleves/controllers/eleve_api_controller.h"
#include "app/services/config_app/logo_background_remover.h"
#include "app/services/config_app/picked_file.h"
#include "app/services/eleves/eleve_api_service.h"
#include "app/services/eleves/eleve_inscription_port.h"
#include "app/services/session/jwt_api_service.h"
#include "app/shell/kit/write_notices.h"
#include "app/translations/app_translations.h"

#include <QCoroTimer>
#include <QDebug>

#include <chrono>
#include <stdexcept>

namespace app {

namespace {

QString eleveDetailText(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

QString eleveDetailTextWithError(const char *key, const QString &error)
{
    return AppTranslations::trParams(QString::fromLatin1(key), {{QStringLiteral("error"), error}});
}

// Uses the same "success"/"message" shape as the service results, so applyDetails() reads local
// failures and service answers alike.
QVariantMap eleveDetailFailure(const QString &message)
{
    return {{QStringLiteral("success"), false}, {QStringLiteral("message"), message}};
}

constexpr std::chrono::seconds kEleveDetailNoticeTime{3};

} // namespace

EleveDetailController::EleveDetailController(Eleve eleve, Options options, QObject *parent)
    : ControllerBase(parent)
    , m_record(std::move(eleve))
    , m_options(std::move(options))
{
}

EleveDetailController::~EleveDetailController() = default;

// Accepts three argument shapes: an Eleve value, a map holding the student's map under "eleve", or
// a map that is itself the student. An argument that is none of these converts to an empty map, so
// the result is then built from no fields.
Eleve EleveDetailController::eleveOf(const QVariant &routeArguments)
{
    if (routeArguments.metaType() == QMetaType::fromType<Eleve>())
        return routeArguments.value<Eleve>();
    const QVariantMap map = routeArguments.toMap();
    const QVariant nested = map.value(QStringLiteral("eleve"));
    if (nested.typeId() == QMetaType::QVariantMap)
        return Eleve::fromMap(nested.toMap());
    return Eleve::fromMap(map);
}

// Answers true only for a logged-in parent whose positive user id equals the student's parent id.
// A missing session, user or parent id gives false.
bool EleveDetailController::isOwnChild(const QVariant &routeArguments)
{
    auto *session = ServiceRegistry::instance().findOrNull<JwtApiService>();
    if (!session || !session->isLoggedIn() || !session->isParentRole())
        return false;
    const std::optional<User> user = session->user();
    if (!user || !user->id || *user->id <= 0)
        return false;
    const Eleve eleve = eleveOf(routeArguments);
    std::optional<qint64> parent = eleve.utilisateurId;
    if (eleve.utilisateur) {
        // The id inside the nested user map wins over utilisateurId when it is positive. With
        // utilisateurId 7 and a nested id of 9, user 9 matches and user 7 does not; with a nested
        // id of 0, user 7 matches.
        const qint64 nested = EleveDetailRules::idOf(eleve.utilisateur->value(QStringLiteral("id")));
        if (nested > 0)
            parent = nested;
    }
    return parent && *parent == *user->id;
}

// The result can be null, so callers test it before use; those inside a try block throw, which
// sends the missing service down their ordinary failure path.
EleveApiService *EleveDetailController::studentService() const
{
    return ServiceRegistry::seamOrRegistered<EleveApiService>(m_options.service);
}

EleveApiController *EleveDetailController::listController() const
{
    return ServiceRegistry::seamOrRegistered<EleveApiController>(m_options.listController);
}

bool EleveDetailController::reinscriptionAvailable() const
{
    return ServiceRegistry::instance().findOrNull<EleveInscriptionPort>() != nullptr;
}

// A routeExists function in the options replaces the router lookup completely. Without it, having
// no current router counts as having no route.
bool EleveDetailController::cardRouteExists() const
{
    if (m_options.routeExists)
        return m_options.routeExists(kCardRoute);
    const Router *router = Router::current();
    return router && router->hasRoute(kCardRoute);
}

// Computed afresh from m_details at each call, so the answer can change after every load; a
// read-only viewer gets an empty list.
QList<EleveDetailRules::QuickActionItem> EleveDetailController::quickActions() const
{
    if (m_readOnly)
        return {};
    return EleveDetailRules::quickActions(m_details, reinscriptionAvailable(), cardRouteExists());
}

// Rights are settled before the loads begin. A session with the parent role makes the page
// read-only, which the actions test ahead of any individual permission.
void EleveDetailController::start()
{
    auto *session = service<JwtApiService>();
    m_readOnly = session && session->isParentRole();
    if (session) {
        setPermissions(PermissionFlags{session->hasPermission(QStringLiteral("afficher_eleve")),
                                       session->hasPermission(QStringLiteral("créer_eleve")),
                                       session->hasPermission(QStringLiteral("modifier_eleve")),
                                       session->hasPermission(QStringLiteral("supprimer_eleve"))});
        // Re-enrolment is wider than editing: a user holding only "créer_inscription" may re-enrol
        // the student but is refused by editDossier().
        m_canReinscrire = canEdit() || session->hasPermission(QStringLiteral("créer_inscription"));
    } else {
        setPermissions(PermissionFlags{});
        m_canReinscrire = false;
    }
    // Neither load waits for the other. QCoro tasks run at once up to their first suspension, so
    // the details are already marked Loading when loadGrades() is called.
    whenDone(reloadDetails(), []() {});
    whenDone(loadGrades(), []() {});
}

// ---- Details ----

QCoro::Task<QVariantMap> EleveDetailController::loadEleveDetails()
{
    // The sign of the id picks the source: 0 is refused, -5 is looked up through the DAO, and 42
    // is asked of the service. A record without an id is read as an empty string.
    const qint64 id = EleveDetailRules::idOf(m_record.id.value_or(QString()));
    if (id == 0)
        co_return eleveDetailFailure(eleveDetailText("eleve_detail_invalid_id"));
    // Exceptions become failure maps here, so reloadDetails() can await this without a try block
    // of its own.
    try {
        EleveApiService *students = studentService();
        if (!students)
            throw std::runtime_error("EleveApiService non enregistré");
        if (id < 0) {
            // A temporary id names nothing on the back end: only the cache
            // may know it.
            const std::optional<QVariantMap> cached = co_await students->dao().getById(id);
            if (!cached)
                co_return eleveDetailFailure(eleveDetailText("eleve_detail_not_found"));
            // Wraps the cached row in the envelope applyDetails() expects, so both sources share
            // one path from here.
            co_return QVariantMap{{QStringLiteral("success"), true}, {QStringLiteral("data"), *cached}};
        }
        const QVariantMap result = co_await students->getEleve(id);
        co_return result;
    } catch (const std::exception &e) {
        co_return eleveDetailFailure(eleveDetailTextWithError("eleve_detail_error_loading_msg", QString::fromUtf8(e.what())));
    }
}

// Reloads may overlap, and only the latest may write. If reload A is still waiting when B starts,
// A's answer is dropped whenever it arrives, even if B has not finished. The old m_details stay in
// place during Loading, so quick actions and photoTargetId() go on using them.
QCoro::Task<void> EleveDetailController::reloadDetails()
{
    const quint64 generation = m_detailsGeneration.next();
    m_detailsState = DetailsState::Loading;
    Q_EMIT detailsChanged();
    const auto alive = guard();
    const QVariantMap result = co_await loadEleveDetails();
    // The guard has to be tested first: m_detailsGeneration is a member and is gone with the
    // controller.
    if (!alive || !m_detailsGeneration.isCurrent(generation))
        co_return;
    applyDetails(result);
}

// A result without success gives NotFound, whatever the cause, including an exception caught
// during loading. Success with data that is not a map gives Failed. Both clear m_details, so rows
// of an earlier load do not outlive a failed one.
void EleveDetailController::applyDetails(const QVariantMap &result)
{
    const QString message = result.value(QStringLiteral("message")).toString();
    if (!result.value(QStringLiteral("success")).toBool()) {
        m_detailsState = DetailsState::NotFound;
        m_details.clear();
        m_detailsMessage = message.isEmpty() ? eleveDetailText("eleve_detail_not_found") : message;
    } else if (result.value(QStringLiteral("data")).typeId() != QMetaType::QVariantMap) {
        m_detailsState = DetailsState::Failed;
        m_details.clear();
        m_detailsMessage = eleveDetailText("eleve_detail_data_unavailable");
    } else {
        m_detailsState = DetailsState::Loaded;
        m_details = result.value(QStringLiteral("data")).toMap();
        m_detailsMessage.clear();
    }
    Q_EMIT detailsChanged();
}

// ---- Grades ----

void EleveDetailController::setGradesState(bool loading, QList<EleveGrades> grades, std::optional<QString> error)
{
    // Flag, rows and error all change before the single signal, so listeners do not see a finished
    // load with old rows.
    m_isLoadingGrades = loading;
    m_grades = std::move(grades);
    m_gradesError = std::move(error);
    Q_EMIT gradesChanged();
}

QCoro::Task<void> EleveDetailController::loadGrades()
{
    // The loading flag doubles as a lock: a call made during a load returns without effect, which
    // is why no generation counter is needed here. The id test also protects the dereference of
    // m_record.id below.
    if (!m_record.id || m_isLoadingGrades)
        co_return;
    // Only the error is cleared at this point; the previous grades remain until setGradesState()
    // replaces them.
    m_isLoadingGrades = true;
    m_gradesError.reset();
    Q_EMIT gradesChanged();
    const std::optional<qint64> id = EleveDetailRules::serverIdOf(*m_record.id);
    if (!id) {
        // A student the back end does not know has no grades there: nothing
        // is asked.
        setGradesState(false, {}, std::nullopt);
        co_return;
    }
    const auto alive = guard();
    QList<EleveGrades> grades;
    std::optional<QString> error;
    try {
        EleveApiService *students = studentService();
        if (!students)
            throw std::runtime_error("EleveApiService non enregistré");
        const QVariantMap result = co_await students->getGrades(*id);
        const QVariant data = result.value(QStringLiteral("data"));
        // An empty list is a valid answer meaning no grades, while success with null data goes to
        // the error branch.
        if (result.value(QStringLiteral("success")).toBool() && data.isValid() && !data.isNull()) {
            if (data.typeId() != QMetaType::QVariantList)
                throw std::runtime_error("réponse des notes illisible");
            for (const QVariant &entry : data.toList()) {
                if (entry.typeId() != QMetaType::QVariantMap)
                    throw std::runtime_error("note illisible");
                grades << EleveGrades::fromMap(entry.toMap());
            }
        } else {
            const QString message = result.value(QStringLiteral("message")).toString();
            error = message.isEmpty() ? eleveDetailText("eleve_detail_grades_error") : message;
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Erreur lors du chargement des notes: ") + QString::fromUtf8(e.what());
        // Rows read before the bad one are discarded: if the third of five is unreadable, the two
        // already parsed go too. The user gets a general text and the cause goes to the debug log.
        grades.clear();
        error = eleveDetailText("eleve_detail_grades_error");
    }
    if (!alive)
        co_return;
    setGradesState(false, std::move(grades), std::move(error));
}

// ---- Changes ----

void EleveDetailController::markChanged()
{
    // The flag is raised once and signalled once, however many changes follow; closePage() hands
    // it to the previous page.
    if (m_hasChanges)
        return;
    m_hasChanges = true;
    Q_EMIT changesChanged();
}

// Starts from the record the page was opened with and lays the loaded details over it, so a key
// present in both takes the loaded value, even a null one. Before the details arrive, the record
// alone is used.
QVariantMap EleveDetailController::editableMap() const
{
    QVariantMap map = m_record.toMap();
    for (auto it = m_details.cbegin(); it != m_details.cend(); ++it)
        map.insert(it.key(), it.value());
    // The overlay may have replaced a filled list with an empty or null one. If the record lists
    // two missing fields and the details carry an empty "missing_fields", the two are put back, so
    // editDossier() still opens in completion mode.
    if (!m_record.missingFields.isEmpty()) {
        const QVariant listed = map.value(QStringLiteral("missing_fields"));
        if (!listed.isValid() || listed.isNull() || listed.toList().isEmpty())
            map.insert(QStringLiteral("missing_fields"), m_record.missingFields);
    }
    return map;
}

QCoro::Task<void> EleveDetailController::editDossier()
{
    if (m_readOnly)
        co_return;
    // A read-only viewer is turned away silently above; a user who merely lacks the right is told
    // so.
    if (!canEdit()) {
        WriteNotices::noPermission(ui());
        co_return;
    }
    const Eleve eleve = Eleve::fromMap(editableMap());
    const bool highlightMissing = !eleve.missingFields.isEmpty() || eleve.hasIncompleteDossier();
    const QVariantMap arguments{{QStringLiteral("eleve"), eleve.toMap()},
                                {QStringLiteral("completionMode"), highlightMissing}};
    const auto alive = guard();
    const QVariant result = co_await ui().openDialog(EleveApiController::kDossierDialog, arguments);
    // Anything but a map, such as the empty result of a dismissed dialog, means nothing was saved,
    // so neither the list nor the page is touched.
    if (!alive || result.typeId() != QMetaType::QVariantMap)
        co_return;
    if (EleveApiController *list = listController())
        list->applyUpdatedEleve(Eleve::fromMap(result.toMap()));
    markChanged();
    co_await reloadDetails();
}

// Each wait gets a new number, and m_blockingHandle holds the latest, with 0 for none. If wait 4
// is open and 5 opens, closing 4 no longer signals anything; only closing 5 emits
// blockingChanged(false).
int EleveDetailController::openBlocking()
{
    m_blockingHandle = ++m_blockingSequence;
    Q_EMIT blockingChanged(true);
    return m_blockingHandle;
}

// Takes the handle by reference and zeroes it, so a caller may close on both its normal and its
// failure path without tracking which one ran.
void EleveDetailController::closeBlocking(int &handle)
{
    // Only the wait this handle opened, and only once.
    if (handle != 0 && handle == m_blockingHandle) {
        m_blockingHandle = 0;
        Q_EMIT blockingChanged(false);
    }
    handle = 0;
}

// A wait function in the options takes the place of the real timer, so the delay can be controlled
// from outside.
QCoro::Task<void> EleveDetailController::pause(int ms)
{
    if (m_options.wait) {
        co_await m_options.wait(ms);
        co_return;
    }
    co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
}

QCoro::Task<void> EleveDetailController::reinscrire()
{
    if (m_readOnly)
        co_return;
    if (!m_canReinscrire) {
        WriteNotices::noPermission(ui());
        co_return;
    }
    // Looked up before the wait opens, so returning here leaves no blocking state behind.
    EleveInscriptionPort *port = ServiceRegistry::instance().findOrNull<EleveInscriptionPort>();
    if (!port)
        co_return;
    const auto alive = guard();
    const QVariantMap student = EleveApiController::reinscriptionMapOf(Eleve::fromMap(editableMap()));
    int wait = openBlocking();
    bool saved = false;
    std::optional<QString> failure;
    try {
        co_await port->prepareReinscription(student);
        if (!alive)
            co_return;
        // The wait must end before the form opens, or the page would stay blocked behind it. The
        // short pause suspends this coroutine between the two steps.
        closeBlocking(wait);
        co_await pause(50);
        if (!alive)
            co_return;
        saved = co_await port->openReinscriptionForm();
    } catch (const std::exception &e) {
        // Reached when either the preparation or the form throws. The text is only stored here,
        // because ui() must not be used until the guard has been tested.
        failure = QString::fromUtf8(e.what());
    }
    if (!alive)
        co_return;
    // Closes the wait only if it is still open: never anything else.
    closeBlocking(wait);
    if (failure) {
        ui().notify(eleveDetailTextWithError("eleve_detail_error_loading_msg", *failure),
                    eleveDetailText("eleve_detail_error"), WriteOutcome::Tone::Error);
        co_return;
    }
    if (!saved)
        co_return;
    // The list controller has its own lifetime and may be destroyed during the reload, hence the
    // QPointer and the second test after it.
    const auto list = QPointer<EleveApiController>(listController());
    co_await reloadDetails();
    if (alive && list)
        co_await list->refreshData();
}

void EleveDetailController::generateCard()
{
    if (m_readOnly || !cardRouteExists())
        return;
    // The arguments come from the loaded details alone, so nothing happens when they do not yield
    // a usable set.
    const std::optional<QVariantMap> arguments = EleveDetailRules::cardGenerationArguments(m_details);
    if (!arguments)
        return;
    ui().navigate(kCardRoute, *arguments);
}

// Starts the action without waiting for it. Rights are not tested here: each action makes its own
// checks, so a direct call is held to the same rules.
void EleveDetailController::runQuickAction(EleveDetailRules::QuickAction action)
{
    switch (action) {
    case EleveDetailRules::QuickAction::Reinscrire:
        whenDone(reinscrire(), []() {});
        break;
    case EleveDetailRules::QuickAction::Modifier:
        whenDone(editDossier(), []() {});
        break;
    case EleveDetailRules::QuickAction::GenerateCard:
        generateCard();
        break;
    }
}

// ---- Photo ----

bool EleveDetailController::ensurePhotoRight()
{
    // pickPhoto() asks this before opening the picker, and uploadPhoto() asks again because the
    // rights may have changed while the picker was open.
    if (m_readOnly)
        return false;
    if (canEdit())
        return true;
    WriteNotices::noPermission(ui());
    return false;
}

// An id in the loaded details decides alone: if it is present but is not a server id, the result
// is empty and the record's id is not tried.
std::optional<qint64> EleveDetailController::photoTargetId() const
{
    const QVariant shown = m_details.value(QStringLiteral("id"));
    if (shown.isValid() && !shown.isNull())
        return EleveDetailRules::serverIdOf(shown);
    return EleveDetailRules::serverIdOf(m_record.id.value_or(QString()));
}

// Updates the student's row in the list controller without a refetch; an empty photo clears the
// picture. Ids are compared as text, so 42 looks for "42", first among eleves() and then among
// loadedEleves().
void EleveDetailController::patchListPhoto(qint64 id, const std::optional<QString> &photo)
{
    EleveApiController *list = listController();
    if (!list)
        return;
    const QString key = QString::number(id);
    for (const QList<Eleve> *rows : {&list->eleves(), &list->loadedEleves()}) {
        for (const Eleve &eleve : *rows) {
            if (eleve.id != key)
                continue;
            // The rows belong to the list controller, and applyUpdatedEleve() may alter them.
            // Working on a copy and returning straight after the call avoids reading an iterator
            // or reference that is no longer valid.
            Eleve copy = eleve;
            copy.photo = photo;
            list->applyUpdatedEleve(copy);
            return;
        }
    }
}

QCoro::Task<void> EleveDetailController::pickPhoto(PhotoPickStep::Source source)
{
    if (!ensurePhotoRight())
        co_return;
    const bool camera = source == PhotoPickStep::Source::camera;
    const auto alive = guard();
    // Two optionals separate three endings: a failure text means the picker threw, no path and no
    // failure means the user cancelled, and a path means a picture was chosen.
    std::optional<QString> picked;
    std::optional<QString> failure;
    try {
        const QStringList filters{QStringLiteral("Images (*.png *.jpg *.jpeg *.webp)")};
        picked = co_await PhotoPickStep::pick(source, ui(), eleveDetailText("eleve_detail_photo_gallery"), filters);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!alive)
        co_return;
    if (failure) {
        // A refusal is recognised only by words in the lower-cased error text. "Permission Denied"
        // gives the permission warning; a text with none of the words gives the general error,
        // which is also logged. For the camera source, the word "camera" counts as well.
        const QString lower = failure->toLower();
        QStringList words{QStringLiteral("permission"), QStringLiteral("denied"), QStringLiteral("access")};
        if (camera)
            words << QStringLiteral("camera");
        bool refused = false;
        for (const QString &word : words)
            refused = refused || lower.contains(word);
        if (refused) {
            ui().notifyFor(eleveDetailText(camera ? "eleve_detail_permission_camera" : "eleve_detail_permission_gallery"),
                           eleveDetailText("eleve_detail_permission_required"), WriteOutcome::Tone::Warning,
                           kEleveDetailNoticeTime);
        } else {
            ui().notifyFor(eleveDetailTextWithError(camera ? "eleve_detail_error_photo_take"
                                                           : "eleve_detail_error_image_selection",
                                                    *failure),
                           eleveDetailText("eleve_detail_error"), WriteOutcome::Tone::Error, kEleveDetailNoticeTime);
            qDebug().noquote() << (camera ? QStringLiteral("Erreur lors de la prise de photo: ")
                                          : QStringLiteral("Erreur lors de la sélection de l'image: "))
                    + *failure;
        }
        co_return;
    }
    if (!picked) {
        qDebug().noquote() << (camera ? QStringLiteral("Prise de photo annulée par l'utilisateur")
                                      : QStringLiteral("Sélection d'image annulée par l'utilisateur"));
        co_return;
    }
    const PickedFile portrait = co_await LogoBackgroundRemover::processPortraitOrOriginal(PickedFile::fromPath(*picked));
    if (!alive)
        co_return;
    // Falls back to the file as picked when the processed portrait has no path.
    const QString path = portrait.path.isEmpty() ? *picked : portrait.path;
    co_await uploadPhoto(path);
}

// The path is taken by value so that it lives in the coroutine's frame; a reference could dangle
// once the caller's string is gone.
QCoro::Task<void> EleveDetailController::uploadPhoto(QString path)
{
    if (!ensurePhotoRight())
        co_return;
    // Fixed before the upload suspends, so the list row patched afterwards is the student the
    // photo was sent for, even if the details change meanwhile.
    const std::optional<qint64> id = photoTargetId();
    if (!id) {
        ui().notify(eleveDetailText("eleve_detail_invalid_id"), eleveDetailText("eleve_detail_error"),
                    WriteOutcome::Tone::Error);
        co_return;
    }
    const auto alive = guard();
    // Opened only after the right and the id are checked, so the early returns above cannot leave
    // the page blocked.
    int wait = openBlocking();
    QVariantMap result;
    std::optional<QString> failure;
    try {
        EleveApiService *students = studentService();
        if (!students)
            throw std::runtime_error("EleveApiService non enregistré");
        result = co_await students->updatePhoto(*id, path);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!alive)
        co_return;
    closeBlocking(wait);
    // A message from the service is preferred over the translated default, for refusals and
    // successes alike.
    const QString message = result.value(QStringLiteral("message")).toString();
    if (failure) {
        ui().notify(eleveDetailTextWithError("eleve_detail_error_photo_upload", *failure),
                    eleveDetailText("eleve_detail_error"), WriteOutcome::Tone::Error);
        co_return;
    }
    if (!result.value(QStringLiteral("success")).toBool()) {
        ui().notify(message.isEmpty() ? eleveDetailText("eleve_detail_error_photo_update") : message,
                    eleveDetailText("eleve_detail_error"), WriteOutcome::Tone::Error);
        co_return;
    }
    ui().notify(message.isEmpty() ? eleveDetailText("eleve_detail_photo_updated") : message,
                eleveDetailText("eleve_detail_success"), WriteOutcome::Tone::Success);
    markChanged();
    const QVariant photo = result.value(QStringLiteral("data")).toMap().value(QStringLiteral("photo"));
    // The list row is patched only when the answer names the new photo; the details are reloaded
    // either way.
    if (photo.isValid() && !photo.isNull())
        patchListPhoto(*id, photo.toString());
    co_await reloadDetails();
}

QCoro::Task<void> EleveDetailController::deletePhoto()
{
    if (!ensurePhotoRight())
        co_return;
    const auto alive = guard();
    const bool confirmed = co_await ui().confirm(eleveDetailText("eleve_detail_delete_photo_title"),
                                                 eleveDetailText("eleve_detail_delete_photo_message"),
                                                 eleveDetailText("eleve_detail_delete"),
                                                 eleveDetailText("eleve_detail_cancel"));
    if (!alive || !confirmed)
        co_return;
    // Read after the confirmation, so a details load that finished while the dialog was open is
    // taken into account.
    const std::optional<qint64> id = photoTargetId();
    if (!id) {
        ui().notify(eleveDetailText("eleve_detail_invalid_id"), eleveDetailText("eleve_detail_error"),
                    WriteOutcome::Tone::Error);
        co_return;
    }
    int wait = openBlocking();
    QVariantMap result;
    std::optional<QString> failure;
    try {
        EleveApiService *students = studentService();
        if (!students)
            throw std::runtime_error("EleveApiService non enregistré");
        result = co_await students->deletePhoto(*id);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!alive)
        co_return;
    closeBlocking(wait);
    const QString message = result.value(QStringLiteral("message")).toString();
    if (failure) {
        ui().notify(eleveDetailTextWithError("eleve_detail_error_photo_delete_msg", *failure),
                    eleveDetailText("eleve_detail_error"), WriteOutcome::Tone::Error);
        co_return;
    }
    if (!result.value(QStringLiteral("success")).toBool()) {
        ui().notify(message.isEmpty() ? eleveDetailText("eleve_detail_error_photo_delete") : message,
                    eleveDetailText("eleve_detail_error"), WriteOutcome::Tone::Error);
        co_return;
    }
    ui().notify(message.isEmpty() ? eleveDetailText("eleve_detail_photo_deleted") : message,
                eleveDetailText("eleve_detail_success"), WriteOutcome::Tone::Success);
    markChanged();
    // Unlike an upload, this needs nothing from the answer: the empty value removes the picture
    // from the list row.
    patchListPhoto(*id, std::nullopt);
    co_await reloadDetails();
}

void EleveDetailController::closePage()
{
    // Passes back whether anything was changed, so the page below can decide what to do; leave()
    // goes back without a result.
    ui().back(QVariant(m_hasChanges));
}

void EleveDetailController::leave()
{
    ui().back();
}

} // namespace app
