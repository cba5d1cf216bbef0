#include "cli/Manifest.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace wavelory::cli {
namespace {

// A line longer than this is no line this program wrote.
constexpr std::size_t kMaxLineBytes = 16 * 1024 * 1024;

// Reads one JSON line front to back; every step checks the bounds.
class LineReader {
public:
    explicit LineReader(std::string_view text)
        : text_(text)
    {
    }

    void SkipSpace()
    {
        while (at_ < text_.size() &&
            (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' || text_[at_] == '\n'))
            ++at_;
    }
    bool Take(char c)
    {
        SkipSpace();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    bool AtEnd()
    {
        SkipSpace();
        return at_ == text_.size();
    }
    char Peek()
    {
        SkipSpace();
        return at_ < text_.size() ? text_[at_] : '\0';
    }

    std::optional<std::string> String()
    {
        if (!Take('"'))
            return std::nullopt;
        std::string out;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"')
                return out;
            if (static_cast<unsigned char>(c) < 0x20)
                return std::nullopt;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size())
                return std::nullopt;
            const char escape = text_[at_++];
            switch (escape) {
            case '"':
            case '\\':
            case '/':
                out += escape;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                std::optional<std::uint32_t> code = Hex4();
                if (!code)
                    return std::nullopt;
                if (*code >= 0xD800 && *code <= 0xDBFF && at_ + 1 < text_.size() &&
                    text_[at_] == '\\' && text_[at_ + 1] == 'u') {
                    at_ += 2;
                    const std::optional<std::uint32_t> low = Hex4();
                    if (!low || *low < 0xDC00 || *low > 0xDFFF)
                        return std::nullopt;
                    *code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
                }
                AppendUtf8(out, *code);
                break;
            }
            default:
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    // A value of any kind: a whole number comes back in `number`, a text in
    // `text`; anything else is only skipped.
    bool Value(std::optional<std::string>& text, std::optional<std::int64_t>& number)
    {
        const char c = Peek();
        if (c == '"') {
            text = String();
            return text.has_value();
        }
        if (c == '{' || c == '[')
            return SkipNested();
        if (c == '-' || (c >= '0' && c <= '9')) {
            const std::size_t start = at_;
            while (at_ < text_.size() &&
                std::string_view("+-.eE0123456789").find(text_[at_]) != std::string_view::npos)
                ++at_;
            std::int64_t value = 0;
            const auto [end, error] =
                std::from_chars(text_.data() + start, text_.data() + at_, value);
            if (error == std::errc() && end == text_.data() + at_)
                number = value;
            return true;
        }
        for (const std::string_view word : {"true", "false", "null"}) {
            if (text_.substr(at_, word.size()) == word) {
                at_ += word.size();
                return true;
            }
        }
        return false;
    }

private:
    std::optional<std::uint32_t> Hex4()
    {
        if (at_ + 4 > text_.size())
            return std::nullopt;
        std::uint32_t code = 0;
        const auto [end, error] =
            std::from_chars(text_.data() + at_, text_.data() + at_ + 4, code, 16);
        if (error != std::errc() || end != text_.data() + at_ + 4)
            return std::nullopt;
        at_ += 4;
        return code;
    }

    static void AppendUtf8(std::string& out, std::uint32_t code)
    {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // Skips an array or object, its brackets matched on a stack of their
    // own rather than by recursion, however deep it nests. Only the brackets
    // are checked, which is all a skipped value needs.
    bool SkipNested()
    {
        std::string open;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '"') {
                if (!String())
                    return false;
                continue;
            }
            ++at_;
            if (c == '{' || c == '[') {
                open += c;
            } else if (c == '}' || c == ']') {
                if (open.empty() || open.back() != (c == '}' ? '{' : '['))
                    return false;
                open.pop_back();
                if (open.empty())
                    return true;
            }
        }
        return false;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

} // namespace

std::optional<ManifestEntry> ParseManifestLine(std::string_view line)
{
    LineReader reader(line);
    if (!reader.Take('{'))
        return std::nullopt;
    ManifestEntry entry;
    bool source = false;
    bool status = false;
    if (!reader.Take('}')) {
        do {
            const std::optional<std::string> key = reader.String();
            if (!key || !reader.Take(':'))
                return std::nullopt;
            std::optional<std::string> text;
            std::optional<std::int64_t> number;
            if (!reader.Value(text, number))
                return std::nullopt;
            if (*key == "source" && text) {
                entry.source = std::move(*text);
                source = true;
            } else if (*key == "status" && text) {
                entry.status = std::move(*text);
                status = true;
            } else if (*key == "size") {
                entry.size = number;
            } else if (*key == "mtime") {
                entry.mtime = number;
            }
        } while (reader.Take(','));
        if (!reader.Take('}'))
            return std::nullopt;
    }
    if (!reader.AtEnd() || !source || !status)
        return std::nullopt;
    return entry;
}

bool StatusSaysConverted(std::string_view status)
{
    // Damage in the source makes the same partial result every time.
    if (status == "converted" || status == "partial")
        return true;
    constexpr std::string_view kSounds = " Sound(s)";
    if (status.size() <= kSounds.size() || !status.ends_with(kSounds))
        return false;
    const std::string_view count = status.substr(0, status.size() - kSounds.size());
    return count.find_first_not_of("0123456789") == std::string_view::npos;
}

std::optional<FileStamp> StampOf(const std::string& path)
{
    struct stat info { };
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileStamp{static_cast<std::int64_t>(info.st_size),
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

ConvertedSources ReadManifest(
    const std::string& path, const std::function<void(std::size_t line)>& malformed)
{
    ConvertedSources converted;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    for (std::size_t number = 1; std::getline(in, line); ++number) {
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        const std::optional<ManifestEntry> entry =
            line.size() <= kMaxLineBytes ? ParseManifestLine(line) : std::nullopt;
        if (!entry) {
            if (malformed)
                malformed(number);
            continue;
        }
        if (StatusSaysConverted(entry->status) && entry->size && entry->mtime)
            converted[entry->source] = FileStamp{*entry->size, *entry->mtime};
        else
            converted.erase(entry->source);
    }
    return converted;
}

std::optional<ManifestAppender> ManifestAppender::Open(const std::string& path, int* error)
{
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (error)
            *error = errno;
        return std::nullopt;
    }
    return ManifestAppender(fd);
}

ManifestAppender::ManifestAppender(ManifestAppender&& other) noexcept
    : fd_(std::exchange(other.fd_, -1))
{
}

ManifestAppender& ManifestAppender::operator=(ManifestAppender&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

ManifestAppender::~ManifestAppender()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool ManifestAppender::Append(const std::string& line)
{
    // One write per line: with O_APPEND the whole line lands at the end even
    // when another run appends to the same file.
    const std::string whole = line + "\n";
    std::size_t done = 0;
    while (done < whole.size()) {
        const ssize_t written = ::write(fd_, whole.data() + done, whole.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace wavelory::cli
