#pragma once

#include "app/data/models/annee.h"
#include "app/data/models/frais_fourniture.h"
#include "app/shell/kit/list_controller.h"
#include "app/utils/money.h"

#include <QList>

#include <optional>

namespace app {

class FraisFournitureApiService;

// The supplies tab's controller: the supplies fees of the chosen year, the
// establishment's switch (changed online only, put back when the back end
// does not take it), whether the program is offline, and the fee form.
class FraisFournitureApiController : public ListController<FraisFourniture>
{
    Q_OBJECT
public:
    static inline const QString kPermissionResource = QStringLiteral("frais_scolarite");
    static inline const QString kAnneeFilter = QStringLiteral("annee_id");

    explicit FraisFournitureApiController(FraisFournitureApiService &service, QObject *parent = nullptr);
    ~FraisFournitureApiController() override;

    void open();

    const QList<Annee> &annees() const { return m_annees; }
    std::optional<qint64> selectedAnneeId() const;
    void selectAnnee(std::optional<qint64> anneeId);

    // The switch as last known; none before the back end told it.
    std::optional<bool> moduleEnabled() const { return m_moduleEnabled; }
    bool moduleChanging() const { return m_moduleChanging; }
    // Shows `enabled` at once and asks the back end; refused or offline,
    // the switch goes back.
    void setModuleEnabled(bool enabled);
    void loadModuleSetting();
    // The connectivity service's network flag, watched.
    bool networkOffline() const { return m_networkOffline; }

    struct Form
    {
        std::optional<qint64> editingId;
        QString nom;
        std::optional<Money> montant;
        bool statut = true;
    };
    const Form &form() const { return m_form; }
    void setForm(const Form &form) { m_form = form; }
    void startCreate() { m_form = Form(); }
    bool startEdit(qint64 id);
    bool save();
    void remove(qint64 id);

Q_SIGNALS:
    void choicesChanged();
    void moduleChanged();
    void networkChanged();
    void saved(const app::WriteOutcome &outcome);
    void formProblem(const QString &message);

private:
    QCoro::Task<void> loadChoices();
    void watchConnectivity();

    FraisFournitureApiService &m_service;
    QList<Annee> m_annees;
    Form m_form;
    std::optional<bool> m_moduleEnabled;
    bool m_moduleChanging = false;
    bool m_networkOffline = false;
    RequestGeneration m_moduleLoads;
    bool m_saving = false;
};

} // namespace app
