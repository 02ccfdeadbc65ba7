/*
 * Gives the student list its data by handing each request to EleveApiService and returning the
 * service's result map. The service is looked up on first use unless the constructor received one.
 * Local pages take a different path: they arrive as a ListPage, are converted to a map here, and a
 * standard exception becomes a failed result. The other requests catch nothing, so their
 * exceptions reach the awaiting caller.
 */
#include "app/modules/eleves/controllers/eleve_list_source.h"

#include <QVariantList>

#include <exception>

namespace app {

namespace {

QVariantMap localEleveListResult(const ListPage &page)
{
    QVariantList data;
    data.reserve(page.items.size());
    for (const QVariantMap &item : page.items)
        data << item;
    const QVariantMap pagination{{QStringLiteral("current_page"), page.page},
                                 {QStringLiteral("last_page"), page.lastPage},
                                 {QStringLiteral("per_page"), page.perPage},
                                 {QStringLiteral("total"), page.total}};
    // "fromCache" lets the reader tell these rows from an online answer.
    return {{QStringLiteral("success"), true},
            {QStringLiteral("data"), data},
            {QStringLiteral("pagination"), pagination},
            {QStringLiteral("fromCache"), true}};
}

} // namespace

// A null service is allowed; service() then finds one at the first request.
EleveListSource::EleveListSource(EleveApiService *service)
    : m_service(service)
{
}

EleveListSource::~EleveListSource() = default;

EleveApiService &EleveListSource::service()
{
    // The lookup waits until a request needs it, so building this object does not register the
    // service. The result is kept for later calls.
    if (!m_service)
        m_service = &EleveApiService::ensureRegistered();
    return *m_service;
}

bool EleveListSource::canUseRemote()
{
    // The state is asked for at each call and not stored, so the answer can change between two
    // requests.
    return service().isOnline();
}

// The query is taken by value because a coroutine may outlive the caller's own variable; the copy
// lives in the coroutine's frame.
QCoro::Task<QVariantMap> EleveListSource::getEleves(Query query)
{
    const QVariantMap result = co_await service().getEleves(std::move(query));
    co_return result;
}

QCoro::Task<QVariantMap> EleveListSource::localEleves(Query query)
{
    QVariantMap result;
    try {
        const ListPage page = co_await service().localPage(std::move(query));
        result = localEleveListResult(page);
    } catch (const std::exception &e) {
        // A failed result has a message but no "data" or "pagination", so "success" must be
        // checked first. Exceptions not derived from std::exception still pass through.
        result = {{QStringLiteral("success"), false}, {QStringLiteral("message"), QString::fromUtf8(e.what())}};
    }
    co_return result;
}

QCoro::Task<QVariantMap> EleveListSource::getFormData()
{
    const QVariantMap result = co_await service().getFormData();
    co_return result;
}

QCoro::Task<QVariantMap> EleveListSource::searchParentElevesByPhoneLocal(QString telephone)
{
    const QVariantMap result = co_await service().searchParentElevesByPhoneLocal(std::move(telephone));
    co_return result;
}

QCoro::Task<QVariantMap> EleveListSource::downloadElevesPdfExport(Query filters)
{
    const QVariantMap result = co_await service().downloadElevesPdfExport(std::move(filters));
    co_return result;
}

QCoro::Task<QVariantMap> EleveListSource::downloadElevesExcelExport(Query filters)
{
    const QVariantMap result = co_await service().downloadElevesExcelExport(std::move(filters));
    co_return result;
}

QCoro::Task<QVariantMap> EleveListSource::downloadElevesImportTemplate()
{
    const QVariantMap result = co_await service().downloadElevesImportTemplate();
    co_return result;
}

QCoro::Task<QVariantMap> EleveListSource::previewElevesImportExcel(QString path, QString fileName)
{
    const QVariantMap result = co_await service().previewElevesImportExcel(std::move(path), std::move(fileName));
    co_return result;
}

QCoro::Task<QVariantMap> EleveListSource::importElevesExcel(QString path, QString fileName)
{
    const QVariantMap result = co_await service().importElevesExcel(std::move(path), std::move(fileName));
    co_return result;
}

QCoro::Task<QVariantMap> EleveListSource::updateMatricule(qint64 id, QString matricule)
{
    const QVariantMap result = co_await service().updateMatricule(id, std::move(matricule));
    co_return result;
}

} // namespace app
