#pragma once

#include <QString>

namespace app {

// Where the coordinates of a locality are looked up: the place-search
// service's address of this build (the CMake setting TAVELO_PLACE_SEARCH_URL,
// an OpenStreetMap Nominatim instance), without its "/search" path.
class PlaceSearchAddress {
public:
    static QString defaultBaseUrl();
};

} // namespace app
