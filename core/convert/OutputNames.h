#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wavelory {

// What a movie's event sounds are named after.
enum class OutputNaming {
    Numbers, // the movie's name and a number: "intro_001.mp3"
    // The name the movie links the sound under, where it has one:
    // "Jump.mp3"; the others are numbered.
    Symbols,
};

// Says whether something already has a name; the names of outputs that a
// reconversion is about to replace do not count.
using NameTakenTest = std::function<bool(const std::string&)>;

// The outputs of one movie before they get their names: every name the walk
// took, in order, and the sounds in the order they ended.
struct MovieOutputs {
    struct Sound {
        std::size_t slot = 0; // the name the walk gave it
        bool onDisk = true; // false: its file could never be written
        // Set when the sound was to be converted to the other format: that
        // format's extension. Converted files take the lowest numbers still
        // free.
        std::optional<std::string> convertedExtension;
        // False when nothing of it converted: it keeps the walk's name, and
        // the number its converted file would have had is used up all the
        // same.
        bool converted = true;
        // A file name without extension (see SymbolFileStem) that the sound
        // takes instead of its numbered name; empty: numbered.
        std::string symbolStem = {};
    };

    // ".mp3" or ".wav" per name taken. A stream head takes a name also when
    // it yields no sound.
    std::vector<std::string> slotExtensions;
    std::vector<Sound> sounds;
};

// The path of each sound of a movie, in the order of `outputs.sounds`, as if
// every file were written the moment its sound ended: names are the base,
// "_" and a number of at least three digits from 1, and the extension,
// skipping names taken. The walk names every slot in order; a converted
// sound then takes the lowest number whose name is free of other files and
// of this movie's own remaining files (one that did not convert uses that
// number up and keeps its name); a single sound on disk loses its "_001"
// when that name is free.
//
// A sound with a symbol stem is then named after it in the base's folder,
// with the extension of its numbered name: the stem and the extension, else
// the stem, "_1" and the extension, "_2", and so on, skipping names taken
// and those of the movie's other outputs. Its number stays used up, so that
// the numbered names are the same whatever sounds are named.
std::vector<std::string> NameMovieOutputs(
    const std::string& base, const MovieOutputs& outputs, const NameTakenTest& taken);

// The first free name of a video's output: base + extension, else
// base + "_1" + extension, "_2", and so on.
std::string FreeVideoOutputName(
    const std::string& base, std::string_view extension, const NameTakenTest& taken);

// The file name without extension that a sound the movie links under `name`
// takes: of a class name ("com.game.sfx.Jump") its last dotted part; the
// characters a Linux or Windows file system refuses (control characters,
// / \ : * ? " < > |) and bytes that are no UTF-8 become "_", spaces and dots
// at either end go, a Windows device name ("CON", "com1") gets a "_" after
// it, and the result is cut to 200 bytes. Empty when nothing is left: the
// sound keeps its number.
std::string SymbolFileStem(std::string_view name, bool className);
// Where the outputs named after `stem` go: the stem in the folder of `base`.
std::string SymbolBase(const std::string& base, std::string_view stem);

// The numbered name that NameMovieOutputs gives: base + "_%03d" + extension.
std::string NumberedName(const std::string& base, std::uint64_t number, std::string_view extension);

} // namespace wavelory
