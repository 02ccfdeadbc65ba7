/*
 * Keeps one role's permission switches in step with a stored copy and the back end. loadData() and
 * syncNow() fetch a set of keys and hand it to apply(), which rebuilds the catalogue, key order
 * and states together. The toggle methods change the states first, send the request, then keep the
 * reply or restore the earlier value. The saving flag holds off overlapping toggles and the
 * syncing flag a second push. Coroutines take a guard before they wait, because the controller may
 * be gone when they resume.
 */
#include "app/modules/roles/controllers/assign_role_permission_controller.h"

#include "app/services/connectivity/connectivity_service.h"
#include "app/services/permissions/permission_keys.h"
#include "app/services/permissions/permission_service.h"
#include "app/services/roles/role_api_service.h"
#include "app/shell/kit/write_notices.h"
#include "app/translations/app_translations.h"

#include <QDebug>

#include <exception>

namespace app {

namespace {

QString assignPermissionText(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

QString assignPermissionCountText(const char *key, const QMap<QString, QString> &params)
{
    return AppTranslations::trParams(QString::fromLatin1(key), params);
}

} // namespace

AssignRolePermissionController::AssignRolePermissionController(PermissionApiService &permissions,
                                                               RoleApiService &roles, const QVariant &argument,
                                                               QObject *parent)
    : ControllerBase(parent)
    , m_permissions(permissions)
    , m_roles(roles)
{
    const Target target = targetOf(argument);
    m_roleId = target.roleId;
    m_role = target.role;
    m_fetchRole = target.fetchRole;
    // Read here so that canAssign() can answer before start(), which reads the right again.
    m_canAssign = PermissionService().has(QString::fromUtf8(permission::kAssigner));
}

AssignRolePermissionController::~AssignRolePermissionController() = default;

// Tries the accepted forms in order: a Role, an integer id, then a map. Anything else leaves the
// default target with id 0, which the other methods treat as no role.
AssignRolePermissionController::Target AssignRolePermissionController::targetOf(const QVariant &argument)
{
    Target target;
    if (!argument.isValid() || argument.isNull())
        return target;
    const QMetaType type = argument.metaType();
    if (type == QMetaType::fromType<Role>()) {
        target.role = argument.value<Role>();
        // A role without an id gives 0 but keeps its record, so its name can still be the title
        // while start() reports an invalid role.
        target.roleId = target.role->id.value_or(0);
        return target;
    }
    const int id = type.id();
    // Only these exact integer types count as an id: the int 12 gives roleId 12 with fetchRole
    // true, while the text "12" falls through to the empty target.
    if (id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::UInt || id == QMetaType::ULongLong) {
        target.roleId = argument.toLongLong();
        target.fetchRole = true;
        return target;
    }
    if (type == QMetaType::fromType<QVariantMap>()) {
        const QVariantMap map = argument.toMap();
        const QVariant inner = map.value(QStringLiteral("role"));
        // When "role" holds a map, that inner map is the record; when it is missing or is
        // something else, the whole argument is read as the record.
        const QVariantMap fields = inner.metaType() == QMetaType::fromType<QVariantMap>() ? inner.toMap() : map;
        target.role = Role::fromMap(fields);
        target.roleId = target.role->id.value_or(0);
    }
    return target;
}

bool AssignRolePermissionController::isPlatformStaff() const
{
    return m_permissions.signedInIsPlatformStaff();
}

QString AssignRolePermissionController::title() const
{
    // A name made only of spaces counts as missing. A real name is returned as stored, without
    // trimming.
    if (m_role && !m_role->nom.trimmed().isEmpty())
        return m_role->nom;
    return assignPermissionText("nav_roles");
}

void AssignRolePermissionController::start()
{
    // A second call would connect the signals again and start another load.
    if (m_started || closed())
        return;
    m_started = true;
    m_canAssign = PermissionService().has(QString::fromUtf8(permission::kAssigner));
    // Runs beside the main load, not before it. apply() may fill in the role first, and the record
    // read here then replaces it.
    if (m_fetchRole && m_roleId > 0)
        QCoro::connect(loadRole(), this, []() {});
    // Both signals share one slot, which asks isOnline() itself and does not rely on the single
    // value it was sent.
    if (ConnectivityService *connectivity = m_permissions.connectivity()) {
        connect(connectivity, &ConnectivityService::isConnectedChanged, this,
                &AssignRolePermissionController::pushWhenBack);
        connect(connectivity, &ConnectivityService::isServerReachableChanged, this,
                &AssignRolePermissionController::pushWhenBack);
    }
    if (m_roleId < 1) {
        setError(assignPermissionText("permissions_invalid_role"));
        // m_loading starts true, so without this the page would stay in its loading state with no
        // load under way.
        setLoading(false);
        return;
    }
    whileBusy(loadData(), []() {});
}

void AssignRolePermissionController::pushWhenBack(bool up)
{
    // Silent: the user did not ask. Only what this user may send.
    if (!up || closed() || m_roleId < 1 || m_pendingCount < 1 || !m_canAssign || !m_permissions.isOnline())
        return;
    // syncNow() returns at once while a push is running, so two signals close together do not
    // start two.
    QCoro::connect(syncNow(true), this, []() {});
}

QCoro::Task<void> AssignRolePermissionController::loadRole()
{
    // Taken before the first wait and tested after it; once it is false, no member may be touched.
    const auto alive = guard();
    std::optional<Role> found;
    try {
        found = co_await m_roles.role(m_roleId);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Erreur lors du chargement du rôle: %1").arg(QString::fromUtf8(e.what()));
    }
    if (!alive || !found)
        co_return;
    m_role = found;
    Q_EMIT roleChanged();
}

// Like the two setters below, emits only on a real change, so callers can set the same value again
// without waking the listeners.
void AssignRolePermissionController::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT progressChanged();
}

void AssignRolePermissionController::setError(const QString &message)
{
    if (m_error == message)
        return;
    m_error = message;
    Q_EMIT progressChanged();
}

void AssignRolePermissionController::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    Q_EMIT progressChanged();
}

