/*
 * Checks made before extracted sounds are joined into one MP3: a missing input, inputs that differ
 * in rate, bits or channels, a line for each input off the most common shape, an output that is
 * one of the inputs, and an output name not yet taken.
 */
#include "app/MergeChecks.h"

#include "app/RowTexts.h"
#include "core/common/Concat.h"
#include "core/common/FileSystem.h"

#include <compare>
#include <map>
#include <utility>

namespace wavelory {

// Inputs are checked in order, so the first missing one is returned; an empty span gives nothing.
std::optional<std::string> FirstMissingMergeInput(std::span<const ExtractedSound> inputs)
{
    for (const ExtractedSound& input : inputs) {
        if (!files::Exists(input.path))
            return input.path;
    }
    return std::nullopt;
}

bool MergeParametersDiffer(std::span<const ExtractedSound> inputs)
{
    for (const ExtractedSound& input : inputs) {
        // An empty span never enters the loop, so front() is read only when there is an input.
        const ExtractedSound& first = inputs.front();
        if (input.sampleRate != first.sampleRate || input.bitsPerSample != first.bitsPerSample ||
            input.channels != first.channels)
            return true;
    }
    return false;
}

namespace {

// What players need the same all through a joined file.
struct Mp3Shape {
    std::uint32_t sampleRate = 0;
    std::uint16_t channels = 0;
    std::uint16_t bitsPerSample = 0;

    // Orders by rate, then channels, then bits, which std::map needs of its key.
    auto operator<=>(const Mp3Shape&) const = default;
};

Mp3Shape ShapeOf(const ExtractedSound& sound)
{
    return {sound.sampleRate, sound.channels, sound.bitsPerSample};
}

// The texts of one differing property, theirs and the others'; the plain
// count where the usual texts would read the same ("44.1 kHz" for 44100 and
// 44110 Hz).
void AddDifference(std::string mine, std::string others, std::string exactMine,
    std::string exactOthers, std::string& mineText, std::string& othersText)
{
    // When the usual texts coincide, the exact counts are shown instead; bits always pass empty
    // exact texts, since two differing counts never give the same decimal text.
    if (mine == others) {
        mine = std::move(exactMine);
        others = std::move(exactOthers);
    }
    // The separator goes into both texts at once, so that the differences of the input and of the
    // others stay in step.
    if (!mineText.empty()) {
        mineText += ", ";
        othersText += ", ";
    }
    mineText += mine;
    othersText += others;
}

} // namespace

std::vector<std::string> MergeParameterDifferences(std::span<const ExtractedSound> inputs)
{
    // How many files share each shape, and where each was met first.
    std::map<Mp3Shape, std::pair<std::size_t, std::size_t>> shapes;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        // try_emplace stores `i` only where the shape first appears; later inputs of that shape
        // only add to the count. With rates 44100, 22050, 44100, the 44100 shape holds count 2,
        // first 0.
        auto& [count, first] = shapes.try_emplace(ShapeOf(inputs[i]), 0, i).first->second;
        ++count;
    }
    // With one shape, or no inputs, nothing differs.
    if (shapes.size() < 2)
        return {};
    auto common = shapes.begin();
    for (auto shape = shapes.begin(); shape != shapes.end(); ++shape) {
        const auto& [count, first] = shape->second;
        // The most common shape wins; on a tie, the one met first in input order wins, not the
        // first in map order. For shapes A, B, B, A, the count is 2 each, and A, first at 0, is
        // the usual.
        if (count > common->second.first ||
            (count == common->second.first && first < common->second.second))
            common = shape;
    }
    const Mp3Shape& usual = common->first;

    std::vector<std::string> lines;
    for (const ExtractedSound& input : inputs) {
        const Mp3Shape shape = ShapeOf(input);
        if (shape == usual)
            continue;
        std::string mine;
        std::string others;
        if (shape.sampleRate != usual.sampleRate)
            AddDifference(Kilohertz(shape.sampleRate), Kilohertz(usual.sampleRate),
                std::to_string(shape.sampleRate) + " Hz", std::to_string(usual.sampleRate) + " Hz",
                mine, others);
        if (shape.channels != usual.channels)
            AddDifference(ChannelsText(shape.channels), ChannelsText(usual.channels),
                std::to_string(shape.channels) + " channels",
                std::to_string(usual.channels) + " channels", mine, others);
        if (shape.bitsPerSample != usual.bitsPerSample)
            AddDifference(std::to_string(shape.bitsPerSample) + " bits",
                std::to_string(usual.bitsPerSample) + " bits", {}, {}, mine, others);
        // One line for each input off the usual shape: the file's name, its differences, then the
        // usual values in parentheses.
        lines.push_back(
            Concat(files::FileName(input.path), ": ", mine, " (the others: ", others, ")"));
    }
    return lines;
}

bool MergeOutputIsInput(const std::string& output, std::span<const ExtractedSound> inputs)
{
    for (const ExtractedSound& input : inputs) {
        // Either test counts, so a match by path or by file is enough to call the output an input.
        if (files::SamePath(output, input.path) || files::SameFile(output, input.path))
            return true;
    }
    return false;
}

std::string SuggestedMergeOutput(const std::string& firstInput)
{
    // Past this many taken names the dialog's own question about replacing
    // a file takes over.
    constexpr int kMaxNumber = 9999;
    const std::string folder = files::ParentFolder(firstInput);
    // For a first input with stem "song", the names tried are song_merged.mp3, then
    // song_merged_1.mp3 and on up to song_merged_9999.mp3.
    const std::string stem = files::FileStem(firstInput) + "_merged";
    std::string path = files::JoinPath(folder, stem + ".mp3");
    // If every numbered name is taken, the last one built is returned, taken or not.
    for (int number = 1; number <= kMaxNumber && files::NameTaken(path); ++number)
        path = files::JoinPath(folder, stem + "_" + std::to_string(number) + ".mp3");
    return path;
}

} // namespace wavelory
