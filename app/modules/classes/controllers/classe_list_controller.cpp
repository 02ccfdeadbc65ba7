/*
 * Drives a paged, searchable list of classes with its rights, form, deletion and spreadsheet
 * import, leaving the list's mechanics to the ListController base and the reads and writes to
 * ClasseApiService. Entering the screen reads the rights, reconciles local classes with the
 * server, then loads the list and, the first time, the cycles. Long work runs in coroutines, where
 * guard() tells after a wait whether the controller still exists. Busy flags and their signals let
 * a view follow that work.
 */
#include "app/modules/classes/controllers/classe_list_controller.h"

#include "app/documents/xlsx_writer.h"
#include "app/modules/classes/controllers/classe_form.h"
#include "app/services/classes/classe_api_service.h"
#include "app/shell/kit/write_notices.h"
#include "app/translations/app_translations.h"

#include <QFileInfo>
#include <QPointer>
#include <QSet>

namespace app {

namespace {

QString classeListText(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// Builds the two conversions the base needs: its generic query to the service's, with the cycle
// filter added, and a class to the cells of a row. The row's keys must match the column keys given
// in the constructor; "id" is an extra key without a column.
ListController<Classe>::Sources classeListSources(ClasseApiService &service)
{
    auto toServiceQuery = [](const ListQuery &query) {
        auto q = query.as<ClasseApiService::ListQuery>(QStringLiteral("nom"));
        q.cycle = query.filters.value(ClasseListController::kCycleFilter).toString();
        return q;
    };
    return ListController<Classe>::Sources::ofService(&service, toServiceQuery, [](const Classe &c) {
        const QString cycle = c.cycle && !c.cycle->isEmpty() ? *c.cycle : classeListText("classe_api_cycle_none");
        return QVariantMap{{QStringLiteral("nom"), c.nom},
                           {QStringLiteral("cycle"), cycle},
                           {QStringLiteral("created"), c.createdAt.dateTime().toString(QStringLiteral("dd/MM/yyyy"))},
                           {QStringLiteral("id"), c.id.value_or(QString())}};
    });
}

} // namespace

ClasseListController::ClasseListController(ClasseApiService &service, QObject *parent)
    : ListController({QStringLiteral("nom"), QStringLiteral("cycle"), QStringLiteral("created")},
                     classeListSources(service), parent)
    , m_service(service)
    , m_form(new ClasseForm(this))
    , m_cycles(ClasseApiService::knownCycles())
{
    setSearchDelay(std::chrono::milliseconds(kSearchDelayMs));
    setPageSize(kPageSize);
    // Headers follow the order of the column keys: nom, cycle, created. The first reuses the
    // form's label, from which any asterisk is removed: "Nom *" would become "Nom".
    model()->setHeaders({classeListText("classe_api_form_name_label").remove(QLatin1Char('*')).trimmed(),
                         classeListText("classe_api_cycle_filter"), classeListText("classe_api_table_created")});
    readPermissionsOf(kPermissionResource);
}

ClasseListController::~ClasseListController() = default;

QCoro::Task<void> ClasseListController::refreshOnScreenEnter()
{
    const auto alive = guard();
    const bool open = co_await reloadPermissionsOf(kPermissionResource);
    if (!open)
        co_return;
    setRefreshing(true);
    if (canView())
        co_await m_service.reconcileLocalClassesWithServer();
    if (!alive)
        co_return;
    // The first entry starts the list and asks for the cycles; a return just reads the list again
    // and keeps the cycles already known.
    if (!m_entered) {
        m_entered = true;
        start();
        loadCycles();
    } else {
        refresh();
    }
    setRefreshing(false);
}

void ClasseListController::setRefreshing(bool refreshing)
{
    if (refreshing == m_refreshing)
        return;
    m_refreshing = refreshing;
    Q_EMIT refreshingChanged();
}

// Starts from the known cycles and appends the service's others in their order. Because the test
// runs against the growing list, a repeated name is added once: known A, B and an answer B, C, C
// give A, B, C. A failed answer leaves the known cycles alone.
QCoro::Task<void> ClasseListController::loadCycles()
{
    const auto alive = guard();
    const RestResult<QStringList> answer = co_await m_service.cycles();
    if (!alive)
        co_return;
    QStringList cycles = ClasseApiService::knownCycles();
    if (answer.ok())
        for (const QString &cycle : std::as_const(*answer.value))
            if (!cycle.trimmed().isEmpty() && !cycles.contains(cycle))
                cycles << cycle;
    if (cycles != m_cycles) {
        m_cycles = cycles;
        Q_EMIT cyclesChanged();
    }
}

QString ClasseListController::selectedCycle() const
{
    return query().filters.value(kCycleFilter).toString();
}

void ClasseListController::filterByCycle(const QString &cycle)
{
    setFilter(kCycleFilter, cycle);
}

void ClasseListController::resetFilters()
{
    clearSearchAndFilters();
}

int ClasseListController::activeFiltersCount() const
{
    return (searchText().isEmpty() ? 0 : 1) + (selectedCycle().isEmpty() ? 0 : 1);
}

void ClasseListController::toggleViewMode()
{
    m_tableView = !m_tableView;
    Q_EMIT viewChanged();
}

void ClasseListController::toggleFilters()
{
    m_showFilters = !m_showFilters;
    Q_EMIT viewChanged();
}

// Counts over the rows loaded, in one pass; a set keeps each cycle once. With 30 rows of which 20
// have a cycle, withoutCycle is 10 even if total() says 45, so the two counts need not add up to
// total.
ClasseListController::Stats ClasseListController::stats() const
{
    Stats stats;
    QSet<QString> distinct;
    for (const Classe &classe : items()) {
        if (classe.cycle && !classe.cycle->isEmpty()) {
            ++stats.withCycle;
            distinct.insert(*classe.cycle);
        }
    }
    stats.withoutCycle = int(items().size()) - stats.withCycle;
    stats.cycles = int(distinct.size());
    stats.total = total() >= 1 ? total() : items().size();
    return stats;
}

// Reads the id text as a whole number: " 42 " gives 42, while a missing id, "abc" and "0" give
// none. Callers must be ready for a class without a usable number.
std::optional<qint64> ClasseListController::classeIdOf(const Classe &classe)
{
    bool ok = false;
    const qint64 id = classe.id.value_or(QString()).trimmed().toLongLong(&ok);
    if (!ok || id == 0)
        return std::nullopt;
    return id;
}

// The class is taken by value: the coroutine waits, and a reference could outlive the row it came
// from. Right, id, texts and the step that removes the row are handed to runDeletion() as one
// bundle; the service call is passed apart and takes the numeric id.
QCoro::Task<bool> ClasseListController::deleteClasse(Classe classe)
{
    const QString idText = classe.id.value_or(QString());
    Deletion deletion{canDelete(),
                      classeIdOf(classe),
                      classe.nom,
                      {"classe_api_delete_title", "classe_api_delete_body", "classe_api_delete", "classe_api_cancel"},
                      "classe_api_invalid_id",
                      "classe_api_delete_error",
                      "classe_api_deleted_success",
                      [this, idText]() {
                          removeWhere([&idText](const Classe &shown) { return shown.id.value_or(QString()) == idText; });
                      }};
    co_return co_await runDeletion(std::move(deletion), [this](qint64 id) { return m_service.deleteClasse(id); });
}

// The right is tested before the form is touched, so a refusal leaves it as it was. True means the
// form is ready for a new class.
bool ClasseListController::addClasse()
{
    if (!canCreate()) {
        WriteNotices::noPermission(ui());
        return false;
    }
    m_form->startCreate();
    return true;
}

bool ClasseListController::editClasse(const Classe &classe)
{
    if (!canEdit()) {
        WriteNotices::noPermission(ui());
        return false;
    }
    m_form->startEdit(classe);
    return true;
}

// Stops on a missing right, a submission under way, invalid fields or an unusable id, in that
// order, and then writes. The mode is read once, before the wait; from there on the optional id
// alone tells an update from a creation.
QCoro::Task<bool> ClasseListController::submitForm()
{
    const bool editing = m_form->isEditMode();
    if ((editing && !canEdit()) || (!editing && !canCreate())) {
        WriteNotices::noPermission(ui());
        co_return false;
    }
    // isSubmitting() stops a second click while the first write is out; validate() is not even run
    // then.
    if (m_form->isSubmitting() || !m_form->validate())
        co_return false;
    std::optional<qint64> id;
    if (editing) {
        id = classeIdOf(*m_form->editedClasse());
        if (!id) {
            WriteNotices::error(ui(), classeListText("classe_api_invalid_id"));
            co_return false;
        }
    }
    const auto alive = guard();
    QPointer<ClasseForm> form(m_form);
    form->setSubmitting(true);
    WriteResult<Classe> result;
    if (id)
        result = co_await storing(m_service.updateClasse(*id, m_form->nom(), m_form->cycle()));
    else
        result = co_await storing(m_service.createClasse(m_form->nom(), m_form->cycle()));
    // With the controller or the form gone nothing can be shown, but the caller still learns
    // whether the write was refused.
    if (!alive || !form)
        co_return !result.outcome.refused();
    form->setSubmitting(false);
    const WriteOutcome &outcome = result.outcome;
    if (outcome.refused()) {
        // The field errors go under their fields and, listed, in the message.
        form->applyServerAnswer(outcome.toResultMap());
        // The message is chosen by precedence: the list of field errors, else the answer's own
        // message, else a generic text. Each field gives its first error, so nom with two errors
        // and cycle with one make two lines.
        QString text = outcome.message.trimmed().isEmpty() ? classeListText("classe_api_save_error") : outcome.message;
        QStringList lines;
        for (auto it = outcome.fieldErrors.cbegin(); it != outcome.fieldErrors.cend(); ++it)
            if (!it.value().isEmpty())
                lines << it.key() + QStringLiteral(": ") + it.value().first();
        if (!lines.isEmpty())
            text = classeListText("classe_api_validation_errors") + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
        WriteNotices::error(ui(), text);
        co_return false;
    }
    refresh();
    ui().notify(WriteNotices::text(outcome, id ? "classe_api_updated_success" : "classe_api_created_success"),
                WriteNotices::title(outcome), outcome.tone());
    co_return true;
}

// Picks a file, sends it, then reads the list and the cycles again, since imported rows may bring
// new cycles.
QCoro::Task<void> ClasseListController::importClassesFromExcel()
{
    if (!canCreate()) {
        WriteNotices::noPermission(ui());
        co_return;
    }
    if (m_importing)
        co_return;
    const auto alive = guard();
    const QStringList filters{QStringLiteral("Excel (*.xlsx *.xls)")};
    const QString pickTitle = classeListText("classe_api_import_choose_file");
    const std::optional<QString> picked = co_await ui().pickFile(pickTitle, filters);
    if (!alive || !picked || picked->trimmed().isEmpty())
        co_return;
    setImporting(true);
    QString fileName = QFileInfo(*picked).fileName();
    if (fileName.trimmed().isEmpty())
        fileName = QStringLiteral("classes.xlsx");
    const ClasseApiService::ImportResult result = co_await m_service.importClassesExcel(*picked, fileName);
    if (!alive)
        co_return;
    setImporting(false);
    const QString title = classeListText("classe_api_import_excel");
    if (!result.outcome.saved()) {
        ui().notify(WriteNotices::text(result.outcome, "classe_api_import_error"), title, WriteOutcome::Tone::Error);
        co_return;
    }
    refresh();
    loadCycles();
    QString text = WriteNotices::text(result.outcome, "classe_api_import_success");
    // A saved import can still carry errors. Five at most are appended, so 12 errors show the
    // first 5 and the message stays short.
    if (!result.errors.isEmpty())
        text += QLatin1Char('\n') + result.errors.mid(0, 5).join(QLatin1Char('\n'));
    ui().notify(text, title, WriteOutcome::Tone::Success);
}

QByteArray ClasseListController::importTemplate()
{
    XlsxSheet sheet;
    sheet.name = QStringLiteral("Classes");
    sheet.columnWidths = {28, 18};
    sheet.headerRows = 1;
    sheet.rows = {{XlsxCell::text(QStringLiteral("nom")), XlsxCell::text(QStringLiteral("cycle"))},
                  {XlsxCell::text(QStringLiteral("CP1")), XlsxCell::text(QStringLiteral("Primaire"))},
                  {XlsxCell::text(QStringLiteral("6ème A")), XlsxCell::text(QStringLiteral("Collège"))},
                  {XlsxCell::text(QStringLiteral("11ème SS")), XlsxCell::text(QStringLiteral("Lycée"))}};
    return XlsxWriter::write({sheet}).value_or(QByteArray());
}

QCoro::Task<void> ClasseListController::downloadClassesImportTemplate()
{
    if (m_downloadingTemplate)
        co_return;
    const auto alive = guard();
    // The flag goes up before the save dialog is awaited, so a second call returns at once; each
    // way out on a living controller lowers it again.
    setDownloadingTemplate(true);
    const QByteArray bytes = importTemplate();
    const QString title = classeListText("classe_api_import_excel");
    if (bytes.isEmpty()) {
        setDownloadingTemplate(false);
        ui().notify(classeListText("classe_api_import_template_error"), title, WriteOutcome::Tone::Error);
        co_return;
    }
    const std::optional<QString> saved = co_await ui().saveFile(kTemplateName, bytes);
    if (!alive)
        co_return;
    setDownloadingTemplate(false);
    if (saved)
        ui().notify(AppTranslations::trParams(QStringLiteral("classe_api_import_template_saved"),
                                              {{QStringLiteral("name"), kTemplateName}}),
                    title, WriteOutcome::Tone::Success);
}

// Import and template download share importChanged, so a listener reads both flags. An unchanged
// value sends nothing.
void ClasseListController::setImporting(bool importing)
{
    if (importing == m_importing)
        return;
    m_importing = importing;
    Q_EMIT importChanged();
}

void ClasseListController::setDownloadingTemplate(bool downloading)
{
    if (downloading == m_downloadingTemplate)
        return;
    m_downloadingTemplate = downloading;
    Q_EMIT importChanged();
}

} // namespace app
