/*
 * Drives the list of academic years and the writes made from it. The service is wrapped as a
 * server and a local source, and the establishment reaches both as a filter of the query. Save,
 * deletion and activation follow one pattern: check the right, await the service, then read
 * "success" and "message" from the result map to refresh and notify. Each of the three takes a
 * guard before its first wait and tests it afterwards, since the controller may be gone by then.
 * One submitting flag, mirrored into the form, refuses a save or an activation while another runs.
 */
#include "app/modules/annees/controllers/annee_api_controller.h"

#include "app/modules/annees/controllers/annee_form.h"
#include "app/services/annees/annee_api_service.h"
#include "app/services/permissions/permission_service.h"
#include "app/services/session/jwt_api_service.h"
#include "app/translations/app_translations.h"
#include "app/utils/json_reader.h"

#include <QDebug>

#include <exception>

namespace app {

namespace {

const QString kInstanceFilter = QStringLiteral("instance_id");

// The lambdas keep a pointer to the service, so the service must outlive the list that holds these
// sources.
ListController<Annee>::Sources anneeSources(AnneeApiService &service)
{
    ListController<Annee>::Sources s;
    AnneeApiService *years = &service;
    // An unset or null filter gives no id at all; without this test toLongLong() would turn it
    // into establishment 0.
    const auto instanceOf = [](const ListQuery &query) -> std::optional<qint64> {
        const QVariant value = query.filters.value(kInstanceFilter);
        if (!value.isValid() || value.isNull())
            return std::nullopt;
        return value.toLongLong();
    };
    s.server = [years, instanceOf](ListQuery query) {
        return years->serverPage(query.pageSize, query.page, query.search, instanceOf(query));
    };
    s.local = [years, instanceOf](ListQuery query) {
        return years->localPage(query.pageSize, query.page, query.search, instanceOf(query));
    };
    // The first three keys repeat the names the constructor gives to the base list, so both places
    // must change together. "id" is an extra, null when the year has none.
    s.toRow = [](const Annee &a) {
        return QVariantMap{{QStringLiteral("description"), a.description},
                           {QStringLiteral("status"), a.isCurrent},
                           {QStringLiteral("modalite_paiement"), a.modalitePaiement},
                           {QStringLiteral("id"), a.id ? QVariant(*a.id) : QVariant()}};
    };
    return s;
}

// A year's id as the back end's whole number; none for a text that is not
// one, or 0.
std::optional<qint64> anneeWholeId(const Annee &annee)
{
    if (!annee.id)
        return std::nullopt;
    const std::optional<qint64> id = json::parseIntegerText(annee.id->trimmed());
    // 0 is refused along with unreadable texts: " 12 " gives 12, while "0" or a missing id makes
    // the callers stop with the invalid-id message.
    if (!id || *id == 0)
        return std::nullopt;
    return id;
}

QString anneeQuoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The label the session shows after an activation: the answer's first
// named field, else the year's own.
QString anneeActivatedLabel(const Annee &annee, const QVariant &data)
{
    if (data.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = data.toMap();
        // The order of the keys is their priority.
        for (const char *key : {"description", "nom", "annee_en_cours", "anneeEnCours"}) {
            const QVariant value = map.value(QLatin1String(key));
            if (value.isValid() && !value.isNull()) {
                const QString text = value.toString().trimmed();
                if (!text.isEmpty())
                    return text;
                // The first key that holds a value decides, even when its text is blank: with
                // "description" set to " " and "nom" to "2024", "nom" is not read and the year's
                // own description is used.
                break;
            }
        }
    }
    const QString description = annee.description.trimmed();
    return description.isEmpty() ? annee.anneeEnCours.trimmed() : description;
}

} // namespace

// The form is a child object, deleted with the controller. The service is only referenced and has
// to outlive it.
AnneeApiController::AnneeApiController(AnneeApiService &service, QObject *parent)
    : ListController({QStringLiteral("description"), QStringLiteral("status"), QStringLiteral("modalite_paiement")},
                     anneeSources(service), parent)
    , m_service(service)
    , m_form(new AnneeForm(this))
{
    setPageSize(kPageSize);
    // The right is read once, at construction, and the single key fills all four rights alike.
    const bool allowed = PermissionService().has(QString::fromLatin1(kPermissionKey));
    setPermissions({allowed, allowed, allowed, allowed});
    // The reload mark is lowered whenever the list stops being busy, however the load ended, so
    // refreshAnnees() needs no completion step of its own.
    connect(this, &ControllerBase::busyChanged, this, [this](bool busy) {
        if (!busy)
            setRefreshing(false);
    });
}

AnneeApiController::~AnneeApiController() = default;

void AnneeApiController::onInit()
{
    // A second call would start the list and request the months again.
    if (m_started)
        return;
    m_started = true;
    start();
    if (canView())
        loadMonths();
}

std::optional<qint64> AnneeApiController::allowedInstance() const
{
    if (!m_currentInstanceId)
        return std::nullopt;
    const JwtApiService *session = service<JwtApiService>();
    const std::optional<User> user = session ? session->user() : std::nullopt;
    if (!user)
        return std::nullopt;
    // For a user of establishment 4 who opens the screen for 7, only an administrator gets 7; the
    // others get no id, and setCurrentInstance() then leaves the filter empty.
    if (user->role == UserRole::admin || user->instanceId == m_currentInstanceId)
        return m_currentInstanceId;
    qDebug().noquote() << QStringLiteral("⚠️ AnneeApiController: accès refusé à l'établissement %1, le vôtre est utilisé")
                              .arg(*m_currentInstanceId);
    return std::nullopt;
}

void AnneeApiController::setCurrentInstance(std::optional<qint64> instanceId)
{
    m_currentInstanceId = instanceId;
    const std::optional<qint64> allowed = allowedInstance();
    // An invalid QVariant is how the filter is emptied: the sources read it as no establishment.
    setFilter(kInstanceFilter, allowed ? QVariant(*allowed) : QVariant());
}

void AnneeApiController::refreshAnnees()
{
    if (!canView())
        return;
    // Raised before the load starts, so that even a load ending at once finds the mark set and
    // lowers it.
    setRefreshing(true);
    goToPage(1);
}

void AnneeApiController::loadMonths()
{
    whenDone(m_service.getMonths(), [this](QVariantMap result) {
        // A failed answer keeps the months already held and emits nothing.
        if (!result.value(QStringLiteral("success")).toBool())
            return;
        m_mois = result.value(QStringLiteral("data")).toList();
        Q_EMIT monthsChanged();
    });
}

AnneeApiController::Figures AnneeApiController::figures() const
{
    Figures f;
    f.total = int(items().size());
    for (const Annee &a : items()) {
        if (a.isCurrent && !f.active)
            f.active = a.description;
        if (a.modalitePaiement == AnneeForm::kTranche)
            ++f.tranche;
    }
    // Any modality other than kTranche counts as monthly, an empty one included: 30 rows with 4 in
    // instalments give 26.
    f.mois = f.total - f.tranche;
    return f;
}

void AnneeApiController::addAnnee()
{
    m_form->startNew();
}

void AnneeApiController::editAnnee(const Annee &annee)
{
    m_form->startEditing(annee);
}

QString AnneeApiController::saveFailureText(const QVariantMap &result)
{
    QString message = result.value(QStringLiteral("message")).toString();
    if (message.isEmpty())
        message = t("annees_save_failed");
    const QVariant errors = result.value(QStringLiteral("errors"));
    // Without a map of field errors, the general message is the whole text.
    if (errors.typeId() != QMetaType::QVariantMap)
        return message;
    QStringList lines;
    const QVariantMap map = errors.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QVariant value = it.value();
        if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList) {
            // toList() also converts a QStringList, so both types share this branch. Only the
            // first text of a field is kept: "nom" with ["Requis", "Trop court"] gives "nom:
            // Requis", and an empty list gives no line.
            const QVariantList list = value.toList();
            if (!list.isEmpty())
                lines << it.key() + QStringLiteral(": ") + list.first().toString();
        } else if (value.typeId() == QMetaType::QString) {
            lines << it.key() + QStringLiteral(": ") + value.toString();
        }
    }
    // The errors may hold only empty lists or other types; the general message then replaces a
    // heading with nothing under it.
    if (lines.isEmpty())
        return message;
    return t("annees_validation_errors") + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
}

