// The reader of desktop-entry links.
#include "app/shortcuts/DesktopLink.h"

#include <string_view>

// Hands the whole input to the parser as text and drops the result; only crashes count.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)wavelory::ParseDesktopLink(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
