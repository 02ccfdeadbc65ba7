/*
 * Brings school years in from the back end and sends local changes out through its /annees routes.
 * run() pulls first, because push() uses the m_serverIds and m_pullComplete left by the pull to
 * tell a year the back end has from one made here. Pending rows then go out in turn: deletions
 * through pushDeletion, other changes through pushChange, which hands years the back end lacks to
 * create. Where a request comes before a local write, m_fence is checked in between. Months are
 * names in the local row and numbers in requests, so the two month converters sit on both
 * directions.
 */
#include "app/services/sync/sync_exchange.h"
#include "app/services/sync/sync_log_texts.h"
#include "app/services/sync/annee_sync_step.h"

#include "app/data/models/annee.h"
#include "app/utils/json_reader.h"
#include "app/database/daos/annee_dao.h"
#include "app/database/daos/dao_values.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/services/sync/sync_service.h"
#include "app/data/instance_scope.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <stdexcept>

namespace app {

namespace {

// A month's number is its position here plus one, so the calendar order must hold. The names must
// stay lower case, because convertMonthNamesToIds lowers its input before the lookup.
const QStringList &monthNames()
{
    static const QStringList names{"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                   "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};
    return names;
}

// The label used in log lines and refusals; a description that is empty or only blanks gives way
// to the nom column.
QString descriptionOf(const QVariantMap &row)
{
    const QString description = row.value(QStringLiteral("description")).toString().trimmed();
    return description.isEmpty() ? row.value(QStringLiteral("nom")).toString() : description;
}

// Builds the name the back end gets, such as "2024-2025" from "2024" and "2025"; parseAnneeFromApi
// takes the same form apart again at the dash.
QString nameOf(const QVariantMap &row)
{
    return row.value(QStringLiteral("annee_precedente")).toString() + QLatin1Char('-') +
           row.value(QStringLiteral("annee_en_cours")).toString();
}

// The mois_ids column is read as month names split at commas, whatever its name suggests:
// "septembre,octobre" gives 9 and 10. An empty column gives an empty list, since empty parts are
// skipped.
QList<int> monthIdsOf(const QVariantMap &row)
{
    return AnneeSyncStep::convertMonthNamesToIds(
        row.value(QStringLiteral("mois_ids")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts));
}

QJsonArray toArray(const QList<int> &ids)
{
    QJsonArray out;
    for (int id : ids)
        out.append(id);
    return out;
}

// Takes a JSON number or a number written as text, with blanks around it allowed. Null, a boolean,
// a missing key and values the json helpers cannot turn into a whole number give the fallback.
qint64 wholeNumberOr(const QJsonValue &value, qint64 fallback)
{
    if (value.isDouble())
        return json::wholeReal(value.toDouble()).value_or(fallback);
    if (value.isString())
        return json::parseIntegerText(value.toString().trimmed()).value_or(fallback);
    return fallback;
}


} // namespace

AnneeSyncStep::AnneeSyncStep(StructureSyncSupport &support, const AnneeDao &dao)
    : m_support(support)
    , m_dao(dao)
{
}

// Keeps the order and the repeats of the input. " Mars " is trimmed and lowered, found at index 2
// and becomes 3; an unknown name has index -1 and is left out.
QList<int> AnneeSyncStep::convertMonthNamesToIds(const QStringList &names)
{
    QList<int> ids;
    for (const QString &name : names) {
        const int index = monthNames().indexOf(name.trimmed().toLower());
        if (index >= 0)
            ids << index + 1;
    }
    return ids;
}

// The range check keeps at(id - 1) inside the twelve names. It also drops the 0 that
// parseAnneeFromApi puts in for a month it cannot read.
QStringList AnneeSyncStep::convertMonthIdsToNames(const QList<int> &ids)
{
    QStringList names;
    for (int id : ids)
        if (id >= 1 && id <= 12)
            names << monthNames().at(id - 1);
    return names;
}

// Wrong types mostly fall back to defaults instead of failing, so a returned year may still lack
// its id or schoolId. Callers must check the id before storing and fill in schoolId themselves.
std::optional<Annee> AnneeSyncStep::parseAnneeFromApi(const QJsonObject &json)
{
    try {
        Annee annee;
        const QJsonValue id = json.value(QStringLiteral("id"));
        if (id.isString())
            annee.id = id.toString();
        else if (const auto whole = id.isDouble() ? json::wholeReal(id.toDouble()) : std::nullopt)
            annee.id = QString::number(*whole);
        QList<int> months;
        const QJsonValue moisIds = json.value(QStringLiteral("mois_ids"));
        if (moisIds.isArray()) {
            // An unreadable entry becomes 0, which the conversion to names below discards, so one
            // bad month does not cost the whole year.
            for (const QJsonValue &item : moisIds.toArray())
                months << json::clampedInt(double(wholeNumberOr(item, 0)));
        } else if (moisIds.isString()) {
            // The text form is a comma list of numbers: "9, 10,x" gives 9, 10 and 0, and ends as
            // septembre and octobre.
            for (const QString &part : moisIds.toString().split(QLatin1Char(',')))
                months << int(json::parseIntegerText(part.trimmed()).value_or(0));
        }
        annee.selectedMonths = convertMonthIdsToNames(months);
        const QString nom = json.value(QStringLiteral("nom")).toVariant().toString();
        // "2024-2025" is split into previous year 2024 and current year 2025. Without a dash the
        // whole name becomes the current year; with more than one dash, only the first two parts
        // are used.
        if (!nom.isEmpty() && nom.contains(QLatin1Char('-'))) {
            const QStringList parts = nom.split(QLatin1Char('-'));
            annee.anneePrecedente = parts.at(0).trimmed();
            annee.anneeEnCours = parts.at(1).trimmed();
        } else {
            annee.anneeEnCours = nom;
        }
        annee.description = nom.isEmpty() ? QStringLiteral("Année scolaire") : nom;
        const QJsonValue instance = json.value(QStringLiteral("instance_id"));
        if (instance.isString())
            annee.schoolId = instance.toString();
        else if (const auto whole = instance.isDouble() ? json::wholeReal(instance.toDouble()) : std::nullopt)
            annee.schoolId = QString::number(*whole);
        const QJsonValue status = json.value(QStringLiteral("status"));
        // Only the boolean true or the number 1 marks the year as current; the text "1" does not.
        annee.isCurrent = (status.isBool() && status.toBool()) || (status.isDouble() && status.toDouble() == 1);
        annee.modalitePaiement = json.value(QStringLiteral("modalite_paiement")).toString(QStringLiteral("mois"));
        annee.nombreTranches = wholeNumberOr(json.value(QStringLiteral("nombre_tranches")), 3);
        annee.createdAt = json::dateOrNow(json.value(QStringLiteral("created_at")).toVariant());
        annee.updatedAt = json::dateOrNow(json.value(QStringLiteral("updated_at")).toVariant());
        return annee;
    } catch (const std::exception &e) {
        SyncExchange::log(QStringLiteral("❌ SyncService: Erreur lors du parsing de l'année - %1 | %2")
                .arg(QString::fromUtf8(e.what()), QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact))));
        return std::nullopt;
    }
}

