// A class made offline with its subjects and its section, then the run that
// sends them, against the school back end on a real database file: every
// row reaches the back end once, under the back end's ids, and what was set
// offline survives the push and the next pull.
#include "tests/support/feature_fixture.h"
#include "tests/support/school_backend.h"
#include "tests/support/test_registry.h"

#include "app/core/service_registry.h"
#include "app/services/classes/classe_api_service.h"
#include "app/services/sections/section_api_service.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace app;
using testsupport::FeatureFixture;
using testsupport::RecordedRequest;

namespace {

// Runs one long scenario in order: load the subjects, go offline and build a class with dependent
// rows, go online and run the steps, then run them again. The dependent rows first name the class
// by a temporary negative id, so the heart of the test is that this id is replaced everywhere
// before anything is sent. Results are checked on both sides, in the local tables and in what
// `SchoolBackend` holds, and the recorded requests show that nothing went out twice. The two
// helpers search the back end's rows and count requests by route prefix.
QJsonObject serverSubject(const testsupport::SchoolBackend &school, qint64 classeId, const QString &session)
{
    for (const QJsonValue &row : school.rows(QStringLiteral("/classes/{}/matieres"))) {
        const QJsonObject o = row.toObject();
        if (o.value("classe_id").toVariant().toLongLong() == classeId && o.value("session").toString() == session)
            return o;
    }
    // An empty object stands for "not found"; its values read as zero, false or empty, so the
    // checks on it fail rather than crash.
    return {};
}

// Matching by prefix also counts nested routes: "/classes" takes in "/classes/12/matieres" as
// well.
int requestsMatching(const FeatureFixture &f, const QString &method, const QString &prefix)
{
    int n = 0;
    for (const RecordedRequest &r : f.backend.requests())
        if (r.method == method && r.route.startsWith(prefix))
            ++n;
    return n;
}

} // namespace

class ClassesOfflineRunTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { ServiceRegistry::instance().clear(); }

    void offlineClassSubjectsAndSectionReachTheBackEndOnce()
    {
        FeatureFixture f;
        // The school works on the fixture's back end, so the fixture must be built first and
        // outlive it.
        testsupport::SchoolBackend school(f.backend, FeatureFixture::kInstance, 6);
        school.install();
        f.signIn({QStringLiteral("afficher_classe"), QStringLiteral("créer_classe"), QStringLiteral("modifier_classe"),
                  QStringLiteral("créer_section")});
        // The registry takes ownership through the `unique_ptr`; the pointers kept here are
        // borrowed and hold until `cleanup()` clears it.
        auto *classes = ServiceRegistry::instance().put<ClasseApiService>(
            std::make_unique<ClasseApiService>(f.restContext(), f.database.get()));
        auto *sections = ServiceRegistry::instance().put<SectionApiService>(
            std::make_unique<SectionApiService>(f.restContext(), f.database.get()));
        SyncService::Options o;
        o.context = f.restContext();
        o.database = f.database.get();
        o.requestTimeout = std::chrono::milliseconds(3000);
        f.sync = std::make_unique<SyncService>(o);
        // A subject the back end really holds, brought into the local table by the step below, so
        // that what is linked offline can be accepted later.
        const qint64 matiereId = school.rows(QStringLiteral("/matieres")).first().toObject().value("id").toVariant().toLongLong();
        QVERIFY(QCoro::waitFor(f.sync->runStepExclusive(QStringLiteral("syncMatieres"))));
        // Forgets the requests of the preparation, so that the count of zero at the end of the
        // offline part is exact.
        f.backend.clearRequests();

        // Offline: a class, one subject in two sessions, a section of the class.
        f.goOffline();
        const auto classe = QCoro::waitFor(classes->createClasse(QStringLiteral("7ème C"), QStringLiteral("Collège")));
        QVERIFY(classe.outcome.keptLocally());
        const qint64 localClasse = classe.record->id->toLongLong();
        QVERIFY(localClasse < 0);
        // The spelling differs from the stored one on purpose; the back end is later searched for
        // "1er_semetre".
        const auto first = QCoro::waitFor(classes->addMatieres(localClasse, {matiereId}, QStringLiteral("1er_Semestre")));
        const auto second = QCoro::waitFor(classes->addMatieres(localClasse, {matiereId}, QStringLiteral("2eme_semetre")));
        QVERIFY(first.outcome.keptLocally() && second.outcome.keptLocally());
        const qint64 firstRow = first.record->first().id->toLongLong();
        const qint64 secondRow = second.record->first().id->toLongLong();
        // Two rows for the same subject need two distinct temporary ids, or the edits below could
        // land on the wrong one.
        QVERIFY(firstRow < 0 && secondRow < 0 && firstRow != secondRow);
        // Each edit goes to a row that was itself never sent, so it has to be carried along when
        // that row is created. The order and competences go to the first session and the exclusion
        // to the second, which would reveal a mix-up.
        QVERIFY(QCoro::waitFor(classes->updateOrdre(localClasse, firstRow, 4)).outcome.keptLocally());
        QVERIFY(QCoro::waitFor(classes->updateExclureMoyenne(localClasse, secondRow, true)).outcome.keptLocally());
        QVERIFY(QCoro::waitFor(classes->updateMatiereCompetences(localClasse, firstRow, {"Lire", " Écrire "}))
                    .outcome.keptLocally());
        SectionApiService::Draft draft;
        draft.nom = QStringLiteral("Mensuel");
        draft.cycle = QStringLiteral("Collège");
        draft.code = QStringLiteral("mensuel");
        draft.nombreSessions = 12;
        // The section points at the temporary id, which must have become the server's id by the
        // time it is sent.
        draft.classeId = localClasse;
        QVERIFY(QCoro::waitFor(sections->createSection(draft)).outcome.keptLocally());
        QCOMPARE(f.backend.requests().size(), 0);

        // The run: classes, their subjects, sections.
        f.goOnline();
        f.backend.clearRequests();
        // The order matters: the class must have its server id before the subjects, whose route
        // contains it, and before the section, whose body does.
        for (const char *step : {"syncClasses", "syncMatiereClasses", "syncSections"})
            QVERIFY2(QCoro::waitFor(f.sync->runStepExclusive(QString::fromLatin1(step))), step);
        SqliteConnection *db = QCoro::waitFor(f.database->database());
        for (const char *table : {"classes", "matiere_classe", "sections"})
            QCOMPARE(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id < 0").arg(QLatin1String(table))).toInt(), 0);
        // Looked up by name, because the id changed when the class was sent.
        const qint64 serverClasse =
            db->queryValue(QStringLiteral("SELECT id FROM classes WHERE nom = '7ème C'")).toLongLong();
        QVERIFY(serverClasse > 0);
        QVERIFY(!school.row(QStringLiteral("/classes"), serverClasse).isEmpty());

        // Each row created once on the back end, never under a temporary id.
        QCOMPARE(requestsMatching(f, "POST", QStringLiteral("/classes")), 3);
        QCOMPARE(f.backend.count("POST", "/classes"), 1);
        QCOMPARE(f.backend.count("POST", QStringLiteral("/classes/%1/matieres").arg(serverClasse)), 2);
        QCOMPARE(f.backend.count("POST", "/sections"), 1);
        for (const RecordedRequest &r : f.backend.requests()) {
            // A temporary id is negative, so in a path it would show as "/-", for example
            // "/classes/-1/matieres". The next check looks for the same in the bodies.
            QVERIFY2(!r.route.contains(QStringLiteral("/-")), qPrintable(r.route));
            QVERIFY2(!r.body.contains("\"classe_id\":-"), qPrintable(r.route));
        }
        // Every row here names the class by its server id.
        QCOMPARE(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM matiere_classe WHERE classe_id = ?"), {serverClasse}).toInt(), 2);
        // The section's reference must be rewritten as well; with the old negative id it would
        // point at a class that is no longer there.
        QCOMPARE(db->queryValue(QStringLiteral("SELECT classe_id FROM sections WHERE nom = 'Mensuel'")).toLongLong(), serverClasse);
        // Rows that reached the back end but stayed pending would be sent again by the next run.
        QCOMPARE(db->queryValue("SELECT COUNT(*) FROM matiere_classe WHERE sync_status != 'synced'").toInt(), 0);
        QCOMPARE(db->queryValue("SELECT COUNT(*) FROM sections WHERE sync_status != 'synced'").toInt(), 0);

        // On the back end: both sessions, with what was set offline.
        const QJsonObject heldFirst = serverSubject(school, serverClasse, QStringLiteral("1er_semetre"));
        const QJsonObject heldSecond = serverSubject(school, serverClasse, QStringLiteral("2eme_semetre"));
        QCOMPARE(heldFirst.value("ordre").toInt(), 4);
        // " Écrire " was entered with spaces and arrives trimmed.
        QCOMPARE(heldFirst.value("competences").toArray(), (QJsonArray{"Lire", "Écrire"}));
        QVERIFY(heldSecond.value("exclure_moyenne").toBool());
        QCOMPARE(heldSecond.value("matiere_id").toVariant().toLongLong(), matiereId);
        QJsonObject heldSection;
        for (const QJsonValue &row : school.rows(QStringLiteral("/sections")))
            if (row.toObject().value("nom").toString() == QLatin1String("Mensuel"))
                heldSection = row.toObject();
        QCOMPARE(heldSection.value("classe_id").toVariant().toLongLong(), serverClasse);
        // The draft asked for 12 sessions, and the back end must hold one code for each.
        QCOMPARE(heldSection.value("codes_sessions").toArray().size(), 12);

        // The next run sends nothing and keeps what was set.
        f.backend.clearRequests();
        // The second run pulls what the first one pushed. It would reveal a row still thought
        // unsent, and a pull that overwrites the offline settings.
        for (const char *step : {"syncClasses", "syncMatiereClasses", "syncSections"})
            QVERIFY2(QCoro::waitFor(f.sync->runStepExclusive(QString::fromLatin1(step))), step);
        for (const RecordedRequest &r : f.backend.requests())
            QVERIFY2(r.method == QLatin1String("GET"), qPrintable(r.method + QLatin1Char(' ') + r.route));
        const auto read = QCoro::waitFor(classes->matieres(serverClasse));
        // Checks that the list was read from the back end, so the values below are the ones it
        // returns and not only local copies.
        QVERIFY(read.ok() && !read.offline);
        QCOMPARE(read.items.size(), 2);
        for (const MatiereClasse &m : read.items) {
            QVERIFY(m.id->toLongLong() > 0);
            if (m.session == QStringLiteral("1er_semetre")) {
                QCOMPARE(m.ordre, std::optional<qint64>(4));
                QCOMPARE(m.competences, std::optional<QStringList>(QStringList{"Lire", "Écrire"}));
                // The exclusion was set on the second session only and must not have spread to the
                // first.
                QVERIFY(!m.exclureMoyenne);
            } else {
                QCOMPARE(m.session, std::optional<QString>(QStringLiteral("2eme_semetre")));
                QVERIFY(m.exclureMoyenne);
            }
        }
    }
};

TAVELO_TEST(ClassesOfflineRunTest)
#include "classes_offline_run_test.moc"
