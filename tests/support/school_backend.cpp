/*
 * Simulates a school's REST back end on top of a FakeBackend: it fills one in-memory table per
 * list route with invented rows and answers requests from those tables. The constructor seeds the
 * data, and install() then registers handlers that share ownership of the same State, so the row
 * accessors and the HTTP answers see the same rows. A plain write goes from the request body
 * through the uniqueness rules and the server-side defaults into the table, and the answer carries
 * the stored row. Seeding has a fixed order because later lists copy nested data from earlier
 * ones.
 */
#include "tests/support/school_backend.h"

#include <QDateTime>
#include <QHash>
#include <QJsonDocument>
#include <QMap>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace testsupport {

namespace {

// Each of these strings is both the route registered with the fake back end and the key of its
// table in State::tables. uuidFor() also hashes it, so changing a route changes the uuids of its
// rows.
const QString kAnnees = QStringLiteral("/annees");
const QString kClasses = QStringLiteral("/classes");
// One table holds the subjects of all classes; a row belongs to a class through its "classe_id".
// The class id is path segment 1 and the row id, where there is one, segment 3.
const QString kMatiereClasse = QStringLiteral("/classes/{}/matieres");
const QString kGroupes = QStringLiteral("/groupes");
const QString kSections = QStringLiteral("/sections");
const QString kMatieres = QStringLiteral("/matieres");
const QString kPlanifications = QStringLiteral("/planification-evaluations");
const QString kEvenements = QStringLiteral("/evenements-scolaires");
const QString kParametresPaiement = QStringLiteral("/parametres-paiement");
const QString kFraisFournitures = QStringLiteral("/frais-fournitures");
const QString kFraisScolarite = QStringLiteral("/parametres-frais-scolarite");
const QString kMentions = QStringLiteral("/mentions");
const QString kBanques = QStringLiteral("/banques");
const QString kTypesCompte = QStringLiteral("/types-compte-journalier");
const QString kComptes = QStringLiteral("/comptes-journaliers");
const QString kHistoriques = QStringLiteral("/historiques-journaux-comptables");
const QString kTypesDocument = QStringLiteral("/types-document");
const QString kTypesPrime = QStringLiteral("/types-prime");
// Only the list is read from this route. New transfers are posted below a student's own path and
// stored in this table by installTransfers().
const QString kTransferts = QStringLiteral("/eleves/transferts-list");
const QString kPetitesCaisses = QStringLiteral("/petites-caisses");
const QString kDepenses = QStringLiteral("/depenses");
const QString kApiExternes = QStringLiteral("/api-externes");
const QString kCours = QStringLiteral("/cours");
const QString kConfig = QStringLiteral("/config-app");
const QString kSalaires = QStringLiteral("/salaires-personnel");
const QString kAvances = QStringLiteral("/avances-salaire");
const QString kUsers = QStringLiteral("/users");
const QString kEleves = QStringLiteral("/eleves");

// Lists that answer the plain create/read/update/delete routes.
const QStringList &plainTables()
{
    // Class subjects, transfers, salaries and settings are left out because their routes or
    // answers have another shape and their own install functions. Expenses are listed here and get
    // a further POST handler from installExpenseForm().
    static const QStringList routes{kAnnees,         kClasses,       kGroupes,      kSections,
                                    kMatieres,       kPlanifications, kEvenements,  kParametresPaiement,
                                    kFraisFournitures, kFraisScolarite, kMentions,  kBanques,
                                    kTypesCompte,    kComptes,       kHistoriques,  kTypesDocument,
                                    kTypesPrime,     kPetitesCaisses, kDepenses,    kApiExternes,
                                    kCours,          kAvances,       kUsers,        kEleves};
    return routes;
}

// Seeding gives each class this many rows in the class subject table, so 10 classes make 60 rows
// there, unlike the other lists, which follow n or have a fixed size.
constexpr int kSubjectsPerClass = 6;
// This is the id of a seeded year, not a calendar year: the third year row, 2026-2027, the one
// whose status is 1. Rows tied to a school year refer to it.
constexpr int kCurrentYear = 3;
// Staff ids run from 501 to 500 + n. Accounts and salary items use the same ids, and staff()
// refuses ids outside that range.
constexpr qint64 kFirstStaffId = 501;
// Student ids run from 3001 to 3000 + n. The transfers compute the same ids, so a seeded transfer
// points at a seeded student.
constexpr qint64 kFirstStudentId = 3001;
constexpr int kDefaultPerPage = 15;

// The two name lists have 16 and 17 entries, which share no common factor. Since staff() steps
// through them at 1 and 7, and the students at 1 and 3, a pair of surname and first name comes
// back only after 16 x 17 = 272 people. Adding or removing an entry changes that period, and with
// it how soon staff logins repeat.
const QStringList kNoms{"Diallo", "Bah",   "Barry",   "Sow",   "Camara", "Condé",  "Touré",   "Sylla",
                        "Keïta",  "Soumah", "Baldé", "Kourouma", "Cissé", "Konaté", "Fofana", "Doumbouya"};
const QStringList kPrenoms{"Mamadou", "Fatoumata", "Aïssatou", "Ibrahima", "Mariama", "Alpha",  "Kadiatou", "Ousmane",
                           "Hawa",    "Sékou",     "Mohamed",  "Néné",     "Thierno", "Aminata", "Lansana",  "Djénabou",
                           "Élise"};

struct Level {
    const char *nom;
    const char *cycle;
};
// The row index walks this table and suffix() numbers the rounds: index 0 is "1ère année A", index
// 13 is "1ère année B". The cycle text is compared literally later on, to choose between
// trimesters and semesters and to set the options of a "Lycée" class, so its spelling has to match
// those comparisons.
const Level kLevels[] = {{"1ère année", "Primaire"},  {"2ème année", "Primaire"}, {"3ème année", "Primaire"},
                         {"4ème année", "Primaire"},  {"5ème année", "Primaire"}, {"6ème année", "Primaire"},
                         {"7ème année", "Collège"},   {"8ème année", "Collège"},  {"9ème année", "Collège"},
                         {"10ème année", "Collège"},  {"11ème année", "Lycée"},   {"12ème année", "Lycée"},
                         {"Terminale", "Lycée"}};
constexpr int kLevelCount = int(sizeof(kLevels) / sizeof(kLevels[0]));

struct Subject {
    const char *nom;
    const char *code;
};
// Twenty subjects are combined with the levels below, one level per round. The code comes from
// this table alone, so "MATH" occurs once in every round and does not identify a row.
const Subject kSubjects[] = {{"Mathématiques", "MATH"},
                             {"Français", "FR"},
                             {"Économie", "ECO"},
                             {"Histoire-Géographie", "HG"},
                             {"Sciences de la Vie et de la Terre", "SVT"},
                             {"Physique-Chimie", "PC"},
                             {"Éducation civique et morale", "ECM"},
                             {"Anglais", "ANG"},
                             {"Arabe", "AR"},
                             {"Philosophie", "PHILO"},
                             {"Éducation physique et sportive", "EPS"},
                             {"Informatique", "INFO"},
                             {"Dessin", "DES"},
                             {"Musique", "MUS"},
                             {"Lecture", "LEC"},
                             {"Écriture", "ECR"},
                             {"Calcul mental", "CALC"},
                             {"Biologie", "BIO"},
                             {"Géologie", "GEO"},
                             {"Chimie", "CHI"}};
constexpr int kSubjectCount = int(sizeof(kSubjects) / sizeof(kSubjects[0]));
const QStringList kSubjectLevels{"Primaire", "Collège", "Lycée", "Lycée SM", "Lycée SE", "Lycée SS"};

// Wraps around the list, so a short list serves any number of rows: index 7 in a list of three
// gives the entry at 1. The list must not be empty, because the size is the divisor, and the index
// must not be negative.
QString pick(const QStringList &list, int i)
{
    return list.at(i % list.size());
}

// "A".."Z", then "A2".."Z2", ...
QString suffix(int k)
{
    const QString letter(QChar(u'A' + k % 26));
    // For 27 the letter is B and 27 / 26 + 1 is 2, which gives "B2". The first round carries no
    // number, so the numbering starts at 2.
    return k < 26 ? letter : letter + QString::number(k / 26 + 1);
}

// Seeded times hang on this fixed moment instead of the real clock, so a seeded row has the same
// dates in each run.
const QDateTime &seedEpoch()
{
    static const QDateTime epoch(QDate(2026, 9, 1), QTime(7, 30), QTimeZone::utc());
    return epoch;
}

// A moment of the first term, with microseconds as the back end writes them.
QString stamp(int serial)
{
    // Steps of 3607 seconds give neighbouring serials different hours, minutes and seconds, and
    // the remainder keeps them within 90 days. Serial 1 falls at 08:30:07 on the first day. Serial
    // 2156 gives 7776692 seconds, wraps to 692 and lands at 07:41:32 on that same day, so a higher
    // serial is not necessarily a later time.
    const QDateTime at = seedEpoch().addSecs(qint64(serial) * 3607 % (90 * 86400));
    // QDateTime stops at milliseconds, so the six digits are computed apart and appended as text.
    // Serial 1 gives 7919 + 123457 = 131376. The padding to six digits matters because a shorter
    // number would read as a larger fraction of a second.
    const int micro = int((qint64(serial) * 7919 + 123457) % 1000000);
    return at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QStringLiteral(".%1Z").arg(micro, 6, 10, QLatin1Char('0'));
}

QString day(int serial)
{
    // Dates repeat after 100 serials: 0 and 100 are both 1 September 2026, and 30 is 1 October.
    return seedEpoch().date().addDays(serial % 100).toString(Qt::ISODate);
}

// A version 5 UUID is a hash of its name, so the same route and id give the same uuid in every
// run. The route is part of the name to keep row 1 of one list apart from row 1 of another.
// Changing the fixed name space would change all of them.
QString uuidFor(const QString &route, qint64 id)
{
    static const QUuid space(QStringLiteral("6ba7b811-9dad-11d1-80b4-00c04fd430c8"));
    return QUuid::createUuidV5(space, route + QLatin1Char('#') + QString::number(id)).toString(QUuid::WithoutBraces);
}

// Brings JSON values to one text form, so that comparisons do not depend on how a field was
// written: 1, true and "1" all become "1". Null, a missing field, a list and an object become
// empty text, which makes them equal to one another here.
QString textOf(const QJsonValue &v)
{
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Whole numbers are printed as integers, because QString::number() on a double keeps six
        // digits by default and would turn 2500000 into "2.5e+06". Below 9e15 a whole double
        // converts to qint64 exactly.
        return d == std::floor(d) && std::abs(d) < 9e15 ? QString::number(qint64(d)) : QString::number(d);
    }
    if (v.isBool())
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (v.isString())
        return v.toString();
    return QString();
}

// Accepts an id as a number or as text, since form fields and path segments arrive as text: 12,
// "12" and " 12 " all give 12. Null, empty text and 2.5 give no value, so callers must test the
// result before using it.
std::optional<qint64> idOf(const QJsonValue &v)
{
    bool ok = false;
    const qint64 id = textOf(v).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// Produces the decimal text form of an amount, 50000 becoming "50000.00". The seeds mix it with
// plain numbers in the same column, so a reader of these lists meets both forms.
QString francs(qint64 amount)
{
    return QString::number(amount) + QStringLiteral(".00");
}

// The envelope is marked successful whatever the status, so this is for 200 and 201. Refusals go
// through notFound() or invalid().
ScriptedAnswer answer(int status, const QJsonValue &data, const QString &message)
{
    return ScriptedAnswer::json(status, Envelope().success(true).message(message).data(data));
}

ScriptedAnswer notFound(const QString &message = QStringLiteral("Ressource introuvable"))
{
    return ScriptedAnswer::json(404, Envelope().success(false).message(message));
}

// The message appears twice in the answer: as the general message and in the errors object, where
// the field's name leads to a list holding that one text. For an entry of a list the field carries
// the position, as in "matieres.2".
ScriptedAnswer invalid(const QString &field, const QString &message)
{
    return ScriptedAnswer::json(422, Envelope().success(false).message(message).errors(
                                         QJsonObject{{field, QJsonArray{message}}}));
}

// Empty parts are skipped, so the leading slash does not count: in "/classes/5/matieres/12"
// segment 1 is "5" and segment 3 is "12". An index past the end gives empty text, from which
// pathId() makes no value, and the handlers then answer 404.
QString pathSegment(const RecordedRequest &r, int index)
{
    return r.route.split(QLatin1Char('/'), Qt::SkipEmptyParts).value(index);
}

std::optional<qint64> pathId(const RecordedRequest &r, int index)
{
    return idOf(pathSegment(r, index));
}

// The fields of a multipart form; a file field holds the path the back end
// would store it under.
QJsonObject multipartFields(const RecordedRequest &r)
{
    QJsonObject out;
    for (const FormPart &part : r.formParts()) {
        // A part without a name has no key to be stored under. When a name occurs twice, the later
        // part replaces the earlier one.
        if (part.name.isEmpty())
            continue;
        // The content of a file is not kept, only the path built from its name. Other fields stay
        // text even when they look like numbers, which is why ids are read with idOf() afterwards.
        out.insert(part.name, part.fileName.isEmpty() ? QString::fromUtf8(part.content)
                                                      : QStringLiteral("justificatifs/") + part.fileName);
    }
    return out;
}

} // namespace

// Holds everything the simulated back end knows. It is separate from SchoolBackend so that route
// handlers can share it and go on answering after that object is gone. The seeding methods fill it
// once; after that the handlers and the test's own accessors change it.
struct SchoolBackend::State {
    // The map is ordered by id, so a list without a sort field comes back in ascending id order,
    // with newly created rows at the end.
    struct Table {
        QMap<qint64, QJsonObject> rows;
        // Created rows count up from here, far above the seeded ids, which start at 1, 501 or
        // 3001. Storing a row under an explicit id does not move the counter.
        qint64 nextId = 100000;
    };

