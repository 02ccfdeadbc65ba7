/*
 * Reads, edits and synchronises schools and the users linked to each of them. A school edit is
 * saved to the local table first, then `finishWrite` or `deleteSchool` pushes the row and turns
 * the verdict into a message; `pushRequest` builds the HTTP request from the stored row, not from
 * the form. Activation, status change and connection go straight to the back end through
 * `onlineAction` and are never queued. Linked users travel as one whole set per school: it is
 * stored as pending, sent by `sendSet`, then replaced by the answer or marked refused. List reads
 * fall back to the local table when the back end cannot be read.
 */
#include "app/services/schools/school_api_service.h"

#include "app/database/app_database.h"
#include "app/database/daos/school_dao.h"
#include "app/database/daos/utilisateur_instance_dao.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/unit_of_work.h"
#include "app/database/temporary_ids.h"
#include "app/services/http/multipart_body.h"
#include "app/services/rest/row_pusher.h"
#include "app/utils/app_data_folder.h"
#include "app/utils/json_reader.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <exception>

namespace app {

namespace {

// Shown by `finishWrite` for a new school that cannot leave yet, and logged by `pushRequest` when
// it gives up on the same row.
const QString kLogoMissingText = QStringLiteral("Logo introuvable — école en attente de sync");
const QString kLogoRequiredText = QStringLiteral("Logo requis pour synchroniser cette école locale");
const QString kConnectionErrorText = QStringLiteral("Erreur de connexion");

void logSchoolLine(const QString &line)
{
    qDebug().noquote() << line;
}

RestPolicy schoolPolicy()
{
    // Ten seconds to connect and ten to receive; the other settings keep their defaults.
    RestPolicy policy;
    policy.connectTimeout = std::chrono::milliseconds(10000);
    policy.receiveTimeout = std::chrono::milliseconds(10000);
    return policy;
}

std::optional<qint64> schoolRowInteger(const QVariant &value)
{
    // A null column gives none instead of 0, so callers can tell "not set" from a real zero and
    // choose their own default.
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    if (ok)
        return number;
    // Reached when the value does not convert directly; its trimmed text gets a second, separate
    // parse before the value is given up.
    return json::parseIntegerText(value.toString().trimmed());
}

std::optional<double> schoolRowReal(const QVariant &value)
{
    // Same rule as for integers: null is none, never 0.0.
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (ok)
        return number;
    return json::parseDecimalText(value.toString().trimmed());
}

std::optional<QString> schoolRowText(const QVariantMap &row, const char *column)
{
    // A null column is none, while an empty text comes back as an empty text. Updates rely on that
    // difference: null is left out and "" is sent.
    const QVariant value = row.value(QString::fromLatin1(column));
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    return value.toString();
}

QString schoolDecimalText(double value)
{
    // Up to 15 significant digits without trailing zeros: 1500.0 gives "1500" and 0.1 + 0.2 gives
    // "0.3". From 1e15 upwards the text turns to exponent form.
    return QString::number(value, 'g', 15);
}

// A row's logo as a file part: only a file the row names inside the data
// folder. Never a `logo` or `logo_url` the back end sent.
std::optional<MultipartPart> schoolLogoPart(const QVariantMap &row)
{
    // Each failure below ends in none: no path, a path outside the data folder or an unreadable
    // file. `pushRequest` then builds no creation, or sends an update without a file.
    const std::optional<QString> path = schoolRowText(row, "logo_local_path");
    if (!path || path->trimmed().isEmpty())
        return std::nullopt;
    const std::optional<QString> contained = AppDataFolder::containedFile(*path);
    if (!contained)
        return std::nullopt;
    const std::optional<QByteArray> bytes = AppDataFolder::readContainedFile(*contained);
    if (!bytes)
        return std::nullopt;
    // Only the base name goes out, so the folders of this machine are not sent along with the
    // file.
    return MultipartPart::file(QStringLiteral("logo"), MultipartBody::baseFileName(*contained), *bytes);
}

bool schoolHasUsableLogo(const QVariantMap &row)
{
    // Tests the path only and reads no bytes. `schoolLogoPart` can therefore still give none for a
    // file that passes here but fails to read.
    const std::optional<QString> path = schoolRowText(row, "logo_local_path");
    return path && AppDataFolder::containedFile(*path).has_value();
}

// The optional fields a row carries, in the order the back end lists them.
struct SchoolOptionalField
{
    // The name of the field in the request, kept apart from the row's column even though the
    // entries below use the same word for both.
    const char *key;
    const char *column;
    // Read by the update branch of `pushRequest` alone; a creation sends the value's text as it
    // stands.
    bool integer;
};
const SchoolOptionalField kSchoolOptionalFields[] = {
    {"telephone2", "telephone2", false},        {"telephone3", "telephone3", false},
    {"color_navbar", "color_navbar", false},    {"color_text_navbar", "color_text_navbar", false},
    {"color_sidebar", "color_sidebar", false},  {"color_text_sidebar", "color_text_sidebar", false},
    {"debut_scolarite", "debut_scolarite", true},
};

QList<qint64> uniqueLinkedUserIds(const QList<UtilisateurInstance> &links)
{
    // Keeps the order of first appearance: links to users 4, 7 and 4 give 4, 7.
    QList<qint64> ids;
    QSet<qint64> seen;
    for (const UtilisateurInstance &link : links) {
        if (seen.contains(link.utilisateurId))
            continue;
        seen.insert(link.utilisateurId);
        ids << link.utilisateurId;
    }
    return ids;
}

std::optional<qint64> schoolJsonInteger(const QJsonValue &value)
{
    // Accepts a number or its text, so 12 and "12" both read as 12. A boolean, null, object or
    // missing value gives none.
    if (value.isDouble())
        return json::wholeReal(value.toDouble());
    if (value.isString())
        return json::parseIntegerText(value.toString().trimmed());
    return std::nullopt;
}

std::optional<QString> schoolJsonText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    // A number is turned into its text, so an identifier or telephone sent without quotes is kept.
    if (value.isDouble())
        return value.toVariant().toString();
    return std::nullopt;
}

} // namespace

// What `call` makes of an HTTP result. Without an answer the defaults remain: `answered` is false,
// the status is 0 and the body is empty.
struct SchoolApiService::Reply
{
    bool answered = false;
    int status = 0;
    QJsonObject body;
    QJsonValue data;
    // Needs status 200 exactly and a boolean true under "success". A 200 whose "success" is false,
    // missing or a text is not accepted.
    bool accepted() const { return answered && status == 200 && body.value(QStringLiteral("success")).toBool(); }
    QString message() const
    {
        // A message that is not text counts as empty, which lets callers put their own wording in
        // its place.
        const QJsonValue m = body.value(QStringLiteral("message"));
        return m.isString() ? m.toString() : QString();
    }
};

// ---- Result maps -----------------------------------------------------------

