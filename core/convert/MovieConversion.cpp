// The conversion of one movie: every sound the walk finds goes straight into
// its output; the names are given when all of them are complete.
#include "core/codecs/EmbeddedFile.h"
#include "core/common/FileSystem.h"
#include "core/common/SourceBounds.h"
#include "core/convert/ConvertSource.h"
#include "core/convert/NestedMovie.h"
#include "core/convert/OutputCommit.h"
#include "core/convert/OutputProvenance.h"
#include "core/convert/SoundOutput.h"
#include "core/swf/SwfReader.h"
#include "core/transcode/SoundSampleCount.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace wavelory {
namespace {

// A movie of thousands of damaged sprites or odd sounds says so this often,
// then how many more there were.
constexpr std::size_t kMaxWarnings = 100;

// Where a movie is in its source: how deep in binary data, by which ids,
// and the memory its levels may still take, shared by all of them.
struct Nesting {
    std::size_t depth = 0;
    std::vector<std::uint16_t> path;
    std::uint64_t* memoryLeft = nullptr;
};

// The record of a sound that has no file: what its tags say of it.
ExtractedSound RecordOf(FlashSoundFormat format)
{
    ExtractedSound record;
    record.channels = format.OutputChannels();
    record.bitsPerSample = format.OutputBitsPerSample();
    record.sampleRate = format.SampleRate();
    record.format = SoundOutput::OwnFormat(format);
    return record;
}

// The sounds of one movie as the walk reports them.
class MovieSounds final : public SwfSoundConsumer {
public:
    // The slot of a sound of binary data, which is named after its id.
    static constexpr std::size_t kNoSlot = SIZE_MAX;
    // A sound whose output is complete, waiting for its name.
    struct Sound {
        ExtractedSound record;
        std::size_t slot = 0; // kNoSlot: binary data, named after its id
        std::optional<PendingFile> file; // nothing: never written
        bool converted = false;
    };

    // A movie nested in binary data: its id in the movie around it, where
    // that movie's sounds stood when it came, and its own sounds.
    struct Nested {
        std::uint16_t id = 0;
        std::size_t before = 0; // the number of the outer movie's sounds before it
        std::unique_ptr<MovieSounds> sounds;
    };

    MovieSounds(std::string folder, const ConversionRequest& request, bool folderTakesFiles,
        bool compressed, ProgressSink& progress, Nesting nesting)
        : folder_(std::move(folder))
        , request_(request)
        , choice_(request.output)
        , finishing_{request.gapless, request.tag, request.share}
        , folderTakesFiles_(folderTakesFiles)
        , compressed_(compressed)
        , progress_(progress)
        , nesting_(std::move(nesting))
    {
    }

    bool WantsBinaryData() const override { return true; }

    // A movie in the data is walked as one of its own; an MP3 or PCM WAVE
    // file is a sound; anything else is none of ours.
    void OnBinaryData(std::uint16_t id, std::span<const std::uint8_t> data) override
    {
        switch (ClassifyEmbedded(data)) {
        case EmbeddedKind::Movie:
            Nest(id, data);
            break;
        case EmbeddedKind::Mp3:
        case EmbeddedKind::WavPcm:
            if (const std::optional<EmbeddedSound> sound = EmbeddedSoundOf(data)) {
                std::unique_ptr<SoundOutput> output = Open(sound->description);
                if (!output)
                    break;
                output->Feed(sound->Packet());
                // Its record is what its sink wrote.
                Keep(ExtractedSound(), kNoSlot, std::move(output), SoundType::Binary, Timeline(),
                    id);
            }
            break;
        case EmbeddedKind::WavOther:
            Warn(BinaryDataName(id) + ": a WAVE file of " + UnconvertedWaveCoding(data) +
                ", not saved");
            break;
        case EmbeddedKind::Other:
            break;
        }
    }

    void OnEventSound(
        std::uint16_t id, const SoundDescription& sound, const SoundPacket& packet) override
    {
        // A format that yields no file takes no name.
        if (!sound.format.IsSupported()) {
            Warn("sound " + std::to_string(id) + ": " + UnsupportedFormatText(sound.format.codec) +
                ", not saved");
            return;
        }
        const std::size_t slot = TakeSlot(sound.format);
        std::unique_ptr<SoundOutput> output = Open(sound);
        if (!output)
            return; // the name is used up all the same
        output->Feed(packet);
        Keep(RecordOf(sound.format), slot, std::move(output), SoundType::Event, Timeline(), id);
    }