// Online, the stored keys are shown first and the back end's then replace them; offline, the
// stored keys are the final answer. The loading state ends at the bottom unless apply() has ended
// it sooner.
QCoro::Task<void> AssignRolePermissionController::loadData()
{
    const auto alive = guard();
    if (m_roleId < 1) {
        setError(assignPermissionText("permissions_invalid_role"));
        setLoading(false);
        co_return;
    }
    setError(QString());
    bool threw = false;
    try {
        if (m_permissions.isOnline()) {
            const std::optional<PermissionApiService::RoleKeys> local =
                co_await m_permissions.localRolePermissions(m_roleId);
            if (!alive)
                co_return;
            // A stored copy with neither catalogue nor keys is skipped while rows are shown, so a
            // reload does not blank them. Loading ends early only when there is a stored catalogue
            // to look at; otherwise the page goes on waiting for the back end.
            if (local && (!local->catalogue.isEmpty() || !local->assigned.isEmpty() || m_catalogue.isEmpty()))
                apply(*local, !local->catalogue.isEmpty());
            // Without "assigner" the role's waiting changes are not sent.
            const std::optional<PermissionApiService::RoleKeys> server =
                co_await m_permissions.rolePermissions(m_roleId, m_canAssign);
            if (!alive)
                co_return;
            if (server) {
                apply(*server, false);
            } else {
                setError(assignPermissionText("permissions_load_error"));
                // Rows from an earlier read stay under the error; order and states are cleared
                // only when there is no catalogue.
                if (m_catalogue.isEmpty()) {
                    m_keyOrder.clear();
                    m_states.clear();
                    Q_EMIT catalogueChanged();
                }
            }
        } else {
            const std::optional<PermissionApiService::RoleKeys> local =
                co_await m_permissions.localRolePermissions(m_roleId);
            if (!alive)
                co_return;
            // Applied even when it is empty, since no better answer will follow offline; apply()
            // then sets the message for an empty catalogue.
            if (local)
                apply(*local, true);
            else if (m_catalogue.isEmpty())
                setError(assignPermissionText("permissions_offline_no_data"));
        }
    } catch (const std::exception &e) {
        // A catch block cannot contain co_await, so the handler only notes the failure and the
        // second read is made after it.
        threw = true;
        qDebug().noquote() << QStringLiteral("Erreur lors du chargement: %1").arg(QString::fromUtf8(e.what()));
    }
    if (!alive)
        co_return;
    if (threw) {
        setError(assignPermissionText("permissions_load_exception"));
        // The stored keys, when they can be read, are better than nothing.
        try {
            const std::optional<PermissionApiService::RoleKeys> local =
                co_await m_permissions.localRolePermissions(m_roleId);
            if (alive && local) {
                apply(*local, false);
                setError(QString());
            }
        } catch (const std::exception &) {
            // The error stays shown.
        }
        if (!alive)
            co_return;
    }
    // Runs after a failed load too, because the waiting changes are read separately from the keys.
    co_await refreshPendingState();
    if (!alive)
        co_return;
    setLoading(false);
}

