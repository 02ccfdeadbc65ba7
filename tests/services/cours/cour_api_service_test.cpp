// The course service on a real database file, the fake back end and the
// real session and synchronisation services: what each write comes to for
// each answer, the reads, the form's lists and the courses' step.
#include "tests/support/feature_fixture.h"
#include "tests/support/test_registry.h"

#include "app/core/service_registry.h"
#include "app/data/models/classe.h"
#include "app/data/models/groupe.h"
#include "app/data/models/matiere.h"
#include "app/data/models/user.h"
#include "app/database/daos/classe_dao.h"
#include "app/database/daos/cour_dao.h"
#include "app/database/daos/groupe_dao.h"
#include "app/database/daos/matiere_dao.h"
#include "app/database/daos/user_dao.h"
#include "app/database/daos/utilisateur_classe_dao.h"
#include "app/services/classes/classe_api_service.h"
#include "app/services/cours/cour_api_service.h"
#include "app/services/matieres/matiere_api_service.h"
#include "app/services/groupes/groupe_api_service.h"
#include "app/services/users/user_api_service.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace app;
using testsupport::Envelope;
using testsupport::FeatureFixture;
using testsupport::ScriptedAnswer;

namespace {

constexpr qint64 kCoursInstance = FeatureFixture::kInstance;
// The synchronisation client's wait in these tests, and an answer far past it.
constexpr std::chrono::milliseconds kCourSyncWait{2000};
constexpr int kCourLateAnswerMs = 9000;

// Awaits a write of the fixture's; a failure is the test's, never a hang.
template<class T>
T seeded(QCoro::Task<T> task)
{
    QString error;
    // The lambda captures nothing and takes the task and the text as parameters, because a
    // coroutine's captures live in the lambda object while its parameters live in the coroutine's
    // own frame. The reference to the text stays valid, since waitFor blocks until the coroutine
    // has ended.
    auto wrapper = [](QCoro::Task<T> inner, QString &failure) -> QCoro::Task<std::optional<T>> {
        try {
            co_return co_await inner;
        } catch (const std::exception &e) {
            // The text is copied at once, as the exception is gone when the handler is left.
            failure = QString::fromUtf8(e.what());
            co_return std::nullopt;
        }
    };
    std::optional<T> result = QCoro::waitFor(wrapper(std::move(task), error));
    // An empty result means that the write threw. qFatal ends the whole run, since every later
    // check would rest on rows that are missing.
    if (!result)
        qFatal("seeding failed: %s", qPrintable(error));
    return *result;
}

// The state the course tests start from: a signed-in user, the course service initialised, the
// synchronisation started and the related rows stored. A test then scripts the back end, goes
// offline or online through the fixture, calls the service and checks the outcome against the
// stored row.
struct CoursEnv {
    CoursEnv()
    {
        f.signIn({QStringLiteral("afficher_emploi_du_temps"), QStringLiteral("créer_emploi_du_temps"),
                  QStringLiteral("modifier_emploi_du_temps"), QStringLiteral("supprimer_emploi_du_temps")});
        service = f.putService<CourApiService>();
        QCoro::waitFor(service->onInit());
        // Set before the synchronisation starts, so that its client is made with the short wait
        // and a late answer costs a test about 2 seconds and not 9.
        f.syncRequestTimeout = kCourSyncWait;
        f.startSync();
        db = QCoro::waitFor(f.database->database());
        seedRelations();
    }

