// The reader of Windows shortcut files.
#include "app/shortcuts/LnkFile.h"

#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)wavelory::ParseLnk(std::span<const std::uint8_t>(data, size));
    return 0;
}
