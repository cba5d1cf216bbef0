#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace wavelory {

// An open file, closed when the object goes away. Unbuffered: every call is
// one system call, so callers write in large blocks. Offsets and sizes are
// 64-bit throughout.
class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Each of these opens regular files only. Nothing when the system refuses
    // (`error`, when given, then holds its error number: EISDIR for a folder,
    // ENXIO for anything else that is no regular file).
    //
    // Creates the file, or empties an existing one, for reading and writing.
    static std::optional<File> CreateOrReplace(const std::string& path, int* error = nullptr);
    // Creates a file that does not exist yet; fails when anything, even a
    // dangling link, already has the name, so no file is ever replaced.
    static std::optional<File> CreateNew(const std::string& path, int* error = nullptr);
    // An anonymous file in memory (memfd), for data that a reader of files
    // is to read: `bytes` written, the offset back at the start.
    static std::optional<File> InMemory(std::span<const std::uint8_t> bytes, int* error = nullptr);
    // From now on the bytes before the current offset are given back to the
    // system as reads pass them: for a file in memory (InMemory) that one
    // reader reads once, front to back, so that it holds no more than what
    // is still to be read. They read as zeros afterwards.
    void DiscardWhatIsRead() { discardRead_ = true; }
    // A second descriptor of the same open file and range, for a second
    // reader; positions are shared, so readers use ReadAt. Nothing when the
    // system refuses.
    std::optional<File> Duplicate() const;
    // Opens an existing file for reading only.
    static std::optional<File> OpenForReading(const std::string& path, int* error = nullptr);

    bool IsOpen() const { return fd_ >= 0; }
    // The descriptor, for the system calls this class does not wrap; -1 when
    // closed. The file keeps owning it.
    int Descriptor() const { return fd_; }

    // Reads up to `size` bytes at the current offset; fewer only at the end
    // of the file. Nothing on a read error.
    std::optional<std::size_t> Read(void* data, std::size_t size);
    // Reads up to `size` bytes at `offset` without moving the current offset.
    std::optional<std::size_t> ReadAt(std::uint64_t offset, void* data, std::size_t size);
    // Writes all `size` bytes at the current offset, or fails.
    bool Write(const void* data, std::size_t size);
    // Writes all `size` bytes at `offset` without moving the current offset.
    bool WriteAt(std::uint64_t offset, const void* data, std::size_t size);
    // Moves the current offset, counted from the start of the file.
    bool Seek(std::uint64_t offset);
    std::optional<std::uint64_t> Size() const;
    // The current offset.
    std::optional<std::uint64_t> Position() const;
    bool Truncate(std::uint64_t size);
    // Writes are unbuffered, so this only reports whether the file is open;
    // it deliberately does not force the data to the disk, which would cost
    // a disk round trip per output file in batches of thousands.
    bool Flush();
    // Tells the system the file will be read from start to end, so that it
    // reads ahead generously. Only a hint.
    void AdviseSequential();
    // Both are open on one and the same file, whatever names led to it.
    bool SameFileAs(const File& other) const;
    void Close();

    // The system's error number of the first call on this file that failed
    // (a read, write, seek, size or truncation; a call on a closed file
    // counts as EBADF), kept so that whoever learns of a failure later, after
    // layers of buffering, can still tell why. 0 while none has failed.
    int Error() const { return error_; }

    // Takes ownership of an open descriptor.
    static File FromDescriptor(int fd);

    // From now on the file reads as its `length` bytes from `offset` alone
    // (fewer where it ends first): reads, sizes, positions and seeks count
    // from `offset` and stop at the end of the range, the current offset
    // moving to its start. For a movie appended to another file. Writes are
    // not restricted.
    void Restrict(std::uint64_t offset, std::uint64_t length);

private:
    explicit File(int fd)
        : fd_(fd)
    {
    }

    // Whether a write of `size` bytes moved them all; notes why not.
    bool Written(std::optional<std::size_t> done, std::size_t size);
    // Keeps `error` as the first error, if none came before.
    void NoteError(int error) const
    {
        if (error_ == 0)
            error_ = error;
    }

    // Gives back the whole megabytes before `offset` not given back yet.
    void DiscardBefore(std::uint64_t offset);
    // The byte past the range that reads may reach, counted in the whole file.
    std::uint64_t RangeEnd() const;

    int fd_ = -1;
    mutable int error_ = 0; // Size() is const
    // The range Restrict set: the whole file unless restricted.
    std::uint64_t rangeStart_ = 0;
    std::uint64_t rangeLength_ = UINT64_MAX;
    bool discardRead_ = false;
    std::uint64_t discarded_ = 0; // the bytes before this are given back
};

} // namespace wavelory
