/*
 * Holds the state of the signatures screen: the loaded page of records, its filters, the edit form
 * and the user's rights. Its longer operations are coroutines that take a guard before they wait
 * and test it afterwards, because the controller can be destroyed in the meantime. List loads go
 * through loadItems, where a generation number lets the newest one win. A successful save,
 * deletion or certificate request forces such a load before it reports success, so the message
 * appears over a list that was asked for again.
 */
#include "app/modules/signature_cachet/controllers/signature_cachet_controller.h"

#include "app/documents/url_launcher.h"
#include "app/services/config_app/logo_background_remover.h"
#include "app/services/permissions/permission_service.h"
#include "app/services/signature_cachet/signature_cachet_api_service.h"
#include "app/shell/kit/write_notices.h"
#include "app/translations/app_translations.h"

#include <QUrl>

#include <exception>

namespace app {

namespace {

// Records carry their id as optional text, while the service calls take a number. "42" gives 42; a
// missing id, an empty one or "abc" gives nothing, and callers must stop there.
std::optional<qint64> signatureCachetIdOf(const SignatureCachet &record)
{
    if (!record.id)
        return std::nullopt;
    bool ok = false;
    const qint64 value = record.id->trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QString signatureCachetText(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// Prefers the service's own message. A missing key and an empty text both lead to the translated
// fallback.
QString signatureCachetMessageOr(const QVariantMap &result, const char *fallbackKey)
{
    const QString message = result.value(QStringLiteral("message")).toString();
    return message.isEmpty() ? signatureCachetText(fallbackKey) : message;
}

} // namespace

const QStringList &SignatureCachetController::typeCodes()
{
    static const QStringList codes{QStringLiteral("recu"),        QStringLiteral("bulletin_note"),
                                   QStringLiteral("bulletin_salaire"), QStringLiteral("attestation"),
                                   QStringLiteral("diplome"),     QStringLiteral("certificat")};
    return codes;
}

QString SignatureCachetController::typeLabelKey(const QString &code)
{
    // Builds a key only for a listed code: "recu" gives "sig_cachet_type_recu", and an unknown
    // code gives an empty string instead of a key with no translation.
    if (!typeCodes().contains(code))
        return {};
    return QStringLiteral("sig_cachet_type_") + code;
}

SignatureCachetController::SignatureCachetController(SignatureCachetApiService &service,
                                                     std::function<QCoro::Task<bool>(QString)> opener, QObject *parent)
    : ControllerBase(parent)
    , m_service(service)
    , m_opener(std::move(opener))
{
    // The opener can be passed in, which lets a caller replace the launch of the address; without
    // one the platform launcher is used.
    if (!m_opener)
        m_opener = [](QString address) { return UrlLauncher::launch(std::move(address)); };
    // Single shot, and started again by each change of the search text, so a burst of typing leads
    // to one timeout after the last key.
    m_searchTimer.setSingleShot(true);
    m_searchTimer.setInterval(kSearchDelayMs);
    connect(&m_searchTimer, &QTimer::timeout, this, [this]() {
        if (!m_loadInFlight)
            reloadFromFirstPage();
    });
}

SignatureCachetController::~SignatureCachetController() = default;

// Counts within the loaded page only, like certificatCount. With more than one page it can be
// lower than what m_total covers.
int SignatureCachetController::countOfType(const QString &code) const
{
    int count = 0;
    for (const SignatureCachet &record : m_items)
        count += record.typeSignature == code ? 1 : 0;
    return count;
}

int SignatureCachetController::certificatCount() const
{
    int count = 0;
    for (const SignatureCachet &record : m_items)
        count += record.hasCertificat() ? 1 : 0;
    return count;
}

// Signals real changes only, so a forced load that starts during another one doesn't announce
// loading twice.
void SignatureCachetController::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void SignatureCachetController::reloadFromFirstPage()
{
    // A changed filter gives a different list, in which the old page number may not exist.
    m_currentPage = 1;
    whenDone(loadItems(false), []() {});
}

// Loads the current page with the current filters and replaces the list, or empties it and sets an
// error message. An unforced call gives way to a running load; a forced one overtakes it.
QCoro::Task<void> SignatureCachetController::loadItems(bool forceRefresh)
{
    if (m_loadInFlight && !forceRefresh)
        co_return;
    const auto alive = guard();
    // Each load takes a number. If load 1 is waiting when a forced load 2 starts, m_generation
    // becomes 2; load 1 then finds 1 against 2 when it resumes and leaves without touching the
    // list or the loading flags, which belong to load 2.
    const int generation = ++m_generation;
    m_loadInFlight = true;
    setLoading(true);
    m_errorMessage.clear();
    Q_EMIT listChanged();
    QVariantMap result;
    bool thrown = false;
    try {
        result = co_await m_service.getAll(m_currentPage, kPageSize, m_typeFilter, m_searchQuery);
    } catch (const std::exception &) {
        thrown = true;
    }
    // A newer load owns the list; a left route is written no more.
    if (!alive || generation != m_generation)
        co_return;
    QList<SignatureCachet> loaded;
    if (!thrown && result.value(QStringLiteral("success")).toBool()) {
        const QVariant data = result.value(QStringLiteral("data"));
        // Missing data counts as an empty list, while data of another type is malformed.
        bool wellFormed = !data.isValid() || data.typeId() == QMetaType::QVariantList;
        for (const QVariant &item : data.toList()) {
            if (item.typeId() != QMetaType::QVariantMap) {
                // One entry that isn't a map rejects the whole page, so the list never shows part
                // of an answer as if it were complete.
                wellFormed = false;
                break;
            }
            loaded.append(SignatureCachet::fromMap(item.toMap()));
        }
        if (wellFormed) {
            m_items = loaded;
            // The page number follows the answer when it gives one and otherwise stays as
            // requested. A missing total reads as 0.
            if (result.contains(QStringLiteral("current_page")))
                m_currentPage = result.value(QStringLiteral("current_page")).toInt();
            m_total = result.value(QStringLiteral("total")).toInt();
        } else {
            m_items.clear();
            m_errorMessage = signatureCachetText("sig_cachet_load_error");
        }
    } else {
        m_items.clear();
        m_errorMessage = thrown ? signatureCachetText("sig_cachet_load_error")
                                : signatureCachetMessageOr(result, "sig_cachet_load_error");
    }
    // Only the newest load gets this far. The flag falls before the signals go out, so a slot that
    // reacts to them finds the load finished and can start another.
    m_loadInFlight = false;
    setLoading(false);
    Q_EMIT listChanged();
}

QCoro::Task<void> SignatureCachetController::refreshCurrentActionPermissions()
{
    const auto alive = guard();
    const PermissionService permissionsOfSession;
    // Starts from the rights on the record's own resource. The configuration keys below can only
    // add to these flags, never take one away.
    PermissionFlags flags = co_await permissionsOfSession.refreshFlags(kPermissionResource, permissions());
    if (!alive)
        co_return;
    // The configuration's view key shows the screen; writing takes the
    // record's own key or the configuration's edit key.
    if (permissionsOfSession.has(QStringLiteral("afficher_configuration")))
        flags.view = true;
    if (permissionsOfSession.has(QStringLiteral("modifier_configuration"))) {
        flags.create = true;
        flags.edit = true;
        flags.remove = true;
    }
    // The flags are stored before readiness is announced, so a listener that reacts to the signal
    // reads the new rights.
    setPermissions(flags);
    m_permissionsReady = true;
    Q_EMIT permissionsReadyChanged();
}

QCoro::Task<void> SignatureCachetController::refreshOnScreenEnter()
{
    const auto alive = guard();
    // Readiness is withdrawn first, so the screen doesn't act on rights from an earlier visit
    // while the new ones are fetched.
    m_permissionsReady = false;
    Q_EMIT permissionsReadyChanged();
    co_await refreshCurrentActionPermissions();
    if (!alive)
        co_return;
    // The load is forced, so rows from an earlier visit are asked for again. Without the right to
    // view, no load will come to end the loading state, so it is ended here when there are no rows
    // to show.
    if (canView())
        co_await loadItems(true);
    else if (m_items.isEmpty())
        setLoading(false);
}

QCoro::Task<void> SignatureCachetController::refreshData()
{
    const auto alive = guard();
    // Spans both the rights and the list, and shares loadingChanged with m_loading, so listeners
    // to that signal should read both. Each wait is followed by its own test of the guard, since
    // the controller may go during either.
    m_refreshing = true;
    Q_EMIT loadingChanged();
    co_await refreshCurrentActionPermissions();
    if (alive && canView())
        co_await loadItems(true);
    if (!alive)
        co_return;
    m_refreshing = false;
    Q_EMIT loadingChanged();
}

void SignatureCachetController::setSearchQuery(const QString &text)
{
    if (text == m_searchQuery)
        return;
    m_searchQuery = text;
    Q_EMIT filtersChanged();
    // Starting a running timer sets it back to the full delay, so the load waits until the text
    // has been still that long.
    m_searchTimer.start();
}

void SignatureCachetController::setTypeFilter(const QString &code)
{
    if (code == m_typeFilter)
        return;
    m_typeFilter = code;
    Q_EMIT filtersChanged();
    if (!m_loadInFlight)
        reloadFromFirstPage();
}

void SignatureCachetController::clearFilters()
{
    // Without this stop, a search still waiting on the timer could load the list a second time
    // after the filters were cleared.
    m_searchTimer.stop();
    m_searchQuery.clear();
    m_typeFilter.clear();
    m_currentPage = 1;
    Q_EMIT filtersChanged();
    // Forced, because a load already running was sent with the old filters and its result must not
    // be the one that stays.
    whenDone(loadItems(true), []() {});
}

void SignatureCachetController::toggleFilters()
{
    m_showFilters = !m_showFilters;
    Q_EMIT filtersChanged();
}

void SignatureCachetController::clearErrorMessage()
{
    m_errorMessage.clear();
    Q_EMIT listChanged();
}

void SignatureCachetController::setSelectedType(const QString &code)
{
    // An empty code is refused, so the form can't lose its type through this call.
    if (code.isEmpty() || code == m_selectedType)
        return;
    m_selectedType = code;
    Q_EMIT formChanged();
}

// Fills the form from a copy of the record. Images picked earlier are dropped, or they would be
// sent with this record; its stored images are kept apart as addresses, so picked files and
// existing ones never mix.
void SignatureCachetController::editItem(const SignatureCachet &record)
{
    m_editingItem = record;
    m_editing = true;
    m_nom = record.nomCompletSignataire;
    m_poste = record.posteSignataire.value_or(QString());
    m_selectedType = record.typeSignature;
    m_selectedSignature.reset();
    m_selectedCachet.reset();
    m_existingSignatureUrl = record.signatureUrl;
    m_existingCachetUrl = record.cachetUrl;
    Q_EMIT formChanged();
}

// Returns the form to creation mode with "recu" as its type. submitForm calls it after a
// successful save, so the next submission creates a record instead of updating the last one.
void SignatureCachetController::clearForm()
{
    m_nom.clear();
    m_poste.clear();
    m_selectedType = QStringLiteral("recu");
    m_selectedSignature.reset();
    m_selectedCachet.reset();
    m_existingSignatureUrl.reset();
    m_existingCachetUrl.reset();
    m_editing = false;
    m_editingItem.reset();
    Q_EMIT formChanged();
}

void SignatureCachetController::notifySuccess(const QString &message)
{
    ui().notify(message, signatureCachetText("common_success"), WriteOutcome::Tone::Success);
}

void SignatureCachetController::notifyFailure(const QString &message)
{
    WriteNotices::error(ui(), message);
}

QCoro::Task<bool> SignatureCachetController::submitForm()
{
    // The right needed depends on the mode: editing takes the edit right, a new record the create
    // right.
    if ((m_editing && !canEdit()) || (!m_editing && !canCreate())) {
        WriteNotices::noPermission(ui());
        co_return false;
    }
    // A second press while a save is running is ignored, which keeps one form from being sent
    // twice.
    if (m_saving)
        co_return false;
    // The length is taken after trimming, so " A " counts as 1 and is refused while "Al" passes.
    const QString nom = m_nom.trimmed();
    if (nom.size() < 2) {
        ui().notify(signatureCachetText("sig_cachet_nom_required"), signatureCachetText("common_error"),
                    WriteOutcome::Tone::Warning);
        co_return false;
    }
    const QString posteText = m_poste.trimmed();
    // A blank post is sent as no value, not as an empty text.
    const std::optional<QString> poste = posteText.isEmpty() ? std::nullopt : std::optional<QString>(posteText);
    std::optional<qint64> id;
    // The id decides the call below: with one the record is updated, without one a new record is
    // created. An edited record with an unreadable id stops here, since going on would create a
    // duplicate.
    if (m_editing && m_editingItem) {
        id = signatureCachetIdOf(*m_editingItem);
        if (!id) {
            notifyFailure(signatureCachetText("sig_cachet_op_error"));
            co_return false;
        }
    }
    const auto alive = guard();
    m_saving = true;
    Q_EMIT savingChanged();
    // These copies live in the coroutine for the whole request, so picking another type or image
    // in the meantime doesn't alter what is being sent.
    const QString type = m_selectedType;
    const std::optional<PickedFile> signature = m_selectedSignature;
    const std::optional<PickedFile> cachet = m_selectedCachet;
    QVariantMap result;
    bool thrown = false;
    try {
        if (id)
            result = co_await m_service.update(*id, nom, poste, type, signature, cachet);
        else
            result = co_await m_service.create(nom, poste, type, signature, cachet);
    } catch (const std::exception &) {
        thrown = true;
    }
    if (!alive)
        co_return false;
    m_saving = false;
    Q_EMIT savingChanged();
    // The form is left filled after a failure, so the user can correct it and try again.
    if (thrown || !result.value(QStringLiteral("success")).toBool()) {
        notifyFailure(thrown ? signatureCachetText("sig_cachet_op_error")
                             : signatureCachetMessageOr(result, "sig_cachet_op_error"));
        co_return false;
    }
    clearForm();
    co_await loadItems(true);
    // Still true when the controller has gone: the save itself succeeded, and only the message is
    // left out.
    if (!alive)
        co_return true;
    notifySuccess(signatureCachetMessageOr(result, "sig_cachet_op_success"));
    co_return true;
}

// The record is taken by value because the list it came from can be replaced while the
// confirmation or the request is waiting.
QCoro::Task<bool> SignatureCachetController::deleteItem(SignatureCachet record)
{
    if (!canDelete()) {
        WriteNotices::noPermission(ui());
        co_return false;
    }
    const auto alive = guard();
    const QString body = signatureCachetText("sig_cachet_delete_body")
                             .replace(QStringLiteral("{name}"), record.nomCompletSignataire);
    const bool confirmed = co_await ui().confirm(signatureCachetText("sig_cachet_delete_title"), body,
                                                 signatureCachetText("common_delete"),
                                                 signatureCachetText("common_cancel"));
    // The dialog can stay open for long, so the guard is tested together with the answer.
    if (!alive || !confirmed)
        co_return false;
    const std::optional<qint64> id = signatureCachetIdOf(record);
    if (!id) {
        notifyFailure(signatureCachetText("sig_cachet_op_error"));
        co_return false;
    }
    const QVariantMap result = co_await m_service.deleteSignature(*id);
    if (!alive)
        co_return false;
    if (!result.value(QStringLiteral("success")).toBool()) {
        notifyFailure(signatureCachetMessageOr(result, "sig_cachet_op_error"));
        co_return false;
    }
    co_await loadItems(true);
    if (alive)
        notifySuccess(signatureCachetMessageOr(result, "sig_cachet_op_success"));
    co_return true;
}

QCoro::Task<void> SignatureCachetController::genererCertificat(SignatureCachet record)
{
    // Either writing right is enough to ask for a certificate.
    if (!canEdit() && !canCreate()) {
        WriteNotices::noPermission(ui());
        co_return;
    }
    const std::optional<qint64> id = signatureCachetIdOf(record);
    if (!id)
        co_return;
    const auto alive = guard();
    const QVariantMap result = co_await m_service.genererCertificat(*id);
    if (!alive)
        co_return;
    if (!result.value(QStringLiteral("success")).toBool()) {
        notifyFailure(signatureCachetMessageOr(result, "sig_cachet_certificat_error"));
        co_return;
    }
    // The list is loaded again before the address is opened, so the row is up to date when the
    // user comes back from the certificate.
    co_await loadItems(true);
    if (!alive)
        co_return;
    notifySuccess(signatureCachetMessageOr(result, "sig_cachet_certificat_ok"));
    // The address is optional: without one the success message still stands and nothing is opened.
    const QString address = result.value(QStringLiteral("certificat_url")).toString();
    if (!address.isEmpty())
        co_await openCertificatUrl(address);
}

QCoro::Task<bool> SignatureCachetController::openCertificatUrl(QString address)
{
    // Strict parsing makes a malformed address invalid instead of repairing it, so the check below
    // refuses it.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    // An address from the back end opens only over https: never a local
    // file, another scheme or plain http.
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        url.host().isEmpty()) {
        // A blank address returns false without a message; one that is present but refused tells
        // the user.
        if (!address.trimmed().isEmpty())
            notifyFailure(signatureCachetText("sig_cachet_certificat_open_error"));
        co_return false;
    }
    const auto alive = guard();
    bool opened = false;
    // An opener that throws is treated like one that answers false, so both end in the same
    // message.
    try {
        opened = co_await m_opener(url.toString());
    } catch (const std::exception &) {
        opened = false;
    }
    if (alive && !opened)
        notifyFailure(signatureCachetText("sig_cachet_certificat_open_error"));
    co_return opened;
}

QCoro::Task<void> SignatureCachetController::drawSignature()
{
    const auto alive = guard();
    const QVariant answer = co_await ui().openDialog(kDrawDialog, QVariant());
    if (!alive)
        co_return;
    const QByteArray png = answer.toByteArray();
    // An empty answer means no drawing was made, and the signature already in the form stays.
    if (png.isEmpty())
        co_return;
    // Bytes only: the service names it "signature.png".
    PickedFile drawn;
    drawn.bytes = png;
    drawn.contentType = "image/png";
    m_selectedSignature = drawn;
    Q_EMIT formChanged();
}

QCoro::Task<void> SignatureCachetController::pickSignatureFromGallery()
{
    co_await pickImage(ImageSlot::Signature, false);
}

QCoro::Task<void> SignatureCachetController::pickCachetFromGallery()
{
    // The stamp is the one image whose background is removed; a picked signature is kept as it is
    // in the file.
    co_await pickImage(ImageSlot::Cachet, true);
}

QCoro::Task<void> SignatureCachetController::pickImage(ImageSlot slot, bool removeBackground)
{
    const auto alive = guard();
    const QStringList filters{QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.gif *.bmp)")};
    const QString title =
        signatureCachetText(slot == ImageSlot::Signature ? "sig_cachet_signature" : "sig_cachet_cachet");
    const std::optional<QString> path = co_await ui().pickFile(title, filters);
    // Closing the file dialog without a choice leaves the slot unchanged and shows no error.
    if (!alive || !path || path->isEmpty())
        co_return;
    PickedFile chosen = PickedFile::fromPath(*path);
    // A file that yields no bytes is reported here, before it can replace an image already chosen.
    if (chosen.bytes.isEmpty()) {
        notifyFailure(signatureCachetText("sig_cachet_op_error"));
        co_return;
    }
    PickedFile kept = chosen;
    if (removeBackground) {
        // The whole stamp's light background made transparent, as
        // "cachet_<ms>.png"; the picked file itself when that fails.
        const std::optional<PickedFile> cleared =
            co_await LogoBackgroundRemover::process(chosen, true, QStringLiteral("cachet"));
        // Background removal is a second wait, so the guard has to be tested again before the form
        // is written.
        if (!alive)
            co_return;
        if (cleared && !cleared->bytes.isEmpty())
            kept = *cleared;
    }
    if (slot == ImageSlot::Signature)
        m_selectedSignature = kept;
    else
        m_selectedCachet = kept;
    Q_EMIT formChanged();
}

void SignatureCachetController::clearSelectedSignature()
{
    // Drops both the picked file and the stored address from the form, as clearSelectedCachet does
    // for the stamp; no request is sent.
    m_selectedSignature.reset();
    m_existingSignatureUrl.reset();
    Q_EMIT formChanged();
}

void SignatureCachetController::clearSelectedCachet()
{
    m_selectedCachet.reset();
    m_existingCachetUrl.reset();
    Q_EMIT formChanged();
}

} // namespace app
