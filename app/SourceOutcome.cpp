/*
 * Maps a conversion's status onto the state its status cell shows.
 */
#include "app/SourceOutcome.h"

namespace wavelory {

SourceState StateOf(ConversionStatus status)
{
    switch (status) {
    case ConversionStatus::Converted:
        return SourceState::Converted;
    case ConversionStatus::Partial:
        return SourceState::Partial;
    case ConversionStatus::Cancelled:
        return SourceState::Cancelled;
    // SourceState has no Rejected, so a rejected source, like a failed one, falls through to
    // Failed.
    case ConversionStatus::Failed:
    case ConversionStatus::Rejected:
        break;
    }
    return SourceState::Failed;
}

} // namespace wavelory
