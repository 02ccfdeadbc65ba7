/*
 * Runs the establishments screen: it loads the list, filters it in memory, works out the user's
 * rights and carries out the writes. The full list stays in m_schools, and applyFilters derives
 * the visible one from it and announces it. A write checks the right, calls the service and, once
 * accepted, reloads through fetchSchools, so the list shows what the service holds. The work runs
 * in coroutines, so after a wait the guard is tested before a member is touched, and a load number
 * lets a newer load overrule an older one.
 */
#include "app/modules/schools/controllers/schools_controller.h"

#include "app/core/service_registry.h"
#include "app/database/daos/school_dao.h"
#include "app/modules/schools/controllers/school_form.h"
#include "app/modules/schools/utils/school_display.h"
#include "app/modules/schools/utils/school_logo_file.h"
#include "app/services/schools/school_api_service.h"
#include "app/services/session/jwt_api_service.h"
#include "app/translations/app_translations.h"

#include <QDebug>

#include <exception>

namespace app {

namespace {

// A field that is there and, lower-cased, holds `q`.
bool schoolFieldHolds(const std::optional<QString> &field, const QString &q)
{
    return field && field->toLower().contains(q);
}

// Where a switch leads when the session is gone and cannot name a home route.
const QString kSchoolHomeRoute = QStringLiteral("/home");

} // namespace

// The form is a child object and is deleted with the controller. The single-shot timer delays
// filtering by 300 ms after typing.
SchoolsController::SchoolsController(SchoolApiService &service, QObject *parent)
    : ControllerBase(parent)
    , m_service(service)
    , m_form(new SchoolForm(this))
{
    m_filterTimer.setSingleShot(true);
    m_filterTimer.setInterval(std::chrono::milliseconds(300));
    connect(&m_filterTimer, &QTimer::timeout, this, &SchoolsController::applyFilters);
}

SchoolsController::~SchoolsController() = default;

SchoolsController *SchoolsController::registered()
{
    return ServiceRegistry::instance().findOrNull<SchoolsController>();
}

// May be called again without effect, since m_started lets the first call through only. Both tasks
// start without being awaited, so the rights and the list can arrive in either order.
void SchoolsController::onInit()
{
    if (m_started)
        return;
    m_started = true;
    whenDone(refreshEcolePermissions(), []() {});
    whenDone(fetchSchools(false), []() {});
}

SchoolLogoAddress SchoolsController::logoAddress() const
{
    return SchoolLogoAddress(m_service.context().baseUrl);
}

QString SchoolsController::t(const char *key) const
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// ---- List and filters ----

void SchoolsController::setSchools(QList<School> schools)
{
    // Replaces the whole list and filters it again, so the visible list never keeps entries of the
    // old one.
    m_schools = std::move(schools);
    applyFilters();
}

// The typed texts are trimmed and lower-cased once here, and the match functions rely on that: "
// Lycée " is compared as "lycée". A school must pass the three tests to stay. The signal is sent
// even when the result is the same.
void SchoolsController::applyFilters()
{
    const QString q = m_search.trimmed().toLower();
    const QString a = m_address.trimmed().toLower();
    QList<School> kept;
    for (const School &school : std::as_const(m_schools)) {
        if (matchesSearch(school, q) && matchesAddress(school, a) && matchesStatut(school, m_statutFilter))
            kept.append(school);
    }
    m_filtered = std::move(kept);
    Q_EMIT schoolsChanged();
}

// Expects q already in lower case; an empty q matches everything. Optional fields that are absent
// count as no match, so one hit in any present field is enough.
bool SchoolsController::matchesSearch(const School &school, const QString &q)
{
    if (q.isEmpty())
        return true;
    return school.nom.toLower().contains(q) || schoolFieldHolds(school.code, q)
           || school.adresse.toLower().contains(q) || school.telephone.toLower().contains(q)
           || schoolFieldHolds(school.telephone2, q) || schoolFieldHolds(school.telephone3, q)
           || school.email.toLower().contains(q) || schoolFieldHolds(school.ire, q) || schoolFieldHolds(school.dce, q);
}

bool SchoolsController::matchesAddress(const School &school, const QString &a)
{
    return a.isEmpty() || school.adresse.toLower().contains(a);
}

bool SchoolsController::matchesStatut(const School &school, const std::optional<QString> &filter)
{
    return school.matchesStatutFilter(filter);
}

// Starting a running timer begins its delay again: keys typed at 0, 100 and 200 ms cause one
// filtering, at about 500 ms.
void SchoolsController::restartFilterTimer()
{
    m_filterTimer.start();
}

// The filter state is announced at once, while the list follows after the delay. An unchanged text
// returns early, so writing the same text back does not restart the timer.
void SchoolsController::setSearchText(const QString &text)
{
    if (text == m_search)
        return;
    m_search = text;
    Q_EMIT filtersChanged();
    restartFilterTimer();
}

void SchoolsController::setAddressText(const QString &text)
{
    if (text == m_address)
        return;
    m_address = text;
    Q_EMIT filtersChanged();
    restartFilterTimer();
}

void SchoolsController::setFilterDelay(std::chrono::milliseconds delay)
{
    m_filterTimer.setInterval(delay);
}

// A status is chosen in one step, so it is applied without the typing delay.
void SchoolsController::filterByStatut(const std::optional<QString> &statut)
{
    m_statutFilter = statut;
    Q_EMIT filtersChanged();
    applyFilters();
}

// The timer is stopped first, as a pending run would only repeat the filtering done here.
void SchoolsController::resetFilters()
{
    m_filterTimer.stop();
    m_search.clear();
    m_address.clear();
    m_statutFilter.reset();
    Q_EMIT filtersChanged();
    applyFilters();
}

// A search made of blanks and an empty status do not count as active, in line with the trimming in
// applyFilters.
bool SchoolsController::hasActiveFilters() const
{
    return !m_search.trimmed().isEmpty() || (m_statutFilter && !m_statutFilter->isEmpty());
}

// A plain flag, not a counter: the first false ends the loading state however many loads set it.
// The signal is sent on real changes only.
void SchoolsController::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged(loading);
}