// Replaces the catalogue and all states from one read. Unless the user is platform staff, assigned
// keys that are platform-only are dropped before the states are built.
void AssignRolePermissionController::apply(const PermissionApiService::RoleKeys &keys, bool endsLoading)
{
    // A role already known is kept: the record in the reply only fills a gap, such as when the
    // route gave just an id.
    if (!m_role && keys.role) {
        m_role = keys.role;
        Q_EMIT roleChanged();
    }
    const bool platform = isPlatformStaff();
    m_catalogue = PermissionCatalogue::visibleTo(keys.catalogue, platform);
    QStringList assigned;
    for (const QString &key : keys.assigned) {
        const QString trimmed = key.trimmed();
        if (trimmed.isEmpty() || (!platform && PermissionCatalogue::isPlatformOnly(trimmed)))
            continue;
        assigned << trimmed;
    }
    initializeStates(assigned);
    // This also clears an earlier load error once there is a catalogue to show.
    setError(m_catalogue.isEmpty() ? assignPermissionText("permissions_none_available") : QString());
    if (endsLoading)
        setLoading(false);
}

// Builds one state for each distinct trimmed key of the catalogue, in the order first seen. An
// assigned key that the catalogue lacks gets no state here.
void AssignRolePermissionController::initializeStates(const QStringList &assigned)
{
    const QSet<QString> exact(assigned.cbegin(), assigned.cend());
    // Lets an assigned key differ in letter case from the catalogue: "ROLE" among the assigned
    // keys switches on "role", and the catalogue's spelling is the one stored.
    QHash<QString, QString> lower;
    for (const QString &key : assigned)
        lower.insert(key.toLower(), key);
    QStringList order;
    QHash<QString, bool> states;
    for (const Permission &group : std::as_const(m_catalogue)) {
        for (const QString &raw : group.descriptions()) {
            const QString key = raw.trimmed();
            // A key listed in two groups gets one state and one place in the order, so
            // totalCount() counts it once.
            if (key.isEmpty() || states.contains(key))
                continue;
            order << key;
            states.insert(key, exact.contains(key) || lower.contains(key.toLower()));
        }
    }
    // One change for the whole page.
    m_keyOrder = order;
    m_states = states;
    Q_EMIT catalogueChanged();
}

// Merges the changes and emits at most one signal, however many keys come in.
void AssignRolePermissionController::setStates(const QHash<QString, bool> &changes)
{
    bool changed = false;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        // An unknown key already reads as false, so storing false would only add an entry. True is
        // stored for an unknown key, but assignedCount() does not see it, as it walks m_keyOrder.
        if (!m_states.contains(it.key()) && !it.value())
            continue;
        if (m_states.value(it.key()) != it.value()) {
            m_states.insert(it.key(), it.value());
            changed = true;
        }
    }
    if (changed)
        Q_EMIT statesChanged();
}

QList<AssignRolePermissionController::Group> AssignRolePermissionController::groupedPermissions() const
{
    return PermissionCatalogue::grouped(m_catalogue);
}

