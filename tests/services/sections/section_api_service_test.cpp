// The sections service on a real database file, the fake back end and the
// real session and synchronisation services.
#include "tests/support/feature_fixture.h"
#include "tests/support/test_registry.h"

#include "app/core/service_registry.h"
#include "app/database/daos/section_dao.h"
#include "app/services/sections/section_api_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace app;
using testsupport::Envelope;
using testsupport::FeatureFixture;
using testsupport::RecordedRequest;
using testsupport::ScriptedAnswer;

namespace {

// These tests drive the sections service's create, update, delete and paging calls, then compare
// the returned outcome with the row left in the database and, where it matters, with the requests
// the fake back end recorded. SectionsEnv builds the signed-in setup, its helpers put rows
// straight into the table, and draftOf makes the input for the service. Rows and service must
// agree on the establishment, so stored rows use the fixture's own unless a test asks for another.
// Whether the setup is online or offline at the moment of a call decides which outcome is
// possible.
constexpr qint64 kSectionsInstance = FeatureFixture::kInstance;

// A test makes one of these locally, so it starts from its own database and back end. The fixture
// f is declared first because the other members point into what it owns. The service belongs to
// the registry and the connection to the database; both are held here as plain pointers and must
// not be deleted.
struct SectionsEnv {
    SectionsEnv()
    {
        // Create, edit and delete are refused or allowed by permission, so the signed-in account
        // holds all four section keys. The outcomes below then come from the service's rules and
        // the back end's answers.
        f.signIn({QStringLiteral("afficher_section"), QStringLiteral("créer_section"),
                  QStringLiteral("modifier_section"), QStringLiteral("supprimer_section")});
        // The service is built after signing in, on the same database the tests read directly. The
        // registry takes ownership and hands back the plain pointer.
        service = ServiceRegistry::instance().put<SectionApiService>(
            std::make_unique<SectionApiService>(f.restContext(), f.database.get()));
        SyncService::Options o;
        o.context = f.restContext();
        o.database = f.database.get();
        o.requestTimeout = std::chrono::milliseconds(2000);
        f.sync = std::make_unique<SyncService>(o);
        db = QCoro::waitFor(f.database->database());
    }

    // Writes a row without going through the service, so a test can set up states the service
    // would refuse or would have sent. By default the row looks like one the back end already
    // knows: a synced_at date and the status "synced". An invalid classeId means no class.
    void stored(qint64 id, const QString &nom, const QString &cycle, QVariant classeId, qint64 instanceId = kSectionsInstance,
                const QString &status = QStringLiteral("synced"))
    {
        // Seven of the thirteen columns are bound, in the order of the question marks; the others
        // are fixed. The code "trimetre" is the same on each stored row, which the search in
        // localPage relies on.
        db->execute(QStringLiteral("INSERT INTO sections (id, uuid, nom, cycle, code, nombre_sessions, classe_id, "
                                   "instance_id, is_deleted, created_at, updated_at, synced_at, sync_status) VALUES "
                                   "(?, ?, ?, ?, 'trimetre', 3, ?, ?, 0, '2024-09-01T08:00:00', '2024-09-01T08:00:00', "
                                   "'2024-09-01T08:00:00', ?)"),
                    {id, QStringLiteral("s-%1").arg(id), nom, cycle, classeId, instanceId, status});
    }

    QVariantMap row(qint64 id) { return f.row(QStringLiteral("sections"), id); }

    FeatureFixture f;
    SectionApiService *service = nullptr;
    SqliteConnection *db = nullptr;
};

// An empty classeId stands for a section of the whole cycle, not for an unknown class. The
// defaults give the same code and session count as the stored rows, so a test names only what it
// varies.
SectionApiService::Draft draftOf(const QString &nom, const QString &cycle, std::optional<qint64> classeId = {},
                                 const QString &code = QStringLiteral("trimetre"), qint64 sessions = 3)
{
    SectionApiService::Draft d;
    d.nom = nom;
    d.cycle = cycle;
    d.code = code;
    d.nombreSessions = sessions;
    d.classeId = classeId;
    return d;
}

} // namespace

class SectionApiServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after each test function and each of its data rows, so the next SectionsEnv registers
    // its service in an empty registry.
    void cleanup() { ServiceRegistry::instance().clear(); }

    // One section of a name per cycle and class (or none) in an
    // establishment; nothing is written or sent for a duplicate.
    void duplicates_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("cycle");
        QTest::addColumn<QVariant>("classeId");
        // An empty refusal means the creation must be accepted; otherwise it is the exact message
        // expected.
        QTest::addColumn<QString>("refusal");
        // Matches stored section 1, "Trimestre", once blanks and case are set aside. The message
        // quotes the name as it was typed: two blanks before it and one after it add to those
        // inside the quotation marks, giving three and two.
        QTest::newRow("case and blanks aside")
            << "  trimestre " << "Primaire" << QVariant()
            << "Une section «   trimestre  » existe déjà pour le cycle Primaire (sans classe) dans cette école";
        QTest::newRow("same class")
            << "Mensuel" << "Primaire" << QVariant(5)
            << "Une section « Mensuel » existe déjà pour le cycle Primaire et cette classe dans cette école";
        // Section 1 has the same name and cycle but no class. No class counts as a value of its
        // own, so it does not clash with class 5.
        QTest::newRow("with a class, the cycle's has none") << "Trimestre" << "Primaire" << QVariant(5) << "";
        QTest::newRow("another class") << "Mensuel" << "Primaire" << QVariant(6) << "";
        QTest::newRow("another cycle") << "Trimestre" << "Collège" << QVariant() << "";
        // Section 3 has this name and cycle, but it is stored under another establishment's number
        // and must not block the name here.
        QTest::newRow("another establishment's name") << "Semestre" << "Lycée" << QVariant() << "";
    }
    void duplicates()
    {
        QFETCH(QString, nom);
        QFETCH(QString, cycle);
        QFETCH(QVariant, classeId);
        QFETCH(QString, refusal);
        SectionsEnv e;
        e.stored(1, QStringLiteral("Trimestre"), QStringLiteral("Primaire"), QVariant());
        e.stored(2, QStringLiteral("Mensuel"), QStringLiteral("Primaire"), 5);
        e.stored(3, QStringLiteral("Semestre"), QStringLiteral("Lycée"), QVariant(), kSectionsInstance + 1);
        // With no back end to answer, a refusal can only come from the local check, and an
        // accepted creation is kept locally.
        e.f.goOffline();
        std::optional<qint64> classe;
        // An invalid QVariant leaves the optional empty. Converting it anyway would give class 0,
        // which is not the same as no class.
        if (classeId.isValid())
            classe = classeId.toLongLong();
        const auto result = QCoro::waitFor(e.service->createSection(draftOf(nom, cycle, classe)));
        QCOMPARE(result.outcome.refused(), !refusal.isEmpty());
        if (!refusal.isEmpty())
            QCOMPARE(result.outcome.message, refusal);
        // Three sections were stored above, so an accepted creation makes four and a refused one
        // leaves three.
        QCOMPARE(e.db->queryValue("SELECT COUNT(*) FROM sections").toInt(), refusal.isEmpty() ? 4 : 3);

        // An edit that keeps the name is no duplicate of itself; taking
        // another section's name is.
        QVERIFY(QCoro::waitFor(e.service->updateSection(1, draftOf(QStringLiteral("Trimestre"),
                                                                   QStringLiteral("Primaire"))))
                    .outcome.keptLocally());
        // Name, cycle and class 5 together match section 2, again without regard to case.
        QVERIFY(QCoro::waitFor(e.service->updateSection(1, draftOf(QStringLiteral("mensuel"), QStringLiteral("Primaire"), 5)))
                    .outcome.refused());
        // The refused edit must leave the row as it was, not half changed.
        QCOMPARE(e.row(1).value("nom").toString(), QStringLiteral("Trimestre"));
    }

    // What a section created here comes to, for each answer of the back end.
    // A creation without an answer stays, waiting; a refusal stays on its
    // row, never sent again until edited.
    void createOutcomes_data()
    {
        QTest::addColumn<int>("answer"); // 0: no answer, -1: offline
        // The enum is carried as an int so that it fits a test data column without being
        // registered as a type.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("stored");
        QTest::newRow("201") << 201 << int(WriteOutcome::Kind::Saved) << "synced";
        QTest::newRow("200") << 200 << int(WriteOutcome::Kind::Saved) << "synced";
        QTest::newRow("422") << 422 << int(WriteOutcome::Kind::Refused) << "error";
        QTest::newRow("404") << 404 << int(WriteOutcome::Kind::Refused) << "error";
        // Too many requests and a server error say nothing against the section itself, so it stays
        // "pending", unlike the 422 and 404 above, which end in "error".
        QTest::newRow("429") << 429 << int(WriteOutcome::Kind::KeptLocally) << "pending";
        QTest::newRow("500") << 500 << int(WriteOutcome::Kind::KeptLocally) << "pending";
        // The request went out and its result is unknown: the back end may have made the section.
        // "syncing" keeps this apart from "pending", and the synchronisation tests show such a row
        // being looked up before it is sent again.
        QTest::newRow("no answer") << 0 << int(WriteOutcome::Kind::KeptLocally) << "syncing";
        QTest::newRow("offline") << -1 << int(WriteOutcome::Kind::KeptLocally) << "pending";
    }
    void createOutcomes()
    {
        QFETCH(int, answer);
        QFETCH(int, kind);
        QFETCH(QString, stored);
        SectionsEnv e;
        if (answer > 0) {
            Envelope envelope;
            // Refusals carry the same data as successes. The id 640 must then be ignored, which
            // the check on the id's sign below confirms.
            envelope.success(answer < 300)
                .message(answer < 300 ? QStringLiteral("Section créée") : QStringLiteral("Refusée"))
                .data(QJsonObject{{"id", 640}, {"nom", "Trimestre"}, {"cycle", "Primaire"}, {"code", "Trimestre"},
                                  {"nombre_sessions", 3}, {"classe_id", QJsonValue()},
                                  {"instance_id", kSectionsInstance}});
            e.f.backend.on("POST", "/sections", ScriptedAnswer::json(answer, envelope));
        } else {
            // Serves both 0 and -1; the offline case is set apart by the goOffline call that
            // follows.
            e.f.backend.on("POST", "/sections", ScriptedAnswer::dropped());
        }
        if (answer < 0)
            e.f.goOffline();
        // The code is given with a capital on purpose: the session codes expected below are in
        // lower case.
        const auto result = QCoro::waitFor(e.service->createSection(draftOf(QStringLiteral("Trimestre"),
                                                                            QStringLiteral("Primaire"), std::nullopt,
                                                                            QStringLiteral("Trimestre"), 3)));
        QCOMPARE(int(result.outcome.kind), kind);
        QVERIFY(result.record.has_value());
        const qint64 id = result.record->id->toLongLong();
        QCOMPARE(e.row(id).value("sync_status").toString(), stored);
        // A new section first gets a negative local id. Once saved it takes the back end's 640; in
        // the other cases it keeps the negative one.
        QVERIFY(result.outcome.saved() ? id == 640 : id < 0);
        // Taking over the back end's id must replace the local row, not add a second one beside
        // it.
        QCOMPARE(e.db->queryValue("SELECT COUNT(*) FROM sections").toInt(), 1);
        // Derived from the code and the count: "Trimestre" and 3 give one numbered code per
        // session, "1er" for the first and "eme" for the others.
        QCOMPARE(result.record->codesSessions(), (QStringList{"1er_trimestre", "2eme_trimestre", "3eme_trimestre"}));
        // Offline is left out because taking the first element needs at least one recorded
        // request.
        if (answer != -1) {
            const QJsonObject body = e.f.backend.requestsTo("POST", "/sections").first().json().toObject();
            // QJsonObject returns its keys sorted, hence the alphabetical list. It is compared
            // whole, so an added key such as instance_id would fail here as much as a missing one.
            QCOMPARE(QStringList(body.keys()), (QStringList{"classe_id", "code", "codes_sessions", "cycle", "nom",
                                                            "nombre_sessions"}));
            // The class is sent as an explicit null. An absent key would read as undefined, for
            // which isNull is false.
            QVERIFY(body.value("classe_id").isNull());
            QCOMPARE(body.value("codes_sessions").toArray(),
                     (QJsonArray{"1er_trimestre", "2eme_trimestre", "3eme_trimestre"}));
        }
    }

    // A deletion the back end refuses is undone; a section that never
    // reached it goes without a request; an unknown id is refused.
    void deletions()
    {
        SectionsEnv e;
        e.stored(11, QStringLiteral("Trimestre"), QStringLiteral("Primaire"), QVariant());
        e.f.backend.on("DELETE", "/sections/{}", ScriptedAnswer::json(409, Envelope().success(false).message("Utilisée")));
        const WriteOutcome refused = QCoro::waitFor(e.service->deleteSection(11));
        QVERIFY(refused.refused());
        // The refusal puts back both the deletion mark and the earlier status, so the section is
        // visible again and nothing is left to send.
        QCOMPARE(e.row(11).value("is_deleted").toInt(), 0);
        QCOMPARE(e.row(11).value("sync_status").toString(), QStringLiteral("synced"));

        e.f.goOffline();
        // Offline, the same deletion is accepted and the row stays, marked as deleted, so that it
        // can still be sent later.
        QVERIFY(QCoro::waitFor(e.service->deleteSection(11)).keptLocally());
        QCOMPARE(e.row(11).value("is_deleted").toInt(), 1);
        // A section already marked as deleted is treated like one that does not exist.
        QVERIFY(QCoro::waitFor(e.service->deleteSection(11)).refused());

        // Created while offline, so it has only a local id and the back end has never heard of it.
        const auto local = QCoro::waitFor(e.service->createSection(draftOf(QStringLiteral("Mensuel"),
                                                                           QStringLiteral("Primaire"), {},
                                                                           QStringLiteral("mensuel"), 12)));
        const qint64 localId = local.record->id->toLongLong();
        e.f.goOnline();
        // Forgets earlier traffic, so the count at the end covers this deletion alone.
        e.f.backend.clearRequests();
        // The outcome is "saved" rather than "kept locally" because nothing remains to be sent.
        // The row is really removed, where section 11 was only marked.
        QVERIFY(QCoro::waitFor(e.service->deleteSection(localId)).saved());
        QVERIFY(e.row(localId).isEmpty());
        QCOMPARE(e.f.backend.requests().size(), 0);
    }

    // The local page: search in the name or the code, the exact cycle, by
    // name without case.
    void localPage()
    {
        SectionsEnv e;
        // The number is padded to two digits so that order by name equals order by number;
        // "Section 9" would otherwise sort after "Section 45".
        for (int i = 1; i <= 45; ++i)
            e.stored(i, QStringLiteral("Section %1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Primaire"), i);
        // Starts with a small letter and belongs to another cycle, to test both the cycle filter
        // and the order without case.
        e.stored(46, QStringLiteral("autre"), QStringLiteral("Collège"), QVariant());
        SectionApiService::ListQuery query;
        query.pageSize = 20;
        query.page = 3;
        query.cycle = QStringLiteral("Primaire");
        Page<Section> page = QCoro::waitFor(e.service->localPage(query));
        // 45 sections in pages of 20 make 20, 20 and 5, so page 3 holds five and is the last.
        QCOMPARE(page.items.size(), 5);
        QCOMPARE(page.total, qint64(45));
        QCOMPARE(page.lastPage, 3);
        query.page = 4;
        // A page past the end is empty rather than an error or a repeat of the last one.
        QVERIFY(QCoro::waitFor(e.service->localPage(query)).items.isEmpty());
        // Resets the cycle, page and page size to their defaults before the search.
        query = {};
        query.search = QStringLiteral("TRIM");
        query.descending = true;
        page = QCoro::waitFor(e.service->localPage(query));
        // No name contains "trim"; the 46 matches come from the code "trimetre", which also shows
        // that the search ignores case.
        QCOMPARE(page.total, qint64(46));
        // Compared byte by byte, "autre" would come first in descending order, since small letters
        // follow capitals. "Section 45" in front shows that case is ignored.
        QCOMPARE(page.items.first().nom, QStringLiteral("Section 45"));
        // From 45 down to 16 is 30 sections, the default page size.
        QCOMPARE(page.items.last().nom, QStringLiteral("Section 16"));
    }
};

TAVELO_TEST(SectionApiServiceTest)
#include "section_api_service_test.moc"