void SchoolsController::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    Q_EMIT savingChanged(saving);
}

// Loads the list, with the search text passed on to the service. With showLoading false it works
// silently: no loading state is set and a failure is not reported, though the list is emptied in
// both cases. The outcome is stored first and handled after the try block, so success and failure
// go through the same two tests, alive and newest.
QCoro::Task<void> SchoolsController::fetchSchools(bool showLoading)
{
    const Guard alive = guard();
    const quint64 load = m_loads.next();
    if (showLoading)
        setLoading(true);
    std::optional<QList<School>> answered;
    QString failure;
    try {
        // The search text is copied because the user may go on typing while the answer is awaited.
        SchoolApiService::SchoolList list =
            co_await m_service.getSchools(SchoolApiService::kSyncPageSize, QString(m_search));
        answered = std::move(list.schools);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!alive)
        co_return;
    // A newer load was asked meanwhile: its answer decides.
    if (m_loads.isCurrent(load)) {
        if (answered) {
            setSchools(std::move(*answered));
        } else {
            if (showLoading)
                ui().notify(t("schools_load_failed") + failure, t("common_error"), WriteOutcome::Tone::Error);
            setSchools({});
        }
        // Only the newest load ends the loading state, even if it did not start it. If load 1
        // shows loading and silent load 2 overtakes it, load 1 leaves the flag alone and load 2
        // clears it.
        setLoading(false);
    }
}