    void OnStreamHead(const SoundDescription& sound) override
    {
        FinishStream();
        stream_.format = sound.format;
        // Every head takes a name, also one whose codec yields no file.
        stream_.slot = TakeSlot(sound.format);
        stream_.output = Open(sound);
        // Without a file, the sound's own count is what its record can say.
        if (!stream_.output)
            stream_.count.emplace(sound);
        stream_.headed = true;
        stream_.inSprite = !marks_.empty();
        stream_.timeline = Timeline();
    }

    void OnStreamBlock(const SoundPacket& packet) override
    {
        if (!stream_.format.IsSupported()) {
            stream_.unsupportedData = true;
            return;
        }
        // A block of no data is as good as none.
        if (packet.data.empty())
            return;
        stream_.blocks = true;
        if (stream_.output)
            stream_.output->Feed(packet);
        else if (stream_.count)
            stream_.count->Add(packet);
    }

    void OnSpriteBegin(std::uint16_t spriteId) override
    {
        // The outer stream keeps its output open while the sprite's own runs.
        suspended_.push_back(std::move(stream_));
        stream_ = Stream();
        marks_.push_back(
            {sounds_.size(), slotExtensions_.size(), namesGiven_.size(), nested_.size(), spriteId});
    }

    void OnSpriteEnd(bool whole) override
    {
        const Mark mark = marks_.back();
        marks_.pop_back();
        if (whole) {
            FinishStream();
        } else {
            // A sprite cut off by the end of the data holds no sounds.
            droppedInCutSprites_ += sounds_.size() - mark.sounds + (stream_.blocks ? 1 : 0);
            stream_ = Stream();
            sounds_.resize(mark.sounds);
            slotExtensions_.resize(mark.slots);
            nested_.resize(mark.nested);
            for (std::size_t i = mark.names; i < namesGiven_.size(); ++i)
                names_.erase(namesGiven_[i]);
            namesGiven_.resize(mark.names);
        }
        stream_ = std::move(suspended_.back());
        suspended_.pop_back();
    }

    // Ends the current timeline's stream: a stream with blocks of data
    // becomes a sound; a head without any leaves only its used-up name.
    void FinishStream()
    {
        if (stream_.headed && stream_.unsupportedData) {
            Warn(std::string(
                     stream_.inSprite ? "a sound stream" : "the stream of the main timeline") +
                ": " + UnsupportedFormatText(stream_.format.codec) + ", not saved");
        }
        if (stream_.headed && stream_.blocks) {
            ExtractedSound record = RecordOf(stream_.format);
            if (stream_.count) {
                stream_.count->Finish();
                record.sampleRate = stream_.count->SampleRate();
                record.channels = stream_.count->Channels();
                record.sampleCount = static_cast<std::uint32_t>(std::min<std::uint64_t>(
                    stream_.count->Total(), std::numeric_limits<std::uint32_t>::max()));
            }
            Keep(std::move(record), stream_.slot, std::move(stream_.output), SoundType::Stream,
                stream_.timeline);
        }
        stream_ = Stream();
    }

    // The first name of each tag kind an id is given; ids are the movie's
    // own, so names from sprites count too.
    void OnSymbolName(SwfNameTag tag, std::uint16_t id, std::string_view name) override
    {
        const NameKey key = Key(tag, id);
        if (names_.try_emplace(key, name).second)
            namesGiven_.push_back(key);
    }

    // The name an event sound is linked under, a class name preferred, and
    // whether it is one; nothing for none, and for id 0, the main timeline's.
    std::optional<std::pair<std::string_view, bool>> LinkNameOf(std::uint16_t id) const
    {
        if (id == 0)
            return std::nullopt;
        for (const SwfNameTag tag : {SwfNameTag::SymbolClass, SwfNameTag::ExportAssets}) {
            const auto found = names_.find(Key(tag, id));
            if (found != names_.end())
                return std::pair<std::string_view, bool>(
                    found->second, tag == SwfNameTag::SymbolClass);
        }
        return std::nullopt;
    }

    // The file stem of the name an event sound is linked under; empty for
    // none.
    std::string SymbolStemOf(std::uint16_t id) const
    {
        const auto name = LinkNameOf(id);
        return name ? SymbolFileStem(name->first, name->second) : std::string();
    }

