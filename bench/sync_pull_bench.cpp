// Merges 10,000 server rows of one table (banks) through the conflict rule,
// as a pull stores them, and prints the rate: into an empty table, over the
// same rows already synced, and with one row in ten waiting locally (kept).
// Rows are stored a page at a time, as the pull stores them.
#include "app/data/models/banque.h"
#include "app/database/app_database.h"
#include "app/database/daos/banque_dao.h"
#include "app/database/sqlite/sqlite_connection.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kRows = 10000;
constexpr double kTarget = 20000.0;
// The pull's page: one unit of work each.
constexpr int kPageSize = 50;

QJsonObject serverRow(int i, const QString &updatedAt)
{
    return QJsonObject{{QStringLiteral("id"), i},
                       {QStringLiteral("code_banque"), QStringLiteral("B%1").arg(i)},
                       {QStringLiteral("nom_banque"), QStringLiteral("Banque de Guinée %1").arg(i)},
                       {QStringLiteral("code_bic"), i % 7 ? QJsonValue(QStringLiteral("BCRGGNGN")) : QJsonValue()},
                       {QStringLiteral("pays"), QStringLiteral("Guinée")},
                       {QStringLiteral("statut"), QStringLiteral("actif")},
                       {QStringLiteral("instance_id"), 7},
                       {QStringLiteral("created_at"), QStringLiteral("2026-09-01T08:00:00.123456Z")},
                       {QStringLiteral("updated_at"), updatedAt}};
}

QCoro::Task<int> merge(const app::BanqueDao &dao, const QString &updatedAt, const char *label)
{
    QElapsedTimer timer;
    timer.start();
    int written = 0;
    for (int first = 1; first <= kRows; first += kPageSize) {
        QList<app::Banque> page;
        for (int i = first; i < first + kPageSize && i <= kRows; ++i)
            page.append(app::Banque::fromJson(serverRow(i, updatedAt)));
        const auto outcomes = co_await dao.insertOrUpdatePage(std::move(page), true, true);
        for (const auto &outcome : outcomes)
            written += outcome.stored ? 1 : 0;
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double rate = kRows / seconds;
    std::printf("%-34s %6d rows in %7.1f ms: %8.0f rows/s (%s %0.0f rows/s)\n", label, kRows, seconds * 1000, rate,
                rate >= kTarget ? "at or above" : "below", kTarget);
    co_return written;
}

QCoro::Task<void> run()
{
    QTemporaryDir dir;
    app::AppDatabase owner(dir.filePath(QStringLiteral("tavelo.db")));
    app::SqliteConnection *db = co_await owner.database();
    app::BanqueDao dao(owner);
    co_await merge(dao, QStringLiteral("2026-10-01T08:00:00.000001Z"), "into an empty table");
    co_await merge(dao, QStringLiteral("2026-10-02T08:00:00.000001Z"), "over synced rows");
    db->execute(QStringLiteral("UPDATE banques SET sync_status = 'pending', updated_at = ? WHERE id % 10 = 0"),
                {QStringLiteral("2026-12-01T08:00:00.000000")});
    const int written = co_await merge(dao, QStringLiteral("2026-10-03T08:00:00.000001Z"), "one row in ten pending");
    std::printf("kept locally: %d rows\n", kRows - written);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoro::waitFor(run());
    return 0;
}