// The reload the user asks for: it reads the rights first, then the list without the search text,
// and reports the result. Unlike fetchSchools, a failure keeps the list already shown.
QCoro::Task<void> SchoolsController::refreshSchools()
{
    const Guard alive = guard();
    co_await refreshEcolePermissions();
    if (!alive)
        co_return;
    ui().notify(t("schools_refreshing"), QString(), WriteOutcome::Tone::Warning);
    const quint64 load = m_loads.next();
    try {
        SchoolApiService::SchoolList list = co_await m_service.getSchools(SchoolApiService::kSyncPageSize);
        if (!alive)
            co_return;
        // An overtaken answer is dropped without a message; the newer load decides what is shown.
        if (!m_loads.isCurrent(load))
            co_return;
        // Counted before the move, which takes the list's content away.
        const int count = int(list.schools.size());
        setSchools(std::move(list.schools));
        setLoading(false);
        ui().notify(SchoolDisplay::fill(t("schools_refreshed"), QStringLiteral("count"), QString::number(count)),
                    t("common_success"), WriteOutcome::Tone::Success);
    } catch (const std::exception &e) {
        if (!alive)
            co_return;
        ui().notify(t("schools_refresh_failed") + QString::fromUtf8(e.what()), t("common_error"),
                    WriteOutcome::Tone::Warning);
    }
}

// Rights come before the list, so the flags are up to date when the reloaded list is announced.
// Used by the menu's reload hook.
QCoro::Task<void> SchoolsController::refreshOnScreenEnter()
{
    const Guard alive = guard();
    co_await refreshEcolePermissions();
    if (!alive)
        co_return;
    co_await fetchSchools(false);
}

// Blanks around the label and its case are ignored: " Brindel " matches, an absent label does not.
bool SchoolsController::isBrindelRole(const std::optional<QString> &roleLabel)
{
    return roleLabel && roleLabel->trimmed().toLower() == QLatin1String("brindel");
}

bool SchoolsController::isBrindelUser()
{
    const JwtApiService *session = service<JwtApiService>();
    if (!session)
        return false;
    const std::optional<User> user = session->user();
    return user && isBrindelRole(user->roleLabel);
}

// Without a session the flags go back to their defaults. The rights are read again from the server
// before the flags are set.
QCoro::Task<void> SchoolsController::refreshEcolePermissions()
{
    JwtApiService *session = service<JwtApiService>();
    if (!session) {
        setPermissions({});
        co_return;
    }
    const Guard alive = guard();
    co_await session->refreshMyPermissionsFromApi();
    if (!alive)
        co_return;
    // The session may have gone while the keys were read.
    session = service<JwtApiService>();
    if (!session) {
        setPermissions({});
        co_return;
    }
    // Creating and deleting need the role as well as the key; viewing and editing need the key
    // alone. A user with the four keys but another role gets view and edit only.
    const bool brindel = isBrindelUser();
    PermissionFlags flags;
    flags.view = session->hasPermission(kViewKey);
    flags.create = brindel && session->hasPermission(kCreateKey);
    flags.edit = session->hasPermission(kEditKey);
    flags.remove = brindel && session->hasPermission(kDeleteKey);
    setPermissions(flags);
}

void SchoolsController::noPermission()
{
    ui().notify(t("common_no_permission"), t("common_error"), WriteOutcome::Tone::Error);
}

// ---- Switch ----

bool SchoolsController::isCurrentSchool(const School &school) const
{
    // A record without an id cannot be compared, so it is never the current one.
    if (!school.id)
        return false;
    const JwtApiService *session = service<JwtApiService>();
    if (!session)
        return false;
    const std::optional<User> user = session->user();
    return user && user->instanceId && *user->instanceId == *school.id;
}