void AnneeApiController::notifyFailure(const QString &message)
{
    ui().notify(message, t("common_error"), WriteOutcome::Tone::Error);
}

QCoro::Task<bool> AnneeApiController::submitForm()
{
    const bool editing = m_form->isEditing();
    // The right tested depends on the mode, and the flag refuses a second submission while a save
    // or an activation is awaited.
    if (m_submitting || !(editing ? canEdit() : canCreate()))
        co_return false;
    // The values are copied before setSubmitting() signals and before the wait, so what is sent is
    // what the form held when the save began.
    const QString nom = m_form->nom().trimmed();
    const QList<int> months = m_form->selectedMoisIds();
    const QString modalite = m_form->modalitePaiement();
    const qint64 count = m_form->nombreTranches();
    const QList<double> shares = m_form->pourcentagesTranches();
    std::optional<qint64> id;
    if (editing) {
        // The dereference relies on isEditing() being true exactly when the form holds a year.
        id = anneeWholeId(*m_form->editingAnnee());
        if (!id) {
            notifyFailure(t("annees_invalid_id"));
            co_return false;
        }
    }
    std::optional<qint64> instance = m_currentInstanceId;
    // A creation without a chosen establishment takes the user's own. For an administrator none is
    // assumed and it stays empty. An update does not send one.
    if (!instance && !editing) {
        const JwtApiService *session = service<JwtApiService>();
        const std::optional<User> user = session ? session->user() : std::nullopt;
        if (user && user->role != UserRole::admin)
            instance = user->instanceId;
    }
    // Once the coroutine has waited, the controller may be destroyed, so no member may be touched
    // before this guard is tested.
    const Guard alive = guard();
    setSubmitting(true);
    QVariantMap result;
    try {
        if (editing)
            result = co_await storing(m_service.updateAnnee(*id, nom, months, modalite, count, shares));
        else
            result = co_await storing(m_service.createAnnee(instance, nom, months, modalite, count, shares));
    } catch (const std::exception &e) {
        // The log line uses only the exception, which is why it can come before the guard test.
        qDebug().noquote() << QStringLiteral("❌ AnneeApiController: sauvegarde - %1").arg(QString::fromUtf8(e.what()));
        if (!alive)
            co_return false;
        // Each path that still has a controller must lower the flag, or later submissions would be
        // refused.
        setSubmitting(false);
        notifyFailure(t("annees_save_impossible"));
        co_return false;
    }
    if (!alive)
        co_return false;
    setSubmitting(false);
    // A missing "success" reads as false, so an empty result map is handled as a failure. The form
    // is then not cleared, and the entry can be corrected and sent again.
    if (!result.value(QStringLiteral("success")).toBool()) {
        m_form->applyServerAnswer(result);
        notifyFailure(saveFailureText(result));
        co_return false;
    }
    // This empties the values but not the edited year: the form stays in its mode until startNew()
    // or startEditing() is called.
    m_form->clear();
    refresh();
    QString message = result.value(QStringLiteral("message")).toString();
    if (message.isEmpty())
        message = editing ? t("annees_updated") : t("annees_created");
    // The tone follows the answer, while the title is the success one in each case.
    const WriteOutcome outcome = WriteOutcome::fromResultMap(result);
    ui().notify(message, t("common_success"), outcome.tone());
    co_return true;
}

