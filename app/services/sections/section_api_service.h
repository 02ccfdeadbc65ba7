#pragma once

#include "app/data/models/section.h"
#include "app/services/rest/rest_service_base.h"
#include "app/services/sync/table_sync_config.h"
#include "app/utils/page.h"
#include "app/utils/write_outcome.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace app {

class AppDatabase;
class SectionDao;

// The sections of the establishment ("/sections"): how a cycle, or one class
// of a cycle, divides its school year into sessions. Reads go to the back end
// and, when it cannot answer, to the local table with the same query. Writes
// are local-first (an offline creation under a temporary id) and are sent
// through the sections' synchronisation step, whose routes come from
// `syncConfig()`: every write on "/sections" is sent from there.
//
// A second section of the same name (blanks and case aside), cycle and class
// (or no class) in the establishment is refused before anything is written.
// Writes work in the session's establishment and are refused without one.
class SectionApiService : public RestServiceBase
{
    Q_OBJECT
public:
    // Not to be read while statics are being made (feature declarations
    // spell the names out).
    static inline const QString kResource = QStringLiteral("/sections");
    static inline const QString kTable = QStringLiteral("sections");
    // The permission resource of the sections screen ("afficher_section", ...).
    static inline const QString kPermissionResource = QStringLiteral("section");

    explicit SectionApiService(RestContext context = RestContext::fromRegistry(), AppDatabase *database = nullptr,
                               QObject *parent = nullptr);
    ~SectionApiService() override;

    // Later calls do nothing.
    QCoro::Task<SectionApiService *> onInit();
    // The registered service, made and registered (permanent) when missing.
    static SectionApiService &ensureRegistered();

    const SectionDao &dao() const { return *m_dao; }
    AppDatabase &database() const { return m_database; }

    // What a list of sections asks for; the same query goes to the back end
    // and to the local table.
    struct ListQuery
    {
        int page = 1;
        int pageSize = 30;
        QString search; // inside the name or the code, any case
        QString cycle;  // exact; empty: every cycle
        // The back end's sort field; the local page sorts by name.
        QString sortField = QStringLiteral("nom");
        bool descending = false;
    };
    // A page from the back end, each section stored under the conflict rule.
    QCoro::Task<RestResult<Page<Section>>> page(ListQuery query);
    // The same page from the local table (by name, without case).
    QCoro::Task<Page<Section>> localPage(ListQuery query);
    // Every live local section of the establishment, by name: what the
    // session codes of a class are resolved from.
    QCoro::Task<QList<Section>> localSections();
    // The first page of 100 from the back end stored locally, then
    // `localSections()`; offline, only the local ones.
    QCoro::Task<QList<Section>> refreshedSections();

    // What a section form gives; the session codes follow from the code and
    // the number of sessions.
    struct Draft
    {
        QString nom;
        QString cycle;
        QString code;
        qint64 nombreSessions = 0;
        // None: the section applies to the whole cycle.
        std::optional<qint64> classeId;
    };
    // Another live section of the establishment with the draft's name,
    // cycle and class (`excludeId` aside).
    QCoro::Task<bool> isDuplicate(Draft draft, std::optional<qint64> excludeId = std::nullopt);
    // "Une section « nom » existe déjà pour le cycle X (sans classe) dans
    // cette école" / "... pour le cycle X et cette classe dans cette école".
    static QString duplicateMessage(const Draft &draft);

    // Saved: the record under the back end's id. Kept locally: under its
    // temporary id, sent by the next run. Refused (the back end, or a
    // duplicate here: status 0, nothing written): the message to show.
    QCoro::Task<WriteResult<Section>> createSection(Draft draft);
    // A section missing here is refused ("Section non trouvée localement").
    QCoro::Task<WriteResult<Section>> updateSection(qint64 id, Draft draft);
    // Soft delete, then the deletion is sent; a section that never reached
    // the back end is removed here only. Refused: the section is back as it
    // was. No live section of that id: refused ("Section non trouvée").
    QCoro::Task<WriteOutcome> deleteSection(qint64 id);

    // The synchronisation entry point: pushed first (the six-key body),
    // then pulled; a creation is recognised again by its name, cycle and
    // class within the establishment.
    TableSyncConfig syncConfig() const;

private:
    std::optional<qint64> establishment() const;
    QCoro::Task<WriteResult<Section>> pushStored(qint64 id);

    std::unique_ptr<SectionDao> m_dao;
    AppDatabase &m_database;
    bool m_initialized = false;
};

} // namespace app