// The school is taken by value because the coroutine still uses it after its waits, when a
// caller's reference could be gone. Missing id, inactive school and current school are ruled out
// before the dialog opens.
QCoro::Task<void> SchoolsController::connectToSchool(School school)
{
    if (!school.id)
        co_return;
    if (!school.isValidatedSchool()) {
        ui().notify(t("schools_activate_before_connect"), t("common_error"), WriteOutcome::Tone::Warning);
        co_return;
    }
    if (isCurrentSchool(school)) {
        ui().notify(t("schools_connect_already"), t("common_info"), WriteOutcome::Tone::Warning);
        co_return;
    }
    const Guard alive = guard();
    JwtApiService *session = service<JwtApiService>();
    const std::optional<User> user = session ? session->user() : std::nullopt;
    QVariantMap arguments{{QStringLiteral("school"), school.toMap()},
                          {QStringLiteral("logo"), logoAddress().switchAddress(school).value_or(QString())}};
    if (user && user->instanceName)
        arguments.insert(QStringLiteral("current_name"), *user->instanceName);
    // A dialog closed without an answer gives an invalid value, which reads as false and cancels
    // the switch.
    const QVariant answer = co_await ui().openDialog(kConnectDialog, arguments);
    if (!alive || !answer.toBool())
        co_return;

    // From here the screen can show which school is being joined; each path that ends with the
    // controller alive resets this id.
    const qint64 id = *school.id;
    m_connectingId = id;
    Q_EMIT progressChanged();
    try {
        const SchoolApiService::SchoolAction action = co_await m_service.connectSchool(id);
        if (!alive)
            co_return;
        if (action.success) {
            // Looked up again after the wait, since the session may have been removed meanwhile.
            // The user is reloaded before the rights, so both describe the new school before the
            // home screen opens.
            session = service<JwtApiService>();
            if (session) {
                co_await session->getUserInfo();
                if (!alive)
                    co_return;
                co_await session->refreshMyPermissionsFromApi();
                if (!alive)
                    co_return;
            }
            ui().notify(action.message.isEmpty() ? t("schools_connect_success") : action.message,
                        t("common_success"), WriteOutcome::Tone::Success);
            // Reset before the navigation: replacing the routes can drop this controller, so no
            // member is touched after replaceAll.
            m_connectingId.reset();
            Q_EMIT progressChanged();
            session = service<JwtApiService>();
            ui().replaceAll(session ? session->homeRoute() : kSchoolHomeRoute);
            co_return;
        }
        ui().notify(action.message.isEmpty() ? t("schools_connect_error") : action.message, t("common_error"),
                    WriteOutcome::Tone::Error);
    } catch (const std::exception &e) {
        // Logged before the guard test, which it can be because it uses no member. The user gets
        // the general message, the log the exception's text.
        qWarning().noquote() << QStringLiteral("❌ SchoolsController: switch failed:") << e.what();
        if (!alive)
            co_return;
        ui().notify(t("schools_connect_error"), t("common_error"), WriteOutcome::Tone::Error);
    }
    m_connectingId.reset();
    Q_EMIT progressChanged();
}

// ---- Form and writes ----

void SchoolsController::prepareForAdd()
{
    if (!canCreate()) {
        noPermission();
        return;
    }
    // Reached with the right to create only; a refused user leaves the form as it was.
    m_form->startNew();
}

void SchoolsController::prepareForEdit(const School &school)
{
    if (!canEdit()) {
        noPermission();
        return;
    }
    // Must come before setLogoShown, because startEditing clears the logo.
    m_form->startEditing(school);
    if (const std::optional<QString> address = logoAddress().formAddress(school))
        m_form->setLogoShown(*address);
    if (!school.id)
        return;
    // The copy kept on this device wins over the address, once read.
    const qint64 id = *school.id;
    // The read can end after the form is gone, so it is held through a pointer that turns null on
    // deletion.
    QPointer<SchoolForm> form(m_form);
    whenDone(m_service.schoolDao().getLogoLocalPath(id), [form, id](std::optional<QString> stored) {
        const std::optional<QString> file = SchoolLogoAddress::localFile(stored);
        // A logo picked during the read stays, as does the address when there is no local file.
        if (!form || !file || form->logoFile())
            return;
        // The dialog may have moved on to another record; the stored logo is applied only if the
        // same id is still being edited.
        if (form->editing() && form->editing()->id == id)
            form->setLogoShown(*file);
    });
}

QCoro::Task<void> SchoolsController::pickLogoFromGallery()
{
    const Guard alive = guard();
    const QStringList filters{QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp)")};
    const QString title = t("schools_form_button_choose");
    const std::optional<QString> picked = co_await ui().pickFile(title, filters);
    if (!alive || !picked)
        co_return;
    // The form receives the path of the imported copy, not of the file the user picked. If the
    // import fails the current logo stays.
    const std::optional<QString> copy = SchoolLogoFile::importPicked(*picked);
    if (!copy) {
        ui().notify(t("schools_logo_pick_error"), t("common_error"), WriteOutcome::Tone::Error);
        co_return;
    }
    m_form->setLogoFile(*copy);
}