    qint64 instanceId = 0;
    // The number of rows seeded per list. It must be at least 1, because nth() and staffAt()
    // divide by it; the constructor enforces that.
    int n = 0;
    QHash<QString, Table> tables;
    QJsonObject settings;
    int clock = 0;
    // False: "client_uuid" is neither stored nor filtered on, as a back end
    // that does not know it.
    bool keepsClientKey = true;

    // Creates an empty table when the route has none yet. Read-only code uses tables.value()
    // instead, which leaves the hash unchanged and yields an empty table for an unknown route.
    Table &table(const QString &route) { return tables[route]; }

    // An unreadable id and an unknown id both give an empty object, so callers only test
    // isEmpty(). The result is a copy; changing it does not change the table.
    QJsonObject find(const QString &route, const QJsonValue &id) const
    {
        const auto key = idOf(id);
        if (!key)
            return {};
        return tables.value(route).rows.value(*key);
    }

    // Now, with microseconds that differ between two calls.
    QString now()
    {
        const QDateTime t = QDateTime::currentDateTimeUtc();
        // The counter fills the three digits below the millisecond: at 250 ms with the counter at
        // 7 the result is 250007. Two rows written within one millisecond thus still get different
        // times. The real clock is used here while seeded rows hang on seedEpoch(), so the two
        // kinds of time should not be compared with each other.
        const int micro = t.time().msec() * 1000 + (++clock % 1000);
        return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
               QStringLiteral(".%1Z").arg(micro, 6, 10, QLatin1Char('0'));
    }

    // A person is computed from the id, not looked up in the accounts table. The same id therefore
    // has the same name in every seeded list, whatever order the lists are filled in, and renaming
    // an account by a request does not change the nested "utilisateur" of other rows. An id
    // outside the seeded range gives an empty object.
    QJsonObject staff(qint64 id) const
    {
        const qint64 i = id - kFirstStaffId;
        if (i < 0 || i >= n)
            return {};
        const QString nom = pick(kNoms, int(i));
        const QString prenom = pick(kPrenoms, int(i * 7 + 3));
        return QJsonObject{{"id", id}, {"nom", nom}, {"prenom", prenom}};
    }

    // Copies just the named fields of the target row. Null is returned when the id is null,
    // unreadable or unknown, and a field the target lacks is left out, because inserting an
    // undefined value into a QJsonObject stores no key.
    QJsonValue ref(const QString &route, const QJsonValue &id, const QStringList &keys) const
    {
        const QJsonObject row = find(route, id);
        if (row.isEmpty())
            return QJsonValue::Null;
        QJsonObject out;
        for (const QString &key : keys)
            out.insert(key, row.value(key));
        return out;
    }

    // The nested objects the back end adds beside a row's foreign keys.
    void decorate(QJsonObject &row) const
    {
        struct Link {
            const char *key;
            const char *nested;
            const QString &route;
            QStringList fields;
        };
        // The targets must be in their tables before a row that refers to them is decorated,
        // otherwise the nested object is null. An account's own "type_compte_journalier" is copied
        // along with it, so account types have to be seeded before accounts, and accounts before
        // the rows that name them.
        const Link links[] = {
            {"classe_id", "classe", kClasses, {"id", "nom", "cycle"}},
            {"groupe_id", "groupe", kGroupes, {"id", "nom"}},
            {"matiere_id", "matiere", kMatieres, {"id", "nom", "code", "description"}},
            {"annee_id", "annee", kAnnees, {"id", "nom", "annee_precedente", "annee_en_cours"}},
            {"type_compte_journalier_id", "type_compte_journalier", kTypesCompte, {"id", "nom"}},
            {"compte_journalier_id",
             "compte_journalier",
             kComptes,
             {"id", "nom_compte", "numero_compte", "methode_paiement", "type_compte_journalier"}},
        };
        for (const Link &link : links) {
            const QString key = QLatin1String(link.key);
            // The nested object is built only if the row has the foreign key at all. A key holding
            // null gives a null object beside it. The copy is taken at this moment: renaming a
            // class later does not reach rows already stored until they are written again.
            if (row.contains(key))
                row.insert(QLatin1String(link.nested), ref(link.route, row.value(key), link.fields));
        }
        // People come from staff() instead of a table, so an id outside the staff range shows as
        // null even when an account with that id has been created. "full_name" puts the first name
        // before the surname.
        if (row.contains(QStringLiteral("utilisateur_id"))) {
            const auto id = idOf(row.value(QStringLiteral("utilisateur_id")));
            QJsonObject person = id ? staff(*id) : QJsonObject();
            if (!person.isEmpty())
                person.insert(QStringLiteral("full_name"), person.value("prenom").toString() + QLatin1Char(' ') +
                                                                person.value("nom").toString());
            row.insert(QStringLiteral("utilisateur"), person.isEmpty() ? QJsonValue(QJsonValue::Null) : person);
        }
    }

    // The row needs a readable "id", as the optional is dereferenced without a test; seeded rows
    // get theirs from base(). Decoration comes before storing, so the table holds the nested
    // objects and reads need no further work. An existing row with the same id is replaced.
    void add(const QString &route, QJsonObject row)
    {
        decorate(row);
        const qint64 id = *idOf(row.value(QStringLiteral("id")));
        table(route).rows.insert(id, row);
    }

    // Common columns of a seeded row.
    QJsonObject base(const QString &route, int id, int serial) const
    {
        // The serial only selects the two timestamps. Callers give each list its own starting
        // serial, and "updated_at" lies eleven serials further on, so the two columns of a row
        // differ.
        return QJsonObject{{"id", id},
                           {"uuid", uuidFor(route, id)},
                           {"instance_id", instanceId},
                           {"created_at", stamp(serial)},
                           {"updated_at", stamp(serial + 11)}};
    }

    qint64 classCount() const { return tables.value(kClasses).rows.size(); }
    // The id of one of the n seeded rows of a list (classes, subjects,
    // groups, ...), for a foreign key.
    int nth(int i) const { return 1 + i % n; }
    // Wraps like nth(), but within the staff ids: with ten rows, index 12 gives 503.
    qint64 staffAt(int i) const { return kFirstStaffId + i % n; }

    void seed();
    void seedStructure();
    void seedFees();
    void seedReferences();
    void seedFinance();
    void seedStaff();
    void seedUsers();
    void seedEleves();
    // The accounts' role names, by role id.
    static QString roleName(qint64 roleId);
    // The nested objects of an account: its role, its classes and groups.
    void decorateUser(QJsonObject &row) const;
};

// The order carries dependencies. Years, classes, subjects and groups come first because the other
// lists nest them. The reference lists precede finance, which nests accounts, and precede staff
// pay, which copies a bank. Accounts can come late, since other rows get their people from staff()
// and not from the accounts table.
void SchoolBackend::State::seed()
{
    seedStructure();
    seedFees();
    seedReferences();
    seedFinance();
    seedStaff();
    seedUsers();
    seedEleves();
}

// An id outside 1 to 4 is named "Surveillant", so an unknown role still gets a name. Seeded
// accounts use the ids 1 to 5, and 5 is the one that takes this default.
QString SchoolBackend::State::roleName(qint64 roleId)
{
    switch (roleId) {
    case 1:
        return QStringLiteral("Admin");
    case 2:
        return QStringLiteral("Enseignant");
    case 3:
        return QStringLiteral("Parent");
    case 4:
        return QStringLiteral("Comptable");
    default:
        return QStringLiteral("Surveillant");
    }
}

// Rebuilds the nested parts from "role_id", "classe_ids" and "groupe_ids", so these have to be in
// the row before the call. Whatever stood under "role", "classes" or "groupes" is overwritten,
// which also turns a role sent as a bare number into the object that readers get.
void SchoolBackend::State::decorateUser(QJsonObject &row) const
{
    const auto roleId = idOf(row.value(QStringLiteral("role_id")));
    row.insert(QStringLiteral("role"), roleId ? QJsonValue(QJsonObject{{"id", *roleId}, {"nom", roleName(*roleId)}})
                                              : QJsonValue(QJsonValue::Null));
    row.insert(QStringLiteral("instance"), QJsonObject{{"id", instanceId}, {"nom", QStringLiteral("Groupe Scolaire Horizon")}});
    for (const auto &[idsKey, listKey, route] :
         {std::tuple<const char *, const char *, const QString &>{"classe_ids", "classes", kClasses},
          {"groupe_ids", "groupes", kGroupes}}) {
        // A missing id list gives an empty array. An id without a matching row stays in the list,
        // but its entry has no "nom".
        QJsonArray list;
        for (const QJsonValue &id : row.value(QLatin1String(idsKey)).toArray()) {
            const QJsonObject target = find(route, id);
            list.append(QJsonObject{{"id", id}, {"nom", target.value(QStringLiteral("nom"))}});
        }
        row.insert(QLatin1String(listKey), list);
    }
}

// The accounts of the establishment: the staff the other lists name (their
// ids), teachers with their classes, parents, an accountant; some without a
// photo or an address, a deactivated one, one awaiting validation.
void SchoolBackend::State::seedUsers()
{
    // Account i and staff member i share id, name, code, e-mail, telephone and photo, because
    // seedStaff() repeats the same formulas. A change to one of them here has to be made there
    // too.
    for (int i = 0; i < n; ++i) {
        const qint64 id = kFirstStaffId + i;
        QJsonObject row = base(kUsers, int(id), 900 + i);
        const QJsonObject person = staff(id);
        // Form D splits an accented letter into the base letter and a combining mark, and the
        // pattern then drops the mark: "Condé" ends as "conde". Without the split the whole letter
        // would go and leave "cond". Lower case has to come first, because the pattern removes
        // capitals.
        const QString login = (person.value("prenom").toString() + QLatin1Char('.') + person.value("nom").toString())
                                  .toLower()
                                  .normalized(QString::NormalizationForm_D)
                                  .remove(QRegularExpression(QStringLiteral("[^a-z.]")));
        // The roles go round in fives: index 0 is an administrator, 1 a teacher, 2 a parent. The
        // class lists and the profession below depend on this number.
        const qint64 roleId = 1 + i % 5;
        row.insert("code", QStringLiteral("EMP-%1").arg(i + 1, 4, 10, QLatin1Char('0')));
        row.insert("nom", person.value("nom"));
        row.insert("prenom", person.value("prenom"));
        row.insert("email", login + QStringLiteral("@horizon.gn"));
        row.insert("telephone", QStringLiteral("62%1").arg(2000000 + i * 137, 7, 10, QLatin1Char('0')));
        row.insert("photo", i % 3 ? QJsonValue(QJsonValue::Null) : QJsonValue(QStringLiteral("photos/personnel-%1.jpg").arg(id)));
        row.insert("adresse", i % 4 ? QJsonValue(QStringLiteral("Kipé, Ratoma")) : QJsonValue(QJsonValue::Null));
        row.insert("genre", i % 2 ? QStringLiteral("Feminin") : QStringLiteral("Masculin"));
        row.insert("profession", roleId == 3 ? QJsonValue(QStringLiteral("Commerçante")) : QJsonValue(QJsonValue::Null));
        row.insert("role_id", roleId);
        row.insert("is_deleted", 0);
        // Index 7 is the first account awaiting validation and index 5 the first deactivated one,
        // ids 508 and 506; a run with fewer rows has none. The columns mix numbers and booleans
        // for the same meaning, so a reader has to accept both.
        row.insert("is_valide", i % 11 == 7 ? QJsonValue(false) : QJsonValue(1));
        row.insert("status_compte", i % 13 == 5 ? QJsonValue(0) : QJsonValue(true));
        row.insert("nbre_ecole", 1);
        QJsonArray classes;
        // Only teachers get classes, their own position and the next one: index 1 takes the
        // classes 2 and 3. With a single row both entries are class 1.
        if (roleId == 2)
            classes = QJsonArray{nth(i), nth(i + 1)};
        row.insert("classe_ids", classes);
        row.insert("groupe_ids", roleId == 2 ? QJsonArray{nth(i)} : QJsonArray());
        // Has to follow the role and the id lists, which it reads. The decoration inside add()
        // does not build these nested parts.
        decorateUser(row);
        add(kUsers, row);
    }
}

// The students of the establishment, in their classes and groups, with
// their parent's account nested; some not enrolled, some without a photo or
// a second phone.
void SchoolBackend::State::seedEleves()
{
    // Classes and groups must already be seeded, since add() copies their names into each student.
    // The parent is a staff id and appears nested under "utilisateur".
    for (int i = 0; i < n; ++i) {
        const qint64 id = kFirstStudentId + i;
        QJsonObject row = base(kEleves, int(id), 1200 + i);
        row.insert("matricule", QStringLiteral("GSH-2026-%1").arg(i + 1, 4, 10, QLatin1Char('0')));
        // seedFinance() computes the student named in a transfer with the same offsets and the
        // same number format. Changing a name or "matricule" formula here alone would make the
        // transfers describe other students.
        row.insert("nom", pick(kNoms, i + 5));
        row.insert("prenom", pick(kPrenoms, i * 3));
        row.insert("genre", i % 2 ? QStringLiteral("Féminin") : QStringLiteral("Masculin"));
        // Days stop at 28, so every month and day pair is a valid date.
        row.insert("date_naissance", QStringLiteral("2014-%1-%2").arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                         .arg(1 + i % 28, 2, 10, QLatin1Char('0')));
        row.insert("telephone", QStringLiteral("62%1").arg(4000000 + i * 211, 7, 10, QLatin1Char('0')));
        row.insert("telephone2", i % 4 ? QJsonValue(QJsonValue::Null)
                                       : QJsonValue(QStringLiteral("65%1").arg(5000000 + i, 7, 10, QLatin1Char('0'))));
        row.insert("photo", i % 3 ? QJsonValue(QStringLiteral("eleves/photos/%1.jpg").arg(id)) : QJsonValue(QJsonValue::Null));
        row.insert("classe_id", nth(i));
        // Every third student has no group. The others have a group with the same number as their
        // class, since both ids come from the same index.
        row.insert("groupe_id", i % 3 == 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(nth(i)));
        row.insert("is_inscrit", i % 5 != 0);
        row.insert("utilisateur_id", staffAt(i));
        add(kEleves, row);
    }
}

