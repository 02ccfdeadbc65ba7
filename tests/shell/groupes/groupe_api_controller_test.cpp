// The groups screen's controller against the school back end and a real
// database file: paging, sorts and search as the back end is asked them,
// the rights each set of keys gives (deleting needs the delete key), the
// optimistic delete put back on a refusal, a group made offline and
// deleted before it was ever sent, the form and the establishment scope.
#include "tests/shell/groupes/groupes_world.h"
#include "tests/support/request_clock.h"
#include "tests/support/settle.h"
#include "tests/support/test_registry.h"

#include "app/modules/groupes/controllers/groupe_form.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QSignalSpy>

using namespace app;
using groupestest::GroupesWorld;
using testsupport::Envelope;
using testsupport::ScriptedAnswer;

namespace {

QStringList namesOf(const GroupeApiController &c)
{
    QStringList names;
    for (const Groupe &g : c.items())
        names << g.nom;
    return names;
}

std::optional<Groupe> shownNamed(const GroupeApiController &c, const QString &nom)
{
    for (const Groupe &g : c.items())
        if (g.nom == nom)
            return g;
    return std::nullopt;
}

// Runs one of the screen's actions and waits for its load.
void runAction(GroupeApiController &c, const QString &action)
{
    if (action == QLatin1String("next"))
        c.goToNextPage();
    else if (action == QLatin1String("previous"))
        c.goToPreviousPage();
    else if (action == QLatin1String("name"))
        c.setSortByName();
    else if (action == QLatin1String("recent"))
        c.setSortByRecent();
    else if (action.startsWith(QLatin1String("search:"))) {
        c.setSearchQuery(action.mid(7));
        c.submitSearch();
    } else if (action == QLatin1String("clear"))
        c.clearSearch();
    GroupesWorld::settle(c);
}

} // namespace

class GroupeApiControllerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations"));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }
    void cleanup() { ServiceRegistry::instance().clear(); }

    // 65 groups: three pages of 30. Each row runs actions after the entry
    // and reads what the back end was last asked and what shows.
    void pagingSortAndSearch_data()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<int>("requests"); // list requests after the entry
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("sortField");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("shown"); // -1: not checked
        QTest::newRow("entry") << QStringList{} << 0 << 1 << "nom" << "asc" << "" << 30;
        QTest::newRow("next page") << QStringList{"next"} << 1 << 2 << "nom" << "asc" << "" << 30;
        QTest::newRow("next stops at the last page")
            << QStringList{"next", "next", "next"} << 2 << 3 << "nom" << "asc" << "" << 5;
        QTest::newRow("previous after next") << QStringList{"next", "previous"} << 2 << 1 << "nom" << "asc" << "" << 30;
        QTest::newRow("previous on the first page") << QStringList{"previous"} << 0 << 1 << "nom" << "asc" << "" << 30;
        QTest::newRow("by name turns the order") << QStringList{"name"} << 1 << 1 << "nom" << "desc" << "" << 30;
        QTest::newRow("by name twice") << QStringList{"name", "name"} << 2 << 1 << "nom" << "asc" << "" << 30;
        QTest::newRow("newest first from page 2")
            << QStringList{"next", "recent"} << 2 << 1 << "created_at" << "desc" << "" << 30;
        QTest::newRow("by name after newest first")
            << QStringList{"recent", "name"} << 2 << 1 << "nom" << "asc" << "" << 30;
        QTest::newRow("a search goes back to page 1")
            << QStringList{"next", "search:Matin"} << 2 << 1 << "nom" << "asc" << "Matin" << -1;
        QTest::newRow("clearing the search reads page 1 again")
            << QStringList{"search:Soir", "next", "clear"} << 2 << 1 << "nom" << "asc" << "" << 30;
    }
    void pagingSortAndSearch()
    {
        QFETCH(QStringList, actions);
        QFETCH(int, requests);
        QFETCH(int, page);
        QFETCH(QString, sortField);
        QFETCH(QString, direction);
        QFETCH(QString, search);
        QFETCH(int, shown);
        GroupesWorld w(groupestest::allGroupeKeys(), 65);
        auto c = w.entered();
        QCOMPARE(c->lastPage(), 3);
        QCOMPARE(c->total(), qint64(65));
        const int afterEntry = w.listRequests();
        QCOMPARE(afterEntry, 1);
        for (const QString &action : actions)
            runAction(*c, action);
        QCOMPARE(w.listRequests() - afterEntry, requests);
        const QUrlQuery asked = w.lastListQuery();
        QCOMPARE(asked.queryItemValue(QStringLiteral("page")), QString::number(page));
        QCOMPARE(asked.queryItemValue(QStringLiteral("per_page")), QStringLiteral("30"));
        QCOMPARE(asked.queryItemValue(QStringLiteral("sort_field")), sortField);
        QCOMPARE(asked.queryItemValue(QStringLiteral("sort_direction")), direction);
        QCOMPARE(asked.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded), search);
        QCOMPARE(asked.queryItemValue(QStringLiteral("instance_id")),
                 QString::number(testsupport::FeatureFixture::kInstance));
        QCOMPARE(c->page(), page);
        QCOMPARE(c->sortField(), sortField);
        QCOMPARE(c->sortDescending(), direction == QLatin1String("desc"));
        if (shown >= 0)
            QCOMPARE(c->model()->rowCount(), shown);
        for (const Groupe &g : c->items())
            QVERIFY2(g.nom.contains(search), qPrintable(g.nom));
        if (!search.isEmpty())
            QVERIFY(!c->items().isEmpty());
    }

    // Typing asks the back end once, 500 ms after the last keystroke, with
    // the last text; an older answer that arrives last never shows.
    void searchWaitsForTheLastKeystroke()
    {
        GroupesWorld w;
        auto c = w.entered();
        QVERIFY(testsupport::settleNetwork());
        w.f.backend.clearRequests();
        testsupport::RequestClock asked(w.f.backend, QStringLiteral("GET"), QStringLiteral("/groupes"));
        c->setSearchQuery(QStringLiteral("S"));
        c->setSearchQuery(QStringLiteral("So"));
        c->setSearchQuery(QStringLiteral("Soir"));
        const qint64 typed = asked.now();
        QCOMPARE(w.listRequests(), 0);
        QTRY_COMPARE(w.listRequests(), 1);
        // Asked once, and only after a pause of at least 250 ms.
        QVERIFY2(asked.arrivals().first().atMs - typed >= 250,
                 qPrintable(QString::number(asked.arrivals().first().atMs - typed)));
        GroupesWorld::settle(*c);
        QCOMPARE(w.lastListQuery().queryItemValue(QStringLiteral("search")), QStringLiteral("Soir"));
        QVERIFY(!c->items().isEmpty());
        for (const Groupe &g : c->items())
            QVERIFY(g.nom.startsWith(QStringLiteral("Soir")));

        // The newest-first question answers after the by-name one.
        const QJsonObject stale{{"id", 777}, {"nom", "Réponse périmée"}, {"instance_id", 12}};
        w.f.backend.enqueue(QStringLiteral("GET"), QStringLiteral("/groupes"),
                            ScriptedAnswer::json(200, Envelope().success(true).data(QJsonArray{stale}).pagination(1, 30, 1))
                                .withDelay(600));
        c->setSortByRecent();
        c->setSortByName();
        // Both answers are in, the stale one last.
        QTRY_COMPARE(w.listRequests(), 3);
        GroupesWorld::settle(*c);
        QVERIFY(testsupport::settleNetwork());
        QVERIFY(!namesOf(*c).contains(QStringLiteral("Réponse périmée")));
        QCOMPARE(c->sortField(), QStringLiteral("nom"));
    }

    // The four flags come from the keys read again at entry
    // (`permissionsLoaded` false meanwhile); deleting needs
    // "supprimer_groupe", which "modifier_groupe" does not replace. Without
    // the view key nothing is asked.
    void keysGiveTheRights_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("rights"); // v c e d, '-' when missing
        QTest::addColumn<bool>("deletes");
        QTest::newRow("every key") << groupestest::allGroupeKeys() << "vced" << true;
        QTest::newRow("view only") << QStringList{"afficher_groupe"} << "v---" << false;
        QTest::newRow("edit without delete") << QStringList{"afficher_groupe", "modifier_groupe"} << "v-e-" << false;
        QTest::newRow("delete without edit") << QStringList{"afficher_groupe", "supprimer_groupe"} << "v--d" << true;
        QTest::newRow("create without view") << QStringList{"créer_groupe"} << "-c--" << false;
        QTest::newRow("a key in capitals is another key") << QStringList{"AFFICHER_GROUPE"} << "----" << false;
    }
    void keysGiveTheRights()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, rights);
        QFETCH(bool, deletes);
        GroupesWorld w(keys);
        auto c = w.controller();
        QList<bool> loadedSeen;
        connect(c.get(), &GroupeApiController::permissionsLoadedChanged, c.get(),
                [&]() { loadedSeen << c->permissionsLoaded(); });
        QCoro::waitFor(c->refreshOnScreenEnter());
        GroupesWorld::settle(*c);
        QCOMPARE(loadedSeen, (QList<bool>{false, true}));
        const QString got = QString(c->canView() ? QLatin1Char('v') : QLatin1Char('-'))
                            + (c->canCreate() ? QLatin1Char('c') : QLatin1Char('-'))
                            + (c->canEdit() ? QLatin1Char('e') : QLatin1Char('-'))
                            + (c->canDelete() ? QLatin1Char('d') : QLatin1Char('-'));
        QCOMPARE(got, rights);
        QCOMPARE(c->canDeleteGroupe(), deletes);
        if (!c->canView()) {
            QCOMPARE(int(c->state()), int(ListState::Locked));
            QCOMPARE(w.listRequests(), 0);
            return;
        }
        QCOMPARE(c->model()->rowCount(), 13);
        if (deletes)
            return;
        // Refused before anything leaves the list or is sent.
        w.f.ui.notices.clear();
        QVERIFY(!QCoro::waitFor(c->deleteGroupe(c->items().first())));
        QCOMPARE(c->model()->rowCount(), 13);
        QVERIFY(w.f.ui.confirmations.isEmpty());
        QCOMPARE(w.f.backend.count(QStringLiteral("DELETE"), QStringLiteral("/groupes/{}")), 0);
        QCOMPARE(w.f.ui.notices.size(), 1);
        QCOMPARE(w.f.ui.notices.first().message, AppTranslations::tr(QStringLiteral("common_no_permission")));
    }

    // The group leaves the list before the back end answers. A refusal
    // reads the list again (the group is back, kept here too) and shows the
    // back end's words in red; no answer keeps the deletion to be sent
    // (orange); an accepted one is green.
    void deleteIsOptimisticAndPutBackOnRefusal_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<int>("tone");
        QTest::addColumn<QString>("title");
        QTest::newRow("refused") << "409" << false << int(WriteOutcome::Tone::Error) << "Erreur";
        QTest::newRow("offline") << "offline" << true << int(WriteOutcome::Tone::Warning) << "Information";
        QTest::newRow("accepted") << "200" << true << int(WriteOutcome::Tone::Success) << "Succès";
    }
    void deleteIsOptimisticAndPutBackOnRefusal()
    {
        QFETCH(QString, answer);
        QFETCH(bool, deleted);
        QFETCH(int, tone);
        QFETCH(QString, title);
        GroupesWorld w;
        auto c = w.entered();
        const Groupe target = c->items().at(3);
        const qint64 id = target.id->toLongLong();
        if (answer == QLatin1String("409"))
            w.f.backend.enqueue(QStringLiteral("DELETE"), QStringLiteral("/groupes/%1").arg(id),
                                ScriptedAnswer::json(409, Envelope().success(false).message(
                                                              QStringLiteral("Groupe utilisé par des inscriptions"))));
        if (answer == QLatin1String("offline"))
            w.f.goOffline();
        bool removedAtOnce = false;
        connect(c.get(), &GroupeApiController::rowsChanged, c.get(),
                [&]() { removedAtOnce = removedAtOnce || c->model()->rowCount() == 12; });
        w.f.ui.notices.clear();
        const bool result = QCoro::waitFor(c->deleteGroupe(target));
        QCOMPARE(result, deleted);
        QVERIFY(removedAtOnce);
        QCOMPARE(w.f.ui.confirmations, QStringList{QStringLiteral("Supprimer le groupe ?")});
        QCOMPARE(w.f.ui.notices.size(), 1);
        QCOMPARE(int(w.f.ui.notices.last().tone), tone);
        QCOMPARE(w.f.ui.notices.last().title, title);
        if (answer == QLatin1String("409"))
            QCOMPARE(w.f.ui.notices.last().message, QStringLiteral("Groupe utilisé par des inscriptions"));
        GroupesWorld::settle(*c);
        QTRY_COMPARE_WITH_TIMEOUT(namesOf(*c).contains(target.nom), !deleted, 20000);
        QCOMPARE(c->model()->rowCount(), deleted ? 12 : 13);
        const QVariantMap row = w.f.row(QStringLiteral("groupes"), id);
        QCOMPARE(row.value(QStringLiteral("is_deleted")).toInt(), deleted ? 1 : 0);
        QCOMPARE(w.f.backend.count(QStringLiteral("DELETE"), QStringLiteral("/groupes/{}")),
                 answer == QLatin1String("offline") ? 0 : 1);
        // Answering no to the question changes nothing.
        w.f.ui.confirmAnswer = false;
        const int before = c->model()->rowCount();
        QVERIFY(!QCoro::waitFor(c->deleteGroupe(c->items().first())));
        QCOMPARE(c->model()->rowCount(), before);
    }

    // A group made offline takes a temporary id and shows from the local
    // table; deleted before any run sent it, it goes from the file and
    // nothing of it ever reaches the back end.
    void groupMadeOfflineAndDeletedIsNeverSent()
    {
        GroupesWorld w;
        auto c = w.entered();
        w.f.goOffline();
        // The list read after the save finds no working back end either.
        w.f.backend.enqueue(QStringLiteral("GET"), QStringLiteral("/groupes"),
                            ScriptedAnswer::json(503, Envelope().success(false)));
        QVERIFY(c->showForm());
        c->form()->setValue(GroupeForm::kNom, QStringLiteral("  Groupe du soir "));
        QVERIFY(QCoro::waitFor(c->submitForm()));
        QCOMPARE(int(w.f.ui.notices.last().tone), int(WriteOutcome::Tone::Warning));
        QVERIFY(!c->form()->isEditing());
        QCOMPARE(c->form()->value(GroupeForm::kNom), QString());
        GroupesWorld::settle(*c);
        QTRY_VERIFY_WITH_TIMEOUT(shownNamed(*c, QStringLiteral("Groupe du soir")).has_value(), 20000);
        QVERIFY(c->offline());
        const Groupe made = *shownNamed(*c, QStringLiteral("Groupe du soir"));
        const qint64 id = made.id->toLongLong();
        QVERIFY(id < 0);
        QCOMPARE(w.f.row(QStringLiteral("groupes"), id).value(QStringLiteral("sync_status")).toString(),
                 QStringLiteral("pending"));

        QVERIFY(QCoro::waitFor(c->deleteGroupe(made)));
        QCOMPARE(int(w.f.ui.notices.last().tone), int(WriteOutcome::Tone::Success));
        QVERIFY(!shownNamed(*c, QStringLiteral("Groupe du soir")));
        QVERIFY(w.f.row(QStringLiteral("groupes"), id).isEmpty());

        w.f.goOnline();
        w.f.backend.clearRequests();
        QVERIFY(QCoro::waitFor(w.f.sync->runStepExclusive(QStringLiteral("syncGroupes"))));
        QCOMPARE(w.f.backend.count(QStringLiteral("POST"), QStringLiteral("/groupes")), 0);
        QCOMPARE(w.f.backend.count(QStringLiteral("DELETE"), QStringLiteral("/groupes/{}")), 0);
        for (const QJsonValue &row : w.school.rows(QStringLiteral("/groupes")))
            QVERIFY(row.toObject().value(QStringLiteral("nom")).toString() != QLatin1String("Groupe du soir"));
    }

    // The form: a blank name is refused before anything is sent; a new
    // group is created and the list read again; a rename sends the new
    // name; a refusal keeps the dialog's name and mode and shows why.
    void formCreatesRenamesAndKeepsARefusal()
    {
        GroupesWorld w;
        auto c = w.entered();
        QVERIFY(c->showForm());
        c->form()->setValue(GroupeForm::kNom, QStringLiteral("   "));
        QVERIFY(!QCoro::waitFor(c->submitForm()));
        QCOMPARE(c->form()->errorText(GroupeForm::kNom), QStringLiteral("Le nom est requis"));
        QCOMPARE(w.f.backend.count(QStringLiteral("POST"), QStringLiteral("/groupes")), 0);

        c->form()->setValue(GroupeForm::kNom, QStringLiteral(" Groupe Z "));
        const int before = w.listRequests();
        QVERIFY(QCoro::waitFor(c->submitForm()));
        QCOMPARE(w.f.backend.requestsTo(QStringLiteral("POST"), QStringLiteral("/groupes")).last().json().toObject()
                     .value(QStringLiteral("nom"))
                     .toString(),
                 QStringLiteral("Groupe Z"));
        QCOMPARE(int(w.f.ui.notices.last().tone), int(WriteOutcome::Tone::Success));
        GroupesWorld::settle(*c);
        QVERIFY(w.listRequests() > before);
        QVERIFY(shownNamed(*c, QStringLiteral("Groupe Z")).has_value());

        const Groupe first = c->items().first();
        QVERIFY(c->editGroupe(first));
        QVERIFY(c->form()->isEditing());
        QCOMPARE(c->form()->value(GroupeForm::kNom), first.nom);
        c->form()->setValue(GroupeForm::kNom, QStringLiteral("Groupe renommé"));
        QVERIFY(QCoro::waitFor(c->submitForm()));
        const auto puts = w.f.backend.requestsTo(QStringLiteral("PUT"), QStringLiteral("/groupes/%1").arg(*first.id));
        QCOMPARE(puts.size(), 1);
        QCOMPARE(puts.first().json().toObject().value(QStringLiteral("nom")).toString(), QStringLiteral("Groupe renommé"));

        GroupesWorld::settle(*c);
        const Groupe second = c->items().at(1);
        w.f.backend.enqueue(QStringLiteral("PUT"), QStringLiteral("/groupes/%1").arg(*second.id),
                            ScriptedAnswer::json(403, Envelope().success(false).message(QStringLiteral("Interdit ici"))));
        QVERIFY(c->editGroupe(second));
        c->form()->setValue(GroupeForm::kNom, QStringLiteral("Nom refusé"));
        QVERIFY(!QCoro::waitFor(c->submitForm()));
        QCOMPARE(w.f.ui.notices.last().message, QStringLiteral("Interdit ici"));
        QCOMPARE(int(w.f.ui.notices.last().tone), int(WriteOutcome::Tone::Error));
        QVERIFY(c->form()->isEditing());
        QCOMPARE(c->form()->value(GroupeForm::kNom), QStringLiteral("Nom refusé"));
        QVERIFY(!c->form()->isSubmitting());
    }

    // The list is the scope's: the session's establishment at entry, another
    // one set later read 100 ms after, page 1; a group of another
    // establishment in an answer is not shown. Set before the entry, the
    // scope is read by the entry itself, once.
    void listFollowsTheEstablishmentScope()
    {
        GroupesWorld w(groupestest::allGroupeKeys(), 65);
        auto early = w.controller();
        early->setCurrentInstance(14);
        QTest::qWait(200);
        QCOMPARE(w.listRequests(), 0);
        QCoro::waitFor(early->refreshOnScreenEnter());
        GroupesWorld::settle(*early);
        QCOMPARE(w.listRequests(), 1);
        QCOMPARE(w.lastListQuery().queryItemValue(QStringLiteral("instance_id")), QStringLiteral("14"));
        QCOMPARE(early->model()->rowCount(), 0);
        early.reset();

        w.f.backend.clearRequests();
        auto c = w.entered();
        QCOMPARE(c->effectiveInstanceId(), std::optional<qint64>(testsupport::FeatureFixture::kInstance));
        runAction(*c, QStringLiteral("next"));
        w.f.backend.enqueue(
            QStringLiteral("GET"), QStringLiteral("/groupes"),
            ScriptedAnswer::json(200, Envelope()
                                          .success(true)
                                          .data(QJsonArray{QJsonObject{{"id", 901}, {"nom", "Du 14"}, {"instance_id", 14}},
                                                           QJsonObject{{"id", 902}, {"nom", "D'ailleurs"}, {"instance_id", 99}}})
                                          .pagination(1, 30, 2)));
        const int before = w.listRequests();
        const quint64 asked = c->generation();
        QElapsedTimer clock;
        clock.start();
        c->setCurrentInstance(14);
        QCOMPARE(c->generation(), asked);
        QTRY_VERIFY_WITH_TIMEOUT(c->generation() > asked, 20000);
        QVERIFY(clock.elapsed() >= 90);
        QTRY_COMPARE_WITH_TIMEOUT(w.listRequests(), before + 1, 20000);
        GroupesWorld::settle(*c);
        QCOMPARE(w.lastListQuery().queryItemValue(QStringLiteral("instance_id")), QStringLiteral("14"));
        QCOMPARE(w.lastListQuery().queryItemValue(QStringLiteral("page")), QStringLiteral("1"));
        QCOMPARE(namesOf(*c), QStringList{QStringLiteral("Du 14")});
        // The same establishment again asks nothing.
        c->setCurrentInstance(14);
        QTest::qWait(200);
        QCOMPARE(w.listRequests(), before + 1);
    }

    // The initial and the date line of a group.
    void groupDetails_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("initial");
        QTest::newRow("plain") << "Groupe A" << "G";
        QTest::newRow("leading blanks, small letter") << "   matin" << "M";
        QTest::newRow("accented") << "été" << "É";
        QTest::newRow("blank") << "   " << "?";
        QTest::newRow("empty") << "" << "?";
    }
    void groupDetails()
    {
        QFETCH(QString, nom);
        QFETCH(QString, initial);
        QCOMPARE(GroupeApiController::initialOf(nom), initial);
        Groupe g;
        g.nom = nom;
        g.createdAt = *PreciseDateTime::parseIso(QStringLiteral("2024-09-05T10:30:00"));
        QCOMPARE(GroupeApiController::createdOnText(g), QStringLiteral("Créé le 05/09/2024"));
    }
};

TAVELO_TEST(GroupeApiControllerTest)
#include "groupe_api_controller_test.moc"
