/*
 * Tests the command-line program from end to end. Each test builds SWF, FLV or MP3 inputs with the
 * support builders in a fresh temporary folder, runs the program there through RunCli or
 * CliProcess, and checks its exit status, its exact standard output and error, and the files left
 * in the folder. Exit status 0 means success, 1 means at least one source was refused or failed,
 * and 2 means a malformed command line. The signal tests keep a conversion busy with two minutes
 * of PCM audio and start it through CliProcess, so that they can signal, pause and wait for the
 * program while it runs.
 */
#include "core/common/FileSystem.h"
#include "tests/app/SourceFixtures.h"
#include "tests/cli/CliProcess.h"
#include "tests/support/AdtsBuilder.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/FlacFiles.h"
#include "tests/support/FlvBuilder.h"
#include "tests/support/Mp3Frames.h"
#include "tests/support/SwfBuilder.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <thread>

namespace wavelory {
namespace {

using test::Lines;
using test::RunCli;
using test::TempFolder;

// The "size", "mtime" and "options" members that end a result line about
// `path` converted to WAV.
std::string StampJson(const std::string& path)
{
    struct stat info { };
    // If stat fails, info stays zeroed, so the expected size and mtime come out as 0 and the
    // mismatch is reported along with the path.
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return R"j(,"size":)j" + std::to_string(info.st_size) + R"j(,"mtime":)j" +
        std::to_string(std::int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec) +
        R"j(,"options":{"to":"wav","bitrate":0,"names":"numbers","outputDir":null,"overwrite":false,"tag":false,"gapless":false}})j";
}

// The folder's files in name order, each source's line where its source
// stands, refused or not, and every line of the same shape.
TEST(CliTest, ConvertsFilesAndFoldersInOrderAndReportsEachSourceAsJson)
{
    TempFolder folder;
    std::filesystem::create_directories(folder / "in/sub");
    const std::string movie = folder.WriteFile("in/a.swf", test::PcmSwf(2));
    const std::string video = folder.WriteFile("in/sub/b.flv", test::PcmFlv());
    // These three bytes start like a SWF signature but hold no movie, so the source is refused
    // rather than failing during conversion.
    const std::string broken = folder.WriteFile("in/Broken.swf", {'F', 'W', 'S'});
    const std::string notes = folder.WriteFile("notes.txt", {});

    const test::CliResult run =
        RunCli({"convert", "--to", "wav", "--json", "in", "notes.txt", "in/a.swf"}, folder.path());

    // Two sources converted, but the two refusals alone make the exit status 1.
    EXPECT_EQ(run.status, 1) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 4u) << run.out;
    const std::string wav =
        R"j(","format":"wav","channels":1,"bitsPerSample":16,"sampleRate":22050,"sampleCount":1000,"seconds":0.045,"onDisk":true,)j";
    // a.swf comes before Broken.swf even though uppercase sorts first bytewise, so the expected
    // name order ignores case. Its two sounds get the suffixes _001 and _002.
    EXPECT_EQ(lines[0],
        R"j({"source":")j" + movie +
            R"j(","kind":"swf","status":"converted","sounds":2,"text":"2 Sound(s)","reason":null,"warnings":[],"outputs":[{"path":")j" +
            folder / "in/a_001.wav" + wav +
            R"j("id":1,"type":"event","linkName":null,"timeline":"main"},{"path":")j" +
            folder / "in/a_002.wav" + wav +
            R"j("id":2,"type":"event","linkName":null,"timeline":"main"}])j" + StampJson(movie));
    EXPECT_EQ(lines[1],
        R"j({"source":")j" + broken +
            R"j(","kind":"swf","status":"rejected","sounds":0,"text":"Rejected","reason":"not a SWF movie","warnings":[],"outputs":[])j" +
            StampJson(broken));
    // The video's single output takes the source's stem with no number, and has a null id and
    // timeline.
    EXPECT_EQ(lines[2],
        R"j({"source":")j" + video +
            R"j(","kind":"flv","status":"converted","sounds":1,"text":"1 Sound(s)","reason":null,"warnings":[],"outputs":[{"path":")j" +
            folder / "in/sub/b.wav" + wav +
            R"j("id":null,"type":"video","linkName":null,"timeline":null}])j" + StampJson(video));
    EXPECT_EQ(lines[3],
        R"j({"source":")j" + notes +
            R"j(","kind":null,"status":"rejected","sounds":0,"text":"Rejected","reason":"not a .swf or .flv file","warnings":[],"outputs":[])j" +
            StampJson(notes));
    // The paths named in the JSON must exist on disk.
    EXPECT_TRUE(files::Exists(folder / "in/a_002.wav"));
    EXPECT_TRUE(files::Exists(folder / "in/sub/b.wav"));
    // Each refusal is a result on standard output and an error on standard
    // error.
    EXPECT_EQ(run.err,
        "wavelory-cli: " + broken + ": Rejected (not a SWF movie)\nwavelory-cli: " + notes +
            ": Rejected (not a .swf or .flv file)\nwavelory-cli: 2 converted, 0 partial, 0 "
            "skipped, 0 failed, 2 rejected, 0 cancelled\n");
}