// The blocks build on each other: sections and class subjects read the classes to choose
// trimesters or semesters, planned assessments read classes and subjects, and the remaining
// foreign keys are resolved by add(). Moving a block above the one it reads leaves null objects
// and the wrong session codes.
void SchoolBackend::State::seedStructure()
{
    // There are always three years, whatever n is, so rows refer to a year with kCurrentYear and
    // not with nth().
    for (int k = 0; k < 3; ++k) {
        const int first = 2024 + k;
        QJsonObject row = base(kAnnees, k + 1, k);
        const QString nom = QStringLiteral("%1-%2").arg(first).arg(first + 1);
        row.insert("nom", nom);
        row.insert("description", QStringLiteral("Année scolaire ") + nom);
        row.insert("annee_precedente", first);
        row.insert("annee_en_cours", first + 1);
        // Both forms of the month list occur.
        row.insert("mois_ids", k == 1 ? QJsonValue(QStringLiteral("10,11,12,1,2,3,4,5,6"))
                                      : QJsonValue(QJsonArray{10, 11, 12, 1, 2, 3, 4, 5, 6, 7}));
        // Exactly one year has status 1. The other two are off, once as false and once as 0, so a
        // reader must take both for the same state.
        row.insert("status", k + 1 == kCurrentYear ? QJsonValue(1) : (k == 1 ? QJsonValue(false) : QJsonValue(0)));
        row.insert("modalite_paiement", k == 0 ? QStringLiteral("tranche") : QStringLiteral("mois"));
        row.insert("nombre_tranches", k == 1 ? QJsonValue(QStringLiteral("3")) : QJsonValue(3));
        add(kAnnees, row);
    }

    for (int i = 0; i < n; ++i) {
        const Level &level = kLevels[i % kLevelCount];
        QJsonObject row = base(kClasses, i + 1, 100 + i);
        // Index 27 is level 1 in round 2, "2ème année C". The level and the round together make
        // the class names differ from each other.
        row.insert("nom", QStringLiteral("%1 %2").arg(QString::fromUtf8(level.nom), suffix(i / kLevelCount)));
        // From 29 rows on some classes have no cycle although their level has one. Code below that
        // compares the cycle with "Primaire" or "Lycée" then treats such a class as neither.
        row.insert("cycle", i % 29 == 28 ? QJsonValue(QJsonValue::Null) : QJsonValue(QString::fromUtf8(level.cycle)));
        row.insert("niveau", QString::fromUtf8(level.nom));
        row.insert("effectif", 24 + i % 21);
        row.insert("annee_id", kCurrentYear);
        add(kClasses, row);
    }

    for (int i = 0; i < n; ++i) {
        const Subject &subject = kSubjects[i % kSubjectCount];
        // A round is one pass over the twenty subjects, and each round uses the next level.
        const int round = i / kSubjectCount;
        QString nom = QString::fromUtf8(subject.nom) + QStringLiteral(" — ") + pick(kSubjectLevels, round);
        // Once the levels are used up a number keeps the names apart: index 120 is round 6, which
        // takes the first level again, and 6 / 6 + 1 gives "Mathématiques — Primaire 2".
        if (round >= kSubjectLevels.size())
            nom += QLatin1Char(' ') + QString::number(round / kSubjectLevels.size() + 1);
        QJsonObject row = base(kMatieres, i + 1, 300 + i);
        row.insert("nom", nom);
        row.insert("code", QString::fromUtf8(subject.code));
        row.insert("description", i % 4 == 0 ? QJsonValue(QStringLiteral("Programme national, ") + pick(kSubjectLevels, round))
                                             : QJsonValue(QJsonValue::Null));
        // Coefficients come as numbers, decimal texts or nothing.
        row.insert("coefficient", i % 3 == 0 ? QJsonValue(QStringLiteral("2.00")) : QJsonValue(1 + i % 4));
        row.insert("coefficient_se", i % 4 == 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(1 + i % 3));
        row.insert("coefficient_ss", i % 5 == 0 ? QJsonValue(QStringLiteral("3.0")) : QJsonValue(2));
        row.insert("coefficient_sm", i % 4 == 1 ? QJsonValue(4) : QJsonValue(QJsonValue::Null));
        row.insert("coefficient2", QJsonValue::Null);
        add(kMatieres, row);
    }

    const QStringList shifts{"Matin", "Après-midi", "Soir", "Samedi"};
    for (int i = 0; i < n; ++i) {
        QJsonObject row = base(kGroupes, i + 1, 500 + i);
        // Each pass over the four shifts takes the next letter, index 4 being "Matin B". The names
        // have to differ, because uniqueness() allows a group name once per establishment and also
        // checks the whole row on an update.
        row.insert("nom", pick(shifts, i) + QLatin1Char(' ') + suffix(i / shifts.size()));
        // Every fifth group carries the establishment's id as text. select() and uniqueness()
        // compare it through textOf(), so these rows still count as belonging to the same
        // establishment.
        if (i % 5 == 0)
            row.insert("instance_id", QString::number(instanceId));
        add(kGroupes, row);
    }

    for (int i = 0; i < n; ++i) {
        const QJsonObject classe = find(kClasses, nth(i));
        // A class without a cycle counts as not primary and gets two semesters. The section of
        // index i describes class i + 1, from which it takes its name and cycle.
        const bool primaire = classe.value("cycle").toString() == QLatin1String("Primaire");
        const QString code = primaire ? QStringLiteral("trimetre") : QStringLiteral("semetre");
        const int sessions = primaire ? 3 : 2;
        QJsonArray codes;
        // A primary class gets "1er_trimetre", "2eme_trimetre" and "3eme_trimetre". The spelling
        // is part of the data: class subjects and planned assessments use the same texts in
        // "session".
        for (int s = 1; s <= sessions; ++s)
            codes.append((s == 1 ? QStringLiteral("1er_") : QString::number(s) + QStringLiteral("eme_")) + code);
        QJsonObject row = base(kSections, i + 1, 700 + i);
        row.insert("nom", (primaire ? QStringLiteral("Trimestres — ") : QStringLiteral("Semestres — ")) +
                              classe.value("nom").toString());
        row.insert("cycle", classe.value("cycle"));
        row.insert("code", code);
        row.insert("nombre_sessions", sessions);
        // A list, its JSON text, or nothing (the client derives it).
        row.insert("codes_sessions", i % 7 == 6   ? QJsonValue(QJsonValue::Null)
                                     : i % 3 == 2 ? QJsonValue(QString::fromUtf8(QJsonDocument(codes).toJson(QJsonDocument::Compact)))
                                                  : QJsonValue(codes));
        // Every tenth section has no class but keeps the name and cycle read from one. Sections
        // without a class also matter to uniqueness(), which treats "no class" as a value of its
        // own.
        row.insert("classe_id", i % 10 == 9 ? QJsonValue(QJsonValue::Null) : QJsonValue(nth(i)));
        add(kSections, row);
    }

    // Row ids run on across the classes instead of restarting: class 1 owns the ids 1 to 6, class
    // 2 the ids 7 to 12.
    int subjectRow = 0;
    for (int c = 0; c < classCount(); ++c) {
        const QJsonObject classe = find(kClasses, c + 1);
        const QString cycle = classe.value("cycle").toString();
        const bool lycee = cycle == QStringLiteral("Lycée");
        for (int k = 0; k < kSubjectsPerClass; ++k) {
            ++subjectRow;
            QJsonObject row = base(kMatiereClasse, subjectRow, 900 + subjectRow);
            row.insert("classe_id", c + 1);
            // Each class starts three subjects after the one before: class 1 takes subjects 1 to
            // 6, class 2 takes 4 to 9, so neighbouring classes share some. The six differ as long
            // as at least six subjects are seeded, since nth() wraps at n.
            row.insert("matiere_id", nth(c * 3 + k));
            row.insert("session", cycle == QLatin1String("Primaire") ? QStringLiteral("1er_trimetre")
                                                                      : QStringLiteral("1er_semetre"));
            row.insert("option_lycee", lycee ? QJsonValue(pick({"SM", "SE", "SS"}, c)) : QJsonValue(QJsonValue::Null));
            row.insert("ordre", k + 1);
            // The last subject of each class is the one left out of the average, marked 1, while
            // the others carry false instead of 0.
            row.insert("exclure_moyenne", k == kSubjectsPerClass - 1 ? QJsonValue(1) : QJsonValue(false));
            row.insert("coefficient", k % 3 == 0 ? QJsonValue(QStringLiteral("2.00")) : QJsonValue(k + 1));
            for (const char *key : {"coefficient_ss", "coefficient_se", "coefficient_sm"})
                row.insert(QLatin1String(key), lycee ? QJsonValue(1 + (k + c) % 4) : QJsonValue(QJsonValue::Null));
            // The skills come in three shapes by position: a list of texts, a list of objects with
            // a "competence" field, or null. Position 0 has the first, position 1 the second,
            // position 2 the third, and then it starts again.
            row.insert("competences",
                       k % 3 == 0   ? QJsonValue(QJsonArray{"Résoudre un problème", "Raisonner avec rigueur"})
                       : k % 3 == 1 ? QJsonValue(QJsonArray{QJsonObject{{"competence", "Lire et comprendre un texte"}},
                                                            QJsonObject{{"competence", "S'exprimer à l'écrit"}}})
                                    : QJsonValue(QJsonValue::Null));
            add(kMatiereClasse, row);
        }
    }

    const QStringList kinds{"devoir", "composition", "interrogation"};
    for (int i = 0; i < n; ++i) {
        // The class and subject read here must be the ones stored in the row below, hence the same
        // nth() expressions. Otherwise the session would suit another class, and the title would
        // name another subject than "matiere_id".
        const QJsonObject classe = find(kClasses, nth(i * 7));
        const QJsonObject matiere = find(kMatieres, nth(i * 3));
        QJsonObject row = base(kPlanifications, i + 1, 1700 + i);
        row.insert("type", pick(kinds, i));
        row.insert("date_prevue", day(30 + i));
        row.insert("classe_id", nth(i * 7));
        row.insert("groupe_id", i % 4 == 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(nth(i)));
        row.insert("matiere_id", nth(i * 3));
        row.insert("session", classe.value("cycle").toString() == QLatin1String("Primaire")
                                  ? QStringLiteral("1er_trimetre")
                                  : QStringLiteral("1er_semetre"));
        // The title's kind and the row's type are picked by the same index from lists of equal
        // length, so they agree: index 4 is a "composition" titled "Composition n°2", from 1 + 4 /
        // 3.
        row.insert("titre", QStringLiteral("%1 n°%2 de %3")
                                .arg(pick({"Devoir", "Composition", "Interrogation"}, i))
                                .arg(1 + i / 3)
                                .arg(matiere.value("nom").toString()));
        row.insert("commentaire", i % 3 == 0 ? QJsonValue(QJsonValue::Null)
                                             : QJsonValue(QStringLiteral("Chapitre %1 : révisions générales").arg(1 + i % 9)));
        row.insert("annee_id", kCurrentYear);
        add(kPlanifications, row);
    }

    const QStringList titles{"Réunion des parents d'élèves", "Journée portes ouvertes",
                             "Composition du premier trimestre", "Fête de fin d'année",
                             "Sortie pédagogique au Musée national", "Conseil de classe",
                             "Cérémonie de remise des prix", "Journée sportive inter-classes"};
    // Types pair with titles by position, eight of each, so a new title needs a type at the same
    // place. From index 8 on the title gets its round as a suffix, starting with " (2)".
    const QStringList types{"reunion", "autre", "examen", "fete", "sortie", "reunion", "fete", "autre"};
    const QStringList places{"Salle polyvalente", "Cour de l'école", "Musée national de Sandervalia", "Stade du 28 Septembre"};
    for (int i = 0; i < n; ++i) {
        // Every third event concerns one class. "portee" and "classe_id" both follow this flag, so
        // an event for the whole school never names a class here.
        const bool oneClass = i % 3 == 0;
        QJsonObject row = base(kEvenements, i + 1, 1900 + i);
        row.insert("titre", pick(titles, i) + (i >= titles.size() ? QStringLiteral(" (%1)").arg(1 + i / titles.size())
                                                                   : QString()));
        row.insert("description", i % 4 == 3 ? QJsonValue(QJsonValue::Null)
                                             : QJsonValue(QStringLiteral("Présence souhaitée de tous les élèves et enseignants.")));
        row.insert("date_debut", day(20 + i));
        row.insert("date_fin", i % 2 ? QJsonValue(day(21 + i)) : QJsonValue(QJsonValue::Null));
        row.insert("heure_debut", i % 5 == 4 ? QJsonValue(QJsonValue::Null) : QJsonValue(QStringLiteral("08:30:00")));
        row.insert("heure_fin", i % 5 == 4 ? QJsonValue(QJsonValue::Null) : QJsonValue(QStringLiteral("12:00:00")));
        row.insert("lieu", pick(places, i));
        row.insert("type_evenement", pick(types, i));
        row.insert("portee", oneClass ? QStringLiteral("classe") : QStringLiteral("toute_ecole"));
        row.insert("classe_id", oneClass ? QJsonValue(nth(i)) : QJsonValue(QJsonValue::Null));
        row.insert("annee_id", kCurrentYear);
        add(kEvenements, row);
    }
}

