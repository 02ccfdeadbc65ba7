/*
 * Runs the collection of an enrolment payment through an online provider: picks an account and a
 * method, starts a direct payment, a card page or a link for the parent, then follows the
 * transaction until it ends. The three ways of starting store the provider's answer and its
 * status, and the other questions (pending, failed, collected, awaiting a code) are worked out
 * from that pair. Later answers, from a code confirmation, a manual check or the polling, pass
 * through one merge step that sets the message and stops the polling on a final status. Clock,
 * timers, browser and clipboard are replaceable.
 */
#include "app/modules/inscriptions/controllers/inscription_djomy_payment_mixin.h"

#include "app/documents/url_launcher.h"
#include "app/services/djomy/djomy_payment_api_service.h"
#include "app/translations/app_translations.h"
#include "app/utils/djomy_api_detector.h"
#include "app/utils/djomy_provider_settings.h"
#include "app/utils/money.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHostAddress>
#include <QMetaType>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

#include <QCoroSignal>

#include <cmath>

namespace app {

// The order matters: loadDjomyConfig keeps it when it filters by the provider's answer, and the
// first one left becomes the selection if the current method is not offered. A code missing here
// is not offered even if the provider lists it.
const QStringList InscriptionDjomyPaymentMixin::kDjomyDefaultMethods = {
    QStringLiteral("OM"),           QStringLiteral("MOMO"),    QStringLiteral("KULU"),
    QStringLiteral("SOUTRA_MONEY"), QStringLiteral("PAYCARD"), QStringLiteral("CARD")};
// CARD is left out because it is paid on the provider's page, where this form asks for no code.
const QStringList InscriptionDjomyPaymentMixin::kDjomyDefaultOtpMethods = {
    QStringLiteral("OM"), QStringLiteral("MOMO"), QStringLiteral("KULU"), QStringLiteral("SOUTRA_MONEY"),
    QStringLiteral("PAYCARD")};

// ---- Timer sources ----

DjomyTimerSource::~DjomyTimerSource() = default;

QDateTime DjomyTimerSource::now() const
{
    return QDateTime::currentDateTime();
}

int DjomyTimerSource::start(std::chrono::milliseconds interval, bool repeat, std::function<void()> fire)
{
    // Callers keep the id to cancel with, and they use 0 for "no timer", so numbering has to begin
    // above 0.
    const int id = m_nextId++;
    auto *timer = new QTimer(this);
    timer->setSingleShot(!repeat);
    timer->setInterval(interval);
    // A single-shot timer is taken out of the table before its callback runs, so the callback
    // already finds its own id spent and may start another timer. The callback is copied first,
    // because cancel drops the connection that holds it.
    QObject::connect(timer, &QTimer::timeout, this, [this, id, repeat, fire = std::move(fire)]() {
        if (repeat) {
            fire();
            return;
        }
        const std::function<void()> once = fire;
        cancel(id);
        once();
    });
    m_timers.insert(id, timer);
    timer->start();
    return id;
}

// An id that is unknown or already spent yields a null pointer from take, so cancelling twice does
// nothing.
void DjomyTimerSource::cancel(int id)
{
    // Stopped at once: a timer deleted later could still fire meanwhile.
    if (QTimer *timer = m_timers.take(id)) {
        timer->stop();
        timer->disconnect(this);
        timer->deleteLater();
    }
}

// Turns a single-shot timer into something a coroutine can wait for: the timer's callback emits a
// signal, and the signal resumes the waiting frame.
QCoro::Task<void> DjomyTimerSource::sleep(std::chrono::milliseconds delay)
{
    // On the heap: the timer fires from inside the source, and the waiting
    // frame ends while the signal is still being sent.
    QPointer<DjomyTimerSignal> done(new DjomyTimerSignal(this));
    // The timer starts before anything listens to the signal, so an implementation of start must
    // not call its callback at once: the signal would be lost and the wait would not end.
    start(delay, false, [done]() {
        if (done)
            done->fire();
    });
    co_await qCoro(done.data(), &DjomyTimerSignal::fired);
    if (done)
        done->deleteLater();
}

// A clock that moves only when told to. Timers are plain entries holding a due time, and nothing
// fires until advance passes that time, which makes delays and polling repeatable without an event
// loop.
ManualDjomyTimerSource::ManualDjomyTimerSource(QDateTime start, QObject *parent)
    : DjomyTimerSource(parent), m_now(std::move(start))
{
}

int ManualDjomyTimerSource::start(std::chrono::milliseconds interval, bool repeat, std::function<void()> fire)
{
    const int id = m_nextId++;
    // Due times count from the manual clock, so a timer started inside a callback during advance
    // is measured from the moment that callback was due, not from the end of the jump.
    m_timers.insert(id, Timer{m_now.addMSecs(interval.count()), interval, repeat, std::move(fire)});
    return id;
}

void ManualDjomyTimerSource::cancel(int id)
{
    m_timers.remove(id);
}

// Fires what falls due within the step, one timer at a time in time order, and searches again
// after each callback because callbacks may add or cancel timers. With a 10 s repeating timer
// started at 0, advancing by 25 s fires it at 10 and 20, leaves it due at 30 and sets the clock to
// 25. A repeating timer needs an interval above zero, or its due time would not pass the target.
void ManualDjomyTimerSource::advance(std::chrono::milliseconds by)
{
    const QDateTime target = m_now.addMSecs(by.count());
    for (;;) {
        // The earliest due timer, the oldest first among equals.
        int next = 0;
        for (auto it = m_timers.cbegin(); it != m_timers.cend(); ++it) {
            if (it->due > target)
                continue;
            // Zero means nothing was found yet. On equal due times the lower id wins, and lower
            // ids were started earlier.
            if (next == 0 || it->due < m_timers.value(next).due || (it->due == m_timers.value(next).due && it.key() < next))
                next = it.key();
        }
        if (next == 0)
            break;
        Timer &timer = m_timers[next];
        // The clock is set to the due time before the callback, so code that reads the time inside
        // it sees the instant it was scheduled for.
        m_now = timer.due;
        // The entry is rescheduled or removed before the call, so a callback that cancels its own
        // repeating timer really ends it. The callback is copied because the entry may be gone by
        // the time it runs, and the reference is not used afterwards.
        std::function<void()> fire = timer.fire;
        if (timer.repeat)
            timer.due = timer.due.addMSecs(timer.interval.count());
        else
            m_timers.remove(next);
        fire();
    }
    m_now = target;
}

// ---- Helpers ----

namespace {

QString djomyUpper(const QString &text)
{
    return text.trimmed().toUpper();
}

// Counts the digits 0 to 9 and skips signs, spaces and digits of other scripts. "+12 345-678"
// gives 8, just enough for the payer number checks.
int djomyDigitCount(const QString &text)
{
    int digits = 0;
    for (const QChar c : text)
        digits += (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? 1 : 0;
    return digits;
}

// A value as text; none for a missing or null value.
std::optional<QString> djomyText(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

std::optional<qint64> djomyInteger(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 id = value.toString().trimmed().toLongLong(&ok);
    if (ok)
        return id;
    const double real = value.toDouble(&ok);
    if (ok && std::isfinite(real) && real == std::floor(real))
        return qint64(real);
    return std::nullopt;
}

// Anything but a list gives an empty result, so a lone string is not taken for a list of one code.
QStringList djomyCodes(const QVariant &value)
{
    QStringList codes;
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList)
        return codes;
    for (const QVariant &code : value.toList())
        codes << code.toString();
    return codes;
}

// Lets a caller tell an empty list from a value that is no list at all, which djomyCodes reports
// the same way.
bool djomyIsListValue(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList;
}

QString djomyMessageOf(const QVariantMap &answer)
{
    return answer.value(QStringLiteral("message")).toString();
}

// The answer's `data` when it succeeded with a map there.
std::optional<QVariantMap> djomySucceededData(const QVariantMap &answer)
{
    if (!answer.value(QStringLiteral("success")).toBool())
        return std::nullopt;
    const QVariant data = answer.value(QStringLiteral("data"));
    if (data.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return data.toMap();
}

// Rounds to a whole amount before grouping, with halves going away from zero: 1500.5 is shown as
// 1501.
QString djomyGrouped(double amount)
{
    return Money::groupedDigits(qint64(std::llround(amount)));
}

// The address is taken by value because the coroutine keeps its own copy while it is suspended; a
// reference could outlive the caller's object.
QCoro::Task<bool> djomyDefaultOpen(QUrl url)
{
    const bool opened = co_await UrlLauncher::launch(url.toString(QUrl::FullyEncoded));
    co_return opened;
}

bool djomyDefaultClipboard(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setText(text);
    return true;
}

} // namespace

// ---- Set-up ----

InscriptionDjomyPaymentMixin::InscriptionDjomyPaymentMixin(QObject *parent)
    : ControllerBase(parent)
    , m_djomyOwnTimers(std::make_unique<DjomyTimerSource>())
    , m_djomyOpenUrl(djomyDefaultOpen)
    , m_djomyClipboard(djomyDefaultClipboard)
    , m_djomySandboxSoutra(DjomyProviderSettings::sandboxSoutraPayer())
    , m_djomySandboxPaycard(DjomyProviderSettings::sandboxPaycardPayer())
{
}

// Cancels directly instead of calling stopDjomyStatusPolling, which could emit change signals from
// an object that is being destroyed. An injected source may live longer than this object and would
// otherwise keep its timers.
InscriptionDjomyPaymentMixin::~InscriptionDjomyPaymentMixin()
{
    if (m_djomyPollTimer)
        djomyTimerSource().cancel(*m_djomyPollTimer);
    if (m_djomyFirstCheckTimer)
        djomyTimerSource().cancel(*m_djomyFirstCheckTimer);
}

// A timer id means something only to the source that issued it, so polling is stopped while the
// old source is still the current one.
void InscriptionDjomyPaymentMixin::setDjomyTimerSource(DjomyTimerSource *source)
{
    stopDjomyStatusPolling();
    m_djomyTimers = source;
}

DjomyTimerSource &InscriptionDjomyPaymentMixin::djomyTimerSource() const
{
    return m_djomyTimers ? *m_djomyTimers : *m_djomyOwnTimers;
}

// An empty function restores the default, so openDjomyPaymentPortal can call the opener without
// testing it. setDjomyClipboard follows the same rule.
void InscriptionDjomyPaymentMixin::setDjomyUrlOpener(std::function<QCoro::Task<bool>(QUrl)> opener)
{
    m_djomyOpenUrl = opener ? std::move(opener) : djomyDefaultOpen;
}

void InscriptionDjomyPaymentMixin::setDjomyClipboard(std::function<bool(const QString &)> clipboard)
{
    m_djomyClipboard = clipboard ? std::move(clipboard) : djomyDefaultClipboard;
}

void InscriptionDjomyPaymentMixin::setDjomyService(DjomyPaymentApiService *service)
{
    m_djomyService = service;
}

void InscriptionDjomyPaymentMixin::setDjomySandboxPayerNumbers(const QString &soutra, const QString &paycard)
{
    m_djomySandboxSoutra = soutra.trimmed();
    m_djomySandboxPaycard = paycard.trimmed();
}

void InscriptionDjomyPaymentMixin::setDjomyAllowLoopbackHttp(bool allow)
{
    m_djomyAllowLoopbackHttp = allow;
}

// An injected service wins; otherwise the shared registered one is looked up on each call, so
// setting the service back to null takes effect at once.
DjomyPaymentApiService &InscriptionDjomyPaymentMixin::djomyService()
{
    if (m_djomyService)
        return *m_djomyService;
    return DjomyPaymentApiService::ensureRegistered();
}

QString InscriptionDjomyPaymentMixin::djomyReferencePrefix() const
{
    return QStringLiteral("INSCR");
}

// ---- Observable setters ----

void InscriptionDjomyPaymentMixin::setDjomyMessage(const QString &text, const QString &key)
{
    // The key is compared as well as the text, because the same words can come from a translation
    // or straight from a provider answer, and the stored key has to follow.
    if (text == m_djomyMessage && key == m_djomyMessageKey)
        return;
    m_djomyMessage = text;
    m_djomyMessageKey = key;
    Q_EMIT djomyMessageChanged();
    Q_EMIT djomyStateChanged();
}

void InscriptionDjomyPaymentMixin::setDjomyMessageKey(const QString &key)
{
    setDjomyMessage(AppTranslations::tr(key), key);
}

void InscriptionDjomyPaymentMixin::setDjomyStatus(const QString &status)
{
    if (status == m_djomyStatus)
        return;
    m_djomyStatus = status;
    Q_EMIT djomyStatusChanged();
    Q_EMIT djomyStateChanged();
}

void InscriptionDjomyPaymentMixin::setDjomyTransactionData(const std::optional<QVariantMap> &data)
{
    // No data and an empty map are different values here, so going from one to the other is
    // announced.
    if (data == m_djomyTransactionData)
        return;
    m_djomyTransactionData = data;
    Q_EMIT djomyTransactionDataChanged();
    Q_EMIT djomyStateChanged();
}

// Generates setters that follow the pattern of the handwritten ones: nothing happens on an equal
// value, and the member is stored before the signals so that handlers read the new state. Each
// change sends its own signal and then the general djomyStateChanged.
#define DJOMY_FLAG_SETTER(Setter, member, signal)                                                                       \
    void InscriptionDjomyPaymentMixin::Setter(bool on)                                                                 \
    {                                                                                                                  \
        if (on == member)                                                                                              \
            return;                                                                                                    \
        member = on;                                                                                                   \
        Q_EMIT signal();                                                                                               \
        Q_EMIT djomyStateChanged();                                                                                    \
    }

DJOMY_FLAG_SETTER(setDjomyInitiating, m_djomyInitiating, djomyInitiatingChanged)
DJOMY_FLAG_SETTER(setDjomyConfirmingOtp, m_djomyConfirmingOtp, djomyConfirmingOtpChanged)
DJOMY_FLAG_SETTER(setDjomyVerifying, m_djomyVerifying, djomyVerifyingChanged)
DJOMY_FLAG_SETTER(setDjomyParentLinkMode, m_djomyParentLinkMode, djomyParentLinkModeChanged)
DJOMY_FLAG_SETTER(setDjomyAutoRefreshActive, m_djomyAutoRefreshActive, djomyAutoRefreshActiveChanged)

#undef DJOMY_FLAG_SETTER

void InscriptionDjomyPaymentMixin::setDjomySelectedMethod(const QString &code)
{
    if (code == m_djomySelectedMethod)
        return;
    m_djomySelectedMethod = code;
    Q_EMIT djomySelectedMethodChanged();
    Q_EMIT djomyStateChanged();
}

// ---- Derived values ----

std::optional<QVariantMap> InscriptionDjomyPaymentMixin::selectedApiExterneInscriptionMap() const
{
    const std::optional<qint64> chosen = selectedApiExterneInscription();
    if (!chosen)
        return std::nullopt;
    for (const QVariantMap &entry : apiExternesInscription()) {
        // An entry without a usable id gives no value, and that cannot equal the chosen id, which
        // is known to be set here. Ids are compared as integers, so 7 and the text "7" match.
        if (djomyInteger(entry.value(QStringLiteral("id"))) == chosen)
            return entry;
    }
    return std::nullopt;
}

bool InscriptionDjomyPaymentMixin::isDjomyPaymentSelected() const
{
    return isDjomyApiMap(selectedApiExterneInscriptionMap());
}

bool InscriptionDjomyPaymentMixin::isDjomyCollected() const
{
    // The status text is the sole record of a collected payment. It is compared trimmed and in
    // upper case, so " success " counts too.
    return djomyUpper(m_djomyStatus) == QLatin1String("SUCCESS");
}

std::optional<QString> InscriptionDjomyPaymentMixin::djomyTransactionId() const
{
    if (!m_djomyTransactionData)
        return std::nullopt;
    const std::optional<QString> id = djomyText(*m_djomyTransactionData, QStringLiteral("transaction_id"));
    if (!id || id->trimmed().isEmpty())
        return std::nullopt;
    return id->trimmed();
}

// Gives the id only once the amount is collected, so an unfinished transaction cannot be recorded
// as a payment through this method.
std::optional<QString> InscriptionDjomyPaymentMixin::djomyCollectedTransactionId() const
{
    return isDjomyCollected() ? djomyTransactionId() : std::nullopt;
}

std::optional<QString> InscriptionDjomyPaymentMixin::djomyRedirectUrl() const
{
    if (!m_djomyTransactionData)
        return std::nullopt;
    const std::optional<QString> address = djomyText(*m_djomyTransactionData, QStringLiteral("redirect_url"));
    if (!address || address->trimmed().isEmpty())
        return std::nullopt;
    // The page is opened here and sent to the parent: an address that may
    // not be opened counts as none.
    if (!djomyMayOpen(QUrl(address->trimmed(), QUrl::StrictMode)))
        return std::nullopt;
    return address->trimmed();
}

// Accepts https with a host, and plain http just for this machine and just when the loopback
// switch is on. Relative addresses and other schemes are refused. djomyRedirectUrl applies this to
// the provider's address before it is shown, copied or opened.
bool InscriptionDjomyPaymentMixin::djomyMayOpen(const QUrl &url) const
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http") || !m_djomyAllowLoopbackHttp)
        return false;
    const QString host = url.host().toLower();
    // QHostAddress parses literal addresses and does no name lookup, so a host name other than
    // localhost gives a null address, which is not loopback.
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

QStringList InscriptionDjomyPaymentMixin::djomyAvailableMethods() const
{
    return m_djomyMethods.isEmpty() ? kDjomyDefaultMethods : m_djomyMethods;
}

// Such a method has no direct payment: initiateDjomyPayment sends it to the provider's page
// instead.
bool InscriptionDjomyPaymentMixin::djomyIsGatewayOnly() const
{
    return djomyUpper(m_djomySelectedMethod) == QLatin1String("CARD");
}

bool InscriptionDjomyPaymentMixin::djomyIsPaycard() const
{
    return djomyUpper(m_djomySelectedMethod) == QLatin1String("PAYCARD");
}

// These methods have a ceiling per payment, which initiateDjomyPayment checks against
// kDjomyLowAmountCap before it contacts the provider.
bool InscriptionDjomyPaymentMixin::djomyNeedsLowAmount() const
{
    const QString method = djomyUpper(m_djomySelectedMethod);
    return method == QLatin1String("SOUTRA_MONEY") || method == QLatin1String("PAYCARD");
}

bool InscriptionDjomyPaymentMixin::djomyRequiresOtp() const
{
    // An empty list stands for the defaults, so the answer is usable before loadDjomyConfig has
    // run.
    const QStringList &otp = m_djomyOtpMethods.isEmpty() ? kDjomyDefaultOtpMethods : m_djomyOtpMethods;
    return otp.contains(m_djomySelectedMethod);
}

// Pending is whatever is not final: with an id, a status such as CREATED, an unknown word or an
// empty text all count. While this holds, no new collection starts, and the polling goes on. With
// an id present, exactly one of pending, failed and collected is true.
bool InscriptionDjomyPaymentMixin::djomyTransactionPending() const
{
    if (!djomyTransactionId() || isDjomyCollected())
        return false;
    const QString status = djomyUpper(m_djomyStatus);
    return status != QLatin1String("FAILED") && status != QLatin1String("CANCELLED");
}

bool InscriptionDjomyPaymentMixin::djomyTransactionFailed() const
{
    if (!djomyTransactionId())
        return false;
    const QString status = djomyUpper(m_djomyStatus);
    return status == QLatin1String("FAILED") || status == QLatin1String("CANCELLED");
}

// With a parent link the payer finishes on the provider's page, so no code is asked for here even
// if the selected method normally needs one.
bool InscriptionDjomyPaymentMixin::djomyAwaitingOtp() const
{
    return djomyTransactionPending() && djomyRequiresOtp() && !m_djomyParentLinkMode;
}

bool InscriptionDjomyPaymentMixin::djomyHasShareableLink() const
{
    return djomyRedirectUrl().has_value() && (djomyIsGatewayOnly() || m_djomyParentLinkMode);
}

std::optional<QString> InscriptionDjomyPaymentMixin::djomySandboxHint() const
{
    static const QHash<QString, QString> hints{
        {QStringLiteral("OM"), QStringLiteral("scolarite_djomy_hint_om")},
        {QStringLiteral("MOMO"), QStringLiteral("scolarite_djomy_hint_momo")},
        {QStringLiteral("SOUTRA_MONEY"), QStringLiteral("scolarite_djomy_hint_soutra")},
        {QStringLiteral("PAYCARD"), QStringLiteral("scolarite_djomy_hint_paycard")},
        {QStringLiteral("KULU"), QStringLiteral("scolarite_djomy_hint_kulu")},
        {QStringLiteral("CARD"), QStringLiteral("scolarite_djomy_hint_card")},
    };
    const QString key = hints.value(djomyUpper(m_djomySelectedMethod));
    if (key.isEmpty())
        return std::nullopt;
    return AppTranslations::tr(key);
}

// Compares the first label of the account's host with the configured one: for a host a.b.c, that
// is "a". The host is put in lower case first, so the configured label must be in lower case to
// match. No account, another kind of account or an empty label means not sandbox.
bool InscriptionDjomyPaymentMixin::djomySandboxMode() const
{
    const std::optional<QVariantMap> account = selectedApiExterneInscriptionMap();
    if (!account || !isDjomyApiMap(account))
        return false;
    const QString label = DjomyProviderSettings::sandboxLabel();
    if (label.isEmpty())
        return false;
    const QString host = QUrl(account->value(QStringLiteral("url")).toString().trimmed()).host().toLower();
    return host.section(QLatin1Char('.'), 0, 0) == label;
}

QString InscriptionDjomyPaymentMixin::djomyMethodLabel(const QString &code) const
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("OM"), QStringLiteral("djomy_method_om")},
        {QStringLiteral("MOMO"), QStringLiteral("djomy_method_momo")},
        {QStringLiteral("SOUTRA_MONEY"), QStringLiteral("djomy_method_soutra")},
        {QStringLiteral("KULU"), QStringLiteral("djomy_method_kulu")},
        {QStringLiteral("YMO"), QStringLiteral("djomy_method_ymo")},
        {QStringLiteral("PAYCARD"), QStringLiteral("djomy_method_paycard")},
        {QStringLiteral("CARD"), QStringLiteral("scolarite_djomy_method_card")},
    };
    // A code without a translation is shown as it came, so a method unknown to this table still
    // has a readable name.
    const QString key = labels.value(code.toUpper());
    return key.isEmpty() ? code : AppTranslations::tr(key);
}

