#pragma once

#include <QObject>

namespace app {

class SchoolProvider;

// Registered beside the school provider; offers no operation of its own.
class SchoolRepository : public QObject {

public:
    explicit SchoolRepository(SchoolProvider *provider, QObject *parent = nullptr)
        : QObject(parent)
        , m_provider(provider)
    {
    }
    SchoolProvider *provider() const { return m_provider; }

private:
    SchoolProvider *m_provider;
};

} // namespace app
