#pragma once

#include "app/utils/page.h"

#include <QVariantMap>

namespace app {

// One page of a list cache: the cached items whole, as the back end gave them.
using ListPage = Page<QVariantMap>;

} // namespace app