QVariantMap SchoolApiService::SchoolList::toResultMap() const
{
    QVariantList data;
    for (const School &school : schools)
        data << school.toMap();
    // The whole list is described as a single page. With 12 schools held and a total of 40
    // reported, `per_page` is 12 and `total` is 40; a total of 0 falls back to 12.
    const int count = int(schools.size());
    return {{QStringLiteral("success"), true},
            {QStringLiteral("data"), data},
            {QStringLiteral("pagination"),
             QVariantMap{{QStringLiteral("current_page"), 1},
                         {QStringLiteral("last_page"), 1},
                         {QStringLiteral("per_page"), count},
                         {QStringLiteral("total"), total > 0 ? total : count}}}};
}

QVariantMap SchoolApiService::SchoolWrite::toResultMap() const
{
    QVariantMap result = outcome.toResultMap();
    // A refused write carries no "data", even when `school` is filled, so a reader of the map
    // cannot take the local record for an accepted one.
    if (school && !outcome.refused())
        result.insert(QStringLiteral("data"), school->toMap());
    return result;
}

QVariantMap SchoolApiService::SchoolAction::toResultMap() const
{
    QVariantMap result{{QStringLiteral("success"), success}, {QStringLiteral("message"), message}};
    // 0 means that no answer came, so no status code is given.
    if (status != 0)
        result.insert(QStringLiteral("status_code"), status);
    // The parsed school wins over the raw data. The other branch tests for undefined as well as
    // null, because a body without a "data" key gives undefined.
    if (school)
        result.insert(QStringLiteral("data"), school->toMap());
    else if (!data.isUndefined() && !data.isNull())
        result.insert(QStringLiteral("data"), data.toVariant());
    return result;
}

QVariantMap SchoolApiService::Associations::toResultMap() const
{
    return {{QStringLiteral("success"), success},
            {QStringLiteral("message"), message.isEmpty() ? QVariant() : QVariant(message)},
            {QStringLiteral("data"), associationsToApiMaps(links)},
            {QStringLiteral("offline"), offline}};
}

// ---- Construction ----------------------------------------------------------

SchoolApiService::SchoolApiService(RestContext context, AppDatabase *database, QObject *parent)
    : RestServiceBase(QStringLiteral("SchoolApiService"), schoolPolicy(), std::move(context), parent)
    , m_database(database ? *database : AppDatabase::instance())
    , m_schools(std::make_unique<SchoolDao>(m_database))
    , m_links(std::make_unique<UtilisateurInstanceDao>(m_database))
{
}

SchoolApiService::~SchoolApiService() = default;

QCoro::Task<SchoolApiService *> SchoolApiService::onInit()
{
    // The flag is set before the client is requested, so later calls return without asking again.
    if (!m_initialized) {
        m_initialized = true;
        client();
    }
    co_return this;
}

QCoro::Task<SchoolApiService::Reply> SchoolApiService::call(HttpRequest request)
{
    const HttpResult result = co_await send(std::move(request));
    Reply reply;
    // A response counts as an answer whatever its status; refusals keep their status and body for
    // the caller to judge.
    if (const HttpResponse *response = result.anyResponse()) {
        reply.answered = true;
        reply.status = response->status;
        reply.body = response->object();
        reply.data = reply.body.value(QStringLiteral("data"));
    }
    co_return reply;
}

// ---- Reads -----------------------------------------------------------------

void SchoolApiService::sortSchools(QList<School> &schools)
{
    // Stable, so schools that `sortsBefore` ranks equal keep the order in which they were
    // gathered.
    std::stable_sort(schools.begin(), schools.end(), &School::sortsBefore);
}

QCoro::Task<SchoolApiService::SchoolList> SchoolApiService::localSchools(QString search)
{
    SchoolList list;
    QList<School> all;
    // A failed read is logged and leaves the list empty: the caller gets an empty result, not an
    // exception.
    try {
        all = co_await m_schools->getAllSchools();
    } catch (const std::exception &e) {
        logSchoolLine(QStringLiteral("❌ SchoolApiService: lecture locale impossible - ") + QString::fromUtf8(e.what()));
    }
    // Lower-cased but not trimmed, so spaces typed around the search count. An empty search keeps
    // every school.
    const QString needle = search.toLower();
    for (const School &school : std::as_const(all)) {
        if (!needle.isEmpty()) {
            const bool found = school.nom.toLower().contains(needle) || school.email.toLower().contains(needle) ||
                               school.telephone.toLower().contains(needle) ||
                               school.adresse.toLower().contains(needle) ||
                               (school.code && school.code->toLower().contains(needle));
            if (!found)
                continue;
        }
        list.schools << school;
    }
    // Counted after the filter, so it tells how many schools match, not how many are stored.
    list.total = int(list.schools.size());
    co_return list;
}

QCoro::Task<void> SchoolApiService::mergeLocalPending(QList<School> &schools) const
{
    // Schools changed here and not yet accepted may be absent from the back end's list. They are
    // added so that one made offline does not vanish from the screen once the connection returns.
    const QList<School> pending = co_await m_schools->getUnsyncedSchools();
    for (const School &row : pending) {
        if (!row.id)
            continue;
        // Matched on the id alone. When the back end already lists the school, its version stays
        // and the local row is not added a second time.
        const bool listed = std::any_of(schools.cbegin(), schools.cend(),
                                        [&row](const School &s) { return s.id == row.id; });
        if (!listed)
            schools << row;
    }
}

