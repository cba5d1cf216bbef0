#include "tests/app/SourceFixtures.h"
#include "tests/cli/CliProcess.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/FlvBuilder.h"
#include "tests/support/TempFolder.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <pty.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

// How the program meets the shell around it: the signal it ends by, and the
// escape codes it writes to a terminal.
namespace wavelory {
namespace {

using test::TempFolder;

// Three minutes of stereo PCM at 44100 Hz: long enough to encode to MP3
// that a signal finds it running.
test::Bytes LongFlv()
{
    test::Bytes second;
    for (const std::int16_t sample : test::Sines(44100, 2, 44100, {440, 550}))
        test::AppendU16(second, static_cast<std::uint16_t>(sample));
    test::FlvBuilder video;
    for (int i = 0; i < 180; ++i)
        video.Audio({3, 3, true, true}, second);
    return video.bytes();
}

// Starts converting `source` in `folder` and returns a moment later, while
// it is still being encoded.
std::unique_ptr<test::CliProcess> StartConverting(const TempFolder& folder)
{
    auto process = std::make_unique<test::CliProcess>(
        std::vector<std::string>{"convert", "--to", "mp3", "--json", "long.flv"}, folder.path());
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (process->Running() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return process;
}

// Stopped by a signal, the program cleans up and then ends by that signal,
// as a shell expects ($? is 130 after Ctrl-C, and a loop around it stops);
// a second signal during the cleaning ends it by that one at once.
TEST(ShellTest, AStopSignalEndsTheProgramByItselfOnceCleanedUp)
{
    const test::Bytes source = LongFlv();
    const struct {
        int first;
        int second; // 0: none
    } cases[] = {{SIGINT, 0}, {SIGTERM, 0}, {SIGHUP, 0}, {SIGINT, SIGTERM}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "signals " << c.first << " and " << c.second);
        TempFolder folder;
        folder.WriteFile("long.flv", source);
        const std::unique_ptr<test::CliProcess> process = StartConverting(folder);
        if (c.second == 0) {
            ASSERT_TRUE(process->Running()) << "the conversion ended before the signal";
            process->Signal(c.first);
            EXPECT_EQ(process->WaitForSignal(), c.first);
            // The result printed before the end reached its file.
            EXPECT_NE(process->out().find(R"("status":"cancelled")"), std::string::npos)
                << process->out();
        } else {
            // Both arrive while the program is stopped, so that it cannot
            // finish its cleaning between them.
            ASSERT_TRUE(process->Pause()) << "the conversion ended before the signals";
            process->Signal(c.first);
            process->Signal(c.second);
            process->Signal(SIGCONT);
            const int signal = process->WaitForSignal();
            EXPECT_TRUE(signal == c.first || signal == c.second) << signal;
        }
        EXPECT_EQ(folder.List(), std::vector<std::string>{"long.flv"});
    }
}

// A signal ignored when the program starts, as nohup ignores SIGHUP and a
// shell its background jobs' SIGINT, stays ignored.
TEST(ShellTest, ASignalIgnoredFromTheStartStaysIgnored)
{
    TempFolder folder;
    folder.WriteFile("long.flv", LongFlv());
    struct sigaction ignore { };
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous { };
    ::sigaction(SIGHUP, &ignore, &previous);
    const std::unique_ptr<test::CliProcess> process = StartConverting(folder);
    ::sigaction(SIGHUP, &previous, nullptr);
    process->Signal(SIGHUP);
    EXPECT_EQ(process->WaitForSignal(), 0);
    EXPECT_EQ(process->Wait(), 0) << process->err();
    EXPECT_EQ(folder.List(), (std::vector<std::string>{"long.flv", "long.mp3"}));
}

// Everything the program writes to a terminal whose TERM and NO_COLOR are
// `term` and `noColor` (null: unset), converting a small video there.
std::string ConvertOnTerminal(const char* term, const char* noColor)
{
    TempFolder folder;
    folder.WriteFile("a.flv", test::PcmFlv());
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string text = *variable;
        if (text.rfind("TERM=", 0) != 0 && text.rfind("NO_COLOR=", 0) != 0)
            environment.push_back(text);
    }
    if (term != nullptr)
        environment.push_back(std::string("TERM=") + term);
    if (noColor != nullptr)
        environment.push_back(std::string("NO_COLOR=") + noColor);
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string program = WAVELORY_CLI_PATH;
    std::vector<std::string> arguments{program, "convert", "--to", "wav", "a.flv"};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    winsize size{};
    size.ws_col = 100;
    size.ws_row = 24;
    int terminal = -1;
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, &size);
    if (pid == 0) {
        if (::chdir(folder.path().c_str()) == 0)
            ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    EXPECT_GT(pid, 0) << std::strerror(errno);
    if (pid <= 0)
        return {};
    // The terminal reads EIO once the program, its only writer, has ended.
    std::string written;
    char buffer[4096];
    for (;;) {
        const ssize_t read = ::read(terminal, buffer, sizeof buffer);
        if (read > 0)
            written.append(buffer, static_cast<std::size_t>(read));
        else if (read == 0 || errno != EINTR)
            break;
    }
    ::close(terminal);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << written;
    return written;
}

// A carriage return that the terminal did not put before a newline: the
// progress line going back to redraw itself.
bool RedrawsInPlace(const std::string& written)
{
    for (std::size_t at = written.find('\r'); at != std::string::npos;
         at = written.find('\r', at + 1)) {
        if (at + 1 == written.size() || written[at + 1] != '\n')
            return true;
    }
    return false;
}

TEST(ShellTest, TheProgressLineKeepsToWhatTheTerminalTakes)
{
    const struct {
        const char* term;
        const char* noColor;
        bool redraws;
        bool escapes;
    } cases[] = {
        {"xterm", nullptr, true, true},
        {"xterm", "", true, false},
        {"xterm", "1", true, false},
        {"dumb", nullptr, false, false},
        {nullptr, nullptr, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "TERM " << (c.term ? c.term : "unset") << ", NO_COLOR "
                                        << (c.noColor ? c.noColor : "unset"));
        const std::string written = ConvertOnTerminal(c.term, c.noColor);
        EXPECT_NE(written.find("a.wav"), std::string::npos) << written;
        EXPECT_EQ(RedrawsInPlace(written), c.redraws) << testing::PrintToString(written);
        EXPECT_EQ(written.find('\x1b') != std::string::npos, c.escapes)
            << testing::PrintToString(written);
    }
}

} // namespace
} // namespace wavelory