// A refused source waits for the conversions of the sources before it, and
// a failed one keeps its place among those that converted.
TEST(CliTest, TextLinesKeepTheOrderOfTheSourcesGiven)
{
    TempFolder folder;
    folder.WriteFile("1.flv", test::PcmFlv());
    folder.WriteFile("2.swf", {'F', 'W', 'S'});
    folder.WriteFile("3.flv", test::FlvBuilder().Video(10).bytes());
    folder.WriteFile("4.swf", test::PcmSwf(1));
    const test::CliResult run =
        RunCli({"convert", "--to=wav", "-j", "2", "1.flv", "2.swf", "gone.flv", "3.flv", "4.swf"},
            folder.path());
    EXPECT_EQ(run.status, 1);
    // Results on standard output, the rest on standard error, each in the
    // order of the sources.
    std::vector<std::string> heads;
    for (const std::string& line : Lines(run.out)) {
        // Lines indented by four spaces list outputs under a head, so they are skipped. The
        // substring removes the folder path and its separator from each head.
        if (line.rfind("    ", 0) != 0)
            heads.push_back(line.substr(folder.path().size() + 1));
    }
    EXPECT_EQ(heads, std::vector<std::string>({"1.flv: 1 Sound(s)", "4.swf: 1 Sound(s)"}))
        << run.out;
    EXPECT_EQ(run.err,
        "wavelory-cli: " + folder / "2.swf: Rejected (not a SWF movie)\nwavelory-cli: " +
            folder / "gone.flv: Rejected (no such file)\nwavelory-cli: " +
            folder / "3.flv: Failure (video only: no audio track)\n" +
            "wavelory-cli: 2 converted, 0 partial, 0 skipped, 1 failed, 2 rejected, 0 cancelled\n");
}

// -q keeps the sources that did not convert and the errors; -v adds the
// folders searched and a closing count.
TEST(CliTest, QuietAndVerboseSayLessAndMore)
{
    TempFolder folder;
    std::filesystem::create_directories(folder / "in");
    folder.WriteFile("in/a.flv", test::PcmFlv());
    folder.WriteFile("in/b.swf", {'F', 'W', 'S'});

    // Quiet or not, standard output carries the results.
    test::CliResult run = RunCli({"convert", "-q", "in"}, folder.path());
    EXPECT_EQ(run.status, 1);
    // Even with -q the converted source and its output appear on standard output. Without --to the
    // target is MP3.
    EXPECT_EQ(run.out,
        folder / "in/a.flv" + ": 1 Sound(s)\n    " + folder / "in/a.mp3" +
            "  MP3  00:00  16 bits  22.1 kHz  Mono\n");
    // With -q, standard error keeps only the refusal and has no closing count line.
    EXPECT_EQ(run.err, "wavelory-cli: " + folder / "in/b.swf" + ": Rejected (not a SWF movie)\n");

    run = RunCli({"convert", "--verbose", "--to", "wav", "in"}, folder.path());
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> lines = Lines(run.err);
    ASSERT_EQ(lines.size(), 5u) << run.err;
    EXPECT_EQ(lines[0], "wavelory-cli: '" + folder / "in" + "' holds 2 SWF and FLV files");
    // The refusal waits for the source before it; the detail comes as it ends.
    EXPECT_EQ(lines[1], "wavelory-cli: " + folder / "in/b.swf" + ": Rejected (not a SWF movie)");
    // The time taken varies, so only the start of the line is compared.
    EXPECT_EQ(lines[2].rfind("wavelory-cli: " + folder / "in/a.flv" + ": converted in ", 0), 0u)
        << lines[2];
    EXPECT_EQ(lines[3],
        "wavelory-cli: 1 converted, 0 partial, 0 skipped, 0 failed, 1 rejected, 0 cancelled");
    // The total duration is not fixed, so only the prefix and the " s" ending are compared.
    EXPECT_EQ(lines[4].rfind("wavelory-cli: converted 1 of 2 sources in ", 0), 0u) << lines[4];
    EXPECT_EQ(lines[4].substr(lines[4].size() - 2), " s");

    // info's refusals are errors too.
    run = RunCli({"info", "in/b.swf"}, folder.path());
    // A refused source makes info exit with 1 and print nothing on standard output.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "wavelory-cli: " + folder / "in/b.swf" + ": Rejected (not a SWF movie)\n");

    // Nothing at all to convert is said, unless quiet.
    std::filesystem::create_directories(folder / "empty");
    run = RunCli({"convert", "empty"}, folder.path());
    // Finding nothing to convert is not an error: the status is 0.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "wavelory-cli: found no SWF or FLV file\n");
    run = RunCli({"convert", "-q", "empty"}, folder.path());
    EXPECT_EQ(run.err, "");
}

