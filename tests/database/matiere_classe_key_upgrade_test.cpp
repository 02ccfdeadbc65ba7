#include "tests/database/database_test_support.h"

#include "app/database/app_database.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/sqlite_error.h"

#include "tests/support/temp_dir.h"
#include "tests/support/test_registry.h"

#include <QTest>

using app::AppDatabase;
using app::SqliteConnection;

namespace {

void insertSubjectRow(SqliteConnection &db, qint64 id, qint64 classeId, qint64 matiereId, const QVariant &session,
                      const QVariant &option, const QString &status)
{
    db.execute(QStringLiteral("INSERT INTO matiere_classe (id, classe_id, matiere_id, instance_id, session, option_lycee, "
                              "ordre, exclure_moyenne, competences_json, coefficient, is_deleted, created_at, "
                              "updated_at, sync_status) VALUES (?, ?, ?, 7, ?, ?, ?, 1, '[\"Lire\"]', 2, 0, "
                              "'2024-09-01T00:00:00', '2024-09-01T00:00:00', ?)"),
               {id, classeId, matiereId, session, option, id % 5, status});
}

bool insertRefused(SqliteConnection &db, qint64 id, qint64 classeId, qint64 matiereId, const QVariant &session,
                   const QVariant &option)
{
    try {
        insertSubjectRow(db, id, classeId, matiereId, session, option, QStringLiteral("pending"));
    } catch (const app::SqliteError &) {
        return true;
    }
    return false;
}

} // namespace

// A file of version 56, when a class held a subject once whatever the
// session: every subject row stays, with all its values, and from then on a
// class holds a subject once per session and option.
class MatiereClasseKeyUpgradeTest : public QObject {
    Q_OBJECT

private slots:
    void everySubjectRowSurvivesTheUpgrade()
    {
        testsupport::TempDir dir;
        const QString path = dir.filePath(QStringLiteral("tavelo.db"));
        dbtest::buildFixture(path, 56);
        QList<QVariantMap> before;
        {
            auto raw = dbtest::openRaw(path);
            raw->execute(QStringLiteral("DELETE FROM matiere_classe"));
            insertSubjectRow(*raw, 1, 5, 3, QStringLiteral("1er_trimetre"), QVariant(), QStringLiteral("synced"));
            insertSubjectRow(*raw, 2, 5, 4, QVariant(), QVariant(), QStringLiteral("synced"));
            insertSubjectRow(*raw, -3, 5, 6, QStringLiteral("annee"), QStringLiteral("SE"), QStringLiteral("pending"));
            insertSubjectRow(*raw, 4, 6, 3, QStringLiteral("1er_semetre"), QStringLiteral("SM"), QStringLiteral("error"));
            // The old key: the same subject in another session is refused.
            QVERIFY(insertRefused(*raw, 9, 5, 3, QStringLiteral("2eme_trimetre"), QVariant()));
            before = raw->query(QStringLiteral("SELECT * FROM matiere_classe ORDER BY id"));
        }

        dbtest::LogCapture log;
        AppDatabase owner(path);
        SqliteConnection *db = dbtest::await(owner.database());
        QCOMPARE(db->userVersion(), AppDatabase::kSchemaVersion);
        QCOMPARE(log.warnings(), QStringList());
        // The same rows, and the author column (62) empty on each: anyone's.
        QList<QVariantMap> after = db->query(QStringLiteral("SELECT * FROM matiere_classe ORDER BY id"));
        for (QVariantMap &row : after) {
            QVERIFY(row.contains(QStringLiteral("sync_author")));
            QVERIFY(row.take(QStringLiteral("sync_author")).isNull());
        }
        QCOMPARE(after, before);

        // Another session or another option of the same subject: a row of its own.
        insertSubjectRow(*db, 10, 5, 3, QStringLiteral("2eme_trimetre"), QVariant(), QStringLiteral("pending"));
        insertSubjectRow(*db, 11, 5, 3, QStringLiteral("1er_trimetre"), QStringLiteral("SS"), QStringLiteral("pending"));
        // The same class, subject, session and option twice: refused, no
        // session and no option counting as one value each.
        QVERIFY(insertRefused(*db, 12, 5, 3, QStringLiteral("1er_trimetre"), QVariant()));
        QVERIFY(insertRefused(*db, 13, 5, 4, QVariant(), QVariant()));
        QVERIFY(insertRefused(*db, 14, 5, 4, QStringLiteral(""), QStringLiteral("")));
        QCOMPARE(dbtest::rowCount(*db, QStringLiteral("matiere_classe")), qint64(6));
    }
};

TAVELO_TEST(MatiereClasseKeyUpgradeTest)
#include "matiere_classe_key_upgrade_test.moc"
