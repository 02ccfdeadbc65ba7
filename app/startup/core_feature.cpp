/*
 * Declares the infrastructure as if it were a feature: start-up rows for the shared services, and
 * menu entries for screens whose features do not declare them yet. Nothing is started here; each
 * row carries a test, a coroutine and a place, and the work happens when the coroutine is run.
 * Apart from the language row, the coroutines share one pattern: build the service, await its
 * initialisation, then hand ownership to the ServiceRegistry. The registry is the state the rows
 * share, and later services and screens find the earlier ones through it. AppPages sorts the rows
 * by place, so the order of the push_back calls does not fix the start-up order.
 */
#include "app/startup/core_feature.h"

#include "app/core/service_registry.h"
#include "app/legacy/cache/cache_manager.h"
#include "app/legacy/performance/performance_monitor.h"
#include "app/legacy/preload/preload_service.h"
#include "app/legacy/sync_optimized/optimized_sync_service.h"
#include "app/modules/inscriptions/bindings/inscription_api_binding.h"
#include "app/modules/inscriptions/controllers/inscription_reinscription_opener.h"
#include "app/services/api/api_service.h"
#include "app/services/auth_service.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/http/http_client.h"
#include "app/services/inscriptions/inscription_api_service.h"
#include "app/services/language/language_service.h"
#include "app/services/session/jwt_api_service.h"
#include "app/services/sync/pending_sync_service.h"
#include "app/services/sync/sync_service.h"
#include "app/startup/startup_sequence.h"

#include <memory>

