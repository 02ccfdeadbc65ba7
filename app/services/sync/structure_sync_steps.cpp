/*
 * Supplies the list of structure sync steps, which come about in two ways. Evaluation planning and
 * school events get their step once, in the constructor, on DAOs owned here. The others run on the
 * configuration of a feature service, chosen again whenever the step is asked for: the registered
 * service if it works on this run's database, else one kept here. Each of these has a slot that
 * pairs the step with the service it was built on, and stepOn() rebuilds it when that service
 * changes. The list returned by steps() refers back to this object, which must outlive it.
 */
#include "app/services/sync/structure_sync_steps.h"

#include "app/core/service_registry.h"
#include "app/data/models/evenement_scolaire_item.h"
#include "app/data/models/planification_evaluation_item.h"
#include "app/database/app_database.h"
#include "app/database/daos/evenement_scolaire_dao.h"
#include "app/database/daos/planification_evaluation_dao.h"
#include "app/services/annees/annee_api_service.h"
#include "app/services/classes/classe_api_service.h"
#include "app/services/groupes/groupe_api_service.h"
#include "app/services/matieres/matiere_api_service.h"
#include "app/services/sections/section_api_service.h"
#include "app/services/sync/service_list_sync_step.h"
#include "app/services/sync/sync_rest_client.h"
#include "app/services/sync/structure_sync_support.h"
#include "app/services/sync/table_sync_step.h"

