#pragma once

#include "app/services/sync/sync_step.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QPair>
#include <QUrlQuery>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace app {

// What the structure steps share on top of the run's context: sending one
// request and judging its answer, replacing a row created here by the back
// end's (with every local reference to it), and keeping a refusal on its row.
class StructureSyncSupport
{
public:
    enum class Outcome {
        Done,        // 2xx with success true
        KeptLocally, // the back end was not reached
        Refused,     // 4xx other than 401, 408, 429: sending again cannot help
        Failed,      // anything else: tried again next run
    };
    struct Answer
    {
        Outcome outcome = Outcome::Failed;
        int status = 0;
        // success, message, data, errors, status_code, pendingSync
        QVariantMap result;
        QJsonValue data;
        QJsonObject body;

        bool done() const { return outcome == Outcome::Done; }
        QString message() const { return result.value(QStringLiteral("message")).toString(); }
        // "last_page" at the top level or in the paging block; 1 when absent.
        int lastPage() const;
    };
    using References = QList<QPair<QString, QString>>;

    explicit StructureSyncSupport(SyncStepContext context);

    SyncService &service() const { return m_context.service; }
    AppDatabase &database() const { return m_context.database; }

    QCoro::Task<Answer> send(QByteArray method, QString path, QJsonObject body = {}, QUrlQuery query = {});
    // The back end can be used and, when a session is known, it holds a token.
    bool isOnline() const;
    QCoro::Task<bool> hasToken() const;

    // In one transaction: every column of `references` naming `oldId` takes
    // `newId`, the old row goes, and `storeServerRow` writes the back end's.
    QCoro::Task<void> replaceLocalRow(QString table, References references, QVariant oldId, QVariant newId,
                                      std::function<QCoro::Task<void>()> storeServerRow) const;
    // The refusal stays on the row ("error") and enters the failure log.
    QCoro::Task<void> refuse(QString table, QVariant id, QString label, QString category, Answer answer) const;

    static void log(const QString &line);
    // Integer value of an id; 0 when absent or not a whole number.
    static qint64 idOf(const QVariant &value);
    static std::optional<qint64> jsonId(const QJsonValue &value);

private:
    SyncStepContext m_context;
};

} // namespace app
