#pragma once

#include <QCoroTask>
#include <QObject>
#include <QVariantMap>

namespace app {

class HttpClient;

// Sends a visitor's request for a new establishment to the public resource
// "/demandes-ecole/app": no token, no retry, nothing kept on the device.
class DemandeEcoleApiService : public QObject {
    Q_OBJECT
public:
    // Empty: the build's base URL.
    explicit DemandeEcoleApiService(QString baseUrl = QString(), QObject *parent = nullptr);
    ~DemandeEcoleApiService() override;

    // Never throws: `success`, `message` and, after a refusal with a JSON
    // body, `errors`. A JSON object answered with a 2xx is returned as is.
    QCoro::Task<QVariantMap> submitSchoolRequest(QString address, QString contactName, QString email, QString message,
                                                 QString phone, QString role, QString schoolName, QString students);

private:
    HttpClient *m_client;
};

} // namespace app
