// The list side of the enrolment controller against the fake back end and
// a real database file: the latest load wins, the search waits 350 ms, the
// same sort does not reload, the next page is appended once without
// duplicates, the local filters, the deletion's outcomes, and the matricule
// correction that patches every row of the student.
#include "tests/shell/inscriptions/inscription_list_world.h"
#include "tests/support/request_clock.h"
#include "tests/support/test_registry.h"

#include "app/modules/eleves/dialogs/eleve_matricule_dialog.h"
#include "app/modules/inscriptions/views/inscription_matricule_dialog.h"
#include "app/translations/app_translations.h"

#include <QLineEdit>
#include <QTest>

using namespace app;
namespace ilw = inscription_list_world;
using testsupport::RecordedRequest;
using testsupport::ScriptedAnswer;

namespace inscription_list_side_test {

// The defaults are part of the tests: localFilters searches for "cm2" and "matin" and compares the
// cycle with "Primaire", so changing them here changes what its rows find. The class id is stored
// as text and the group id as a number.
QVariantMap listItem(const QVariantMap &eleve, const QVariantMap &parent, const QString &section = "Primaire",
                     qint64 classeId = 5, qint64 groupeId = 8)
{
    return {{"id", 1},
            {"section", section},
            {"eleve", eleve},
            {"parent", parent},
            {"classe", QVariantMap{{"id", QString::number(classeId)}, {"nom", "CM2 A"}}},
            {"groupe", QVariantMap{{"id", groupeId}, {"nom", "Matin"}}}};
}

} // namespace inscription_list_side_test