    // The class, group, subjects and teachers the courses name.
    void seedRelations()
    {
        // The identifiers below are those that the draft and the back end's courses refer to:
        // class 3, group 4, subjects 5 and 6, teacher 8. Without these rows the service could not
        // find the names the tests expect.
        Classe classe;
        classe.id = QStringLiteral("3");
        classe.nom = QStringLiteral("6ème A");
        classe.cycle = QStringLiteral("Collège");
        classe.instanceId = QString::number(kCoursInstance);
        seeded(ClasseDao(*f.database).insertOrUpdate(classe, true));
        Groupe groupe;
        groupe.id = QStringLiteral("4");
        groupe.nom = QStringLiteral("G1");
        groupe.instanceId = QString::number(kCoursInstance);
        seeded(GroupeDao(*f.database).insertOrUpdate(groupe, true));
        // The first pair spells out its type so that the list's element type can be deduced; the
        // second can then be plain braces. The names go through fromUtf8 because of their accents.
        for (const auto &[id, nom] : {std::pair<const char *, const char *>{"5", "Mathématiques"}, {"6", "Français"}}) {
            Matiere matiere;
            matiere.id = QString::fromLatin1(id);
            matiere.uuid = QStringLiteral("m-") + QString::fromLatin1(id);
            matiere.nom = QString::fromUtf8(nom);
            matiere.instanceId = kCoursInstance;
            seeded(MatiereDao(*f.database).insertOrUpdate(matiere, true));
        }
        for (const auto &[id, nom, prenom] : {std::tuple<qint64, const char *, const char *>{8, "Diallo", "Aïssatou"},
                                              {9, "Camara", "Sékou"}}) {
            User user;
            user.id = id;
            user.nom = QString::fromUtf8(nom);
            user.prenom = QString::fromUtf8(prenom);
            user.email = QStringLiteral("prof%1@horizon.gn").arg(id);
            // The identifier is padded to two digits, so user 8 gets 622000008 and user 9 gets
            // 622000009: numbers of equal length that differ.
            user.telephone = QStringLiteral("6220000%1").arg(id, 2, 10, QLatin1Char('0'));
            user.instanceId = kCoursInstance;
            seeded(UserDao(*f.database).insertOrUpdate(user, true));
        }
    }

    // A course of the back end, stored here as synced.
    void storedCourse(qint64 id, const QString &jour = QStringLiteral("Lundi"),
                      const QString &debut = QStringLiteral("08:00"), qint64 matiere = 5)
    {
        // Monday at 08:00 differs from the draft's Tuesday at 09:00, so a test can see from the
        // row whether an edit or a read has replaced it.
        Cour cour;
        cour.id = id;
        cour.jour = jour;
        cour.heureDebut = debut;
        cour.heureFin = QStringLiteral("10:00");
        cour.classeId = 3;
        cour.groupeId = 4;
        cour.matiereId = matiere;
        cour.utilisateurId = 8;
        // Written through the DAO and not through the service's own store, so no request is sent
        // and the row does not wait to be synchronised.
        seeded(service->dao().insertOrUpdate(cour, kCoursInstance, true));
    }

    static CourApiService::CourDraft draft(qint64 matiere = 5)
    {
        // Teacher, class and group equal those of the stored course. Passing 6 makes the subject
        // differ from the stored 5.
        CourApiService::CourDraft d;
        d.classeId = 3;
        d.groupeId = 4;
        d.matiereId = matiere;
        d.utilisateurId = 8;
        d.jour = QStringLiteral("Mardi");
        d.heureDebut = QStringLiteral("09:00");
        d.heureFin = QStringLiteral("10:00");
        return d;
    }

    // The map is empty when there is no such row, which is how a test tells a removed row from one
    // that is merely marked deleted.
    QVariantMap row(qint64 id) { return f.row(QStringLiteral("cours"), id); }
    // Rows marked deleted are counted too, as the query does not filter on is_deleted.
    int count() { return db->queryValue("SELECT COUNT(*) FROM cours").toInt(); }