bool AssignRolePermissionController::isPermissionAssigned(const QString &key) const
{
    return m_states.value(key, false);
}

bool AssignRolePermissionController::isGroupFullyAssigned(const QStringList &keys) const
{
    // Without this test the loop would find nothing missing in an empty group and call it fully
    // assigned.
    if (keys.isEmpty())
        return false;
    for (const QString &key : keys)
        if (!isPermissionAssigned(key))
            return false;
    return true;
}

bool AssignRolePermissionController::isGroupPartiallyAssigned(const QStringList &keys) const
{
    if (keys.isEmpty())
        return false;
    int assigned = 0;
    for (const QString &key : keys)
        assigned += isPermissionAssigned(key) ? 1 : 0;
    // Full and partial exclude each other: of 4 distinct keys, 0 or 4 assigned gives false here
    // and 1 to 3 gives true.
    return assigned > 0 && assigned < keys.size();
}

// Walks the key order and not the state table, so a state outside the catalogue is left out and
// the result cannot pass totalCount().
int AssignRolePermissionController::assignedCount() const
{
    int count = 0;
    for (const QString &key : m_keyOrder)
        count += m_states.value(key) ? 1 : 0;
    return count;
}

bool AssignRolePermissionController::areAllPermissionsAssigned() const
{
    // With no keys, 0 assigned would equal 0 in total, so the empty case is ruled out first.
    return !m_keyOrder.isEmpty() && assignedCount() == totalCount();
}

bool AssignRolePermissionController::areSomePermissionsAssigned() const
{
    const int assigned = assignedCount();
    return !m_keyOrder.isEmpty() && assigned > 0 && assigned < totalCount();
}

// Count and keys are read into locals and stored together, so pendingChanged goes out with a
// matching pair. If either read throws, both keep their old values.
QCoro::Task<void> AssignRolePermissionController::refreshPendingState()
{
    const auto alive = guard();
    if (m_roleId < 1) {
        m_pendingCount = 0;
        m_pendingKeys.clear();
        Q_EMIT pendingChanged();
        co_return;
    }
    qint64 count = 0;
    QSet<QString> keys;
    try {
        count = co_await m_permissions.countPendingForRole(m_roleId);
        keys = co_await m_permissions.pendingPermissionKeys(m_roleId);
    } catch (const std::exception &) {
        // The marks shown stay.
        co_return;
    }
    if (!alive)
        co_return;
    m_pendingCount = count;
    m_pendingKeys = keys;
    Q_EMIT pendingChanged();
}

// Flips one key: the new value is shown, sent, and then replaced by the reply or by the old value.
// The key is taken by value, because a reference could dangle once the coroutine has waited.
QCoro::Task<void> AssignRolePermissionController::togglePermission(QString key)
{
    key = key.trimmed();
    // One change runs at a time. A press made during another is dropped, not queued.
    if (m_saving || key.isEmpty())
        co_return;
    // This refusal and the next come before any state changes, so there is nothing to put back.
    if (!m_canAssign) {
        WriteNotices::noPermission(ui());
        co_return;
    }
    if (PermissionCatalogue::isPlatformOnly(key) && !isPlatformStaff()) {
        WriteNotices::error(ui(), assignPermissionText("permissions_platform_only"));
        co_return;
    }
    if (m_roleId < 1)
        co_return;
    const auto alive = guard();
    const bool previous = m_states.value(key, false);
    const bool target = !previous;
    setSaving(true);
    // Shown before the request, so the switch answers at once. For a key that was off, previous is
    // false and target true, and a refusal writes false back.
    setStates({{key, target}});
    PermissionApiService::Toggle toggle;
    bool failed = false;
    try {
        toggle = co_await m_permissions.toggleRolePermission(m_roleId, key, target, m_role);
    } catch (const std::exception &) {
        failed = true;
    }
    if (!alive)
        co_return;
    if (!failed && !toggle.outcome.refused()) {
        // The state comes from the reply and not from `target`, so the switch follows what the
        // service reports.
        setStates({{key, toggle.assigned}});
        co_await refreshPendingState();
        if (!alive)
            co_return;
        QString message = toggle.outcome.message.trimmed();
        if (message.isEmpty())
            message = assignPermissionText("permissions_op_success");
        if (toggle.outcome.pending()) {
            // The text is wrapped in the waiting notice unless it already speaks of synchronising;
            // the stem is matched in any letter case.
            if (!message.toLower().contains(QStringLiteral("synchronis")))
                message = assignPermissionCountText("permissions_pending_notice", {{QStringLiteral("message"), message}});
            ui().notify(message, assignPermissionText("common_info"), WriteOutcome::Tone::Warning);
        } else {
            ui().notify(message, assignPermissionText("common_success"), WriteOutcome::Tone::Success);
        }
    } else {
        setStates({{key, previous}});
        // After an exception `toggle` still holds its defaults, so its message is not used and the
        // general error is shown.
        const QString message = failed ? QString() : toggle.outcome.message.trimmed();
        WriteNotices::error(ui(), message.isEmpty() ? assignPermissionText("permissions_op_error") : message);
    }
    // Reset last, after the pending marks are read, so no other toggle can start while this one is
    // still settling.
    setSaving(false);
}

