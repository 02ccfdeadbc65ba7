// The enrolment form dialog's frame rules: its width classes, the step
// indicator's two variants and what a tap on them asks, the footer's
// advance, the gateway lock and the save-confirmation inputs, and the
// re-enrolment grades card.
#include "tests/support/render_at_widths.h"
#include "tests/support/test_helpers.h"
#include "tests/support/test_registry.h"

#include "app/modules/inscriptions/views/inscription_form_rules.h"
#include "app/modules/inscriptions/views/inscription_grades_section.h"
#include "app/modules/inscriptions/views/inscription_step_indicator.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

using namespace app;

namespace inscription_form_frame_test {

// Positional arguments follow the order of the assignments below. Passing false for withClasse or
// withGroupe leaves that member as EleveGrades constructs it, which is how gradeCards gets a group
// without a class.
EleveGrades grades(const QString &session, double m1, double m2, double m3, double general, bool passe, bool redouble,
                   bool withClasse = true, bool withGroupe = true)
{
    EleveGrades g;
    g.session = session;
    g.moyenne1 = m1;
    g.moyenne2 = m2;
    g.moyenne3 = m3;
    g.moyenneGenerale = general;
    g.passeClasseSuperieure = passe;
    g.redouble = redouble;
    if (withClasse)
        g.classe = QVariantMap{{QStringLiteral("nom"), QStringLiteral("6ème A")}};
    if (withGroupe)
        g.groupe = QVariantMap{{QStringLiteral("nom"), QStringLiteral("Salle 2")}};
    return g;
}

// findChildren searches recursively and returns hidden labels too, so a test can read a widget's
// texts without showing it. Text held by anything other than a QLabel is not found.
QStringList labelTexts(const QWidget *root)
{
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

} // namespace inscription_form_frame_test

namespace ifft = inscription_form_frame_test;

// Qt Test runs the private slots as test functions, and a slot named with _data supplies the rows
// for its namesake. Test functions build their own widgets, so they share nothing but the
// translations and the locale set in initTestCase. A failed QVERIFY or QCOMPARE returns from the
// function it stands in, so the checks after it do not run.
class InscriptionFormFrameTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // TAVELO_SOURCE_DIR has to expand to a string literal, since it is joined to the path at
        // compile time.
        QVERIFY(AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations")));
        // The expected texts further down are literal French, so the locale is pinned rather than
        // taken from the machine.
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    // CurrentLocale is reached through instance(), so the French setting would outlast this class
    // if it were not cleared.
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }

