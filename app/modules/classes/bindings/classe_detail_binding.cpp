/*
 * Reads the current route's argument as a class and registers a detail controller built around it
 * on first lookup, so the page only has to fetch that controller.
 */
#include "app/modules/classes/bindings/classe_detail_binding.h"

#include "app/core/service_registry.h"
#include "app/modules/classes/controllers/classe_detail_controller.h"
#include "app/services/classes/classe_api_service.h"
#include "app/services/sections/section_api_service.h"

namespace app {

std::optional<Classe> ClasseDetailBinding::classeOf(const QVariant &argument)
{
    // canConvert alone would also accept types with a registered conversion, so the exact type is
    // compared too.
    if (argument.canConvert<Classe>() && argument.metaType() == QMetaType::fromType<Classe>())
        return argument.value<Classe>();
    if (argument.metaType() == QMetaType::fromType<QVariantMap>())
        return Classe::fromMap(argument.toMap());
    return std::nullopt;
}

void ClasseDetailBinding::dependencies()
{
    const Router *router = Router::current();
    // Without a router or a usable argument, an empty Classe leaves the controller with class id
    // 0.
    const Classe classe = classeOf(router ? router->arguments() : QVariant()).value_or(Classe());
    ServiceRegistry::instance().lazyPut<ClasseDetailController>(
        [classe]() {
            return std::make_unique<ClasseDetailController>(ClasseApiService::ensureRegistered(),
                                                            SectionApiService::ensureRegistered(), classe);
        },
        RegistryOptions{false, {}});
}

} // namespace app