// Prices and tuition settings refer to the current year and to classes, so seedStructure() has to
// run first. Amounts alternate between numbers and text within a column.
void SchoolBackend::State::seedFees()
{
    const QStringList noms{"Frais d'inscription", "Frais de réinscription", "Tenue scolaire", "Cantine",
                           "Transport scolaire", "Assurance scolaire", "Frais d'examen", "Carte scolaire",
                           "Badge d'accès", "Activités parascolaires"};
    for (int i = 0; i < n; ++i) {
        const qint64 amount = 50000 * (1 + i % 10);
        QJsonObject row = base(kParametresPaiement, i + 1, 2100 + i);
        row.insert("nom", pick(noms, i));
        // Index 0 gives the text "50000.00", index 1 the number 100000. The amounts climb to
        // 500000 and start again after ten rows.
        row.insert("montant", i % 4 == 0 ? QJsonValue(francs(amount)) : QJsonValue(amount));
        row.insert("description", i % 3 == 0 ? QJsonValue(QJsonValue::Null)
                                             : QJsonValue(QStringLiteral("Payable dès la rentrée, reçu obligatoire.")));
        row.insert("is_cahier_charge", i % 5 == 0);
        row.insert("is_deleted", 0);
        row.insert("annee_id", kCurrentYear);
        row.insert("classe_id", i % 6 == 5 ? QJsonValue(QJsonValue::Null) : QJsonValue(nth(i)));
        // The index 6 and every eighth after it replace the date set by base() with null. The
        // other lists do the same at other positions, so a null "updated_at" is a normal value for
        // a reader.
        if (i % 8 == 6)
            row.insert("updated_at", QJsonValue::Null);
        add(kParametresPaiement, row);
    }

    const QStringList fournitures{"Cahiers (lot de 12)", "Kit de géométrie", "Manuel de Français",
                                  "Manuel de Mathématiques", "Trousse complète", "Blouse blanche",
                                  "Dictionnaire Le Robert", "Calculatrice scientifique", "Cartable", "Ardoise et craies"};
    for (int i = 0; i < n; ++i) {
        const qint64 amount = 15000 + 5000 * (i % 12);
        QJsonObject row = base(kFraisFournitures, i + 1, 2300 + i);
        // After the ten article names a level is added: index 10 becomes "Cahiers (lot de 12) —
        // 11ème année".
        row.insert("nom", pick(fournitures, i) + (i >= fournitures.size()
                                                      ? QStringLiteral(" — %1").arg(QString::fromUtf8(kLevels[i % kLevelCount].nom))
                                                      : QString()));
        row.insert("montant", i % 3 == 0 ? QJsonValue(francs(amount)) : QJsonValue(amount));
        row.insert("annee_id", kCurrentYear);
        row.insert("is_deleted", i % 2 ? QJsonValue(0) : QJsonValue(false));
        // 0 means off, at index 8 and every ninth after it; the others are on, as true or as 1
        // depending on whether the index is odd.
        row.insert("statut", i % 9 == 8 ? QJsonValue(0) : (i % 2 ? QJsonValue(true) : QJsonValue(1)));
        if (i % 7 == 3)
            row.insert("updated_at", QJsonValue::Null);
        add(kFraisFournitures, row);
    }

    // One setting per class of the current year.
    for (int i = 0; i < n && i < classCount(); ++i) {
        // The yearly amount is three equal instalments: index 1 has 300000 each and 900000 in
        // total. The total below is computed from this value, so the two stay in step.
        const qint64 tranche = 250000 + 50000 * (i % 8);
        const QJsonArray tranches{tranche, tranche, tranche};
        QJsonObject row = base(kFraisScolarite, i + 1, 2500 + i);
        row.insert("montant", i % 2 ? QJsonValue(QString::number(tranche * 3)) : QJsonValue(tranche * 3));
        // Null is tested first: index 4 would otherwise also qualify for the text form. Index 1
        // gives the list as compact JSON text, index 0 as a real list.
        row.insert("montants_tranches", i % 5 == 4   ? QJsonValue(QJsonValue::Null)
                                        : i % 3 == 1 ? QJsonValue(QString::fromUtf8(QJsonDocument(tranches).toJson(QJsonDocument::Compact)))
                                                     : QJsonValue(tranches));
        row.insert("remise_annuelle", QStringLiteral("5"));
        row.insert("remise_famille", QStringLiteral("10"));
        row.insert("remise_normale", i % 4 == 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(QStringLiteral("0")));
        row.insert("status", QStringLiteral("actif"));
        row.insert("annee_id", kCurrentYear);
        // Each setting has a class of its own, as the uniqueness rule for this route requires. The
        // loop also stops at the number of classes, so no setting points to a missing class.
        row.insert("classe_id", i + 1);
        if (i % 9 == 7)
            row.insert("updated_at", QJsonValue::Null);
        add(kFraisScolarite, row);
    }
}

// Fills the lists that other rows point to. Two orders inside it matter: account types and
// external services before the accounts that nest them, and accounts before the journal entries.
void SchoolBackend::State::seedReferences()
{
    struct Grade {
        const char *mention;
        const char *min;
        const char *max;
    };
    // The seven bands cover 0.00 to 20.00 without a gap at two decimals. The loop below uses the
    // number 7 for the remainder, the cycle and the comment, so a change in the number of bands
    // has to be carried over there.
    const Grade grades[] = {{"Excellent", "18.00", "20.00"},   {"Très bien", "16.00", "17.99"},
                            {"Bien", "14.00", "15.99"},        {"Assez bien", "12.00", "13.99"},
                            {"Passable", "10.00", "11.99"},    {"Insuffisant", "8.00", "9.99"},
                            {"Médiocre", "0.00", "7.99"}};
    const QStringList cycles{"Primaire", "Collège", "Lycée"};
    for (int i = 0; i < n; ++i) {
        const Grade &grade = grades[i % 7];
        QJsonObject row = base(kMentions, i + 1, 2700 + i);
        row.insert("mention", QString::fromUtf8(grade.mention));
        // The cycle changes after a full set of bands: indexes 0 to 6 are for "Primaire", 7 to 13
        // for "Collège", 14 to 20 for "Lycée", after which the first cycle starts again.
        row.insert("cycle", pick(cycles, i / 7));
        row.insert("moyenne_min", QString::fromUtf8(grade.min));
        row.insert("moyenne_max", QString::fromUtf8(grade.max));
        row.insert("moyenne_admission_classe_superieure",
                   i % 2 ? QJsonValue(QJsonValue::Null) : QJsonValue(QStringLiteral("10.00")));
        row.insert("commentaire", i % 7 < 2 ? QJsonValue(QStringLiteral("Félicitations du conseil de classe"))
                                            : QJsonValue(QJsonValue::Null));
        // Three ways of writing "on". textOf() turns each of them into "1", so a list filter
        // is_active=1 selects them all.
        row.insert("is_active", i % 4 == 0 ? QJsonValue(QStringLiteral("1")) : (i % 4 == 1 ? QJsonValue(true) : QJsonValue(1)));
        add(kMentions, row);
    }

    const QStringList banques{"Banque Internationale pour le Commerce et l'Industrie de Guinée", "Ecobank Guinée",
                              "Société Générale Guinée", "Orabank Guinée", "Banque Islamique de Guinée",
                              "Afriland First Bank Guinée", "Access Bank Guinée", "United Bank for Africa Guinée",
                              "Vista Bank Guinée", "Banque Nationale d'Investissement de Guinée"};
    const QStringList agences{"Kaloum", "Dixinn", "Matam", "Ratoma", "Matoto", "Kindia", "Labé", "Kankan", "N'Zérékoré"};
    for (int i = 0; i < n; ++i) {
        QJsonObject row = base(kBanques, i + 1, 2900 + i);
        row.insert("code_banque", QStringLiteral("GN%1").arg(i + 1, 3, 10, QLatin1Char('0')));
        // The first ten rows are plain bank names. Index 10 starts the second round and takes the
        // branch at position 10 / 10 = 1, the second one in the list.
        row.insert("nom_banque", pick(banques, i) + (i >= banques.size() ? QStringLiteral(" — agence ") + pick(agences, i / banques.size())
                                                                          : QString()));
        // The number stays between 10 and 99, so the code keeps its length of eight characters.
        row.insert("code_bic", i % 4 == 3 ? QJsonValue(QJsonValue::Null) : QJsonValue(QStringLiteral("GNBK%1CN").arg(i % 90 + 10)));
        row.insert("adresse", QStringLiteral("Avenue de la République, ") + pick(agences, i) + QStringLiteral(", Guinée"));
        row.insert("pays", QStringLiteral("Guinée"));
        row.insert("statut", i % 6 == 5 ? QStringLiteral("inactif") : QStringLiteral("actif"));
        if (i % 5 == 2)
            row.insert("updated_at", QJsonValue::Null);
        add(kBanques, row);
    }

    const QStringList typesCompte{"Caisse principale", "Banque", "Mobile Money", "Caisse secondaire",
                                  "Fonds de réserve", "Compte épargne"};
    // These must be stored before the accounts further down, whose decoration copies the type's id
    // and name.
    for (int i = 0; i < n; ++i) {
        QJsonObject row = base(kTypesCompte, i + 1, 3100 + i);
        row.insert("nom", pick(typesCompte, i) + (i >= typesCompte.size() ? QStringLiteral(" %1").arg(1 + i / typesCompte.size())
                                                                          : QString()));
        row.insert("description", i % 3 == 2 ? QJsonValue(QJsonValue::Null)
                                             : QJsonValue(QStringLiteral("Opérations journalières de l'économat")));
        row.insert("is_deleted", 0);
        if (i % 4 == 3)
            row.insert("updated_at", QJsonValue::Null);
        add(kTypesCompte, row);
    }

    const QStringList operateurs{"Orange Money", "MTN Mobile Money", "Paycard", "Kulu", "SMS Guinée"};
    for (int i = 0; i < n; ++i) {
        // Position 4 in the operator list is the text message service, the others take payments.
        // The list has to keep five entries, or names and types would no longer belong together.
        const bool sms = i % 5 == 4;
        QJsonObject row = base(kApiExternes, i + 1, 3300 + i);
        row.insert("nom", pick(operateurs, i) + (i >= operateurs.size() ? QStringLiteral(" %1").arg(1 + i / operateurs.size())
                                                                        : QString()));
        row.insert("type", sms ? QStringLiteral("sms") : QStringLiteral("paiement"));
        row.insert("url", QStringLiteral("https://api.operateur-%1.example.gn/v1").arg(i % 5 + 1));
        row.insert("method", QStringLiteral("POST"));
        // The back end never shows the credentials, only whether they exist.
        row.insert("token", QJsonValue::Null);
        row.insert("secret_key", QJsonValue::Null);
        row.insert("has_token", 1);
        row.insert("has_secret_key", i % 2 ? QJsonValue(true) : QJsonValue(0));
        row.insert("port_api", i % 3 == 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(QStringLiteral("443")));
        row.insert("timeout", QStringLiteral("30"));
        row.insert("is_deleted", 0);
        row.insert("utilisateur_id", kFirstStaffId);
        add(kApiExternes, row);
    }

    const QStringList methodes{"espece", "orange_money", "virement", "cheque"};
    for (int i = 0; i < n; ++i) {
        QJsonObject row = base(kComptes, i + 1, 3500 + i);
        row.insert("nom_compte", QStringLiteral("Caisse Horizon n°%1").arg(i + 1));
        row.insert("numero_compte", QStringLiteral("CJ-2026-%1").arg(i + 1, 4, 10, QLatin1Char('0')));
        row.insert("montant_solde", i % 2 ? QJsonValue(francs(2500000 + 10000 * i)) : QJsonValue(2500000 + 10000 * i));
        row.insert("methode_paiement", pick(methodes, i));
        row.insert("type_compte_journalier_id", nth(i));
        row.insert("annee_id", kCurrentYear);
        QJsonArray linked;
        // Every third account is linked to one external service. The fields are copied from the
        // service row, so that list has to be seeded earlier, and "pivot" describes the link
        // itself by naming the account.
        if (i % 3 == 0) {
            const QJsonObject api = find(kApiExternes, nth(i));
            linked.append(QJsonObject{{"id", api.value("id")},
                                      {"nom", api.value("nom")},
                                      {"type", api.value("type")},
                                      {"url", api.value("url")},
                                      {"pivot", QJsonObject{{"compte_journalier_id", i + 1}, {"is_default", 1}}}});
        }
        row.insert("api_externes", linked);
        row.insert("is_deleted", 0);
        if (i % 6 == 4)
            row.insert("updated_at", QJsonValue::Null);
        add(kComptes, row);
    }

    for (int i = 0; i < n; ++i) {
        const qint64 amount = 25000 * (1 + i % 16);
        QJsonObject row = base(kHistoriques, i + 1, 3700 + i);
        row.insert("compte_journalier_id", nth(i));
        row.insert("utilisateur_id", staffAt(i));
        // Every third entry is money going out, the other two money coming in.
        row.insert("type_operation", i % 3 == 2 ? QStringLiteral("sortie") : QStringLiteral("entree"));
        row.insert("moyen_paiement", pick(methodes, i + 1));
        row.insert("montant", i % 2 ? QJsonValue(francs(amount)) : QJsonValue(amount));
        row.insert("description", QStringLiteral("Encaissement scolarité — reçu n°%1").arg(4000 + i));
        // base() adds "updated_at" to each row; it is taken out again here, so journal entries
        // lack the field altogether instead of holding null.
        row.remove("updated_at");
        add(kHistoriques, row);
    }

    const QStringList documents{"Facture", "Reçu de paiement", "Bon de commande", "Relevé bancaire", "Contrat",
                                "Justificatif de dépense", "Bulletin de salaire", "Procès-verbal"};
    for (int i = 0; i < n; ++i) {
        QJsonObject row = base(kTypesDocument, i + 1, 3900 + i);
        row.insert("nom", pick(documents, i) + (i >= documents.size() ? QStringLiteral(" %1").arg(1 + i / documents.size())
                                                                      : QString()));
        row.insert("description", i % 2 ? QJsonValue(QJsonValue::Null) : QJsonValue(QStringLiteral("Pièce comptable à archiver")));
        row.insert("is_deleted", i % 3 ? QJsonValue(0) : QJsonValue(false));
        add(kTypesDocument, row);
    }

    // The first two names must stay in place: the salary sheets in seedStaff() refer to the ids 1
    // and 2 and repeat these names beside them.
    const QStringList primes{"Prime de logement", "Prime de transport", "Prime d'ancienneté",
                             "Prime de responsabilité", "Prime de cherté de vie", "Prime de rendement",
                             "Prime d'examen", "Prime de fonction"};
    for (int i = 0; i < n; ++i) {
        QJsonObject row = base(kTypesPrime, i + 1, 4100 + i);
        row.insert("nom", pick(primes, i) + (i >= primes.size() ? QStringLiteral(" %1").arg(1 + i / primes.size()) : QString()));
        row.insert("is_deleted", 0);
        if (i % 6 == 1)
            row.insert("updated_at", QJsonValue::Null);
        add(kTypesPrime, row);
    }

    const QStringList jours{"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"};
    for (int i = 0; i < n; ++i) {
        // A day has four slots of two hours, from 08:00 to 16:00. Day and class move on together
        // after four rows: index 5 is Tuesday from 10:00 to 12:00 for class 2, provided at least
        // two classes are seeded.
        const int slot = i % 4;
        QJsonObject row = base(kCours, i + 1, 4300 + i);
        row.insert("jour", pick(jours, i / 4));
        row.insert("heure_debut", QStringLiteral("%1:00").arg(8 + 2 * slot, 2, 10, QLatin1Char('0')));
        row.insert("heure_fin", QStringLiteral("%1:00").arg(10 + 2 * slot, 2, 10, QLatin1Char('0')));
        row.insert("classe_id", nth(i / 4));
        row.insert("groupe_id", i % 3 == 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(nth(i)));
        row.insert("matiere_id", nth(i));
        row.insert("utilisateur_id", staffAt(i));
        add(kCours, row);
    }
}

