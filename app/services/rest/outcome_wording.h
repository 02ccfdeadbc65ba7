#pragma once

#include "app/utils/write_outcome.h"

#include <QString>

namespace app {

// The words a service gives one kind of write where the back end said
// nothing: a kept write always says it waits; a saved or refused one keeps
// the back end's message when there is one.
struct OutcomeWording
{
    QString saved;
    QString kept;
    QString refused;

    WriteOutcome apply(WriteOutcome outcome) const;
};

} // namespace app