// The order matters: push() needs the listing gathered by pull(). Both catch standard exceptions
// themselves, so a pull that fails is logged and the push still runs, with m_pullComplete false to
// make it more careful.
QCoro::Task<void> AnneeSyncStep::run()
{
    SyncService &service = m_support.service();
    try {
        service.setProgress(75);
        service.setStatus(QStringLiteral("syncing_annees"));
        SyncExchange::log(SyncLogTexts::line(SyncLogEvent::Start, QStringLiteral("annees")));
        service.setProgress(90);
        service.setStatus(QStringLiteral("pulling_annees"));
        co_await pull();
        service.setProgress(77);
        service.setStatus(QStringLiteral("pushing_annees"));
        co_await push();
        service.setProgress(95);
        SyncExchange::log(SyncLogTexts::line(SyncLogEvent::End, QStringLiteral("annees")));
    } catch (const std::exception &e) {
        SyncExchange::log(SyncLogTexts::line(SyncLogEvent::Failed, QStringLiteral("annees"))
                .arg(QString::fromUtf8(e.what())));
        // Rethrown so that the caller learns of the failure after it has been logged.
        throw;
    }
}

// fromServer is true for years read by pull() and false for the year returned by a PUT in
// pushChange.
QCoro::Task<void> AnneeSyncStep::storeServerYear(Annee annee, bool fromServer)
{
    co_await m_dao.insertOrUpdate(std::move(annee), true, fromServer);
}