void SchoolsController::clearSelectedLogo()
{
    m_form->clearLogo();
}

// Answers true once the write is accepted and the list reloaded. The tests run in order: field
// checks, right, a save already under way, then the logo. Results other than plain success are
// left in m_lastSave and m_keptLocally for the caller to read.
QCoro::Task<bool> SchoolsController::saveSchool()
{
    if (!m_form->validate())
        co_return false;
    const bool editing = m_form->isEditing();
    if ((editing && !canEdit()) || (!editing && !canCreate())) {
        noPermission();
        co_return false;
    }
    // A second press during a save stops here, before m_lastSave is reset, so it does not disturb
    // the running one.
    if (m_saving)
        co_return false;
    m_lastSave.reset();
    if (!editing && !m_form->logoFile()) {
        // A creation needs its logo: nothing is sent without it.
        m_lastSave = WriteOutcome::refusedOutcome(0, t("schools_form_logo_required"));
        co_return false;
    }
    setSaving(true);
    m_keptLocally = false;
    const Guard alive = guard();

    const auto value = [this](const QString &name) { return m_form->value(name); };
    // Turns an empty field into an absent value, so the service can tell "not given" from a text.
    const auto optional = [&value](const QString &name) -> std::optional<QString> {
        const QString text = value(name);
        if (text.isEmpty())
            return std::nullopt;
        return text;
    };
    SchoolApiService::SchoolInput input;
    input.nom = value(SchoolForm::kNom);
    input.adresse = value(SchoolForm::kAdresse);
    input.email = value(SchoolForm::kEmail);
    input.telephone = value(SchoolForm::kTelephone);
    input.telephone2 = optional(SchoolForm::kTelephone2);
    input.devise = optional(SchoolForm::kDevise);
    input.ire = optional(SchoolForm::kIre);
    input.dce = optional(SchoolForm::kDce);
    // Absent when an edit picked no new logo.
    input.logoFile = m_form->logoFile();

    try {
        SchoolApiService::SchoolWrite write;
        if (editing) {
            // The id is there, because isEditing was true above and nothing has been awaited
            // since.
            write = co_await m_service.updateSchool(*m_form->editing()->id, input);
        } else {
            input.moisScolarite = 0;
            input.avanceScolarite = 0.0;
            SchoolApiService::AdminInput admin;
            admin.email = value(SchoolForm::kAdminEmail).isEmpty() ? input.email : value(SchoolForm::kAdminEmail);
            admin.prenom = value(SchoolForm::kAdminPrenom);
            admin.nom = value(SchoolForm::kAdminNom);
            write = co_await m_service.createSchool(input, admin);
        }
        if (!alive)
            co_return false;
        m_lastSave = write.outcome;
        // A refusal goes back to the form, which can show the answer by its fields; the list is
        // not reloaded as nothing was accepted.
        if (write.outcome.refused()) {
            m_form->applyServerAnswer(write.outcome.toResultMap());
            setSaving(false);
            co_return false;
        }
        // A pending write was accepted but has still to be sent, and counts as a success here.
        m_keptLocally = write.outcome.pending();
        co_await fetchSchools(false);
        if (!alive)
            co_return false;
        setSaving(false);
        co_return true;
    } catch (const std::exception &e) {
        if (!alive)
            co_return false;
        // An exception is turned into a refusal with code 0, the same shape as the missing logo,
        // so the caller handles one kind of result.
        m_lastSave = WriteOutcome::refusedOutcome(0, QString::fromUtf8(e.what()));
        setSaving(false);
        co_return false;
    }
}

