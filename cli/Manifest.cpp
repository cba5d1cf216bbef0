/*
 * Reads and writes a manifest of JSON lines, one line per source's result, so that a resumed run
 * can tell what an earlier run finished. ReadManifest splits the file into lines and hands each to
 * ParseManifestLine, which walks it with the bounds-checked LineReader into a ManifestEntry; the
 * last line per ManifestKey wins. PlanResume weighs that EarlierResult against the source's
 * current FileStamp and options to choose between skipping and converting again. OptionsJson
 * writes the member names that ReadOptions reads, and ManifestAppender adds each new line with one
 * append write.
 */
#include "cli/Manifest.h"

#include "cli/Json.h"
#include "core/common/FileSystem.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace wavelory::cli {
namespace {

// JsonString writes a byte that is not UTF-8 as a lone low surrogate,
// U+DC80 to U+DCFF for the bytes 0x80 to 0xFF.
constexpr std::uint32_t kEscapedByteFirst = 0xDC80;
constexpr std::uint32_t kEscapedByteLast = 0xDCFF;

// A line longer than this is no line this program wrote.
constexpr std::size_t kMaxLineBytes = 16 * 1024 * 1024;

// Reads one JSON line front to back; every step checks the bounds.
class LineReader {
public:
    // The reader keeps a view, not a copy, so the text must outlive it; reading only moves forward
    // unless Rewind is called.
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
    // Whitespace before the token is skipped even when the character does not match, so a failed
    // Take still moves past spaces but past nothing else.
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