QString InscriptionDjomyPaymentMixin::djomyParentLinkShareText() const
{
    const QString name = djomyPaymentSubjectName().trimmed();
    return AppTranslations::trParams(QStringLiteral("scolarite_djomy_parent_link_share_message"),
                                     {{QStringLiteral("name"), name.isEmpty() ? QStringLiteral("—") : name},
                                      {QStringLiteral("amount"), djomyGrouped(djomyAmountToCollect())},
                                      {QStringLiteral("url"), djomyRedirectUrl().value_or(QString())}});
}

QString InscriptionDjomyPaymentMixin::djomyDescription() const
{
    const QString name = djomyPaymentSubjectName().trimmed();
    if (name.isEmpty())
        return AppTranslations::tr(QStringLiteral("scolarite_djomy_description_fallback"));
    return AppTranslations::trParams(QStringLiteral("scolarite_djomy_description"), {{QStringLiteral("name"), name}});
}

// Joins prefix, infix and the time in milliseconds. With the default prefix, the infix "-CARD-"
// and a clock at 5000 ms, it gives "INSCR-CARD-5000". The millisecond is what separates two
// references of the same kind. The time comes from the timer source, so a manual clock makes the
// reference predictable.
QString InscriptionDjomyPaymentMixin::djomyReference(const QString &infix) const
{
    return djomyReferencePrefix() + infix + QString::number(djomyTimerSource().now().toMSecsSinceEpoch());
}

