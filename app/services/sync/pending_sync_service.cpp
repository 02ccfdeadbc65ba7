/*
 * Builds the pending-changes view and runs its two actions, sending everything now and discarding
 * what waits. readGroups walks the catalog in order, finds a reader for each key, and the reader
 * turns rows of a store into Entry values and those into items; authors and the double-arrival
 * warning are added afterwards. refresh publishes the result through setGroups, while readBacklog
 * uses the same reading without touching the published state. syncNow and
 * discardLocalPendingAndReload both finish with a refresh, so the counts they report come from the
 * tables as the action left them. Since these are coroutines, they check that the object still
 * exists after waiting before they touch its members.
 */
#include "app/services/sync/pending_sync_service.h"

#include <QSet>

#include "app/core/service_registry.h"
#include "app/utils/json_reader.h"
#include "app/database/app_database.h"
#include "app/database/waiting_rows.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/daos/annee_dao.h"
#include "app/database/daos/api_externe_dao.h"
#include "app/database/daos/avance_salaire_dao.h"
#include "app/database/daos/banque_dao.h"
#include "app/database/daos/classe_dao.h"
#include "app/database/daos/classement_resultat_dao.h"
#include "app/database/daos/compte_journalier_dao.h"
#include "app/database/daos/cour_dao.h"
#include "app/database/daos/depense_dao.h"
#include "app/database/daos/evenement_scolaire_dao.h"
#include "app/database/daos/frais_fourniture_dao.h"
#include "app/database/daos/groupe_dao.h"
#include "app/database/daos/inscription_dao.h"
#include "app/database/daos/matiere_classe_dao.h"
#include "app/database/daos/matiere_dao.h"
#include "app/database/daos/mention_dao.h"
#include "app/database/daos/note_dao.h"
#include "app/database/daos/parametre_app_dao.h"
#include "app/database/daos/parametre_frais_scolarite_dao.h"
#include "app/database/daos/parametre_paiement_dao.h"
#include "app/database/daos/pending_inscription_dao.h"
#include "app/database/daos/pending_paiement_scolarite_dao.h"
#include "app/database/daos/petite_caise_dao.h"
#include "app/database/daos/planification_evaluation_dao.h"
#include "app/database/daos/role_dao.h"
#include "app/database/daos/role_permission_dao.h"
#include "app/database/daos/salaire_personnel_dao.h"
#include "app/database/daos/school_dao.h"
#include "app/database/daos/section_dao.h"
#include "app/database/daos/transfert_dao.h"
#include "app/database/daos/type_compte_journalier_dao.h"
#include "app/database/daos/type_document_dao.h"
#include "app/database/daos/user_dao.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/session/jwt_api_service.h"
#include "app/services/sync/sync_service.h"
#include "app/data/instance_scope.h"
#include "app/utils/precise_date_time.h"

#include <QDebug>
#include <QHash>
#include <QSet>
#include <QPointer>

#include <map>

#include <exception>

namespace app {

namespace {

using Details = PendingSyncItem::Details;

// Stands in for a missing value in the details.
const QString kDash = QStringLiteral("—");
// Joins the parts of a subtitle.
const QString kDot = QStringLiteral(" · ");

void print(const QString &line)
{
    qDebug().noquote() << line;
}

// One row, read for display; `refused` when the back end refused its push.
struct Entry
{
    // The row's id as text. An entry without one cannot be recognised as already listed by
    // mergeRefused, nor be given a recorded failure or an author.
    std::optional<QString> localId;
    QString subtitle;
    // Stays empty for the tables whose readers give no date.
    std::optional<QDateTime> createdAt;
    // Table-specific label and value pairs; pairItems puts the local id in front of them.
    Details details;
    // Makes fixedItem and pairItems show "error" whatever the row's own operation was.
    bool refused = false;
};

QString textOf(const QVariant &v)
{
    return json::textForm(v);
}

// False for a missing key as well as for a stored null. An empty but non-null text counts as
// present, so textAt returns it rather than its `missing` value.
bool present(const QVariantMap &map, const char *key)
{
    const QVariant v = map.value(QString::fromLatin1(key));
    return v.isValid() && !v.isNull();
}

QString textAt(const QVariantMap &map, const char *key, const QString &missing = QString())
{
    return present(map, key) ? textOf(map.value(QString::fromLatin1(key))) : missing;
}

// Missing, null and unreadable dates all give nullopt, so a bad date leaves the item undated
// instead of failing the whole reading.
std::optional<QDateTime> parseDate(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    const auto parsed = PreciseDateTime::parseIso(textOf(v).trimmed());
    if (!parsed || !parsed->isValid())
        return std::nullopt;
    return parsed->dateTime();
}

std::optional<QDateTime> parseDate(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return parseDate(QVariant(*text));
}

// Anything that is not a map reads as an empty one, so the callers can look up payload fields
// without checking and get their missing text.
QVariantMap mapAt(const QVariantMap &row, const char *key)
{
    const QVariant v = row.value(QString::fromLatin1(key));
    return json::isMap(v) ? v.toMap() : QVariantMap();
}

QString amount(double value)
{
    // A whole amount reads "15000.0", as the back end's clients write it.
    return json::textForm(QVariant(value));
}

// Absent and empty are treated alike here, unlike in textAt: both give the fallback.
QString nonEmpty(const std::optional<QString> &v, const QString &fallback = kDash)
{
    return v && !v->isEmpty() ? *v : fallback;
}

// An absent id becomes an empty text, not an absent one. Entries built from it therefore do have a
// localId, which is why later steps also test it for emptiness.
QString idText(const std::optional<QString> &id)
{
    return id.value_or(QString());
}

QString idText(const std::optional<qint64> &id)
{
    return id ? QString::number(*id) : QString();
}

std::optional<QString> someId(const QString &id)
{
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

// Matches by local id. With 5 and 7 already listed and 7 and 9 refused, 7 is marked in place and 9
// is added at the end, giving 5, 7, 9. An entry without a local id never matches and is always
// appended.
void mergeRefused(QList<Entry> &into, const QList<Entry> &refused)
{
    for (const Entry &entry : refused) {
        bool listed = false;
        for (Entry &known : into) {
            if (known.localId && known.localId == entry.localId) {
                known.refused = true;
                listed = true;
            }
        }
        if (!listed)
            into << entry;
    }
}

// The list an operation gave, then the rows of the same table whose push was
// refused ("error"): those already listed are marked, the others join at the end.
template<class Record>
QCoro::Task<QList<Entry>> collect(QList<Record> records, const SyncedTable *table, bool deleted,
                                  Record (*fromRow)(const QVariantMap &),
                                  std::function<Entry(const Record &)> toEntry,
                                  std::function<bool(const Record &)> keep = {})
{
    // The given records come first and in their own order; they are not marked as refused until
    // the merge below finds them among the refused rows.
    QList<Entry> out;
    for (const Record &record : records)
        out << toEntry(record);
    if (!table)
        co_return out;
    // `deleted` chooses between refused deletions and refused live changes, so it has to agree
    // with the list in `records`.
    const QList<QVariantMap> rows = co_await table->refusedRows(deleted);
    QList<Entry> refused;
    for (const QVariantMap &row : rows) {
        const Record record = fromRow(row);
        // The filter applies to the refused rows only. The given records were already narrowed by
        // the query that produced them, while the refused rows come from the whole table.
        if (keep && !keep(record))
            continue;
        Entry entry = toEntry(record);
        entry.refused = true;
        refused << entry;
    }
    // Needed because the caller's list may already contain a refused row, which would otherwise be
    // shown twice.
    mergeRefused(out, refused);
    co_return out;
}

PendingSyncItem fixedItem(const Entry &entry, const QString &title, const QString &status)
{
    PendingSyncItem item;
    item.title = title;
    item.subtitle = entry.subtitle;
    // A refusal overrides the pending status, for a deletion as for a change. The title still
    // tells the two apart.
    item.syncStatus = entry.refused ? QStringLiteral("error") : status;
    item.refused = entry.refused;
    item.createdAt = entry.createdAt;
    item.localId = entry.localId;
    item.details = entry.details;
    return item;
}

// Live rows "pending", deleted rows "pending_delete"; no failure look-up.
QList<PendingSyncItem> fixedItems(const QString &title, const QString &deletedTitle, const QList<Entry> &live,
                                  const QList<Entry> &deleted)
{
    // Changes are listed before deletions, each side in the order of its entries.
    QList<PendingSyncItem> items;
    for (const Entry &e : live)
        items << fixedItem(e, title, QStringLiteral("pending"));
    for (const Entry &e : deleted)
        items << fixedItem(e, deletedTitle, QStringLiteral("pending_delete"));
    return items;
}

// The tables whose items carry the failure recorded for their local id.
QList<PendingSyncItem> pairItems(const QString &title, const QList<Entry> &live, const QList<Entry> &deleted,
                                 SyncService *sync)
{
    QList<PendingSyncItem> items;
    // Builds one item and appends it. The recorded failure is fetched first, since the status
    // depends on it.
    const auto build = [&](const Entry &e, bool isDeleted) {
        PendingSyncItem item;
        item.localId = e.localId;
        // Needs both an engine and a local id; without either, the item simply has no failure
        // text.
        if (sync && e.localId)
            item.error = sync->lastErrorForLocalId(*e.localId);
        item.title = isDeleted ? title + QStringLiteral(" (suppression)") : title;
        item.refused = e.refused;
        // A recorded failure alone is enough for "error", but leaves `refused` false. Such a row
        // still counts as waiting, whereas a refused one needs an edit.
        if (item.error || e.refused)
            item.syncStatus = QStringLiteral("error");
        else
            item.syncStatus = isDeleted ? QStringLiteral("pending_delete") : QStringLiteral("pending");
        item.subtitle = e.subtitle;
        item.createdAt = e.createdAt;
        // Placed before the table's own details, and left out when the id is empty.
        if (e.localId && !e.localId->isEmpty())
            item.details.append({QStringLiteral("ID local"), *e.localId});
        item.details.append(e.details);
        items << item;
    };
    for (const Entry &e : live)
        build(e, false);
    for (const Entry &e : deleted)
        build(e, true);
    return items;
}

// Petty cash and expenses share their detail labels.
Details moneyDetails(double montant, const std::optional<QString> &date, const std::optional<QString> &fullName,
                     const std::optional<QString> &annee)
{
    // The order matters to the callers: the readers of petty cash and expenses insert a line of
    // their own at index 2, between the date and the manager.
    return {{QStringLiteral("Montant"), amount(montant) + QStringLiteral(" GNF")},
            {QStringLiteral("Date opération"), nonEmpty(date)},
            {QStringLiteral("Gérant"), nonEmpty(fullName)},
            {QStringLiteral("Année scolaire"), nonEmpty(annee)}};
}

QString statusOf(const QVariantMap &row)
{
    // A missing, null or empty status reads as "pending".
    const QString status = textAt(row, "sync_status");
    return status.isEmpty() ? QStringLiteral("pending") : status;
}

// Describes a queued enrolment from its payload. A single one reads "parent · pupil", leaving out
// whichever name is empty; a multiple one reads "parent · 3 élève(s)", or the count alone when the
// parent is unnamed.
Entry enrolmentQueueEntry(const QVariantMap &row, bool multiple)
{
    const QVariantMap payload = mapAt(row, "payload");
    const QString id = textAt(row, "id");
    const QString status = statusOf(row);
    // Trimming removes the joining space when one of the names is missing, and leaves an empty
    // text when both are.
    const QString parent =
        (textAt(payload, "prenomParent") + QLatin1Char(' ') + textAt(payload, "nomParent")).trimmed();
    const QString pupil = (textAt(payload, "prenomEleve") + QLatin1Char(' ') + textAt(payload, "nomEleve")).trimmed();
    const QVariant eleves = payload.value(QStringLiteral("eleves"));
    // A payload without a list of pupils counts as 0.
    const int n = json::isList(eleves) ? int(eleves.toList().size()) : 0;
    Entry e;
    e.localId = id;
    e.createdAt = parseDate(row.value(QStringLiteral("created_at")));
    if (multiple) {
        const QString count = QString::number(n) + QStringLiteral(" élève(s)");
        e.subtitle = parent.isEmpty() ? count : parent + kDot + count;
    } else {
        QStringList parts;
        for (const QString &p : {parent, pupil})
            if (!p.isEmpty())
                parts << p;
        e.subtitle = parts.join(kDot);
    }
    // Only a single enrolment with neither name can get here, as the text of a multiple one always
    // holds its count.
    if (e.subtitle.isEmpty())
        e.subtitle = QStringLiteral("ID ") + id;
    e.details.append({QStringLiteral("Type"), multiple ? QStringLiteral("Multiple") : QStringLiteral("Simple")});
    e.details.append({QStringLiteral("Statut sync"), status});
    if (!parent.isEmpty())
        e.details.append({QStringLiteral("Parent"), parent});
    if (!multiple && !pupil.isEmpty())
        e.details.append({QStringLiteral("Élève"), pupil});
    if (multiple)
        e.details.append({QStringLiteral("Nombre d'élèves"), QString::number(n)});
    if (present(payload, "classe"))
        e.details.append({QStringLiteral("Classe"), textAt(payload, "classe")});
    if (present(payload, "montant"))
        e.details.append({QStringLiteral("Montant"), textAt(payload, "montant")});
    e.details.append({QStringLiteral("ID local"), id});
    e.details.append({QStringLiteral("Créé le"), textAt(row, "created_at", kDash)});
    return e;
}

// The common fields of a queue row. The local id is the id of the row in the queue, not that of
// the record it is about.
PendingSyncItem queueItem(const QVariantMap &row, const QString &title, const QString &subtitle, const QString &status)
{
    PendingSyncItem item;
    item.title = title;
    item.subtitle = subtitle;
    item.syncStatus = status;
    item.createdAt = parseDate(row.value(QStringLiteral("created_at")));
    item.localId = textAt(row, "id");
    return item;
}

// A queue row the back end refused shows as such whatever its operation.
QString queueStatus(const QVariantMap &row, bool deletion)
{
    const QString status = statusOf(row);
    // Tested first, so that a refused deletion does not hide behind "pending_delete".
    if (status == QLatin1String("error"))
        return status;
    return deletion ? QStringLiteral("pending_delete") : status;
}

// Rethrows the stored exception to reach its message, so the pointer must not be null. What is not
// a std::exception gets a general text.
QString errorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("erreur inconnue");
}

// Gives a function that asks the registry anew at each call, so a service registered later is
// found and one that has gone is not kept by pointer. A look-up that throws counts as an absent
// service.
template<class T>
std::function<T *()> fromRegistryFinder()
{
    return []() -> T * {
        try {
            return ServiceRegistry::instance().findOrNull<T>();
        } catch (...) {
            return nullptr;
        }
    };
}

// An unset finder gives null just like one that finds nothing, so callers have a single case to
// test.
template<class T>
T *call(const std::function<T *()> &finder)
{
    return finder ? finder() : nullptr;
}

} // namespace

// The stores the readers list their rows from.
struct PendingSyncDaos
{
    // Every store is built on the same database reference, which therefore has to outlive this
    // object. Members are initialised in declaration order, so the list here follows the order of
    // the fields below.
    explicit PendingSyncDaos(AppDatabase &db)
        : pendingInscription(db), inscription(db), pendingPaiementScolarite(db), user(db), role(db),
          rolePermission(db), classe(db), groupe(db), matiere(db), annee(db), parametrePaiement(db),
          fraisFourniture(db), parametreFraisScolarite(db), matiereClasse(db), section(db), mention(db), banque(db),
          typeDocument(db), transfert(db), typeCompteJournalier(db), compteJournalier(db), petiteCaise(db),
          depense(db), apiExterne(db), cour(db), parametreApp(db), salairePersonnel(db), avanceSalaire(db),
          planificationEvaluation(db), evenementScolaire(db), note(db), classementResultat(db), school(db)
    {
    }