    void OnDamage(const SwfDamage& damage) override
    {
        damaged_ = true;
        // Offsets count the uncompressed movie, which for a plain one is
        // the file itself.
        const std::string at = "at byte " + std::to_string(damage.offset) +
            (compressed_ ? " of the uncompressed movie" : "");
        const std::string missing = ": the sounds after that point are missing";
        switch (damage.kind) {
        case SwfDamage::Kind::DataEnds:
            Warn(damage.insideTag ? "the file ends inside a tag " + at + missing
                                  : "the file ends " + at + ", short of the movie's end" + missing);
            break;
        case SwfDamage::Kind::CompressedDataDamaged:
            Warn("the compressed data is damaged " + at + missing);
            break;
        case SwfDamage::Kind::TagPastEnd:
            Warn(damage.inSprite ? "a tag " + at +
                        " runs past the end of its sprite: the sprite's sounds after it are missing"
                                 : "a tag " + at + " runs past the end of the movie" + missing);
            break;
        }
    }

    // Ends the walk's account: what cut sprites took with them.
    void FinishWalk()
    {
        FinishStream();
        if (droppedInCutSprites_ == 1) {
            Warn("1 sound in a sprite cut off by the end of the data is not saved");
        } else if (droppedInCutSprites_ > 1) {
            Warn(std::to_string(droppedInCutSprites_) +
                " sounds in a sprite cut off by the end of the data are not saved");
        }
    }

    void Warn(std::string warning)
    {
        if (warnings_.size() < kMaxWarnings)
            warnings_.push_back(std::move(warning));
        else
            ++warningsLeftOut_;
    }

    // The warnings, and how many more there were.
    std::vector<std::string> TakeWarnings()
    {
        if (warningsLeftOut_ != 0)
            warnings_.push_back(std::to_string(warningsLeftOut_) + " more warnings left out");
        warningsLeftOut_ = 0;
        return std::move(warnings_);
    }

    std::vector<Sound>& sounds() { return sounds_; }
    std::vector<Nested>& nested() { return nested_; }
    // Damage cost the movie sounds or samples.
    bool damaged() const { return damaged_; }
    // A write failed: the movie's outputs are incomplete.
    bool failed() const { return failed_; }
    // The system's error number of the failure, 0 when it gave none.
    int error() const { return error_; }
    // Sounds were lost for want of a place that takes files.
    bool unplaced() const { return unplaced_; }
    const std::vector<std::string>& slotExtensions() const { return slotExtensions_; }

private:
    struct Stream {
        FlashSoundFormat format;
        bool headed = false;
        bool inSprite = false;
        std::optional<std::uint16_t> timeline; // the sprite's, when in one
        bool blocks = false; // blocks of data of a codec that yields a file came
        bool unsupportedData = false; // blocks of a codec that yields no file
        std::size_t slot = 0;
        std::unique_ptr<SoundOutput> output; // null when it has no file
        std::optional<SoundSampleCount> count; // of a stream that has no file
    };
    struct Mark {
        std::size_t sounds;
        std::size_t slots;
        std::size_t names;
        std::size_t nested;
        std::uint16_t spriteId;
    };
    // A tag kind and an id: at most 2 x 65536 names are held, however many
    // entries a movie repeats.
    using NameKey = std::uint32_t;
    static NameKey Key(SwfNameTag tag, std::uint16_t id)
    {
        return (tag == SwfNameTag::SymbolClass ? 0x10000u : 0u) | id;
    }

    // The sprite whose timeline is being walked; nothing for the main one.
    std::optional<std::uint16_t> Timeline() const
    {
        return marks_.empty() ? std::nullopt : std::optional(marks_.back().spriteId);
    }

    // Completes a sound's output at once, so that only its file waits for
    // the end of the walk: a movie of thousands of sounds holds no encoder
    // or buffer for any of them. The record is what the file holds, and
    // where in the movie the sound was. `id`: an event sound's, which its
    // link name is found by.
    void Keep(ExtractedSound record, std::size_t slot, std::unique_ptr<SoundOutput> output,
        SoundType type, std::optional<std::uint16_t> timeline,
        std::optional<std::uint16_t> id = std::nullopt)
    {
        Sound sound{std::move(record), slot, std::nullopt, false};
        if (output) {
            const std::optional<SoundOutput::Written> written = output->Finish();
            if (!written) {
                Fail(output->WriteError());
                return;
            }
            // Said once: the sounds of a movie mostly share the reason.
            for (const std::string& warning : written->warnings) {
                if (std::find(warnings_.begin(), warnings_.end(), warning) == warnings_.end())
                    Warn(warning);
            }
            sound.converted = written->converted;
            sound.record = RecordOfWritten(written->sound);
            sound.file = output->TakeFile();
        }
        sound.record.type = type;
        sound.record.soundId = id;
        sound.record.timeline = timeline;
        sound.record.nested = nesting_.path;
        if (type == SoundType::Binary && id)
            sound.record.nested.push_back(*id);
        sounds_.push_back(std::move(sound));
    }

