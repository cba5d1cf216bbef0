/*
 * Parses the wavelory-cli command line into Options and builds its help text. Parsing runs
 * getopt_long twice over the same words. The first pass takes only the options allowed before a
 * command, in '+' mode so that it stops at the command word. The second pass, with the command
 * word removed, takes that command's options, which may mix with the paths. kOptionRules decides
 * where each option is read, and its place bits also word the refusal when an option comes in the
 * wrong place. The help text is built from kCommandHelp and OptionsHelp, wrapped to 79 columns in
 * the layout help2man reads.
 */
#include "cli/CommandLine.h"

#include "core/common/Concat.h"
#include "core/transcode/Mp3Sink.h"

#include <algorithm>
#include <cctype>
#include <getopt.h>
#include <string_view>

namespace wavelory::cli {
namespace {

// A failed parse carries no Options, only the message for the caller to show.
ParsedCommandLine Error(std::string text)
{
    return {std::nullopt, std::move(text)};
}

// Only these three words name a command; Help and Version are reached through --help and
// --version, never through a word.
std::optional<Command> CommandNamed(const std::string& name)
{
    if (name == "convert")
        return Command::Convert;
    if (name == "info")
        return Command::Info;
    if (name == "merge")
        return Command::Merge;
    return std::nullopt;
}

// A count of workers from 1 to kMaxJobs; 0 for anything else.
std::size_t ParseJobs(const std::string& text)
{
    // With at most six digits the sum stays below a million and cannot overflow. "0" and "000"
    // parse to 0 and are refused like any text out of range, while leading zeros are accepted, so
    // "007" gives 7.
    if (text.empty() || text.size() > 6)
        return 0;
    std::size_t jobs = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return 0;
        jobs = jobs * 10 + static_cast<std::size_t>(c - '0');
    }
    return jobs <= kMaxJobs ? jobs : 0;
}

// Output formats and bitrates (convert --to, --bitrate).
constexpr const char* kMp3Bitrates = "8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, "
                                     "192, 224, 256 or 320";

// Whether `value` names an output format; sets `options` to it.
bool ParseTarget(const std::string& value, Options& options)
{
    // Read before the assignments below, each of which replaces the whole outputChoice.
    const int kbps = options.outputChoice.mp3Kbps;
    if (value == "original")
        options.outputChoice = OutputChoice::Original();
    else if (value == "mp3")
        options.outputChoice = OutputFormat::Mp3;
    else if (value == "wav")
        options.outputChoice = OutputFormat::Wav;
    else if (value == "flac")
        options.outputChoice = OutputFormat::Flac;
    else
        return false;
    // --bitrate may come before --to.
    options.outputChoice.mp3Kbps = kbps;
    return true;
}

// Whether `value` names a naming (convert --names); sets `options` to it.
bool ParseNaming(const std::string& value, Options& options)
{
    // Only the exact lowercase words are taken, so "Numbers" fails.
    if (value == "numbers")
        options.naming = OutputNaming::Numbers;
    else if (value == "symbols")
        options.naming = OutputNaming::Symbols;
    else
        return false;
    return true;
}

// A standard MP3 bitrate in kbit/s; 0 for anything else.
int ParseBitrate(const std::string& text)
{
    // A leading '0' and more than three digits are refused before reading, so "0", "064" and
    // "1000" give 0 and kbps stays below 1000; IsMp3Bitrate then decides which of the remaining
    // values are taken.
    if (text.empty() || text.size() > 3 || text[0] == '0')
        return 0;
    int kbps = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return 0;
        kbps = kbps * 10 + (c - '0');
    }
    return IsMp3Bitrate(kbps) ? kbps : 0;
}

} // namespace