    PendingInscriptionDao pendingInscription;
    InscriptionDao inscription;
    PendingPaiementScolariteDao pendingPaiementScolarite;
    UserDao user;
    RoleDao role;
    RolePermissionDao rolePermission;
    ClasseDao classe;
    GroupeDao groupe;
    MatiereDao matiere;
    AnneeDao annee;
    ParametrePaiementDao parametrePaiement;
    FraisFournitureDao fraisFourniture;
    ParametreFraisScolariteDao parametreFraisScolarite;
    MatiereClasseDao matiereClasse;
    SectionDao section;
    MentionDao mention;
    BanqueDao banque;
    TypeDocumentDao typeDocument;
    TransfertDao transfert;
    TypeCompteJournalierDao typeCompteJournalier;
    CompteJournalierDao compteJournalier;
    PetiteCaiseDao petiteCaise;
    DepenseDao depense;
    ApiExterneDao apiExterne;
    CourDao cour;
    ParametreAppDao parametreApp;
    SalairePersonnelDao salairePersonnel;
    AvanceSalaireDao avanceSalaire;
    PlanificationEvaluationDao planificationEvaluation;
    EvenementScolaireDao evenementScolaire;
    NoteDao note;
    ClassementResultatDao classementResultat;
    SchoolDao school;
};

namespace {

// What a reader needs: the stores, and the engine and session, each may be absent.
struct PendingReadContext
{
    // Held by reference: the context must stay alive until the reader's coroutine has finished,
    // which readGroups ensures by awaiting each reader before it goes on.
    PendingSyncDaos &daos;
    // Null when no engine is available; the items then carry no recorded failure.
    SyncService *sync;
    // Null when no session service is available; the profile group is then empty.
    JwtApiService *session;
};

// Enrolments: the queue, then the deleted enrolments.
QCoro::Task<QList<PendingSyncItem>> readPendingInscriptions(PendingReadContext &c)
{
    PendingSyncDaos &d = c.daos;
    QList<PendingSyncItem> items;
    const QList<QVariantMap> queued = co_await d.pendingInscription.getPending();
    for (const QVariantMap &row : queued) {
        // A row without a kind is read as a single enrolment.
        const QString kind = textAt(row, "kind", QStringLiteral("single"));
        const bool multiple = kind == QLatin1String("multiple");
        Entry e = enrolmentQueueEntry(row, multiple);
        PendingSyncItem item;
        item.title = multiple ? QStringLiteral("Inscription multiple") : QStringLiteral("Inscription");
        item.subtitle = e.subtitle;
        // The queue's own status is shown as stored, with "pending" for an empty one.
        item.syncStatus = statusOf(row);
        item.createdAt = e.createdAt;
        item.localId = e.localId;
        item.details = e.details;
        items << item;
    }
    const QList<QVariantMap> deleted = co_await d.inscription.getUnsyncedDeleted();
    for (const QVariantMap &row : deleted) {
        const QVariantMap eleve = mapAt(row, "eleve");
        QString name = (textAt(eleve, "prenom") + QLatin1Char(' ') + textAt(eleve, "nom")).trimmed();
        // A deleted enrolment without a readable pupil name is shown by its id.
        if (name.isEmpty())
            name = QStringLiteral("ID ") + textAt(row, "id");
        PendingSyncItem item;
        // authoredTableOf recognises deleted enrolments by this exact title, so the two texts must
        // change together.
        item.title = QStringLiteral("Suppression inscription");
        item.subtitle = name;
        // Any status other than "error" is shown as a waiting deletion.
        item.syncStatus = textAt(row, "sync_status") == QLatin1String("error") ? QStringLiteral("error")
                                                                               : QStringLiteral("pending_delete");
        // Dated by the row's last update, while the queued enrolments above carry their creation
        // date.
        item.createdAt = parseDate(row.value(QStringLiteral("updated_at")));
        item.localId = textAt(row, "id");
        items << item;
    }
    co_return items;
}

// Tuition payments queue.
QCoro::Task<QList<PendingSyncItem>> readPendingScolarites(PendingReadContext &c)
{
    PendingSyncDaos &d = c.daos;
    QList<PendingSyncItem> items;
    const QList<QVariantMap> queued = co_await d.pendingPaiementScolarite.getPending();
    for (const QVariantMap &row : queued) {
        const QVariantMap p = mapAt(row, "payload");
        // The subtitle takes the first two fields and the details take all that are present:
        // scolarite_id 12 and montant 50000 give "Scolarité #12 · 50000 GNF". A payload with
        // neither leaves the subtitle empty.
        QStringList parts;
        Details details;
        if (present(p, "scolarite_id")) {
            parts << QStringLiteral("Scolarité #") + textAt(p, "scolarite_id");
            details.append({QStringLiteral("Scolarité"), QStringLiteral("#") + textAt(p, "scolarite_id")});
        }
        if (present(p, "montant")) {
            parts << textAt(p, "montant") + QStringLiteral(" GNF");
            details.append({QStringLiteral("Montant"), textAt(p, "montant") + QStringLiteral(" GNF")});
        }
        if (present(p, "mois"))
            details.append({QStringLiteral("Mois"), textAt(p, "mois")});
        if (present(p, "tranche"))
            details.append({QStringLiteral("Tranche"), textAt(p, "tranche")});
        if (present(p, "mode_paiement"))
            details.append({QStringLiteral("Mode paiement"), textAt(p, "mode_paiement")});
        // These lines come from the queue row itself, so they are there even when the payload is
        // empty.
        details.append({QStringLiteral("Statut sync"), statusOf(row)});
        details.append({QStringLiteral("ID local"), textAt(row, "id")});
        details.append({QStringLiteral("Créé le"), textAt(row, "created_at", kDash)});
        PendingSyncItem item = queueItem(row, QStringLiteral("Paiement scolarité"), parts.join(kDot), statusOf(row));
        item.details = details;
        items << item;
    }
    co_return items;
}

// The signed-in user's own profile change.
QCoro::Task<QList<PendingSyncItem>> readPendingProfile(PendingReadContext &c)
{
    JwtApiService *session = c.session;
    // The pending profile is kept by the session service, not in a table read here. The group is
    // therefore empty, or holds one item.
    if (!session || !session->hasPendingProfileChanges())
        co_return QList<PendingSyncItem>();
    PendingSyncItem item;
    item.title = QStringLiteral("Profil utilisateur");
    // Without a known user the item still appears under a general text, because the change is
    // waiting all the same. It gets no local id, so no author is looked up for it.
    if (const auto user = session->user()) {
        const QString name = (user->prenom + QLatin1Char(' ') + user->nom).trimmed();
        item.subtitle = name.isEmpty() ? QStringLiteral("Modifications en attente") : name;
    } else {
        item.subtitle = QStringLiteral("Profil");
    }
    item.syncStatus = QStringLiteral("pending");
    co_return QList<PendingSyncItem>{item};
}

// Users.
QCoro::Task<QList<PendingSyncItem>> readPendingUsers(PendingReadContext &c)
{
    PendingSyncDaos &d = c.daos;
    // The subtitle falls back step by step: the full name, then the email, then "ID 7". The
    // details show a dash for an empty email, telephone or id.
    const std::function<Entry(const User &)> toEntry = [](const User &u) {
        const QString name = (u.prenom + QLatin1Char(' ') + u.nom).trimmed();
        const QString id = idText(u.id);
        Entry e;
        e.localId = id;
        e.subtitle = !name.isEmpty() ? name : (!u.email.isEmpty() ? u.email : QStringLiteral("ID ") + id);
        e.details = {{QStringLiteral("Nom"), name},
                     {QStringLiteral("Email"), u.email.isEmpty() ? kDash : u.email},
                     {QStringLiteral("Téléphone"), u.telephone.isEmpty() ? kDash : u.telephone},
                     {QStringLiteral("ID local"), id.isEmpty() ? kDash : id}};
        return e;
    };
    const auto liveList = co_await d.user.pending(false);
    const auto live = co_await collect<User>(liveList, &d.user.table(), false, &UserDao::fromRow, toEntry);
    const auto deletedList = co_await d.user.pending(true);
    auto deleted = co_await collect<User>(deletedList, &d.user.table(), true, &UserDao::fromRow, toEntry);
    // Added after collect has merged in the refused rows, so that these deletions carry the line
    // too.
    for (Entry &e : deleted)
        e.details.append({QStringLiteral("Action"), QStringLiteral("Suppression")});
    co_return fixedItems(QStringLiteral("Utilisateur"), QStringLiteral("Utilisateur (suppression)"),
             live, deleted);
}

// Roles.
QCoro::Task<QList<PendingSyncItem>> readPendingRoles(PendingReadContext &c)
{
    PendingSyncDaos &d = c.daos;
    // Nothing beyond the name is shown. Both calls of collect share this conversion, so a refused
    // role looks like a waiting one apart from its status.
    const std::function<Entry(const Role &)> toEntry = [](const Role &r) {
        Entry e;
        e.localId = idText(r.id);
        e.subtitle = r.nom;
        return e;
    };
    const auto liveList = co_await d.role.pending(false);
    const auto live = co_await collect<Role>(liveList, &d.role.table(), false, &RoleDao::fromRow, toEntry);
    const auto deletedList = co_await d.role.pending(true);
    const auto deleted = co_await collect<Role>(deletedList, &d.role.table(), true, &RoleDao::fromRow, toEntry);
    co_return fixedItems(QStringLiteral("Rôle"), QStringLiteral("Rôle (suppression)"), live,
             deleted);
}

// Grants of permissions to roles (the table has no establishment of its own).
QCoro::Task<QList<PendingSyncItem>> readPendingRolePermissions(PendingReadContext &c)
{
    PendingSyncDaos &d = c.daos;
    // The subtitle names the role by its id, as in "Rôle 3 · " followed by the permission.
    const auto toEntry = [](const RolePermission &p) {
        Entry e;
        e.localId = idText(p.id);
        e.subtitle = (QStringLiteral("Rôle ") + idText(p.roleId) + kDot + p.permission.value_or(QString())).trimmed();
        return e;
    };
    QList<Entry> live;
    QList<Entry> deleted;
    // These lists are converted directly instead of through collect, so no separate look-up of
    // refused rows takes place for this group.
    const auto liveList = co_await d.rolePermission.getUnsyncedRolePermissions();
    for (const RolePermission &p : liveList)
        live << toEntry(p);
    const auto deletedList = co_await d.rolePermission.getUnsyncedDeletedRolePermissions();
    for (const RolePermission &p : deletedList)
        deleted << toEntry(p);
    co_return fixedItems(QStringLiteral("Permission rôle"),
             QStringLiteral("Permission rôle (retrait)"), live, deleted);
}

QCoro::Task<QList<PendingSyncItem>> readPendingClasses(PendingReadContext &c)
{
    PendingSyncDaos &d = c.daos;
    const std::function<Entry(const Classe &)> toEntry = [](const Classe &classe) {
        // Filled by position: local id, subtitle, date, details, refused. A field added in the
        // middle of Entry would shift the values here and in the other readers that use this form.
        return Entry{classe.id, classe.nom, std::nullopt, {}, false};
    };
    const auto liveList = co_await d.classe.pending(false);
    const auto live = co_await collect<Classe>(liveList, &d.classe.table(), false, &ClasseDao::fromRow, toEntry);
    const auto deletedList = co_await d.classe.pending(true);
    // collect sets the refused flag on the rows it looks up itself, so the conversion can leave it
    // false.
    const auto deleted =
        co_await collect<Classe>(deletedList, &d.classe.table(), true, &ClasseDao::fromRow, toEntry);
    co_return fixedItems(QStringLiteral("Classe"), QStringLiteral("Classe (suppression)"), live,
             deleted);
}

// Establishments of every establishment: each row is one.
QCoro::Task<QList<PendingSyncItem>> readPendingSchools(PendingReadContext &c)
{
    PendingSyncDaos &d = c.daos;
    const std::function<Entry(const School &)> toEntry = [](const School &school) {
        const QString id = idText(school.id);
        Entry e;
        e.localId = id;
        // A name of blanks only is replaced by the id, so the item always has something readable
        // to show.
        e.subtitle = school.nom.trimmed().isEmpty() ? QStringLiteral("ID ") + id : school.nom;
        e.details = {{QStringLiteral("Nom"), school.nom.isEmpty() ? kDash : school.nom},
                     {QStringLiteral("Email"), school.email.isEmpty() ? kDash : school.email},
                     {QStringLiteral("ID local"), id.isEmpty() ? kDash : id}};
        return e;
    };
    const auto liveList = co_await d.school.pending(false);
    const auto live = co_await collect<School>(liveList, &d.school.table(), false, &SchoolDao::fromRow, toEntry);
    const auto deletedList = co_await d.school.pending(true);
    const auto deleted = co_await collect<School>(deletedList, &d.school.table(), true, &SchoolDao::fromRow, toEntry);
    co_return fixedItems(QStringLiteral("École"), QStringLiteral("École (suppression)"), live, deleted);
}

// Lists changes and deletions of groups by name. No failure text is looked up, since the items are
// built by fixedItems.
QCoro::Task<QList<PendingSyncItem>> readPendingGroupes(PendingReadContext &c)
{
    PendingSyncDaos &d = c.daos;
    const std::function<Entry(const Groupe &)> toEntry = [](const Groupe &g) {
        return Entry{g.id, g.nom, std::nullopt, {}, false};
    };
    const auto liveList = co_await d.groupe.pending(false);
    const auto live = co_await collect<Groupe>(liveList, &d.groupe.table(), false, &GroupeDao::fromRow, toEntry);
    const auto deletedList = co_await d.groupe.pending(true);
    const auto deleted =
        co_await collect<Groupe>(deletedList, &d.groupe.table(), true, &GroupeDao::fromRow, toEntry);
    co_return fixedItems(QStringLiteral("Groupe"), QStringLiteral("Groupe (suppression)"), live,
             deleted);
}

// Works as for classes: the name is the whole subtitle, and a refused row turns up as "error" even
// if the store no longer lists it as pending.
QCoro::Task<QList<PendingSyncItem>> readPendingMatieres(PendingReadContext &c)
{
    PendingSyncDaos &d = c.daos;
    const std::function<Entry(const Matiere &)> toEntry = [](const Matiere &m) {
        return Entry{m.id, m.nom, std::nullopt, {}, false};
    };
    const auto liveList = co_await d.matiere.pending(false);
    const auto live =
        co_await collect<Matiere>(liveList, &d.matiere.table(), false, &MatiereDao::fromRow, toEntry);
    const auto deletedList = co_await d.matiere.pending(true);
    const auto deleted =
        co_await collect<Matiere>(deletedList, &d.matiere.table(), true, &MatiereDao::fromRow, toEntry);
    co_return fixedItems(QStringLiteral("Matière"), QStringLiteral("Matière (suppression)"),
             live, deleted);
}

// A school year awaiting deletion reads "pending" too.
QCoro::Task<QList<PendingSyncItem>> readPendingAnnees(PendingReadContext &c)
{
    PendingSyncDaos &d = c.daos;
    const std::function<Entry(const Annee &)> toEntry = [](const Annee &a) {
        // The two years are joined by a hyphen, previous one first.
        return Entry{a.id, a.anneePrecedente + QLatin1Char('-') + a.anneeEnCours, std::nullopt, {}, false};
    };
    // One query without a live or deleted choice, so both kinds arrive in the same list.
    const auto list = co_await d.annee.getUnsyncedAnnees();
    auto entries = co_await collect<Annee>(list, &d.annee.table(), false, &AnneeDao::fromRow, toEntry);
    // Starts from an empty list to obtain only the refused deletions. They are then merged into
    // the same entries, so a year that is already listed is marked rather than repeated.
    const auto refusedDeleted = co_await collect<Annee>({}, &d.annee.table(), true, &AnneeDao::fromRow, toEntry);
    mergeRefused(entries, refusedDeleted);
    // Everything goes in as live, so the title for deletions is never used and may stay empty.
    co_return fixedItems(QStringLiteral("Année scolaire"), QString(), entries, {});
}

// Payment settings.
QCoro::Task<QList<PendingSyncItem>> readPendingParametresPaiement(PendingReadContext &c)
{
    PendingSyncDaos &d = c.daos;
    const std::function<Entry(const ParametrePaiement &)> toEntry = [](const ParametrePaiement &p) {
        return Entry{idText(p.id), p.nom, std::nullopt, {}, false};
    };
    // Only live rows are read for this group, hence the empty deletion title and the empty second
    // list below.
    const auto list = co_await d.parametrePaiement.pending(false);
    const auto live = co_await collect<ParametrePaiement>(list, &d.parametrePaiement.table(), false,
                                                          &ParametrePaiementDao::fromRow, toEntry);
    co_return fixedItems(QStringLiteral("Paramètre de paiement"), QString(), live,
             {});
}

// Supplies fees.
QCoro::Task<QList<PendingSyncItem>> readPendingFraisFournitures(PendingReadContext &c)
{
    PendingSyncDaos &d = c.daos;
    const std::function<Entry(const FraisFourniture &)> toEntry = [](const FraisFourniture &f) {
        // The amount follows the name, as in "Cahiers · 15000.0".
        return Entry{idText(f.id), f.nom + kDot + amount(f.montant), std::nullopt, {}, false};
    };
    const auto liveList = co_await d.fraisFourniture.pending(false);
    const auto live = co_await collect<FraisFourniture>(liveList, &d.fraisFourniture.table(), false,
                                                        &FraisFournitureDao::fromRow, toEntry);
    const auto deletedList = co_await d.fraisFourniture.pending(true);
    const auto deleted = co_await collect<FraisFourniture>(deletedList, &d.fraisFourniture.table(), true,
                                                           &FraisFournitureDao::fromRow, toEntry);
    co_return fixedItems(QStringLiteral("Frais de fourniture"),
             QStringLiteral("Frais de fourniture (suppression)"), live, deleted);
}

// Tuition fee settings.
QCoro::Task<QList<PendingSyncItem>> readPendingFraisScolarite(PendingReadContext &c)
{
    PendingSyncDaos &d = c.daos;
    const std::function<Entry(const ParametreFraisScolarite &)> toEntry = [](const ParametreFraisScolarite &p) {
        QString subtitle;
        // With its class loaded, a setting is shown by the class name alone. Otherwise it reads
        // "Classe 12 · " and the amount, with a hyphen in place of an unknown class id.
        if (p.classe)
            subtitle = p.classe->nom;
        else
            subtitle = QStringLiteral("Classe ") + (p.classeId ? QString::number(*p.classeId) : QStringLiteral("-")) +
                       kDot + p.montant;
        return Entry{p.id, subtitle, std::nullopt, {}, false};
    };
    const auto liveList = co_await d.parametreFraisScolarite.pending(false);
    const auto live = co_await collect<ParametreFraisScolarite>(liveList, &d.parametreFraisScolarite.table(), false,
                                                                &ParametreFraisScolariteDao::fromRow, toEntry);
    const auto deletedList = co_await d.parametreFraisScolarite.pending(true);
    const auto deleted = co_await collect<ParametreFraisScolarite>(
        deletedList, &d.parametreFraisScolarite.table(), true, &ParametreFraisScolariteDao::fromRow, toEntry);
    co_return fixedItems(QStringLiteral("Frais de scolarité"),
             QStringLiteral("Frais de scolarité (suppression)"), live, deleted);
}

// Subjects of classes.
QCoro::Task<QList<PendingSyncItem>> readPendingMatiereClasse(PendingReadContext &c)
{
    PendingSyncDaos &d = c.daos;
    const std::function<Entry(const MatiereClasse &)> toEntry = [](const MatiereClasse &m) {
        // The subject's name is used when it came with the row; otherwise the link is shown by its
        // own id, as in "ID 8".
        const QString subtitle = m.matiere ? m.matiere->nom : QStringLiteral("ID ") + idText(m.id);
        return Entry{m.id, subtitle, std::nullopt, {}, false};
    };
    const auto liveList = co_await d.matiereClasse.pending(false);
    const auto live = co_await collect<MatiereClasse>(liveList, &d.matiereClasse.table(), false,
                                                      &MatiereClasseDao::fromRow, toEntry);
    const auto deletedList = co_await d.matiereClasse.pending(true);
    const auto deleted = co_await collect<MatiereClasse>(deletedList, &d.matiereClasse.table(), true,
                                                         &MatiereClasseDao::fromRow, toEntry);
    co_return fixedItems(QStringLiteral("Matière de classe"),
             QStringLiteral("Matière de classe (suppression)"), live, deleted);
}

// Sections go through pairItems rather than fixedItems, so each item also shows its local id and
// the failure the engine recorded for it.
QCoro::Task<QList<PendingSyncItem>> readPendingSections(PendingReadContext &c)
{
    PendingSyncDaos &d = c.daos;
    SyncService *sync = c.sync;
    const std::function<Entry(const Section &)> toEntry = [](const Section &s) {
        return Entry{s.id, s.nom, std::nullopt, {}, false};
    };
    const auto a = co_await d.section.pending(false);
    const auto live = co_await collect<Section>(a, &d.section.table(), false, &SectionDao::fromRow, toEntry);
    const auto b = co_await d.section.pending(true);
    const auto deleted = co_await collect<Section>(b, &d.section.table(), true, &SectionDao::fromRow, toEntry);
    co_return pairItems(QStringLiteral("Section"), live, deleted, sync);
}

// The wording of the mention serves as the subtitle. A null engine is passed on as it is:
// pairItems then skips the failure look-up.
QCoro::Task<QList<PendingSyncItem>> readPendingMentions(PendingReadContext &c)
{
    PendingSyncDaos &d = c.daos;
    SyncService *sync = c.sync;
    const std::function<Entry(const Mention &)> toEntry = [](const Mention &m) {
        return Entry{m.id, m.mention, std::nullopt, {}, false};
    };
    const auto a = co_await d.mention.pending(false);
    const auto live = co_await collect<Mention>(a, &d.mention.table(), false, &MentionDao::fromRow, toEntry);
    const auto b = co_await d.mention.pending(true);
    const auto deleted = co_await collect<Mention>(b, &d.mention.table(), true, &MentionDao::fromRow, toEntry);
    co_return pairItems(QStringLiteral("Mention"), live, deleted, sync);
}

// Shows each bank by name. Both lists are complete before pairItems runs, so the failure texts are
// looked up at the end of the reading.
QCoro::Task<QList<PendingSyncItem>> readPendingBanques(PendingReadContext &c)
{
    PendingSyncDaos &d = c.daos;
    SyncService *sync = c.sync;
    const std::function<Entry(const Banque &)> toEntry = [](const Banque &x) {
        return Entry{x.id, x.nomBanque, std::nullopt, {}, false};
    };
    const auto a = co_await d.banque.pending(false);
    const auto live = co_await collect<Banque>(a, &d.banque.table(), false, &BanqueDao::fromRow, toEntry);
    const auto b = co_await d.banque.pending(true);
    const auto deleted = co_await collect<Banque>(b, &d.banque.table(), true, &BanqueDao::fromRow, toEntry);
    co_return pairItems(QStringLiteral("Banque"), live, deleted, sync);
}

// Each type shows by name, with " (suppression)" added by pairItems for a deletion, so one title
// is enough here.
QCoro::Task<QList<PendingSyncItem>> readPendingTypesCompteJournalier(PendingReadContext &c)
{
    PendingSyncDaos &d = c.daos;
    SyncService *sync = c.sync;
    const std::function<Entry(const TypeCompteJournalier &)> toEntry = [](const TypeCompteJournalier &x) {
        return Entry{x.id, x.nom, std::nullopt, {}, false};
    };
    const auto a = co_await d.typeCompteJournalier.pending(false);
    const auto live = co_await collect<TypeCompteJournalier>(a, &d.typeCompteJournalier.table(), false,
                                                             &TypeCompteJournalierDao::fromRow, toEntry);
    const auto b = co_await d.typeCompteJournalier.pending(true);
    const auto deleted = co_await collect<TypeCompteJournalier>(b, &d.typeCompteJournalier.table(), true,
                                                                &TypeCompteJournalierDao::fromRow, toEntry);
    co_return pairItems(QStringLiteral("Type compte"), live, deleted, sync);
}

// Same path as the other named records: list, merge the refused rows, then attach recorded
// failures by local id.
QCoro::Task<QList<PendingSyncItem>> readPendingTypesDocument(PendingReadContext &c)
{
    PendingSyncDaos &d = c.daos;
    SyncService *sync = c.sync;
    const std::function<Entry(const TypeDocument &)> toEntry = [](const TypeDocument &x) {
        return Entry{x.id, x.nom, std::nullopt, {}, false};
    };
    const auto a = co_await d.typeDocument.pending(false);
    const auto live =
        co_await collect<TypeDocument>(a, &d.typeDocument.table(), false, &TypeDocumentDao::fromRow, toEntry);
    const auto b = co_await d.typeDocument.pending(true);
    const auto deleted =
        co_await collect<TypeDocument>(b, &d.typeDocument.table(), true, &TypeDocumentDao::fromRow, toEntry);
    co_return pairItems(QStringLiteral("Type de document"), live, deleted, sync);
}

QCoro::Task<QList<PendingSyncItem>> readPendingComptesJournaliers(PendingReadContext &c)
{
    PendingSyncDaos &d = c.daos;
    SyncService *sync = c.sync;
    const std::function<Entry(const CompteJournalier &)> toEntry = [](const CompteJournalier &x) {
        QString subtitle = x.nomCompte;
        // The account number is joined to the name only when there is one, which avoids a dangling
        // separator.
        if (x.numeroCompte && !x.numeroCompte->isEmpty())
            subtitle += kDot + *x.numeroCompte;
        return Entry{x.id, subtitle, std::nullopt, {}, false};
    };
    const auto a = co_await d.compteJournalier.pending(false);
    const auto live = co_await collect<CompteJournalier>(a, &d.compteJournalier.table(), false,
                                                         &CompteJournalierDao::fromRow, toEntry);
    const auto b = co_await d.compteJournalier.pending(true);
    const auto deleted = co_await collect<CompteJournalier>(b, &d.compteJournalier.table(), true,
                                                            &CompteJournalierDao::fromRow, toEntry);
    co_return pairItems(QStringLiteral("Compte journalier"), live, deleted, sync);
}

QCoro::Task<QList<PendingSyncItem>> readPendingPetitesCaisses(PendingReadContext &c)
{
    PendingSyncDaos &d = c.daos;
    SyncService *sync = c.sync;
    // The subtitle begins with the amount, which is always there, then adds the date and the
    // manager when known, as in "15000.0 GNF · date · name".
    const std::function<Entry(const PetiteCaiseApiModel &)> toEntry = [](const PetiteCaiseApiModel &x) {
        const std::optional<QString> fullName =
            x.utilisateur ? std::optional<QString>(x.utilisateur->fullName()) : std::nullopt;
        QStringList parts{amount(x.montant) + QStringLiteral(" GNF")};
        if (x.date && !x.date->isEmpty())
            parts << *x.date;
        if (fullName && !fullName->isEmpty())
            parts << *fullName;
        // Built with empty details first, because they are assembled over several steps below.
        Entry e{idText(x.id), parts.join(kDot), parseDate(x.createdAt), {}, false};
        e.details = moneyDetails(x.montant, x.date, fullName, x.annee ? x.annee->nom : std::nullopt);
        const QString source = x.sourceLabel();
        // Goes to index 2, between the operation date and the manager. It has to follow
        // moneyDetails, which creates the lines it is placed among.
        e.details.insert(2, {QStringLiteral("Source"), source.isEmpty() ? kDash : source});
        if (x.uuid)
            e.details.append({QStringLiteral("UUID"), *x.uuid});
        // The date is shown as stored, while the entry's createdAt holds the parsed form and may
        // be empty for the same text.
        e.details.append({QStringLiteral("Créé le"), x.createdAt.value_or(kDash)});
        e.details.append({QStringLiteral("Mis à jour"), x.updatedAt.value_or(kDash)});
        return e;
    };
    const auto a = co_await d.petiteCaise.pending(false);
    const auto live = co_await collect<PetiteCaiseApiModel>(a, &d.petiteCaise.table(), false,
                                                            &PetiteCaiseDao::fromRow, toEntry);
    const auto b = co_await d.petiteCaise.pending(true);
    const auto deleted = co_await collect<PetiteCaiseApiModel>(b, &d.petiteCaise.table(), true,
                                                               &PetiteCaiseDao::fromRow, toEntry);
    co_return pairItems(QStringLiteral("Petite caisse"), live, deleted, sync);
}

QCoro::Task<QList<PendingSyncItem>> readPendingDepenses(PendingReadContext &c)
{
    PendingSyncDaos &d = c.daos;
    SyncService *sync = c.sync;
    const std::function<Entry(const DepenseApiModel &)> toEntry = [](const DepenseApiModel &x) {
        const std::optional<QString> fullName =
            x.utilisateur ? std::optional<QString>(x.utilisateur->fullName()) : std::nullopt;
        QString subtitle = amount(x.montant) + QStringLiteral(" GNF");
        // Trimmed for the emptiness test and the subtitle; the details below show the description
        // as it was typed.
        const QString description = x.description.value_or(QString()).trimmed();
        // Only a shortened description goes into the subtitle; the full one is in the details.
        if (!description.isEmpty())
            subtitle += kDot + PendingSyncService::shortDescription(description);
        Entry e{idText(x.id), subtitle, parseDate(x.createdAt), {}, false};
        e.details = moneyDetails(x.montant, x.date, fullName, x.annee ? x.annee->nom : std::nullopt);
        // Takes the same place that the source has for petty cash. *x.description is read only
        // when the trimmed text is not empty, which implies that the value exists.
        e.details.insert(2, {QStringLiteral("Description"), description.isEmpty() ? kDash : *x.description});
        // Says only whether a receipt is attached, not where it is.
        e.details.append({QStringLiteral("Justificatif"), x.justificatif && !x.justificatif->isEmpty()
                                                             ? QStringLiteral("Oui")
                                                             : QStringLiteral("Non")});
        if (x.uuid)
            e.details.append({QStringLiteral("UUID"), *x.uuid});
        e.details.append({QStringLiteral("Créé le"), x.createdAt.value_or(kDash)});
        e.details.append({QStringLiteral("Mis à jour"), x.updatedAt.value_or(kDash)});
        return e;
    };
    const auto a = co_await d.depense.pending(false);
    const auto live =
        co_await collect<DepenseApiModel>(a, &d.depense.table(), false, &DepenseDao::fromRow, toEntry);
    const auto b = co_await d.depense.pending(true);
    const auto deleted =
        co_await collect<DepenseApiModel>(b, &d.depense.table(), true, &DepenseDao::fromRow, toEntry);
    co_return pairItems(QStringLiteral("Dépense"), live, deleted, sync);
}

// Shows the external services by name; nothing else of the record is put into the item.
QCoro::Task<QList<PendingSyncItem>> readPendingApiExternes(PendingReadContext &c)
{
    PendingSyncDaos &d = c.daos;
    SyncService *sync = c.sync;
    const std::function<Entry(const ApiExterne &)> toEntry = [](const ApiExterne &x) {
        return Entry{x.id, x.nom, std::nullopt, {}, false};
    };
    const auto a = co_await d.apiExterne.pending(false);
    const auto live =
        co_await collect<ApiExterne>(a, &d.apiExterne.table(), false, &ApiExterneDao::fromRow, toEntry);
    const auto b = co_await d.apiExterne.pending(true);
    const auto deleted =
        co_await collect<ApiExterne>(b, &d.apiExterne.table(), true, &ApiExterneDao::fromRow, toEntry);
    co_return pairItems(QStringLiteral("API externe"), live, deleted, sync);
}

QCoro::Task<QList<PendingSyncItem>> readPendingCours(PendingReadContext &c)
{
    PendingSyncDaos &d = c.daos;
    SyncService *sync = c.sync;
    const std::function<Entry(const Cour &)> toEntry = [](const Cour &x) {
        // Reads as day, start and end, for instance "Lundi 08:00-10:00". The id is a plain number
        // here, so the local id is always set.
        return Entry{QString::number(x.id),
                     x.jour + QLatin1Char(' ') + x.heureDebut + QLatin1Char('-') + x.heureFin, std::nullopt, {},
                     false};
    };
    const auto a = co_await d.cour.pending(false);
    const auto live = co_await collect<Cour>(a, &d.cour.table(), false, &CourDao::fromRow, toEntry);
    const auto b = co_await d.cour.pending(true);
    const auto deleted = co_await collect<Cour>(b, &d.cour.table(), true, &CourDao::fromRow, toEntry);
    co_return pairItems(QStringLiteral("Cours"), live, deleted, sync);
}

// The establishment's configuration.
QCoro::Task<QList<PendingSyncItem>> readPendingParametreApp(PendingReadContext &c)
{
    PendingSyncDaos &d = c.daos;
    const std::function<Entry(const ParametreApp &)> toEntry = [](const ParametreApp &x) {
        // Without a name the configuration is shown by its establishment, as in "Instance 4", or
        // with a hyphen when that is unknown too.
        const QString subtitle =
            x.nom ? *x.nom
                  : QStringLiteral("Instance ") + (x.instanceId ? QString::number(*x.instanceId) : QStringLiteral("-"));
        return Entry{idText(x.id), subtitle, std::nullopt, {}, false};
    };
    const auto a = co_await d.parametreApp.pending(false);
    const auto live =
        co_await collect<ParametreApp>(a, &d.parametreApp.table(), false, &ParametreAppDao::fromRow, toEntry);
    // Only the live side is read, so a deletion title would have no use.
    co_return fixedItems(QStringLiteral("Configuration app"), QString(), live, {});
}

// Staff pay sheets.
QCoro::Task<QList<PendingSyncItem>> readPendingSalairesPersonnel(PendingReadContext &c)
{
    PendingSyncDaos &d = c.daos;
    const std::function<Entry(const SalairePersonnelListItem &)> toEntry = [](const SalairePersonnelListItem &x) {
        Entry e;
        // A staff member may be listed without a pay sheet id. The entry then has no local id at
        // all, so neither the refused merge nor the author look-up can match it.
        if (x.salaire && x.salaire->id)
            e.localId = *x.salaire->id;
        e.subtitle = x.utilisateur.fullName();
        return e;
    };
    const auto a = co_await d.salairePersonnel.pending(false);
    const auto live = co_await collect<SalairePersonnelListItem>(a, &d.salairePersonnel.table(), false,
                                                                 &SalairePersonnelDao::fromRow, toEntry);
    co_return fixedItems(QStringLiteral("Salaire personnel"), QString(), live, {});
}

QCoro::Task<QList<PendingSyncItem>> readPendingAvancesSalaire(PendingReadContext &c)
{
    PendingSyncDaos &d = c.daos;
    SyncService *sync = c.sync;
    const std::function<Entry(const AvanceSalaireItem &)> toEntry = [](const AvanceSalaireItem &x) {
        // A full name that is present is used even if it is empty; only an absent one is rebuilt
        // from first and last name.
        QString name = x.utilisateur.fullName.value_or(QString());
        if (!x.utilisateur.fullName)
            name = (x.utilisateur.prenom.value_or(QString()) + QLatin1Char(' ') + x.utilisateur.nom.value_or(QString()))
                       .trimmed();
        return Entry{QString::number(x.id), name, std::nullopt, {}, false};
    };
    const auto a = co_await d.avanceSalaire.pending(false);
    const auto live =
        co_await collect<AvanceSalaireItem>(a, &d.avanceSalaire.table(), false, &AvanceSalaireDao::fromRow, toEntry);
    const auto b = co_await d.avanceSalaire.pending(true);
    const auto deleted =
        co_await collect<AvanceSalaireItem>(b, &d.avanceSalaire.table(), true, &AvanceSalaireDao::fromRow, toEntry);
    co_return pairItems(QStringLiteral("Avance salaire"), live, deleted, sync);
}

QCoro::Task<QList<PendingSyncItem>> readPendingPlanificationEvaluations(PendingReadContext &c)
{
    PendingSyncDaos &d = c.daos;
    SyncService *sync = c.sync;
    const std::function<Entry(const PlanificationEvaluationItem &)> toEntry =
        [](const PlanificationEvaluationItem &x) {
            // Untitled evaluations are shown by class and planned date, as in "Classe 5 · " and
            // the date.
            const QString subtitle = x.titre && !x.titre->isEmpty()
                                         ? *x.titre
                                         : QStringLiteral("Classe ") + QString::number(x.classeId) + kDot +
                                               x.datePrevue;
            return Entry{QString::number(x.id), subtitle, std::nullopt, {}, false};
        };
    const auto a = co_await d.planificationEvaluation.pending(false);
    const auto live = co_await collect<PlanificationEvaluationItem>(
        a, &d.planificationEvaluation.table(), false, &PlanificationEvaluationDao::fromRow, toEntry);
    const auto b = co_await d.planificationEvaluation.pending(true);
    const auto deleted = co_await collect<PlanificationEvaluationItem>(
        b, &d.planificationEvaluation.table(), true, &PlanificationEvaluationDao::fromRow, toEntry);
    co_return pairItems(QStringLiteral("Planification d'évaluation"), live,
            deleted, sync);
}

// The event's title is the whole subtitle. As in the other readers of this kind, refused deletions
// are looked up separately from refused changes.
QCoro::Task<QList<PendingSyncItem>> readPendingEvenementsScolaires(PendingReadContext &c)
{
    PendingSyncDaos &d = c.daos;
    SyncService *sync = c.sync;
    const std::function<Entry(const EvenementScolaireItem &)> toEntry = [](const EvenementScolaireItem &x) {
        return Entry{QString::number(x.id), x.titre, std::nullopt, {}, false};
    };
    const auto a = co_await d.evenementScolaire.pending(false);
    const auto live = co_await collect<EvenementScolaireItem>(a, &d.evenementScolaire.table(), false,
                                                              &EvenementScolaireDao::fromRow, toEntry);
    const auto b = co_await d.evenementScolaire.pending(true);
    const auto deleted = co_await collect<EvenementScolaireItem>(b, &d.evenementScolaire.table(), true,
                                                                 &EvenementScolaireDao::fromRow, toEntry);
    co_return pairItems(QStringLiteral("Événement scolaire"), live, deleted,
            sync);
}

// Grades queue.
QCoro::Task<QList<PendingSyncItem>> readPendingNotes(PendingReadContext &c)
{
    PendingSyncDaos &d = c.daos;
    QList<PendingSyncItem> items;
    const QList<QVariantMap> queued = co_await d.note.getPending();
    for (const QVariantMap &row : queued) {
        const QVariantMap p = mapAt(row, "payload");
        const QString operation = textAt(row, "operation");
        // Missing payload fields show as a hyphen, so the subtitles keep their shape.
        const auto v = [&p](const char *key) { return textAt(p, key, QStringLiteral("-")); };
        // The queue mixes several operations and each one names its target by different fields:
        // class and subject, the grade's own id, or enrolment and subject. Any operation not named
        // here is treated as a saved grade.
        if (operation == QLatin1String("save_bonus"))
            items << queueItem(row, QStringLiteral("Bonus notes"),
                               QStringLiteral("Classe ") + v("classe_id") + QStringLiteral(" · Matière ") +
                                   v("matiere_id"),
                               queueStatus(row, false));
        else if (operation == QLatin1String("delete_note"))
            items << queueItem(row, QStringLiteral("Suppression note"), QStringLiteral("Note #") + v("id"),
                               queueStatus(row, true));
        else
            items << queueItem(row, QStringLiteral("Note"),
                               QStringLiteral("Inscription ") + v("inscription_id") + QStringLiteral(" · Matière ") +
                                   v("matiere_id"),
                               queueStatus(row, false));
    }
    co_return items;
}

// Ranking results queue.
QCoro::Task<QList<PendingSyncItem>> readPendingClassementResultats(PendingReadContext &c)
{
    PendingSyncDaos &d = c.daos;
    QList<PendingSyncItem> items;
    const QList<QVariantMap> queued = co_await d.classementResultat.getPending();
    for (const QVariantMap &row : queued) {
        const QVariantMap p = mapAt(row, "payload");
        const bool deletion = textAt(row, "operation") == QLatin1String("delete");
        // The column of the queue row takes precedence; the id inside the payload is used only
        // when that column is missing or null.
        const QString target = present(row, "target_id") ? textAt(row, "target_id") : textAt(p, "id");
        items << queueItem(row, deletion ? QStringLiteral("Classement (suppression)") : QStringLiteral("Classement"),
                           QStringLiteral("Résultat #") + target, queueStatus(row, deletion));
    }
    co_return items;
}
// Class and school transfers share one table and show as two groups.
QCoro::Task<QList<PendingSyncItem>> readPendingTransfers(PendingReadContext &c, QString type)
{
    PendingSyncDaos &d = c.daos;
    // The type decides three things: which name follows the pupil's, which rows are kept and which
    // title is shown. Any value other than "classe" is treated as a school transfer.
    const bool classe = type == QLatin1String("classe");
    const std::function<Entry(const Transfert &)> toEntry = [classe](const Transfert &x) {
        const QString extra = (classe ? x.classeNom : x.destinationInstanceNom).value_or(QString());
        QString subtitle = x.eleveFullName();
        if (!extra.isEmpty())
            subtitle += kDot + extra;
        return Entry{x.id, subtitle, std::nullopt, {}, false};
    };
    // The refused rows come from the shared table without regard to type. Without this filter a
    // refused class transfer would also appear among the school transfers.
    const std::function<bool(const Transfert &)> ofType = [type](const Transfert &x) { return x.type == type; };
    const auto a = co_await d.transfert.getUnsynced(type);
    const auto live = co_await collect<Transfert>(a, &d.transfert.table(), false, &TransfertDao::fromRow, toEntry, ofType);
    const auto b = co_await d.transfert.getUnsyncedDeleted(type);
    const auto deleted =
        co_await collect<Transfert>(b, &d.transfert.table(), true, &TransfertDao::fromRow, toEntry, ofType);
    const QString title = classe ? QStringLiteral("Transfert de classe") : QStringLiteral("Transfert d'école");
    co_return pairItems(title, live, deleted, c.sync);
}

QCoro::Task<QList<PendingSyncItem>> readPendingTransfertsClasse(PendingReadContext &c)
{
    // Hands back the coroutine's task directly. The type is a by-value parameter there, so the
    // temporary text made here is copied into the coroutine and does not have to outlive this
    // call.
    return readPendingTransfers(c, QStringLiteral("classe"));
}

QCoro::Task<QList<PendingSyncItem>> readPendingTransfertsEcole(PendingReadContext &c)
{
    return readPendingTransfers(c, QStringLiteral("ecole"));
}

using PendingReader = QCoro::Task<QList<PendingSyncItem>> (*)(PendingReadContext &);

// Every group the view knows how to read, by key; which of them show, and
// in what order, comes from the features' declarations.
const std::map<QString, PendingReader> &pendingReaders()
{
    // Built once and ordered by key. The keys must match those in the declarations: readGroups
    // skips a declared group that has no reader, and a reader without a declaration is never
    // called.
    static const std::map<QString, PendingReader> readers{
        {QStringLiteral("inscriptions"), &readPendingInscriptions},
        {QStringLiteral("scolarites"), &readPendingScolarites},
        {QStringLiteral("profile"), &readPendingProfile},
        {QStringLiteral("users"), &readPendingUsers},
        {QStringLiteral("roles"), &readPendingRoles},
        {QStringLiteral("role_permissions"), &readPendingRolePermissions},
        {QStringLiteral("classes"), &readPendingClasses},
        {QStringLiteral("groupes"), &readPendingGroupes},
        {QStringLiteral("matieres"), &readPendingMatieres},
        {QStringLiteral("annees"), &readPendingAnnees},
        {QStringLiteral("parametres_paiement"), &readPendingParametresPaiement},
        {QStringLiteral("frais_fournitures"), &readPendingFraisFournitures},
        {QStringLiteral("frais_scolarite"), &readPendingFraisScolarite},
        {QStringLiteral("matiere_classe"), &readPendingMatiereClasse},
        {QStringLiteral("sections"), &readPendingSections},
        {QStringLiteral("mentions"), &readPendingMentions},
        {QStringLiteral("banques"), &readPendingBanques},
        {QStringLiteral("types_compte_journalier"), &readPendingTypesCompteJournalier},
        {QStringLiteral("types_document"), &readPendingTypesDocument},
        {QStringLiteral("comptes_journaliers"), &readPendingComptesJournaliers},
        {QStringLiteral("petites_caisses"), &readPendingPetitesCaisses},
        {QStringLiteral("depenses"), &readPendingDepenses},
        {QStringLiteral("api_externes"), &readPendingApiExternes},
        {QStringLiteral("schools"), &readPendingSchools},
        {QStringLiteral("cours"), &readPendingCours},
        {QStringLiteral("parametre_app"), &readPendingParametreApp},
        {QStringLiteral("salaires_personnel"), &readPendingSalairesPersonnel},
        {QStringLiteral("avances_salaire"), &readPendingAvancesSalaire},
        {QStringLiteral("planification_evaluations"), &readPendingPlanificationEvaluations},
        {QStringLiteral("evenements_scolaires"), &readPendingEvenementsScolaires},
        {QStringLiteral("notes"), &readPendingNotes},
        {QStringLiteral("classement_resultats"), &readPendingClassementResultats},
        {QStringLiteral("transferts_classe"), &readPendingTransfertsClasse},
        {QStringLiteral("transferts_ecole"), &readPendingTransfertsEcole},
    };
    return readers;
}

// The table a group's local ids name, for the groups whose rows keep their
// author; a deleted enrolment names the enrolment cache, not the queue.
QString authoredTableOf(const QString &key, const PendingSyncItem &item)
{
    // Several keys differ from their table name, as with "notes" and "pending_notes", and both
    // transfer groups point to the same table. A new group whose rows keep an author needs a line
    // here, or its items will show none.
    static const QHash<QString, QString> tables{
        {QStringLiteral("inscriptions"), QStringLiteral("pending_inscriptions")},
        {QStringLiteral("scolarites"), QStringLiteral("pending_paiements_scolarite")},
        {QStringLiteral("users"), QStringLiteral("users")},
        {QStringLiteral("roles"), QStringLiteral("roles")},
        {QStringLiteral("role_permissions"), QStringLiteral("role_permission")},
        {QStringLiteral("classes"), QStringLiteral("classes")},
        {QStringLiteral("groupes"), QStringLiteral("groupes")},
        {QStringLiteral("matieres"), QStringLiteral("matieres")},
        {QStringLiteral("annees"), QStringLiteral("annees")},
        {QStringLiteral("parametres_paiement"), QStringLiteral("parametres_paiement")},
        {QStringLiteral("frais_fournitures"), QStringLiteral("frais_fournitures")},
        {QStringLiteral("frais_scolarite"), QStringLiteral("parametre_frais_scolarite")},
        {QStringLiteral("matiere_classe"), QStringLiteral("matiere_classe")},
        {QStringLiteral("sections"), QStringLiteral("sections")},
        {QStringLiteral("mentions"), QStringLiteral("mentions")},
        {QStringLiteral("banques"), QStringLiteral("banques")},
        {QStringLiteral("types_compte_journalier"), QStringLiteral("types_compte_journalier")},
        {QStringLiteral("types_document"), QStringLiteral("types_document")},
        {QStringLiteral("comptes_journaliers"), QStringLiteral("comptes_journaliers")},
        {QStringLiteral("petites_caisses"), QStringLiteral("petites_caisses")},
        {QStringLiteral("depenses"), QStringLiteral("depenses")},
        {QStringLiteral("api_externes"), QStringLiteral("api_externes")},
        {QStringLiteral("schools"), QStringLiteral("schools")},
        {QStringLiteral("cours"), QStringLiteral("cours")},
        {QStringLiteral("parametre_app"), QStringLiteral("parametre_app")},
        {QStringLiteral("salaires_personnel"), QStringLiteral("salaires_personnel")},
        {QStringLiteral("avances_salaire"), QStringLiteral("avances_salaire")},
        {QStringLiteral("planification_evaluations"), QStringLiteral("planification_evaluations")},
        {QStringLiteral("evenements_scolaires"), QStringLiteral("evenements_scolaires")},
        {QStringLiteral("notes"), QStringLiteral("pending_notes")},
        {QStringLiteral("classement_resultats"), QStringLiteral("pending_classement_resultats")},
        {QStringLiteral("transferts_classe"), QStringLiteral("transferts")},
        {QStringLiteral("transferts_ecole"), QStringLiteral("transferts")},
    };
    // The group mixes two tables whose ids are independent, so the title decides which one the id
    // belongs to. Without this, a deleted enrolment 5 would get the author of queue row 5.
    if (key == QLatin1String("inscriptions") && item.title == QLatin1String("Suppression inscription"))
        return QStringLiteral("inscriptions");
    // An unlisted key, such as "profile", gives an empty name, which markAuthors passes over.
    return tables.value(key);
}

// Each item's author, by name: the users this device holds, else a number.
// Another user's row says that it waits for them.
void markAuthors(SqliteConnection &db, QList<PendingSyncGroup> &groups, std::optional<qint64> signedInUser)
{
    // Ids are gathered by table first, so each table is asked once however many items it has, and
    // the two transfer groups share a single request.
    QHash<QString, QVariantList> idsByTable;
    for (const PendingSyncGroup &group : std::as_const(groups))
        for (const PendingSyncItem &item : group.items)
            if (item.localId && !item.localId->isEmpty())
                idsByTable[authoredTableOf(group.key, item)] << *item.localId;
    QHash<QString, QHash<QString, qint64>> authorsByTable;
    QSet<qint64> authorIds;
    for (auto it = idsByTable.cbegin(); it != idsByTable.cend(); ++it) {
        if (it.key().isEmpty())
            continue;
        const QHash<QString, qint64> authors = WaitingRows::authorsOf(db, it.key(), it.value());
        for (const qint64 id : authors)
            authorIds.insert(id);
        authorsByTable.insert(it.key(), authors);
    }
    // No author was found, so the names need not be read and the items stay without one.
    if (authorIds.isEmpty())
        return;
    QHash<qint64, QString> names;
    if (db.tableExists(QStringLiteral("users"))) {
        QVariantList ids;
        for (const qint64 id : std::as_const(authorIds))
            ids << id;
        // One placeholder for each id: three authors give "?,?,?". The ids are bound as values,
        // and the list cannot be empty after the return above.
        const QStringList marks(ids.size(), QStringLiteral("?"));
        for (const QVariantMap &row : db.query(QStringLiteral("SELECT id, prenom, nom FROM users WHERE id IN (%1)")
                                                   .arg(marks.join(QLatin1Char(','))),
                                               ids)) {
            const QString name = (textAt(row, "prenom") + QLatin1Char(' ') + textAt(row, "nom")).trimmed();
            // A user with a blank name is left out, so the numbered form below is used for them.
            if (!name.isEmpty())
                names.insert(row.value(QStringLiteral("id")).toLongLong(), name);
        }
    }
    // A second pass, because the names are known only after the authors of all tables were
    // collected.
    for (PendingSyncGroup &group : groups) {
        for (PendingSyncItem &item : group.items) {
            if (!item.localId)
                continue;
            const auto found = authorsByTable.value(authoredTableOf(group.key, item)).constFind(*item.localId);
            // The author of this row is not known; it keeps the defaults and is not said to wait
            // for anyone.
            if (found == authorsByTable.value(authoredTableOf(group.key, item)).constEnd())
                continue;
            item.authorId = *found;
            item.authorName = names.value(*found, QStringLiteral("Utilisateur n° %1").arg(*found));
            // With nobody signed in the comparison is also true, as an empty optional differs from
            // any id. If user 3 is signed in, a row by 7 waits and a row by 3 does not.
            item.awaitsAnotherUser = signedInUser != item.authorId;
            item.details.append({QStringLiteral("Auteur"), item.authorName});
            // The suffix goes only to items that have a local id, so it never changes the keys
            // backlogOf builds from subtitles.
            if (item.awaitsAnotherUser)
                item.subtitle += kDot + QStringLiteral("En attente de ") + item.authorName;
        }
    }
}

} // namespace

PendingSyncService::Options PendingSyncService::Options::fromRegistry()
{
    // Stores finders instead of pointers, so this may run before the services are registered; they
    // are looked up at the moment of use.
    Options o;
    o.syncService = fromRegistryFinder<SyncService>();
    o.connectivity = fromRegistryFinder<ConnectivityService>();
    o.session = fromRegistryFinder<JwtApiService>();
    return o;
}

PendingSyncService::PendingSyncService(QObject *parent)
    : PendingSyncService(Options::fromRegistry(), parent)
{
}

// Uses the database given in the options, or else the application's one. The order of
// initialisation matters: m_options is read to bind m_database, and the stores are then built on
// m_database.
PendingSyncService::PendingSyncService(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_database(m_options.database ? *m_options.database : AppDatabase::instance())
    , m_daos(std::make_unique<PendingSyncDaos>(m_database))
{
}

// Defined here because PendingSyncDaos is only complete in this source file, and the unique_ptr
// needs the complete type to delete it.
PendingSyncService::~PendingSyncService() = default;

SyncService *PendingSyncService::syncService() const
{
    return call(m_options.syncService);
}

QString PendingSyncService::shortDescription(const QString &description)
{
    // The limit applies after trimming. A text of 40 characters is returned whole; one of 41 is
    // cut to 40 and gets the ellipsis, so the result can be 41 long.
    const QString trimmed = description.trimmed();
    if (trimmed.size() <= 40)
        return trimmed;
    return trimmed.left(40) + QStringLiteral("…");
}

void PendingSyncService::setLoading(bool on)
{
    // No signal when the value does not change, so listeners hear of real transitions only. The
    // member is set before the signal, so a slot that reads the state sees the new value.
    if (m_isLoading == on)
        return;
    m_isLoading = on;
    Q_EMIT isLoadingChanged(on);
}

void PendingSyncService::setSyncing(bool on)
{
    if (m_isSyncing == on)
        return;
    m_isSyncing = on;
    Q_EMIT isSyncingChanged(on);
}

void PendingSyncService::setDiscarding(bool on)
{
    if (m_isDiscarding == on)
        return;
    m_isDiscarding = on;
    Q_EMIT isDiscardingChanged(on);
}

void PendingSyncService::setGroups(QList<PendingSyncGroup> groups)
{
    // Counted before the list is moved into the member, as it may not be read afterwards.
    int total = 0;
    for (const PendingSyncGroup &g : groups)
        total += int(g.items.size());
    m_groups = std::move(groups);
    // Emitted on every call, even for equal content, because the groups are not compared. The
    // total's signal is sent only when the number differs.
    Q_EMIT groupsChanged();
    if (m_totalCount != total) {
        m_totalCount = total;
        Q_EMIT totalCountChanged(total);
    }
}

QCoro::Task<void> PendingSyncService::refresh()
{
    // The service may be destroyed while the reading is suspended. This pointer turns null in that
    // case, and it lives in the coroutine, not in the object.
    QPointer<PendingSyncService> self(this);
    setLoading(true);
    QList<PendingSyncGroup> groups;
    std::exception_ptr failure;
    try {
        // Without an establishment for the current user nothing is read, and the view is published
        // empty.
        if (currentUserInstanceId())
            groups = co_await readGroups();
    } catch (...) {
        // Kept for later, so that the check for a destroyed object comes before anything else is
        // done with the failure.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        print(QStringLiteral("❌ PendingSyncService.refresh: ") + errorText(failure));
        // After a failure the view is shown empty rather than with old or partial groups.
        groups.clear();
    }
    // Must come before setGroups, which takes the list over and tells the listeners about it.
    giveReasons(groups);
    setGroups(std::move(groups));
    setLoading(false);
}

QString PendingSyncService::waitingReason() const
{
    // The most immediate cause wins: first no usable connection, then the reason the last run
    // stopped, then the plain text about the next run. A missing service skips its own test.
    if (ConnectivityService *connectivity = call(m_options.connectivity))
        if (!connectivity->canUseRemoteApi())
            return SyncOutcome::reasonText(SyncStopReason::NoNetwork);
    if (SyncService *sync = syncService()) {
        const SyncOutcome &last = sync->lastOutcome();
        if (last.reason != SyncStopReason::None)
            return SyncOutcome::reasonText(last.reason);
    }
    return QStringLiteral("En attente de la prochaine synchronisation.");
}

void PendingSyncService::giveReasons(QList<PendingSyncGroup> &groups) const
{
    // Worked out once, so all waiting items of a refresh give the same reason, even if the
    // connection changes meanwhile.
    const QString waiting = waitingReason();
    for (PendingSyncGroup &group : groups)
        for (PendingSyncItem &item : group.items)
            item.reason = item.refused ? QStringLiteral("Refusé par le serveur : modifiez l'élément pour le renvoyer.")
                                       : waiting;
}

SyncBacklog PendingSyncService::backlogOf(const QList<PendingSyncGroup> &groups)
{
    SyncBacklog backlog;
    for (const PendingSyncGroup &group : groups) {
        for (const PendingSyncItem &item : group.items) {
            // Group, title and local id form the key. The title keeps apart rows of one group that
            // may share an id, such as a queued and a deleted enrolment; the control character
            // keeps the parts from running together. Items without a local id are told apart by
            // subtitle.
            const QString key = group.key + QLatin1Char('\x1f') + item.title + QLatin1Char('\x1f') +
                                item.localId.value_or(item.subtitle);
            (item.refused ? backlog.refused : backlog.waiting).insert(key);
        }
    }
    return backlog;
}

QCoro::Task<SyncBacklog> PendingSyncService::readBacklog()
{
    // Reads the same rows as refresh but publishes nothing: no signal is sent, and loading state,
    // groups and count stay as they are.
    QList<PendingSyncGroup> groups;
    try {
        if (currentUserInstanceId())
            groups = co_await readGroups();
    } catch (...) {
        print(QStringLiteral("❌ PendingSyncService.readBacklog: ") + errorText(std::current_exception()));
        // A failed reading gives an empty backlog, which looks the same to the caller as nothing
        // waiting; only the log tells the difference.
        groups.clear();
    }
    co_return backlogOf(groups);
}

int PendingSyncService::waitingCount() const
{
    // Counts over the groups last published, so it is as recent as the last refresh. Five items of
    // which two were refused give 3.
    int count = 0;
    for (const PendingSyncGroup &group : m_groups)
        for (const PendingSyncItem &item : group.items)
            if (!item.refused)
                ++count;
    return count;
}

QCoro::Task<void> PendingSyncService::markMayArriveTwice(QString key, QList<PendingSyncItem> &items)
{
    // The items are changed in place, so the caller's list has to stay alive while this is
    // suspended; readGroups awaits it directly for that reason.
    PendingSyncDaos &d = *m_daos;
    const SyncedTable *table = nullptr;
    for (const SyncedTable *candidate :
         {&d.role.table(), &d.rolePermission.table(), &d.mention.table(), &d.banque.table(), &d.typeDocument.table(),
          &d.transfert.table(), &d.typeCompteJournalier.table(), &d.compteJournalier.table(), &d.petiteCaise.table(),
          &d.depense.table(), &d.apiExterne.table(), &d.cour.table(), &d.salairePersonnel.table(),
          &d.avanceSalaire.table()}) {
        // The group key is compared with the table's configured name. Transfers need the prefix
        // test, as their two keys, "transferts_classe" and "transferts_ecole", share the table
        // "transferts".
        const QString &name = candidate->config().table;
        if (name == key || (name == QLatin1String("transferts") && key.startsWith(QLatin1String("transferts_"))))
            table = candidate;
    }
    // No matching table, a table not flagged for this, or an empty group: the in-flight rows are
    // not read.
    if (!table || !table->config().createMatch.mayArriveTwice || items.isEmpty())
        co_return;
    // Sent, its answer lost, and nothing tells the back end's copy apart:
    // the creation goes again and may be there twice.
    const QList<QVariantMap> rows = co_await table->inFlightRows(currentUserInstanceId());
    // Ids are held as text, to be comparable with the items' local ids.
    QSet<QString> ids;
    for (const QVariantMap &row : rows)
        ids.insert(row.value(QStringLiteral("id")).toString());
    for (PendingSyncItem &item : items) {
        if (!item.localId || !ids.contains(*item.localId))
            continue;
        item.mayArriveTwice = true;
        item.details.append({QStringLiteral("Envoi"),
                             QStringLiteral("Envoyé sans réponse du serveur : sera renvoyé et peut y arriver en double")});
    }
}

QCoro::Task<QList<PendingSyncGroup>> PendingSyncService::readGroups()
{
    // One context serves all readers. It lives in this coroutine's frame, so the reference each
    // reader holds stays valid while it is suspended.
    PendingReadContext context{*m_daos, syncService(), call(m_options.session)};
    QList<PendingSyncGroup> groups;
    for (const PendingGroupDecl &decl : m_options.catalog.orderedGroups()) {
        const auto reader = pendingReaders().find(decl.key);
        // A declared key without a reader is logged and passed over, so the other groups still
        // show.
        if (reader == pendingReaders().end()) {
            print(QStringLiteral("⚠️ PendingSyncService: aucun lecteur pour le groupe ") + decl.key);
            continue;
        }
        // The groups are read one after the other, which keeps the declared order in the result.
        QList<PendingSyncItem> items = co_await reader->second(context);
        co_await markMayArriveTwice(decl.key, items);
        // Groups without items are dropped here, which is what keeps PendingSyncGroup's promise of
        // never being empty.
        if (!items.isEmpty())
            groups.append(PendingSyncGroup{decl.key, std::move(items)});
    }
    SqliteConnection *db = co_await m_database.database();
    // Done once for all groups, so that rows of the same table are looked up together.
    markAuthors(*db, groups, currentUserId());
    co_return groups;
}

QCoro::Task<qint64> PendingSyncService::waitingForSignedInUser(AppDatabase &database, PendingSyncCatalog catalog)
{
    // Counts rows in the tables that a discard would empty, so the list given there defines what
    // is counted. It needs no service object and takes the catalog by value, as the coroutine uses
    // it after a suspension.
    const auto instanceId = currentUserInstanceId();
    if (!instanceId || catalog.discardTables.isEmpty())
        co_return 0;
    SqliteConnection *db = co_await database.database();
    co_return WaitingRows::count(*db, catalog.discardTables, instanceId, WaitingAuthor::signedIn());
}

QStringList PendingSyncService::readableGroups()
{
    // The keys come in alphabetical order, that of the map, not in the order of the view.
    QStringList keys;
    for (const auto &entry : pendingReaders())
        keys << entry.first;
    return keys;
}

QCoro::Task<QVariantMap> PendingSyncService::syncNow()
{
    if (!currentUserInstanceId())
        co_return QVariantMap{{QStringLiteral("success"), false},
                              {QStringLiteral("message"), QStringLiteral("Aucune école connectée. Impossible de synchroniser.")}};
    QPointer<PendingSyncService> self(this);
    // Without a connectivity service the check is skipped and the run is attempted directly.
    if (ConnectivityService *connectivity = call(m_options.connectivity)) {
        const RemoteReadiness ready = co_await connectivity->ensureRemoteReady();
        if (!ready.ok)
            co_return QVariantMap{{QStringLiteral("success"), false},
                                  {QStringLiteral("message"), ready.message},
                                  {QStringLiteral("tone"), SyncReport::toneName(WriteOutcome::Tone::Warning)}};
    }
    // The service was destroyed during the check; only a bare failure is returned, without a
    // message.
    if (!self)
        co_return QVariantMap{{QStringLiteral("success"), false}};
    // Set only after the early returns, so that each of them can leave without having to reset it.
    setSyncing(true);

    QVariantMap result;
    std::exception_ptr failure;
    try {
        SyncService *sync = syncService();
        // A run already going keeps its log: its failures belong to the
        // outcome this call waits for.
        if (sync && !sync->isRunning())
            sync->clearSyncErrorLogs();
        // The profile is kept apart from the tables, so it is sent on its own, before the engine's
        // run.
        if (JwtApiService *session = call(m_options.session))
            co_await session->syncPendingProfile();
        std::optional<SyncOutcome> outcome;
        // Looked up again because the code was suspended since; a pointer from before the wait may
        // be out of date.
        sync = syncService();
        if (sync)
            outcome = co_await sync->syncNow();
        // Has to come before the counts are read, because m_totalCount and waitingCount describe
        // the last published view.
        co_await refresh();
        sync = syncService();
        const int remaining = m_totalCount;
        if (outcome && !outcome->ran) {
            // The run never started: nothing was pushed.
            result = {{QStringLiteral("success"), false},
                      {QStringLiteral("message"), outcome->message},
                      {QStringLiteral("tone"), SyncReport::toneName(WriteOutcome::Tone::Warning)},
                      {QStringLiteral("remaining"), remaining},
                      {QStringLiteral("errorCount"), 0},
                      {QStringLiteral("errors"), QStringList()}};
        } else {
            SyncOutcome ran;
            // Without an engine there is no outcome. A default one marked as run and completed
            // takes its place, so the report can be built the same way.
            if (outcome)
                ran = *outcome;
            else
                ran.ran = ran.completed = true;
            const int c = ran.errorCount;
            QStringList errors;
            if (sync) {
                const QList<SyncLogEntry> &log = sync->syncErrorLogs();
                // At most five messages are passed on: 3 errors give up to 3, 8 errors give up to
                // 5. The loop also stops at the end of the log, which may be shorter than the
                // count.
                const int take = qBound(0, c, 5);
                for (int i = 0; i < take && i < log.size(); ++i)
                    errors << log.at(i).summary();
            }
            // Tells the rows still waiting for a run from the total, which also includes refused
            // ones.
            const SyncReport report = SyncReport::of(ran, waitingCount(), remaining);
            result = {{QStringLiteral("success"), report.success},
                      {QStringLiteral("message"), report.message},
                      {QStringLiteral("tone"), SyncReport::toneName(report.tone)},
                      {QStringLiteral("remaining"), remaining},
                      {QStringLiteral("sent"), ran.sent},
                      {QStringLiteral("refused"), ran.refused},
                      {QStringLiteral("errorCount"), c},
                      {QStringLiteral("errors"), errors}};
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Nothing of the object may be touched from here on if it is gone, not even to reset the
    // syncing flag.
    if (!self)
        co_return result;
    if (failure) {
        const QString error = errorText(failure);
        // Also written to the engine's log, so the failure can be seen there after the returned
        // message has gone.
        if (SyncService *sync = syncService())
            sync->logSyncFailure(QStringLiteral("Erreur de synchronisation"), QStringLiteral("sync"), error);
        result = {{QStringLiteral("success"), false},
                  {QStringLiteral("message"), QStringLiteral("Erreur de synchronisation: ") + error},
                  {QStringLiteral("errors"), QStringList{error}},
                  {QStringLiteral("errorCount"), 1}};
    }
    // Reached after success and failure alike, as the handler above stores the exception instead
    // of leaving.
    setSyncing(false);
    co_return result;
}

QCoro::Task<QVariantMap> PendingSyncService::discardLocalPendingAndReload()
{
    const QVariantMap busy{{QStringLiteral("success"), false},
                           {QStringLiteral("message"), QStringLiteral("Une opération est déjà en cours.")}};
    // A run of the engine counts too: it may be pushing the rows to erase.
    const auto occupied = [this]() {
        // Evaluated at each call, so the same test can be repeated after a wait and see the state
        // at that moment.
        SyncService *sync = syncService();
        return m_isDiscarding || m_isSyncing || (sync && sync->isRunning());
    };
    if (occupied())
        co_return busy;
    QPointer<PendingSyncService> self(this);
    // Stays false without a connectivity service; the rows are then discarded, but no reload is
    // tried.
    bool reachable = false;
    if (ConnectivityService *connectivity = call(m_options.connectivity)) {
        const RemoteReadiness ready = co_await connectivity->ensureRemoteReady();
        reachable = ready.ok;
    }
    if (!self)
        co_return busy;
    // Asked a second time because another operation may have begun while the connection was being
    // checked. There is no suspension between this test and setting the flag.
    if (occupied())
        co_return busy;
    setDiscarding(true);

    QVariantMap result;
    std::exception_ptr failure;
    try {
        // The tables are emptied in the order of the catalog, and n starts from the number the
        // database reports.
        qint64 n = co_await m_database.discardUnsyncedLocalData(m_options.catalog.discardTables);
        if (JwtApiService *session = call(m_options.session)) {
            // The queued profile change goes too, and is counted.
            const bool hadProfile = session->hasPendingProfileChanges();
            // The pending state is asked for before this call, as it would no longer show
            // afterwards whether there had been a change.
            co_await session->discardPendingProfileChanges();
            if (hadProfile)
                ++n;
        }
        bool reloaded = false;
        SyncService *sync = syncService();
        // Runs after the discard, so the erased rows are no longer there to be pushed and the run
        // brings back the server's data.
        if (reachable && sync) {
            const SyncOutcome outcome = co_await sync->syncNow();
            // Both are needed: a run may not have started at all, or may have started without
            // reaching its end.
            reloaded = outcome.ran && outcome.completed;
        }
        co_await refresh();
        if (!reloaded) {
            // Still a success, because the erasing itself worked; "reloaded" tells the caller that
            // the server's data was not fetched.
            result = {{QStringLiteral("success"), true},
                      {QStringLiteral("deleted"), n},
                      {QStringLiteral("reloaded"), false},
                      {QStringLiteral("message"),
                       QStringLiteral("%1 élément(s) local(aux) effacé(s). Reconnectez-vous pour recharger les données serveur.")
                           .arg(n)}};
        } else {
            // With n at 0 the message says that nothing was waiting, instead of announcing that 0
            // items were erased.
            const QString message =
                n != 0 ? QStringLiteral("%1 élément(s) local(aux) effacé(s). Données serveur rechargées.").arg(n)
                       : QStringLiteral("Aucune donnée locale en attente. Données serveur rechargées.");
            result = {{QStringLiteral("success"), true},
                      {QStringLiteral("deleted"), n},
                      {QStringLiteral("reloaded"), true},
                      {QStringLiteral("remaining"), m_totalCount},
                      {QStringLiteral("message"), message}};
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return result;
    // Covers failures of the later steps as well: an exception from the run or the profile is
    // reported this way even if rows were already erased.
    if (failure)
        result = {{QStringLiteral("success"), false},
                  {QStringLiteral("message"), QStringLiteral("Impossible de vider le cache local: ") + errorText(failure)}};
    // Comes after the result is settled and on both paths, so a failed discard does not leave the
    // service marked as busy.
    setDiscarding(false);
    co_return result;
}

} // namespace app
