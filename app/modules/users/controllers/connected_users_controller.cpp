/*
 * Keeps the list of recently active users up to date by reading it on a timer and after each
 * change of window or establishment. A load takes a number, runs as a coroutine and shows its
 * answer only if no later load was started meanwhile. Visible loads are counted apart from silent
 * ones, so the timer does not disturb the display. Platform staff also get a list of
 * establishments to filter by, read independently of the users.
 */
#include "app/modules/users/controllers/connected_users_controller.h"

#include "app/core/service_registry.h"
#include "app/services/permissions/permission_service.h"
#include "app/services/schools/school_api_service.h"
#include "app/services/session/jwt_api_service.h"
#include "app/services/users/connected_user_info.h"
#include "app/services/users/user_api_service.h"
#include "app/services/users/user_role_names.h"
#include "app/translations/app_translations.h"

#include <QPointer>

#include <algorithm>
#include <exception>

namespace app {

namespace {

constexpr int kConnectedRefreshMs = 20000;

// The establishments to narrow the list to: id and name of each, by name.
QCoro::Task<QVariantList> readConnectedFilterInstances()
{
    QVariantList entries;
    try {
        ServiceRegistry &registry = ServiceRegistry::instance();
        // The schools service may not have been registered by another page yet, so it is created
        // here when missing.
        SchoolApiService *schools = registry.findOrNull<SchoolApiService>();
        if (!schools)
            schools = registry.put<SchoolApiService>(std::make_unique<SchoolApiService>());
        if (!schools)
            co_return entries;
        const SchoolApiService::SchoolList list =
            co_await schools->getSchools(SchoolApiService::kPickerPageSize, QString(), true);
        for (const School &school : list.schools) {
            const QString name = school.nom.trimmed();
            // An entry needs an id to filter by and a name to show; schools lacking either are
            // left out.
            if (!school.id || name.isEmpty())
                continue;
            entries << QVariantMap{{QStringLiteral("id"), *school.id}, {QStringLiteral("nom"), name}};
        }
    } catch (const std::exception &) {
        // A failed read ends as a list without choices, so the users page goes on working without
        // the filter.
        co_return entries;
    }
    // Names are compared in lower case, so "alpha" comes before "Beta".
    std::sort(entries.begin(), entries.end(), [](const QVariant &a, const QVariant &b) {
        return a.toMap().value(QStringLiteral("nom")).toString().toLower() <
               b.toMap().value(QStringLiteral("nom")).toString().toLower();
    });
    co_return entries;
}

} // namespace

ConnectedUsersController::ConnectedUsersController(UserApiService &service, QObject *parent)
    : ControllerBase(parent)
    , m_service(service)
{
    readPermissionsOf(QStringLiteral("utilisateur"));
    m_timer.setInterval(kConnectedRefreshMs);
    connect(&m_timer, &QTimer::timeout, this, [this]() { load(true); });
    // A closed controller must not go on polling.
    connect(this, &ControllerBase::closedChanged, this, [this]() { m_timer.stop(); });
}

ConnectedUsersController::~ConnectedUsersController() = default;

void ConnectedUsersController::setRefreshInterval(std::chrono::milliseconds interval)
{
    m_timer.setInterval(int(interval.count()));
}

// Without a session service or a signed-in user the answer is false, which gives the narrower
// view.
bool ConnectedUsersController::viewerIsPlatformStaff() const
{
    const auto *jwt = ServiceRegistry::instance().findOrNull<JwtApiService>();
    const std::optional<User> user = jwt ? jwt->user() : std::nullopt;
    return user && UserRoleNames::isPlatformStaffLabel(user->roleLabel);
}

// The users' load does not wait for the establishments. The timer starts last, so its first silent
// load comes one interval after the visible one.
void ConnectedUsersController::start()
{
    if (closed())
        return;
    if (viewerIsPlatformStaff())
        loadFilterInstances();
    load(false);
    m_timer.start();
}

void ConnectedUsersController::loadFilterInstances()
{
    if (!viewerIsPlatformStaff()) {
        m_filterInstances.clear();
        Q_EMIT changed();
        return;
    }
    m_loadingInstances = true;
    Q_EMIT changed();
    whenDone(readConnectedFilterInstances(), [this](QVariantList entries) {
        m_filterInstances = entries;
        // A filter chosen earlier is kept only if its establishment is in the new list; otherwise
        // the selection would name an entry the user cannot see.
        if (m_instanceFilter) {
            const qint64 chosen = *m_instanceFilter;
            const bool listed = std::any_of(entries.cbegin(), entries.cend(), [chosen](const QVariant &entry) {
                return entry.toMap().value(QStringLiteral("id")).toLongLong() == chosen;
            });
            if (!listed)
                m_instanceFilter.reset();
        }
        m_loadingInstances = false;
        Q_EMIT changed();
    });
}

// Other values are ignored without a signal or a load, so the window keeps its last accepted
// value.
void ConnectedUsersController::setWindowMinutes(int minutes)
{
    if (minutes != 5 && minutes != 10 && minutes != 15)
        return;
    m_windowMinutes = minutes;
    Q_EMIT changed();
    load(false);
}

void ConnectedUsersController::setInstanceFilter(std::optional<qint64> instanceId)
{
    m_instanceFilter = instanceId;
    Q_EMIT changed();
    load(false);
}

// Starts a load and returns at once. Without the view right it empties the list, sets the error
// and sends no request.
void ConnectedUsersController::load(bool silent)
{
    if (closed())
        return;
    if (!PermissionService().has(kViewKey)) {
        m_error = t("error_unauthorized");
        m_users.clear();
        m_count = 0;
        Q_EMIT changed();
        return;
    }
    // Taking a number makes the loads still running outdated, silent ones included.
    const quint64 asked = m_loads.next();
    if (!silent) {
        // A counter, not a flag, because visible loads can overlap: two make it 2, and the first
        // answer lowers it to 1, so the spinner stays until the second.
        ++m_visibleLoads;
        Q_EMIT changed();
    }
    // The values are passed as parameters because a coroutine copies those into its own frame.
    // Captures would live in the temporary lambda, which is gone at the first suspension.
    [](QPointer<ConnectedUsersController> self, quint64 a, bool s) -> QCoro::Task<void> {
        if (self)
            co_await self->runLoad(a, s);
    }(QPointer<ConnectedUsersController>(this), asked, silent);
}

QCoro::Task<void> ConnectedUsersController::runLoad(quint64 asked, bool silent)
{
    // The controller can be destroyed during the wait, so no member is touched after it until this
    // pointer is checked.
    QPointer<ConnectedUsersController> self(this);
    UserApiService::ConnectedUsersQuery query;
    const bool platform = viewerIsPlatformStaff();
    query.allInstances = platform;
    // The filter is sent for platform staff only; other users' queries carry neither a filter nor
    // the request for all establishments.
    query.instanceId = platform ? m_instanceFilter : std::nullopt;
    query.windowMinutes = m_windowMinutes;
    const UserApiService::ConnectedUsers answer = co_await m_service.getConnectedUsers(query);
    if (!self)
        co_return;
    // Done for an outdated answer too, or the count would never return to 0.
    if (!silent)
        --m_visibleLoads;
    // Only the answer to the last load asked is shown.
    if (m_loads.isCurrent(asked) && !closed()) {
        if (answer.success) {
            m_users = ConnectedUserInfo::sortedByLastSeen(answer.users);
            m_count = answer.count;
            m_error.clear();
        } else {
            m_error = answer.message;
            // A failed silent load reports its error but keeps the rows already shown; a visible
            // one clears them.
            if (!silent) {
                m_users.clear();
                m_count = 0;
            }
        }
    }
    Q_EMIT changed();
}

} // namespace app