QCoro::Task<SchoolApiService::SchoolList> SchoolApiService::getSchools(int perPage, QString search,
                                                                       bool skipPendingSync)
{
    if (!isOnline())
        co_return co_await localSchools(search);
    SchoolList list;
    QSet<qint64> seen;
    int runningTotal = 0;
    // Becomes true once one page has been read to its end. While it is false, the function answers
    // from the local table.
    bool pageRead = false;
    try {
        // The loop header has no increment: `page` moves only at the bottom, after the pagination
        // has been checked. `kMaxPages` bounds the number of requests.
        for (int page = 1; page <= PagedRead::kMaxPages;) {
            QUrlQuery query;
            query.addQueryItem(QStringLiteral("page"), QString::number(page));
            query.addQueryItem(QStringLiteral("per_page"), QString::number(perPage));
            if (!search.isEmpty())
                query.addQueryItem(QStringLiteral("search"), search);
            HttpRequest pageRequest = HttpRequest::get(kResource, query);
            const HttpResult result = co_await send(std::move(pageRequest));
            // A request that fails on a later page discards the earlier pages too, and the whole
            // answer comes from the local table.
            if (!result.ok())
                co_return co_await localSchools(search);
            const HttpResponse &response = result.response();
            const QJsonObject body = response.object();
            // Unlike a failed request, a refused page ends the loop but keeps the pages already
            // read. When it is the first page, `pageRead` is still false and the local list is
            // used.
            if (response.status != 200 || body.value(QStringLiteral("success")) != QJsonValue(true))
                break;
            for (const QJsonValue &item : body.value(QStringLiteral("data")).toArray()) {
                if (!item.isObject()) {
                    logSchoolLine(QStringLiteral("⚠️ SchoolApiService: élément de liste ignoré (pas un objet)"));
                    continue;
                }
                // The try block covers one school, so a row that cannot be parsed or stored is
                // logged and skipped without losing the rest of the page.
                try {
                    const School school = School::fromJson(item.toObject());
                    if (school.id) {
                        // Rows can shift from one page to the next while the list is being read. A
                        // repeated id is dropped, and a school without an id cannot be compared
                        // and is kept.
                        if (seen.contains(*school.id))
                            continue;
                        seen.insert(*school.id);
                    }
                    // With `skipPendingSync` the read leaves the local table alone: nothing is
                    // stored here and no waiting schools are merged in below.
                    if (!skipPendingSync) {
                        const SchoolDao::OfflineInputs none;
                        co_await m_schools->insertOrUpdate(school, true, none, true);
                    }
                    list.schools << school;
                } catch (const std::exception &e) {
                    logSchoolLine(QStringLiteral("⚠️ SchoolApiService: école ignorée - ") + QString::fromUtf8(e.what()));
                }
            }
            pageRead = true;
            const QJsonValue pagination = body.value(QStringLiteral("pagination"));
            if (!pagination.isObject()) {
                runningTotal = int(list.schools.size());
                break;
            }
            const QJsonObject p = pagination.toObject();
            // A missing `last_page` reads as the current page, which makes `next` exceed it and
            // ends the loop.
            const int lastPage = int(schoolJsonInteger(p.value(QStringLiteral("last_page"))).value_or(page));
            const auto total = schoolJsonInteger(p.value(QStringLiteral("total")));
            runningTotal = total ? int(*total) : int(list.schools.size());
            const auto current = schoolJsonInteger(p.value(QStringLiteral("current_page")));
            // On page 2 of 5, a `current_page` of 2 gives 3 and the loop goes on. An answer that
            // still says 1 gives 2, which is no progress, and the loop stops.
            const int next = int(current.value_or(page) + 1);
            // A page number that does not move on would loop for ever.
            if (next <= page || next > lastPage)
                break;
            page = next;
        }
    } catch (const std::exception &e) {
        logSchoolLine(QStringLiteral("❌ SchoolApiService: lecture des écoles - ") + QString::fromUtf8(e.what()));
        // What was read is abandoned: the local answer.
        pageRead = false;
    }
    if (!pageRead)
        co_return co_await localSchools(search);
    if (!skipPendingSync)
        co_await mergeLocalPending(list.schools);
    sortSchools(list.schools);
    // The total is the one from the last page read; 0 falls back to the number of schools held.
    list.total = runningTotal > 0 ? runningTotal : int(list.schools.size());
    list.fromServer = true;
    co_return list;
}

// ---- Writes ----------------------------------------------------------------

QString SchoolApiService::logoFolder()
{
    return QDir(AppDataFolder::path()).filePath(QStringLiteral("school_logos"));
}

std::optional<QString> SchoolApiService::importLogo(const QString &picked)
{
    const QFileInfo source(picked);
    // A blank path, a folder or a missing file gives none before any folder is created.
    if (picked.trimmed().isEmpty() || !source.isFile())
        return std::nullopt;
    // Already one of ours: kept as it is.
    if (const auto contained = AppDataFolder::containedFile(picked))
        if (contained->startsWith(QDir(logoFolder()).canonicalPath() + QLatin1Char('/')))
            return contained;
    // Each import gets a folder of its own. Two logos both called "logo.png" therefore never
    // collide, and the file keeps the name that is later sent to the back end.
    const QString folder = QDir(logoFolder()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!QDir().mkpath(folder))
        return std::nullopt;
    const QString target = QDir(folder).filePath(MultipartBody::baseFileName(picked));
    // `QFile::copy` does not overwrite and reports failure, so a target that exists already also
    // ends in none.
    if (!QFile::copy(picked, target))
        return std::nullopt;
    // The path is returned in the form `containedFile` gives it, the same check `schoolLogoPart`
    // applies before it reads the file.
    return AppDataFolder::containedFile(target);
}

// The common end of a creation and an update, called once the row is stored. It pushes the row,
// reads it back and chooses the message. `online` is taken by the caller just before, so one value
// serves both the push and the wording.
QCoro::Task<SchoolApiService::SchoolWrite> SchoolApiService::finishWrite(qint64 localId, bool online, QString savedText,
                                                                         QString failedText, QString keptText)
{
    SchoolWrite write;
    const QVariant stored0(localId);
    write.outcome = co_await pushStoredRow(kTable, stored0, online);
    std::optional<School> stored;
    // A creation that succeeds gives the row a new id: a school saved under -3 may now be 41. The
    // record is looked up under the id of the outcome first, as nothing may be left under the old
    // one.
    if (write.outcome.saved() && write.outcome.id.isValid() && !write.outcome.id.isNull()) {
        const QVariant serverId(write.outcome.id.toLongLong());
        stored = co_await m_schools->byIdIncludingDeleted(serverId);
    }
    // Covers the refused and kept outcomes, and a saved row not found under the id it was given.
    // Deleted rows count too, so the caller sees the state as stored.
    if (!stored)
        stored = co_await m_schools->byIdIncludingDeleted(stored0);
    write.school = stored;
    WriteOutcome &outcome = write.outcome;
    if (outcome.saved()) {
        if (outcome.message.isEmpty())
            outcome.message = savedText;
    } else if (outcome.refused()) {
        // The back end's own message wins; these texts fill in only when it sent none.
        if (outcome.message.isEmpty())
            outcome.message = outcome.status == 422 ? QStringLiteral("Erreur de validation") : failedText;
    } else {
        // Replaced whatever the outcome says, since the change is stored and merely waits.
        outcome.message = keptText;
        // Being online and still waiting may simply mean that the logo is missing, because
        // `pushRequest` builds no creation without one. The row is read again to tell that case,
        // which waiting alone will not solve.
        if (localId < 0 && online) {
            const auto row = co_await m_schools->table().rowById(localId, true);
            if (row && !schoolHasUsableLogo(*row))
                outcome.message = kLogoMissingText;
        }
    }
    co_return write;
}

