#pragma once

#include "app/core/navigation/router.h"

namespace app {

// "/types-document": the document types service (registered for good
// when missing) and the screen's controller, made at the screen's first
// lookup and dropped with the route.
class TypeDocumentBinding : public Binding
{
public:
    void dependencies() override;
};

} // namespace app