    // The comparisons are strict: 600 is narrow, 1024 middle.
    void widthClasses_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<double>("factor");
        QTest::addColumn<int>("radius");
        QTest::addColumn<int>("inset");
        // The rows come in pairs, one on either side of a limit: 600 and 601, then 1024 and 1025.
        QTest::newRow("600") << 600 << 0.95 << 12 << 20;
        QTest::newRow("601") << 601 << 0.85 << 16 << 24;
        QTest::newRow("1024") << 1024 << 0.85 << 16 << 24;
        QTest::newRow("1025") << 1025 << 0.70 << 20 << 32;
    }
    void widthClasses()
    {
        QFETCH(int, window);
        QFETCH(double, factor);
        QFETCH(int, radius);
        QFETCH(int, inset);
        const InscriptionFormRules::WidthClass c = InscriptionFormRules::widthClassFor(window);
        QCOMPARE(c.widthFactor, factor);
        QCOMPARE(c.radius, radius);
        QCOMPARE(c.panelInset, inset);
        // The width stays fractional: 1025 at 0.70 gives 717.5, so rounding to whole pixels would
        // fail here.
        QCOMPARE(InscriptionFormRules::dialogMaxWidth(window), factor * window);
    }

    // The variant follows the width inside the indicator's card: 800 px of
    // window give a 680 px dialog and the full variant, 700 px a 595 px
    // dialog and the compact one.
    void indicatorVariant()
    {
        QVERIFY(InscriptionFormRules::indicatorCompact(599));
        QVERIFY(!InscriptionFormRules::indicatorCompact(600));
        // The 680 px dialog stays full only if indicatorWidthFor takes off no more than 80 px. The
        // 595 px dialog below is under the 600 limit before any deduction.
        QVERIFY(!InscriptionFormRules::indicatorCompact(
            InscriptionFormRules::indicatorWidthFor(InscriptionFormRules::dialogMaxWidth(800))));
        QVERIFY(InscriptionFormRules::indicatorCompact(
            InscriptionFormRules::indicatorWidthFor(InscriptionFormRules::dialogMaxWidth(700))));

        InscriptionStepIndicator indicator;
        // The widget's own width is 32 px more than availableWidth(), so 631 leaves 599. The
        // indicator is not shown, and Qt holds back the resize event of a hidden widget, so both
        // getters must be right without having received one.
        indicator.resize(599 + 32, 120);
        QCOMPARE(indicator.availableWidth(), 599);
        QVERIFY(indicator.isCompact());
        indicator.resize(600 + 32, 120);
        QVERIFY(!indicator.isCompact());
    }

    // Done and current steps ask for themselves; pending ones ask nothing,
    // in both variants.
    void indicatorTaps()
    {
        InscriptionStepIndicator indicator;
        // A width of 700 leaves 668, which selects the full variant. Nodes and dots are both
        // clicked below all the same, because click() also works on a button that is not visible.
        indicator.resize(700, 120);
        // Steps count from zero: step 1 is the second of three, so node 0 is done and node 2 is
        // pending.
        indicator.setCurrentStep(1);
        QSignalSpy asked(&indicator, &InscriptionStepIndicator::stepRequested);
        indicator.node(2)->click();
        indicator.dot(2)->click();
        QCOMPARE(asked.count(), 0);
        indicator.node(0)->click();
        indicator.node(1)->click();
        indicator.dot(0)->click();
        indicator.dot(1)->click();
        QCOMPARE(asked.count(), 4);
        // The recorded signals follow the click order node 0, node 1, dot 0, dot 1, so entry 3
        // comes from dot 1.
        QCOMPARE(asked.at(0).at(0).toInt(), 0);
        QCOMPARE(asked.at(1).at(0).toInt(), 1);
        QCOMPARE(asked.at(3).at(0).toInt(), 1);
        // The counter still reads 2/3 after step 0 was asked for: a tap emits the request but does
        // not move the current step, which is left to whoever receives the signal.
        QCOMPARE(indicator.counter()->text(), QStringLiteral("2/3"));
        QCOMPARE(indicator.node(2)->text(), QStringLiteral("3"));
    }

    // The footer's advance keeps only the digits, falls back to the
    // computed advance, then 0; without an advance it is 0.
    void footerAdvance_data()
    {
        QTest::addColumn<QString>("payer");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("computed"); // < 0: none
        QTest::addColumn<qint64>("expected");
        // The computed 90 is there to lose: typed digits take precedence over the computed
        // advance.
        QTest::newRow("spaced") << "OUI" << "1 500 000" << 90.0 << qint64(1500000);
        // The separators are a narrow no-break space and a no-break space, as locale formatting
        // may produce. They and the currency suffix must drop out just like plain spaces.
        QTest::newRow("no-break") << "OUI" << QString::fromUtf8("1\u202F500\u00A0000 GNF") << -1.0 << qint64(1500000);
        QTest::newRow("empty, computed") << "OUI" << "" << 750000.0 << qint64(750000);
        QTest::newRow("empty, none") << "OUI" << "" << -1.0 << qint64(0);
        // Text without a digit counts as empty, so the computed 12.4 is used and comes out as 12
        // whole francs.
        QTest::newRow("letters only") << "OUI" << "abc" << 12.4 << qint64(12);
        // NON overrides both sources, although each holds a usable amount.
        QTest::newRow("NON") << "NON" << "1 500 000" << 750000.0 << qint64(0);
    }
    void footerAdvance()
    {
        QFETCH(QString, payer);
        QFETCH(QString, text);
        QFETCH(double, computed);
        QFETCH(qint64, expected);
        // A negative number in the table stands for an absent advance, so -1.0 becomes nullopt and
        // not a negative amount.
        const std::optional<double> avance = computed < 0 ? std::nullopt : std::optional<double>(computed);
        QCOMPARE(InscriptionFormRules::footerAdvance(payer, text, avance).francs(), expected);
    }

    // The lock needs money due, the gateway account and no collection yet.
    void gatewayLock()
    {
        using Lock = InscriptionFormRules::LockInputs;
        const auto lock = [](bool edit, const char *payer, qint64 collect, bool supplies, bool gateway,
                             bool collected) {
            Lock in;
            in.editMode = edit;
            in.payerAvance = QString::fromLatin1(payer);
            in.amountToCollect = Money::fromFrancs(collect);
            in.suppliesChosen = supplies;
            in.gatewayAccountChosen = gateway;
            in.collected = collected;
            return InscriptionFormRules::gatewayLock(in);
        };
        // Outside edit mode the amount is 0 in all five rows, so the lock comes from the other
        // inputs: an advance of OUI, or supplies when the advance is NON. Dropping the gateway
        // account or marking the sum as collected releases it.
        QVERIFY(lock(false, "OUI", 0, false, true, false));
        QVERIFY(!lock(false, "NON", 0, false, true, false));
        QVERIFY(lock(false, "NON", 0, true, true, false));
        QVERIFY(!lock(false, "OUI", 0, false, false, false));
        QVERIFY(!lock(false, "OUI", 0, false, true, true));
        // Edit mode: only an amount left to collect locks.
        QVERIFY(!lock(true, "OUI", 0, true, true, false));
        // One franc is enough to lock, with no supplies chosen.
        QVERIFY(lock(true, "OUI", 1, false, true, false));
        // An amount due does not lock by itself: with the advance at NON, 5000 francs still leave
        // the form open.
        QVERIFY(!lock(true, "NON", 5000, false, true, false));
    }

    // Both helpers return an optional, and an empty one means there is nothing to confirm with: no
    // name left after trimming, or no total.
    void confirmationInputs()
    {
        // Both parts are trimmed before being joined by one space. The next case shows that a
        // missing part leaves no stray space behind.
        QCOMPARE(InscriptionFormRules::studentName(QStringLiteral("  Awa "), QStringLiteral(" Camara")),
                 std::optional<QString>(QStringLiteral("Awa Camara")));
        QCOMPARE(InscriptionFormRules::studentName(QString(), QStringLiteral("Camara")),
                 std::optional<QString>(QStringLiteral("Camara")));
        QVERIFY(!InscriptionFormRules::studentName(QStringLiteral("  "), QString()));
        QCOMPARE(InscriptionFormRules::confirmTotal(false, Money(), 1200000.0), std::optional<double>(1200000.0));
        QVERIFY(!InscriptionFormRules::confirmTotal(false, Money(), std::nullopt));
        // When the first argument is true, the Money amount replaces the computed total: 300000
        // wins over 1200000. A zero amount then gives no total, with no fallback to the computed
        // one.
        QCOMPARE(InscriptionFormRules::confirmTotal(true, Money::fromFrancs(300000), 1200000.0),
                 std::optional<double>(300000.0));
        QVERIFY(!InscriptionFormRules::confirmTotal(true, Money(), 1200000.0));
    }

    // Loading shows a spinner only; no grades show nothing; cards sit in a
    // panel 30 % of the window's height.
    void gradesPanel()
    {
        const QColor accent(0x1A, 0x52, 0x76);
        InscriptionGradesSection section;
        // The values are picked for formatting: 9.999 must round up to 10.00 and -1.25 must keep
        // its sign. The session codes are spelt the way periodRows matches them.
        const QList<EleveGrades> two{ifft::grades(QStringLiteral("1er_trimetre"), 12.5, 9.999, 0, 11, true, false),
                                     ifft::grades(QStringLiteral("2eme_semetre"), 8, 7, 0, -1.25, false, false)};
        // Grades are passed while loading is true, so this also checks that loading takes
        // precedence over data already present.
        section.setState(true, two, QSize(800, 800), accent);
        QCOMPARE(section.shown(), InscriptionGradesSection::Shown::Spinner);
        QVERIFY(!section.findChild<QWidget *>(QStringLiteral("inscription_grades_panel")));
        section.setState(false, {}, QSize(800, 800), accent);
        QCOMPARE(section.shown(), InscriptionGradesSection::Shown::Nothing);
        QVERIFY(section.isHidden());
        section.setState(false, two, QSize(800, 800), accent);
        QCOMPARE(section.shown(), InscriptionGradesSection::Shown::Panel);
        QCOMPARE(section.panelHeight(), 240);
        QCOMPARE(section.findChild<QWidget *>(QStringLiteral("inscription_grades_panel"))->height(), 240);
        QCOMPARE(section.findChildren<QFrame *>(QStringLiteral("inscription_grade_card")).size(), 2);
        const QStringList texts = ifft::labelTexts(&section);
        // The third average of the first card is 0, yet its row is expected: the session code
        // decides which periods appear, not the values.
        QVERIFY(texts.contains(QStringLiteral("Moyenne 3ème trimestre")));
        QVERIFY(texts.contains(QStringLiteral("12.50")));
        QVERIFY(texts.contains(QStringLiteral("10.00")));
        QVERIFY(texts.contains(QStringLiteral("-1.25")));
        QVERIFY(texts.contains(QStringLiteral("Moyenne 2ème semestre")));
        QVERIFY(texts.contains(QStringLiteral("Passe en classe supérieure: NON")));
        QVERIFY(texts.contains(QStringLiteral("Redouble: NON")));
        QVERIFY(texts.contains(QStringLiteral("Classe: 6ème A")));
        QVERIFY(texts.contains(QStringLiteral("Salle: Salle 2")));
        QVERIFY(texts.contains(AppTranslations::tr(QStringLiteral("inscription_form_grades_title"))));
    }

    // Spelt "trimestre" the code matches neither scheme; a group without a
    // class shows neither line; 599 px is compact.
    void gradeCards()
    {
        QVERIFY(InscriptionGradesSection::periodRows(ifft::grades(QStringLiteral("1er_trimestre"), 1, 2, 3, 4, 0, 0)).isEmpty());
        // The ending selects the scheme, three rows for trimetre and two for semetre. The leading
        // ordinal does not limit the rows to periods already reached.
        QCOMPARE(InscriptionGradesSection::periodRows(ifft::grades(QStringLiteral("3eme_trimetre"), 1, 2, 3, 4, 0, 0)).size(), 3);
        QCOMPARE(InscriptionGradesSection::periodRows(ifft::grades(QStringLiteral("1er_semetre"), 1, 2, 3, 4, 0, 0)).size(), 2);
        InscriptionGradesSection section;
        section.setState(false, {ifft::grades(QString(), 0, 0, 0, 0, true, true, false, true)}, QSize(599, 1000),
                         QColor(Qt::blue));
        QVERIFY(section.compact());
        const QStringList texts = ifft::labelTexts(&section);
        QVERIFY(!texts.contains(QStringLiteral("Salle: Salle 2")));
        // filter() matches substrings and respects case, so the lower-case "classe" in the "Passe
        // en classe supérieure" badge is not caught.
        QVERIFY(texts.filter(QStringLiteral("Classe")).isEmpty());
        // With an empty session code and all averages at 0, the general average is still printed
        // as 0.00.
        QVERIFY(texts.contains(QStringLiteral("0.00")));
        QVERIFY(texts.contains(QStringLiteral("Passe en classe supérieure: OUI")));
        QVERIFY(texts.contains(QStringLiteral("Redouble: OUI")));
        QCOMPARE(section.panelHeight(), 300);
    }

    // On a phone the card fits its 360 px: the averages stay in view and
    // the two badges stack instead of pushing the card wider.
    void gradeCardFitsAPhone()
    {
        InscriptionGradesSection section;
        section.setState(false, {ifft::grades(QStringLiteral("3eme_trimetre"), 12.5, 11, 10, 11.25, false, false)},
                         QSize(390, 800), QColor(0x1A, 0x52, 0x76));
        section.resize(360, section.panelHeight());
        // Layouts settle once the widget is shown and pending events have run. Read earlier, the
        // positions and widths below would not be the final ones.
        section.show();
        QCoreApplication::processEvents();
        const auto *card = section.findChild<QFrame *>(QStringLiteral("inscription_grade_card"));
        QVERIFY(card);
        QVERIFY2(card->width() <= 360, qPrintable(QString::number(card->width())));
        auto *value = section.findChild<QLabel *>(QStringLiteral("grade_general_value"));
        QVERIFY(value);
        // The label sits inside nested widgets, so its right edge is mapped into the section's
        // coordinates before being compared with 360.
        QVERIFY(value->mapTo(&section, QPoint(value->width(), 0)).x() <= 360);
        const auto badges = card->findChildren<QFrame *>(QStringLiteral("grades_badge"));
        // The count is checked first because at(1) needs two badges, and a failed QCOMPARE leaves
        // the function before reaching it.
        QCOMPARE(badges.size(), 2);
        QVERIFY(badges.at(1)->y() > badges.at(0)->y());
    }

    void renders()
    {
        InscriptionStepIndicator indicator;
        indicator.setCurrentStep(1);
        testsupport::renderAtWidths(&indicator, QStringLiteral("inscription_step_indicator"), 140, [&indicator](int width) {
            // The same 32 px margin applies here, so 632 is the first width with the full variant.
            // Inside a lambda a failed QCOMPARE returns from the lambda alone, so the failure is
            // recorded but renders() continues.
            QCOMPARE(indicator.isCompact(), width - 32 < 600);
        });
        InscriptionGradesSection section;
        // One three-period card and one two-period card put both schemes in the same image. A
        // window height of 900 gives a 270 px panel, which fits the 300 px render height.
        section.setState(false,
                         {ifft::grades(QStringLiteral("1er_trimetre"), 12.5, 14, 9, 11.83, true, false),
                          ifft::grades(QStringLiteral("1er_semetre"), 8, 7, 0, 7.5, false, true)},
                         QSize(1280, 900), QColor(0x1A, 0x52, 0x76));
        testsupport::renderAtWidths(&section, QStringLiteral("inscription_grades_section"), 300);
    }
};

TAVELO_TEST(InscriptionFormFrameTest)
#include "inscription_form_frame_test.moc"
