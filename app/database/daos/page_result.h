#pragma once

#include "app/utils/page.h"

namespace app {

// The one page type (app/utils/page.h), under the database layer's old name.
template<typename T>
using PageResult = Page<T>;

} // namespace app
