#include "core/convert/OutputNames.h"

#include <cstdio>
#include <set>

namespace wavelory {
namespace {

constexpr std::string_view kFirstNumber = "_001";

// Numbers names from `counter`, every name tried using up its number.
std::string NextFree(const std::string& base, std::string_view extension, std::uint64_t& counter,
    const std::function<bool(const std::string&)>& taken)
{
    std::string path;
    do
        path = NumberedName(base, counter++, extension);
    while (taken(path));
    return path;
}

std::string_view ExtensionOf(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    return dot == std::string::npos ? std::string_view() : std::string_view(path).substr(dot);
}

} // namespace

std::string NumberedName(const std::string& base, std::uint64_t number, std::string_view extension)
{
    char digits[32];
    std::snprintf(digits, sizeof digits, "_%03llu", static_cast<unsigned long long>(number));
    std::string path = base;
    path += digits;
    path += extension;
    return path;
}

std::vector<std::string> NameMovieOutputs(
    const std::string& base, const MovieOutputs& outputs, const NameTakenTest& taken)
{
    std::vector<std::string> slotNames;
    slotNames.reserve(outputs.slotExtensions.size());
    std::uint64_t counter = 1;
    for (const std::string& extension : outputs.slotExtensions)
        slotNames.push_back(NextFree(base, extension, counter, taken));

    // The files the movie's sounds hold while the converted ones are named.
    std::set<std::string> present;
    std::vector<std::string> paths;
    paths.reserve(outputs.sounds.size());
    for (const MovieOutputs::Sound& sound : outputs.sounds) {
        paths.push_back(sound.slot < slotNames.size() ? slotNames[sound.slot] : std::string());
        if (sound.onDisk)
            present.insert(paths.back());
    }
    const auto takenOrPresent = [&](const std::string& path) {
        return present.contains(path) || taken(path);
    };

    counter = 1;
    for (std::size_t i = 0; i < outputs.sounds.size(); ++i) {
        const MovieOutputs::Sound& sound = outputs.sounds[i];
        if (!sound.onDisk || !sound.convertedExtension)
            continue;
        const std::string converted =
            NextFree(base, *sound.convertedExtension, counter, takenOrPresent);
        if (!sound.converted)
            continue;
        present.erase(paths[i]);
        present.insert(converted);
        paths[i] = converted;
    }

    if (outputs.sounds.size() == 1 && outputs.sounds.front().onDisk) {
        std::string& path = paths.front();
        const std::string_view extension = ExtensionOf(path);
        const std::size_t numberAt = path.size() - extension.size() - kFirstNumber.size();
        if (path.size() >= extension.size() + kFirstNumber.size() &&
            std::string_view(path).substr(numberAt, kFirstNumber.size()) == kFirstNumber) {
            const std::string shortened = path.substr(0, numberAt) + std::string(extension);
            if (!takenOrPresent(shortened))
                path = shortened;
        }
    }
    return paths;
}

std::string FreeVideoOutputName(
    const std::string& base, std::string_view extension, const NameTakenTest& taken)
{
    std::string candidate = base + std::string(extension);
    for (std::uint64_t n = 1; taken(candidate); ++n)
        candidate = base + "_" + std::to_string(n) + std::string(extension);
    return candidate;
}

} // namespace wavelory
