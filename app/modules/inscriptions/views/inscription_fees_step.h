#pragma once

#include <QColor>
#include <QWidget>

class QFrame;
class QLabel;
class QVBoxLayout;

namespace app {

class InscriptionApiController;
class InscriptionDynamicRemisesSection;
class InscriptionFraisFournitureSection;
class InscriptionFraisLoadingOverlay;
class InscriptionFraisSummaryCards;
class InscriptionModePaiementSection;
class InscriptionPaiementAvanceCard;
class InscriptionPaymentMeansSection;
class InscriptionRemiseAnnuelleBanner;

// What an edit shows above the fees: the tuition balance (total, paid,
// left) and, when the enrolment type changes, the registration fee already
// paid, the new one and the difference.
class InscriptionEditBalancePanels : public QWidget {
    Q_OBJECT
public:
    explicit InscriptionEditBalancePanels(InscriptionApiController &controller, QWidget *parent = nullptr);
    void refresh();

    QLabel *balanceTitle() const { return m_balanceTitle; }
    QWidget *typeChangePanel() const { return m_typePanel; }
    // The value shown on the line whose label is the text of `key` (the
    // delta line: its complement or refund key); empty when none.
    QString valueOf(const QString &key) const;

private:
    InscriptionApiController &m_controller;
    QFrame *m_balance = nullptr;
    QLabel *m_balanceIcon = nullptr;
    QLabel *m_balanceTitle = nullptr;
    QVBoxLayout *m_balanceRows = nullptr;
    QWidget *m_typePanel = nullptr;
    QVBoxLayout *m_typeRows = nullptr;
};

// The fees step of the enrolment form: the edit hint and balances, the
// annual-discount banner, the payment mode, the fee cards (or the hint to
// choose a class), the discounts, the advance, the supplies and, when money
// is taken now, the payment means with the online collection. It keeps no
// state of its own: it shows the controller's and each control calls one of
// its operations.
class InscriptionFeesStep : public QWidget {
    Q_OBJECT
public:
    explicit InscriptionFeesStep(InscriptionApiController *controller, QWidget *parent = nullptr);

    // The school's colour (`ThemeService::schoolColor`).
    static QColor themeAccent();

    // Shows the controller's current state.
    void refresh();
    // The step's form checks (the payment means while they are shown), as
    // when leaving the step; the advance selection is the controller's.
    bool validateForm();

    // For the dialog and the tests.
    QWidget *emptyFeesCard() const { return m_emptyCard; }
    InscriptionFraisLoadingOverlay *feesOverlay() const { return m_overlay; }
    InscriptionFraisSummaryCards *summaryCards() const { return m_cards; }
    InscriptionEditBalancePanels *editPanels() const { return m_editPanels; }
    QWidget *editHint() const { return m_editHint; }
    InscriptionRemiseAnnuelleBanner *annualBanner() const { return m_banner; }
    InscriptionModePaiementSection *modeSection() const { return m_mode; }
    InscriptionDynamicRemisesSection *discountSection() const { return m_discounts; }
    InscriptionPaiementAvanceCard *advanceCard() const { return m_advance; }
    InscriptionFraisFournitureSection *suppliesSection() const { return m_supplies; }
    InscriptionPaymentMeansSection *paymentMeans() const { return m_paymentMeans; }

private:
    void refreshEditMode();
    void refreshBanner();
    void refreshFeesTable();
    void refreshDiscounts();
    void refreshSupplies();
    void refreshPaymentMeans();

    InscriptionApiController *m_controller = nullptr;
    QColor m_accent;
    QWidget *m_editHint = nullptr;
    InscriptionEditBalancePanels *m_editPanels = nullptr;
    QWidget *m_bannerBox = nullptr;
    InscriptionRemiseAnnuelleBanner *m_banner = nullptr;
    InscriptionModePaiementSection *m_mode = nullptr;
    QWidget *m_emptyCard = nullptr;
    InscriptionFraisSummaryCards *m_cards = nullptr;
    InscriptionFraisLoadingOverlay *m_overlay = nullptr;
    InscriptionDynamicRemisesSection *m_discounts = nullptr;
    InscriptionPaiementAvanceCard *m_advance = nullptr;
    InscriptionFraisFournitureSection *m_supplies = nullptr;
    QWidget *m_suppliesBox = nullptr;
    InscriptionPaymentMeansSection *m_paymentMeans = nullptr;
    QWidget *m_paymentMeansBox = nullptr;
};

} // namespace app
