// The fee panels of the enrolment form, shared with the batch enrolment:
// the discount section (percent captions, the 100 % error line, the badge,
// the type left to the owner), the instalment amount field (typing never
// overwritten, the owner's amount shown once the focus has left), the
// supplies checklist (one to three columns, counts, chips, totals), the
// summary cards, month bar and progress; each drawn at 390, 800 and 1280 px.
#include "tests/support/render_at_widths.h"
#include "tests/support/test_registry.h"

#include "app/modules/inscriptions/views/inscription_amount_formats.h"
#include "app/modules/inscriptions/views/inscription_dynamic_remises_section.h"
#include "app/modules/inscriptions/views/inscription_echeance_amount_field.h"
#include "app/modules/inscriptions/views/inscription_fees_progress_bar.h"
#include "app/modules/inscriptions/views/inscription_frais_fourniture_section.h"
#include "app/modules/inscriptions/views/inscription_frais_loading_overlay.h"
#include "app/modules/inscriptions/views/inscription_frais_summary_cards.h"
#include "app/modules/inscriptions/views/inscription_month_quick_actions.h"
#include "app/modules/inscriptions/views/inscription_remise_annuelle_banner.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"
#include "app/widgets/text_controller.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace app;

namespace inscription_fee_panels_test {

// Lets an expected amount be written legibly, as U+202F looks like an ordinary space in the
// source. "125_000 GNF" becomes 125, the narrow space, then 000, with a plain space kept before
// GNF. Every underscore is replaced, so an expected text cannot contain a real one.
QString narrow(const char *utf8WithPlaceholders)
{
    // "_" stands for U+202F in the expectations below.
    return QString::fromUtf8(utf8WithPlaceholders).replace(QLatin1Char('_'), QChar(0x202F));
}

// Builds a tuition whose net equals its gross even when discounts are passed. The discount section
// is tested on its labels and on percentages of the amount, so the net is not worked out here.
FraisDetail tuition(double montant, std::optional<qint64> annuelle = {}, std::optional<qint64> famille = {},
                    std::optional<qint64> defaut = {})
{
    FraisDetail d;
    d.montant = montant;
    d.montantNet = montant;
    d.remiseAnnuelle = annuelle;
    d.remiseFamille = famille;
    d.remiseNormaleDefaut = defaut;
    return d;
}

// The owner of a discount section: holds the type and counts the calls.
struct RemiseOwner {
    // Shared with the section by pointer, so the owner has to outlive it; the tests declare the
    // owner first for that reason.
    TextController text;
    QString type = QStringLiteral("pourcentage");
    std::optional<FraisDetail> frais;
    int textCalls = 0;
    QStringList typeCalls;

    // Gives a snapshot: type and fees are copied, so changing them in the owner reaches the
    // section only through a new setInputs. The text is the exception, as it goes through the
    // shared controller.
    InscriptionDynamicRemisesSection::Inputs inputs()
    {
        InscriptionDynamicRemisesSection::Inputs in;
        in.remiseController = &text;
        in.fraisScolarite = frais;
        in.remiseType = type;
        in.onRemiseTextChanged = [this]() { ++textCalls; };
        // Only notes the request and leaves type as it is, which lets a test see what the section
        // does while its owner has not yet agreed.
        in.onRemiseTypeChanged = [this](const QString &t) { typeCalls << t; };
        in.accentColor = QColor(Qt::darkCyan);
        return in;
    }
};

// The owner of instalment amounts, with the form's parsing and capping.
struct EcheanceOwner {
    // One amount per instalment key. A key that is absent means that nothing was entered, which is
    // not the same as a stored 0.
    QMap<QString, double> stored;
    double max = 750000;

    InscriptionEcheanceAmountField::Inputs inputs(const QString &key)
    {
        InscriptionEcheanceAmountField::Inputs in;
        in.echeanceKey = key;
        // An instalment without a stored amount starts at the maximum, 750000, whereas a cleared
        // one finds its 0 here and stays at it.
        in.montantEcheance = stored.value(key, max);
        in.montantMax = max;
        // The key is captured by value, so each field goes on writing to its own instalment; the
        // owner itself is captured by pointer and must stay alive.
        in.onMontantChanged = [this, key](const QString &text) {
            // A text that cannot be read gives no value, and the amount stored before is then
            // kept.
            if (const std::optional<double> v = InscriptionEcheanceAmountField::parseForOwner(text, max))
                stored[key] = *v;
        };
        return in;
    }
};

// Ids run from 1 and amounts go up by 10 000, so a total tells which options were counted: 2 and 4
// give 20 000 + 40 000 = 60 000.
QList<FraisFournitureOption> options(int count)
{
    QList<FraisFournitureOption> list;
    for (int i = 1; i <= count; ++i) {
        FraisFournitureOption o;
        o.id = i;
        o.nom = QStringLiteral("Fourniture %1").arg(i);
        o.montant = 10000.0 * i;
        list << o;
    }
    return list;
}

// The owner of the ticked ids: a tap changes them and rebuilds.
struct FournitureOwner {
    QSet<qint64> selected;
    QList<FraisFournitureOption> offered = options(5);
    InscriptionFraisFournitureSection *section = nullptr;