// Slots that need a controller build their own World, so requests, notices and cached rows do not
// carry over from one slot to the next. The controller works asynchronously, hence QCoro::waitFor,
// the QTRY macros and settle before most checks.
class InscriptionListSideTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void reversedAnswersKeepTheSecondLoad()
    {
        ilw::World w;
        int calls = 0;
        w.f.backend.on("GET", "/inscriptions", [&calls](const RecordedRequest &) {
            ++calls;
            // The first load's answer comes back last.
            if (calls == 1)
                return ilw::page({ilw::row(1, "PREMIER")}, 1, 40).withDelay(400);
            // The two answers differ in names, row count and total (2 against 40), so a late first
            // answer that was applied would show up in the checks below.
            return ilw::page({ilw::row(2, "SECOND"), ilw::row(3, "SECOND")}, 1, 2);
        });
        // Neither call is awaited, so the second load starts while the first is still open.
        w.controller->loadInscriptions();
        w.controller->loadInscriptions();
        QTRY_COMPARE(calls, 2);
        QTRY_VERIFY(!w.controller->isLoading());
        QVERIFY(testsupport::settleNetwork()); // the first, late answer has come
        QCOMPARE(ilw::nomsOf(w.controller->inscriptions()), (QStringList{"SECOND", "SECOND"}));
        QCOMPARE(w.controller->total(), 2);
        QCOMPARE(w.controller->lastPage(), 1);
        QVERIFY(!w.controller->isLoading());
        QVERIFY(w.controller->errorMessage().isEmpty());
    }

    void fastTypingReloadsOnceAfterTheSearchPause()
    {
        ilw::World w;
        w.f.backend.on("GET", "/inscriptions", ilw::page({ilw::row(1, "DIALLO"), ilw::row(2, "CAMARA")}, 1, 2));
        // Awaited, so that there are rows to filter locally and the request count taken next
        // already includes this load.
        QCoro::waitFor(w.controller->loadInscriptions(true));
        const int before = w.listRequests();
        // Has to exist before the typing, because both the typing time and the arrival time are
        // read from its clock.
        testsupport::RequestClock asked(w.f.backend, QStringLiteral("GET"), QStringLiteral("/inscriptions"));
        w.controller->searchInscriptions("c");
        w.controller->searchInscriptions("ca");
        w.controller->searchInscriptions("  cam ");
        // Taken after the last keystroke, since the pause is measured from there and not from the
        // first letter.
        const qint64 typed = asked.now();
        // The rows already loaded are filtered at once.
        QCOMPARE(w.controller->searchQuery(), QStringLiteral("cam"));
        // "cam" finds CAMARA whatever the case and drops DIALLO. This comes from the local filter,
        // as the next line shows that no request has gone out.
        QCOMPARE(ilw::nomsOf(w.controller->filteredInscriptions()), QStringList{"CAMARA"});
        QCOMPARE(w.listRequests(), before);
        QTRY_COMPARE(w.listRequests(), before + 1);
        // Not before a pause of at least 200 ms.
        QVERIFY2(asked.arrivals().last().atMs - typed >= 200,
                 qPrintable(QString::number(asked.arrivals().last().atMs - typed)));
        // Longer than the search pause, so a timer left over from "c" or "ca" would have fired by
        // now and raised the count.
        QTest::qWait(500);
        w.settle();
        QCOMPARE(w.listRequests(), before + 1);
        const RecordedRequest sent = w.f.backend.requestsTo("GET", "/inscriptions").last();
        // The server gets the trimmed text, not "  cam " as typed, and the search starts again at
        // page 1.
        QCOMPARE(sent.query.queryItemValue("search"), QStringLiteral("cam"));
        QCOMPARE(sent.query.queryItemValue("page"), QStringLiteral("1"));
        // The reload runs without the spinner.
        QVERIFY(!w.controller->isLoading());
    }

    void theSameSortDoesNotReload()
    {
        ilw::World w;
        const int before = w.listRequests();
        // Nothing has been sorted yet, so this is compared with the controller's initial sort,
        // which is this very pair.
        w.controller->setSort("inscription.created_at", "desc");
        w.settle(300);
        QCOMPARE(w.listRequests(), before);
        w.controller->setSort("eleve.nom", "asc");
        QTRY_COMPARE(w.listRequests(), before + 1);
        const RecordedRequest sent = w.f.backend.requestsTo("GET", "/inscriptions").last();
        QCOMPARE(sent.query.queryItemValue("sort_by"), QStringLiteral("eleve.nom"));
        QCOMPARE(sent.query.queryItemValue("sort_direction"), QStringLiteral("asc"));
        // Lets the reload finish, so that the repeated call is refused because the sort is the
        // same and not because a load is under way.
        w.settle();
        // Now the comparison is with the pair set last, so the check does not hold for the initial
        // sort alone.
        w.controller->setSort("eleve.nom", "asc");
        w.settle(300);
        QCOMPARE(w.listRequests(), before + 1);
    }

    void theNextPageIsAppendedOnceWithoutDuplicates()
    {
        ilw::World w;
        // The row is built normally and then loses its id, which leaves nothing to recognise it by
        // when pages are merged.
        QJsonObject withoutId = ilw::row(0, "SANS-ID");
        withoutId.remove("id");
        // Page 2 repeats row 3 of page 1, carries row 4 twice and has two rows without an id. The
        // delay of 150 ms keeps the request open long enough for the second call below to meet it.
        w.f.backend.on("GET", "/inscriptions", [withoutId](const RecordedRequest &request) {
            if (request.query.queryItemValue("page") == "2")
                return ilw::page({ilw::row(3, "C"), ilw::row(4, "D"), withoutId, withoutId, ilw::row(4, "D")}, 2, 20).withDelay(150);
            return ilw::page({ilw::row(1, "A"), ilw::row(2, "B"), ilw::row(3, "C")}, 1, 20);
        });
        QCoro::waitFor(w.controller->loadInscriptions(true));
        QCOMPARE(w.controller->lastPage(), 2);
        QVERIFY(w.controller->hasMoreData());
        const int before = w.listRequests();
        // The second call finds the first still running and sends nothing, hence before + 1
        // further down. Without that guard page 2 would be asked for twice or a page skipped.
        w.controller->loadMoreInscriptions();
        w.controller->loadMoreInscriptions();
        QVERIFY(w.controller->isLoadingMore());
        QTRY_VERIFY(!w.controller->isLoadingMore());
        QCOMPARE(w.listRequests(), before + 1);
        // Row 3 is already in the list and the second row 4 repeats one just added, so both are
        // dropped. Rows without an id cannot be compared, so both are kept rather than lost.
        QCOMPARE(ilw::nomsOf(w.controller->inscriptions()), (QStringList{"A", "B", "C", "D", "SANS-ID", "SANS-ID"}));
        QCOMPARE(w.controller->currentPage(), 2);
        QVERIFY(!w.controller->hasMoreData());
        // At the last page nothing more is asked.
        w.controller->loadMoreInscriptions();
        w.settle();
        QCOMPARE(w.listRequests(), before + 1);
    }

    void anAppendOvertakenByALoadStepsBack()
    {
        ilw::World w;
        w.f.backend.on("GET", "/inscriptions", [](const RecordedRequest &request) {
            if (request.query.queryItemValue("page") == "2")
                return ilw::page({ilw::row(9, "TARD")}, 2, 20).withDelay(300);
            return ilw::page({ilw::row(1, "A")}, 1, 20);
        });
        QCoro::waitFor(w.controller->loadInscriptions(true));
        w.controller->loadMoreInscriptions();
        // The page number goes up as soon as the request is sent; the answer needs 300 ms and is
        // not there yet.
        QCOMPARE(w.controller->currentPage(), 2);
        w.controller->loadInscriptions(true, false);
        // The flag must clear although the append is thrown away, or no further page could be
        // loaded.
        QTRY_VERIFY(!w.controller->isLoadingMore());
        w.settle();
        QVERIFY(!ilw::nomsOf(w.controller->inscriptions()).contains("TARD"));
        // Back from 2 to 1: the rows of page 2 were never added, so leaving the number at 2 would
        // make the next append skip them.
        QCOMPARE(w.controller->currentPage(), 1);
    }

    void localFilters_data()
    {
        // Each row fills either search or cycle and leaves the other empty; localFilters picks its
        // branch by whether cycle is empty.
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("cycle");
        QTest::addColumn<bool>("kept");
        // "62 41" finds 624 112 233 only through its digits.
        QTest::newRow("digits of a parent phone") << "62 41" << "" << true;
        // 624112233 does contain 41, so a search by digits would find it, but two digits are too
        // few for that. The text search misses it too, because "624 112 233" has a blank between
        // the 4 and the 1.
        QTest::newRow("under three digits: text only") << "41" << "" << false;
        QTest::newRow("capitals match any case") << "DIALLO" << "" << true;
        QTest::newRow("class name") << "cm2" << "" << true;
        QTest::newRow("group name") << "matin" << "" << true;
        // Unlike the search, the cycle filter minds the case: "primaire" does not match the
        // section "Primaire".
        QTest::newRow("cycle compared exactly") << "" << "primaire" << false;
        QTest::newRow("cycle equal") << "" << "Primaire" << true;
    }
    void localFilters()
    {
        QFETCH(QString, search);
        QFETCH(QString, cycle);
        QFETCH(bool, kept);
        ilw::World w;
        const QVariantMap item = inscription_list_side_test::listItem(
            {{"nom", "diallo"}, {"prenom", "Awa"}}, {{"nom", "Bah"}, {"telephone", "624 112 233"}});
        // The same row comes back whatever the query says, so a row that disappears was removed by
        // the controller and not by the server.
        w.f.backend.on("GET", "/inscriptions", [item](const RecordedRequest &) {
            testsupport::Envelope envelope;
            envelope.success(true).data(QJsonArray{QJsonObject::fromVariantMap(item)}).pagination(1, 15, 1);
            return ScriptedAnswer::json(200, envelope);
        });
        QCoro::waitFor(w.controller->loadInscriptions(true));
        // Shows that the row is visible without filters, so a count of 0 later is due to the
        // filter.
        QCOMPARE(w.controller->filteredInscriptions().size(), 1);
        if (!cycle.isEmpty()) {
            w.controller->filterByCycle(cycle);
            // Changing the cycle also asks the server again; waiting makes sure the check sees the
            // list after that answer.
            w.settle(300);
            QCOMPARE(w.controller->filteredInscriptions().size(), kept ? 1 : 0);
            return;
        }
        w.controller->searchInscriptions(search);
        // Checked right after typing, within the search pause, so only the local filter can have
        // acted.
        QCOMPARE(w.controller->filteredInscriptions().size(), kept ? 1 : 0);
    }

    void aCycleFilterClearsTheClassButKeepsTheGroup()
    {
        ilw::World w;
        w.controller->filterByClasse(5);
        w.controller->filterByGroupe(8);
        // The class and the group are set first so that there is something to clear: a class
        // belongs to a cycle and is dropped, while the group stays.
        w.controller->filterByCycle(QStringLiteral("Collège"));
        QCOMPARE(w.controller->selectedClasseFilter(), std::nullopt);
        QCOMPARE(w.controller->selectedGroupeFilter(), std::optional<qint64>(8));
        w.settle();
        // Each filter may send its own request; only the last one carries all three choices.
        const RecordedRequest sent = w.f.backend.requestsTo("GET", "/inscriptions").last();
        QCOMPARE(sent.query.queryItemValue("cycle"), QStringLiteral("Collège"));
        QCOMPARE(sent.query.queryItemValue("groupe_id"), QStringLiteral("8"));
        // The parameter must be absent altogether, not sent with an empty value.
        QVERIFY(!sent.query.hasQueryItem("classe_id"));
    }

    void aFailureWithRowsShownIsSilent()
    {
        ilw::World w;
        w.f.backend.on("GET", "/inscriptions", ilw::page({ilw::row(1, "A")}, 1, 1));
        QCoro::waitFor(w.controller->loadInscriptions(true));
        // Drops notices from the setup, so the final check sees only what the failed load shows.
        w.f.ui.notices.clear();
        // Registering the same route again replaces its answer, so the next load is refused while
        // row A is on screen.
        w.f.backend.on("GET", "/inscriptions", ScriptedAnswer::json(422, QJsonObject{{"success", false}, {"message", "Refus"}}));
        QCoro::waitFor(w.controller->loadInscriptions());
        QCOMPARE(ilw::nomsOf(w.controller->inscriptions()), QStringList{"A"});
        QVERIFY(w.f.ui.notices.isEmpty());
    }

    void aDeletionWithoutTheRightAsksNothing()
    {
        // The list given here is the user's rights; it holds the right to view enrolments but not
        // to delete them.
        ilw::World w({QStringLiteral("afficher_inscription")});
        QVERIFY(!QCoro::waitFor(w.controller->deleteInscription(31)));
        QCOMPARE(w.f.ui.notices.last().message, AppTranslations::tr("common_no_permission"));
        // The refusal comes before any request, so the server never sees the deletion.
        QCOMPARE(w.f.backend.count("DELETE", "/inscriptions/31"), 0);
    }

    void aRefusedDeletionIsShownInRed()
    {
        ilw::World w;
        w.f.backend.on("DELETE", "/inscriptions/{}",
                       ScriptedAnswer::json(409, QJsonObject{{"success", false}, {"message", "Paiements liés"}}));
        // The result is false and the notice carries the server's own message, so the user learns
        // why the deletion was refused.
        QVERIFY(!QCoro::waitFor(w.controller->deleteInscription(31)));
        QCOMPARE(w.f.ui.notices.last().message, QStringLiteral("Paiements liés"));
        QCOMPARE(w.f.ui.notices.last().tone, WriteOutcome::Tone::Error);
    }

    void anOfflineDeletionIsKeptLocallyAndReloadsWithoutSpinner()
    {
        ilw::World w;
        // The row must be in the local database before the connection goes, because the offline
        // deletion and the reload after it work from there.
        QCoro::waitFor(w.inscriptions->cacheListItem(QVariantList{ilw::row(31, "HORS-LIGNE").toVariantMap()}));
        w.f.goOffline();
        // Returns true although nothing reached the server: a deletion kept locally counts as
        // done, and the warning tone marks the difference.
        QVERIFY(QCoro::waitFor(w.controller->deleteInscription(31)));
        QCOMPARE(w.f.backend.count("DELETE", "/inscriptions/31"), 0);
        QCOMPARE(w.f.ui.notices.last().title, QStringLiteral("Enregistré localement"));
        QCOMPARE(w.f.ui.notices.last().tone, WriteOutcome::Tone::Warning);
        QCOMPARE(w.f.ui.noticeDurations.last(), std::chrono::milliseconds(4000));
        QVERIFY(!w.controller->isLoading());
        // The reload reads the cache, where the deleted row must no longer be offered even though
        // the server still has it.
        QVERIFY(!ilw::nomsOf(w.controller->inscriptions()).contains("HORS-LIGNE"));
    }

    void offlineTheListComesFromTheCacheAlone()
    {
        ilw::World w;
        QCoro::waitFor(w.inscriptions->cacheListItem(
            QVariantList{ilw::row(41, "CACHE").toVariantMap(), ilw::row(42, "CACHE").toVariantMap()}));
        w.f.goOffline();
        // Taken after going offline, so the comparison shows that the load does not even try the
        // server.
        const int before = w.listRequests();
        QCoro::waitFor(w.controller->loadInscriptions(true));
        QCOMPARE(w.listRequests(), before);
        // Both rows share a name but have different ids, so neither may be dropped as a duplicate.
        QCOMPARE(ilw::nomsOf(w.controller->inscriptions()), (QStringList{"CACHE", "CACHE"}));
        QVERIFY(!w.controller->isLoading());
    }

    void theMatriculeDialogRefusesBlank()
    {
        int saves = 0;
        // The callback stands in for the real save and counts its calls. It holds a reference to
        // saves, which is therefore declared before the dialog and outlives it.
        EleveMatriculeDialog dialog(QStringLiteral("#"), QStringLiteral("OLD-1"),
                                    [&saves](QString) -> QCoro::Task<QVariantMap> {
                                        ++saves;
                                        co_return QVariantMap{{"success", true}};
                                    });
        QCOMPARE(dialog.field()->text(), QStringLiteral("OLD-1"));
        dialog.field()->setText(QStringLiteral("   "));
        // Blanks count as empty: the dialog sets its error and returns before the callback, so it
        // must not stay in the saving state either.
        dialog.save();
        QCOMPARE(dialog.fieldError(), AppTranslations::tr("eleve_matricule_edit_required"));
        QCOMPARE(saves, 0);
        QVERIFY(!dialog.isSaving());
    }

    void aMatriculeCorrectionPatchesEveryRowOfTheStudent()
    {
        ilw::World w;
        // The same student in two years, and another student.
        w.f.backend.on("GET", "/inscriptions",
                       ilw::page({ilw::row(1, "DIALLO", 77, "M-1"), ilw::row(2, "DIALLO", 77, "M-1"), ilw::row(3, "BAH", 78, "M-2")}, 1, 3));
        QCoro::waitFor(w.controller->loadInscriptions(true));
        // The typed text is "m-77" and the server answers "M-77"; the rows must end up with the
        // second form.
        w.f.backend.on("POST", "/eleves/77/matricule",
                       ScriptedAnswer::json(200, QJsonObject{{"success", true},
                                                             {"message", "Matricule mis à jour"},
                                                             {"data", QJsonObject{{"matricule", "M-77"}}}}));
        QVariantMap arguments;
        // Plays the user's part in the dialog: it keeps the arguments it was opened with, saves
        // through the controller using the ids from those arguments, and hands the result back to
        // promptEditMatricule, which is waiting for it.
        w.f.ui.dialogHandler = [&](QString name, QVariant args) -> QCoro::Task<QVariant> {
            arguments = args.toMap();
            // The dialog's save button with the typed text.
            const QVariantMap result =
                co_await w.controller->updateEleveMatricule(arguments.value("eleve_id").toLongLong(),
                                                            arguments.value("inscription_id"), QStringLiteral("m-77"));
            Q_UNUSED(name);
            co_return result;
        };
        QCoro::waitFor(w.controller->promptEditMatricule(w.controller->inscriptions().first()));
        QCOMPARE(w.f.ui.dialogs.last(), InscriptionApiController::kMatriculeDialog);
        QCOMPARE(arguments.value("name").toString(), QStringLiteral("Awa DIALLO"));
        QCOMPARE(arguments.value("matricule").toString(), QStringLiteral("M-1"));
        QCOMPARE(w.f.backend.count("POST", "/eleves/77/matricule"), 1);
        QStringList matricules;
        for (const QVariantMap &r : w.controller->inscriptions())
            matricules << r.value("eleve").toMap().value("matricule").toString();
        // Rows 1 and 2 are enrolments of student 77, so both change although the dialog was opened
        // from the first; row 3 belongs to student 78 and keeps M-2.
        QCOMPARE(matricules, (QStringList{"M-77", "M-77", "M-2"}));
        // The filtered list is what the page shows, so it has to carry the new value too,
        // including in the row that was not clicked.
        QCOMPARE(w.controller->filteredInscriptions().at(1).value("eleve").toMap().value("matricule").toString(),
                 QStringLiteral("M-77"));
        QCOMPARE(w.f.ui.notices.last().message, QStringLiteral("Matricule mis à jour"));
        QCOMPARE(w.f.ui.notices.last().tone, WriteOutcome::Tone::Success);
        // Patched in place: no reload.
        QCOMPARE(w.f.backend.requestsTo("GET", "/inscriptions").size(), w.listRequests());
    }

    void aMatriculeWithoutStudentIdOpensNothing()
    {
        ilw::World w;
        // The row has an id of its own, 4, but its student has none. The enrolment's id must not
        // be used instead, so a notice is shown and no dialog opens.
        QCoro::waitFor(w.controller->promptEditMatricule({{"id", 4}, {"eleve", QVariantMap{{"nom", "X"}}}}));
        QVERIFY(w.f.ui.dialogs.isEmpty());
        QCOMPARE(w.f.ui.notices.last().message, AppTranslations::tr("eleve_matricule_edit_invalid_id"));
    }
};

// The class sits outside the namespace, so it needs no alias here. The .moc include must follow
// the class, as Q_OBJECT is used in a .cpp file.
TAVELO_TEST(InscriptionListSideTest)
#include "inscription_list_side_test.moc"