namespace {

// One row per command: the synopsis goes on its usage line, the text goes under Commands, and the
// name ties the Command to its word in option lists.
struct CommandHelp {
    Command command;
    const char* name;
    const char* synopsis; // what follows the name on the usage line
    const char* text;
};

// The order of these rows is the order of the usage lines, of the Commands section and of the
// names CommandList joins.
constexpr CommandHelp kCommandHelp[] = {
    {Command::Convert, "convert",
        "[-q|-v] [--to mp3|wav|flac|original] [--bitrate KBPS] [--names numbers|symbols] "
        "[--jobs N] [--json] [-o DIR] [--overwrite] [--resume MANIFEST] [--tag] [--gapless] "
        "[--checksums] PATH...",
        "save every sound of SWF movies and the audio of FLV videos as MP3 (the default), "
        "16-bit WAV or FLAC files next to each source; a PATH that is a folder is searched with "
        "its "
        "subfolders, in name order, for SWF and FLV files and shortcuts to them"},
    {Command::Info, "info", "[-q|-v] [--json] PATH...",
        "describe each SWF or FLV file: a movie's header and each sound that convert saves (id, "
        "format, and the rate, channels, samples and length of its WAV output, and timeline); a "
        "video's audio and video codecs and duration"},
    {Command::Merge, "merge", "[-q|-v] [--force] -o OUTPUT INPUT...",
        "join MP3 files byte for byte, in the order given, into OUTPUT"},
};

// The names are printed as written, so they carry every spelling of the option and the placeholder
// for its value.
struct OptionHelp {
    const char* names;
    // The commands the option belongs to; none for every command.
    std::vector<Command> commands;
    const char* text;
};

// Built once, on the first call; its order is the order the options appear in both help texts.
const std::vector<OptionHelp>& OptionsHelp()
{
    static const std::vector<OptionHelp> options = {
        {"--to mp3|wav|flac|original", {Command::Convert},
            "the output format, MP3 by default. original encodes nothing lossy again: MP3 is "
            "copied, a video's AAC is saved as ADTS (.aac; decoded to WAV, with a warning, when "
            "ADTS cannot carry its configuration), and every other sound is decoded to 16-bit "
            "WAV. flac decodes every sound to 16-bit FLAC at its own rate."},
        {"--bitrate KBPS", {Command::Convert},
            "with MP3 output, encode at KBPS kbit/s instead of by the sound's rate and "
            "channels: 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 192, 224, 256 "
            "or 320. The MP3 of a sound is 11025, 22050 or 44100 Hz, which take 8 to 64, 8 to "
            "160 and 32 to 320 kbit/s: a bitrate beyond that becomes the nearest one taken, "
            "with a warning."},
        {"--names numbers|symbols", {Command::Convert},
            "what the sounds of a movie are named after: numbers (the default) gives "
            "intro_001.mp3, intro_002.mp3 and so on; symbols names an event sound that the "
            "movie exports or binds to a class after that name (Jump.mp3 for com.game.Jump, "
            "Jump_1.mp3 when that is taken) and numbers the others as before. The sources of a "
            "folder then convert one after another."},
        {"-j, --jobs N", {Command::Convert},
            "convert N sources side by side; by default as many as there are processors, 1 "
            "converts them one after another. Results and names are those of one after "
            "another. A worker with no source left helps encode the long sounds still "
            "converting; their files are the same whatever N is."},
        {"--json", {Command::Convert, Command::Info},
            "one JSON object per source and line on standard output, in the order the sources "
            "were given"},
        {"-o, --output-dir DIR", {Command::Convert},
            "save the outputs under DIR instead of next to each source: a source found in a "
            "folder PATH keeps its place below it (PATH/sub/x.swf gives DIR/sub/x_001.mp3); a "
            "file PATH, and a shortcut's target outside the folder, go straight into DIR. "
            "Folders are made as needed; when DIR takes no file the batch stops there, with "
            "the system's reason."},
        {"--overwrite", {Command::Convert},
            "replace the files that have the output names, each in one step once its new file "
            "is complete, instead of numbering past them; the batch never replaces its own "
            "outputs, and a source that fails replaces nothing"},
        {"--resume MANIFEST", {Command::Convert},
            "skip each source that MANIFEST, a file of --json lines, records as converted "
            "under the same options, with the same size and modification time and every "
            "output still there; add each result to it as a line the moment its source ends, "
            "so that a batch stopped at any instant, even by kill -9, resumes where it was "
            "without making a second copy of any output. A summary of converted, partial, "
            "skipped, failed, rejected and cancelled sources ends on standard error."},
        {"--tag", {Command::Convert},
            "write where each output came from into it (ID3v2.4, Vorbis comments, WAV LIST "
            "INFO)"},
        {"--gapless", {Command::Convert},
            "write LAME's Info frame (encoder delay and padding) so players trim encoded MP3s "
            "to their exact length"},
        {"--checksums", {Command::Convert},
            "add the SHA-256 of each source and output to the JSON lines"},
        {"-o, --output OUTPUT", {Command::Merge},
            "the file the inputs are joined into; - writes them to standard output"},
        {"--force", {Command::Merge},
            "join files whose sample rate or channels differ, and replace an OUTPUT that "
            "exists"},
        {"-q, --quiet", {}, "print only errors"},
        {"-v, --verbose", {},
            "also print the folders searched and, for convert, each source's time and how many "
            "sources converted in how long"},
        {"-h, --help", {}, "show this help and exit; after a command, that command's help"},
        {"--version", {}, "show the version and exit"},
    };
    return options;
}

// Descriptions start at column 20. A name shares its line only when it ends at least two spaces
// before that column (see HelpEntry).
constexpr std::size_t kHelpIndent = 20;
constexpr std::size_t kHelpWidth = 79;

// `text` in lines of at most kHelpWidth, each indented by `indent`.
std::string Wrap(const std::string& text, std::size_t indent)
{
    // Words are split at single spaces, so two spaces in a row give an empty word and an extra
    // space. A word longer than the room left moves to the next line unsplit, and may run past
    // kHelpWidth.
    std::string wrapped(indent, ' ');
    std::size_t column = indent;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(at, end - at);
        at = end + 1;
        // A line breaks only after it already holds a word, so a line's first word is always
        // placed. Example: at column 75, a 3-letter word fits (75 + 1 + 3 = 79) but a 4-letter
        // word starts a new line at column 20.
        if (column > indent && column + 1 + word.size() > kHelpWidth) {
            wrapped += '\n';
            wrapped.append(indent, ' ');
            column = indent;
        }
        if (column > indent) {
            wrapped += ' ';
            ++column;
        }
        wrapped += word;
        column += word.size();
    }
    // Empty text still gives the indent and a newline.
    return wrapped + "\n";
}

