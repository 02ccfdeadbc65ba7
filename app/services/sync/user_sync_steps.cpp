/*
 * Runs the users table through the generic table step and exposes it to a sync run as one step,
 * with a second entry point that sends a single row. Both entry points first call `tableStep()`,
 * which picks the user service to work with and keeps a step bound to it. The configuration built
 * for that step routes storing, planning, answers and removal back to the same service. The
 * lambdas hold raw pointers to the service and to this object, so both must outlive the steps
 * built on them.
 */
#include "app/services/sync/user_sync_steps.h"

#include "app/core/service_registry.h"
#include "app/database/daos/user_dao.h"
#include "app/services/sync/sync_exchange.h"
#include "app/services/sync/sync_log_texts.h"
#include "app/services/sync/sync_rest_client.h"
#include "app/services/users/user_api_service.h"

#include <QDebug>

namespace app {

namespace {

UserApiService::RowPass userRowPass(PushKind kind)
{
    switch (kind) {
    case PushKind::Deletion:
        return UserApiService::RowPass::Deletion;
    case PushKind::Update:
        return UserApiService::RowPass::Update;
    case PushKind::Creation:
        break;
    }
    return UserApiService::RowPass::Creation;
}

// With an empty "prenom" and "nom" set to "Durand", trimming drops the joining space and leaves
// "Durand"; with both empty, a row of id 42 gives "#42".
QString userRowLabel(const QVariantMap &row)
{
    const QString name = (row.value(QStringLiteral("prenom")).toString() + QLatin1Char(' ') +
                          row.value(QStringLiteral("nom")).toString())
                             .trimmed();
    return name.isEmpty() ? QStringLiteral("#") + row.value(QStringLiteral("id")).toString() : name;
}

// A free coroutine taking its arguments by value: the row and the service pointer live in its own
// frame, so they survive the suspension even if the calling lambda is gone.
QCoro::Task<std::optional<PushPlan>> planUserRow(UserApiService *service, QVariantMap row, PushKind kind)
{
    std::optional<HttpRequest> request = co_await service->pushRequest(row, userRowPass(kind));
    if (!request)
        co_return std::nullopt;
    PushPlan plan;
    plan.request = std::move(*request);
    plan.label = userRowLabel(row);
    co_return plan;
}

} // namespace

UserSyncSteps::UserSyncSteps(SyncStepContext context)
    : m_context(context)
{
}

UserSyncSteps::~UserSyncSteps() = default;

TableSyncConfig UserSyncSteps::configFor(UserApiService &service)
{
    UserApiService *users = &service;
    TableSyncConfig c;
    c.key = QStringLiteral("users");
    c.resource = UserApiService::kResource;
    c.label = QStringLiteral("utilisateurs");
    c.table = &users->userDao().table();
    c.store = [users](QJsonObject json, bool fromServer) { return users->storeListedUser(std::move(json), fromServer); };
    c.storePage = [users](QList<QJsonObject> rows, bool fromServer) {
        return users->storeListedUsers(std::move(rows), fromServer);
    };
    // The reconciliation lists and stores every user: no separate pull.
    c.pull = false;
    c.reconcile = true;
    c.reconcilePageSize = UserApiService::kReconcilePageSize;
    c.recordFailures = true;
    c.stopsRun = true;
    c.refusedDeletionRestores = true;
    c.planPush = [users](QVariantMap row, PushKind kind) { return planUserRow(users, std::move(row), kind); };
    c.serverRow = [](const QVariantMap &row, QJsonObject data) {
        return UserApiService::serverRowOf(row, std::move(data));
    };
    c.serverRowWriter = [users](QJsonObject json) { return users->serverRowWrite(std::move(json)); };
    c.acceptedAnswer = [users](qint64 id, const QJsonObject &body) { users->acceptedAnswer(id, body); };
    c.removeLocalRow = [users](qint64 id) { return users->removeLocalUser(id); };
    return c;
}

// The returned reference holds until a later call binds another service, since that call replaces
// the step.
TableSyncStep &UserSyncSteps::tableStep()
{
    UserApiService *registered = nullptr;
    try {
        registered = ServiceRegistry::instance().findOrNull<UserApiService>();
    } catch (...) {
        // A failing registry lookup counts as no registered service, so the step falls back to its
        // own.
        registered = nullptr;
    }
    UserApiService *wanted = nullptr;
    // Compares addresses: a registered service working on another database object would write
    // users outside the one this run synchronises.
    if (registered && &registered->database() == &m_context.database) {
        wanted = registered;
    } else {
        // Created once and kept, so falling back again later reuses the same instance.
        if (!m_ownService)
            m_ownService = std::make_unique<UserApiService>(m_context.client.context(), &m_context.database);
        wanted = m_ownService.get();
    }
    if (!m_step || wanted != m_bound) {
        m_step = std::make_unique<TableSyncStep>(configFor(*wanted), m_context.service, m_context.client);
        // Set after the step exists: if building it throws, the old step and its binding still
        // match.
        m_bound = wanted;
    }
    return *m_step;
}

QList<SyncStep> UserSyncSteps::steps()
{
    SyncStep step;
    step.name = kStep;
    step.table = UserApiService::kTable;
    // The service is chosen when the step runs, not when this list is built.
    step.run = [this](SyncFence fence) { return run(std::move(fence)); };
    step.pushRow = [this](SyncFence fence, QVariant id) { return pushRow(std::move(fence), std::move(id)); };
    return {step};
}

QCoro::Task<SyncStepResult> UserSyncSteps::run(SyncFence fence)
{
    TableSyncStep &users = tableStep();
    try {
        SyncStepResult result = co_await users.run(std::move(fence));
        co_return result;
    } catch (const SyncCancelled &) {
        // Caught ahead of the general handler so that a cancellation is passed on without being
        // logged as a failure.
        throw;
    } catch (const std::exception &e) {
        SyncExchange::log(SyncLogTexts::line(SyncLogEvent::Failed, users.config().key, users.config().label)
                              .arg(QString::fromUtf8(e.what())));
        throw;
    }
}

QCoro::Task<WriteOutcome> UserSyncSteps::pushRow(SyncFence fence, QVariant id)
{
    WriteOutcome outcome = co_await tableStep().pushOne(std::move(fence), std::move(id));
    co_return outcome;
}

} // namespace app
