/*
 * Adapts the external accounts service to the three calls in DjomyAccounts: fromService() fills
 * them with coroutines, and both writes share one field mapping.
 */
#include "app/modules/djomy/controllers/djomy_account_calls.h"

#include "app/services/api_externes/api_externe_api_service.h"

namespace app {

namespace {

// The optional type, token and secretKey are handed over as they are, with no default put in their
// place.
ApiExterneApiService::Fields djomyFieldsOf(const DjomyAccountChange &change)
{
    ApiExterneApiService::Fields fields;
    fields.nom = change.nom;
    fields.url = change.url;
    fields.type = change.type;
    fields.method = change.method;
    fields.timeout = change.timeout;
    fields.token = change.token;
    fields.secretKey = change.secretKey;
    return fields;
}

} // namespace

DjomyAccounts DjomyAccountCalls::fromService()
{
    ApiExterneApiService::ensureRegistered();
    DjomyAccounts calls;
    // The lambdas capture nothing and look the service up at each call, so a suspended coroutine
    // never depends on the closure that started it.
    calls.list = []() -> QCoro::Task<DjomyAccountList> {
        ApiExterneApiService::ListQuery query;
        query.page = 1;
        query.pageSize = 100;
        const Page<ApiExterne> page = co_await ApiExterneApiService::ensureRegistered().getAll(query);
        // Reached only when getAll() returned; an exception from it passes to the awaiting
        // controller instead of becoming ok = false.
        DjomyAccountList listed;
        listed.ok = true;
        listed.accounts = page.items;
        co_return listed;
    };
    calls.update = [](qint64 id, DjomyAccountChange change) -> QCoro::Task<WriteResult<ApiExterne>> {
        const ApiExterneApiService::Fields fields = djomyFieldsOf(change);
        WriteResult<ApiExterne> written = co_await ApiExterneApiService::ensureRegistered().update(id, fields);
        co_return written;
    };
    calls.create = [](DjomyAccountChange change) -> QCoro::Task<WriteResult<ApiExterne>> {
        const ApiExterneApiService::Fields fields = djomyFieldsOf(change);
        WriteResult<ApiExterne> written = co_await ApiExterneApiService::ensureRegistered().create(fields);
        co_return written;
    };
    return calls;
}

} // namespace app