// Reads page after page until the last one. m_pullComplete turns true only there, so a refused
// page, a missing answer or an exception leaves it false, and push() then draws no conclusion from
// a year's absence. Years stored before such a stop stay stored.
QCoro::Task<void> AnneeSyncStep::pull()
{
    // Both belong to one pull; ids left from an earlier one would make knownToServer answer for a
    // listing that is out of date.
    m_serverIds.clear();
    m_pullComplete = false;
    SyncExchange::log(SyncLogTexts::line(SyncLogEvent::PullStart, QStringLiteral("annees")));
    m_fence = m_support.runFence();
    const auto instanceId = m_fence.instanceId();
    int count = 0;
    try {
        for (int page = 1;; ++page) {
            const QUrlQuery query = StructureSyncSupport::pageQuery(page, instanceId, false);
            const auto answer = co_await m_support.send("GET", QString::fromUtf8("/annees"), {}, query);
            if (!answer.saved())
                break;
            const QJsonArray items = answer.data.toArray();
            // Read again for each page, because local edits can arrive while a request is being
            // awaited.
            const auto pending = co_await m_dao.getUnsyncedAnnees(instanceId);
            for (const QJsonValue &item : items) {
                auto annee = parseAnneeFromApi(item.toObject());
                if (!annee || !annee->id || annee->id->isEmpty())
                    continue;
                // Recorded before the check for local edits below, so that a year skipped there
                // still counts as known and is sent as an update, not created a second time.
                m_serverIds.insert(*annee->id);
                const auto local = co_await m_dao.byId(*annee->id);
                bool twin = false;
                for (const Annee &p : pending)
                    twin = twin || p.id == annee->id;
                // Unsent local edits win over the listed version: storing it here would overwrite
                // them before push() could send them.
                if (local && twin) {
                    SyncExchange::log(QStringLiteral("⚠️ SyncService: Modifications locales non synchronisées pour l'année %1 (ID: %2)")
                            .arg(local->description, *annee->id));
                    continue;
                }
                // A listed year without an establishment is given the one this run works for.
                if (!annee->schoolId && instanceId)
                    annee->schoolId = QString::number(*instanceId);
                // Checked right before the write, since the run may have lost its validity during
                // the awaits above.
                m_fence.ensureValid();
                co_await storeServerYear(*annee, true);
                ++count;
            }
            if (page >= answer.lastPage()) {
                m_pullComplete = true;
                break;
            }
        }
        SyncExchange::log(SyncLogTexts::line(SyncLogEvent::Pulled, QStringLiteral("annees")).arg(count));
    } catch (const std::exception &e) {
        m_pullComplete = false;
        SyncExchange::log(SyncLogTexts::line(SyncLogEvent::PullFailed, QStringLiteral("annees"))
                .arg(QString::fromUtf8(e.what())));
    }
}

// A row counts as known if it was synced once or if this run's pull listed its id. A false result
// proves absence only when m_pullComplete is true, so callers test both.
bool AnneeSyncStep::knownToServer(const QVariantMap &row) const
{
    return !row.value(QStringLiteral("synced_at")).isNull() ||
           m_serverIds.contains(row.value(QStringLiteral("id")).toString());
}

// Takes its own fence and sends only rows of that fence's establishment; without one, the list
// stays empty and nothing is sent. The rows are read in full beforehand, so create can replace a
// local row during the loop.
QCoro::Task<void> AnneeSyncStep::push()
{
    try {
        m_fence = m_support.runFence();
        const auto instanceId = m_fence.instanceId();
        QList<QVariantMap> rows;
        if (instanceId) {
            SqliteConnection *db = co_await m_dao.table().connection();
            rows = db->query(QStringLiteral("SELECT * FROM annees WHERE sync_status IN (?, ?) AND instance_id = ?"),
                             {QStringLiteral("pending"), QStringLiteral("pending_delete"), *instanceId});
        }
        SyncExchange::log(SyncLogTexts::line(SyncLogEvent::ChangesToSend, QStringLiteral("annees")).arg(rows.size()));
        for (const QVariantMap &row : rows) {
            // The is_deleted flag picks the route, not the sync_status text. Both routes catch
            // standard exceptions per year, so one failing year does not hold up the next.
            const bool deleted = SyncExchange::idOf(row.value(QStringLiteral("is_deleted"))) == 1;
            if (deleted)
                co_await pushDeletion(row);
            else
                co_await pushChange(row);
        }
    } catch (const std::exception &e) {
        SyncExchange::log(SyncLogTexts::line(SyncLogEvent::PushFailed, QStringLiteral("annees")).arg(QString::fromUtf8(e.what())));
    }
}

