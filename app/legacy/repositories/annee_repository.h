#pragma once

#include <QObject>

namespace app {

class AnneeProvider;

// Registered beside the annee provider; offers no operation of its own.
class AnneeRepository : public QObject {

public:
    explicit AnneeRepository(AnneeProvider *provider, QObject *parent = nullptr)
        : QObject(parent)
        , m_provider(provider)
    {
    }
    AnneeProvider *provider() const { return m_provider; }

private:
    AnneeProvider *m_provider;
};

} // namespace app
