/*
 * Keeps one private folder per process under the temporary folder, made on first use, writes each
 * input into it as a file for readers that take paths, and empties it between runs while keeping
 * the folder itself.
 */
#include "fuzz/FuzzFiles.h"

#include "core/common/FileSystem.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace wavelory::fuzz {

const std::string& WorkFolder()
{
    // mkdtemp replaces the XXXXXX in place, so pattern becomes the folder's path; failing aborts.
    static const std::string folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "wavelory-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        return pattern;
    }();
    return folder;
}

std::string WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    const std::string path = files::JoinPath(WorkFolder(), name);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);
    return path;
}

void ClearWorkFolder()
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(WorkFolder(), error))
        std::filesystem::remove_all(entry.path(), error);
}

} // namespace wavelory::fuzz