// The year is taken by value: a reference to a row of the list could dangle while the coroutine
// waits.
QCoro::Task<void> AnneeApiController::deleteAnnee(Annee annee)
{
    if (!canDelete())
        co_return;
    const std::optional<qint64> id = anneeWholeId(annee);
    if (!id) {
        notifyFailure(t("annees_invalid_id"));
        co_return;
    }
    const Guard alive = guard();
    const QString question =
        AppTranslations::trParams(QStringLiteral("annees_delete_question"), {{QStringLiteral("nom"), anneeQuoted(annee.description)}});
    const bool confirmed =
        co_await ui().confirm(t("annees_delete_title"), question, t("common_delete"), t("common_cancel"));
    // The screen can close while the question is open, so the guard is tested before the service
    // member is used.
    if (!alive || !confirmed)
        co_return;
    QVariantMap result;
    try {
        result = co_await storing(m_service.deleteAnnee(*id));
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("❌ AnneeApiController: suppression - %1").arg(QString::fromUtf8(e.what()));
        if (alive)
            notifyFailure(t("annees_delete_failed"));
        co_return;
    }
    if (!alive)
        co_return;
    if (!result.value(QStringLiteral("success")).toBool()) {
        const QString message = result.value(QStringLiteral("message")).toString();
        notifyFailure(message.isEmpty() ? t("annees_delete_failed") : message);
        co_return;
    }
    refresh();
    QString message = result.value(QStringLiteral("message")).toString();
    if (message.isEmpty())
        message = t("annees_deleted");
    ui().notify(message, t("common_success"), WriteOutcome::fromResultMap(result).tone());
}

