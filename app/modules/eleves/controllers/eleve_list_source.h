#pragma once

#include "app/services/eleves/eleve_api_service.h"

#include <QCoroTask>
#include <QPointer>
#include <QVariantMap>

namespace app {

// What the students list asks of the students service, in one place so a
// test can stand in for it. Each call goes to the service given (the
// registered one, made and registered when missing, when none is given).
class EleveListSource
{
public:
    using Query = EleveApiService::ListQuery;

    explicit EleveListSource(EleveApiService *service = nullptr);
    virtual ~EleveListSource();

    // Whether the back end can be used now.
    virtual bool canUseRemote();
    // The list as a result map (`data`, `pagination`; the cache when the
    // back end cannot be used).
    virtual QCoro::Task<QVariantMap> getEleves(Query query);
    // The same page read from the cache alone, as a result map.
    virtual QCoro::Task<QVariantMap> localEleves(Query query);
    virtual QCoro::Task<QVariantMap> getFormData();
    virtual QCoro::Task<QVariantMap> searchParentElevesByPhoneLocal(QString telephone);
    virtual QCoro::Task<QVariantMap> downloadElevesPdfExport(Query filters);
    virtual QCoro::Task<QVariantMap> downloadElevesExcelExport(Query filters);
    virtual QCoro::Task<QVariantMap> downloadElevesImportTemplate();
    virtual QCoro::Task<QVariantMap> previewElevesImportExcel(QString path, QString fileName);
    virtual QCoro::Task<QVariantMap> importElevesExcel(QString path, QString fileName);
    virtual QCoro::Task<QVariantMap> updateMatricule(qint64 id, QString matricule);

protected:
    EleveApiService &service();

private:
    QPointer<EleveApiService> m_service;
};

} // namespace app
