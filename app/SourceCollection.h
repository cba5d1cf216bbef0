#pragma once

#include "core/common/SoundRecords.h"

#include <memory>
#include <string>
#include <vector>

namespace wavelory {

// The sources in the order they were added; owns them.
using SourceCollection = std::vector<std::unique_ptr<SourceFile>>;

// The entry whose path is `path` by the platform's rule, or nullptr.
SourceFile* FindSource(const SourceCollection& sources, const std::string& path);

} // namespace wavelory
