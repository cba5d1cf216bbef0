#pragma once

#include "core/common/File.h"

#include <cstdint>
#include <string>
#include <taglib/tiostream.h>

namespace wavelory {

// TagLib's view of one of our open files, so that it edits an output that
// has no name yet (an O_TMPFILE, or a hidden temporary) through the
// descriptor the pipeline wrote it by. Reopening "/proc/self/fd/N" by name
// would also work, but needs /proc, takes a second descriptor per output,
// and leaves TagLib a path to a file that is not the output's.
//
// Reads and writes go to the stream's own position (pread, pwrite), never
// the file's offset. Moving the tail of the file for an insertion or a
// removal goes in pieces of a bounded size, whatever the file's length. A
// failure is remembered (Failed), the file's Error() says why, and every
// later call does nothing.
class FileDescriptorStream final : public TagLib::IOStream {
public:
    // `file` must be open for reading and writing and outlive the stream.
    explicit FileDescriptorStream(File& file);

    TagLib::FileName name() const override { return name_.c_str(); }
    TagLib::ByteVector readBlock(unsigned long length) override;
    void writeBlock(const TagLib::ByteVector& data) override;
    void insert(const TagLib::ByteVector& data, unsigned long start = 0,
        unsigned long replace = 0) override;
    void removeBlock(unsigned long start = 0, unsigned long length = 0) override;
    bool readOnly() const override { return false; }
    bool isOpen() const override { return file_.IsOpen(); }
    void seek(long offset, Position p = Beginning) override;
    long tell() const override;
    long length() override;
    void truncate(long length) override;

    bool Failed() const { return failed_; }

private:
    // Moves the bytes from `from` to the end of the file to `to`.
    bool MoveTail(std::uint64_t from, std::uint64_t to);
    std::uint64_t Size();

    File& file_;
    std::string name_;
    std::uint64_t position_ = 0;
    bool failed_ = false;
};

} // namespace wavelory
