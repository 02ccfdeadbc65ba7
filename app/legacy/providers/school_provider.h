/*
 * Binds the generic cached list to School by overriding its hooks: storage keys, JSON reading,
 * identity, timestamps and log texts. QObject stands first among the bases because moc requires it
 * there.
 */
#pragma once

#include "app/legacy/providers/cached_list_provider.h"

#include "app/data/models/school.h"

#include <QObject>

namespace app {

// The older cached list of establishments.
class SchoolProvider : public QObject, public CachedListProvider<School> {
    Q_OBJECT
public:
    explicit SchoolProvider(Options options = {}, QObject *parent = nullptr);

    QCoro::Task<SchoolProvider *> init();
    void onClose() { stopTimer(); }
    QCoro::Task<QList<School>> fetchSchools(bool forceRefresh = false);
    QList<School> schools() const { return items(); }

protected:
    QString memberName() const override { return QStringLiteral("SchoolProvider"); }
    // fetchSchools reads its fallback under this same key, so both paths see one stored list.
    QString cacheKey() const override { return QStringLiteral("schools"); }
    CacheDataType dataType() const override { return CacheDataType::schools; }
    QString pendingKey() const override { return QStringLiteral("school_pending_operations"); }
    School read(const QJsonObject &json) const override { return School::fromMap(json.toVariantMap()); }
    // A school without a uuid yields an empty string, so such schools cannot be told apart by
    // identity.
    QString identity(const School &s) const override { return s.uuid.value_or(QString()); }
    std::optional<PreciseDateTime> updatedAt(const School &s) const override { return s.updatedAt; }
    QString loadedLine(int n) const override { return QStringLiteral("📦 %1 écoles chargées depuis le cache").arg(n); }
    QString syncedLine(int n) const override { return QStringLiteral("🔄 %1 écoles synchronisées en arrière-plan").arg(n); }
    QCoro::Task<QList<School>> remoteRead() override;
    // Gives the template base a QObject to work with, as it is not one itself.
    QObject *context() override { return this; }
};

} // namespace app
