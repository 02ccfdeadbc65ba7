// One settings row per establishment: the write finds the establishment's
// row before any row of the same id, adopts the back end's id, and never
// lands on another establishment's row.
#include "tests/database/daos/dao_test_support.h"
#include "tests/support/test_registry.h"

#include "app/database/daos/parametre_app_dao.h"
#include "app/database/sqlite/sqlite_connection.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// kOld is the creation date of each stored row and its update date when the case gives none. It
// lies before the written record's 2025-06-01, so such a row is the older side.
const QString kOld = QStringLiteral("2024-01-01T08:00:00.000");
const QString kNew = QStringLiteral("2030-01-01T08:00:00.000");

// The name goes into the JSON text unescaped, so it must hold no quote or backslash.
void insertSettings(daotest::Database &d, qint64 id, qint64 instance, const QString &nom, const QString &status,
                    const QString &updatedAt = kOld)
{
    d.db->execute(QStringLiteral("INSERT INTO parametre_app (id, instance_id, payload_json, created_at, updated_at, "
                                 "sync_status) VALUES (?, ?, ?, ?, ?, ?)"),
                  {id, instance, QStringLiteral("{\"nom\":\"%1\"}").arg(nom), kOld, updatedAt, status});
}

// A missing or malformed payload yields an empty string, which then shows as an empty name in the
// compared row.
QString nomOf(const QVariantMap &row)
{
    return QJsonDocument::fromJson(row.value(QStringLiteral("payload_json")).toByteArray())
        .object()
        .value(QStringLiteral("nom"))
        .toString();
}

} // namespace

class ParametreAppDaoTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Rows before, the record written (from the back end or not), and the
    // rows after as "id:instance:nom:status".
    void oneRowPerEstablishment_data()
    {
        // The optional date may contain colons itself, since the test joins the pieces after the
        // fourth back together.
        QTest::addColumn<QStringList>("before"); // id:instance:nom:status[:updated]
        QTest::addColumn<qint64>("recordId");    // 0: none
        QTest::addColumn<qint64>("recordInstance");
        QTest::addColumn<bool>("fromServer");
        QTest::addColumn<QStringList>("after"); // sorted by instance; "*" for a temporary id

        QTest::newRow("the back end's id is adopted")
            << QStringList{"-3:12:ici:synced"} << qint64(40) << qint64(12) << true
            << QStringList{"40:12:serveur:synced"};
        // The waiting row is dated 2030, after the record's 2025-06-01, so it keeps its temporary
        // id, name and status, and no row 40 appears.
        QTest::newRow("a newer waiting row stays")
            << QStringList{"-3:12:ici:pending:2030-01-01T08:00:00.000"} << qint64(40) << qint64(12) << true
            << QStringList{"-3:12:ici:pending"};
        // Id 40 belongs to establishment 5 here. The record for 12 must get that id, so the other
        // row moves to a temporary one, shown as "*", with its name and pending status intact.
        QTest::newRow("another establishment's row keeps its own")
            << QStringList{"40:5:autre:pending"} << qint64(40) << qint64(12) << true
            << QStringList{"*:5:autre:pending", "40:12:serveur:synced"};
        QTest::newRow("the row of the id, same establishment")
            << QStringList{"40:12:ici:synced"} << qint64(40) << qint64(12) << false
            << QStringList{"40:12:serveur:pending"};
        // With no id to go by, establishment 12 selects row 40, which keeps its id. The local
        // write leaves it pending and row 41 unchanged.
        QTest::newRow("a record without id takes its establishment's row")
            << QStringList{"40:12:ici:synced", "41:5:autre:synced"} << qint64(0) << qint64(12) << false
            << QStringList{"41:5:autre:synced", "40:12:serveur:pending"};
        QTest::newRow("a new establishment gets its own row")
            << QStringList{"40:5:autre:synced"} << qint64(41) << qint64(12) << true
            << QStringList{"40:5:autre:synced", "41:12:serveur:synced"};
    }
    void oneRowPerEstablishment()
    {
        QFETCH(QStringList, before);
        QFETCH(qint64, recordId);
        QFETCH(qint64, recordInstance);
        QFETCH(bool, fromServer);
        QFETCH(QStringList, after);
        daotest::Database d;
        for (const QString &described : std::as_const(before)) {
            // A dated entry such as "-3:12:ici:pending:2030-01-01T08:00:00.000" splits into seven
            // pieces; the last three are joined with colons to restore the date.
            const QStringList p = described.split(QLatin1Char(':'));
            insertSettings(d, p[0].toLongLong(), p[1].toLongLong(), p[2], p[3], p.size() > 4 ? p.mid(4).join(":") : kOld);
        }
        app::ParametreApp record;
        if (recordId)
            record.id = recordId;
        record.instanceId = recordInstance;
        record.nom = QStringLiteral("serveur");
        record.updatedAt = app::PreciseDateTime::parseIso(QStringLiteral("2025-06-01T08:00:00.000"));
        app::ParametreAppDao dao(*d.owner);
        dbtest::await(dao.insertOrUpdate(record, fromServer, fromServer));
        QStringList rows;
        // The comparison yields 0 or 1, so establishment 12, the one being written, comes last.
        for (const QVariantMap &row :
             d.db->query(QStringLiteral("SELECT * FROM parametre_app ORDER BY instance_id = 12, instance_id"))) {
            const qint64 id = row.value("id").toLongLong();
            // Temporary ids made during the write are negative and not fixed by the test, so they
            // are masked; -3 comes from the test data and stays readable.
            rows << QStringLiteral("%1:%2:%3:%4")
                        .arg(id < 0 && id != -3 ? QStringLiteral("*") : QString::number(id))
                        .arg(row.value("instance_id").toLongLong())
                        .arg(nomOf(row), row.value("sync_status").toString());
        }
        // Comparing the whole list also catches a leftover or duplicate row.
        QCOMPARE(rows, after);
    }
};

TAVELO_TEST(ParametreAppDaoTest)
#include "parametre_app_dao_test.moc"