// Fills the fields that the direct payment, the card page and the parent link have in common. The
// caller still has to set the method: paymentMethod for a direct payment, allowedPaymentMethods
// for a page.
DjomyPaymentRequest InscriptionDjomyPaymentMixin::djomyRequest(qint64 apiExterneId, const QString &referenceInfix,
                                                               const QString &payerNumber, double amount,
                                                               const QVariantMap &metadata) const
{
    DjomyPaymentRequest request;
    request.apiExterneId = apiExterneId;
    request.description = djomyDescription();
    request.merchantPaymentReference = djomyReference(referenceInfix);
    request.payerNumber = payerNumber;
    request.amount = amount;
    request.contextType = QStringLiteral("inscription");
    request.metadata = metadata;
    return request;
}

DjomyPaymentRequest InscriptionDjomyPaymentMixin::djomyGatewayRequest(qint64 apiExterneId, const QString &channel,
                                                                      const QString &referenceInfix,
                                                                      const QString &payerNumber, double amount) const
{
    QVariantMap metadata = buildDjomyMetadata();
    // Inserted after the host's own metadata, so a "channel" entry there is replaced by the real
    // one.
    metadata.insert(QStringLiteral("channel"), channel);
    return djomyRequest(apiExterneId, referenceInfix, payerNumber, amount, metadata);
}

