/*
 * Drives the establishments service and its sync step against a temporary database and a scripted
 * fake back end, then checks three things: what the caller got, what the tables hold and which
 * requests went out. A test builds an Env, usually wraps it in SchoolsFixture, scripts answers by
 * method and path, calls the service or runs the step, and reads back rows and recorded requests.
 * The service registry and the data folder override are shared by the whole process, so the
 * fixture sets them up and undoes them around each test that uses it. Answers must be scripted
 * before the call that needs them, and switching connectivity decides whether a call sends at once
 * or keeps its work locally.
 */
#include "tests/services/sync/sync_test_support.h"
#include "tests/support/test_registry.h"

#include "app/core/service_registry.h"
#include "app/database/daos/school_dao.h"
#include "app/database/daos/utilisateur_instance_dao.h"
#include "app/database/schema/schema_catalog.h"
#include "app/services/schools/school_api_service.h"
#include "app/utils/app_data_folder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace app;
using testsupport::Envelope;
using testsupport::RecordedRequest;
using testsupport::ScriptedAnswer;

namespace {

// Fixed creation and update time for the row that is inserted by hand with SQL, so that test does
// not depend on the clock.
const QString kSchoolSyncedAt = QStringLiteral("2024-01-01T08:00:00.000");

// One part of a multipart form as the back end received it.
struct FormPart
{
    QByteArray content;
    // Empty for a plain field, since formPartsOf finds no filename in that part's headers.
    QByteArray fileName;
};

// Splits a recorded body on its boundary and keys the parts by field name. A request that is not
// multipart gives an empty hash, so later lookups yield empty parts. If two parts share a name,
// the later one replaces the earlier.
QHash<QString, FormPart> formPartsOf(const RecordedRequest &r)
{
    QHash<QString, FormPart> parts;
    const QByteArray type = r.header("content-type");
    const qsizetype at = type.indexOf("boundary=");
    if (!type.startsWith("multipart/form-data") || at < 0)
        return parts;
    // The 9 is the length of "boundary=". Everything after it is taken, so the boundary has to be
    // the last parameter of the header.
    QByteArray boundary = type.mid(at + 9).trimmed();
    // The header may quote the boundary but the body never does; with the quotes left on, no
    // delimiter would be found.
    if (boundary.startsWith('"') && boundary.endsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    qsizetype from = r.body.indexOf(delimiter);
    while (from >= 0) {
        from += delimiter.size();
        // A part is what lies between two delimiters. The closing delimiter has none after it, so
        // the search fails there and the loop ends without treating the final "--" as a part.
        const qsizetype next = r.body.indexOf(delimiter, from);
        if (next < 0)
            break;
        QByteArray part = r.body.mid(from, next - from);
        // Moves on before the part is examined, so the `continue` for a part without headers
        // cannot loop on the same delimiter.
        from = next;
        if (part.startsWith("\r\n"))
            part.remove(0, 2);
        // The line break before a delimiter belongs to the delimiter, not to the content. Kept, it
        // would turn "PNG-DATA" into "PNG-DATA\r\n" and the exact comparisons would fail.
        if (part.endsWith("\r\n"))
            part.chop(2);
        // A blank line separates headers from content; the content starts 4 bytes further, past
        // both line breaks.
        const qsizetype headerEnd = part.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            continue;
        const QByteArray headers = part.left(headerEnd);
        // Returns the text between the quotes after `key="`, or nothing if the key is absent. For
        // `name="logo"; filename="logo.png"`, the key "name" matches at the first position, and 4
        // + 2 characters later the value "logo" begins. Because "name" also ends the word
        // "filename", this relies on name being written first.
        const auto quoted = [&headers](const QByteArray &key) {
            const qsizetype start = headers.indexOf(key + "=\"");
            if (start < 0)
                return QByteArray();
            const qsizetype begin = start + key.size() + 2;
            return headers.mid(begin, headers.indexOf('"', begin) - begin);
        };
        parts.insert(QString::fromUtf8(quoted("name")), FormPart{part.mid(headerEnd + 4), quoted("filename")});
    }
    return parts;
}

QJsonObject schoolJson(qint64 id, const QString &nom, const QString &statut = QStringLiteral("active"))
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("nom"), nom},
            {QStringLiteral("adresse"), QStringLiteral("Conakry")},
            {QStringLiteral("telephone"), QStringLiteral("620000000")},
            {QStringLiteral("email"), QStringLiteral("ecole%1@exemple.gn").arg(id)},
            {QStringLiteral("statut"), statut},
            {QStringLiteral("updated_at"), QStringLiteral("2024-06-01T10:00:00.000000Z")}};
}

// Wraps items in a paginated success answer. The page numbers and the total are the caller's and
// are not checked against the items, which lets a test repeat an item across pages or announce a
// further page that then fails.
ScriptedAnswer schoolPage(const QList<QJsonObject> &items, int page, int lastPage, int total)
{
    QJsonArray data;
    for (const QJsonObject &item : items)
        data.append(item);
    QJsonObject body = Envelope().success(true).data(data).toJson();
    body.insert(QStringLiteral("pagination"), QJsonObject{{QStringLiteral("current_page"), page},
                                                          {QStringLiteral("last_page"), lastPage},
                                                          {QStringLiteral("per_page"), 100},
                                                          {QStringLiteral("total"), total}});
    return ScriptedAnswer::json(200, body);
}

