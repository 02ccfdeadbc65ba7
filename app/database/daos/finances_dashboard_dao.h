#pragma once

#include <QCoroFwd>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

class AppDatabase;

// The last computed finance dashboard per establishment, class scope and
// period preset, kept as its JSON document.
class FinancesDashboardDao
{
public:
    explicit FinancesDashboardDao(AppDatabase &owner);

    // `data` is the dashboard's JSON form; its "periodeLabel" is kept beside it.
    QCoro::Task<void> upsert(QVariantMap data, qint64 instanceId, QString preset, QString scopeKey) const;
    QCoro::Task<std::optional<QVariantMap>> getByPreset(qint64 instanceId, QString preset, QString scopeKey) const;
    QCoro::Task<void> clearForInstance(qint64 instanceId) const;
    // The stored document when it is a JSON object; none otherwise.
    static std::optional<QVariantMap> decodeRow(const QVariantMap &row);

private:
    AppDatabase &m_owner;
};

} // namespace app
