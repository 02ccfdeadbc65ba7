#pragma once

#include "app/data/models/eleve.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace app {

// Where the parents list finds a parent's children: the students feature
// registers one in the service registry. Without one the children action is
// not offered, and a children dialog opened anyway says it cannot load them.
class ParentChildrenSource
{
public:
    struct Children
    {
        bool success = false;
        // The service's message when it failed (may be empty).
        QString message;
        QList<Eleve> eleves;
    };

    virtual ~ParentChildrenSource() = default;
    // The first page (100) of the students whose parent account is `parentId`.
    virtual QCoro::Task<Children> childrenOf(qint64 parentId) = 0;
};

} // namespace app