// Fills transfers, petty cash, expenses and salary advances. The petty cash rows nest accounts, so
// seedReferences() has to run first.
void SchoolBackend::State::seedFinance()
{
    for (int i = 0; i < n; ++i) {
        // Odd rows are moves to another school, even rows changes of class. The destination
        // fields, the group and the option below follow this flag, so each kind leaves the other's
        // fields null.
        const bool ecole = i % 2 == 1;
        const qint64 eleveId = kFirstStudentId + i;
        QJsonObject row = base(kTransferts, i + 1, 4500 + i);
        row.insert("type", ecole ? QStringLiteral("ecole") : QStringLiteral("classe"));
        row.insert("description", ecole ? QStringLiteral("Déménagement de la famille à Kindia")
                                        : QStringLiteral("Changement de groupe à la demande des parents"));
        row.insert("eleve_id", eleveId);
        // The student is nested by hand because decorate() has no link for "eleve_id". The
        // formulas repeat those of seedEleves(), so the name and number match the student row with
        // this id.
        row.insert("eleve", QJsonObject{{"id", eleveId},
                                        {"nom", pick(kNoms, i + 5)},
                                        {"prenom", pick(kPrenoms, i * 3)},
                                        {"matricule", QStringLiteral("GSH-2026-%1").arg(i + 1, 4, 10, QLatin1Char('0'))}});
        row.insert("classe_id", nth(i));
        row.insert("groupe_id", ecole ? QJsonValue(QJsonValue::Null) : QJsonValue(nth(i)));
        row.insert("destination_instance_id", ecole ? QJsonValue(instanceId + 2) : QJsonValue(QJsonValue::Null));
        row.insert("destination_instance_nom", ecole ? QJsonValue(QStringLiteral("Complexe Scolaire Espoir de Kindia"))
                                                     : QJsonValue(QJsonValue::Null));
        row.insert("option", !ecole && i % 4 == 0 ? QJsonValue(QStringLiteral("SM")) : QJsonValue(QJsonValue::Null));
        row.insert("annee_id", kCurrentYear);
        row.insert("utilisateur_id", kFirstStaffId);
        add(kTransferts, row);
    }

    const QStringList sources{"Frais d'inscription", "Subvention de la mairie", "Dons des parents"};
    for (int i = 0; i < n; ++i) {
        const qint64 amount = 100000 + 25000 * (i % 12);
        // A petty cash entry has either an account or a funding source, never both: each fourth
        // row, starting with the first, names a source, the others an account.
        const bool fromAccount = i % 4 != 0;
        QJsonObject row = base(kPetitesCaisses, i + 1, 4700 + i);
        row.insert("date", day(i));
        row.insert("montant", i % 2 ? QJsonValue(francs(amount)) : QJsonValue(amount));
        row.insert("deduire_frais_inscription", i % 3 == 0 ? QJsonValue(QStringLiteral("1")) : QJsonValue(0));
        row.insert("is_deleted", 0);
        row.insert("annee_id", kCurrentYear);
        row.insert("utilisateur_id", staffAt(i));
        row.insert("compte_journalier_id", fromAccount ? QJsonValue(nth(i)) : QJsonValue(QJsonValue::Null));
        row.insert("source_financement", fromAccount ? QJsonValue(QJsonValue::Null) : QJsonValue(pick(sources, i)));
        add(kPetitesCaisses, row);
    }

    const QStringList motifs{"Achat de craies et marqueurs", "Réparation du groupe électrogène",
                             "Facture d'électricité EDG", "Carburant pour le bus scolaire", "Impression des bulletins",
                             "Entretien des toilettes", "Achat de fournitures de bureau", "Abonnement Internet"};
    for (int i = 0; i < n; ++i) {
        const qint64 amount = 35000 + 15000 * (i % 20);
        QJsonObject row = base(kDepenses, i + 1, 4900 + i);
        row.insert("date", day(i + 3));
        // Index 1 gives the text "50000.00", index 2 the number 65000. New expenses sent as JSON
        // keep the form the client used, while those sent as a form hold text.
        row.insert("montant", i % 3 == 1 ? QJsonValue(francs(amount)) : QJsonValue(amount));
        row.insert("description", pick(motifs, i));
        row.insert("justificatif", i % 3 == 0 ? QJsonValue(QJsonValue::Null)
                                              : QJsonValue(QStringLiteral("justificatifs/depense-%1.pdf").arg(i + 1)));
        row.insert("is_deleted", 0);
        row.insert("annee_id", kCurrentYear);
        row.insert("utilisateur_id", staffAt(i * 5));
        add(kDepenses, row);
    }

    // The order matters: the last two statuses are the ones paid out, and the test further down
    // finds them by position.
    const QStringList statuts{"brouillon", "soumis", "validé", "refusé", "en_cours_remboursement", "remboursé"};
    for (int i = 0; i < n; ++i) {
        const qint64 amount = 200000 + 50000 * (i % 7);
        const QString statut = pick(statuts, i);
        QJsonObject row = base(kAvances, i + 1, 5100 + i);
        row.insert("utilisateur_id", staffAt(i));
        row.insert("montant", francs(amount));
        // The rest follows from the status: nothing once repaid, half while being repaid,
        // otherwise the full amount. Index 4 has 200000 + 50000 x 4 = 400000 and is being repaid,
        // so "200000.00" remains.
        row.insert("montant_restant", statut == QStringLiteral("remboursé") ? francs(0)
                                      : statut == QLatin1String("en_cours_remboursement") ? francs(amount / 2)
                                                                                           : francs(amount));
        row.insert("statut", statut);
        row.insert("pourcentage_salaire", QStringLiteral("20.00"));
        row.insert("salaire_net_ref", francs(2500000));
        row.insert("date_pret", day(i + 10));
        row.insert("description", QStringLiteral("Avance pour frais médicaux"));
        row.insert("motif_refus", statut == QStringLiteral("refusé") ? QJsonValue(QStringLiteral("Plafond mensuel dépassé"))
                                                                    : QJsonValue(QJsonValue::Null));
        // Positions 4 and 5 of the status list, the two states after payment. Only these rows get
        // a payment method and a payment date.
        const bool paidOut = i % 6 >= 4;
        row.insert("moyen_decaissement", paidOut ? QJsonValue(QStringLiteral("orange_money")) : QJsonValue(QJsonValue::Null));
        row.insert("date_decaissement", paidOut ? QJsonValue(day(i + 12)) : QJsonValue(QJsonValue::Null));
        add(kAvances, row);
    }
}

// Builds the salary items and, at the end, the settings object. An item describes a staff member
// with the salary sheet nested, and has no "id" of its own at the top level.
void SchoolBackend::State::seedStaff()
{
    const QStringList roles{"Enseignant", "Enseignant", "Surveillant", "Comptable", "Directeur des études"};
    for (int i = 0; i < n; ++i) {
        const qint64 staffId = kFirstStaffId + i;
        QJsonObject person = staff(staffId);
        const QString login = (person.value("prenom").toString() + QLatin1Char('.') + person.value("nom").toString())
                                  .toLower()
                                  .normalized(QString::NormalizationForm_D)
                                  .remove(QRegularExpression(QStringLiteral("[^a-z.]")));
        person.insert("code", QStringLiteral("EMP-%1").arg(i + 1, 4, 10, QLatin1Char('0')));
        person.insert("email", login + QStringLiteral("@horizon.gn"));
        person.insert("telephone", QStringLiteral("62%1").arg(2000000 + i * 137, 7, 10, QLatin1Char('0')));
        person.insert("photo", i % 3 ? QJsonValue(QJsonValue::Null) : QJsonValue(QStringLiteral("photos/personnel-%1.jpg").arg(staffId)));
        person.insert("role", QJsonObject{{"id", 2 + i % 5}, {"nom", pick(roles, i)}});
        QJsonObject item{{"utilisateur", person}, {"instance_id", instanceId}};
        // Every fifth staff member has no salary sheet. "has_salaire" and a null "salaire" have to
        // say the same thing, since the handlers test the sheet and a client may read the flag.
        const bool paid = i % 5 != 4;
        if (paid) {
            const qint64 baseSalary = 1500000 + 100000 * (i % 10);
            const qint64 prime = 300000;
            // For index 0: base 1500000, contribution 5 percent or 75000, bonuses 300000, so the
            // total is 1800000 and the net 1725000. The division leaves no remainder because the
            // base is a multiple of 100000. The fixed bonus has to equal the housing and transport
            // amounts listed in the sheet, 200000 + 100000.
            const qint64 cnss = baseSalary * 5 / 100;
            // The bank is copied from its table, so the banks must be seeded by now. Its id is
            // stored both beside and inside the nested object.
            const QJsonObject banque = find(kBanques, nth(i));
            item.insert("salaire", QJsonObject{
                                       {"id", i + 1},
                                       {"type_salaire", i % 4 == 3 ? QStringLiteral("horaire") : QStringLiteral("mensuel")},
                                       {"salaire_base", francs(baseSalary)},
                                       {"salaire_net", francs(baseSalary + prime - cnss)},
                                       {"total", francs(baseSalary + prime)},
                                       {"prime", francs(prime)},
                                       {"prime_logement", francs(200000)},
                                       {"prime_transport", francs(100000)},
                                       {"prime_fonction", QJsonValue::Null},
                                       {"prime_cherte_vie", QJsonValue::Null},
                                       {"prime_responsabilite", QJsonValue::Null},
                                       {"prime_anciennete", QJsonValue::Null},
                                       {"cnss", francs(cnss)},
                                       {"rts", francs(0)},
                                       {"deduction", francs(0)},
                                       {"rib", QStringLiteral("GN82 0001 %1").arg(100000 + i)},
                                       {"banque_id", banque.value("id")},
                                       {"is_cnss", i % 2 ? QJsonValue(1) : QJsonValue(true)},
                                       {"banque", QJsonObject{{"id", banque.value("id")},
                                                              {"code_banque", banque.value("code_banque")},
                                                              {"nom_banque", banque.value("nom_banque")}}},
                                       {"primes", QJsonArray{QJsonObject{{"type_prime_id", 1},
                                                                         {"nom", QStringLiteral("Prime de logement")},
                                                                         {"montant", francs(200000)}},
                                                             QJsonObject{{"type_prime_id", 2},
                                                                         {"nom", QStringLiteral("Prime de transport")},
                                                                         {"montant", francs(100000)}}}}});
        } else {
            item.insert("salaire", QJsonValue::Null);
        }
        item.insert("has_salaire", paid);
        // The key is the staff id, and the item goes in directly because add() would look for an
        // "id" field that these items do not have.
        table(kSalaires).rows.insert(staffId, item);
    }
    // In this table the counter numbers the salary sheets, not the items: installSalaries() takes
    // an id from it when a staff member gets a first sheet.
    table(kSalaires).nextId = 100000;

    // The settings are a single object outside the tables, so the accessors and handlers treat
    // their route separately. Flags appear as numbers and as booleans, and "region_id" is a number
    // while "prefecture_id" is text.
    settings = QJsonObject{{"id", 1},
                           {"uuid", uuidFor(kConfig, 1)},
                           {"instance_id", instanceId},
                           {"nom", QStringLiteral("Groupe Scolaire Horizon")},
                           {"sigle", QStringLiteral("GSH")},
                           {"code", QStringLiteral("GSH-CKY")},
                           {"prefex", QStringLiteral("GSH")},
                           {"logo", QStringLiteral("logos/horizon.png")},
                           {"logo_url", QStringLiteral("/storage/logos/horizon.png")},
                           {"site", QJsonValue::Null},
                           {"adresse", QStringLiteral("Quartier Kipé, Ratoma, Conakry")},
                           {"telephone", QStringLiteral("622000111")},
                           {"telephone2", QStringLiteral("664000222")},
                           {"telephone3", QJsonValue::Null},
                           {"email", QStringLiteral("contact@horizon.gn")},
                           {"description", QStringLiteral("Établissement privé laïc — maternelle, primaire, collège et lycée")},
                           {"devise", QStringLiteral("Travail — Rigueur — Réussite")},
                           {"devis", QStringLiteral("GNF")},
                           {"symbole", QStringLiteral("GNF")},
                           {"heure_travail", QStringLiteral("08:00-17:00")},
                           {"heure_debut", QStringLiteral("08:00")},
                           {"heure_fin", QStringLiteral("17:00")},
                           {"color_navbar", QStringLiteral("#1E3A8A")},
                           {"color_text_navbar", QStringLiteral("#FFFFFF")},
                           {"color_sidebar", QStringLiteral("#0F172A")},
                           {"color_text_sidebar", QStringLiteral("#E2E8F0")},
                           {"ire", QStringLiteral("IRE de Conakry")},
                           {"dce", QStringLiteral("DCE de Ratoma")},
                           {"fondateur_nom", QStringLiteral("Elhadj Mamadou Diallo")},
                           {"region_id", 1},
                           {"region_nom", QStringLiteral("Conakry")},
                           {"prefecture_id", QStringLiteral("4")},
                           {"prefecture_nom", QStringLiteral("Ratoma")},
                           {"prime_logement", 1},
                           {"prime_anciennete", true},
                           {"prime_transport", 1},
                           {"prime_responsabilite", 0},
                           {"prime_cherte_vie", false},
                           {"two_fa_enabled", false},
                           {"remise_annuelle", QStringLiteral("5")},
                           {"remise_annuelle_active", 1},
                           {"remise_famille", QStringLiteral("10")},
                           {"remise_famille_active", true},
                           {"remise_famille_nb_enfants", 3},
                           {"matricule_mode", QStringLiteral("auto")},
                           {"matricule_pattern", QStringLiteral("GSH-{annee}-{numero}")},
                           {"latitude", 9.6412},
                           {"longitude", -13.5784},
                           {"created_at", stamp(1)},
                           {"updated_at", stamp(5000)}};
}