namespace app {

namespace {

// Returns a test that asks the registry each time it is called, not once when the row is declared.
// This matters because AppPages keeps the declarations for the life of the process: the answer is
// false before the service has been put and true on a later run that finds it there.
template<class T>
std::function<bool()> coreRowRegisteredTest()
{
    return []() { return ServiceRegistry::instance().isRegistered<T>(); };
}

// Fills a declaration from positional arguments, so an entry that needs a late one must also pass
// those before it, as empty strings where they do not apply. The anchor field is not among them;
// an entry that has to follow another one needs it set separately. Text is read as UTF-8.
MenuEntryDecl menuEntry(const char *section, const char *titleKey, const char *route, MenuAction action,
                        QList<QStringList> keys, const char *icon = "", const char *identity = "",
                        bool brindelOnly = false)
{
    MenuEntryDecl e;
    e.section = QString::fromUtf8(section);
    e.titleKey = QString::fromUtf8(titleKey);
    e.route = QString::fromUtf8(route);
    e.action = action;
    e.keys = std::move(keys);
    e.icon = QString::fromUtf8(icon);
    e.identity = QString::fromUtf8(identity);
    e.brindelOnly = brindelOnly;
    return e;
}

// The menu entries of the screens still to be built; an entry shows once its
// route has a page, and moves to its feature's declaration then.
QList<MenuEntryDecl> laterScreensMenu()
{
    // The order of the calls is the order these entries keep among themselves in the gathered
    // menu. Routes are also matched as plain strings: AppPages::menuEntries() compares them with
    // the anchor of other entries, so renaming a route here sends an entry anchored to it to the
    // end of the menu.
    QList<MenuEntryDecl> entries;
    // The outer braces are the list of key groups and the inner braces are one group, so this
    // entry has a single group of six keys. It is also the only entry here that names an icon.
    entries.append(menuEntry("finances_overview", "nav_finances_vue_ensemble", "/finances-vue-ensemble", MenuAction::Push,
                             {{QStringLiteral("afficher_paiement_scolarite"),
                               QStringLiteral("afficher_paiement_inscription"),
                               QStringLiteral("afficher_paiement_frais_fourniture"), QStringLiteral("afficher_depense"),
                               QStringLiteral("afficher_petite_caise"),
                               QStringLiteral("afficher_compte_journalier")}}, "dashboard", ""));
    entries.append(menuEntry("scolarites", "nav_scolarites_list", "/scolarites", MenuAction::Routine,
                             {{QStringLiteral("afficher_paiement_scolarite")}}));
    entries.append(menuEntry("scolarites", "nav_payment_inscription_fees", "/paiement-frais-inscription", MenuAction::Routine,
                             {{QStringLiteral("afficher_paiement_inscription")}}));
    entries.append(menuEntry("scolarites", "nav_payment_fourniture_fees", "/paiement-frais-fourniture", MenuAction::Routine,
                             {{QStringLiteral("afficher_paiement_frais_fourniture")}}));
    entries.append(menuEntry("payroll", "nav_types_prime", "/types-prime", MenuAction::Routine,
                             {{QStringLiteral("afficher_type_prime")}}));
    entries.append(menuEntry("payroll", "nav_avances_salaire", "/avances-salaire", MenuAction::Routine,
                             {{QStringLiteral("afficher_avance_salaire")}}));
    entries.append(menuEntry("payroll", "nav_salaires_personnel", "/salaires-personnel", MenuAction::Routine,
                             {{QStringLiteral("afficher_paiement_personnel")}}));
    // Carries the same key as the entry above it, so a test on that key gives one answer for both
    // screens.
    entries.append(menuEntry("payroll", "nav_etats_salaire", "/paiements-personnel", MenuAction::Routine,
                             {{QStringLiteral("afficher_paiement_personnel")}}));
    entries.append(menuEntry("grades", "nav_grades_list", "/notes", MenuAction::Routine,
                             {{QStringLiteral("afficher_note")}}));
    entries.append(menuEntry("grades", "nav_results_list", "/classement-resultats", MenuAction::Routine,
                             {{QStringLiteral("afficher_resultat")}}));
    entries.append(menuEntry("grades", "nav_notifications_groupees", "/envois-notifications-personnel", MenuAction::Routine,
                             {{QStringLiteral("afficher_envoi_notification_personnel")}}));
    entries.append(menuEntry("attendance", "presence_eleve_title", "/presence-eleves", MenuAction::Push,
                             {{QStringLiteral("afficher_pointage")}}));
    entries.append(menuEntry("attendance", "presence_enseignant_title", "/presence-enseignants", MenuAction::Push,
                             {{QStringLiteral("afficher_pointage")}}));
    // One group with two keys, both for changing attendance, where the two list entries above
    // carry the key for viewing it. The teachers' entry that follows uses the same pair.
    entries.append(menuEntry("attendance", "presence_pointer", "/presence-eleve-pointer", MenuAction::Push,
                             {{QStringLiteral("créer_pointage"), QStringLiteral("modifier_pointage")}}));
    entries.append(menuEntry("attendance", "presence_enseignant_pointer", "/presence-enseignant-pointer", MenuAction::Push,
                             {{QStringLiteral("créer_pointage"), QStringLiteral("modifier_pointage")}}));
    entries.append(menuEntry("cartes_nfc", "cartes_nfc_dashboard", "/cartes-nfc", MenuAction::Push,
                             {{QStringLiteral("afficher_carte_nfc"), QStringLiteral("afficher_eleve")}}));
    // The one entry here with two groups: the first holds the two viewing keys, the second the
    // three keys for creating or changing. Merging them into one group of five would lose that
    // separation.
    entries.append(menuEntry("cartes_nfc", "cartes_nfc_generate", "/cartes-nfc/generer", MenuAction::Push,
                             {{QStringLiteral("afficher_carte_nfc"), QStringLiteral("afficher_eleve")},
                              {QStringLiteral("créer_carte_nfc"), QStringLiteral("modifier_carte_nfc"),
                               QStringLiteral("créer_eleve")}}));
    entries.append(menuEntry("expenses", "nav_expenses_list", "/depenses", MenuAction::Push,
                             {{QStringLiteral("afficher_depense")}}));
    entries.append(menuEntry("expenses", "nav_petty_cash", "/petite-caise", MenuAction::Push,
                             {{QStringLiteral("afficher_petite_caise")}}));
    entries.append(menuEntry("transfers", "transferts_submenu_classe", "/transfert-classe", MenuAction::Routine,
                             {{QStringLiteral("afficher_transfert_classe")}}));
    entries.append(menuEntry("transfers", "transferts_submenu_ecole", "/transfert-ecole", MenuAction::Routine,
                             {{QStringLiteral("afficher_transfert_ecole")}}));
    // The empty icon is there only to reach the next argument, the identity, which no other entry
    // in this list fills with text.
    entries.append(menuEntry("settings", "nav_general_settings", "/config-app", MenuAction::Routine,
                             {{QStringLiteral("afficher_configuration")}}, "", "submenu_config_"));
    entries.append(menuEntry("settings", "nav_mentions", "/mentions", MenuAction::Routine,
                             {{QStringLiteral("afficher_mention")}}));
    entries.append(menuEntry("settings", "nav_banques", "/banques", MenuAction::Routine,
                             {{QStringLiteral("afficher_banque")}}));
    // Both empty strings are placeholders for the icon and the identity, so that the last argument
    // can set brindelOnly. The other entries leave it at false.
    entries.append(menuEntry("settings", "nav_app_versions", "/app-versions", MenuAction::Routine,
                             {{QStringLiteral("afficher_version_app")}}, "", "", true));
    return entries;
}

} // namespace

FeatureModule coreFeature()
{
    // Filled in two parts: the rows through the reference taken below, then the menu entries just
    // before the return. The reference points into f, so it must not be used once f has been
    // returned.
    FeatureModule f;
    f.name = QStringLiteral("core");
    // The infrastructure's services; a feature's own services join its
    // declaration. Each row names its place in the start-up order.
    std::vector<ServiceRow> &rows = f.startupRows;

    // The four legacy services are skipped on a restart too: a second
    // preload service would leave its callbacks in the first cache manager
    // after being discarded.
    rows.push_back({QStringLiteral("CacheManager"), coreRowRegisteredTest<CacheManager>(), false,
                    []() -> QCoro::Task<> {
                        // The service is registered only after its initialisation has finished.
                        // Until then the coroutine owns it, so if init() throws, the unique_ptr
                        // frees it, the registry holds nothing half-started and the row's test
                        // still answers false. After the move the local pointer is empty and the
                        // service belongs to the registry.
                        auto service = std::make_unique<CacheManager>();
                        co_await service->init();
                        ServiceRegistry::instance().put<CacheManager>(std::move(service));
                    },
                    {}, StartupPlace::CacheManager});
    rows.push_back({QStringLiteral("PerformanceMonitor"), coreRowRegisteredTest<PerformanceMonitor>(), false,
                    []() -> QCoro::Task<> {
                        auto service = std::make_unique<PerformanceMonitor>();
                        co_await service->init();
                        ServiceRegistry::instance().put<PerformanceMonitor>(std::move(service));
                    },
                    {}, StartupPlace::PerformanceMonitor});
    // The preload service leaves callbacks in the cache manager, so the two must be kept or
    // replaced together; their tests look at each service separately.
    rows.push_back({QStringLiteral("PreloadService"), coreRowRegisteredTest<PreloadService>(), false,
                    []() -> QCoro::Task<> {
                        auto service = std::make_unique<PreloadService>();
                        co_await service->init();
                        ServiceRegistry::instance().put<PreloadService>(std::move(service));
                    },
                    {}, StartupPlace::PreloadService});
    rows.push_back({QStringLiteral("OptimizedSyncService"), coreRowRegisteredTest<OptimizedSyncService>(), false,
                    []() -> QCoro::Task<> {
                        auto service = std::make_unique<OptimizedSyncService>();
                        co_await service->init();
                        ServiceRegistry::instance().put<OptimizedSyncService>(std::move(service));
                    },
                    {}, StartupPlace::OptimizedSyncService});

    rows.push_back({QStringLiteral("ConnectivityService"), coreRowRegisteredTest<ConnectivityService>(), false,
                    []() -> QCoro::Task<> {
                        // Same order as the legacy rows, with onInit() in place of init().
                        // SyncService needs this service, so its place has to stay after this one.
                        auto service = std::make_unique<ConnectivityService>();
                        co_await service->onInit();
                        ServiceRegistry::instance().put<ConnectivityService>(std::move(service));
                    },
                    {}, StartupPlace::ConnectivityService});

    rows.push_back({QStringLiteral("JwtApiService"), coreRowRegisteredTest<JwtApiService>(), false,
                    []() -> QCoro::Task<> {
                        // The callback has to be in the options before the service is built, since
                        // they are moved into its constructor and the local copy is not used
                        // again.
                        JwtApiService::Options options;
                        // What an expired session tells the user is still waiting.
                        options.pendingChangesCount = []() -> QCoro::Task<int> {
                            // A fresh PendingSyncService is made for each count, so the number
                            // reflects what is waiting at that moment and not at start-up.
                            // refresh() must be awaited before totalCount() is read. The object
                            // lives in the coroutine frame and survives the suspension; the lambda
                            // captures nothing, so the coroutine does not depend on the closure
                            // staying alive.
                            PendingSyncService waiting(PendingSyncService::Options::fromRegistry());
                            co_await waiting.refresh();
                            co_return waiting.totalCount();
                        };
                        auto service = std::make_unique<JwtApiService>(std::move(options));
                        co_await service->onInit();
                        ServiceRegistry::instance().put<JwtApiService>(std::move(service));
                    },
                    {}, StartupPlace::JwtApiService});

    // Registered before its saved language is read: the registry starts it,
    // and the root shows French until then.
    rows.push_back({QStringLiteral("LanguageService"), coreRowRegisteredTest<LanguageService>(), true,
                    []() -> QCoro::Task<> {
                        // The only row that passes registry options, and the only one that hands
                        // over a builder instead of a finished service. It makes no call to an
                        // initialising method itself; the builder just returns the service with
                        // French as its locale.
                        RegistryOptions options;
                        options.permanent = false;
                        co_await ServiceRegistry::instance().putAsync<LanguageService>(
                            []() -> QCoro::Task<std::unique_ptr<LanguageService>> {
                                co_return std::make_unique<LanguageService>(AppLocale::frFR());
                            },
                            options);
                    },
                    {}, StartupPlace::LanguageService});

    // After the students service: the students screens find the enrolment
    // side (parent lookup, cards) through the port registered beside it.
    rows.push_back({QStringLiteral("InscriptionApiService"), coreRowRegisteredTest<InscriptionApiService>(), false,
                    []() -> QCoro::Task<> {
                        auto service = std::make_unique<InscriptionApiService>();
                        co_await service->onInit();
                        // The pointer returned by put() is kept because the local unique_ptr is
                        // empty after the move. It is a plain view of the object the registry
                        // owns, and the port below is registered on that same object.
                        InscriptionApiService *registered =
                            ServiceRegistry::instance().put<InscriptionApiService>(std::move(service));
                        // These three registrations come after put(), when the service is
                        // initialised and in the registry. They run inside this row, so a failure
                        // in onInit() leaves the port, the opener and the dialogs unregistered by
                        // it as well.
                        InscriptionApiService::registerElevePort(*registered);
                        InscriptionReinscriptionOpener::ensureRegistered();
                        InscriptionApiBinding::registerDialogs();
                    },
                    {}, StartupPlace::InscriptionApiService});

    // Needs the connectivity service; without it start-up goes on without sync.
    rows.push_back({QStringLiteral("SyncService"), coreRowRegisteredTest<SyncService>(), false,
                    []() -> QCoro::Task<> {
                        // Built with default options. If onInit() throws, the put() below is not
                        // reached and code that looks for the sync service must cope with its
                        // absence.
                        auto service = std::make_unique<SyncService>(SyncService::Options{});
                        co_await service->onInit();
                        ServiceRegistry::instance().put<SyncService>(std::move(service));
                    },
                    {}, StartupPlace::SyncService});

    rows.push_back({QStringLiteral("ApiService"), coreRowRegisteredTest<ApiService>(), false,
                    []() -> QCoro::Task<> {
                        ApiService::Options options;
                        // The base address is read when the row runs, not when it is declared, and
                        // it must be set before the service is built from these options.
                        options.baseUrl = defaultApiBaseUrl();
                        auto service = std::make_unique<ApiService>(options);
                        co_await service->onInit();
                        ServiceRegistry::instance().put<ApiService>(std::move(service));
                    },
                    {}, StartupPlace::ApiService});
    rows.push_back({QStringLiteral("AuthService"), coreRowRegisteredTest<AuthService>(), false,
                    []() -> QCoro::Task<> {
                        // If init() fails, this instance is dropped. The second function of the
                        // row then supplies a different one, so nothing should keep a pointer to
                        // the service before it is registered.
                        auto service = std::make_unique<AuthService>();
                        co_await service->init();
                        ServiceRegistry::instance().put<AuthService>(std::move(service));
                    },
                    []() {
                        // The shell and the profile rely on the service being there.
                        if (!ServiceRegistry::instance().isRegistered<AuthService>()) {
                            // A plain function cannot await, so this instance is registered
                            // without init() and keeps the state its constructor gives it. The
                            // test above stops it from replacing a service that did start. No
                            // other row here has such a substitute.
                            ServiceRegistry::instance().put<AuthService>(std::make_unique<AuthService>());
                            startupLog(QStringLiteral("⚠️ AuthService enregistré avec l'état par défaut"));
                        }
                    },
                    StartupPlace::AuthService});

    // These entries join the menu through the same gathering as those of the features. Since core
    // is first in the feature list, the ones without an anchor are collected ahead of the others.
    f.menuEntries = laterScreensMenu();
    return f;
}

} // namespace app