QCoro::Task<SchoolApiService::SchoolWrite> SchoolApiService::createSchool(SchoolInput input, AdminInput admin)
{
    SchoolWrite refusedWrite;
    // Checked before anything is written, because the creation request cannot be built without a
    // file.
    if (!input.logoFile || input.logoFile->trimmed().isEmpty()) {
        refusedWrite.outcome = WriteOutcome::refusedOutcome(0, QStringLiteral("Logo requis pour créer l'école"));
        co_return refusedWrite;
    }
    // Copied into the data folder at once: the push may happen much later, when the file the user
    // picked has moved or gone.
    const std::optional<QString> logo = importLogo(*input.logoFile);

    School school;
    school.nom = input.nom;
    school.userId = input.fondateur;
    school.devise = input.devise;
    school.adresse = input.adresse;
    school.telephone = input.telephone;
    school.telephone2 = input.telephone2;
    school.telephone3 = input.telephone3;
    school.email = input.email;
    school.ire = input.ire;
    school.dce = input.dce;
    school.colorNavbar = input.colorNavbar;
    school.colorTextNavbar = input.colorTextNavbar;
    school.colorSidebar = input.colorSidebar;
    school.colorTextSidebar = input.colorTextSidebar;
    school.moisScolarite = input.moisScolarite;
    school.avanceScolarite = input.avanceScolarite;
    school.debutScolarite = input.debutScolarite;
    school.isActive = true;
    school.createdAt = PreciseDateTime::now();
    school.updatedAt = school.createdAt;

    SchoolDao::OfflineInputs inputs;
    // The administrator's account is the back end's to create: only what the
    // creation sends is kept, until it is accepted.
    inputs.adminEmail = admin.email.isEmpty() ? input.email : admin.email;
    // Kept beside the school for `pushRequest`, which reads them back from the `admin_prenom` and
    // `admin_nom` columns when it builds the creation.
    inputs.adminPrenom = admin.prenom;
    inputs.adminNom = admin.nom;
    inputs.adminTelephone = input.telephone;
    // None when the copy failed. The school is still saved, but it waits, and `finishWrite`
    // answers with the missing logo text when online.
    inputs.logoLocalPath = logo;

    qint64 localId = 0;
    try {
        SqliteConnection *db = co_await m_database.database();
        UnitOfWork unit(*db);
        // Taken in the same unit as the insert, so an id is not used up without its row. The id is
        // negative, which other methods test to recognise a school the back end has not accepted.
        localId = TemporaryIds::take(unit.db());
        school.id = localId;
        m_schools->insertOrUpdateOn(unit.db(), school, false, inputs);
        unit.commit();
    } catch (const std::exception &e) {
        logSchoolLine(QStringLiteral("❌ SchoolApiService: enregistrement local - ") + QString::fromUtf8(e.what()));
        refusedWrite.outcome = WriteOutcome::refusedOutcome(0, QStringLiteral("Impossible d'enregistrer l'école localement"));
        co_return refusedWrite;
    }
    // Asked only after the commit: from here on a lost connection delays the sending but cannot
    // lose the school.
    const bool online = isOnline();
    co_return co_await finishWrite(localId, online, QStringLiteral("École créée avec succès"),
                                   QStringLiteral("Erreur lors de la création de l'école"),
                                   QStringLiteral("École créée localement (sera synchronisée plus tard)"));
}

QCoro::Task<SchoolApiService::SchoolWrite> SchoolApiService::updateSchool(qint64 id, SchoolInput input)
{
    const QVariant key(id);
    // The live row is preferred; a deleted one is taken next, and saving it below brings it back
    // to life.
    std::optional<School> record = co_await m_schools->byId(key);
    if (!record)
        record = co_await m_schools->byIdIncludingDeleted(key);
    std::optional<QString> logo;
    if (input.logoFile && !input.logoFile->trimmed().isEmpty())
        logo = importLogo(*input.logoFile);
    if (id < 0) {
        // Never accepted by the back end: it goes as a creation, which
        // needs its logo.
        const auto row = co_await m_schools->table().rowById(id, true);
        // Needs a stored record and a logo, either the one just imported or one the row already
        // holds. Otherwise the edit is refused before anything is written, as the creation could
        // not be sent.
        if (!record || (!logo && !(row && schoolHasUsableLogo(*row)))) {
            SchoolWrite refused;
            refused.outcome = WriteOutcome::refusedOutcome(0, kLogoRequiredText);
            co_return refused;
        }
    }
    // Only an id the back end gave can arrive here without a row. A bare record is made so that
    // the edit can still be stored and pushed.
    if (!record) {
        School made;
        made.id = id;
        made.isActive = true;
        made.createdAt = PreciseDateTime::now();
        record = made;
    }
    SchoolChanges changes;
    changes.userId = input.fondateur;
    changes.devise = input.devise;
    changes.telephone2 = input.telephone2;
    changes.telephone3 = input.telephone3;
    changes.ire = input.ire;
    changes.dce = input.dce;
    changes.colorNavbar = input.colorNavbar;
    changes.colorTextNavbar = input.colorTextNavbar;
    changes.colorSidebar = input.colorSidebar;
    changes.colorTextSidebar = input.colorTextSidebar;
    changes.moisScolarite = input.moisScolarite;
    changes.avanceScolarite = input.avanceScolarite;
    changes.debutScolarite = input.debutScolarite;
    School merged = record->copyWith(input.nom, input.adresse, input.telephone, input.email, PreciseDateTime::now(),
                                     changes);
    merged.id = id;
    // Editing a school that waits for its deletion cancels the deletion, since the row is saved as
    // live.
    merged.isDeleted = false;
    SchoolDao::OfflineInputs inputs;
    inputs.logoLocalPath = logo;
    try {
        // The `false` stores the row as not synced, so it stays waiting until the push has been
        // judged.
        co_await m_schools->insertOrUpdate(merged, false, inputs);
    } catch (const std::exception &e) {
        logSchoolLine(QStringLiteral("❌ SchoolApiService: enregistrement local - ") + QString::fromUtf8(e.what()));
        SchoolWrite failed;
        failed.outcome = WriteOutcome::refusedOutcome(0, QStringLiteral("Impossible d'enregistrer l'école localement"));
        co_return failed;
    }
    const bool online = isOnline();
    co_return co_await finishWrite(id, online, QStringLiteral("École modifiée avec succès"),
                                   QStringLiteral("Erreur lors de la modification de l'école"),
                                   QStringLiteral("École modifiée localement (sera synchronisée plus tard)"));
}