QCoro::Task<bool> SchoolsController::deleteSchool(QString idText)
{
    if (!canDelete()) {
        noPermission();
        co_return false;
    }
    bool isNumber = false;
    // The whole text must be a number: "12" gives 12, while "12a" or an empty text ends without a
    // request.
    const qint64 id = idText.toLongLong(&isNumber);
    if (!isNumber)
        co_return false;
    setSaving(true);
    m_keptLocally = false;
    const Guard alive = guard();
    try {
        const SchoolApiService::SchoolWrite write = co_await m_service.deleteSchool(id);
        if (!alive)
            co_return false;
        if (write.outcome.refused()) {
            setSaving(false);
            co_return false;
        }
        m_keptLocally = write.outcome.pending();
        co_await fetchSchools(false);
        if (!alive)
            co_return false;
        setSaving(false);
        co_return true;
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("❌ SchoolsController: deletion failed:") << e.what();
        // The exception may arrive after the controller is gone; the flag is touched only if it
        // still lives.
        if (alive)
            setSaving(false);
        co_return false;
    }
}

// An active school is reported as such before the right is tested, so that message also reaches
// users who cannot edit.
QCoro::Task<void> SchoolsController::activerSchool(School school)
{
    if (!school.id)
        co_return;
    if (school.isValidatedSchool()) {
        ui().notify(t("schools_already_active"), t("common_info"), WriteOutcome::Tone::Warning);
        co_return;
    }
    if (!canEdit()) {
        noPermission();
        co_return;
    }
    const Guard alive = guard();
    const bool confirmed = co_await ui().confirm(
        t("schools_activate_confirm_title"),
        SchoolDisplay::fill(t("schools_activate_confirm_body"), QStringLiteral("name"), school.nom),
        t("schools_activate"), t("common_cancel"));
    if (!alive || !confirmed)
        co_return;
    const qint64 id = *school.id;
    m_activatingId = id;
    Q_EMIT progressChanged();
    try {
        const SchoolApiService::SchoolAction action = co_await m_service.activerSchool(id);
        if (!alive)
            co_return;
        if (action.success) {
            // The list is reloaded before the message, so the new status is on screen when success
            // is announced.
            co_await fetchSchools(false);
            if (!alive)
                co_return;
            ui().notify(action.message.isEmpty() ? t("schools_activate_success") : action.message,
                        t("common_success"), WriteOutcome::Tone::Success);
        } else {
            ui().notify(action.message.isEmpty() ? t("schools_activate_error") : action.message, t("common_error"),
                        WriteOutcome::Tone::Error);
        }
    } catch (const std::exception &) {
        if (!alive)
            co_return;
        ui().notify(t("schools_activate_error"), t("common_error"), WriteOutcome::Tone::Error);
    }
    // Another activation may have started during the wait. If 7 was started and then 9, the end of
    // 7 finds 9 here and leaves its progress showing.
    if (m_activatingId == id) {
        m_activatingId.reset();
        Q_EMIT progressChanged();
    }
}

// Sends the new status with the trimmed reason and answers true after the list is reloaded. Its
// parameters are taken by value, so they last through the waits.
QCoro::Task<bool> SchoolsController::changeSchoolStatut(School school, QString statut, QString motif)
{
    if (!canEdit()) {
        noPermission();
        co_return false;
    }
    if (!school.id)
        co_return false;
    setSaving(true);
    const Guard alive = guard();
    try {
        const SchoolApiService::SchoolAction action =
            co_await m_service.changeSchoolStatut(*school.id, statut, motif.trimmed());
        if (!alive)
            co_return false;
        if (action.success) {
            co_await fetchSchools(false);
            if (!alive)
                co_return false;
            setSaving(false);
            co_return true;
        }
        // The service's own message is preferred; the general text stands in when it is empty.
        ui().notify(action.message.isEmpty() ? t("schools_status_change_error") : action.message, t("common_error"),
                    WriteOutcome::Tone::Error);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("❌ SchoolsController: status change failed:") << e.what();
        if (!alive)
            co_return false;
    }
    // Reached after a refusal and after an exception, so neither leaves the screen in its saving
    // state.
    setSaving(false);
    co_return false;
}

} // namespace app
