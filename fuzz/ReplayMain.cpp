// Runs a fuzz target's entry point on given inputs without libFuzzer, so
// that every compiler and the sanitizer build of the normal tests replay
// the seeds and every input a fuzzer once found. Usage:
//   TARGET_replay PATH...   (a file, or a folder whose files are all run)
// A folder that does not exist holds no inputs. A fault shows as a crash
// or a sanitizer report naming the input last announced.
#include "fuzz/FuzzFiles.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Inputs(const fs::path& path)
{
    std::error_code error;
    if (!fs::is_directory(path, error))
        return fs::exists(path, error) ? std::vector<fs::path>{path} : std::vector<fs::path>{};
    std::vector<fs::path> inputs;
    for (const fs::directory_entry& entry : fs::directory_iterator(path, error)) {
        if (entry.is_regular_file(error))
            inputs.push_back(entry.path());
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

} // namespace

int main(int argc, char** argv)
{
    std::size_t count = 0;
    for (int i = 1; i < argc; ++i) {
        for (const fs::path& input : Inputs(argv[i])) {
            std::fprintf(stderr, "%s\n", input.c_str());
            std::ifstream file(input, std::ios::binary);
            const std::vector<std::uint8_t> bytes(
                (std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            if (!file.good() && !file.eof()) {
                std::fprintf(stderr, "cannot read %s\n", input.c_str());
                return 1;
            }
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            ++count;
        }
    }
    std::error_code error;
    fs::remove_all(wavelory::fuzz::WorkFolder(), error);
    std::fprintf(stderr, "%zu inputs replayed\n", count);
    return 0;
}
