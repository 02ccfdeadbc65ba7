/*
 * Keeps the timetable's courses in the local database and exchanges them with the back end. A
 * creation or edit is completed with the names of its relations, stored in one transaction, and
 * only then pushed, so it survives a lost network. An online read stores what the back end lists,
 * then builds its answer from the local table, which lets unsent work show over the back end's
 * copy. The form's lists come from one request, or are put together from the other services when
 * that fails. syncConfig() gives the synchronisation the hooks that plan pushes, complete answers
 * and store pulled courses.
 */
#include "app/services/cours/cour_api_service.h"

#include "app/services/matieres/matiere_api_service.h"

#include "app/core/service_registry.h"
#include "app/data/instance_scope.h"
#include "app/data/models/classe.h"
#include "app/data/models/groupe.h"
#include "app/data/models/matiere.h"
#include "app/data/models/user.h"
#include "app/database/app_database.h"
#include "app/database/daos/classe_dao.h"
#include "app/database/daos/cour_dao.h"
#include "app/database/daos/dao_values.h"
#include "app/database/daos/groupe_dao.h"
#include "app/database/daos/matiere_dao.h"
#include "app/database/daos/user_dao.h"
#include "app/database/daos/utilisateur_classe_dao.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/unit_of_work.h"
#include "app/database/temporary_ids.h"
#include "app/services/classes/classe_api_service.h"
#include "app/services/groupes/groupe_api_service.h"
#include "app/services/rest/local_first_writes.h"
#include "app/services/rest/row_pusher.h"
#include "app/services/sync/sync_push_plans.h"
#include "app/services/users/user_api_service.h"

#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QSet>

#include <exception>

