/*
 * Fixed identity strings of the product; the version comes from a macro that must be a string
 * literal.
 */
#include "app/utils/app_info.h"

namespace app {

QString AppInfo::productName() { return QStringLiteral("Tavelo"); }
QString AppInfo::companyName() { return QStringLiteral("Brindel"); }
QString AppInfo::fileDescription() { return QStringLiteral("Tavelo - Gestion scolaire"); }
QString AppInfo::version() { return QStringLiteral(TAVELO_VERSION_STRING); }

} // namespace app
