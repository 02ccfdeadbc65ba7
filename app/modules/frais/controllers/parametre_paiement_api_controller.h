#pragma once

#include "app/data/models/annee.h"
#include "app/data/models/classe.h"
#include "app/data/models/parametre_paiement.h"
#include "app/shell/kit/list_controller.h"
#include "app/utils/money.h"

#include <QList>

#include <optional>

namespace app {

class ParametrePaiementApiService;

// The payment parameters of the chosen school year, for the registration
// fees tab and the "/parametres-paiement" screen: the list (a name filter,
// search, pages), the two fee figures of the year and the number of
// registration parameters over every page, and the form of one parameter.
class ParametrePaiementApiController : public ListController<ParametrePaiement>
{
    Q_OBJECT
public:
    static inline const QString kPermissionResource = QStringLiteral("frais_scolarite");
    static inline const QString kAnneeFilter = QStringLiteral("annee_id");
    static inline const QString kNomFilter = QStringLiteral("nom");

    explicit ParametrePaiementApiController(ParametrePaiementApiService &service, QObject *parent = nullptr);
    ~ParametrePaiementApiController() override;

    // Reads the years and classes, picks the current year, then loads the
    // list and the figures.
    void open();

    const QList<Annee> &annees() const { return m_annees; }
    const QList<Classe> &classes() const { return m_classes; }
    std::optional<qint64> selectedAnneeId() const;
    void selectAnnee(std::optional<qint64> anneeId);
    QString nomFilter() const { return query().filters.value(kNomFilter).toString(); }
    // "" (every name), "frais_inscription" or "frais_reinscription".
    void filterByNom(const QString &nom);

    // The figures of the selected year; none: not set.
    std::optional<Money> fraisInscription() const { return m_fraisInscription; }
    std::optional<Money> fraisReinscription() const { return m_fraisReinscription; }
    // Registration and re-registration parameters over every page.
    qint64 registrationCount() const { return m_registrationCount; }
    void loadFigures();

    // The form.
    struct Form
    {
        std::optional<qint64> editingId;
        QString nom = QStringLiteral("frais_inscription");
        std::optional<qint64> classeId; // none: every class
        std::optional<Money> montant;
        QString description;
    };
    const Form &form() const { return m_form; }
    void setForm(const Form &form) { m_form = form; }
    void startCreate(const QString &nom = QStringLiteral("frais_inscription"));
    bool startEdit(qint64 id);
    bool save();
    void remove(qint64 id);

    // "FRAIS INSCRIPTION" from "frais_inscription".
    static QString displayName(const QString &nom);

Q_SIGNALS:
    void choicesChanged();
    void figuresChanged();
    void saved(const app::WriteOutcome &outcome);
    void formProblem(const QString &message);

private:
    QCoro::Task<void> loadChoices();
    struct Figures
    {
        std::optional<Money> inscription;
        std::optional<Money> reinscription;
        qint64 count = 0;
    };
    static QCoro::Task<Figures> readFigures(ParametrePaiementApiService *service, std::optional<qint64> anneeId);

    ParametrePaiementApiService &m_service;
    QList<Annee> m_annees;
    QList<Classe> m_classes;
    Form m_form;
    std::optional<Money> m_fraisInscription;
    std::optional<Money> m_fraisReinscription;
    qint64 m_registrationCount = 0;
    RequestGeneration m_figures;
    bool m_saving = false;
};

} // namespace app
