#include "app/modules/inscriptions/controllers/inscription_djomy_payment_mixin.h"

#include "app/services/djomy/djomy_payment_api_service.h"

#include <QTimer>

namespace app {

const QStringList InscriptionDjomyPaymentMixin::kDjomyDefaultMethods = {
    QStringLiteral("OM"),      QStringLiteral("MOMO"),    QStringLiteral("KULU"),
    QStringLiteral("SOUTRA_MONEY"), QStringLiteral("PAYCARD"), QStringLiteral("CARD")};
const QStringList InscriptionDjomyPaymentMixin::kDjomyDefaultOtpMethods = {
    QStringLiteral("OM"), QStringLiteral("MOMO"), QStringLiteral("KULU"), QStringLiteral("SOUTRA_MONEY"),
    QStringLiteral("PAYCARD")};

DjomyTimerSource::~DjomyTimerSource() = default;

QDateTime DjomyTimerSource::now() const
{
    return QDateTime::currentDateTime();
}

int DjomyTimerSource::start(std::chrono::milliseconds interval, bool repeat, std::function<void()> fire)
{
    Q_UNUSED(interval);
    Q_UNUSED(repeat);
    Q_UNUSED(fire);
    return 0;
}

void DjomyTimerSource::cancel(int id)
{
    Q_UNUSED(id);
}

QCoro::Task<void> DjomyTimerSource::sleep(std::chrono::milliseconds delay)
{
    Q_UNUSED(delay);
    co_return;
}

ManualDjomyTimerSource::ManualDjomyTimerSource(QDateTime start, QObject *parent)
    : DjomyTimerSource(parent), m_now(std::move(start))
{
}

int ManualDjomyTimerSource::start(std::chrono::milliseconds interval, bool repeat, std::function<void()> fire)
{
    const int id = m_nextId++;
    m_timers.insert(id, Timer{m_now.addMSecs(interval.count()), interval, repeat, std::move(fire)});
    return id;
}

void ManualDjomyTimerSource::cancel(int id)
{
    m_timers.remove(id);
}

void ManualDjomyTimerSource::advance(std::chrono::milliseconds by)
{
    m_now = m_now.addMSecs(by.count());
}

InscriptionDjomyPaymentMixin::InscriptionDjomyPaymentMixin(QObject *parent) : ControllerBase(parent) {}

InscriptionDjomyPaymentMixin::~InscriptionDjomyPaymentMixin() = default;

void InscriptionDjomyPaymentMixin::setDjomyTimerSource(DjomyTimerSource *source) { m_djomyTimers = source; }

DjomyTimerSource &InscriptionDjomyPaymentMixin::djomyTimerSource() const
{
    if (m_djomyTimers)
        return *m_djomyTimers;
    static DjomyTimerSource fallback;
    return fallback;
}

void InscriptionDjomyPaymentMixin::setDjomyUrlOpener(std::function<QCoro::Task<bool>(QUrl)> opener)
{
    m_djomyOpenUrl = std::move(opener);
}

void InscriptionDjomyPaymentMixin::setDjomyClipboard(std::function<bool(const QString &)> clipboard)
{
    m_djomyClipboard = std::move(clipboard);
}

void InscriptionDjomyPaymentMixin::setDjomyService(DjomyPaymentApiService *service) { m_djomyService = service; }

void InscriptionDjomyPaymentMixin::setDjomySandboxPayerNumbers(const QString &soutra, const QString &paycard)
{
    m_djomySandboxSoutra = soutra;
    m_djomySandboxPaycard = paycard;
}

void InscriptionDjomyPaymentMixin::setDjomyAllowLoopbackHttp(bool allow) { m_djomyAllowLoopbackHttp = allow; }

std::optional<QVariantMap> InscriptionDjomyPaymentMixin::selectedApiExterneInscriptionMap() const { return std::nullopt; }
bool InscriptionDjomyPaymentMixin::isDjomyPaymentSelected() const { return false; }
bool InscriptionDjomyPaymentMixin::isDjomyCollected() const { return false; }
std::optional<QString> InscriptionDjomyPaymentMixin::djomyTransactionId() const { return std::nullopt; }
std::optional<QString> InscriptionDjomyPaymentMixin::djomyCollectedTransactionId() const { return std::nullopt; }
std::optional<QString> InscriptionDjomyPaymentMixin::djomyRedirectUrl() const { return std::nullopt; }
QStringList InscriptionDjomyPaymentMixin::djomyAvailableMethods() const { return kDjomyDefaultMethods; }
bool InscriptionDjomyPaymentMixin::djomyIsGatewayOnly() const { return false; }
bool InscriptionDjomyPaymentMixin::djomyIsPaycard() const { return false; }
bool InscriptionDjomyPaymentMixin::djomyNeedsLowAmount() const { return false; }
bool InscriptionDjomyPaymentMixin::djomyRequiresOtp() const { return false; }
bool InscriptionDjomyPaymentMixin::djomyTransactionPending() const { return false; }
bool InscriptionDjomyPaymentMixin::djomyTransactionFailed() const { return false; }
bool InscriptionDjomyPaymentMixin::djomyAwaitingOtp() const { return false; }
bool InscriptionDjomyPaymentMixin::djomyHasShareableLink() const { return false; }
std::optional<QString> InscriptionDjomyPaymentMixin::djomySandboxHint() const { return std::nullopt; }
bool InscriptionDjomyPaymentMixin::djomySandboxMode() const { return false; }
QString InscriptionDjomyPaymentMixin::djomyMethodLabel(const QString &code) const { return code; }

void InscriptionDjomyPaymentMixin::onDjomyApiExterneChanged(std::optional<qint64> id) { setSelectedApiExterneInscription(id); }
QCoro::Task<void> InscriptionDjomyPaymentMixin::loadDjomyConfig() { co_return; }
void InscriptionDjomyPaymentMixin::suggestDjomyMethodFromCompte() {}
void InscriptionDjomyPaymentMixin::suggestDjomyPayerPhoneFromParent() {}
void InscriptionDjomyPaymentMixin::onDjomyMethodChanged(const QString &code) { Q_UNUSED(code); }
void InscriptionDjomyPaymentMixin::onDjomyPaymentMeansChanged() {}
QCoro::Task<void> InscriptionDjomyPaymentMixin::initiateDjomyPayment() { co_return; }
QCoro::Task<void> InscriptionDjomyPaymentMixin::confirmDjomyOtp() { co_return; }
QCoro::Task<void> InscriptionDjomyPaymentMixin::refreshDjomyStatus(bool silent) { Q_UNUSED(silent); co_return; }
bool InscriptionDjomyPaymentMixin::ensureDjomyCollectedOrWarn() { return true; }
void InscriptionDjomyPaymentMixin::resetDjomyCollection() {}
void InscriptionDjomyPaymentMixin::disposeDjomyResources() {}
QCoro::Task<void> InscriptionDjomyPaymentMixin::generateDjomyPaymentLinkForParent() { co_return; }
QCoro::Task<void> InscriptionDjomyPaymentMixin::shareDjomyPaymentLink() { co_return; }
QCoro::Task<void> InscriptionDjomyPaymentMixin::copyDjomyPaymentLink() { co_return; }
QCoro::Task<void> InscriptionDjomyPaymentMixin::openDjomyPaymentPortal() { co_return; }
QString InscriptionDjomyPaymentMixin::djomyParentLinkShareText() const { return {}; }
bool InscriptionDjomyPaymentMixin::djomyMayOpen(const QUrl &url) const { Q_UNUSED(url); return false; }
QString InscriptionDjomyPaymentMixin::djomyReferencePrefix() const { return QStringLiteral("INSCR"); }

} // namespace app
