#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QUrlQuery>
#include <QVariantMap>

#include <functional>

namespace app {

class SyncRestClient;
class SyncService;
class SyncedTable;

// What the fee-setting steps share for one table: a request to the back end
// read into the service-result form, the replacement of a local row by the
// server's, and a refusal kept on the row.
class FeeSyncExchange
{
public:
    struct Answer
    {
        bool answered = false; // the back end sent a status
        int status = 0;
        // success, pendingSync, message, data, errors, status_code, pagination
        QVariantMap result;
        // The envelope's own texts (message, error, field messages), for the
        // tests on what the back end said.
        QString serverText;
        // The answer's body as sent, when it was an object.
        QJsonObject body;

        // A 2xx whose envelope says success.
        bool accepted() const;
        bool networkFailure() const { return !answered; }
        // The back end read the request and refused it for good.
        bool refused() const;
        QString message() const;
        QVariant data() const;
    };

    FeeSyncExchange(SyncService &service, SyncRestClient &client, const SyncedTable &table, QString category,
                    QString action);

    QCoro::Task<Answer> send(QByteArray method, QString path, QJsonObject body = {}, QUrlQuery query = {}) const;

    // The server's row takes the place of the local one: the local row goes
    // when the ids differ, and `store` writes the server's, in one
    // transaction.
    QCoro::Task<void> adopt(qint64 localId, qint64 serverId, std::function<QCoro::Task<void>()> store) const;

    // A refused change is kept on the row as an error and entered in the
    // failure log; the push lists leave such rows alone until they are
    // edited again.
    QCoro::Task<void> refuse(qint64 id, QString label, Answer answer) const;

    // Updates the named columns of one row (names fixed in code).
    QCoro::Task<void> updateColumns(qint64 id, QVariantMap values) const;

    // Rows refused before and not edited since: not sent again.
    static bool isErrorStatus(const QVariantMap &row);
    // An id as the rows and answers carry it; 0 when absent or no integer.
    static qint64 idOf(const QVariant &value);
    static void log(const QString &line);

private:
    SyncService &m_service;
    SyncRestClient &m_client;
    const SyncedTable &m_table;
    QString m_category;
    QString m_action;
};

} // namespace app
