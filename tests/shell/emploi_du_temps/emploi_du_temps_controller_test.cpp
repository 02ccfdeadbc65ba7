// The timetable's controller over the course service, the fake back end and
// a real database file: the course of each cell, the form's rules and
// lists, the save and delete shown at once, the rights and the loads.
#include "tests/shell/emploi_du_temps/emploi_world.h"
#include "tests/support/test_registry.h"

#include "app/core/constants/timetable_metrics.h"
#include "app/core/constants/timetable_palette.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"

using namespace app;
using emploitest::EmploiWorld;

namespace {

// A course with the fixed class 3, subject 1 and teacher 20, so that a test names only what it is
// about. The end defaults to 10:00 whatever the start, which matters only to tests that look at
// the end.
Cour course(qint64 id, const QString &jour, const QString &debut, const QString &fin = QStringLiteral("10:00"))
{
    Cour c;
    c.id = id;
    c.jour = jour;
    c.heureDebut = debut;
    c.heureFin = fin;
    c.classeId = 3;
    c.matiereId = 1;
    c.utilisateurId = 20;
    return c;
}

// Joins title and message of each notice. Comparing the whole list also catches a notice too many,
// which a look at the last one would miss.
QStringList notices(const testsupport::FakeUiPort &ui)
{
    QStringList out;
    for (const auto &n : ui.notices)
        out << n.title + QStringLiteral(": ") + n.message;
    return out;
}

// An item without a readable id becomes -1 and is not skipped, so it shows up as a difference in
// the comparison.
QList<qint64> teacherIds(const QList<QVariantMap> &items)
{
    QList<qint64> ids;
    for (const QVariantMap &item : items)
        ids << EmploiDuTempsController::mapId(item).value_or(-1);
    return ids;
}

} // namespace

