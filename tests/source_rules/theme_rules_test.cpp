/*
 * Runs two text scanners, one for colour literals and one for breakpoint comparisons, first over
 * short code samples and then over the sources under app/modules. The sample tests pin which
 * spellings count and which line number is given, so an empty result on the real tree carries
 * meaning. The tree tests share one helper that turns the scanners' line numbers into "path:line"
 * entries, and they fail with the whole list at once.
 */
#include "tests/source_rules/source_tree.h"
#include "tests/support/test_registry.h"

#include <QTest>

// Screens take their colours from the theme tokens (so an establishment's
// colours reach them) and their width rules from ResponsiveLayout (so the
// breakpoints are defined once). A literal colour or a width compared with a
// breakpoint number under app/modules fails here.
class ThemeRulesTest : public QObject {
    Q_OBJECT

    static QStringList report(QList<int> (*finder)(const QString &), const QStringList &folders)
    {
        QStringList found;
        for (const sourcerules::SourceFile &file : sourcerules::sourceFiles(folders))
            for (int line : finder(file.text))
                found << QStringLiteral("%1:%2").arg(file.path).arg(line);
        return found;
    }

private Q_SLOTS:
    void findsColourLiterals_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QList<int>>("lines");
        QTest::newRow("six digits in a style sheet")
            << "w->setStyleSheet(QStringLiteral(\"color:#1A5276;\"));" << QList<int>{1};
        QTest::newRow("three digits") << "s = \"background:#fff\";" << QList<int>{1};
        QTest::newRow("eight digits with alpha") << "QColor c(\"#FF1A5276\");" << QList<int>{1};
        // The colour sits after the line break inside the sample, so the expected line is 2: the
        // scanner must give the line of the colour itself, not the line where the statement
        // starts.
        QTest::newRow("second line of a literal")
            << "s = QStringLiteral(\"a{}\"\n  \"b{color:#abcdef;}\");" << QList<int>{2};
        QTest::newRow("hexadecimal channels") << "p.fillRect(r, QColor(0x1A, 0x52, 0x76));" << QList<int>{1};
        QTest::newRow("fromRgba") << "auto c = QColor::fromRgba(0x8A000000);" << QList<int>{1};
        QTest::newRow("named variable") << "QColor ring(0x1A, 0x52, 0x76);" << QList<int>{1};
        QTest::newRow("token placeholder") << "s = StyleSheetBuilder::themed(\"color:{primary};\");" << QList<int>{};
        QTest::newRow("object name selector") << "s = \"#login_card{border:none;}\";" << QList<int>{};
        // All four letters of "face" are hexadecimal digits, so this row stops the scanner from
        // taking a style sheet selector for a colour.
        QTest::newRow("selector with hex-looking name") << "s = \"#face{border:none;}\";" << QList<int>{};
        QTest::newRow("in a comment") << "// the old blue was #1A5276\nint x = 1;" << QList<int>{};
        // Only channels written in hexadecimal count; a shade given in decimal channels passes the
        // rule.
        QTest::newRow("decimal channels are not hex") << "QColor shade(0, 0, 0, 40);" << QList<int>{};
    }
    void findsColourLiterals()
    {
        QFETCH(QString, code);
        // QTEST reads the expected value from the "lines" column of the current row, which is why
        // only "code" is fetched.
        QTEST(sourcerules::hexColourLiterals(code), "lines");
    }

    void findsBreakpointComparisons_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QList<int>>("lines");
        QTest::newRow("at least") << "return width() >= 600;" << QList<int>{1};
        QTest::newRow("below") << "const bool compact = w < 1000;" << QList<int>{1};
        QTest::newRow("floating point") << "if (available > 1200.0)" << QList<int>{1};
        // The number may stand on either side of the operator.
        QTest::newRow("number first") << "if (900 <= contentWidth)" << QList<int>{1};
        QTest::newRow("other lines") << "int a = 1;\nif (w > 800) {}" << QList<int>{2};
        QTest::newRow("a duration") << "timer->setInterval(1000);" << QList<int>{};
        QTest::newRow("a maximum width") << "holder->setMaximumWidth(600);" << QList<int>{};
        // The stream operator ends in the same character as a comparison, so "<< 600" must not be
        // read as "< 600".
        QTest::newRow("streamed") << "out << 600 << 1000;" << QList<int>{};
        // 6000 begins with the digits of 600; the number has to match as a whole.
        QTest::newRow("larger number") << "if (n > 6000)" << QList<int>{};
        QTest::newRow("named breakpoint") << "return ResponsiveLayout::isMobile(width());" << QList<int>{};
        // Text inside strings is ignored here, unlike in the colour scan, where the strings are
        // where most of the samples have their colours.
        QTest::newRow("in a string") << "s = \"width >= 600\";" << QList<int>{};
    }
    void findsBreakpointComparisons()
    {
        QFETCH(QString, code);
        QTEST(sourcerules::breakpointComparisons(code), "lines");
    }

    void screensUseThemeTokens()
    {
        // The same scanner the sample rows exercise is passed here, so a change to its rules shows
        // in both tests.
        const QStringList found = report(&sourcerules::hexColourLiterals, {QStringLiteral("app/modules")});
        if (!found.isEmpty())
            QFAIL(qPrintable(QStringLiteral("colour literal (use ThemeTokens / StyleSheetBuilder):\n")
                             + found.join(QLatin1Char('\n'))));
    }

    void screensUseResponsiveLayout()
    {
        const QStringList found = report(&sourcerules::breakpointComparisons, {QStringLiteral("app/modules")});
        if (!found.isEmpty())
            QFAIL(qPrintable(QStringLiteral("width compared with a breakpoint number (use ResponsiveLayout):\n")
                             + found.join(QLatin1Char('\n'))));
    }
};

TAVELO_TEST(ThemeRulesTest)
#include "theme_rules_test.moc"
