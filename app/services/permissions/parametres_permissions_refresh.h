#pragma once

#include <QList>
#include <QProperty>
#include <QStringList>

#include <QCoroTask>

namespace app {

// Fetches the signed-in user's permission keys again, then sets target i to
// whether the user holds key i. While the session knows nothing (no keys,
// no full access) a right already shown is not withdrawn. The call itself
// throws std::invalid_argument when the two lists differ in length.
QCoro::Task<void> refreshJwtPermissionFlags(QStringList keys, QList<QProperty<bool> *> targets);

} // namespace app