QCoro::Task<void> AssignRolePermissionController::toggleGroupPermissions(QStringList keys)
{
    if (m_saving || keys.isEmpty())
        co_return;
    // Withdraws only when every key is on. With 2 of 3 keys on, the target is true and applyBulk()
    // has just the third to change.
    const bool target = !isGroupFullyAssigned(keys);
    co_await applyBulk(keys, target);
}

QCoro::Task<void> AssignRolePermissionController::selectAllPermissions()
{
    if (m_saving || m_keyOrder.isEmpty())
        co_return;
    // The list is passed by value, so a reload during the run cannot alter the keys being worked
    // through.
    co_await applyBulk(m_keyOrder, true);
}

QCoro::Task<void> AssignRolePermissionController::deselectAllPermissions()
{
    if (m_saving || m_keyOrder.isEmpty())
        co_return;
    co_await applyBulk(m_keyOrder, false);
}

// Sends the keys that need a change one request at a time and reports once at the end. A key that
// fails does not stop the ones after it.
QCoro::Task<void> AssignRolePermissionController::applyBulk(QStringList keys, bool target)
{
    const bool platform = isPlatformStaff();
    QStringList candidates;
    for (const QString &raw : keys) {
        const QString key = raw.trimmed();
        if (key.isEmpty() || candidates.contains(key) || (!platform && PermissionCatalogue::isPlatformOnly(key)))
            continue;
        // Keys already at the target are left out: with one key on, another off and target true,
        // only the second is sent.
        if (m_states.value(key, false) != target)
            candidates << key;
    }
    // With nothing to change the method ends before the right is checked, so no notice appears.
    if (candidates.isEmpty() || m_roleId < 1)
        co_return;
    if (!m_canAssign) {
        WriteNotices::noPermission(ui());
        co_return;
    }
    const auto alive = guard();
    setSaving(true);
    QHash<QString, bool> previous;
    QHash<QString, bool> shown;
    for (const QString &key : std::as_const(candidates)) {
        previous.insert(key, m_states.value(key, false));
        shown.insert(key, target);
    }
    // Every key changes on screen before the first request.
    setStates(shown);
    int succeeded = 0;
    int failed = 0;
    bool pending = false;
    std::optional<QString> lastError;
    for (const QString &key : std::as_const(candidates)) {
        PermissionApiService::Toggle toggle;
        bool threw = false;
        try {
            toggle = co_await m_permissions.toggleRolePermission(m_roleId, key, target, m_role);
        } catch (const std::exception &) {
            threw = true;
        }
        // Nothing more goes out once the route is left.
        if (!alive)
            co_return;
        if (!threw && !toggle.outcome.refused()) {
            setStates({{key, toggle.assigned}});
            ++succeeded;
            pending = pending || toggle.outcome.pending();
        } else {
            setStates({{key, previous.value(key)}});
            ++failed;
            if (!threw) {
                const QString message = toggle.outcome.message.trimmed();
                // Holds the text of the last refusal: a later one without a message empties it,
                // which leads to the general error below. An exception leaves it as it was.
                lastError = message.isEmpty() ? std::nullopt : std::optional<QString>(message);
            }
        }
    }
    // Done once after the loop and not per key, so a change of 30 keys refreshes the marks a
    // single time.
    co_await refreshPendingState();
    if (!alive)
        co_return;
    // There are three endings. With 5 keys sent, 0 kept shows the error, 3 kept shows the partial
    // notice with ok 3 and fail 2, and 5 kept shows the success text with count 5.
    if (failed > 0 && succeeded == 0) {
        WriteNotices::error(ui(), lastError.value_or(assignPermissionText("permissions_bulk_error")));
    } else if (failed > 0) {
        ui().notify(assignPermissionCountText("permissions_bulk_partial", {{QStringLiteral("ok"), QString::number(succeeded)},
                                                           {QStringLiteral("fail"), QString::number(failed)}}),
                    assignPermissionText("common_info"), WriteOutcome::Tone::Warning);
    } else {
        // `pending` stays true once set, so a single waiting change gives the whole notice the
        // warning tone.
        const char *key = target ? "permissions_bulk_assign_success" : "permissions_bulk_unassign_success";
        ui().notify(assignPermissionCountText(key, {{QStringLiteral("count"), QString::number(succeeded)}}),
                    assignPermissionText(pending ? "common_info" : "common_success"),
                    pending ? WriteOutcome::Tone::Warning : WriteOutcome::Tone::Success);
    }
    setSaving(false);
}