    InscriptionFraisFournitureSection::Inputs inputs()
    {
        InscriptionFraisFournitureSection::Inputs in;
        in.options = offered;
        in.selectedIds = selected;
        // remove() returns false when the id was not in the set, and only then is it inserted: one
        // call therefore ticks or unticks.
        in.onToggle = [this](const FraisFournitureOption &o) {
            if (!selected.remove(o.id))
                selected.insert(o.id);
        };
        in.onSelectAll = [this]() {
            for (const FraisFournitureOption &o : std::as_const(offered))
                selected.insert(o.id);
        };
        // Changes the owner's set only, like the two callbacks above; the section shows the change
        // at the next setInputs.
        in.onClearAll = [this]() { selected.clear(); };
        in.subtitle = QStringLiteral("Cochez les frais que le parent souhaite payer");
        in.accentColor = QColor(Qt::darkCyan);
        return in;
    }
};

} // namespace inscription_fee_panels_test

class InscriptionFeePanelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The French tables, so that the drawn panels read as on screen.
    void initTestCase()
    {
        // A failure in initTestCase makes Qt Test skip the other tests, which is wanted here:
        // several of them compare French texts word for word.
        QVERIFY(AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations")));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    // The locale is held by one shared instance, so it is put back to unset for whatever runs next
    // in the same process.
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }

    // ---- Discount section ----

    void percentCaptionOnTheTuition_data()
    {
        QTest::addColumn<double>("base");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("caption"); // "" when none is shown
        QTest::addColumn<bool>("error");
        // The comma is accepted as decimal sign: 1 000 000 x 12.5 / 100 = 125 000.
        QTest::newRow("12,5 % of 1 000 000") << 1000000.0 << "12,5" << "125_000 GNF" << false;
        // 1 234 567 x 33.3 / 100 = 411 110.811, shown as 411 111.
        QTest::newRow("33.3 % of 1 234 567") << 1234567.0 << "33.3" << "411_111 GNF" << false;
        // 50 % gives 500 000.5, and the half goes up to 500 001.
        QTest::newRow("50 % of 1 000 001, the half up") << 1000001.0 << "50" << "500_001 GNF" << false;
        // The caption stops at the whole tuition instead of showing 1 500 000, while the error
        // line says why. The next row shows that 100 itself is still allowed.
        QTest::newRow("150 %: error, whole tuition") << 1000000.0 << "150" << "1_000_000 GNF" << true;
        QTest::newRow("100 % exactly: no error") << 1000000.0 << "100" << "1_000_000 GNF" << false;
        // With a tuition of 0 there is nothing to take a percentage of, so the caption is hidden
        // rather than showing 0 GNF.
        QTest::newRow("no tuition amount") << 0.0 << "20" << "" << false;
        // The field lets the dot in, since it may begin a decimal, but alone it is no number and
        // gives no caption.
        QTest::newRow("a dot alone") << 1000000.0 << "." << "" << false;
    }
    void percentCaptionOnTheTuition()
    {
        using namespace inscription_fee_panels_test;
        QFETCH(double, base);
        QFETCH(QString, typed);
        QFETCH(QString, caption);
        QFETCH(bool, error);
        RemiseOwner owner;
        owner.frais = tuition(base);
        InscriptionDynamicRemisesSection section(owner.inputs());
        // The section starts collapsed, with the field in its hidden body, so it is opened before
        // any key is sent.
        section.setExpanded(true);
        section.resize(500, 600);
        section.show();
        QTest::keyClicks(section.field(), typed);
        QCOMPARE(owner.text.text(), typed);
        // One call per key: "12,5" makes four. A character refused by the field or a callback sent
        // twice would show up here.
        QCOMPARE(owner.textCalls, typed.size());
        // isVisibleTo asks whether the line would show inside the section, so the answer does not
        // depend on the window being on screen.
        QCOMPARE(section.captionLine()->isVisibleTo(&section), !caption.isEmpty());
        if (!caption.isEmpty()) {
            QCOMPARE(section.captionLine()->text(),
                     t("inscription_discount_percent_equals") + QLatin1Char(' ') + narrow(caption.toUtf8().constData()));
        }
        QCOMPARE(section.errorLine()->isVisibleTo(&section), error);
        if (error)
            QCOMPARE(section.errorLine()->text(), t("inscription_discount_percent_max"));
    }

    // In amount mode only digits go in, and there is neither caption nor
    // error whatever the amount; the hint names the class's default.
    void amountModeTakesDigitsOnly()
    {
        using namespace inscription_fee_panels_test;
        RemiseOwner owner;
        owner.type = QStringLiteral("montant");
        // The only value set besides the tuition is the class's default discount, 50 000, which
        // the hint must show.
        owner.frais = tuition(1000000, std::nullopt, std::nullopt, 50000);
        InscriptionDynamicRemisesSection section(owner.inputs());
        section.setExpanded(true);
        section.show();
        QCOMPARE(section.field()->placeholderText(),
                 t("inscription_discount_tuition_default") + QStringLiteral(": ") + narrow("50_000 GNF"));
        // Of the nine characters typed, the letter, the dot, the comma and the space are refused
        // and 2, 5, 0, 0, 0 remain. In percent mode the dot and the comma would go in.
        QTest::keyClicks(section.field(), QStringLiteral("2a5.0,0 0"));
        QCOMPARE(owner.text.text(), QStringLiteral("25000"));
        QVERIFY(!section.captionLine()->isVisibleTo(&section));
        QVERIFY(!section.errorLine()->isVisibleTo(&section));
        // The note belongs to the case where no fees are known; here a tuition is given, so it
        // stays hidden.
        QVERIFY(!section.note()->isVisibleTo(&section));
    }

    // The section reports the chosen type and waits for the owner: the text
    // is neither cleared nor converted.
    void typeChangeIsTheOwnersDecision()
    {
        using namespace inscription_fee_panels_test;
        RemiseOwner owner;
        owner.frais = tuition(1000000);
        // Set before the section is built, so the section has to take up a text that is already
        // there.
        owner.text.setText(QStringLiteral("10"));
        InscriptionDynamicRemisesSection section(owner.inputs());
        section.setExpanded(true);
        section.show();
        QCOMPARE(section.percentSegment()->property("selected").toBool(), true);
        // A click on the other type must only call the owner. The checks after it find percent
        // still selected and its caption still shown, because the owner's type has not changed.
        QTest::mouseClick(section.amountSegment(), Qt::LeftButton);
        QCOMPARE(owner.typeCalls, QStringList{QStringLiteral("montant")});
        QCOMPARE(section.percentSegment()->property("selected").toBool(), true);
        QVERIFY(section.captionLine()->isVisibleTo(&section));
        owner.type = QStringLiteral("montant");
        // Only now does the section learn the new type: the segment changes, the caption goes, and
        // the 10 typed as a percentage stays as it was.
        section.setInputs(owner.inputs());
        QCOMPARE(section.amountSegment()->property("selected").toBool(), true);
        QCOMPARE(section.field()->text(), QStringLiteral("10"));
        QVERIFY(!section.captionLine()->isVisibleTo(&section));
        // Clicking the type already chosen reports nothing.
        QTest::mouseClick(section.amountSegment(), Qt::LeftButton);
        // Still the single call made by the first click.
        QCOMPARE(owner.typeCalls.size(), 1);
    }

    void badgeWhileCollapsed_data()
    {
        QTest::addColumn<bool>("withFees");
        QTest::addColumn<qint64>("annuelle");
        QTest::addColumn<qint64>("famille");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("badge");
        // Counts the amounts shown once the section is open: one for each discount above zero, so
        // 100 000 and 0 give one chip.
        QTest::addColumn<int>("chips");
        QTest::newRow("nothing computed, nothing typed") << false << 0LL << 0LL << "" << false << 0;
        // A typed discount is enough for the badge, even when no fees have been computed.
        QTest::newRow("nothing computed, typed") << false << 0LL << 0LL << "5" << true << 0;
        // A zero counts as no discount, also when written 0.00 as in the next row.
        QTest::newRow("zero typed") << true << 0LL << 0LL << "0" << false << 0;
        QTest::newRow("zero with decimals") << true << 0LL << 0LL << "0.00" << false << 0;
        // A lone dot is not equal to zero for the badge, though it is not a number for the percent
        // caption either.
        QTest::newRow("a dot reads as non-zero") << true << 0LL << 0LL << "." << true << 0;
        QTest::newRow("annual only") << true << 100000LL << 0LL << "" << true << 1;
        QTest::newRow("family only") << true << 0LL << 50000LL << "" << true << 1;
        QTest::newRow("both") << true << 100000LL << 50000LL << "" << true << 2;
    }
    void badgeWhileCollapsed()
    {
        using namespace inscription_fee_panels_test;
        QFETCH(bool, withFees);
        QFETCH(qint64, annuelle);
        QFETCH(qint64, famille);
        QFETCH(QString, typed);
        QFETCH(bool, badge);
        QFETCH(int, chips);
        RemiseOwner owner;
        if (withFees)
            owner.frais = tuition(1000000, annuelle, famille);
        owner.text.setText(typed);
        InscriptionDynamicRemisesSection section(owner.inputs());
        section.show();
        // Collapsed is the state a new section starts in, so the badge is checked before anything
        // is clicked.
        QVERIFY(!section.isExpanded());
        QVERIFY(!section.body()->isVisibleTo(&section));
        QCOMPARE(section.badge()->isVisibleTo(&section), badge);
        // A tap on the header opens it: the badge goes, the body shows.
        QTest::mouseClick(section.header(), Qt::LeftButton);
        QVERIFY(section.isExpanded());
        QVERIFY(section.body()->isVisibleTo(&section));
        QVERIFY(!section.badge()->isVisibleTo(&section));
        // The note takes the place of the computed discounts: it shows exactly when the owner gave
        // no fees.
        QCOMPARE(section.note()->isVisibleTo(&section), !withFees);
        const QList<QLabel *> amounts = section.chipRow()->findChildren<QLabel *>(QStringLiteral("remise_chip_amount"));
        QCOMPARE(amounts.size(), chips);
        // The order is fixed, with the annual discount before the family one.
        if (chips == 2) {
            QCOMPARE(amounts.at(0)->text(), narrow("100_000 GNF"));
            QCOMPARE(amounts.at(1)->text(), narrow("50_000 GNF"));
        }
        // The state survives a rebuild by the owner.
        section.setInputs(owner.inputs());
        QVERIFY(section.isExpanded());
    }

    // A default discount written by the controller shows in the field.
    void ownerTextShowsInTheField()
    {
        using namespace inscription_fee_panels_test;
        RemiseOwner owner;
        owner.type = QStringLiteral("montant");
        InscriptionDynamicRemisesSection section(owner.inputs());
        // Written through the shared controller after the section was built, without any
        // setInputs: the field has to follow the controller by itself.
        owner.text.setText(QStringLiteral("75000"));
        QCOMPARE(section.field()->text(), QStringLiteral("75000"));
        // The callback is meant for typing. If a text set by the owner came back through it, the
        // owner would take its own default for an entry by the user.
        QCOMPARE(owner.textCalls, 0);
    }

    // ---- Instalment amount field ----

    void typingIsNeverOverwritten()
    {
        using namespace inscription_fee_panels_test;
        EcheanceOwner owner;
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *field = new InscriptionEcheanceAmountField(owner.inputs(QStringLiteral("Octobre")), &window);
        field->setObjectName(QStringLiteral("mois_Octobre"));
        // A second field is needed so that the focus has somewhere to go when it leaves the
        // amount.
        auto *other = new QLineEdit(&window);
        column->addWidget(field);
        column->addWidget(other);
        window.show();
        // A widget gets the keyboard focus only in the active window, and the rule tested here
        // depends on who has the focus.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // A fresh instalment shows its full maximum.
        QCOMPARE(field->edit()->text(), QStringLiteral("750000"));
        QCOMPARE(field->caption()->text(), QStringLiteral("max 750000 GNF"));

        field->edit()->setFocus();
        // Selected first so that the digits replace the 750000 already shown instead of being
        // added to it.
        field->edit()->selectAll();
        // Each key reaches the owner: 9, 90, 900, 9000 and 90000 are stored as they are, then
        // 900000 is above the maximum and is stored as 750000.
        QTest::keyClicks(field->edit(), QStringLiteral("900000"));
        QCOMPARE(owner.stored.value(QStringLiteral("Octobre")), 750000.0);
        // The owner rebuilds with the capped amount while the field has the
        // focus: the typing stays, also after the next frame.
        field->setInputs(owner.inputs(QStringLiteral("Octobre")));
        // Long enough for an update put off to the next frame to run, so the check below also
        // catches a text replaced late.
        QTest::qWait(20);
        QCOMPARE(field->edit()->text(), QStringLiteral("900000"));

        // Once the focus is elsewhere the typing is finished, and the next rebuild may show the
        // amount that the owner really holds.
        other->setFocus();
        QVERIFY(!field->edit()->hasFocus());
        field->setInputs(owner.inputs(QStringLiteral("Octobre")));
        // Not during the rebuild itself: after the frame.
        QCOMPARE(field->edit()->text(), QStringLiteral("900000"));
        // The update comes with the event loop, hence the retry. It brings the capped 750000 in
        // place of the 900000 typed.
        QTRY_COMPARE(field->edit()->text(), QStringLiteral("750000"));
        // The cursor is set after the sixth and last digit, not left at the start by the replaced
        // text.
        QCOMPARE(field->edit()->cursorPosition(), 6);
    }

    // Clearing the field is an entry like any other: it stores 0, and the rebuild must not fill in
    // the maximum again.
    void clearedTextStoresZeroAndStaysEmpty()
    {
        using namespace inscription_fee_panels_test;
        EcheanceOwner owner;
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *field = new InscriptionEcheanceAmountField(owner.inputs(QStringLiteral("tranche_1")), &window);
        auto *other = new QLineEdit(&window);
        column->addWidget(field);
        column->addWidget(other);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->edit()->setFocus();
        field->edit()->selectAll();
        QTest::keyClick(field->edit(), Qt::Key_Backspace);
        // An empty text is read as 0, not as unreadable, so the key now exists and its default of
        // 750000 no longer applies.
        QCOMPARE(owner.stored.value(QStringLiteral("tranche_1")), 0.0);
        other->setFocus();
        field->setInputs(owner.inputs(QStringLiteral("tranche_1")));
        QTest::qWait(20);
        // Empty, not "0": the stored zero is written as an empty text, and so the field looks the
        // way the user left it.
        QCOMPARE(field->edit()->text(), QString());
        // Only digits can be typed.
        field->edit()->setFocus();
        // The letter, the space, the minus sign, the dot and the comma are all refused and 12345
        // remains, so a negative amount cannot be typed.
        QTest::keyClicks(field->edit(), QStringLiteral("1a2 -3.4,5"));
        QCOMPARE(field->edit()->text(), QStringLiteral("12345"));
    }

    // Another instalment at the same place takes its amount after the
    // frame even while focused; a field gone before the frame is left alone.
    void anotherInstalmentReplacesTheText()
    {
        using namespace inscription_fee_panels_test;
        EcheanceOwner owner;
        // Holds decimals so that the test also sees the rounding: 150000.6 is shown as 150001.
        owner.stored[QStringLiteral("Novembre")] = 150000.6;
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *field = new InscriptionEcheanceAmountField(owner.inputs(QStringLiteral("Octobre")), &window);
        column->addWidget(field);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->edit()->setFocus();
        QTest::keyClicks(field->edit(), QStringLiteral("1"));
        // The key has changed, so the text in the field belongs to the instalment before. Keeping
        // it, as is done during typing, would show October's amount under November.
        field->setInputs(owner.inputs(QStringLiteral("Novembre")));
        QTRY_COMPARE(field->edit()->text(), QStringLiteral("150001"));

        // Changes the instalment once more, so that an update is due for the next frame when the
        // field is deleted on the following line.
        field->setInputs(owner.inputs(QStringLiteral("Octobre")));
        delete field;
        // Lets that frame pass. There is nothing left to compare: the test holds if the pending
        // update does not touch the deleted field.
        QTest::qWait(20);
    }

    void amountTexts_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero shows empty") << 0.0 << "";
        // An amount below zero is treated like zero, so no minus sign reaches a field that takes
        // only digits.
        QTest::newRow("negative shows empty") << -5.0 << "";
        // Rounded to the nearest whole amount, not cut off at the decimals, which would give
        // 150000.
        QTest::newRow("rounded") << 150000.6 << "150001";
        QTest::newRow("plain digits") << 1500000.0 << "1500000";
    }
    void amountTexts()
    {
        QFETCH(double, amount);
        QTEST(InscriptionEcheanceAmountField::format(amount), "text");
        // Without a maximum there is no limit to announce, so the caption is empty rather than
        // saying max 0.
        QCOMPARE(InscriptionEcheanceAmountField::maxCaption(0), QString());
    }

    void ownersParsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("stored"); // -1: nothing stored
        // A blank text means that the user wants nothing paid here, so it gives 0; the row of
        // spaces gives the same.
        QTest::newRow("empty") << "" << 750000.0 << 0.0;
        QTest::newRow("spaces") << "  " << 750000.0 << 0.0;
        QTest::newRow("within") << "500000" << 750000.0 << 500000.0;
        // The smaller of the two is kept: 900000 against 750000 stores 750000.
        QTest::newRow("above the maximum") << "900000" << 750000.0 << 750000.0;
        // A maximum of 0 means that no limit is known, not that nothing may be paid, so the amount
        // passes whole.
        QTest::newRow("no maximum") << "900000" << 0.0 << 900000.0;
        QTest::newRow("negative") << "-5" << 750000.0 << 0.0;
        // The comma separates thousands here, so "1,000" is one thousand; in the percent field it
        // is the decimal sign.
        QTest::newRow("commas dropped") << "1,000" << 750000.0 << 1000.0;
        // Neither zero nor capped: no value comes back, and the owner leaves its stored amount
        // alone.
        QTest::newRow("unreadable") << "abc" << 750000.0 << -1.0;
    }
    void ownersParsing()
    {
        QFETCH(QString, text);
        QFETCH(double, max);
        QFETCH(double, stored);
        const std::optional<double> v = InscriptionEcheanceAmountField::parseForOwner(text, max);
        // -1 in the table marks the row that must give no value. In the other rows value_or uses
        // -2, which matches none of the expected amounts, so a missing value fails there.
        if (stored < 0)
            QVERIFY(!v.has_value());
        else
            QCOMPARE(v.value_or(-2), stored);
    }

    // ---- Supplies checklist ----

    void suppliesColumnsByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // The rows sit on both sides of each limit: a second column starts at 420 px and a third
        // at 720 px.
        QTest::newRow("419") << 419 << 1;
        QTest::newRow("420") << 420 << 2;
        QTest::newRow("719") << 719 << 2;
        QTest::newRow("720") << 720 << 3;
    }
    void suppliesColumnsByWidth()
    {
        using namespace inscription_fee_panels_test;
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(InscriptionFraisFournitureSection::columnsForWidth(width), columns);
        // Drawn: the tiles' own area decides, and the tiles share it.
        FournitureOwner owner;
        InscriptionFraisFournitureSection section(owner.inputs());
        // The tiles have less room than the section, which is why it is made wider than the width
        // under test. The checks below read the real width of the tile area rather than rely on
        // this sum.
        section.resize(width + 26, 900);
        section.show();
        QWidget *area = section.findChild<QWidget *>(QStringLiteral("fournitures_tiles"));
        QVERIFY(area);
        // The tiles appear only after the event loop has run, so they are waited for before their
        // count or size is read.
        QTRY_VERIFY(!section.tiles().isEmpty());
        QCOMPARE(section.columns(), InscriptionFraisFournitureSection::columnsForWidth(area->width()));
        // Shares what is left after the 8 px gaps between columns. An area of 420 px with two
        // columns gives (420 - 8) / 2 = 206 px, and 720 px with three gives (720 - 16) / 3 = 234.
        const int expected = (area->width() - (section.columns() - 1) * 8) / section.columns();
        // One pixel of tolerance, because the division drops a remainder which the layout may give
        // to the first tile.
        QTRY_VERIFY2(qAbs(section.tiles().first()->width() - expected) <= 1,
                     qPrintable(QStringLiteral("%1 vs %2").arg(section.tiles().first()->width()).arg(expected)));
    }

    void suppliesCountsChipsAndTotals()
    {
        using namespace inscription_fee_panels_test;
        FournitureOwner owner;
        owner.offered = options(1);
        InscriptionFraisFournitureSection section(owner.inputs());
        section.resize(500, 600);
        section.show();
        // With nothing ticked the pill shows only how many supplies there are; the form "1 / 1"
        // comes with the first tick.
        QCOMPARE(section.countPill()->text(), QStringLiteral("1"));
        QCOMPARE(section.selectChip()->text(), QStringLiteral("Tout sélectionner"));
        // The chip is not merely hidden: there is no such widget while nothing is ticked, so
        // callers have to test the pointer.
        QVERIFY(!section.clearChip());
        QCOMPARE(section.totalLabel()->text(), QStringLiteral("Aucun frais sélectionné"));
        // The catalogue line adds up everything on offer, whatever is ticked; the amount beside it
        // counts only the ticked supplies.
        QCOMPARE(section.catalogueLabel()->text(), QStringLiteral("Catalogue : ") + narrow("10_000 GNF"));
        QCOMPARE(section.totalAmount()->text(), QStringLiteral("0 GNF"));

        // A tap changes nothing until the owner rebuilds.
        QTRY_VERIFY(!section.tiles().isEmpty());
        QTest::mouseClick(section.tiles().first(), Qt::LeftButton);
        // The owner has the id at once, while the tile keeps its old look until setInputs.
        QCOMPARE(owner.selected, QSet<qint64>{1});
        QCOMPARE(section.tiles().first()->property("selected").toBool(), false);
        section.setInputs(owner.inputs());
        // The tiles may be built anew after a rebuild, so they are waited for again and taken from
        // the section afresh.
        QTRY_VERIFY(!section.tiles().isEmpty());
        QCOMPARE(section.tiles().first()->property("selected").toBool(), true);
        QCOMPARE(section.countPill()->text(), QStringLiteral("1 / 1"));
        // When everything is ticked the select chip turns into the one that unticks all. A
        // separate clear chip would do the same thing, so it is absent.
        QCOMPARE(section.selectChip()->text(), QStringLiteral("Tout désélectionner"));
        QVERIFY(!section.clearChip());
        QCOMPARE(section.totalLabel()->text(), QStringLiteral("Total sélectionné"));
        QCOMPARE(section.totalAmount()->text(), narrow("10_000 GNF"));
        // The same chip as before, but it must now call onClearAll and not onSelectAll.
        QTest::mouseClick(section.selectChip(), Qt::LeftButton);
        QVERIFY(owner.selected.isEmpty());

        owner.offered = options(5);
        // Some ticked and some not is the only state of the three in which both chips are offered.
        owner.selected = {2, 4};
        section.setInputs(owner.inputs());
        QCOMPARE(section.countPill()->text(), QStringLiteral("2 / 5"));
        QCOMPARE(section.selectChip()->text(), QStringLiteral("Tout sélectionner"));
        QVERIFY(section.clearChip());
        QCOMPARE(section.clearChip()->text(), QStringLiteral("Effacer"));
        QCOMPARE(section.totalAmount()->text(), narrow("60_000 GNF"));
        QTest::mouseClick(section.selectChip(), Qt::LeftButton);
        QCOMPARE(owner.selected.size(), 5);
        // Put back without a rebuild: the section still shows 2 / 5, so its clear chip is there to
        // be clicked.
        owner.selected = {2, 4};
        QTest::mouseClick(section.clearChip(), Qt::LeftButton);
        QVERIFY(owner.selected.isEmpty());

        owner.offered.clear();
        section.setInputs(owner.inputs());
        // With no supplies on offer the section has no pill, and the next check accepts either no
        // labels at all or no height.
        QVERIFY(!section.countPill());
        QVERIFY(section.findChildren<QLabel *>().isEmpty() || section.sizeHint().height() <= 0);
    }

    // ---- Summary panels ----

    void summaryFigures()
    {
        // Checks the figures alone, without drawing a card: the discount, the total to pay and
        // whether supplies get a card of their own.
        InscriptionFraisSummaryCards::Inputs in;
        FraisDetail inscription;
        inscription.montant = 100000;
        inscription.montantNet = 80000;
        FraisDetail scolarite;
        scolarite.montant = 1500000;
        scolarite.montantNet = 1200000;
        in.fraisData.fraisInscription = inscription;
        in.fraisData.fraisScolarite = scolarite;
        in.fraisData.totalNet = 1300000;
        InscriptionFraisSummaryCards::Figures f = InscriptionFraisSummaryCards::figures(in);
        // Gross less net: 1 500 000 - 1 200 000 = 300 000.
        QCOMPARE(f.scolariteDiscount, 300000.0);
        // Without an advance the total is the totalNet that came with the fees, not a sum made
        // here.
        QCOMPARE(f.total, 1300000.0);
        QVERIFY(!f.showFourniture);

        in.payerAvance = true;
        in.avance = 500000;
        in.inclureFraisFourniture = true;
        in.fraisFournitureMontant = 50000;
        f = InscriptionFraisSummaryCards::figures(in);
        // With an advance only that part of the tuition is paid now, so it replaces the net 1 200
        // 000: 80 000 + 500 000 + 50 000 = 630 000. totalNet plays no part.
        QCOMPARE(f.total, 80000.0 + 500000 + 50000);
        QVERIFY(f.showFourniture);

        // Ticked supplies totalling 0: no card.
        in.fraisFournitureMontant = 0;
        QVERIFY(!InscriptionFraisSummaryCards::figures(in).showFourniture);

        // Nothing computed: both cards at 0, the total from totalNet.
        InscriptionFraisSummaryCards::Inputs empty;
        empty.fraisData.totalNet = 1300000;
        f = InscriptionFraisSummaryCards::figures(empty);
        QCOMPARE(f.inscriptionNet, 0.0);
        QCOMPARE(f.scolariteNet, 0.0);
        QCOMPARE(f.total, 1300000.0);

        // A net above the gross is no discount.
        scolarite.montantNet = 1600000;
        // The net is now 1 600 000 for a gross of 1 500 000, and the difference of -100 000 is
        // brought back to 0 so that no negative discount is shown.
        in.fraisData.fraisScolarite = scolarite;
        QCOMPARE(InscriptionFraisSummaryCards::figures(in).scolariteDiscount, 0.0);
    }

    void summaryCardsDrawn()
    {
        using namespace inscription_fee_panels_test;
        InscriptionFraisSummaryCards::Inputs in;
        FraisDetail inscription;
        inscription.montant = 100000;
        inscription.montantNet = 80000;
        FraisDetail scolarite;
        scolarite.montant = 1500000;
        scolarite.montantNet = 1200000;
        in.fraisData.fraisInscription = inscription;
        in.fraisData.fraisScolarite = scolarite;
        in.accentColor = QColor(Qt::darkCyan);
        in.payerAvance = true;
        in.avance = 500000;
        in.inclureFraisFourniture = true;
        in.fraisFournitureMontant = 50000;
        InscriptionFraisSummaryCards cards(in);
        // Enrolment, tuition and supplies, in that order; the checks below pick the first two by
        // position.
        QCOMPARE(cards.cards().size(), 3);
        QCOMPARE(cards.totalTitle()->text(), t("inscription_frais_total_pay"));
        // The total with an advance, 80 000 + 500 000 + 50 000. totalNet was not set here, so a
        // total taken from it would not match.
        QCOMPARE(cards.totalAmount()->text(), narrow("630_000 GNF"));
        QCOMPARE(cards.advanceAmount()->text(), narrow("500_000 GNF"));
        QLabel *discount = cards.cards().at(1)->findChild<QLabel *>(QStringLiteral("amount_card_discount"));
        QVERIFY(discount);
        QCOMPARE(discount->text(), QStringLiteral("- ") + narrow("300_000"));
        // The two cards tell a discount differently: the tuition card names the amount taken off
        // and has no gross, while the enrolment card strikes out its gross of 100 000.
        QVERIFY(!cards.cards().at(1)->findChild<QLabel *>(QStringLiteral("amount_card_gross")));
        QLabel *struck = cards.cards().at(0)->findChild<QLabel *>(QStringLiteral("amount_card_gross"));
        QVERIFY(struck);
        QCOMPARE(struck->text(), narrow("100_000 GNF"));
        QVERIFY(struck->font().strikeOut());

        // The limit depends on the first argument: 480 px when it is true, 520 px when it is
        // false. The drawn check below, made with an advance, uses the 480.
        QCOMPARE(InscriptionFraisSummaryCards::sideBySide(true, 480), true);
        QCOMPARE(InscriptionFraisSummaryCards::sideBySide(true, 479), false);
        QCOMPARE(InscriptionFraisSummaryCards::sideBySide(false, 520), true);
        QCOMPARE(InscriptionFraisSummaryCards::sideBySide(false, 519), false);
        // At 390 px the parts are stacked; at 800 and 1280 px they stand side by side.
        testsupport::renderAtWidths(&cards, QStringLiteral("inscription_frais_summary"), 500, [&cards](int width) {
            QCOMPARE(cards.width(), width);
            QCOMPARE(cards.isSideBySide(), width >= 480);
        });

        // Without an advance: the computed total, no advance column.
        in.payerAvance = false;
        // Cleared along with the flag, so that no amount is left over from the first drawing.
        in.avance.reset();
        in.inclureFraisFourniture = false;
        in.fraisData.totalNet = 1300000;
        cards.setInputs(in);
        QCOMPARE(cards.totalTitle()->text(), t("inscription_form_frais_total"));
        QCOMPARE(cards.totalAmount()->text(), narrow("1_300_000 GNF"));
        // The column is gone from the rebuilt cards, not just empty, so the accessor gives null.
        QVERIFY(!cards.advanceColumn());
    }

    void loadingOverlayDimsTheCards()
    {
        InscriptionFraisSummaryCards::Inputs in;
        auto *cards = new InscriptionFraisSummaryCards(in);
        InscriptionFraisLoadingOverlay overlay(cards, QColor(Qt::darkCyan));
        overlay.resize(600, 300);
        overlay.show();
        QVERIFY(!overlay.cover()->isVisible());
        // The target value is compared, so the test has no need to wait for the opacity to reach
        // it.
        QCOMPARE(overlay.targetOpacity(), 1.0);
        overlay.setLoading(true);
        QVERIFY(overlay.cover()->isVisible());
        QCOMPARE(overlay.targetOpacity(), 0.45);
        // The cover has to fill the whole overlay, otherwise part of the cards would show without
        // it while loading.
        QCOMPARE(overlay.cover()->geometry(), overlay.rect());
        testsupport::renderAtWidths(&overlay, QStringLiteral("inscription_frais_loading"), 400);
        overlay.setLoading(false);
        QVERIFY(!overlay.cover()->isVisible());
    }

    void annualDiscountBannerText()
    {
        using namespace inscription_fee_panels_test;
        const QString key = t("inscription_frais_remise_annuelle_active");
        QCOMPARE(InscriptionRemiseAnnuelleBanner::text(std::nullopt), key);
        // An amount of 0 is treated like an unknown one: the sentence stands alone, without
        // brackets around 0 GNF.
        QCOMPARE(InscriptionRemiseAnnuelleBanner::text(0), key);
        QCOMPARE(InscriptionRemiseAnnuelleBanner::text(120000), key + QStringLiteral(" (") + narrow("120_000 GNF)"));
        InscriptionRemiseAnnuelleBanner banner(120000);
        testsupport::renderAtWidths(&banner, QStringLiteral("inscription_remise_annuelle_banner"), 80);
    }

    void monthBar()
    {
        int selectAll = 0;
        int clear = 0;
        InscriptionMonthQuickActions::Inputs in;
        in.onSelectAll = [&selectAll]() { ++selectAll; };
        in.onClearAll = [&clear]() { ++clear; };
        in.maxCount = 10;
        in.accentColor = QColor(Qt::darkCyan);
        InscriptionMonthQuickActions bar(in);
        bar.show();
        // With no month chosen there is nothing to count or clear: the pill is hidden, and the
        // clear button stays in place but disabled.
        QVERIFY(!bar.pill()->isVisibleTo(&bar));
        QVERIFY(!bar.clearButton()->isEnabled());
        QTest::mouseClick(bar.selectAllButton(), Qt::LeftButton);
        QCOMPARE(selectAll, 1);
        // Changes the test's own copy of the inputs; the bar follows only after setInputs. The
        // callbacks stay the same and go on counting in the same two variables.
        in.selectedCount = 3;
        bar.setInputs(in);
        QVERIFY(bar.pill()->isVisibleTo(&bar));
        QCOMPARE(bar.pill()->text(), QStringLiteral("3 / 10"));
        QTest::mouseClick(bar.clearButton(), Qt::LeftButton);
        QCOMPARE(clear, 1);
        QVERIFY(InscriptionMonthQuickActions::oneRow(420));
        QVERIFY(!InscriptionMonthQuickActions::oneRow(419));
        // The limit of one row is 420 px, so of the three widths only 390 gives two rows.
        testsupport::renderAtWidths(&bar, QStringLiteral("inscription_month_quick_actions"), 120,
                                    [&bar](int width) {
                                        QCOMPARE(bar.width(), width);
                                        QCOMPARE(bar.isOneRow(), width >= 420);
                                    });
    }

    void progressOfABatch_data()
    {
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<bool>("complete");
        // 2 / 3 is 66.67 %, shown as 67 %. It is the count that decides completeness, so a rounded
        // percentage does not make a batch complete.
        QTest::newRow("2 of 3") << 2 << 3 << "67%" << false;
        // 12.5 % goes up to 13 %. Rounding halves to the even number would give 12 %.
        QTest::newRow("1 of 8, halves up") << 1 << 8 << "13%" << false;
        QTest::newRow("3 of 3") << 3 << 3 << "100%" << true;
        // 4 of 3 would be 133 %; it is held at 100 % and counts as complete.
        QTest::newRow("more done than students") << 4 << 3 << "100%" << true;
        QTest::newRow("none done") << 0 << 3 << "0%" << false;
    }
    void progressOfABatch()
    {
        QFETCH(int, done);
        QFETCH(int, total);
        QFETCH(QString, percent);
        QFETCH(bool, complete);
        QCOMPARE(InscriptionFeesProgressBar::percentText(done, total), percent);
        QCOMPARE(InscriptionFeesProgressBar::isComplete(done, total), complete);
        InscriptionFeesProgressBar bar(done, total, QColor(Qt::darkCyan));
        QCOMPARE(bar.percent()->text(), percent);
        // The label gives the counts as passed in, without the cap put on the percentage: 4 of 3
        // is written with a 4.
        QCOMPARE(bar.label()->text(),
                 AppTranslations::trParams(QStringLiteral("inscription_frais_students_progress"),
                                           {{QStringLiteral("done"), QString::number(done)},
                                            {QStringLiteral("total"), QString::number(total)}}));
    }

    void progressHiddenWithoutStudents()
    {
        // A total of 0 gives no percentage to show, so the bar hides itself, even though the next
        // line calls show().
        InscriptionFeesProgressBar bar(0, 0, QColor(Qt::darkCyan));
        bar.show();
        QVERIFY(!bar.isShown());
        QVERIFY(!bar.label()->isVisible());
        // The same bar comes back as soon as there are students, without being built again or
        // shown again by its owner.
        bar.setCounts(1, 2);
        QVERIFY(bar.isShown());
        QVERIFY(bar.label()->isVisible());
        testsupport::renderAtWidths(&bar, QStringLiteral("inscription_fees_progress"), 80);
    }

    // ---- Drawn at the three widths ----

    void discountAndSuppliesDrawn()
    {
        using namespace inscription_fee_panels_test;
        RemiseOwner remise;
        // The full case for the drawing: an annual and a family discount, a class default, and
        // below it a typed percentage with a decimal comma.
        remise.frais = tuition(1000000, 100000, 50000, 25000);
        remise.text.setText(QStringLiteral("12,5"));
        FournitureOwner fournitures;
        fournitures.selected = {1, 3};
        // The three owners are declared before the page, so they are destroyed after it and the
        // panels' callbacks keep valid targets to the end.
        EcheanceOwner echeances;
        QWidget page;
        auto *column = new QVBoxLayout(&page);
        auto *section = new InscriptionDynamicRemisesSection(remise.inputs(), &page);
        section->setExpanded(true);
        column->addWidget(section);
        column->addWidget(new InscriptionEcheanceAmountField(echeances.inputs(QStringLiteral("Octobre")), &page));
        auto *supplies = new InscriptionFraisFournitureSection(fournitures.inputs(), &page);
        column->addWidget(supplies);
        // Takes up the height left over, so the panels keep their own height instead of being
        // pulled apart on a tall page.
        column->addStretch(1);
        testsupport::renderAtWidths(&page, QStringLiteral("inscription_fee_panels"), 1100, [&page, supplies](int width) {
            QCOMPARE(page.width(), width);
            // A new width can change the number of columns and so the tiles, which are therefore
            // waited for at each width.
            QTRY_VERIFY(!supplies->tiles().isEmpty());
            QWidget *area = supplies->findChild<QWidget *>(QStringLiteral("fournitures_tiles"));
            // Measured on the tile area, because the margins of the page and of the section leave
            // the tiles less than the width drawn.
            QCOMPARE(supplies->columns(), InscriptionFraisFournitureSection::columnsForWidth(area->width()));
        });
    }
};

TAVELO_TEST(InscriptionFeePanelsTest)

#include "inscription_fee_panels_test.moc"
