#pragma once

#include <QMetaType>

namespace app {

// The three lists the users screen serves: every account ("/utilisateurs"),
// the teachers ("/enseignants") and the parents ("/parents"). Each has its
// own controller instance, so their pages and filters are never shared.
enum class UsersMode { Users, Enseignants, Parents };

} // namespace app

Q_DECLARE_METATYPE(app::UsersMode)