bool InscriptionDjomyPaymentMixin::djomyMayStartCollection() const
{
    // A second press while a start runs, or after the amount was collected,
    // starts nothing: the payer would be charged twice.
    return isDjomyPaymentSelected() && !djomyTransactionPending() && !m_djomyInitiating && !isDjomyCollected();
}

bool InscriptionDjomyPaymentMixin::djomyAmountValidOrWarn(double amount)
{
    // Written as "greater than zero" so that zero, negative amounts and NaN all end in the
    // warning.
    if (amount > 0)
        return true;
    setDjomyMessageKey(QStringLiteral("scolarite_payment_amount_invalid"));
    return false;
}

// Replaces the stored data as a whole, since this is a new transaction, whereas applyDjomyStatus
// merges into it. A missing or empty status becomes the caller's default, which must be a
// non-final word for the follow-up to run.
void InscriptionDjomyPaymentMixin::keepDjomyTransaction(const QVariantMap &data, const QString &defaultStatus)
{
    setDjomyTransactionData(data);
    const QString status = djomyText(data, QStringLiteral("status")).value_or(QString());
    setDjomyStatus(status.isEmpty() ? defaultStatus : status);
}

void InscriptionDjomyPaymentMixin::showDjomyError(const QString &message, const QString &fallbackKey)
{
    if (!message.isEmpty())
        setDjomyMessage(message);
    else
        setDjomyMessageKey(fallbackKey);
}

// An unavailable provider gets its own treatment, which also drops the transaction. Other refusals
// show the provider's words, or the fallback translation when it sent none.
void InscriptionDjomyPaymentMixin::reportDjomyRefusal(const QVariantMap &answer, const QString &fallbackKey)
{
    const QString message = djomyMessageOf(answer);
    if (isDjomyProviderUnavailable(message))
        markDjomyProviderUnavailable(message);
    else
        showDjomyError(message, fallbackKey);
}

// ---- Account, configuration, method, payer ----

void InscriptionDjomyPaymentMixin::onDjomyApiExterneChanged(std::optional<qint64> id)
{
    // The selection is stored first because the reset and the checks below read it. A running
    // collection belongs to the previous account, so it is dropped even when the new account is of
    // another kind.
    setSelectedApiExterneInscription(id);
    onDjomyPaymentMeansChanged();
    if (!isDjomyPaymentSelected())
        return;
    // The daily account is asked before the parent: both fill the payer number only while it is
    // empty, so the account's number wins when both exist.
    suggestDjomyMethodFromCompte();
    suggestDjomyPayerPhoneFromParent();
    // Not waited for: the form works with the default methods until the answer comes, and the
    // answer may still replace the method suggested above.
    whenDone(loadDjomyConfig(), []() {});
}

