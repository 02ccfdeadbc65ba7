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

};

TAVELO_TEST(SyncRulesTest)
#include "sync_rules_test.moc"