QCoro::Task<SchoolApiService::SchoolWrite> SchoolApiService::deleteSchool(qint64 id)
{
    SchoolWrite write;
    const QVariant storedId(id);
    const std::optional<School> live = co_await m_schools->byId(storedId);
    // Only live rows count, so deleting the same school a second time is refused here and sends
    // nothing.
    if (!live) {
        write.outcome = WriteOutcome::refusedOutcome(0, QStringLiteral("École non trouvée"));
        co_return write;
    }
    // A negative id settles the question. For a positive one the DAO is asked whether the row
    // exists only here.
    bool localOnly = id < 0;
    if (!localOnly)
        localOnly = co_await m_schools->isLocalOnly(id);
    if (localOnly) {
        // Never sent: nothing to tell the back end.
        co_await m_schools->deletePermanently(storedId);
        // The links go with the school; left behind, a pending set would belong to a school that
        // is no longer there.
        co_await m_links->removeForInstance(id);
        write.outcome = WriteOutcome::savedOutcome(QVariant(id), QStringLiteral("École supprimée localement"));
        co_return write;
    }
    // The mark is set before the push, which is given the id alone and takes the rest from the
    // stored row. If the push cannot run, the mark keeps the deletion waiting.
    co_await m_schools->softDelete(storedId);
    const bool online = isOnline();
    write.outcome = co_await pushStoredRow(kTable, storedId, online);
    // Gone on the back end already: the step marked the deletion done.
    if (write.outcome.refused() && write.outcome.status == 404)
        write.outcome = WriteOutcome::savedOutcome(storedId);
    WriteOutcome &outcome = write.outcome;
    if (outcome.saved()) {
        if (outcome.message.isEmpty())
            outcome.message = QStringLiteral("École supprimée avec succès");
    } else if (outcome.refused()) {
        if (outcome.message.isEmpty())
            outcome.message = QStringLiteral("Erreur lors de la suppression de l'école");
        // Deleted rows are included in this read, so the caller receives the school in whatever
        // state the refusal left it.
        write.school = co_await m_schools->byIdIncludingDeleted(storedId);
    } else {
        outcome.message = QStringLiteral("École supprimée localement (sera synchronisée plus tard)");
    }
    co_return write;
}

QCoro::Task<SchoolApiService::SchoolAction> SchoolApiService::onlineAction(HttpRequest request, QString offlineText,
                                                                           QString savedText, QString failedText,
                                                                           bool storesRecord)
{
    SchoolAction action;
    // These actions are not saved for later. Offline, the prepared request is dropped and the user
    // must ask again.
    if (!isOnline()) {
        action.message = offlineText;
        co_return action;
    }
    try {
        const Reply reply = co_await call(std::move(request));
        // Copied before the answer is judged, so a refusal also carries its status; it is 0 when
        // nothing answered.
        action.status = reply.status;
        if (!reply.answered) {
            action.message = kConnectionErrorText;
            co_return action;
        }
        if (reply.accepted()) {
            action.success = true;
            action.message = reply.message().isEmpty() ? savedText : reply.message();
            action.data = reply.data;
            // The school is stored as synced only when the caller says that the answer is a school
            // record and the data really is an object.
            if (storesRecord && reply.data.isObject()) {
                const School school = School::fromJson(reply.data.toObject());
                const SchoolDao::OfflineInputs none;
                co_await m_schools->insertOrUpdate(school, true, none, true);
                action.school = school;
            }
            co_return action;
        }
        // Without a message from the back end, a 2xx that was not accepted gives the action's own
        // failure text, and any other status gives the connection text.
        const bool twoHundreds = reply.status >= 200 && reply.status < 300;
        action.message = reply.message().isEmpty() ? (twoHundreds ? failedText : kConnectionErrorText) : reply.message();
    } catch (const std::exception &e) {
        logSchoolLine(QStringLiteral("❌ SchoolApiService: ") + QString::fromUtf8(e.what()));
        // Success may already be true at this point: the back end accepted the action, then
        // storing the record failed. It is put back to false so that the result agrees with its
        // message.
        action.success = false;
        action.message = QStringLiteral("Erreur inattendue");
    }
    co_return action;
}

QCoro::Task<SchoolApiService::SchoolAction> SchoolApiService::activerSchool(qint64 id)
{
    HttpRequest request = HttpRequest::post(itemPath(kResource, id) + QStringLiteral("/activer"), QJsonObject());
    // The final `true` stores the returned school, so the local row shows the new state without
    // another read.
    co_return co_await onlineAction(std::move(request), QStringLiteral("Activation impossible hors ligne"),
                                    QStringLiteral("École activée"), QStringLiteral("Erreur lors de l'activation"),
                                    true);
}

QCoro::Task<SchoolApiService::SchoolAction> SchoolApiService::changeSchoolStatut(qint64 id, QString statut,
                                                                                 QString motifRefus)
{
    // The reason is added only when there is one; an empty reason leaves the key out of the body.
    QJsonObject body{{QStringLiteral("statut"), statut}};
    if (!motifRefus.isEmpty())
        body.insert(QStringLiteral("motif_refus"), motifRefus);
    HttpRequest request = HttpRequest::post(itemPath(kResource, id) + QStringLiteral("/statut"), body);
    co_return co_await onlineAction(std::move(request), QStringLiteral("Changement de statut impossible hors ligne"),
                                    QStringLiteral("Statut mis à jour"),
                                    QStringLiteral("Erreur lors du changement de statut"), true);
}

QCoro::Task<SchoolApiService::SchoolAction> SchoolApiService::connectSchool(qint64 id)
{
    HttpRequest request = HttpRequest::post(itemPath(kResource, id) + QStringLiteral("/connect"));
    // The final `false` keeps the answer out of the schools table; the caller reads it from the
    // action's `data`.
    co_return co_await onlineAction(std::move(request), QStringLiteral("Connexion à une école impossible hors ligne"),
                                    QStringLiteral("Connexion effectuée avec succès"),
                                    QStringLiteral("Erreur lors de la connexion"), false);
}

// ---- Linked users ----------------------------------------------------------

QList<UtilisateurInstance> SchoolApiService::parseAssociationPayload(const QJsonValue &data, qint64 instanceId)
{
    QList<UtilisateurInstance> links;
    // Anything but an array gives an empty list, the same result as an array without usable
    // entries.
    if (!data.isArray())
        return links;
    for (const QJsonValue &item : data.toArray()) {
        if (!item.isObject())
            continue;
        const QJsonObject element = item.toObject();
        const QJsonValue userValue = element.value(QStringLiteral("utilisateur"));
        const QJsonObject user = userValue.isObject() ? userValue.toObject() : QJsonObject();
        // The id at the top level wins over the one inside "utilisateur". An entry with neither is
        // skipped, since a link must name its user.
        std::optional<qint64> userId = schoolJsonInteger(element.value(QStringLiteral("utilisateur_id")));
        if (!userId)
            userId = schoolJsonInteger(user.value(QStringLiteral("id")));
        if (!userId)
            continue;
        UtilisateurInstance link;
        link.id = schoolJsonInteger(element.value(QStringLiteral("id")));
        link.uuid = schoolJsonText(element.value(QStringLiteral("uuid")));
        // true or the number 1; the text "1" is not a flag here.
        const QJsonValue active = element.value(QStringLiteral("is_active"));
        link.isActive = (active.isBool() && active.toBool()) || (active.isDouble() && active.toDouble() == 1.0);
        link.utilisateurId = *userId;
        // Taken from the caller and not from the entry, so the rows always belong to the school
        // that was asked about.
        link.instanceId = instanceId;
        link.utilisateurNom = schoolJsonText(user.value(QStringLiteral("nom")));
        link.utilisateurPrenom = schoolJsonText(user.value(QStringLiteral("prenom")));
        link.utilisateurEmail = schoolJsonText(user.value(QStringLiteral("email")));
        link.utilisateurTelephone = schoolJsonText(user.value(QStringLiteral("telephone")));
        // The label may come nested, as role.nom, or flat, as role_label. `associationToApiMap`
        // writes the flat key always and the nested one when there is a label. The school's name
        // below is read in the same two ways.
        const QJsonValue role = user.value(QStringLiteral("role"));
        if (role.isObject())
            link.roleLabel = schoolJsonText(role.toObject().value(QStringLiteral("nom")));
        else
            link.roleLabel = schoolJsonText(user.value(QStringLiteral("role_label")));
        const QJsonValue instance = user.value(QStringLiteral("instance"));
        if (instance.isObject())
            link.instanceName = schoolJsonText(instance.toObject().value(QStringLiteral("nom")));
        else
            link.instanceName = schoolJsonText(user.value(QStringLiteral("instance_name")));
        link.syncStatus = QStringLiteral("synced");
        links << link;
    }
    return links;
}