// Removes the row locally without a request when its id is not a positive number, or when a
// complete pull did not list it and it has no synced_at. With an unfinished pull, an unsynced id
// such as 12 still goes out as a DELETE, because the back end may have it.
QCoro::Task<void> AnneeSyncStep::pushDeletion(QVariantMap row)
{
    const QString id = row.value(QStringLiteral("id")).toString();
    const QString description = descriptionOf(row);
    try {
        const auto numeric = json::parseIntegerText(id);
        // A year the back end never had has nothing to delete there.
        if (!numeric || *numeric <= 0 || (!knownToServer(row) && m_pullComplete)) {
            co_await m_dao.deletePermanently(id);
            SyncExchange::log(QStringLiteral("✅ SyncService: Année locale %1 supprimée (ID: %2)").arg(description, id));
            co_return;
        }
        const auto answer = co_await m_support.send("DELETE", QString::fromUtf8("/annees/") + id);
        m_fence.ensureValid();
        // A 404 means the year is already gone there, which is the result wanted, so it is settled
        // like a success.
        if (answer.saved() || answer.status == 404) {
            co_await m_dao.markAsSynced(id);
            SyncExchange::log(QStringLiteral("✅ SyncService: Année %1 (ID: %2) supprimée").arg(description, id));
        } else if (!answer.unanswered()) {
            SyncExchange::log(QStringLiteral("⚠️ SyncService: Échec de la suppression de l'année %1 - %2").arg(description, answer.message()));
            if (answer.refused())
                co_await m_support.refuse(QString::fromUtf8("annees"), id, description, QString::fromUtf8("annees"), answer);
        }
    } catch (const std::exception &e) {
        SyncExchange::log(QStringLiteral("❌ SyncService: Erreur lors de la synchronisation de l'année %1 - %2")
                .arg(description, QString::fromUtf8(e.what())));
    }
}

// Ids that are not positive numbers go straight to create, as does a year missing from a complete
// pull. Otherwise a PUT is tried, and for a year not known to the back end a 404 leads to create
// after all. A 404 for a known year is reported as a failed update.
QCoro::Task<void> AnneeSyncStep::pushChange(QVariantMap row)
{
    const QString id = row.value(QStringLiteral("id")).toString();
    const QString description = descriptionOf(row);
    try {
        const auto numeric = json::parseIntegerText(id);
        const bool known = knownToServer(row);
        if (!numeric || *numeric <= 0 || (!known && m_pullComplete)) {
            co_await create(row);
            co_return;
        }
        // An update sends the month list even when it is empty, whereas create leaves the key out.
        QJsonObject body{{QStringLiteral("nom"), nameOf(row)},
                         {QStringLiteral("selectedMonths"), toArray(monthIdsOf(row))}};
        const auto answer = co_await m_support.send("PUT", QString::fromUtf8("/annees/") + id, body);
        m_fence.ensureValid();
        if (answer.saved()) {
            std::optional<Annee> annee;
            if (answer.data.isObject())
                annee = parseAnneeFromApi(answer.data.toObject());
            // The returned year is stored only under the id that was sent; another id would write
            // to a different local row.
            if (annee && annee->id == id) {
                if (!annee->schoolId)
                    annee->schoolId = row.value(QStringLiteral("instance_id")).toString();
                co_await storeServerYear(*annee, false);
            }
            // Runs even when the answer held no usable year, since the PUT itself was accepted.
            co_await m_dao.markAsSynced(id);
            SyncExchange::log(QStringLiteral("✅ SyncService: Année %1 (ID: %2) mise à jour").arg(description, id));
            co_return;
        }
        // Not listed by an unfinished pull and unknown to the back end: it
        // was made here and never sent.
        if (answer.status == 404 && !known) {
            co_await create(row);
            co_return;
        }
        if (answer.unanswered())
            co_return;
        SyncExchange::log(QStringLiteral("⚠️ SyncService: Échec de la mise à jour de l'année %1 - %2").arg(description, answer.message()));
        if (answer.refused())
            co_await m_support.refuse(QString::fromUtf8("annees"), id, description, QString::fromUtf8("annees"), answer);
    } catch (const std::exception &e) {
        SyncExchange::log(QStringLiteral("❌ SyncService: Erreur lors de la synchronisation de l'année %1 - %2")
                .arg(description, QString::fromUtf8(e.what())));
    }
}

