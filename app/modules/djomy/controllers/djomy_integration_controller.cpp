/*
 * Drives the payment screen: it loads the configuration, accounts and payment history, writes
 * accounts, and follows trial payments from request to final status. loadInitialData() chains the
 * loads, since the history depends on the chosen account. A payment passes through
 * trialPaymentRequest(), the service and takeStartedPayment(); confirmOtp() and
 * refreshPaymentStatus() then merge later answers into m_lastPayment. The actions are coroutines,
 * so they test a guard after waiting and before touching members again, and loads carry a
 * generation number that makes an overtaken load give up.
 */
#include "app/modules/djomy/controllers/djomy_integration_controller.h"

#include "app/documents/url_launcher.h"
#include "app/services/djomy/djomy_payment_api_service.h"
#include "app/services/permissions/permission_service.h"
#include "app/translations/app_translations.h"
#include "app/utils/djomy_provider_settings.h"

#include <QCoroTimer>
#include <QPointer>
#include <QScopeGuard>

#include <cmath>

namespace app {

namespace {

// Used for the preset account, and for an existing account that has no method or timeout of its
// own.
const QString kDjomyFallbackMethod = QStringLiteral("POST");
const QString kDjomyFallbackTimeout = QStringLiteral("30");

// Statuses and method codes are compared in upper case, so "pending" from the service matches
// PENDING. A missing value gives an empty string.
QString djomyUpper(const QVariant &value)
{
    return value.toString().toUpper();
}

// An absent key and a null both count as no value, but an empty string is a value: the webhook
// getters then return the server's empty text, not their fallback.
bool djomyHasValue(const QVariantMap &map, const QString &key)
{
    const QVariant v = map.value(key);
    return v.isValid() && !v.isNull();
}

// " 42 " gives 42; a missing, empty or non-numeric id gives nullopt, which callers treat as an
// account that cannot be written or selected.
std::optional<qint64> djomyParseId(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 id = text->trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return id;
}

// The name or the address is enough. The empty test matters because every string contains the
// empty string, so a blank domain would let all accounts through. The address is lowered before
// the search, so the domain must be lower case to match.
bool djomyIsCandidate(const ApiExterne &record)
{
    const QString domain = DjomyProviderSettings::domain();
    return record.nom.toLower().contains(QLatin1String("djomy"))
           || (!domain.isEmpty() && record.url.toLower().contains(domain));
}

// Stands behind Options::wait, so a caller can replace the real delay with its own.
QCoro::Task<void> djomyDefaultWait(std::chrono::milliseconds delay)
{
    co_await QCoro::sleepFor(delay);
}

// The address is handed over fully encoded, so a space in its path arrives as %20.
QCoro::Task<bool> djomyDefaultOpen(QUrl url)
{
    const bool opened = co_await UrlLauncher::launch(url.toString(QUrl::FullyEncoded));
    co_return opened;
}

// A write's message for the page, else the translated fallback.
QString djomyOutcomeText(const WriteOutcome &outcome, const char *fallbackKey)
{
    const QString shown = outcome.displayMessage();
    return shown.isEmpty() ? t(fallbackKey) : shown;
}

// The service's own message wins; the translated key is used only when that message is absent or
// empty.
QString djomyResultText(const QVariantMap &result, const char *fallbackKey)
{
    const QString message = result.value(QStringLiteral("message")).toString();
    return message.isEmpty() ? t(fallbackKey) : message;
}

} // namespace

DjomyIntegrationController::DjomyIntegrationController(Options options, QObject *parent)
    : ControllerBase(parent)
    , m_options(std::move(options))
{
    // The defaults must be in place before loadInitialData() starts below: a QCoro task runs at
    // once up to its first suspension. The account calls get no default here, and loadAccounts()
    // copes with an absent list call.
    if (!m_options.wait)
        m_options.wait = djomyDefaultWait;
    if (!m_options.openUrl)
        m_options.openUrl = djomyDefaultOpen;
    m_countryCode.setText(QStringLiteral("GN"));
    // Keeps a copy of the typed number and signals each edit, so that normalizedPhonePreview() is
    // read again while the user types.
    connect(&m_payerNumber, &TextController::textChanged, this, [this](const QString &text) {
        m_payerInput = text;
        Q_EMIT stateChanged();
    });
    if (m_options.loadOnStart)
        run(loadInitialData());
}

DjomyIntegrationController::~DjomyIntegrationController() = default;

// Lets plain, non-coroutine methods start a coroutine with nothing to do at its end. The actions
// catch their own exceptions and turn them into an error message.
void DjomyIntegrationController::run(QCoro::Task<void> &&action)
{
    whenDone(std::move(action), []() {});
}

// A service given in the options takes precedence over the registered one, and it is resolved at
// each call.
DjomyPaymentApiService &DjomyIntegrationController::service() const
{
    return m_options.payments ? *m_options.payments : DjomyPaymentApiService::ensureRegistered();
}

// The permission check from the options replaces PermissionService entirely; the two are not
// combined.
bool DjomyIntegrationController::canConfigure() const
{
    if (m_options.hasPermission)
        return m_options.hasPermission(kConfigureKey);
    return PermissionService().has(kConfigureKey);
}

// Takes the member by reference and signals only on a real change, so clearing a flag twice, as
// nested actions can do, causes no second refresh.
void DjomyIntegrationController::setFlag(bool &flag, bool value)
{
    if (flag == value)
        return;
    flag = value;
    Q_EMIT stateChanged();
}

// Leaves the success message standing; use setMessages() where one message must replace the other.
void DjomyIntegrationController::setError(const QString &message)
{
    m_errorMessage = message;
    Q_EMIT stateChanged();
}

void DjomyIntegrationController::setSuccess(const QString &message)
{
    m_successMessage = message;
    Q_EMIT stateChanged();
}

// The error comes first, the success second. Both change before the single signal, so no listener
// sees a mix of old and new.
void DjomyIntegrationController::setMessages(const QString &error, const QString &success)
{
    m_errorMessage = error;
    m_successMessage = success;
    Q_EMIT stateChanged();
}

// On refusal the error is already set, so callers just return.
bool DjomyIntegrationController::requireConfigure()
{
    if (canConfigure())
        return true;
    setError(t("common_no_permission"));
    return false;
}

// Gives only the id and does not check that the account is still in the list; selectedApi() does
// that. When nothing is chosen, the error is set before nullopt is returned.
std::optional<qint64> DjomyIntegrationController::chosenAccount()
{
    if (!m_selectedApiId)
        setError(t("djomy_select_api_required"));
    return m_selectedApiId;
}

// ---- derived values -------------------------------------------------------

QStringList DjomyIntegrationController::methodsFromConfig(const QString &key, const QStringList &fallback) const
{
    // An absent key and an empty list both give the fallback, so there are methods to offer before
    // the configuration has arrived or when its load failed.
    const QVariantList listed = m_djomyConfig.value(key).toList();
    if (listed.isEmpty())
        return fallback;
    QStringList out;
    for (const QVariant &code : listed)
        out << djomyUpper(code);
    return out;
}

QStringList DjomyIntegrationController::directPaymentMethods() const
{
    return methodsFromConfig(QStringLiteral("direct_payment_methods"),
                             {QStringLiteral("OM"), QStringLiteral("MOMO"), QStringLiteral("SOUTRA_MONEY")});
}

QStringList DjomyIntegrationController::gatewayOnlyMethods() const
{
    return methodsFromConfig(QStringLiteral("gateway_only_methods"), {QStringLiteral("CARD")});
}

// Direct methods come first, then the gateway ones not already listed. With the fallbacks this
// gives OM, MOMO, SOUTRA_MONEY, CARD. The order matters, because ensureValidSelectedMethod() falls
// back to the first entry.
QStringList DjomyIntegrationController::selectablePaymentMethods() const
{
    QStringList out = directPaymentMethods();
    for (const QString &code : gatewayOnlyMethods()) {
        if (!out.contains(code))
            out << code;
    }
    return out;
}

// The lists hold upper-case codes, so the argument is raised to match them.
bool DjomyIntegrationController::methodIsGatewayOnly(const QString &code) const
{
    return gatewayOnlyMethods().contains(code.toUpper());
}

// Depends on the selected method as well as the text, because PAYCARD numbers are normalized
// differently.
QString DjomyIntegrationController::normalizedPhonePreview() const
{
    const QString typed = m_payerInput.trimmed();
    return typed.isEmpty() ? QString() : normalizePayerNumber(typed);
}

bool DjomyIntegrationController::awaitingOtp() const
{
    if (!m_lastPayment)
        return false;
    // A final status is tested before requires_otp. mergeVerifyIntoLastPayment() keeps an old
    // requires_otp, so a payment that went from PENDING to SUCCESS may still carry true there and
    // must not ask for a code again.
    const QString status = djomyUpper(m_lastPayment->value(QStringLiteral("status")));
    if (status == QLatin1String("FAILED") || status == QLatin1String("SUCCESS") || status == QLatin1String("CANCELLED"))
        return false;
    // Only a real boolean counts; the text "true" or the number 1 is ignored, and the status then
    // decides.
    const QVariant requiresOtp = m_lastPayment->value(QStringLiteral("requires_otp"));
    if (requiresOtp.typeId() == QMetaType::Bool && requiresOtp.toBool())
        return true;
    return status == QLatin1String("PENDING") || status == QLatin1String("CREATED");
}

// 0 means no payment or one without a status, 1 waits for the code, 2 is any other status. SUCCESS
// and FAILED give 2, as does a status this code does not list; PENDING gives 1 because
// awaitingOtp() is asked first.
int DjomyIntegrationController::paymentStep() const
{
    if (!m_lastPayment)
        return 0;
    if (awaitingOtp())
        return 1;
    return djomyUpper(m_lastPayment->value(QStringLiteral("status"))).isEmpty() ? 0 : 2;
}

// Ids are text in the records and numbers in the selection, so they are parsed before comparing.
// The selection is known to be set here, so a record with an unreadable id can never match. The
// result is nullopt when the chosen account is not in the current list.
std::optional<ApiExterne> DjomyIntegrationController::selectedApi() const
{
    if (!m_selectedApiId)
        return std::nullopt;
    for (const ApiExterne &record : m_djomyApis) {
        if (djomyParseId(record.id) == m_selectedApiId)
            return record;
    }
    return std::nullopt;
}

// Either both fields are typed or the account has both stored. With only one field typed, the
// answer rests on the stored pair; an unknown flag counts as not stored.
bool DjomyIntegrationController::hasValidCredentials() const
{
    if (!m_clientId.text().trimmed().isEmpty() && !m_clientSecret.text().trimmed().isEmpty())
        return true;
    const std::optional<ApiExterne> record = selectedApi();
    return record && record->hasToken.value_or(false) && record->hasSecretKey.value_or(false);
}

// Falls back to the repair address when no account is selected or the selected one has a blank
// address.
QString DjomyIntegrationController::selectedBaseUrl() const
{
    const std::optional<ApiExterne> record = selectedApi();
    return record && !record->url.isEmpty() ? record->url : repairedUrl();
}

// Serves as the address for repairs and for the preset account, so it must not return a webhook
// address from the configuration: the repair would otherwise write back the very thing it is
// replacing.
QString DjomyIntegrationController::repairedUrl() const
{
    const QString fromServer = m_djomyConfig.value(QStringLiteral("default_base_url")).toString().trimmed();
    // The back end's default only when it is an API address itself.
    if (!fromServer.isEmpty() && !isMisconfiguredApiUrl(fromServer))
        return fromServer;
    return DjomyProviderSettings::sandboxBaseUrl();
}

QString DjomyIntegrationController::webhookUrl() const
{
    return m_djomyConfig.value(QStringLiteral("webhook_url")).toString();
}

// Anything but a real boolean true reads as not local, including the text "true" and an absent
// key.
bool DjomyIntegrationController::webhookIsLocal() const
{
    const QVariant v = m_djomyConfig.value(QStringLiteral("webhook_is_local"));
    return v.typeId() == QMetaType::Bool && v.toBool();
}

QString DjomyIntegrationController::webhookNgrokUrlTemplate() const
{
    if (djomyHasValue(m_djomyConfig, QStringLiteral("webhook_ngrok_url_template")))
        return m_djomyConfig.value(QStringLiteral("webhook_ngrok_url_template")).toString();
    return DjomyProviderSettings::tunnelWebhookTemplate();
}

QString DjomyIntegrationController::webhookNgrokCommand() const
{
    if (djomyHasValue(m_djomyConfig, QStringLiteral("webhook_ngrok_command")))
        return m_djomyConfig.value(QStringLiteral("webhook_ngrok_command")).toString();
    return QStringLiteral("ngrok http 9000");
}

// ---- plain rules ----------------------------------------------------------

QString DjomyIntegrationController::normalizePayerNumber(const QString &text) const
{
    // Keeps only the ASCII digits 0 to 9, so "+224 621 00 00 00" becomes 224621000000 before the
    // prefix rules apply.
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    // A PAYCARD number goes out without the country prefix: 00224621000000 becomes 621000000. The
    // prefix is cut only from more than nine digits, so a card number of nine digits or fewer that
    // happens to begin with 224 stays whole.
    if (m_selectedMethod.toUpper() == QLatin1String("PAYCARD")) {
        if (digits.startsWith(QLatin1String("00224")) && digits.size() > 9)
            return digits.mid(5);
        if (digits.startsWith(QLatin1String("224")) && digits.size() > 9)
            return digits.mid(3);
        return digits;
    }
    // Other methods use the 00224 form. Both 224621000000 and the local 621000000 become
    // 00224621000000, and a number already in that form is kept. Anything else comes back as bare
    // digits, which trialPaymentRequest() refuses when there are fewer than 12.
    if (digits.startsWith(QLatin1String("00224")))
        return digits;
    if (digits.startsWith(QLatin1String("224")) && digits.size() >= 12)
        return QStringLiteral("00") + digits;
    if (digits.size() == 9 && digits.startsWith(QLatin1Char('6')))
        return QStringLiteral("00224") + digits;
    return digits;
}

// Looks for the text anywhere in the address and in any letter case. Both the repair of accounts
// and the choice of default address rest on this test.
bool DjomyIntegrationController::isMisconfiguredApiUrl(const QString &url)
{
    return url.toLower().contains(QLatin1String("/webhook"));
}

std::optional<double> DjomyIntegrationController::parseAmount(const QString &text)
{
    QString normalised = text.trimmed();
    normalised.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double amount = normalised.toDouble(&ok);
    if (!ok || !std::isfinite(amount) || amount <= 0)
        return std::nullopt;
    return amount;
}

// ---- loading --------------------------------------------------------------

void DjomyIntegrationController::ensureValidSelectedMethod()
{
    // Keeps the user's method while it is still offered. It runs after a new configuration is
    // stored, since that can change the lists.
    const QStringList methods = selectablePaymentMethods();
    if (!methods.isEmpty() && !methods.contains(m_selectedMethod))
        m_selectedMethod = methods.first();
}

// Replaces the list only. The selection is left to the caller, which is what lets
// repairWebhookUrls() refresh the records without moving it.
void DjomyIntegrationController::setAccounts(const QList<ApiExterne> &accounts)
{
    m_djomyApis = accounts;
    Q_EMIT accountsChanged();
    Q_EMIT stateChanged();
}

// Picks in three steps: the first account with both credentials and the provider's name in its
// own, then the first with both credentials, then simply the first. With A (no credentials), B
// (both, other name) and C (both, matching name), C wins; without C, B does. An empty list leaves
// the selection as it was.
void DjomyIntegrationController::selectBestApi(const QList<ApiExterne> &records)
{
    if (records.isEmpty())
        return;
    std::optional<ApiExterne> best;
    for (const ApiExterne &record : records) {
        if (record.hasToken.value_or(false) && record.hasSecretKey.value_or(false)
            && record.nom.toLower().contains(QLatin1String("djomy"))) {
            best = record;
            break;
        }
    }
    if (!best) {
        for (const ApiExterne &record : records) {
            if (record.hasToken.value_or(false) && record.hasSecretKey.value_or(false)) {
                best = record;
                break;
            }
        }
    }
    if (!best)
        best = records.first();
    // An unreadable id leaves no account selected, even though a record was picked.
    const std::optional<qint64> id = djomyParseId(best->id);
    if (id != m_selectedApiId) {
        // Credentials typed for one account never go to another.
        m_clientId.clear();
        m_clientSecret.clear();
    }
    m_selectedApiId = id;
    Q_EMIT accountsChanged();
    Q_EMIT stateChanged();
}

// The configuration comes first because the method lists and the repair address are read from it.
// Accounts come next, since they set the selection that loadPayments() sends. An answer without
// success keeps the previous configuration and the chain goes on.
QCoro::Task<void> DjomyIntegrationController::loadInitialData()
{
    const Guard alive = guard();
    // Taking a new number makes any load still under way stale; it stops at its next generation
    // test.
    const quint64 generation = m_loads.next();
    m_errorMessage.clear();
    setFlag(m_isLoading, true);
    // Runs on every way out, exceptions included. Only the newest load lowers the flag, otherwise
    // an overtaken one would hide the progress of its successor. QPointer covers the controller
    // being destroyed during a wait.
    auto done = qScopeGuard([self = QPointer(this), generation]() {
        if (self && self->m_loads.isCurrent(generation))
            self->setFlag(self->m_isLoading, false);
    });
    try {
        const QVariantMap config = co_await service().getConfig();
        if (!alive || !m_loads.isCurrent(generation))
            co_return;
        if (config.value(QStringLiteral("success")).toBool()) {
            m_djomyConfig = config.value(QStringLiteral("data")).toMap();
            ensureValidSelectedMethod();
            Q_EMIT methodsChanged();
            Q_EMIT stateChanged();
        }
        co_await loadAccounts(generation);
        if (!alive || !m_loads.isCurrent(generation))
            co_return;
        co_await loadPayments();
    } catch (...) {
        if (alive)
            setError(t("djomy_unexpected_error"));
    }
}

// Works under its caller's generation instead of taking one, so it ends together with the load it
// belongs to. A failed listing keeps the earlier accounts and selection and shows the reason.
QCoro::Task<void> DjomyIntegrationController::loadAccounts(quint64 generation)
{
    const Guard alive = guard();
    if (!m_options.accounts.list)
        co_return;
    const DjomyAccountList listed = co_await m_options.accounts.list();
    if (!alive || !m_loads.isCurrent(generation))
        co_return;
    if (!listed.ok) {
        setError(listed.message.isEmpty() ? QStringLiteral("Impossible de charger les API externes") : listed.message);
        co_return;
    }
    QList<ApiExterne> candidates;
    for (const ApiExterne &record : listed.accounts) {
        if (djomyIsCandidate(record))
            candidates << record;
    }
    setAccounts(candidates);
    selectBestApi(candidates);
    // Awaited as part of the load, so the payment history is fetched only after any repair
    // question has been answered.
    co_await repairWebhookUrls(generation);
}

// Offers to replace webhook addresses stored as API addresses, one question per account. It does
// nothing without the configure permission or an update call.
QCoro::Task<void> DjomyIntegrationController::repairWebhookUrls(quint64 generation)
{
    const Guard alive = guard();
    if (!canConfigure() || !m_options.accounts.update)
        co_return;
    bool repaired = false;
    // A copy is walked because m_djomyApis can be replaced while the loop waits for an answer or a
    // write, which would invalidate iterators into the member.
    const QList<ApiExterne> records = m_djomyApis;
    for (const ApiExterne &record : records) {
        const std::optional<qint64> id = djomyParseId(record.id);
        // Accounts without a usable id cannot be updated, and those declined earlier are not asked
        // about again by this controller.
        if (!id || !isMisconfiguredApiUrl(record.url) || m_repairDeclined.contains(*id))
            continue;
        const QString question = AppTranslations::trParams(QStringLiteral("djomy_url_repair_question"),
                                                           {{QStringLiteral("name"), record.nom},
                                                            {QStringLiteral("url"), repairedUrl()}});
        const QString title = t("djomy_url_misconfigured");
        const QString yes = t("djomy_url_repair_confirm");
        const QString no = t("common_cancel");
        const bool agreed = co_await ui().confirm(title, question, yes, no);
        // The question may stay open for long, so nothing is written if the controller has gone or
        // a newer load has begun meanwhile.
        if (!alive || !m_loads.isCurrent(generation))
            co_return;
        if (!agreed) {
            m_repairDeclined.insert(*id);
            continue;
        }
        // The other settings are sent back unchanged with the new address. token and secretKey
        // stay unset, so this change carries no credentials.
        DjomyAccountChange change;
        change.nom = record.nom;
        change.url = repairedUrl();
        change.method = record.method.value_or(kDjomyFallbackMethod);
        change.timeout = record.timeout.value_or(kDjomyFallbackTimeout);
        change.type = record.type;
        const WriteResult<ApiExterne> written = co_await m_options.accounts.update(*id, change);
        // Only the guard is tested here: the write has been answered, so its result is shown even
        // if a newer load has started.
        if (!alive)
            co_return;
        // Set after a failed write too, so the list is read again whatever the outcome.
        repaired = true;
        if (written.outcome.saved() || written.outcome.keptLocally())
            setSuccess(t("djomy_url_fixed"));
        else
            setError(djomyOutcomeText(written.outcome, "djomy_url_fix_failed"));
    }
    if (!repaired)
        co_return;
    const DjomyAccountList listed = co_await m_options.accounts.list();
    if (!alive || !m_loads.isCurrent(generation) || !listed.ok)
        co_return;
    QList<ApiExterne> candidates;
    for (const ApiExterne &record : listed.accounts) {
        if (djomyIsCandidate(record))
            candidates << record;
    }
    // selectBestApi() is not called again, so the selection and any credentials typed for it stay
    // in place.
    setAccounts(candidates);
}

// Uses a counter of its own, because it is also started apart from the full load. If the user
// picks account A and then B, a late answer for A is dropped and cannot overwrite B's history.
QCoro::Task<void> DjomyIntegrationController::loadPayments()
{
    const Guard alive = guard();
    const quint64 generation = m_paymentLoads.next();
    try {
        const QVariantMap answer = co_await service().getPayments(m_selectedApiId);
        if (!alive || !m_paymentLoads.isCurrent(generation))
            co_return;
        // An answer without success keeps the history already shown and sets no message; only an
        // exception is reported.
        if (!answer.value(QStringLiteral("success")).toBool())
            co_return;
        QList<QVariantMap> entries;
        for (const QVariant &entry : answer.value(QStringLiteral("data")).toList())
            entries << entry.toMap();
        m_payments = entries;
        Q_EMIT paymentsChanged();
        Q_EMIT stateChanged();
    } catch (...) {
        if (alive)
            setError(t("djomy_unexpected_error"));
    }
}

// ---- simple actions -------------------------------------------------------

void DjomyIntegrationController::selectTab(int index)
{
    if (m_selectedTab == index)
        return;
    m_selectedTab = index;
    Q_EMIT stateChanged();
}

void DjomyIntegrationController::selectPaymentMethod(const QString &code)
{
    if (m_selectedMethod == code)
        return;
    m_selectedMethod = code;
    Q_EMIT methodsChanged();
    Q_EMIT stateChanged();
}

// Typed credentials are cleared only when the account really changes, while the test and
// verification results go even when the same account is picked again. The id must be stored before
// loadPayments() starts, since that reads it at once.
void DjomyIntegrationController::selectApiExterne(std::optional<qint64> id)
{
    if (id != m_selectedApiId) {
        m_clientId.clear();
        m_clientSecret.clear();
    }
    m_selectedApiId = id;
    m_testResult.reset();
    m_lastVerifyResult.reset();
    m_errorMessage.clear();
    Q_EMIT accountsChanged();
    Q_EMIT stateChanged();
    run(loadPayments());
}

void DjomyIntegrationController::toggleShowSecret()
{
    m_showSecret = !m_showSecret;
    Q_EMIT stateChanged();
}

void DjomyIntegrationController::clearError()
{
    if (m_errorMessage.isEmpty())
        return;
    setError(QString());
}

// ---- account writes -------------------------------------------------------

QCoro::Task<void> DjomyIntegrationController::saveCredentials()
{
    const Guard alive = guard();
    try {
        if (!requireConfigure())
            co_return;
        // The full record is needed, not just its id, because the update sends its name, address,
        // method and timeout back along with the new credentials.
        const std::optional<ApiExterne> record = selectedApi();
        const std::optional<qint64> id = record ? djomyParseId(record->id) : std::nullopt;
        if (!id) {
            setError(t("djomy_select_api_required"));
            co_return;
        }
        const QString clientId = m_clientId.text().trimmed();
        const QString secret = m_clientSecret.text().trimmed();
        // Both must be typed; one cannot be replaced alone.
        if (clientId.isEmpty() || secret.isEmpty()) {
            setError(t("djomy_credentials_required"));
            co_return;
        }
        setFlag(m_isSavingCredentials, true);
        // Lowers the flag on each exit below, including an exception, and tolerates a controller
        // destroyed during the wait.
        auto done = qScopeGuard([self = QPointer(this)]() {
            if (self)
                self->setFlag(self->m_isSavingCredentials, false);
        });
        setMessages(QString(), QString());
        DjomyAccountChange change;
        change.nom = record->nom;
        // The account keeps its URL: sandbox or production is its own setting.
        change.url = record->url;
        change.method = record->method.value_or(kDjomyFallbackMethod);
        change.timeout = record->timeout.value_or(kDjomyFallbackTimeout);
        change.type = record->type;
        change.token = clientId;
        change.secretKey = secret;
        const WriteResult<ApiExterne> written = co_await m_options.accounts.update(*id, change);
        if (!alive)
            co_return;
        // A write kept locally counts as done, with its own message. The typed fields are emptied
        // only in this branch, so after a failure the user can try again without retyping.
        if (written.outcome.saved() || written.outcome.keptLocally()) {
            m_clientId.clear();
            m_clientSecret.clear();
            setSuccess(written.outcome.saved() ? t("djomy_credentials_saved") : t("djomy_credentials_saved_locally"));
            // Reads the accounts again so that hasToken and hasSecretKey reflect the write.
            co_await loadInitialData();
        } else {
            setError(djomyOutcomeText(written.outcome, "djomy_credentials_save_failed"));
        }
    } catch (...) {
        if (alive)
            setError(t("djomy_unexpected_error"));
    }
}

QCoro::Task<void> DjomyIntegrationController::createDjomyPreset()
{
    const Guard alive = guard();
    try {
        if (!requireConfigure())
            co_return;
        m_errorMessage.clear();
        // loadInitialData() uses the same flag and lowers it when it ends; the guard below then
        // finds nothing to change, but is still needed when creation fails.
        setFlag(m_isLoading, true);
        auto done = qScopeGuard([self = QPointer(this)]() {
            if (self)
                self->setFlag(self->m_isLoading, false);
        });
        DjomyAccountChange change;
        change.nom = QStringLiteral("Djomy Paiement (Sandbox)");
        change.url = repairedUrl();
        change.method = kDjomyFallbackMethod;
        change.timeout = kDjomyFallbackTimeout;
        // No token or secret is set: the preset starts without credentials, which are added later
        // through saveCredentials().
        change.type = QStringLiteral("Paiement");
        const WriteResult<ApiExterne> written = co_await m_options.accounts.create(change);
        if (!alive)
            co_return;
        if (!written.outcome.saved() && !written.outcome.keptLocally()) {
            setError(djomyOutcomeText(written.outcome, "djomy_preset_failed"));
            co_return;
        }
        setSuccess(t("djomy_preset_created"));
        co_await loadInitialData();
        if (!alive)
            co_return;
        // The reload ran selectBestApi(), which prefers accounts with credentials and so may pass
        // over the new one. It is selected here by the id the write returned; without a readable
        // id the selection stays.
        const std::optional<qint64> id = written.record ? djomyParseId(written.record->id) : std::nullopt;
        if (id && id != m_selectedApiId) {
            m_selectedApiId = id;
            m_clientId.clear();
            m_clientSecret.clear();
            Q_EMIT accountsChanged();
            Q_EMIT stateChanged();
        }
    } catch (...) {
        if (alive)
            setError(t("djomy_unexpected_error"));
    }
}

// A refused test also drops the result of an earlier success, so an old m_testResult does not
// stand beside the new error.
QCoro::Task<void> DjomyIntegrationController::testConnection()
{
    const Guard alive = guard();
    try {
        if (!requireConfigure())
            co_return;
        const std::optional<qint64> id = chosenAccount();
        if (!id)
            co_return;
        setFlag(m_isTesting, true);
        auto done = qScopeGuard([self = QPointer(this)]() {
            if (self)
                self->setFlag(self->m_isTesting, false);
        });
        setMessages(QString(), QString());
        const QVariantMap result = co_await service().testAuth(*id);
        if (!alive)
            co_return;
        if (result.value(QStringLiteral("success")).toBool()) {
            m_testResult = result.value(QStringLiteral("data")).toMap();
            setSuccess(djomyResultText(result, "djomy_test_success"));
        } else {
            m_testResult.reset();
            setError(djomyResultText(result, "djomy_test_failed"));
        }
    } catch (...) {
        if (alive)
            setError(t("djomy_unexpected_error"));
    }
}

// ---- trial payments -------------------------------------------------------

std::optional<DjomyPaymentRequest> DjomyIntegrationController::trialPaymentRequest(bool cardAllowed)
{
    // The checks run in order and the first to fail sets its message, so a caller that gets
    // nullopt only has to stop. No request is sent from here.
    if (!requireConfigure())
        return std::nullopt;
    const std::optional<qint64> id = chosenAccount();
    if (!id)
        return std::nullopt;
    const std::optional<double> amount = parseAmount(m_amount.text());
    if (!amount) {
        setError(t("djomy_amount_invalid"));
        return std::nullopt;
    }
    // A first check on the text as typed, where spaces and signs count too. "abc12345" passes with
    // 8 characters, but only 12345 is left after normalizing, so the digits are counted again
    // below.
    const QString typed = m_payerNumber.text().trimmed();
    if (typed.size() < 8) {
        setError(t("djomy_payer_invalid"));
        return std::nullopt;
    }
    const QString number = normalizePayerNumber(typed);
    // The shorter PAYCARD form is accepted only where the caller allows it, which createPayment()
    // does and createGatewayPayment() does not. Otherwise 12 digits are needed: 621000000 passes
    // as 00224621000000, while 62100000 keeps its 8 digits and is refused.
    const bool paycard = cardAllowed && m_selectedMethod.toUpper() == QLatin1String("PAYCARD");
    if (!paycard && number.size() < 12) {
        setError(t("djomy_payer_format"));
        return std::nullopt;
    }
    if (paycard && number.size() < 8) {
        setError(t("djomy_payer_invalid"));
        return std::nullopt;
    }
    DjomyPaymentRequest request;
    request.apiExterneId = *id;
    request.amount = *amount;
    request.payerNumber = number;
    // The description and reference are set only when something other than spaces was typed.
    if (!m_description.text().trimmed().isEmpty())
        request.description = m_description.text().trimmed();
    if (!m_reference.text().trimmed().isEmpty())
        request.merchantPaymentReference = m_reference.text().trimmed();
    request.countryCode = m_countryCode.text().trimmed().toUpper();
    return request;
}

// Shared by both payment kinds. On success m_lastPayment is set and the previous payment's
// verification dropped; on failure the earlier payment stays and the error is shown.
bool DjomyIntegrationController::takeStartedPayment(const QVariantMap &answer, const char *startedKey)
{
    if (!answer.value(QStringLiteral("success")).toBool()) {
        setError(djomyResultText(answer, "djomy_payment_failed"));
        return false;
    }
    m_lastPayment = answer.value(QStringLiteral("data")).toMap();
    m_lastVerifyResult.reset();
    // Fills the field that confirmOtp() and refreshPaymentStatus() read, so the user need not copy
    // the id.
    if (djomyHasValue(*m_lastPayment, QStringLiteral("transaction_id")))
        m_transactionId.setText(m_lastPayment->value(QStringLiteral("transaction_id")).toString());
    setSuccess(djomyResultText(answer, startedKey));
    return true;
}

QCoro::Task<void> DjomyIntegrationController::createPayment()
{
    const Guard alive = guard();
    try {
        // Gateway-only methods take the other path before anything is checked, as
        // createGatewayPayment() does its own checks.
        if (selectedMethodIsGatewayOnly()) {
            co_await createGatewayPayment();
            co_return;
        }
        std::optional<DjomyPaymentRequest> request = trialPaymentRequest(true);
        if (!request)
            co_return;
        request->paymentMethod = m_selectedMethod;
        setFlag(m_isCreatingPayment, true);
        auto done = qScopeGuard([self = QPointer(this)]() {
            if (self)
                self->setFlag(self->m_isCreatingPayment, false);
        });
        setMessages(QString(), QString());
        // A code typed for an earlier payment must not be sent with this one.
        m_otp.clear();
        const QVariantMap answer = co_await service().createDirectPayment(*request);
        // The guard has to be tested first, because takeStartedPayment() writes to members.
        if (!alive || !takeStartedPayment(answer, "djomy_payment_pending_otp"))
            co_return;
        co_await loadPayments();
        if (!alive)
            co_return;
        // Leaves the operator four seconds, then asks for the status once; there is no further
        // polling. m_isCreatingPayment stays raised until this check is over.
        co_await m_options.wait(std::chrono::seconds(4));
        if (!alive)
            co_return;
        co_await refreshPaymentStatus();
    } catch (...) {
        if (alive)
            setError(t("djomy_unexpected_error"));
    }
}

QCoro::Task<void> DjomyIntegrationController::createGatewayPayment()
{
    const Guard alive = guard();
    try {
        std::optional<DjomyPaymentRequest> request = trialPaymentRequest(false);
        if (!request)
            co_return;
        // The list holds just the method chosen on the screen, so the request names no
        // alternatives.
        request->allowedPaymentMethods = {m_selectedMethod};
        setFlag(m_isCreatingPayment, true);
        auto done = qScopeGuard([self = QPointer(this)]() {
            if (self)
                self->setFlag(self->m_isCreatingPayment, false);
        });
        setMessages(QString(), QString());
        m_otp.clear();
        const QVariantMap answer = co_await service().createGatewayPayment(*request);
        if (!alive || !takeStartedPayment(answer, "djomy_payment_ready"))
            co_return;
        co_await loadPayments();
        if (!alive)
            co_return;
        const QString redirect = m_lastPayment->value(QStringLiteral("redirect_url")).toString();
        if (!redirect.isEmpty())
            co_await openPaymentUrl(redirect);
    } catch (...) {
        if (alive)
            setError(t("djomy_unexpected_error"));
    }
}

QCoro::Task<void> DjomyIntegrationController::openPaymentUrl(QString address)
{
    const Guard alive = guard();
    // Strict parsing reports a malformed address as invalid instead of correcting it. An invalid
    // or relative address ends here without a message.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        co_return;
    // An address from the back end opens only over HTTPS.
    if (url.scheme().toLower() != QLatin1String("https") || url.host().isEmpty()) {
        setError(t("djomy_redirect_not_secure"));
        co_return;
    }
    try {
        const bool opened = co_await m_options.openUrl(url);
        // A launcher that answers false and one that throws lead to different messages.
        if (alive && !opened)
            setError(t("djomy_no_redirect"));
    } catch (...) {
        if (alive)
            setError(t("djomy_open_browser_hint"));
    }
}

QCoro::Task<void> DjomyIntegrationController::confirmOtp()
{
    const Guard alive = guard();
    try {
        if (!requireConfigure())
            co_return;
        const std::optional<qint64> id = chosenAccount();
        if (!id)
            co_return;
        // Read from the field, not from m_lastPayment, so an id typed by hand or taken from the
        // history works too.
        const QString transaction = m_transactionId.text().trimmed();
        if (transaction.isEmpty()) {
            setError(t("djomy_transaction_required"));
            co_return;
        }
        const QString code = m_otp.text().trimmed();
        // Checks the length only: "123" is refused and "1234" goes to the service.
        if (code.size() < 4) {
            setError(t("djomy_otp_invalid"));
            co_return;
        }
        setFlag(m_isConfirmingOtp, true);
        auto done = qScopeGuard([self = QPointer(this)]() {
            if (self)
                self->setFlag(self->m_isConfirmingOtp, false);
        });
        setMessages(QString(), QString());
        const QVariantMap answer = co_await service().confirmOtp(*id, code, transaction);
        if (!alive)
            co_return;
        if (!answer.value(QStringLiteral("success")).toBool()) {
            setError(djomyResultText(answer, "djomy_otp_failed"));
            co_return;
        }
        const QVariantMap data = answer.value(QStringLiteral("data")).toMap();
        // Merged before the messages are set, so paymentStep() already matches the text shown with
        // it.
        mergeVerifyIntoLastPayment(data);
        // A successful answer means the code was accepted, not that the payment is final. SUCCESS
        // and FAILED get their own message; any other status shows the service's text or the
        // general confirmation.
        const QString status = djomyUpper(data.value(QStringLiteral("status")));
        if (status == QLatin1String("SUCCESS"))
            setMessages(QString(), t("djomy_payment_success"));
        else if (status == QLatin1String("FAILED"))
            setMessages(t("djomy_payment_failed_operator"), QString());
        else
            setSuccess(djomyResultText(answer, "djomy_otp_confirmed"));
        co_await loadPayments();
    } catch (...) {
        if (alive)
            setError(t("djomy_unexpected_error"));
    }
}

QCoro::Task<void> DjomyIntegrationController::refreshPaymentStatus()
{
    const Guard alive = guard();
    try {
        const QString transaction = m_transactionId.text().trimmed();
        // Returns without a message, since createPayment() also calls this on its own and the user
        // may have asked for nothing.
        if (!m_selectedApiId || transaction.isEmpty())
            co_return;
        setFlag(m_isRefreshingStatus, true);
        auto done = qScopeGuard([self = QPointer(this)]() {
            if (self)
                self->setFlag(self->m_isRefreshingStatus, false);
        });
        const QVariantMap answer = co_await service().verifyPayment(*m_selectedApiId, transaction);
        // A check that fails leaves the payment and the messages as they were.
        if (!alive || !answer.value(QStringLiteral("success")).toBool())
            co_return;
        const QVariantMap data = answer.value(QStringLiteral("data")).toMap();
        mergeVerifyIntoLastPayment(data);
        const QString status = djomyUpper(data.value(QStringLiteral("status")));
        // Only a final status changes the messages, so while the payment is PENDING the text from
        // its start remains.
        if (status == QLatin1String("FAILED"))
            setMessages(t("djomy_payment_failed_operator"), QString());
        else if (status == QLatin1String("SUCCESS"))
            setMessages(QString(), t("djomy_payment_success"));
        co_await loadPayments();
    } catch (...) {
        if (alive)
            setError(t("djomy_unexpected_error"));
    }
}

void DjomyIntegrationController::mergeVerifyIntoLastPayment(const QVariantMap &verification)
{
    m_lastVerifyResult = verification;
    // Starts from an empty map when no payment is held, so checking a typed transaction id creates
    // one.
    QVariantMap merged = m_lastPayment.value_or(QVariantMap());
    // These describe the current outcome, so a key missing from the answer is removed rather than
    // left stale. With {status PENDING, fees 10, amount 5000} held and {status SUCCESS,
    // paid_amount 5000} received, fees goes, paid_amount is added and amount stays.
    for (const char *key : {"status", "paid_amount", "payment_method", "provider_reference", "fees", "received_amount"}) {
        const QString name = QString::fromLatin1(key);
        if (verification.contains(name))
            merged.insert(name, verification.value(name));
        else
            merged.remove(name);
    }
    // These identify the payment and are only overwritten, never removed. Keys in neither list,
    // such as transaction_id and redirect_url, keep the values they had.
    for (const char *key : {"merchant_payment_reference", "payer_number", "amount"}) {
        const QString name = QString::fromLatin1(key);
        if (verification.contains(name))
            merged.insert(name, verification.value(name));
    }
    m_lastPayment = merged;
    Q_EMIT stateChanged();
}

void DjomyIntegrationController::resetPaymentFlow()
{
    // Forgets the payment but keeps the form: amount, payer number, method and account stay for
    // another try.
    m_lastPayment.reset();
    m_lastVerifyResult.reset();
    m_otp.clear();
    m_transactionId.clear();
    setMessages(QString(), QString());
}

void DjomyIntegrationController::loadPaymentFromHistory(const QVariantMap &entry)
{
    m_lastPayment = entry;
    // The field is emptied when the entry has no id; otherwise a later status check or code would
    // go to the previously shown payment.
    m_transactionId.setText(djomyHasValue(entry, QStringLiteral("transaction_id"))
                                ? entry.value(QStringLiteral("transaction_id")).toString()
                                : QString());
    // Set directly instead of through selectTab(), so the tab, the payment and the cleared
    // messages are announced by one signal.
    m_selectedTab = 1;
    setMessages(QString(), QString());
}

} // namespace app