// Keeps the order of the list, so comparing with an expected list checks sorting as well as
// content. An establishment without an id shows up as 0.
QList<qint64> idsOf(const QList<School> &schools)
{
    QList<qint64> ids;
    for (const School &s : schools)
        ids << s.id.value_or(0);
    return ids;
}

// The service and the engine of one test on the environment's database and
// fake back end; the service is the registered one, so the step and the
// screens share it. Picked logos come from a folder outside the data folder.
struct SchoolsFixture
{
    // The Env must outlive the fixture, which keeps a reference to it and uses its database, back
    // end and owner.
    explicit SchoolsFixture(synctest::Env &env)
        : env(env)
        , sync(env.options())
    {
        // The override is set before the service exists, so logo copies land in the test's
        // temporary folder and not in the real data folder.
        dataFolder = env.dir.filePath(QStringLiteral("data"));
        QDir().mkpath(dataFolder);
        AppDataFolder::setOverride(dataFolder);
        // The raw pointer is taken before the registry receives ownership; it stays valid until
        // the registry is cleared.
        auto made = std::make_unique<SchoolApiService>(env.options().context, env.owner.get());
        schools = made.get();
        ServiceRegistry::instance().put<SchoolApiService>(std::move(made));
    }
    // Runs even when a failed check leaves the test early. Declared after the Env, the fixture
    // goes first, so the service is destroyed while the database and back end it uses still exist,
    // and the next test starts with no service and no override.
    ~SchoolsFixture()
    {
        ServiceRegistry::instance().clear();
        AppDataFolder::setOverride(QString());
    }

    // Creates a small file to stand for a user's choice. The folder name has a space and an accent
    // to exercise path handling, and tests search requests for both "Images" and "PNG-DATA". The
    // file is closed, hence flushed, when the function returns.
    QString pickedLogo(const QString &name = QStringLiteral("logo.png"))
    {
        const QString folder = env.dir.filePath(QStringLiteral("Images de Aïssata"));
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("PNG-DATA");
        return path;
    }

    // Puts a row in place as if the back end had sent it: `true` leaves nothing to send. Tests
    // that want a row waiting for the step pass false to insertOrUpdate instead.
    void storeSynced(qint64 id, const QString &nom)
    {
        School school = School::fromJson(schoolJson(id, nom));
        QCoro::waitFor(schools->schoolDao().insertOrUpdate(school, true));
    }

    // Runs the establishments step alone, not a whole sync. A failed QVERIFY here marks the test
    // as failed but returns from this helper only, so the calling test carries on.
    void runStep() { QVERIFY(QCoro::waitFor(sync.runStepExclusive(SchoolApiService::kSyncStep))); }

    synctest::Env &env;
    SyncService sync;
    // Not owned: the registry holds the service, and the step finds the same object there.
    SchoolApiService *schools = nullptr;
    QString dataFolder;
};

// Fills the four basic fields and leaves the rest as the input type starts them. A test that wants
// a field cleared assigns an empty string to it, which is different from not touching it.
SchoolApiService::SchoolInput inputNamed(const QString &nom)
{
    SchoolApiService::SchoolInput input;
    input.nom = nom;
    input.adresse = QStringLiteral("Kaloum, Conakry");
    input.email = QStringLiteral("contact@kaloum.gn");
    input.telephone = QStringLiteral("620000001");
    return input;
}

} // namespace

// Qt Test calls the private slots as tests and feeds a slot from the `_data` slot of the same
// name, one call per row. The tests build their own Env, so no row or recorded request passes from
// one to another.
class SchoolApiServiceTest : public QObject
{
    Q_OBJECT

private slots:
    // Every page, each establishment once, stored once; waiting local rows
    // added; sorted by status, then name.
    void listsEveryPageOnce()
    {
        synctest::Env env;
        SchoolsFixture f(env);
        // The pages overlap on purpose: page 1 holds ids 1 and 2, page 2 holds 2 and 3, with a
        // last page of 2 and a total of 3. A reader that merely appended pages would return id 2
        // twice.
        env.backend.on(QStringLiteral("GET"), QStringLiteral("/instances"), [](const RecordedRequest &r) {
            if (r.query.queryItemValue(QStringLiteral("page")) == QLatin1String("2"))
                return schoolPage({schoolJson(2, QStringLiteral("Bêta")), schoolJson(3, QStringLiteral("Gamma"), "refusee")},
                                  2, 2, 3);
            return schoolPage({schoolJson(1, QStringLiteral("Zêta"), "en_attente"), schoolJson(2, QStringLiteral("Bêta"))},
                              1, 2, 3);
        });
        // Waiting here: one made offline, one edit of a listed establishment.
        School offline;
        // Negative ids mark establishments made on this device that have no server id yet.
        offline.id = -4;
        offline.nom = QStringLiteral("Alpha");
        QCoro::waitFor(f.schools->schoolDao().insertOrUpdate(offline, false));

        const SchoolApiService::SchoolList list = QCoro::waitFor(f.schools->getSchools());
        QVERIFY(list.fromServer);
        // Status outranks name: Zêta comes first because it is en_attente, Gamma comes last
        // because it is refusee. Between them Alpha (-4), given no status here, sorts by name
        // ahead of Bêta (2).
        QCOMPARE(idsOf(list.schools), (QList<qint64>{1, -4, 2, 3}));
        // The total is the back end's figure, so it stays 3 although the list holds four entries
        // with the waiting one.
        QCOMPARE(list.total, 3);
        const auto gets = env.backend.requestsTo(QStringLiteral("GET"), QStringLiteral("/instances"));
        QCOMPARE(gets.size(), 2);
        QCOMPARE(gets.first().query.queryItemValue(QStringLiteral("per_page")), QStringLiteral("100"));
        // Without a search text the parameter is left out, not sent empty; instance_id is left out
        // too, since the list is not limited to one establishment.
        QVERIFY(!gets.first().query.hasQueryItem(QStringLiteral("search")));
        QVERIFY(!gets.first().query.hasQueryItem(QStringLiteral("instance_id")));
        QCOMPARE(env.db->queryValue(QStringLiteral("SELECT COUNT(*) FROM schools WHERE id = 2")).toInt(), 1);
        // Three from the back end plus the waiting one.
        QCOMPARE(env.db->queryValue(QStringLiteral("SELECT COUNT(*) FROM schools")).toInt(), 4);

        // The pickers' read stores nothing and adds nothing.
        env.db->execute(QStringLiteral("DELETE FROM schools WHERE id > 0"));
        // The last argument asks for the pickers' read. The DELETE above left the row -4 alone in
        // the table, so a count still at 1 shows nothing was written, and the absence of -4 from
        // the result shows waiting rows were not merged.
        const auto picker = QCoro::waitFor(f.schools->getSchools(SchoolApiService::kPickerPageSize, QString(), true));
        QCOMPARE(idsOf(picker.schools), (QList<qint64>{1, 2, 3}));
        QCOMPARE(env.db->queryValue(QStringLiteral("SELECT COUNT(*) FROM schools")).toInt(), 1);
    }

