// The controllers of the classes, class detail and sections screens against
// the school back end and a real database file: paging and search where an
// older answer never wins, the optimistic delete put back on a refusal, the
// subjects a class may still take (offline and failed loads included), the
// order and competences of a subject, and the section presets.
#include "tests/shell/classes/classes_world.h"
#include "tests/support/request_clock.h"
#include "tests/support/settle.h"
#include "tests/support/test_registry.h"

#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"

#include "app/database/app_database.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/modules/classes/controllers/classe_detail_controller.h"
#include "app/modules/classes/controllers/classe_list_controller.h"
#include "app/documents/xlsx_reader.h"
#include "app/modules/sections/controllers/section_form.h"
#include "app/modules/sections/controllers/section_list_controller.h"
#include "app/utils/section_session_codes.h"

#include <QFile>
#include <QJsonDocument>

using namespace app;
using classestest::ClassesWorld;
using testsupport::Envelope;
using testsupport::ScriptedAnswer;

namespace {

std::unique_ptr<ClasseListController> classesList(ClassesWorld &w)
{
    auto list = std::make_unique<ClasseListController>(*w.classes);
    list->setUiPort(&w.f.ui);
    QCoro::waitFor(list->refreshOnScreenEnter());
    QTest::qWaitFor([&list]() { return !list->busy(); }, 20000);
    return list;
}

std::unique_ptr<ClasseDetailController> detailOf(ClassesWorld &w, qint64 classeId)
{
    // The class is stored here, as the list the screen came from stored it.
    QCoro::waitFor(w.classes->reconcileLocalClassesWithServer());
    auto detail = std::make_unique<ClasseDetailController>(*w.classes, *w.sections, w.serverClasse(classeId));
    detail->setUiPort(&w.f.ui);
    QCoro::waitFor(detail->loadMatieres());
    return detail;
}

QStringList namesOf(const ClasseListController &list)
{
    QStringList names;
    for (const Classe &c : list.items())
        names << c.nom;
    return names;
}

QList<qint64> idsOf(const QList<MatiereRef> &matieres)
{
    QList<qint64> ids;
    for (const MatiereRef &m : matieres)
        ids << ClasseDetailController::positiveId(m.id);
    return ids;
}

qint64 linkedMatiereId(const QJsonObject &row)
{
    return row.value(QStringLiteral("matiere_id")).toInteger();
}

} // namespace

class ClassesControllersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations"));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }
    void cleanup() { ServiceRegistry::instance().clear(); }

    // Entry reads the rights, then the first page; the search waits 500 ms
    // after the last keystroke and asks once; an answer to an older query
    // that comes back last is not shown.
    void listPagesSearchesAndDropsStaleAnswers()
    {
        ClassesWorld w;
        auto list = classesList(w);
        QVERIFY(list->permissionsLoaded());
        QCOMPARE(int(list->state()), int(ListState::Ready));
        QCOMPARE(list->model()->rowCount(), 13);
        QCOMPARE(list->total(), qint64(13));
        QCOMPARE(list->cycles().mid(0, 4), ClasseApiService::knownCycles());

        QVERIFY(testsupport::settleNetwork());
        w.f.backend.clearRequests();
        testsupport::RequestClock asked(w.f.backend, QStringLiteral("GET"), QStringLiteral("/classes"));
        list->setSearch(QStringLiteral("1"));
        list->setSearch(QStringLiteral("11"));
        list->setSearch(QStringLiteral("11è"));
        const qint64 typed = asked.now();
        QCOMPARE(w.f.backend.count(QStringLiteral("GET"), QStringLiteral("/classes")), 0);
        QTRY_COMPARE(w.f.backend.count(QStringLiteral("GET"), QStringLiteral("/classes")), 1);
        // Asked once, and only after a pause of at least 300 ms.
        QVERIFY2(asked.arrivals().first().atMs - typed >= 300,
                 qPrintable(QString::number(asked.arrivals().first().atMs - typed)));
        QTRY_VERIFY_WITH_TIMEOUT(!list->busy(), 20000);
        QCOMPARE(w.f.backend.requestsTo(QStringLiteral("GET"), QStringLiteral("/classes"))
                     .first()
                     .query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded),
                 QStringLiteral("11è"));
        QCOMPARE(namesOf(*list), QStringList{QStringLiteral("11ème année A")});

        // The older question answers last: its page never shows.
        const QJsonObject stale{{"id", 777}, {"nom", "Réponse périmée"}, {"cycle", "Primaire"}};
        w.f.backend.enqueue(QStringLiteral("GET"), QStringLiteral("/classes"),
                            ScriptedAnswer::json(200, Envelope().success(true).data(QJsonArray{stale}).pagination(1, 30, 1))
                                .withDelay(700));
        list->filterByCycle(QStringLiteral("Primaire"));
        list->setSearch(QString());
        list->submitSearch();
        // Both answers are in, the stale one last.
        QTRY_VERIFY(!list->busy());
        QVERIFY(testsupport::settleNetwork());
        QVERIFY(!namesOf(*list).contains(QStringLiteral("Réponse périmée")));
        QCOMPARE(list->model()->rowCount(), 6);
        for (const Classe &c : list->items())
            QCOMPARE(c.cycle.value_or(QString()), QStringLiteral("Primaire"));
        QCOMPARE(list->activeFiltersCount(), 1);
        const ClasseListController::Stats stats = list->stats();
        QCOMPARE(stats.total, qint64(6));
        QCOMPARE(stats.withCycle, 6);
        QCOMPARE(stats.cycles, 1);
    }

    // The class leaves the list before the back end answers; a refusal puts
    // it back and is shown in red with the back end's words, an answer that
    // never came keeps it deleted here (orange), an accepted one is green.
    void deleteIsOptimisticAndRestoredOnRefusal_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<int>("tone");
        QTest::newRow("refused") << "403" << false << int(WriteOutcome::Tone::Error);
        QTest::newRow("no answer") << "offline" << true << int(WriteOutcome::Tone::Warning);
        QTest::newRow("accepted") << "200" << true << int(WriteOutcome::Tone::Success);
    }
    void deleteIsOptimisticAndRestoredOnRefusal()
    {
        QFETCH(QString, answer);
        QFETCH(bool, deleted);
        QFETCH(int, tone);
        ClassesWorld w;
        auto list = classesList(w);
        const Classe target = list->items().at(2);
        const qint64 id = target.id->toLongLong();
        if (answer == QLatin1String("403"))
            w.f.backend.enqueue(QStringLiteral("DELETE"), QStringLiteral("/classes/%1").arg(id),
                                ScriptedAnswer::json(403, Envelope().success(false).message(
                                                              QStringLiteral("Classe utilisée par des inscriptions"))));
        if (answer == QLatin1String("offline"))
            w.f.goOffline();
        bool removedAtOnce = false;
        connect(list.get(), &ClasseListController::rowsChanged, list.get(),
                [&]() { removedAtOnce = removedAtOnce || list->model()->rowCount() == 12; });
        w.f.ui.notices.clear();
        const bool result = QCoro::waitFor(list->deleteClasse(target));
        QCOMPARE(result, deleted);
        QVERIFY(removedAtOnce);
        QCOMPARE(w.f.ui.confirmations.size(), 1);
        QCOMPARE(w.f.ui.notices.size(), 1);
        QCOMPARE(int(w.f.ui.notices.last().tone), tone);
        if (answer == QLatin1String("403"))
            QCOMPARE(w.f.ui.notices.last().message, QStringLiteral("Classe utilisée par des inscriptions"));
        QTRY_VERIFY_WITH_TIMEOUT(!list->busy(), 20000);
        QCOMPARE(namesOf(*list).contains(target.nom), !deleted);
        const QVariantMap row = w.f.row(QStringLiteral("classes"), id);
        QCOMPARE(row.value(QStringLiteral("is_deleted")).toInt(), deleted ? 1 : 0);
    }

    // Without the delete right, and for an id that is no number, nothing
    // leaves the list and nothing is sent.
    void deleteNeedsTheRightAndAnId()
    {
        ClassesWorld w({QStringLiteral("afficher_classe")});
        auto list = classesList(w);
        w.f.backend.clearRequests();
        QVERIFY(!QCoro::waitFor(list->deleteClasse(list->items().first())));
        QCOMPARE(list->model()->rowCount(), 13);
        Classe odd = list->items().first();
        odd.id = QStringLiteral("abc");
        list->setPermissions({true, true, true, true});
        QVERIFY(!QCoro::waitFor(list->deleteClasse(odd)));
        QCOMPARE(list->model()->rowCount(), 13);
        QCOMPARE(w.f.backend.count(QStringLiteral("DELETE"), QStringLiteral("/classes/{}")), 0);
        QCOMPARE(w.f.ui.notices.size(), 2);
        QVERIFY(w.f.ui.confirmations.isEmpty());
    }

    // The template is a workbook with the columns "nom" and "cycle", saved
    // as "modele_classes.xlsx"; an import sends the picked file as
    // "fichier" with the establishment, stores the classes answered and
    // lists the first five lines the back end reported.
    void importSendsTheSpreadsheetAndTheTemplateIsSaved()
    {
        ClassesWorld w;
        auto list = classesList(w);
        QCoro::waitFor(list->downloadClassesImportTemplate());
        QCOMPARE(w.f.ui.savedFiles.size(), 1);
        QCOMPARE(w.f.ui.savedFiles.first().first, QStringLiteral("modele_classes.xlsx"));
        const XlsxReader::Result workbook = XlsxReader::read(w.f.ui.savedFiles.first().second);
        QVERIFY2(workbook.ok(), qPrintable(workbook.error));
        QCOMPARE(workbook.sheets.first().cell(0, 0).textValue(), QStringLiteral("nom"));
        QCOMPARE(workbook.sheets.first().cell(0, 1).textValue(), QStringLiteral("cycle"));

        const QString path = w.f.dir.filePath(QStringLiteral("mes classes.xlsx"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(w.f.ui.savedFiles.first().second);
        file.close();
        QJsonArray lines;
        for (int i = 1; i <= 7; ++i)
            lines.append(QStringLiteral("Ligne %1 : cycle inconnu").arg(i));
        QJsonObject body = Envelope()
                               .success(true)
                               .message(QStringLiteral("2 classes importées"))
                               .data(QJsonArray{QJsonObject{{"id", 501}, {"nom", "CP2 B"}, {"cycle", "Primaire"}}})
                               .toJson();
        body.insert(QStringLiteral("created"), 1);
        body.insert(QStringLiteral("errors"), lines);
        w.f.backend.on(QStringLiteral("POST"), QStringLiteral("/classes/import-excel"), ScriptedAnswer::json(200, body));
        w.f.ui.pickedFile = path;
        w.f.backend.clearRequests();
        QCoro::waitFor(list->importClassesFromExcel());
        const auto sent = w.f.backend.requestsTo(QStringLiteral("POST"), QStringLiteral("/classes/import-excel"));
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().header("content-type").startsWith("multipart/form-data"));
        QVERIFY(sent.first().body.contains("name=\"fichier\"; filename=\"mes classes.xlsx\""));
        QVERIFY(sent.first().body.contains("name=\"instance_id\""));
        QVERIFY(sent.first().body.contains("\r\n\r\n12\r\n"));
        QCOMPARE(int(w.f.ui.notices.last().tone), int(WriteOutcome::Tone::Success));
        QCOMPARE(w.f.ui.notices.last().message.split(QLatin1Char('\n')).size(), 6);
        QVERIFY(w.f.ui.notices.last().message.startsWith(QStringLiteral("2 classes importées")));
        QCOMPARE(w.f.row(QStringLiteral("classes"), 501).value(QStringLiteral("sync_status")).toString(),
                 QStringLiteral("synced"));
        QVERIFY(!list->isImporting());
    }

    // The subjects offered for a session and option are those the class
    // does not hold for them; a tick the new list no longer shows is
    // dropped; offline the local subjects are offered; a failed load is
    // shown as failed, never as "all linked".
    void addSubjectsOffersWhatIsNotLinked()
    {
        ClassesWorld w;
        auto detail = detailOf(w, 1);
        QCOMPARE(detail->matieres().size(), 6);
        QList<qint64> linked;
        for (const QJsonObject &row : w.serverSubjects(1))
            linked << linkedMatiereId(row);

        detail->openAddMatieres();
        QCOMPARE(int(detail->availableState()), int(ClasseDetailController::AvailableState::NeedSession));
        detail->chooseSession(QStringLiteral("1er_Trimestre"));
        QTRY_COMPARE_WITH_TIMEOUT(int(detail->availableState()), int(ClasseDetailController::AvailableState::List), 20000);
        QCOMPARE(detail->chosenSession(), QStringLiteral("1er_trimetre"));
        const QList<qint64> firstTerm = idsOf(detail->available());
        for (qint64 id : linked)
            QVERIFY2(!firstTerm.contains(id), qPrintable(QString::number(id)));
        QCOMPARE(firstTerm.size(), 13 - linked.size());

        detail->chooseSession(QStringLiteral("2eme_trimetre"));
        QTRY_VERIFY_WITH_TIMEOUT(idsOf(detail->available()).contains(linked.first()), 20000);
        detail->setTicked(linked.first(), true);
        detail->setTicked(firstTerm.first(), true);
        QCOMPARE(detail->tickedIds().size(), 2);
        // Back to the first term: the subject linked there is no longer
        // offered, so its tick goes.
        detail->chooseSession(QStringLiteral("1er_trimetre"));
        QTRY_COMPARE_WITH_TIMEOUT(detail->tickedIds(), QList<qint64>{firstTerm.first()}, 20000);
        QVERIFY(detail->canAddTicked());
        w.f.backend.clearRequests();
        QVERIFY(QCoro::waitFor(detail->addTickedMatieres()));
        QCOMPARE(w.f.backend.count(QStringLiteral("POST"), QStringLiteral("/classes/1/matieres")), 1);
        QCOMPARE(detail->matieres().size(), 7);
        QVERIFY(detail->tickedIds().isEmpty());
        QCOMPARE(int(w.f.ui.notices.last().tone), int(WriteOutcome::Tone::Success));

        // A load that fails says so.
        w.f.backend.enqueue(QStringLiteral("GET"), QStringLiteral("/classes/available-matieres"),
                            ScriptedAnswer::json(500, Envelope().success(false).message(QStringLiteral("Panne"))));
        detail->openAddMatieres();
        detail->chooseSession(QStringLiteral("annee"));
        QTRY_COMPARE_WITH_TIMEOUT(int(detail->availableState()), int(ClasseDetailController::AvailableState::Failed),
                                  3000);
        QVERIFY(!detail->availableError().isEmpty());
        QCOMPARE(int(w.f.ui.notices.last().tone), int(WriteOutcome::Tone::Error));
        QVERIFY(detail->available().isEmpty());

        // Offline: the subjects kept on this device.
        SqliteConnection *db = QCoro::waitFor(w.f.database->database());
        db->execute(QStringLiteral("INSERT INTO matieres (id, nom, instance_id, is_deleted, created_at, updated_at, "
                                   "sync_status) VALUES (9001, 'Éducation civique', ?, 0, '2024-09-01T08:00:00Z', "
                                   "'2024-09-01T08:00:00Z', 'synced')"),
                    {testsupport::FeatureFixture::kInstance});
        w.f.goOffline();
        detail->chooseSession(QStringLiteral("annee"));
        QTRY_COMPARE_WITH_TIMEOUT(int(detail->availableState()), int(ClasseDetailController::AvailableState::List), 20000);
        QVERIFY(detail->availableOffline());
        QVERIFY(idsOf(detail->available()).contains(9001));
    }

    // Saving an order: a number of 0 or more is saved (here and on the back
    // end) and shown at once; another text is refused before anything is
    // sent.
    void orderIsSavedOnlyWhenWhole()
    {
        ClassesWorld w;
        auto detail = detailOf(w, 2);
        const MatiereClasse first = detail->matieres().first();
        const qint64 rowId = ClasseDetailController::positiveId(first.id);
        w.f.backend.clearRequests();
        for (const QString &bad : {QStringLiteral("-1"), QStringLiteral("2.5"), QStringLiteral("")}) {
            QVERIFY(!QCoro::waitFor(detail->updateOrdre(rowId, bad)));
            QCOMPARE(int(w.f.ui.notices.last().tone), int(WriteOutcome::Tone::Warning));
        }
        QVERIFY(w.f.backend.requests().isEmpty());

        QVERIFY(QCoro::waitFor(detail->updateOrdre(rowId, QStringLiteral(" 9 "))));
        QCOMPARE(int(w.f.ui.notices.last().tone), int(WriteOutcome::Tone::Success));
        bool shown = false;
        for (const MatiereClasse &row : detail->matieres())
            shown = shown || (ClasseDetailController::positiveId(row.id) == rowId && row.ordre == 9);
        QVERIFY(shown);
        QCOMPARE(w.f.row(QStringLiteral("matiere_classe"), rowId).value(QStringLiteral("ordre")).toInt(), 9);
        QCOMPARE(w.school.row(QStringLiteral("/classes/{}/matieres"), rowId).value(QStringLiteral("ordre")).toInteger(),
                 9);
        // The subject now comes last of its session.
        const QList<MatieresOfSession> groups = detail->groupedMatieres();
        QCOMPARE(ClasseDetailController::positiveId(groups.first().matieres.last().id), rowId);
    }

    // A competence is added at the end, trimmed; one already there, in any
    // case, is refused (orange) and nothing is sent; a blank one is ignored.
    void competencesRefuseDuplicatesIgnoringCase()
    {
        ClassesWorld w;
        auto detail = detailOf(w, 1);
        const MatiereClasse *withCompetences = nullptr;
        for (const MatiereClasse &row : detail->matieres())
            if (row.competences && row.competences->contains(QStringLiteral("Résoudre un problème")))
                withCompetences = &row;
        QVERIFY(withCompetences);
        const qint64 rowId = ClasseDetailController::positiveId(withCompetences->id);
        const QStringList before = *withCompetences->competences;
        w.f.backend.clearRequests();
        QVERIFY(!QCoro::waitFor(detail->appendCompetence(rowId, QStringLiteral("  RÉSOUDRE UN PROBLÈME "))));
        QCOMPARE(w.f.ui.notices.last().message, QStringLiteral("Cette compétence existe déjà."));
        QCOMPARE(int(w.f.ui.notices.last().tone), int(WriteOutcome::Tone::Warning));
        const int notices = w.f.ui.notices.size();
        QVERIFY(!QCoro::waitFor(detail->appendCompetence(rowId, QStringLiteral("   "))));
        QCOMPARE(w.f.ui.notices.size(), notices);
        QVERIFY(w.f.backend.requests().isEmpty());

        QVERIFY(QCoro::waitFor(detail->appendCompetence(rowId, QStringLiteral("  Calcul mental "))));
        QStringList after;
        for (const MatiereClasse &row : detail->matieres())
            if (ClasseDetailController::positiveId(row.id) == rowId)
                after = row.competences.value_or(QStringList());
        QCOMPARE(after, before + QStringList{QStringLiteral("Calcul mental")});
        const QJsonArray sent =
            w.school.row(QStringLiteral("/classes/{}/matieres"), rowId).value(QStringLiteral("competences")).toArray();
        QCOMPARE(sent.last().toString(), QStringLiteral("Calcul mental"));
    }

    // Without "modifier_classe" the subjects cannot be added, ordered or
    // given competences: the no-permission message, nothing sent.
    void subjectChangesNeedTheEditRight()
    {
        ClassesWorld w({QStringLiteral("afficher_classe"), QStringLiteral("supprimer_classe")});
        auto detail = detailOf(w, 1);
        QVERIFY(!detail->canEdit());
        const qint64 rowId = ClasseDetailController::positiveId(detail->matieres().first().id);
        w.f.backend.clearRequests();
        detail->openAddMatieres();
        detail->chooseSession(QStringLiteral("annee"));
        QTRY_COMPARE_WITH_TIMEOUT(int(detail->availableState()), int(ClasseDetailController::AvailableState::List), 20000);
        detail->setTicked(idsOf(detail->available()).first(), true);
        QVERIFY(!detail->canAddTicked());
        QVERIFY(!QCoro::waitFor(detail->addTickedMatieres()));
        QVERIFY(!QCoro::waitFor(detail->updateOrdre(rowId, QStringLiteral("3"))));
        QVERIFY(!QCoro::waitFor(detail->appendCompetence(rowId, QStringLiteral("Lire"))));
        QCOMPARE(w.f.backend.count(QStringLiteral("POST"), QStringLiteral("/classes/1/matieres")), 0);
        QCOMPARE(w.f.backend.count(QStringLiteral("PUT"), QStringLiteral("/classes/1/matieres/{}/coefficient")), 0);
        for (const auto &notice : w.f.ui.notices)
            QCOMPARE(notice.message, QStringLiteral("Vous n'avez pas la permission d'effectuer cette action."));
    }

    // The four presets fill the name, the code and the number of sessions;
    // the codes follow the number typed; none for 0 or no number.
    void sectionPresetsAndGeneratedCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("nom");
        QTest::addColumn<int>("sessions");
        QTest::addColumn<QString>("last");
        QTest::newRow("Mensuel") << "mensuel" << "Mensuel" << 12 << "12eme_mensuel";
        QTest::newRow("Périodiques") << "periode" << "Périodiques" << 4 << "4eme_periode";
        QTest::newRow("Trimestre") << "trimetre" << "Trimestre" << 3 << "3eme_trimetre";
        QTest::newRow("Semestre") << "semetre" << "Semestre" << 2 << "2eme_semetre";
    }
    void sectionPresetsAndGeneratedCodes()
    {
        QFETCH(QString, code);
        QFETCH(QString, nom);
        QFETCH(int, sessions);
        QFETCH(QString, last);
        SectionForm form;
        form.startCreate();
        form.selectCode(code);
        QCOMPARE(form.value(SectionForm::kNom), nom);
        QCOMPARE(form.value(SectionForm::kCode), code);
        QCOMPARE(form.value(SectionForm::kSessions), QString::number(sessions));
        QCOMPARE(form.generatedSessionCodes().size(), sessions);
        QCOMPARE(form.generatedSessionCodes().first(), QStringLiteral("1er_") + code);
        QCOMPARE(form.generatedSessionCodes().last(), last);
        form.setValue(SectionForm::kSessions, QStringLiteral("0"));
        QVERIFY(form.generatedSessionCodes().isEmpty());
        form.setValue(SectionForm::kSessions, QStringLiteral("deux"));
        QVERIFY(form.generatedSessionCodes().isEmpty());
        form.setValue(SectionForm::kSessions, QStringLiteral("2"));
        QCOMPARE(form.generatedSessionCodes().size(), 2);
        // A preset is resolved from a code or a name written loosely.
        QCOMPARE(SectionForm::resolveSectionCode(QStringLiteral(" ") + code.toUpper() + QStringLiteral(" "), {}),
                 std::optional<QString>(code));
        QCOMPARE(SectionForm::resolveSectionCode({}, nom.toLower()), std::optional<QString>(code));
    }

    // Editing a section that is none of the presets keeps its own name as
    // the first choice and its stored codes; saving a second section of the
    // same name and cycle on the page is refused before anything is sent.
    void sectionFormEditsAndRefusesADuplicate()
    {
        ClassesWorld w;
        auto list = std::make_unique<SectionListController>(*w.sections, *w.classes);
        list->setUiPort(&w.f.ui);
        QCoro::waitFor(list->refreshOnScreenEnter());
        QTRY_VERIFY_WITH_TIMEOUT(!list->busy() && list->model()->rowCount() > 0, 20000);

        Section bimestre(QStringLiteral("5"), QStringLiteral("Bimestre"), QStringLiteral("Collège"), std::nullopt, 2,
                         QStringList{QStringLiteral("1er_bim"), QStringLiteral("2eme_bim")}, std::nullopt, std::nullopt,
                         std::nullopt);
        QVERIFY(list->editSection(bimestre));
        SectionForm *form = list->form();
        QCOMPARE(form->nameOptions().first().value(QStringLiteral("nom")).toString(), QStringLiteral("Bimestre"));
        QCOMPARE(form->nameOptions().size(), 5);
        QCOMPARE(form->generatedSessionCodes(), (QStringList{QStringLiteral("1er_bim"), QStringLiteral("2eme_bim")}));
        QTRY_VERIFY_WITH_TIMEOUT(!list->isLoadingFormClasses(), 20000);
        for (const Classe &c : list->formClasses())
            QCOMPARE(c.cycle.value_or(QString()), QStringLiteral("Collège"));

        // A new "Trimestre" of the primary cycle for the whole cycle: saved.
        QVERIFY(list->showForm());
        form->selectCode(QStringLiteral("trimetre"));
        list->setFormCycle(QStringLiteral("Primaire"));
        w.f.backend.clearRequests();
        QVERIFY(QCoro::waitFor(list->submitForm()));
        QCOMPARE(w.f.backend.count(QStringLiteral("POST"), QStringLiteral("/sections")), 1);
        QCOMPARE(int(w.f.ui.notices.last().tone), int(WriteOutcome::Tone::Success));
        QTRY_VERIFY_WITH_TIMEOUT(!list->busy(), 20000);
        bool listed = false;
        for (const Section &s : list->items())
            listed = listed || s.nom == QLatin1String("Trimestre");
        QVERIFY(listed);
        // The same again: refused from the page shown, nothing sent.
        QVERIFY(list->showForm());
        form->selectCode(QStringLiteral("trimetre"));
        list->setFormCycle(QStringLiteral("Primaire"));
        w.f.backend.clearRequests();
        QVERIFY(!QCoro::waitFor(list->submitForm()));
        QCOMPARE(w.f.ui.notices.last().message,
                 QStringLiteral("Une section « Trimestre » existe déjà pour le cycle Primaire (sans classe) dans cette école"));
        QCOMPARE(w.f.backend.count(QStringLiteral("POST"), QStringLiteral("/sections")), 0);
    }
};

TAVELO_TEST(ClassesControllersTest)
#include "classes_controllers_test.moc"
