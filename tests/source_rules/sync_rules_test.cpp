#include "tests/source_rules/source_tree.h"
#include "tests/support/test_registry.h"

#include <QRegularExpression>
#include <QTest>

// A run belongs to the establishment it started under: its steps take it
// from the run's fence. Reading the session's current establishment instead
// would store an answer fetched for one school under another after a switch
// during a network wait.
class SyncRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stepsTakeTheEstablishmentFromTheFence()
    {
        // The screen's list of pending work reads the session outside runs.
        const QStringList outsideRuns{QStringLiteral("app/services/sync/pending_sync_service.cpp")};
        const QRegularExpression current(QStringLiteral("\\bcurrentUserInstanceId\\s*\\("));
        QStringList found;
        for (const sourcerules::SourceFile &file : sourcerules::sourceFiles({"app/services/sync"})) {
            if (outsideRuns.contains(file.path))
                continue;
            const QStringList lines = sourcerules::codeOnly(file.text).split(QLatin1Char('\n'));
            for (int i = 0; i < lines.size(); ++i)
                if (current.match(lines.at(i)).hasMatch())
                    found << QStringLiteral("%1:%2").arg(file.path).arg(i + 1);
        }
        if (!found.isEmpty())
            QFAIL(qPrintable(QStringLiteral("establishment read from the session inside the sync engine "
                                            "(use the run's fence):\n") +
                             found.join(QLatin1Char('\n'))));
    }

    // A step is a row table, an operation queue or a read-only cache: its
    // SyncStep comes from tableStep, queueStep or cacheStep, never from a
    // push loop written beside them.
    void handBuiltStepsAreFound_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("found");
        QTest::newRow("step variable") << "SyncStep step;\nstep.name = n;" << true;
        QTest::newRow("step braced") << "const SyncStep s{name, run};" << true;
        QTest::newRow("run assigned") << "made.run = [raw](auto f) { return raw->go(f); };" << true;
        QTest::newRow("run wrapped") << "return finishedUnder(pushAll(), fence);" << true;
        QTest::newRow("steps as braces") << "return {{QStringLiteral(\"syncX\"), [x](SyncFence fence) { return go(); }}};"
                                         << true;
        QTest::newRow("result by hand") << "co_return SyncStepResult::ok();" << true;
        QTest::newRow("table step") << "out << tableStep(name, *step);" << false;
        QTest::newRow("queue and cache steps") << "return {queueStep(a, *q), cacheStep(b, *c)};" << false;
        QTest::newRow("family") << "class Fees : public SyncStepGroup\n{\n    QList<SyncStep> steps() override;" << false;
        QTest::newRow("context") << "SyncStepContext m_context;\nstd::unique_ptr<TableSyncStep> m_step;" << false;
        QTest::newRow("comment") << "// SyncStep step{...} written by hand" << false;
        QTest::newRow("comparison") << "if (step.run == nullptr) {}" << false;
    }
    void handBuiltStepsAreFound()
    {
        QFETCH(QString, code);
        QFETCH(bool, found);
        QCOMPARE(!sourcerules::handBuiltSyncSteps(code).isEmpty(), found);
    }

    void stepsAreBuiltByTheirShapes()
    {
        // The shapes themselves and the run that calls them.
        const QStringList engine{"sync_step.h", "sync_service.h", "sync_service.cpp", "table_sync_step.h",
                                 "table_sync_step.cpp", "queue_sync_step.h", "queue_sync_step.cpp",
                                 "cache_sync_step.h", "cache_sync_step.cpp"};
        // Being moved into their services.
        const QStringList moving{"annee_sync_step", "structure_sync_steps"};
        QStringList found;
        for (const sourcerules::SourceFile &file : sourcerules::sourceFiles({"app/services"})) {
            const QString name = file.path.section(QLatin1Char('/'), -1);
            if ((file.path.startsWith(QLatin1String("app/services/sync/")) && engine.contains(name)) ||
                moving.contains(name.section(QLatin1Char('.'), 0, 0)))
                continue;
            for (int line : sourcerules::handBuiltSyncSteps(file.text))
                found << QStringLiteral("%1:%2").arg(file.path).arg(line);
        }
        if (!found.isEmpty())
            QFAIL(qPrintable(QStringLiteral("synchronisation step built by hand (use tableStep, queueStep or "
                                            "cacheStep):\n") +
                             found.join(QLatin1Char('\n'))));
    }

};

TAVELO_TEST(SyncRulesTest)
#include "sync_rules_test.moc"