    // Which answer a read gives when a later page fails.
    void laterPageFailures_data()
    {
        // Page 1 always succeeds with id 1 and the database holds id 9, so the expected ids tell
        // which source the answer came from.
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QList<qint64>>("ids");
        // A failure abandons page 1 too: the local rows.
        QTest::newRow("500 on page 2") << 500 << false << QList<qint64>{9};
        // A page that is not a success ends the paging: page 1 stands.
        QTest::newRow("success false on page 2") << 200 << false << QList<qint64>{1};
    }
    void laterPageFailures()
    {
        QFETCH(int, status);
        QFETCH(bool, success);
        QFETCH(QList<qint64>, ids);
        synctest::Env env;
        SchoolsFixture f(env);
        f.storeSynced(9, QStringLiteral("Locale"));
        // Captures by value, as the handler runs later, once per request, with the status and
        // success flag of the current data row.
        env.backend.on(QStringLiteral("GET"), QStringLiteral("/instances"), [=](const RecordedRequest &r) {
            if (r.query.queryItemValue(QStringLiteral("page")) == QLatin1String("2"))
                return ScriptedAnswer::json(status, Envelope().success(success).data(QJsonArray()));
            return schoolPage({schoolJson(1, QStringLiteral("Une"))}, 1, 2, 2);
        });
        // Page 1 announces a last page of 2, which is what makes the service ask for the page that
        // fails.
        const auto list = QCoro::waitFor(f.schools->getSchools(100, QString(), true));
        QCOMPARE(idsOf(list.schools), ids);
    }

