/*
 * Drives the sections list and its form. refreshOnScreenEnter() reloads the rights, then starts
 * the list on the first entry and refreshes it on later ones. showForm() and editSection() prepare
 * the one SectionForm, loadFormClasses() gathers the classes of its cycle, and submitForm()
 * checks, saves and refreshes the list. The last two can be overtaken while they wait, so they
 * test guard() before writing their results back; class loads also carry a generation number, so
 * that only the latest one counts.
 */
#include "app/modules/sections/controllers/section_list_controller.h"

#include "app/data/section_resolution.h"
#include "app/modules/sections/controllers/section_form.h"
#include "app/services/classes/classe_api_service.h"
#include "app/services/sections/section_api_service.h"
#include "app/shell/kit/write_notices.h"
#include "app/translations/app_translations.h"

#include <QPointer>
#include <QSet>

#include <algorithm>

namespace app {

namespace {

QString sectionListText(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// Gives the list its two conversions: its query into the service's own, with the cycle filter
// added, and a section into a row of display texts. Missing values become words here, so a section
// without a class shows the "none" text and not a blank cell.
ListController<Section>::Sources sectionListSources(SectionApiService &service)
{
    auto toServiceQuery = [](const ListQuery &query) {
        auto q = query.as<SectionApiService::ListQuery>(QStringLiteral("nom"));
        q.cycle = query.filters.value(SectionListController::kCycleFilter).toString();
        return q;
    };
    return ListController<Section>::Sources::ofService(&service, toServiceQuery, [](const Section &section) {
        const QString sessions =
            section.nombreSessions
                ? AppTranslations::trParams(QStringLiteral("section_api_sessions_count"),
                                            {{QStringLiteral("count"), QString::number(*section.nombreSessions)}})
                : sectionListText("common_not_available");
        const QString cycle = section.cycle.value_or(QString()).trimmed();
        const QString classe = section.classeNom.value_or(QString()).trimmed();
        return QVariantMap{{QStringLiteral("nom"), section.nom},
                           {QStringLiteral("cycle"), cycle.isEmpty() ? sectionListText("common_not_available") : cycle},
                           {QStringLiteral("sessions"), sessions},
                           {QStringLiteral("classe"),
                            classe.isEmpty() ? sectionListText("section_api_form_classe_none") : classe},
                           {QStringLiteral("codes"), section.codesSessions().join(QStringLiteral(", "))},
                           {QStringLiteral("id"), section.id.value_or(QString())}};
    });
}

// Serves section and class ids alike: " 12 " gives 12, while "a1", an empty text or no id gives
// none.
std::optional<qint64> sectionIdOf(const std::optional<QString> &id)
{
    bool ok = false;
    const qint64 value = id.value_or(QString()).trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

// The four names are keys of the row maps built in sectionListSources(), and the headers set below
// follow the same order. The "codes" and "id" entries travel in the rows without being listed
// here. The form is a child of the controller and lives as long as it does.
SectionListController::SectionListController(SectionApiService &sections, ClasseApiService &classes, QObject *parent)
    : ListController({QStringLiteral("nom"), QStringLiteral("cycle"), QStringLiteral("sessions"),
                      QStringLiteral("classe")},
                     sectionListSources(sections), parent)
    , m_sections(sections)
    , m_classes(classes)
    , m_form(new SectionForm(this))
{
    setSearchDelay(std::chrono::milliseconds(kSearchDelayMs));
    setPageSize(kPageSize);
    // The sessions header reuses the form's label without its asterisk: "Sessions *" would become
    // "Sessions".
    model()->setHeaders({sectionListText("section_api_sort_name"), sectionListText("section_api_cycle_filter"),
                         sectionListText("section_api_form_sessions_label").remove(QLatin1Char('*')).trimmed(),
                         sectionListText("section_api_form_classe_label")});
    readPermissionsOf(kPermissionResource);
}

SectionListController::~SectionListController() = default;

QCoro::Task<void> SectionListController::refreshOnScreenEnter()
{
    const bool open = co_await reloadPermissionsOf(kPermissionResource);
    // Leaving before m_entered is set means that a first entry without the right does not use up
    // start(); the next entry that is let in still calls it.
    if (!open)
        co_return;
    if (!m_entered) {
        m_entered = true;
        start();
    } else {
        refresh();
    }
}

const QStringList &SectionListController::cycles()
{
    return ClasseApiService::knownCycles();
}

QString SectionListController::filterCycle() const
{
    return query().filters.value(kCycleFilter).toString();
}

void SectionListController::setFilterCycle(const QString &cycle)
{
    setFilter(kCycleFilter, cycle);
}

bool SectionListController::hasActiveFilters() const
{
    return !query().search.isEmpty() || !filterCycle().isEmpty();
}

void SectionListController::clearAllFilters()
{
    clearSearchAndFilters();
}

// An empty sort field counts as the name. Whatever fits neither "recent" nor "name_za", such as
// created_at ascending, is reported as "name_az".
QString SectionListController::currentSortOption() const
{
    if (query().sortField == QLatin1String("created_at") && query().descending)
        return QStringLiteral("recent");
    if ((query().sortField.isEmpty() || query().sortField == QLatin1String("nom")) && query().descending)
        return QStringLiteral("name_za");
    return QStringLiteral("name_az");
}

// The reverse of currentSortOption(); an unknown option sorts by name, ascending.
void SectionListController::setSortOption(const QString &option)
{
    if (option == QLatin1String("recent"))
        setSort(QStringLiteral("created_at"), true);
    else if (option == QLatin1String("name_za"))
        setSort(QStringLiteral("nom"), true);
    else
        setSort(QStringLiteral("nom"), false);
}

void SectionListController::toggleViewMode()
{
    m_gridView = !m_gridView;
    Q_EMIT viewChanged();
}

bool SectionListController::showForm()
{
    if (!canCreate()) {
        WriteNotices::noPermission(ui());
        return false;
    }
    m_form->startCreate();
    // A class load begun for an earlier form may still be waiting. Once invalidated it returns
    // without writing, so it cannot fill this form's list; it will not lower the loading flag
    // either, which is why that is done here.
    m_formClassesGeneration.invalidate();
    m_loadingFormClasses = false;
    m_formClasses.clear();
    Q_EMIT formClassesChanged();
    return true;
}

bool SectionListController::editSection(const Section &section)
{
    if (!canEdit()) {
        WriteNotices::noPermission(ui());
        return false;
    }
    m_form->startEdit(section);
    // Not awaited: the form is ready on return, while the classes arrive later with
    // formClassesChanged.
    loadFormClasses();
    return true;
}

void SectionListController::setFormCycle(const QString &cycle)
{
    if (cycle == m_form->value(SectionForm::kCycle))
        return;
    // The cycle is set first because loadFormClasses() reads it from the form.
    m_form->setCycle(cycle);
    loadFormClasses();
}

// Asks the service for the classes of the form's cycle and falls back on the local page when the
// failure is not a refusal. After a refusal the list ends up empty. Listeners are told twice, when
// the loading starts and when it ends.
QCoro::Task<void> SectionListController::loadFormClasses()
{
    const auto alive = guard();
    // Each load takes a new number. If load 5 is waiting for one cycle when load 6 starts for
    // another, load 5 finds itself out of date when it answers and leaves the list and the loading
    // flag to load 6.
    const quint64 generation = m_formClassesGeneration.next();
    m_loadingFormClasses = true;
    Q_EMIT formClassesChanged();
    ClasseApiService::ListQuery query;
    query.pageSize = kFormClassesPageSize;
    query.cycle = m_form->value(SectionForm::kCycle).trimmed();
    std::optional<Page<Classe>> page;
    const RestResult<Page<Classe>> answer = co_await m_classes.page(query);
    if (answer.ok()) {
        page = *answer.value;
    } else if (!WriteOutcome::fromResultMap(answer.failure).refused()) {
        Page<Classe> local = co_await m_classes.localPage(query);
        page = std::move(local);
    }
    if (!alive || !m_formClassesGeneration.isCurrent(generation))
        co_return;
    m_loadingFormClasses = false;
    m_formClasses.clear();
    if (page) {
        // The form stores the class as a number, so a class without a numeric id cannot be chosen
        // and is dropped. Ids are compared as numbers: "7" and "07" are one class, and the first
        // is kept.
        QSet<qint64> seen;
        for (const Classe &classe : std::as_const(page->items)) {
            const std::optional<qint64> id = sectionIdOf(classe.id);
            if (!id || seen.contains(*id))
                continue;
            seen.insert(*id);
            m_formClasses << classe;
        }
        // The order ignores case, and classes whose names are then equal keep their order from the
        // page.
        std::stable_sort(m_formClasses.begin(), m_formClasses.end(),
                         [](const Classe &a, const Classe &b) { return a.nom.toLower() < b.nom.toLower(); });
    }
    // A choice missing from the new list is taken back, also when the list is empty, so the form
    // does not hold a class the user cannot see.
    const std::optional<qint64> chosen = m_form->classeId();
    if (chosen && !std::any_of(m_formClasses.cbegin(), m_formClasses.cend(),
                               [&chosen](const Classe &c) { return sectionIdOf(c.id) == chosen; }))
        m_form->setClasseId(std::nullopt);
    Q_EMIT formClassesChanged();
}

// Checks the right, applies the name choice, validates, looks for a name conflict and only then
// writes. Each early return gives false and leaves the typed values for another try.
QCoro::Task<bool> SectionListController::submitForm()
{
    const bool editing = m_form->isEditing();
    if ((editing && !canEdit()) || (!editing && !canCreate())) {
        WriteNotices::noPermission(ui());
        co_return false;
    }
    if (m_form->isSubmitting())
        co_return false;
    // Applying the choice again brings the name and code in line with it before they are
    // validated; false keeps the typed number of sessions.
    if (!m_form->selectedCode().trimmed().isEmpty())
        m_form->selectCode(m_form->selectedCode(), false);
    if (!m_form->validate())
        co_return false;
    SectionApiService::Draft draft;
    draft.nom = m_form->value(SectionForm::kNom).trimmed();
    draft.code = m_form->value(SectionForm::kCode).trimmed();
    // The validator has already required at least 1, so the 0 only satisfies the type.
    draft.nombreSessions = m_form->sessionCount().value_or(0);
    draft.cycle = m_form->value(SectionForm::kCycle).trimmed();
    draft.classeId = m_form->classeId();
    std::optional<qint64> editedId;
    // This optional also decides between update and create below. An edit therefore gets a value
    // even if its id is not a number, in which case it is 0.
    if (editing)
        editedId = sectionIdOf(m_form->editedSection()->id).value_or(0);
    // The page shown already tells a second section of the same name.
    const std::optional<QString> classeText =
        draft.classeId ? std::optional<QString>(QString::number(*draft.classeId)) : std::nullopt;
    for (const Section &shown : items()) {
        // The edited section is skipped, since it would otherwise conflict with itself when saved
        // under an unchanged name.
        if (editedId && shown.id.value_or(QString()) == QString::number(*editedId))
            continue;
        if (sectionsConflict(shown.classeId, shown.cycle, shown.nom, classeText, draft.cycle, draft.nom)) {
            const QString key = draft.classeId ? QStringLiteral("section_api_name_unique_cycle_classe")
                                               : QStringLiteral("section_api_name_unique_cycle");
            const QMap<QString, QString> params{{QStringLiteral("name"), draft.nom},
                                                {QStringLiteral("cycle"), draft.cycle}};
            WriteNotices::error(ui(), AppTranslations::trParams(key, params));
            co_return false;
        }
    }
    // Both watchers are taken before the wait, while the controller and the form are known to
    // exist. The submitting flag then makes a second call return at the top.
    const auto alive = guard();
    QPointer<SectionForm> form(m_form);
    form->setSubmitting(true);
    WriteResult<Section> result;
    if (editedId)
        result = co_await storing(m_sections.updateSection(*editedId, draft));
    else
        result = co_await storing(m_sections.createSection(draft));
    // With the controller or the form gone no member may be touched; the caller still learns
    // whether the write was refused.
    if (!alive || !form)
        co_return !result.outcome.refused();
    form->setSubmitting(false);
    if (result.outcome.refused()) {
        // The server's errors go to the fields they name, and the notice gives the general reason.
        form->applyServerErrors(result.outcome.toResultMap().value(QStringLiteral("errors")).toMap());
        WriteNotices::error(ui(), WriteNotices::text(result.outcome, "section_api_op_error"));
        co_return false;
    }
    refresh();
    ui().notify(WriteNotices::text(result.outcome, "section_api_op_success"), WriteNotices::title(result.outcome),
                result.outcome.tone());
    co_return true;
}

// Hands runDeletion() the delete right, the numeric id, the name, the text keys and the call that
// deletes. An id that is not a number is passed on as none.
QCoro::Task<bool> SectionListController::deleteSection(Section section)
{
    Deletion deletion{canDelete(),
                      sectionIdOf(section.id),
                      section.nom,
                      {"section_api_delete_title", "section_api_delete_body", "section_api_delete", "section_api_cancel"},
                      "section_api_delete_error",
                      "section_api_delete_error",
                      "section_api_deleted_success",
                      {}};
    co_return co_await runDeletion(std::move(deletion), [this](qint64 id) { return m_sections.deleteSection(id); });
}

} // namespace app
