/*
 * Runs a paged list of roles with its form, its deletions and a school filter.
 * refreshOnScreenEnter() and refreshData() both reload the permissions before the list; whichever
 * comes first calls start(), and m_entered turns later calls into refresh(). Writes check the
 * right, go through the roles service, then refresh the list and show a notice on success. Only
 * platform staff can set the school filter. Its options come from the schools service or, when
 * that gives none, from the stored roles.
 */
#include "app/modules/roles/controllers/role_api_controller.h"

#include "app/core/service_registry.h"
#include "app/modules/roles/controllers/role_form.h"
#include "app/services/permissions/permission_keys.h"
#include "app/services/permissions/permission_service.h"
#include "app/services/roles/role_api_service.h"
#include "app/services/schools/school_api_service.h"
#include "app/shell/kit/write_notices.h"
#include "app/translations/app_translations.h"

#include <QPointer>
#include <QSet>

#include <algorithm>
#include <exception>

namespace app {

namespace {

QString roleListText(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

RoleApiService::ListQuery roleServiceQueryOf(const ListQuery &query)
{
    RoleApiService::ListQuery q;
    q.page = query.page;
    q.pageSize = query.pageSize;
    q.search = query.search;
    const QVariant school = query.filters.value(RoleApiController::kSchoolFilter);
    // A missing, null or empty value leaves instanceId untouched. Converting an empty text would
    // give school 0, not the absence of a school.
    if (school.isValid() && !school.isNull() && !school.toString().isEmpty())
        q.instanceId = school.toLongLong();
    return q;
}

ListController<Role>::Sources roleListSources(RoleApiService &service)
{
    auto sources = ListController<Role>::Sources::ofService(&service, &roleServiceQueryOf, [](const Role &role) {
        // The first three names match the column keys given to the constructor; "id" is an extra
        // value without a column.
        return QVariantMap{{QStringLiteral("nom"), role.nom},
                           {QStringLiteral("ecole"), role.instanceNom.value_or(QString()).trimmed()},
                           {QStringLiteral("cree"), RoleApiController::createdLineOf(role)},
                           {QStringLiteral("id"), role.id ? QVariant(*role.id) : QVariant()}};
    });
    // The stored page shows while the back end is asked.
    sources.storedFirst = true;
    return sources;
}

} // namespace

RoleApiController::RoleApiController(RoleApiService &roles, QObject *parent)
    : ListController({QStringLiteral("nom"), QStringLiteral("ecole"), QStringLiteral("cree")}, roleListSources(roles),
                     parent)
    , m_roles(roles)
    , m_form(new RoleForm(this))
{
    setSearchDelay(std::chrono::milliseconds(kSearchDelayMs));
    setPageSize(kPageSize);
    // The headers follow the order of the three column keys passed to the base class.
    model()->setHeaders({roleListText("roles_name"), roleListText("roles_filter_school"), roleListText("roles_created")});
    readPermissionsOf(kPermissionResource);
    readExtraRights();
    connect(this, &ListControllerBase::stateChanged, this, &RoleApiController::noticeEmptyFailure);
}

RoleApiController::~RoleApiController() = default;

// Called after each permission reload, so that opening a role's permissions and the school filter
// follow the current rights.
void RoleApiController::readExtraRights()
{
    m_canAssign = PermissionService().has(QString::fromUtf8(permission::kAssigner));
    m_platform = m_roles.signedInIsPlatformStaff();
}

void RoleApiController::noticeEmptyFailure(int state)
{
    // The banner tells it above the rows shown; with none, a notice too.
    if (ListState(state) != ListState::Error || !items().isEmpty())
        return;
    const QString message = errorMessage().trimmed();
    WriteNotices::error(ui(), message.isEmpty() ? roleListText("roles_load_error") : message);
}

QCoro::Task<void> RoleApiController::refreshOnScreenEnter()
{
    const auto alive = guard();
    const bool open = co_await reloadPermissionsOf(kPermissionResource);
    if (!open || !alive)
        co_return;
    readExtraRights();
    Q_EMIT permissionsChanged();
    // Neither start() nor refresh() is awaited, so the school options below are asked for without
    // waiting for the rows.
    if (!m_entered) {
        m_entered = true;
        start();
    } else {
        refresh();
    }
    if (canView())
        co_await loadFilterInstances();
}

// Here the school options and the reconciliation finish before the rows are read, whereas
// refreshOnScreenEnter() starts the rows first.
QCoro::Task<void> RoleApiController::refreshData()
{
    const auto alive = guard();
    const bool open = co_await reloadPermissionsOf(kPermissionResource);
    if (!open || !alive)
        co_return;
    readExtraRights();
    Q_EMIT permissionsChanged();
    if (canView())
        co_await loadFilterInstances();
    if (!alive)
        co_return;
    if (canView()) {
        // The roles that wait go out and the stored list meets the back
        // end's before the page is read again.
        QPointer<RoleApiController> self(this);
        beginBusy();
        co_await m_roles.reconcileLocalRolesWithServer();
        if (!self)
            co_return;
        // Must balance beginBusy() for as long as the object exists, even if the guard has already
        // gone false. That is why the pointer is tested before this call and the guard after it.
        endBusy();
        if (!alive)
            co_return;
    }
    if (!m_entered) {
        m_entered = true;
        start();
    } else {
        refresh();
    }
}

// Uses the same test as roleServiceQueryOf(), so the filter shown and the one sent agree on what
// counts as no school.
std::optional<qint64> RoleApiController::selectedInstanceId() const
{
    const QVariant value = query().filters.value(kSchoolFilter);
    if (!value.isValid() || value.isNull() || value.toString().isEmpty())
        return std::nullopt;
    return value.toLongLong();
}

void RoleApiController::setInstanceFilter(std::optional<qint64> instanceId)
{
    // Choosing the same school again does not set the filter anew. Two empty optionals are equal,
    // so clearing twice does nothing either.
    if (!m_platform || instanceId == selectedInstanceId())
        return;
    setFilter(kSchoolFilter, instanceId ? QVariant(*instanceId) : QVariant());
    Q_EMIT instancesChanged();
}

// Each read takes a new generation, and only the latest may store its result: if a second call
// starts while the first is waiting, the first one's answer is dropped.
QCoro::Task<void> RoleApiController::loadFilterInstances()
{
    const auto alive = guard();
    if (!m_platform) {
        // Makes a read still under way give up, so it cannot bring the options back once the user
        // no longer counts as platform staff.
        m_instancesGeneration.invalidate();
        m_loadingInstances = false;
        if (!m_instances.isEmpty()) {
            m_instances.clear();
            Q_EMIT instancesChanged();
        }
        co_return;
    }
    const quint64 generation = m_instancesGeneration.next();
    m_loadingInstances = true;
    Q_EMIT instancesChanged();
    QList<SchoolOption> options;
    bool read = false;
    try {
        ServiceRegistry &registry = ServiceRegistry::instance();
        SchoolApiService *schools = registry.findOrNull<SchoolApiService>();
        if (!schools)
            schools = registry.put<SchoolApiService>(std::make_unique<SchoolApiService>());
        const SchoolApiService::SchoolList list =
            co_await schools->getSchools(SchoolApiService::kPickerPageSize, QString(), true);
        for (const School &school : list.schools) {
            const QString name = school.nom.trimmed();
            // An option needs both an id to filter by and a name to show, so a school without
            // either is skipped.
            if (school.id && !name.isEmpty())
                options << SchoolOption{*school.id, name};
        }
        if (options.isEmpty()) {
            // The establishments of the stored roles (every establishment's
            // for the platform's staff).
            RoleApiService::ListQuery stored;
            stored.pageSize = kStoredRolesForSchools;
            const Page<Role> page = co_await m_roles.localPage(stored);
            QSet<qint64> seen;
            for (const Role &role : page.items) {
                // Roles can share a school: roles of schools 3, 3 and 7 give two options, each
                // named from the first role met.
                if (!role.instanceId || seen.contains(*role.instanceId))
                    continue;
                seen.insert(*role.instanceId);
                QString name = role.instanceNom.value_or(QString()).trimmed();
                // A school whose name is not stored still gets an option, labelled with its
                // number.
                if (name.isEmpty())
                    name = AppTranslations::trParams(QStringLiteral("roles_school_number"),
                                                     {{QStringLiteral("id"), QString::number(*role.instanceId)}});
                options << SchoolOption{*role.instanceId, name};
            }
        }
        // Reached only when nothing threw, so a failed read keeps the old options and leaves the
        // chosen school alone.
        read = true;
    } catch (const std::exception &) {
        // The options shown stay.
    }
    if (!alive || !m_instancesGeneration.isCurrent(generation))
        co_return;
    m_loadingInstances = false;
    if (read) {
        // Letter case is ignored, and names that compare equal keep the order in which they were
        // read.
        std::stable_sort(options.begin(), options.end(), [](const SchoolOption &a, const SchoolOption &b) {
            return a.nom.toLower() < b.nom.toLower();
        });
        m_instances = options;
    }
    Q_EMIT instancesChanged();
    const std::optional<qint64> chosen = selectedInstanceId();
    // A chosen school that has left the list would go on filtering with no option to match it, so
    // the filter is cleared.
    if (read && chosen
        && std::none_of(m_instances.cbegin(), m_instances.cend(),
                        [&chosen](const SchoolOption &o) { return o.id == *chosen; }))
        setInstanceFilter(std::nullopt);
}

void RoleApiController::toggleViewMode()
{
    m_gridView = !m_gridView;
    Q_EMIT viewChanged();
}

bool RoleApiController::showForm()
{
    if (!canCreate()) {
        WriteNotices::noPermission(ui());
        return false;
    }
    m_form->startCreate();
    return true;
}

bool RoleApiController::editRole(const Role &role)
{
    if (!canEdit() || !role.id)
        return false;
    m_form->startEdit(role);
    return true;
}

void RoleApiController::clearForm()
{
    m_form->clear();
}

QCoro::Task<bool> RoleApiController::submitForm()
{
    // An edited id selects update over create, and the right checked below follows the same
    // choice.
    const std::optional<qint64> editedId = m_form->isEditing() ? m_form->editedRole()->id : std::nullopt;
    if ((editedId && !canEdit()) || (!editedId && !canCreate())) {
        WriteNotices::noPermission(ui());
        co_return false;
    }
    // The submitting test comes first, so a second press during a write stops before validation.
    if (m_form->isSubmitting() || !m_form->validate())
        co_return false;
    const auto alive = guard();
    // The form may be gone after the wait, hence its own watched pointer. The name is copied for
    // the request while the form is known to exist.
    QPointer<RoleForm> form(m_form);
    form->setSubmitting(true);
    const QString nom = form->nom();
    WriteResult<Role> result;
    if (editedId)
        result = co_await storing(m_roles.updateRole(*editedId, nom));
    else
        result = co_await storing(m_roles.createRole(nom));
    // The write has already been answered, so the caller still gets its result although nothing on
    // screen is touched.
    if (!alive || !form)
        co_return !result.outcome.refused();
    form->setSubmitting(false);
    if (result.outcome.refused()) {
        // A refused form is not cleared, so the user can correct the name and send it again.
        form->applyServerErrors(result.outcome.toResultMap().value(QStringLiteral("errors")).toMap());
        WriteNotices::error(ui(), WriteNotices::text(result.outcome, "roles_op_error"));
        co_return false;
    }
    clearForm();
    refresh();
    ui().notify(WriteNotices::text(result.outcome, "roles_op_success"), WriteNotices::title(result.outcome),
                result.outcome.tone());
    co_return true;
}

// The role is taken by value, since the rows may be replaced while the question to the user is
// still open.
QCoro::Task<bool> RoleApiController::deleteRole(Role role)
{
    if (!canDelete()) {
        WriteNotices::noPermission(ui());
        co_return false;
    }
    if (!role.id) {
        WriteNotices::error(ui(), roleListText("roles_delete_error"));
        co_return false;
    }
    const auto alive = guard();
    const QString question = roleListText("roles_delete_message").replace(QStringLiteral("{name}"), role.nom);
    const bool confirmed = co_await ui().confirm(roleListText("roles_delete_title"), question,
                                                 roleListText("common_delete"), roleListText("common_cancel"));
    // Leaving the screen during the question counts as a no, as nothing has been sent yet.
    if (!alive || !confirmed)
        co_return false;
    const WriteOutcome outcome = co_await storing(m_roles.deleteRole(*role.id));
    if (!alive)
        co_return !outcome.refused();
    if (outcome.refused()) {
        WriteNotices::error(ui(), WriteNotices::text(outcome, "roles_delete_error"));
        co_return false;
    }
    refresh();
    ui().notify(WriteNotices::text(outcome, "roles_delete_success"), WriteNotices::title(outcome), outcome.tone());
    co_return true;
}

bool RoleApiController::openPermissions(const Role &role)
{
    if (!m_canAssign) {
        WriteNotices::noPermission(ui());
        return false;
    }
    if (!role.id)
        return false;
    // The whole record travels as the argument. AssignRolePermissionController::targetOf() accepts
    // a Role directly, so that controller then skips loadRole().
    ui().navigate(kAssignRoute, QVariant::fromValue(role));
    return true;
}

// Empty unless the user is platform staff, even when the role carries a school name.
QString RoleApiController::schoolLineOf(const Role &role) const
{
    return m_platform ? role.instanceNom.value_or(QString()).trimmed() : QString();
}

QString RoleApiController::createdLineOf(const Role &role)
{
    QString date = roleListText("common_not_available");
    if (role.createdAt && role.createdAt->isValid()) {
        // Converted to local time before the date is taken, because a late hour in UTC can fall on
        // the next day locally.
        const QDate day = role.createdAt->toLocal().dateTime().date();
        // Day and month get no leading zero: day 5 of month 3 gives "5/3/" followed by the year.
        date = QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year());
    }
    return roleListText("roles_created_at").replace(QStringLiteral("{date}"), date);
}

} // namespace app
