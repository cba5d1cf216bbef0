#pragma once

#include <string>
#include <vector>

namespace wavelory {

class File;

// Joins `inputs`, in order, into `output`. Each input is copied byte for
// byte, except that an ID3v2 tag at its start (a few stacked ones) and a
// Xing or Info frame that opens its audio are left out: in the middle of
// the join a tag would be junk to a player, and an Info frame's length
// would be that of one piece. Tags anywhere else, an ID3v1 tag at the end
// among them, stay where they are. Refuses, touching nothing, when
// `output` is one of the inputs (by identity, so other spellings and links
// count) or there are no inputs. Any existing output is replaced; on any
// failure the output is deleted.
bool MergeMp3Files(const std::vector<std::string>& inputs, const std::string& output);

// Writes the join of `inputs` (as MergeMp3Files makes it) at the current
// offset of `out`, which may be a pipe. False on a read or write error, or
// when an input is `out` itself.
bool WriteJoinedMp3(const std::vector<std::string>& inputs, File& out);

} // namespace wavelory
