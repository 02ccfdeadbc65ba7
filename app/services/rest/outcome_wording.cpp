/*
 * Fills in the message of a write outcome according to its kind, leaving its other members as they
 * came.
 */
#include "app/services/rest/outcome_wording.h"

namespace app {

WriteOutcome OutcomeWording::apply(WriteOutcome outcome) const
{
    switch (outcome.kind) {
    case WriteOutcome::Kind::Saved:
        if (outcome.message.trimmed().isEmpty())
            outcome.message = saved;
        break;
    case WriteOutcome::Kind::KeptLocally:
        outcome.message = kept;
        break;
    case WriteOutcome::Kind::Refused:
        if (outcome.message.trimmed().isEmpty())
            outcome.message = refused;
        break;
    // A needed sign-in has no wording here and keeps its message.
    case WriteOutcome::Kind::NeedsSignIn:
        break;
    }
    return outcome;
}

} // namespace app