namespace app {

namespace {

// The registered service of type S if it works on `database`; made and
// registered when none is and `database` is the program's.
template<class S>
S *registeredServiceOn(AppDatabase &database)
{
    // A lookup that throws counts as no service registered, so the choice below still goes on.
    S *registered = nullptr;
    try {
        registered = ServiceRegistry::instance().findOrNull<S>();
    } catch (...) {
        registered = nullptr;
    }
    // A registered service that works on another database is neither used nor replaced: nullptr
    // sends the caller to its own instance, since the run must write to the database it was given.
    if (registered)
        return &registered->database() == &database ? registered : nullptr;
    // ensureRegistered() takes no database, so it is reached only when the run works on the
    // program's own one.
    if (&database != &AppDatabase::instance())
        return nullptr;
    return &S::ensureRegistered();
}

} // namespace

// The support object and both DAOs exist before the body runs, because the two steps built there
// keep references and pointers to them. They are declared before those steps in the class, so they
// are also destroyed after them.
StructureSyncSteps::StructureSyncSteps(SyncStepContext context)
    : m_context(context)
    , m_support(std::make_unique<StructureSyncSupport>(context))
    , m_planificationDao(std::make_unique<PlanificationEvaluationDao>(context.database))
    , m_evenementDao(std::make_unique<EvenementScolaireDao>(context.database))
{
    {
        ServiceListSyncStep::Config c;
        c.key = QStringLiteral("planification_evaluations");
        c.resource = QStringLiteral("/planification-evaluations");
        // The table address and the DAO pointers below stay valid as long as this object, because
        // the DAO sits on the heap behind a unique_ptr that is not reassigned here.
        c.table = &m_planificationDao->table();
        c.store = storeWith<PlanificationEvaluationDao, PlanificationEvaluationItem>(m_planificationDao.get());
        // Unlike the store above, this writer does not suspend, so it can run inside the
        // transaction that replaces a local row.
        c.write = writeJsonWith<PlanificationEvaluationDao, PlanificationEvaluationItem>(m_planificationDao.get());
        c.fields = {"type", "date_prevue", "classe_id", "groupe_id", "matiere_id", "session", "titre", "commentaire"};
        c.doneLine = QStringLiteral("✅ SyncService: planifications d'évaluation synchronisées");
        c.errorLine = QStringLiteral("❌ SyncService: Erreur sync planifications d'évaluation - %1");
        m_planifications = std::make_unique<ServiceListSyncStep>(*m_support, std::move(c));
    }
    {
        ServiceListSyncStep::Config c;
        c.key = QStringLiteral("evenements_scolaires");
        c.resource = QStringLiteral("/evenements-scolaires");
        c.table = &m_evenementDao->table();
        c.store = storeWith<EvenementScolaireDao, EvenementScolaireItem>(m_evenementDao.get());
        c.write = writeJsonWith<EvenementScolaireDao, EvenementScolaireItem>(m_evenementDao.get());
        c.fields = {"titre",     "description", "date_debut", "date_fin", "heure_debut",
                    "heure_fin", "lieu",        "type_evenement", "portee", "classe_id"};
        c.doneLine = QStringLiteral("✅ SyncService: événements scolaires synchronisés");
        c.errorLine = QStringLiteral("❌ SyncService: Erreur sync événements scolaires - %1");
        m_evenements = std::make_unique<ServiceListSyncStep>(*m_support, std::move(c));
    }
}

// Defined where the service, DAO and step types are complete, as the unique_ptr members need them
// to be.
StructureSyncSteps::~StructureSyncSteps() = default;

// The service made here is created at first need and then kept, so later calls give the same
// address. The slots depend on that, because they compare addresses to tell whether a step is
// still current. A registered service on the right database goes first, even after an own one was
// made.
AnneeApiService &StructureSyncSteps::anneeService()
{
    if (AnneeApiService *registered = registeredServiceOn<AnneeApiService>(m_context.database))
        return *registered;
    if (!m_ownAnnees)
        m_ownAnnees = std::make_unique<AnneeApiService>(m_context.client.context(), &m_context.database);
    return *m_ownAnnees;
}

ClasseApiService &StructureSyncSteps::classeService()
{
    if (ClasseApiService *registered = registeredServiceOn<ClasseApiService>(m_context.database))
        return *registered;
    // This one instance serves both classesStep() and matiereClassesStep().
    if (!m_ownClasses)
        m_ownClasses = std::make_unique<ClasseApiService>(m_context.client.context(), &m_context.database);
    return *m_ownClasses;
}

GroupeApiService &StructureSyncSteps::groupeService()
{
    if (GroupeApiService *registered = registeredServiceOn<GroupeApiService>(m_context.database))
        return *registered;
    if (!m_ownGroupes)
        m_ownGroupes = std::make_unique<GroupeApiService>(m_context.client.context(), &m_context.database);
    return *m_ownGroupes;
}

MatiereApiService &StructureSyncSteps::matiereService()
{
    if (MatiereApiService *registered = registeredServiceOn<MatiereApiService>(m_context.database))
        return *registered;
    if (!m_ownMatieres)
        m_ownMatieres = std::make_unique<MatiereApiService>(m_context.client.context(), &m_context.database);
    return *m_ownMatieres;
}

SectionApiService &StructureSyncSteps::sectionService()
{
    if (SectionApiService *registered = registeredServiceOn<SectionApiService>(m_context.database))
        return *registered;
    if (!m_ownSections)
        m_ownSections = std::make_unique<SectionApiService>(m_context.client.context(), &m_context.database);
    return *m_ownSections;
}

// The config is used only when the step is rebuilt. A rebuild destroys the previous step, so a
// reference returned earlier for the same slot must not be kept across calls.
TableSyncStep &StructureSyncSteps::stepOn(ServiceStep &slot, QObject *service, TableSyncConfig config)
{
    // The QPointer turns null when its service is destroyed, so a step built on a dead service is
    // rebuilt even if a new service happens to get the same address.
    if (!slot.step || slot.builtOn.data() != service) {
        slot.step = std::make_unique<TableSyncStep>(std::move(config), m_context.service, m_context.client);
        slot.builtOn = service;
    }
    return *slot.step;
}

TableSyncStep &StructureSyncSteps::anneesStep()
{
    AnneeApiService &service = anneeService();
    // Tested here as well as in stepOn(), because the config argument is made before stepOn() is
    // entered: without this test each call would build a config only to drop it.
    if (m_annees.step && m_annees.builtOn.data() == &service)
        return *m_annees.step;
    return stepOn(m_annees, &service, service.syncConfig());
}

TableSyncStep &StructureSyncSteps::classesStep()
{
    ClasseApiService &service = classeService();
    if (m_classes.step && m_classes.builtOn.data() == &service)
        return *m_classes.step;
    return stepOn(m_classes, &service, service.syncConfig());
}

TableSyncStep &StructureSyncSteps::matiereClassesStep()
{
    ClasseApiService &service = classeService();
    // Same service as classesStep() but another config, hence a slot of its own. With a shared
    // slot the step built first would be returned for both, as only the service is compared.
    if (m_matiereClasses.step && m_matiereClasses.builtOn.data() == &service)
        return *m_matiereClasses.step;
    return stepOn(m_matiereClasses, &service, service.subjectsSyncConfig());
}

TableSyncStep &StructureSyncSteps::groupesStep()
{
    GroupeApiService &service = groupeService();
    if (m_groupes.step && m_groupes.builtOn.data() == &service)
        return *m_groupes.step;
    return stepOn(m_groupes, &service, service.syncConfig());
}

TableSyncStep &StructureSyncSteps::sectionsStep()
{
    SectionApiService &service = sectionService();
    if (m_sections.step && m_sections.builtOn.data() == &service)
        return *m_sections.step;
    return stepOn(m_sections, &service, service.syncConfig());
}

TableSyncStep &StructureSyncSteps::matieresStep()
{
    MatiereApiService &service = matiereService();
    if (m_matieres.step && m_matieres.builtOn.data() == &service)
        return *m_matieres.step;
    return stepOn(m_matieres, &service, service.syncConfig());
}

QList<SyncStep> StructureSyncSteps::steps()
{
    // The service-backed entries pass a callable instead of a step, so the service is chosen when
    // the callable runs and a service registered after this list was made can still be picked up.
    // The last two pass the steps built in the constructor.
    return {tableStep(QStringLiteral("syncAnnees"), AnneeApiService::kTable,
                      [this]() -> TableSyncStep & { return anneesStep(); }),
            tableStep(QStringLiteral("syncClasses"), ClasseApiService::kTable, [this]() -> TableSyncStep & {
                return classesStep();
            }),
            tableStep(QStringLiteral("syncMatiereClasses"), ClasseApiService::kSubjectsTable,
                             [this]() -> TableSyncStep & { return matiereClassesStep(); }),
            tableStep(QStringLiteral("syncGroupes"), GroupeApiService::kTable,
                      [this]() -> TableSyncStep & { return groupesStep(); }),
            tableStep(QStringLiteral("syncSections"), SectionApiService::kTable,
                             [this]() -> TableSyncStep & { return sectionsStep(); }),
            tableStep(QStringLiteral("syncMatieres"), MatiereApiService::kTable,
                      [this]() -> TableSyncStep & { return matieresStep(); }),
            tableStep(QStringLiteral("syncPlanificationEvaluations"), m_planifications->step()),
            tableStep(QStringLiteral("syncEvenementsScolaires"), m_evenements->step())};
}

} // namespace app