// Each test builds its own EmploiWorld and takes a controller from it, so no course, notice or
// request passes from one test to another. Qt runs a test once for each row of the function with
// the same name ending in _data. Loads started by a selection are awaited with settle(), and the
// controller's coroutines with QCoro::waitFor().
class EmploiDuTempsControllerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations"));
        // The notices and labels are compared in French, so the locale is set before the first
        // test and withdrawn after the last.
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }
    // Empties the shared registry after each row as well as after each plain test, so the next
    // world starts with its own services.
    void cleanup() { ServiceRegistry::instance().clear(); }

    // The course a cell shows: the first whose day is exactly the cell's
    // and whose start falls in the cell's hour, whatever its end.
    void courseOfACell_data()
    {
        QTest::addColumn<QString>("jour");
        QTest::addColumn<QString>("hour");
        QTest::addColumn<qint64>("found"); // 0: none
        // The ids refer to the six courses put in the list by the test below; 0 can mean none
        // because those ids start at 1.
        QTest::newRow("starts at the hour") << "Mardi" << "08:00" << qint64(1);
        QTest::newRow("a later hour of the same course") << "Mardi" << "09:00" << qint64(0);
        // Course 3 starts at 08:30, and only the hour of the start counts, so the 08:00 cell holds
        // it.
        QTest::newRow("starts half past") << "Jeudi" << "08:00" << qint64(3);
        // Days are compared with their case, on both sides: neither "mardi" asked for "Mardi", nor
        // "Mercredi" asked for a stored "mercredi", finds anything.
        QTest::newRow("day asked in lower case") << "mardi" << "08:00" << qint64(0);
        QTest::newRow("day stored in lower case") << "Mercredi" << "08:00" << qint64(0);
        // Courses 4 (10:00) and 5 (10:45) both fall in hour 10; the one added first wins.
        QTest::newRow("two at one hour: the first") << "Lundi" << "10:00" << qint64(4);
        // The lookup itself accepts 06:00, although the grid has no such row; the loop at the end
        // of the test checks the grid's side.
        QTest::newRow("before the first row") << "Lundi" << "06:00" << qint64(6);
        QTest::newRow("no row holds it") << "Lundi" << "07:00" << qint64(0);
        QTest::newRow("unreadable hour") << "Mardi" << "x" << qint64(0);
    }
    void courseOfACell()
    {
        QFETCH(QString, jour);
        QFETCH(QString, hour);
        QFETCH(qint64, found);
        EmploiWorld w;
        // No class is selected, so nothing but the courses added here is in the list, and the
        // order of adding decides which of two comes first.
        auto c = w.controller();
        for (const Cour &cour : {course(1, "Mardi", "08:00"), course(2, "mercredi", "08:00"), course(3, "Jeudi", "08:30"),
                                 course(4, "Lundi", "10:00"), course(5, "Lundi", "10:45"), course(6, "Lundi", "06:00")})
            c->applyCourToLocalList(cour, false);
        const auto cell = c->getCoursAt(jour, hour);
        QCOMPARE(cell ? cell->id : qint64(0), found);
        // A course starting at 06:00 is in no row of the grid.
        for (const QString &row : EmploiDuTempsController::hours())
            QVERIFY(!c->getCoursAt(QStringLiteral("Lundi"), row) || c->getCoursAt(QStringLiteral("Lundi"), row)->id != 6);
    }

    void hourOfATime_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<int>("hour"); // -1: none
        // The hour is read from the start of the text and the minutes play no part. A colon is not
        // needed, but two characters are: "09" gives 9 while "8" gives none.
        QTest::newRow("hour and minutes") << "08:30" << 8;
        QTest::newRow("late") << "18:00" << 18;
        QTest::newRow("no colon") << "09" << 9;
        QTest::newRow("one character") << "8" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("not a number") << "ab:00" << -1;
    }
    void hourOfATime()
    {
        QFETCH(QString, time);
        QFETCH(int, hour);
        // The absence of a value becomes -1, which no real hour can equal.
        QCOMPARE(EmploiDuTempsController::hourFromTime(time).value_or(-1), hour);
    }

    // The time picker starts from the field's text, held within a day.
    void timeOfAField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("time");
        // An empty text, one without a colon or one with an unreadable hour falls back to 08:00 as
        // a whole.
        QTest::newRow("plain") << "09:05" << "09:05";
        QTest::newRow("empty") << "" << "08:00";
        QTest::newRow("no colon") << "1030" << "08:00";
        // Hour and minute are limited separately: 25 becomes 23 and 75 becomes 59. Likewise -3 and
        // -4 both become 0.
        QTest::newRow("above the day") << "25:75" << "23:59";
        QTest::newRow("below the day") << "-3:-4" << "00:00";
        QTest::newRow("letters") << "ab:cd" << "08:00";
        // When only the minute is unreadable, the hour is kept and the minute becomes 0.
        QTest::newRow("minute unreadable") << "14:xx" << "14:00";
    }
    void timeOfAField()
    {
        QFETCH(QString, text);
        QFETCH(QString, time);
        const QTime parsed = EmploiDuTempsController::parseTime(text);
        // Compared after formatting, so the row also checks that both parts are written with two
        // digits, as in "09:05".
        QCOMPARE(EmploiDuTempsController::formatTime(parsed.hour(), parsed.minute()), time);
    }

    // Ten colour pairs: an id of 1 or more takes id modulo 10, anything
    // else the first.
    void palettes_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<bool>("given");
        QTest::addColumn<int>("palette");
        // 23 modulo 10 is 3. At 10 the remainder is 0, so that id shares the first pair with the
        // ids that are not positive.
        QTest::newRow("23") << qint64(23) << true << 3;
        QTest::newRow("12") << qint64(12) << true << 2;
        QTest::newRow("10") << qint64(10) << true << 0;
        QTest::newRow("9") << qint64(9) << true << 9;
        QTest::newRow("0") << qint64(0) << true << 0;
        QTest::newRow("negative") << qint64(-7) << true << 0;
        // `given` is false here, so the id in the row is ignored and the lookup receives no value
        // at all.
        QTest::newRow("none") << qint64(0) << false << 0;
    }
    void palettes()
    {
        QFETCH(qint64, id);
        QFETCH(bool, given);
        QFETCH(int, palette);
        const std::optional<qint64> value = given ? std::optional<qint64>(id) : std::nullopt;
        QCOMPARE(TimetablePalette::indexOf(value), palette);
        // The test goes by index and by colour, so a lookup that computed its index differently
        // from indexOf() would be caught.
        QCOMPARE(TimetablePalette::of(value).strong, TimetablePalette::at(palette).strong);
        // Every pair is a strong colour on a much lighter one.
        QVERIFY(TimetablePalette::at(palette).light.lightness() > TimetablePalette::at(palette).strong.lightness() + 60);
    }

    // The grid's sizes from the window's width.
    void gridSizes_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<int>("gutter");
        QTest::addColumn<double>("column");
        QTest::addColumn<int>("header");
        // The column is the width less gutter and 24, shared by seven days: (779 - 52 - 24) / 7 is
        // about 100.4, above the compact minimum of 96.
        QTest::newRow("779") << 779 << true << 52 << (779.0 - 52 - 24) / 7 << 50;
        // One pixel more and the compact form ends. The share would be 704 / 7, about 100.6, but a
        // column is now at least 120 wide, and the day header goes from 50 to 48.
        QTest::newRow("780") << 780 << false << 52 << 120.0 << 48;
        QTest::newRow("1400") << 1400 << false << 52 << (1400.0 - 52 - 24) / 7 << 48;
        // Here the share, 624 / 7 or about 89.1, is under 96, so the minimum applies and the seven
        // columns are wider than the window.
        QTest::newRow("700") << 700 << true << 52 << 96.0 << 50;
        // The gutter shrinks to 46 on a narrow window; the share of about 45.7 is again replaced
        // by 96.
        QTest::newRow("390") << 390 << true << 46 << 96.0 << 50;
    }
    void gridSizes()
    {
        QFETCH(int, width);
        QFETCH(bool, compact);
        QFETCH(int, gutter);
        QFETCH(double, column);
        QFETCH(int, header);
        const TimetableMetrics m = TimetableMetrics::forWindowWidth(width);
        QCOMPARE(m.compact, compact);
        QCOMPARE(m.gutterWidth, gutter);
        // QCOMPARE allows a small relative difference between doubles, so the fractions need not
        // be computed in the same order as in the code.
        QCOMPARE(m.columnWidth, column);
        QCOMPARE(m.dayHeaderHeight, header);
        QCOMPARE(m.bodyWidth(), 7 * column);
    }

    // Checks before anything is sent: every field, and a start before the
    // end; the form stays open.
    void formChecks_data()
    {
        // `change` names the single thing that is spoiled in an otherwise complete form, and `key`
        // the translation of the notice it must cause.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("key");
        QTest::newRow("no subject") << "matiere" << "emploi_form_incomplete";
        QTest::newRow("no teacher") << "enseignant" << "emploi_form_incomplete";
        QTest::newRow("no group") << "groupe" << "emploi_form_incomplete";
        QTest::newRow("no day") << "jour" << "emploi_form_incomplete";
        QTest::newRow("no end") << "fin" << "emploi_form_incomplete";
        QTest::newRow("10:00 to 09:00") << "backwards" << "emploi_heure_invalid";
        QTest::newRow("equal times") << "equal" << "emploi_heure_invalid";
    }
    void formChecks()
    {
        QFETCH(QString, change);
        QFETCH(QString, key);
        EmploiWorld w;
        auto c = w.controller(QVariantMap{});
        c->selectClasse(3);
        EmploiWorld::settle(*c);
        QCoro::waitFor(c->showAddForm());
        // Subject and teacher are the choices the add form does not fill in. With them the form is
        // complete, so the refusal can only come from the change made next.
        c->setFormMatiereId(1);
        c->setFormEnseignantId(20);
        if (change == QLatin1String("matiere"))
            c->setFormMatiereId(0);
        else if (change == QLatin1String("enseignant"))
            c->setFormEnseignantId(0);
        else if (change == QLatin1String("groupe"))
            c->setFormGroupeId(0);
        else if (change == QLatin1String("jour"))
            c->setFormJour(QString());
        else if (change == QLatin1String("fin"))
            c->setFormHeureFin(QString());
        else if (change == QLatin1String("backwards")) {
            c->setFormHeureDebut(QStringLiteral("10:00"));
            c->setFormHeureFin(QStringLiteral("09:00"));
        } else {
            // The remaining case, "equal": the end must be strictly later than the start, so 09:00
            // to 09:00 is refused like a backwards pair.
            c->setFormHeureDebut(QStringLiteral("09:00"));
            c->setFormHeureFin(QStringLiteral("09:00"));
        }
        // Loading the class has sent requests, so the logs are emptied to make the checks below
        // cover submitForm() alone.
        w.f.backend.clearRequests();
        w.f.ui.notices.clear();
        // False means that the course was not saved and the form should stay open.
        QVERIFY(!QCoro::waitFor(c->submitForm()));
        QCOMPARE(notices(w.f.ui), QStringList{QStringLiteral("Erreur: ") + AppTranslations::tr(key)});
        QCOMPARE(w.f.backend.count("POST", "/cours"), 0);
        // Class 3 starts with 12 courses; the refused form must not have added a thirteenth.
        QCOMPARE(c->cours().size(), 12);
    }

    // The teachers a class offers: all when no teacher carries its classes;
    // otherwise those assigned to it, and an edited course's own teacher
    // first even when no longer assigned.
    void teachersOfAClass_data()
    {
        QTest::addColumn<bool>("assignments");
        QTest::addColumn<qint64>("classe");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QList<qint64>>("offered");
        // The world is told to give the teachers no classes. Nothing can then be excluded, so all
        // three are offered even for class 3.
        QTest::newRow("nothing known") << false << qint64(3) << false << QList<qint64>{20, 21, 22};
        // Class 0 stands for no choice, and no choice means no narrowing.
        QTest::newRow("no class chosen") << true << qint64(0) << false << QList<qint64>{20, 21, 22};
        QTest::newRow("class 3") << true << qint64(3) << false << QList<qint64>{20};
        QTest::newRow("class 4, an id as text") << true << qint64(4) << false << QList<qint64>{21};
        // Class 4 offers 21 only. The edited course belongs to 22, who is put in front so that
        // opening the form does not silently lose the teacher.
        QTest::newRow("edited course keeps its teacher") << true << qint64(4) << true << QList<qint64>{22, 21};
    }
    void teachersOfAClass()
    {
        QFETCH(bool, assignments);
        QFETCH(qint64, classe);
        QFETCH(bool, editing);
        QFETCH(QList<qint64>, offered);
        EmploiWorld w(emploitest::allEmploiKeys(), assignments);
        auto c = w.controller();
        EmploiWorld::settle(*c);
        // An edit opens the form on a course of teacher 22, who is assigned to neither class of
        // the rows above. The form must show that teacher before the offered list is even looked
        // at.
        if (editing) {
            Cour cour = course(77, "Lundi", "08:00");
            cour.classeId = classe;
            cour.utilisateurId = 22;
            QCoro::waitFor(c->showEditForm(cour));
            QCOMPARE(c->form().enseignantId, qint64(22));
        } else {
            QCoro::waitFor(c->showAddForm());
        }
        QCOMPARE(teacherIds(c->enseignantsForClasse(classe)), offered);
    }

    // A class chosen in teacher mode drops a teacher it does not offer.
    void classChoiceDropsAnUnassignedTeacher()
    {
        EmploiWorld w;
        // The id comes as text, as route arguments may, and still selects teacher 21.
        auto c = w.controller(QVariantMap{{"utilisateur_id", "21"}, {"nom", "Sékou Camara"}});
        EmploiWorld::settle(*c);
        QCOMPARE(c->selectedEnseignantId(), std::optional<qint64>(21));
        QCoro::waitFor(c->showAddForm());
        QVERIFY(!c->formClasseLocked());
        QCOMPARE(c->form().enseignantId, qint64(21));
        // Teacher 21 is assigned to class 4 but not to class 3, so the first choice keeps the
        // teacher and the second resets it to 0. The form then counts as incomplete until another
        // is chosen.
        c->setFormClasseId(4);
        QCOMPARE(c->form().enseignantId, qint64(21));
        c->setFormClasseId(3);
        QCOMPARE(c->form().enseignantId, qint64(0));
    }

    // The add form in class mode: the class locked, Monday from 07:00 to
    // 08:00, the first group; a start at 18:00 ends at 07:00 (refused later).
    void addFormDefaults()
    {
        EmploiWorld w;
        auto c = w.controller();
        c->selectClasse(3);
        EmploiWorld::settle(*c);
        QCoro::waitFor(c->showAddForm());
        // Comparing the whole list also checks that the dialog was opened once.
        QCOMPARE(w.f.ui.dialogs, QStringList{QString::fromLatin1(EmploiDuTempsController::kFormDialog)});
        QVERIFY(c->formClasseLocked());
        QCOMPARE(c->form().classeId, qint64(3));
        // Group 4 is picked by the form itself, which is why the other tests submit without
        // setting a group.
        QCOMPARE(c->form().groupeId, qint64(4));
        QCOMPARE(c->form().jour, QStringLiteral("Lundi"));
        QCOMPARE(c->form().heureDebut, QStringLiteral("07:00"));
        QCOMPARE(c->form().heureFin, QStringLiteral("08:00"));
        // The end is normally the next hour of the grid. After 18:00 there is none, so it wraps to
        // the first, 07:00.
        QCoro::waitFor(c->showAddForm(std::nullopt, QStringLiteral("18:00")));
        QCOMPARE(c->form().heureFin, QStringLiteral("07:00"));

        // A course whose class the lists lack shows it first, as "Classe #".
        Cour orphan = course(90, "Lundi", "08:00");
        // Class 41 is in none of the lists. Without an entry of its own the form would have no
        // label for the course's class, and saving could change it unnoticed.
        orphan.classeId = 41;
        QCoro::waitFor(c->showEditForm(orphan));
        QCOMPARE(c->formClasseItems().first().value("nom").toString(), QStringLiteral("Classe #41"));
        QVERIFY(c->formClasseLocked());
    }

    // A save shows the course at once; kept locally it is orange with the
    // service's words. An edit that takes a course to another class drops
    // it from the class shown.
    void savesShowAtOnce()
    {
        EmploiWorld w;
        auto c = w.controller();
        c->selectClasse(3);
        EmploiWorld::settle(*c);
        QCOMPARE(c->cours().size(), 12);

        // Sunday at 17:00 is given explicitly, and the lookup by cell further down relies on that
        // cell being free.
        QCoro::waitFor(c->showAddForm(QStringLiteral("Dimanche"), QStringLiteral("17:00"), QStringLiteral("18:00")));
        c->setFormMatiereId(2);
        c->setFormEnseignantId(20);
        // The connection is cut only after the form is open, so the save alone has to cope with
        // being offline.
        w.f.goOffline();
        QVERIFY(QCoro::waitFor(c->submitForm()));
        QCOMPARE(c->cours().size(), 13);
        const Cour added = c->cours().last();
        // A negative id marks a course that exists only on this device so far.
        QVERIFY(added.id < 0);
        QCOMPARE(c->getCoursAt(QStringLiteral("Dimanche"), QStringLiteral("17:00"))->id, added.id);
        QCOMPARE(w.f.ui.notices.last().tone, WriteOutcome::Tone::Warning);
        QCOMPARE(w.f.ui.notices.last().message, QStringLiteral("Cours créé localement (sera synchronisé plus tard)"));
        // Back online before the edit, so the second save is accepted by the back end and its
        // notice is a success, not a warning.
        w.f.goOnline();

        const Cour moved = c->cours().first();
        QCoro::waitFor(c->showEditForm(moved));
        QVERIFY(c->formClasseLocked());
        // The class is locked on screen; the controller still takes a change.
        c->setFormClasseId(4);
        // Set after the class, because a class change can reset the teacher to 0, and submitForm()
        // refuses a form without a teacher.
        c->setFormEnseignantId(20);
        QVERIFY(QCoro::waitFor(c->submitForm()));
        QCOMPARE(w.f.ui.notices.last().tone, WriteOutcome::Tone::Success);
        // The 13 courses become 12: the moved one left class 3, while the one created offline is
        // still shown.
        QCOMPARE(c->cours().size(), 12);
        for (const Cour &cour : c->cours())
            QVERIFY(cour.id != moved.id);
        // Looked up in the fake back end, to show that the move was really sent and not only
        // removed from the list.
        QCOMPARE(w.cours->find(moved.id)->value("classe_id").toInteger(), 4);
    }

    // A refused save keeps the dialog open and the list as it was.
    void refusedSaveChangesNothing()
    {
        EmploiWorld w;
        auto c = w.controller();
        c->selectClasse(3);
        EmploiWorld::settle(*c);
        // Queued before the save as the answer to the next POST. It carries a general message and
        // one for the field, so the last check can tell which is shown: it is the field's.
        w.f.backend.enqueue("POST", "/cours",
                            testsupport::ScriptedAnswer::json(
                                422, testsupport::Envelope().success(false).message("Invalide").errors(
                                         QJsonObject{{"heure_debut", QJsonArray{"Créneau déjà pris"}}})));
        QCoro::waitFor(c->showAddForm(QStringLiteral("Lundi"), QStringLiteral("08:00")));
        c->setFormMatiereId(1);
        c->setFormEnseignantId(20);
        QVERIFY(!QCoro::waitFor(c->submitForm()));
        // The course is shown at once only when the save is accepted or kept locally, so a refusal
        // must leave the 12 courses.
        QCOMPARE(c->cours().size(), 12);
        QCOMPARE(w.f.ui.notices.last().tone, WriteOutcome::Tone::Error);
        QCOMPARE(w.f.ui.notices.last().message, QStringLiteral("Créneau déjà pris"));
    }

    // Deleting asks first; the course leaves the list unless refused.
    void deletions()
    {
        EmploiWorld w;
        auto c = w.controller();
        c->selectClasse(3);
        EmploiWorld::settle(*c);
        const Cour first = c->cours().first();
        // First round: the user says no, so the course stays and no request leaves.
        w.f.ui.confirmAnswer = false;
        QCoro::waitFor(c->confirmDelete(first));
        QCOMPARE(c->cours().size(), 12);
        QCOMPARE(w.f.backend.count("DELETE", QStringLiteral("/cours/%1").arg(first.id)), 0);

        w.f.ui.confirmAnswer = true;
        // Second round: the user agrees but the back end refuses with 409. The course stays and
        // the back end's own words are shown.
        w.f.backend.enqueue("DELETE", "/cours/{}",
                            testsupport::ScriptedAnswer::json(409, testsupport::Envelope().success(false).message("Lié")));
        QCoro::waitFor(c->confirmDelete(first));
        QCOMPARE(c->cours().size(), 12);
        QCOMPARE(w.f.ui.notices.last().message, QStringLiteral("Lié"));

        // Third round: offline, the deletion is kept on the device. The course leaves the list,
        // and the warning tone tells that the back end does not know yet.
        w.f.goOffline();
        QCoro::waitFor(c->confirmDelete(first));
        QCOMPARE(c->cours().size(), 11);
        QCOMPARE(w.f.ui.notices.last().tone, WriteOutcome::Tone::Warning);
        // One question for each of the three attempts; an earlier yes is not remembered.
        QCOMPARE(w.f.ui.confirmations.size(), 3);
    }

    // Without a right, the action shows the red notice and sends nothing.
    void rights_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::newRow("create") << "créer_emploi_du_temps";
        QTest::newRow("edit") << "modifier_emploi_du_temps";
        QTest::newRow("delete") << "supprimer_emploi_du_temps";
    }
    void rights()
    {
        QFETCH(QString, missing);
        QStringList keys = emploitest::allEmploiKeys();
        // The other rights are kept, so only the missing one can explain the refusal.
        keys.removeAll(missing);
        EmploiWorld w(keys);
        auto c = w.controller();
        c->selectClasse(3);
        EmploiWorld::settle(*c);
        // Drops what the load may have shown, because the check below compares the full list of
        // notices.
        w.f.ui.notices.clear();
        const Cour first = c->cours().first();
        if (missing.startsWith(QStringLiteral("créer")))
            QCoro::waitFor(c->showAddForm());
        else if (missing.startsWith(QStringLiteral("modifier")))
            QCoro::waitFor(c->showEditForm(first));
        else
            QCoro::waitFor(c->confirmDelete(first));
        QCOMPARE(notices(w.f.ui), QStringList{QStringLiteral("Erreur: ") + AppTranslations::tr("common_no_permission")});
        // The right is checked first: neither the form nor the question before a deletion may
        // appear.
        QVERIFY(w.f.ui.dialogs.isEmpty());
        QVERIFY(w.f.ui.confirmations.isEmpty());
    }

    // A teacher on their own timetable sees it without the right, and
    // changes nothing; the right's holder picks any class.
    void ownTimetableIsReadOnly()
    {
        // The signed-in user has id 20, the same as the timetable's teacher, and holds no
        // timetable right at all. What they can see therefore comes only from being that teacher.
        QJsonObject teacher = testsupport::SessionRoutes::sampleUser(20, QStringLiteral("Enseignant"));
        EmploiWorld w(QStringList{QStringLiteral("afficher_classe")}, true, teacher);
        const QVariantMap own{{"utilisateur_id", 20}, {"nom", "Awa Diallo"}};
        QVERIFY(EmploiDuTempsController::isOwnTeacherTimetable(own));
        // The same user asking for teacher 21 is not on their own timetable.
        QVERIFY(!EmploiDuTempsController::isOwnTeacherTimetable(QVariantMap{{"utilisateur_id", 21}}));
        auto c = w.controller(own);
        EmploiWorld::settle(*c);
        QVERIFY(c->canView());
        QVERIFY(!c->canCreate() && !c->canEdit() && !c->canDelete());
        QVERIFY(!c->canChooseClasse());
        QCOMPARE(c->selectedEnseignantId(), std::optional<qint64>(20));
        // The request itself must be limited to teacher 20, so the back end is not asked for other
        // timetables.
        QCOMPARE(w.f.backend.requestsTo("GET", "/cours").last().query.queryItemValue("utilisateur_id"),
                 QStringLiteral("20"));
        // None of the three ways to change the selection may work here: choosing a class, the
        // screen's arguments, or choosing another teacher.
        c->selectClasse(3);
        QCOMPARE(c->selectedEnseignantId(), std::optional<qint64>(20));
        c->applyScreenArguments(QVariantMap{{"enseignantId", 21}});
        c->selectEnseignant(21);
        QCOMPARE(c->selectedEnseignantId(), std::optional<qint64>(20));

        // With 21 in the route the same user has no access, and nothing is selected that could
        // start a load.
        auto other = w.controller(QVariantMap{{"utilisateur_id", 21}});
        QVERIFY(!other->canView());
        QVERIFY(!other->selectedEnseignantId());
    }

    // The arguments the screen reads: a number (truncated) selects, a text
    // does not; the class wins over the teacher.
    void screenArguments_data()
    {
        // In the two columns after this one, 0 stands for nothing selected.
        QTest::addColumn<QVariant>("arguments");
        QTest::addColumn<qint64>("classe");
        QTest::addColumn<qint64>("teacher");
        QTest::newRow("class 12") << QVariant(QVariantMap{{"classeId", 12}}) << qint64(12) << qint64(0);
        QTest::newRow("class 12.0") << QVariant(QVariantMap{{"classeId", 12.0}}) << qint64(12) << qint64(0);
        // Text is ignored here, unlike the route argument `utilisateur_id`, for which the next
        // test expects "12" to work.
        QTest::newRow("class as text") << QVariant(QVariantMap{{"classeId", "12"}}) << qint64(0) << qint64(0);
        // Only one of the two modes can be active, so with both ids given the teacher remains
        // unselected.
        QTest::newRow("both") << QVariant(QVariantMap{{"classeId", 3}, {"enseignantId", 20}}) << qint64(3) << qint64(0);
        QTest::newRow("teacher") << QVariant(QVariantMap{{"enseignantId", 21}, {"enseignantNom", "S. Camara"}})
                                 << qint64(0) << qint64(21);
        QTest::newRow("not a map") << QVariant(QStringLiteral("classeId=3")) << qint64(0) << qint64(0);
    }
    void screenArguments()
    {
        QFETCH(QVariant, arguments);
        QFETCH(qint64, classe);
        QFETCH(qint64, teacher);
        EmploiWorld w;
        auto c = w.controller();
        c->applyScreenArguments(arguments);
        QCOMPARE(c->selectedClasseId().value_or(0), classe);
        QCOMPARE(c->selectedEnseignantId().value_or(0), teacher);
        // Applying the arguments may have started a load; it is left to finish before the world it
        // uses is destroyed.
        EmploiWorld::settle(*c);
    }

    void teacherRouteArgument_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<qint64>("selected");
        // Text and number are both accepted for this argument, but the id must be above 0: neither
        // 0 nor "douze" selects anyone.
        QTest::newRow("12 as text") << QVariant(QStringLiteral("12")) << qint64(12);
        QTest::newRow("12") << QVariant(12) << qint64(12);
        QTest::newRow("0") << QVariant(0) << qint64(0);
        QTest::newRow("not a number") << QVariant(QStringLiteral("douze")) << qint64(0);
    }
    void teacherRouteArgument()
    {
        QFETCH(QVariant, value);
        QFETCH(qint64, selected);
        EmploiWorld w;
        auto c = w.controller(QVariantMap{{"utilisateur_id", value}, {"nom", "Prof"}});
        QCOMPARE(c->selectedEnseignantId().value_or(0), selected);
        EmploiWorld::settle(*c);
    }

    // An older load never replaces a newer one, whatever order the answers
    // come in; a failed reload keeps the list without an error.
    void staleLoadsNeverWin()
    {
        EmploiWorld w;
        // Gives class 4 a course of its own, id 300, so the list shows which of the two loads was
        // kept.
        w.cours->seed({emploitest::serverCourse(300, "Lundi", "08:00", 4, 2, 21)});
        // Class 3 answers after 600 ms and class 4 at once, so the load that was asked first comes
        // back last.
        w.cours->delay = [](const testsupport::RecordedRequest &r) {
            return r.query.queryItemValue("classe_id") == QLatin1String("3") ? 600 : 0;
        };
        auto c = w.controller();
        c->selectClasse(3);
        c->selectClasse(4);
        // Both classes asked; the older answer has come too.
        QTRY_VERIFY([&w]() {
            // Checks on the back end's side that both requests were sent. If the first had been
            // skipped, the rest of the test would pass without showing anything.
            QStringList asked;
            for (const auto &r : w.f.backend.requestsTo("GET", "/cours"))
                asked << r.query.queryItemValue("classe_id");
            return asked.contains(QStringLiteral("3")) && asked.contains(QStringLiteral("4"));
        }());
        EmploiWorld::settle(*c);
        // settle() may return once the newer load is done, so the network is drained as well to
        // let the late answer for class 3 arrive.
        QVERIFY(testsupport::settleNetwork());
        QCOMPARE(c->cours().size(), 1);
        QCOMPARE(c->cours().first().id, qint64(300));
        // The late answer must not leave the loading flag set either.
        QVERIFY(!c->isLoading());

        w.cours->delay = {};
        // Queued for the reload of class 4 further down, which is to fail with a 500 although the
        // connection is back.
        w.f.backend.enqueue("GET", "/cours", testsupport::ScriptedAnswer::json(500, testsupport::Envelope().success(false)));
        w.f.goOffline();
        // Taking the selection away empties the list, so the course found at the end must have
        // been read again and is not a leftover.
        c->selectClasse(std::nullopt);
        QVERIFY(c->cours().isEmpty());
        w.f.goOnline();
        c->selectClasse(4);
        EmploiWorld::settle(*c);
        // The failed read fell back on the local table, which holds 300.
        QCOMPARE(c->cours().size(), 1);
        QVERIFY(c->errorMessage().isEmpty());
    }

    // Nothing is written once the route is left.
    void closedControllerWritesNothing()
    {
        EmploiWorld w;
        // Each answer takes 300 ms, which leaves time to close the controller while its request is
        // still on the way.
        w.cours->delay = [](const testsupport::RecordedRequest &) { return 300; };
        auto c = w.controller();
        c->selectClasse(3);
        c->close();
        // Longer than the 300 ms delay, so the answer has had time to arrive; an empty list then
        // means that it was ignored and not merely late.
        QTest::qWait(500);
        QVERIFY(testsupport::settleNetwork());
        QVERIFY(c->cours().isEmpty());
    }
};

// Q_OBJECT is used inside this .cpp file, so its moc output is included right after the class is
// registered.
TAVELO_TEST(EmploiDuTempsControllerTest)
#include "emploi_du_temps_controller_test.moc"