void InscriptionDjomyPaymentMixin::onDjomyPaymentMeansChanged()
{
    // A collected payment stays with the form until it is saved or reset.
    if (isDjomyCollected())
        return;
    resetDjomyCollection();
}

// Puts the default methods in place first, so the form has something to offer during the request
// and after a failure. The loaded mark is set only after a successful answer has been applied, so
// a failed request is tried again at the next call.
QCoro::Task<void> InscriptionDjomyPaymentMixin::loadDjomyConfig()
{
    const Guard alive = guard();
    if (m_djomyMethods.isEmpty()) {
        m_djomyMethods = kDjomyDefaultMethods;
        m_djomyOtpMethods = kDjomyDefaultOtpMethods;
        Q_EMIT djomyMethodsChanged();
        Q_EMIT djomyOtpMethodsChanged();
        Q_EMIT djomyStateChanged();
    }
    if (m_djomyConfigLoaded)
        co_return;
    QVariantMap answer;
    try {
        answer = co_await djomyService().getConfig();
    } catch (...) {
        co_return;
    }
    // Two calls can overlap while the request runs. The first to finish applies its answer, and
    // the other leaves it alone.
    if (!alive || m_djomyConfigLoaded)
        co_return;
    const std::optional<QVariantMap> data = djomySucceededData(answer);
    if (!data)
        co_return;

    QSet<QString> listed;
    for (const char *key : {"direct_payment_methods", "payment_methods", "gateway_only_methods"}) {
        for (const QString &code : djomyCodes(data->value(QString::fromLatin1(key))))
            listed.insert(code);
    }
    QStringList offered;
    // Walks the defaults rather than the answer, which keeps their order and drops unknown codes:
    // an answer listing CARD, OM and X gives OM, CARD. An answer that lists nothing keeps them
    // all.
    for (const QString &code : kDjomyDefaultMethods) {
        if (listed.isEmpty() || listed.contains(code))
            offered << code;
    }
    // Listed codes that are all unknown would leave no method to choose. Falling back also
    // guarantees that first() below has an element.
    if (offered.isEmpty())
        offered = kDjomyDefaultMethods;
    if (offered != m_djomyMethods) {
        m_djomyMethods = offered;
        Q_EMIT djomyMethodsChanged();
        Q_EMIT djomyStateChanged();
    }
    if (!m_djomyMethods.contains(m_djomySelectedMethod))
        setDjomySelectedMethod(m_djomyMethods.first());

    // A value that is not a list leaves the default code methods.
    const QVariant otp = data->value(QStringLiteral("otp_payment_methods"));
    if (djomyIsListValue(otp)) {
        QStringList codes;
        for (const QString &code : djomyCodes(otp)) {
            if (!code.isEmpty())
                codes << code;
        }
        if (codes != m_djomyOtpMethods) {
            m_djomyOtpMethods = codes;
            Q_EMIT djomyOtpMethodsChanged();
            Q_EMIT djomyStateChanged();
        }
    }
    m_djomyConfigLoaded = true;
}

// Guesses the method from the words in the daily account's name and payment method. The first
// match wins, and without a match the current selection stays.
void InscriptionDjomyPaymentMixin::suggestDjomyMethodFromCompte()
{
    const std::optional<qint64> chosen = djomyCompteJournalierId();
    if (!chosen)
        return;
    std::optional<QVariantMap> compte;
    for (const QVariantMap &entry : djomyComptesJournaliers()) {
        if (djomyInteger(entry.value(QStringLiteral("id"))) == chosen) {
            compte = entry;
            break;
        }
    }
    if (!compte)
        return;
    const QString text = (compte->value(QStringLiteral("nom_compte")).toString() + QLatin1Char(' ')
                          + compte->value(QStringLiteral("methode_paiement")).toString())
                             .toLower();
    // The two texts were joined with a space and put in lower case, so " om" finds a payment
    // method of "OM" (name "Caisse" gives "caisse om") without matching the letters inside a word
    // such as "compte".
    const auto has = [&text](const char *part) { return text.contains(QLatin1String(part)); };
    if (has("orange") || has(" om"))
        setDjomySelectedMethod(QStringLiteral("OM"));
    else if (has("mtn") || has("momo"))
        setDjomySelectedMethod(QStringLiteral("MOMO"));
    else if (has("carte") || has("visa") || has("master") || has("card"))
        setDjomySelectedMethod(QStringLiteral("CARD"));

    const QString numero = compte->value(QStringLiteral("numero_compte")).toString().trimmed();
    // Only an empty field is filled, so a number already entered is kept.
    if (!numero.isEmpty() && m_djomyPayerPhone.text().trimmed().isEmpty())
        m_djomyPayerPhone.setText(numero);
}

void InscriptionDjomyPaymentMixin::suggestDjomyPayerPhoneFromParent()
{
    const QString parent = djomyParentPhoneText().trimmed();
    if (m_djomyPayerPhone.text().trimmed().isEmpty() && !parent.isEmpty())
        m_djomyPayerPhone.setText(parent);
}

void InscriptionDjomyPaymentMixin::onDjomyMethodChanged(const QString &code)
{
    // Choosing the same method again must not go further: the step below would drop a transaction
    // that is still running.
    if (code == m_djomySelectedMethod)
        return;
    setDjomySelectedMethod(code);
    onDjomyPaymentMeansChanged();
    applyDjomySandboxTestDefaults(code);
}

void InscriptionDjomyPaymentMixin::applyDjomySandboxTestDefaults(const QString &code)
{
    // Test numbers only against the provider's sandbox, and never over a
    // number the operator typed.
    if (!djomySandboxMode() || !m_djomyPayerPhone.text().trimmed().isEmpty())
        return;
    QString number;
    if (code == QLatin1String("SOUTRA_MONEY"))
        number = m_djomySandboxSoutra;
    else if (code == QLatin1String("PAYCARD"))
        number = m_djomySandboxPaycard;
    // Methods without a test number, and numbers that were not configured, leave the field empty
    // for the operator.
    if (!number.isEmpty())
        m_djomyPayerPhone.setText(number);
}

// ---- Direct payment, code, status ----

