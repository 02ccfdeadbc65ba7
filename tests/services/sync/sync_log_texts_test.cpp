/*
 * Checks the text that SyncLogTexts::line gives for a sync event, a family key and a label. Each
 * row of the data table holds one case, and a single test body builds the line, puts the argument
 * in when the row has one, and compares the whole string, emoji and accents included.
 */
#include "tests/support/test_registry.h"

#include "app/services/sync/sync_log_texts.h"

#include <QTest>

using app::SyncLogEvent;
using app::SyncLogTexts;

// The console lines read by people following a run: a family with its own
// wording keeps it, the others get the common line with their label.
class SyncLogTextsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void linesOfEachFamily_data()
    {
        // The event travels through the table as an int and is cast back to SyncLogEvent in the
        // test body.
        QTest::addColumn<int>("event");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("expected");
        QTest::newRow("common start") << int(SyncLogEvent::Start) << "classes" << "classes" << QString()
                                      << "🔄 SyncService: Début de la synchronisation des classes...";
        QTest::newRow("common count") << int(SyncLogEvent::ChangesToSend) << "banques" << "banques" << "3"
                                      << "📤 SyncService: 3 banques à synchroniser";
        QTest::newRow("common failure") << int(SyncLogEvent::PushFailed) << "banques" << "banques" << "boom"
                                        << "❌ SyncService: Erreur lors de l'envoi des banques - boom";
        // Key and label differ by the accent, and the expected text shows the label.
        QTest::newRow("accented label") << int(SyncLogEvent::DeletionsToSend) << "matieres" << "matières" << "2"
                                        << "📤 SyncService: 2 matières supprimées à synchroniser";
        QTest::newRow("own masculine line") << int(SyncLogEvent::DeletionsToSend) << "groupes" << "groupes" << "2"
                                            << "📤 SyncService: 2 groupes supprimés à synchroniser";
        QTest::newRow("own line, common otherwise") << int(SyncLogEvent::ChangesToSend) << "groupes" << "groupes" << "4"
                                                    << "📤 SyncService: 4 groupes à synchroniser";
        // No label is passed, so "années scolaires" can only come from the key.
        QTest::newRow("years") << int(SyncLogEvent::End) << "annees" << QString() << QString()
                               << "✅ SyncService: Synchronisation des années scolaires terminée";
        QTest::newRow("payment settings") << int(SyncLogEvent::DeletionsToSend) << "parametres_paiement" << QString() << "1"
                                          << "📤 SyncService: 1 paramètres paiement supprimés à synchroniser";
        // The argument itself contains "%2". One arg() call inserts it as it stands; a second call
        // on the result would take it for a place marker.
        QTest::newRow("error text with a percent")
            << int(SyncLogEvent::Failed) << "annees" << QString() << "50% %2"
            << "❌ SyncService: Erreur lors de la synchronisation des années scolaires - 50% %2";
    }
    void linesOfEachFamily()
    {
        QFETCH(int, event);
        QFETCH(QString, key);
        QFETCH(QString, label);
        QFETCH(QString, argument);
        QFETCH(QString, expected);
        QString line = SyncLogTexts::line(SyncLogEvent(event), key, label);
        // Rows without an argument hold a null string. Their line has no marker, and arg() would
        // print a Qt warning about it.
        if (!argument.isNull())
            line = line.arg(argument);
        QCOMPARE(line, expected);
    }
};

TAVELO_TEST(SyncLogTextsTest)
#include "sync_log_texts_test.moc"