// Ends with one of three sets of keys: those the push returned, a full loadData() when online, or
// the stored copy when offline. m_syncing stays true throughout, nested load included, and calls
// made meanwhile are ignored.
QCoro::Task<void> AssignRolePermissionController::syncNow(bool silent)
{
    if (m_roleId < 1 || m_syncing)
        co_return;
    const auto alive = guard();
    m_syncing = true;
    // Emitted by hand, as m_syncing has no setter that would do it.
    Q_EMIT progressChanged();
    if (!m_canAssign) {
        // Nothing is sent without "assigner": the role is read again.
        co_await loadData();
        if (!alive)
            co_return;
        m_syncing = false;
        Q_EMIT progressChanged();
        co_return;
    }
    try {
        const PermissionApiService::RoleSync sync = co_await m_permissions.syncRolePermissions(m_roleId);
        if (!alive)
            co_return;
        if (sync.keys) {
            apply(*sync.keys, false);
        } else if (m_permissions.isOnline()) {
            co_await loadData();
        } else {
            const std::optional<PermissionApiService::RoleKeys> local =
                co_await m_permissions.localRolePermissions(m_roleId);
            if (alive && local)
                apply(*local, false);
        }
        if (!alive)
            co_return;
        // Must come before the message, because its text and tone depend on the new
        // m_pendingCount.
        co_await refreshPendingState();
        if (!alive)
            co_return;
        if (!silent) {
            QString message = sync.message.trimmed();
            if (message.isEmpty())
                message = m_pendingCount < 1
                              ? assignPermissionText("permissions_sync_success")
                              : assignPermissionCountText("permissions_sync_partial",
                                          {{QStringLiteral("count"), QString::number(m_pendingCount)}});
            // With 2 changes left and no text from the service, the notice is the partial one with
            // count 2 and the warning tone. With 0 left and not offline, it is the success text
            // and tone.
            const bool waiting = sync.offline || m_pendingCount > 0;
            ui().notify(message, assignPermissionText(waiting ? "common_info" : "common_success"),
                        waiting ? WriteOutcome::Tone::Warning : WriteOutcome::Tone::Success);
        }
    } catch (const std::exception &) {
        if (!alive)
            co_return;
        if (!silent)
            WriteNotices::error(ui(), assignPermissionText("permissions_sync_error"));
    }
    // Reached after a caught failure as well, so the next push is not blocked.
    m_syncing = false;
    Q_EMIT progressChanged();
}

} // namespace app