    // Made offline with its administrator and logo, sent by the step of a
    // run under another establishment: one multipart creation whose file
    // part is a base name, then the server's id everywhere, its set after.
    void offlineCreationReachesTheBackEndThroughTheStep()
    {
        synctest::Env env;
        SchoolsFixture f(env);
        // Unreachable before the creation, so createSchool has to keep the establishment locally
        // instead of posting it.
        env.connectivity->markServerUnreachable();
        SchoolApiService::SchoolInput input = inputNamed(QStringLiteral("École Kaloum"));
        input.telephone2 = QString();
        input.devise = QStringLiteral("Travail");
        input.moisScolarite = 9;
        input.avanceScolarite = 0.5;
        input.fondateur = 3;
        input.logoFile = f.pickedLogo();
        const SchoolApiService::AdminInput admin{QStringLiteral("dir@kaloum.gn"), QStringLiteral("Aïssata"),
                                                 QStringLiteral("Camara")};
        const auto created = QCoro::waitFor(f.schools->createSchool(input, admin));
        QVERIFY(created.outcome.keptLocally());
        QVERIFY(created.toResultMap().value(QStringLiteral("pendingSync")).toBool());
        // The local id is the handle for what follows: the stored row, the users linked to it, and
        // the check that it is gone after the step.
        const qint64 localId = created.school->id.value_or(0);
        QVERIFY(localId < 0);
        const QVariantMap stored = env.row(QStringLiteral("schools"), localId);
        QCOMPARE(stored.value(QStringLiteral("sync_status")).toString(), QStringLiteral("pending"));
        const QString copy = stored.value(QStringLiteral("logo_local_path")).toString();
        // The picked file was outside the data folder, so a path inside it means the service made
        // its own copy, which is still there if the user moves the original. canonicalPath()
        // resolves symbolic links, as a temporary folder may be reached through one.
        QVERIFY2(copy.startsWith(QDir(f.dataFolder).canonicalPath()), qPrintable(copy));
        QVERIFY(QFile::exists(copy));
        // Its users, saved before it has its server id.
        const auto linked = QCoro::waitFor(f.schools->syncInstanceUtilisateurs(localId, {5}, {}));
        QVERIFY(linked.offline);

        QJsonObject answer = schoolJson(501, QStringLiteral("École Kaloum"), QStringLiteral("en_attente"));
        env.backend.on(QStringLiteral("POST"), QStringLiteral("/instances"),
                       ScriptedAnswer::json(201, Envelope().success(true).message(QStringLiteral("École créée")).data(answer)));
        QJsonObject link{{QStringLiteral("id"), 70}, {QStringLiteral("utilisateur_id"), 5}, {QStringLiteral("is_active"), 1}};
        // This path contains 501, an id known only from the answer to the creation. The users' set
        // can therefore be sent correctly only after the establishment itself.
        env.backend.on(QStringLiteral("PUT"), QStringLiteral("/instances/501/utilisateurs"),
                       ScriptedAnswer::json(200, Envelope().success(true).data(QJsonArray{link})));
        // The step also reads the list of establishments, so that route needs an answer too.
        env.backend.on(QStringLiteral("GET"), QStringLiteral("/instances"), schoolPage({answer}, 1, 1, 1));
        // Another establishment is active when the step runs. A creation made under the previous
        // one must still be sent, and the list must not be narrowed to 99.
        env.scope.switchTo(99);
        // Comes after the scripting, so the back end has its answers before the first request can
        // go out.
        env.connectivity->markServerReachable();
        f.runStep();

        const auto posts = env.backend.requestsTo(QStringLiteral("POST"), QStringLiteral("/instances"));
        QCOMPARE(posts.size(), 1);
        const QHash<QString, FormPart> form = formPartsOf(posts.first());
        QCOMPARE(form.value(QStringLiteral("logo")).fileName, QByteArray("logo.png"));
        QCOMPARE(form.value(QStringLiteral("logo")).content, QByteArray("PNG-DATA"));
        // "Images" occurs in the folder name of the picked file; finding it would mean a local
        // path had leaked into the request.
        QVERIFY(!posts.first().body.contains("Images"));
        // The form joins two sources with similar names: `email`, `prenom` and `nom` describe the
        // administrator, while the establishment's own name and email travel as `nomInstance` and
        // `emailEcole`. Swapping them would create the wrong account.
        const QList<QPair<QString, QByteArray>> expected{
            {QStringLiteral("nomInstance"), "École Kaloum"},  {QStringLiteral("email"), "dir@kaloum.gn"},
            {QStringLiteral("prenom"), "Aïssata"},            {QStringLiteral("nom"), "Camara"},
            {QStringLiteral("emailEcole"), "contact@kaloum.gn"}, {QStringLiteral("fondateur"), "3"},
            {QStringLiteral("mois_scolarite"), "9"},          {QStringLiteral("avance_scolarite"), "0.5"},
            {QStringLiteral("devise"), "Travail"},            {QStringLiteral("telephone2"), ""}};
        for (const auto &[name, value] : expected)
            QCOMPARE(QString::fromUtf8(form.value(name).content), QString::fromUtf8(value));
        // Looks through the names of all the parts, so a password or root field fails the test
        // under whatever prefix or suffix it is sent.
        for (const QString &name : form.keys())
            QVERIFY2(!name.contains(QLatin1String("password")) && name != QLatin1String("is_root"), qPrintable(name));

        // The row moves from the negative id to 501; keeping both would show the establishment
        // twice.
        QVERIFY(env.row(QStringLiteral("schools"), localId).isEmpty());
        const QVariantMap server = env.row(QStringLiteral("schools"), 501);
        QCOMPARE(server.value(QStringLiteral("sync_status")).toString(), QStringLiteral("synced"));
        QCOMPARE(server.value(QStringLiteral("statut")).toString(), QStringLiteral("en_attente"));
        // The administrator's details and the logo copy's path serve the creation alone, so they
        // are emptied once the back end has answered.
        for (const char *column : {"admin_email", "admin_prenom", "admin_nom", "logo_local_path"})
            QVERIFY2(server.value(QString::fromLatin1(column)).isNull(), column);
        // The set followed the establishment to its id and went out after it.
        const auto puts = env.backend.requestsTo(QStringLiteral("PUT"), QStringLiteral("/instances/501/utilisateurs"));
        QCOMPARE(puts.size(), 1);
        QCOMPARE(puts.first().json().toObject().value(QStringLiteral("utilisateur_ids")).toArray(), (QJsonArray{5}));
        // No status on the set means nothing is left to send for it.
        QVERIFY(!QCoro::waitFor(f.schools->linkDao().setStatus(501)).has_value());
        // Link rows must be renumbered with the establishment, or they would point to an id that
        // no longer exists.
        QCOMPARE(env.db->queryValue(QStringLiteral("SELECT COUNT(*) FROM utilisateur_instance WHERE instance_id < 0")).toInt(), 0);
        const auto gets = env.backend.requestsTo(QStringLiteral("GET"), QStringLiteral("/instances"));
        QVERIFY(!gets.isEmpty());
        QCOMPARE(gets.last().query.queryItemValue(QStringLiteral("per_page")), QStringLiteral("100"));
        QVERIFY(!gets.last().query.hasQueryItem(QStringLiteral("instance_id")));

        // No local administrator account, no password, no root flag: the
        // establishment's row has no place for them and nothing was queued.
        for (const QString &column : SchemaCatalog::table(QStringLiteral("schools")).columnNames())
            QVERIFY2(!column.contains(QLatin1String("password")) && column != QLatin1String("is_root"), qPrintable(column));
        QCOMPARE(env.db->queryValue(QStringLiteral("SELECT COUNT(*) FROM users")).toInt(), 0);
        QCOMPARE(env.db->queryValue(QStringLiteral("SELECT COUNT(*) FROM sync_queue")).toInt(), 0);
    }

