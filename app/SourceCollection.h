#pragma once

#include "core/common/SoundRecords.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wavelory {

// The sources in the order they were added, which is the order of their
// ids; owns them.
using SourceCollection = std::vector<std::unique_ptr<SourceFile>>;

// A new id for a source or an output. Ids grow from 1 and are never given
// twice in a run, so a row naming a record that is gone names nothing; 0
// names nothing at all.
std::uint64_t NewRecordId();

// The entry whose path is `path` by the platform's rule, or nullptr.
SourceFile* FindSource(const SourceCollection& sources, const std::string& path);
// The entry with `id`, or nullptr.
SourceFile* FindSourceById(const SourceCollection& sources, std::uint64_t id);
// The output of `source` with `id`, or nullptr.
const ExtractedSound* FindOutputById(const SourceFile& source, std::uint64_t id);

// Makes a conversion's outputs the source's, each with a new id.
void StoreOutputs(SourceFile& source, std::vector<ExtractedSound> outputs);
// Drops the output with `id` from the source's outputs; the others keep
// their ids. False when there is none.
bool RemoveOutput(SourceFile& source, std::uint64_t id);

} // namespace wavelory
