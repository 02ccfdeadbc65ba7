/*
 * Coroutines that check access through the controller, prepare its form, open a dialog through its
 * UI port and act on the answer. The controller, the screen and the opener itself can all
 * disappear during a wait, so each is held by a QPointer and tested again after a co_await before
 * it is used. The new-enrolment and edit paths share one spinner, driven by openLoading and
 * closeLoading. Resuming a draft ends in the new-enrolment path with the form preserved.
 */
#include "app/modules/inscriptions/controllers/inscription_form_opener.h"

#include "app/modules/inscriptions/controllers/inscription_api_controller.h"
#include "app/shell/kit/ui_port.h"
#include "app/translations/app_translations.h"


#include <chrono>
#include <exception>

namespace app {

namespace {

using Tone = WriteOutcome::Tone;

QString openerText(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

const QString kOpenerErrorTitle = QStringLiteral("Erreur");

// The screens install the window's spinner (none in tests).
InscriptionFormOpener::ProgressShower &defaultProgressShower()
{
    // Each opener copies this in its constructor, so changing the default affects only openers
    // built later.
    static InscriptionFormOpener::ProgressShower shower;
    return shower;
}

} // namespace

// m_hasContext records whether a screen was given at all. Once the screen is destroyed m_context
// is null, just as if none had been passed, and onScreen must tell the two apart.
InscriptionFormOpener::InscriptionFormOpener(InscriptionApiController &controller, QObject *context,
                                             QObject *parent)
    : QObject(parent)
    , m_controller(&controller)
    , m_context(context)
    , m_hasContext(context != nullptr)
    , m_showProgress(defaultProgressShower())
{
}

InscriptionFormOpener::~InscriptionFormOpener()
{
    // Takes down a spinner still showing when the opener dies during a load, without emitting a
    // signal. closeLoading empties m_closeProgress, so the closer does not run twice.
    if (m_closeProgress)
        m_closeProgress();
}

bool InscriptionFormOpener::onScreen() const
{
    if (!m_controller || m_controller->closed())
        return false;
    return !m_hasContext || !m_context.isNull();
}

void InscriptionFormOpener::openLoading()
{
    // Calls do not nest: a second one while the spinner shows changes nothing, and the first
    // closeLoading ends it for both.
    if (m_loadingIndicator)
        return;
    m_loadingIndicator = true;
    ++m_loadingShownCount;
    if (m_showProgress)
        m_closeProgress = m_showProgress();
    Q_EMIT loadingIndicatorChanged(true);
}

void InscriptionFormOpener::closeLoading()
{
    if (!m_loadingIndicator)
        return;
    m_loadingIndicator = false;
    if (m_closeProgress) {
        // The closer is moved out and the member cleared before the call, so a re-entrant
        // closeLoading or the destructor finds nothing left to run.
        auto close = std::move(m_closeProgress);
        m_closeProgress = nullptr;
        close();
    }
    Q_EMIT loadingIndicatorChanged(false);
}

void InscriptionFormOpener::setDefaultProgressShower(ProgressShower shower)
{
    defaultProgressShower() = std::move(shower);
}

QVariant InscriptionFormOpener::formArguments(InscriptionApiController *controller)
{
    // The controller travels as a plain QObject pointer, so the dialog has to cast it back and
    // does not own it.
    return QVariantMap{{QStringLiteral("controller"), QVariant::fromValue<QObject *>(controller)}};
}

QCoro::Task<void> InscriptionFormOpener::showInscriptionFormModal(bool preserveForm)
{
    QPointer<InscriptionApiController> controller = m_controller;
    if (!controller || !controller->ensureCreerInscription())
        co_return;
    QPointer<InscriptionFormOpener> self(this);
    // Must come before the loads and the dialog; resumeDraft passes true because the form already
    // holds the draft by then.
    if (!preserveForm)
        controller->resetForm();
    // One non-empty list is enough to count as loaded. The refreshes below are not awaited, so the
    // dialog opens at once on the lists already held.
    if (!controller->classes().isEmpty() || !controller->groupes().isEmpty()) {
        // Already loaded: refreshed behind the open form.
        if (!controller->selectedCycle().isEmpty())
            controller->loadClassesByCycle(controller->selectedCycle());
        controller->loadFormData(false);
        if (onScreen())
            runFormDialog(true);
        co_return;
    }
    openLoading();
    std::optional<QString> failure;
    try {
        co_await controller->loadFormData();
        // Classes for the chosen cycle are loaded after the general form data, and only if the
        // controller survived the first wait.
        if (controller && !controller->selectedCycle().isEmpty())
            co_await controller->loadClassesByCycle(controller->selectedCycle());
    } catch (const std::exception &e) {
        // The text is copied out of the exception so that success and failure both pass through
        // the same closeLoading below.
        failure = QString::fromUtf8(e.what());
    }
    // Tested before closeLoading, which touches members; if the opener is gone, its destructor has
    // already closed the spinner.
    if (!self)
        co_return;
    closeLoading();
    if (failure) {
        if (controller)
            controller->ui().notify(QStringLiteral("Erreur lors du chargement des données: ") + *failure, kOpenerErrorTitle,
                                    Tone::Error);
        co_return;
    }
    if (onScreen())
        runFormDialog(true);
}

// The controller must be alive on entry, since it is used before any null test; callers check
// onScreen right before the call.
QCoro::Task<void> InscriptionFormOpener::runFormDialog(bool reloadDrafts)
{
    QPointer<InscriptionApiController> controller = m_controller;
    QPointer<InscriptionFormOpener> self(this);
    UiPort &ui = controller->ui();
    const QVariant answer = co_await ui.openDialog(InscriptionApiController::kFormDialog, formArguments(controller));
    const bool saved = answer.toBool();
    // Only the controller is required from here on. A save still refreshes the list when the
    // opener or its screen is gone, and only the final signal needs the opener.
    if (!controller || controller->closed())
        co_return;
    if (saved && reloadDrafts) {
        controller->ui().notifyFor(openerText("inscriptions_success_message"), openerText("inscriptions_success"),
                                   Tone::Success, std::chrono::seconds(3));
    }
    if (saved)
        controller->loadInscriptions(true);
    // Runs whatever the answer was, so a form closed without saving also refreshes the drafts.
    if (reloadDrafts)
        controller->loadInscriptionDrafts();
    if (self)
        Q_EMIT formClosed(saved);
}

QCoro::Task<void> InscriptionFormOpener::showInscriptionDraftsDialog()
{
    QPointer<InscriptionApiController> controller = m_controller;
    if (!controller || !controller->ensureCreerInscription())
        co_return;
    QPointer<InscriptionFormOpener> self(this);
    // Awaited so that the drafts have been requested and answered before the dialog opens.
    co_await controller->loadInscriptionDrafts();
    if (!self || !onScreen())
        co_return;
    const QVariant answer =
        co_await controller->ui().openDialog(InscriptionApiController::kDraftsDialog, formArguments(controller));
    if (!self || !onScreen())
        co_return;
    // A map with "resume" 42 resumes draft 42. A dismissed dialog or an answer without that key
    // converts to 0 and ends here.
    const qint64 id = answer.toMap().value(QStringLiteral("resume")).toLongLong();
    if (id > 0)
        co_await resumeDraft(id);
}

QCoro::Task<void> InscriptionFormOpener::resumeDraft(qint64 id)
{
    QPointer<InscriptionApiController> controller = m_controller;
    if (!controller || id <= 0)
        co_return;
    QPointer<InscriptionFormOpener> self(this);
    const bool loaded = co_await controller->loadInscriptionDraft(id);
    if (!loaded || !self || !onScreen())
        co_return;
    co_await showInscriptionFormModal(true);
}

QCoro::Task<void> InscriptionFormOpener::showInscriptionEditFormModal(QVariant item)
{
    QPointer<InscriptionApiController> controller = m_controller;
    if (!controller || !controller->ensureModifierInscription())
        co_return;
    QPointer<InscriptionFormOpener> self(this);
    // A value that is not a map, a missing key and a blank uuid all become an empty string and
    // share the error below.
    const QString uuid =
        item.typeId() == QMetaType::QVariantMap ? item.toMap().value(QStringLiteral("uuid")).toString().trimmed()
                                                : QString();
    if (uuid.isEmpty()) {
        controller->ui().notify(QStringLiteral("UUID de l'inscription non disponible"), kOpenerErrorTitle, Tone::Error);
        co_return;
    }
    if (!onScreen())
        co_return;
    openLoading();
    std::optional<QString> failure;
    // The try spans the load, the form setup and the dialog, so an exception from any of them is
    // reported by the notice at the end.
    try {
        const QVariantMap result = co_await controller->getInscriptionDetails(uuid);
        // The opener is tested first because closeLoading uses its members; the controller is
        // tested separately before it is notified.
        if (!self)
            co_return;
        closeLoading();
        const QVariant data = result.value(QStringLiteral("data"));
        if (!controller || controller->closed())
            co_return;
        // A reply counts only with success true and non-null data; otherwise its own message is
        // shown, or a translated fallback when that is empty.
        if (!result.value(QStringLiteral("success")).toBool() || !data.isValid() || data.isNull()) {
            const QString message = result.value(QStringLiteral("message")).toString();
            controller->ui().notify(message.isEmpty() ? openerText("inscription_details_error_loading") : message,
                                    kOpenerErrorTitle, Tone::Error);
            co_return;
        }
        co_await controller->initializeForEdit(data.toMap());
        if (!self || !onScreen())
            co_return;
        const QVariant answer = co_await controller->ui().openDialog(InscriptionApiController::kFormDialog, formArguments(controller));
        if (!controller || controller->closed())
            co_return;
        if (answer.toBool())
            controller->loadInscriptions(true);
        if (self)
            Q_EMIT formClosed(answer.toBool());
        co_return;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    // Does nothing when the exception came after the details arrived, since the spinner was
    // already closed then.
    closeLoading();
    if (failure && controller)
        controller->ui().notify(QStringLiteral("Erreur lors du chargement: ") + *failure, kOpenerErrorTitle, Tone::Error);
}

// The QPointer is taken by value, so the coroutine keeps its own copy and notices if the
// controller is destroyed while the question is open.
QCoro::Task<void> InscriptionFormOpener::confirmAndDeleteDraft(QPointer<InscriptionApiController> controller,
                                                               qint64 id)
{
    if (!controller || id <= 0)
        co_return;
    const bool yes = co_await controller->ui().confirm(openerText("inscription_draft_delete_title"),
                                                       openerText("inscription_draft_delete_body"),
                                                       openerText("common_delete"), openerText("common_cancel"));
    if (!yes || !controller || controller->closed())
        co_return;
    co_await controller->deleteInscriptionDraft(id);
}

// Both connections use receiver as context, so they end when it or the controller is destroyed. A
// single reload may call changed several times.
void InscriptionFormOpener::watchDrafts(InscriptionApiController *controller, QObject *receiver,
                                        std::function<void()> changed)
{
    QObject::connect(controller, &InscriptionApiController::inscriptionDraftsChanged, receiver, changed);
    QObject::connect(controller, &InscriptionApiController::isLoadingDraftsChanged, receiver, changed);
}

} // namespace app
