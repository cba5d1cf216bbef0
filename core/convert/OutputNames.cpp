/*
 * Turns a movie's sound outputs into final paths in fixed stages. First every slot of the walk
 * gets a numbered name in order. Converted sounds are then renumbered from 1, and a lone sound
 * drops its "_001". Last, sounds with a symbol stem are renamed after it. A set of the movie's own
 * current paths is kept through the stages, so each new name avoids those paths as well as
 * whatever the caller's test reports as taken.
 */
#include "core/convert/OutputNames.h"

#include "core/common/Concat.h"
#include "core/common/FileSystem.h"
#include "core/common/Utf8.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>

namespace wavelory {
namespace {

// This is what NumberedName gives for number 1.
constexpr std::string_view kFirstNumber = "_001";
// Room within the usual 255-byte file name for a "_<number>" and an
// extension.
constexpr std::size_t kMaxSymbolStemBytes = 200;
constexpr std::string_view kRefusedCharacters = "/\\:*?\"<>|";
// Names Windows keeps for devices, whatever extension follows.
constexpr std::array<std::string_view, 22> kDeviceNames = {"con", "prn", "aux", "nul", "com1",
    "com2", "com3", "com4", "com5", "com6", "com7", "com8", "com9", "lpt1", "lpt2", "lpt3", "lpt4",
    "lpt5", "lpt6", "lpt7", "lpt8", "lpt9"};

bool IsTrimmed(char c)
{
    return c == ' ' || c == '.';
}

// Strips spaces and dots at both ends: "..a b." becomes "a b".
std::string Trimmed(std::string text)
{
    const auto first = std::find_if_not(text.begin(), text.end(), IsTrimmed);
    text.erase(text.begin(), first);
    while (!text.empty() && IsTrimmed(text.back()))
        text.pop_back();
    return text;
}

// Only ASCII letters are lowercased before an exact match, so "COM1" matches while "com10" and
// "con " do not.
bool IsDeviceName(std::string_view name)
{
    std::string lower(name);
    for (char& c : lower)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return std::find(kDeviceNames.begin(), kDeviceNames.end(), lower) != kDeviceNames.end();
}

// Numbers names from `counter`, every name tried using up its number.
std::string NextFree(const std::string& base, std::string_view extension, std::uint64_t& counter,
    const std::function<bool(const std::string&)>& taken)
{
    // Every try uses up its number: with the counter at 1 and "_001" taken, this returns "_002"
    // and leaves the counter at 3.
    std::string path;
    do
        path = NumberedName(base, counter++, extension);
    while (taken(path));
    return path;
}

std::string_view ExtensionOf(const std::string& path)
{
    // Returns the text from the last dot to the end, dot included, so "x_001.mp3" gives ".mp3"; a
    // path without a dot gives an empty view.
    const std::size_t dot = path.rfind('.');
    return dot == std::string::npos ? std::string_view() : std::string_view(path).substr(dot);
}

} // namespace

// "%03llu" pads to at least three digits, so 7 gives "_007" and 1234 gives "_1234". Any 64-bit
// value fits in the 32 bytes.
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
        // A slot out of range gives an empty path, which the symbol stage below skips.
        paths.push_back(sound.slot < slotNames.size() ? slotNames[sound.slot] : std::string());
        if (sound.onDisk)
            present.insert(paths.back());
    }
    const auto takenOrPresent = [&](const std::string& path) {
        return present.contains(path) || taken(path);
    };

    // Restarting at 1 lets converted files take the lowest numbers still free. Names still held by
    // this movie's other files count as taken.
    counter = 1;
    for (std::size_t i = 0; i < outputs.sounds.size(); ++i) {
        const MovieOutputs::Sound& sound = outputs.sounds[i];
        if (!sound.onDisk || !sound.convertedExtension)
            continue;
        // The name is drawn before checking `converted`, so a sound that failed to convert still
        // uses up its number.
        const std::string converted =
            NextFree(base, *sound.convertedExtension, counter, takenOrPresent);
        if (!sound.converted)
            continue;
        // The converted file takes the place of its walk name in the set, which frees that name
        // for later converted sounds. For example, the slot "_001.mp3" converted to WAV tries
        // "_001.wav" first.
        present.erase(paths[i]);
        present.insert(converted);
        paths[i] = converted;
    }

    if (outputs.sounds.size() == 1 && outputs.sounds.front().onDisk) {
        std::string& path = paths.front();
        const std::string_view extension = ExtensionOf(path);
        // numberAt is only used once the size check below passes. For example, "dir/intro_001.mp3"
        // becomes "dir/intro.mp3" when that name is free.
        const std::size_t numberAt = path.size() - extension.size() - kFirstNumber.size();
        if (path.size() >= extension.size() + kFirstNumber.size() &&
            std::string_view(path).substr(numberAt, kFirstNumber.size()) == kFirstNumber) {
            const std::string shortened = path.substr(0, numberAt) + std::string(extension);
            if (!takenOrPresent(shortened))
                path = shortened;
        }
    }

    // Named sounds let go of their numbered names first, so that every name
    // they take is checked against the final names of the others.
    for (std::size_t i = 0; i < outputs.sounds.size(); ++i) {
        if (!outputs.sounds[i].symbolStem.empty())
            present.erase(paths[i]);
    }
    for (std::size_t i = 0; i < outputs.sounds.size(); ++i) {
        const MovieOutputs::Sound& sound = outputs.sounds[i];
        if (sound.symbolStem.empty() || paths[i].empty())
            continue;
        // The extension comes from the name the sound has now, so a converted sound keeps its
        // converted extension.
        const std::string extension(ExtensionOf(paths[i]));
        paths[i] =
            FreeVideoOutputName(SymbolBase(base, sound.symbolStem), extension, takenOrPresent);
        // Two on-disk sounds with stem "Jump" get "Jump.mp3" and then "Jump_1.mp3".
        if (sound.onDisk)
            present.insert(paths[i]);
    }
    return paths;
}

