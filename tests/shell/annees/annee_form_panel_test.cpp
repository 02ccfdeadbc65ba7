// The year dialog over the controller's form: the instalment counter, the
// shares and their total, "Équilibrer", the name check, and how it looks at
// a phone's, a tablet's and a desktop's width.
#include "tests/shell/annees/annees_fixture.h"
#include "tests/support/render_at_widths.h"
#include "tests/support/test_registry.h"

#include "app/core/constants/theme_tokens.h"
#include "app/modules/annees/views/annee_form_panel.h"
#include "app/widgets/app_form_dialog.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"
#include "app/widgets/animation_clock.h"
#include "app/widgets/window_overlay.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

using namespace app;
using anneestest::YearsScreen;

namespace {

// Plays short scripts of clicks and keystrokes on the year dialog and compares what it displays
// with the form the controller holds. Each test calls addAnnee or editAnnee before the panel is
// built, so the panel finds its form already filled. Two tests build the panel directly; the other
// two open it over a host window through WindowOverlay, whose host is application-wide and is
// therefore set back to null before the window dies. Waiting matters, since the opening, the
// saving and the closing finish in the event loop.
const QStringList kFormSchoolEditor{QStringLiteral("modifier_ecole")};

// Runs one step of a script on the panel: "tranche", "mois", "plus",
// "minus", "balance", "type<i>:<text>" (typed, then Enter).
void runStep(AnneeFormPanel &panel, const QString &step)
{
    if (step == QLatin1String("tranche"))
        QTest::mouseClick(panel.byTrancheOption(), Qt::LeftButton);
    else if (step == QLatin1String("mois"))
        QTest::mouseClick(panel.byMonthOption(), Qt::LeftButton);
    else if (step == QLatin1String("plus"))
        QTest::mouseClick(panel.plusButton(), Qt::LeftButton);
    else if (step == QLatin1String("minus"))
        QTest::mouseClick(panel.minusButton(), Qt::LeftButton);
    else if (step == QLatin1String("balance"))
        QTest::mouseClick(panel.balanceButton(), Qt::LeftButton);
    else if (step.startsWith(QLatin1String("type"))) {
        // The index is what stands between "type" and the colon: in "type0:60" the colon is at
        // position 5, so mid(4, 1) gives "0".
        const int index = step.mid(4, step.indexOf(QLatin1Char(':')) - 4).toInt();
        // The index must lie within the current number of shares, so a script has to play
        // "tranche" before any "type" step.
        QLineEdit *field = panel.shareFields().at(index);
        field->setFocus();
        // The selection makes the typed text replace the share already shown; without it "60"
        // would be added to "33.3".
        field->selectAll();
        QTest::keyClicks(field, step.section(QLatin1Char(':'), 1));
        // Return ends the edit, after which the field shows the value in its own format: "60"
        // typed reads "60.0".
        QTest::keyClick(field, Qt::Key_Return);
    }
    // The equal shares a first switch asks for come after the frame.
    QCoreApplication::processEvents();
}

} // namespace

class AnneeFormPanelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The tests compare French texts, so a failed load stops here; Qt Test then skips the test
        // functions instead of reporting many wrong labels.
        QVERIFY(AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations")));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    // The locale belongs to a process-wide instance, so the choice made in initTestCase is
    // withdrawn for whatever runs next.
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }
    // Qt Test calls this after each data row as well, so the year service one YearsScreen
    // registered is gone before the next one registers its own.
    void cleanup() { ServiceRegistry::instance().clear(); }

    // What the user sees after each script: the count, each share's field,
    // the total and its colour, and whether "Équilibrer" is offered.
    void instalmentEditor_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("total");
        QTest::addColumn<bool>("valid");
        // Three shown shares of 33.3 would add up to 99.9, yet the total must read 100.0%: the
        // total does not come from the rounded texts.
        QTest::newRow("first switch: three equal shares")
            << QStringList{"tranche"} << 3 << QStringList{"33.3", "33.3", "33.3"} << "100.0%" << true;
        QTest::newRow("plus at 3 gives 4 x 25.0 in green")
            << QStringList{"tranche", "plus"} << 4 << QStringList{"25.0", "25.0", "25.0", "25.0"} << "100.0%" << true;
        // The other shares are not rescaled: 60 + 33.33 + 33.33 = 126.67, shown as 126.7%.
        QTest::newRow("typing 60 gives a red 126.7 %")
            << QStringList{"tranche", "type0:60"} << 3 << QStringList{"60.0", "33.3", "33.3"} << "126.7%" << false;
        QTest::newRow("Équilibrer gives 100.0 %") << QStringList{"tranche", "type0:60", "balance"} << 3
                                                   << QStringList{"33.3", "33.3", "33.3"} << "100.0%" << true;
        // The value is capped before it counts: 33.33 + 100 + 33.33 = 166.67, shown as 166.7%.
        QTest::newRow("typing 150 counts as 100")
            << QStringList{"tranche", "type1:150"} << 3 << QStringList{"33.3", "100.0", "33.3"} << "166.7%" << false;
        // The first click goes from 3 to 2; the other two fall on a disabled button and must
        // change nothing.
        QTest::newRow("minus stops at 2") << QStringList{"tranche", "minus", "minus", "minus"} << 2
                                          << QStringList{"50.0", "50.0"} << "100.0%" << true;
        QStringList up{"tranche"};
        // Starting from 3, nine clicks reach 12, so the last two of the eleven try to go past the
        // limit.
        for (int i = 0; i < 11; ++i)
            up << "plus";
        // Each share is 100 / 12 = 8.33, shown as 8.3, and the total still reads 100.0%.
        QTest::newRow("plus stops at 12") << up << 12 << QStringList(12, "8.3") << "100.0%" << true;
        QTest::newRow("a count change gives equal shares again")
            << QStringList{"tranche", "type0:60", "plus"} << 4 << QStringList{"25.0", "25.0", "25.0", "25.0"}
            << "100.0%" << true;
    }
    void instalmentEditor()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, count);
        QFETCH(QStringList, fields);
        QFETCH(QString, total);
        QFETCH(bool, valid);
        YearsScreen s(kFormSchoolEditor);
        s.controller->addAnnee();
        AnneeFormPanel panel(*s.controller);
        panel.resize(550, 900);
        // isVisible() is true only when the ancestors are shown too, so the visibility checks
        // below need the panel on screen.
        panel.show();
        for (const QString &step : steps)
            runStep(panel, step);

        QCOMPARE(panel.countLabel()->text(), QString::number(count));
        // The label and the form are both compared, so a display that drifts from the stored count
        // is caught.
        QCOMPARE(s.controller->form()->nombreTranches(), count);
        QStringList shown;
        for (QLineEdit *field : panel.shareFields())
            shown << field->text();
        QCOMPARE(shown, fields);
        QCOMPARE(panel.shareSliders().size(), count);
        QCOMPARE(panel.totalBadge()->text(), total);
        QCOMPARE(panel.totalColor(), valid ? ThemeTokens::current().success : ThemeTokens::current().error);
        QCOMPARE(panel.warning()->isVisible(), !valid);
        // The count stays between 2 and 12, and at each end the button that would leave the range
        // is disabled.
        QVERIFY(panel.minusButton()->isEnabled() == (count > 2));
        QVERIFY(panel.plusButton()->isEnabled() == (count < 12));
        QVERIFY(panel.tranchesBlock()->isVisible());
        QVERIFY(!panel.monthsSection()->isVisible());
    }

    // An empty name keeps the dialog open with its message and sends
    // nothing; a named year is sent (shares not totalling 100 included)
    // and the dialog closes.
    void saveChecksTheNameOnly()
    {
        YearsScreen s(kFormSchoolEditor);
        s.start();
        QWidget window;
        window.resize(900, 900);
        window.show();
        WindowOverlay::setApplicationHost(&window);
        s.controller->addAnnee();
        // open() returns a coroutine that this connection lets run while the test goes on; waiting
        // for it here would block, as the dialog closes only through the clicks below.
        QCoro::connect(AnneeFormPanel::open(*s.controller, &window), &window, []() {});
        QTRY_VERIFY(window.findChild<AnneeFormPanel *>());
        // The QPointer turns null when the panel is destroyed, which is how the end of the dialog
        // is detected further down.
        QPointer<AnneeFormPanel> panel = window.findChild<AnneeFormPanel *>();
        QCOMPARE(panel->titleLabel()->text(), QStringLiteral("Nouvelle année scolaire"));
        QCOMPARE(panel->saveButton()->text(), QStringLiteral("Créer"));
        // Forgets the requests made by start(), so that the counts below concern the two clicks on
        // save.
        s.f.backend.clearRequests();

        QTest::mouseClick(panel->saveButton(), Qt::LeftButton);
        // Leaves time for a wrong request or a wrong closing to happen; checked at once, their
        // absence would prove nothing.
        QTest::qWait(50);
        QVERIFY(panel);
        QCOMPARE(panel->nameError()->text(), QStringLiteral("Veuillez entrer le nom de l'année scolaire"));
        QCOMPARE(s.f.backend.count("POST", "/annees"), 0);

        QTest::keyClicks(panel->nameEditor(), QStringLiteral("2027-2028"));
        // Typing alone clears the message, before any new attempt to save.
        QVERIFY(panel->nameError()->text().isEmpty());
        runStep(*panel, QStringLiteral("tranche"));
        // The shares are now 20, 33.3 and 33.3, about 86.7 in all, which must not hold back the
        // save.
        runStep(*panel, QStringLiteral("type0:20"));
        QTest::mouseClick(panel->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!panel);
        QCOMPARE(s.f.backend.count("POST", "/annees"), 1);
        const QJsonObject body = s.f.backend.requestsTo("POST", "/annees").first().json().toObject();
        QCOMPARE(body.value("nom").toString(), QStringLiteral("2027-2028"));
        QCOMPARE(body.value("nombre_tranches").toInt(), 3);
        QCOMPARE(body.value("pourcentages_tranches").toArray().first().toDouble(), 20.0);
        QVERIFY(!WindowOverlay::topDialog());
        WindowOverlay::setApplicationHost(nullptr);
    }

    // Choosing a modality shows its own section; months chosen earlier stay
    // chosen; an edited year opens with its values and the edit wording.
    void modalityAndEditing()
    {
        YearsScreen s(kFormSchoolEditor);
        s.start();
        QTRY_COMPARE(s.controller->moisDisponibles().size(), 12);
        Annee year = AnneeApiService::parseAnneeFromApi(anneestest::serverYear(30, "2024-2025", false, "tranche", {9, 10})).value();
        // The year has no stored percentages, so four instalments make the form work out 100 / 4 =
        // 25.0 for each by itself.
        year.nombreTranches = 4;
        s.controller->editAnnee(year);
        AnneeFormPanel panel(*s.controller);
        panel.resize(550, 900);
        panel.show();
        QCoreApplication::processEvents();
        QCOMPARE(panel.titleLabel()->text(), QStringLiteral("modifier l'année scolaire"));
        QCOMPARE(panel.saveButton()->text(), QStringLiteral("Enregistrer"));
        QCOMPARE(panel.nameEditor()->text(), QStringLiteral("2024-2025"));
        QCOMPARE(panel.shareFields().size(), 4);
        QCOMPARE(panel.shareFields().first()->text(), QStringLiteral("25.0"));
        QVERIFY(!panel.monthsSection()->isVisible());
        runStep(panel, QStringLiteral("mois"));
        QVERIFY(panel.monthsSection()->isVisible());
        QVERIFY(!panel.tranchesBlock()->isVisible());
        QCOMPARE(panel.monthChips().size(), 12);
        // The month ids start at 1 and the chips at 0, so the chips at 8 and 9 are the stored
        // months 9 and 10.
        QVERIFY(panel.monthChips().at(8)->isChecked());
        QVERIFY(panel.monthChips().at(9)->isChecked());
        QVERIFY(!panel.monthChips().at(0)->isChecked());
        QTest::mouseClick(panel.monthChips().at(0), Qt::LeftButton);
        // A newly chosen month goes to the end of the list: the order is that of the choices, not
        // of the calendar.
        QCOMPARE(s.controller->form()->selectedMoisIds(), (QList<int>{9, 10, 1}));
    }

    // The open dialog at three widths: it stays inside the window, and its
    // controls are reachable.
    void rendersAtThreeWidths()
    {
        YearsScreen s(kFormSchoolEditor);
        s.start();
        QTRY_COMPARE(s.controller->moisDisponibles().size(), 12);
        QWidget window;
        window.resize(800, 844);
        window.show();
        WindowOverlay::setApplicationHost(&window);
        for (const bool tranche : {false, true}) {
            s.controller->addAnnee();
            s.controller->form()->setNom(QStringLiteral("2025-2026"));
            if (tranche) {
                s.controller->form()->setModalitePaiement(AnneeForm::kTranche);
                s.controller->form()->updateNombreTranches(4);
                // One changed share out of four leaves them uneven, so the picture does not show
                // just the equal split.
                s.controller->form()->updatePourcentage(0, 40);
            } else {
                s.controller->form()->setMoisSelected(9, true);
                s.controller->form()->setMoisSelected(10, true);
            }
            QCoro::connect(AnneeFormPanel::open(*s.controller, &window), &window, []() {});
            QTRY_VERIFY(window.findChild<AnneeFormPanel *>());
            AnneeFormPanel *panel = window.findChild<AnneeFormPanel *>();
            testsupport::renderAtWidths(&window, tranche ? QStringLiteral("annees_dialog_tranche")
                                                         : QStringLiteral("annees_dialog_mois"),
                                        844, [panel, &window](int width) {
                // Lets the layout settle at the new width before the panel is measured.
                QCoreApplication::processEvents();
                const QRect inWindow(panel->mapTo(&window, QPoint(0, 0)), panel->size());
                QVERIFY(inWindow.left() >= 0);
                // QRect::right() is left + width - 1, so a panel that fills a 390 pixel window
                // ends at 389.
                QVERIFY2(inWindow.right() <= width, qPrintable(QString::number(inWindow.right())));
                QVERIFY(panel->saveButton()->isVisible());
            });
            closeAppDialog(&window);
            // The panel must be gone before the next turn, or findChild would return the old one
            // instead of the one just opened.
            QTRY_VERIFY(!window.findChild<AnneeFormPanel *>());
        }
        WindowOverlay::setApplicationHost(nullptr);
    }
};

TAVELO_TEST(AnneeFormPanelTest)
#include "annee_form_panel_test.moc"