// `name` in a column of its own and `text` wrapped beside it, as help2man
// reads an option's description.
std::string HelpEntry(const std::string& name, const std::string& text)
{
    // Example: "  -q, --quiet" is 13 characters, 15 with two spaces, so it replaces the first 13
    // spaces of the wrapped text and the description stays at column 20. "  --to
    // mp3|wav|flac|original" is 28 characters, so its description starts on the next line.
    const std::string head = "  " + name;
    const std::string wrapped = Wrap(text, kHelpIndent);
    if (head.size() + 2 > kHelpIndent)
        return head + "\n" + wrapped;
    return head + wrapped.substr(head.size());
}

// Joins names in the order given, ", " between them and " and " before the last: {Convert, Info}
// gives "convert and info", and all three give "convert, info and merge".
std::string CommandList(const std::vector<Command>& commands)
{
    std::string list;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        for (const CommandHelp& help : kCommandHelp) {
            if (help.command == commands[i])
                list += (i > 0 ? (i + 1 == commands.size() ? " and " : ", ") : "") +
                    std::string(help.name);
        }
    }
    return list;
}

// An option with an empty command list belongs to every command.
bool Belongs(const OptionHelp& option, Command command)
{
    return option.commands.empty() ||
        std::find(option.commands.begin(), option.commands.end(), command) != option.commands.end();
}

} // namespace

// In the shape help2man reads, since the manual page is made from it.
std::string UsageText()
{
    // The synopsis stays on one line each, for help2man.
    std::string text;
    // Only the first line says "Usage:"; the later lines start with "  or:  ", also seven
    // characters, so the commands line up.
    for (const CommandHelp& command : kCommandHelp)
        text += std::string(text.empty() ? "Usage: " : "  or:  ") + "wavelory-cli " + command.name +
            " " + command.synopsis + "\n";
    text += "  or:  wavelory-cli COMMAND --help\n"
            "  or:  wavelory-cli --help | --version\n"
            "Saves the sound of Flash movies (SWF) and Flash videos (FLV) as MP3, WAV or\n"
            "FLAC files, or in their original formats.\n"
            "\n"
            "Commands:\n";
    for (const CommandHelp& command : kCommandHelp)
        text += HelpEntry(command.name, command.text);
    text += "\nOptions:\n";
    // An option owned by some commands gets their names in parentheses before its text, as in
    // "(convert and info) one JSON object…"; an option shared by all commands gets none.
    for (const OptionHelp& option : OptionsHelp()) {
        const std::string owners = option.commands.empty()
            ? std::string()
            : Concat("(", CommandList(option.commands), ") ");
        text += HelpEntry(option.names, owners + option.text);
    }
    text += "\n"
            "Options are read as GNU programs read them: one-letter options may share one\n"
            "argument and take their values attached; a long option may take its value\n"
            "after '=' and be shortened to any unique start; options may follow the\n"
            "paths, and -- ends them.\n"
            "\n"
            "Without --output-dir, the outputs of a source whose folder takes no new file go\n"
            "to SWF_MP3_Files or FLV_MP3_Files in the documents folder, else in the\n"
            "program's folder, and a notice on standard error says so.\n"
            "\n"
            "Messages go to standard error after \"wavelory-cli: \"; results go to standard\n"
            "output. Progress shows on standard error when it is a terminal, without\n"
            "escape codes when NO_COLOR is set and not at all when TERM is dumb. Ctrl-C,\n"
            "SIGTERM or SIGHUP cancels the sources converting, removes their partial files\n"
            "and ends the program by that signal, as the shell expects; a second one ends\n"
            "it at once.\n"
            "\n"
            "Exit status:\n"
            "  0                 every source converted\n"
            "  1                 a source was partial (damaged), failed or was not a SWF or\n"
            "                    FLV file\n"
            "  2                 the command line was wrong\n";
    return text;
}

