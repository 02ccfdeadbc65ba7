/*
 * Tests the ban on widgets in controllers at two levels: sample snippets pin down what the scanner
 * reports and what it lets pass, then the same scanner runs over the real files of app/modules.
 * Both go through sourcerules::controllerRuleBreaks, which works on plain text and a path. The
 * names of the Qt Widgets headers come from the installed Qt, so the tree scan first makes sure
 * that list was found.
 */
#include "tests/source_rules/source_tree.h"
#include "tests/support/test_registry.h"

#include <QTest>

// Controllers reach the screen only through the UI port: none includes a
// widget (a shared component, a view, a Qt Widgets header), and no screen
// file opens a QMessageBox (a nested event loop inside a coroutine).
class ControllerRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a path, a source text and the 1-based lines expected back. The path matters
    // as much as the text, since it decides which of the rules apply.
    void findsBreaks_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QList<int>>("lines");
        const QString controller = QStringLiteral("app/modules/eleves/controllers/eleve_controller.cpp");
        QTest::newRow("shared component") << controller << "#include \"app/widgets/snackbar_helper.h\"" << QList<int>{1};
        QTest::newRow("text model may stay") << controller << "#include \"app/widgets/text_controller.h\"" << QList<int>{};
        // The first include is allowed and the second is not, so the expected 2 also checks the
        // line count.
        QTest::newRow("a view of its feature")
            << controller << "#include \"app/core/service_registry.h\"\n#include \"app/modules/eleves/views/eleve_view.h\""
            << QList<int>{2};
        QTest::newRow("a view widget of another feature")
            << controller << "#include \"app/modules/auth/views/widgets/instance_selection_dialog.h\"" << QList<int>{1};
        QTest::newRow("Qt widget header") << controller << "#include <QFileDialog>" << QList<int>{1};
        QTest::newRow("Qt widget header with module") << controller << "#  include <QtWidgets/QLabel>" << QList<int>{1};
        QTest::newRow("the whole module") << controller << "#include <QtWidgets>" << QList<int>{1};
        QTest::newRow("core headers") << controller << "#include <QObject>\n#include <QPointer>\n#include <QTimer>"
                                      << QList<int>{};
        QTest::newRow("the kit and the router")
            << controller << "#include \"app/shell/kit/controller_base.h\"\n#include \"app/core/navigation/router.h\""
            << QList<int>{};
        QTest::newRow("in a comment") << controller << "// #include <QDialog>\nint x = 1;" << QList<int>{};
        QTest::newRow("message box in a controller")
            << controller << "int a;\nQMessageBox::warning(nullptr, t, m);" << QList<int>{2};
        QTest::newRow("message box in a view")
            << QStringLiteral("app/modules/eleves/views/eleve_view.cpp") << "#include <QMessageBox>\n" << QList<int>{1};
        QTest::newRow("a view may include widgets")
            << QStringLiteral("app/modules/eleves/views/eleve_view.cpp") << "#include <QLabel>\n#include \"app/widgets/app_card.h\""
            << QList<int>{};
        QTest::newRow("message box named in a text")
            << controller << "const char *why = \"no QMessageBox here\";" << QList<int>{};
        // The path does not start with app/modules/, so the scanner returns before it looks at the
        // text.
        QTest::newRow("outside the features")
            << QStringLiteral("app/widgets/confirm_dialog.cpp") << "#include <QMessageBox>" << QList<int>{};
    }
    void findsBreaks()
    {
        QFETCH(QString, path);
        QFETCH(QString, code);
        QTEST(sourcerules::controllerRuleBreaks(path, code, sourcerules::qtWidgetHeaders()), "lines");
    }

    void controllersHoldNoWidget()
    {
        const QStringList headers = sourcerules::qtWidgetHeaders();
        // With an empty list an include such as <QLabel> would go unnoticed, and the test would
        // pass without having checked it.
        QVERIFY2(headers.contains(QStringLiteral("QWidget")), "the Qt Widgets headers were not found");
        QStringList found;
        for (const sourcerules::SourceFile &file : sourcerules::sourceFiles({QStringLiteral("app/modules")}))
            for (int line : sourcerules::controllerRuleBreaks(file.path, file.text, headers))
                found << QStringLiteral("%1:%2").arg(file.path).arg(line);
        if (!found.isEmpty())
            QFAIL(qPrintable(QStringLiteral("widget in a controller or a QMessageBox (use the UI port):\n")
                             + found.join(QLatin1Char('\n'))));
    }
};

TAVELO_TEST(ControllerRulesTest)
#include "controller_rules_test.moc"
