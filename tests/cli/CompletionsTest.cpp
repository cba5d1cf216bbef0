/*
 * Checks the shell completion files against the usage text and the parser. UsageWords scans
 * cli::UsageText for options and commands, and each of the three completion files must contain
 * every one of them; for the fish file, options are spelled the fish way. CompleteWithBash writes
 * a bash driver that loads the completion script and fakes the completion variables for each typed
 * line. It collects the offered words per line, using a marker line after each reply. The tests
 * compare those words with expected lists, and feed every offered option back to the parser. The
 * zsh and fish files are only syntax-checked, and only when those shells are installed.
 */
#include "cli/CommandLine.h"
#include "tests/cli/CliProcess.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace wavelory {
namespace {

using test::ReadText;
using test::TempFolder;

// WAVELORY_COMPLETIONS_DIR must be defined when the test is built. The completion file names are
// appended to it with a slash.
const std::string kCompletions = WAVELORY_COMPLETIONS_DIR;
// BashCompletionModes probes this path. When it is absent, the bash tests run only without
// bash-completion loaded.
const std::string kBashCompletion = "/usr/share/bash-completion/bash_completion";

// Characters that continue an option or command name. Both scanners use it, to find where a word
// ends and to check that a match is not part of a longer name. The cast keeps std::isalnum defined
// for chars above 127.
bool IsNamePart(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
}

// The options and the commands that the usage text names. (Read by hand:
// std::regex makes GCC 12 warn wrongly under the sanitizers.)
std::set<std::string> UsageWords()
{
    std::set<std::string> words;
    const std::string usage = cli::UsageText();
    // An option starts a word and a letter follows its dashes: "16-bit" and
    // "Ctrl-C" are none.
    for (std::size_t at = 0; at < usage.size(); ++at) {
        // A dash counts only at the start of a word. In "16-bit" the dash follows '6', which
        // IsNamePart accepts, so it is skipped.
        if (usage[at] != '-' || (at > 0 && IsNamePart(usage[at - 1])))
            continue;
        // end moves past one or two dashes. For "--json" it lands on 'j', and for "-o" on 'o'.
        std::size_t end = usage.compare(at, 2, "--") == 0 ? at + 2 : at + 1;
        // Dashes not followed by a letter are skipped, such as a bare "--" or "-1", and so is a
        // dash at the very end of the text.
        if (end >= usage.size() || !std::isalpha(static_cast<unsigned char>(usage[end])))
            continue;
        while (end < usage.size() && IsNamePart(usage[end]))
            ++end;
        words.insert(usage.substr(at, end - at));
        // The scan resumes at the word's end. The character there failed IsNamePart, so it cannot
        // be a dash, and the loop's ++at may safely step over it.
        at = end;
    }
    // Commands are the lowercase run right after each "wavelory-cli ". For example, "wavelory-cli
    // convert [OPTION]" gives "convert". "wavelory-cli --help" gives an empty run, because '-' is
    // not lowercase, and is skipped.
    const std::string program = "wavelory-cli ";
    for (std::size_t at = usage.find(program); at != std::string::npos;
         at = usage.find(program, at + 1)) {
        const std::size_t start = at + program.size();
        std::size_t end = start;
        while (end < usage.size() && std::islower(static_cast<unsigned char>(usage[end])))
            ++end;
        if (end > start)
            words.insert(usage.substr(start, end - start));
    }
    return words;
}

// Whether `text` has `word` on its own, not inside a longer name such as
// "-o" inside "--output".
bool HasWord(const std::string& text, const std::string& word)
{
    // Every occurrence is tried in turn. A first match inside "--output" therefore does not hide a
    // later standalone "-o".
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const std::size_t after = at + word.size();
        if ((at == 0 || !IsNamePart(text[at - 1])) &&
            (after == text.size() || !IsNamePart(text[after])))
            return true;
    }
    return false;
}

// fish names an option by its letters, as "-l json" or "-s o".
std::string FishSpelling(const std::string& word)
{
    // rfind at position 0 tests for a prefix. "--json" becomes "-l json" and "-o" becomes "-s o";
    // commands keep their spelling.
    if (word.rfind("--", 0) == 0)
        return "-l " + word.substr(2);
    if (word.rfind("-", 0) == 0)
        return "-s " + word.substr(1);
    return word;
}