namespace {

using State = SchoolBackend::State;
using StatePtr = std::shared_ptr<State>;

// These parameters steer the list itself, so select() must not take them for filters.
// "instance_id" is among them because it is handled apart, with a default.
bool isControl(const QString &key)
{
    static const QStringList keys{"page", "per_page", "sort_field", "sort_direction", "search", "instance_id"};
    return keys.contains(key);
}

// The rows a list request selects: the establishment, filters on fields the
// rows carry, the search text, the order asked for.
QList<QJsonObject> select(const State &s, const QList<QJsonObject> &all, const QUrlQuery &query)
{
    // Without the parameter the list is limited to the simulated establishment. A row without
    // "instance_id" reads as empty text and drops out, which is why the creation handlers fill the
    // field in.
    const QString instance = query.hasQueryItem(QStringLiteral("instance_id"))
                                 ? query.queryItemValue(QStringLiteral("instance_id"))
                                 : QString::number(s.instanceId);
    const QString search = query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded).trimmed().toLower();
    QList<QJsonObject> out;
    QList<QPair<QString, QString>> filters;
    // The pairs are decoded once before the rows are walked, so an accent or a space in a value
    // compares with the plain text of the row.
    for (const auto &item : query.queryItems(QUrl::FullyDecoded))
        if (!isControl(item.first))
            filters << item;
    for (const QJsonObject &row : all) {
        if (textOf(row.value(QStringLiteral("instance_id"))) != instance)
            continue;
        bool keep = true;
        for (const auto &[key, value] : std::as_const(filters)) {
            // The client's key names one row: rows without it never match.
            const bool strict = key == QLatin1String("client_uuid") && s.keepsClientKey;
            // A filter on a field the row does not have is ignored: asking the groups for
            // classe_id=3 returns all of them. A field that is present but null reads as empty
            // text and fails the filter. The client's key is the exception, because ignoring it
            // would present unrelated rows as the one asked for.
            if ((row.contains(key) || strict) && textOf(row.value(key)) != value)
                keep = false;
        }
        if (keep && !search.isEmpty()) {
            // One matching field is enough. Numbers never match, since toString() gives empty text
            // for them, and first names, codes and e-mails are not searched. Both sides are in
            // lower case.
            bool found = false;
            for (const char *field : {"nom", "mention", "titre", "nom_banque", "nom_compte", "description"})
                found = found || row.value(QLatin1String(field)).toString().toLower().contains(search);
            keep = found;
        }
        if (keep)
            out << row;
    }
    const QString field = query.queryItemValue(QStringLiteral("sort_field"));
    if (!field.isEmpty()) {
        // Any direction other than "desc", in upper or lower case, sorts ascending.
        const bool desc = query.queryItemValue(QStringLiteral("sort_direction")).toLower() == QLatin1String("desc");
        std::stable_sort(out.begin(), out.end(), [&](const QJsonObject &a, const QJsonObject &b) {
            const QJsonValue x = a.value(field);
            const QJsonValue y = b.value(field);
            // Two numbers compare by value, any other pair as text without regard to case. A
            // column that mixes both forms is thus ordered partly by its characters: "100000.00"
            // comes before 50000, because 1 precedes 5.
            const int order = x.isDouble() && y.isDouble()
                                  ? (x.toDouble() < y.toDouble() ? -1 : x.toDouble() > y.toDouble() ? 1 : 0)
                                  : QString::compare(textOf(x), textOf(y), Qt::CaseInsensitive);
            // Equal rows must give false in both directions, as a sort comparison requires. The
            // stable sort then leaves them in the order of their ids.
            return desc ? order > 0 : order < 0;
        });
    }
    return out;
}

// One page of a list in the back end's envelope. Without "per_page" the
// back end's own page size applies, or the whole list for `whole`.
ScriptedAnswer page(const QList<QJsonObject> &rows, const QUrlQuery &query, bool whole = false)
{
    // An unreadable page or one below 1 becomes page 1 instead of an error.
    bool ok = false;
    int current = query.queryItemValue(QStringLiteral("page")).toInt(&ok);
    if (!ok || current < 1)
        current = 1;
    int perPage = query.queryItemValue(QStringLiteral("per_page")).toInt(&ok);
    // The whole list forms one page, at least 1 in size so that an empty list does not report a
    // page size of 0. Only the timetable route asks for this. An explicit "per_page" wins in
    // either case.
    if (!ok || perPage < 1)
        perPage = whole ? qMax(1, int(rows.size())) : kDefaultPerPage;
    const int total = int(rows.size());
    QJsonArray data;
    // With 40 rows and 15 per page, page 3 starts at index 30 and holds the last 10. A page past
    // the end has no rows but keeps the total, so a client can still tell how many there are.
    for (qsizetype i = qsizetype(current - 1) * perPage; i < total && i < qsizetype(current) * perPage; ++i)
        data.append(rows.at(i));
    return ScriptedAnswer::json(200, Envelope()
                                         .success(true)
                                         .message(QStringLiteral("Liste récupérée avec succès"))
                                         .data(data)
                                         .pagination(current, perPage, total));
}

// Both kinds of body end as one object, so the handlers need not know how the data was sent. JSON
// that is not an object gives an empty one; a handler that has to tell this from an empty body
// calls bodyUnreadable().
QJsonObject bodyOf(const RecordedRequest &r)
{
    if (r.header("content-type").startsWith("multipart/form-data"))
        return multipartFields(r);
    return r.json().toObject();
}

// An empty body is accepted and counts as one without fields. A JSON list, a plain value or broken
// JSON is refused. Forms are not judged here, as their bytes are not JSON.
bool bodyUnreadable(const RecordedRequest &r)
{
    return !r.body.trimmed().isEmpty() && !r.header("content-type").startsWith("multipart/form-data") &&
           !r.json().isObject();
}

// A second row of the establishment with the same value: the back end's
// unique rules (group names, one tuition setting per class).
std::optional<ScriptedAnswer> uniqueness(const State &s, const QString &route, const QJsonObject &candidate,
                                          qint64 self)
{
    struct Rule {
        const QString &route;
        const char *field;
        const char *message;
    };
    static const Rule rules[] = {
        {kGroupes, "nom", "Le nom a déjà été pris."},
        {kFraisScolarite, "classe_id", "Un paramètre de frais de scolarité existe déjà pour cette classe."},
        {kUsers, "email", "L'email a déjà été pris."},
        {kUsers, "telephone", "Le téléphone a déjà été pris."},
    };
    // A rule applies only if its route matches and the row has the field. The first breach ends
    // the search, so an answer names one field even when several values are taken.
    for (const Rule &rule : rules) {
        const QString field = QLatin1String(rule.field);
        if (rule.route != route || !candidate.contains(field))
            continue;
        const QString wanted = textOf(candidate.value(field)).trimmed().toLower();
        const QString instance = textOf(candidate.value(QStringLiteral("instance_id")));
        // "self" exempts the row being updated, which would otherwise collide with its own stored
        // copy. A creation passes 0, an id that neither the seeding nor the counter gives out.
        for (const QJsonObject &row : s.tables.value(route).rows) {
            // Values are compared trimmed and in lower case, so " matin a " is taken when "Matin
            // A" exists. Another establishment may use the same value.
            if (textOf(row.value(QStringLiteral("id"))) != QString::number(self) &&
                textOf(row.value(QStringLiteral("instance_id"))) == instance &&
                textOf(row.value(field)).trimmed().toLower() == wanted)
                return invalid(field, QString::fromUtf8(rule.message));
        }
    }
    // One section of a name per cycle and class (or none).
    if (route == kSections) {
        // The name alone may repeat. Only a section with the same name, cycle and class is
        // refused, and since null and missing both read as empty text, two sections without a
        // class count as having the same one.
        const QString instance = textOf(candidate.value(QStringLiteral("instance_id")));
        for (const QJsonObject &row : s.tables.value(route).rows) {
            if (textOf(row.value(QStringLiteral("id"))) != QString::number(self) &&
                textOf(row.value(QStringLiteral("instance_id"))) == instance &&
                textOf(row.value(QStringLiteral("nom"))).trimmed().toLower() ==
                    textOf(candidate.value(QStringLiteral("nom"))).trimmed().toLower() &&
                textOf(row.value(QStringLiteral("cycle"))) == textOf(candidate.value(QStringLiteral("cycle"))) &&
                textOf(row.value(QStringLiteral("classe_id"))) == textOf(candidate.value(QStringLiteral("classe_id"))))
                return invalid(QStringLiteral("nom"), QStringLiteral("Une section de ce nom existe déjà pour ce cycle."));
        }
    }
    return std::nullopt;
}

// What the back end fills in itself on a creation or an update.
void complete(State &s, const QString &route, QJsonObject &row, bool creation)
{
    if (route == kAnnees) {
        // "2026-2027" sets the two year fields to 2026 and 2027 and the description to match,
        // replacing what the client sent for them. A name that does not split into exactly two
        // parts leaves these fields alone.
        const QStringList years = row.value("nom").toString().split(QLatin1Char('-'));
        if (years.size() == 2) {
            row.insert("annee_precedente", years.at(0).trimmed().toInt());
            row.insert("annee_en_cours", years.at(1).trimmed().toInt());
            row.insert("description", QStringLiteral("Année scolaire ") + row.value("nom").toString());
        }
        // The client sends the months under another name. take() removes that field while reading
        // it, so it is never stored or sent back.
        if (row.contains("selectedMonths"))
            row.insert("mois_ids", row.take("selectedMonths"));
        // Defaults fill only what the client left out. An update does not need them, since it
        // starts from the stored row.
        if (creation) {
            for (const auto &[key, value] : {std::pair<const char *, QJsonValue>{"status", 0},
                                             {"modalite_paiement", QStringLiteral("mois")},
                                             {"nombre_tranches", 3}})
                if (!row.contains(QLatin1String(key)))
                    row.insert(QLatin1String(key), value);
        }
    } else if (creation && (route == kDepenses || route == kPetitesCaisses)) {
        // A date the client sends is kept; otherwise the local date of the real clock is used, not
        // a date of the seeded term.
        if (!row.contains("date"))
            row.insert("date", QDate::currentDate().toString(Qt::ISODate));
        row.insert("is_deleted", 0);
        if (route == kDepenses && !row.contains("annee_id"))
            row.insert("annee_id", kCurrentYear);
    } else if (creation && route == kAvances) {
        // A new advance starts as a draft with the whole amount open, whatever the client sent for
        // these two fields.
        row.insert("statut", QStringLiteral("brouillon"));
        row.insert("montant_restant", row.value("montant"));
    } else if (creation && route == kComptes && !row.contains("api_externes")) {
        row.insert("api_externes", QJsonArray());
    } else if (route == kUsers) {
        // The form sends the role's id as "role".
        if (row.value("role").isDouble())
            row.insert("role_id", row.value("role"));
        // The code is built from the row's id, so createRow() has to assign the id before it calls
        // this function. The first account created after seeding is "USR-100000".
        if (creation) {
            row.insert("code", QStringLiteral("USR-%1").arg(textOf(row.value("id"))));
            for (const auto &[key, value] : {std::pair<const char *, QJsonValue>{"is_deleted", 0},
                                             {"is_valide", 1},
                                             {"status_compte", 1},
                                             {"genre", QStringLiteral("Masculin")}})
                if (!row.contains(QLatin1String(key)))
                    row.insert(QLatin1String(key), value);
        }
        // Comes after "role_id" has been taken from the form's "role", and replaces that number
        // with the nested object.
        s.decorateUser(row);
    }
    // Runs last so that it sees the foreign keys filled in above: an expense sent without a year
    // gets "annee_id" first and its nested "annee" here.
    s.decorate(row);
}

