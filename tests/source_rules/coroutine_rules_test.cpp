#include "tests/source_rules/source_tree.h"
#include "tests/support/test_registry.h"

#include <QTest>

// GCC 12 destroys a class temporary made inside a conditional of a co_await
// operand twice (a QVariant there corrupted the heap during a sync run). The
// value is named on its own line before the co_await instead.
class CoroutineRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void findsConditionalsInsideCoAwait_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("hits");
        QTest::newRow("ternary in an argument")
            << "co_await t.upsert(id, c ? QVariant(x) : QVariant(), true);" << 1;
        QTest::newRow("over several lines") << "co_await f(a,\n  c ? g() : h());" << 1;
        QTest::newRow("named first") << "const QVariant v = c ? QVariant(x) : QVariant();\nco_await f(v);" << 0;
        QTest::newRow("question mark in a string") << "co_await f(QStringLiteral(\"why?\"));" << 0;
        QTest::newRow("in a comment") << "// co_await f(c ? a : b);\nco_await g();" << 0;
        QTest::newRow("co_return") << "co_return c ? a : b;" << 0;
    }
    void findsConditionalsInsideCoAwait()
    {
        QFETCH(QString, code);
        QTEST(int(sourcerules::conditionalsInsideCoAwait(code).size()), "hits");
    }

    void noConditionalInsideCoAwait()
    {
        QStringList found;
        for (const sourcerules::SourceFile &file : sourcerules::sourceFiles({"app", "tests", "bench", "host", "engine"}))
            for (int line : sourcerules::conditionalsInsideCoAwait(file.text))
                found << QStringLiteral("%1:%2").arg(file.path).arg(line);
        if (!found.isEmpty())
            QFAIL(qPrintable(QStringLiteral("conditional inside a co_await operand (name the value first):\n") +
                             found.join(QLatin1Char('\n'))));
    }

    // The task's promise takes a co_returned lvalue through a forwarding
    // reference and moves from it: `co_return m_deviceId;` emptied the
    // member. A member is copied into a value first.
    void findsMembersHandedToCoReturn_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("hits");
        QTest::newRow("member") << "co_return m_deviceId;" << 1;
        QTest::newRow("dereferenced member") << "co_return *m_user;" << 1;
        QTest::newRow("copied first") << "co_return QString(m_deviceId);" << 0;
        QTest::newRow("call on a member") << "co_return m_connection.get();" << 0;
        QTest::newRow("local") << "co_return user;" << 0;
        QTest::newRow("in a comment") << "// co_return m_user;" << 0;
    }
    void findsMembersHandedToCoReturn()
    {
        QFETCH(QString, code);
        QTEST(int(sourcerules::membersMovedByCoReturn(code).size()), "hits");
    }

    void noMemberHandedToCoReturn()
    {
        QStringList found;
        for (const sourcerules::SourceFile &file : sourcerules::sourceFiles({"app", "tests", "bench", "host", "engine"}))
            for (int line : sourcerules::membersMovedByCoReturn(file.text))
                found << QStringLiteral("%1:%2").arg(file.path).arg(line);
        if (!found.isEmpty())
            QFAIL(qPrintable(QStringLiteral("member handed to co_return (copy it into a value first):\n") +
                             found.join(QLatin1Char('\n'))));
    }
};

TAVELO_TEST(CoroutineRulesTest)
#include "coroutine_rules_test.moc"
