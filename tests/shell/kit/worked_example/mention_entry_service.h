#pragma once

#include "tests/shell/kit/worked_example/mention_entry.h"
#include "tests/shell/kit/worked_example/mention_entry_dao.h"

#include "app/services/rest/rest_service_base.h"
#include "app/services/sync/table_sync_config.h"
#include "app/shell/kit/list_query.h"
#include "app/utils/page.h"
#include "app/utils/write_outcome.h"

#include <QCoroTask>

namespace example {

// The feature service of the example: reads go to the back end (its REST
// policy and session through RestServiceBase) and, when it cannot answer,
// to the local table; writes are local-first: the row is stored pending
// under a temporary id, then sent through the table's sync step.
class MentionEntryService : public app::RestServiceBase
{
    Q_OBJECT
public:
    static inline const QString kResource = QStringLiteral("/mentions");
    static inline const QString kTable = QStringLiteral("mentions");

    MentionEntryService(app::AppDatabase &database, app::RestContext context, QObject *parent = nullptr);

    const MentionEntryDao &dao() const { return m_dao; }

    QCoro::Task<app::RestResult<app::Page<MentionEntry>>> page(app::ListQuery query);
    QCoro::Task<app::Page<MentionEntry>> localPage(app::ListQuery query);

    // Saved (the back end's id in the outcome), kept locally, refused (the
    // row stays, marked 'error', with the field errors), or needs sign-in.
    QCoro::Task<app::WriteOutcome> create(MentionEntry entry);

    // The synchronisation entry point: how the table's step pushes and pulls.
    app::TableSyncConfig syncConfig() const;

private:
    QCoro::Task<void> storeServerRow(QJsonObject json, bool fromServer) const;

    app::AppDatabase &m_database;
    MentionEntryDao m_dao;
};

} // namespace example