QCoro::Task<void> InscriptionDjomyPaymentMixin::initiateDjomyPayment()
{
    // Taken before the first wait and tested after each one, in the catch block too: this object
    // can be destroyed while the provider answers, and touching a member then would be undefined
    // behaviour. The other coroutines that wait follow the same pattern.
    const Guard alive = guard();
    const std::optional<qint64> account = selectedApiExterneInscription();
    if (!account || !djomyMayStartCollection())
        co_return;
    // Read once, so the amount that is checked is the amount that is sent, even if the form
    // changes during the request.
    const double amount = djomyAmountToCollect();
    if (!djomyAmountValidOrWarn(amount))
        co_return;
    const QString payer = m_djomyPayerPhone.text().trimmed();
    if (djomyDigitCount(payer) < 8) {
        setDjomyMessageKey(QStringLiteral("djomy_payer_format"));
        co_return;
    }
    // An amount equal to the cap passes; only one above it is refused. The message names the
    // method and the limit.
    if (djomyNeedsLowAmount() && amount > kDjomyLowAmountCap) {
        setDjomyMessage(AppTranslations::trParams(QStringLiteral("scolarite_djomy_amount_cap"),
                                                  {{QStringLiteral("method"), djomyMethodLabel(m_djomySelectedMethod)},
                                                   {QStringLiteral("max"), djomyGrouped(kDjomyLowAmountCap)}}),
                        QStringLiteral("scolarite_djomy_amount_cap"));
        co_return;
    }
    if (djomyIsGatewayOnly()) {
        co_await initiateDjomyGatewayPayment(*account, payer, amount);
        co_return;
    }

    // Raised before the first wait, so a second press that arrives during the request is turned
    // away by djomyMayStartCollection. The reset then removes what a failed earlier attempt left
    // behind; a pending or collected one was already refused above.
    setDjomyInitiating(true);
    resetDjomyCollection();
    DjomyPaymentRequest request = djomyRequest(*account, QStringLiteral("-"), payer, amount, buildDjomyMetadata());
    request.paymentMethod = m_djomySelectedMethod;
    try {
        const QVariantMap answer = co_await djomyService().createDirectPayment(request);
        if (!alive)
            co_return;
        if (const std::optional<QVariantMap> data = djomySucceededData(answer)) {
            keepDjomyTransaction(*data, QStringLiteral("PENDING"));
            const QVariant requiresOtp = data->value(QStringLiteral("requires_otp"));
            // Only a real boolean true leads to the code prompt. A text such as "true" or a number
            // takes the other path, which waits and checks the status.
            if (requiresOtp.typeId() == QMetaType::Bool && requiresOtp.toBool()) {
                setDjomyMessageKey(QStringLiteral("djomy_payment_pending_otp"));
            } else {
                // Gives the operator's confirmation some time before a single visible check. The
                // initiating flag stays up meanwhile. If the form is reset during the delay, the
                // check finds no transaction and returns at once.
                co_await djomyTimerSource().sleep(kDjomyDirectCheckDelay);
                if (!alive)
                    co_return;
                co_await refreshDjomyStatus(false);
                if (!alive)
                    co_return;
            }
        } else {
            reportDjomyRefusal(answer, QStringLiteral("djomy_payment_failed"));
        }
    } catch (...) {
        if (!alive)
            co_return;
        setDjomyMessageKey(QStringLiteral("djomy_payment_failed"));
    }
    setDjomyInitiating(false);
}

QCoro::Task<void> InscriptionDjomyPaymentMixin::confirmDjomyOtp()
{
    const Guard alive = guard();
    // Account and transaction are copied before the wait, so the code is sent for the transaction
    // that was on screen when the operator confirmed.
    const std::optional<qint64> account = selectedApiExterneInscription();
    const std::optional<QString> transaction = djomyTransactionId();
    if (!account || !transaction)
        co_return;
    const QString code = m_djomyOtp.text().trimmed();
    // Checks the length alone, four characters or more after trimming; whether the code is right
    // is for the provider to say.
    if (code.size() < 4) {
        setDjomyMessageKey(QStringLiteral("djomy_otp_invalid"));
        co_return;
    }
    setDjomyConfirmingOtp(true);
    // Clears the previous message so that an old error is not read as the answer to this attempt.
    setDjomyMessage(QString());
    try {
        const QVariantMap answer = co_await djomyService().confirmOtp(*account, code, *transaction);
        if (!alive)
            co_return;
        if (answer.value(QStringLiteral("success")).toBool()) {
            applyDjomyStatus(answer.value(QStringLiteral("data")), false);
        } else {
            reportDjomyRefusal(answer, QStringLiteral("djomy_otp_failed"));
        }
    } catch (...) {
        if (!alive)
            co_return;
        setDjomyMessageKey(QStringLiteral("djomy_otp_failed"));
    }
    setDjomyConfirmingOtp(false);
}

// Asks the provider for the current status. The silent form serves the polling: it leaves the
// verifying flag alone and hides ordinary failures, since a later tick can try again. An
// unavailable provider is reported in both forms.
QCoro::Task<void> InscriptionDjomyPaymentMixin::refreshDjomyStatus(bool silent)
{
    const Guard alive = guard();
    const std::optional<qint64> account = selectedApiExterneInscription();
    const std::optional<QString> transaction = djomyTransactionId();
    if (!account || !transaction)
        co_return;
    if (!silent)
        setDjomyVerifying(true);
    try {
        const QVariantMap answer = co_await djomyService().verifyPayment(*account, *transaction);
        if (!alive)
            co_return;
        // An answer about a transaction forgotten meanwhile changes nothing.
        if (djomyTransactionId() == transaction) {
            if (answer.value(QStringLiteral("success")).toBool()) {
                applyDjomyStatus(answer.value(QStringLiteral("data")), silent);
            } else {
                const QString message = djomyMessageOf(answer);
                if (isDjomyProviderUnavailable(message)) {
                    // markDjomyProviderUnavailable does not touch the timers, so the polling is
                    // ended here before the transaction is dropped.
                    stopDjomyStatusPolling();
                    markDjomyProviderUnavailable(message);
                } else if (!silent) {
                    showDjomyError(message, QStringLiteral("djomy_verify_failed"));
                }
            }
        }
    } catch (...) {
        if (!alive)
            co_return;
        if (!silent)
            setDjomyMessageKey(QStringLiteral("djomy_verify_failed"));
    }
    if (!silent)
        setDjomyVerifying(false);
}

// The single place where a later answer changes the stored transaction. It merges, then derives
// the message from the resulting status.
void InscriptionDjomyPaymentMixin::applyDjomyStatus(const QVariant &data, bool silent)
{
    if (data.typeId() != QMetaType::QVariantMap)
        return;
    const QVariantMap incoming = data.toMap();
    // A status answer may carry just a few fields. With an id, a page address and CREATED stored,
    // an answer holding only SUCCESS changes the status and keeps the other two, which the
    // follow-up still needs.
    QVariantMap merged = m_djomyTransactionData.value_or(QVariantMap());
    for (auto it = incoming.cbegin(); it != incoming.cend(); ++it)
        merged.insert(it.key(), it.value());
    setDjomyTransactionData(merged);
    // An answer without a status keeps the previous one, and the branches below then work from
    // that.
    if (const std::optional<QString> status = djomyText(incoming, QStringLiteral("status")))
        setDjomyStatus(*status);

    const QString status = djomyUpper(m_djomyStatus);
    // The three final statuses end the polling, each with its own message. Any other word is
    // treated as still pending.
    if (status == QLatin1String("SUCCESS")) {
        stopDjomyStatusPolling();
        setDjomyMessageKey(QStringLiteral("scolarite_djomy_collected"));
    } else if (status == QLatin1String("FAILED")) {
        stopDjomyStatusPolling();
        setDjomyMessageKey(QStringLiteral("djomy_payment_failed_operator"));
    } else if (status == QLatin1String("CANCELLED")) {
        stopDjomyStatusPolling();
        setDjomyMessageKey(QStringLiteral("djomy_payment_cancelled"));
    } else if (silent) {
        // A silent check changes the message only for a parent link or a card page. In a direct
        // payment the prompt already shown, such as the request for a code, stays.
        if (m_djomyParentLinkMode)
            setDjomyMessageKey(QStringLiteral("scolarite_djomy_parent_link_auto_refresh"));
        else if (djomyHasShareableLink())
            setDjomyMessageKey(QStringLiteral("scolarite_djomy_auto_refresh_pending"));
    } else if (m_djomyParentLinkMode) {
        setDjomyMessageKey(m_djomyAutoRefreshActive ? QStringLiteral("scolarite_djomy_parent_link_auto_refresh")
                                                    : QStringLiteral("scolarite_djomy_parent_link_pending"));
    } else {
        setDjomyMessageKey(djomyRequiresOtp() ? QStringLiteral("djomy_payment_pending_otp")
                                              : QStringLiteral("djomy_status_pending"));
    }
}

