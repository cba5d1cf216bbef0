// What wavelory-cli says about its outputs, held to the files themselves.
//
// Each output's record in `convert --json` must describe the file as
// written, read back by a decoder that is not the program's own: libmpg123
// for MP3, with gapless trimming off so that every frame the file holds
// counts whole, libFLAC for FLAC, libavcodec for ADTS, and the header for
// WAV. And `info --json` must list, for a movie, exactly the sounds that
// `convert` saves, in the same order, each with the rate and sample count
// of the WAV file that `convert --to wav` writes.
//
// Every case runs the program on one golden input alone in a fresh folder;
// WAVELORY_GOLDEN_KEEP=<folder> keeps a copy of each there, as for the
// golden outputs.
#include "tests/cli/CliProcess.h"
#include "tests/golden/GoldenInputs.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/FlacFiles.h"
#include "tests/support/JsonReader.h"
#include "tests/support/ReferenceDecoders.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>

namespace wavelory {
namespace {

using golden::Input;
using test::Bytes;
using test::JsonValue;
using test::TempFolder;

const std::vector<Input>& Inputs()
{
    static const std::vector<Input> inputs = golden::AllInputs();
    return inputs;
}

const Input& InputNamed(const std::string& name)
{
    for (const Input& input : Inputs()) {
        if (input.name == name)
            return input;
    }
    throw std::invalid_argument("no golden input " + name);
}

// Test names hold letters, digits and underscores only.
std::string TestName(std::string text)
{
    for (char& c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0)
            c = '_';
    }
    return text;
}

// What a run said, for status.txt.
std::string Said(const test::CliResult& run)
{
    return "exit status " + std::to_string(run.status) + "\n" + run.out + run.err;
}

// With WAVELORY_GOLDEN_KEEP=<folder>, a copy of the run's folder to look at,
// with what the program said in status.txt.
void KeepCopy(const TempFolder& folder, const std::string& name, const std::string& said)
{
    const char* keep = std::getenv("WAVELORY_GOLDEN_KEEP");
    if (!keep)
        return;
    const std::filesystem::path copy = std::filesystem::path(keep) / name;
    std::filesystem::remove_all(copy);
    std::filesystem::create_directories(copy);
    std::filesystem::copy(folder.path(), copy, std::filesystem::copy_options::recursive);
    std::ofstream(copy / "status.txt") << said;
}

// The one JSON line a run on one source prints.
std::optional<JsonValue> OneJsonLine(const test::CliResult& run)
{
    const std::vector<std::string> lines = test::Lines(run.out);
    if (lines.size() != 1)
        return std::nullopt;
    return test::ParseJson(lines.front());
}

const JsonValue* ArrayMember(const std::optional<JsonValue>& object, std::string_view key)
{
    const JsonValue* member = object ? object->Find(key) : nullptr;
    return member && member->type == JsonValue::Type::Array ? member : nullptr;
}

std::optional<std::int64_t> Integer(const JsonValue& object, std::string_view key)
{
    const JsonValue* member = object.Find(key);
    return member ? member->integer : std::nullopt;
}

// An output's record in convert's line.
struct Record {
    std::string path;
    std::string format;
    std::int64_t channels = 0;
    std::int64_t bitsPerSample = 0;
    std::int64_t sampleRate = 0;
    std::int64_t sampleCount = 0;
    std::optional<double> seconds; // null for an unknown rate
};

// Nothing when a member is missing or not of its type.
std::optional<Record> ReadRecord(const JsonValue& output)
{
    const JsonValue* path = output.Find("path");
    const JsonValue* format = output.Find("format");
    const JsonValue* seconds = output.Find("seconds");
    const std::optional<std::int64_t> channels = Integer(output, "channels");
    const std::optional<std::int64_t> bits = Integer(output, "bitsPerSample");
    const std::optional<std::int64_t> rate = Integer(output, "sampleRate");
    const std::optional<std::int64_t> count = Integer(output, "sampleCount");
    if (!path || path->type != JsonValue::Type::String || !format ||
        format->type != JsonValue::Type::String || !seconds ||
        (seconds->type != JsonValue::Type::Number && seconds->type != JsonValue::Type::Null) ||
        !channels || !bits || !rate || !count)
        return std::nullopt;
    Record record{path->text, format->text, *channels, *bits, *rate, *count, std::nullopt};
    if (seconds->type == JsonValue::Type::Number)
        record.seconds = seconds->number;
    return record;
}

// A file as a decoder other than the program's reads it.
struct Decoded {
    std::string format; // "mp3", "wav", "flac" or "aac", told by the first bytes
    std::uint32_t sampleRate = 0;
    std::int64_t channels = 0;
    std::int64_t sampleCount = 0; // per channel
    std::optional<std::int64_t> bitsPerSample; // WAV and FLAC only
};

std::optional<Decoded> FromReference(
    std::string format, const std::optional<test::ReferenceDecoding>& decoding)
{
    if (!decoding)
        return std::nullopt;
    return Decoded{std::move(format), decoding->sampleRate, decoding->channels,
        static_cast<std::int64_t>(decoding->sampleCount), std::nullopt};
}

// Nothing, with the reason in `error`, when the decoder refuses the file.
std::optional<Decoded> Decode(const Bytes& file, std::string& error)
{
    const auto startsWith = [&](std::string_view id) {
        return file.size() >= id.size() && std::equal(id.begin(), id.end(), file.begin());
    };
    if (startsWith("RIFF")) {
        const std::optional<test::WavContents> wav = test::ReadWavBytes(file);
        if (!wav || wav->format.blockAlign == 0) {
            error = "no WAV file of the header and data the program writes";
            return std::nullopt;
        }
        const unsigned blockAlign = wav->format.blockAlign;
        if (wav->data.size() % blockAlign != 0) {
            error = "WAV data of " + std::to_string(wav->data.size()) +
                " bytes, no whole number of blocks of " + std::to_string(blockAlign);
            return std::nullopt;
        }
        return Decoded{"wav", wav->format.sampleRate, wav->format.channels,
            static_cast<std::int64_t>(wav->data.size() / blockAlign), wav->format.bitsPerSample};
    }
    if (startsWith("fLaC")) {
        error = "libFLAC refuses the file";
        const std::optional<test::DecodedFlac> flac = test::DecodeFlac(file);
        if (!flac || flac->channels == 0)
            return std::nullopt;
        return Decoded{"flac", flac->sampleRate, flac->channels,
            static_cast<std::int64_t>(flac->samples.size() / flac->channels), flac->bitsPerSample};
    }
    // ADTS: the sync word, then layer 0.
    if (file.size() >= 2 && file[0] == 0xFF && (file[1] & 0xF6) == 0xF0) {
        error = "libavcodec decodes no ADTS stream";
        return FromReference("aac", test::DecodeAdtsWithLibavcodec(file));
    }
    error = "libmpg123 decodes no MP3 stream";
    return FromReference("mp3", test::DecodeMp3WithMpg123(file));
}

double ToMilliseconds(double seconds)
{
    return std::round(seconds * 1000) / 1000;
}

// ---------------------------------------------------------------------------
// Every output's record describes its file.

constexpr const char* kTargets[] = {"mp3", "wav", "flac", "original"};

struct RecordCase {
    std::string input;
    std::string target;
};

void PrintTo(const RecordCase& c, std::ostream* out)
{
    *out << c.input << " to " << c.target;
}

std::vector<RecordCase> RecordCases()
{
    std::vector<RecordCase> cases;
    for (const Input& input : Inputs()) {
        for (const char* target : kTargets)
            cases.push_back({input.name, target});
    }
    return cases;
}

class OutputRecordsTest : public testing::TestWithParam<RecordCase> { };

TEST_P(OutputRecordsTest, EachRecordIsItsFileAsADecoderReadsIt)
{
    const Input& input = InputNamed(GetParam().input);
    TempFolder folder;
    folder.WriteFile(input.file, input.bytes);
    const test::CliResult run =
        test::RunCli({"convert", "--json", "--to", GetParam().target, input.file}, folder.path());
    KeepCopy(folder, input.name + "-" + GetParam().target, Said(run));
    const std::optional<JsonValue> line = OneJsonLine(run);
    const JsonValue* outputs = ArrayMember(line, "outputs");
    ASSERT_NE(outputs, nullptr) << "standard output:\n"
                                << run.out << "standard error:\n"
                                << run.err;

    const std::filesystem::path root(folder.path());
    std::vector<std::string> recorded;
    for (const JsonValue& output : outputs->items) {
        const std::optional<Record> record = ReadRecord(output);
        ASSERT_TRUE(record) << "an output record lacks a member:\n" << run.out;
        const std::filesystem::path path = root / record->path;
        const std::string name = path.lexically_relative(root).string();
        recorded.push_back(name);
        SCOPED_TRACE(name);

        std::string error;
        const std::optional<Decoded> file = Decode(test::ReadWholeFile(path), error);
        if (!file) {
            ADD_FAILURE() << error;
            continue;
        }
        EXPECT_EQ(record->format, file->format);
        EXPECT_EQ(path.extension().string(), "." + file->format);
        EXPECT_EQ(record->sampleRate, std::int64_t{file->sampleRate}) << "sampleRate";
        EXPECT_EQ(record->channels, file->channels) << "channels";
        EXPECT_EQ(record->sampleCount, file->sampleCount) << "sampleCount";
        if (file->bitsPerSample) {
            EXPECT_EQ(record->bitsPerSample, *file->bitsPerSample) << "bitsPerSample";
        }
        if (file->sampleRate == 0) {
            EXPECT_FALSE(record->seconds) << "seconds of a file without a rate";
        } else {
            const double seconds = ToMilliseconds(
                static_cast<double>(file->sampleCount) / static_cast<double>(file->sampleRate));
            ASSERT_TRUE(record->seconds) << "seconds";
            EXPECT_NEAR(*record->seconds, seconds, 1e-9) << "seconds";
        }
    }

    // Nor does a file go unrecorded.
    std::vector<std::string> written = test::FilesUnder(folder.path());
    written.erase(std::remove(written.begin(), written.end(), input.file), written.end());
    std::sort(recorded.begin(), recorded.end());
    EXPECT_EQ(recorded, written);
}

INSTANTIATE_TEST_SUITE_P(GoldenInputs, OutputRecordsTest, testing::ValuesIn(RecordCases()),
    [](const testing::TestParamInfo<RecordCase>& info) {
        return TestName(info.param.input + "_to_" + info.param.target);
    });

// ---------------------------------------------------------------------------
// info lists the sounds convert saves.

std::vector<std::string> MovieNames()
{
    std::vector<std::string> names;
    for (const Input& input : Inputs()) {
        if (std::filesystem::path(input.file).extension() == ".swf")
            names.push_back(input.name);
    }
    return names;
}

// "22050 Hz, 1000 samples", a line per sound, for a readable difference.
std::string SoundLine(std::optional<std::int64_t> rate, std::optional<std::int64_t> count)
{
    const auto text = [](std::optional<std::int64_t> value) {
        return value ? std::to_string(*value) : std::string("?");
    };
    return text(rate) + " Hz, " + text(count) + " samples\n";
}

class InfoListingTest : public testing::TestWithParam<std::string> { };

TEST_P(InfoListingTest, ListsTheSoundsThatConvertWritesToWav)
{
    const Input& input = InputNamed(GetParam());
    TempFolder folder;
    folder.WriteFile(input.file, input.bytes);
    const test::CliResult info = test::RunCli({"info", "--json", input.file}, folder.path());
    const test::CliResult convert =
        test::RunCli({"convert", "--json", "--to", "wav", input.file}, folder.path());
    KeepCopy(folder, input.name + "-info", Said(info) + Said(convert));
    const std::optional<JsonValue> infoLine = OneJsonLine(info);
    const std::optional<JsonValue> convertLine = OneJsonLine(convert);
    const JsonValue* sounds = ArrayMember(infoLine, "sounds");
    const JsonValue* outputs = ArrayMember(convertLine, "outputs");
    ASSERT_NE(sounds, nullptr) << "info printed:\n" << info.out << info.err;
    ASSERT_NE(outputs, nullptr) << "convert printed:\n" << convert.out << convert.err;

    std::string listed;
    for (const JsonValue& sound : sounds->items)
        listed += SoundLine(Integer(sound, "sampleRate"), Integer(sound, "sampleCount"));
    std::string written;
    for (const JsonValue& output : outputs->items) {
        const JsonValue* path = output.Find("path");
        const std::optional<test::WavContents> wav = path
            ? test::ReadWav((std::filesystem::path(folder.path()) / path->text).string())
            : std::nullopt;
        if (!wav || wav->format.blockAlign == 0) {
            written += "no WAV file\n";
            continue;
        }
        written += SoundLine(std::int64_t{wav->format.sampleRate},
            static_cast<std::int64_t>(wav->data.size() / wav->format.blockAlign));
    }
    EXPECT_EQ(listed, written) << "info's sounds, then convert's WAV files";
}

INSTANTIATE_TEST_SUITE_P(GoldenMovies, InfoListingTest, testing::ValuesIn(MovieNames()),
    [](const testing::TestParamInfo<std::string>& info) { return TestName(info.param); });

// ---------------------------------------------------------------------------
// The reader of the lines.

TEST(JsonReaderTest, ReadsNestedValuesWhole)
{
    const std::optional<JsonValue> value = test::ParseJson(
        R"( {"a":[1,-2.5e1,"x\"\u00e9\ud83c\udfb5",null],"b":{"c":true,"d":false},"n":0} )");
    ASSERT_TRUE(value);
    const JsonValue* a = value->Find("a");
    ASSERT_TRUE(a && a->type == JsonValue::Type::Array && a->items.size() == 4);
    EXPECT_EQ(a->items[0].integer, 1);
    EXPECT_EQ(a->items[1].number, -25.0);
    EXPECT_FALSE(a->items[1].integer);
    EXPECT_EQ(a->items[2].text, "x\"\xC3\xA9\xF0\x9F\x8E\xB5");
    EXPECT_EQ(a->items[3].type, JsonValue::Type::Null);
    const JsonValue* b = value->Find("b");
    ASSERT_TRUE(b && b->Find("c") && b->Find("d"));
    EXPECT_TRUE(b->Find("c")->boolean);
    EXPECT_EQ(b->Find("d")->type, JsonValue::Type::Bool);
    EXPECT_EQ(value->Find("n")->integer, 0);
    EXPECT_EQ(value->Find("z"), nullptr);
}

TEST(JsonReaderTest, RefusesWhatIsNotOneValue)
{
    const std::string deep = std::string(65, '[') + std::string(65, ']');
    for (const std::string text :
        {"", "{", "{\"a\":1,}", "[1 2]", "{\"a\" 1}", "01", "-", "1.", "1e", "tru", "\"a",
            "\"\\x\"", "\"\\ud83c\"", "\"a\tb\"", "{} {}", "{1:2}", deep.c_str()})
        EXPECT_FALSE(test::ParseJson(text)) << text;
    EXPECT_TRUE(test::ParseJson(std::string(64, '[') + std::string(64, ']')));
}

} // namespace
} // namespace wavelory