QCoro::Task<void> AnneeApiController::activeAnnee(Annee annee)
{
    if (!canEdit() || m_submitting)
        co_return;
    const std::optional<qint64> id = anneeWholeId(annee);
    if (!id) {
        notifyFailure(t("annees_invalid_id"));
        co_return;
    }
    const Guard alive = guard();
    const QString question = AppTranslations::trParams(QStringLiteral("annees_activate_question"),
                                                       {{QStringLiteral("nom"), anneeQuoted(annee.description)}});
    const bool confirmed =
        co_await ui().confirm(t("annees_activate_title"), question, t("common_confirm"), t("common_cancel"));
    if (!alive || !confirmed)
        co_return;
    // Raised only after the confirmation, so a cancelled question has nothing to undo. From here
    // on, each exit with a live controller has to lower it.
    setSubmitting(true);
    QVariantMap result;
    try {
        result = co_await storing(m_service.activeAnnee(*id));
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("❌ AnneeApiController: activation - %1").arg(QString::fromUtf8(e.what()));
        if (alive) {
            setSubmitting(false);
            notifyFailure(t("annees_activate_failed"));
        }
        co_return;
    }
    if (!alive)
        co_return;
    if (!result.value(QStringLiteral("success")).toBool()) {
        setSubmitting(false);
        const QString message = result.value(QStringLiteral("message")).toString();
        notifyFailure(message.isEmpty() ? t("annees_activate_failed") : message);
        co_return;
    }
    // The reload is started but not awaited, and the session is brought up to date meanwhile.
    refresh();
    // The year is active whatever the refresh of the session gives: the
    // user is told so and taken home.
    co_await refreshAppAfterActivation(annee, result.value(QStringLiteral("data")));
    // The session calls are a further wait, so the earlier guard test no longer holds and is
    // repeated.
    if (!alive)
        co_return;
    setSubmitting(false);
    QString message = result.value(QStringLiteral("message")).toString();
    if (message.isEmpty())
        message = t("annees_activated");
    ui().notify(message, t("common_success"), WriteOutcome::fromResultMap(result).tone());
    // The session is looked up afresh rather than kept across the waits; without one, "/home" is
    // the destination.
    const JwtApiService *session = service<JwtApiService>();
    const QString home = session ? session->homeRoute() : QStringLiteral("/home");
    // Leaving the route ends this controller: nothing follows.
    ui().replaceAll(home);
}

// No member is read after a wait here, so no guard is taken; the caller tests its own on return. A
// failure is logged and goes no further, because the activation is already stored.
QCoro::Task<void> AnneeApiController::refreshAppAfterActivation(Annee annee, QVariant data)
{
    const QString label = anneeActivatedLabel(annee, data);
    try {
        if (JwtApiService *session = service<JwtApiService>()) {
            // The label is handed over first, so an exception from getUserInfo() can only come
            // after it.
            co_await session->applyLocalAnneeScolaire(label);
            co_await session->getUserInfo();
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("⚠️ AnneeApiController: rafraîchissement après activation - %1")
                                  .arg(QString::fromUtf8(e.what()));
    }
}

void AnneeApiController::setSubmitting(bool submitting)
{
    if (submitting == m_submitting)
        return;
    m_submitting = submitting;
    // The form is told before the signal goes out, so a listener finds the controller and the form
    // in the same state.
    m_form->setSubmitting(submitting);
    Q_EMIT submittingChanged(submitting);
}

void AnneeApiController::setRefreshing(bool refreshing)
{
    // This is called at the end of each busy period, not just after a reload; the early return
    // keeps ordinary page loads from emitting.
    if (refreshing == m_refreshing)
        return;
    m_refreshing = refreshing;
    Q_EMIT refreshingChanged(refreshing);
}

} // namespace app
