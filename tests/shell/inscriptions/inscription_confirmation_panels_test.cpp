// The confirmation panels of the enrolment (and batch enrolment) and the
// question asked before saving: blank rows hidden, struck gross amounts,
// discount chips in order, the family total's discount lines, and the
// dialog answering true only through its confirm button; each drawn at
// 390, 800 and 1280 px.
#include "tests/support/render_at_widths.h"
#include "tests/support/test_registry.h"

#include "app/modules/inscriptions/views/inscription_amount_formats.h"
#include "app/modules/inscriptions/views/inscription_confirmation_amount_row.h"
#include "app/modules/inscriptions/views/inscription_confirmation_chip_list.h"
#include "app/modules/inscriptions/views/inscription_confirmation_family_total.h"
#include "app/modules/inscriptions/views/inscription_confirmation_hero.h"
#include "app/modules/inscriptions/views/inscription_confirmation_info_row.h"
#include "app/modules/inscriptions/views/inscription_confirmation_pay_now_bar.h"
#include "app/modules/inscriptions/views/inscription_confirmation_remise_chips.h"
#include "app/modules/inscriptions/views/inscription_confirmation_section.h"
#include "app/modules/inscriptions/views/inscription_save_confirm_dialog.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"
#include "app/widgets/window_overlay.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>

using namespace app;

namespace inscription_confirmation_panels_test {

// Writes the invisible U+202F as an underscore, so "2_400_000 GNF" has two narrow spaces and keeps
// its plain space before GNF. An expected text can therefore hold no real underscore.
QString narrow(const char *text)
{
    return QString::fromUtf8(text).replace(QLatin1Char('_'), QChar(0x202F));
}

// Searches the whole subtree by object name, hidden labels included, and keeps the order in which
// findChildren returns them. Callers compare the whole list, so a missing, extra or misplaced
// label fails. An unknown name gives an empty list.
QStringList labelTexts(QWidget *root, const QString &objectName)
{
    QStringList texts;
    for (QLabel *label : root->findChildren<QLabel *>(objectName))
        texts << label->text();
    return texts;
}

// Opens the question on `window` and records its one answer.
struct Asked {
    // Empty until the callback runs, so "not answered yet" stays distinct from a false answer.
    std::optional<bool> answer;
    // Counted apart from the value, so that a second call with the same answer would still show.
    int answers = 0;
    // Not owned here; the tests use it only until they have made the dialog answer.
    InscriptionSaveConfirmDialog *dialog = nullptr;

    // The callback keeps `this`, so the object must stay at the same address, neither copied nor
    // moved, until the answer has arrived.
    void open(QWidget *window, std::optional<double> total, InscriptionSaveConfirmDialog::Students students)
    {
        dialog = InscriptionSaveConfirmDialog::open(QColor(Qt::darkCyan), total, students,
                                                    [this](bool value) {
                                                        answer = value;
                                                        ++answers;
                                                    },
                                                    window);
    }
};

} // namespace inscription_confirmation_panels_test

