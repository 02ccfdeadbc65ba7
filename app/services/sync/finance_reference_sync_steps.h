#pragma once

#include "app/services/sync/sync_step.h"

#include <QPointer>

#include <memory>
#include <vector>

namespace app {

class ApiExterneApiService;
class BanqueDao;
class CacheSyncStep;
class CompteJournalierApiService;
class HistoriqueJournauxComptableApiService;
class MentionDao;
class TableSyncStep;
class TypeCompteJournalierApiService;
class TypeDocumentApiService;
class TypePrimeDao;

// The reference tables and the accounts: mention scales, banks, account
// types, daily accounts and their journal, document and bonus types and
// external payment accounts. Each table pushes its pending rows, then reads
// its whole list and drops what the back end no longer holds; the journal
// is a read-only cache of its first page.
// The account types, the accounts, the journal, the document types and the
// external accounts are their services' own entry points (the service
// registered for the run's database, made and registered when missing; the
// step's own otherwise).
class FinanceReferenceSyncSteps : public SyncStepGroup
{
public:
    explicit FinanceReferenceSyncSteps(SyncStepContext context);
    ~FinanceReferenceSyncSteps() override;

    QList<SyncStep> steps() override;

private:
    TypeCompteJournalierApiService &typeService();
    CompteJournalierApiService &compteService();
    HistoriqueJournauxComptableApiService &historiqueService();
    TypeDocumentApiService &typeDocumentService();
    ApiExterneApiService &apiExterneService();
    TableSyncStep &typeStep();
    TableSyncStep &typeDocumentStep();
    TableSyncStep &compteStep();
    CacheSyncStep &historiqueStep();
    TableSyncStep &apiExterneStep();

    SyncStepContext m_context;
    std::unique_ptr<MentionDao> m_mentionDao;
    std::unique_ptr<BanqueDao> m_banqueDao;
    std::unique_ptr<TypePrimeDao> m_typePrimeDao;
    std::vector<std::pair<QString, std::unique_ptr<TableSyncStep>>> m_steps;
    std::unique_ptr<TypeCompteJournalierApiService> m_ownTypeService;
    std::unique_ptr<CompteJournalierApiService> m_ownCompteService;
    std::unique_ptr<HistoriqueJournauxComptableApiService> m_ownHistoriqueService;
    std::unique_ptr<TypeDocumentApiService> m_ownTypeDocumentService;
    QPointer<QObject> m_typeBuiltOn;
    QPointer<QObject> m_compteBuiltOn;
    QPointer<QObject> m_historiqueBuiltOn;
    QPointer<QObject> m_typeDocumentBuiltOn;
    std::unique_ptr<TableSyncStep> m_typeStep;
    std::unique_ptr<TableSyncStep> m_compteStep;
    std::unique_ptr<CacheSyncStep> m_historiques;
    std::unique_ptr<TableSyncStep> m_typeDocumentStep;
    std::unique_ptr<ApiExterneApiService> m_ownApiExterneService;
    QPointer<QObject> m_apiExterneBuiltOn;
    std::unique_ptr<TableSyncStep> m_apiExterneStep;
};

} // namespace app
