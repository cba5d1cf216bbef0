#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wavelory::test {

// A fresh folder under the system's temporary folder, removed with all its
// contents when the object goes away.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    // Full path of `name` inside the folder.
    std::string operator/(const std::string& name) const;
    // Writes `bytes` to `name` inside the folder and returns its full path.
    std::string WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    // Names of the entries in the folder, sorted.
    std::vector<std::string> List() const;

private:
    std::string path_;
};

// Every regular file below `root`, by its path from there, sorted.
std::vector<std::string> FilesUnder(const std::string& root);

// The whole contents of a file; empty when it cannot be read.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path);

} // namespace wavelory::test
