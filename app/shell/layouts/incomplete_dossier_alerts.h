#pragma once

#include <QObject>

namespace app {

// What the alerts bell reads from the statistics service: the number of
// students whose file is incomplete, and a forced reload. The statistics
// service registers an implementation under this type.
class IncompleteDossierAlerts : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~IncompleteDossierAlerts() override = default;
    virtual int incompleteCount() const = 0;
    virtual void reloadForced() = 0;

Q_SIGNALS:
    void countChanged();
};

} // namespace app
