#pragma once

#include "app/data/models/api_externe.h"
#include "app/utils/write_outcome.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace app {

// The fields of an external account the payment screen writes. The token
// and secret are sent only when the user typed them anew.
struct DjomyAccountChange {
    QString nom;
    QString url;
    QString method;
    QString timeout;
    std::optional<QString> type;
    std::optional<QString> token;
    std::optional<QString> secretKey;
};

// The accounts as the payment screen reads them: the list, or why not.
struct DjomyAccountList {
    bool ok = false;
    QList<ApiExterne> accounts;
    QString message;
};

// What the payment screen asks of the external accounts service: the first
// hundred accounts, an update and a creation (each the kit's write outcome,
// with the stored record). Filled from the service by the route's binding;
// tests give their own.
struct DjomyAccounts {
    std::function<QCoro::Task<DjomyAccountList>()> list;
    std::function<QCoro::Task<WriteResult<ApiExterne>>(qint64 id, DjomyAccountChange change)> update;
    std::function<QCoro::Task<WriteResult<ApiExterne>>(DjomyAccountChange change)> create;
};

} // namespace app