QVariantMap SchoolApiService::associationToApiMap(const UtilisateurInstance &link)
{
    // Missing names and contacts become empty texts, while a missing role or school name stays
    // null, so readers can tell that it is unknown.
    QVariantMap user{{QStringLiteral("id"), link.utilisateurId},
                     {QStringLiteral("nom"), link.utilisateurNom.value_or(QString())},
                     {QStringLiteral("prenom"), link.utilisateurPrenom.value_or(QString())},
                     {QStringLiteral("email"), link.utilisateurEmail.value_or(QString())},
                     {QStringLiteral("telephone"), link.utilisateurTelephone.value_or(QString())},
                     {QStringLiteral("role_label"), link.roleLabel ? QVariant(*link.roleLabel) : QVariant()},
                     {QStringLiteral("instance_name"), link.instanceName ? QVariant(*link.instanceName) : QVariant()}};
    // Added only for a known label: an empty role object would otherwise win over the flat key in
    // code that looks for the object first.
    if (link.roleLabel)
        user.insert(QStringLiteral("role"), QVariantMap{{QStringLiteral("nom"), *link.roleLabel}});
    return {{QStringLiteral("id"), link.id ? QVariant(*link.id) : QVariant()},
            {QStringLiteral("uuid"), link.uuid ? QVariant(*link.uuid) : QVariant()},
            {QStringLiteral("is_active"), link.isActive},
            {QStringLiteral("instance_id"), link.instanceId},
            {QStringLiteral("utilisateur_id"), link.utilisateurId},
            {QStringLiteral("utilisateur"), user}};
}

QVariantList SchoolApiService::associationsToApiMaps(const QList<UtilisateurInstance> &links)
{
    QVariantList maps;
    for (const UtilisateurInstance &link : links)
        maps << associationToApiMap(link);
    return maps;
}

QCoro::Task<WriteOutcome> SchoolApiService::sendSet(qint64 instanceId, QList<qint64> userIds,
                                                    std::function<bool()> stillValid,
                                                    QList<UtilisateurInstance> *stored)
{
    // The whole set is sent each time, not the differences. An empty list goes out as an empty
    // array, the way to ask for a school without linked users.
    QJsonArray ids;
    for (qint64 id : userIds)
        ids.append(id);
    const QJsonObject body{{QStringLiteral("utilisateur_ids"), ids}};
    HttpRequest request = HttpRequest::put(itemPath(kResource, instanceId) + QStringLiteral("/utilisateurs"), body);
    const Reply reply = co_await call(std::move(request));
    const bool success = reply.body.value(QStringLiteral("success")).toBool();
    WriteOutcome outcome = WriteOutcome::fromAnswer(reply.answered, reply.status, success, reply.body.toVariantMap());
    // Asked again after the wait, because the caller's conditions may have changed meanwhile. The
    // verdict is still returned, but the local rows are left as they were. An empty function means
    // there is nothing to check.
    if (stillValid && !stillValid())
        co_return outcome;
    if (outcome.saved()) {
        const QList<UtilisateurInstance> links = parseAssociationPayload(reply.data, instanceId);
        // The stored set becomes what the back end answered, which may differ from what was sent.
        co_await m_links->replaceForInstance(instanceId, true, links);
        if (stored)
            *stored = links;
    } else if (outcome.refused()) {
        // The refused set is kept and marked with its message. An outcome that is neither saved
        // nor refused changes nothing, so the set goes on waiting.
        co_await m_links->markSetRefused(instanceId, outcome.message);
        logSchoolLine(QStringLiteral("⚠️ SchoolApiService: associations refusées (école %1) - %2")
                          .arg(instanceId)
                          .arg(outcome.message));
    }
    co_return outcome;
}

QCoro::Task<SchoolApiService::Associations> SchoolApiService::getInstanceUtilisateurs(qint64 instanceId)
{
    Associations answer;
    if (isOnline()) {
        try {
            const std::optional<QString> before = co_await m_links->setStatus(instanceId);
            // Local changes go out before the read, so that the answer can already include them. A
            // school under a temporary id is left out, as the back end does not know that id.
            if (before == QStringLiteral("pending") && instanceId > 0) {
                const QList<UtilisateurInstance> local = co_await m_links->getByInstance(instanceId);
                const QList<qint64> ids = uniqueLinkedUserIds(local);
                // An empty function, so `sendSet` skips its validity test and always applies the
                // verdict.
                const std::function<bool()> always;
                co_await sendSet(instanceId, ids, always, nullptr);
            }
            // A set still waiting (or refused) stays as saved here: the back
            // end's older set must not replace it.
            const std::optional<QString> after = co_await m_links->setStatus(instanceId);
            // No status means that nothing is waiting or refused, the only case in which the local
            // rows may be replaced.
            if (!after) {
                HttpRequest read = HttpRequest::get(itemPath(kResource, instanceId) + QStringLiteral("/utilisateurs"));
                const Reply reply = co_await call(std::move(read));
                if (reply.accepted()) {
                    // An accepted answer with null data is read as an empty set, and the stored
                    // links are replaced by none.
                    answer.links = parseAssociationPayload(reply.data.isNull() ? QJsonValue(QJsonArray()) : reply.data,
                                                           instanceId);
                    co_await m_links->replaceForInstance(instanceId, true, answer.links);
                    co_return answer;
                }
            }
        } catch (const std::exception &e) {
            logSchoolLine(QStringLiteral("⚠️ SchoolApiService: associations - ") + QString::fromUtf8(e.what()));
        }
    }
    // Reached offline, after an error or a refused read, and when the local set must be kept.
    answer.links = co_await m_links->getByInstance(instanceId);
    const bool online = isOnline();
    answer.offline = !online;
    // An empty list is explained only when offline; online it may simply mean that the school has
    // no linked users.
    if (answer.links.isEmpty() && !online)
        answer.message = QStringLiteral("Associations indisponibles hors ligne (cache vide)");
    co_return answer;
}

