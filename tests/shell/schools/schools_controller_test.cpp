// The establishments screen's controller against the fake back end on a
// real database file, talking to a FakeUiPort: filters, rights, loads that
// answer out of order, a route left during a load, activation and the switch
// of establishment.
#include "tests/shell/schools/schools_fixture.h"
#include "tests/support/test_registry.h"

#include "app/modules/schools/controllers/school_form.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"

#include <QImage>
#include <QImageReader>
#include <QTest>
#include <QUrlQuery>

using namespace app;
using schoolstest::SchoolsScreen;
using schoolstest::serverSchool;
using testsupport::Envelope;
using testsupport::ScriptedAnswer;

namespace {

// The full set of rights keys. Tests that need less write their own shorter list, so a fifth key
// added here reaches just the tests that pass kAllKeys.
const QStringList kAllKeys{QStringLiteral("afficher_ecole"), QStringLiteral("créer_ecole"),
                           QStringLiteral("modifier_ecole"), QStringLiteral("supprimer_ecole")};

// The rows are in id order, with the pending one third, so the list can come out pending first
// only if it was sorted after the answer. Tests lean on the ids: 12 is the establishment the
// session starts in, 21 a validated one to switch to, 22 pending and 23 refused.
QList<QJsonObject> fourSchools()
{
    return {serverSchool(12, "Groupe Scolaire Horizon"), serverSchool(21, "Lycée Donka"),
            serverSchool(22, "Ecole en attente", "en_attente"), serverSchool(23, "Ecole refusée", "refusee")};
}

// Builds a School in memory for the two filter rules, without a back end. The other contact fields
// hold fixed values, so a row of data can tell which field a match came from.
School filterSchool(const QString &nom, const QVariant &statut = QVariant())
{
    School s;
    s.nom = nom;
    s.adresse = QStringLiteral("Kaloum, Conakry");
    s.telephone = QStringLiteral("622000111");
    s.email = QStringLiteral("contact@ecole.gn");
    // An invalid QVariant leaves the status absent, while QVariant("  ") is valid and stores the
    // two blanks. The status rows need both cases, which a plain QString argument could not tell
    // apart.
    if (statut.isValid())
        s.statut = statut.toString();
    return s;
}

// Keeps the order of the list, so comparing the result checks the sort as well as the content.
QStringList names(const QList<School> &schools)
{
    QStringList out;
    for (const School &s : schools)
        out << s.nom;
    return out;
}

// Gives one text for each recorded request, in the order received, such as "POST
// /api/instances/21/connect". The recorded path carries the /api prefix, which the paths given to
// on() and count() leave out.
QStringList pathsOf(const testsupport::FakeBackend &backend)
{
    QStringList out;
    for (const testsupport::RecordedRequest &r : backend.requests())
        out << r.method + QLatin1Char(' ') + r.path;
    return out;
}

} // namespace

