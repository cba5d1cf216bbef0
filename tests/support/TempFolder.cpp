/*
 * Creates a uniquely named folder under the system temporary folder with POSIX mkdtemp, and its
 * destructor removes that folder with everything in it. The member functions build paths inside
 * the folder, write whole files there and list its direct entries. ReadWholeFile and FilesUnder
 * are free helpers for checking what code has left on disk. Their results are whole or sorted, so
 * they can be compared directly with expected values.
 */
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace wavelory::test {

TempFolder::TempFolder()
{
    // mkdtemp replaces the trailing XXXXXX in place. The pattern is therefore kept in a mutable
    // string and read back once the call succeeds.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "wavelory-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::operator/(const std::string& name) const
{
    return (std::filesystem::path(path_) / name).string();
}

std::string TempFolder::WriteFile(
    const std::string& name, const std::vector<std::uint8_t>& bytes) const
{
    const std::string path = *this / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(
        reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
    return path;
}

std::vector<std::string> TempFolder::List() const
{
    std::vector<std::string> names;
    // directory_iterator gives no particular order, hence the sort below. Entries of subfolders
    // are not visited.
    for (const auto& entry : std::filesystem::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // When the file cannot be opened, begin already equals end, so the result is empty.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> FilesUnder(const std::string& root)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file())
            found.push_back(std::filesystem::relative(entry.path(), root).string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace wavelory::test
