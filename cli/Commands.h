#pragma once

#include "cli/CommandLine.h"

namespace wavelory::cli {

// Each returns the program's exit status.
int RunConvert(const Options& options);
int RunInfo(const Options& options);
int RunMerge(const Options& options);

} // namespace wavelory::cli
