// Matching a student row against the search box.
#include "app/utils/eleve_search_helper.h"
#include "tests/support/test_registry.h"

#include <QTest>

using app::EleveSearchHelper;

class EleveSearchHelperTest : public QObject
{
    Q_OBJECT

private slots:
    void matches_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("expected");
        // A query of blanks only filters nothing out, so every row stays visible.
        QTest::newRow("blanks") << "   " << true;
        QTest::newRow("capitals") << "DEF" << true;
        QTest::newRow("first last") << "abc def" << true;
        QTest::newRow("last first") << "def abc" << true;
        // The query runs across the last name and the start of the first name: "def ab" is found
        // in "Def Abc".
        QTest::newRow("partial joined") << "def ab" << true;
        QTest::newRow("words in any field") << "ab def" << true;
        QTest::newRow("matricule and name") << "m-42 def" << true;
        QTest::newRow("accent not folded") << "déf" << false;
        // Both names are in the row, but they do not match when typed without the space between
        // them.
        QTest::newRow("letters spread") << "abcdef" << false;
        // Every word has to be found; abc alone is not enough.
        QTest::newRow("one missing word") << "abc xyz" << false;
    }
    void matches()
    {
        QFETCH(QString, query);
        QFETCH(bool, expected);
        QCOMPARE(EleveSearchHelper::matches(QStringLiteral("M-42"), QStringLiteral("Def"), QStringLiteral("Abc"), query),
                 expected);
    }

    void missingFields()
    {
        QVERIFY(EleveSearchHelper::matches(std::nullopt, std::nullopt, QStringLiteral("Awa"), QStringLiteral("awa")));
        // With no field to search, a query that is not blank cannot match.
        QVERIFY(!EleveSearchHelper::matches(std::nullopt, std::nullopt, std::nullopt, QStringLiteral("a")));
    }
};

TAVELO_TEST(EleveSearchHelperTest)
#include "eleve_search_helper_test.moc"
