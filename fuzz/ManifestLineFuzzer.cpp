// The reader of a resume manifest's lines, which a user may hand over in
// any state; and the promise that any name, whatever its bytes, reads back
// as JsonString wrote it.
#include "cli/Json.h"
#include "cli/Manifest.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)wavelory::cli::ParseManifestLine(bytes);

    const std::string line =
        "{\"source\":" + wavelory::cli::JsonString(bytes) + ",\"status\":\"converted\"}";
    const std::optional<wavelory::cli::ManifestEntry> entry =
        wavelory::cli::ParseManifestLine(line);
    if (!entry || entry->source != bytes)
        std::abort();
    return 0;
}
