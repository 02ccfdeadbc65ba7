#pragma once

#include <QColor>
#include <QWidget>

class QBoxLayout;
class QComboBox;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace app {

class InscriptionApiController;
class InscriptionDjomySection;

// The payment-means card of the fees step: into which journal account the
// money taken at enrolment goes, and how it is paid (one of the account's
// external payment accounts, a manual payment, or the account's own
// method), with the account's number for a manual payment and the online
// collection panel below. It shows the controller's state; each choice
// calls one controller operation.
class InscriptionPaymentMeansSection : public QWidget {
    Q_OBJECT
public:
    // Side by side from this width, stacked below.
    static constexpr int kRowWidth = 480;

    InscriptionPaymentMeansSection(InscriptionApiController &controller, const QColor &accentColor,
                                   QWidget *parent = nullptr);

    void refresh();
    // The fields' checks, as when leaving the step; shows their errors.
    bool validate();
    bool sideBySide() const { return m_sideBySide; }
    InscriptionDjomySection *gatewayPanel() const { return m_gateway; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange();
    void rebuildCompteCombo();
    void rebuildMeansCombo();
    void rebuildDirectCombo();
    void setError(QLabel *label, const QString &text);

    InscriptionApiController &m_controller;
    QColor m_accent;
    bool m_sideBySide = false;
    bool m_firstLoadAsked = false;

    QToolButton *m_refreshButton = nullptr;
    QLabel *m_loadingMark = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_noMethod = nullptr;
    QWidget *m_block = nullptr;
    QBoxLayout *m_controls = nullptr;
    QWidget *m_compteBox = nullptr;
    QComboBox *m_compte = nullptr;
    QLabel *m_compteError = nullptr;
    QWidget *m_meansBox = nullptr;
    QComboBox *m_means = nullptr;
    QLabel *m_meansError = nullptr;
    QWidget *m_directBox = nullptr;
    QComboBox *m_direct = nullptr;
    QLabel *m_directError = nullptr;
    QWidget *m_warning = nullptr;
    QWidget *m_numberCard = nullptr;
    QLabel *m_number = nullptr;
    InscriptionDjomySection *m_gateway = nullptr;
};

} // namespace app