TEST(CliTest, ASuccessfulRunListsItsOutputsAndSaysNothingOnAPipe)
{
    TempFolder folder;
    folder.WriteFile("clip.flv", test::PcmFlv());
    // Standard output here is a file, not a terminal, so standard error must stay empty: no
    // progress and no counts.
    const test::CliResult run = RunCli({"convert", "clip.flv"}, folder.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
        folder / "clip.flv" + ": 1 Sound(s)\n    " + folder / "clip.mp3" +
            "  MP3  00:00  16 bits  22.1 kHz  Mono\n");

    const test::CliResult info = RunCli({"info", "--json", "clip.flv"}, folder.path());
    EXPECT_EQ(info.status, 0);
    // info reports the duration as 0.046, while the convert listing above rounds the same clip to
    // 00:00.
    EXPECT_EQ(info.out,
        R"j({"source":")j" + folder / "clip.flv" +
            R"j(","kind":"flv","version":1,"audio":{"format":"uncompressed PCM little-endian","codec":3,"sampleRate":22050,"channels":1,"bitsPerSample":16},"video":{"format":"AVC/H.264","codec":7,"width":null,"height":null,"frameRate":null},"duration":0.046,"durationFrom":"last audio tag","warnings":[]})j" +
            "\n");
}

// Each sound of a movie that a conversion saves, where it lives and what its
// WAV output holds (not what its tags claim), stream heads without sound in
// one line; a video's tracks and duration.
TEST(CliTest, InfoDescribesTheSoundInside)
{
    TempFolder folder;
    const test::SoundFormat pcm{3, 2, true, false};
    const test::SoundFormat adpcm{1, 1, true, true};
    // Sprite 5 has a stream head with no blocks after it, so it is counted in the "without sound"
    // line instead of being listed.
    folder.WriteFile("m.swf",
        test::BuildSwf(test::SwfTimeline()
                           .DefineSound(1, pcm, 11025, test::PcmSamples(100))
                           .Sprite(4,
                               test::SwfTimeline()
                                   .SoundStreamHead(adpcm, 512)
                                   .SoundStreamBlock(test::Pattern(50, 1))
                                   .SoundStreamBlock(test::Pattern(50, 2))
                                   .End())
                           .Sprite(5, test::SwfTimeline().SoundStreamHead(pcm, 100).End())
                           .End()));
    // The metadata claims 90.5 s, but the one audio tag ends far earlier. The expected duration
    // comes from the audio, with a warning, while width, height and frame rate still come from the
    // metadata.
    folder.WriteFile("clip.flv",
        test::FlvBuilder()
            .Tag(test::kFlvScript,
                test::OnMetaData({test::Amf0Property("duration", test::Amf0Number(90.5)),
                    test::Amf0Property("width", test::Amf0Number(320)),
                    test::Amf0Property("height", test::Amf0Number(240)),
                    test::Amf0Property("framerate", test::Amf0Number(29.97))}))
            .Tag(test::kFlvVideo, {0x24, 0})
            .Audio({5, 0, true, false}, test::Pattern(64, 1))
            .bytes());
    // This FLV has video only, so its audio is none and its duration is unknown.
    folder.WriteFile("silent.flv", test::FlvBuilder().Video(10).bytes());

    const test::CliResult text = RunCli({"info", "m.swf", "clip.flv", "silent.flv"}, folder.path());
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out,
        folder / "m.swf" +
            ": SWF version 10, 550 x 400 pixels, 24 Hz, 1 frames, length 00:00\n"
            "    sound 1: uncompressed PCM little-endian, 22050 Hz, mono, 16 bits, 100 samples, "
            "0.005 s, main timeline\n"
            "    stream: ADPCM, 11025 Hz, stereo, 16 bits, 178 samples, 0.016 s, sprite 4\n"
            "    and 1 stream head without sound\n" +
            folder / "clip.flv" +
            ": FLV version 1\n"
            "    audio: Nellymoser 8 kHz, 8000 Hz, mono, 16 bits\n"
            "    video: On2 VP6, 320x240 pixels, 29.97 fps\n"
            "    duration: 0.078 s (where the audio ends)\n"
            "    warning: the metadata says 90.5 s, the audio lasts 0.08 s: the audio's length is "
            "shown\n" +
            folder / "silent.flv" +
            ": FLV version 1\n"
            "    audio: none\n"
            "    video: AVC/H.264\n"
            "    duration: unknown\n");

    const test::CliResult json = RunCli({"info", "--json", "m.swf", "silent.flv"}, folder.path());
    EXPECT_EQ(json.status, 0) << json.err;
    // In JSON the same facts become null where the text says none or unknown.
    EXPECT_EQ(json.out,
        R"j({"source":")j" + folder / "m.swf" +
            R"j(","kind":"swf","version":10,"width":550,"height":400,"frameRate":24,"frameCount":1,"length":"00:00","sounds":[)j"
            R"j({"type":"event","id":1,"linkName":"","format":"uncompressed PCM little-endian","codec":3,"sampleRate":22050,"channels":1,"bitsPerSample":16,"sampleCount":100,"seconds":0.005,"timeline":"main","spriteId":null},)j"
            R"j({"type":"stream","id":null,"linkName":null,"format":"ADPCM","codec":1,"sampleRate":11025,"channels":2,"bitsPerSample":16,"sampleCount":178,"seconds":0.016,"timeline":"sprite","spriteId":4}],"streamHeadsWithoutSound":1,"warnings":[]})j"
            "\n" +
            R"j({"source":")j" + folder / "silent.flv" +
            R"j(","kind":"flv","version":1,"audio":null,"video":{"format":"AVC/H.264","codec":7,"width":null,"height":null,"frameRate":null},"duration":null,"durationFrom":null,"warnings":[]})j" +
            "\n");
}