// The two filter rules are tested as plain calls; the other tests build a SchoolsScreen with the
// keys, rows and role they need. QCoro::waitFor runs the event loop until a task ends, while
// QCoro::connect leaves the task running so that the test can act in the meantime.
class SchoolsControllerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The form test compares with French texts written out in full, so both the translations and
    // the locale have to be in place before the first test. Qt Test runs none of the tests when a
    // check fails here.
    void initTestCase()
    {
        QVERIFY(AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations")));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    // The locale sits in a singleton that outlives this suite, so it goes back to unset instead of
    // staying French for whatever runs next in the process.
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }
    // Runs after each test function and after each row of data, once the test's local screen is
    // destroyed. Without it, a service registered by one screen could still be found by the next.
    void cleanup() { ServiceRegistry::instance().clear(); }

    // The search is trimmed and lower-cased but accents are compared as
    // they are; every contact and reference field is searched.
    void searchRule_data()
    {
        // The typed text is given raw, spaces and capitals included. "664" can match the third
        // phone alone, as the main number is 622000111, and "matoto" is in none of the fields.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("nom");
        QTest::addColumn<bool>("kept");
        QTest::newRow("Lycée against LYCÉE") << "  Lycée " << "LYCÉE DONKA" << true;
        QTest::newRow("Lycée against lycée") << "Lycée" << "lycée donka" << true;
        QTest::newRow("Lycée against Lycee") << "Lycée" << "Lycee Donka" << false;
        QTest::newRow("blank keeps all") << "   " << "Lycee Donka" << true;
        QTest::newRow("the third phone") << "664" << "Lycee Donka" << true;
        QTest::newRow("the dce") << "dce ratoma" << "Lycee Donka" << true;
        QTest::newRow("nothing") << "matoto" << "Lycee Donka" << false;
    }
    // The third phone and the dce are filled here for every row, so that a search reaching beyond
    // the name and the main contact fields has something to find.
    void searchRule()
    {
        QFETCH(QString, typed);
        QFETCH(QString, nom);
        School school = filterSchool(nom);
        school.telephone3 = QStringLiteral("664 10 20 30");
        school.dce = QStringLiteral("DCE Ratoma");
        // matchesSearch is given text that is already trimmed and lower-cased, and it handles the
        // case of the school's own fields. So "  Lycée " arrives as "lycée" and still matches
        // "LYCÉE DONKA", and three spaces arrive as an empty text, which keeps every school.
        QTEST(SchoolsController::matchesSearch(school, typed.trimmed().toLower()), "kept");
    }

    // "active" keeps the validated ones (no status or blank too); the two
    // others compare the stored text exactly; any other filter keeps all.
    void statusFilter_data()
    {
        // The status travels as a QVariant so that a row can say "absent" as well as "blank". "
        // active " and " en_attente" show the difference between the rules: surrounding spaces are
        // forgiven for the first filter and not for the second.
        QTest::addColumn<QVariant>("statut");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("kept");
        QTest::newRow("blank passes active") << QVariant("  ") << "active" << true;
        QTest::newRow("absent passes active") << QVariant() << "active" << true;
        QTest::newRow("spaced active passes") << QVariant(" active ") << "active" << true;
        QTest::newRow("pending fails active") << QVariant("en_attente") << "active" << false;
        QTest::newRow("pending passes") << QVariant("en_attente") << "en_attente" << true;
        QTest::newRow("spaced pending fails") << QVariant(" en_attente") << "en_attente" << false;
        QTest::newRow("refused passes") << QVariant("refusee") << "refusee" << true;
        QTest::newRow("unknown filter keeps") << QVariant("refusee") << "archived" << true;
        QTest::newRow("empty filter keeps") << QVariant("refusee") << "" << true;
    }
    // The rule needs nothing but the school and the filter, so it is called without a controller.
    void statusFilter()
    {
        QFETCH(QVariant, statut);
        QFETCH(QString, filter);
        QTEST(SchoolsController::matchesStatut(filterSchool(QStringLiteral("A"), statut), filter), "kept");
    }

    // Creating and deleting also need the platform's role, whatever its
    // case and spaces; viewing and editing only their keys.
    void rights_data()
    {
        // The rows cross the two conditions: every key with a foreign role gives view and edit
        // only, and the right role without keys gives nothing. "brindelx" makes sure the role is
        // compared whole, not by its beginning.
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QList<bool>>("flags"); // view, create, edit, delete
        QTest::newRow("' Brindel ' with every key") << " Brindel " << kAllKeys << QList<bool>{true, true, true, true};
        QTest::newRow("BRINDEL with view only")
            << "BRINDEL" << QStringList{QStringLiteral("afficher_ecole")} << QList<bool>{true, false, false, false};
        QTest::newRow("' Brindel ' without keys") << " Brindel " << QStringList{} << QList<bool>{false, false, false, false};
        QTest::newRow("admin with every key") << "admin" << kAllKeys << QList<bool>{true, false, true, false};
        QTest::newRow("brindelx with every key") << "brindelx" << kAllKeys << QList<bool>{true, false, true, false};
    }
    void rights()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, keys);
        QFETCH(QList<bool>, flags);
        SchoolsScreen s(keys, {}, role);
        // The flags are filled by this task, so it has to end before they are read.
        QCoro::waitFor(s.controller->refreshEcolePermissions());
        const QList<bool> got{s.controller->canView(), s.controller->canCreate(), s.controller->canEdit(),
                              s.controller->canDelete()};
        QCOMPARE(got, flags);
        // Switching to a school has no key of its own: it follows the view right, the first of the
        // four flags.
        QCOMPARE(s.controller->canConnectToSchool(), flags.at(0));
    }

    // Without a session every flag is down, and a creation or an edit is
    // refused with the no-permission notice.
    void noSessionNoRights()
    {
        // The rights are granted first, on purpose. The second refresh then has to take down flags
        // that were up, which a screen that never had a session would not show.
        SchoolsScreen s(kAllKeys, fourSchools(), QStringLiteral("brindel"));
        QCoro::waitFor(s.controller->refreshEcolePermissions());
        QVERIFY(s.controller->canCreate());
        // Removing the service from the registry is what ends the session for the controller; the
        // flags change at the next refresh, not at this line.
        ServiceRegistry::instance().remove<JwtApiService>();
        QCoro::waitFor(s.controller->refreshEcolePermissions());
        QVERIFY(!s.controller->canView() && !s.controller->canCreate() && !s.controller->canEdit()
                && !s.controller->canDelete());
        s.controller->prepareForAdd();
        QCOMPARE(s.f.ui.notices.size(), 1);
        QCOMPARE(s.f.ui.notices.first().message, AppTranslations::tr(QStringLiteral("common_no_permission")));
    }

    // The list is the back end's, pending ones first and refused ones last;
    // typing in both fields gives one pass with both texts, after the delay.
    void loadsSortsAndFiltersAfterTyping()
    {
        SchoolsScreen s({QStringLiteral("afficher_ecole")}, fourSchools());
        s.start(4);
        // 22 is pending and comes first, 12 and 21 are validated, 23 is refused and comes last.
        QCOMPARE(names(s.controller->schools()),
                 (QStringList{"Ecole en attente", "Groupe Scolaire Horizon", "Lycée Donka", "Ecole refusée"}));
        QCOMPARE(s.controller->filteredSchools().size(), 4);
        int passes = 0;
        // Connected after the first load, so that the signals of that load are not counted as
        // filter passes.
        connect(s.controller.get(), &SchoolsController::schoolsChanged, this, [&passes]() { ++passes; });
        s.controller->setSearchText(QStringLiteral(" lycée"));
        s.controller->setAddressText(QStringLiteral("KALOUM"));
        // Still four: the setters store the texts and leave the filtering to the delay. An
        // immediate pass would already have shortened the list here.
        QCOMPARE(s.controller->filteredSchools().size(), 4);
        QTRY_COMPARE(names(s.controller->filteredSchools()), QStringList{"Lycée Donka"});
        // The expected list can appear after a first pass while a second one is still due. The
        // extra 80 ms give a second pass the time to be counted.
        QTest::qWait(80);
        QCOMPARE(passes, 1);
        // The status filter works at once, without the typing delay, and adds to the texts still
        // set. The refused school is "Ecole refusée", which does not contain "lycée", so none of
        // the four is left.
        s.controller->filterByStatut(QStringLiteral("refusee"));
        QCOMPARE(s.controller->filteredSchools().size(), 0);
        QVERIFY(s.controller->hasActiveFilters());
        // Clears the two texts and the status together and filters at once, so the four schools
        // are back on the next line without waiting.
        s.controller->resetFilters();
        QCOMPARE(s.controller->filteredSchools().size(), 4);
        QVERIFY(!s.controller->hasActiveFilters());
    }

    // Two loads answered out of order: the one asked last decides.
    void staleAnswersNeverWin()
    {
        SchoolsScreen s({QStringLiteral("afficher_ecole")}, fourSchools());
        s.start(4);
        // Set after the first load so as not to slow it. Just the request whose search is "Lycée"
        // is held for 600 ms; the one for "Horizon" is answered at once, so the answers come back
        // in the reverse order of the calls.
        s.resource->delay = [](const testsupport::RecordedRequest &r) {
            return r.query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded) == QStringLiteral("Lycée") ? 600 : 0;
        };
        s.controller->setSearchText(QStringLiteral("Lycée"));
        bool firstDone = false;
        // Left running instead of awaited, since both loads must be under way together. A QCoro
        // task starts as soon as it is called, so this load begins before the search text changes
        // below.
        QCoro::connect(s.controller->fetchSchools(true), this, [&firstDone]() { firstDone = true; });
        s.controller->setSearchText(QStringLiteral("Horizon"));
        QCoro::waitFor(s.controller->fetchSchools(true));
        QCOMPARE(names(s.controller->schools()), QStringList{"Groupe Scolaire Horizon"});
        // The loading flag belongs to the last load asked. It is down as soon as that one ends,
        // without waiting for the slower one.
        QVERIFY(!s.controller->isLoading());
        // Without this wait the test would end before the old answer arrives, and would prove
        // nothing. The list and the flag are then checked a second time.
        QTRY_VERIFY_WITH_TIMEOUT(firstDone, 20000);
        QCOMPARE(names(s.controller->schools()), QStringList{"Groupe Scolaire Horizon"});
        QVERIFY(!s.controller->isLoading());
    }

    // The route is left while a load is under way: its answer is dropped.
    void nothingWrittenAfterTheRouteIsLeft()
    {
        SchoolsScreen s({QStringLiteral("afficher_ecole"), QStringLiteral("modifier_ecole")}, fourSchools());
        QCoro::waitFor(s.controller->refreshEcolePermissions());
        // The 400 ms keep the answer away long enough for close() to come first. The delay is set
        // after the rights are read, so it holds back just the requests that follow.
        s.resource->delay = [](const testsupport::RecordedRequest &) { return 400; };
        bool done = false;
        QCoro::connect(s.controller->fetchSchools(true), this, [&done]() { done = true; });
        // Makes sure the load has really begun; otherwise close() would have nothing to interrupt.
        QVERIFY(s.controller->isLoading());
        s.controller->close();
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
        // start() is not called in this test, so a school found here could come just from the
        // dropped answer.
        QVERIFY(s.controller->schools().isEmpty());
        // Leaving the route is not an error, so the abandoned load must not end with a notice
        // either.
        QVERIFY(s.f.ui.notices.isEmpty());
    }

    // An establishment whose status is none of the three is offered the
    // activation: asked first, then sent, and the list read again.
    void unknownStatusCanBeActivated()
    {
        QList<QJsonObject> schools = fourSchools();
        schools << serverSchool(30, "Ecole archivée", "inactive");
        SchoolsScreen s({QStringLiteral("afficher_ecole"), QStringLiteral("modifier_ecole")}, schools);
        // The answer also changes the stored row. The list shows the new status only if the
        // controller reads it again, as the answer itself carries no school.
        s.f.backend.on("POST", "/instances/30/activer", [&s](const testsupport::RecordedRequest &) {
            for (QJsonObject &row : s.resource->rows())
                if (row.value("id").toInteger() == 30)
                    row.insert("statut", "active");
            return ScriptedAnswer::json(200, Envelope().success(true).message("École activée"));
        });
        s.start(5);
        // A copy, which keeps its old status after the activation. That is why the end of the test
        // looks for id 30 in the controller's list again instead of checking this value.
        School archived;
        for (const School &school : s.controller->schools())
            if (school.id == 30)
                archived = school;
        QVERIFY(!archived.isValidatedSchool());
        QCoro::waitFor(s.controller->activerSchool(archived));
        // No answer is prepared, so the fake port accepts a confirmation by default; the POST
        // below goes out for that reason.
        QCOMPARE(s.f.ui.confirmations.size(), 1);
        QCOMPARE(s.f.backend.count("POST", "/instances/30/activer"), 1);
        QCOMPARE(s.f.ui.notices.last().tone, WriteOutcome::Tone::Success);
        // The id marks the row as busy during the request and has to be cleared at the end, or the
        // row would stay so.
        QVERIFY(!s.controller->activatingId().has_value());
        bool validated = false;
        for (const School &school : s.controller->schools())
            if (school.id == 30)
                validated = school.isValidatedSchool();
        QVERIFY(validated);
    }

    // A switch: confirmed, sent, then the user and the rights are read again
    // before every route is replaced by the home route.
    void switchSendsConnectThenReloadsTheSessionThenGoesHome()
    {
        // The view key alone is enough to switch, in line with canConnectToSchool.
        SchoolsScreen s({QStringLiteral("afficher_ecole")}, fourSchools());
        s.start(4);
        s.f.ui.dialogAnswer = true;
        // The start of the screen makes requests of its own. Clearing them makes index 0 below the
        // first request of the switch.
        s.f.backend.clearRequests();
        School donka;
        for (const School &school : s.controller->schools())
            if (school.id == 21)
                donka = school;
        QVERIFY(!s.controller->isCurrentSchool(donka));
        QCoro::waitFor(s.controller->connectToSchool(donka));
        QCOMPARE(s.f.ui.dialogs, QStringList{SchoolsController::kConnectDialog});
        QStringList sent;
        // Keeps the three kinds of request whose order matters and leaves out the others, such as
        // reads of the list.
        for (const QString &path : pathsOf(s.f.backend))
            if (path.contains(QLatin1String("/connect")) || path.endsWith(QLatin1String("/auth/me"))
                || path.endsWith(QLatin1String("/auth/me/permissions")))
                sent << path;
        // At least three and not exactly three: a read may be repeated. The order is pinned by the
        // first two entries and by the last one. QVERIFY2 also guards at(0) and at(1), which need
        // those entries to exist.
        QVERIFY2(sent.size() >= 3, qPrintable(sent.join(QLatin1Char('\n'))));
        QCOMPARE(sent.at(0), QStringLiteral("POST /api/instances/21/connect"));
        QCOMPARE(sent.at(1), QStringLiteral("GET /api/auth/me"));
        QCOMPARE(sent.last(), QStringLiteral("GET /api/auth/me/permissions"));
        QCOMPARE(s.f.ui.routes, QStringList{QStringLiteral("replaceAll:/home")});
        // The session now holds the user read after the switch. The same School value that was not
        // the current one before has become it, since isCurrentSchool goes by the session and not
        // by the copy.
        QCOMPARE(s.f.session->user()->instanceId, std::optional<qint64>(21));
        QVERIFY(s.controller->isCurrentSchool(donka));
        QVERIFY(!s.controller->connectingId().has_value());
    }

    // Refused without a request: a school not validated, the current one,
    // and a dialog closed without confirming.
    void switchRefusals()
    {
        SchoolsScreen s({QStringLiteral("afficher_ecole")}, fourSchools());
        s.start(4);
        s.f.backend.clearRequests();
        QList<School> byId;
        // The outer loop runs over the ids, so byId holds 22, 12 and 21 in that order whatever the
        // sort of the list: pending, current, then a school that could be switched to.
        for (const qint64 id : {22, 12, 21})
            for (const School &school : s.controller->schools())
                if (school.id == id)
                    byId << school;
        QCoro::waitFor(s.controller->connectToSchool(byId.at(0)));
        QCoro::waitFor(s.controller->connectToSchool(byId.at(1)));
        // An empty QVariant stands for a dialog closed without an answer, as opposed to the true
        // of a confirmed switch.
        s.f.ui.dialogAnswer = QVariant();
        QCoro::waitFor(s.controller->connectToSchool(byId.at(2)));
        // Two notices for three refusals: closing the dialog is the user's own choice and is not
        // commented on. The single dialog counted below shows that the first two are refused
        // before it is opened.
        QCOMPARE(s.f.ui.notices.size(), 2);
        QCOMPARE(s.f.ui.notices.at(0).message, AppTranslations::tr(QStringLiteral("schools_activate_before_connect")));
        QCOMPARE(s.f.ui.notices.at(1).message, AppTranslations::tr(QStringLiteral("schools_connect_already")));
        QCOMPARE(s.f.ui.dialogs.size(), 1);
        QCOMPARE(s.f.backend.requests().size(), 0);
        QVERIFY(s.f.ui.routes.isEmpty());
    }

    // The form: a creation without a logo is refused before anything is
    // sent; checks answer the form's texts.
    void formChecks()
    {
        SchoolsScreen s(kAllKeys, fourSchools(), QStringLiteral("brindel"));
        s.start(4);
        s.controller->prepareForAdd();
        // The controller keeps one form object and refills it, so this pointer is still good after
        // prepareForEdit further down.
        SchoolForm *form = s.controller->form();
        QVERIFY(form->value(SchoolForm::kCode).startsWith(QLatin1String("SCH-")));
        // Each value misses its rule by little: one character for a minimum of two, an address
        // without a dot in its domain, 256 characters for a maximum of 255, and a number of five
        // digits. The administrator's first name is left unset.
        form->setValue(SchoolForm::kNom, QStringLiteral("L"));
        form->setValue(SchoolForm::kEmail, QStringLiteral("contact@ecole"));
        form->setValue(SchoolForm::kDevise, QString(256, QLatin1Char('x')));
        form->setValue(SchoolForm::kTelephone, QStringLiteral("62200"));
        QVERIFY(!form->validate());
        QCOMPARE(form->errorText(SchoolForm::kNom), QStringLiteral("Le nom doit contenir au moins 2 caractères"));
        QCOMPARE(form->errorText(SchoolForm::kEmail), QStringLiteral("Email invalide"));
        QCOMPARE(form->errorText(SchoolForm::kDevise), QStringLiteral("Maximum 255 caractères"));
        QCOMPARE(form->errorText(SchoolForm::kTelephone), QStringLiteral("Invalid Mobile Number"));
        QCOMPARE(form->errorText(SchoolForm::kAdminPrenom), QStringLiteral("Le prénom est requis"));
        // The same fields at the edge of what is accepted: the name's length is counted as typed,
        // so two blanks reach the minimum; 255 characters are the maximum itself; spaces inside a
        // phone number are allowed.
        form->setValue(SchoolForm::kNom, QStringLiteral("  "));
        form->setValue(SchoolForm::kEmail, QStringLiteral("contact@ecole.gn"));
        form->setValue(SchoolForm::kDevise, QString(255, QLatin1Char('x')));
        form->setValue(SchoolForm::kTelephone, QStringLiteral("622 00 01 11"));
        form->setValue(SchoolForm::kAdresse, QStringLiteral("Kaloum"));
        form->setValue(SchoolForm::kAdminNom, QStringLiteral("Bah"));
        form->setValue(SchoolForm::kAdminPrenom, QStringLiteral("Ousmane"));
        form->setValue(SchoolForm::kAdminEmail, QStringLiteral("ousmane@ecole.gn"));
        form->setValue(SchoolForm::kAdminTelephone, QStringLiteral("622000222"));
        form->setValue(SchoolForm::kAdminProfession, QStringLiteral("Directeur"));
        form->setValue(SchoolForm::kAdminAdresse, QStringLiteral("Ratoma"));
        QVERIFY(form->validate());
        s.f.backend.clearRequests();
        // The fields have just passed validate(), so the missing logo is what stops the save. The
        // outcome is kept for the screen to show, and the count below proves that no request left.
        QVERIFY(!QCoro::waitFor(s.controller->saveSchool()));
        QVERIFY(s.controller->lastSaveOutcome().has_value());
        QCOMPARE(s.f.backend.count("POST", "/instances"), 0);
        // An edit does not check the administrator.
        s.controller->prepareForEdit(s.controller->schools().first());
        QVERIFY(form->validate());
    }

    // A picked logo becomes a JPEG of at most 512 px in the data folder; a
    // creation sends it with the form and the administrator, and the list
    // shows the new establishment. Offline, the creation is kept here.
    void pickedLogoIsScaledAndSentWithTheCreation()
    {
        SchoolsScreen s(kAllKeys, fourSchools(), QStringLiteral("brindel"));
        // Plays the back end's part: it gives the new school the next id and adds it to the rows,
        // so that a later read of the list finds it. left(19) keeps the media type without its
        // boundary, as "multipart/form-data" is 19 characters long.
        s.f.backend.on("POST", "/instances", [&s](const testsupport::RecordedRequest &r) {
            QJsonObject row = serverSchool(s.resource->nextId++, QStringLiteral("Nouvelle école"));
            row.insert("created_from", QString::fromLatin1(r.header("content-type").left(19)));
            s.resource->rows().append(row);
            return ScriptedAnswer::json(201, Envelope().success(true).message("École créée").data(row));
        });
        s.start(4);
        const QString picked = s.f.dir.filePath(QStringLiteral("grand_logo.png"));
        QImage big(1200, 800, QImage::Format_ARGB32);
        big.fill(Qt::darkBlue);
        QVERIFY(big.save(picked, "PNG"));
        s.f.ui.pickedFile = picked;
        s.controller->prepareForAdd();
        QCoro::waitFor(s.controller->pickLogoFromGallery());
        SchoolForm *form = s.controller->form();
        QVERIFY(form->logoFile().has_value());
        // The form must hold the copy made in the data folder, not the path of the picked file.
        QVERIFY(AppDataFolder::containedFile(*form->logoFile()).has_value());
        QImageReader reader(*form->logoFile());
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        // The longer side goes from 1200 to 512 and the other follows: 800 × 512 / 1200 = 341.3,
        // so 341.
        QCOMPARE(reader.size(), QSize(512, 341));

        // The administrator's email is left empty on purpose, so the first validate() below fails;
        // filling that one field is then enough to save.
        const FormValues values{{SchoolForm::kNom, "Nouvelle école"},          {SchoolForm::kEmail, "nouvelle@ecole.gn"},
                                {SchoolForm::kTelephone, "622000333"},         {SchoolForm::kAdresse, "Matoto"},
                                {SchoolForm::kAdminNom, "Bah"},                {SchoolForm::kAdminPrenom, "Ousmane"},
                                {SchoolForm::kAdminEmail, ""},                 {SchoolForm::kAdminTelephone, "622000222"},
                                {SchoolForm::kAdminProfession, "Directeur"},   {SchoolForm::kAdminAdresse, "Ratoma"}};
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            form->setValue(it.key(), it.value());
        QVERIFY(!form->validate());
        form->setValue(SchoolForm::kAdminEmail, QStringLiteral("ousmane@ecole.gn"));
        QVERIFY(QCoro::waitFor(s.controller->saveSchool()));
        QVERIFY(!s.controller->lastWriteKeptLocally());
        const QList<testsupport::RecordedRequest> sent = s.f.backend.requestsTo("POST", "/instances");
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().header("content-type").startsWith("multipart/form-data"));
        // The name sent is that of the scaled copy, not grand_logo.png. The next check looks for
        // "Nouvelle" without the accented word, so it does not depend on how accents are encoded
        // in the body.
        QVERIFY(sent.first().body.contains("name=\"logo\"; filename=\"school_logo_"));
        QVERIFY(sent.first().body.contains("Nouvelle"));
        // Waits, because the new read of the list may end after saveSchool has answered: four
        // schools and the new one make five.
        QTRY_COMPARE(s.controller->schools().size(), 5);

        s.f.goOffline();
        // The fake port hands its answer over once.
        s.f.ui.pickedFile = picked;
        s.controller->prepareForAdd();
        QCoro::waitFor(s.controller->pickLogoFromGallery());
        QVERIFY(form->logoFile().has_value());
        // The values still hold the empty administrator's email, so this loop blanks it again and
        // it has to be set once more below.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            form->setValue(it.key(), it.value());
        form->setValue(SchoolForm::kAdminEmail, QStringLiteral("ousmane@ecole.gn"));
        form->setValue(SchoolForm::kNom, QStringLiteral("École hors ligne"));
        // A creation kept on the device counts as saved, so the answer is true as it is online;
        // lastWriteKeptLocally is what tells the two apart.
        QVERIFY(QCoro::waitFor(s.controller->saveSchool()));
        QVERIFY(s.controller->lastWriteKeptLocally());
        // Still the one request of the online creation: the second one did not reach the back end.
        QCOMPARE(s.f.backend.count("POST", "/instances"), 1);
    }
};

// The moc file included below is needed because a class with Q_OBJECT is declared in this .cpp and
// not in a header.
TAVELO_TEST(SchoolsControllerTest)

#include "schools_controller_test.moc"