    // The two pointers below are not owned by this struct: they refer to the registered service
    // and to the fixture's open database.
    FeatureFixture f;
    CourApiService *service = nullptr;
    SqliteConnection *db = nullptr;
};

// Relations are given by identifier alone, without names. A name found on a stored row therefore
// comes from the local tables.
QJsonObject serverCourse(qint64 id, qint64 matiere = 5, const QString &jour = QStringLiteral("Mardi"))
{
    return QJsonObject{{"id", id},          {"jour", jour},           {"heure_debut", "09:00"},
                       {"heure_fin", "10:00"}, {"classe_id", 3},      {"groupe_id", 4},
                       {"matiere_id", matiere}, {"utilisateur_id", 8}, {"instance_id", kCoursInstance}};
}

// Keeps the order of the list, so a comparison also checks how the courses are sorted.
QList<qint64> idsOf(const QList<Cour> &cours)
{
    QList<qint64> ids;
    for (const Cour &c : cours)
        ids << c.id;
    return ids;
}

// Statuses below 300 are successes and the others carry a refusal text. Without data the envelope
// has no data at all, which is what a failed read gets.
ScriptedAnswer answerWith(int status, const QJsonValue &data = QJsonValue())
{
    Envelope envelope;
    envelope.success(status < 300).message(status < 300 ? QString() : QStringLiteral("Refusé par le serveur"));
    if (!data.isUndefined() && !data.isNull())
        envelope.data(data);
    ScriptedAnswer answer = ScriptedAnswer::json(status, envelope);
    return answer;
}

} // namespace