    // Decodes a JSON string into raw bytes; an unescaped control byte below 0x20, an unknown
    // escape or a missing closing quote fails it, possibly after part of the text was consumed.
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
                if (*code >= 0xD800 && *code <= 0xDBFF) {
                    if (at_ + 1 >= text_.size() || text_[at_] != '\\' || text_[at_ + 1] != 'u')
                        return std::nullopt;
                    at_ += 2;
                    const std::optional<std::uint32_t> low = Hex4();
                    if (!low || *low < 0xDC00 || *low > 0xDFFF)
                        return std::nullopt;
                    *code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
                } else if (*code >= kEscapedByteFirst && *code <= kEscapedByteLast) {
                    // A byte of a name that is not UTF-8, as JsonString
                    // escapes it.
                    out += static_cast<char>(*code - kEscapedByteFirst + 0x80);
                    break;
                } else if (*code >= 0xDC00 && *code <= 0xDFFF) {
                    return std::nullopt;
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
    // `text`, true or false in `flag`; anything else is only skipped.
    bool Value(std::optional<std::string>& text, std::optional<std::int64_t>& number,
        std::optional<bool>& flag)
    {
        const char c = Peek();
        if (c == '"') {
            text = String();
            return text.has_value();
        }
        if (c == '{' || c == '[')
            return SkipNested();
        // Any run of number characters counts as a value; `number` is set only when the whole run
        // is a 64-bit integer, so "1.5" or "1e3" is consumed and accepted but leaves `number`
        // empty.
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
        // Each word must match in full at the current position; null is consumed but leaves all
        // three outputs empty.
        for (const std::string_view word : {"true", "false", "null"}) {
            if (text_.substr(at_, word.size()) == word) {
                at_ += word.size();
                if (word != "null")
                    flag = word == "true";
                return true;
            }
        }
        return false;
    }

    // An object's members one by one, each to `member` with its key; false
    // when it is no object or `member` refuses one.
    bool Members(const std::function<bool(const std::string& key)>& member)
    {
        // "{}" reads as an empty object; a trailing comma fails, since String then finds no
        // opening quote. The callback must consume the member's value itself.
        if (!Take('{'))
            return false;
        if (Take('}'))
            return true;
        do {
            const std::optional<std::string> key = String();
            if (!key || !Take(':') || !member(*key))
                return false;
        } while (Take(','));
        return Take('}');
    }
    // An array's items one by one to `item`.
    bool Items(const std::function<bool()>& item)
    {
        if (!Take('['))
            return false;
        if (Take(']'))
            return true;
        do {
            if (!item())
                return false;
        } while (Take(','));
        return Take(']');
    }
    // A value of no interest here.
    bool Skip()
    {
        std::optional<std::string> text;
        std::optional<std::int64_t> number;
        std::optional<bool> flag;
        return Value(text, number, flag);
    }

    std::size_t Position() const { return at_; }
    void Rewind(std::size_t at) { at_ = at; }

private:
    std::optional<std::uint32_t> Hex4()
    {
        // Exactly four hex digits are needed; from_chars stops at a non-digit, and the end check
        // turns "12g4" into a failure.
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

    // Encodes a code point up to 0x10FFFF, the largest a surrogate pair yields; 0xE9, for example,
    // becomes the bytes 0xC3 0xA9.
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
        // `open` is the stack of unclosed brackets; strings go through String so a bracket inside
        // quotes is not counted. "[{]}" fails at the ']' because the top of the stack is '{', and
        // text that ends before the outer bracket closes fails too.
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

namespace {

// The "options" member: what it does not know stays at the defaults.
bool ReadOptions(LineReader& reader, OutputOptions& options)
{
    // Every member's value is read even when the key is unknown or its type is wrong; such members
    // leave the field at its default, so they do not fail the line.
    return reader.Members([&](const std::string& key) {
        std::optional<std::string> text;
        std::optional<std::int64_t> number;
        std::optional<bool> flag;
        if (!reader.Value(text, number, flag))
            return false;
        if (key == "to" && text)
            options.to = *text;
        else if (key == "bitrate" && number)
            options.bitrate = *number;
        else if (key == "names" && text)
            options.names = *text;
        else if (key == "outputDir" && text)
            options.outputDir = *text;
        else if (key == "overwrite" && flag)
            options.overwrite = *flag;
        else if (key == "tag" && flag)
            options.tag = *flag;
        else if (key == "gapless" && flag)
            options.gapless = *flag;
        return true;
    });
}

// The paths of the "outputs" that are on disk.
bool ReadOutputs(LineReader& reader, std::vector<std::string>& files)
{
    // An item that is no object fails the whole array; a path that is not text, or an onDisk that
    // is missing or not true, only drops that item.
    return reader.Items([&] {
        std::optional<std::string> path;
        bool onDisk = false;
        const bool read = reader.Members([&](const std::string& key) {
            std::optional<std::string> text;
            std::optional<std::int64_t> number;
            std::optional<bool> flag;
            if (!reader.Value(text, number, flag))
                return false;
            if (key == "path")
                path = std::move(text);
            else if (key == "onDisk")
                onDisk = flag.value_or(false);
            return true;
        });
        if (read && path && onDisk)
            files.push_back(std::move(*path));
        return read;
    });
}

// The names of a "linking" line.
bool ReadPlanned(LineReader& reader, std::vector<std::string>& files)
{
    // Every item must be a text; anything else fails the array, and ReadOrSkip then skips it
    // whole.
    return reader.Items([&] {
        std::optional<std::string> path = reader.String();
        if (path)
            files.push_back(std::move(*path));
        return path.has_value();
    });
}

// A member read by `read`, or skipped when it has another shape (it still
// has to be a value).
bool ReadOrSkip(LineReader& reader, const std::function<bool()>& read)
{
    // Rewinding matters because a failed read may stop mid-value: for "options": "fast", Members
    // fails at the missing '{' and Skip then consumes "fast" as a text.
    const std::size_t start = reader.Position();
    if (read())
        return true;
    reader.Rewind(start);
    return reader.Skip();
}

} // namespace

std::string OptionsJson(const OutputOptions& options)
{
    JsonObject object;
    object.Add("to", options.to).Add("bitrate", options.bitrate).Add("names", options.names);
    // An empty outputDir is written as null, which ReadOptions ignores, so it reads back as the
    // default empty text.
    if (options.outputDir.empty())
        object.AddNull("outputDir");
    else
        object.Add("outputDir", options.outputDir);
    object.Add("overwrite", options.overwrite)
        .Add("tag", options.tag)
        .Add("gapless", options.gapless);
    return object.Text();
}

std::optional<ManifestEntry> ParseManifestLine(std::string_view line)
{
    LineReader reader(line);
    ManifestEntry entry;
    bool source = false;
    bool status = false;
    // A key that comes twice takes its last value; "outputs" and "planned" both clear `files`
    // first, so the later one of them wins.
    const bool read = reader.Members([&](const std::string& key) {
        if (key == "options") {
            return ReadOrSkip(reader, [&] {
                OutputOptions options;
                if (!ReadOptions(reader, options))
                    return false;
                entry.options = std::move(options);
                return true;
            });
        }
        if (key == "outputs" || key == "planned") {
            return ReadOrSkip(reader, [&] {
                entry.files.clear();
                return key == "outputs" ? ReadOutputs(reader, entry.files)
                                        : ReadPlanned(reader, entry.files);
            });
        }
        std::optional<std::string> text;
        std::optional<std::int64_t> number;
        std::optional<bool> flag;
        if (!reader.Value(text, number, flag))
            return false;
        if (key == "source" && text) {
            entry.source = std::move(*text);
            source = true;
        } else if (key == "entry" && text) {
            entry.entry = std::move(*text);
        } else if (key == "status" && text) {
            entry.status = std::move(*text);
            status = true;
        } else if (key == "size") {
            entry.size = number;
        } else if (key == "mtime") {
            entry.mtime = number;
        }
        return true;
    });
    // The line must end after the object, and source and status must each have been a text, or the
    // whole line is rejected.
    if (!read || !reader.AtEnd() || !source || !status)
        return std::nullopt;
    return entry;
}

bool StatusSaysConverted(std::string_view status)
{
    // Damage in the source makes the same partial result every time.
    if (status == "converted" || status == "partial")
        return true;
    // For example "12 Sound(s)" and "0 Sound(s)" count as converted, while " Sound(s)" fails the
    // size check and "x Sound(s)" fails the digit check.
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
    // stat follows symbolic links; the time is whole nanoseconds, so tv_sec 2 and tv_nsec 5 give
    // 2000000005.
    return FileStamp{static_cast<std::int64_t>(info.st_size),
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

// Source "a.zip" with entry "x.swf" gives "a.zip\0x.swf"; with no entry the key is the source path
// alone.
std::string ManifestKey(const std::string& source, const std::string& entry)
{
    if (entry.empty())
        return source;
    std::string key = source;
    key += '\0';
    key += entry;
    return key;
}

EarlierResults ReadManifest(
    const std::string& path, const std::function<void(std::size_t line)>& malformed)
{
    EarlierResults earlier;
    // A file that cannot be opened leaves the stream failed, so the loop never runs and the map
    // comes back empty. Binary mode keeps any '\r', which the blank-line test and the parser's
    // whitespace both accept.
    std::ifstream in(path, std::ios::binary);
    std::string line;
    // Blank lines are counted too, so `malformed` gets each line's place in the file; a line above
    // kMaxLineBytes is reported without being parsed.
    for (std::size_t number = 1; std::getline(in, line); ++number) {
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        std::optional<ManifestEntry> entry =
            line.size() <= kMaxLineBytes ? ParseManifestLine(line) : std::nullopt;
        if (!entry) {
            if (malformed)
                malformed(number);
            continue;
        }
        EarlierResult& result = earlier[ManifestKey(entry->source, entry->entry)];
        // operator[] may return an earlier line's result, so it is reset wholesale: a later line
        // replaces every field, not just the ones it sets.
        result = {};
        // The stamp needs both size and mtime; with either missing, the stamps never compare equal
        // and the source is never skipped.
        if (entry->size && entry->mtime)
            result.stamp = FileStamp{*entry->size, *entry->mtime};
        result.converted = StatusSaysConverted(entry->status);
        result.linking = entry->status == kLinkingStatus;
        result.options = std::move(entry->options);
        result.files = std::move(entry->files);
    }
    return earlier;
}

ResumeStep PlanResume(const EarlierResult* earlier, const std::optional<FileStamp>& stamp,
    const OutputOptions& options)
{
    ResumeStep step;
    // No earlier result, other options, or a status that is neither converted nor linking give the
    // default step: convert again and replace nothing.
    if (!earlier || earlier->options != options || !(earlier->converted || earlier->linking))
        return step;
    bool allThere = true;
    for (const std::string& file : earlier->files) {
        if (files::Exists(file))
            step.replacing.push_back(file);
        else
            allThere = false;
    }
    // A converted source is skipped only when every recorded file exists and the current stamp
    // equals the recorded one; a linking line never skips, and a converted result with no files
    // and a matching stamp is skipped.
    step.skip = earlier->converted && allThere && stamp && earlier->stamp == stamp;
    if (step.skip)
        step.replacing.clear();
    return step;
}

std::optional<ManifestAppender> ManifestAppender::Open(const std::string& path, int* error)
{
    int fd;
    do {
        // Retried while interrupted by a signal; O_APPEND puts every write at the current end of
        // the file, and 0666 is narrowed by the process umask.
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (error)
            *error = errno;
        return std::nullopt;
    }
    // The appender owns the descriptor from here, so every later return closes it through the
    // destructor.
    ManifestAppender appender(fd);
    struct stat info { };
    char last = '\n';
    // If fstat or pread fails, the check is passed over and the file is used as it is; an empty
    // file needs no newline, and Append({}) writes just "\n".
    if (::fstat(fd, &info) == 0 && info.st_size > 0 &&
        ::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n' && !appender.Append({})) {
        if (error)
            *error = errno;
        return std::nullopt;
    }
    return appender;
}

// The moved-from object is left with -1, so its destructor closes nothing.
ManifestAppender::ManifestAppender(ManifestAppender&& other) noexcept
    : fd_(std::exchange(other.fd_, -1))
{
}

ManifestAppender& ManifestAppender::operator=(ManifestAppender&& other) noexcept
{
    // Self-move is guarded, since closing fd_ first would otherwise close the descriptor being
    // taken.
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
    // write may take fewer bytes than asked, so the loop resumes at `done`; EINTR retries, and a
    // result of 0 fails rather than looping forever.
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