// ---- Polling ----

void InscriptionDjomyPaymentMixin::startDjomyStatusPolling()
{
    // Stopping first keeps a single repeating timer and starts the time window afresh. Without a
    // pending transaction nothing is started, which covers a provider that answers with a final
    // status straight away.
    stopDjomyStatusPolling();
    if (!djomyTransactionPending() || !djomyTransactionId())
        return;
    m_djomyPollStartedAt = djomyTimerSource().now();
    setDjomyAutoRefreshActive(true);
    // The callbacks hold a guarded pointer because an injected timer source may outlive this
    // object.
    const QPointer<InscriptionDjomyPaymentMixin> self(this);
    m_djomyFirstCheckTimer = djomyTimerSource().start(kDjomyFirstCheckDelay, false, [self]() {
        if (!self)
            return;
        // The single-shot timer is spent once it fires, so its id is forgotten and not cancelled
        // later.
        self->m_djomyFirstCheckTimer.reset();
        // The flag is read when the timer fires, because stopDjomyStatusPolling cancels the
        // repeating timer but not this one.
        if (self->m_djomyAutoRefreshActive)
            self->whenDone(self->refreshDjomyStatus(true), []() {});
    });
    m_djomyPollTimer = djomyTimerSource().start(kDjomyPollInterval, true, [self]() {
        if (self)
            self->onDjomyPollTick();
    });
}

// One step of the polling. It skips the tick while a check is running, ends the polling when the
// transaction is settled or the window has passed, and otherwise starts a silent check.
void InscriptionDjomyPaymentMixin::onDjomyPollTick()
{
    if (m_djomyPollInFlight || !m_djomyAutoRefreshActive)
        return;
    if (!djomyTransactionPending() || !djomyTransactionId()) {
        stopDjomyStatusPolling();
        return;
    }
    // Tested before the busy conditions below, so a long save or confirmation does not extend the
    // window. A tick exactly at the limit still checks; the first one beyond it stops with the
    // timeout message.
    if (m_djomyPollStartedAt
        && m_djomyPollStartedAt->msecsTo(djomyTimerSource().now()) > qint64(kDjomyPollWindow.count())) {
        stopDjomyStatusPolling();
        setDjomyMessageKey(QStringLiteral("scolarite_djomy_auto_refresh_timeout"));
        return;
    }
    // The tick is dropped, not queued: a manual check, a save or a code confirmation is already at
    // work, and the next tick tries again.
    if (m_djomyVerifying || djomyHostSaving() || m_djomyConfirmingOtp)
        return;
    m_djomyPollInFlight = true;
    // A stop while the check runs clears the mark; the next polling keeps its own.
    const int timer = m_djomyPollTimer.value_or(0);
    // The timer id tells one polling run from another. If a check began under timer 3 and polling
    // was restarted as timer 5, the late end of that check sees 5 instead of 3 and leaves the new
    // run's mark alone.
    QCoro::connect(refreshDjomyStatus(true), this, [this, timer]() {
        if (m_djomyPollTimer.value_or(0) == timer)
            m_djomyPollInFlight = false;
    });
}

// May be called at any time, also when nothing is polling: the members are simply cleared again,
// and the setter signals only if the flag was on.
void InscriptionDjomyPaymentMixin::stopDjomyStatusPolling()
{
    if (m_djomyPollTimer)
        djomyTimerSource().cancel(*m_djomyPollTimer);
    m_djomyPollTimer.reset();
    m_djomyPollStartedAt.reset();
    m_djomyPollInFlight = false;
    setDjomyAutoRefreshActive(false);
}

// ---- Provider unavailable ----

bool InscriptionDjomyPaymentMixin::isDjomyProviderUnavailable(const QString &message)
{
    // The provider reports this case only through its message, so two English phrases are searched
    // for, regardless of case. The result decides whether the transaction is dropped or just an
    // error is shown.
    const QString lower = message.toLower();
    return lower.contains(QLatin1String("provider not found")) || lower.contains(QLatin1String("provider unavailable"));
}

