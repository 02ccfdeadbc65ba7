/*
 * Declares to the shell what the module offers and builds its two pages. signatureCachetFeature()
 * only fills a FeatureModule: the page builders go in as function pointers and the bindings as
 * factories, so declaring the module builds no widget and looks up no service. A builder finds its
 * controller in the ServiceRegistry, then nests the view in a route scope and the scope in a
 * MainLayout. The scope also receives a refresh callback, which reaches the controller through a
 * QPointer.
 */
#include "app/modules/signature_cachet/signature_cachet_feature.h"

#include "app/core/service_registry.h"
#include "app/modules/signature_cachet/bindings/signature_cachet_binding.h"
#include "app/modules/signature_cachet/controllers/signature_cachet_controller.h"
#include "app/modules/signature_cachet/views/signature_cachet_route_scope.h"
#include "app/modules/signature_cachet/views/signature_cachet_view.h"
#include "app/modules/type_document/bindings/type_document_binding.h"
#include "app/modules/type_document/controllers/type_document_controller.h"
#include "app/modules/type_document/views/type_document_route_scope.h"
#include "app/modules/type_document/views/type_document_view.h"
#include "app/services/permissions/permission_service.h"
#include "app/shell/layouts/main_layout.h"
#include "app/widgets/state_view.h"

#include <QPointer>

#include <memory>

namespace app {

namespace {

// The controller is looked up, never made here. When the registry has none, the page is an error
// state inside the usual layout rather than a null widget.
QWidget *buildSignaturesCachetsPage()
{
    auto *controller = ServiceRegistry::instance().findOrNull<SignatureCachetController>();
    if (!controller)
        return new MainLayout(new StateView(StateView::Kind::Error));
    auto *view = new SignatureCachetView(*controller);
    // The route scope keeps the refresh callback for as long as it lives. Should the controller go
    // first, the QPointer turns null and the callback does nothing.
    QPointer<SignatureCachetController> held(controller);
    auto refresh = [held]() {
        if (held)
            held->whenDone(held->refreshOnScreenEnter(), []() {});
    };
    // The first entry: the rights, then the first page.
    refresh();
    return new MainLayout(new SignatureCachetRouteScope(view, QStringLiteral("/signatures-cachets"), refresh));
}

QWidget *buildTypesDocumentPage()
{
    auto *controller = ServiceRegistry::instance().findOrNull<TypeDocumentController>();
    if (!controller)
        return new MainLayout(new StateView(StateView::Kind::Error));
    auto *view = new TypeDocumentView(*controller);
    QPointer<TypeDocumentController> held(controller);
    // Unlike the signatures page, nothing is refreshed while building: the callback is only handed
    // to the scope.
    return new MainLayout(new TypeDocumentRouteScope(view, QStringLiteral("/types-document"), [held]() {
        if (held)
            held->refreshOnScreenEnter();
    }));
}

} // namespace

FeatureModule signatureCachetFeature()
{
    FeatureModule feature;
    feature.name = QStringLiteral("signature_cachet");
    const QString signaturesRoute = QStringLiteral("/signatures-cachets");
    const QString typesRoute = QStringLiteral("/types-document");
    const QString signaturesKey = QStringLiteral("afficher_signature_cachet");
    const QString configurationKey = QStringLiteral("afficher_configuration");
    const QString typesKey = QStringLiteral("afficher_type_document");

    // The configuration's view key opens the screen too (to look only).
    const RouteAccess signaturesAccess = RouteAccess::anyPermission({signaturesKey, configurationKey});
    feature.routes.push_back({signaturesRoute, &buildSignaturesCachetsPage,
                              []() { return std::make_unique<SignatureCachetBinding>(); }, {}, signaturesAccess});
    feature.routes.push_back({typesRoute, &buildTypesDocumentPage,
                              []() { return std::make_unique<TypeDocumentBinding>(); }, {},
                              RouteAccess::permission(typesKey)});

    MenuEntryDecl types;
    types.section = QStringLiteral("document_types");
    types.titleKey = QStringLiteral("nav_document_types");
    types.route = typesRoute;
    types.action = MenuAction::Routine;
    types.icon = QStringLiteral("description");
    types.keys = {{typesKey}};
    MenuEntryDecl signatures;
    signatures.section = QStringLiteral("settings");
    signatures.titleKey = QStringLiteral("nav_signatures_cachets");
    signatures.route = signaturesRoute;
    signatures.action = MenuAction::Routine;
    // The same two keys as signaturesAccess above. Change both together, or the menu could offer a
    // page the route refuses, or hide one it allows.
    signatures.keys = {{signaturesKey, configurationKey}};
    signatures.after = QStringLiteral("/config-app");
    feature.menuEntries << types << signatures;

    // A literal name: the declarations may be read while statics are
    // still being made.
    const QString table = QStringLiteral("types_document");
    // One name feeds the synced, pending and discard lists, so a renamed table stays consistent
    // across them. The signatories appear in none, being read online only.
    feature.syncedTables = {table};
    feature.syncSteps = {QStringLiteral("syncTypesDocument")};
    feature.pendingGroups = {{table, 190}};
    feature.discardTables = {table};
    return feature;
}

} // namespace app
