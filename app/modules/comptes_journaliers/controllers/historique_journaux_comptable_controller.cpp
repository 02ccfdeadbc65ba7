/*
 * Drives the accounting journal screen, from its filters to the rows of the list model. start()
 * comes first, since it reads the right that the loads and exports depend on. Both first and
 * following pages go through load(), which numbers each request so that a late answer to an older
 * one is dropped. m_items and the model's rows are replaced or extended together. Exports send the
 * same filters but keep their own running flags, apart from the list's.
 */
#include "app/modules/comptes_journaliers/controllers/historique_journaux_comptable_controller.h"

#include "app/modules/comptes_journaliers/utils/historique_journal_display.h"
#include "app/services/comptes_journaliers/compte_journalier_api_service.h"
#include "app/services/historiques_journaux/historique_journaux_comptable_api_service.h"
#include "app/shell/kit/paged_list_model.h"
#include "app/shell/kit/write_notices.h"
#include "app/modules/comptes_journaliers/utils/compte_journalier_display.h"
#include "app/translations/app_translations.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>

namespace app {

namespace {

// Carries a failed read as a flag, so the callback in load() handles success and failure in one
// place.
struct JournalLoad
{
    bool failed = false;
    HistoriqueJournauxComptableApiService::Result result;
};

// The filters are taken by value so that the coroutine owns them while it waits; a reference to
// the local of load() would dangle once load() returned.
QCoro::Task<JournalLoad> readJournalPage(HistoriqueJournauxComptableApiService *service, int page,
                                         HistoriqueJournauxComptableApiService::Filters filters)
{
    JournalLoad load;
    try {
        load.result = co_await service->getHistoriques(page, HistoriqueJournauxComptableController::kPageSize,
                                                       std::move(filters));
    } catch (const std::exception &) {
        load.failed = true;
    }
    co_return load;
}

QCoro::Task<QList<CompteJournalier>> readJournalComptes(CompteJournalierApiService *service)
{
    QList<CompteJournalier> comptes;
    const QVariantMap result = co_await service->getAll(1, 200);
    // When the answer has no "data" key the value is invalid and its list empty, so the result is
    // simply no accounts.
    for (const QVariant &item : result.value(QStringLiteral("data")).toList())
        comptes.append(CompteJournalier::fromMap(item.toMap()));
    co_return comptes;
}

bool journalTextSet(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

} // namespace

HistoriqueJournauxComptableController::HistoriqueJournauxComptableController(
    HistoriqueJournauxComptableApiService &service, CompteJournalierApiService &comptes,
    std::optional<qint64> compteFilter, QObject *parent)
    : ControllerBase(parent)
    , m_service(service)
    , m_comptesService(comptes)
    , m_model(new PagedListModel({QStringLiteral("date"), QStringLiteral("type"), QStringLiteral("compte"),
                                  QStringLiteral("moyen"), QStringLiteral("montant"), QStringLiteral("user")},
                                 this))
    , m_compteFilter(compteFilter)
{
    // The headers follow the order of the column keys given to the model above, from date to user;
    // a column added to one list must be added to the other at the same place.
    m_model->setHeaders({t("historique_journal_table_date"), t("historique_journal_table_type"),
                         t("historique_journal_table_compte"), t("historique_journal_table_moyen"),
                         t("historique_journal_table_montant"), t("historique_journal_table_user")});
    m_model->setFetchMore([this]() { loadMore(); });
    // Each change of text restarts this single-shot timer, so three letters typed 100 ms apart
    // cause one reload, 500 ms after the third.
    m_searchTimer.setSingleShot(true);
    m_searchTimer.setInterval(kSearchDelayMs);
    connect(&m_searchTimer, &QTimer::timeout, this, &HistoriqueJournauxComptableController::refreshList);
}

HistoriqueJournauxComptableController::~HistoriqueJournauxComptableController() = default;

std::optional<qint64> HistoriqueJournauxComptableController::compteFilterFrom(const QVariant &argument)
{
    if (!argument.isValid() || argument.isNull())
        return std::nullopt;
    QVariant value = argument;
    if (argument.typeId() == QMetaType::QVariantMap) {
        value = argument.toMap().value(QStringLiteral("compte_journalier_id"));
        if (!value.isValid() || value.isNull())
            return std::nullopt;
        bool ok = false;
        // The map's value is read through its text, so the number 12 and the text " 12 " both give
        // 12, while "12a" gives no filter.
        const qint64 id = value.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(id) : std::nullopt;
    }
    // Outside a map only integer types count; a bare text "12" gives no filter.
    if (argument.typeId() == QMetaType::Int || argument.typeId() == QMetaType::LongLong ||
        argument.typeId() == QMetaType::UInt || argument.typeId() == QMetaType::ULongLong)
        return argument.toLongLong();
    return std::nullopt;
}

void HistoriqueJournauxComptableController::start()
{
    readPermissionsOf(kPermissionResource);
    // Set whether or not the right is granted: it tells that the rights were read, while canView()
    // tells what they allow.
    m_permissionsChecked = true;
    Q_EMIT permissionsCheckedChanged();
    if (!canView())
        return;
    loadComptes();
    refreshList();
}

int HistoriqueJournauxComptableController::activeFiltersCount() const
{
    int count = 0;
    // The two dates count apart, so a type with a start and an end date makes 3. A search of only
    // spaces counts for nothing, as it is trimmed to empty in the request too.
    count += m_compteFilter ? 1 : 0;
    count += m_typeFilter ? 1 : 0;
    count += m_search.trimmed().isEmpty() ? 0 : 1;
    count += journalTextSet(m_dateDebut) ? 1 : 0;
    count += journalTextSet(m_dateFin) ? 1 : 0;
    return count;
}

std::optional<QString> HistoriqueJournauxComptableController::selectedCompteLabel() const
{
    if (!m_compteFilter)
        return std::nullopt;
    // Account ids are text here and have to be parsed before they are compared. There is no label
    // until the accounts have come, or when the filtered account is not among them.
    for (const CompteJournalier &compte : m_comptes) {
        bool ok = false;
        const qint64 id = compte.id.value_or(QString()).toLongLong(&ok);
        if (ok && id == *m_compteFilter)
            return compte.nomCompte;
    }
    return std::nullopt;
}

void HistoriqueJournauxComptableController::refreshList()
{
    // The reload below already sends the current search text, so a pending timer would only ask
    // for the same list again.
    m_searchTimer.stop();
    load(true);
}

void HistoriqueJournauxComptableController::loadMore()
{
    // These checks come before load(), because a new request number taken while a reload runs
    // would make that reload's answer be dropped. On page 3 of 3 there is nothing more to ask for.
    if (m_loading || m_loadingMore || m_currentPage >= m_lastPage || !canView())
        return;
    load(false);
}

void HistoriqueJournauxComptableController::load(bool reset)
{
    if (!canView() || closed())
        return;
    // If a filter changes while request 4 runs, the new request gets 5 and the answer to 4 is
    // ignored, even when it arrives last.
    const quint64 generation = m_loads.next();
    if (reset) {
        m_loading = true;
        // A next page still being read is replaced by this reload. Its answer will be dropped
        // before it can lower the flag, so the flag is lowered here.
        m_loadingMore = false;
        m_errorMessage.clear();
        Q_EMIT errorChanged();
    } else {
        m_loadingMore = true;
    }
    Q_EMIT loadingChanged();
    HistoriqueJournauxComptableApiService::Filters filters;
    filters.compteJournalierId = m_compteFilter;
    filters.typeOperation = m_typeFilter.value_or(QString());
    filters.search = m_search.trimmed();
    filters.dateDebut = m_dateDebut.value_or(QString());
    filters.dateFin = m_dateFin.value_or(QString());
    // The page asked for; the page number moves only once it came.
    const int page = reset ? 1 : m_currentPage + 1;
    whenDone(readJournalPage(&m_service, page, std::move(filters)), [this, generation, reset](JournalLoad load) {
        if (!m_loads.isCurrent(generation))
            return;
        m_loading = false;
        m_loadingMore = false;
        if (load.failed) {
            m_errorMessage = t("historique_journal_error");
            // After a failed reload the old rows may belong to other filters, so they are removed.
            // A failed next page leaves the rows already loaded in place.
            if (reset) {
                m_items.clear();
                m_model->replaceRows({});
                Q_EMIT itemsChanged();
            }
            Q_EMIT errorChanged();
            Q_EMIT loadingChanged();
            return;
        }
        // One row is built for each entry, in the same order, so a row's position in the model is
        // also its position in m_items.
        QList<QVariantMap> rows;
        for (const HistoriqueJournauxComptable &entry : std::as_const(load.result.items))
            rows << HistoriqueJournalDisplay::rowOf(entry);
        m_currentPage = load.result.currentPage;
        m_lastPage = load.result.lastPage;
        m_total = load.result.total;
        m_stats = load.result.stats;
        m_model->setHasMore(m_currentPage < m_lastPage);
        if (reset) {
            m_items = load.result.items;
            m_model->replaceRows(rows);
        } else {
            m_items += load.result.items;
            m_model->appendRows(rows);
        }
        Q_EMIT itemsChanged();
        Q_EMIT statsChanged();
        Q_EMIT loadingChanged();
    });
}

void HistoriqueJournauxComptableController::loadComptes()
{
    // The accounts have their own counter, so reloading the journal doesn't discard an account
    // read under way.
    const quint64 generation = m_comptesLoads.next();
    whenDone(readJournalComptes(&m_comptesService), [this, generation](QList<CompteJournalier> comptes) {
        if (!m_comptesLoads.isCurrent(generation))
            return;
        m_comptes = std::move(comptes);
        Q_EMIT comptesChanged();
        // The label of the chosen account is looked up in m_comptes, so it can change here
        // although the filter itself did not.
        Q_EMIT filtersChanged();
    });
}

void HistoriqueJournauxComptableController::setSearchQuery(const QString &text)
{
    if (text == m_search)
        return;
    m_search = text;
    // Listeners learn of the new text at once; only the request waits for the timer.
    Q_EMIT filtersChanged();
    m_searchTimer.start();
}

void HistoriqueJournauxComptableController::setTypeFilter(const std::optional<QString> &type)
{
    // An empty type is stored as no type, since activeFiltersCount() only tests whether one is
    // present.
    m_typeFilter = type && !type->isEmpty() ? type : std::nullopt;
    Q_EMIT filtersChanged();
    refreshList();
}

void HistoriqueJournauxComptableController::setCompteFilter(std::optional<qint64> id)
{
    m_compteFilter = id;
    Q_EMIT filtersChanged();
    refreshList();
}

void HistoriqueJournauxComptableController::setDateRange(const std::optional<QString> &debut,
                                                         const std::optional<QString> &fin)
{
    m_dateDebut = debut;
    m_dateFin = fin;
    Q_EMIT filtersChanged();
    refreshList();
}

void HistoriqueJournauxComptableController::clearFilters()
{
    // The fields are reset directly because the setters would each start a reload; this way there
    // is a single one, with all filters gone.
    m_typeFilter.reset();
    m_compteFilter.reset();
    m_dateDebut.reset();
    m_dateFin.reset();
    m_search.clear();
    Q_EMIT filtersChanged();
    refreshList();
}

void HistoriqueJournauxComptableController::toggleViewMode()
{
    m_tableView = !m_tableView;
    Q_EMIT viewChanged();
}

QCoro::Task<void> HistoriqueJournauxComptableController::exportToPdf()
{
    return exportDocument(true);
}

QCoro::Task<void> HistoriqueJournauxComptableController::exportToExcel()
{
    return exportDocument(false);
}

QCoro::Task<void> HistoriqueJournauxComptableController::exportDocument(bool pdf)
{
    // Each format has its own flag, so a PDF and a spreadsheet can be exported at the same time,
    // but not two of the same kind.
    bool &running = pdf ? m_exportingPdf : m_exportingExcel;
    if (!canView() || running)
        co_return;
    const auto alive = guard();
    running = true;
    Q_EMIT exportingChanged();
    HistoriqueJournauxComptableApiService::Filters filters;
    filters.compteJournalierId = m_compteFilter;
    filters.typeOperation = m_typeFilter.value_or(QString());
    filters.search = m_search.trimmed();
    filters.dateDebut = m_dateDebut.value_or(QString());
    filters.dateFin = m_dateFin.value_or(QString());
    const char *titleKey = pdf ? "historique_journal_export_pdf" : "historique_journal_export_excel";
    const char *errorKey = pdf ? "historique_journal_export_pdf_error" : "historique_journal_export_excel_error";
    HistoriqueJournauxComptableApiService::Download download;
    if (pdf)
        download = co_await m_service.downloadPdfExport(std::move(filters));
    else
        download = co_await m_service.downloadExcelExport(std::move(filters));
    // The controller may have been destroyed during the download, and `running` refers to one of
    // its members, so this check has to come before any use of either. The same holds after the
    // file is saved.
    if (!alive)
        co_return;
    if (!download.success) {
        running = false;
        Q_EMIT exportingChanged();
        ui().notify(download.message.isEmpty() ? t(errorKey) : download.message, t(titleKey), WriteOutcome::Tone::Error);
        co_return;
    }
    // The clock in milliseconds sets successive exports apart: at 1234 ms a PDF would be named
    // "historique_journaux_1234.pdf".
    const QString name = QStringLiteral("historique_journaux_%1.%2")
                             .arg(QDateTime::currentMSecsSinceEpoch())
                             .arg(pdf ? QStringLiteral("pdf") : QStringLiteral("xlsx"));
    // The flag stays raised while the file is being saved, so another export of this kind can't
    // begin before that ends.
    const std::optional<QString> path = co_await ui().saveFile(name, download.data);
    if (!alive)
        co_return;
    running = false;
    Q_EMIT exportingChanged();
    if (!path) {
        ui().notify(t(errorKey), t(titleKey), WriteOutcome::Tone::Error);
        co_return;
    }
    // No share sheet here: the path goes to the clipboard.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(*path);
    ui().notify(CompteJournalierDisplay::filled("historique_journal_export_saved", {{QStringLiteral("path"), *path}}),
                t(titleKey), WriteOutcome::Tone::Success);
}

} // namespace app
