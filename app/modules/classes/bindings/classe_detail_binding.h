#pragma once

#include "app/core/navigation/router.h"
#include "app/data/models/classe.h"

#include <QVariant>

#include <optional>

namespace app {

// "/classe-detail": the class given as the route's argument (a `Classe`, or
// its fields as a map) and its controller, made for this visit and dropped
// with the route, on the classes and sections services.
class ClasseDetailBinding : public Binding
{
public:
    void dependencies() override;

    // The class a route argument names; none for anything else.
    static std::optional<Classe> classeOf(const QVariant &argument);
};

} // namespace app