    // A creation the back end refuses is an error on its row, shown, and not
    // sent again until the establishment is edited.
    void refusedCreationIsKeptAsAnError()
    {
        synctest::Env env;
        SchoolsFixture f(env);
        QJsonObject errors{{QStringLiteral("nomInstance"), QJsonArray{QStringLiteral("Ce nom existe déjà")}}};
        // An enqueued answer is used once and before the standing one: the first POST gets 422,
        // and any later POST gets the 201 scripted below.
        env.backend.enqueue(QStringLiteral("POST"), QStringLiteral("/instances"),
                            ScriptedAnswer::json(422, Envelope().success(false).message(QStringLiteral("Données invalides")).errors(errors)));
        env.backend.on(QStringLiteral("POST"), QStringLiteral("/instances"),
                       ScriptedAnswer::json(201, Envelope().success(true).data(schoolJson(600, QStringLiteral("Lycée Bis")))));
        env.backend.on(QStringLiteral("GET"), QStringLiteral("/instances"), schoolPage({}, 1, 1, 0));
        SchoolApiService::SchoolInput input = inputNamed(QStringLiteral("Lycée"));
        input.logoFile = f.pickedLogo();
        // The back end is reachable here, so the creation is posted at once and the refusal comes
        // back from this call.
        const auto created = QCoro::waitFor(f.schools->createSchool(input, {}));
        QVERIFY(created.outcome.refused());
        // The map given to the screens: a refusal must not look like a save waiting to be sent,
        // and it carries the errors by field.
        const QVariantMap shown = created.toResultMap();
        QVERIFY(!shown.value(QStringLiteral("success")).toBool());
        QVERIFY(!shown.value(QStringLiteral("pendingSync")).toBool());
        QCOMPARE(shown.value(QStringLiteral("message")).toString(), QStringLiteral("Données invalides"));
        QVERIFY(shown.value(QStringLiteral("errors")).toMap().contains(QStringLiteral("nomInstance")));
        // The refused establishment keeps its negative id, which the edit below uses to find it.
        const qint64 localId = created.school->id.value_or(0);
        QCOMPARE(env.row(QStringLiteral("schools"), localId).value(QStringLiteral("sync_status")).toString(),
                 QStringLiteral("error"));

        // Were the row sent again, the standing 201 would accept it and the count would become 2.
        f.runStep();
        QCOMPARE(env.backend.count(QStringLiteral("POST"), QStringLiteral("/instances")), 1);

        // The back end never accepted this establishment, so editing it posts a creation again
        // rather than a PUT. The answer's id 600 then replaces the local one.
        const auto edited = QCoro::waitFor(f.schools->updateSchool(localId, inputNamed(QStringLiteral("Lycée Bis"))));
        QVERIFY(edited.outcome.saved());
        QCOMPARE(env.backend.count(QStringLiteral("POST"), QStringLiteral("/instances")), 2);
        QCOMPARE(edited.school->id, std::optional<qint64>(600));
        QVERIFY(env.row(QStringLiteral("schools"), localId).isEmpty());
    }

    // An edit sends what the form cleared as "", and a new logo as a
    // multipart form that says PUT.
    void updatesSendClearedFieldsAndNewLogos()
    {
        synctest::Env env;
        SchoolsFixture f(env);
        // The three optional fields start with values, so clearing them is a real change that the
        // request has to carry.
        QJsonObject stored = schoolJson(43, QStringLiteral("Collège"));
        stored.insert(QStringLiteral("telephone2"), QStringLiteral("621000000"));
        stored.insert(QStringLiteral("devise"), QStringLiteral("Ancienne"));
        stored.insert(QStringLiteral("ire"), QStringLiteral("IRE Conakry"));
        QCoro::waitFor(f.schools->schoolDao().insertOrUpdate(School::fromJson(stored), true));
        // Both routes are scripted: the plain edit goes out as PUT, and the edit with a logo as
        // POST to the same path.
        env.backend.on(QStringLiteral("PUT"), QStringLiteral("/instances/43"),
                       ScriptedAnswer::json(200, Envelope().success(true).data(schoolJson(43, QStringLiteral("Collège")))));
        env.backend.on(QStringLiteral("POST"), QStringLiteral("/instances/43"),
                       ScriptedAnswer::json(200, Envelope().success(true).data(schoolJson(43, QStringLiteral("Collège")))));

        SchoolApiService::SchoolInput cleared = inputNamed(QStringLiteral("Collège"));
        cleared.telephone2 = QString();
        cleared.devise = QString();
        cleared.ire = QString();
        QVERIFY(QCoro::waitFor(f.schools->updateSchool(43, cleared)).outcome.saved());
        const auto puts = env.backend.requestsTo(QStringLiteral("PUT"), QStringLiteral("/instances/43"));
        QCOMPARE(puts.size(), 1);
        const QJsonObject body = puts.first().json().toObject();
        for (const char *key : {"telephone2", "devise", "ire"}) {
            // toString() gives an empty string for a missing key as well, so contains() is the
            // check that proves the field was sent.
            QVERIFY2(body.contains(QLatin1String(key)), key);
            QCOMPARE(body.value(QLatin1String(key)).toString(), QString());
        }
        QCOMPARE(body.value(QStringLiteral("nomInstance")).toString(), QStringLiteral("Collège"));
        // In the creation form `email` is the administrator's; an edit has no administrator, so
        // the key must be absent.
        QVERIFY(!body.contains(QStringLiteral("email")));

        SchoolApiService::SchoolInput withLogo = inputNamed(QStringLiteral("Collège"));
        withLogo.logoFile = f.pickedLogo(QStringLiteral("nouveau.png"));
        QVERIFY(QCoro::waitFor(f.schools->updateSchool(43, withLogo)).outcome.saved());
        const auto posts = env.backend.requestsTo(QStringLiteral("POST"), QStringLiteral("/instances/43"));
        QCOMPARE(posts.size(), 1);
        const auto form = formPartsOf(posts.first());
        // The request itself is a POST, and this field tells the back end to treat it as an
        // update.
        QCOMPARE(form.value(QStringLiteral("_method")).content, QByteArray("PUT"));
        QCOMPARE(form.value(QStringLiteral("logo")).fileName, QByteArray("nouveau.png"));
        // Once the back end has taken the logo, no local file is left waiting on the row.
        QVERIFY(env.row(QStringLiteral("schools"), 43).value(QStringLiteral("logo_local_path")).isNull());
    }

