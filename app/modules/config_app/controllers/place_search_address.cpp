/*
 * Returns the place-search address compiled in through the TAVELO_PLACE_SEARCH_URL string literal.
 */
#include "app/modules/config_app/controllers/place_search_address.h"

namespace app {

QString PlaceSearchAddress::defaultBaseUrl()
{
    return QStringLiteral(TAVELO_PLACE_SEARCH_URL);
}

} // namespace app
