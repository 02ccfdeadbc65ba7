#pragma once

#include <QtGlobal>

namespace app {

// Numbers the loads of one thing (a list, a choice's options) so that an
// answer is applied only when no newer load was asked since: answers may
// come back in any order, the newest question wins.
class RequestGeneration
{
public:
    // A new load: every earlier one is stale from now on.
    quint64 next() { return ++m_value; }
    bool isCurrent(quint64 generation) const { return generation == m_value; }
    // Drops every load under way without starting one.
    void invalidate() { ++m_value; }
    quint64 value() const { return m_value; }

private:
    quint64 m_value = 0;
};

} // namespace app
