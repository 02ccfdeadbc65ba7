/*
 * Runs the timetable of one class or one teacher: it works out the rights, loads classes, courses
 * and form lists in coroutines, and keeps the shown courses in step with adds, edits and
 * deletions. Selecting a class or a teacher drops the other choice and starts a course load. Each
 * load takes a generation number, and a result that arrives after a newer load began, or after the
 * controller is gone, is thrown away. Adding and editing wait for the form lists, fill the form
 * values and open the dialog; submitForm then checks and sends those values. The rights are read
 * first in start, because the selection methods and the refresh do nothing without them.
 */
#include "app/modules/emploi_du_temps/controllers/emploi_du_temps_controller.h"

#include "app/core/service_registry.h"
#include "app/services/classes/classe_api_service.h"
#include "app/services/cours/cour_api_service.h"
#include "app/services/permissions/permission_service.h"
#include "app/services/session/jwt_api_service.h"
#include "app/shell/kit/write_notices.h"
#include "app/translations/app_translations.h"

#include <QDateTime>
#include <QDebug>
#include <QMap>

#include <algorithm>
#include <exception>

namespace app {

namespace {

// A number held by a map item or an argument, read as a whole number from
// its text ("12", 12, 12.0); none otherwise.
std::optional<qint64> timetableWholeNumber(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    // A text such as "12.5" or "abc" fails the conversion and gives none, while " 12 " is trimmed
    // and gives 12.
    const qint64 number = value.toString().trimmed().toLongLong(&ok);
    if (ok)
        return number;
    return std::nullopt;
}

// Looks at the stored type, not the content: the text "12" is no number here, although
// timetableWholeNumber reads it as 12.
bool timetableIsNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

} // namespace

const QStringList &EmploiDuTempsController::hours()
{
    // The order matters as well as the content: showAddForm takes the entry after the start time
    // as the default end time.
    static const QStringList list{QStringLiteral("07:00"), QStringLiteral("08:00"), QStringLiteral("09:00"),
                                  QStringLiteral("10:00"), QStringLiteral("11:00"), QStringLiteral("12:00"),
                                  QStringLiteral("13:00"), QStringLiteral("14:00"), QStringLiteral("15:00"),
                                  QStringLiteral("16:00"), QStringLiteral("17:00"), QStringLiteral("18:00")};
    return list;
}

const QStringList &EmploiDuTempsController::jours()
{
    return CourApiService::jours();
}

EmploiDuTempsController::EmploiDuTempsController(CourApiService &cours, ClasseApiService &classes, QObject *parent)
    : ControllerBase(parent)
    , m_coursService(cours)
    , m_classesService(classes)
{
}

EmploiDuTempsController::~EmploiDuTempsController() = default;

// ---- Start and arguments ----

std::optional<qint64> EmploiDuTempsController::positiveIdArgument(const QVariant &value)
{
    // Zero and negative numbers count as no id, while the text "12" is accepted.
    const auto id = timetableWholeNumber(value);
    if (!id || *id <= 0)
        return std::nullopt;
    return id;
}

std::optional<qint64> EmploiDuTempsController::numberArgument(const QVariant &value)
{
    // Text is refused even when it holds digits, and zero or negative numbers pass, both unlike
    // positiveIdArgument.
    if (!timetableIsNumber(value))
        return std::nullopt;
    // The cast cuts a fraction toward zero, so 12.7 gives 12.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return qint64(value.toDouble());
    return value.toLongLong();
}

bool EmploiDuTempsController::isOwnTeacherTimetable(const QVariant &routeArguments)
{
    // All conditions have to hold: a logged-in session with the teacher role and without the
    // parent role, a utilisateur_id above zero in the arguments, and a session user with that same
    // id.
    auto *session = ServiceRegistry::instance().findOrNull<JwtApiService>();
    if (!session || !session->isLoggedIn() || session->isParentRole() || !session->isEnseignantRole())
        return false;
    const auto asked = positiveIdArgument(routeArguments.toMap().value(QStringLiteral("utilisateur_id")));
    const std::optional<User> user = session->user();
    return asked && user && user->id == asked;
}

void EmploiDuTempsController::readTimetablePermissions()
{
    PermissionFlags flags = PermissionService().flagsOf(kPermissionResource);
    // The exception for a teacher's own timetable is looked at only when the view right is
    // missing. The flags are then replaced as a whole, leaving view alone, so a create, edit or
    // delete right does not carry over.
    m_ownTimetable = !flags.view && isOwnTeacherTimetable(m_routeArguments);
    if (m_ownTimetable)
        flags = PermissionFlags{true, false, false, false};
    setPermissions(flags);
    m_permissionsReady = true;
    Q_EMIT permissionsReadyChanged();
}

bool EmploiDuTempsController::canChooseClasse() const
{
    // A teacher on their own timetable has the view right, but for that one timetable, so choosing
    // a class has to be ruled out separately.
    return canView() && !m_ownTimetable;
}

void EmploiDuTempsController::start(const QVariant &routeArguments)
{
    // Stored before the rights are read, because readTimetablePermissions looks for utilisateur_id
    // in them; selectEnseignant and refreshOnScreenEnter come back to them later.
    m_routeArguments = routeArguments;
    readTimetablePermissions();
    if (!canView())
        return;
    if (canChooseClasse())
        whenDone(loadClasses(), []() {});
    // The form lists serve only adding and editing, so without either right they are not asked
    // for.
    if (canCreate() || canEdit())
        whenDone(loadFormData(), []() {});
    const QVariantMap arguments = routeArguments.toMap();
    if (const auto id = positiveIdArgument(arguments.value(QStringLiteral("utilisateur_id")))) {
        const QVariant nom = arguments.value(QStringLiteral("nom"));
        std::optional<QString> name;
        if (nom.isValid() && !nom.isNull())
            name = nom.toString();
        selectEnseignant(*id, name);
    }
}

bool EmploiDuTempsController::applyScreenArguments(const QVariant &arguments)
{
    if (arguments.typeId() != QMetaType::QVariantMap || !canView())
        return false;
    const QVariantMap map = arguments.toMap();
    // A class id wins over a teacher id: with classeId 3 and enseignantId 7, class 3 is selected.
    // If classes cannot be chosen the answer is false, and the teacher id is not tried.
    if (const auto classeId = numberArgument(map.value(QStringLiteral("classeId")))) {
        if (!canChooseClasse())
            return false;
        selectClasse(*classeId);
        return true;
    }
    if (const auto enseignantId = numberArgument(map.value(QStringLiteral("enseignantId")))) {
        const QVariant nom = map.value(QStringLiteral("enseignantNom"));
        std::optional<QString> name;
        if (nom.isValid() && !nom.isNull())
            name = nom.toString();
        selectEnseignant(*enseignantId, name);
        return true;
    }
    return false;
}

// ---- Loading ----

void EmploiDuTempsController::setErrorMessage(const QString &message)
{
    // An unchanged message sends no signal, so loadCours can clear it at each start without
    // stirring the listeners for nothing.
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    Q_EMIT errorChanged();
}

void EmploiDuTempsController::setLoadingCours(bool loading)
{
    if (m_loadingCours == loading)
        return;
    m_loadingCours = loading;
    Q_EMIT loadingChanged();
}

QCoro::Task<void> EmploiDuTempsController::loadClasses()
{
    const auto alive = guard();
    // Makes any class load still under way out of date: if the first load answers after a second
    // one has started, isCurrent is false for the first and its list is dropped.
    const quint64 generation = m_classesGeneration.next();
    std::optional<QList<Classe>> loaded;
    QString failure;
    try {
        ClasseApiService::ListQuery query;
        query.pageSize = kClassesPageSize;
        if (m_classesService.isOnline()) {
            RestResult<Page<Classe>> server = co_await m_classesService.page(query);
            if (server.ok())
                loaded = server.value->items;
        }
        // A server answer that is not ok leaves `loaded` empty, so the local page is read just as
        // it is offline.
        if (!loaded) {
            Page<Classe> local = co_await m_classesService.localPage(query);
            loaded = local.items;
        }
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // `alive` has to be tested first, since the controller may have been destroyed during the wait
    // and its members can then no longer be read.
    if (!alive || !m_classesGeneration.isCurrent(generation))
        co_return;
    if (!loaded) {
        setErrorMessage(QStringLiteral("Erreur chargement classes: ") + failure);
        co_return;
    }
    m_classes = *loaded;
    m_filteredClasses = m_classes;
    Q_EMIT classesChanged();
}

QCoro::Task<void> EmploiDuTempsController::loadCours(std::optional<qint64> classeId,
                                                     std::optional<qint64> utilisateurId)
{
    // Only a call with neither id falls back on the selection. When one id is given, the other
    // stays empty and is not filled in from it.
    if (!classeId && !utilisateurId) {
        classeId = m_selectedClasseId;
        utilisateurId = m_selectedEnseignantId;
    }
    // With nothing selected the method leaves before taking a generation, so it does not disturb a
    // load under way.
    if (!classeId && !utilisateurId)
        co_return;
    const auto alive = guard();
    const quint64 generation = m_coursGeneration.next();
    setLoadingCours(true);
    setErrorMessage(QString());
    CourApiService::CoursQuery query;
    query.classeId = classeId;
    query.utilisateurId = utilisateurId;
    std::optional<CourApiService::CoursRead> read;
    QString failure;
    try {
        read = co_await m_coursService.getCours(query);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // Only the newest load of this screen writes anything.
    if (!alive || !m_coursGeneration.isCurrent(generation))
        co_return;
    if (read && read->success) {
        m_cours = read->items;
        Q_EMIT coursChanged();
    } else if (m_cours.isEmpty()) {
        if (!read)
            setErrorMessage(QStringLiteral("Erreur: ") + failure);
        else
            setErrorMessage(read->message.isEmpty() ? QStringLiteral("Erreur chargement cours") : read->message);
    }
    // A load that was overtaken has already returned above, so the flag stays raised until the
    // newest load ends.
    setLoadingCours(false);
}

QCoro::Task<void> EmploiDuTempsController::loadFormData()
{
    const auto alive = guard();
    const quint64 generation = m_formDataGeneration.next();
    m_loadingFormData = true;
    Q_EMIT formDataChanged();
    std::optional<CourApiService::FormDataRead> read;
    try {
        read = co_await m_coursService.getFormData();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("EmploiDuTempsController: loadFormData - ") + QString::fromUtf8(e.what());
    }
    if (!alive || !m_formDataGeneration.isCurrent(generation))
        co_return;
    // A failed read keeps the lists of an earlier one, so the form can still open with them.
    if (read && read->success && read->data)
        m_formData = read->data;
    m_loadingFormData = false;
    Q_EMIT formDataChanged();
}

QCoro::Task<bool> EmploiDuTempsController::ensureFormData()
{
    const auto alive = guard();
    co_await loadFormData();
    if (!alive)
        co_return false;
    // Tells whether any lists are held, not whether this read worked: true also comes back when
    // this read failed but an earlier one had succeeded.
    co_return m_formData.has_value();
}

// ---- Selection ----

void EmploiDuTempsController::selectClasse(std::optional<qint64> classeId)
{
    if (!canChooseClasse())
        return;
    // The teacher has to be cleared along with the new choice: refreshData and belongsToSelection
    // test the teacher first, so an id left behind would take the place of the class.
    m_selectedEnseignantId.reset();
    m_selectedEnseignantNom.clear();
    m_selectedClasseId = classeId;
    Q_EMIT selectionChanged();
    if (!classeId) {
        // Nothing shown any more: a load under way is of no use.
        m_coursGeneration.invalidate();
        // The load just invalidated returns before it reaches its own setLoadingCours(false), so
        // the flag has to be lowered here.
        setLoadingCours(false);
        m_cours.clear();
        Q_EMIT coursChanged();
        return;
    }
    whenDone(loadCours(classeId, std::nullopt), []() {});
}

void EmploiDuTempsController::selectEnseignant(qint64 enseignantId, std::optional<QString> nom)
{
    if (!canView())
        return;
    // Without the right, a teacher sees no timetable but their own.
    if (m_ownTimetable &&
        positiveIdArgument(m_routeArguments.toMap().value(QStringLiteral("utilisateur_id"))) != enseignantId)
        return;
    m_selectedClasseId.reset();
    m_selectedEnseignantId = enseignantId;
    m_selectedEnseignantNom = nom.value_or(QString());
    Q_EMIT selectionChanged();
    whenDone(loadCours(std::nullopt, enseignantId), []() {});
}

void EmploiDuTempsController::refreshData()
{
    if (!canView())
        return;
    if (canChooseClasse())
        whenDone(loadClasses(), []() {});
    if (m_selectedEnseignantId)
        whenDone(loadCours(std::nullopt, m_selectedEnseignantId), []() {});
    else if (m_selectedClasseId)
        whenDone(loadCours(m_selectedClasseId, std::nullopt), []() {});
}

QCoro::Task<void> EmploiDuTempsController::refreshOnScreenEnter()
{
    const auto alive = guard();
    // Listeners are told that the rights are not settled until the answer is in; the emit at the
    // end marks the new ones as ready.
    m_permissionsReady = false;
    Q_EMIT permissionsReadyChanged();
    PermissionFlags flags = co_await PermissionService().refreshFlags(kPermissionResource, permissions());
    if (!alive)
        co_return;
    // The same exception as in readTimetablePermissions, worked out again from the new flags. It
    // has to come before refreshData, which tests the resulting rights.
    m_ownTimetable = !flags.view && isOwnTeacherTimetable(m_routeArguments);
    if (m_ownTimetable)
        flags = PermissionFlags{true, false, false, false};
    setPermissions(flags);
    m_permissionsReady = true;
    Q_EMIT permissionsReadyChanged();
    refreshData();
    if (canCreate() || canEdit())
        whenDone(loadFormData(), []() {});
}

// ---- The grid ----

std::optional<int> EmploiDuTempsController::hourFromTime(const QString &time)
{
    // Reads the part before the first colon, so "08:30" and "8:15" both give 8. The range is not
    // checked: "25:00" gives 25.
    if (time.size() < 2)
        return std::nullopt;
    bool ok = false;
    const int hour = time.section(QLatin1Char(':'), 0, 0).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return hour;
}

std::optional<Cour> EmploiDuTempsController::getCoursAt(const QString &jour, const QString &hour) const
{
    const auto cellHour = hourFromTime(hour);
    // Needed because two empty optionals compare equal: an unreadable cell hour would otherwise
    // match a course whose start time is unreadable.
    if (!cellHour)
        return std::nullopt;
    // A course is placed by its start hour alone: one from 08:30 to 10:00 is found at "08:00" and
    // not at "09:00". If two courses share the day and hour, the first in the list is returned.
    for (const Cour &cour : m_cours) {
        if (cour.jour == jour && hourFromTime(cour.heureDebut) == cellHour)
            return cour;
    }
    return std::nullopt;
}

// ---- The form ----

bool EmploiDuTempsController::allowed(bool right)
{
    // The notice is shown from here, so a caller that gets false only has to return.
    if (right)
        return true;
    WriteNotices::noPermission(ui());
    return false;
}

void EmploiDuTempsController::notifyError(const QString &message)
{
    ui().notify(message, t("common_error"), WriteOutcome::Tone::Error);
}

void EmploiDuTempsController::openForm()
{
    // Listeners are told of the new form values before the dialog opens. The dialog receives this
    // controller as a QObject pointer and its own result is ignored; a successful save is
    // announced by formSaved.
    Q_EMIT formChanged();
    whenDone(ui().openDialog(QString::fromLatin1(kFormDialog), QVariant::fromValue<QObject *>(this)),
             [](QVariant) {});
}

QCoro::Task<void> EmploiDuTempsController::showAddForm(std::optional<QString> jour, std::optional<QString> heureDebut,
                                                       std::optional<QString> heureFin)
{
    if (!allowed(canCreate()))
        co_return;
    const auto alive = guard();
    const bool ready = co_await ensureFormData();
    if (!alive)
        co_return;
    if (!ready) {
        notifyError(t("emploi_form_data_error"));
        co_return;
    }
    // With no edited course held, submitForm stores a new course instead of updating one.
    m_editingCour.reset();
    FormValues values;
    // In the form, an id of 0 means that nothing is chosen yet, and submitForm refuses it.
    values.enseignantId = m_selectedEnseignantId.value_or(0);
    values.classeId = m_selectedClasseId.value_or(0);
    // m_formData can be dereferenced here because ensureFormData returned true only with lists
    // present.
    if (!m_formData->groupes.isEmpty())
        values.groupeId = mapId(m_formData->groupes.first()).value_or(0);
    values.jour = jour.value_or(QStringLiteral("Lundi"));
    values.heureDebut = heureDebut.value_or(QStringLiteral("07:00"));
    if (heureFin) {
        values.heureFin = *heureFin;
    } else {
        // The next hour of the grid; past its last hour, the first.
        const qsizetype at = hours().indexOf(values.heureDebut);
        // With "08:00" at index 1, the end is the entry at index 2, "09:00".
        values.heureFin = (at >= 0 && at + 1 < hours().size()) ? hours().at(at + 1) : hours().first();
    }
    m_form = values;
    // The class is locked when the form opens with one already set, which here means that a class
    // timetable is on display.
    m_formClasseLocked = m_form.classeId > 0;
    openForm();
}

QCoro::Task<void> EmploiDuTempsController::showEditForm(Cour cour)
{
    if (!allowed(canEdit()))
        co_return;
    const auto alive = guard();
    const bool ready = co_await ensureFormData();
    if (!alive)
        co_return;
    if (!ready) {
        notifyError(t("emploi_form_data_error"));
        co_return;
    }
    FormValues values;
    values.matiereId = cour.matiereId.value_or(0);
    values.enseignantId = cour.utilisateurId.value_or(0);
    values.groupeId = cour.groupeId.value_or(0);
    // A course without a class of its own takes the selected class, or 0 when none is selected.
    values.classeId = cour.classeId ? *cour.classeId : m_selectedClasseId.value_or(0);
    values.jour = cour.jour;
    values.heureDebut = cour.heureDebut;
    values.heureFin = cour.heureFin;
    // The course is moved away here, so the form values have to be copied from it beforehand.
    m_editingCour = std::move(cour);
    m_form = values;
    m_formClasseLocked = m_form.classeId > 0;
    openForm();
}

QCoro::Task<void> EmploiDuTempsController::confirmDelete(Cour cour)
{
    if (!allowed(canDelete()))
        co_return;
    const auto alive = guard();
    // A missing subject, or one with an empty name, appears as "-" in the question.
    const QString matiere = cour.matiere && !cour.matiere->nom.isEmpty() ? cour.matiere->nom : QStringLiteral("-");
    const QMap<QString, QString> params{{QStringLiteral("matiere"), matiere}};
    const QString message = AppTranslations::trParams(QStringLiteral("emploi_delete_confirm"), params);
    const QString title = t("common_delete");
    const QString cancel = t("common_cancel");
    const bool confirmed = co_await ui().confirm(title, message, title, cancel);
    if (!alive || !confirmed)
        co_return;
    co_await deleteCour(std::move(cour));
}

QCoro::Task<void> EmploiDuTempsController::deleteCour(Cour cour)
{
    const auto alive = guard();
    // A counter and not a flag, since deletions can overlap: when the first of two ends, it goes
    // from 2 to 1 and the other still counts.
    ++m_deleting;
    Q_EMIT loadingChanged();
    std::optional<WriteOutcome> outcome;
    QString failure;
    try {
        outcome = co_await m_coursService.destroy(cour.id);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!alive)
        co_return;
    --m_deleting;
    Q_EMIT loadingChanged();
    // No outcome means that the call threw; a refusal is an outcome of its own and is handled
    // next. Both leave the course in the list.
    if (!outcome) {
        notifyError(failure);
        co_return;
    }
    if (outcome->refused()) {
        notifyError(outcome->displayMessage().isEmpty() ? QStringLiteral("Erreur") : outcome->displayMessage());
        co_return;
    }
    const auto before = m_cours.size();
    // The row is taken out directly, without reloading. The selection may have changed during the
    // wait and the course may not be in the list any more, hence the size check before the signal.
    m_cours.removeIf([&cour](const Cour &c) { return c.id == cour.id; });
    if (m_cours.size() != before)
        Q_EMIT coursChanged();
    ui().notify(outcome->message.isEmpty() ? QStringLiteral("OK") : outcome->message, WriteNotices::title(*outcome),
                outcome->tone());
}

void EmploiDuTempsController::setFormClasseId(qint64 id)
{
    // Negative ids become 0, the value for nothing chosen: -5 gives 0 and 12 stays 12.
    m_form.classeId = std::max<qint64>(0, id);
    // Runs before the signal, so listeners do not see the new class paired with a teacher it does
    // not offer.
    clearEnseignantIfNotInClasse();
    Q_EMIT formChanged();
}

void EmploiDuTempsController::setFormGroupeId(qint64 id)
{
    m_form.groupeId = std::max<qint64>(0, id);
    Q_EMIT formChanged();
}

void EmploiDuTempsController::setFormMatiereId(qint64 id)
{
    m_form.matiereId = std::max<qint64>(0, id);
    Q_EMIT formChanged();
}

void EmploiDuTempsController::setFormEnseignantId(qint64 id)
{
    m_form.enseignantId = std::max<qint64>(0, id);
    Q_EMIT formChanged();
}

void EmploiDuTempsController::setFormJour(const QString &jour)
{
    m_form.jour = jour;
    Q_EMIT formChanged();
}

void EmploiDuTempsController::setFormHeureDebut(const QString &time)
{
    m_form.heureDebut = time;
    Q_EMIT formChanged();
}

void EmploiDuTempsController::setFormHeureFin(const QString &time)
{
    m_form.heureFin = time;
    Q_EMIT formChanged();
}

std::optional<qint64> EmploiDuTempsController::mapId(const QVariantMap &item)
{
    return timetableWholeNumber(item.value(QStringLiteral("id")));
}

QString EmploiDuTempsController::enseignantLabel(const QVariantMap &enseignant)
{
    // An empty or absent full_name falls back to prenom, which may itself be empty.
    const QString full = enseignant.value(QStringLiteral("full_name")).toString();
    if (!full.isEmpty())
        return full;
    return enseignant.value(QStringLiteral("prenom")).toString();
}

QList<QVariantMap> EmploiDuTempsController::formClasseItems() const
{
    QList<QVariantMap> items;
    if (m_formData)
        items = m_formData->classes;
    // Makes sure the chosen class is among the choices. If the lists lack id 12, an item named
    // "Classe #12" is put first.
    if (m_form.classeId > 0) {
        const bool present = std::any_of(items.cbegin(), items.cend(), [this](const QVariantMap &item) {
            return mapId(item) == m_form.classeId;
        });
        if (!present)
            items.prepend(QVariantMap{{QStringLiteral("id"), m_form.classeId},
                                      {QStringLiteral("nom"), QStringLiteral("Classe #%1").arg(m_form.classeId)}});
    }
    return items;
}

QStringList EmploiDuTempsController::formJours() const
{
    // An empty list of days counts the same as no form data: the fixed days are used.
    if (m_formData && !m_formData->jours.isEmpty())
        return m_formData->jours;
    return jours();
}

bool EmploiDuTempsController::enseignantAffecteAClasse(const QVariantMap &enseignant, qint64 classeId)
{
    const QVariant ids = enseignant.value(QStringLiteral("classe_ids"));
    // A missing key or another type means not assigned. Entries may be numbers or text, so a list
    // holding 3 and "5" matches class 5.
    if (ids.typeId() != QMetaType::QVariantList && ids.typeId() != QMetaType::QStringList)
        return false;
    for (const QVariant &id : ids.toList()) {
        if (timetableWholeNumber(id) == classeId)
            return true;
    }
    return false;
}

QList<QVariantMap> EmploiDuTempsController::enseignantsForClasse(qint64 classeId) const
{
    const QList<QVariantMap> all = m_formData ? m_formData->enseignants : QList<QVariantMap>();
    if (classeId <= 0)
        return all;
    // One teacher carrying the classe_ids key is enough to switch the filter on; teachers without
    // the key are then left out.
    const bool known = std::any_of(all.cbegin(), all.cend(), [](const QVariantMap &item) {
        return item.contains(QStringLiteral("classe_ids"));
    });
    // Without any assignment known, every teacher is offered.
    if (!known)
        return all;
    QList<QVariantMap> kept;
    for (const QVariantMap &item : all)
        if (enseignantAffecteAClasse(item, classeId))
            kept.append(item);
    // An edited course keeps showing its teacher, assigned or not.
    if (m_editingCour && m_editingCour->classeId == classeId && m_form.enseignantId > 0 &&
        m_editingCour->utilisateurId == m_form.enseignantId) {
        // Say teacher 7 gives the edited course in class 3 without being assigned to it: 7 is put
        // first in the list. Choosing another class or teacher in the form ends the exception, and
        // a teacher missing from the full list is not added.
        const qint64 wanted = m_form.enseignantId;
        const auto sameTeacher = [wanted](const QVariantMap &item) { return mapId(item) == wanted; };
        if (std::none_of(kept.cbegin(), kept.cend(), sameTeacher)) {
            const auto found = std::find_if(all.cbegin(), all.cend(), sameTeacher);
            if (found != all.cend())
                kept.prepend(*found);
        }
    }
    return kept;
}

void EmploiDuTempsController::clearEnseignantIfNotInClasse()
{
    if (m_form.classeId <= 0 || m_form.enseignantId <= 0)
        return;
    // Using the list the form itself offers means that the exception for an edited course's own
    // teacher holds here too.
    const QList<QVariantMap> offered = enseignantsForClasse(m_form.classeId);
    const qint64 chosen = m_form.enseignantId;
    if (std::none_of(offered.cbegin(), offered.cend(), [chosen](const QVariantMap &item) { return mapId(item) == chosen; }))
        m_form.enseignantId = 0;
}

QTime EmploiDuTempsController::parseTime(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    // Empty text, or text without a colon, gives 08:00.
    if (text.isEmpty() || parts.size() < 2)
        return QTime(8, 0);
    bool hourOk = false;
    bool minuteOk = false;
    int hour = parts.at(0).trimmed().toInt(&hourOk);
    int minute = parts.at(1).trimmed().toInt(&minuteOk);
    if (!hourOk)
        hour = 8;
    if (!minuteOk)
        minute = 0;
    // Each part falls back by itself: "ab:30" gives 08:30 and "9:xx" gives 09:00. Numbers out of
    // range are clamped, so "27:75" becomes 23:59.
    return QTime(std::clamp(hour, 0, 23), std::clamp(minute, 0, 59));
}

QString EmploiDuTempsController::formatTime(int hour, int minute)
{
    // Pads both parts to two digits, so 7 and 5 give "07:05"; the text comparison of times in
    // submitForm relies on that width.
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

bool EmploiDuTempsController::belongsToSelection(const Cour &cour) const
{
    // A course without a teacher does not match a selected teacher, and the same goes for the
    // class. With nothing selected, any course belongs.
    if (m_selectedEnseignantId)
        return cour.utilisateurId == m_selectedEnseignantId;
    if (m_selectedClasseId)
        return cour.classeId == m_selectedClasseId;
    return true;
}

QCoro::Task<bool> EmploiDuTempsController::submitForm()
{
    const FormValues values = m_form;
    if (values.classeId <= 0 || values.groupeId <= 0 || values.matiereId <= 0 || values.enseignantId <= 0 ||
        values.jour.isEmpty() || values.heureDebut.isEmpty() || values.heureFin.isEmpty()) {
        notifyError(t("emploi_form_incomplete"));
        co_return false;
    }
    // Two-digit hours and minutes compare as text in time order.
    if (!(values.heureDebut < values.heureFin)) {
        // Equal times end here as well, since "08:00" is not less than "08:00".
        notifyError(t("emploi_heure_invalid"));
        co_return false;
    }
    const bool editing = m_editingCour.has_value();
    // The right is tested before m_saving, so a missing right is always notified, while a second
    // submit during a running save returns false without a message.
    if (!allowed(editing ? canEdit() : canCreate()) || m_saving)
        co_return false;
    const auto alive = guard();
    m_saving = true;
    Q_EMIT savingChanged();
    CourApiService::CourDraft draft;
    draft.classeId = values.classeId;
    draft.groupeId = values.groupeId;
    draft.matiereId = values.matiereId;
    draft.utilisateurId = values.enseignantId;
    draft.jour = values.jour;
    draft.heureDebut = values.heureDebut;
    draft.heureFin = values.heureFin;
    std::optional<WriteResult<Cour>> result;
    QString failure;
    try {
        // The edited course, set by showEditForm and cleared by showAddForm, decides between
        // updating and storing.
        if (editing)
            result = co_await m_coursService.update(m_editingCour->id, draft);
        else
            result = co_await m_coursService.store(draft);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!alive)
        co_return false;
    // Lowered before the result is looked at, so that a failure or a refusal below leaves the form
    // ready to be sent again.
    m_saving = false;
    Q_EMIT savingChanged();
    if (!result) {
        notifyError(failure);
        co_return false;
    }
    if (result->outcome.refused()) {
        const QString message = result->outcome.displayMessage();
        notifyError(message.isEmpty() ? QStringLiteral("Erreur") : message);
        co_return false;
    }
    // The list is brought up to date before formSaved goes out, so its listeners already find the
    // course in place.
    applyCourToLocalList(result->record, editing);
    ui().notify(result->outcome.message.isEmpty() ? QStringLiteral("OK") : result->outcome.message,
                WriteNotices::title(result->outcome), result->outcome.tone());
    Q_EMIT formSaved();
    co_return true;
}

void EmploiDuTempsController::applyCourToLocalList(const std::optional<Cour> &saved, bool edit)
{
    Cour cour;
    if (saved) {
        cour = *saved;
    } else {
        // The service could not read its row back: the form stands in.
        const auto findFormItem = [](const QList<QVariantMap> &items, qint64 id) -> std::optional<QVariantMap> {
            for (const QVariantMap &item : items)
                if (mapId(item) == id)
                    return item;
            return std::nullopt;
        };
        // An edited course keeps its id. A new one gets the current time in milliseconds as a
        // negative number, which cannot equal a positive id.
        cour.id = edit && m_editingCour ? m_editingCour->id : -QDateTime::currentMSecsSinceEpoch();
        cour.jour = m_form.jour;
        cour.heureDebut = m_form.heureDebut;
        cour.heureFin = m_form.heureFin;
        cour.classeId = m_form.classeId;
        cour.groupeId = m_form.groupeId;
        cour.matiereId = m_form.matiereId;
        cour.utilisateurId = m_form.enseignantId;
        // The names shown with the course come from the form lists; a record that is not found
        // there stays unset.
        const CourFormData data = m_formData.value_or(CourFormData());
        if (const auto item = findFormItem(data.matieres, m_form.matiereId))
            cour.matiere = CourMatiere::fromMap(*item);
        if (const auto item = findFormItem(data.enseignants, m_form.enseignantId))
            cour.utilisateur = CourUtilisateur::fromMap(*item);
        if (const auto item = findFormItem(data.classes, m_form.classeId))
            cour.classe = CourClasse::fromMap(*item);
        if (const auto item = findFormItem(data.groupes, m_form.groupeId))
            cour.groupe = CourGroupe::fromMap(*item);
    }
    const std::optional<qint64> editedId = edit && m_editingCour ? std::optional<qint64>(m_editingCour->id)
                                                                 : std::nullopt;
    if (!belongsToSelection(cour)) {
        // Moved to another class or teacher: it leaves this timetable.
        const auto before = m_cours.size();
        // Both ids are tested because the saved record may carry another id than the course that
        // was edited.
        m_cours.removeIf([&](const Cour &c) { return c.id == cour.id || (editedId && c.id == *editedId); });
        if (m_cours.size() != before)
            Q_EMIT coursChanged();
        return;
    }
    // Replacing in place keeps the order of the list. If course 12 was edited and comes back as
    // 40, no row has id 40, so the second search finds row 12 and overwrites it; a course found by
    // neither search is appended.
    auto at = std::find_if(m_cours.begin(), m_cours.end(), [&cour](const Cour &c) { return c.id == cour.id; });
    if (at == m_cours.end() && editedId)
        at = std::find_if(m_cours.begin(), m_cours.end(), [&editedId](const Cour &c) { return c.id == *editedId; });
    if (at != m_cours.end())
        *at = cour;
    else
        m_cours.append(cour);
    Q_EMIT coursChanged();
}

} // namespace app