QCoro::Task<SchoolApiService::Associations> SchoolApiService::syncInstanceUtilisateurs(qint64 instanceId,
                                                                                       QList<qint64> userIds,
                                                                                       QList<User> users)
{
    // Indexed by id so that the links below can take names from the users the caller holds. Users
    // without an id cannot be matched and are left out.
    QHash<qint64, User> byId;
    for (const User &user : users)
        if (user.id)
            byId.insert(*user.id, user);
    QList<UtilisateurInstance> links;
    for (qint64 userId : userIds) {
        UtilisateurInstance link;
        // Built from the two ids, user 12 in school 5 giving "local-12-5", so saving the same link
        // again gives the same uuid.
        link.uuid = QStringLiteral("local-%1-%2").arg(userId).arg(instanceId);
        link.utilisateurId = userId;
        link.instanceId = instanceId;
        link.isActive = true;
        const auto found = byId.constFind(userId);
        // A user the caller did not supply is still linked, only without a name or contact
        // details.
        if (found != byId.constEnd()) {
            link.utilisateurNom = found->nom;
            link.utilisateurPrenom = found->prenom;
            link.utilisateurEmail = found->email;
            link.utilisateurTelephone = found->telephone;
            link.roleLabel = found->roleLabel;
            link.instanceName = found->instanceName;
        }
        link.syncStatus = QStringLiteral("pending");
        links << link;
    }
    // One user is linked once: a repeat in the list keeps its first row.
    QList<UtilisateurInstance> rows;
    QSet<qint64> seen;
    for (const UtilisateurInstance &link : std::as_const(links)) {
        if (seen.contains(link.utilisateurId))
            continue;
        seen.insert(link.utilisateurId);
        rows << link;
    }
    // Saved as pending before any request, so the selection survives a failed send and can go out
    // later through `pushPendingSets`.
    co_await m_links->replaceForInstance(instanceId, false, rows);

    Associations answer;
    answer.links = rows;
    // The local result is assumed until the back end has judged the set; only a saved or refused
    // verdict clears this.
    answer.offline = true;
    if (!isOnline() || instanceId < 0) {
        // An establishment still under a temporary id waits for its own.
        answer.message = QStringLiteral("Associations enregistrées hors ligne (sync en attente)");
        answer.outcome = WriteOutcome::keptOutcome(answer.message);
        co_return answer;
    }
    QList<UtilisateurInstance> stored;
    WriteOutcome outcome;
    try {
        const std::function<bool()> always;
        outcome = co_await sendSet(instanceId, userIds, always, &stored);
    } catch (const std::exception &e) {
        // The set was stored before the request, so an exception here is reported as kept and not
        // as a failure.
        logSchoolLine(QStringLiteral("⚠️ SchoolApiService: associations - ") + QString::fromUtf8(e.what()));
        answer.message = QStringLiteral("Associations sauvegardées localement");
        answer.outcome = WriteOutcome::keptOutcome(answer.message);
        co_return answer;
    }
    if (outcome.saved()) {
        answer.links = stored;
        answer.offline = false;
        answer.message = outcome.message.isEmpty() ? QStringLiteral("Associations mises à jour") : outcome.message;
    } else if (outcome.refused()) {
        // A refusal is the only outcome here reported as unsuccessful; the rows in the answer are
        // still those chosen by the user.
        answer.success = false;
        answer.offline = false;
        answer.message = outcome.message.isEmpty() ? QStringLiteral("Erreur lors de la mise à jour des associations")
                                                   : outcome.message;
    } else if (outcome.status == 0) {
        // Status 0 means that no answer came. The branch below covers an answer that neither saved
        // nor refused the set, and its wording blames the server instead of the connection.
        answer.message = QStringLiteral("Associations sauvegardées localement (hors ligne)");
    } else {
        answer.message = QStringLiteral("Associations sauvegardées localement (sync serveur en échec)");
    }
    // The outcome takes the same message, so both ways of reading the result agree.
    outcome.message = answer.message;
    answer.outcome = outcome;
    co_return answer;
}

QCoro::Task<void> SchoolApiService::pushPendingSets(std::function<bool()> stillValid,
                                                    std::optional<WaitingAuthor> author)
{
    // Without an author given, only the sets waiting for the signed-in user are sent.
    const QList<qint64> instances = co_await m_links->pendingSetInstances(author.value_or(WaitingAuthor::signedIn()));
    for (qint64 instanceId : instances) {
        // Skipped, not dropped: the set stays pending and is looked at again on a later run, once
        // the school has its own id.
        if (instanceId < 0) {
            logSchoolLine(QStringLiteral("⏳ SchoolApiService: associations de l'école %1 en attente de son id serveur")
                              .arg(instanceId));
            continue;
        }
        // Tested before each set so that the run stops early; `sendSet` tests once more after its
        // answer, before touching the rows.
        if (stillValid && !stillValid())
            co_return;
        // Read just before sending, so the set holds the links as they are now and not as they
        // were when the run began.
        const QList<UtilisateurInstance> local = co_await m_links->getByInstance(instanceId);
        const QList<qint64> ids = uniqueLinkedUserIds(local);
        co_await sendSet(instanceId, ids, stillValid, nullptr);
    }
}

// ---- Synchronisation ---------------------------------------------------------

QCoro::Task<void> SchoolApiService::syncPendingLocalSchools()
{
    RowPusher *pusher = RowPusher::current();
    // Without a pusher or a connection nothing runs and the schools stay waiting; the caller gets
    // no sign of it.
    if (!pusher || !isOnline())
        co_return;
    co_await pusher->runStep(kSyncStep);
}