namespace app {

namespace {

// The back end takes half a minute to answer a timetable at most.
RestPolicy courPolicy()
{
    RestPolicy policy;
    policy.connectTimeout = std::chrono::milliseconds(30000);
    policy.receiveTimeout = std::chrono::milliseconds(30000);
    return policy;
}

void courLog(const QString &line)
{
    qDebug().noquote() << line;
}

// The id of a course item of the back end; none when it has no usable one.
std::optional<qint64> courItemId(const QJsonObject &item)
{
    const QJsonValue id = item.value(QStringLiteral("id"));
    std::optional<qint64> parsed;
    if (id.isDouble())
        parsed = qint64(id.toDouble());
    else if (id.isString())
        parsed = daovalues::parseId(id.toString());
    // Accepts 12 and "12" alike, but refuses 0 and negative ids: negative ones belong to courses
    // that were never sent, and a back-end item must not land on such a row.
    if (!parsed || *parsed <= 0)
        return std::nullopt;
    return parsed;
}

// None means the item does not name its establishment; storeCourServerRow() then uses the current
// user's.
std::optional<qint64> courInstanceOf(const QJsonObject &item)
{
    const QJsonValue value = item.value(QStringLiteral("instance_id"));
    if (value.isDouble())
        return qint64(value.toDouble());
    if (value.isString())
        return daovalues::parseId(value.toString());
    return std::nullopt;
}

// A creation sends an absent id as 0; an update sends it as null.
std::optional<PushPlan> planCourPush(const QVariantMap &row, PushKind kind)
{
    QJsonObject body;
    // A deletion keeps the body empty: the row's id is all it passes on.
    if (kind != PushKind::Deletion) {
        body = QJsonObject{{QStringLiteral("jour"), syncplans::columnText(row, "jour")},
                           {QStringLiteral("heure_debut"), syncplans::columnText(row, "heure_debut")},
                           {QStringLiteral("heure_fin"), syncplans::columnText(row, "heure_fin")}};
        for (const char *column : {"matiere_id", "utilisateur_id", "classe_id", "groupe_id"}) {
            const QVariant value = row.value(QLatin1String(column));
            // A column missing from the row reads as an invalid QVariant, which is null too, so it
            // is sent exactly like an empty one.
            if (!value.isNull())
                body.insert(QLatin1String(column), value.toLongLong());
            else
                body.insert(QLatin1String(column),
                            kind == PushKind::Creation ? QJsonValue(0) : QJsonValue(QJsonValue::Null));
        }
    }
    // The three texts go in through a single arg() call, so a "%1" inside a subject's name is not
    // taken for a placeholder. "Maths", "Lundi" and "08:00" give "Maths (Lundi 08:00)"; without a
    // subject, trimmed() removes the leading space.
    const QString label = QStringLiteral("%1 (%2 %3)")
                              .arg(syncplans::columnText(row, "matiere_nom"), syncplans::columnText(row, "jour"),
                                   syncplans::columnText(row, "heure_debut"))
                              .trimmed();
    return syncplans::jsonPlan(kind, CourApiService::kResource, syncplans::rowId(row), body, label);
}

// The back end's answer to a push, completed with what the row held: its
// establishment, and the names of its relations when the answer names the
// same ids without them.
QJsonObject courServerRow(const QVariantMap &row, QJsonObject data)
{
    data = syncplans::withRowInstance(row, data);
    struct Relation
    {
        const char *key;
        const char *idColumn;
        const char *nomColumn;
        const char *prenomColumn;
    };
    for (const Relation &r : {Relation{"classe", "classe_id", "classe_nom", nullptr},
                              Relation{"groupe", "groupe_id", "groupe_nom", nullptr},
                              Relation{"matiere", "matiere_id", "matiere_nom", nullptr},
                              Relation{"utilisateur", "utilisateur_id", "utilisateur_nom", "utilisateur_prenom"}}) {
        // A relation the back end sent as an object is newer than the row's names and is left
        // alone.
        if (data.value(QLatin1String(r.key)).isObject())
            continue;
        const QVariant rowId = row.value(QLatin1String(r.idColumn));
        if (rowId.isNull())
            continue;
        const QJsonValue sent = data.value(QLatin1String(r.idColumn));
        const qint64 localId = rowId.toLongLong();
        // The answer moved the relation to another row, so the local name would be wrong for it.
        // With classe_id 4 in the row, an answer of 7 gets no nested class, while 4, "4", null or
        // no value at all gets one with id 4 and the row's name.
        if (!sent.isUndefined() && !sent.isNull() && qint64(sent.toVariant().toLongLong()) != localId)
            continue;
        QJsonObject nested{{QStringLiteral("id"), localId},
                           {QStringLiteral("nom"), row.value(QLatin1String(r.nomColumn)).toString()}};
        if (r.prenomColumn)
            nested.insert(QStringLiteral("prenom"), row.value(QLatin1String(r.prenomColumn)).toString());
        data.insert(QLatin1String(r.key), nested);
        // The id is put back beside the nested object, so that the two agree when the answer left
        // it out or null.
        if (sent.isUndefined() || sent.isNull())
            data.insert(QLatin1String(r.idColumn), localId);
    }
    return data;
}

// The JSON is read here, ahead of the write, and the returned writer holds its own copies of the
// course and the establishment. It keeps only a bare pointer to the DAO, which must therefore
// outlive it.
ServerRowWriter courRowWriter(const CourDao *dao)
{
    return [dao](QJsonObject json) {
        const Cour record = Cour::fromJson(json);
        const std::optional<qint64> instanceId = courInstanceOf(json);
        return readyWrite(
            [dao, record, instanceId](SqliteConnection &db) { dao->insertOrUpdateOn(db, record, instanceId, true); });
    };
}

// The JSON is taken by value because a coroutine may still run after the caller's own object is
// gone; the service is held by pointer and has to stay alive until the end. An item without a
// usable id is dropped silently, and an exception from the database goes up to the caller.
QCoro::Task<void> storeCourServerRow(const CourApiService *service, QJsonObject json, bool fromServer)
{
    if (!courItemId(json))
        co_return;
    const Cour cour = co_await service->enrichCourRelations(Cour::fromJson(json));
    std::optional<qint64> instanceId = courInstanceOf(json);
    if (!instanceId)
        instanceId = currentUserInstanceId();
    co_await service->dao().insertOrUpdate(cour, instanceId, true, fromServer);
}

// The final message of a write: the back end's when it gave one, else the
// action's own.
WriteOutcome withCourMessage(WriteOutcome outcome, const QString &saved, const QString &kept, const QString &refused)
{
    // A text already present stays, except on a course kept locally with status 0, where no
    // back-end answer stands behind it. Kept with status 500 and a message, that message is shown;
    // kept with status 0, the text in `kept` replaces it.
    if (!outcome.message.trimmed().isEmpty() && !(outcome.keptLocally() && outcome.status == 0))
        return outcome;
    if (outcome.saved())
        outcome.message = saved;
    else if (outcome.keptLocally())
        outcome.message = kept;
    else if (outcome.refused())
        outcome.message = refused;
    return outcome;
}

QVariantMap courTeacherMap(const User &user)
{
    QVariantMap map{{QStringLiteral("nom"), user.nom},
                    {QStringLiteral("prenom"), user.prenom},
                    {QStringLiteral("full_name"), user.fullName().trimmed()}};
    // The key is present even for a user without an id; attachClasseIds() then looks that teacher
    // up under 0.
    map.insert(QStringLiteral("id"), user.id ? QVariant(*user.id) : QVariant());
    return map;
}

} // namespace

// getFormDataFromLocal() hands this list to the form as it is, so its order, Monday first, is the
// order the form receives.
const QStringList &CourApiService::jours()
{
    static const QStringList days{QStringLiteral("Lundi"),    QStringLiteral("Mardi"),  QStringLiteral("Mercredi"),
                                  QStringLiteral("Jeudi"),    QStringLiteral("Vendredi"), QStringLiteral("Samedi"),
                                  QStringLiteral("Dimanche")};
    return days;
}

CourApiService::CourApiService(RestContext context, AppDatabase *database, QObject *parent)
    : RestServiceBase(QStringLiteral("CourApiService"), courPolicy(), std::move(context), parent)
    , m_database(database ? *database : AppDatabase::instance())
{
    // These DAOs share one database, so the names enrichCourRelations() finds come from the same
    // store the courses are written to.
    m_dao = std::make_unique<CourDao>(m_database);
    m_classes = std::make_unique<ClasseDao>(m_database);
    m_groupes = std::make_unique<GroupeDao>(m_database);
    m_matieres = std::make_unique<MatiereDao>(m_database);
    m_users = std::make_unique<UserDao>(m_database);
    m_userClasses = std::make_unique<UtilisateurClasseDao>(m_database);
}

// Defined here, where the DAO headers are included, because destroying a unique_ptr needs the
// complete type.
CourApiService::~CourApiService() = default;

QCoro::Task<CourApiService *> CourApiService::onInit()
{
    if (!m_initialized) {
        m_initialized = true;
        client();
    }
    co_return this;
}

CourApiService &CourApiService::ensureRegistered()
{
    return LocalFirstWrites::registered<CourApiService>();
}

std::optional<qint64> CourApiService::establishment() const
{
    return resolveInstanceId();
}

// ---- Reads ----

QCoro::Task<QList<Cour>> CourApiService::localCours(CoursQuery query) const
{
    // An empty day in the query means no day filter, so it is passed on as none rather than as
    // empty text.
    std::optional<QString> jour;
    if (!query.jour.isEmpty())
        jour = query.jour;
    QList<Cour> local = co_await m_dao->getAllCours(query.classeId, establishment(), jour, query.utilisateurId);
    co_return local;
}

// Offline, the local rows are the whole answer. Online, the back end decides which courses are
// listed and in what order, but the contents come from the local table once its answer has been
// stored there.
QCoro::Task<CourApiService::CoursRead> CourApiService::getCours(CoursQuery query)
{
    CoursRead read;
    const auto instanceId = establishment();
    if (!isOnline()) {
        read.success = true;
        read.fromLocal = true;
        read.items = co_await localCours(query);
        co_return read;
    }
    QUrlQuery url;
    if (query.classeId)
        url.addQueryItem(QStringLiteral("classe_id"), QString::number(*query.classeId));
    if (query.utilisateurId)
        url.addQueryItem(QStringLiteral("utilisateur_id"), QString::number(*query.utilisateurId));
    if (!query.jour.isEmpty())
        url.addQueryItem(QStringLiteral("jour"), query.jour);
    HttpRequest request = HttpRequest::get(kResource, url);
    RestResult<ApiEnvelope> answer = co_await exchange(std::move(request), QStringLiteral("la récupération des cours"));
    // An answer whose data is no array is handled like a failed request: nothing is stored and the
    // local rows are given.
    if (!answer.ok() || !answer.value->data().isArray()) {
        read.items = co_await localCours(query);
        read.fromLocal = true;
        // After a failed request, three local rows still make a success and an empty table a
        // failure with the request's message. An accepted answer without an array succeeds even
        // when there is nothing to show.
        read.success = !read.items.isEmpty() || answer.ok();
        if (!read.success)
            read.message = answer.failure.value(QStringLiteral("message")).toString();
        co_return read;
    }
    QList<qint64> serverOrder;
    for (const QJsonValue &item : answer.value->data().toArray()) {
        const QJsonObject json = item.toObject();
        const auto id = item.isObject() ? courItemId(json) : std::nullopt;
        if (!id) {
            courLog(QStringLiteral("⚠️ CourApiService: cours illisible ignoré"));
            continue;
        }
        // Noted before the attempt to store, so a course that cannot be saved this time still
        // appears if an earlier copy of it exists locally.
        serverOrder.append(*id);
        // One try per course: a row that fails is logged and the rest of the timetable is still
        // stored.
        try {
            const Cour cour = co_await enrichCourRelations(Cour::fromJson(json));
            co_await m_dao->insertOrUpdate(cour, instanceId, true, true);
        } catch (const std::exception &e) {
            courLog(QStringLiteral("⚠️ CourApiService: cours non enregistré - ") + QString::fromUtf8(e.what()));
        }
    }
    // The local work (waiting or refused) shows over the back end's copy.
    QSet<qint64> localWork;
    for (const bool deleted : {false, true}) {
        const QList<QVariantMap> waiting = co_await m_dao->table().pendingRows(deleted, instanceId);
        const QList<QVariantMap> refused = co_await m_dao->table().refusedRows(deleted, instanceId);
        for (const QVariantMap &row : waiting + refused)
            localWork.insert(row.value(QStringLiteral("id")).toLongLong());
    }
    // Read again after the storing, with the same filters, so the list reflects both the fresh
    // rows and the local edits laid over them.
    const QList<Cour> local = co_await localCours(query);
    QHash<qint64, qsizetype> placeOf;
    for (qsizetype i = 0; i < local.size(); ++i)
        placeOf.insert(local.at(i).id, i);
    QSet<qint64> listed;
    // With 5, 9, 5 from the back end, 9, 5, 7, -2 stored and -2 as local work, the result is 5, 9,
    // -2. The repeated 5 is listed once, and an id with no matching local row is skipped.
    for (qint64 id : std::as_const(serverOrder)) {
        const auto found = placeOf.constFind(id);
        if (found == placeOf.constEnd() || listed.contains(id))
            continue;
        listed.insert(id);
        read.items.append(local.at(*found));
    }
    // Local courses the back end did not list appear only if they are local work, after the listed
    // ones. The others are left out of the answer but not deleted here: a filtered request does
    // not show that a course is gone, so removal is left to storePulledCours().
    for (const Cour &cour : local)
        if (!listed.contains(cour.id) && localWork.contains(cour.id))
            read.items.append(cour);
    read.success = true;
    co_return read;
}

// ---- Writes ----

QCoro::Task<Cour> CourApiService::enrichCourRelations(Cour cour) const
{
    // Only missing names are looked up, so those already in the course are never overwritten. A
    // relation whose row is not found locally stays as it came, and no error is raised.
    if (cour.classeId && (!cour.classe || cour.classe->nom.isEmpty())) {
        if (const std::optional<Classe> row = co_await m_classes->byId(QVariant(*cour.classeId))) {
            CourClasse part;
            // The class's own id is text; if it cannot be read as a number, the id the course
            // already holds is used.
            part.id = daovalues::parseId(row->id).value_or(*cour.classeId);
            part.nom = row->nom;
            part.cycle = row->cycle;
            cour.classe = part;
        }
    }
    if (cour.groupeId && (!cour.groupe || cour.groupe->nom.isEmpty())) {
        if (const std::optional<Groupe> row = co_await m_groupes->byId(QVariant(*cour.groupeId))) {
            CourGroupe part;
            part.id = daovalues::parseId(row->id).value_or(*cour.groupeId);
            part.nom = row->nom;
            cour.groupe = part;
        }
    }
    if (cour.matiereId && (!cour.matiere || cour.matiere->nom.isEmpty())) {
        if (const std::optional<Matiere> row = co_await m_matieres->byId(QVariant(*cour.matiereId))) {
            CourMatiere part;
            part.id = daovalues::parseId(row->id).value_or(*cour.matiereId);
            part.nom = row->nom;
            cour.matiere = part;
        }
    }
    // A teacher counts as named as soon as either name is there. The lookup takes in deleted
    // users, so a course still shows the name of a teacher who has since been removed.
    if (cour.utilisateurId &&
        (!cour.utilisateur || (cour.utilisateur->nom.isEmpty() && cour.utilisateur->prenom.isEmpty()))) {
        if (const std::optional<User> row = co_await m_users->byIdIncludingDeleted(QVariant(*cour.utilisateurId))) {
            CourUtilisateur part;
            part.id = row->id.value_or(*cour.utilisateurId);
            part.nom = row->nom;
            part.prenom = row->prenom;
            cour.utilisateur = part;
        }
    }
    co_return cour;
}

// Shared end of store() and update(). It completes the names, stores the row, pushes it and words
// the result. For a creation the incoming id is ignored and a temporary one is taken.
QCoro::Task<WriteResult<Cour>> CourApiService::writeLocally(Cour cour, qint64 instanceId, bool creation)
{
    WriteResult<Cour> result;
    // Done before the transaction opens, because these lookups wait and a transaction must not
    // stay open across a wait.
    cour = co_await enrichCourRelations(std::move(cour));
    qint64 id = cour.id;
    try {
        SqliteConnection *db = co_await m_database.database();
        // The id and the row in one transaction, which ends before any wait.
        UnitOfWork unit(*db);
        if (creation) {
            id = TemporaryIds::take(unit.db());
            cour.id = id;
        }
        // The last argument is false for a local write and true where a row comes from the back
        // end; with true, the edit would pass for one the back end already has.
        m_dao->insertOrUpdateOn(unit.db(), cour, instanceId, false);
        // An edited course is live again.
        if (!creation)
            SyncedTable::updateRow(unit.db(), kTable, {{QStringLiteral("is_deleted"), 0}}, QVariant(id));
        unit.commit();
    } catch (const std::exception &e) {
        courLog((creation ? QStringLiteral("❌ CourApiService: insert local échoué - ")
                          : QStringLiteral("❌ CourApiService: update local échoué - ")) +
                QString::fromUtf8(e.what()));
        // A failed local write ends here as a refusal: nothing is pushed, since the push works
        // from the stored row.
        result.outcome = LocalFirstWrites::refusedHere(QStringLiteral("Impossible d'enregistrer le cours localement"));
        co_return result;
    }
    const bool online = isOnline();
    // Comes after the commit and names the row by its id instead of passing `cour`, so the course
    // is already stored whatever the network does.
    result = co_await LocalFirstWrites::pushStored<Cour>(*m_dao, kTable, id, online);
    result.outcome =
        creation ? withCourMessage(std::move(result.outcome), QStringLiteral("Cours créé avec succès"),
                                   QStringLiteral("Cours créé localement (sera synchronisé plus tard)"),
                                   QStringLiteral("Erreur lors de la création du cours"))
                 : withCourMessage(std::move(result.outcome), QStringLiteral("Cours modifié avec succès"),
                                   QStringLiteral("Cours modifié localement (sera synchronisé plus tard)"),
                                   QStringLiteral("Erreur lors de la modification du cours"));
    co_return result;
}

QCoro::Task<WriteResult<Cour>> CourApiService::store(CourDraft draft)
{
    const auto instanceId = establishment();
    // Without an establishment the row would belong to nobody, so the creation is refused before
    // anything is written.
    if (!instanceId) {
        WriteResult<Cour> refused;
        refused.outcome = LocalFirstWrites::refusedHere(kNoEstablishment);
        co_return refused;
    }
    Cour cour;
    cour.jour = draft.jour;
    cour.heureDebut = draft.heureDebut;
    cour.heureFin = draft.heureFin;
    cour.classeId = draft.classeId;
    cour.groupeId = draft.groupeId;
    cour.matiereId = draft.matiereId;
    cour.utilisateurId = draft.utilisateurId;
    WriteResult<Cour> result = co_await writeLocally(std::move(cour), *instanceId, true);
    co_return result;
}

QCoro::Task<WriteResult<Cour>> CourApiService::update(qint64 id, CourDraft draft)
{
    WriteResult<Cour> result;
    const auto instanceId = establishment();
    if (!instanceId) {
        result.outcome = LocalFirstWrites::refusedHere(kNoEstablishment);
        co_return result;
    }
    // Deleted rows are found too, because an edit may bring one back: writeLocally() clears
    // is_deleted on the row.
    const std::optional<Cour> stored = co_await m_dao->byIdIncludingDeleted(QVariant(id));
    if (!stored) {
        result.outcome = LocalFirstWrites::refusedHere(QStringLiteral("Cours non trouvé localement"));
        co_return result;
    }
    Cour cour;
    cour.id = id;
    cour.jour = draft.jour;
    cour.heureDebut = draft.heureDebut;
    cour.heureFin = draft.heureFin;
    // None in the draft means "keep the stored one": with group 3 stored and no group in the
    // draft, the course stays in group 3, so an edit cannot empty a relation. The day and the
    // hours, by contrast, are taken from the draft as they are.
    cour.classeId = draft.classeId ? draft.classeId : stored->classeId;
    cour.groupeId = draft.groupeId ? draft.groupeId : stored->groupeId;
    cour.matiereId = draft.matiereId ? draft.matiereId : stored->matiereId;
    cour.utilisateurId = draft.utilisateurId ? draft.utilisateurId : stored->utilisateurId;
    // A relation keeps its name only while it names the same row.
    if (stored->classe && cour.classeId == stored->classe->id)
        cour.classe = stored->classe;
    if (stored->groupe && cour.groupeId == stored->groupe->id)
        cour.groupe = stored->groupe;
    if (stored->matiere && cour.matiereId == stored->matiere->id)
        cour.matiere = stored->matiere;
    if (stored->utilisateur && cour.utilisateurId == stored->utilisateur->id)
        cour.utilisateur = stored->utilisateur;
    // Relations left without a name above are looked up in writeLocally(). An old name copied onto
    // a new id would stay, as only empty names are filled there.
    result = co_await writeLocally(std::move(cour), *instanceId, false);
    co_return result;
}

QCoro::Task<WriteOutcome> CourApiService::destroy(qint64 id)
{
    // Negative ids are the temporary ones given at creation, so the row can be erased outright
    // instead of being kept as a deletion to send.
    if (id < 0) {
        // Never sent: the back end has nothing to delete.
        co_await m_dao->deletePermanently(QVariant(id));
        co_return WriteOutcome::savedOutcome(id, QStringLiteral("Cours supprimé localement"));
    }
    LocalFirstWrites::DeletionTexts texts;
    texts.notFound = QStringLiteral("Cours non trouvé");
    texts.removedHere = QStringLiteral("Cours supprimé localement");
    texts.findsDeleted = false;
    WriteOutcome outcome = co_await LocalFirstWrites::deleteStored<Cour>(*this, *m_dao, kTable, id, texts);
    co_return withCourMessage(std::move(outcome), QStringLiteral("Cours supprimé avec succès"),
                              QStringLiteral("Cours supprimé localement (sera synchronisé plus tard)"),
                              QStringLiteral("Erreur lors de la suppression"));
}

// ---- The course form's lists ----

QCoro::Task<CourApiService::FormDataRead> CourApiService::getFormData()
{
    if (!isOnline()) {
        FormDataRead local = co_await getFormDataFromLocal();
        co_return local;
    }
    HttpRequest request = HttpRequest::get(kFormDataResource);
    RestResult<ApiEnvelope> answer =
        co_await exchange(std::move(request), QStringLiteral("le chargement des données du formulaire"));
    // Only a failed request falls back to local lists. An accepted answer of the wrong shape is
    // reported as an error, without that second attempt.
    if (answer.ok()) {
        FormDataRead read;
        const QJsonValue data = answer.value->data();
        if (!data.isObject()) {
            read.message = QStringLiteral("Format de données invalide");
            co_return read;
        }
        read.success = true;
        read.data = CourFormData::fromJson(data.toObject());
        co_return read;
    }
    FormDataRead local = co_await getFormDataFromLocal();
    // When both sources fail, the request's own message replaces the local one, unless it is
    // empty.
    if (!local.success && !answer.failure.value(QStringLiteral("message")).toString().isEmpty())
        local.message = answer.failure.value(QStringLiteral("message")).toString();
    co_return local;
}

QCoro::Task<QList<QVariantMap>> CourApiService::localFormMatieres(qint64 instanceId) const
{
    // Through the subjects' service when it is there (the back end's list,
    // else the local one); without it, from their table.
    QList<Matiere> matieres;
    if (MatiereApiService *service = ServiceRegistry::instance().findOrNull<MatiereApiService>()) {
        MatiereApiService::ListQuery query;
        // One page of 500 is asked for and no further one, so this is the most subjects the form
        // is meant to get.
        query.pageSize = 500;
        query.instanceId = instanceId;
        query.skipPendingSync = true;
        const Page<Matiere> page = co_await service->getMatieres(query);
        matieres = page.items;
    } else {
        matieres = co_await m_matieres->ofInstance(instanceId);
    }
    QList<QVariantMap> maps;
    for (const Matiere &matiere : matieres)
        maps.append(matiere.toMap());
    co_return maps;
}

// Puts the form together from whichever services are registered; a service that is absent leaves
// its list empty without failing the read. The result is marked as local even though some of these
// services may themselves ask the back end.
QCoro::Task<CourApiService::FormDataRead> CourApiService::getFormDataFromLocal()
{
    FormDataRead read;
    read.fromLocal = true;
    const auto instanceId = establishment();
    try {
        // Filled aside and moved into the answer at the very end, so an exception halfway never
        // hands over half the lists.
        CourFormData data;
        data.jours = jours();
        ServiceRegistry &registry = ServiceRegistry::instance();
        if (ClasseApiService *classes = registry.findOrNull<ClasseApiService>()) {
            ClasseApiService::ListQuery query;
            query.pageSize = 500;
            std::optional<Page<Classe>> page;
            if (classes->isOnline()) {
                RestResult<Page<Classe>> server = co_await classes->page(query);
                if (server.ok())
                    page = *server.value;
            }
            // Covers both being offline and a back-end page that failed.
            if (!page)
                page = co_await classes->localPage(query);
            for (const Classe &classe : page->items)
                data.classes.append(classe.toMap());
        }
        if (GroupeApiService *groupes = registry.findOrNull<GroupeApiService>()) {
            GroupeApiService::ListQuery query;
            query.pageSize = 500;
            query.instanceId = instanceId;
            const Page<Groupe> page = co_await groupes->groupes(query);
            for (const Groupe &groupe : page.items)
                data.groupes.append(groupe.toMap());
        }
        // Subjects are read per establishment; without one their list stays empty and the read
        // still succeeds.
        if (instanceId)
            data.matieres = co_await localFormMatieres(*instanceId);
        if (UserApiService *users = registry.findOrNull<UserApiService>()) {
            UserApiService::UserQuery query;
            query.perPage = 500;
            query.instanceId = instanceId;
            query.roleFilter = QStringLiteral("enseignant");
            query.skipPendingSync = true;
            UserApiService::UserList teachers = co_await users->getUsers(query);
            // Only a successful but empty answer widens the search. If the query itself failed, no
            // second one is made and the teacher list stays empty.
            if (teachers.success && teachers.page.items.isEmpty()) {
                // No teacher role here: every user of the establishment.
                query.roleFilter.clear();
                teachers = co_await users->getUsers(query);
            }
            QList<QVariantMap> maps;
            if (teachers.success)
                for (const User &user : teachers.page.items)
                    maps.append(courTeacherMap(user));
            data.enseignants = co_await attachClasseIds(std::move(maps));
        }
        read.success = true;
        read.data = std::move(data);
    } catch (const std::exception &e) {
        read.success = false;
        read.message = QStringLiteral("Impossible de charger les données du formulaire localement: ") +
                       QString::fromUtf8(e.what());
    }
    co_return read;
}

QCoro::Task<QList<QVariantMap>> CourApiService::attachClasseIds(QList<QVariantMap> enseignants) const
{
    // One query brings the classes of all users at once, instead of one query per teacher.
    const QHash<qint64, QList<qint64>> grouped = co_await m_userClasses->getClasseIdsGrouped();
    for (QVariantMap &teacher : enseignants) {
        const qint64 id = daovalues::integerOrNone(teacher.value(QStringLiteral("id"))).value_or(0);
        QVariantList ids;
        // An id without classes gives an empty list here, so each teacher ends up with a
        // "classe_ids" entry, empty or not. Teacher 8 linked to classes 2 and 5 gets [2, 5].
        for (qint64 classeId : grouped.value(id))
            ids.append(classeId);
        teacher.insert(QStringLiteral("classe_ids"), ids);
    }
    co_return enseignants;
}

// ---- Synchronisation ----

TableSyncConfig CourApiService::syncConfig() const
{
    // The hooks below hold this bare pointer, and the writer hook the DAO's, so the configuration
    // must not be used after the service is destroyed.
    const CourApiService *self = this;
    TableSyncConfig c = syncplans::pushThenRefresh(
        kTable, kResource, QStringLiteral("cours"), &m_dao->table(),
        [self](QJsonObject json, bool fromServer) { return storeCourServerRow(self, std::move(json), fromServer); },
        kStep, QString(), QStringLiteral("✅ SyncService: cours synchronisés"));
    c.planPush = syncplans::planned(planCourPush);
    // The timetable is listed whole, without paging.
    c.refresh.first().pageSize = 0;
    // Takes the whole list rather than single rows, because finding courses that have disappeared
    // needs every listed id.
    c.refresh.first().storeData = [self](QJsonValue data) { return self->storePulledCours(std::move(data)); };
    c.serverRow = courServerRow;
    c.serverRowWriter = courRowWriter(m_dao.get());
    // A course the back end no longer has is not created again behind the
    // back of whoever deleted it: the edit is refused.
    c.missingOnServer = {};
    return c;
}

QCoro::Task<void> CourApiService::storePulledCours(QJsonValue data) const
{
    // Has to return before the removal below: with no list at all, every synchronised course would
    // look gone. An empty array does go on, and means the timetable is empty.
    if (!data.isArray())
        co_return;
    // Read once, before the waits, so the removal at the end applies to the establishment that was
    // current when the storing began.
    const auto instanceId = establishment();
    QSet<qint64> listed;
    for (const QJsonValue &item : data.toArray()) {
        const QJsonObject json = item.toObject();
        const auto id = item.isObject() ? courItemId(json) : std::nullopt;
        if (!id) {
            courLog(QStringLiteral("⚠️ CourApiService: cours illisible ignoré"));
            continue;
        }
        // Noted before the attempt to store: a course that fails to save is still on the back end
        // and must not be removed as missing.
        listed.insert(*id);
        try {
            co_await storeCourServerRow(this, json, true);
        } catch (const std::exception &e) {
            courLog(QStringLiteral("❌ SyncService: Erreur lors du parsing (cours) - ") + QString::fromUtf8(e.what()));
        }
    }
    // Gone from the back end: gone here, but never local work.
    const int removed = co_await m_dao->markDeletedExcept(listed, instanceId);
    if (removed > 0)
        courLog(QStringLiteral("✅ SyncService: %1 cours supprimés du serveur retirés").arg(removed));
}

} // namespace app