// Most slots build a panel without showing it and read its labels through accessors or object
// names; a null accessor or a false isShown() is how a part left out is recognised. The dialog
// slots need a shown window and wait for answers with QTRY macros, because an answer may come only
// after events have run. Expected wording goes through the same translation tables as the panels,
// so the tests fix which key is used and not its French text.
class InscriptionConfirmationPanelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The French tables, so that the drawn panels read as on screen.
    void initTestCase()
    {
        // The source directory is joined to the path at compile time, so the tables are found
        // whatever the working directory is. If loading fails, Qt Test runs none of the slots
        // below.
        QVERIFY(AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations")));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    // The locale is held by a shared instance, so it is reset here to keep the French choice from
    // outliving this class.
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }

    void infoRowHidesABlankValue()
    {
        // Three spaces count as blank, just as an empty text would. The row is then not merely
        // hidden: its label is never made, so labelText() is null.
        InscriptionConfirmationInfoRow blank(QStringLiteral("user"), QStringLiteral("Parent"), QStringLiteral("   "));
        QVERIFY(!blank.isShown());
        QVERIFY(!blank.labelText());
        InscriptionConfirmationInfoRow shown(QStringLiteral("user"), QStringLiteral("Parent"), QStringLiteral("Diallo"));
        QVERIFY(shown.isShown());
        // The row is never shown in this test, so the 118 px must already be set when it is built.
        QCOMPARE(shown.labelText()->width(), 118);
        QCOMPARE(shown.valueText()->text(), QStringLiteral("Diallo"));
    }

    void amountRowStrikesADifferentGross_data()
    {
        QTest::addColumn<double>("gross"); // below 0: absent
        QTest::addColumn<double>("net");
        QTest::addColumn<QString>("netText");
        QTest::addColumn<QString>("grossText"); // "" when no struck line
        QTest::newRow("discounted") << 200000.0 << 150000.0 << "150_000 GNF" << "200_000 GNF";
        // An undiscounted fee has the same gross and net, and repeating it struck through would
        // suggest a reduction.
        QTest::newRow("equal") << 150000.0 << 150000.0 << "150_000 GNF" << "";
        // Without a net amount a dash stands in its place, and the gross of 150000 is not struck
        // either, as there is nothing to compare it with.
        QTest::newRow("net absent") << 150000.0 << -1.0 << "—" << "";
        QTest::newRow("gross absent") << -1.0 << 150000.0 << "150_000 GNF" << "";
    }
    void amountRowStrikesADifferentGross()
    {
        using namespace inscription_confirmation_panels_test;
        QFETCH(double, gross);
        QFETCH(double, net);
        QFETCH(QString, netText);
        QFETCH(QString, grossText);
        // The table columns hold plain doubles, so a negative number stands for "absent". Zero
        // passes through as a present amount.
        const auto present = [](double v) { return v < 0 ? std::optional<double>() : std::optional<double>(v); };
        InscriptionConfirmationAmountRow row(QStringLiteral("Scolarité"), present(gross), present(net), QColor(Qt::darkCyan));
        QCOMPARE(row.net()->text(), narrow(netText.toUtf8().constData()));
        // gross() is null when there is no struck line. Presence is compared first, so that the
        // text and font are read only from a label that exists.
        QCOMPARE(row.gross() != nullptr, !grossText.isEmpty());
        if (row.gross()) {
            QCOMPARE(row.gross()->text(), narrow(grossText.toUtf8().constData()));
            QVERIFY(row.gross()->font().strikeOut());
        }
    }

    void discountChipsInOrder()
    {
        using namespace inscription_confirmation_panels_test;
        QVERIFY(InscriptionConfirmationRemiseChips::chipTexts(std::nullopt).isEmpty());
        FraisDetail none;
        // A discount of 0 must behave like one that was never set: no chip.
        none.remiseAnnuelle = 0;
        QVERIFY(InscriptionConfirmationRemiseChips::chipTexts(none).isEmpty());
        // With no chip to show, even the title is left out, so the widget holds no label at all.
        InscriptionConfirmationRemiseChips hidden(none);
        QVERIFY(!hidden.isShown());
        QVERIFY(hidden.findChildren<QLabel *>().isEmpty());

        FraisDetail all;
        // Three different amounts, so that two chips in the wrong order or with swapped labels
        // cannot match the expected list.
        all.remiseAnnuelle = 100000;
        all.remiseFamille = 50000;
        all.remiseNormaleSaisie = 25000;
        const QStringList expected{t("config_remise_annuelle") + QStringLiteral(": ") + narrow("100_000 GNF"),
                                   t("config_remise_famille") + QStringLiteral(": ") + narrow("50_000 GNF"),
                                   t("inscription_discount_tuition_extra") + QStringLiteral(": ") + narrow("25_000 GNF")};
        QCOMPARE(InscriptionConfirmationRemiseChips::chipTexts(all), expected);
        InscriptionConfirmationRemiseChips chips(all);
        // chipTexts() was checked alone above; this checks that the widget draws those same texts
        // in the same order, with one title over them.
        QCOMPARE(labelTexts(&chips, QStringLiteral("confirmation_remise_chip")), expected);
        QCOMPARE(labelTexts(&chips, QStringLiteral("confirmation_remises_title")),
                 QStringList{t("inscription_confirm_remises_detail")});
    }

    void chipListAndPayNowBar()
    {
        // An empty list hides the whole block, its title "Mois" included.
        InscriptionConfirmationChipList empty(QStringLiteral("Mois"), {}, QColor(Qt::darkCyan));
        QVERIFY(!empty.isShown());
        InscriptionConfirmationChipList months(QStringLiteral("Mois"), {QStringLiteral("Octobre"), QStringLiteral("Novembre")},
                                               QColor(Qt::darkCyan));
        QCOMPARE(inscription_confirmation_panels_test::labelTexts(&months, QStringLiteral("confirmation_chip")),
                 (QStringList{QStringLiteral("Octobre"), QStringLiteral("Novembre")}));

        InscriptionConfirmationPayNowBar bare(650000, QColor(Qt::darkCyan), QString());
        // An empty subtitle makes no label, so the accessor is null and no empty line takes up
        // room.
        QVERIFY(!bare.subtitle());
        // The expected text comes from the formatter itself, whose exact bytes have their own
        // test; only the choice of the panel form matters here.
        QCOMPARE(bare.amount()->text(), InscriptionAmountFormats::panelGnf(650000));
        InscriptionConfirmationPayNowBar withSubtitle(650000, QColor(Qt::darkCyan), QStringLiteral("Avance et inscription"));
        QVERIFY(withSubtitle.subtitle());
    }

    void familyTotalLines()
    {
        using namespace inscription_confirmation_panels_test;
        // The same inputs serve two widgets: first without a discount, then with two fields
        // changed. The figures agree with each other: 400000 + 2000000 = 2400000.
        InscriptionConfirmationFamilyTotal::Inputs in;
        in.accentColor = QColor(Qt::darkCyan);
        in.grandTotal = 2400000;
        in.studentCount = 4;
        in.totalInscription = 400000;
        in.totalScolarite = 2000000;
        in.remiseFamille = 0;
        InscriptionConfirmationFamilyTotal plain(in);
        // Two lines remain, as a family discount of 0 adds none and neither does totalRemises,
        // which is still unset.
        QCOMPARE(plain.lines().size(), 2);
        QCOMPARE(plain.grandTotal()->text(), narrow("2_400_000 GNF"));
        // The wording is borrowed from a progress text with two placeholders, and both receive the
        // student count: 4 of 4.
        QCOMPARE(plain.countLine()->text(),
                 AppTranslations::trParams(QStringLiteral("inscription_frais_students_progress"),
                                           {{QStringLiteral("done"), QStringLiteral("4")},
                                            {QStringLiteral("total"), QStringLiteral("4")}}));

        in.remiseFamille = 150000;
        in.totalRemises = 250000;
        InscriptionConfirmationFamilyTotal discounted(in);
        // The two lines from before plus one for each discount: 150000 for the family and 250000
        // in total. Discounts come last, hence the indexes 2 and 3 below.
        QCOMPARE(discounted.lines().size(), 4);
        QCOMPARE(discounted.lines().at(2).first->text(), t("config_remise_famille"));
        // Each line is a pair of labels, name then value. The amount is passed in as a positive
        // number and the "- " is put in front of it.
        QCOMPARE(discounted.lines().at(2).second->text(), QStringLiteral("- ") + narrow("150_000 GNF"));
        QCOMPARE(discounted.lines().at(3).first->text(), t("inscription_fee_discount_total"));
        QCOMPARE(discounted.lines().at(3).second->text(), QStringLiteral("- ") + narrow("250_000 GNF"));
        // Negative zero must not bring a second minus sign, as in "- -0 GNF".
        QCOMPARE(InscriptionConfirmationFamilyTotal::discountValue(-0.0), QStringLiteral("- 0 GNF"));
    }

    void confirmationPanelsDrawn()
    {
        using namespace inscription_confirmation_panels_test;
        QWidget page;
        auto *column = new QVBoxLayout(&page);
        const QColor accent(Qt::darkCyan);
        // No subtitle is given, so the hero falls back to the review text that the width check
        // below looks for.
        column->addWidget(new InscriptionConfirmationHero(accent, std::nullopt, &page));
        FraisDetail scolarite;
        // The sums hold together as on a real enrolment: 1500000 - 200000 - 100000 = 1200000, the
        // same gross and net as in the amount row below.
        scolarite.montant = 1500000;
        scolarite.montantNet = 1200000;
        scolarite.remiseAnnuelle = 200000;
        scolarite.remiseNormaleSaisie = 100000;
        auto *trailing = new QLabel(QStringLiteral("2"));
        column->addWidget(new InscriptionConfirmationSection(
            QStringLiteral("Frais"), QStringLiteral("wallet"), accent,
            {new InscriptionConfirmationInfoRow(QStringLiteral("user"), QStringLiteral("Élève"),
                                                QStringLiteral("Mariama Camara, une élève au nom assez long pour aller à la ligne")),
             new InscriptionConfirmationAmountRow(QStringLiteral("Scolarité"), 1500000.0, 1200000.0, accent),
             new InscriptionConfirmationRemiseChips(scolarite),
             new InscriptionConfirmationChipList(QStringLiteral("Mois"), {QStringLiteral("Octobre"), QStringLiteral("Novembre")},
                                                 accent)},
            trailing, &page));
        column->addWidget(new InscriptionConfirmationPayNowBar(650000, accent, QStringLiteral("Inscription et avance"), &page));
        InscriptionConfirmationFamilyTotal::Inputs in;
        in.accentColor = accent;
        in.grandTotal = 2400000;
        in.studentCount = 2;
        in.totalInscription = 400000;
        in.totalScolarite = 2000000;
        in.remiseFamille = 150000;
        column->addWidget(new InscriptionConfirmationFamilyTotal(in, &page));
        // The stretch takes up the spare height, so the panels keep their natural size instead of
        // being pulled apart.
        column->addStretch(1);
        // The checks run for each drawn width. A layout whose content needs more room would keep
        // the page wider than asked, and the first comparison would then fail.
        testsupport::renderAtWidths(&page, QStringLiteral("inscription_confirmation_panels"), 900, [&page](int width) {
            // Everything fits a phone's width.
            QCOMPARE(page.width(), width);
            // Found by type, since the panels were added to the column without keeping a pointer
            // to them.
            auto *hero = page.findChild<InscriptionConfirmationHero *>();
            QCOMPARE(hero->subtitle()->text(), t("inscription_confirm_review"));
            auto *section = page.findChild<InscriptionConfirmationSection *>();
            QVERIFY(section->width() <= page.width());
        });
    }

    // ---- The question before saving ----

    void dialogContent_data()
    {
        // Count below 0, name or names "-", total below 0: absent.
        QTest::addColumn<int>("countIn");
        QTest::addColumn<QString>("nameIn");
        QTest::addColumn<QStringList>("namesIn");
        QTest::addColumn<double>("totalIn");
        QTest::addColumn<bool>("family");
        QTest::addColumn<QStringList>("shownNames");
        QTest::addColumn<bool>("totalBox");
        // A list holding just "-" means "no list given", which leaves an empty list free to be a
        // real value.
        const QStringList noNames{QStringLiteral("-")};
        // A count of 1 is not a family, and a name made of blanks gives no student line.
        QTest::newRow("one student, blank name, no total")
            << 1 << "  " << noNames << -1.0 << false << QStringList{} << false;
        // The blanks around the name are deliberate: the dialog must show it trimmed. A single
        // student is named in the student line and not in the list of names, so shownNames stays
        // empty.
        QTest::newRow("one named student with a total")
            << -1 << " Mariama Camara " << noNames << 1500000.0 << false << QStringList{} << true;
        // Two names are enough for the family wording even without a count. The total is present
        // but 0, and a zero total gets no box.
        QTest::newRow("two names without a count")
            << -1 << "-" << QStringList{QStringLiteral("A B"), QStringLiteral("C D")} << 0.0 << true
            << QStringList{QStringLiteral("A B"), QStringLiteral("C D")} << false;
        // A count above one selects the family wording by itself; with no names given, none are
        // listed.
        QTest::newRow("three students counted") << 3 << "-" << noNames << 2400000.0 << true << QStringList{} << true;
    }
    void dialogContent()
    {
        using namespace inscription_confirmation_panels_test;
        QFETCH(int, countIn);
        QFETCH(QString, nameIn);
        QFETCH(QStringList, namesIn);
        QFETCH(double, totalIn);
        QFETCH(bool, family);
        QFETCH(QStringList, shownNames);
        QFETCH(bool, totalBox);
        const std::optional<int> count = countIn < 0 ? std::optional<int>() : countIn;
        const std::optional<QString> name = nameIn == QLatin1String("-") ? std::optional<QString>() : nameIn;
        const std::optional<QStringList> names
            = namesIn == QStringList{QStringLiteral("-")} ? std::optional<QStringList>() : namesIn;
        // 0 is passed on as a real total, so leaving out the box for it is the dialog's own
        // decision and not an effect of this conversion.
        const std::optional<double> total = totalIn < 0 ? std::optional<double>() : totalIn;
        QWidget window;
        window.resize(800, 700);
        window.show();
        InscriptionSaveConfirmDialog::Students students{count, name, names};
        // Checked on its own before opening, because the message and the student line compared
        // below both depend on this choice.
        QCOMPARE(InscriptionSaveConfirmDialog::isFamilyMode(students), family);
        Asked asked;
        asked.open(&window, total, students);
        QVERIFY(asked.dialog);
        InscriptionSaveConfirmDialog *dialog = asked.dialog;
        // value(0) gives an empty text when the label is missing, so the comparison fails cleanly
        // instead of reading past the end of the list.
        const QString message = labelTexts(dialog, QStringLiteral("save_confirm_message")).value(0);
        if (family)
            QCOMPARE(message, AppTranslations::trParams(QStringLiteral("inscription_save_confirm_message_multiple"),
                                                        {{QStringLiteral("count"), QString::number(count.value_or(0))}}));
        else
            QCOMPARE(message, t("inscription_save_confirm_message"));
        const QStringList eleve = labelTexts(dialog, QStringLiteral("save_confirm_eleve"));
        // The single student's line needs three things: no family mode, a name, and something left
        // of it after trimming.
        if (!family && name && !name->trimmed().isEmpty())
            QCOMPARE(eleve, QStringList{AppTranslations::trParams(QStringLiteral("inscription_save_confirm_eleve"),
                                                                  {{QStringLiteral("name"), name->trimmed()}})});
        else
            QVERIFY(eleve.isEmpty());
        QCOMPARE(labelTexts(dialog, QStringLiteral("save_confirm_student_name")), shownNames);
        QCOMPARE(dialog->totalBox() != nullptr, totalBox);
        // Only rows with a present total expect the box, so `total` can be dereferenced here.
        if (totalBox)
            QCOMPARE(labelTexts(dialog, QStringLiteral("save_confirm_total")),
                     QStringList{AppTranslations::trParams(QStringLiteral("inscription_save_confirm_total"),
                                                           {{QStringLiteral("total"),
                                                             InscriptionAmountFormats::confirmDialogGnf(*total)}})});
        // Makes a picture name from the row's name. Each run of other characters becomes one
        // underscore, so "one student, blank name, no total" ends as
        // one_student_blank_name_no_total.
        const QString shot = QStringLiteral("inscription_save_confirm_")
                             + QString::fromLatin1(QTest::currentDataTag())
                                   .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
        testsupport::renderAtWidths(&window, shot, 700,
                                    [dialog](int width) { QVERIFY(dialog->width() <= width); });
        // The question is answered before the slot ends because its callback writes into `asked`,
        // which is destroyed before `window`.
        dialog->cancelButton()->click();
        QTRY_COMPARE(asked.answers, 1);
    }

    // True only through the confirm button; cancel or a close without a
    // value give false; a tap on the barrier or Escape does not close it.
    void onlyConfirmSaysYes()
    {
        using namespace inscription_confirmation_panels_test;
        QWidget window;
        window.resize(800, 700);
        window.show();
        QApplication::setActiveWindow(&window);

        Asked confirmed;
        confirmed.open(&window, 1500000.0, {});
        // A point near the overlay's corner, on the barrier and away from the dialog.
        QTest::mouseClick(confirmed.dialog->overlay(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(confirmed.answers, 0);
        // This click also proves that the barrier tap left the dialog open. The count of exactly 1
        // shows that the tap did not add an answer of its own.
        QTest::mouseClick(confirmed.dialog->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(confirmed.answers, 1);
        QCOMPARE(confirmed.answer, std::optional<bool>(true));

        // Each case has its own recorder and a new dialog, opened once the one before has
        // answered.
        Asked cancelled;
        cancelled.open(&window, 1500000.0, {});
        QTest::mouseClick(cancelled.dialog->cancelButton(), Qt::LeftButton);
        QTRY_COMPARE(cancelled.answers, 1);
        QCOMPARE(cancelled.answer, std::optional<bool>(false));

        Asked dismissed;
        dismissed.open(&window, std::nullopt, {});
        // Closes the overlay without handing over a value. The caller must still get false, since
        // a missing answer would leave it waiting.
        dismissed.dialog->overlay()->closeWith();
        QTRY_COMPARE(dismissed.answers, 1);
        QCOMPARE(dismissed.answer, std::optional<bool>(false));

        // Like a tap outside, Escape does not close it.
        Asked escaped;
        escaped.open(&window, std::nullopt, {});
        QTest::keyClick(escaped.dialog->overlay(), Qt::Key_Escape);
        // An answer that must not come cannot be polled for, so events run for a short while
        // before the count is checked; a late answer would show by then.
        QTest::qWait(20);
        QCOMPARE(escaped.answers, 0);
        // Cancelling still works, so the dialog was open after Escape, and it leaves no open
        // question behind when the slot ends.
        escaped.dialog->cancelButton()->click();
        QTRY_COMPARE(escaped.answer, std::optional<bool>(false));
    }

    // Covers the coroutine form of the question, where the answer is the result of co_await and no
    // callback is passed.
    void awaitedAnswer()
    {
        QWidget window;
        window.resize(800, 700);
        window.show();
        std::optional<bool> answer;
        // The lambda captures by reference and its coroutine reads those captures through the
        // lambda object. It is therefore kept in a named variable; called as a temporary, it would
        // be gone when the coroutine resumes.
        auto task = [&]() -> QCoro::Task<void> {
            answer = co_await showInscriptionSaveConfirmDialog(QColor(Qt::darkCyan), 650000.0, {}, &window);
        };
        // The body starts at once and runs until co_await suspends it with the question open;
        // control then returns here so that the test can press the button.
        auto running = task();
        InscriptionSaveConfirmDialog *dialog = nullptr;
        // The coroutine hands out no pointer, so the dialog is looked up in the window. The
        // assignment sits inside the macro so that the search is repeated at each try.
        QTRY_VERIFY((dialog = window.findChild<InscriptionSaveConfirmDialog *>()) != nullptr);
        dialog->confirmButton()->click();
        // Waiting here lets events run, which the coroutine needs in order to resume and store the
        // answer.
        QTRY_COMPARE(answer, std::optional<bool>(true));
    }
};

// The class has Q_OBJECT in a .cpp file, so its generated moc code is included below, after the
// full class definition that it needs.
TAVELO_TEST(InscriptionConfirmationPanelsTest)

#include "inscription_confirmation_panels_test.moc"