ScriptedAnswer createRow(State &s, const QString &route, const RecordedRequest &r)
{
    // The checks all come before the first change, so a refused creation leaves the table as it
    // was and uses up no id.
    if (bodyUnreadable(r))
        return invalid(QStringLiteral("body"), QStringLiteral("Le corps de la requête est invalide."));
    QJsonObject row = bodyOf(r);
    // The back end numbers its rows itself; an id from the client is dropped without an error.
    row.remove(QStringLiteral("id"));
    if (!s.keepsClientKey)
        row.remove(QStringLiteral("client_uuid"));
    if (!row.contains(QStringLiteral("instance_id")) || row.value(QStringLiteral("instance_id")).isNull())
        row.insert(QStringLiteral("instance_id"), s.instanceId);
    // A creation sent again with the client's key: the back end already
    // holds it and says so, with its copy.
    const QString clientUuid = textOf(row.value(QStringLiteral("client_uuid")));
    // Tested before the uniqueness rules on purpose of the answer: a group sent twice would
    // otherwise be refused with 422 for its name. With the 409 and the stored row the client
    // learns the id its first attempt received. A body without the key skips this test.
    if (!clientUuid.isEmpty()) {
        for (const QJsonObject &held : s.tables.value(route).rows) {
            if (textOf(held.value(QStringLiteral("client_uuid"))) == clientUuid)
                return ScriptedAnswer::json(409, Envelope()
                                                     .success(false)
                                                     .message(QStringLiteral("Cette ressource existe déjà."))
                                                     .data(held));
        }
    }
    if (const auto refused = uniqueness(s, route, row, 0))
        return *refused;
    auto &table = s.table(route);
    // Ids are not reused: the counter only goes up, also after a deletion.
    const qint64 id = table.nextId++;
    row.insert(QStringLiteral("id"), id);
    // A uuid chosen by the client is kept, otherwise one is derived from the route and the new id.
    if (!row.contains(QStringLiteral("uuid")))
        row.insert(QStringLiteral("uuid"), uuidFor(route, id));
    const QString now = s.now();
    row.insert(QStringLiteral("created_at"), now);
    row.insert(QStringLiteral("updated_at"), now);
    // Needs the id in the row, since the code of an account is made from it, and has to run before
    // the row is stored and answered.
    complete(s, route, row, true);
    table.rows.insert(id, row);
    return answer(201, row, QStringLiteral("Créé avec succès"));
}

// Merges the body into the stored row, so PUT behaves like PATCH and a field that is not sent
// keeps its value. An unknown id is answered with 404 and does not create a row.
ScriptedAnswer updateRow(State &s, const QString &route, qint64 id, const QJsonObject &body)
{
    auto &table = s.table(route);
    if (!table.rows.contains(id))
        return notFound();
    // Works on a copy, so a refusal further down leaves the stored row unchanged.
    QJsonObject row = table.rows.value(id);
    for (auto it = body.begin(); it != body.end(); ++it) {
        if (!s.keepsClientKey && it.key() == QLatin1String("client_uuid"))
            continue;
        // The row's identity and its creation time cannot be changed by a request; such fields are
        // skipped without an error.
        if (it.key() != QLatin1String("id") && it.key() != QLatin1String("uuid") &&
            it.key() != QLatin1String("created_at"))
            row.insert(it.key(), it.value());
    }
    // The merged row is checked, not just the body. A section that only changes its class is
    // therefore still compared by its stored name and cycle.
    if (const auto refused = uniqueness(s, route, row, id))
        return *refused;
    row.insert(QStringLiteral("updated_at"), s.now());
    // Rebuilds the nested objects from the keys just merged, so a new "classe_id" brings the
    // matching "classe" into the answer.
    complete(s, route, row, false);
    table.rows.insert(id, row);
    return answer(200, row, QStringLiteral("Mis à jour avec succès"));
}

// The row is really taken out, not marked with "is_deleted", and a second deletion of the same id
// gives 404. Other rows keep the copy they had nested, and their foreign key keeps its value.
ScriptedAnswer removeRow(State &s, const QString &route, qint64 id)
{
    if (s.table(route).rows.remove(id) == 0)
        return notFound();
    return ScriptedAnswer::json(200, Envelope().success(true).message(QStringLiteral("Supprimé avec succès")));
}

// Handlers hold the tables, not the SchoolBackend: a route may outlive it.
using Handler = std::function<ScriptedAnswer(State &, const RecordedRequest &)>;

// The lambda holds its own shared pointer, so the tables live as long as the route is registered.
// Handlers get the State as a reference and must not keep it beyond the call.
FakeBackend::Handler bound(const StatePtr &state, Handler handler)
{
    return [state, handler](const RecordedRequest &r) { return handler(*state, r); };
}

void installPlain(FakeBackend &b, const StatePtr &state, const QString &route)
{
    const QString one = route + QStringLiteral("/{}");
    // The number of slashes in the list route is also the index of the segment after it:
    // "/classes" has one, and in "/classes/12" the id is segment 1. This holds for routes that
    // begin with a slash and do not end with one.
    const int idAt = int(route.count(QLatin1Char('/')));
    b.on(QStringLiteral("GET"), route, bound(state, [route](State &s, const RecordedRequest &r) {
             // The rows go through select() first and page() second, so the total counts the rows
             // that match and not the whole table. Only the timetable comes unpaged when no page
             // size is asked for.
             return page(select(s, s.tables.value(route).rows.values(), r.query), r.query, route == kCours);
         }));
    b.on(QStringLiteral("GET"), one, bound(state, [route, idAt](State &s, const RecordedRequest &r) {
             // Reading by id does not look at the establishment; only lists are limited to it. An
             // id that is no number finds nothing and gives 404 as well.
             const QJsonObject row = s.find(route, pathSegment(r, idAt));
             return row.isEmpty() ? notFound() : answer(200, row, QString());
         }));
    b.on(QStringLiteral("POST"), route,
         bound(state, [route](State &s, const RecordedRequest &r) { return createRow(s, route, r); }));
    // Both methods share one handler that merges, so neither clears the fields a client leaves
    // out.
    for (const QString &method : {QStringLiteral("PUT"), QStringLiteral("PATCH")}) {
        b.on(method, one, bound(state, [route, idAt](State &s, const RecordedRequest &r) {
                 if (bodyUnreadable(r))
                     return invalid(QStringLiteral("body"), QStringLiteral("Le corps de la requête est invalide."));
                 // The body is judged before the id, so a broken body gives 422 even for a row
                 // that does not exist.
                 const auto id = pathId(r, idAt);
                 return id ? updateRow(s, route, *id, bodyOf(r)) : notFound();
             }));
    }
    b.on(QStringLiteral("DELETE"), one, bound(state, [route, idAt](State &s, const RecordedRequest &r) {
             const auto id = pathId(r, idAt);
             return id ? removeRow(s, route, *id) : notFound();
         }));
}

void installSubjectsOfClass(FakeBackend &b, const StatePtr &state)
{
    b.on(QStringLiteral("GET"), kMatiereClasse, bound(state, [](State &s, const RecordedRequest &r) {
             const auto classeId = pathId(r, 1);
             // An unknown class gives 404, while a known class without subjects gives an empty
             // list.
             if (!classeId || s.find(kClasses, QString::number(*classeId)).isEmpty())
                 return notFound(QStringLiteral("Classe introuvable"));
             QJsonArray data;
             // Both sides are optional ids, so a stored class id matches as number or text. The
             // rows come unpaged and are not filtered by the query.
             for (const QJsonObject &row : s.tables.value(kMatiereClasse).rows)
                 if (idOf(row.value("classe_id")) == classeId)
                     data.append(row);
             return answer(200, data, QStringLiteral("Matières de la classe"));
         }));
    // One row per subject given, for one session.
    b.on(QStringLiteral("POST"), kMatiereClasse, bound(state, [](State &s, const RecordedRequest &r) {
             const auto classeId = pathId(r, 1);
             if (!classeId || s.find(kClasses, QString::number(*classeId)).isEmpty())
                 return notFound(QStringLiteral("Classe introuvable"));
             const QJsonObject body = bodyOf(r);
             const QJsonArray matieres = body.value("matieres").toArray();
             if (matieres.isEmpty())
                 return invalid(QStringLiteral("matieres"), QStringLiteral("Le champ matieres est obligatoire."));
             // All subjects are checked before a row is created, so one bad entry leaves nothing
             // half done. The error names the position counted from 0: "matieres.2" is the third
             // entry.
             for (int i = 0; i < matieres.size(); ++i) {
                 if (s.find(kMatieres, matieres.at(i)).isEmpty())
                     return invalid(QStringLiteral("matieres.%1").arg(i),
                                    QStringLiteral("La matière sélectionnée est invalide."));
             }
             // One row per class, subject, session and option.
             const QString session = textOf(body.value("session"));
             // A missing option and a null one both read as empty text, so a request without an
             // option collides with a stored row that has none.
             const QString option = textOf(body.value("option_lycee"));
             for (int i = 0; i < matieres.size(); ++i) {
                 for (const QJsonObject &held : s.tables.value(kMatiereClasse).rows) {
                     if (idOf(held.value("classe_id")) == classeId &&
                         textOf(held.value("matiere_id")) == textOf(matieres.at(i)) &&
                         textOf(held.value("session")) == session && textOf(held.value("option_lycee")) == option)
                         return invalid(QStringLiteral("matieres.%1").arg(i),
                                        QStringLiteral("Cette matière est déjà associée à la classe pour cette session."));
                 }
             }
             // From here on nothing can refuse the request any more, so ids are taken and rows
             // stored one after the other.
             auto &table = s.table(kMatiereClasse);
             QJsonArray created;
             for (const QJsonValue &matiere : matieres) {
                 const qint64 id = table.nextId++;
                 const QString now = s.now();
                 // The row is put together by hand because one body makes several rows.
                 // Coefficient and flags start with fixed values, not with those of the subject,
                 // and are changed afterwards through the "coefficient" route.
                 QJsonObject row{{"id", id},
                                 {"uuid", uuidFor(kMatiereClasse, id)},
                                 {"classe_id", *classeId},
                                 {"matiere_id", matiere},
                                 {"instance_id", s.instanceId},
                                 {"session", body.value("session")},
                                 {"option_lycee", body.contains("option_lycee") ? body.value("option_lycee")
                                                                                : QJsonValue(QJsonValue::Null)},
                                 {"ordre", QJsonValue::Null},
                                 {"exclure_moyenne", 0},
                                 {"coefficient", 1},
                                 {"coefficient_ss", QJsonValue::Null},
                                 {"coefficient_se", QJsonValue::Null},
                                 {"coefficient_sm", QJsonValue::Null},
                                 {"competences", QJsonValue::Null},
                                 {"created_at", now},
                                 {"updated_at", now}};
                 s.decorate(row);
                 table.rows.insert(id, row);
                 created.append(row);
             }
             return answer(201, created, QStringLiteral("Matières ajoutées à la classe"));
         }));
    // Finds the row named in the path and makes sure it belongs to the class named before it. For
    // "/classes/5/matieres/12/coefficient" the class is segment 1 and the row segment 3. If row 12
    // belongs to another class the result is empty and the callers answer 404.
    const auto ofClass = [](State &s, const RecordedRequest &r) -> std::optional<qint64> {
        const auto classeId = pathId(r, 1);
        const auto id = pathId(r, 3);
        if (!classeId || !id)
            return std::nullopt;
        const QJsonObject row = s.tables.value(kMatiereClasse).rows.value(*id);
        if (row.isEmpty() || idOf(row.value("classe_id")) != classeId)
            return std::nullopt;
        return id;
    };
    b.on(QStringLiteral("PUT"), kMatiereClasse + QStringLiteral("/{}/coefficient"),
         bound(state, [ofClass](State &s, const RecordedRequest &r) {
             const auto id = ofClass(s, r);
             if (!id)
                 return notFound(QStringLiteral("Matière introuvable pour cette classe"));
             QJsonObject coefficients;
             const QJsonObject body = bodyOf(r);
             // Only these fields are taken over, so a request cannot move the row to another class
             // or give it another subject. Fields that are not sent stay as they are.
             for (const char *key : {"coefficient", "coefficient_ss", "coefficient_se", "coefficient_sm", "session",
                                     "option_lycee", "ordre", "exclure_moyenne"})
                 if (body.contains(QLatin1String(key)))
                     coefficients.insert(QLatin1String(key), body.value(QLatin1String(key)));
             return updateRow(s, kMatiereClasse, *id, coefficients);
         }));
    b.on(QStringLiteral("PUT"), kMatiereClasse + QStringLiteral("/{}/competences"),
         bound(state, [ofClass](State &s, const RecordedRequest &r) {
             const auto id = ofClass(s, r);
             if (!id)
                 return notFound(QStringLiteral("Matière introuvable pour cette classe"));
             const QJsonValue competences = bodyOf(r).value("competences");
             // An empty list is accepted and clears the skills; null or a missing field is
             // refused.
             if (!competences.isArray())
                 return invalid(QStringLiteral("competences"), QStringLiteral("Le champ competences doit être une liste."));
             return updateRow(s, kMatiereClasse, *id, QJsonObject{{"competences", competences}});
         }));
    // The subjects of the establishment that a class may take.
    b.on(QStringLiteral("GET"), QStringLiteral("/classes/available-matieres"),
         bound(state, [](State &s, const RecordedRequest &) {
             // Gives only the three fields a choice needs, for all subjects, without paging or
             // filters.
             QJsonArray data;
             for (const QJsonObject &row : s.tables.value(kMatieres).rows)
                 data.append(QJsonObject{{"id", row.value("id")}, {"nom", row.value("nom")}, {"code", row.value("code")}});
             return answer(200, data, QStringLiteral("Matières disponibles"));
         }));
    b.on(QStringLiteral("GET"), QStringLiteral("/classes/cycles"), bound(state, [](State &, const RecordedRequest &) {
             // A fixed list that does not depend on the tables: "Maternelle" is offered although
             // no seeded class has this cycle.
             return answer(200, QJsonArray{"Maternelle", "Primaire", "Collège", "Lycée"}, QStringLiteral("Cycles"));
         }));
    b.on(QStringLiteral("DELETE"), kMatiereClasse + QStringLiteral("/{}"),
         bound(state, [ofClass](State &s, const RecordedRequest &r) {
             // A row of another class gives 404 through ofClass() and is not deleted.
             const auto id = ofClass(s, r);
             return id ? removeRow(s, kMatiereClasse, *id) : notFound(QStringLiteral("Matière introuvable pour cette classe"));
         }));
}

