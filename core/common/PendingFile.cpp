#include "core/common/PendingFile.h"

#include "core/common/Concat.h"
#include "core/common/FileSystem.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/random.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace wavelory {
namespace {

// Random names collide only by chance; a handful of tries settles it.
constexpr int kNameAttempts = 100;

int OpenRetrying(const char* path, int flags)
{
    int fd;
    do {
        // 0666: the umask and a default ACL apply as to any new file.
        fd = ::open(path, flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// An unnamed file is linked through /proc, which works without privileges;
// with no /proc it could never get its name, so it is not made at all.
bool ProcFdReachable()
{
    static const bool reachable = ::access("/proc/self/fd", X_OK) == 0;
    return reachable;
}

std::string RandomSuffix()
{
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6] = {};
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        // Only uniqueness matters (the create is exclusive), not secrecy.
        static std::atomic<unsigned> counter{0};
        auto seed = static_cast<unsigned long long>(
            std::chrono::steady_clock::now().time_since_epoch().count());
        seed ^= (static_cast<unsigned long long>(::getpid()) << 32) + counter++;
        for (unsigned char& byte : bytes) {
            byte = static_cast<unsigned char>(seed);
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        }
    }
    std::string suffix;
    for (const unsigned char byte : bytes)
        suffix += kAlphabet[byte % (sizeof kAlphabet - 1)];
    return suffix;
}

// A hidden name in `folder` for a file not yet complete.
std::string HiddenPartName(const std::string& folder)
{
    return files::JoinPath(folder, Concat(".wavelory-", RandomSuffix(), ".part"));
}

// The name under which the system links an open, unnamed file.
std::string DescriptorPath(int fd)
{
    return Concat("/proc/self/fd/", std::to_string(fd));
}

// rename() that refuses an existing target; -1 with errno as renameat2 sets
// it, ENOSYS where the system has no such call.
int RenameNoReplace(const std::string& from, const std::string& to)
{
#ifdef SYS_renameat2
    constexpr unsigned kNoReplace = 1; // RENAME_NOREPLACE
    return static_cast<int>(
        ::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), kNoReplace));
#else
    errno = ENOSYS;
    return -1;
#endif
}

bool Unsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EPERM;
}

} // namespace

PendingFile::PendingFile(File file, std::string temporaryPath)
    : file_(std::move(file))
    , temporaryPath_(std::move(temporaryPath))
    , pending_(true)
{
}

PendingFile::~PendingFile()
{
    Discard();
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : file_(std::move(other.file_))
    , temporaryPath_(std::move(other.temporaryPath_))
    , pending_(std::exchange(other.pending_, false))
    , linkError_(std::exchange(other.linkError_, 0))
{
    other.temporaryPath_.clear();
}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept
{
    if (this != &other) {
        Discard();
        file_ = std::move(other.file_);
        temporaryPath_ = std::move(other.temporaryPath_);
        other.temporaryPath_.clear();
        pending_ = std::exchange(other.pending_, false);
        linkError_ = std::exchange(other.linkError_, 0);
    }
    return *this;
}

std::optional<PendingFile> PendingFile::Create(const std::string& folder, Method method, int* error)
{
    const auto refuse = [error](int code) -> std::optional<PendingFile> {
        if (error)
            *error = code;
        return std::nullopt;
    };
    if (folder.empty())
        return refuse(ENOENT);
    if (method == Method::Best && ProcFdReachable()) {
        const int fd = OpenRetrying(folder.c_str(), O_TMPFILE | O_RDWR);
        if (fd >= 0)
            return PendingFile(File::FromDescriptor(fd), {});
        // Unsupported by the file system (EOPNOTSUPP, EISDIR on old kernels,
        // EINVAL...) or any other refusal: the named file decides.
    }
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string path = HiddenPartName(folder);
        const int fd = OpenRetrying(path.c_str(), O_RDWR | O_CREAT | O_EXCL);
        if (fd >= 0)
            return PendingFile(File::FromDescriptor(fd), std::move(path));
        if (errno != EEXIST)
            return refuse(errno);
    }
    return refuse(EEXIST);
}

