/*
 * Checks the command-line parser and two small outputs beside it. The main test is a table of
 * argument lists. Each list goes through cli::ParseCommandLine and becomes one line: Describe
 * renders the parsed options, or the line is "error: " plus the parser's message. Describe writes
 * options in its own fixed order, so each expected string follows that order, not the order the
 * options were typed. The other two tests check the exact text printed for --version, and the
 * progress-line style chosen from a terminal flag, a term name and a no-color value.
 */
#include "cli/CommandLine.h"

#include "app/Texts.h"
#include "cli/TerminalProgress.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wavelory {
namespace {

using cli::Command;
using cli::Options;

// Maps each Command to the word the expected strings use. All five enumerators have a case, so "?"
// comes back only for a value outside them, and a failing case then shows "?" instead of a name.
const char* CommandName(Command command)
{
    switch (command) {
    case Command::Convert:
        return "convert";
    case Command::Info:
        return "info";
    case Command::Merge:
        return "merge";
    case Command::Help:
        return "help";
    case Command::Version:
        return "version";
    }
    return "?";
}

// The command, each option that differs from its default, then the paths.
std::string Describe(const Options& options)
{
    // The command always leads the line. helpFor adds " for X" only when help names a command:
    // {"-h", "merge"} reads "help for merge", while {"--help"} reads "help".
    std::string text = CommandName(options.command);
    if (options.helpFor)
        text += std::string(" for ") + CommandName(*options.helpFor);
    // original outranks format, so the format is not shown when original is set. Mp3 counts as the
    // default and prints nothing, which is why "--bitrate=96 --to=mp3" reads only "bitrate=96".
    // Any format other than Mp3 or Wav prints as flac.
    if (options.outputChoice.original)
        text += " to=original";
    else if (options.outputChoice.format != OutputFormat::Mp3)
        text += options.outputChoice.format == OutputFormat::Wav ? " to=wav" : " to=flac";
    // Describe treats 0 as "no bitrate given". For example, "--bitrate 128" adds " bitrate=128".
    if (options.outputChoice.mp3Kbps != 0)
        text += " bitrate=" + std::to_string(options.outputChoice.mp3Kbps);
    // Likewise 0 means no job count. The table's "-j0" case is an error, so a parsed 0 can only
    // mean the option was absent.
    if (options.jobs != 0)
        text += " jobs=" + std::to_string(options.jobs);
    if (options.naming == OutputNaming::Symbols)
        text += " names=symbols";
    // Normal prints nothing. Only the stored verbosity shows, so "-q -v" reads " verbose" and
    // "-qv" also ends verbose.
    if (options.verbosity != cli::Verbosity::Normal)
        text += options.verbosity == cli::Verbosity::Quiet ? " quiet" : " verbose";
    // The boolean flags always print in this order, whatever order they were typed. That is why
    // "--json ... --overwrite --resume ... --tag" reads "json overwrite tag" in the expected line.
    const std::pair<bool, const char*> flags[] = {{options.json, " json"},
        {options.force, " force"}, {options.overwrite, " overwrite"}, {options.tag, " tag"},
        {options.gapless, " gapless"}, {options.checksums, " checksums"}};
    for (const auto& [set, name] : flags) {
        if (set)
            text += name;
    }
    // output holds merge's single file and outputDir holds convert's folder. The same "-o" fills
    // one or the other by command, as "merge -o -" and "convert -o out" show.
    if (!options.output.empty())
        text += " output=" + options.output;
    if (!options.outputDir.empty())
        text += " dir=" + options.outputDir;
    if (!options.resume.empty())
        text += " resume=" + options.resume;
    // The colon is written only when there are paths. Help and version therefore read as a bare
    // word, and a path such as "-" after "--" still shows after the colon.
    if (!options.paths.empty()) {
        text += ":";
        for (const std::string& path : options.paths)
            text += " " + path;
    }
    return text;
}

// What the parser makes of each command line: its options, or "error: "
// and why not.
TEST(CommandLineTest, ReadsOptionsAsGnuProgramsDo)
{
    // Each case pairs the arguments, given without the program name, with the line Describe or the
    // error branch must produce.
    const struct {
        std::vector<std::string> arguments;
        std::string read;
    } cases[] = {
        // Every option of convert, each way it may be written.
        {{"convert", "a.swf"}, "convert: a.swf"},
        {{"convert", "--to", "wav", "--names=symbols", "-j", "3", "--json", "-o", "out",
             "--overwrite", "--resume", "m.jsonl", "--tag", "--gapless", "--checksums", "a.swf"},
            "convert to=wav jobs=3 names=symbols json overwrite tag gapless checksums dir=out "
            "resume=m.jsonl: a.swf"},
        {{"convert", "--bitrate", "128", "a.swf"}, "convert bitrate=128: a.swf"},
        {{"convert", "--bitrate=96", "--to=mp3", "a.swf"}, "convert bitrate=96: a.swf"},
        {{"convert", "--to", "original", "a.swf"}, "convert to=original: a.swf"},
        {{"convert", "--to=flac", "a.swf"}, "convert to=flac: a.swf"},
        {{"convert", "--output-dir", "out", "a.swf"}, "convert dir=out: a.swf"},
        // Bundled letters and attached values.
        {{"convert", "-qj2", "a.swf"}, "convert jobs=2 quiet: a.swf"},
        {{"convert", "-j2", "-oout", "a.swf"}, "convert jobs=2 dir=out: a.swf"},
        {{"convert", "-vo", "out", "a.swf"}, "convert verbose dir=out: a.swf"},
        {{"info", "-qv", "a.swf"}, "info verbose: a.swf"},
        {{"convert", "--jobs=1024", "a.swf"}, "convert jobs=1024: a.swf"},
        // Unique starts of long names.
        {{"convert", "--out", "x", "a.swf"}, "convert dir=x: a.swf"},
        {{"convert", "--output", "x", "a.swf"}, "convert dir=x: a.swf"},
        {{"convert", "--ov", "--check", "--gap", "--jo=4", "a.swf"},
            "convert jobs=4 overwrite gapless checksums: a.swf"},
        {{"merge", "--out=all.mp3", "--f", "a.mp3", "b.mp3"},
            "merge force output=all.mp3: a.mp3 b.mp3"},
        // Options after the paths, in their order; "--" ends them.
        {{"convert", "a.swf", "--json", "b.flv", "-q"}, "convert quiet json: a.swf b.flv"},
        {{"convert", "a.swf", "--", "-b.swf", "--json"}, "convert: a.swf -b.swf --json"},
        {{"info", "--", "--help"}, "info: --help"},
        {{"convert", "-"}, "convert: -"},
        {{"merge", "-o", "-", "a.mp3", "b.mp3"}, "merge output=-: a.mp3 b.mp3"},
        {{"merge", "a.mp3", "-o", "out.mp3", "b.mp3", "--force"},
            "merge force output=out.mp3: a.mp3 b.mp3"},
        // The later of two values counts, but for the output.
        {{"convert", "--to", "wav", "--to", "flac", "-q", "-v", "a.swf"},
            "convert to=flac verbose: a.swf"},
        {{"--", "info", "a.swf"}, "info: a.swf"},
        // Help and version answer whatever follows them.
        {{}, "error: no command given"},
        {{"--help"}, "help"},
        {{"-h", "merge"}, "help for merge"},
        {{"--he", "info"}, "help for info"},
        {{"--help", "extract"}, "help"},
        {{"convert", "--to", "wav", "-h", "--bogus"}, "help for convert"},
        {{"convert", "a.swf", "--help"}, "help for convert"},
        {{"--version", "--bogus"}, "version"},
        {{"--vers"}, "version"},
        {{"merge", "--version"}, "version"},
        {{"--help", "--version"}, "help"},
        // What is wrong, each in its words.
        {{"extract", "a.swf"},
            "error: unknown command 'extract' (the commands are convert, info and merge)"},
        {{"convert", "--bogus", "a.swf"}, "error: unknown option '--bogus'"},
        {{"convert", "--bogus=1", "a.swf"}, "error: unknown option '--bogus'"},
        {{"convert", "-x", "a.swf"}, "error: unknown option '-x'"},
        {{"convert", "-qx", "a.swf"}, "error: unknown option '-x'"},
        {{"convert", "--o", "x", "a.swf"},
            "error: option '--o' is ambiguous (--output-dir, --overwrite)"},
        {{"convert", "--ver", "a.swf"},
            "error: option '--ver' is ambiguous (--version, --verbose)"},
        {{"convert", "--j=4", "a.swf"}, "error: option '--j' is ambiguous (--json, --jobs)"},
        {{"convert", "--json=yes", "a.swf"}, "error: option '--json' takes no value"},
        {{"convert", "--qu=1", "a.swf"}, "error: option '--quiet' takes no value"},
        {{"convert", "a.swf", "--to"}, "error: option '--to' needs a value"},
        {{"convert", "a.swf", "-j"}, "error: option '-j' needs a value"},
        {{"convert", "a.swf", "-qo"}, "error: option '-o' needs a value"},
        {{"convert", "a.swf", "--out"}, "error: option '--output-dir' needs a value"},
        {{"convert", "--force", "a.swf"}, "error: option '--force' belongs to merge"},
        {{"info", "-j", "2", "a.swf"}, "error: option '-j' belongs to convert"},
        {{"info", "--tag", "a.swf"}, "error: option '--tag' belongs to convert"},
        {{"merge", "--json", "-o", "x", "a.mp3", "b.mp3"},
            "error: option '--json' belongs to convert and info"},
        {{"-q", "convert", "a.swf"}, "error: option '-q' goes after the command"},
        {{"--to=wav", "convert", "a.swf"}, "error: option '--to' goes after the command"},
        {{"--bogus", "convert", "a.swf"}, "error: unknown option '--bogus'"},
        {{"convert", "--to", "ogg", "a.swf"},
            "error: --to takes mp3, wav, flac or original, not 'ogg'"},
        {{"convert", "--names", "titles", "a.swf"},
            "error: --names takes numbers or symbols, not 'titles'"},
        {{"convert", "-j0", "a.swf"},
            "error: --jobs takes a number of sources from 1 to 1024, "
            "not '0'"},
        {{"convert", "--jobs", "-1", "a.swf"},
            "error: --jobs takes a number of sources from 1 to 1024, not '-1'"},
        {{"convert", "--bitrate", "0128", "a.swf"},
            "error: --bitrate takes an MP3 bitrate in kbit/s, 8, 16, 24, 32, 40, 48, 56, 64, 80, "
            "96, 112, 128, 144, 160, 192, 224, 256 or 320, not '0128'"},
        {{"convert", "--bitrate=128", "--to=wav", "a.swf"},
            "error: --bitrate goes with --to mp3 only"},
        {{"convert", "-o", "a", "--output-dir", "b", "a.swf"},
            "error: the output folder is given twice"},
        {{"merge", "-o", "a.mp3", "--output=b.mp3", "c.mp3", "d.mp3"},
            "error: the output file is given twice"},
        {{"convert", "--output-dir=", "a.swf"}, "error: --output-dir needs a folder"},
        {{"convert", "--resume=", "a.swf"}, "error: --resume needs a file"},
        {{"convert", "--json"}, "error: no PATH given"},
        {{"info", "--", "-q"}, "info: -q"},
        {{"merge", "-o", "out.mp3"}, "error: merge needs its input files"},
        {{"merge", "a.mp3", "b.mp3"}, "error: merge needs -o OUTPUT"},
        {{"merge", "-o", "out.mp3", "a.mp3"}, "error: merge needs at least two input files"},
    };
    // Every case is checked even after one fails, because EXPECT_EQ does not stop the loop.
    for (const auto& c : cases) {
        // The result holds either options or an error message. The loop below relies on options
        // being empty exactly when the error applies.
        const cli::ParsedCommandLine parsed = cli::ParseCommandLine(c.arguments);
        // Both outcomes become one string, so a case expecting options fails plainly when the
        // parser refuses, and the reverse also fails.
        const std::string read =
            parsed.options ? Describe(*parsed.options) : "error: " + parsed.error;
        // Printing the argument list identifies the failing row, since the table has no other
        // label.
        EXPECT_EQ(read, c.read) << testing::PrintToString(c.arguments);
    }
}

// The answer to --version, in the form GNU programs and help2man know.
TEST(CommandLineTest, VersionNamesTheProgramThePackageAndTheLicence)
{
    // The comparison is exact, including each trailing newline. The program name given here must
    // appear at the start of the first line.
    EXPECT_EQ(texts::VersionText("wavelory-cli"),
        "wavelory-cli (Wavelory) 2.4.189\n"
        "License MIT: <https://opensource.org/licenses/MIT>.\n"
        "This is free software: you are free to change and redistribute it.\n"
        "There is NO WARRANTY, to the extent permitted by law.\n");
}

// Escapes are expected only on a terminal whose term is set, non-empty and not "dumb", with no
// no-color value. Any no-color value, even an empty string, lowers the style to Plain. No
// terminal, or an unset, empty or "dumb" term, gives None whatever no-color holds.
TEST(CommandLineTest, TheProgressLineUsesEscapeCodesOnlyWhereTheyAreWelcome)
{
    using cli::LineStyle;
    // A nullptr field stands for an unset value. For no-color, unset differs from the empty
    // string: the "xterm" row with "" expects Plain, not Escapes.
    const struct {
        bool terminal;
        const char* term;
        const char* noColor;
        LineStyle style;
    } cases[] = {
        {true, "xterm-256color", nullptr, LineStyle::Escapes},
        {true, "xterm", "", LineStyle::Plain},
        {true, "linux", "1", LineStyle::Plain},
        {true, "dumb", nullptr, LineStyle::None},
        {true, "dumb", "1", LineStyle::None},
        {true, nullptr, nullptr, LineStyle::None},
        {true, "", nullptr, LineStyle::None},
        {false, "xterm", nullptr, LineStyle::None},
    };
    // Null strings print as "unset" in the failure message, because streaming a null char pointer
    // is undefined.
    for (const auto& c : cases) {
        EXPECT_EQ(cli::ProgressLineStyle(c.terminal, c.term, c.noColor), c.style)
            << c.terminal << " " << (c.term ? c.term : "unset") << " "
            << (c.noColor ? c.noColor : "unset");
    }
}

} // namespace
} // namespace wavelory
