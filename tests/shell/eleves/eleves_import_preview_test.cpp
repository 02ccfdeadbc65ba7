// The students import preview: what it reads of the back end's answer, and
// the dialog at three widths with its confirmation.
#include "tests/support/render_at_widths.h"
#include "tests/support/test_registry.h"

#include "app/modules/eleves/dialogs/eleves_import_preview.h"
#include "app/modules/eleves/dialogs/eleves_import_preview_dialog.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

using namespace app;

namespace {

// Hand-built answer maps go straight into ElevesImportPreview and its dialog, so no service or
// back end takes part. The helpers make rows and messages in chosen numbers, enough to pass the
// dialog's display limits. Expected labels go through the same translation calls as the interface,
// so initTestCase must load the texts and set the locale first. Widgets are found by object name,
// which makes those names part of what is tested. Rows alternate create and update, starting with
// create: three rows give two creates and one update.
QVariantList previewRows(int count)
{
    QVariantList rows;
    for (int i = 0; i < count; ++i)
        rows << QVariantMap{{"row", i + 2},
                            {"matricule", QStringLiteral("M%1").arg(i)},
                            {"nom", "Bah"},
                            {"prenom", "Awa"},
                            {"action", i % 2 ? "update" : "create"},
                            {"date_naissance", "2012-03-09"}};
    return rows;
}

// Numbers start at 0, so the last of eight texts ends in 7.
QVariantList texts(int count, const QString &stem)
{
    QVariantList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("%1 %2").arg(stem).arg(i);
    return out;
}

// The search goes down the whole widget tree and takes hidden labels too: a text found here exists
// in the dialog but is not proved visible.
QStringList importLabelTexts(QWidget *widget)
{
    QStringList out;
    for (QLabel *label : widget->findChildren<QLabel *>())
        out << label->text();
    return out;
}

} // namespace

class ElevesImportPreviewTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // TAVELO_SOURCE_DIR has to be a string literal, since it is joined to the path at compile
        // time.
        QVERIFY(AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations")));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    // The locale is shared by the whole process: without this reset, tests run later would inherit
    // French.
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }

    // The counts read leniently; the import only with a valid row.
    void counts_data()
    {
        QTest::addColumn<QVariant>("valid");
        QTest::addColumn<int>("count");
        QTest::newRow("number") << QVariant(4) << 4;
        QTest::newRow("text of digits") << QVariant(QStringLiteral("3")) << 3;
        QTest::newRow("absent") << QVariant() << 0;
        QTest::newRow("not a number") << QVariant(QStringLiteral("trois")) << 0;
    }
    void counts()
    {
        QFETCH(QVariant, valid);
        QFETCH(int, count);
        QVariantMap answer{{"success", true}, {"preview", previewRows(3)}};
        // The "absent" case leaves the key out of the map altogether, instead of storing an empty
        // value under it.
        if (valid.isValid())
            answer.insert(QStringLiteral("valid"), valid);
        const ElevesImportPreview preview(answer);
        QCOMPARE(preview.validCount(), count);
        QCOMPARE(preview.canImport(), count > 0);
        // These two counts come from the rows, not from "valid": rows 0 and 2 create and row 1
        // updates, even in the cases where "valid" reads as 0.
        QCOMPARE(preview.createCount(), 2);
        QCOMPARE(preview.updateCount(), 1);
    }

    // One row's cells: the status, the name, the birth date.
    void rowCells_data()
    {
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("birth");
        // With neither an action nor errors, a row counts as one to create.
        QTest::newRow("to create") << QVariantMap{{"prenom", "Awa"}, {"nom", "Bah"}, {"date_naissance", "2012-03-09"}}
                                   << "eleve_view_import_preview_status_create" << "Awa Bah" << "09/03/2012";
        // The ready-made "eleve" text serves as the name, and a date already written day first
        // passes through unchanged.
        QTest::newRow("errors win over the action")
            << QVariantMap{{"eleve", "Awa B."}, {"action", "update"}, {"errors", QVariantList{"nom manquant"}},
                           {"date_naissance", "09/03/2012"}}
            << "eleve_view_import_preview_status_error" << "Awa B." << "09/03/2012";
        // An existing matricule is enough for the "exists" status without any action. A row with
        // no name gives an empty text, while a missing date gives a dash.
        QTest::newRow("empty errors: valid") << QVariantMap{{"errors", QVariantList{}}, {"matricule_exists", true}}
                                             << "eleve_view_import_preview_status_exists" << "" << "—";
        // An "eleve" made of blanks counts as missing, so the name falls back to "nom", with no
        // stray space left for the absent "prenom".
        QTest::newRow("update") << QVariantMap{{"action", "update"}, {"eleve", "  "}, {"nom", "Sow"}}
                                << "eleve_view_import_preview_status_exists" << "Sow" << "—";
    }
    void rowCells()
    {
        QFETCH(QVariantMap, row);
        QFETCH(QString, status);
        QFETCH(QString, name);
        QFETCH(QString, birth);
        QCOMPARE(QString::fromLatin1(ElevesImportPreview::statusKey(row)), status);
        QCOMPARE(ElevesImportPreview::rowName(row), name);
        QCOMPARE(ElevesImportPreview::birthDateText(row.value("date_naissance")), birth);
    }

    // 40 rows show 15 and the note; 8 warnings show 6 and "2 more"; 7
    // errors show 5 and "2 more"; nothing to import leaves confirm off.
    void dialogShowsTheFirstRows()
    {
        const QVariantMap answer{{"success", true},
                                 {"preview", previewRows(40)},
                                 {"valid", 0},
                                 {"invalid", 2},
                                 {"warnings", texts(8, "Matricule existant")},
                                 {"errors", texts(7, "Colonne manquante")}};
        ElevesImportPreviewDialog dialog(answer, []() -> QCoro::Task<bool> { co_return true; });
        // A failed QVERIFY in the lambda leaves only the lambda. It keeps the lines below it from
        // using a null table, but the rest of the test still runs.
        testsupport::renderAtWidths(&dialog, QStringLiteral("eleves_import_preview"), 844, [&dialog](int) {
            auto *table = dialog.findChild<QTableWidget *>(QStringLiteral("eleves_import_preview_table"));
            QVERIFY(table);
            QCOMPARE(table->rowCount(), 15);
            QCOMPARE(table->item(0, 4)->text(), QStringLiteral("09/03/2012"));
        });
        const QStringList shown = importLabelTexts(&dialog);
        QVERIFY(shown.contains(AppTranslations::trParams(QStringLiteral("eleve_view_import_preview_note"),
                                                         {{"shown", "15"}, {"total", "40"}})));
        QVERIFY(shown.contains(AppTranslations::trParams(QStringLiteral("eleve_view_import_preview_warnings_more"),
                                                         {{"count", "2"}})));
        QVERIFY(shown.contains(AppTranslations::trParams(QStringLiteral("eleve_view_import_preview_errors_more"),
                                                         {{"count", "2"}})));
        // Counting from 0, the sixth and last warning shown is number 5, and number 6 is the first
        // one left out.
        QVERIFY(shown.contains(QStringLiteral("• Matricule existant 5")));
        QVERIFY(!shown.contains(QStringLiteral("• Matricule existant 6")));
        QVERIFY(shown.contains(AppTranslations::tr(QStringLiteral("eleve_view_import_preview_no_importable"))));
        QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("eleves_import_chip_invalid")));
        QVERIFY(!dialog.findChild<QPushButton *>(QStringLiteral("eleves_import_preview_confirm"))->isEnabled());
    }

    // Confirming runs the import once; a failure re-enables the dialog, a
    // success asks it to close with true.
    void confirmation()
    {
        // Both variables are declared before the dialog, so they outlive the callback that holds
        // references to them. Changing succeed between the clicks changes the outcome without
        // building a new dialog.
        int runs = 0;
        bool succeed = false;
        const QVariantMap answer{{"success", true}, {"preview", previewRows(2)}, {"valid", 2}};
        ElevesImportPreviewDialog dialog(answer, [&runs, &succeed]() -> QCoro::Task<bool> {
            ++runs;
            co_return succeed;
        });
        QSignalSpy closed(&dialog, &ElevesImportPreviewDialog::closeRequested);
        auto *confirm = dialog.findChild<QPushButton *>(QStringLiteral("eleves_import_preview_confirm"));
        QVERIFY(confirm->isEnabled());
        confirm->click();
        // The run is awaited before the button, because the button is already enabled before the
        // click: checking it alone could pass before the import had started.
        QTRY_COMPARE(runs, 1);
        QTRY_VERIFY(confirm->isEnabled());
        QVERIFY(closed.isEmpty());
        succeed = true;
        confirm->click();
        QTRY_COMPARE(closed.size(), 1);
        QCOMPARE(closed.first().first().toBool(), true);
        QCOMPARE(runs, 2);
    }
};

TAVELO_TEST(ElevesImportPreviewTest)
#include "eleves_import_preview_test.moc"