PendingFile::LinkResult PendingFile::LinkAs(const std::string& path)
{
    linkError_ = 0;
    if (!pending_ || path.empty())
        return LinkResult::Failed;
    const auto fail = [this](int error) {
        linkError_ = error;
        return LinkResult::Failed;
    };

    if (temporaryPath_.empty()) {
        const int fd = file_.Descriptor();
        if (fd < 0) {
            // Closed by the caller: the unnamed file is gone with it.
            pending_ = false;
            return LinkResult::Failed;
        }
        // link() never replaces its target, a dangling symbolic link included.
        const std::string self = DescriptorPath(fd);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            pending_ = false;
            return LinkResult::Linked;
        }
        return errno == EEXIST ? LinkResult::NameTaken : fail(errno);
    }

    const auto linked = [this] {
        pending_ = false;
        temporaryPath_.clear();
        return LinkResult::Linked;
    };
    if (RenameNoReplace(temporaryPath_, path) == 0)
        return linked();
    if (errno == EEXIST)
        return LinkResult::NameTaken;
    if (!Unsupported(errno))
        return fail(errno);

    // No exclusive rename on this file system: a hard link refuses an
    // existing name just as well.
    if (::link(temporaryPath_.c_str(), path.c_str()) == 0) {
        ::unlink(temporaryPath_.c_str());
        return linked();
    }
    if (errno == EEXIST)
        return LinkResult::NameTaken;
    if (!Unsupported(errno))
        return fail(errno);

    // No hard links either: claim the name with an empty file of our own,
    // then rename over that one only.
    const int claim = OpenRetrying(path.c_str(), O_WRONLY | O_CREAT | O_EXCL);
    if (claim < 0)
        return errno == EEXIST ? LinkResult::NameTaken : fail(errno);
    ::close(claim);
    if (::rename(temporaryPath_.c_str(), path.c_str()) == 0)
        return linked();
    const int error = errno;
    ::unlink(path.c_str());
    return fail(error);
}

PendingFile::LinkResult PendingFile::ReplaceAs(const std::string& path)
{
    linkError_ = 0;
    if (!pending_ || path.empty())
        return LinkResult::Failed;
    const auto fail = [this](int error) {
        linkError_ = error;
        return LinkResult::Failed;
    };
    // An unnamed file gets a hidden name of its own first: only a rename
    // replaces the old file in one step.
    bool namedHere = false;
    if (temporaryPath_.empty()) {
        const int fd = file_.Descriptor();
        if (fd < 0) {
            pending_ = false;
            return LinkResult::Failed;
        }
        const std::string self = DescriptorPath(fd);
        const std::string folder = files::ParentFolder(path);
        for (int attempt = 0; attempt < kNameAttempts && !namedHere; ++attempt) {
            std::string hidden = HiddenPartName(folder.empty() ? std::string(".") : folder);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) ==
                0) {
                temporaryPath_ = std::move(hidden);
                namedHere = true;
            } else if (errno != EEXIST) {
                return fail(errno);
            }
        }
        if (!namedHere)
            return fail(EEXIST);
    }
    if (::rename(temporaryPath_.c_str(), path.c_str()) != 0) {
        const int error = errno;
        if (namedHere) {
            ::unlink(temporaryPath_.c_str()); // unnamed again, still pending
            temporaryPath_.clear();
        }
        return fail(error);
    }
    pending_ = false;
    temporaryPath_.clear();
    return LinkResult::Linked;
}

void PendingFile::Discard()
{
    file_.Close();
    if (pending_ && !temporaryPath_.empty())
        ::unlink(temporaryPath_.c_str());
    temporaryPath_.clear();
    pending_ = false;
}

} // namespace wavelory
