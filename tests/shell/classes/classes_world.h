#pragma once

// What the tests of the classes, class detail and sections screens start
// from: a signed-in user with the chosen keys, a database file, the school
// back end of one establishment (classes, their subjects, sections and
// subjects), the classes and sections services registered as start-up
// registers them, and the synchronisation service that sends their writes.
#include "tests/support/feature_fixture.h"
#include "tests/support/school_backend.h"

#include "app/core/service_registry.h"
#include "app/data/models/classe.h"
#include "app/services/classes/classe_api_service.h"
#include "app/services/sections/section_api_service.h"
#include "app/services/sync/sync_service.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QTest>

namespace classestest {

inline const QStringList &allClasseKeys()
{
    static const QStringList keys{QStringLiteral("afficher_classe"), QStringLiteral("créer_classe"),
                                  QStringLiteral("modifier_classe"), QStringLiteral("supprimer_classe"),
                                  QStringLiteral("afficher_section"), QStringLiteral("créer_section"),
                                  QStringLiteral("modifier_section"), QStringLiteral("supprimer_section")};
    return keys;
}

struct ClassesWorld {
    explicit ClassesWorld(const QStringList &keys = allClasseKeys(), int rowsPerList = 13)
        : school(f.backend, testsupport::FeatureFixture::kInstance, rowsPerList)
    {
        school.install();
        f.signIn(keys);
        auto &registry = app::ServiceRegistry::instance();
        classes = registry.put<app::ClasseApiService>(
            std::make_unique<app::ClasseApiService>(f.restContext(), f.database.get()));
        sections = registry.put<app::SectionApiService>(
            std::make_unique<app::SectionApiService>(f.restContext(), f.database.get()));
        QCoro::waitFor(classes->onInit());
        QCoro::waitFor(sections->onInit());
        app::SyncService::Options o;
        o.context = f.restContext();
        o.database = f.database.get();
        o.requestTimeout = std::chrono::milliseconds(3000);
        f.sync = std::make_unique<app::SyncService>(o);
        f.backend.clearRequests();
    }

    // A class of the back end, as the list reads it.
    app::Classe serverClasse(qint64 id) const
    {
        return app::Classe::fromJson(school.row(QStringLiteral("/classes"), id));
    }

    // The subject rows the back end holds for one class.
    QList<QJsonObject> serverSubjects(qint64 classeId) const
    {
        QList<QJsonObject> out;
        for (const QJsonValue &row : school.rows(QStringLiteral("/classes/{}/matieres")))
            if (row.toObject().value(QStringLiteral("classe_id")).toInteger() == classeId)
                out << row.toObject();
        return out;
    }

    testsupport::FeatureFixture f;
    testsupport::SchoolBackend school;
    app::ClasseApiService *classes = nullptr;
    app::SectionApiService *sections = nullptr;
};

} // namespace classestest
