#pragma once

#include "tests/support/TempFolder.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace wavelory::test {

// Who runs the program: the test's own user, or (when that is root, who
// reads and writes every folder whatever its permissions) the unprivileged
// user "nobody", so that a folder's permissions count.
enum class RunAs { Self, Unprivileged };

// Whether RunAs::Unprivileged can be had: not root, or root with setpriv.
// The folders such a run works in must be open to others.
bool CanRunUnprivileged();

// wavelory-cli run as its own process, its output caught in files.
class CliProcess {
public:
    // Starts the program with `arguments` in the working folder `folder`.
    CliProcess(const std::vector<std::string>& arguments, const std::string& folder,
        RunAs user = RunAs::Self);
    ~CliProcess();
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    void Signal(int number) const;
    // Stops the program and returns once it has stopped (false when it ended
    // instead): signals sent meanwhile wait until Signal(SIGCONT).
    bool Pause();
    // Waits for the end; the exit status, or 128 + the signal that ended it.
    int Wait();
    // Waits for the end; the signal that ended the program, 0 when it exited
    // (with a status of 128 + a signal or not).
    int WaitForSignal();
    bool Running();

    std::string out() const;
    std::string err() const;

private:
    // Keeps what waitpid said of the end.
    void Ended(int raw);

    TempFolder captured_; // apart, so that the output files stay out of the way
    pid_t pid_ = -1;
    int status_ = -1;
    int signal_ = 0;
    std::string outPath_;
    std::string errPath_;
};

struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the program to its end.
CliResult RunCli(
    const std::vector<std::string>& arguments, const std::string& folder, RunAs user = RunAs::Self);

// A whole file as text; empty when it cannot be read.
std::string ReadText(const std::string& path);

// The lines of a program's output, without their newlines.
std::vector<std::string> Lines(const std::string& text);

} // namespace wavelory::test
