#pragma once

#include "core/convert/ConversionResult.h"

#include <cstddef>
#include <string>
#include <vector>

namespace wavelory {

// What a source's status cell shows at a glance beside its text. A rejected
// source looks failed; its text tells the two apart.
enum class SourceState { Converting, Converted, Partial, Failed, Cancelled };

SourceState StateOf(ConversionStatus status);

// What the window keeps of a source's last conversion, so that its details
// are told from the result itself rather than read back from the row.
struct SourceOutcome {
    ConversionStatus status = ConversionStatus::Failed;
    std::string reason;
    std::vector<std::string> warnings;
    // The outputs the conversion made.
    std::size_t sounds = 0;

    static SourceOutcome Of(const ConversionResult& result)
    {
        return {result.status, result.reason, result.warnings, result.outputs.size()};
    }
};

} // namespace wavelory
