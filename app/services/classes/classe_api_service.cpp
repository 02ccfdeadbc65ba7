/*
 * Keeps school classes and the subjects linked to them in the local database and in step with the
 * REST back end. An edit is first stored in a transaction, a new row taking a temporary id, and is
 * then pushed; the outcome says whether it was saved, kept here, refused or stopped by a missing
 * sign-in. Answers from the back end go through the same DAOs, so screens can read the local rows
 * when there is no connection. A subject row goes out through planSubjectPush, which turns the
 * stored row into requests, and comes back through subjectRowKeptHere, which lays the local values
 * over the answer. The two configurations near the end tie these pieces to the synchronisation.
 */
#include "app/services/classes/classe_api_service.h"

#include "app/core/service_registry.h"
#include "app/data/instance_scope.h"
#include "app/database/app_database.h"
#include "app/database/daos/classe_dao.h"
#include "app/database/daos/dao_values.h"
#include "app/database/daos/matiere_classe_dao.h"
#include "app/database/daos/matiere_dao.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/unit_of_work.h"
#include "app/database/temporary_ids.h"
#include "app/services/permissions/permission_service.h"
#include "app/services/rest/local_first_writes.h"
#include "app/utils/json_reader.h"
#include "app/utils/section_session_codes.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonArray>
#include <QSet>

#include <algorithm>
#include <exception>