// The tests follow a course through its life: written online or offline, read back with local work
// on top, and brought in line by the synchronisation step. What they check is the outcome told to
// the caller together with sync_status and is_deleted on the row, because these two columns decide
// what is sent later.
class CourApiServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each test's environment registers its services in the shared registry, so they are taken out
    // before the next test registers its own.
    void cleanup() { ServiceRegistry::instance().clear(); }

    // What each write comes to for each answer: saved (synced), kept to be
    // sent again (pending), or refused (kept on the row as an error, or the
    // deletion undone). An answer that comes too late keeps it pending.
    void writeOutcomes_data()
    {
        // The last two columns are read from the database after the write: stored is sync_status,
        // deleted is is_deleted.
        QTest::addColumn<QString>("write");
        QTest::addColumn<int>("answer"); // 0: the answer comes too late
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("deleted");
        using K = WriteOutcome::Kind;
        QTest::newRow("create 201") << "store" << 201 << int(K::Saved) << "synced" << 0;
        QTest::newRow("create 200") << "store" << 200 << int(K::Saved) << "synced" << 0;
        // A 4xx is a decision of the back end, so sending again would not help and the row is
        // marked as an error. A 500 may pass, so that row stays pending.
        QTest::newRow("create 404") << "store" << 404 << int(K::Refused) << "error" << 0;
        QTest::newRow("create 409") << "store" << 409 << int(K::Refused) << "error" << 0;
        QTest::newRow("create 422") << "store" << 422 << int(K::Refused) << "error" << 0;
        QTest::newRow("create 500") << "store" << 500 << int(K::KeptLocally) << "pending" << 0;
        // Sent, answer unknown: kept so until the next run sends it again.
        QTest::newRow("create late") << "store" << 0 << int(K::KeptLocally) << "syncing" << 0;
        QTest::newRow("update 200") << "update" << 200 << int(K::Saved) << "synced" << 0;
        QTest::newRow("update 201") << "update" << 201 << int(K::Saved) << "synced" << 0;
        QTest::newRow("update 404") << "update" << 404 << int(K::Refused) << "error" << 0;
        QTest::newRow("update 409") << "update" << 409 << int(K::Refused) << "error" << 0;
        QTest::newRow("update 422") << "update" << 422 << int(K::Refused) << "error" << 0;
        QTest::newRow("update 500") << "update" << 500 << int(K::KeptLocally) << "pending" << 0;
        // Unlike a late create, a late update goes back to pending.
        QTest::newRow("update late") << "update" << 0 << int(K::KeptLocally) << "pending" << 0;
        QTest::newRow("delete 200") << "destroy" << 200 << int(K::Saved) << "synced" << 1;
        // A 404 on a deletion counts as success: the course is already gone there, which is the
        // wanted result.
        QTest::newRow("delete 404") << "destroy" << 404 << int(K::Saved) << "synced" << 1;
        // A refused deletion is undone: the row is live again and synced, as the back end still
        // has the course.
        QTest::newRow("delete 409") << "destroy" << 409 << int(K::Refused) << "synced" << 0;
        QTest::newRow("delete 422") << "destroy" << 422 << int(K::Refused) << "synced" << 0;
        // The row stays marked deleted while it waits, so the course is hidden here although the
        // back end has not removed it yet.
        QTest::newRow("delete 500") << "destroy" << 500 << int(K::KeptLocally) << "pending" << 1;
        QTest::newRow("delete late") << "destroy" << 0 << int(K::KeptLocally) << "pending" << 1;
    }
    void writeOutcomes()
    {
        QFETCH(QString, write);
        QFETCH(int, answer);
        QFETCH(int, kind);
        QFETCH(QString, stored);
        QFETCH(int, deleted);
        CoursEnv e;
        e.storedCourse(31);
        // The late answer is a success that comes after 9000 ms, past the 2000 ms wait. The
        // outcome is thus decided by the wait and not by the status.
        const int status = answer == 0 ? 200 : answer;
        // A create is answered with a new identifier, 57, and the other writes with that of the
        // stored course, 31. Subject 6 matches the draft that is sent.
        ScriptedAnswer scripted = answerWith(status, serverCourse(write == QLatin1String("store") ? 57 : 31, 6));
        if (answer == 0)
            scripted.withDelay(kCourLateAnswerMs);
        e.f.backend.on("POST", "/cours", scripted);
        e.f.backend.on("PUT", "/cours/{}", scripted);
        e.f.backend.on("DELETE", "/cours/{}", scripted);

        qint64 id = 31;
        WriteOutcome outcome;
        if (write == QLatin1String("store")) {
            const auto result = QCoro::waitFor(e.service->store(CoursEnv::draft(6)));
            outcome = result.outcome;
            // A record comes back even when the create is refused, since the course is kept here
            // in every case.
            QVERIFY(result.record.has_value());
            id = result.record->id;
            // Once saved, the course bears the back end's identifier 57; until then it keeps a
            // negative temporary one, which cannot clash with the back end's.
            QVERIFY(outcome.saved() ? id == 57 : id < 0);
            // Course 31 and the new one. A third row would mean that the temporary row was left
            // behind when 57 was stored.
            QCOMPARE(e.count(), 2);
        } else if (write == QLatin1String("update")) {
            // The draft moves the course from subject 5 to 6. The returned record shows the new
            // subject and its name for each answer, a refusal included.
            const auto result = QCoro::waitFor(e.service->update(31, CoursEnv::draft(6)));
            outcome = result.outcome;
            QCOMPARE(result.record->matiereId, std::optional<qint64>(6));
            QCOMPARE(result.record->matiere->nom, QStringLiteral("Français"));
            // A course the back end lost is not made again behind its back.
            QCOMPARE(e.f.backend.count("POST", "/cours"), 0);
        } else {
            outcome = QCoro::waitFor(e.service->destroy(31));
        }
        // Compared as integers, because the data column holds the kind as an int.
        QCOMPARE(int(outcome.kind), kind);
        // The caller gets a text to show for each outcome, successes included.
        QVERIFY(!outcome.message.isEmpty());
        QCOMPARE(e.row(id).value("sync_status").toString(), stored);
        QCOMPARE(e.row(id).value("is_deleted").toInt(), deleted);
    }

    // A 401 refreshes the token once and sends the write again.
    void unauthorisedWriteIsReplayed()
    {
        CoursEnv e;
        e.f.backend.on("POST", "/cours", answerWith(201, serverCourse(58)));
        // The first POST is answered 401 and the next one gets the scripted 201.
        e.f.routes->unauthorisedOnce("POST", "/cours");
        const auto result = QCoro::waitFor(e.service->store(CoursEnv::draft()));
        QVERIFY(result.outcome.saved());
        QCOMPARE(result.record->id, qint64(58));
        // Two POSTs with one refresh between them: the refused one and its repeat, and no further
        // attempt.
        QCOMPARE(e.f.backend.count("POST", "/cours"), 2);
        QCOMPARE(e.f.backend.count("POST", "/auth/refresh"), 1);
        QCOMPARE(e.row(58).value("sync_status").toString(), QStringLiteral("synced"));
    }

    // Offline: a temporary id, the names of the relations from the local
    // tables, nothing sent. An edit of the subject alone takes the new
    // subject's name; an unknown course is refused and nothing is written.
    void offlineWrites()
    {
        CoursEnv e;
        e.f.goOffline();
        const auto created = QCoro::waitFor(e.service->store(CoursEnv::draft()));
        QVERIFY(created.outcome.keptLocally());
        QCOMPARE(created.outcome.message, QStringLiteral("Cours créé localement (sera synchronisé plus tard)"));
        const Cour cour = *created.record;
        QVERIFY(cour.id < 0);
        QCOMPARE(cour.classe->nom, QStringLiteral("6ème A"));
        QCOMPARE(cour.groupe->nom, QStringLiteral("G1"));
        QCOMPARE(cour.matiere->nom, QStringLiteral("Mathématiques"));
        QCOMPARE(cour.enseignantNom(), QStringLiteral("Aïssatou Diallo"));

        // Class, group and teacher are left unset, which means unchanged. Day and times are copied
        // from the course and so stay the same.
        CourApiService::CourDraft subjectOnly;
        subjectOnly.matiereId = 6;
        subjectOnly.jour = cour.jour;
        subjectOnly.heureDebut = cour.heureDebut;
        subjectOnly.heureFin = cour.heureFin;
        const auto edited = QCoro::waitFor(e.service->update(cour.id, subjectOnly));
        QVERIFY(edited.outcome.keptLocally());
        QCOMPARE(edited.record->matiere->nom, QStringLiteral("Français"));
        QCOMPARE(edited.record->classe->nom, QStringLiteral("6ème A"));
        // The subject's name is also stored on the course's row, so it has to follow the
        // identifier; otherwise the old name would go on being shown.
        QCOMPARE(e.row(cour.id).value("matiere_nom").toString(), QStringLiteral("Français"));

        const auto missing = QCoro::waitFor(e.service->update(4242, CoursEnv::draft()));
        QVERIFY(missing.outcome.refused());
        QCOMPARE(missing.outcome.message, QStringLiteral("Cours non trouvé localement"));
        // Still the one course made above: the edit of 4242 has not created a row under that
        // identifier.
        QCOMPARE(e.count(), 1);
        QCOMPARE(e.f.backend.requests().size(), 0);
    }

    // A course that never reached the back end is removed here only; a
    // deleted course that is edited is live again.
    void deletionsAndRevival()
    {
        CoursEnv e;
        e.f.goOffline();
        const qint64 local = QCoro::waitFor(e.service->store(CoursEnv::draft())).record->id;
        e.f.goOnline();
        // The log is emptied here, so the check on requests below covers the deletion alone.
        e.f.backend.clearRequests();
        // The service is online again and still sends nothing: the negative identifier means
        // nothing to the back end. The row is removed outright and not marked deleted, as there is
        // no deletion left to pass on.
        const WriteOutcome removed = QCoro::waitFor(e.service->destroy(local));
        QVERIFY(removed.saved());
        QCOMPARE(removed.message, QStringLiteral("Cours supprimé localement"));
        QVERIFY(e.row(local).isEmpty());
        QCOMPARE(e.f.backend.requests().size(), 0);

        e.storedCourse(40);
        // Written straight to the table to get a deletion that still waits to be sent.
        e.db->execute("UPDATE cours SET is_deleted = 1, sync_status = 'pending' WHERE id = 40");
        e.f.backend.on("PUT", "/cours/40", answerWith(200, serverCourse(40)));
        const auto revived = QCoro::waitFor(e.service->update(40, CoursEnv::draft()));
        QVERIFY(revived.outcome.saved());
        QCOMPARE(e.row(40).value("is_deleted").toInt(), 0);
        // The edit goes out as a PUT with the draft's fields, in place of the waiting deletion.
        const QJsonObject body = e.f.backend.requestsTo("PUT", "/cours/40").first().json().toObject();
        QCOMPARE(body.value("jour").toString(), QStringLiteral("Mardi"));
        QCOMPARE(body.value("matiere_id").toInt(), 5);
        QCOMPARE(body.value("utilisateur_id").toInt(), 8);
    }

    // Online reads store the back end's courses and show the local work
    // over them; an item that is no course is left out.
    void onlineReadShowsLocalWork()
    {
        CoursEnv e;
        // Course 31 is synced with subject 5 while the back end will answer with 6, so this row
        // shows the back end's copy winning over a synced one.
        e.storedCourse(31, QStringLiteral("Lundi"), QStringLiteral("08:00"), 5);
        e.storedCourse(32, QStringLiteral("Jeudi"), QStringLiteral("11:00"), 5);
        // 32 edited here, not sent yet; one created offline.
        e.db->execute("UPDATE cours SET heure_debut = '14:00', sync_status = 'pending' WHERE id = 32");
        e.f.goOffline();
        // Created while offline so that it keeps its negative identifier and is unknown to the
        // back end's list.
        const qint64 local = QCoro::waitFor(e.service->store(CoursEnv::draft())).record->id;
        e.f.goOnline();
        QJsonObject server32 = serverCourse(32, 5, QStringLiteral("Jeudi"));
        server32.insert("heure_debut", "11:00");
        // Five items, of which two are not courses: a plain text and an object without an
        // identifier. Course 33 is new here.
        e.f.backend.on("GET", "/cours",
                       answerWith(200, QJsonArray{serverCourse(31, 6, QStringLiteral("Lundi")), server32,
                                                  QJsonValue("pas un cours"), QJsonObject{{"jour", "Lundi"}},
                                                  serverCourse(33)}));
        CourApiService::CoursQuery query;
        query.classeId = 3;
        const auto read = QCoro::waitFor(e.service->getCours(query));
        QVERIFY(read.success);
        QVERIFY(!read.fromLocal);
        // The back end's courses come first in the order it gave them, and the one it does not
        // know follows at the end.
        QCOMPARE(idsOf(read.items), (QList<qint64>{31, 32, 33, local}));
        // The back end said 11:00. The pending edit wins, or the user would see their own change
        // vanish before it was sent.
        QCOMPARE(read.items.at(1).heureDebut, QStringLiteral("14:00"));
        // The back end's copy of a synced course is stored, with local names.
        QCOMPARE(e.row(31).value("matiere_id").toInt(), 6);
        QCOMPARE(e.row(33).value("matiere_nom").toString(), QStringLiteral("Mathématiques"));
        // Courses 31, 32, 33 and the local one; the two items that were left out have made no
        // rows.
        QCOMPARE(e.count(), 4);
        const auto asked = e.f.backend.requestsTo("GET", "/cours").first().query;
        QCOMPARE(asked.queryItemValue("classe_id"), QStringLiteral("3"));
        // A filter that is not set is not sent at all, where an empty value might be taken as a
        // filter.
        QVERIFY(!asked.hasQueryItem("jour"));
    }

    // A failed read falls back on the local courses; with none, it fails.
    void failedReads_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("withLocal");
        QTest::addColumn<bool>("success");
        QTest::newRow("500, local rows") << 500 << true << true;
        QTest::newRow("500, none") << 500 << false << false;
        QTest::newRow("403, local rows") << 403 << true << true;
        QTest::newRow("403, none") << 403 << false << false;
    }
    void failedReads()
    {
        QFETCH(int, status);
        QFETCH(bool, withLocal);
        QFETCH(bool, success);
        CoursEnv e;
        if (withLocal)
            e.storedCourse(31);
        // A refusal such as 403 and a server error are treated alike here: both lead to the local
        // rows.
        e.f.backend.on("GET", "/cours", answerWith(status));
        const auto read = QCoro::waitFor(e.service->getCours({}));
        QCOMPARE(read.success, success);
        // Set even when there was nothing to show, since the local tables were the last place
        // looked at.
        QVERIFY(read.fromLocal);
        QCOMPARE(read.items.size(), withLocal ? 1 : 0);
        if (!success)
            QVERIFY(!read.message.isEmpty());
    }

    // The form's lists: the back end's when it answers with an object;
    // "Format de données invalide" for a list; built here otherwise, every
    // user standing in for the teachers when none has the teacher role,
    // each with the classes assigned to it.
    void formData()
    {
        CoursEnv e;
        ServiceRegistry &registry = ServiceRegistry::instance();
        // The environment registers the course service alone. The services for classes, groups,
        // users and subjects are added here on the same database, so the lists can be built from
        // the seeded rows.
        registry.put<ClasseApiService>(std::make_unique<ClasseApiService>(e.f.restContext(), e.f.database.get()));
        registry.put<GroupeApiService>(std::make_unique<GroupeApiService>(e.f.restContext(), e.f.database.get()));
        registry.put<UserApiService>(std::make_unique<UserApiService>(e.f.restContext(), e.f.database.get()));
        registry.put<MatiereApiService>(std::make_unique<MatiereApiService>(e.f.restContext(), e.f.database.get()));
        // Teacher 8 gets classes 3 and 7 although 7 is not in the class table. Both come back
        // below, so the identifiers are taken from the assignments as they are.
        QCoro::waitFor(UtilisateurClasseDao(*e.f.database).replaceForUtilisateur({3, 7}, kCoursInstance, true, 8));

        const QJsonObject remote{{"classes", QJsonArray{QJsonObject{{"id", 3}, {"nom", "6ème A"}}}},
                                 {"jours", QJsonArray{"Lundi", "Mardi"}}};
        e.f.backend.on("GET", "/cours/form-data", answerWith(200, remote));
        auto read = QCoro::waitFor(e.service->getFormData());
        QVERIFY(read.success);
        QVERIFY(!read.fromLocal);
        QCOMPARE(read.data->jours, (QStringList{"Lundi", "Mardi"}));

        // The same content wrapped in a list. The back end did answer, so this is reported as an
        // error and the local lists are not used instead.
        e.f.backend.on("GET", "/cours/form-data", answerWith(200, QJsonArray{remote}));
        read = QCoro::waitFor(e.service->getFormData());
        QVERIFY(!read.success);
        QCOMPARE(read.message, QStringLiteral("Format de données invalide"));

        e.f.goOffline();
        read = QCoro::waitFor(e.service->getFormData());
        QVERIFY(read.success);
        QVERIFY(read.fromLocal);
        // The seven days of the week are supplied here; the two days of the back end's earlier
        // answer are not reused.
        QCOMPARE(read.data->jours.size(), 7);
        // The counts are those of the seeded rows: one class, one group, two subjects and two
        // users.
        QCOMPARE(read.data->classes.size(), 1);
        QCOMPARE(read.data->groupes.size(), 1);
        QCOMPARE(read.data->matieres.size(), 2);
        QCOMPARE(read.data->enseignants.size(), 2);
        QVariantMap diallo;
        QVariantMap camara;
        // The order of the teachers is not relied on: the conditional picks the variable to assign
        // to, so user 8 goes to the first and any other to the second.
        for (const QVariantMap &teacher : read.data->enseignants)
            (teacher.value("id").toLongLong() == 8 ? diallo : camara) = teacher;
        QCOMPARE(diallo.value("full_name").toString(), QStringLiteral("Aïssatou Diallo"));
        QCOMPARE(diallo.value("classe_ids").toList(), (QVariantList{qint64(3), qint64(7)}));
        // A teacher without classes has the key with an empty list, so a reader of the map need
        // not tell a missing key from no classes.
        QVERIFY(camara.contains("classe_ids"));
        QCOMPARE(camara.value("classe_ids").toList().size(), 0);
    }

    // The step's whole-list read: the synced courses the back end no longer
    // lists go, the local work stays, an item that is no course is skipped;
    // an empty list removes nothing.
    void pullRemovesWhatTheBackEndDropped()
    {
        CoursEnv e;
        e.storedCourse(31);
        e.storedCourse(32);
        e.storedCourse(34);
        // A course refused earlier is local work as well, because its content exists only here. It
        // has to survive a list that does not name it.
        e.db->execute("UPDATE cours SET sync_status = 'error' WHERE id = 34");
        e.f.goOffline();
        const qint64 local = QCoro::waitFor(e.service->store(CoursEnv::draft())).record->id;
        e.f.goOnline();
        // The step also tries to send the course created offline. The 503 keeps it pending, so the
        // list is applied while unsent work is present.
        e.f.backend.on("POST", "/cours", ScriptedAnswer::json(503, Envelope().success(false)));
        e.f.backend.on("GET", "/cours", answerWith(200, QJsonArray{}));
        // The step succeeds although the POST was answered 503: a write that can be sent again
        // later does not make it fail.
        QVERIFY(QCoro::waitFor(e.f.sync->runStepExclusive(CourApiService::kStep)));
        QCOMPARE(e.row(31).value("is_deleted").toInt(), 0);
        QCOMPARE(e.row(32).value("is_deleted").toInt(), 0);

        // Only 32 is a usable course, as 12 is no object and "abc" is no numeric identifier. One
        // usable course is enough for the list to count as not empty, so removal applies this
        // time.
        e.f.backend.on("GET", "/cours", answerWith(200, QJsonArray{serverCourse(32), QJsonValue(12),
                                                                   QJsonObject{{"id", "abc"}}}));
        QVERIFY(QCoro::waitFor(e.f.sync->runStepExclusive(CourApiService::kStep)));
        // The dropped course is marked deleted and its row stays. It is synced and not pending,
        // since the back end has no need to be told of the deletion.
        QCOMPARE(e.row(31).value("is_deleted").toInt(), 1);
        QCOMPARE(e.row(31).value("sync_status").toString(), QStringLiteral("synced"));
        QCOMPARE(e.row(32).value("is_deleted").toInt(), 0);
        // The stored Monday has become Tuesday: a synced course still in the list is also brought
        // up to date.
        QCOMPARE(e.row(32).value("jour").toString(), QStringLiteral("Mardi"));
        QCOMPARE(e.row(34).value("is_deleted").toInt(), 0);
        QCOMPARE(e.row(local).value("is_deleted").toInt(), 0);
        QCOMPARE(e.row(local).value("sync_status").toString(), QStringLiteral("pending"));
        const auto lists = e.f.backend.requestsTo("GET", "/cours");
        // No page is asked for, as the removal needs the whole list; with a single page, the
        // courses of the others would look dropped.
        QVERIFY(!lists.last().query.hasQueryItem("page"));
        QCOMPARE(lists.last().query.queryItemValue("instance_id"), QString::number(kCoursInstance));
    }
};

TAVELO_TEST(CourApiServiceTest)
#include "cour_api_service_test.moc"
