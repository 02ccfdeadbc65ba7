/*
 * Stores establishments along with inputs gathered offline, a local logo path and the
 * administrator's details, which travel beside the School record in OfflineInputs. A write reads
 * the stored row first and then inserts, gives way to a waiting local change, or updates the row
 * in place. Local edits carry the stored offline inputs forward, while a synchronised write clears
 * them. Loading ignores the administrator columns and uses the logo path only when no logo address
 * is stored.
 */
#include "app/database/daos/school_dao.h"

#include "app/utils/json_reader.h"
#include "app/database/daos/dao_values.h"
#include "app/utils/sync_conflict_helper.h"
#include "app/database/sqlite/sqlite_connection.h"

namespace app {

using namespace daovalues;

const SyncedTableConfig &SchoolDao::tableConfig()
{
    static const SyncedTableConfig config = [] {
        SyncedTableConfig c;
        c.table = QStringLiteral("schools");
        c.write = SyncedTableConfig::Write::UpdateInPlace;
        // Each row is an establishment: an edit of any of them is sent, not
        // only the current one's.
        c.everyInstance = true;
        c.pendingOrder = QStringLiteral("updated_at ASC");
        c.pendingDeletedOrder = QStringLiteral("updated_at ASC");
        // Establishments with statut en_attente come first, those with refusee last, and all
        // others between them, a null statut included; names sort within each group.
        c.listOrder = QStringLiteral("CASE statut WHEN 'en_attente' THEN 0 WHEN 'refusee' THEN 2 ELSE 1 END, nom ASC");
        c.searchColumns = {QStringLiteral("nom"), QStringLiteral("email"), QStringLiteral("telephone"),
                           QStringLiteral("adresse"), QStringLiteral("code")};
        return c;
    }();
    return config;
}

SchoolDao::SchoolDao(AppDatabase &owner)
    : SyncedDao(owner, tableConfig(), &SchoolDao::fromRow)
{
}

// Writes every column on each call, so a value missing from the school or the inputs becomes null
// in the row. That is why insertOrUpdateOn completes the inputs before updating.
QVariantMap SchoolDao::toRow(const School &school, const OfflineInputs &inputs, bool synced)
{
    return withSyncState({
        {QStringLiteral("id"), orNull(school.id)},
        {QStringLiteral("uuid"), orNull(school.uuid)},
        {QStringLiteral("nom"), school.nom},
        {QStringLiteral("user_id"), orNull(school.userId)},
        {QStringLiteral("devise"), orNull(school.devise)},
        {QStringLiteral("description"), orNull(school.description)},
        {QStringLiteral("adresse"), school.adresse},
        {QStringLiteral("telephone"), school.telephone},
        {QStringLiteral("telephone2"), orNull(school.telephone2)},
        {QStringLiteral("telephone3"), orNull(school.telephone3)},
        {QStringLiteral("email"), school.email},
        {QStringLiteral("ire"), orNull(school.ire)},
        {QStringLiteral("dce"), orNull(school.dce)},
        {QStringLiteral("logo"), orNull(school.logo)},
        {QStringLiteral("logo_url"), orNull(school.logoUrl)},
        {QStringLiteral("logo_local_path"), orNull(inputs.logoLocalPath)},
        {QStringLiteral("color_navbar"), orNull(school.colorNavbar)},
        {QStringLiteral("color_text_navbar"), orNull(school.colorTextNavbar)},
        {QStringLiteral("color_sidebar"), orNull(school.colorSidebar)},
        {QStringLiteral("color_text_sidebar"), orNull(school.colorTextSidebar)},
        {QStringLiteral("mois_scolarite"), orNull(school.moisScolarite)},
        {QStringLiteral("avance_scolarite"), orNull(school.avanceScolarite)},
        {QStringLiteral("debut_scolarite"), orNull(school.debutScolarite)},
        {QStringLiteral("code"), orNull(school.code)},
        {QStringLiteral("statut"), school.statut.value_or(QStringLiteral("active"))},
        {QStringLiteral("motif_refus"), orNull(school.motifRefus)},
        {QStringLiteral("is_active"), school.isActive.value_or(false) ? 1 : 0},
        {QStringLiteral("admin_email"), orNull(inputs.adminEmail)},
        {QStringLiteral("admin_prenom"), orNull(inputs.adminPrenom)},
        {QStringLiteral("admin_nom"), orNull(inputs.adminNom)},
        {QStringLiteral("admin_telephone"), orNull(inputs.adminTelephone)},
        {QStringLiteral("created_at"), isoText(school.createdAt)},
        {QStringLiteral("updated_at"), isoText(school.updatedAt)},
    }, synced);
}

School SchoolDao::fromRow(const QVariantMap &row)
{
    // Both readers give an empty optional where the column holds no usable value, which lets the
    // record tell a missing value from an empty one.
    const auto text = [&row](const char *column) { return textOrNone(row.value(QString::fromLatin1(column))); };
    const auto number = [&row](const char *column) { return integerOrNone(row.value(QString::fromLatin1(column))); };
    School school;
    school.id = number("id");
    school.uuid = text("uuid");
    // The name, address, first telephone and email are plain strings in the record, so a null
    // column becomes an empty text.
    school.nom = text("nom").value_or(QString());
    school.userId = number("user_id");
    school.devise = text("devise");
    school.description = text("description");
    school.adresse = text("adresse").value_or(QString());
    school.telephone = text("telephone").value_or(QString());
    school.telephone2 = text("telephone2");
    school.telephone3 = text("telephone3");
    school.email = text("email").value_or(QString());
    school.ire = text("ire");
    school.dce = text("dce");
    school.logo = text("logo");
    school.logoUrl = text("logo_url");
    // A logo chosen offline has only a local path, and this lets it be shown through the same
    // field.
    if (!school.logoUrl)
        school.logoUrl = text("logo_local_path");
    school.colorNavbar = text("color_navbar");
    school.colorTextNavbar = text("color_text_navbar");
    school.colorSidebar = text("color_sidebar");
    school.colorTextSidebar = text("color_text_sidebar");
    school.moisScolarite = number("mois_scolarite");
    school.avanceScolarite = json::decimal(row.value(QStringLiteral("avance_scolarite")));
    school.debutScolarite = number("debut_scolarite");
    school.code = text("code");
    school.statut = text("statut");
    school.motifRefus = text("motif_refus");
    // A null is_active reads as active; any other value must be 1 to count.
    const QVariant active = row.value(QStringLiteral("is_active"));
    school.isActive = active.isNull() || integerOrNone(active) == 1;
    // A null is_deleted leaves the optional empty, which does not equal 1, so the school counts as
    // not deleted.
    school.isDeleted = integerOrNone(row.value(QStringLiteral("is_deleted"))) == 1;
    // The record always holds dates; an unreadable stored one leaves the
    // record's own default.
    if (const auto created = dateOrNone(row.value(QStringLiteral("created_at"))))
        school.createdAt = *created;
    if (const auto updated = dateOrNone(row.value(QStringLiteral("updated_at"))))
        school.updatedAt = *updated;
    return school;
}

// Takes its arguments by value because they must survive the wait for the connection.
// insertOrUpdateOn does not suspend and can take references.
QCoro::Task<bool> SchoolDao::insertOrUpdate(School school, bool synced, OfflineInputs inputs, bool fromServer) const
{
    SqliteConnection *db = co_await m_table.connection();
    co_return insertOrUpdateOn(*db, school, synced, inputs, fromServer);
}

// Returns false in one case only: a server copy that gave way to a local change still waiting to
// be sent. The stored row is then untouched.
bool SchoolDao::insertOrUpdateOn(SqliteConnection &db, const School &school, bool synced, const OfflineInputs &inputs,
                                 bool fromServer) const
{
    std::optional<QVariantMap> row;
    // A school without an id cannot be matched to a stored row and goes straight to the insert.
    if (school.id) {
        const auto rows = db.query(QStringLiteral("SELECT * FROM schools WHERE id = ? LIMIT 1"), {*school.id});
        if (!rows.isEmpty())
            row = rows.first();
    }
    if (!row) {
        SyncedTable::insertRow(db, QStringLiteral("schools"), toRow(school, inputs, synced),
                               QStringLiteral("INSERT OR REPLACE"));
        return true;
    }
    // The stored status and time are weighed against the incoming time for server copies only; a
    // local write always goes through.
    if (fromServer &&
        SyncConflictHelper::shouldKeepLocalPending(row->value(QStringLiteral("sync_status")),
                                                   row->value(QStringLiteral("updated_at")),
                                                   QVariant::fromValue(school.updatedAt)))
        return false;

    // Fills a gap from the stored row. If the row holds an admin_email and an edit brings only a
    // new logo path, the email is kept. An empty text counts as given and replaces the stored one.
    const auto fill = [&row](std::optional<QString> &value, const char *column) {
        if (!value)
            value = textOrNone(row->value(QString::fromLatin1(column)));
    };
    OfflineInputs filled = inputs;
    fill(filled.logoLocalPath, "logo_local_path");
    fill(filled.adminEmail, "admin_email");
    fill(filled.adminPrenom, "admin_prenom");
    fill(filled.adminNom, "admin_nom");
    fill(filled.adminTelephone, "admin_telephone");
    QVariantMap map = toRow(school, filled, synced);
    // A local edit of an establishment that was confirmed before keeps the time of that
    // confirmation, so the row does not look like one that was never sent.
    if (!synced && !row->value(QStringLiteral("synced_at")).isNull())
        map.insert(QStringLiteral("synced_at"), row->value(QStringLiteral("synced_at")));
    // The logo path comes from the caller's inputs, not the completed ones, so the stored path
    // goes unless this call brings one. The administrator columns are emptied even when the caller
    // passed values.
    if (synced) {
        // The back end holds the establishment now: the offline inputs go.
        map.insert(QStringLiteral("logo_local_path"), orNull(inputs.logoLocalPath));
        for (const char *column : {"admin_email", "admin_prenom", "admin_nom", "admin_telephone"})
            map.insert(QString::fromLatin1(column), QVariant());
    }
    // The id is certain to be set here, because a row was found only by looking it up.
    SyncedTable::updateRow(db, QStringLiteral("schools"), map, *school.id);
    return true;
}

// Covers waiting edits or waiting deletions of all establishments, as everyInstance is set in the
// configuration.
QCoro::Task<QList<School>> SchoolDao::unsynced(bool deleted) const
{
    co_return records(co_await m_table.pendingRows(deleted));
}

// The order repeats listOrder from tableConfig, so a change to one has to be made in the other for
// both lists to agree.
QCoro::Task<QList<School>> SchoolDao::getAllSchools() const
{
    SqliteConnection *db = co_await m_table.connection();
    co_return records(db->query(QStringLiteral("SELECT * FROM schools WHERE is_deleted = ? ORDER BY CASE statut "
                                               "WHEN 'en_attente' THEN 0 WHEN 'refusee' THEN 2 ELSE 1 END, nom ASC"),
                                {0}));
}

// An unknown id and a school without a local logo both give none, so the caller cannot tell them
// apart.
QCoro::Task<std::optional<QString>> SchoolDao::getLogoLocalPath(qint64 id) const
{
    const auto row = co_await m_table.rowById(id, true);
    if (!row)
        co_return std::nullopt;
    co_return textOrNone(row->value(QStringLiteral("logo_local_path")));
}

} // namespace app