// Sends the year, then swaps the local row for the server's. It has no catch of its own:
// exceptions reach the one in pushChange, its only caller.
QCoro::Task<void> AnneeSyncStep::create(QVariantMap row)
{
    const QString id = row.value(QStringLiteral("id")).toString();
    const QString description = descriptionOf(row);
    SyncExchange::log(QStringLiteral("📤 SyncService: Création de l'année %1 (ID temporaire: %2)").arg(description, id));
    QJsonObject body{{QStringLiteral("nom"), nameOf(row)}};
    const QList<int> months = monthIdsOf(row);
    if (!months.isEmpty())
        body.insert(QStringLiteral("selectedMonths"), toArray(months));
    const auto answer = co_await m_support.send("POST", QString::fromUtf8("/annees"), body);
    m_fence.ensureValid();
    if (answer.unanswered())
        co_return;
    if (!answer.saved()) {
        SyncExchange::log(QStringLiteral("⚠️ SyncService: Échec de la création de l'année %1 - %2").arg(description, answer.message()));
        if (answer.result.contains(QStringLiteral("errors")))
            SyncExchange::log(QStringLiteral("   Erreurs: %1")
                    .arg(SyncService::formatSyncDetails(answer.result.value(QStringLiteral("errors"))).value_or(QString())));
        if (answer.refused())
            co_await m_support.refuse(QString::fromUtf8("annees"), id, description, QString::fromUtf8("annees"), answer);
        co_return;
    }
    // With no year in the answer there is no server id to swap in, so the row keeps its local id
    // and is only marked as synced.
    if (answer.data.isNull() || answer.data.isUndefined()) {
        if (!id.isEmpty())
            co_await m_dao.markAsSynced(id);
        SyncExchange::log(QStringLiteral("✅ SyncService: Année %1 créée (ID sera mis à jour lors du pull)").arg(description));
        co_return;
    }
    std::optional<Annee> annee;
    if (answer.data.isObject())
        annee = parseAnneeFromApi(answer.data.toObject());
    if (!annee || !annee->id || annee->id->isEmpty()) {
        SyncExchange::log(QStringLiteral("⚠️ SyncService: Impossible de parser l'année du serveur pour %1").arg(description));
        co_return;
    }
    if (!annee->schoolId)
        annee->schoolId = row.value(QStringLiteral("instance_id")).toString();
    const auto serverNumber = json::parseIntegerText(*annee->id);
    // The new id is handed over as an integer when its text is a number, "57" becoming 57, and as
    // text otherwise.
    QVariant newId(*annee->id);
    if (serverNumber)
        newId = QVariant(*serverNumber);
    const AnneeDao *dao = &m_dao;
    const Annee server = *annee;
    // Captures a copy of the year and a pointer to the DAO, so it does not depend on this
    // function's locals. It writes through the connection passed to it, not one of its own.
    const SyncExchange::RowWrite write = [dao, server](SqliteConnection &db) {
        dao->insertOrUpdateOn(db, server, true, false);
    };
    const QString table = QStringLiteral("annees");
    // The old id and the write go in together, so that replaceLocalRow handles the change of id
    // and the server's values as one operation.
    co_await m_support.replaceLocalRow(table, id, newId, write);
    SyncExchange::log(QStringLiteral("✅ SyncService: Année %1 créée (ID serveur: %2, ancien ID temporaire: %3)")
            .arg(description, *annee->id, id));
}

} // namespace app
