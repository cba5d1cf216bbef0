// A movie's binary data as the conversion takes it: classified, and an MP3
// or PCM WAVE file made a sound and written as WAV into a file that is
// never named. What a classification promises is checked: a sound exactly
// for the sound kinds, within the given bytes, a WAVE file's whole frames
// all reaching its output, and words for every WAVE file left out.
#include "core/codecs/EmbeddedFile.h"
#include "core/codecs/NellymoserNoise.h"
#include "core/convert/SoundOutput.h"
#include "core/transcode/AudioLibraries.h"
#include "fuzz/FuzzFiles.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace wavelory;
    static const bool started = StartAudioLibraries();
    (void)started;
    const std::span<const std::uint8_t> input(data, size);
    const EmbeddedKind kind = ClassifyEmbedded(input);
    if (UnconvertedWaveCoding(input).empty() != (kind != EmbeddedKind::WavOther))
        std::abort();
    const std::optional<EmbeddedSound> sound = EmbeddedSoundOf(input);
    if (sound.has_value() != (kind == EmbeddedKind::Mp3 || kind == EmbeddedKind::WavPcm))
        std::abort();
    if (!sound)
        return 0;
    if (sound->data.data() < data || sound->data.data() + sound->data.size() > data + size)
        std::abort();
    const std::size_t frameBytes = std::size_t{sound->channels} * sound->bits / 8;
    if (kind == EmbeddedKind::WavPcm && sound->data.size() != *sound->samples * frameBytes)
        std::abort();

    NellymoserNoise noise;
    std::unique_ptr<SoundOutput> output =
        SoundOutput::Open(fuzz::WorkFolder(), sound->description, OutputFormat::Wav, {}, noise);
    if (!output)
        std::abort();
    output->Feed(sound->Packet());
    const std::optional<SoundOutput::Written> written = output->Finish();
    if (kind == EmbeddedKind::WavPcm &&
        (!written || written->sound.frames != *sound->samples ||
            written->sound.sampleRate != sound->sampleRate))
        std::abort();
    output.reset(); // the file goes unnamed
    fuzz::ClearWorkFolder();
    return 0;
}