TEST(CliTest, InfoShowsTheMovieHeader)
{
    TempFolder folder;
    // 300 frames at 12 frames per second last 25 s, which is shown as length "00:25".
    folder.WriteFile("m.swf", test::PcmSwf(0, 300, 12));
    // The same movie stored as LZMA shows the same.
    folder.WriteFile("z.swf", test::ZwsFromPlain(test::PcmSwf(0, 300, 12)));
    const test::CliResult run =
        RunCli({"info", "--json", "m.swf", "z.swf", "missing.flv"}, folder.path());
    // The header string is shared, so the LZMA copy must match the plain one exactly.
    const std::string header =
        R"j(","kind":"swf","version":10,"width":500,"height":400,"frameRate":12,"frameCount":300,"length":"00:25","sounds":[],"streamHeadsWithoutSound":0,"warnings":[]})j";
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
        R"j({"source":")j" + folder / "m.swf" + header + "\n" + R"j({"source":")j" +
            folder / "z.swf" + header + "\n" + R"j({"source":")j" + folder / "missing.flv" +
            R"j(","status":"rejected","text":"Rejected","reason":"no such file"})j" + "\n");
}

TEST(CliTest, WrongCommandLinesExitWithTwo)
{
    TempFolder folder;
    // a.swf never exists here, so each line must be refused on its form alone. The cases include
    // no command, a missing operand, options of another command, and job counts of 0, -1, 1025 or
    // a word. They also include bitrates written as 100, 0128 or 128k, and --bitrate with a target
    // other than MP3.
    const std::vector<std::vector<std::string>> wrong = {
        {},
        {"extract", "a.swf"},
        {"convert"},
        {"convert", "--to", "ogg", "a.swf"},
        {"convert", "--to"},
        {"convert", "--force", "a.swf"},
        {"info", "--to=wav", "a.swf"},
        {"merge", "a.mp3", "b.mp3"},
        {"merge", "-o", "out.mp3", "a.mp3"},
        {"merge", "--json", "-o", "out.mp3", "a.mp3", "b.mp3"},
        {"convert", "--bogus", "a.swf"},
        {"convert", "--jobs", "0", "a.swf"},
        {"convert", "--jobs=two", "a.swf"},
        {"convert", "-j", "1025", "a.swf"},
        {"convert", "--jobs", "-1", "a.swf"},
        {"info", "--jobs", "2", "a.swf"},
        {"convert", "--names", "titles", "a.swf"},
        {"convert", "--names"},
        {"info", "--names=symbols", "a.swf"},
        {"convert", "-o", "out", "--output-dir", "out", "a.swf"},
        {"convert", "--o", "out", "a.swf"},
        {"convert", "--output-dir=", "a.swf"},
        {"convert", "--resume"},
        {"info", "--overwrite", "a.swf"},
        {"info", "--resume", "m.jsonl", "a.swf"},
        {"merge", "--output-dir", "out", "-o", "out.mp3", "a.mp3", "b.mp3"},
        {"convert", "--to", "aac", "a.swf"},
        {"convert", "--bitrate", "100", "a.swf"},
        {"convert", "--bitrate=0128", "a.swf"},
        {"convert", "--bitrate", "128k", "a.swf"},
        {"convert", "--bitrate"},
        {"convert", "--to", "wav", "--bitrate", "128", "a.swf"},
        {"convert", "--bitrate=128", "--to=original", "a.swf"},
        {"convert", "--to=flac", "--bitrate=128", "a.swf"},
        {"info", "--bitrate", "128", "a.swf"},
    };
    for (const std::vector<std::string>& arguments : wrong) {
        const test::CliResult run = RunCli(arguments, folder.path());
        EXPECT_EQ(run.status, 2) << testing::PrintToString(arguments);
        // What is wrong on one line, and where to read more.
        const std::vector<std::string> lines = Lines(run.err);
        // Each error takes exactly two lines, and nothing goes to standard output.
        ASSERT_EQ(lines.size(), 2u) << run.err;
        EXPECT_EQ(lines[0].rfind("wavelory-cli: ", 0), 0u) << lines[0];
        EXPECT_EQ(lines[1], "Try 'wavelory-cli --help'.");
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(RunCli({"convert", "--bogus", "a.swf"}, folder.path()).err,
        "wavelory-cli: unknown option '--bogus'\nTry 'wavelory-cli --help'.\n");

    // The whole help, and each command's own: its usage line and its options.
    const test::CliResult help = RunCli({"--help"}, folder.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: wavelory-cli convert ", 0), 0u);
    EXPECT_NE(help.out.find("  or:  wavelory-cli merge "), std::string::npos);
    // Help is asked for before or after the command name, and extra options next to it, such as
    // --force, do not stop it.
    const struct {
        std::vector<std::string> arguments;
        const char* command;
        std::vector<const char*> options;
        // These strings must be absent, so each command's help leaves out the other commands'
        // options and the "or:" lines of the whole help.
        std::vector<const char*> others;
    } helps[] = {
        {{"convert", "--help"}, "convert", {"--to", "--names", "--jobs", "--json", "--quiet"},
            {"--force", "--output OUTPUT", "or:"}},
        {{"--help", "info"}, "info", {"--json", "--verbose"}, {"--to", "--force", "or:"}},
        {{"merge", "--force", "-h"}, "merge", {"--output", "--force", "--quiet"},
            {"--to", "--json", "or:"}},
    };
    for (const auto& h : helps) {
        const test::CliResult run = RunCli(h.arguments, folder.path());
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.rfind(std::string("Usage: wavelory-cli ") + h.command + " ", 0), 0u)
            << run.out;
        for (const char* option : h.options)
            EXPECT_NE(run.out.find(option), std::string::npos) << h.command << " " << option;
        for (const char* other : h.others)
            EXPECT_EQ(run.out.find(other), std::string::npos) << h.command << " " << other;
    }
    const test::CliResult version = RunCli({"convert", "--version"}, folder.path());
    EXPECT_EQ(version.status, 0);
    // at() throws on empty output, so a missing version line fails the test instead of reading
    // past the end.
    EXPECT_EQ(Lines(version.out).at(0), "wavelory-cli (Wavelory) 2.4.189");
}

// Two movies side by side that link a sound to the same name: the names are
// those of one after another.
TEST(CliTest, SymbolNamesAreGivenInTheOrderOfTheSources)
{
    const auto movie = [](std::uint16_t sounds) {
        test::SwfTimeline tags;
        tags.Tag(9, {0xFF, 0xFF, 0xFF});
        for (std::uint16_t id = 1; id <= sounds; ++id)
            tags.DefineSound(id, {3, 2, true, false}, 1000, test::PcmSamples(1000));
        // Every movie links only sound 1 to the same class name, so the second sound of a.swf
        // keeps its numbered name a_002.wav.
        tags.SymbolNames(test::kTagSymbolClass, {{1, "com.game.Jump"}}).ShowFrame().End();
        return test::BuildSwf(tags);
    };
    TempFolder folder;
    folder.WriteFile("a.swf", movie(2));
    folder.WriteFile("b.swf", movie(1));
    const test::CliResult run =
        RunCli({"convert", "--to=wav", "--names", "symbols", "--jobs", "2", "a.swf", "b.swf"},
            folder.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(folder.List(),
        (std::vector<std::string>{"Jump.wav", "Jump_1.wav", "a.swf", "a_002.wav", "b.swf"}));
    EXPECT_NE(run.out.find(folder / "b.swf" + ": 1 Sound(s)\n    " + folder / "Jump_1.wav"),
        std::string::npos)
        << run.out;
}

// A movie of an MP3 and a PCM sound and a video of AAC, in each format: the
// names, the formats the JSON gives, and what the files are.
TEST(CliTest, EveryTargetNamesAndDescribesItsOutputs)
{
    // The MP3 is made in a separate folder so that each case's folder holds only the sources and
    // outputs that List compares.
    TempFolder scratch;
    ASSERT_TRUE(
        test::WriteMp3(scratch / "tone.mp3", test::Sines(4410, 1, 22050, {440}), 1, 22050, 32));
    const test::Bytes mp3 = test::ReadWholeFile(scratch / "tone.mp3");
    test::SwfTimeline tags;
    tags.Tag(9, {0xFF, 0xFF, 0xFF})
        .DefineSound(1, {2, 2, true, false}, 4410, test::Joined({{0, 0}, mp3}))
        .DefineSound(2, {3, 2, true, false}, 1000, test::PcmSamples(1000))
        .ShowFrame()
        .End();
    const test::Bytes movie = test::BuildSwf(tags);
    // The ADTS tone is split into its configuration and raw frames, and the FLV carries those
    // frames without ADTS headers.
    const test::RawAac aac = test::SplitAdtsStream(test::EncodeAdtsTone({}).stream);
    test::FlvBuilder video;
    video.AacSequenceHeader(aac.config);
    for (const test::Bytes& frame : aac.frames)
        video.AacRaw(frame);

    const struct {
        const char* to;
        // The movie's two outputs and the video's, with their JSON formats.
        std::vector<std::pair<std::string, std::string>> outputs;
    } cases[] = {
        {"mp3", {{"m_001.mp3", "mp3"}, {"m_002.mp3", "mp3"}, {"v.mp3", "mp3"}}},
        {"wav", {{"m_001.wav", "wav"}, {"m_002.wav", "wav"}, {"v.wav", "wav"}}},
        {"flac", {{"m_001.flac", "flac"}, {"m_002.flac", "flac"}, {"v.flac", "flac"}}},
        {"original", {{"m_001.mp3", "mp3"}, {"m_002.wav", "wav"}, {"v.aac", "aac"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        TempFolder folder;
        folder.WriteFile("m.swf", movie);
        folder.WriteFile("v.flv", video.bytes());
        const test::CliResult run =
            RunCli({"convert", "--to", c.to, "--json", "m.swf", "v.flv"}, folder.path());
        EXPECT_EQ(run.status, 0) << run.err;
        std::vector<std::string> listed{"m.swf", "v.flv"};
        // Each search starts at the previous match, so the outputs must appear in the order
        // listed. A miss leaves the start where it was, so the later outputs are still checked.
        std::size_t at = 0;
        for (const auto& [name, format] : c.outputs) {
            listed.push_back(name);
            const std::string json =
                R"j("path":")j" + folder / name + R"j(","format":")j" + format + R"j(")j";
            const std::size_t found = run.out.find(json, at);
            EXPECT_NE(found, std::string::npos) << json << "\n" << run.out;
            at = found == std::string::npos ? at : found;
        }
        // The expected names are sorted because folder.List() is compared in sorted order.
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(folder.List(), listed);
        // Nothing lossy made again: the MP3 as the movie holds it, the AAC
        // frames behind ADTS headers.
        if (std::string_view(c.to) == "original") {
            // With the original target, the MP3 sound is written byte for byte as embedded in the
            // movie, and the AAC frames are only wrapped again in ADTS.
            EXPECT_EQ(test::ReadWholeFile(folder / "m_001.mp3"), mp3);
            EXPECT_EQ(
                test::SplitAdtsStream(test::ReadWholeFile(folder / "v.aac")).frames, aac.frames);
        }
        if (std::string_view(c.to) == "flac") {
            // The FLAC made from the AAC video is decoded to check that it holds stereo audio at
            // 44100 Hz.
            const std::optional<test::DecodedFlac> flac =
                test::DecodeFlac(test::ReadWholeFile(folder / "v.flac"));
            ASSERT_TRUE(flac);
            EXPECT_EQ(flac->channels, 2u);
            EXPECT_EQ(flac->sampleRate, 44100u);
        }
    }

    // The format column of the plain listing.
    TempFolder folder;
    folder.WriteFile("v.flv", video.bytes());
    const test::CliResult run = RunCli({"convert", "--to=flac", "v.flv"}, folder.path());
    EXPECT_EQ(run.status, 0) << run.err;
    // Without --json, the listing names the format in upper case between two double spaces.
    EXPECT_NE(run.out.find(folder / "v.flac" + "  FLAC  "), std::string::npos) << run.out;
}

// --bitrate sets the bitrate of every MP3 frame; one that the MP3's rate
// does not take becomes the nearest it takes, with a warning.
TEST(CliTest, BitrateSetsTheMp3FramesBitrate)
{
    const struct {
        const char* bitrate;
        int kbps;
        std::string warning;
    } cases[] = {
        {"32", 32, ""},
        {"144", 144, ""},
        {"320", 160, "320 kbit/s does not suit MP3 at 22050 Hz: 160 kbit/s is used"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bitrate);
        TempFolder folder;
        folder.WriteFile("clip.flv", test::PcmFlv());
        const test::CliResult run =
            RunCli({"convert", "--bitrate", c.bitrate, "clip.flv"}, folder.path());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out,
            folder / "clip.flv" + ": 1 Sound(s)\n    " + folder / "clip.mp3" +
                "  MP3  00:00  16 bits  22.1 kHz  Mono\n");
        // A bitrate that is accepted as given writes nothing to standard error, and a changed one
        // writes a single warning line.
        EXPECT_EQ(run.err,
            c.warning.empty()
                ? std::string()
                : "wavelory-cli: " + folder / "clip.flv" + ": warning: " + c.warning + "\n");
        const test::Mp3Walk walk = test::WalkMp3Frames(test::ReadWholeFile(folder / "clip.mp3"));
        ASSERT_EQ(walk.error, "");
        ASSERT_FALSE(walk.frames.empty());
        // Every frame is checked, not only the first, so no frame may keep another bitrate.
        for (const test::Mp3FrameHeader& frame : walk.frames)
            EXPECT_EQ(frame.bitrate, c.kbps);
    }
}

TEST(CliTest, MergeJoinsWithTheDialogsChecks)
{
    TempFolder folder;
    const std::vector<std::int16_t> tone = test::Sines(22050, 1, 22050, {440});
    ASSERT_TRUE(test::WriteMp3(folder / "a.mp3", tone, 1, 22050, 32));
    // a and b differ only in bitrate, which merge accepts without --force.
    ASSERT_TRUE(test::WriteMp3(folder / "b.mp3", tone, 1, 22050, 64));
    ASSERT_TRUE(
        test::WriteMp3(folder / "c.mp3", test::Sines(44100, 1, 44100, {440}), 1, 44100, 64));
    const std::vector<std::uint8_t> a = test::ReadWholeFile(folder / "a.mp3");
    const std::vector<std::uint8_t> b = test::ReadWholeFile(folder / "b.mp3");
    const std::vector<std::uint8_t> c = test::ReadWholeFile(folder / "c.mp3");

    test::CliResult run = RunCli({"merge", "-o", "ab.mp3", "a.mp3", "b.mp3"}, folder.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "merged 2 MP3 files into '" + folder / "ab.mp3" + "'\n");
    EXPECT_EQ(run.err, "");
    std::vector<std::uint8_t> joined = a;
    joined.insert(joined.end(), b.begin(), b.end());
    // The merged file is exactly the inputs' bytes one after another.
    EXPECT_EQ(test::ReadWholeFile(folder / "ab.mp3"), joined);

    // Other parameters: what differs, and nothing written without --force.
    run = RunCli({"merge", "-o", "ac.mp3", "a.mp3", "c.mp3"}, folder.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
        "wavelory-cli: '" + folder / "c.mp3" + "' is 44100 Hz mono where '" + folder / "a.mp3" +
            "' is 22050 Hz mono, and players may stumble where they meet; --force merges them "
            "anyway\n");
    // The refusal leaves no output file behind.
    EXPECT_FALSE(files::Exists(folder / "ac.mp3"));
    run = RunCli({"merge", "--force", "-o", "ac.mp3", "a.mp3", "c.mp3"}, folder.path());
    EXPECT_EQ(run.status, 0);
    // A forced merge still only joins the inputs, so its size is their sum.
    EXPECT_EQ(test::ReadWholeFile(folder / "ac.mp3").size(), a.size() + c.size());

    // An output among the inputs, an existing output, a missing input.
    const struct {
        std::vector<std::string> arguments;
        std::string error;
    } refusals[] = {
        {{"merge", "--force", "-o", "./b.mp3", "a.mp3", "b.mp3"},
            "'" + folder / "b.mp3" + "' is one of the inputs; choose another output"},
        {{"merge", "-o", "ab.mp3", "b.mp3", "a.mp3"},
            "'" + folder / "ab.mp3" + "' exists; --force replaces it"},
        {{"merge", "-o", "x.mp3", "a.mp3", "gone.mp3"},
            "'" + folder / "gone.mp3" + "' does not exist"},
    };
    for (const auto& refusal : refusals) {
        run = RunCli(refusal.arguments, folder.path());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "wavelory-cli: " + refusal.error + "\n");
        EXPECT_EQ(run.out, "");
    }
    // After the refusals, neither the input nor the existing output has changed.
    EXPECT_EQ(test::ReadWholeFile(folder / "b.mp3"), b);
    EXPECT_EQ(test::ReadWholeFile(folder / "ab.mp3"), joined);
    EXPECT_FALSE(files::Exists(folder / "x.mp3"));
}

// Not even --force joins what does not start with an MP3 frame.
TEST(CliTest, MergeRefusesWhatIsNotMp3)
{
    TempFolder folder;
    ASSERT_TRUE(
        test::WriteMp3(folder / "a.mp3", test::Sines(22050, 1, 22050, {440}), 1, 22050, 32));
    folder.WriteFile("movie.swf", test::PcmSwf(1));
    folder.WriteFile("clip.flv", test::PcmFlv());
    // The pattern bytes carry an .mp3 name, so refusal rests on the content and not on the
    // extension.
    folder.WriteFile("noise.mp3", test::Pattern(4000, 7));
    const struct {
        const char* input;
        const char* reason;
    } cases[] = {
        {"movie.swf", "' is a Flash movie, not an MP3 file; convert it first"},
        {"clip.flv", "' is a Flash video, not an MP3 file; convert it first"},
        {"noise.mp3", "' is not an MP3 file: it does not start with an MP3 frame"},
    };
    for (const auto& c : cases) {
        const test::CliResult run =
            RunCli({"merge", "--force", "-o", "out.mp3", "a.mp3", c.input}, folder.path());
        EXPECT_EQ(run.status, 1) << c.input;
        EXPECT_EQ(run.err, "wavelory-cli: '" + folder / c.input + c.reason + "\n");
        EXPECT_FALSE(files::Exists(folder / "out.mp3"));
    }
}

// -o - joins onto standard output, with nothing else there.
TEST(CliTest, MergeWritesToStandardOutput)
{
    TempFolder folder;
    const std::vector<std::int16_t> tone = test::Sines(22050, 1, 22050, {440});
    ASSERT_TRUE(test::WriteMp3(folder / "a.mp3", tone, 1, 22050, 32));
    ASSERT_TRUE(test::WriteMp3(folder / "b.mp3", tone, 1, 22050, 64));
    const std::vector<std::uint8_t> a = test::ReadWholeFile(folder / "a.mp3");
    const std::vector<std::uint8_t> b = test::ReadWholeFile(folder / "b.mp3");
    const test::CliResult run = RunCli({"merge", "-o", "-", "a.mp3", "b.mp3"}, folder.path());
    EXPECT_EQ(run.status, 0) << run.err;
    std::string joined(a.begin(), a.end());
    joined.append(b.begin(), b.end());
    // The comparison uses operator== so that a failure prints only the sizes, not binary data.
    EXPECT_TRUE(run.out == joined) << run.out.size() << " bytes, not " << joined.size();
    EXPECT_EQ(run.err, "");
    // Writing to standard output creates no file in the folder.
    EXPECT_EQ(folder.List(), (std::vector<std::string>{"a.mp3", "b.mp3"}));
}

// One second of stereo PCM; two minutes of it take long enough to convert to
// MP3 (about a second) that a signal finds the conversion running.
constexpr int kLongSeconds = 120;

test::Bytes PcmSecond()
{
    test::Bytes samples;
    // Each call adds one second of stereo samples at 44100 Hz, tuned to 440 Hz and 660 Hz.
    for (const std::int16_t sample : test::Sines(44100, 2, 44100, {440, 660}))
        test::AppendU16(samples, static_cast<std::uint16_t>(sample));
    return samples;
}

test::Bytes LongPcmFlv()
{
    test::FlvBuilder video;
    const test::Bytes second = PcmSecond();
    for (int i = 0; i < kLongSeconds; ++i)
        video.Audio({3, 3, true, true}, second);
    return video.bytes();
}

test::Bytes LongPcmSwf()
{
    const test::Bytes second = PcmSecond();
    test::Bytes samples;
    for (int i = 0; i < kLongSeconds; ++i)
        samples.insert(samples.end(), second.begin(), second.end());
    test::SwfTimeline tags;
    tags.Tag(9, {0xFF, 0xFF, 0xFF})
        .DefineSound(1, {3, 3, true, true}, 44100 * kLongSeconds, samples);
    tags.ShowFrame().End();
    return test::BuildSwf(tags);
}

// Starts converting `sources` in `folder` to MP3 on `jobs` workers and
// returns a moment later, while the long ones are still being encoded. All
// the while the folder is watched: nothing but the sources may show, since
// an output appears only when it is complete.
std::unique_ptr<test::CliProcess> StartLongConversion(const TempFolder& folder,
    const std::vector<std::pair<std::string, test::Bytes>>& sources, const char* jobs)
{
    // --json makes the cancelled results checkable field by field.
    std::vector<std::string> arguments{"convert", "--to", "mp3", "--json", "--jobs", jobs};
    for (const auto& [name, bytes] : sources) {
        folder.WriteFile(name, bytes);
        arguments.push_back(name);
    }
    auto process = std::make_unique<test::CliProcess>(arguments, folder.path());
    // The loop waits up to 300 ms, or less if the program ends. The callers then assert that it is
    // still running.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (process->Running() && std::chrono::steady_clock::now() < until) {
        // The capture files live in CliProcess's own temporary folder, so any file beyond the
        // sources here is an output or a temporary that showed too soon.
        EXPECT_EQ(folder.List().size(), sources.size()) << "a file showed before it was complete";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // If a later assertion ends the test early, the returned process's destructor kills and reaps
    // the child.
    return process;
}

// Ctrl-C, a service manager's SIGTERM and a closed terminal's SIGHUP all
// cancel every source in flight, remove what they wrote so far and stop;
// the sources not reached are told as cancelled too.
TEST(CliTest, AStopSignalCancelsTheSourcesInFlightAndLeavesNoPartialFile)
{
    const auto flv = std::make_pair(std::string("long.flv"), LongPcmFlv());
    const auto swf = std::make_pair(std::string("long.swf"), LongPcmSwf());
    const auto later = std::make_pair(std::string("later.flv"), test::PcmFlv());
    const struct {
        int signal;
        std::vector<std::pair<std::string, test::Bytes>> sources;
        const char* jobs;
    } cases[] = {
        {SIGINT, {flv, later}, "1"},
        {SIGTERM, {flv, later}, "1"},
        {SIGHUP, {flv, later}, "1"},
        {SIGTERM, {swf, later}, "1"},
        {SIGINT, {flv, swf}, "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "signal " << c.signal << " in " << c.sources[0].first
                                        << " on " << c.jobs << " workers");
        TempFolder folder;
        const std::unique_ptr<test::CliProcess> process =
            StartLongConversion(folder, c.sources, c.jobs);
        // A conversion that finished within the 300 ms window could not test cancelling, so the
        // test stops here.
        ASSERT_TRUE(process->Running()) << "the conversion ended before the signal";
        process->Signal(c.signal);

        // Wait maps a death by signal and an exit with 128 + signal to the same value. For
        // example, SIGINT (2) gives 130.
        EXPECT_EQ(process->Wait(), 128 + c.signal);
        // Nothing stays behind, no output and no temporary.
        std::vector<std::string> names{c.sources[0].first, c.sources[1].first};
        std::sort(names.begin(), names.end());
        EXPECT_EQ(folder.List(), names);
        const std::vector<std::string> lines = Lines(process->out());
        // There is one line per source, in argument order. With one worker, later.flv is never
        // reached, yet it is still reported as cancelled.
        ASSERT_EQ(lines.size(), 2u) << process->out();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_NE(lines[i].find(c.sources[i].first), std::string::npos) << lines[i];
            EXPECT_NE(
                lines[i].find(
                    R"j("status":"cancelled","sounds":0,"text":"Cancelled","reason":null,"warnings":[],"outputs":[])j"),
                std::string::npos)
                << lines[i];
        }
    }
}

// A second signal quits at once, whatever the first one started.
TEST(CliTest, ASecondStopSignalQuitsAtOnce)
{
    TempFolder folder;
    const std::unique_ptr<test::CliProcess> process = StartLongConversion(
        folder, {{"long.flv", LongPcmFlv()}, {"later.flv", test::PcmFlv()}}, "1");
    // Both arrive while the program is stopped, so that it cannot finish its
    // cancel between them.
    ASSERT_TRUE(process->Pause()) << "the conversion ended before the signals";
    process->Signal(SIGHUP);
    process->Signal(SIGTERM);
    process->Signal(SIGCONT);
    // Wait blocks until the program ends and returns its status.
    const int status = process->Wait();
    // The system picks the order of two pending signals; the later one
    // gives the status.
    EXPECT_TRUE(status == 128 + SIGHUP || status == 128 + SIGTERM) << status;
}

} // namespace
} // namespace wavelory
