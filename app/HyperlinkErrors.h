#pragma once

#include <string>

namespace wavelory {

// "Unable to open hyperlink:\n\n" and the reason for a shell result code.
std::string HyperlinkFailureMessage(int code);

} // namespace wavelory
