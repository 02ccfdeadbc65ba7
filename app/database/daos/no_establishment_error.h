#pragma once

#include <stdexcept>

namespace app {

// A write that needs an establishment found none: neither given nor signed
// in. Refusing beats filing the row under an establishment it is not from.
class NoEstablishmentError : public std::runtime_error
{
public:
    NoEstablishmentError();
    static constexpr const char *kMessage = "Aucun établissement courant : opération non enregistrée";
};

} // namespace app