// Finds which method the message is about. "Provider not found for reference: kulu" gives "KULU";
// a message without that phrase gives the selected method; an empty one gives nothing, and the
// caller then uses the selected method as well.
std::optional<QString> InscriptionDjomyPaymentMixin::extractUnavailableProvider(const QString &message) const
{
    if (message.isEmpty())
        return std::nullopt;
    static const QRegularExpression reference(QStringLiteral("provider not found for reference:\\s*([A-Z0-9_]+)"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = reference.match(message);
    if (match.hasMatch() && !match.captured(1).isEmpty())
        return match.captured(1).toUpper();
    return m_djomySelectedMethod;
}

// Leaves the status FAILED but without a transaction, so nothing is pending and another method can
// be tried at once. djomyTransactionFailed also answers false afterwards because it needs an id;
// the message is what tells the operator.
void InscriptionDjomyPaymentMixin::markDjomyProviderUnavailable(const QString &message)
{
    const QString method = extractUnavailableProvider(message).value_or(m_djomySelectedMethod);
    setDjomyStatus(QStringLiteral("FAILED"));
    setDjomyTransactionData(std::nullopt);
    m_djomyOtp.clear();
    setDjomyMessage(AppTranslations::trParams(QStringLiteral("scolarite_djomy_provider_unavailable"),
                                              {{QStringLiteral("method"), djomyMethodLabel(method)}}),
                    QStringLiteral("scolarite_djomy_provider_unavailable"));
}

// ---- Guard, reset, release ----

bool InscriptionDjomyPaymentMixin::ensureDjomyCollectedOrWarn()
{
    // Passes as well when the chosen account is not one of this provider, since no online
    // collection is then expected. Otherwise the amount has to be collected first.
    if (!isDjomyPaymentSelected() || isDjomyCollected())
        return true;
    ui().notify(AppTranslations::tr(QStringLiteral("scolarite_djomy_required")),
                AppTranslations::tr(QStringLiteral("common_warning")), WriteOutcome::Tone::Warning);
    return false;
}

// Forgets the transaction, its message, the code and the link mode, but keeps the account, the
// method and the payer number for the next attempt. It does not look at whether the payment was
// collected, so callers that must keep a collected one check before calling, as
// onDjomyPaymentMeansChanged does.
void InscriptionDjomyPaymentMixin::resetDjomyCollection()
{
    stopDjomyStatusPolling();
    setDjomyTransactionData(std::nullopt);
    setDjomyStatus(QString());
    setDjomyMessage(QString());
    m_djomyOtp.clear();
    setDjomyParentLinkMode(false);
}

void InscriptionDjomyPaymentMixin::disposeDjomyResources()
{
    stopDjomyStatusPolling();
    // Cancelled separately because stopping the polling leaves this timer running.
    if (m_djomyFirstCheckTimer)
        djomyTimerSource().cancel(*m_djomyFirstCheckTimer);
    m_djomyFirstCheckTimer.reset();
    m_djomyPayerPhone.disconnect();
    m_djomyOtp.disconnect();
}

// ---- Card page and parent link ----

QCoro::Task<void> InscriptionDjomyPaymentMixin::initiateDjomyGatewayPayment(qint64 apiExterneId, QString payerNumber,
                                                                           double amount)
{
    // Expects the checks on amount, payer and running collections to be done by
    // initiateDjomyPayment. The payer number is a copy held by the coroutine, so it survives the
    // waits.
    const Guard alive = guard();
    setDjomyInitiating(true);
    resetDjomyCollection();
    DjomyPaymentRequest request = djomyGatewayRequest(apiExterneId, QStringLiteral("card"), QStringLiteral("-CARD-"),
                                                      payerNumber, amount);
    // The provider's page would otherwise be free to offer other methods than the one chosen in
    // the form.
    request.allowedPaymentMethods = {QStringLiteral("CARD")};
    try {
        const QVariantMap answer = co_await djomyService().createGatewayPayment(request);
        if (!alive)
            co_return;
        if (const std::optional<QVariantMap> data = djomySucceededData(answer)) {
            // CREATED is not a final status, so the transaction counts as pending and the polling
            // started by openDjomyPaymentPortal can run.
            keepDjomyTransaction(*data, QStringLiteral("CREATED"));
            setDjomyMessageKey(QStringLiteral("scolarite_djomy_card_pending"));
            // An address that djomyMayOpen refuses is treated like a missing one, so the page is
            // not opened and the message says there is none.
            if (djomyRedirectUrl()) {
                co_await openDjomyPaymentPortal();
                if (!alive)
                    co_return;
            } else {
                setDjomyMessageKey(QStringLiteral("djomy_no_redirect"));
            }
        } else {
            reportDjomyRefusal(answer, QStringLiteral("djomy_payment_failed"));
        }
    } catch (...) {
        if (!alive)
            co_return;
        setDjomyMessageKey(QStringLiteral("djomy_payment_failed"));
    }
    setDjomyInitiating(false);
}

// Makes a payment page for the parent to use elsewhere. It follows the steps of the card page, but
// allows the offered methods, hands over the address instead of opening it, and polls for the
// result.
QCoro::Task<void> InscriptionDjomyPaymentMixin::generateDjomyPaymentLinkForParent()
{
    const Guard alive = guard();
    const std::optional<qint64> account = selectedApiExterneInscription();
    if (!account || !djomyMayStartCollection())
        co_return;
    const double amount = djomyAmountToCollect();
    if (!djomyAmountValidOrWarn(amount))
        co_return;
    // Has to come before the number is read, so that the parent's phone can stand in for an empty
    // field.
    suggestDjomyPayerPhoneFromParent();
    const QString payer = m_djomyPayerPhone.text().trimmed();
    if (djomyDigitCount(payer) < 8) {
        setDjomyMessageKey(QStringLiteral("scolarite_djomy_parent_phone_required"));
        co_return;
    }
    setDjomyInitiating(true);
    resetDjomyCollection();
    QStringList allowed;
    for (const QString &code : djomyAvailableMethods())
        allowed << code.toUpper();
    DjomyPaymentRequest request =
        djomyGatewayRequest(*account, QStringLiteral("parent_link"), QStringLiteral("-LINK-"), payer, amount);
    request.allowedPaymentMethods = allowed;
    try {
        const QVariantMap answer = co_await djomyService().createGatewayPayment(request);
        if (!alive)
            co_return;
        if (const std::optional<QVariantMap> data = djomySucceededData(answer)) {
            keepDjomyTransaction(*data, QStringLiteral("CREATED"));
            // Set after the reset above, which clears it, and before sharing and polling, which
            // choose their messages by it. The branches without a usable page switch it off again.
            setDjomyParentLinkMode(true);
            if (djomyRedirectUrl()) {
                setDjomyMessageKey(QStringLiteral("scolarite_djomy_parent_link_ready"));
                co_await shareDjomyPaymentLink();
                if (!alive)
                    co_return;
                // Started after the link has been handed over, so the time window counts from
                // then. It does nothing if the answer already carried a final status.
                startDjomyStatusPolling();
            } else {
                setDjomyMessageKey(QStringLiteral("djomy_no_redirect"));
                setDjomyParentLinkMode(false);
            }
        } else {
            reportDjomyRefusal(answer, QStringLiteral("djomy_payment_failed"));
        }
    } catch (...) {
        if (!alive)
            co_return;
        setDjomyMessageKey(QStringLiteral("djomy_payment_failed"));
        setDjomyParentLinkMode(false);
    }
    setDjomyInitiating(false);
}

QCoro::Task<void> InscriptionDjomyPaymentMixin::shareDjomyPaymentLink()
{
    // No share sheet on this platform: the address goes to the clipboard,
    // the way the share falls back when the sheet cannot be shown.
    co_await copyDjomyPaymentLink();
}

QCoro::Task<void> InscriptionDjomyPaymentMixin::copyDjomyPaymentLink()
{
    const std::optional<QString> address = djomyRedirectUrl();
    if (!address) {
        setDjomyMessageKey(QStringLiteral("djomy_no_redirect"));
        co_return;
    }
    m_djomyClipboard(*address);
    setDjomyMessageKey(QStringLiteral("scolarite_djomy_parent_link_copied"));
}

// Opens the page of the stored transaction and starts the polling once the browser has taken it.
// If opening fails, the transaction and its address are kept, so it can be tried again.
QCoro::Task<void> InscriptionDjomyPaymentMixin::openDjomyPaymentPortal()
{
    const Guard alive = guard();
    const std::optional<QString> address = djomyRedirectUrl();
    // Strict parsing makes a malformed address invalid instead of letting QUrl repair it into a
    // different one.
    const QUrl url = address ? QUrl(*address, QUrl::StrictMode) : QUrl();
    if (!address || !djomyMayOpen(url)) {
        setDjomyMessageKey(QStringLiteral("djomy_no_redirect"));
        co_return;
    }
    bool opened = false;
    try {
        opened = co_await m_djomyOpenUrl(url);
    } catch (...) {
        // An opener that throws counts as one that could not open the page, so both end in the
        // same hint.
        opened = false;
    }
    if (!alive)
        co_return;
    if (opened) {
        setDjomyMessageKey(QStringLiteral("scolarite_djomy_card_browser_hint"));
        startDjomyStatusPolling();
    } else {
        setDjomyMessageKey(QStringLiteral("djomy_open_browser_hint"));
    }
}

} // namespace app
