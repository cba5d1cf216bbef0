#include "app/RowTexts.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <vector>

// Sorting the main window's lists by their cells' values puts rows in the
// very order the lists gave them when they compared the texts they show:
// the orders below are what that comparison made of these rows, ties
// included. Each sort starts from the order the rows were added.
namespace wavelory {
namespace {

struct ColumnOrder {
    int column;
    std::vector<int> ascending;
    std::vector<int> descending;
};

template <std::size_t N>
std::vector<int> SortedOrder(
    const std::vector<std::array<ListCell, N>>& rows, int column, bool ascending)
{
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    const auto index = static_cast<std::size_t>(column);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const SortValue& left = rows[static_cast<std::size_t>(a)][index].value;
        const SortValue& right = rows[static_cast<std::size_t>(b)][index].value;
        return ascending ? left < right : right < left;
    });
    return order;
}

template <std::size_t N>
void ExpectOrders(
    const std::vector<std::array<ListCell, N>>& rows, const std::vector<ColumnOrder>& orders)
{
    for (const ColumnOrder& expected : orders) {
        EXPECT_EQ(SortedOrder(rows, expected.column, true), expected.ascending)
            << "column " << expected.column << " ascending";
        EXPECT_EQ(SortedOrder(rows, expected.column, false), expected.descending)
            << "column " << expected.column << " descending";
    }
}

TEST(SortOrderTest, SourceColumnsSortAsTheirTextsDid)
{
    struct Movie {
        std::size_t number;
        const char* path;
        SourceKind kind;
        std::uint16_t version;
        SwfMovieInfo movie;
        const char* status;
    };
    const Movie movies[] = {
        {1, "/m/b.swf", SourceKind::Swf, 10, {640, 480, 24, 1440, 10}, "2 Sound(s)"},
        {2, "/m/a.swf", SourceKind::Swf, 8, {550, 400, 12, 150, 8}, "10 Sound(s)"},
        {3, "/v/clip.flv", SourceKind::Flv, 1, {}, ""},
        // No frame rate: "0 Hz" and a length of "00:00".
        {10, "/m/B.swf", SourceKind::Swf, 6, {1024, 768, 0, 300, 6}, "Failure"},
        // Minutes past 99: "111:06".
        {4, "/m/long.swf", SourceKind::Swf, 9, {640, 200, 30, 200000, 9}, "Cancelled"},
        {5, "/m/c.swf", SourceKind::Swf, 10, {80, 60, 120, 7, 10}, ""},
        // A frame rectangle drawn backwards: "-3 x 5".
        {6, "/m/odd.swf", SourceKind::Swf, 7, {-3, 5, 1, 59, 7}, "Converting..."},
        {7, "/v/video.flv", SourceKind::Flv, 1, {}, "0 Sound(s)"},
    };
    std::vector<SourceRowTexts> rows;
    for (const Movie& movie : movies) {
        SourceDetails details;
        details.kind = movie.kind;
        details.version = movie.version;
        details.movie = movie.movie;
        rows.push_back(MakeSourceRowTexts(movie.number, movie.path, details));
        rows.back()[kSourceStatus] = TextCell(movie.status);
    }

    ExpectOrders(rows,
        {
            {kSourceNumber, {0, 1, 2, 4, 5, 6, 7, 3}, {3, 7, 6, 5, 4, 2, 1, 0}},
            // Byte order: capitals first.
            {kSourceFile, {3, 1, 0, 5, 2, 4, 6, 7}, {7, 6, 4, 2, 5, 0, 1, 3}},
            {kSourceStatus, {2, 5, 7, 1, 0, 4, 6, 3}, {3, 6, 4, 0, 1, 7, 2, 5}},
            {kSourceVersion, {2, 7, 3, 6, 1, 4, 0, 5}, {0, 5, 4, 1, 6, 3, 2, 7}},
            // By width alone; a video's blank sorts as zero.
            {kSourceDimension, {6, 2, 7, 5, 1, 0, 4, 3}, {3, 0, 4, 1, 5, 2, 7, 6}},
            // A video's blank length before every length.
            {kSourceLength, {2, 7, 3, 5, 1, 6, 0, 4}, {4, 0, 6, 1, 3, 5, 2, 7}},
            // "0 Hz" ties with a video's blank.
            {kSourceRate, {2, 3, 7, 6, 1, 0, 4, 5}, {5, 4, 0, 1, 6, 2, 3, 7}},
            {kSourceFrames, {2, 7, 5, 6, 1, 3, 0, 4}, {4, 0, 3, 1, 6, 5, 2, 7}},
            {kSourcePath, {3, 1, 0, 5, 4, 6, 2, 7}, {7, 2, 6, 4, 5, 0, 1, 3}},
        });
}

TEST(SortOrderTest, OutputColumnsSortAsTheirTextsDid)
{
    struct Output {
        std::size_t number;
        const char* path;
        OutputFormat format;
        bool onDisk;
        std::uint32_t rate;
        std::uint32_t samples;
        std::uint16_t bits;
        std::uint16_t channels;
    };
    constexpr OutputFormat kMp3 = OutputFormat::Mp3;
    constexpr OutputFormat kWav = OutputFormat::Wav;
    const Output outputs[] = {
        {1, "/o/intro_001.mp3", kMp3, true, 44100, 441000, 16, 2},
        {2, "/o/b.wav", kWav, true, 22050, 22050 * 125, 16, 1},
        // Never written: its whole path for a name, no rate, no length.
        {3, "/o/lost.wav", kWav, false, 0, 5000, 8, 1},
        {10, "/o/z.mp3", kMp3, true, 8000, 8000 * 6001, 16, 2},
        // 10.99 seconds show, and sort, as the 10 of the first output.
        {4, "/o/a.wav", kWav, true, 11025, 11025 * 10 + 11024, 8, 2},
        {5, "/o/k.mp3", kMp3, true, 48000, 48000 * 9, 16, 1},
        {6, "/o/n.mp3", kMp3, true, 5512, 5512 * 10, 16, 1},
    };
    std::vector<OutputRowTexts> rows;
    for (const Output& output : outputs) {
        ExtractedSound sound;
        sound.path = output.path;
        sound.format = output.format;
        sound.onDisk = output.onDisk;
        sound.sampleRate = output.rate;
        sound.sampleCount = output.samples;
        sound.bitsPerSample = output.bits;
        sound.channels = output.channels;
        rows.push_back(MakeOutputRowTexts(output.number, sound));
    }

    ExpectOrders(rows,
        {
            {kOutputNumber, {0, 1, 2, 4, 5, 6, 3}, {3, 6, 5, 4, 2, 1, 0}},
            {kOutputFile, {2, 4, 1, 0, 5, 6, 3}, {3, 6, 5, 0, 1, 4, 2}},
            {kOutputFormat, {0, 3, 5, 6, 1, 2, 4}, {1, 2, 4, 0, 3, 5, 6}},
            {kOutputLength, {2, 5, 0, 4, 6, 1, 3}, {3, 1, 0, 4, 6, 5, 2}},
            {kOutputBits, {2, 4, 0, 1, 3, 5, 6}, {0, 1, 3, 5, 6, 2, 4}},
            {kOutputFrequency, {2, 6, 3, 4, 1, 0, 5}, {5, 0, 1, 4, 3, 6, 2}},
            {kOutputChannels, {1, 2, 5, 6, 0, 3, 4}, {0, 3, 4, 1, 2, 5, 6}},
            {kOutputPath, {4, 1, 0, 5, 2, 6, 3}, {3, 6, 2, 5, 0, 1, 4}},
        });
}

} // namespace
} // namespace wavelory
