/*
 * Runs the groups list, its form and its deletions for one establishment. The list kit calls the
 * two sources built here with its query; each adds the establishment held in the shared scope,
 * asks the service and hands back a page whose groups become row maps. Rights come first: entry
 * and refresh wait for them, then load through one method that starts the list once and refreshes
 * it afterwards. The form and the deletion check their right before anything is sent.
 */
#include "app/modules/groupes/controllers/groupe_api_controller.h"

#include "app/data/instance_scope.h"
#include "app/modules/groupes/controllers/groupe_form.h"
#include "app/services/groupes/groupe_api_service.h"
#include "app/services/permissions/permission_service.h"
#include "app/shell/kit/write_notices.h"
#include "app/translations/app_translations.h"

#include <QPointer>

#include <algorithm>

namespace app {

namespace {

QString groupeListText(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// Only the groups of the establishment listed: a group that names another
// one is left out (an answer that ignored the filter shows nothing foreign).
QList<Groupe> groupesOfEstablishment(const QList<Groupe> &groupes, qint64 instanceId)
{
    // When no group of the answer names an establishment there is nothing to compare, and the list
    // is kept whole. One name is enough to filter: for establishment 7, groups naming 7 and 9 go
    // through the filter, while groups with blank names all stay.
    const bool anyNamed = std::any_of(groupes.cbegin(), groupes.cend(), [](const Groupe &g) {
        return !g.instanceId.value_or(QString()).trimmed().isEmpty();
    });
    if (!anyNamed)
        return groupes;
    return filterByInstance<Groupe>(groupes, [](const Groupe &g) { return g.instanceId; }, instanceId);
}

GroupeApiService::ListQuery groupeServiceQuery(const ListQuery &query, const std::optional<qint64> &scope)
{
    auto q = query.as<GroupeApiService::ListQuery>(QStringLiteral("nom"));
    // Resolved for each request, not when the sources are built, so a page asked for after a
    // change of establishment uses the new one.
    q.instanceId = resolveInstanceId(scope);
    return q;
}

// The empty page repeats the page number and size that were asked for, so it still matches its
// query.
Page<Groupe> noGroupesPage(const GroupeApiService::ListQuery &query)
{
    Page<Groupe> page;
    page.page = query.page;
    page.perPage = query.pageSize;
    return page;
}

// Without an establishment nothing is asked: the list is empty.
QCoro::Task<RestResult<Page<Groupe>>> scopedServerGroupes(GroupeApiService *service, GroupeApiService::ListQuery query)
{
    RestResult<Page<Groupe>> answer;
    if (!query.instanceId) {
        answer.value = noGroupesPage(query);
        co_return answer;
    }
    // Copied out before the query is moved into the service call; the filter below needs it after
    // the wait.
    const qint64 instanceId = *query.instanceId;
    answer = co_await service->page(std::move(query));
    if (answer.ok())
        answer.value->items = groupesOfEstablishment(answer.value->items, instanceId);
    co_return answer;
}

// The query is taken by value so the coroutine keeps its own copy across the wait; a reference to
// the caller's temporary would dangle there.
QCoro::Task<Page<Groupe>> scopedLocalGroupes(GroupeApiService *service, GroupeApiService::ListQuery query)
{
    if (!query.instanceId)
        co_return noGroupesPage(query);
    Page<Groupe> page = co_await service->localPage(std::move(query));
    co_return page;
}

ListController<Groupe>::Sources groupeListSources(GroupeApiService &service,
                                                  std::shared_ptr<std::optional<qint64>> scope)
{
    ListController<Groupe>::Sources sources;
    // The sources capture the service and the shared scope, not the controller, which is still
    // being built when they are made.
    GroupeApiService *target = &service;
    sources.server = [target, scope](ListQuery query) {
        return scopedServerGroupes(target, groupeServiceQuery(query, *scope));
    };
    sources.local = [target, scope](ListQuery query) {
        return scopedLocalGroupes(target, groupeServiceQuery(query, *scope));
    };
    sources.toRow = [](const Groupe &groupe) {
        return QVariantMap{{QStringLiteral("nom"), groupe.nom},
                           {QStringLiteral("created"), GroupeApiController::createdOnText(groupe)},
                           {QStringLiteral("initial"), GroupeApiController::initialOf(groupe.nom)},
                           {QStringLiteral("id"), groupe.id.value_or(QString())}};
    };
    return sources;
}

} // namespace

// Creates the scope, unset, and hands it to the private constructor, so the list's sources and
// m_scope share a single value.
GroupeApiController::GroupeApiController(GroupeApiService &service, QObject *parent)
    : GroupeApiController(service, std::make_shared<std::optional<qint64>>(), parent)
{
}

// The base class is built before the members, so the sources take their copy of the pointer before
// it is moved into m_scope.
GroupeApiController::GroupeApiController(GroupeApiService &service, std::shared_ptr<std::optional<qint64>> scope,
                                         QObject *parent)
    : ListController({QStringLiteral("nom"), QStringLiteral("created")}, groupeListSources(service, scope), parent)
    , m_service(service)
    , m_scope(std::move(scope))
    , m_form(new GroupeForm(this))
{
    setSearchDelay(std::chrono::milliseconds(kSearchDelayMs));
    setPageSize(kPageSize);
    readPermissionsOf(kPermissionResource);
    m_scopeTimer.setSingleShot(true);
    // Each change restarts the wait, so quick changes give one load: changes at 0 and 60 ms lead
    // to a single read at 160 ms.
    m_scopeTimer.setInterval(kScopeReloadDelayMs);
    connect(&m_scopeTimer, &QTimer::timeout, this, [this]() {
        // Back to page 1, since a page number of the former establishment means nothing in the new
        // one. While the rights are still being read nothing is asked here; the load that follows
        // them reads the new scope.
        if (m_entered && permissionsLoaded())
            goToPage(1);
    });
    // A pending reload must not fire once the controller's closed state has changed.
    connect(this, &ControllerBase::closedChanged, this, [this]() { m_scopeTimer.stop(); });
    connect(this, &ListControllerBase::stateChanged, this, &GroupeApiController::onStateChanged);
}

GroupeApiController::~GroupeApiController() = default;

QCoro::Task<void> GroupeApiController::refreshOnScreenEnter()
{
    // Filled while it is unset, so an establishment chosen earlier survives a return to the
    // screen. A session without one leaves it unset, and the next entry tries again.
    if (!*m_scope)
        *m_scope = currentUserInstanceId();
    const bool open = co_await reloadPermissionsOf(kPermissionResource);
    if (!open)
        co_return;
    co_await loadAfterRights();
}

QCoro::Task<void> GroupeApiController::refreshData()
{
    // Taken before the wait: the controller may be gone when the rights arrive, and setting them
    // would then touch destroyed members.
    const auto alive = guard();
    const PermissionFlags flags = co_await PermissionService().refreshFlags(kPermissionResource, permissions());
    if (!alive)
        co_return;
    setPermissions(flags);
    co_await loadAfterRights();
}

QCoro::Task<void> GroupeApiController::loadAfterRights()
{
    // Without the view right nothing is asked (the kit shows the lock).
    if (!m_entered) {
        // Set before the first load, so from here a change of establishment arms the reload timer.
        // Later calls take the other branch and refresh the list already started.
        m_entered = true;
        start();
    } else {
        refresh();
    }
    co_return;
}

std::optional<qint64> GroupeApiController::currentInstanceId() const
{
    return *m_scope;
}

std::optional<qint64> GroupeApiController::effectiveInstanceId() const
{
    // The same resolution as the list's sources use, so this is the establishment the next request
    // will ask for.
    return resolveInstanceId(*m_scope);
}

void GroupeApiController::setCurrentInstance(qint64 instanceId)
{
    // An unset scope equals no id, so the first establishment passes this test. The same one again
    // gives neither a signal nor a reload.
    if (*m_scope == instanceId)
        return;
    *m_scope = instanceId;
    Q_EMIT scopeChanged();
    // A scope set before the entry is read by the entry's own load; a
    // reload then would race it.
    if (m_entered)
        m_scopeTimer.start();
}

void GroupeApiController::goToNextPage()
{
    // On page 3 of 3 nothing is asked.
    if (page() < lastPage())
        goToPage(page() + 1);
}

void GroupeApiController::goToPreviousPage()
{
    if (page() > 1)
        goToPage(page() - 1);
}

QString GroupeApiController::sortField() const
{
    return query().sortField.isEmpty() ? QStringLiteral("nom") : query().sortField;
}

void GroupeApiController::setSortByName()
{
    // An unset sort field reads as "nom", so the first press on the initial order reverses it.
    // After the newest-first sort, a press starts again at ascending.
    if (sortField() == QLatin1String("nom"))
        setSort(QStringLiteral("nom"), !query().descending);
    else
        setSort(QStringLiteral("nom"), false);
}

void GroupeApiController::setSortByRecent()
{
    // Pressing again keeps newest first; this sort has no reverse.
    setSort(QStringLiteral("created_at"), true);
}

void GroupeApiController::setSearchQuery(const QString &text)
{
    setSearch(text);
}

void GroupeApiController::clearSearch()
{
    setSearch(QString());
    // Submits at once; the empty search would otherwise wait out the typing delay.
    submitSearch();
}

void GroupeApiController::toggleViewMode()
{
    m_gridView = !m_gridView;
    Q_EMIT viewChanged();
}

QString GroupeApiController::errorBanner() const
{
    if (state() != ListState::Error || m_bannerDismissed)
        return QString();
    // A failure with a blank message gets the general text, because an empty string means that no
    // banner is shown.
    return errorMessage().trimmed().isEmpty() ? groupeListText("groupe_api_load_error") : errorMessage();
}

void GroupeApiController::dismissErrorBanner()
{
    if (m_bannerDismissed)
        return;
    m_bannerDismissed = true;
    Q_EMIT errorBannerChanged();
}

void GroupeApiController::onStateChanged()
{
    // Reset on each change of state, and before errorBanner() is read below: while dismissed it
    // returns nothing, and the notice would be empty.
    m_bannerDismissed = false;
    Q_EMIT errorBannerChanged();
    // A failed load is told once as it happens; the rows shown stay.
    if (state() == ListState::Error)
        WriteNotices::error(ui(), errorBanner());
}

bool GroupeApiController::showForm()
{
    // The right is checked before the form is reset, so a refusal leaves the form as it was.
    // Editing follows the same order.
    if (!canCreate()) {
        WriteNotices::noPermission(ui());
        return false;
    }
    clearForm();
    return true;
}

bool GroupeApiController::editGroupe(const Groupe &groupe)
{
    if (!canEdit()) {
        WriteNotices::noPermission(ui());
        return false;
    }
    m_form->startEdit(groupe);
    return true;
}

void GroupeApiController::clearForm()
{
    m_form->startCreate();
}

QCoro::Task<bool> GroupeApiController::submitForm()
{
    const bool editing = m_form->isEditing();
    if ((editing && !canEdit()) || (!editing && !canCreate())) {
        WriteNotices::noPermission(ui());
        co_return false;
    }
    // A second press while a write is under way stops here, before it could send the same group
    // twice.
    if (m_form->isSubmitting() || !m_form->validate())
        co_return false;
    std::optional<qint64> editedId;
    if (editing) {
        // The edited group is present because the form is in edit mode. An id such as "" or "0"
        // ends here, with nothing sent.
        editedId = groupeIdOf(*m_form->editedGroupe());
        if (!editedId) {
            WriteNotices::error(ui(), groupeListText("groupe_api_op_error"));
            co_return false;
        }
    }
    // The controller and the form are each watched, since either may be gone when the write
    // answers.
    const auto alive = guard();
    QPointer<GroupeForm> form(m_form);
    form->setSubmitting(true);
    // Copied now, so what is sent no longer depends on the form during the wait.
    const QString nom = form->nom();
    WriteResult<Groupe> result;
    if (editedId)
        result = co_await storing(m_service.updateGroupe(*editedId, nom));
    else
        result = co_await storing(m_service.createGroupe(nom));
    // Neither object is touched from here, yet the caller still learns whether the write was
    // accepted.
    if (!alive || !form)
        co_return !result.outcome.refused();
    form->setSubmitting(false);
    const WriteOutcome &outcome = result.outcome;
    if (outcome.refused()) {
        // The dialog stays open with the name and its mode; the back end's
        // field errors go under the field.
        form->applyServerAnswer(outcome.toResultMap());
        WriteNotices::error(ui(), WriteNotices::text(outcome, "groupe_api_op_error"));
        co_return false;
    }
    // Leaves edit mode before the list is read again. The notice below uses the write's outcome,
    // not the form, so clearing it loses nothing.
    clearForm();
    refresh();
    ui().notify(WriteNotices::text(outcome, "groupe_api_op_success"), WriteNotices::title(outcome), outcome.tone());
    co_return true;
}

QCoro::Task<bool> GroupeApiController::deleteGroupe(Groupe groupe)
{
    // The group is a copy owned by the coroutine, so it stays valid when its row leaves the list.
    // The row is matched by the id's text, the deletion itself goes by the parsed number.
    const QString idText = groupe.id.value_or(QString());
    Deletion deletion{canDeleteGroupe(),
                      groupeIdOf(groupe),
                      groupe.nom,
                      {"groupe_api_delete_title", "groupe_api_delete_body", "groupe_api_delete", "groupe_api_cancel"},
                      "groupe_api_delete_error",
                      "groupe_api_delete_error",
                      "groupe_api_deleted_success",
                      [this, idText]() {
                          removeWhere([&idText](const Groupe &shown) { return shown.id.value_or(QString()) == idText; });
                      }};
    co_return co_await runDeletion(std::move(deletion), [this](qint64 id) { return m_service.deleteGroupe(id); });
}

std::optional<qint64> GroupeApiController::groupeIdOf(const Groupe &groupe)
{
    bool ok = false;
    // " 42 " gives 42, while "", "12a" and "0" give no id. A negative number is accepted.
    const qint64 id = groupe.id.value_or(QString()).trimmed().toLongLong(&ok);
    if (!ok || id == 0)
        return std::nullopt;
    return id;
}

QString GroupeApiController::initialOf(const QString &nom)
{
    const QString trimmed = nom.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    // " alpha" gives "A"; trimming first keeps a leading blank from becoming the initial.
    return trimmed.left(1).toUpper();
}

QString GroupeApiController::createdOnText(const Groupe &groupe)
{
    // Capital MM is the month; mm would print the minutes. An invalid date gives an empty text.
    const QString date = groupe.createdAt.dateTime().toString(QStringLiteral("dd/MM/yyyy"));
    return AppTranslations::trParams(QStringLiteral("groupe_api_created_on"), {{QStringLiteral("date"), date}});
}

} // namespace app
