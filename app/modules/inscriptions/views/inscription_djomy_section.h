#pragma once

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace app {

class ConnectivityService;
class FlowLayout;
class InscriptionDjomyPaymentMixin;

// The online collection panel of an enrolment payment: hidden unless the
// chosen external account is the payment provider's; then the offline
// notice, the collected payment, the pending payment (code, hosted page or
// parent link) or the choice of method and payer. It holds no state: it
// shows the collection part of whichever controller hosts it (the form or
// the batch enrolment) and each control calls one of its actions.
class InscriptionDjomySection : public QWidget {
    Q_OBJECT
public:
    enum class View { Hidden, Offline, Choice, Pending, Collected };

    InscriptionDjomySection(InscriptionDjomyPaymentMixin &payment, const QColor &accentColor,
                            QWidget *parent = nullptr);

    // Shows the collection's current state (the host calls it when the
    // amount to collect or the chosen account may have changed).
    void refresh();
    View view() const { return m_view; }

private:
    QWidget *buildHeader();
    QWidget *buildChoiceView();
    QWidget *buildPendingView();
    QWidget *buildCollectedView();
    void refreshChoice();
    void refreshPending();
    void refreshCollected();
    void rebuildChips();
    bool readOfflineStatus();
    void followConnectivity(ConnectivityService *service);
    QString amountText(double amount) const;
    void run(QCoro::Task<void> &&action);

    InscriptionDjomyPaymentMixin &m_payment;
    QColor m_accent;
    View m_view = View::Hidden;
    QPointer<ConnectivityService> m_connectivity;

    QFrame *m_card = nullptr;
    QWidget *m_offline = nullptr;
    QWidget *m_choice = nullptr;
    QWidget *m_pending = nullptr;
    QWidget *m_collected = nullptr;

    // Choice view.
    QWidget *m_chipsHolder = nullptr;
    FlowLayout *m_chips = nullptr;
    QStringList m_chipCodes;
    QString m_chipSelected;
    bool m_chipsEnabled = true;
    QVBoxLayout *m_hintSlot = nullptr;
    QString m_hintShown;
    QLabel *m_payerCaption = nullptr;
    QLineEdit *m_payer = nullptr;
    QLabel *m_payerHint = nullptr;
    QLabel *m_amount = nullptr;
    QVBoxLayout *m_choiceMessageSlot = nullptr;
    QString m_choiceMessageShown;
    QPushButton *m_collect = nullptr;
    QPushButton *m_parentLink = nullptr;

    // Pending view.
    QLabel *m_pendingNotice = nullptr;
    QLabel *m_pendingTransaction = nullptr;
    QLabel *m_pendingMethod = nullptr;
    QLabel *m_pendingAmount = nullptr;
    QWidget *m_pollingNotice = nullptr;
    QWidget *m_otpBlock = nullptr;
    QLineEdit *m_otp = nullptr;
    QPushButton *m_confirmOtp = nullptr;
    QToolButton *m_otpRefresh = nullptr;
    QWidget *m_linkBlock = nullptr;
    QWidget *m_shareRow = nullptr;
    QPushButton *m_copyLink = nullptr;
    QPushButton *m_shareLink = nullptr;
    QPushButton *m_openLink = nullptr;
    QPushButton *m_refreshStatus = nullptr;
    QPushButton *m_abandon = nullptr;

    // Collected view.
    QLabel *m_paidAmount = nullptr;
    QLabel *m_paidTransaction = nullptr;
    QLabel *m_paidMethod = nullptr;
};

} // namespace app
