#pragma once

// What the students service's tests share: a signed-in session on a real
// database file and the fake back end, the service registered on them, and
// students shaped like the back end's.
#include "tests/support/feature_fixture.h"

#include "app/core/service_registry.h"
#include "app/database/daos/eleve_dao.h"
#include "app/services/eleves/eleve_api_service.h"

#include <QJsonArray>
#include <QJsonObject>

namespace elevestest {

constexpr qint64 kInstance = testsupport::FeatureFixture::kInstance;

// A student as "/eleves" lists it: enrolled in class `classeId` (cycle from
// the class), parent account `parentId` with phone `parentPhone`.
inline QJsonObject serverEleve(qint64 id, const QString &nom, const QString &prenom, qint64 classeId = 3,
                               qint64 parentId = 40, const QString &parentPhone = QStringLiteral("622 11 22 33"))
{
    const QString cycle = classeId % 2 ? QStringLiteral("Primaire") : QStringLiteral("Collège");
    return QJsonObject{
        {"id", id},
        {"uuid", QStringLiteral("el-%1").arg(id)},
        {"instance_id", kInstance},
        {"matricule", QStringLiteral("GSH-%1").arg(id, 4, 10, QLatin1Char('0'))},
        {"nom", nom},
        {"prenom", prenom},
        {"telephone", QStringLiteral("6641%1").arg(id, 5, 10, QLatin1Char('0'))},
        {"photo", id % 2 ? QJsonValue(QStringLiteral("photos/eleve-%1.jpg").arg(id)) : QJsonValue(QJsonValue::Null)},
        {"classe_id", classeId},
        {"classe", QJsonObject{{"id", classeId}, {"nom", QStringLiteral("Classe %1").arg(classeId)}, {"cycle", cycle}}},
        {"cycle", cycle},
        {"is_inscrit", id % 3 != 0},
        {"utilisateur_id", parentId},
        {"utilisateur", QJsonObject{{"id", parentId},
                                    {"nom", QStringLiteral("Parent%1").arg(parentId)},
                                    {"prenom", QStringLiteral("Awa")},
                                    {"telephone", parentPhone},
                                    {"email", QStringLiteral("parent%1@ecole.gn").arg(parentId)}}},
        {"created_at", QStringLiteral("2025-09-01T08:00:00.000000Z")},
        {"updated_at", QStringLiteral("2025-09-02T08:00:00.000000Z")},
    };
}

struct ElevesEnv {
    // `user`: the signed-in account (empty: the fixture's administrator);
    // `keys`: its permission keys.
    explicit ElevesEnv(const QJsonObject &user = {},
                       const QStringList &keys = {QStringLiteral("afficher_eleve"), QStringLiteral("modifier_eleve")})
    {
        if (!user.isEmpty())
            f.routes->state().user = user;
        f.signIn(keys);
        service = f.putService<app::EleveApiService>();
        QCoro::waitFor(service->onInit());
        db = QCoro::waitFor(f.database->database());
    }

    // Students put in the cache as a list read would.
    void cache(const QList<QJsonObject> &eleves)
    {
        QVariantList items;
        for (const QJsonObject &eleve : eleves)
            items << eleve.toVariantMap();
        QCoro::waitFor(service->cacheElevesFromList(items));
    }

    int count(const QString &where = QStringLiteral("1"))
    {
        return db->queryValue(QStringLiteral("SELECT COUNT(*) FROM eleves WHERE %1").arg(where)).toInt();
    }

    QVariantMap row(qint64 id) { return f.row(QStringLiteral("eleves"), id); }

    testsupport::FeatureFixture f;
    app::EleveApiService *service = nullptr;
    app::SqliteConnection *db = nullptr;
};

inline QList<qint64> idsOf(const QVariant &data)
{
    QList<qint64> ids;
    for (const QVariant &item : data.toList())
        ids << item.toMap().value(QStringLiteral("id")).toLongLong();
    return ids;
}

} // namespace elevestest
