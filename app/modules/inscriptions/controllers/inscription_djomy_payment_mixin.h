#pragma once

#include "app/shell/kit/controller_base.h"
#include "app/widgets/text_controller.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace app {

class DjomyPaymentApiService;
struct DjomyPaymentRequest;

// The time the online collection runs on: the clock of the polling window and
// the payment reference, and the timers of the polling and of the pause after
// a direct payment. Tests drive a `ManualDjomyTimerSource` instead of waiting.
class DjomyTimerSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~DjomyTimerSource() override;

    virtual QDateTime now() const;
    // Starts a timer that calls `fire` after `interval` (again and again when
    // `repeat`); the id cancels it.
    virtual int start(std::chrono::milliseconds interval, bool repeat, std::function<void()> fire);
    virtual void cancel(int id);

    // Resumes after `delay` (a timer of this source).
    QCoro::Task<void> sleep(std::chrono::milliseconds delay);

private:
    QHash<int, QTimer *> m_timers;
    int m_nextId = 1;
};

// What `DjomyTimerSource::sleep` waits on.
class DjomyTimerSignal : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void fire() { Q_EMIT fired(); }

Q_SIGNALS:
    void fired();
};

// A source whose time moves only when told: `advance` fires, in order, the
// timers that fall due.
class ManualDjomyTimerSource : public DjomyTimerSource {
    Q_OBJECT
public:
    explicit ManualDjomyTimerSource(QDateTime start = QDateTime::currentDateTime(), QObject *parent = nullptr);

    QDateTime now() const override { return m_now; }
    int start(std::chrono::milliseconds interval, bool repeat, std::function<void()> fire) override;
    void cancel(int id) override;

    // Moves the clock forward, firing each due timer at its own time.
    void advance(std::chrono::milliseconds by);
    int activeTimers() const { return int(m_timers.size()); }

private:
    struct Timer {
        QDateTime due;
        std::chrono::milliseconds interval{0};
        bool repeat = false;
        std::function<void()> fire;
    };
    QDateTime m_now;
    QHash<int, Timer> m_timers;
    int m_nextId = 1;
};

// The online collection of an enrolment payment through the payment
// provider's proxy on the back end: configuration, method and payer, direct
// payment with its one-time code, the hosted card page, the payment link for
// the parent, status checks and their polling, and the guard the save calls.
// It sits between the controller base and the enrolment controllers (the
// form and the batch), which provide the members declared pure below.
//
// A collection that succeeded is kept when the method, the external account
// or the daily account changes (`onDjomyPaymentMeansChanged`): only the
// save, a form reset or `resetDjomyCollection` forget it, so the amount is
// never collected twice for one enrolment.
class InscriptionDjomyPaymentMixin : public ControllerBase {
    Q_OBJECT
public:
    // Every method, and those that need a one-time code, when the provider's
    // configuration gives none.
    static const QStringList kDjomyDefaultMethods;
    static const QStringList kDjomyDefaultOtpMethods;
    // Per direct payment with "SOUTRA_MONEY" or "PAYCARD".
    static constexpr double kDjomyLowAmountCap = 10000;
    static constexpr std::chrono::milliseconds kDjomyFirstCheckDelay{3000};
    static constexpr std::chrono::milliseconds kDjomyPollInterval{8000};
    static constexpr std::chrono::milliseconds kDjomyPollWindow{30 * 60 * 1000};
    static constexpr std::chrono::milliseconds kDjomyDirectCheckDelay{4000};

    explicit InscriptionDjomyPaymentMixin(QObject *parent = nullptr);
    ~InscriptionDjomyPaymentMixin() override;

    // ---- Platform (the running program's by default; tests inject) ----
    void setDjomyTimerSource(DjomyTimerSource *source);
    DjomyTimerSource &djomyTimerSource() const;
    // Opens an address in the browser; false when it could not.
    void setDjomyUrlOpener(std::function<QCoro::Task<bool>(QUrl)> opener);
    // Puts a text on the clipboard; false when it could not.
    void setDjomyClipboard(std::function<bool(const QString &)> clipboard);
    // The service to call; null: the registered one (registered on need).
    void setDjomyService(DjomyPaymentApiService *service);
    // The sandbox test payer numbers of "SOUTRA_MONEY" and "PAYCARD" (the
    // build's settings by default, empty unless set).
    void setDjomySandboxPayerNumbers(const QString &soutra, const QString &paycard);
    // Also allows plain http to a loopback host (the tests' fake back end).
    void setDjomyAllowLoopbackHttp(bool allow);

