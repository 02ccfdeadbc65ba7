#pragma once

// What the tests of the subjects screen start from: a signed-in user with
// the chosen keys, a database file, the back end's "/matieres" resource
// holding the establishment's subjects, the subjects service registered as
// start-up registers it, and the synchronisation service that sends its
// writes.
#include "tests/support/feature_fixture.h"

#include "app/core/service_registry.h"
#include "app/services/matieres/matiere_api_service.h"
#include "app/services/sync/sync_service.h"

#include <QCoroTask>
#include <QJsonObject>

namespace matierestest {

inline const QStringList &allMatiereKeys()
{
    static const QStringList keys{QStringLiteral("afficher_matiere"), QStringLiteral("créer_matiere"),
                                  QStringLiteral("modifier_matiere"), QStringLiteral("supprimer_matiere")};
    return keys;
}

// A subject as the back end lists it: "Matière NN" made on day NN of a
// month, coefficients on the even ones.
inline QJsonObject listedMatiere(int n)
{
    const QString day = QStringLiteral("2024-09-%1T08:00:00.000000Z").arg((n % 28) + 1, 2, 10, QLatin1Char('0'));
    QJsonObject row{{"id", n},
                    {"uuid", QStringLiteral("m-%1").arg(n)},
                    {"nom", QStringLiteral("Matière %1").arg(n, 2, 10, QLatin1Char('0'))},
                    {"instance_id", testsupport::FeatureFixture::kInstance},
                    {"created_at", day},
                    {"updated_at", day}};
    if (n % 2 == 0)
        row.insert("coefficient", 2);
    return row;
}

struct MatieresWorld {
    explicit MatieresWorld(const QStringList &keys = allMatiereKeys(), int count = 12)
        : resource(f.declare(QStringLiteral("/matieres"), {QStringLiteral("nom")}, {QStringLiteral("instance_id")}))
    {
        QList<QJsonObject> rows;
        for (int n = 1; n <= count; ++n)
            rows << listedMatiere(n);
        resource.seed(rows);
        f.signIn(keys);
        service = f.putService<app::MatiereApiService>();
        QCoro::waitFor(service->onInit());
        f.startSync();
        f.backend.clearRequests();
    }

    int listRequests() const { return f.backend.count(QStringLiteral("GET"), QStringLiteral("/matieres")); }

    testsupport::FeatureFixture f;
    testsupport::PagedResource &resource;
    app::MatiereApiService *service = nullptr;
};

} // namespace matierestest
