/*
 * Keeps one process-wide store pointer, made lazily by an installed factory and forgotten whenever
 * the factory is replaced.
 */
#include "app/utils/key_store.h"

namespace app {

namespace {

struct ProcessStore {
    std::function<KeyStore *()> factory;
    KeyStore *store = nullptr;
};

ProcessStore &processStore()
{
    static ProcessStore s;
    return s;
}

} // namespace

KeyStore *KeyStore::process()
{
    ProcessStore &s = processStore();
    // A factory that returns null is asked again on the next call.
    if (!s.store && s.factory)
        s.store = s.factory();
    return s.store;
}

void KeyStore::setProcessFactory(std::function<KeyStore *()> factory)
{
    ProcessStore &s = processStore();
    s.factory = std::move(factory);
    s.store = nullptr;
}

} // namespace app