// Turns a stored row into the request for one pass. A deletion needs the id alone, a creation is
// always multipart because of its logo, and an update is multipart only when the row holds a
// usable logo. None means that there is nothing to send for this row now.
QCoro::Task<std::optional<HttpRequest>> SchoolApiService::pushRequest(QVariantMap row, RowPass pass) const
{
    const qint64 id = schoolRowInteger(row.value(QStringLiteral("id"))).value_or(0);
    if (pass == RowPass::Deletion)
        co_return HttpRequest::del(itemPath(kResource, id));

    const QString nom = row.value(QStringLiteral("nom")).toString();
    const QString telephone = row.value(QStringLiteral("telephone")).toString();
    const QString email = row.value(QStringLiteral("email")).toString();
    const QString adresse = row.value(QStringLiteral("adresse")).toString();
    const std::optional<MultipartPart> logo = schoolLogoPart(row);

    if (pass == RowPass::Creation) {
        if (!logo) {
            logSchoolLine(QStringLiteral("⚠️ SchoolApiService: ") + kLogoMissingText + QStringLiteral(" (%1)").arg(nom));
            // No request is built and the reason goes to the log; `finishWrite` tells the user the
            // same thing when it finds the row still waiting.
            co_return std::nullopt;
        }
        const QString adminEmail = schoolRowText(row, "admin_email").value_or(QString());
        QList<MultipartPart> parts;
        // The keys mix two subjects: "nomInstance" and "emailEcole" describe the school, "nom",
        // "prenom" and "email" its administrator, whose address falls back to the school's.
        // Missing values are sent with defaults: 1 for "fondateur", 0 for the two fee numbers and
        // an empty text for the rest.
        parts << MultipartPart::field(QStringLiteral("nomInstance"), nom)
              << MultipartPart::field(QStringLiteral("email"), adminEmail.isEmpty() ? email : adminEmail)
              << MultipartPart::field(QStringLiteral("telephone"), telephone)
              << MultipartPart::field(QStringLiteral("prenom"), schoolRowText(row, "admin_prenom").value_or(QString()))
              << MultipartPart::field(QStringLiteral("nom"), schoolRowText(row, "admin_nom").value_or(QString()))
              << MultipartPart::field(QStringLiteral("fondateur"),
                                      QString::number(schoolRowInteger(row.value(QStringLiteral("user_id"))).value_or(1)))
              << MultipartPart::field(QStringLiteral("ire"), schoolRowText(row, "ire").value_or(QString()))
              << MultipartPart::field(QStringLiteral("dce"), schoolRowText(row, "dce").value_or(QString()))
              << MultipartPart::field(QStringLiteral("emailEcole"), email)
              << MultipartPart::field(QStringLiteral("devise"), schoolRowText(row, "devise").value_or(QString()))
              << MultipartPart::field(
                     QStringLiteral("mois_scolarite"),
                     QString::number(schoolRowInteger(row.value(QStringLiteral("mois_scolarite"))).value_or(0)))
              << MultipartPart::field(
                     QStringLiteral("avance_scolarite"),
                     schoolDecimalText(schoolRowReal(row.value(QStringLiteral("avance_scolarite"))).value_or(0.0)))
              << *logo << MultipartPart::field(QStringLiteral("adresse"), adresse);
        // Null columns are left out here, unlike the fields above, which are always present.
        for (const SchoolOptionalField &field : kSchoolOptionalFields) {
            const QVariant value = row.value(QString::fromLatin1(field.column));
            if (value.isNull() || !value.isValid())
                continue;
            parts << MultipartPart::field(QString::fromLatin1(field.key), value.toString());
        }
        co_return HttpRequest::post(kResource).withMultipart(parts);
    }

    // An update: the four fields always, the others when the row holds a
    // value (an emptied one is "" and goes as such).
    const QString path = itemPath(kResource, id);
    // Keeps the raw value with its kind, because the same list is written below either as form
    // text or as typed JSON.
    struct Field
    {
        QString key;
        QVariant value;
        bool integer = false;
        bool real = false;
    };
    QList<Field> fields{{QStringLiteral("nomInstance"), nom},
                        {QStringLiteral("telephone"), telephone}};
    // Adds a field only when the column is not null, so an update does not overwrite a value on
    // the back end with one this row never had.
    const auto addOptional = [&row, &fields](const char *key, const char *column, bool integer, bool real) {
        const QVariant value = row.value(QString::fromLatin1(column));
        if (value.isNull() || !value.isValid())
            return;
        fields.append({QString::fromLatin1(key), value, integer, real});
    };
    addOptional("fondateur", "user_id", true, false);
    addOptional("ire", "ire", false, false);
    addOptional("dce", "dce", false, false);
    fields.append({QStringLiteral("emailEcole"), email});
    addOptional("devise", "devise", false, false);
    addOptional("mois_scolarite", "mois_scolarite", true, false);
    addOptional("avance_scolarite", "avance_scolarite", false, true);
    fields.append({QStringLiteral("adresse"), adresse});
    for (const SchoolOptionalField &field : kSchoolOptionalFields)
        addOptional(field.key, field.column, field.integer, false);

    // A file needs a multipart body, so the update goes out as a POST whose `_method` field says
    // PUT. Without a logo it is a plain PUT with JSON.
    if (logo) {
        QList<MultipartPart> parts;
        for (const Field &field : std::as_const(fields)) {
            // Form fields are text, so numbers are normalised first: a stored 1500.0 becomes
            // "1500". A number that cannot be read is sent as 0 here.
            QString text = field.value.toString();
            if (field.integer)
                text = QString::number(schoolRowInteger(field.value).value_or(0));
            else if (field.real)
                text = schoolDecimalText(schoolRowReal(field.value).value_or(0.0));
            parts << MultipartPart::field(field.key, text);
        }
        parts << MultipartPart::field(QStringLiteral("_method"), QStringLiteral("PUT")) << *logo;
        co_return HttpRequest::post(path).withMultipart(parts);
    }
    QJsonObject body;
    for (const Field &field : std::as_const(fields)) {
        // JSON keeps the numbers typed, and one that cannot be read is left out of the body
        // instead of being sent as 0.
        if (field.integer) {
            if (const auto number = schoolRowInteger(field.value))
                body.insert(field.key, *number);
        } else if (field.real) {
            if (const auto number = schoolRowReal(field.value))
                body.insert(field.key, *number);
        } else {
            body.insert(field.key, field.value.toString());
        }
    }
    co_return HttpRequest::put(path, body);
}

QCoro::Task<void> SchoolApiService::storeListedSchool(QJsonObject json, bool fromServer) const
{
    const School school = School::fromJson(json);
    const SchoolDao::OfflineInputs none;
    // Stored as synced and without offline inputs: a listed school brings no logo path or
    // administrator details of its own.
    co_await m_schools->insertOrUpdate(school, true, none, fromServer);
}

QJsonObject SchoolApiService::serverRowOf(const QVariantMap &row, QJsonObject answer)
{
    // The local row is the base and the answer is laid over it key by key. If the row has a motto
    // and the answer holds only an id and a name, the motto stays while the id and name are the
    // back end's. A key the answer sends as null replaces the local value too.
    School local = SchoolDao::fromRow(row);
    // The local path shown until the back end's logo is known is not a
    // logo of the back end's.
    local.logoUrl.reset();
    QJsonObject merged = local.toJson();
    for (auto it = answer.begin(); it != answer.end(); ++it)
        merged.insert(it.key(), it.value());
    return merged;
}

SchoolApiService::RowWrite SchoolApiService::serverRowWrite(QJsonObject json) const
{
    // Parsed now, so that the returned function only has to write. It holds its own copy of the
    // school but merely borrows the DAO, and so must run while this service lives. The insert uses
    // the connection it is given, inside whatever transaction the caller has open.
    const School school = School::fromJson(json);
    const SchoolDao *dao = m_schools.get();
    return [dao, school](SqliteConnection &db) { dao->insertOrUpdateOn(db, school, true, {}, false); };
}

} // namespace app