std::string SymbolFileStem(std::string_view name, bool className)
{
    // "com.game.sfx.Jump" becomes "Jump".
    if (className)
        name = name.substr(name.rfind('.') + 1); // npos + 1: the whole name
    std::string stem;
    for (std::size_t at = 0; at < name.size();) {
        const char c = name[at];
        if (static_cast<unsigned char>(c) >= 0x80) {
            // A length of 0 marks a byte that starts no valid sequence: it becomes one "_", and
            // the scan moves on by a single byte.
            const std::size_t length = Utf8SequenceLength(name, at);
            stem += length == 0 ? std::string_view("_") : name.substr(at, length);
            at += length == 0 ? 1 : length;
            continue;
        }
        const bool refused = static_cast<unsigned char>(c) < 0x20 || c == 0x7F ||
            kRefusedCharacters.find(c) != std::string_view::npos;
        stem += refused ? '_' : c;
        ++at;
    }
    stem = Trimmed(std::move(stem));
    if (stem.size() > kMaxSymbolStemBytes) {
        // Never inside a UTF-8 sequence: only valid ones are left.
        std::size_t size = kMaxSymbolStemBytes;
        // stem[size] is the first byte dropped, and stepping back over continuation bytes
        // (10xxxxxx) makes the cut fall before a lead byte. Trimming again removes spaces or dots
        // the cut left at the end.
        while ((static_cast<unsigned char>(stem[size]) & 0xC0) == 0x80)
            --size;
        stem = Trimmed(stem.substr(0, size));
    }
    // A device name gets a "_" after it, before any extension: "CON_.txt".
    const std::size_t dot = std::min(stem.find('.'), stem.size());
    // The device test covers only the part before the first dot, since min turns npos into the
    // size: "con.txt" becomes "con_.txt".
    if (IsDeviceName(std::string_view(stem).substr(0, dot)))
        return Concat(
            std::string_view(stem).substr(0, dot), "_", std::string_view(stem).substr(dot));
    return stem;
}

std::string SymbolBase(const std::string& base, std::string_view stem)
{
    // Only the folder of `base` is kept; its file name is replaced by the stem.
    return files::JoinPath(files::ParentFolder(base), std::string(stem));
}

std::string FreeVideoOutputName(
    const std::string& base, std::string_view extension, const NameTakenTest& taken)
{
    std::string candidate = base + std::string(extension);
    // Suffixes are unpadded and count up until a free name appears: "Jump.mp3", then "Jump_1.mp3",
    // then "Jump_2.mp3".
    for (std::uint64_t n = 1; taken(candidate); ++n)
        candidate = base + "_" + std::to_string(n) + std::string(extension);
    return candidate;
}

} // namespace wavelory
