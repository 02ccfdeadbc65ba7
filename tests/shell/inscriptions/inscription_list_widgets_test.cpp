// The enrolment table and cards by the rights they are built with: the
// details button's place kept without the view right, the matricule and
// edit buttons only with the edit right, a card that does not react
// without the view right; the table's paging buttons at the first and last
// pages.
#include "tests/support/test_registry.h"

#include "app/modules/inscriptions/views/inscription_list_card.h"
#include "app/modules/inscriptions/views/inscription_list_table.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace app;

namespace inscription_list_widgets_test {

// Builds the enrolment table and single cards from hand-made rows and looks their child widgets up
// by object name, so a renamed object breaks these checks as surely as a missing button. The three
// flags given with the rows are, in order, view, receipt and edit, and they decide which buttons
// are built. Clicks are sent straight to a row or card, and a signal spy set up beforehand counts
// what comes out. No controller or back end takes part.
QVariantMap widgetRow(int i)
{
    return {{QStringLiteral("uuid"), QStringLiteral("u-%1").arg(i)},
            {QStringLiteral("created_at"), QStringLiteral("2024-03-05T10:00:00Z")},
            {QStringLiteral("eleve"), QVariantMap{{QStringLiteral("prenom"), QStringLiteral("Awa")},
                                                  {QStringLiteral("nom"), QStringLiteral("Bah")}}},
            {QStringLiteral("parent"), QVariantMap{}}};
}


class InscriptionListWidgetsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tableButtonsFollowTheRights()
    {
        InscriptionListTable table;
        table.resize(1100, 400);
        // Only the receipt flag is on, so the details place holds a placeholder and the edit and
        // matricule buttons are not built at all.
        table.setItems({widgetRow(0), widgetRow(1)}, true, {false, true, false});
        table.show();
        QCOMPARE(table.rowCount(), 2);
        QFrame *row = table.row(1);
        QVERIFY(row->findChild<QWidget *>(QStringLiteral("inscriptions_row_details_placeholder")));
        QVERIFY(!row->findChild<QToolButton *>(QStringLiteral("inscriptions_row_details")));
        QVERIFY(row->findChild<QToolButton *>(QStringLiteral("inscriptions_row_receipt")));
        QVERIFY(!row->findChild<QToolButton *>(QStringLiteral("inscriptions_row_edit")));
        QVERIFY(!row->findChild<QToolButton *>(QStringLiteral("inscriptions_row_matricule")));
        // Day and month are shown without leading zeros: 2024-03-05 gives 5/3/2024.
        QCOMPARE(row->findChild<QLabel *>(QStringLiteral("inscriptions_row_date"))->text(), QStringLiteral("5/3/2024"));
        // The shown number counts from one, so the row at index 1 reads 2, while the signal
        // checked below carries the index itself.
        QCOMPARE(row->findChild<QLabel *>(QStringLiteral("inscriptions_row_number"))->text(), QStringLiteral("2"));
        // A parent without name or phone: no parent lines.
        QVERIFY(!row->findChild<QLabel *>(QStringLiteral("inscriptions_row_parent")));
        // A tap on the row asks for the details (the screen checks the right).
        QSignalSpy activated(&table, &InscriptionListTable::rowActivated);
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated.first().first().toInt(), 1);

        // The flags are swapped to view and edit, and the second argument goes to false, with
        // which no cycle label is expected. The row is fetched again through the table because the
        // items were replaced.
        table.setItems({widgetRow(0)}, false, {true, false, true});
        QVERIFY(table.row(0)->findChild<QToolButton *>(QStringLiteral("inscriptions_row_details")));
        QVERIFY(table.row(0)->findChild<QToolButton *>(QStringLiteral("inscriptions_row_edit")));
        QVERIFY(table.row(0)->findChild<QToolButton *>(QStringLiteral("inscriptions_row_matricule")));
        QVERIFY(!table.row(0)->findChild<QLabel *>(QStringLiteral("inscriptions_row_cycle")));
    }

    void pagingButtons()
    {
        InscriptionListTable table;
        // On page 1 of 5 only the next button works, and on page 5 only the previous one.
        table.setPaging(1, 5, 70);
        QVERIFY(!table.previousButton()->isEnabled());
        QVERIFY(table.nextButton()->isEnabled());
        table.setPaging(5, 5, 70);
        QVERIFY(table.previousButton()->isEnabled());
        QVERIFY(!table.nextButton()->isEnabled());
        QCOMPARE(table.pageLabel()->text(), QStringLiteral("5 / 5"));
    }

    void cardsReactOnlyWithTheViewRight()
    {
        // Without the view flag the click must emit nothing and the details button accessor gives
        // null.
        InscriptionListCard locked(widgetRow(0), {false, false, false});
        locked.resize(320, 160);
        locked.show();
        QSignalSpy lockedTap(&locked, &InscriptionListCard::activated);
        QTest::mouseClick(&locked, Qt::LeftButton, {}, QPoint(200, 20));
        QCOMPARE(lockedTap.size(), 0);
        QVERIFY(!locked.detailsButton());
        // The row stores Awa and Bah; the card shows the first name, then the surname, both in
        // capitals.
        QCOMPARE(locked.nameLabel()->text(), QStringLiteral("AWA BAH"));

        InscriptionListCard open(widgetRow(0), {true, true, true});
        open.resize(320, 160);
        open.show();
        QSignalSpy tap(&open, &InscriptionListCard::activated);
        QTest::mouseClick(&open, Qt::LeftButton, {}, QPoint(200, 20));
        QCOMPARE(tap.size(), 1);
        QVERIFY(open.detailsButton() && open.editButton() && open.receiptButton());
    }
};

} // namespace inscription_list_widgets_test

using InscriptionListWidgetsTest = inscription_list_widgets_test::InscriptionListWidgetsTest;
TAVELO_TEST(InscriptionListWidgetsTest)
#include "inscription_list_widgets_test.moc"