namespace app {

namespace {

const QString kClasseNoPermission = QStringLiteral("Vous n'avez pas la permission d'effectuer cette action.");
const QString kSubjectRowMissing = QStringLiteral("Matière de classe non trouvée localement");
const QString kSubjectTaken =
    QStringLiteral("Cette matière est déjà associée à cette classe pour cette session et cette option.");

void logClasseLine(const QString &line)
{
    qDebug().noquote() << line;
}

QString subjectsOfClassPath(qint64 classeId)
{
    return QStringLiteral("/classes/%1/matieres").arg(classeId);
}

// The flag is read as a boolean, a number or a text: true, 1, "1" and " TRUE " mean deleted. A
// missing or null flag, another number such as 2, or another text such as "yes" leaves the class
// live.
bool classeMapMarkedDeleted(const QJsonObject &json)
{
    const QJsonValue value = json.value(QStringLiteral("is_deleted"));
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() == 1;
    if (value.isString()) {
        const QString text = value.toString().trimmed().toLower();
        return text == QLatin1String("1") || text == QLatin1String("true");
    }
    return false;
}

// Makes a blank text the same as no text, so that "   " is not stored as a value of its own; "
// Lycée " becomes "Lycée".
std::optional<QString> classeNonBlank(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

// Lets through four field names, compared exactly, and turns anything else into "nom". The result
// goes both into the request of page() and into the local query of localPage(), so the two lists
// accept the same orders.
QString classeSortField(const QString &field)
{
    static const QStringList allowed{QStringLiteral("nom"), QStringLiteral("cycle"), QStringLiteral("created_at"),
                                     QStringLiteral("updated_at")};
    return allowed.contains(field) ? field : QStringLiteral("nom");
}

// The worse of two outcomes for a write of several rows: a refusal, then a
// sign-in, then a row kept here, then saved.
int subjectOutcomeWeight(const WriteOutcome &outcome)
{
    // The weights have meaning only against one another: addMatieres keeps the outcome with the
    // highest one. With one row saved (0), one kept here (1) and one refused (3), the user is told
    // of the refusal.
    switch (outcome.kind) {
    case WriteOutcome::Kind::Refused:
        return 3;
    case WriteOutcome::Kind::NeedsSignIn:
        return 2;
    case WriteOutcome::Kind::KeptLocally:
        return 1;
    case WriteOutcome::Kind::Saved:
        return 0;
    }
    return 0;
}

// An absent number is sent as an explicit null, which keeps "no coefficient" distinct from a
// coefficient of 0. A present one passes through a double, exact for whole numbers up to 2^53.
QJsonValue subjectNumberOrNull(const std::optional<qint64> &value)
{
    return value ? QJsonValue(double(*value)) : QJsonValue(QJsonValue::Null);
}

// An empty text counts as absent and becomes null. Nothing is trimmed here, so blank options must
// be cleaned before they are stored, as classeNonBlank does in the writes below.
QJsonValue subjectTextOrNull(const std::optional<QString> &value)
{
    return value && !value->isEmpty() ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// The stored form of the back end's answer to a push of a subject row: the
// values this row pushed stay as they are here (the answer to a creation
// holds only what the creation carried; the competences go by their own
// request).
QJsonObject subjectRowKeptHere(const QVariantMap &row, QJsonObject data)
{
    // The local row is read through the DAO, so its columns are interpreted as in the rest of the
    // service before they are laid over the answer.
    const MatiereClasse local = MatiereClasseDao::fromRow(row);
    data.insert(QStringLiteral("coefficient"), subjectNumberOrNull(local.coefficient));
    data.insert(QStringLiteral("coefficient_ss"), subjectNumberOrNull(local.coefficientSs));
    data.insert(QStringLiteral("coefficient_se"), subjectNumberOrNull(local.coefficientSe));
    data.insert(QStringLiteral("coefficient_sm"), subjectNumberOrNull(local.coefficientSm));
    data.insert(QStringLiteral("ordre"), subjectNumberOrNull(local.ordre));
    data.insert(QStringLiteral("exclure_moyenne"), local.exclureMoyenne);
    data.insert(QStringLiteral("option_lycee"), subjectTextOrNull(local.optionLycee));
    // With no session stored here, the push named the default one of the class's cycle. The
    // answer's session, if it has one, is then left in place instead of being covered by an empty
    // value.
    if (local.session && !local.session->isEmpty())
        data.insert(QStringLiteral("session"), *local.session);
    data.insert(QStringLiteral("competences"),
                local.competences ? QJsonValue(QJsonArray::fromStringList(*local.competences))
                                  : QJsonValue(QJsonValue::Null));
    // The class and the subject are those the request named.
    if (local.classeId)
        data.insert(QStringLiteral("classe_id"), *local.classeId);
    if (local.matiereId)
        data.insert(QStringLiteral("matiere_id"), *local.matiereId);
    // Here the answer comes first: the local establishment fills the gap only when the key is
    // missing or null.
    if ((!data.contains(QStringLiteral("instance_id")) || data.value(QStringLiteral("instance_id")).isNull()) &&
        local.instanceId)
        data.insert(QStringLiteral("instance_id"), *local.instanceId);
    // The subject's details are also just a fallback. Without them, an answer that carries no
    // "matiere" object would leave the stored row with no subject name to show.
    if (!data.value(QStringLiteral("matiere")).isObject() && local.matiere)
        data.insert(QStringLiteral("matiere"), local.matiere->toJson());
    return data;
}

// Names a row in messages: its subject's name when the row has one, otherwise its id, such as
// "#42".
QString subjectRowLabel(const QVariantMap &row)
{
    const QString nom = row.value(QStringLiteral("matiere_nom")).toString().trimmed();
    return nom.isEmpty() ? QStringLiteral("#") + row.value(QStringLiteral("id")).toString() : nom;
}

// The live or deleted rows of a class holding this subject for this session
// and option (blank ones count as none), `exceptId` aside.
QList<QVariantMap> subjectTwins(SqliteConnection &db, qint64 classeId, qint64 matiereId,
                                const std::optional<QString> &session, const std::optional<QString> &option,
                                qint64 exceptId)
{
    // Deleted rows are not filtered out, because callers must tell a live twin from a removed one
    // by reading is_deleted themselves. `exceptId` keeps a row being edited from being found as
    // its own twin.
    return db.query(QStringLiteral("SELECT * FROM matiere_classe WHERE classe_id = ? AND matiere_id = ? AND "
                                   "IFNULL(session, '') = ? AND IFNULL(option_lycee, '') = ? AND id != ?"),
                    {classeId, matiereId, session.value_or(QString()), option.value_or(QString()), exceptId});
}

// Tells whether the back end may still have to hear of the row's last change. A row with no status
// counts as waiting, and so does one whose request is under way. For a deleted twin this decides
// between reviving it or treating its place as taken, and erasing it for good.
bool subjectRowWaitsToBeSent(const QVariantMap &row)
{
    const QString status = row.value(QStringLiteral("sync_status")).toString();
    return status.isEmpty() || status == QLatin1String("pending") || status == QLatin1String("pending_delete") ||
           status == SyncedTableConfig::inFlightStatus();
}

} // namespace

// A null database means the shared instance. The DAOs are made in the body because they need
// m_database, which the initialiser list has set by then.
ClasseApiService::ClasseApiService(RestContext context, AppDatabase *database, QObject *parent)
    : RestServiceBase(QStringLiteral("ClasseApiService"), LocalFirstWrites::policy(), std::move(context), parent)
    , m_database(database ? *database : AppDatabase::instance())
{
    m_classes = std::make_unique<ClasseDao>(m_database);
    m_subjects = std::make_unique<MatiereClasseDao>(m_database);
    m_matieres = std::make_unique<MatiereDao>(m_database);
}

// Defined here, where the DAO types are complete, since a unique_ptr needs the full type to delete
// what it owns.
ClasseApiService::~ClasseApiService() = default;

QCoro::Task<ClasseApiService *> ClasseApiService::onInit()
{
    // The flag is set before the client is asked for, so a repeated call does nothing more.
    if (!m_initialized) {
        m_initialized = true;
        client();
    }
    co_return this;
}

ClasseApiService &ClasseApiService::ensureRegistered()
{
    return LocalFirstWrites::registered<ClasseApiService>();
}

// No value means that no establishment is known. Callers differ in what they do then: createClasse
// and addMatieres refuse, localPage answers an empty page, the reconciliation stops, and page() or
// the import go on without one.
std::optional<qint64> ClasseApiService::establishment() const
{
    return resolveInstanceId();
}

// A refusal made on the spot: no row is written and no request leaves.
WriteOutcome ClasseApiService::noPermission() const
{
    return LocalFirstWrites::refusedHere(kClasseNoPermission);
}

// The right is asked for again at each call and not remembered here, so a change of rights counts
// from the next action on.
bool ClasseApiService::mayEditClasses() const
{
    return PermissionService().has(kEditPermission);
}

bool ClasseApiService::mayDeleteClasses() const
{
    return PermissionService().has(kDeletePermission);
}

// ---- Classes ----

const QStringList &ClasseApiService::knownCycles()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. The order runs from the youngest pupils to the oldest.
    static const QStringList cycles{QStringLiteral("Maternelle"), QStringLiteral("Primaire"),
                                    QStringLiteral("Collège"), QStringLiteral("Lycée")};
    return cycles;
}

// No value covers two cases, a class marked deleted and one that cannot be read, and callers skip
// both alike. The exception is caught here so that one bad entry does not end the loop over its
// neighbours.
std::optional<Classe> ClasseApiService::parseClasseFromApi(const QJsonObject &json)
{
    if (classeMapMarkedDeleted(json))
        return std::nullopt;
    try {
        return Classe::fromJson(json);
    } catch (const std::exception &e) {
        logClasseLine(QStringLiteral("❌ ClasseApiService: classe illisible - %1").arg(QString::fromUtf8(e.what())));
        return std::nullopt;
    }
}

// Reads one page from the back end, stores its classes and answers them with the page numbers. It
// does not fall back on the local rows after a failure; localPage serves those.
QCoro::Task<RestResult<Page<Classe>>> ClasseApiService::page(ListQuery query)
{
    QUrlQuery url = listQuery(query.page, query.pageSize, query.search);
    LocalFirstWrites::addListFilters(url, classeSortField(query.sortField), query.descending, query.cycle,
                                     establishment());
    HttpRequest request = HttpRequest::get(kResource, url);
    RestResult<ApiEnvelope> answer = co_await exchange(std::move(request), QStringLiteral("la récupération des classes"));
    // The failure is carried over before the test, so the early return below already holds what
    // the caller must show.
    RestResult<Page<Classe>> out = LocalFirstWrites::failureOf<Page<Classe>>(answer);
    if (!answer.ok())
        co_return out;
    // A page that does not read is refused whole: nothing of it is stored.
    if (auto refused = refusedPage(*answer.value, Classe::shape(), QStringLiteral("les classes"))) {
        out.failure = *refused;
        co_return out;
    }
    Page<Classe> page;
    const QJsonArray items = answer.value->data().toArray();
    for (const QJsonValue &item : items) {
        if (!item.isObject())
            continue;
        if (const auto classe = parseClasseFromApi(item.toObject()))
            page.items.append(*classe);
    }
    // Each as it came, under the conflict rule: a class edited here and
    // not sent yet keeps its local values.
    const auto stored = co_await m_classes->insertOrUpdatePage(page.items, true, true);
    // A class that could not be stored is logged and no more: the page was read correctly and is
    // still answered.
    for (const SyncedTable::UpsertOutcome &one : stored)
        if (!one.error.isEmpty())
            logClasseLine(QStringLiteral("⚠️ ClasseApiService: classe non enregistrée - %1").arg(one.error));
    if (const auto pagination = answer.value->pagination()) {
        page.total = pagination->total;
        page.page = pagination->currentPage;
        page.perPage = pagination->perPage;
        page.lastPage = pagination->lastPage;
    } else {
        // Without pagination in the answer, the figures come from the request and from what was
        // kept. An answer of 20 classes with 2 marked deleted gives a total of 18. lastPage is
        // left at its default.
        page.total = page.items.size();
        page.page = query.page;
        page.perPage = query.pageSize;
    }
    out.value = std::move(page);
    co_return out;
}

QCoro::Task<Page<Classe>> ClasseApiService::localPage(ListQuery query)
{
    Page<Classe> page;
    page.page = query.page;
    page.perPage = query.pageSize;
    // Local rows are read for one establishment; with none known, the answer is an empty page and
    // not a failure.
    const auto instanceId = establishment();
    if (!instanceId)
        co_return page;
    // Blank filters are passed as absent, so that a search box holding only spaces does not narrow
    // the list.
    std::optional<QString> search;
    if (!query.search.trimmed().isEmpty())
        search = query.search.trimmed();
    std::optional<QString> cycle;
    if (!query.cycle.trimmed().isEmpty())
        cycle = query.cycle.trimmed();
    const QString direction = query.descending ? QStringLiteral("desc") : QStringLiteral("asc");
    const PageResult<Classe> rows = co_await m_classes->queryClassesPage(
        cycle, instanceId, query.pageSize, query.page, search, classeSortField(query.sortField), direction);
    page.items = rows.items;
    page.total = rows.total;
    // A page size of zero or less is taken as 1, which avoids a division by zero. The division
    // rounds up and gives at least one page: 41 classes at 20 a page make (41 + 19) / 20 = 3, and
    // no class at all makes 1.
    const int size = std::max(1, query.pageSize);
    page.lastPage = int(std::max<qint64>(1, (rows.total + size - 1) / size));
    co_return page;
}

QCoro::Task<RestResult<QStringList>> ClasseApiService::cycles()
{
    HttpRequest request = HttpRequest::get(kResource + QStringLiteral("/cycles"));
    RestResult<ApiEnvelope> answer =
        co_await exchange(std::move(request), QStringLiteral("la récupération des cycles"));
    RestResult<QStringList> out;
    // The failure and the error are copied in both cases; the value stays unset unless the answer
    // was good.
    out.failure = answer.failure;
    out.error = answer.error;
    if (!answer.ok())
        co_return out;
    QStringList names;
    for (const QJsonValue &item : answer.value->data().toArray()) {
        // The back end's entry may be an object with a "nom" or a bare text. Blank names are
        // dropped and repeated ones kept once after trimming, in the order received: "Primaire", "
        // Primaire " and "Lycée" give two names.
        QString name = item.isObject() ? item.toObject().value(QStringLiteral("nom")).toString() : item.toString();
        if (!name.trimmed().isEmpty() && !names.contains(name.trimmed()))
            names << name.trimmed();
    }
    out.value = names;
    co_return out;
}

QCoro::Task<WriteResult<Classe>> ClasseApiService::createClasse(QString nom, std::optional<QString> cycle)
{
    WriteResult<Classe> result;
    const auto instanceId = establishment();
    // A class must belong to an establishment, so the creation stops before an id is taken or a
    // row written.
    if (!instanceId) {
        result.outcome = LocalFirstWrites::refusedHere(LocalFirstWrites::kNoEstablishment);
        co_return result;
    }
    SqliteConnection *db = co_await m_database.database();
    qint64 id = 0;
    {
        // The id and the row in one transaction, which ends before any wait.
        UnitOfWork unit(*db);
        id = TemporaryIds::take(unit.db());
        Classe classe;
        classe.id = QString::number(id);
        classe.nom = nom.trimmed();
        classe.cycle = classeNonBlank(cycle);
        classe.instanceId = QString::number(*instanceId);
        // The last argument tells where a row comes from: false for a change made here, true for
        // one taken from the back end, as in page(). The writes of classes and subjects below
        // follow the same rule.
        m_classes->insertOrUpdateOn(unit.db(), classe, false);
        unit.commit();
    }
    // The row is already committed, so being offline does not undo the creation; the push is
    // merely told of it and the outcome reports what became of the row.
    const bool online = isOnline();
    result = co_await LocalFirstWrites::pushStored<Classe>(*m_classes, kTable, id, online);
    co_return result;
}

// The cycle has three meanings: absent leaves the stored one, blank clears it, and a text replaces
// it. Renaming a "Primaire" class without giving a cycle therefore keeps "Primaire".
QCoro::Task<WriteResult<Classe>> ClasseApiService::updateClasse(qint64 id, QString nom, std::optional<QString> cycle)
{
    WriteResult<Classe> result;
    std::optional<Classe> stored = co_await m_classes->byId(id);
    Classe classe;
    if (stored) {
        // The edit starts from the stored class, so that fields the caller does not give survive
        // the write.
        classe = *stored;
    } else {
        // Not here yet: it belongs to the establishment the user works in.
        const auto instanceId = establishment();
        if (!instanceId) {
            result.outcome = LocalFirstWrites::refusedHere(LocalFirstWrites::kNoEstablishment);
            co_return result;
        }
        classe.id = QString::number(id);
        classe.instanceId = QString::number(*instanceId);
        classe.createdAt = PreciseDateTime::now();
    }
    classe.nom = nom.trimmed();
    // The test is on presence and not on content: a given but blank cycle must get through, since
    // classeNonBlank turns it into none.
    if (cycle)
        classe.cycle = classeNonBlank(cycle);
    classe.updatedAt = PreciseDateTime::now();
    SqliteConnection *db = co_await m_database.database();
    {
        UnitOfWork unit(*db);
        m_classes->insertOrUpdateOn(unit.db(), classe, false);
        unit.commit();
    }
    const bool online = isOnline();
    result = co_await LocalFirstWrites::pushStored<Classe>(*m_classes, kTable, id, online);
    co_return result;
}

QCoro::Task<WriteOutcome> ClasseApiService::deleteClasse(qint64 id)
{
    // The steps of the deletion are those of the shared helper; this method supplies the texts and
    // options for a class.
    LocalFirstWrites::DeletionTexts texts;
    texts.notFound = QStringLiteral("Classe non trouvée localement");
    texts.removedHere = QStringLiteral("Classe supprimée localement");
    texts.findsDeleted = true;
    WriteOutcome outcome = co_await LocalFirstWrites::deleteStored<Classe>(*this, *m_classes, kTable, id, texts);
    co_return outcome;
}

// Finds the classes that no longer exist on the back end: it reads the complete list, page by
// page, collects the ids, and marks the establishment's other local classes deleted. True means
// that the list was read to its end and the marking done; false means that nothing was marked.
QCoro::Task<bool> ClasseApiService::reconcileLocalClassesWithServer()
{
    const auto instanceId = establishment();
    if (!instanceId || !isOnline())
        co_return false;
    QSet<qint64> ids;
    // Tells "the back end has no class" from "no id was read". The first allows the local classes
    // to be marked deleted; the second must not.
    bool confirmedEmpty = false;
    for (int page = 1;; ++page) {
        // Large pages keep the number of requests low: 450 classes take three, the last with 50.
        // The fixed order by name applies to the whole reading.
        QUrlQuery url = listQuery(page, 200);
        url.addQueryItem(QStringLiteral("sort_field"), QStringLiteral("nom"));
        url.addQueryItem(QStringLiteral("sort_direction"), QStringLiteral("asc"));
        url.addQueryItem(QStringLiteral("instance_id"), QString::number(*instanceId));
        HttpRequest request = HttpRequest::get(kResource, url);
        RestResult<ApiEnvelope> answer =
            co_await exchange(std::move(request), QStringLiteral("la réconciliation des classes"));
        // A page that cannot be had proves nothing about the classes on it.
        if (!answer.ok()) {
            logClasseLine(QStringLiteral("⚠️ ClasseApiService: réconciliation interrompue (page %1)").arg(page));
            co_return false;
        }
        const QJsonArray items = answer.value->data().toArray();
        const auto pagination = answer.value->pagination();
        // Three signs are needed together: the first page is empty, the total is 0, and the key
        // "total" is really in the body. The last is checked on the raw answer, so that a total
        // that was not sent cannot pass for a count of zero.
        if (page == 1 && items.isEmpty())
            confirmedEmpty = pagination && pagination->total == 0 &&
                             answer.value->body().value(QStringLiteral("pagination")).toObject().contains(
                                 QStringLiteral("total"));
        QList<Classe> records;
        for (const QJsonValue &item : items) {
            // A class the back end marks deleted gives no value here, so its id stays out of the
            // set and the marking below applies to it as well.
            const auto classe = parseClasseFromApi(item.toObject());
            if (!classe)
                continue;
            if (const auto id = daovalues::parseId(classe->id)) {
                ids.insert(*id);
                records.append(*classe);
            }
        }
        // Pages are stored as they arrive. If a later page fails, these classes stay up to date
        // although no deletion is marked.
        co_await m_classes->insertOrUpdatePage(records, true, true);
        if (!PagedRead::hasNext(page, pagination))
            break;
    }
    // An empty set would designate the establishment's whole list as gone, so it is accepted only
    // with the confirmation taken from the first page.
    if (ids.isEmpty() && !confirmedEmpty)
        co_return false;
    co_await m_classes->markDeletedExcept(ids, instanceId, confirmedEmpty);
    co_return true;
}

QCoro::Task<ClasseApiService::ImportResult> ClasseApiService::importClassesExcel(QString path, QString fileName)
{
    ImportResult result;
    // The workbook is read by the back end, not here, so an import cannot be kept for later and
    // needs a connection from the start.
    if (!isOnline()) {
        result.outcome = LocalFirstWrites::refusedHere(QStringLiteral("Connexion requise pour importer les classes"));
        co_return result;
    }
    QFile file(path);
    // The blank path is tested before the file is opened. Both cases give the same text, as the
    // user can do the same thing about them: choose another file.
    if (path.trimmed().isEmpty() || !file.open(QIODevice::ReadOnly)) {
        result.outcome = LocalFirstWrites::refusedHere(QStringLiteral("Fichier Excel introuvable"));
        co_return result;
    }
    // The whole workbook is held in memory, and the file is closed before the request is awaited.
    const QByteArray bytes = file.readAll();
    file.close();
    QList<MultipartPart> parts;
    parts << MultipartPart::file(QStringLiteral("fichier"), fileName.trimmed().isEmpty() ? QStringLiteral("classes.xlsx")
                                                                                            : fileName.trimmed(),
                                 bytes, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    // The establishment is added when known; without one the import still goes out, unlike
    // createClasse.
    if (const auto instanceId = establishment())
        parts << MultipartPart::field(QStringLiteral("instance_id"), QString::number(*instanceId));
    HttpRequest request = HttpRequest::post(kResource + QStringLiteral("/import-excel"));
    // Two minutes, since the answer comes only after the back end has gone through the workbook.
    request.withMultipart(parts).withTimeout(std::chrono::milliseconds(120000));
    RestResult<ApiEnvelope> answer =
        co_await exchange(std::move(request), QStringLiteral("l'import Excel des classes"));
    if (!answer.ok()) {
        result.outcome = WriteOutcome::fromResultMap(answer.failure);
        // The user must get a text even when the failure carries none.
        if (result.outcome.message.isEmpty())
            result.outcome.message = QStringLiteral("Erreur lors de l'import Excel");
        co_return result;
    }
    const QJsonObject body = answer.value->body();
    QList<Classe> records;
    for (const QJsonValue &item : answer.value->data().toArray())
        if (item.isObject())
            if (const auto classe = parseClasseFromApi(item.toObject()))
                records.append(*classe);
    // The imported classes come from the back end, hence the first true. The last argument is
    // false, where page() and the reconciliation pass true to ask for the conflict rule.
    const auto stored = co_await m_classes->insertOrUpdatePage(records, true, false);
    for (const SyncedTable::UpsertOutcome &one : stored)
        if (!one.error.isEmpty())
            logClasseLine(QStringLiteral("⚠️ ClasseApiService: classe importée non enregistrée - %1").arg(one.error));
    QString message = body.value(QStringLiteral("message")).toString();
    if (message.trimmed().isEmpty())
        message = QStringLiteral("Import effectué");
    result.outcome = WriteOutcome::savedOutcome({}, message);
    // A count that is missing or not a number reads as 0. The counts stand beside the list of
    // classes in the body, so they do not depend on how many were stored here.
    result.created = body.value(QStringLiteral("created")).toInt();
    result.skipped = body.value(QStringLiteral("skipped")).toInt();
    for (const QJsonValue &line : body.value(QStringLiteral("errors")).toArray()) {
        // A line may be a plain text or an object; an object is shown as compact JSON on one line,
        // so its details are not lost.
        const QString text = line.isString() ? line.toString() : QString::fromUtf8(QJsonDocument(line.toObject()).toJson(QJsonDocument::Compact));
        if (!text.trimmed().isEmpty())
            result.errors << text.trimmed();
    }
    co_return result;
}

// ---- Subjects of a class ----

QCoro::Task<QList<MatiereClasse>> ClasseApiService::localMatieres(qint64 classeId)
{
    QList<MatiereClasse> rows = co_await m_subjects->getMatieresByClasse(classeId);
    co_return rows;
}

// Brings the local subjects of a class up to date, then answers from the local store and not from
// the reply, so that changes waiting to be sent appear in the list. Rows the reply does not
// mention are left alone here.
QCoro::Task<ClasseApiService::MatieresRead> ClasseApiService::matieres(qint64 classeId)
{
    MatieresRead read;
    if (isOnline()) {
        HttpRequest request = HttpRequest::get(subjectsOfClassPath(classeId));
        RestResult<ApiEnvelope> answer =
            co_await exchange(std::move(request), QStringLiteral("la récupération des matières de la classe"));
        if (answer.ok()) {
            for (const QJsonValue &item : answer.value->data().toArray()) {
                // The try is inside the loop: a subject that cannot be read or stored is logged
                // and the next one is still handled.
                try {
                    // Under the conflict rule: an order, an exclusion or
                    // competences changed here and not sent yet stay.
                    co_await m_subjects->insertOrUpdate(MatiereClasse::fromJson(item.toObject()), true, true);
                } catch (const std::exception &e) {
                    logClasseLine(QStringLiteral("⚠️ ClasseApiService: matière de classe non enregistrée - %1")
                                      .arg(QString::fromUtf8(e.what())));
                }
            }
        } else {
            const WriteOutcome judged = WriteOutcome::fromResultMap(answer.failure);
            // A refusal or a missing sign-in must be shown to the user and gives no list. Other
            // failures, such as a lost connection, count as offline and the stored list is used.
            if (judged.refused() || judged.needsSignIn()) {
                read.failure = judged;
                co_return read;
            }
            read.offline = true;
        }
    } else {
        read.offline = true;
    }
    read.items = co_await localMatieres(classeId);
    co_return read;
}

QCoro::Task<ClasseApiService::AvailableMatieres> ClasseApiService::availableMatieres()
{
    AvailableMatieres available;
    if (!isOnline()) {
        // Offline, the choice comes from the subjects stored for the establishment, reduced to id
        // and name. With no establishment the list is empty, yet still marked offline.
        available.offline = true;
        const auto instanceId = establishment();
        if (instanceId) {
            const QList<Matiere> local = co_await m_matieres->ofInstance(instanceId);
            for (const Matiere &matiere : local) {
                MatiereRef ref;
                ref.id = matiere.id;
                ref.nom = matiere.nom;
                available.items.append(ref);
            }
        }
        co_return available;
    }
    HttpRequest request = HttpRequest::get(kResource + QStringLiteral("/available-matieres"));
    RestResult<ApiEnvelope> answer =
        co_await exchange(std::move(request), QStringLiteral("la récupération des matières disponibles"));
    // Once online, a failed request is reported as such; the local subjects are not put in its
    // place.
    if (!answer.ok()) {
        available.failure = WriteOutcome::fromResultMap(answer.failure);
        if (available.failure->message.isEmpty())
            available.failure->message = QStringLiteral("Impossible de charger les matières disponibles");
        co_return available;
    }
    for (const QJsonValue &item : answer.value->data().toArray())
        if (item.isObject())
            available.items.append(MatiereRef::fromJson(item.toObject()));
    co_return available;
}

// Links several subjects to a class for one session and option. In a single transaction each
// subject finds its existing link, revives a removed one or gets a new row; then the changed rows
// are pushed one after the other. The answer holds the rows as stored at the end, those already
// linked included.
QCoro::Task<WriteResult<QList<MatiereClasse>>> ClasseApiService::addMatieres(qint64 classeId, QList<qint64> matiereIds,
                                                                           QString session,
                                                                           std::optional<QString> optionLycee)
{
    WriteResult<QList<MatiereClasse>> result;
    if (!mayEditClasses()) {
        result.outcome = noPermission();
        co_return result;
    }
    const auto resolved = establishment();
    if (!resolved) {
        result.outcome = LocalFirstWrites::refusedHere(LocalFirstWrites::kNoEstablishment);
        co_return result;
    }
    // The class must be stored here, because the new rows take their establishment from it.
    const std::optional<Classe> classe = co_await m_classes->byId(classeId);
    if (!classe) {
        result.outcome = LocalFirstWrites::refusedHere(QStringLiteral("Classe non trouvée localement"));
        co_return result;
    }
    // The class's own establishment goes before the one the user works in; the latter serves when
    // the class names none.
    const QString instanceText = classe->instanceId.value_or(QString::number(*resolved));
    // The session is brought to its standard code before the search for twins. Otherwise two
    // spellings of one session would be taken for different links.
    std::optional<QString> canonical;
    if (!SectionSessionCodes::normalize(session).isEmpty())
        canonical = SectionSessionCodes::normalize(session);
    const std::optional<QString> option = classeNonBlank(optionLycee);
    // Ids of zero or less and repeated ones are dropped: 5, 5, -2, 7 leaves 5 and 7. If nothing is
    // left, the call ends as saved with an empty list.
    QList<qint64> wanted;
    for (qint64 matiereId : std::as_const(matiereIds))
        if (matiereId > 0 && !wanted.contains(matiereId))
            wanted << matiereId;
    // The subjects' names, so that the rows read well before any answer.
    QHash<qint64, MatiereRef> names;
    for (qint64 matiereId : std::as_const(wanted)) {
        // These reads are awaited, so they are done before the transaction opens. A subject not
        // stored here is linked all the same, just without a name.
        const std::optional<Matiere> matiere = co_await m_matieres->byId(matiereId);
        if (!matiere)
            continue;
        MatiereRef ref;
        ref.id = QString::number(matiereId);
        ref.nom = matiere->nom;
        names.insert(matiereId, ref);
    }

    // rowIds lists the rows to answer, toSend those that changed. A subject linked already is in
    // the first alone, so it costs no request.
    QList<qint64> rowIds;
    QList<qint64> toSend;
    SqliteConnection *db = co_await m_database.database();
    {
        UnitOfWork unit(*db);
        for (qint64 matiereId : std::as_const(wanted)) {
            // The 0 stands for "no row to leave aside": nothing is being edited, so every twin
            // counts.
            const QList<QVariantMap> twins = subjectTwins(unit.db(), classeId, matiereId, canonical, option, 0);
            bool placed = false;
            for (const QVariantMap &twin : twins) {
                const qint64 twinId = daovalues::integerOrNone(twin.value(QStringLiteral("id"))).value_or(0);
                const bool deleted = daovalues::integerOrNone(twin.value(QStringLiteral("is_deleted"))) == 1;
                if (!deleted) {
                    // Linked already for this session and option: left as it is.
                    rowIds << twinId;
                    placed = true;
                } else if (subjectRowWaitsToBeSent(twin)) {
                    // Its removal was not sent: it simply stays.
                    SyncedTable::updateRow(unit.db(), kSubjectsTable,
                                           {{QStringLiteral("is_deleted"), 0},
                                            {QStringLiteral("sync_status"), QStringLiteral("pending")},
                                            {QStringLiteral("updated_at"), daovalues::nowText()}},
                                           twinId);
                    rowIds << twinId;
                    toSend << twinId;
                    placed = true;
                } else {
                    // Gone from the back end: a new link is made below.
                    unit.db().execute(QStringLiteral("DELETE FROM matiere_classe WHERE id = ?"), {twinId});
                }
            }
            // A twin that is live or revived already holds this place; a second row would double
            // the link.
            if (placed)
                continue;
            MatiereClasse record;
            const qint64 id = TemporaryIds::take(unit.db());
            record.id = QString::number(id);
            record.classeId = QString::number(classeId);
            record.matiereId = QString::number(matiereId);
            record.instanceId = instanceText;
            // Session and option are stored in the same cleaned form as they were searched, so
            // that the next call finds this row as a twin.
            record.session = canonical;
            record.optionLycee = option;
            record.exclureMoyenne = false;
            // A new link counts once in the average until someone sets another coefficient.
            record.coefficient = 1;
            if (names.contains(matiereId))
                record.matiere = names.value(matiereId);
            m_subjects->insertOrUpdateOn(unit.db(), record, false);
            rowIds << id;
            toSend << id;
        }
        unit.commit();
    }

    WriteOutcome worst = WriteOutcome::savedOutcome();
    // A push may give a new row the back end's id. This maps the id held here to the one to read
    // afterwards: if -4 became 87, the final reading asks for 87.
    QHash<qint64, qint64> finalIds;
    const bool online = isOnline();
    for (qint64 id : std::as_const(toSend)) {
        const WriteOutcome one = co_await pushStoredRow(kSubjectsTable, QVariant(id), online);
        if (one.id.isValid())
            finalIds.insert(id, daovalues::integerOrNone(one.id).value_or(id));
        // The comparison is strict, so between two outcomes of equal weight the first is kept,
        // with its message.
        if (subjectOutcomeWeight(one) > subjectOutcomeWeight(worst))
            worst = one;
    }
    // The outcome now speaks for several rows, so the id of one of them would mislead.
    worst.id = QVariant();
    result.outcome = worst;
    QList<MatiereClasse> stored;
    for (qint64 id : std::as_const(rowIds)) {
        // A row whose id did not change is read under the id it had. One that can no longer be
        // found is left out of the answer.
        if (const auto row = co_await m_subjects->byIdIncludingDeleted(finalIds.value(id, id)))
            stored.append(*row);
    }
    result.record = stored;
    // Sent whatever the outcome of the pushes, since the local rows may have changed even when the
    // back end refused.
    Q_EMIT matieresChanged(classeId);
    co_return result;
}

// Checks the right to edit for this group of writes: updateOrdre and updateExclureMoyenne pass
// through here, and writeSubjectRow itself does not check. A new kind of edit should take the same
// way.
QCoro::Task<WriteResult<MatiereClasse>> ClasseApiService::updateCoefficient(qint64 classeId, qint64 rowId,
                                                                            MatiereClasseEdit edit)
{
    if (!mayEditClasses()) {
        WriteResult<MatiereClasse> refused;
        refused.outcome = noPermission();
        co_return refused;
    }
    WriteResult<MatiereClasse> result = co_await writeSubjectRow(classeId, rowId, std::move(edit));
    co_return result;
}

QCoro::Task<WriteResult<MatiereClasse>> ClasseApiService::updateOrdre(qint64 classeId, qint64 rowId, qint64 ordre)
{
    // A negative order is refused before a row is read. Zero is accepted.
    if (ordre < 0) {
        WriteResult<MatiereClasse> refused;
        refused.outcome = LocalFirstWrites::refusedHere(QStringLiteral("Saisissez un nombre entier positif ou nul"));
        co_return refused;
    }
    // Only the order is set; fields left unset in the edit keep their stored values in
    // writeSubjectRow.
    MatiereClasseEdit edit;
    edit.ordre = ordre;
    WriteResult<MatiereClasse> result = co_await updateCoefficient(classeId, rowId, edit);
    co_return result;
}

QCoro::Task<WriteResult<MatiereClasse>> ClasseApiService::updateExclureMoyenne(qint64 classeId, qint64 rowId,
                                                                               bool exclure)
{
    MatiereClasseEdit edit;
    edit.exclureMoyenne = exclure;
    WriteResult<MatiereClasse> result = co_await updateCoefficient(classeId, rowId, edit);
    co_return result;
}

// Merges an edit into a stored subject row, makes sure that no other row holds the same class,
// subject, session and option, stores the result and pushes it. The caller must have checked the
// right to edit.
QCoro::Task<WriteResult<MatiereClasse>> ClasseApiService::writeSubjectRow(qint64 classeId, qint64 rowId,
                                                                          MatiereClasseEdit edit)
{
    WriteResult<MatiereClasse> result;
    // Removed rows are looked up too, since an edit may bring one back.
    const std::optional<QVariantMap> row = co_await m_subjects->table().rowById(rowId, true);
    if (!row) {
        result.outcome = LocalFirstWrites::refusedHere(kSubjectRowMissing);
        co_return result;
    }
    MatiereClasse record = MatiereClasseDao::fromRow(*row);
    // An unset field means "leave as it is". A coefficient can therefore be changed this way, but
    // not taken back to none.
    if (edit.coefficient)
        record.coefficient = edit.coefficient;
    if (edit.coefficientSs)
        record.coefficientSs = edit.coefficientSs;
    if (edit.coefficientSe)
        record.coefficientSe = edit.coefficientSe;
    if (edit.coefficientSm)
        record.coefficientSm = edit.coefficientSm;
    // A given session that normalises to nothing clears the stored one, whereas an absent session
    // leaves it. The option below follows the same rule.
    if (edit.session) {
        const QString canonical = SectionSessionCodes::normalize(*edit.session);
        record.session = canonical.isEmpty() ? std::nullopt : std::optional<QString>(canonical);
    }
    if (edit.optionLycee)
        record.optionLycee = classeNonBlank(edit.optionLycee);
    if (edit.ordre)
        record.ordre = edit.ordre;
    if (edit.exclureMoyenne)
        record.exclureMoyenne = *edit.exclureMoyenne;
    record.updatedAt = PreciseDateTime::now();
    // The row's own class decides where twins are sought; the caller's is used when the row has
    // none that can be read.
    const qint64 subjectClasse = daovalues::parseId(record.classeId).value_or(classeId);
    const qint64 matiereId = daovalues::parseId(record.matiereId).value_or(0);
    SqliteConnection *db = co_await m_database.database();
    {
        UnitOfWork unit(*db);
        for (const QVariantMap &twin :
             subjectTwins(unit.db(), subjectClasse, matiereId, record.session, record.optionLycee, rowId)) {
            const bool deleted = daovalues::integerOrNone(twin.value(QStringLiteral("is_deleted"))) == 1;
            // A live twin holds the place, and so does a removed one whose removal may not have
            // reached the back end, which could still have that link. The return comes before the
            // record is written and without a commit.
            if (!deleted || subjectRowWaitsToBeSent(twin)) {
                result.outcome = LocalFirstWrites::refusedHere(kSubjectTaken);
                co_return result;
            }
            // What is left is a removed twin with nothing waiting to be sent; it is erased to free
            // the place for the edited row.
            unit.db().execute(QStringLiteral("DELETE FROM matiere_classe WHERE id = ?"),
                              {twin.value(QStringLiteral("id"))});
        }
        // Always written live: a removed row that is edited comes back.
        m_subjects->insertOrUpdateOn(unit.db(), record, false);
        unit.commit();
    }
    // No earlier state is given, so pushSubjectRow has nothing to put back after a refusal;
    // compare updateMatiereCompetences.
    result = co_await pushSubjectRow(rowId, std::nullopt);
    co_return result;
}

QCoro::Task<WriteResult<MatiereClasse>> ClasseApiService::updateMatiereCompetences(qint64 classeId, qint64 rowId,
                                                                                   QStringList competences,
                                                                                   std::optional<MatiereClasse> callerCopy)
{
    Q_UNUSED(classeId);
    WriteResult<MatiereClasse> result;
    if (!mayEditClasses()) {
        result.outcome = noPermission();
        co_return result;
    }
    // Blank entries are dropped and the others trimmed, in the order given. Repeated ones are
    // kept.
    QStringList cleaned;
    for (const QString &competence : std::as_const(competences))
        if (!competence.trimmed().isEmpty())
            cleaned << competence.trimmed();
    std::optional<QVariantMap> row = co_await m_subjects->table().rowById(rowId, true);
    // The screen may hold a row that is not in the store. Its copy is accepted if it carries the
    // requested id, is stored as a row of the back end, and is read again so that the edit has a
    // full earlier state to return to.
    if (!row && callerCopy && daovalues::parseId(callerCopy->id) == rowId) {
        co_await m_subjects->insertOrUpdate(*callerCopy, true);
        row = co_await m_subjects->table().rowById(rowId, true);
    }
    if (!row) {
        result.outcome = LocalFirstWrites::refusedHere(kSubjectRowMissing);
        co_return result;
    }
    MatiereClasse record = MatiereClasseDao::fromRow(*row);
    // An empty list is stored as none. planSubjectPush then sends an empty array, which is how
    // clearing the competences reaches the back end.
    record.competences = cleaned.isEmpty() ? std::nullopt : std::optional<QStringList>(cleaned);
    record.updatedAt = PreciseDateTime::now();
    SqliteConnection *db = co_await m_database.database();
    {
        UnitOfWork unit(*db);
        m_subjects->insertOrUpdateOn(unit.db(), record, false);
        unit.commit();
    }
    // `row` still holds the columns from before the edit, so a refusal restores the previous
    // competences.
    result = co_await pushSubjectRow(rowId, row);
    co_return result;
}

QCoro::Task<WriteOutcome> ClasseApiService::removeMatiere(qint64 classeId, qint64 rowId)
{
    // The screen offers the removal with the delete right; the same right holds here.
    if (!mayDeleteClasses())
        co_return noPermission();
    // Read before the removal, because this copy is what brings the row back if the back end
    // refuses.
    const std::optional<QVariantMap> row = co_await m_subjects->table().rowById(rowId, true);
    if (!row)
        co_return LocalFirstWrites::refusedHere(kSubjectRowMissing);
    const bool localOnly = co_await m_subjects->isLocalOnly(rowId);
    // A link that exists only here is erased with no request: the back end has nothing to remove.
    if (localOnly) {
        co_await m_subjects->deletePermanently(rowId);
        Q_EMIT matieresChanged(classeId);
        co_return WriteOutcome::savedOutcome(rowId, QStringLiteral("Matière supprimée localement"));
    }
    // The row is only marked removed at first. It must stay until the push, which reads its class
    // and its id to build the request.
    co_await m_subjects->softDelete(rowId);
    const WriteResult<MatiereClasse> pushed = co_await pushSubjectRow(rowId, row);
    co_return pushed.outcome;
}

// Pushes one stored subject row, undoes the local change on a refusal when `before` is given, and
// answers the row as it now stands. Outcomes other than a refusal leave the local change in place.
QCoro::Task<WriteResult<MatiereClasse>> ClasseApiService::pushSubjectRow(qint64 rowId,
                                                                         std::optional<QVariantMap> before)
{
    WriteResult<MatiereClasse> result;
    const bool online = isOnline();
    result.outcome = co_await pushStoredRow(kSubjectsTable, QVariant(rowId), online);
    if (result.outcome.refused() && before) {
        // Refused: the row is back as it was, whatever it was waiting for.
        QVariantMap columns = *before;
        // The id is the key of the update, not a value to write. The other columns, sync_status
        // among them, go back as they were read.
        columns.remove(QStringLiteral("id"));
        SqliteConnection *db = co_await m_database.database();
        UnitOfWork unit(*db);
        SyncedTable::updateRow(unit.db(), kSubjectsTable, columns, QVariant(rowId));
        unit.commit();
    }
    // A creation may have replaced the temporary id, so the row is read under the id in the
    // outcome when there is one.
    const QVariant keptId = result.outcome.id.isValid() ? result.outcome.id : QVariant(rowId);
    // Removed rows are included, since after a removal the row may still be here, marked as
    // deleted.
    result.record = co_await m_subjects->byIdIncludingDeleted(keptId);
    // The signal needs the class. It is taken from the row, or from the earlier copy when the row
    // is gone after a removal; 0 is sent when neither gives it.
    qint64 classeId = 0;
    if (result.record)
        classeId = daovalues::parseId(result.record->classeId).value_or(0);
    else if (before)
        classeId = daovalues::integerOrNone(before->value(QStringLiteral("classe_id"))).value_or(0);
    Q_EMIT matieresChanged(classeId);
    co_return result;
}

// ---- Synchronisation entry points ----

TableSyncConfig ClasseApiService::syncConfig() const
{
    // The configuration is built around this pointer, and m_classes keeps the ownership; the DAO
    // has to live as long as the configuration is used.
    const ClasseDao *dao = m_classes.get();
    TableSyncConfig c =
        daoTableConfig<ClasseDao, Classe>(dao, QStringLiteral("classes"), kResource, QStringLiteral("classes"));
    c.storePage = storePageWith<ClasseDao, Classe>(dao);
    c.createsInFlight = 4;
    c.pullFirst = true;
    // The same order by name as in the reconciliation's own reading.
    c.pullQuery = {{QStringLiteral("sort_field"), QStringLiteral("nom")},
                   {QStringLiteral("sort_direction"), QStringLiteral("asc")}};
    c.reconcile = true;
    c.stopsRun = true;
    // A positive id is the back end's (a class made here has a temporary
    // one): an edit of a class not stored here before is an update, and a
    // class the back end no longer has (404) is created again.
    c.updateAsksLocalOnly = false;
    // The shape page() checks its answers against, so a pull and a screen judge a class by the
    // same rule.
    c.rows = Classe::shape();
    return c;
}

TableSyncConfig ClasseApiService::subjectsSyncConfig() const
{
    // Subjects have no list of their own on the back end: they live under their class. The
    // resource given here is therefore completed by the functions below, which work out the path
    // from the class.
    TableSyncConfig c = daoTableConfig<MatiereClasseDao, MatiereClasse>(
        m_subjects.get(), QStringLiteral("matiere_classes"), kResource, QStringLiteral("matières de classe"));
    c.pullFirst = true;
    // This function and planPush capture the service itself, so the configuration must not be used
    // after the service is gone.
    c.pullLists = [this](std::optional<qint64> instanceId) { return subjectListsToPull(instanceId); };
    c.rowResource = [](const QVariantMap &row) {
        return subjectsOfClassPath(daovalues::integerOrNone(row.value(QStringLiteral("classe_id"))).value_or(0));
    };
    c.planPush = [this](QVariantMap row, PushKind kind) { return planSubjectPush(std::move(row), kind); };
    // A positive id is the back end's: its edits go out as updates, and one
    // the back end no longer has (404) is created again.
    c.updateAsksLocalOnly = false;
    c.answerListsCreatedRow = true;
    // The same subject, session and option in the class's list.
    c.alreadyExists = &SyncExchange::alreadyThere;
    // A creation carries the subject, the session and the option, but no coefficient, order,
    // exclusion or competences. The update that follows brings those; without it they would stay
    // on this device.
    c.updateAfterCreate = true;
    c.serverRow = [](const QVariantMap &row, QJsonObject data) { return subjectRowKeptHere(row, std::move(data)); };
    c.recordFailures = true;
    return c;
}

// Gives one path for each class of the establishment that the back end knows: classes 12, -3 and
// 15 give "/classes/12/matieres" and "/classes/15/matieres".
QCoro::Task<QStringList> ClasseApiService::subjectListsToPull(std::optional<qint64> instanceId) const
{
    QStringList lists;
    const QList<QVariantMap> classes = co_await m_classes->table().rowsOfInstance(instanceId);
    for (const QVariantMap &classe : classes) {
        const qint64 id = daovalues::integerOrNone(classe.value(QStringLiteral("id"))).value_or(0);
        // A class the back end has not given its id yet has no list there.
        if (id > 0)
            lists << subjectsOfClassPath(id);
    }
    co_return lists;
}

// Turns a stored subject row into the request for its creation, update or deletion. It reads the
// database but changes nothing there, and answers no plan when the row cannot be sent.
QCoro::Task<std::optional<PushPlan>> ClasseApiService::planSubjectPush(QVariantMap row, PushKind kind) const
{
    const qint64 id = daovalues::integerOrNone(row.value(QStringLiteral("id"))).value_or(0);
    const qint64 classeId = daovalues::integerOrNone(row.value(QStringLiteral("classe_id"))).value_or(0);
    const qint64 matiereId = daovalues::integerOrNone(row.value(QStringLiteral("matiere_id"))).value_or(0);
    // Both ids must be the back end's, hence positive. A link to a class that still has its
    // temporary id cannot be addressed, so no request is built for it.
    if (classeId <= 0 || matiereId <= 0) {
        logClasseLine(QStringLiteral("⚠️ SyncService: ClasseId ou MatiereId invalide pour la matière de classe"));
        co_return std::nullopt;
    }
    PushPlan plan;
    plan.label = subjectRowLabel(row);
    const QString list = subjectsOfClassPath(classeId);
    const MatiereClasse record = MatiereClasseDao::fromRow(row);
    // A deletion needs no session, as its path names the row. The other two requests do, and a
    // default is found when the row has none.
    QString session = SectionSessionCodes::normalize(record.session.value_or(QString()));
    if (session.isEmpty() && kind != PushKind::Deletion) {
        // A subject the user put in no session goes to the first of its
        // class's cycle.
        const std::optional<Classe> classe = co_await m_classes->byIdIncludingDeleted(classeId);
        std::optional<QString> cycle;
        if (classe)
            cycle = classe->cycle;
        session = SectionSessionCodes::defaultSession(cycle);
    }
    switch (kind) {
    case PushKind::Deletion:
        // Subject row 40 of class 12 is deleted at "/classes/12/matieres/40".
        plan.request = HttpRequest::del(list + QLatin1Char('/') + QString::number(id));
        break;
    case PushKind::Creation: {
        // The back end takes a list of subjects for a class; a list of one is sent, since each row
        // is pushed by itself.
        QJsonObject body{{QStringLiteral("matieres"), QJsonArray{double(matiereId)}},
                         {QStringLiteral("session"), session}};
        if (record.optionLycee && !record.optionLycee->isEmpty())
            body.insert(QStringLiteral("option_lycee"), *record.optionLycee);
        plan.request = HttpRequest::post(list, body);
        break;
    }
    case PushKind::Update: {
        // The whole row, every time: what the back end holds is this row.
        const QString item = list + QLatin1Char('/') + QString::number(id);
        // Absent coefficients go out as null, while an absent order goes out as 0. Because the row
        // is sent whole, a value cleared here is cleared there too.
        const QJsonObject body{{QStringLiteral("coefficient"), subjectNumberOrNull(record.coefficient)},
                               {QStringLiteral("coefficient_ss"), subjectNumberOrNull(record.coefficientSs)},
                               {QStringLiteral("coefficient_se"), subjectNumberOrNull(record.coefficientSe)},
                               {QStringLiteral("coefficient_sm"), subjectNumberOrNull(record.coefficientSm)},
                               {QStringLiteral("session"), session},
                               {QStringLiteral("option_lycee"), subjectTextOrNull(record.optionLycee)},
                               {QStringLiteral("ordre"), double(record.ordre.value_or(0))},
                               {QStringLiteral("exclure_moyenne"), record.exclureMoyenne}};
        plan.request = HttpRequest::put(item + QStringLiteral("/coefficient"), body);
        const QJsonObject competences{
            {QStringLiteral("competences"), QJsonArray::fromStringList(record.competences.value_or(QStringList()))}};
        // Competences have their own address, so they follow as a second request of the same plan.
        // An empty list is sent as well, otherwise the old competences would remain on the back
        // end.
        plan.then << HttpRequest::put(item + QStringLiteral("/competences"), competences);
        break;
    }
    }
    co_return plan;
}

} // namespace app