    // ---- State ----
    TextController &djomyPayerPhoneController() { return m_djomyPayerPhone; }
    TextController &djomyOtpController() { return m_djomyOtp; }
    QString djomySelectedMethod() const { return m_djomySelectedMethod; }
    QStringList djomyMethods() const { return m_djomyMethods; }
    QStringList djomyOtpMethods() const { return m_djomyOtpMethods; }
    bool djomyInitiating() const { return m_djomyInitiating; }
    bool djomyConfirmingOtp() const { return m_djomyConfirmingOtp; }
    bool djomyVerifying() const { return m_djomyVerifying; }
    bool djomyParentLinkMode() const { return m_djomyParentLinkMode; }
    bool djomyAutoRefreshActive() const { return m_djomyAutoRefreshActive; }
    std::optional<QVariantMap> djomyTransactionData() const { return m_djomyTransactionData; }
    QString djomyStatus() const { return m_djomyStatus; }
    // The feedback line, translated.
    QString djomyMessage() const { return m_djomyMessage; }
    // The translation key behind `djomyMessage`; empty for a text of the
    // back end or no message.
    QString djomyMessageKey() const { return m_djomyMessageKey; }
    bool djomyConfigLoaded() const { return m_djomyConfigLoaded; }
    std::optional<QDateTime> djomyPollStartedAt() const { return m_djomyPollStartedAt; }
    bool djomyPollInFlight() const { return m_djomyPollInFlight; }

    // ---- Derived values ----
    std::optional<QVariantMap> selectedApiExterneInscriptionMap() const;
    bool isDjomyPaymentSelected() const;
    bool isDjomyCollected() const;
    std::optional<QString> djomyTransactionId() const;
    // The id of a collection that succeeded (what the draft and the save
    // keep); none otherwise.
    std::optional<QString> djomyCollectedTransactionId() const;
    std::optional<QString> djomyRedirectUrl() const;
    QStringList djomyAvailableMethods() const;
    bool djomyIsGatewayOnly() const;
    bool djomyIsPaycard() const;
    bool djomyNeedsLowAmount() const;
    bool djomyRequiresOtp() const;
    bool djomyTransactionPending() const;
    bool djomyTransactionFailed() const;
    bool djomyAwaitingOtp() const;
    bool djomyHasShareableLink() const;
    std::optional<QString> djomySandboxHint() const;
    // The chosen provider account points at the provider's sandbox.
    bool djomySandboxMode() const;
    QString djomyMethodLabel(const QString &code) const;

    // ---- Actions ----
    void onDjomyApiExterneChanged(std::optional<qint64> id);
    QCoro::Task<void> loadDjomyConfig();
    void suggestDjomyMethodFromCompte();
    void suggestDjomyPayerPhoneFromParent();
    void onDjomyMethodChanged(const QString &code);
    // The host calls it when the daily account or the external account of
    // the payment changes: forgets a collection unless it succeeded.
    void onDjomyPaymentMeansChanged();
    QCoro::Task<void> initiateDjomyPayment();
    QCoro::Task<void> confirmDjomyOtp();
    QCoro::Task<void> refreshDjomyStatus(bool silent = false);
    bool ensureDjomyCollectedOrWarn();
    // Forgets the transaction, even a succeeded one (save, form reset).
    void resetDjomyCollection();
    void disposeDjomyResources();

    QCoro::Task<void> generateDjomyPaymentLinkForParent();
    // No share sheet here: the link and its text go through the clipboard.
    QCoro::Task<void> shareDjomyPaymentLink();
    QCoro::Task<void> copyDjomyPaymentLink();
    QCoro::Task<void> openDjomyPaymentPortal();

    // The share text of the parent link (name, amount, address).
    QString djomyParentLinkShareText() const;
    // Only https, or http to a loopback host when allowed.
    bool djomyMayOpen(const QUrl &url) const;

    // ---- What the host provides ----
    virtual std::optional<qint64> selectedApiExterneInscription() const = 0;
    virtual void setSelectedApiExterneInscription(std::optional<qint64> id) = 0;
    virtual QList<QVariantMap> apiExternesInscription() const = 0;
    // The parent's phone as typed in the form.
    virtual QString djomyParentPhoneText() const = 0;
    // The daily accounts (`id`, `nom_compte`, `numero_compte`,
    // `methode_paiement`, `api_externes`) and the chosen one.
    virtual QList<QVariantMap> djomyComptesJournaliers() const = 0;
    virtual std::optional<qint64> djomyCompteJournalierId() const = 0;
    // True while the host's final save or update runs.
    virtual bool djomyHostSaving() const = 0;
    virtual QString djomyPaymentSubjectName() const = 0;
    virtual double djomyAmountToCollect() const = 0;
    virtual QVariantMap buildDjomyMetadata() const = 0;
    // "INSCR"; the batch controller gives "INSCR-MULTI".
    virtual QString djomyReferencePrefix() const;