    // Logos reach a request only from a file the row names inside the data
    // folder; a back end's address of a local file is never read.
    void logosComeOnlyFromTheDataFolder()
    {
        synctest::Env env;
        SchoolsFixture f(env);
        const QString outside = f.pickedLogo(QStringLiteral("secret.png"));
        // Written straight to the table because createSchool would copy the file into the data
        // folder. This gives a waiting creation whose logo path points outside it.
        env.db->execute(QStringLiteral("INSERT INTO schools (id, nom, adresse, telephone, email, logo_local_path, "
                                       "statut, is_deleted, created_at, updated_at, sync_status) VALUES (-9, 'Hors', "
                                       "'', '', '', ?, 'active', 0, ?, ?, 'pending')"),
                        {outside, kSchoolSyncedAt, kSchoolSyncedAt});
        QJsonObject named = schoolJson(44, QStringLiteral("Adresse locale"));
        // Both logo fields name the same local file, one as a plain path and one as a file
        // address, so neither form may be opened.
        named.insert(QStringLiteral("logo"), outside);
        named.insert(QStringLiteral("logo_url"), QUrl::fromLocalFile(outside).toString());
        QCoro::waitFor(f.schools->schoolDao().insertOrUpdate(School::fromJson(named), true));
        // The same content is stored again with false, which turns the synced row into one waiting
        // to be sent; without it the step would have no edit for 44.
        QCoro::waitFor(f.schools->schoolDao().insertOrUpdate(School::fromJson(named), false));
        env.backend.on(QStringLiteral("PUT"), QStringLiteral("/instances/44"),
                       ScriptedAnswer::json(200, Envelope().success(true).data(named)));
        env.backend.on(QStringLiteral("GET"), QStringLiteral("/instances"), schoolPage({}, 1, 1, 0));
        f.runStep();
        // The establishment is held back rather than created without its logo, and its row stays
        // pending.
        QCOMPARE(env.backend.count(QStringLiteral("POST"), QStringLiteral("/instances")), 0);
        QCOMPARE(env.row(QStringLiteral("schools"), -9).value(QStringLiteral("sync_status")).toString(),
                 QStringLiteral("pending"));
        // The edit of 44 does go out, as an ordinary PUT: the addresses are ignored without
        // blocking the row.
        QCOMPARE(env.backend.count(QStringLiteral("PUT"), QStringLiteral("/instances/44")), 1);
        for (const RecordedRequest &r : env.backend.requests())
            QVERIFY2(!r.body.contains("PNG-DATA"), qPrintable(r.route));
    }

    // A deletion answered 404 is done; one refused comes back as an error.
    void deletionAnswers_data()
    {
        // `saved` is what the caller is told; the other two are the row's is_deleted and
        // sync_status afterwards. A 403 is final, so the establishment reappears with an error,
        // while a 503 keeps the deletion for a later run.
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<QString>("syncStatus");
        QTest::newRow("accepted") << 200 << true << 1 << "synced";
        QTest::newRow("already gone") << 404 << true << 1 << "synced";
        QTest::newRow("refused") << 403 << false << 0 << "error";
        QTest::newRow("server down") << 503 << false << 1 << "pending";
    }
    void deletionAnswers()
    {
        QFETCH(int, status);
        QFETCH(bool, saved);
        QFETCH(int, deleted);
        QFETCH(QString, syncStatus);
        synctest::Env env;
        SchoolsFixture f(env);
        f.storeSynced(41, QStringLiteral("Ancienne école"));
        // The envelope says success for 200 alone, so in the 404 row it is the status code that
        // makes the deletion count as done.
        env.backend.on(QStringLiteral("DELETE"), QStringLiteral("/instances/41"),
                       ScriptedAnswer::json(status, Envelope().success(status == 200)));
        const auto write = QCoro::waitFor(f.schools->deleteSchool(41));
        QCOMPARE(write.outcome.saved(), saved);
        const QVariantMap row = env.row(QStringLiteral("schools"), 41);
        QCOMPARE(row.value(QStringLiteral("is_deleted")).toInt(), deleted);
        QCOMPARE(row.value(QStringLiteral("sync_status")).toString(), syncStatus);
    }