    // Walks the movie in binary data `id` as a movie of its own, within the
    // depth and the memory its source may take.
    void Nest(std::uint16_t id, std::span<const std::uint8_t> data)
    {
        const std::string name = BinaryDataName(id);
        std::string why;
        std::optional<NestedMovie> movie =
            NestedMovie::Open(data, nesting_.depth, *nesting_.memoryLeft, why);
        if (!movie) {
            Warn(name + ": " + why);
            return;
        }
        SwfReader& reader = movie->reader();
        Nesting inner{nesting_.depth + 1, nesting_.path, nesting_.memoryLeft};
        inner.path.push_back(id);
        auto sounds = std::make_unique<MovieSounds>(folder_, request_, folderTakesFiles_,
            reader.header().compressed, progress_, std::move(inner));
        CancelOnlyProgress quiet(progress_);
        const SwfWalkEnd end = reader.Walk(*sounds, quiet);
        sounds->FinishWalk();
        movie.reset();
        if (end == SwfWalkEnd::Failed || end == SwfWalkEnd::TagTooLarge) {
            damaged_ = true;
            Warn(name + ": the nested movie could not be read to its end");
        }
        if (sounds->damaged())
            damaged_ = true;
        if (sounds->failed())
            Fail(sounds->error());
        if (sounds->unplaced())
            unplaced_ = true;
        for (std::string& warning : sounds->TakeWarnings())
            Warn(name + ": " + warning);
        nested_.push_back({id, sounds_.size(), std::move(sounds)});
    }

    // A folder that took a file at the start and takes none now (no file
    // descriptor or inode left, say) would lose the sound without a word:
    // the movie fails instead.
    std::unique_ptr<SoundOutput> Open(const SoundDescription& sound)
    {
        int error = 0;
        std::unique_ptr<SoundOutput> output =
            SoundOutput::Open(folder_, sound, choice_, finishing_, noise_, &error);
        if (!output && sound.format.IsSupported()) {
            if (folderTakesFiles_)
                Fail(error);
            else
                unplaced_ = true;
        }
        return output;
    }

    void Fail(int error)
    {
        if (!failed_)
            error_ = error;
        failed_ = true;
    }

    std::size_t TakeSlot(FlashSoundFormat format)
    {
        slotExtensions_.emplace_back(ExtensionOf(SoundOutput::OwnFormat(format)));
        return slotExtensions_.size() - 1;
    }

