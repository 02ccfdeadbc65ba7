#pragma once

#include "app/data/models/api_externe.h"
#include "app/data/models/compte_journalier.h"
#include "app/data/models/type_compte_journalier.h"
#include "app/services/comptes_journaliers/compte_journalier_statistics.h"
#include "app/shell/kit/list_controller.h"
#include "app/shell/kit/request_generation.h"

#include <QCoroTask>

namespace app {

class CompteJournalierApiService;
class CompteJournalierForm;
class TypeCompteJournalierApiService;

// The "/comptes-journalier" screen's controller: the kit's list of the
// establishment's daily accounts, 30 a page (the newest load wins), searched
// 500 ms after the last keystroke; the three figures of every account stored
// here (not of the page); the table or grid layout; the account form with
// the types and the external payment accounts offered (the local "Paiement"
// accounts), the deletion after a question and the way to an account's
// journal. Rights: the "compte_journalier" keys.
class CompteJournalierController : public ListController<CompteJournalier>
{
    Q_OBJECT
public:
    static inline const QString kPermissionResource = QStringLiteral("compte_journalier");
    static inline const QString kJournalRoute = QStringLiteral("/historiques-journaux-comptables");
    static constexpr int kSearchDelayMs = 500;
    static constexpr int kPageSize = 30;

    CompteJournalierController(CompteJournalierApiService &service, TypeCompteJournalierApiService &types,
                               QObject *parent = nullptr);
    ~CompteJournalierController() override;

    QCoro::Task<void> refreshOnScreenEnter();

    bool isTableView() const { return m_tableView; }
    void toggleViewMode();

    const CompteJournalierStatistics &statistics() const { return m_statistics; }
    const QList<TypeCompteJournalier> &typesCompte() const { return m_types; }
    const QList<ApiExterne> &apiExternesPaiement() const { return m_externes; }
    // Both lists read again; the newest read of each wins.
    void loadTypesCompte();
    void loadApiExternesPaiement();

    CompteJournalierForm *form() const { return m_form; }
    bool showForm();
    bool editItem(const CompteJournalier &compte);
    QCoro::Task<bool> submitForm();
    QCoro::Task<bool> deleteItem(CompteJournalier compte);
    // The journal of the account, filtered on it.
    void openHistorique(const CompteJournalier &compte);

Q_SIGNALS:
    void viewChanged();
    void statisticsChanged();
    void choicesChanged();

private:
    void loadStatistics();

    CompteJournalierApiService &m_service;
    TypeCompteJournalierApiService &m_typeService;
    CompteJournalierForm *m_form = nullptr;
    CompteJournalierStatistics m_statistics;
    QList<TypeCompteJournalier> m_types;
    QList<ApiExterne> m_externes;
    RequestGeneration m_statsLoads;
    RequestGeneration m_typeLoads;
    RequestGeneration m_externeLoads;
    bool m_entered = false;
    bool m_tableView = true;
};

} // namespace app
