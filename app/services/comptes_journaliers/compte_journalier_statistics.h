#pragma once

#include "app/data/models/compte_journalier.h"
#include "app/utils/money.h"

#include <QList>
#include <QString>

namespace app {

// The three figures of the daily accounts: the sum of the balances, the
// number of accounts and the means most of them use (the type's name, else
// the payment method; ties to the first met; empty when none has one).
struct CompteJournalierStatistics
{
    Money totalBalance;
    int count = 0;
    QString topMethod;

    static CompteJournalierStatistics of(const QList<CompteJournalier> &comptes);
    // A balance as whole francs: digits with an optional leading minus; none
    // for any other text.
    static std::optional<qint64> wholeFrancs(const QString &text);
};

} // namespace app