    std::string folder_;
    const ConversionRequest& request_;
    OutputChoice choice_;
    SoundOutput::Finishing finishing_;
    bool folderTakesFiles_;
    bool compressed_;
    ProgressSink& progress_;
    Nesting nesting_;
    std::vector<Nested> nested_;
    // The movie's own: its sounds decode alike whatever was converted before.
    NellymoserNoise noise_;
    Stream stream_; // of the timeline being walked
    std::vector<Stream> suspended_; // of the timelines around it
    std::vector<Mark> marks_; // where each open sprite began
    std::vector<Sound> sounds_;
    std::vector<std::string> slotExtensions_;
    std::unordered_map<NameKey, std::string> names_;
    std::vector<NameKey> namesGiven_; // in order, for a cut sprite to take back its own
    bool failed_ = false;
    int error_ = 0;
    bool unplaced_ = false;
    bool damaged_ = false;
    std::size_t droppedInCutSprites_ = 0;
    std::vector<std::string> warnings_;
    std::size_t warningsLeftOut_ = 0;
};

// A sound's file and the name it is to be linked at.
struct PlannedOutput {
    MovieSounds::Sound* sound = nullptr;
    std::string path;
    // The names to try when something takes `path` meanwhile, for 1, 2, ...
    std::function<std::string(std::uint64_t)> alternative;
};

// Link names, then tags and checksums, for the sounds of a movie and those
// nested in it; false when a file could not be finished (`error` says why).
bool FinishOutputs(MovieSounds& sounds, const ConversionRequest& request, int& error)
{
    for (MovieSounds::Sound& sound : sounds.sounds()) {
        if (sound.record.soundId) {
            if (const auto name = sounds.LinkNameOf(*sound.record.soundId))
                sound.record.linkName = name->first;
        }
        if (sound.file && !FinishOutput(sound.file->file(), sound.record, request)) {
            error = sound.file->file().Error();
            return false;
        }
    }
    for (MovieSounds::Nested& nested : sounds.nested()) {
        if (!FinishOutputs(*nested.sounds, request, error))
            return false;
    }
    return true;
}

// What the outputs of binary data `id` of a movie named from `base` are
// named from: the base and the id ("game_bin12"), or the class name bound to
// the id when sounds are named by symbols.
std::string BinaryDataBase(const MovieSounds& sounds, std::uint16_t id, const std::string& base,
    const ConversionRequest& request)
{
    if (request.naming == OutputNaming::Symbols) {
        const std::string stem = sounds.SymbolStemOf(id);
        if (!stem.empty())
            return SymbolBase(base, stem);
    }
    std::string named = base;
    named += "_bin";
    named += std::to_string(id);
    return named;
}

// Names the outputs of a movie whose names start with `base`, in the order
// the walk found them, those of the movies nested in it in their place;
// every name given is added to `given`, which later names keep clear of.
void PlanOutputs(MovieSounds& sounds, const std::string& base, const ConversionRequest& request,
    const OutputBase& outputs, std::unordered_set<std::string>& given,
    std::vector<PlannedOutput>& planned)
{
    const NameTakenTest taken = [&](const std::string& path) {
        return given.contains(path) || outputs.Taken(path);
    };
    std::vector<MovieSounds::Sound>& all = sounds.sounds();
    MovieOutputs plan;
    plan.slotExtensions = sounds.slotExtensions();
    std::vector<std::size_t> slotted; // the sounds that took a name in the walk
    for (std::size_t i = 0; i < all.size(); ++i) {
        const MovieSounds::Sound& sound = all[i];
        if (sound.slot == MovieSounds::kNoSlot)
            continue;
        slotted.push_back(i);
        MovieOutputs::Sound& named = plan.sounds.emplace_back();
        named.slot = sound.slot;
        named.onDisk = sound.file.has_value();
        // A sound of another format takes a number of the target's, also
        // when its conversion found nothing to convert. Kept in their
        // original formats, sounds are converted to nothing.
        const OutputChoice& choice = request.output;
        if (sound.converted || (!choice.original && sound.record.format != choice.format)) {
            named.convertedExtension = ExtensionOf(choice.format);
            named.converted = sound.converted;
        }
        if (request.naming == OutputNaming::Symbols && sound.record.soundId)
            named.symbolStem = sounds.SymbolStemOf(*sound.record.soundId);
    }

    std::vector<PlannedOutput> level(all.size());
    const std::vector<std::string> paths = NameMovieOutputs(base, plan, taken);
    for (std::size_t k = 0; k < slotted.size(); ++k) {
        MovieSounds::Sound& sound = all[slotted[k]];
        const std::string extension(ExtensionOf(sound.record.format));
        const std::string& stem = plan.sounds[k].symbolStem;
        level[slotted[k]] = {&sound, paths[k], [base, stem, extension](std::uint64_t n) {
                                 return stem.empty()
                                     ? NumberedName(base, n, extension)
                                     : SymbolBase(base, stem) + "_" + std::to_string(n) + extension;
                             }};
        given.insert(paths[k]);
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
        MovieSounds::Sound& sound = all[i];
        if (sound.slot != MovieSounds::kNoSlot)
            continue;
        const std::string named = BinaryDataBase(sounds, *sound.record.soundId, base, request);
        const std::string extension(ExtensionOf(sound.record.format));
        const std::string path = FreeVideoOutputName(named, extension, taken);
        level[i] = {&sound, path, [named, extension](std::uint64_t n) {
                        return named + "_" + std::to_string(n) + extension;
                    }};
        given.insert(path);
    }

    std::vector<MovieSounds::Nested>& nested = sounds.nested();
    std::size_t next = 0;
    for (std::size_t i = 0; i <= all.size(); ++i) {
        for (; next < nested.size() && nested[next].before == i; ++next) {
            PlanOutputs(*nested[next].sounds,
                BinaryDataBase(sounds, nested[next].id, base, request), request, outputs, given,
                planned);
        }
        if (i < all.size())
            planned.push_back(std::move(level[i]));
    }
}

} // namespace