    // An emptied set saved offline goes out before the next online read,
    // and a set the back end did not take is not replaced by its older one.
    void emptiedSetIsSentBeforeTheRead()
    {
        synctest::Env env;
        SchoolsFixture f(env);
        f.storeSynced(40, QStringLiteral("Lycée 40"));
        UtilisateurInstance a;
        a.utilisateurId = 5;
        a.isActive = true;
        UtilisateurInstance b = a;
        b.utilisateurId = 6;
        // Starts from a synced set of two users (5 and 6), so an empty result later comes from the
        // emptying and not from a table that never had links.
        QCoro::waitFor(f.schools->linkDao().replaceForInstance(40, true, {a, b}));

        env.connectivity->markServerUnreachable();
        const auto saved = QCoro::waitFor(f.schools->syncInstanceUtilisateurs(40, {}, {}));
        QVERIFY(saved.offline);
        QCOMPARE(saved.message, QStringLiteral("Associations enregistrées hors ligne (sync en attente)"));
        QVERIFY(env.backend.requests().isEmpty());

        env.connectivity->markServerReachable();
        // One 503, used by the first read below; the standing 200 scripted after it answers the
        // next attempt.
        env.backend.enqueue(QStringLiteral("PUT"), QStringLiteral("/instances/40/utilisateurs"),
                            ScriptedAnswer::json(503, Envelope().success(false)));
        // User 8 is in neither the stored nor the saved set, so seeing it means the answer came
        // from the back end's list.
        QJsonObject listed{{QStringLiteral("utilisateur"), QJsonObject{{QStringLiteral("id"), 8},
                                                                      {QStringLiteral("nom"), QStringLiteral("Bah")}}},
                           {QStringLiteral("is_active"), true}};
        env.backend.on(QStringLiteral("GET"), QStringLiteral("/instances/40/utilisateurs"),
                       ScriptedAnswer::json(200, Envelope().success(true).data(QJsonArray{listed})));
        // The back end does not take it yet: the saved (empty) set stays.
        auto read = QCoro::waitFor(f.schools->getInstanceUtilisateurs(40));
        QVERIFY(read.links.isEmpty());
        // With the PUT refused, the GET is not even tried: its older set would overwrite what the
        // user saved.
        QCOMPARE(env.backend.count(QStringLiteral("GET"), QStringLiteral("/instances/40/utilisateurs")), 0);

        env.backend.on(QStringLiteral("PUT"), QStringLiteral("/instances/40/utilisateurs"),
                       ScriptedAnswer::json(200, Envelope().success(true).data(QJsonArray())));
        // Forgets the failed attempt, so that positions 0 and 1 below belong to this read.
        env.backend.clearRequests();
        read = QCoro::waitFor(f.schools->getInstanceUtilisateurs(40));
        const auto sent = env.backend.requests();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).method, QStringLiteral("PUT"));
        // The empty array has to be sent explicitly; it is what tells the back end to remove the
        // remaining users.
        QCOMPARE(QJsonDocument(sent.at(0).json().toObject()).toJson(QJsonDocument::Compact),
                 QByteArray(R"({"utilisateur_ids":[]})"));
        QCOMPARE(sent.at(1).method, QStringLiteral("GET"));
        QVERIFY(!read.offline);
        QCOMPARE(read.links.size(), 1);
        QCOMPARE(read.links.first().utilisateurId, qint64(8));
        QVERIFY(!QCoro::waitFor(f.schools->linkDao().setStatus(40)).has_value());
    }

    // A set the back end refuses is an error on its mark: not sent again by
    // a read or a run until it is saved again.
    void refusedSetWaitsForTheNextSave()
    {
        synctest::Env env;
        SchoolsFixture f(env);
        f.storeSynced(45, QStringLiteral("Lycée 45"));
        // A standing answer, so a repeated PUT would be refused again and, above all, counted.
        env.backend.on(QStringLiteral("PUT"), QStringLiteral("/instances/45/utilisateurs"),
                       ScriptedAnswer::json(422, Envelope().success(false).message(QStringLiteral("Utilisateur inconnu"))));
        env.backend.on(QStringLiteral("GET"), QStringLiteral("/instances"), schoolPage({}, 1, 1, 0));
        // Here 404 is a user id, not a status code; the back end answers 422.
        const auto saved = QCoro::waitFor(f.schools->syncInstanceUtilisateurs(45, {404}, {}));
        QVERIFY(!saved.success);
        QCOMPARE(saved.message, QStringLiteral("Utilisateur inconnu"));
        QCOMPARE(QCoro::waitFor(f.schools->linkDao().setStatus(45)), std::optional<QString>(QStringLiteral("error")));
        f.runStep();
        // The result is not looked at: what matters is that neither the run nor this read sends
        // the set again, leaving the count at 1.
        QCoro::waitFor(f.schools->getInstanceUtilisateurs(45));
        QCOMPARE(env.backend.count(QStringLiteral("PUT"), QStringLiteral("/instances/45/utilisateurs")), 1);
    }

    // A run finds no establishments service: the step makes and registers
    // one rather than leaving the establishments out.
    void stepRegistersTheServiceWhenMissing()
    {
        // No SchoolsFixture here, as it would register the service whose absence is being tested.
        // The registry is emptied just before the run, and the step must still be known by name.
        synctest::Env env;
        SyncService sync(env.options());
        ServiceRegistry::instance().clear();
        env.backend.on(QStringLiteral("GET"), QStringLiteral("/instances"),
                       schoolPage({schoolJson(5, QStringLiteral("Lycée 5"))}, 1, 1, 1));
        QVERIFY(sync.stepNames().contains(SchoolApiService::kSyncStep));
        QVERIFY(QCoro::waitFor(sync.runStepExclusive(SchoolApiService::kSyncStep)));
        QVERIFY(ServiceRegistry::instance().findOrNull<SchoolApiService>() != nullptr);
        QCOMPARE(env.row(QStringLiteral("schools"), 5).value(QStringLiteral("sync_status")).toString(),
                 QStringLiteral("synced"));
        // Without a fixture the test empties the registry itself, dropping the service the step
        // made before the Env goes away.
        ServiceRegistry::instance().clear();
    }

    void parsesLinks_data()
    {
        // A user id of 0 means the element is expected to be dropped, and an empty role means none
        // was given.
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<qint64>("userId");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("role");
        QTest::newRow("id from the user object")
            << QByteArray(R"({"utilisateur":{"id":12,"role":{"nom":"Admin"}},"is_active":1})") << qint64(12) << true
            << "Admin";
        // The two text values are treated differently: "13" is accepted as the id, but "1" does
        // not count as active, unlike the number 1 in the row above.
        QTest::newRow("id as text, active as the text 1")
            << QByteArray(R"({"utilisateur_id":"13","is_active":"1","utilisateur":{"role_label":"Comptable"}})")
            << qint64(13) << false << "Comptable";
        // With both 14 and the nested 99 present, the direct field is used; the nested id serves
        // when that field is missing.
        QTest::newRow("utilisateur_id wins, active true")
            << QByteArray(R"({"utilisateur_id":14,"is_active":true,"utilisateur":{"id":99}})") << qint64(14) << true
            << "";
        QTest::newRow("no user id: dropped") << QByteArray(R"({"is_active":1,"utilisateur":{"nom":"X"}})")
                                             << qint64(0) << false << "";
    }
    void parsesLinks()
    {
        QFETCH(QByteArray, element);
        QFETCH(qint64, userId);
        QFETCH(bool, active);
        QFETCH(QString, role);
        // The second element is a plain string, so the rows also check that something other than
        // an object is skipped without losing its neighbour.
        const QJsonArray data{QJsonDocument::fromJson(element).object(), QStringLiteral("pas un objet")};
        // The establishment's id (3) comes from the caller; the elements do not contain it.
        const QList<UtilisateurInstance> links = SchoolApiService::parseAssociationPayload(data, 3);
        if (userId == 0) {
            QVERIFY(links.isEmpty());
            return;
        }
        QCOMPARE(links.size(), 1);
        QCOMPARE(links.first().utilisateurId, userId);
        QCOMPARE(links.first().instanceId, qint64(3));
        QCOMPARE(links.first().isActive, active);
        QCOMPARE(links.first().roleLabel.value_or(QString()), role);
        const QVariantMap map = SchoolApiService::associationToApiMap(links.first());
        // Without a role the key is left out of the map rather than set to an empty value.
        QCOMPARE(map.value(QStringLiteral("utilisateur")).toMap().contains(QStringLiteral("role")), !role.isEmpty());
    }

    // Online-only actions: refused offline without a request; the switch
    // posts to the establishment's connect route and stores nothing.
    void onlineOnlyActions()
    {
        synctest::Env env;
        SchoolsFixture f(env);
        env.connectivity->markServerUnreachable();
        // Connecting needs the back end's answer, so offline it fails at once and is not kept for
        // later.
        const auto offline = QCoro::waitFor(f.schools->connectSchool(7));
        QVERIFY(!offline.success);
        QCOMPARE(offline.message, QStringLiteral("Connexion à une école impossible hors ligne"));
        QVERIFY(env.backend.requests().isEmpty());

        env.connectivity->markServerReachable();
        env.backend.on(QStringLiteral("POST"), QStringLiteral("/instances/7/connect"),
                       ScriptedAnswer::json(200, Envelope().success(true).data(QJsonObject{{QStringLiteral("token"), QStringLiteral("t")}})));
        env.backend.on(QStringLiteral("POST"), QStringLiteral("/instances/8/statut"),
                       ScriptedAnswer::json(403, Envelope().success(false).message(QStringLiteral("Interdit"))));
        const auto connected = QCoro::waitFor(f.schools->connectSchool(7));
        QVERIFY(connected.success);
        // This text is not in the scripted answer, which sets success and data but no message.
        QCOMPARE(connected.message, QStringLiteral("Connexion effectuée avec succès"));
        QCOMPARE(env.backend.count(QStringLiteral("POST"), QStringLiteral("/instances/7/connect")), 1);
        // Connecting to 7 must not create a row for it.
        QVERIFY(env.row(QStringLiteral("schools"), 7).isEmpty());

        const auto refused = QCoro::waitFor(f.schools->changeSchoolStatut(8, QStringLiteral("refusee"), QString()));
        QVERIFY(!refused.success);
        QCOMPARE(refused.message, QStringLiteral("Interdit"));
        const auto sent = env.backend.requestsTo(QStringLiteral("POST"), QStringLiteral("/instances/8/statut"));
        // Compares the whole body, so it also shows that the empty last argument adds no key.
        QCOMPARE(sent.first().json().toObject(), (QJsonObject{{QStringLiteral("statut"), QStringLiteral("refusee")}}));
    }
};

// Registers the class with the test runner. As Q_OBJECT is used in a .cpp, the moc file has to be
// included after the class; without it the class's meta-object would be undefined at link time.
TAVELO_TEST(SchoolApiServiceTest)
#include "school_api_service_test.moc"
