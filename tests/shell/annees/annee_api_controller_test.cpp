// The years screen's controller against the fake back end on a real
// database file, talking to a FakeUiPort.
#include "tests/shell/annees/annees_fixture.h"
#include "tests/support/settle.h"
#include "tests/support/test_registry.h"

#include "app/modules/annees/views/annees_api_view.h"
#include "app/modules/annees/widgets/annee_card.h"
#include "app/widgets/state_view.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"

#include <QPushButton>
#include <QTest>

using namespace app;
using anneestest::serverYear;
using anneestest::YearsScreen;
using testsupport::Envelope;
using testsupport::ScriptedAnswer;

namespace {

const QStringList kSchoolEditor{QStringLiteral("modifier_ecole")};

QList<QJsonObject> threeYears()
{
    return {serverYear(10, "2023-2024", true), serverYear(11, "2024-2025"),
            serverYear(12, "2025-2026", false, "tranche", {}, {40, 30, 30})};
}

Annee listedYear(const AnneeApiController &c, const QString &id)
{
    for (const Annee &a : c.items())
        if (a.id == id)
            return a;
    return {};
}

} // namespace

class AnneeApiControllerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations")));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }
    void cleanup() { ServiceRegistry::instance().clear(); }

    // A year made in the form is stored under the back end's id with its
    // instalments, told in green, and the page is read again.
    void createSendsTheFormAndListsTheYear()
    {
        YearsScreen s(kSchoolEditor, threeYears());
        s.start();
        QCOMPARE(int(s.controller->state()), int(ListState::Ready));
        QCOMPARE(s.controller->items().size(), 3);
        QTRY_COMPARE(s.controller->moisDisponibles().size(), 12);
        const AnneeApiController::Figures before = s.controller->figures();
        QCOMPARE(before.active.value_or(QString()), QStringLiteral("2023-2024"));
        QCOMPARE(before.tranche, 1);
        QCOMPARE(before.mois, 2);

        s.controller->addAnnee();
        AnneeForm &form = *s.controller->form();
        form.setNom(QStringLiteral("  2026-2027 "));
        form.setModalitePaiement(AnneeForm::kTranche);
        form.updateNombreTranches(4);
        s.f.backend.clearRequests();
        QVERIFY(QCoro::waitFor(s.controller->submitForm()));

        const auto posts = s.f.backend.requestsTo("POST", "/annees");
        QCOMPARE(posts.size(), 1);
        const QJsonObject body = posts.first().json().toObject();
        QCOMPARE(body.value("nom").toString(), QStringLiteral("2026-2027"));
        QCOMPARE(body.value("modalite_paiement").toString(), QStringLiteral("tranche"));
        QCOMPARE(body.value("nombre_tranches").toInt(), 4);
        QCOMPARE(body.value("pourcentages_tranches").toArray(), (QJsonArray{25, 25, 25, 25}));
        QCOMPARE(s.f.ui.notices.size(), 1);
        QCOMPARE(s.f.ui.notices.first().title, QStringLiteral("Succès"));
        QCOMPARE(int(s.f.ui.notices.first().tone), int(WriteOutcome::Tone::Success));
        const QString serverId = QString::number(s.resource->nextId - 1);
        QCOMPARE(s.row(serverId).value("sync_status").toString(), QStringLiteral("synced"));
        QCOMPARE(s.row(serverId).value("modalite_paiement").toString(), QStringLiteral("tranche"));
        QTRY_COMPARE(s.controller->items().size(), 4);
        // The form is emptied for the next year.
        QVERIFY(form.nom().isEmpty());
        QVERIFY(form.pourcentagesTranches().isEmpty());
        QVERIFY(!s.controller->isSubmitting());
    }

    // After the question, the year is the active one, the session's year
    // label follows (offline: from the local copy), the user is told in the
    // outcome's colour and every route gives way to the home route, also
    // when the session's refresh fails.
    void activationEndsOnTheHomeRoute_data()
    {
        QTest::addColumn<QString>("network");
        QTest::addColumn<int>("tone");
        QTest::newRow("online") << "online" << int(WriteOutcome::Tone::Success);
        QTest::newRow("online, the session's refresh fails") << "refresh fails" << int(WriteOutcome::Tone::Success);
        QTest::newRow("offline") << "offline" << int(WriteOutcome::Tone::Warning);
    }
    void activationEndsOnTheHomeRoute()
    {
        QFETCH(QString, network);
        QFETCH(int, tone);
        YearsScreen s(kSchoolEditor, threeYears());
        s.start();
        if (network == QLatin1String("refresh fails"))
            s.f.backend.on("GET", "/auth/me", ScriptedAnswer::json(500, Envelope().success(false)));
        if (network == QLatin1String("offline"))
            s.f.goOffline();
        s.f.backend.clearRequests();

        QCoro::waitFor(s.controller->activeAnnee(listedYear(*s.controller, "11")));

        QCOMPARE(s.f.ui.confirmations, QStringList{QStringLiteral("Confirmation")});
        QCOMPARE(s.row("11").value("status").toInt(), 1);
        QCOMPARE(s.row("10").value("status").toInt(), 0);
        QCOMPARE(s.f.backend.count("POST", "/annees/11/active"), network == QLatin1String("offline") ? 0 : 1);
        QCOMPARE(s.f.ui.notices.size(), 1);
        QCOMPARE(s.f.ui.notices.first().title, QStringLiteral("Succès"));
        QCOMPARE(int(s.f.ui.notices.first().tone), tone);
        QCOMPARE(s.f.ui.routes, QStringList{QStringLiteral("replaceAll:/home")});
        if (network == QLatin1String("offline"))
            QCOMPARE(s.f.session->user()->anneeScolaire.value_or(QString()), QStringLiteral("2024-2025"));
        QVERIFY(!s.controller->isSubmitting());
    }

    // Declined, nothing is sent or changed.
    void declinedQuestionsChangeNothing()
    {
        YearsScreen s(kSchoolEditor, threeYears());
        s.start();
        s.f.ui.confirmAnswer = false;
        s.f.backend.clearRequests();
        QCoro::waitFor(s.controller->activeAnnee(listedYear(*s.controller, "11")));
        QCoro::waitFor(s.controller->deleteAnnee(listedYear(*s.controller, "12")));
        QCOMPARE(s.f.ui.confirmations.size(), 2);
        QCOMPARE(s.f.backend.requests().size(), 0);
        QCOMPARE(s.f.ui.notices.size(), 0);
        QCOMPARE(s.row("11").value("status").toInt(), 0);
        QCOMPARE(s.row("12").value("is_deleted").toInt(), 0);
        QVERIFY(s.f.ui.routes.isEmpty());
    }

    // A deletion the back end refuses is shown in red with its message, and
    // the refusal stays on the row; it is not reported as saved locally.
    void refusedDeletionIsShownInRed()
    {
        YearsScreen s(kSchoolEditor, threeYears());
        s.start();
        s.f.backend.enqueue("DELETE", "/annees/{}",
                            ScriptedAnswer::json(403, Envelope().success(false).message("Action non autorisée")));
        QCoro::waitFor(s.controller->deleteAnnee(listedYear(*s.controller, "12")));
        QCOMPARE(s.f.ui.confirmations, QStringList{QStringLiteral("Confirmation de suppression")});
        QCOMPARE(s.f.backend.count("DELETE", "/annees/12"), 1);
        QCOMPARE(s.f.ui.notices.size(), 1);
        QCOMPARE(s.f.ui.notices.first().title, QStringLiteral("Erreur"));
        QCOMPARE(s.f.ui.notices.first().message, QStringLiteral("Action non autorisée"));
        QCOMPARE(int(s.f.ui.notices.first().tone), int(WriteOutcome::Tone::Error));
        QCOMPARE(s.row("12").value("sync_status").toString(), QStringLiteral("error"));
        QVERIFY(s.resource->find(12));
    }

    // A save the back end refuses keeps the form, shows the field lines in
    // red and puts the messages on the form's fields.
    void refusedSaveListsTheFieldErrors()
    {
        YearsScreen s(kSchoolEditor, threeYears());
        s.start();
        s.f.backend.enqueue("POST", "/annees",
                            ScriptedAnswer::json(422, Envelope().success(false).message("Données invalides").errors(
                                                          {{"nom", QJsonArray{"Ce nom existe déjà", "Trop long"}}})));
        s.controller->addAnnee();
        s.controller->form()->setNom(QStringLiteral("2024-2025"));
        QVERIFY(!QCoro::waitFor(s.controller->submitForm()));
        QCOMPARE(s.f.ui.notices.size(), 1);
        QCOMPARE(s.f.ui.notices.first().message, QStringLiteral("Erreurs de validation:\nnom: Ce nom existe déjà"));
        QCOMPARE(int(s.f.ui.notices.first().tone), int(WriteOutcome::Tone::Error));
        QCOMPARE(s.controller->form()->errorText(AnneeForm::kNom), QStringLiteral("Ce nom existe déjà"));
        QCOMPARE(s.controller->form()->nom(), QStringLiteral("2024-2025"));
    }

    // Without "modifier_ecole" nothing is asked, nothing can be written and
    // the screen shows no control that changes a year.
    void withoutTheKeyEverythingIsHidden()
    {
        YearsScreen s({QStringLiteral("afficher_ecole"), QStringLiteral("créer_ecole")}, threeYears());
        s.start();
        QCOMPARE(int(s.controller->state()), int(ListState::Locked));
        QVERIFY(!s.controller->canCreate() && !s.controller->canEdit() && !s.controller->canDelete());
        QCOMPARE(s.f.backend.count("GET", "/annees"), 0);
        s.controller->addAnnee();
        s.controller->form()->setNom(QStringLiteral("2030-2031"));
        QVERIFY(!QCoro::waitFor(s.controller->submitForm()));
        QCoro::waitFor(s.controller->deleteAnnee(Annee{QStringLiteral("11")}));
        QCoro::waitFor(s.controller->activeAnnee(Annee{QStringLiteral("11")}));
        QCOMPARE(s.f.backend.requests().size(), 0);
        QVERIFY(s.f.ui.confirmations.isEmpty());

        AnneesApiView view(*s.controller);
        view.resize(800, 700);
        view.show();
        QCoreApplication::processEvents();
        QVERIFY(view.addButton()->isHidden());
        QVERIFY(view.cards().isEmpty());
        QCOMPARE(view.currentBody(), static_cast<QWidget *>(view.emptyView()));
        // The card itself offers no action without the rights.
        AnneeCard card(AnneeApiService::parseAnneeFromApi(serverYear(11, "2024-2025")).value(), 800, {});
        QVERIFY(!card.activateButton() && !card.editButton() && !card.deleteButton());
    }

    // Offline, the same page comes from the local table the last load filled.
    void offlineListComesFromTheLocalTable()
    {
        YearsScreen s(kSchoolEditor, threeYears());
        s.start();
        QCOMPARE(int(s.controller->state()), int(ListState::Ready));
        s.f.goOffline();
        s.f.backend.clearRequests();
        s.controller->refreshAnnees();
        QTRY_VERIFY(!s.controller->busy());
        QCOMPARE(int(s.controller->state()), int(ListState::Offline));
        QCOMPARE(s.controller->items().size(), 3);
        QCOMPARE(s.f.backend.count("GET", "/annees"), 0);
        QVERIFY(!s.controller->isRefreshing());
    }

    // The route left while answers are on their way: nothing they bring is
    // shown or told.
    void nothingIsWrittenAfterTheRouteIsLeft()
    {
        YearsScreen s(kSchoolEditor, threeYears());
        s.start();
        s.resource->delay = [](const testsupport::RecordedRequest &) { return 300; };
        bool deleted = false;
        QCoro::connect(s.controller->deleteAnnee(listedYear(*s.controller, "12")), s.controller.get(),
                       [&deleted]() { deleted = true; });
        s.controller->setSearch(QStringLiteral("2025"));
        s.controller->submitSearch();
        QTRY_COMPARE(s.f.backend.count("DELETE", "/annees/12"), 1);
        s.controller->close();
        // Both answers have come back to a closed controller.
        QTRY_VERIFY(deleted);
        QTRY_COMPARE(s.f.backend.count("GET", "/annees"), 2);
        QVERIFY(testsupport::settleNetwork());
        QVERIFY(s.f.ui.notices.isEmpty());
        QCOMPARE(s.controller->items().size(), 3);
        QCOMPARE(s.f.backend.count("GET", "/annees"), 2);
    }

    // Searches answered out of order: the list shows the last query's
    // answer, never the older one that arrived after it.
    void outOfOrderAnswersShowTheLastQuery()
    {
        YearsScreen s(kSchoolEditor, threeYears());
        s.start();
        s.resource->delay = [](const testsupport::RecordedRequest &r) {
            return r.query.queryItemValue("search") == QLatin1String("2023") ? 600 : 0;
        };
        const quint64 before = s.controller->generation();
        s.controller->setSearch(QStringLiteral("2023"));
        s.controller->submitSearch();
        s.controller->setSearch(QStringLiteral("2025"));
        s.controller->submitSearch();
        QCOMPARE(s.controller->generation(), before + 2);
        QTRY_VERIFY(!s.controller->busy());
        // The older, slower answer has come too.
        QTRY_COMPARE(s.f.backend.count("GET", "/annees"), 3);
        QVERIFY(testsupport::settleNetwork());
        QStringList shown;
        for (const Annee &a : s.controller->items())
            shown << a.description;
        QCOMPARE(shown, (QStringList{QStringLiteral("2024-2025"), QStringLiteral("2025-2026")}));
    }

    // The screen opened for an establishment: an administrator gets its
    // years; anyone else keeps their own establishment (12).
    void establishmentFilterFollowsTheRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<qint64>("opened");
        QTest::addColumn<QString>("asked");
        QTest::newRow("administrator, another establishment") << "admin" << qint64(14) << "14";
        QTest::newRow("secretary, another establishment") << "secretaire" << qint64(14) << "12";
        QTest::newRow("secretary, their own") << "secretaire" << qint64(12) << "12";
    }
    void establishmentFilterFollowsTheRole()
    {
        QFETCH(QString, role);
        QFETCH(qint64, opened);
        QFETCH(QString, asked);
        YearsScreen s(kSchoolEditor, threeYears(), role);
        s.start();
        s.f.backend.clearRequests();
        s.controller->setCurrentInstance(opened);
        QTRY_VERIFY(!s.controller->busy());
        QCOMPARE(s.f.backend.requestsTo("GET", "/annees").size(), 1);
        QCOMPARE(s.f.backend.requestsTo("GET", "/annees").last().query.queryItemValue("instance_id"), asked);
    }
};

TAVELO_TEST(AnneeApiControllerTest)
#include "annee_api_controller_test.moc"
