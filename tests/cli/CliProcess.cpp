/*
 * Runs the command-line program as a child process for the tests, with its standard output and
 * error sent to two files in a private temporary folder, and optionally under setpriv so that root
 * gives up its rights. The constructor spawns the child. Running, Pause and Wait reap it through
 * waitpid and pass the raw result to Ended, which sets status_ from -1 to a real value. Signal and
 * the destructor act only while status_ is still -1. The out() and err() calls read the files, so
 * they are complete only once the child has ended.
 */
#include "tests/cli/CliProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn so that the child inherits the test's environment.
extern char** environ;

namespace wavelory::test {
namespace {

// The program that drops root's rights before it runs the command line.
constexpr const char* kSetpriv = "/usr/bin/setpriv";

} // namespace

std::string ReadText(const std::string& path)
{
    // Binary mode keeps the bytes exactly as written, which matters when a test compares MP3 data
    // written to standard output.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool CanRunUnprivileged()
{
    // Without root there are no rights to drop; as root, setpriv must be present and executable.
    return ::geteuid() != 0 || ::access(kSetpriv, X_OK) == 0;
}

// captured_ is declared before the two paths, so it is constructed first and can serve as their
// base.
CliProcess::CliProcess(
    const std::vector<std::string>& arguments, const std::string& folder, RunAs user)
    : outPath_(captured_ / "out")
    , errPath_(captured_ / "err")
{
    const bool dropRights = user == RunAs::Unprivileged && ::geteuid() == 0;
    std::vector<std::string> argv{WAVELORY_CLI_PATH};
    if (dropRights)
        argv.insert(argv.begin(), {kSetpriv, "--reuid=65534", "--regid=65534", "--clear-groups"});
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // The pointers refer into argv's strings, so argv must outlive posix_spawn. The trailing null
    // ends the list, as exec requires.
    std::vector<char*> pointers;
    for (std::string& argument : argv)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(
        &actions, 1, outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(
        &actions, 2, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // If spawning fails, pid_ is -1, and every other method then treats the object as having no
    // process. For example, Wait returns -1.
    if (posix_spawn(&pid_, dropRights ? kSetpriv : WAVELORY_CLI_PATH, &actions, nullptr,
            pointers.data(), environ) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
}

CliProcess::~CliProcess()
{
    // The destructor kills only a child that has not been reaped, then waits for it so that no
    // zombie is left behind.
    if (pid_ > 0 && status_ < 0) {
        ::kill(pid_, SIGKILL);
        Wait();
    }
}

void CliProcess::Signal(int number) const
{
    if (pid_ > 0 && status_ < 0)
        ::kill(pid_, number);
}

bool CliProcess::Pause()
{
    if (pid_ <= 0 || status_ >= 0)
        return false;
    ::kill(pid_, SIGSTOP);
    int raw = 0;
    // WUNTRACED makes waitpid return on a stop as well as on an end. The call is retried when a
    // signal interrupts it.
    while (::waitpid(pid_, &raw, WUNTRACED) < 0 && errno == EINTR) { }
    if (WIFSTOPPED(raw))
        return true;
    Ended(raw);
    return false;
}

bool CliProcess::Running()
{
    if (pid_ <= 0 || status_ >= 0)
        return false;
    int raw = 0;
    // WNOHANG returns 0 while the child still runs. Any result other than pid_ counts as still
    // running.
    if (::waitpid(pid_, &raw, WNOHANG) != pid_)
        return true;
    Ended(raw);
    return false;
}

int CliProcess::Wait()
{
    if (pid_ <= 0)
        return -1;
    if (status_ < 0) {
        int raw = 0;
        while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) { }
        Ended(raw);
    }
    return status_;
}

int CliProcess::WaitForSignal()
{
    Wait();
    return signal_;
}

void CliProcess::Ended(int raw)
{
    signal_ = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
    // SIGTERM (15) gives signal_ 15 and status_ 143, while exit(1) gives status_ 1 and signal_ 0.
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + signal_;
}

std::string CliProcess::out() const
{
    return ReadText(outPath_);
}

std::string CliProcess::err() const
{
    return ReadText(errPath_);
}

CliResult RunCli(const std::vector<std::string>& arguments, const std::string& folder, RunAs user)
{
    CliProcess process(arguments, folder, user);
    CliResult result;
    result.status = process.Wait();
    result.out = process.out();
    result.err = process.err();
    return result;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // "a\nb\n" yields {"a", "b"}, and "a\nb" yields only {"a"}, because text after the last
    // newline is dropped.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

} // namespace wavelory::test
