/*
 * Supplies the school-year answers that CachedListProvider asks for through its virtual methods:
 * the keys, the JSON reader, the comparison values and the log lines. The loading, timer and
 * pending logic stay in the base, and init() must run before fetchAnnees() can reach a cache.
 */
#pragma once

#include "app/legacy/providers/cached_list_provider.h"

#include "app/data/models/annee.h"

#include <QObject>

namespace app {

// The older cached list of school years; judged with the schools' lifetime.
class AnneeProvider : public QObject, public CachedListProvider<Annee> {
    Q_OBJECT
public:
    explicit AnneeProvider(Options options = {}, QObject *parent = nullptr);

    QCoro::Task<AnneeProvider *> init();
    QCoro::Task<QList<Annee>> fetchAnnees();
    QList<Annee> annees() const { return items(); }

protected:
    QString memberName() const override { return QStringLiteral("AnneeProvider"); }
    QString cacheKey() const override { return QStringLiteral("annees"); }
    CacheDataType dataType() const override { return CacheDataType::schools; }
    QString pendingKey() const override { return QStringLiteral("annee_pending_operations"); }
    Annee read(const QJsonObject &json) const override { return Annee::fromJson(json); }
    // A year without an id gives an empty string, so listEquals() tells two such years apart by
    // updatedAt alone.
    QString identity(const Annee &a) const override { return a.id.value_or(QString()); }
    std::optional<PreciseDateTime> updatedAt(const Annee &a) const override { return a.updatedAt; }
    QString loadedLine(int n) const override
    {
        return QStringLiteral("📦 %1 années scolaires chargées depuis le cache").arg(n);
    }
    QString syncedLine(int n) const override
    {
        return QStringLiteral("🔄 %1 années scolaires synchronisées en arrière-plan").arg(n);
    }
    QCoro::Task<QList<Annee>> remoteRead() override;
    // The QObject base serves as receiver of the timer connection, which Qt drops when that object
    // is destroyed.
    QObject *context() override { return this; }
};

} // namespace app