void installTransfers(FakeBackend &b, const StatePtr &state)
{
    b.on(QStringLiteral("GET"), kTransferts, bound(state, [](State &s, const RecordedRequest &r) {
             QJsonArray classe;
             QJsonArray ecole;
             // The query's filters, search and order apply before the rows are split, so both
             // lists follow them. The answer has no pages, and a row whose type is not "ecole"
             // goes to the class list.
             for (const QJsonObject &row : select(s, s.tables.value(kTransferts).rows.values(), r.query))
                 (row.value("type").toString() == QLatin1String("ecole") ? ecole : classe).append(row);
             return answer(200, QJsonObject{{"transferts_classe", classe}, {"transferts_ecole", ecole}},
                           QStringLiteral("Liste des transferts"));
         }));
    // The two kinds of transfer share one handler and differ in the required fields and in where
    // the destination is stored.
    for (const QString &kind : {QStringLiteral("classe"), QStringLiteral("ecole")}) {
        b.on(QStringLiteral("POST"), QStringLiteral("/eleves/{}/transfert-") + kind,
             bound(state, [kind](State &s, const RecordedRequest &r) {
                 // The id only has to be a number. The student is not looked up, which is why the
                 // nested "eleve" below holds nothing but the id.
                 const auto eleveId = pathId(r, 1);
                 if (!eleveId)
                     return notFound(QStringLiteral("Élève introuvable"));
                 const QJsonObject body = bodyOf(r);
                 // Only the presence of the fields is tested, so a group sent as null is accepted
                 // for a class transfer. If either class or group is missing, the error is
                 // reported on "classe_id".
                 if (kind == QLatin1String("ecole") ? !body.contains("instance_id")
                                                    : !body.contains("classe_id") || !body.contains("groupe_id"))
                     return invalid(kind == QLatin1String("ecole") ? QStringLiteral("instance_id")
                                                                   : QStringLiteral("classe_id"),
                                    QStringLiteral("Destination du transfert manquante."));
                 auto &table = s.table(kTransferts);
                 const qint64 id = table.nextId++;
                 const QString now = s.now();
                 QJsonObject row{{"id", id},
                                 {"uuid", uuidFor(kTransferts, id)},
                                 {"type", kind},
                                 {"description", QJsonValue::Null},
                                 {"eleve_id", *eleveId},
                                 {"eleve", QJsonObject{{"id", *eleveId}}},
                                 {"annee_id", kCurrentYear},
                                 {"instance_id", s.instanceId},
                                 {"created_at", now},
                                 {"updated_at", now}};
                 if (kind == QLatin1String("ecole")) {
                     // In the body "instance_id" means the receiving school. The row's own
                     // "instance_id" stays that of the simulated establishment, otherwise select()
                     // would hide the transfer from its lists.
                     row.insert("destination_instance_id", body.value("instance_id"));
                 } else {
                     row.insert("classe_id", body.value("classe_id"));
                     row.insert("groupe_id", body.value("groupe_id"));
                     row.insert("option", body.contains("option") ? body.value("option") : QJsonValue(QJsonValue::Null));
                 }
                 s.decorate(row);
                 table.rows.insert(id, row);
                 return answer(201, row, QStringLiteral("Transfert enregistré"));
             }));
    }
}

// Staff pay: a list item per staff member, its salary sheet set by POST
// (with "utilisateur_id") or PUT on the staff member's id.
void installSalaries(FakeBackend &b, const StatePtr &state)
{
    b.on(QStringLiteral("GET"), kSalaires, bound(state, [](State &s, const RecordedRequest &r) {
             return page(select(s, s.tables.value(kSalaires).rows.values(), r.query), r.query);
         }));
    // Shared by POST and PUT, which differ only in how they find the staff member and in the
    // status they answer. It changes the item of an existing staff member and never adds one, so
    // an unknown id gives 404.
    const auto setSheet = [](State &s, qint64 staffId, const QJsonObject &body, int status) {
        auto &table = s.table(kSalaires);
        if (!table.rows.contains(staffId))
            return notFound(QStringLiteral("Membre du personnel introuvable"));
        QJsonObject item = table.rows.value(staffId);
        QJsonObject sheet = item.value("salaire").toObject();
        // A null or missing sheet reads as an empty object and gets a new id. An existing sheet
        // keeps its id, so a second POST changes the same sheet, though it still answers 201.
        if (sheet.isEmpty())
            sheet.insert("id", table.nextId++);
        // Amounts are stored as sent and totals are not recalculated, so a client that changes the
        // base must send the net as well. The sheet's id and owner are not taken from the body.
        for (auto it = body.begin(); it != body.end(); ++it)
            if (it.key() != QLatin1String("id") && it.key() != QLatin1String("utilisateur_id"))
                sheet.insert(it.key(), it.value());
        sheet.insert("utilisateur_id", staffId);
        item.insert("salaire", sheet);
        item.insert("has_salaire", true);
        table.rows.insert(staffId, item);
        return answer(status, sheet, QStringLiteral("Salaire enregistré"));
    };
    b.on(QStringLiteral("POST"), kSalaires, bound(state, [setSheet](State &s, const RecordedRequest &r) {
             const QJsonObject body = bodyOf(r);
             // Accepts the id as number or text. A missing or unreadable one is a 422 on that
             // field, whereas a readable but unknown one gives the 404 of setSheet().
             const auto staffId = idOf(body.value("utilisateur_id"));
             if (!staffId)
                 return invalid(QStringLiteral("utilisateur_id"), QStringLiteral("Le champ utilisateur id est obligatoire."));
             return setSheet(s, *staffId, body, 201);
         }));
    b.on(QStringLiteral("PUT"), kSalaires + QStringLiteral("/{}"),
         bound(state, [setSheet](State &s, const RecordedRequest &r) {
             const auto staffId = pathId(r, 1);
             return staffId ? setSheet(s, *staffId, bodyOf(r), 200) : notFound();
         }));
    b.on(QStringLiteral("DELETE"), kSalaires + QStringLiteral("/{}"), bound(state, [](State &s, const RecordedRequest &r) {
             const auto staffId = pathId(r, 1);
             auto &rows = s.table(kSalaires).rows;
             // Without a sheet there is nothing to delete, so the second deletion gives 404, like
             // the deletion of a plain row.
             if (!staffId || !rows.contains(*staffId) || rows.value(*staffId).value("salaire").isNull())
                 return notFound();
             QJsonObject item = rows.value(*staffId);
             // Only the sheet goes. The item stays, so the staff member still appears in the list
             // and can be given a sheet again.
             item.insert("salaire", QJsonValue::Null);
             item.insert("has_salaire", false);
             rows.insert(*staffId, item);
             return ScriptedAnswer::json(200, Envelope().success(true).message(QStringLiteral("Supprimé avec succès")));
         }));
}

void installSettings(FakeBackend &b, const StatePtr &state)
{
    b.on(QStringLiteral("GET"), kConfig, bound(state, [](State &s, const RecordedRequest &) {
             return answer(200, s.settings, QStringLiteral("Paramètres de l'établissement"));
         }));
    // Both methods merge the body into the one settings object, and fields that are not sent keep
    // their values.
    for (const QString &method : {QStringLiteral("POST"), QStringLiteral("PUT")}) {
        b.on(method, kConfig, bound(state, [](State &s, const RecordedRequest &r) {
                 if (bodyUnreadable(r))
                     return invalid(QStringLiteral("body"), QStringLiteral("Le corps de la requête est invalide."));
                 const QJsonObject body = bodyOf(r);
                 // The id and the establishment are skipped; any other key is stored, including
                 // one the settings did not have before. The answer then carries the complete
                 // settings.
                 for (auto it = body.begin(); it != body.end(); ++it)
                     if (it.key() != QLatin1String("id") && it.key() != QLatin1String("instance_id"))
                         s.settings.insert(it.key(), it.value());
                 s.settings.insert("updated_at", s.now());
                 return answer(200, s.settings, QStringLiteral("Paramètres enregistrés"));
             }));
    }
}

// Expenses also arrive as a multipart form with their document; an "id"
// field makes it an update.
void installExpenseForm(FakeBackend &b, const StatePtr &state)
{
    b.on(QStringLiteral("POST"), kDepenses, bound(state, [](State &s, const RecordedRequest &r) {
             // Form fields arrive as text, so idOf() reads "12" as the row to change. A broken
             // JSON body gives no id here and goes on to createRow(), which refuses it. An id that
             // is readable but unknown gives 404 and does not create an expense.
             const QJsonObject body = bodyOf(r);
             if (const auto id = idOf(body.value("id")))
                 return updateRow(s, kDepenses, *id, body);
             return createRow(s, kDepenses, r);
         }));
}

} // namespace

// The establishment and the row count have to be set before seeding, because the seeded rows copy
// the first and divide by the second. A count below 1 is raised to 1.
SchoolBackend::SchoolBackend(FakeBackend &backend, qint64 instanceId, int rowsPerList)
    : m_backend(backend)
    , m_state(std::make_shared<State>())
{
    m_state->instanceId = instanceId;
    m_state->n = qMax(1, rowsPerList);
    m_state->seed();
}

SchoolBackend::~SchoolBackend() = default;

// Registers the routes; the tables are already filled, so a test may change rows before or after
// this call. The handlers keep the State alive but not this object.
void SchoolBackend::install()
{
    for (const QString &route : plainTables())
        installPlain(m_backend, m_state, route);
    installSubjectsOfClass(m_backend, m_state);
    installTransfers(m_backend, m_state);
    installSalaries(m_backend, m_state);
    installSettings(m_backend, m_state);
    // Comes after the plain routes, which already registered a POST for expenses; this one is for
    // the same method and route. Keep the two in this order.
    installExpenseForm(m_backend, m_state);
}

// From now on creations drop the client's key, so sending one twice makes a second row unless a
// uniqueness rule refuses it, and lists no longer use the key strictly. Keys already stored are
// not removed, so this is best called before the first creation. There is no call to switch it
// back.
void SchoolBackend::ignoreClientKeys()
{
    m_state->keepsClientKey = false;
}

qint64 SchoolBackend::instanceId() const
{
    return m_state->instanceId;
}

namespace {

// The list routes in the order of a run, each with the local table the run
// stores it in.
const QList<QPair<QString, QString>> &routeTableList()
{
    // Holds the 24 plain lists and the four routes with handlers of their own. The local names are
    // written out because they do not always follow from the route: "/config-app" goes to
    // "parametre_app". A list missing here is absent from both listRoutes() and routeTables().
    static const QList<QPair<QString, QString>> list{
        {kUsers, QStringLiteral("users")},
        {kParametresPaiement, QStringLiteral("parametres_paiement")},
        {kFraisFournitures, QStringLiteral("frais_fournitures")},
        {kAnnees, QStringLiteral("annees")},
        {kClasses, QStringLiteral("classes")},
        {kMatiereClasse, QStringLiteral("matiere_classe")},
        {kGroupes, QStringLiteral("groupes")},
        {kSections, QStringLiteral("sections")},
        {kMatieres, QStringLiteral("matieres")},
        {kPlanifications, QStringLiteral("planification_evaluations")},
        {kEvenements, QStringLiteral("evenements_scolaires")},
        {kFraisScolarite, QStringLiteral("parametre_frais_scolarite")},
        {kEleves, QStringLiteral("eleves")},
        {kMentions, QStringLiteral("mentions")},
        {kBanques, QStringLiteral("banques")},
        {kTypesCompte, QStringLiteral("types_compte_journalier")},
        {kComptes, QStringLiteral("comptes_journaliers")},
        {kHistoriques, QStringLiteral("historiques_journaux_comptables")},
        {kTypesDocument, QStringLiteral("types_document")},
        {kTypesPrime, QStringLiteral("types_prime")},
        {kTransferts, QStringLiteral("transferts")},
        {kPetitesCaisses, QStringLiteral("petites_caisses")},
        {kDepenses, QStringLiteral("depenses")},
        {kApiExternes, QStringLiteral("api_externes")},
        {kCours, QStringLiteral("cours")},
        {kConfig, QStringLiteral("parametre_app")},
        {kSalaires, QStringLiteral("salaires_personnel")},
        {kAvances, QStringLiteral("avances_salaire")}};
    return list;
}

} // namespace

QStringList SchoolBackend::listRoutes() const
{
    QStringList routes;
    // Takes the routes from the same list as routeTables(), so the two methods agree in content
    // and order.
    for (const auto &[route, table] : routeTableList())
        routes << route;
    return routes;
}

QList<QPair<QString, QString>> SchoolBackend::routeTables() const
{
    return routeTableList();
}

// Returns copies in ascending id order, from all establishments and without paging, unlike a list
// request. The settings come as an array of one, and an unknown route gives an empty array.
QJsonArray SchoolBackend::rows(const QString &route) const
{
    if (route == kConfig)
        return QJsonArray{m_state->settings};
    QJsonArray out;
    for (const QJsonObject &row : m_state->tables.value(route).rows)
        out.append(row);
    return out;
}

int SchoolBackend::rowCount(const QString &route) const
{
    return route == kConfig ? 1 : int(m_state->tables.value(route).rows.size());
}

// For salaries the id is that of the staff member, and for the settings it is ignored. A row that
// does not exist gives an empty object.
QJsonObject SchoolBackend::row(const QString &route, qint64 id) const
{
    if (route == kConfig)
        return m_state->settings;
    return m_state->tables.value(route).rows.value(id);
}

// Stores the row exactly as given: no uniqueness rule, no default, no nested object and no new
// "updated_at", so a test can set up states that requests would not produce. An existing row is
// replaced as a whole, and so are the settings. The id counter does not move, so a later creation
// could reuse an id of 100000 or more that was set here.
void SchoolBackend::putRow(const QString &route, const QJsonObject &row)
{
    if (route == kConfig) {
        m_state->settings = row;
        return;
    }
    // Salary items have no "id" at the top, so their key comes from the nested person. A row
    // without a readable key is ignored.
    const QJsonValue key = route == kSalaires ? row.value("utilisateur").toObject().value("id") : row.value("id");
    if (const auto id = idOf(key))
        m_state->table(route).rows.insert(*id, row);
}

// Acts on the table directly, as if the row had vanished on the server, and an unknown id has no
// effect. For salaries this removes the whole staff item, while a DELETE request only empties its
// sheet. The settings are not a table row and stay.
void SchoolBackend::removeRow(const QString &route, qint64 id)
{
    m_state->table(route).rows.remove(id);
}

} // namespace testsupport
