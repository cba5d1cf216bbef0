#include "core/convert/ConversionResult.h"

namespace wavelory {

std::string_view StatusWord(ConversionStatus status)
{
    switch (status) {
    case ConversionStatus::Converted:
        return "converted";
    case ConversionStatus::Failed:
        return "failed";
    case ConversionStatus::Cancelled:
        return "cancelled";
    case ConversionStatus::Rejected:
        return "rejected";
    }
    return "failed";
}

} // namespace wavelory
