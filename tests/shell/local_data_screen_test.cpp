// Start-up over a local database file that cannot be used: its own screen,
// at every width, and the two ways on (quit; set the file aside, kept, and
// start again).
#include "tests/support/render_at_widths.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_registry.h"

#include "app/core/service_registry.h"
#include "app/database/app_database.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/startup/bootstrap_app.h"
#include "app/startup/local_data_error_app.h"
#include "app/startup/startup_sequence.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

using app::AppDatabase;
using app::LocalDataErrorApp;
using app::ServiceRegistry;
using app::StartupSequence;
using app::StartupSteps;

namespace {

// Truncated and Garbage change the file's bytes. ReadOnly leaves them whole: there the trouble
// comes from how the test opens the database.
enum class Damage { Truncated, Garbage, ReadOnly };

// A file that cannot be opened gives an empty array. That differs from every real digest, since
// even an empty file hashes to 32 bytes.
QByteArray digestOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Builds a real database first, then spoils it. The inner block ends the owner's life before the
// bytes are touched.
void makeFile(const QString &path, Damage damage)
{
    {
        AppDatabase owner(path);
        QCoro::waitFor(owner.initialize());
        QVERIFY(owner.isAvailable());
    }
    QFile file(path);
    if (damage == Damage::Truncated) {
        // Works on the closed file by its name and keeps the first half: 40 KB would become 20 KB,
        // with the beginning intact.
        QVERIFY(file.resize(file.size() / 2));
    } else if (damage == Damage::Garbage) {
        // Truncate drops the old content first, so nothing of the real database remains behind the
        // filler.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(32 * 1024, '\x5a'));
    }
}

// Stands in for the application's first screen; the object name is how a test recognises it.
// Whoever receives the widget must delete it.
QWidget *root()
{
    auto *w = new QLabel(QStringLiteral("root"));
    w->setObjectName(QStringLiteral("testRoot"));
    return w;
}

} // namespace

// Lets Damage travel through QVariant, which the test's data column and QFETCH need.
Q_DECLARE_METATYPE(Damage)

class LocalDataScreenTest : public QObject {
    Q_OBJECT
private:
    // Owns each widget the sequence hands over, in order of display; the last one is the current
    // screen.
    QList<QWidget *> shown;

private Q_SLOTS:
    void init()
    {
        ServiceRegistry::instance().clear();
        qDeleteAll(shown);
        shown.clear();
    }
    // Qt Test calls this even after a failed check, so widgets and services do not leak into the
    // next test.
    void cleanup()
    {
        qDeleteAll(shown);
        shown.clear();
        ServiceRegistry::instance().clear();
    }

    void unusableFileShowsItsScreen_data()
    {
        QTest::addColumn<Damage>("damage");
        QTest::newRow("truncated") << Damage::Truncated;
        QTest::newRow("garbage") << Damage::Garbage;
        QTest::newRow("read-only") << Damage::ReadOnly;
    }
    void unusableFileShowsItsScreen()
    {
        QFETCH(Damage, damage);
        testsupport::TempDir dir;
        // As long as a user's own: it wraps on a phone.
        const QString path =
            dir.filePath(QStringLiteral("Utilisateurs/directeur.ecole/AppData/Roaming/Brindel/Tavelo/databases/tavelo.db"));
        makeFile(path, damage);
        // Taken after the damage and before the owner opens the file, so later comparisons show
        // whether start-up wrote to it.
        const QByteArray before = digestOf(path);

        AppDatabase owner(path, damage == Damage::ReadOnly);
        int quits = 0;
        bool phaseTwoRan = false;
        StartupSteps steps;
        // Runs as the first phase; its failure is what brings up the error screen. The owner is
        // captured by reference and is declared before the sequence, so it outlives it.
        steps.initializeBase = [&owner]() { return app::openLocalDatabaseOrThrow(owner); };
        steps.serviceRows = [&phaseTwoRan]() {
            phaseTwoRan = true;
            return std::vector<app::ServiceRow>{};
        };
        steps.makeRoot = &root;
        steps.quit = [&quits]() { ++quits; };
        StartupSequence sequence([this](QWidget *w) { shown << w; }, steps);
        QCoro::waitFor(sequence.run());

        // Said at once: nothing after the first phase ran.
        auto *screen = qobject_cast<LocalDataErrorApp *>(shown.last());
        QVERIFY(screen);
        QVERIFY(!phaseTwoRan);
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("localDataErrorTitle"))->text(),
                 QStringLiteral("Les données locales sont illisibles"));
        // The label carries zero-width spaces that let the long path wrap. They are removed from a
        // copy of the text before comparing.
        QVERIFY(screen->findChild<QLabel *>(QStringLiteral("localDataErrorFile"))->text().remove(QChar(0x200B)).contains(path));
        QCOMPARE(digestOf(path), before);

        testsupport::renderAtWidths(screen, QStringLiteral("local_data_error"), 844, [screen](int width) {
            for (QPushButton *button : {screen->setAsideButton(), screen->quitButton()}) {
                QVERIFY(button->isVisible());
                const QRect area(button->mapTo(screen, QPoint(0, 0)), button->size());
                // QRect::right() is the last pixel inside: a button from 0 that is 390 wide ends
                // at 389, so the test is "less than width".
                QVERIFY2(area.left() >= 0 && area.right() < width, qPrintable(QString::number(width)));
            }
            for (QLabel *label : screen->findChildren<QLabel *>()) {
                if (!label->isVisible())
                    continue;
                // This maps the point just past the label, so a label filling a 390 screen gives
                // 390, and "at most width" is right here.
                const int right = label->mapTo(screen, QPoint(label->width(), 0)).x();
                QVERIFY2(right <= width, qPrintable(label->objectName() + QString::number(width)));
            }
        });

        QTest::mouseClick(screen->quitButton(), Qt::LeftButton);
        // The quit step only counts, so the click can be tested without ending the program.
        QCOMPARE(quits, 1);
        QCOMPARE(digestOf(path), before);
    }

    // "Mettre de côté": the file is renamed, unchanged, and start-up runs
    // again over a new file to the application.
    void settingAsideStartsAgainAndKeepsTheFile()
    {
        testsupport::TempDir dir;
        const QString path = dir.filePath(QStringLiteral("tavelo.db"));
        makeFile(path, Damage::Truncated);
        const QByteArray before = digestOf(path);

        AppDatabase owner(path);
        StartupSteps steps;
        // Called twice on the same owner: it fails on the damaged file, then opens a new one once
        // that file has been moved.
        steps.initializeBase = [&owner]() { return app::openLocalDatabaseOrThrow(owner); };
        steps.makeRoot = &root;
        StartupSequence sequence([this](QWidget *w) { shown << w; }, steps);
        QCoro::waitFor(sequence.run());
        auto *screen = qobject_cast<LocalDataErrorApp *>(shown.last());
        QVERIFY(screen);

        QTest::mouseClick(screen->setAsideButton(), Qt::LeftButton);
        // The restart runs after the click returns, so the check is repeated until the root widget
        // is the last one shown.
        QTRY_COMPARE(shown.last()->objectName(), QStringLiteral("testRoot"));
        QVERIFY(owner.isAvailable());

        // The end of the kept file's name varies, so it is found by pattern; exactly one copy may
        // exist.
        const QStringList kept = QDir(dir.path()).entryList({QStringLiteral("tavelo.db.illisible-*")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(digestOf(dir.filePath(kept.first())), before);
        QVERIFY(QFileInfo::exists(path));
        QVERIFY(digestOf(path) != before);
    }
};

TAVELO_TEST(LocalDataScreenTest)
#include "local_data_screen_test.moc"