TEST(CompletionsTest, EachShellCompletesEveryCommandAndOptionOfTheUsage)
{
    const std::set<std::string> words = UsageWords();
    // Stops the test if the scan found neither a command nor an option. Otherwise an unrecognized
    // usage layout would leave the word set empty, and the loop below would pass with nothing
    // checked.
    ASSERT_TRUE(words.count("convert") && words.count("--json"))
        << "the usage text reads differently";
    for (const char* file : {"wavelory-cli.bash", "_wavelory-cli", "wavelory-cli.fish"}) {
        const std::string text = ReadText(kCompletions + "/" + file);
        // An empty read means the file is missing or unreadable. Asserting here stops the word
        // checks, which would all fail for that one reason.
        ASSERT_FALSE(text.empty()) << file;
        // Only the fish file spells options differently; the bash and zsh files are searched for
        // the usage spelling itself.
        const bool fish = std::string(file).ends_with(".fish");
        for (const std::string& word : words)
            EXPECT_TRUE(HasWord(text, fish ? FishSpelling(word) : word))
                << file << " lacks " << word;
    }
}

// Completes each of `lines` as typed up to its end with the bash completion,
// in `folder`, optionally with bash-completion loaded first. The words offered
// for each line, sorted.
std::vector<std::vector<std::string>> CompleteWithBash(
    const std::vector<std::string>& lines, const std::string& folder, bool withBashCompletion)
{
    // The driver folder holds the generated script and the captured stderr, and is removed when
    // the function returns.
    TempFolder driver;
    std::ofstream script(driver / "driver.bash");
    if (withBashCompletion)
        script << "source '" << kBashCompletion << "'\n";
    // The script takes the completion function's name from the "-F" word of the registration
    // printed by "complete -p". complete_line fakes COMP_LINE, COMP_POINT, COMP_WORDS and
    // COMP_CWORD for the cursor at the line's end. A trailing blank adds an empty current word.
    // The function is called with the command, the current word and the previous word, and "#end"
    // marks each line's end so that an empty reply still separates lines.
    script
        << "source '" << kCompletions << "/wavelory-cli.bash'\n"
        << R"(registration=$(complete -p wavelory-cli) function=${registration#*-F } function=${function%% *}
complete_line() {
    # The words as bash splits them with its default COMP_WORDBREAKS: at
    # blanks, and "=" as a word of its own.
    COMP_LINE=$1 COMP_POINT=${#1}
    read -ra COMP_WORDS <<< "${1//=/ = }"
    [[ $1 == *' ' ]] && COMP_WORDS+=('')
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) COMPREPLY=()
    "$function" wavelory-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    (( ${#COMPREPLY[@]} )) && printf '%s\n' "${COMPREPLY[@]}"
    echo '#end'
}
)";
    // Each line is wrapped in single quotes, so a case line must not contain one.
    for (const std::string& line : lines)
        script << "complete_line '" << line << "'\n";
    script.close();

    const std::string errors = driver / "errors";
    // The command runs inside `folder` so that path completion lists that folder's entries. --norc
    // and --noprofile keep the user's startup files out of the results, and stderr goes to a file
    // that must stay empty.
    const std::string command = "cd '" + folder + "' && bash --norc --noprofile '" +
        driver / "driver.bash" + "' 2>'" + errors + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    // Reads until the pipe reports no more data. A failed popen leaves pipe null, which skips the
    // loop and fails the check below.
    for (std::size_t read; pipe && (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, read);
    EXPECT_TRUE(pipe && ::pclose(pipe) == 0) << command;
    EXPECT_EQ(ReadText(errors), "");

    // Starts with one open group. Each "#end" sorts the open group and starts another, so N lines
    // give N+1 groups, and pop_back drops the empty last one.
    std::vector<std::vector<std::string>> offered(1);
    std::istringstream replies(out);
    for (std::string reply; std::getline(replies, reply);) {
        if (reply != "#end") {
            offered.back().push_back(reply);
            continue;
        }
        std::sort(offered.back().begin(), offered.back().end());
        offered.emplace_back();
    }
    offered.pop_back();
    // A count mismatch means the bash run stopped early or printed extra lines. The raw output is
    // shown to tell which.
    EXPECT_EQ(offered.size(), lines.size()) << out;
    // Resizing keeps the callers' indexing by line number valid, even when the count check above
    // failed.
    offered.resize(lines.size());
    return offered;
}

// Without bash-completion, and with it when it is installed, as the script
// takes its own way in each.
std::vector<bool> BashCompletionModes()
{
    // false comes first, so the run without bash-completion always happens. The run with it is
    // added only when the file exists.
    if (std::filesystem::exists(kBashCompletion))
        return {false, true};
    return {false};
}

// A folder with something of each kind the paths may be.
struct Sources {
    TempFolder folder;
    // The names mix upper and lower case extensions, one starts with a dash, and one sits in a
    // subfolder. The cases can then check that extensions match in any case, that "-n.swf" is
    // offered as a path only after "--", and that folders are offered.
    Sources()
    {
        std::filesystem::create_directories(folder / "sub");
        for (const char* name :
            {"a.swf", "B.FLV", "c.Swf", "-n.swf", "d.mp3", "E.MP3", "notes.txt", "sub/inner.flv"})
            folder.WriteFile(name, {});
    }
};

TEST(CompletionsTest, BashCompletesCommandsOptionsTheirValuesAndPaths)
{
    using Words = std::vector<std::string>;
    // What a convert or info path may complete to: the three movies whatever their case, the
    // dash-named movie, and the folder. The MP3s and notes.txt are left out.
    const Words movies{"-n.swf", "B.FLV", "a.swf", "c.Swf", "sub"};
    // What merge inputs may complete to: the MP3s in either case, plus the folder.
    const Words mp3s{"E.MP3", "d.mp3", "sub"};
    const struct {
        std::string line;
        Words offered;
    } cases[] = {
        {"wavelory-cli ", {"convert", "info", "merge"}},
        {"wavelory-cli c", {"convert"}},
        {"wavelory-cli -", {"--help", "--version", "-h"}},
        {"wavelory-cli convert -",
            {"--bitrate", "--checksums", "--gapless", "--help", "--jobs", "--json", "--names",
                "--output-dir", "--overwrite", "--quiet", "--resume", "--tag", "--to", "--verbose",
                "--version", "-h", "-j", "-o", "-q", "-v"}},
        {"wavelory-cli convert --jobs ", {}},
        {"wavelory-cli info --", {"--help", "--json", "--quiet", "--verbose", "--version"}},
        {"wavelory-cli merge -",
            {"--force", "--help", "--output", "--quiet", "--verbose", "--version", "-h", "-o", "-q",
                "-v"}},
        {"wavelory-cli convert --to ", {"flac", "mp3", "original", "wav"}},
        {"wavelory-cli convert --to=", {"flac", "mp3", "original", "wav"}},
        {"wavelory-cli convert --bitrate=1", {"112", "128", "144", "16", "160", "192"}},
        {"wavelory-cli convert --to=w", {"wav"}},
        {"wavelory-cli convert --names ", {"numbers", "symbols"}},
        {"wavelory-cli convert --names=s", {"symbols"}},
        {"wavelory-cli convert --to=wav ", movies},
        {"wavelory-cli info ", movies},
        {"wavelory-cli info sub/", {"sub/inner.flv"}},
        {"wavelory-cli merge ", mp3s},
        // The first command counts, not a value that looks like one.
        {"wavelory-cli merge -o info ", mp3s},
        {"wavelory-cli merge -o ",
            {"-n.swf", "B.FLV", "E.MP3", "a.swf", "c.Swf", "d.mp3", "notes.txt", "sub"}},
        {"wavelory-cli merge --output=n", {"notes.txt"}},
        // An output folder is a folder.
        {"wavelory-cli convert --output-dir ", {"sub"}},
        // Past "--" everything is a path.
        {"wavelory-cli convert -- -", {"-n.swf"}},
    };
    // All cases share one folder and one bash run per mode. Replies come back in the order of
    // `lines`, which matches `cases`.
    Sources sources;
    std::vector<std::string> lines;
    for (const auto& c : cases)
        lines.push_back(c.line);
    for (const bool withBashCompletion : BashCompletionModes()) {
        // The trace names the mode in any failure, since both modes check the same cases.
        SCOPED_TRACE(withBashCompletion ? "with bash-completion" : "without bash-completion");
        const std::vector<Words> offered =
            CompleteWithBash(lines, sources.folder.path(), withBashCompletion);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The expected list is sorted because CompleteWithBash sorts each reply, so the table
            // may list words in any order.
            Words expected = cases[i].offered;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(offered[i], expected) << "'" << cases[i].line << "'";
        }
    }
}

TEST(CompletionsTest, BashOffersOnlyWhatTheParserTakesWhereItIsOffered)
{
    // Each word offered for `line` takes the place of "{}" in `arguments`,
    // which the parser must then take; "mp3" fits as the value of every option
    // but the count of --jobs, the naming of --names and the kbit/s of
    // --bitrate.
    const struct {
        std::string line;
        std::vector<std::string> arguments;
    } cases[] = {
        {"wavelory-cli -", {"{}", "mp3"}},
        {"wavelory-cli convert -", {"convert", "{}", "mp3", "a.swf"}},
        {"wavelory-cli convert --to ", {"convert", "--to", "{}", "a.swf"}},
        {"wavelory-cli convert --names ", {"convert", "--names", "{}", "a.swf"}},
        {"wavelory-cli convert --bitrate ", {"convert", "--bitrate", "{}", "a.swf"}},
        {"wavelory-cli info -", {"info", "{}", "mp3", "a.swf"}},
        {"wavelory-cli merge -", {"merge", "-o", "out.mp3", "{}", "mp3", "a.mp3", "b.mp3"}},
    };
    Sources sources;
    std::vector<std::string> lines;
    for (const auto& c : cases)
        lines.push_back(c.line);
    for (const bool withBashCompletion : BashCompletionModes()) {
        SCOPED_TRACE(withBashCompletion ? "with bash-completion" : "without bash-completion");
        // One bash run per mode answers every line. The result is indexed in step with `cases`.
        const auto offered = CompleteWithBash(lines, sources.folder.path(), withBashCompletion);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            for (const std::string& word : offered[i]) {
                // Each offered word gets a fresh copy of the template, so the replacements made
                // for one word do not carry over to the next.
                std::vector<std::string> arguments = cases[i].arguments;
                std::replace(arguments.begin(), arguments.end(), std::string("{}"), word);
                // The jobs count must be a number from 1 to 1024, so "2" takes the place of "mp3"
                // for -j and --jobs.
                if (word == "--jobs" || word == "-j")
                    std::replace(
                        arguments.begin(), arguments.end(), std::string("mp3"), std::string("2"));
                // 128 is one of the accepted MP3 rates. No --to is given in these arguments, which
                // leaves the format at mp3, where --bitrate is allowed.
                if (word == "--bitrate")
                    std::replace(
                        arguments.begin(), arguments.end(), std::string("mp3"), std::string("128"));
                // merge takes one OUTPUT: the word stands for the first.
                if (word == "-o" || word == "--output")
                    arguments.erase(arguments.begin() + 1, arguments.begin() + 3);
                // --names takes only numbers or symbols, so "symbols" takes the place of "mp3".
                if (word == "--names")
                    std::replace(arguments.begin(), arguments.end(), std::string("mp3"),
                        std::string("symbols"));
                const cli::ParsedCommandLine parsed = cli::ParseCommandLine(arguments);
                // The message names the line, the word offered and the parser's reason, so one
                // failure shows which completion offers something the parser refuses.
                EXPECT_TRUE(parsed.options.has_value())
                    << "'" << cases[i].line << "' offers " << word
                    << ", which the parser refuses: " << parsed.error;
            }
        }
    }
}

TEST(CompletionsTest, ZshAndFishReadTheirFilesWhereTheyAreInstalled)
{
    const struct {
        const char* shell;
        std::string check;
    } shells[] = {
        {"zsh", "zsh -n '" + kCompletions + "/_wavelory-cli'"},
        {"fish", "fish --no-execute '" + kCompletions + "/wavelory-cli.fish'"},
    };
    bool any = false;
    for (const auto& shell : shells) {
        // "command -v" exits nonzero when the shell is not on PATH. That shell is then left out,
        // not failed.
        if (std::system(("command -v " + std::string(shell.shell) + " >/dev/null").c_str()) != 0)
            continue;
        any = true;
        // "zsh -n" and "fish --no-execute" read the file without running it, so only a file those
        // shells cannot parse fails.
        EXPECT_EQ(std::system(shell.check.c_str()), 0) << shell.check;
    }
    // The test counts as skipped, not passed, when neither check could run.
    if (!any)
        GTEST_SKIP() << "neither zsh nor fish is installed";
}

} // namespace
} // namespace wavelory