// Lists only the options Belongs gives to the command, without the owners prefix, since the
// command is known. A command with no row in kCommandHelp, such as Help or Version, falls back to
// the full usage.
std::string CommandUsageText(Command command)
{
    for (const CommandHelp& help : kCommandHelp) {
        if (help.command != command)
            continue;
        std::string text =
            std::string("Usage: wavelory-cli ") + help.name + " " + help.synopsis + "\n";
        text += "\nOptions:\n";
        for (const OptionHelp& option : OptionsHelp()) {
            if (Belongs(option, command))
                text += HelpEntry(option.names, option.text);
        }
        return text;
    }
    return UsageText();
}

namespace {

// The options each command takes, as getopt_long reads them. An option with
// a letter is known by it; the others by a number past every letter.
enum OptionId : int {
    // A letter is its own id, so getopt_long returns the same value for -j and for --jobs.
    kHelp = 'h',
    kJobs = 'j',
    kOutput = 'o', // convert's folder, merge's file
    kQuiet = 'q',
    kVerbose = 'v',
    // Starting at 256 keeps every long-only id above any char, which the id < 256 tests in
    // TableFor, LongName, GivenName and RefusalOf depend on.
    kTo = 256,
    kBitrate,
    kNames,
    kJson,
    kOverwrite,
    kResume,
    kTag,
    kGapless,
    kChecksums,
    kForce,
    kVersion,
};

// Where an option is taken: before the command, or after one of them.
enum Place : unsigned {
    // Bits, so one rule can list several places and a membership test is places & place.
    kGlobal = 1,
    kConvert = 2,
    kInfo = 4,
    kMerge = 8,
    kCommands = kConvert | kInfo | kMerge,
    kEverywhere = kGlobal | kCommands,
};

// One name or letter may appear in several rules when their places differ, as output-dir and
// output both use 'o'.
struct OptionRule {
    const char* name;
    int hasArgument; // no_argument or required_argument
    int id;
    unsigned places;
};

// help and version are the only rules that include kGlobal, so they are the only options read
// before the command.
constexpr OptionRule kOptionRules[] = {
    {"help", no_argument, kHelp, kEverywhere},
    {"version", no_argument, kVersion, kEverywhere},
    {"quiet", no_argument, kQuiet, kCommands},
    {"verbose", no_argument, kVerbose, kCommands},
    {"json", no_argument, kJson, kConvert | kInfo},
    {"to", required_argument, kTo, kConvert},
    {"bitrate", required_argument, kBitrate, kConvert},
    {"names", required_argument, kNames, kConvert},
    {"jobs", required_argument, kJobs, kConvert},
    {"output-dir", required_argument, kOutput, kConvert},
    {"overwrite", no_argument, kOverwrite, kConvert},
    {"resume", required_argument, kResume, kConvert},
    {"tag", no_argument, kTag, kConvert},
    {"gapless", no_argument, kGapless, kConvert},
    {"checksums", no_argument, kChecksums, kConvert},
    {"force", no_argument, kForce, kMerge},
    {"output", required_argument, kOutput, kMerge},
};

// Any Command other than the three, such as Help or Version, maps to the before-command place.
unsigned PlaceOf(Command command)
{
    switch (command) {
    case Command::Convert:
        return kConvert;
    case Command::Info:
        return kInfo;
    case Command::Merge:
        return kMerge;
    default:
        return kGlobal;
    }
}

// Turns a place mask into its commands in convert, info, merge order; kGlobal adds none. Example:
// kConvert | kInfo gives {Convert, Info}.
std::vector<Command> CommandsOf(unsigned places)
{
    std::vector<Command> commands;
    for (const Command command : {Command::Convert, Command::Info, Command::Merge}) {
        if ((places & PlaceOf(command)) != 0)
            commands.push_back(command);
    }
    return commands;
}

// The table and the letters getopt_long takes in `place`. The letters
// start with ':' so that a missing value is told from an unknown option,
// and with '+' before the command, which ends the options there.
struct OptionTable {
    std::vector<option> longOptions;
    std::string letters;
};

// Example: the letters come out ":hqvj:o:" for kConvert, ":hqvo:" for kMerge, ":hqv" for kInfo and
// "+:h" before the command; --version has no letter.
OptionTable TableFor(unsigned place)
{
    OptionTable table;
    table.letters = place == kGlobal ? "+:" : ":";
    for (const OptionRule& option : kOptionRules) {
        if ((option.places & place) == 0)
            continue;
        table.longOptions.push_back({option.name, option.hasArgument, nullptr, option.id});
        // A letter used by two rules in the same place is added once.
        if (option.id < 256 &&
            table.letters.find(static_cast<char>(option.id)) == std::string::npos) {
            table.letters += static_cast<char>(option.id);
            if (option.hasArgument == required_argument)
                table.letters += ':';
        }
    }
    // getopt_long needs an all-zero entry to end the table.
    table.longOptions.push_back({nullptr, 0, nullptr, 0});
    return table;
}

// The long name of option `id` in `place`.
std::string LongName(int id, unsigned place)
{
    // The first rule with this id in this place wins; an id with no rule there falls back to its
    // one-letter form.
    for (const OptionRule& option : kOptionRules) {
        if (option.id == id && (option.places & place) != 0)
            return Concat("--", option.name);
    }
    return Concat("-", std::string(1, static_cast<char>(id)));
}

// The name an option was given by: "--name" or "-c".
std::string GivenName(int id, unsigned place, const char* argument)
{
    // A letter read from an argument that does not start with "--" was typed as a letter, perhaps
    // bundled as in "-qj", so it is reported as "-j". Long spellings, and ids with no letter, are
    // reported by their long name.
    if (id < 256 && argument != nullptr && std::string_view(argument).rfind("--", 0) != 0)
        return Concat("-", std::string(1, static_cast<char>(id)));
    return LongName(id, place);
}

// Why an option that `place` does not take was refused: the commands it
// belongs to, or that it is unknown (or, as an abbreviation, ambiguous).
std::string RefusalOf(const std::string& given, unsigned place)
{
    // A long name stops at '=', so "--to=mp3" is looked up as "to"; with no '=', find gives npos
    // and substr takes the rest of the string.
    const bool isLong = given.rfind("--", 0) == 0;
    const std::string name = isLong ? given.substr(2, given.find('=') - 2) : given.substr(1);
    const std::string shown = isLong ? Concat("--", name) : given;
    std::vector<std::string> matches;
    unsigned elsewhere = 0;
    for (const OptionRule& option : kOptionRules) {
        const bool here = (option.places & place) != 0;
        // Prefix matches among the options taken here reveal ambiguous abbreviations: in convert,
        // "--o" starts both --output-dir and --overwrite.
        if (isLong && here && std::string_view(option.name).rfind(name, 0) == 0)
            matches.push_back(Concat("--", option.name));
        // Exact matches in other places collect those places. So "--to" after info gives "belongs
        // to convert", and "-q" before the command gives "goes after the command".
        if (!here &&
            (isLong ? name == option.name
                    : option.id < 256 && name == std::string(1, static_cast<char>(option.id))))
            elsewhere |= option.places;
    }
    if (matches.size() > 1) {
        std::string list;
        for (const std::string& match : matches)
            list += (list.empty() ? "" : ", ") + match;
        return Concat("option '", shown, "' is ambiguous (", list, ")");
    }
    if (place == kGlobal && elsewhere != 0)
        return Concat("option '", shown, "' goes after the command");
    if (elsewhere != 0)
        return Concat("option '", shown, "' belongs to ", CommandList(CommandsOf(elsewhere)));
    return Concat("unknown option '", shown, "'");
}

// What taking an option gives: the reading goes on, stops (--help and
// --version answer at once, whatever follows), or fails.
struct Taken {
    bool stop = false;
    std::string error;
};

// Runs getopt_long over `arguments` (the program's name first) with the
// options of `place`, handing each to `take`. Returns the error, if any;
// else leaves in `arguments` the arguments that are no option, in their
// order, after the program's name.
template <typename Take>
std::optional<std::string> ReadOptions(
    std::vector<std::string>& arguments, unsigned place, Take take)
{
    // argv holds pointers into the strings of `arguments`; getopt_long reorders these pointers,
    // never the strings.
    const OptionTable table = TableFor(place);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // argc leaves out the closing null pointer that getopt_long expects after the last argument.
    const int argc = static_cast<int>(arguments.size());
    // 0 starts glibc's getopt afresh, forgetting any earlier parse; the
    // errors are worded here.
    optind = 0;
    opterr = 0;
    for (;;) {
        const int id = getopt_long(
            argc, argv.data(), table.letters.c_str(), table.longOptions.data(), nullptr);
        if (id == -1)
            break;
        // The argument getopt_long has just read, unless it stopped inside
        // bundled letters.
        const char* last = optind > 0 && optind <= argc ? argv[optind - 1] : nullptr;
        // With ':' leading the letters, a missing value returns ':' and optopt holds the option's
        // id, for letters and long options alike.
        if (id == ':')
            return Concat("option '", GivenName(optopt, place, last), "' needs a value");
        // '?' covers an unknown letter, an unknown or ambiguous long option (optopt 0), and a long
        // option given "=value" that takes no value (optopt is then its id).
        if (id == '?') {
            const bool letter = optopt > 0 && optopt < 256 && std::isalpha(optopt) != 0;
            // A known id can only get here through such a "=value", so "--json=1" or "--help=x" is
            // reported as taking no value.
            const bool known = optopt >= 256 ||
                (letter && table.letters.find(static_cast<char>(optopt)) != std::string::npos);
            if (known)
                return Concat("option '", LongName(optopt, place), "' takes no value");
            // An unknown letter, such as -x, is refused by its one-letter name.
            if (optopt > 0)
                return RefusalOf(Concat("-", std::string(1, static_cast<char>(optopt))), place);
            // A long option leaves optopt at 0, so the argument it came in is judged instead, or
            // "--" when last is null.
            return RefusalOf(last != nullptr ? last : "--", place);
        }
        // optarg is null for an option without a value; take then receives an empty string.
        const Taken taken = take(id, optarg != nullptr ? std::string(optarg) : std::string());
        if (!taken.error.empty())
            return taken.error;
        // A stop leaves `arguments` untouched, since the caller answers help or version at once.
        if (taken.stop)
            return std::nullopt;
    }
    // getopt_long has moved the arguments that are no option behind the
    // options, keeping their order.
    std::vector<std::string> rest{arguments.front()};
    // The remaining arguments are copied into rest before `arguments` is replaced, because argv
    // points into its strings.
    for (int i = optind; i < argc; ++i)
        rest.push_back(argv[static_cast<std::size_t>(i)]);
    arguments = std::move(rest);
    return std::nullopt;
}

} // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    Options options;
    bool answered = false;

    // Before the command only --help and --version; "--help info" asks for
    // the help of info, as "info --help" does.
    std::vector<std::string> words{"wavelory-cli"};
    // A program name goes first because getopt_long starts reading at argv[1].
    words.insert(words.end(), arguments.begin(), arguments.end());
    // With '+', getopt_long stops at the first word that is not an option and reorders nothing, so
    // words[optind] is the word after --help. "--help info" sets helpFor to Info; "--help" alone,
    // or followed by an unknown word, leaves it unset.
    const auto global = [&](int id, const std::string&) {
        answered = true;
        options.command = id == kVersion ? Command::Version : Command::Help;
        if (id == kHelp && optind > 0 && static_cast<std::size_t>(optind) < words.size())
            options.helpFor = CommandNamed(words[static_cast<std::size_t>(optind)]);
        return Taken{true, {}};
    };
    if (std::optional<std::string> error = ReadOptions(words, kGlobal, global))
        return Error(*error);
    if (answered)
        return {options, {}};
    // Reached with no arguments, or with only "--".
    if (words.size() < 2)
        return Error("no command given");
    const std::optional<Command> command = CommandNamed(words[1]);
    if (!command)
        return Error(
            "unknown command '" + words[1] + "' (the commands are convert, info and merge)");
    options.command = *command;
    // The command word is dropped so the second pass sees only its options and paths, in any
    // order.
    words.erase(words.begin() + 1);

    // The command's options, anywhere among its paths.
    bool bitrateGiven = false;
    // These flags let the checks after the pass judge combinations whatever order the options came
    // in.
    bool outputGiven = false;
    bool resumeGiven = false;
    const auto take = [&](int id, const std::string& value) -> Taken {
        switch (id) {
        case kHelp:
        case kVersion:
            // The options read so far count for nothing then.
            options = Options{};
            options.command = id == kHelp ? Command::Help : Command::Version;
            // helpFor names the command typed, so "merge --help" prints merge's own usage.
            if (id == kHelp)
                options.helpFor = *command;
            answered = true;
            return {true, {}};
        case kQuiet:
            options.verbosity = Verbosity::Quiet;
            break;
        case kVerbose:
            options.verbosity = Verbosity::Verbose;
            break;
        case kJson:
            options.json = true;
            break;
        case kTo:
            if (!ParseTarget(value, options))
                return {false, Concat("--to takes mp3, wav, flac or original, not '", value, "'")};
            break;
        case kBitrate:
            bitrateGiven = true;
            // A repeated --bitrate, like a repeated --to, keeps the last value given.
            options.outputChoice.mp3Kbps = ParseBitrate(value);
            if (options.outputChoice.mp3Kbps == 0)
                return {false,
                    Concat("--bitrate takes an MP3 bitrate in kbit/s, ", kMp3Bitrates, ", not '",
                        value, "'")};
            break;
        case kNames:
            if (!ParseNaming(value, options))
                return {false, Concat("--names takes numbers or symbols, not '", value, "'")};
            break;
        case kJobs:
            options.jobs = ParseJobs(value);
            if (options.jobs == 0)
                return {false,
                    Concat("--jobs takes a number of sources from 1 to ", std::to_string(kMaxJobs),
                        ", not '", value, "'")};
            break;
        case kOutput:
            // One folder, or one file: a second is a slip, not a choice.
            if (outputGiven)
                return {false,
                    options.command == Command::Convert ? "the output folder is given twice"
                                                        : "the output file is given twice"};
            outputGiven = true;
            (options.command == Command::Convert ? options.outputDir : options.output) = value;
            break;
        case kOverwrite:
            options.overwrite = true;
            break;
        case kResume:
            resumeGiven = true;
            // An empty MANIFEST is accepted here and refused after the pass.
            options.resume = value;
            break;
        case kTag:
            options.tag = true;
            break;
        case kGapless:
            options.gapless = true;
            break;
        case kChecksums:
            options.checksums = true;
            break;
        case kForce:
            options.force = true;
            break;
        default:
            break;
        }
        return {};
    };
    if (std::optional<std::string> error = ReadOptions(words, PlaceOf(*command), take))
        return Error(*error);
    if (answered)
        return {options, {}};
    // After the pass, words holds the program name followed by every non-option argument in order,
    // including any after "--"; these become the paths.
    options.paths.assign(words.begin() + 1, words.end());

    // The checks below run in this order, so only the first failure is reported. The bitrate check
    // runs after every option is read, so "--bitrate 128 --to wav" and "--to wav --bitrate 128"
    // fail alike.
    const bool merge = options.command == Command::Merge;
    // Only MP3 output is encoded at a bitrate.
    if (bitrateGiven &&
        (options.outputChoice.original || options.outputChoice.format != OutputFormat::Mp3))
        return Error("--bitrate goes with --to mp3 only");
    // For convert, an empty outputDir after -o means it was given an empty value; an empty output
    // for merge is caught by a later check.
    if (!merge && outputGiven && options.outputDir.empty())
        return Error("--output-dir needs a folder");
    if (resumeGiven && options.resume.empty())
        return Error("--resume needs a file");
    // With no paths, merge asks for its input files, while convert and info ask for a PATH.
    if (options.paths.empty())
        return Error(merge ? "merge needs its input files" : "no PATH given");
    if (merge && options.output.empty())
        return Error("merge needs -o OUTPUT");
    // The file after -o is not among the paths, so two inputs are needed besides it.
    if (merge && options.paths.size() < 2)
        return Error("merge needs at least two input files");
    return {options, {}};
}

} // namespace wavelory::cli
