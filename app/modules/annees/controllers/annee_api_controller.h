#pragma once

#include "app/data/models/annee.h"
#include "app/shell/kit/list_controller.h"

#include <QCoroTask>
#include <QVariantList>

#include <optional>

namespace app {

class AnneeApiService;
class AnneeForm;

// The academic years screen and its dialog: the kit's list over the year
// service's two sources (30 a page, search, an establishment filter), the
// months the back end offers, the form, and the save, deletion and
// activation, each told through the UI port. Every right of the screen is
// "modifier_ecole".
class AnneeApiController : public ListController<Annee>
{
    Q_OBJECT
    Q_PROPERTY(bool submitting READ isSubmitting NOTIFY submittingChanged)
public:
    static constexpr const char *kPermissionKey = "modifier_ecole";
    static constexpr int kPageSize = 30;

    explicit AnneeApiController(AnneeApiService &service, QObject *parent = nullptr);
    ~AnneeApiController() override;

    // Started by the registry: the first page and the months.
    void onInit();

    AnneeApiService &yearService() const { return m_service; }
    AnneeForm *form() const { return m_form; }

    // The establishment the screen was opened for. A user who is neither an
    // administrator nor of that establishment sees their own years.
    void setCurrentInstance(std::optional<qint64> instanceId);
    std::optional<qint64> currentInstanceId() const { return m_currentInstanceId; }
    // Page 1 again, shown as a reload until it ends.
    void refreshAnnees();
    bool isRefreshing() const { return m_refreshing; }

    void loadMonths();
    // Each a map with "id" and "nom"; empty while the back end was not reached.
    const QVariantList &moisDisponibles() const { return m_mois; }

    // The four figures of the page shown.
    struct Figures
    {
        int total = 0;
        // The first active year's description; none when the page has none.
        std::optional<QString> active;
        int tranche = 0;
        int mois = 0;
    };
    Figures figures() const;

    void addAnnee();
    void editAnnee(const Annee &annee);
    // Creates or updates the year of the form (the dialog checked it);
    // answers whether the year was stored.
    QCoro::Task<bool> submitForm();
    bool isSubmitting() const { return m_submitting; }
    // After the question; nothing without the right.
    QCoro::Task<void> deleteAnnee(Annee annee);
    // After the question: the one active year of its establishment, the
    // session's year label follows, and the home route replaces every route.
    QCoro::Task<void> activeAnnee(Annee annee);

    // "Erreurs de validation:" and one line per field, or the message.
    static QString saveFailureText(const QVariantMap &result);

Q_SIGNALS:
    void monthsChanged();
    void submittingChanged(bool submitting);
    void refreshingChanged(bool refreshing);

private:
    void setSubmitting(bool submitting);
    void setRefreshing(bool refreshing);
    void notifyFailure(const QString &message);
    std::optional<qint64> allowedInstance() const;
    QCoro::Task<void> refreshAppAfterActivation(Annee annee, QVariant data);

    AnneeApiService &m_service;
    AnneeForm *m_form = nullptr;
    QVariantList m_mois;
    std::optional<qint64> m_currentInstanceId;
    bool m_submitting = false;
    bool m_refreshing = false;
    bool m_started = false;
};

} // namespace app
