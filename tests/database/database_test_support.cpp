/*
 * Lets database tests drive coroutine tasks, look into SQLite files, record log output and build
 * databases of older schema versions. For a fixture, buildFixture asks fixtureTables which tables
 * a version had, has layoutAt cut each current layout back to that version, creates tables and
 * indexes, and lets insertRow put one row in each. Log captures form a stack through file-level
 * pointers guarded by one mutex, so they must end in the reverse order of their creation. The
 * remaining helpers are plain queries on a connection that the caller owns.
 */
#include "tests/database/database_test_support.h"

#include "app/database/schema/schema_catalog.h"

#include <QHash>
#include <QMutex>

using app::SchemaCatalog;
using app::SqliteConnection;
using app::TableSchema;

namespace dbtest {

// The wrapper catches whatever the task throws, so the task handed to waitFor ends normally and
// the exception is thrown again here, in the caller's stack. The lambda captures nothing and takes
// the task by value, which keeps it alive in the coroutine frame. The reference to error stays
// valid because waitFor returns only once the wrapper is done.
void await(QCoro::Task<void> task)
{
    std::exception_ptr error;
    auto wrapper = [](QCoro::Task<void> inner, std::exception_ptr &failure) -> QCoro::Task<void> {
        try {
            co_await inner;
        } catch (...) {
            failure = std::current_exception();
        }
    };
    QCoro::waitFor(wrapper(std::move(task), error));
    if (error)
        std::rethrow_exception(error);
}

std::unique_ptr<SqliteConnection> openRaw(const QString &path) { return SqliteConnection::open(path); }

// The filter hides SQLite's own tables, such as sqlite_sequence, and the sorting lets a test
// compare the result with a fixed list.
QStringList userTables(SqliteConnection &db)
{
    QStringList names;
    for (const QVariantMap &row : db.query(QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name")))
        names.append(row.value(QStringLiteral("name")).toString());
    return names;
}

// Indexes that SQLite makes itself for UNIQUE and PRIMARY KEY are named sqlite_autoindex_..., so
// the filter leaves only those created by a CREATE INDEX.
QStringList indexNames(SqliteConnection &db)
{
    QStringList names;
    for (const QVariantMap &row : db.query(QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type='index' AND name NOT LIKE 'sqlite_%' ORDER BY name")))
        names.append(row.value(QStringLiteral("name")).toString());
    return names;
}

QMap<QString, QString> schemaSnapshot(SqliteConnection &db)
{
    QMap<QString, QString> snapshot;
    // The type is part of the key, so the users table is found under "table:users". Automatic
    // indexes are included too, and as sqlite_master holds NULL as their SQL, their value is an
    // empty string.
    for (const QVariantMap &row : db.query(QStringLiteral("SELECT type, name, sql FROM sqlite_master")))
        snapshot.insert(row.value(QStringLiteral("type")).toString() + QLatin1Char(':') +
                            row.value(QStringLiteral("name")).toString(),
                        row.value(QStringLiteral("sql")).toString());
    return snapshot;
}

qint64 rowCount(SqliteConnection &db, const QString &table)
{
    // A table name can't be bound as a parameter, so it is quoted and put into the text.
    return db.queryValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(SqliteConnection::quoteIdentifier(table)))
        .toLongLong();
}

qint64 insertRow(SqliteConnection &db, const QString &table, const QVariantMap &values)
{
    QStringList names;
    QVariantList params;
    // Names and params grow in step here and in the loop below. The INSERT relies on both having
    // the same length and order.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        names.append(SqliteConnection::quoteIdentifier(it.key()));
        params.append(it.value());
    }
    // The columns are read from the file itself and not from the schema catalog, so this also
    // works on fixtures with an older layout.
    const QList<QVariantMap> info =
        db.query(QStringLiteral("PRAGMA table_info(%1)").arg(SqliteConnection::quoteIdentifier(table)));
    for (const QVariantMap &column : info) {
        const QString name = column.value(QStringLiteral("name")).toString();
        const bool required = column.value(QStringLiteral("notnull")).toInt() == 1 &&
                              !column.value(QStringLiteral("dflt_value")).isValid();
        // SQLite accepts NULL in a TEXT primary key that isn't declared NOT NULL, so such a key
        // wouldn't count as required and is filled on its own account. An INTEGER PRIMARY KEY
        // without NOT NULL is left out, and SQLite assigns it.
        const bool textKey = column.value(QStringLiteral("pk")).toInt() > 0 &&
                             column.value(QStringLiteral("type")).toString() == QLatin1String("TEXT");
        // A column given by the caller is skipped even when its value is null, so a test can store
        // NULL on purpose.
        if (values.contains(name) || !(required || textKey))
            continue;
        const QString type = column.value(QStringLiteral("type")).toString();
        names.append(SqliteConnection::quoteIdentifier(name));
        // Text gets a random suffix so that several rows can live under a UNIQUE rule. Numbers are
        // fixed at 1 and 1.5, so a second row whose required number must be unique needs that
        // value from the caller.
        if (type == QLatin1String("INTEGER"))
            params.append(qlonglong(1));
        else if (type == QLatin1String("REAL"))
            params.append(1.5);
        else
            params.append(QStringLiteral("%1-%2").arg(name).arg(db.queryValue(QStringLiteral("SELECT random()")).toLongLong()));
    }
    // SQLite has no form of INSERT with an empty column list, hence DEFAULT VALUES when nothing
    // was given or required.
    if (names.isEmpty()) {
        db.execute(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(SqliteConnection::quoteIdentifier(table)));
        return db.lastInsertRowId();
    }
    QStringList marks;
    for (int i = 0; i < params.size(); ++i)
        marks.append(QStringLiteral("?"));
    db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(SqliteConnection::quoteIdentifier(table), names.join(QStringLiteral(", ")),
                        marks.join(QStringLiteral(", "))),
               params);
    return db.lastInsertRowId();
}

// ---- LogCapture ----

namespace {
// Guards the two pointers below and the lines of each capture, since Qt calls a message handler on
// whichever thread logs.
QMutex captureMutex;
LogCapture *currentCapture = nullptr;
// The handler that was installed before the outermost capture; it is null while no capture lives.
QtMessageHandler chainedHandler = nullptr;
} // namespace

LogCapture::LogCapture()
{
    QMutexLocker lock(&captureMutex);
    m_outer = currentCapture;
    currentCapture = this;
    m_previous = qInstallMessageHandler(&LogCapture::handler);
    // Only the outermost capture records the handler to pass lines on to. For a nested one
    // m_previous is LogCapture::handler itself, and chaining to that would make the handler call
    // itself without end.
    if (!m_outer)
        chainedHandler = m_previous;
}

LogCapture::~LogCapture()
{
    // Puts back what this capture's constructor found: for a nested capture that is
    // LogCapture::handler again, so the outer one goes on recording.
    qInstallMessageHandler(m_previous);
    QMutexLocker lock(&captureMutex);
    currentCapture = m_outer;
    if (!m_outer)
        chainedHandler = nullptr;
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    QtMessageHandler next = nullptr;
    {
        QMutexLocker lock(&captureMutex);
        // Just the newest capture gets the line. An outer capture has a gap for the time an inner
        // one lived.
        if (currentCapture)
            currentCapture->m_lines.append({type, message});
        next = chainedHandler;
    }
    // Called after the lock is released: QMutex isn't recursive, so a handler that read a capture
    // while it was held would deadlock.
    if (next)
        next(type, context, message);
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&captureMutex);
    QStringList result;
    for (const auto &line : m_lines)
        result.append(line.second);
    return result;
}

QStringList LogCapture::warnings() const
{
    QMutexLocker lock(&captureMutex);
    QStringList result;
    for (const auto &line : m_lines) {
        // Critical and fatal messages count as well, since only debug and info are left out.
        if (line.first != QtDebugMsg && line.first != QtInfoMsg)
            result.append(line.second);
    }
    return result;
}

bool LogCapture::contains(const QString &fragment) const
{
    // lines() takes the lock and returns a copy, so this method must not hold captureMutex itself.
    for (const QString &line : lines()) {
        if (line.contains(fragment))
            return true;
    }
    return false;
}

// ---- Fixtures of earlier versions ----

namespace {

// First schema version at which each table existed.
const QHash<QString, int> &tableSince()
{
    static const QHash<QString, int> since{
        {QStringLiteral("users"), 1},
        {QStringLiteral("sync_queue"), 1},
        {QStringLiteral("parametres_paiement"), 3},
        {QStringLiteral("annees"), 4},
        {QStringLiteral("classes"), 5},
        {QStringLiteral("matiere_classe"), 5},
        {QStringLiteral("groupes"), 7},
        {QStringLiteral("parametre_frais_scolarite"), 9},
        {QStringLiteral("matieres"), 10},
        {QStringLiteral("roles"), 11},
        {QStringLiteral("permissions"), 12},
        {QStringLiteral("role_permission"), 12},
        {QStringLiteral("sections"), 19},
        {QStringLiteral("pending_inscriptions"), 21},
        {QStringLiteral("mentions"), 22},
        {QStringLiteral("banques"), 22},
        {QStringLiteral("api_externes"), 22},
        {QStringLiteral("cours"), 22},
        {QStringLiteral("parametre_app"), 22},
        {QStringLiteral("salaires_personnel"), 22},
        {QStringLiteral("avances_salaire"), 22},
        {QStringLiteral("petites_caisses"), 22},
        {QStringLiteral("depenses"), 22},
        {QStringLiteral("schools"), 24},
        {QStringLiteral("inscriptions"), 25},
        {QStringLiteral("eleves"), 26},
        {QStringLiteral("scolarites"), 27},
        {QStringLiteral("pending_paiements_scolarite"), 27},
        {QStringLiteral("paiements_inscription"), 28},
        {QStringLiteral("finances_dashboard_cache"), 29},
        {QStringLiteral("planification_evaluations"), 30},
        {QStringLiteral("evenements_scolaires"), 30},
        {QStringLiteral("notes_list_cache"), 30},
        {QStringLiteral("pending_notes"), 30},
        {QStringLiteral("classement_resultats_cache"), 30},
        {QStringLiteral("pending_classement_resultats"), 30},
        {QStringLiteral("presence_eleves"), 31},
        {QStringLiteral("presence_eleve_form_cache"), 32},
        {QStringLiteral("presence_enseignants"), 33},
        {QStringLiteral("presence_enseignant_form_cache"), 33},
        {QStringLiteral("presence_eleve_pointer_cache"), 34},
        {QStringLiteral("pending_presence_eleves"), 34},
        {QStringLiteral("utilisateur_classe"), 35},
        {QStringLiteral("types_compte_journalier"), 38},
        {QStringLiteral("comptes_journaliers"), 38},
        {QStringLiteral("historiques_journaux_comptables"), 38},
        {QStringLiteral("types_document"), 39},
        {QStringLiteral("types_prime"), 39},
        {QStringLiteral("transferts"), 39},
        {QStringLiteral("transfert_form_cache"), 39},
        {QStringLiteral("utilisateur_instance"), 40},
        {QStringLiteral("utilisateur_biometrie"), 41},
        {QStringLiteral("pending_presence_biometrique"), 41},
        {QStringLiteral("inscription_drafts"), 48},
        {QStringLiteral("frais_fournitures"), 49},
        {QStringLiteral("utilisateur_groupe"), 56},
        {QStringLiteral("temporary_ids"), 56},
        {QStringLiteral("utilisateur_instance_sets"), 61},
    };
    return since;
}

// since is the first version that has the column: layoutAt drops it for each lower version.
struct LaterColumn {
    const char *table;
    const char *column;
    int since;
};

// Columns that came after their table; the ones that only the every-open
// repairs add are given the current version.
const LaterColumn kLaterColumns[] = {
    {"users", "instance_name", 43},
    {"roles", "instance_nom", 56},
    {"matiere_classe", "session", 13},
    {"matiere_classe", "option_lycee", 13},
    {"matiere_classe", "competences_json", 14},
    {"matiere_classe", "ordre", 16},
    {"matiere_classe", "exclure_moyenne", 20},
    {"matiere_classe", "matiere_json", 56},
    {"parametre_frais_scolarite", "remise_annuelle", 18},
    {"parametre_frais_scolarite", "remise_famille", 18},
    {"parametre_frais_scolarite", "remise_normale", 18},
    {"parametre_frais_scolarite", "montants_tranches", 46},
    {"parametres_paiement", "annee_id", 45},
    {"parametres_paiement", "annee_label", 45},
    {"parametres_paiement", "classe_id", 51},
    {"parametres_paiement", "classe_nom", 51},
    {"frais_fournitures", "annee_id", 50},
    {"frais_fournitures", "annee_label", 50},
    {"petites_caisses", "deduire_frais_inscription", 47},
    {"petites_caisses", "source_financement", 53},
    {"sections", "nombre_sessions", 54},
    {"sections", "codes_sessions", 55},
    {"inscriptions", "utilisateur_id", 36},
    {"utilisateur_biometrie", "utilisateur_role_nom", 42},
    {"utilisateur_biometrie", "is_enseignant", 42},
    {"finances_dashboard_cache", "scope_key", 56},
    {"classes", "client_uuid", 57},
    {"annees", "modalite_paiement", 58},
    {"annees", "nombre_tranches", 58},
    {"annees", "pourcentages_tranches", 58},
    {"annees", "activation_pending", 58},
    {"schools", "motif_refus", 61},
};

// Turns the current layout into that of an older version. For matiere_classe at 13, session and
// option_lycee (13) stay, while competences_json (14), ordre (16), exclure_moyenne (20) and
// matiere_json (56) go, and the unique key on class and subject is added. A new later column needs
// an entry in kLaterColumns, or old fixtures will already contain it.
TableSchema layoutAt(const TableSchema &current, int version)
{
    QStringList later;
    for (const LaterColumn &c : kLaterColumns) {
        if (current.name() == QLatin1String(c.table) && version < c.since)
            later.append(QString::fromLatin1(c.column));
    }
    // Every waiting table keeps the author of its rows since 62.
    if (version < 62 && current.keepsAuthor())
        later.append(QStringLiteral("sync_author"));
    TableSchema layout = current.withoutColumns(later);
    if (current.name() == QLatin1String("users") && version < 44)
        layout = layout.withColumn({QStringLiteral("email"), QStringLiteral("TEXT"), QStringLiteral("UNIQUE NOT NULL")});
    // scope_key also dates from 56, so it has been removed above for these versions and the key
    // can name only the two other columns.
    if (current.name() == QLatin1String("finances_dashboard_cache") && version < 56)
        layout.primaryKey({QStringLiteral("instance_id"), QStringLiteral("preset")});
    // Until 59 a class held a subject once, whatever the session.
    if (current.name() == QLatin1String("matiere_classe") && version < 59)
        layout.uniqueKey({QStringLiteral("classe_id"), QStringLiteral("matiere_id")});
    return layout;
}

} // namespace

QStringList fixtureTables(int version)
{
    QStringList names;
    for (const TableSchema &schema : SchemaCatalog::tables()) {
        // A catalog table without an entry in tableSince() counts as version 1000 and so stays out
        // of the fixtures of real versions.
        if (tableSince().value(schema.name(), 1000) <= version)
            names.append(schema.name());
    }
    return names;
}

void buildFixture(const QString &path, int version)
{
    auto db = openRaw(path);
    // One transaction covers tables, rows and user_version, so they reach the file together.
    db->exec(QStringLiteral("BEGIN"));
    for (const QString &name : fixtureTables(version)) {
        const TableSchema layout = layoutAt(SchemaCatalog::table(name), version);
        db->exec(layout.createTableSql(false));
        for (const TableSchema::Index &index : layout.indexes(TableSchema::IndexOrigin::WithTable)) {
            bool columnsPresent = true;
            for (const QString &column : index.columns)
                columnsPresent = columnsPresent && layout.hasColumn(column);
            // An index over a column that layoutAt removed can't be created, so it is left out
            // whole. Below 57, for instance, one naming client_uuid of classes would be skipped.
            if (columnsPresent)
                db->exec(layout.createIndexSql(index, false));
        }
        insertRow(*db, name);
    }
    // Applies to version 15 alone, not to those after it. The row inserted above reads 0 in the
    // added column.
    if (version == 15)
        db->exec(QStringLiteral("ALTER TABLE classes ADD COLUMN ordre INTEGER DEFAULT 0"));
    db->setUserVersion(version);
    db->exec(QStringLiteral("COMMIT"));
}

} // namespace dbtest
