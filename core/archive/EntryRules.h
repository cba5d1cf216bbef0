#pragma once

#include "core/common/SoundRecords.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What an archive's entry is taken for, judged by its name and first bytes.
namespace wavelory::archives {

// The kind its name gives an entry (.swf, .flv, any case); nothing for
// other names.
std::optional<SourceKind> KindByName(std::string_view path);
// The entry's file name has no extension, so its first bytes decide.
bool LacksExtension(std::string_view path);
// How many first bytes KindBySignature looks at.
inline constexpr std::size_t kSignatureSize = 3;
// The kind whose signature the bytes begin with (FWS, CWS, ZWS; FLV).
std::optional<SourceKind> KindBySignature(std::string_view bytes);
// The path is absolute (also in Windows' forms) or has a ".." component,
// counting '\' as a separator too, as archives made on Windows have them.
bool PathLeavesArchive(std::string_view path);
// A count of bytes as a person reads it: "512 MiB", "64 KiB", "1000 bytes".
std::string DescribeBytes(std::uint64_t bytes);

} // namespace wavelory::archives
