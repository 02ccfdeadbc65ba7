/*
 * Maps timetable courses to rows of the cours table and back. Each row holds the ids of the class,
 * group, subject and user together with copies of their names, so fromRow can rebuild those parts
 * from the row alone. The establishment is not in Cour: callers pass it beside the record, toRow
 * puts it in the row, and fromRow leaves it out. Writes go through insertOrUpdateOn and m_table;
 * getAllCours gathers its filters and leaves the query to the base class.
 */
#include "app/database/daos/cour_dao.h"

#include "app/database/daos/dao_values.h"
#include "app/database/daos/sql_where.h"

namespace app {

using namespace daovalues;

const SyncedTableConfig &CourDao::tableConfig()
{
    static const SyncedTableConfig config = [] {
        SyncedTableConfig c;
        c.table = QStringLiteral("cours");
        // Nothing names one of its rows but its id: a creation whose answer was
        // lost is sent again.
        c.createMatch.mayArriveTwice = true;
        c.write = SyncedTableConfig::Write::UpdateInPlace;
        // A write may come without an establishment, and toRow then gives NULL for it. The column
        // is named here so that such a write does not wipe the stored one.
        c.carried = {{QStringLiteral("instance_id"), SyncedTableConfig::Carry::Always}};
        c.negativeIdSkipsLookup = true;
        // The start time is text in the record, and text sorts by character: "08:00" comes before
        // "10:00", but "8:00" would come after it.
        c.listOrder = QStringLiteral("jour ASC, heure_debut ASC");
        return c;
    }();
    return config;
}

CourDao::CourDao(AppDatabase &owner)
    : SyncedDao(owner, tableConfig(), &CourDao::fromRow)
{
}

// The id columns come from the record's own id fields, not from its parts, while the names come
// from the parts. A course with classeId 4 and no classe is stored with classe_id 4 and a NULL
// classe_nom.
QVariantMap CourDao::toRow(const Cour &cour, std::optional<qint64> instanceId, bool synced)
{
    return withSyncStateDated({
        {QStringLiteral("id"), cour.id},
        {QStringLiteral("jour"), cour.jour},
        {QStringLiteral("heure_debut"), cour.heureDebut},
        {QStringLiteral("heure_fin"), cour.heureFin},
        {QStringLiteral("classe_id"), orNull(cour.classeId)},
        {QStringLiteral("groupe_id"), orNull(cour.groupeId)},
        {QStringLiteral("matiere_id"), orNull(cour.matiereId)},
        {QStringLiteral("utilisateur_id"), orNull(cour.utilisateurId)},
        {QStringLiteral("classe_nom"), cour.classe ? QVariant(cour.classe->nom) : QVariant()},
        {QStringLiteral("groupe_nom"), cour.groupe ? QVariant(cour.groupe->nom) : QVariant()},
        {QStringLiteral("matiere_nom"), cour.matiere ? QVariant(cour.matiere->nom) : QVariant()},
        {QStringLiteral("utilisateur_nom"), cour.utilisateur ? QVariant(cour.utilisateur->nom) : QVariant()},
        {QStringLiteral("utilisateur_prenom"), cour.utilisateur ? QVariant(cour.utilisateur->prenom) : QVariant()},
        {QStringLiteral("instance_id"), orNull(instanceId)},
    }, synced);
}

Cour CourDao::fromRow(const QVariantMap &row)
{
    Cour cour;
    // 0 stands for an id that is missing or cannot be read, as the field is not optional.
    cour.id = integerOrNone(row.value(QStringLiteral("id"))).value_or(0);
    cour.jour = textOrNone(row.value(QStringLiteral("jour"))).value_or(QString());
    cour.heureDebut = textOrNone(row.value(QStringLiteral("heure_debut"))).value_or(QString());
    cour.heureFin = textOrNone(row.value(QStringLiteral("heure_fin"))).value_or(QString());
    cour.classeId = integerOrNone(row.value(QStringLiteral("classe_id")));
    cour.groupeId = integerOrNone(row.value(QStringLiteral("groupe_id")));
    cour.matiereId = integerOrNone(row.value(QStringLiteral("matiere_id")));
    cour.utilisateurId = integerOrNone(row.value(QStringLiteral("utilisateur_id")));
    // For columns whose field is plain text: NULL becomes empty text. The name is taken as
    // Latin-1, which suits the ASCII column names used below.
    const auto text = [&row](const char *column) {
        return textOrNone(row.value(QString::fromLatin1(column))).value_or(QString());
    };
    // The id alone decides whether a part exists, here and in the three blocks below. With
    // classe_id 4 and a NULL classe_nom the course gets a class with id 4 and an empty name; with
    // a NULL classe_id it gets no class, even if a name is stored.
    if (cour.classeId) {
        CourClasse part;
        part.id = *cour.classeId;
        part.nom = text("classe_nom");
        cour.classe = part;
    }
    if (cour.groupeId) {
        CourGroupe part;
        part.id = *cour.groupeId;
        part.nom = text("groupe_nom");
        cour.groupe = part;
    }
    if (cour.matiereId) {
        CourMatiere part;
        part.id = *cour.matiereId;
        part.nom = text("matiere_nom");
        cour.matiere = part;
    }
    if (cour.utilisateurId) {
        CourUtilisateur part;
        part.id = *cour.utilisateurId;
        part.nom = text("utilisateur_nom");
        part.prenom = text("utilisateur_prenom");
        cour.utilisateur = part;
    }
    return cour;
}

// The id is a plain integer here and goes in unchanged, so 0 or a negative number is passed as a
// real key and not as NULL.
bool CourDao::insertOrUpdateOn(SqliteConnection &db, Cour cour, std::optional<qint64> instanceId, bool synced,
                                          bool fromServer) const
{
    // The record has no date of change: a pending local course always stays.
    return m_table.upsert(db, QVariant(cour.id), toRow(cour, instanceId, synced), QVariant(), synced, fromServer);
}

QCoro::Task<bool> CourDao::insertOrUpdate(Cour cour, std::optional<qint64> instanceId, bool synced,
                                          bool fromServer) const
{
    // Everything after this line runs without suspending, on the connection just obtained.
    SqliteConnection *db = co_await m_table.connection();
    co_return insertOrUpdateOn(*db, std::move(cour), std::move(instanceId), synced, fromServer);
}

QCoro::Task<QList<Cour>> CourDao::getAllCours(std::optional<qint64> classeId, std::optional<qint64> instanceId,
                                              std::optional<QString> jour,
                                              std::optional<qint64> utilisateurId) const
{
    // Holds the filters on class, user and day; the establishment is handed to ofInstance
    // separately. The object is moved into that call and must not be used afterwards.
    SqlWhere filters;
    filters.equalsIfSet(QStringLiteral("classe_id"), classeId)
        .equalsIfSet(QStringLiteral("utilisateur_id"), utilisateurId)
        .equalsIfSet(QStringLiteral("jour"), jour);
    return ofInstance(instanceId, std::move(filters));
}

} // namespace app