ConversionResult ConvertMovie(
    const ConversionRequest& request, ProgressSink& progress, std::optional<File> opened)
{
    progress.setStageCaption("Loading SWF...");
    SourceRefusal refusal;
    // A movie in memory is read once, front to back: what the walk has
    // passed need not stay beside the tags it holds.
    if (opened)
        opened->DiscardWhatIsRead();
    std::optional<SwfReader> reader = opened ? SwfReader::Open(std::move(*opened), &refusal)
                                             : SwfReader::Open(request.path, &refusal);
    if (!reader) {
        if (refusal.unreadable)
            return ConversionResult::Failure(ReadFailureReason(refusal.error));
        std::string why = refusal.reason.empty() ? "not a SWF movie" : refusal.reason;
        // An archive's entry is judged only now: one that is no movie is
        // refused, as a file would be by its probe.
        return request.entry ? ConversionResult::Reject(std::move(why))
                             : ConversionResult::Failure(std::move(why));
    }
    const OutputBase base(request);
    // An output folder asked for has no fallback.
    if (!request.outputFolder.empty() && !base.takesFiles())
        return base.NoPlaceFailure();

    progress.beginStage(reader->ProgressTotal(), "Decoding SWF...");
    // Nested movies share what a source may hold in memory.
    std::uint64_t memoryLeft = kSourceMemoryBound;
    MovieSounds sounds(base.folder(), request, base.takesFiles(), reader->header().compressed,
        progress, Nesting{0, {}, &memoryLeft});
    if (reader->header().declaredLengthIgnored) {
        sounds.Warn("the movie declares a length of " +
            std::to_string(reader->header().declaredLength) +
            " bytes, less than its header: it is read to the end of its compressed data");
    }
    const SwfWalkEnd end = reader->Walk(sounds, progress);
    sounds.FinishWalk();
    if (end == SwfWalkEnd::Cancelled || progress.cancelRequested())
        return ConversionResult::Cancel();
    if (end == SwfWalkEnd::Failed)
        return ConversionResult::Failure(ReadFailureReason(reader->ReadError()));
    if (end == SwfWalkEnd::TagTooLarge)
        return ConversionResult::Failure("a tag is too large to hold in memory");
    // The real length shows only now; the bar ends full.
    progress.reportPosition(reader->ProgressTotal());

    // A write error fails the whole source and leaves nothing.
    if (sounds.failed())
        return base.OutputFailure(sounds.error());
    int finishError = 0;
    if (!FinishOutputs(sounds, request, finishError))
        return base.OutputFailure(finishError);
    std::unordered_set<std::string> given;
    std::vector<PlannedOutput> planned;
    PlanOutputs(sounds, base.base(), request, base, given, planned);

    if (request.outputsPlanned) {
        std::vector<std::string> linking;
        for (const PlannedOutput& output : planned) {
            if (output.sound->file)
                linking.push_back(output.path);
        }
        request.outputsPlanned(linking);
    }
    base.RemoveReplaced();
    ConversionResult result;
    for (PlannedOutput& output : planned) {
        MovieSounds::Sound& sound = *output.sound;
        sound.record.path = output.path;
        sound.record.onDisk = sound.file.has_value();
        if (sound.file) {
            const std::optional<std::string> linked =
                base.Link(*sound.file, output.path, output.alternative);
            if (!linked) {
                sound.record.onDisk = false;
                sounds.Warn(files::FileName(output.path) +
                    " could not be saved: " + OutputFailureReason(sound.file->LinkError()));
            } else {
                sound.record.path = *linked;
            }
        }
        result.outputs.push_back(sound.record);
    }
    // With no place to put them, event sounds are lost and streams listed
    // without files.
    if (sounds.unplaced())
        sounds.Warn(base.NoPlaceReason() + ": no sound is saved");
    result.status = sounds.damaged() ? ConversionStatus::Partial : ConversionStatus::Converted;
    result.fallbackFolder = base.fallbackFolder();
    result.destinationRefused = base.DestinationRefuses();
    result.warnings = sounds.TakeWarnings();
    return result;
}

} // namespace wavelory