    // ---- Drafts ----
    // A resumed draft brings back the collection that had succeeded:
    // `transactionId` as a "SUCCESS" transaction, so it is not paid twice.
    void restoreDjomyCollected(const QString &transactionId);

Q_SIGNALS:
    void djomySelectedMethodChanged();
    void djomyMethodsChanged();
    void djomyOtpMethodsChanged();
    void djomyInitiatingChanged();
    void djomyConfirmingOtpChanged();
    void djomyVerifyingChanged();
    void djomyParentLinkModeChanged();
    void djomyAutoRefreshActiveChanged();
    void djomyTransactionDataChanged();
    void djomyStatusChanged();
    void djomyMessageChanged();
    // Any value of the collection changed (the panel redraws on it).
    void djomyStateChanged();

private:
    void applyDjomyStatus(const QVariant &data, bool silent = false);
    void startDjomyStatusPolling();
    void onDjomyPollTick();
    void stopDjomyStatusPolling();
    static bool isDjomyProviderUnavailable(const QString &message);
    std::optional<QString> extractUnavailableProvider(const QString &message) const;
    void markDjomyProviderUnavailable(const QString &message);
    void applyDjomySandboxTestDefaults(const QString &code);
    QCoro::Task<void> initiateDjomyGatewayPayment(qint64 apiExterneId, QString payerNumber, double amount);
    DjomyPaymentApiService &djomyService();

    void setDjomyMessage(const QString &text, const QString &key = {});
    void setDjomyMessageKey(const QString &key);
    void setDjomyStatus(const QString &status);
    void setDjomyTransactionData(const std::optional<QVariantMap> &data);
    void setDjomyInitiating(bool on);
    void setDjomyConfirmingOtp(bool on);
    void setDjomyVerifying(bool on);
    void setDjomyParentLinkMode(bool on);
    void setDjomyAutoRefreshActive(bool on);
    void setDjomySelectedMethod(const QString &code);
    QString djomyDescription() const;
    QString djomyReference(const QString &infix) const;
    // A request of this enrolment: description, reference, payer, amount.
    DjomyPaymentRequest djomyRequest(qint64 apiExterneId, const QString &referenceInfix, const QString &payerNumber,
                                     double amount, const QVariantMap &metadata) const;
    // The same for the hosted page, the metadata marked with `channel`.
    DjomyPaymentRequest djomyGatewayRequest(qint64 apiExterneId, const QString &channel,
                                            const QString &referenceInfix, const QString &payerNumber,
                                            double amount) const;
    bool djomyMayStartCollection() const;
    bool djomyAmountValidOrWarn(double amount);
    // Keeps a created transaction; `defaultStatus` when it names none.
    void keepDjomyTransaction(const QVariantMap &data, const QString &defaultStatus);
    // The back end's message, else the text of `fallbackKey`.
    void showDjomyError(const QString &message, const QString &fallbackKey);
    // A refused call: the provider marked unavailable, or why it failed.
    void reportDjomyRefusal(const QVariantMap &answer, const QString &fallbackKey);

    TextController m_djomyPayerPhone;
    TextController m_djomyOtp;
    QString m_djomySelectedMethod = QStringLiteral("MOMO");
    QStringList m_djomyMethods;
    QStringList m_djomyOtpMethods;
    bool m_djomyInitiating = false;
    bool m_djomyConfirmingOtp = false;
    bool m_djomyVerifying = false;
    bool m_djomyParentLinkMode = false;
    bool m_djomyAutoRefreshActive = false;
    std::optional<QVariantMap> m_djomyTransactionData;
    QString m_djomyStatus;
    QString m_djomyMessage;
    QString m_djomyMessageKey;
    bool m_djomyConfigLoaded = false;
    std::optional<int> m_djomyPollTimer;
    std::optional<QDateTime> m_djomyPollStartedAt;
    bool m_djomyPollInFlight = false;

    QPointer<DjomyTimerSource> m_djomyTimers;
    std::unique_ptr<DjomyTimerSource> m_djomyOwnTimers;
    std::optional<int> m_djomyFirstCheckTimer;
    std::function<QCoro::Task<bool>(QUrl)> m_djomyOpenUrl;
    std::function<bool(const QString &)> m_djomyClipboard;
    DjomyPaymentApiService *m_djomyService = nullptr;
    QString m_djomySandboxSoutra;
    QString m_djomySandboxPaycard;
    bool m_djomyAllowLoopbackHttp = false;
};

} // namespace app
