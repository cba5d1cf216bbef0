// Writes the seed inputs of every fuzz target, made by the same writers the
// tests use: movies and videos with every sound format, codec streams,
// embedded files, shortcuts and archives of movies. Usage: make_fuzz_seeds
// FOLDER (a folder per target is made in it).
#include "core/common/File.h"
#include "core/transcode/FlacSink.h"
#include "tests/support/AdpcmEncoder.h"
#include "tests/support/AdtsBuilder.h"
#include "tests/support/ArchiveFixtures.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/FlvBuilder.h"
#include "tests/support/G711Encoder.h"
#include "tests/support/LnkBuilder.h"
#include "tests/support/Mp3Frames.h"
#include "tests/support/NellymoserBlocks.h"
#include "tests/support/SpeexEncoder.h"
#include "tests/support/SwfBuilder.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaveFiles.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using namespace wavelory::test;
namespace fs = std::filesystem;

// The output folder from the command line, set by main before any writer runs. Save joins every
// target name onto it, so it must be set first; an empty path would put the seeds under the
// current folder.
fs::path gRoot;

// Writes one seed as gRoot/target/name, first making the target's folder and any missing parents.
// A failed open or a short write prints the path and ends the whole program with status 1, so a
// run stops at the first seed it cannot write.
void Save(const std::string& target, const std::string& name, const Bytes& bytes)
{
    const fs::path folder = gRoot / target;
    fs::create_directories(folder);
    std::FILE* file = std::fopen((folder / name).c_str(), "wb");
    // The check on file comes first, so fwrite is never given a null stream. A short count from
    // fwrite is treated the same as a failed open.
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", (folder / name).c_str());
        std::exit(1);
    }
    std::fclose(file);
}

// Returns a copy of the header bytes followed by the body, which is the shape of most seeds here.
// For example, Prefixed({2, 40}, adpcmMono) gives the two header bytes the adpcm target reads,
// then the encoded sound.
Bytes Prefixed(const Bytes& prefix, const Bytes& bytes)
{
    Bytes all = prefix;
    all.insert(all.end(), bytes.begin(), bytes.end());
    return all;
}

// Holds every encoded sound the seeds use. It is made once in main and passed by reference to each
// writer, so a sound has the same bytes in every target that carries it.
struct Sounds {
    Bytes adpcmMono;
    Bytes adpcmStereo;
    Bytes nellymoser;
    Bytes mp3;
    Bytes wav;
    Bytes adts;
    Bytes aLaw;
    Bytes muLaw;
    std::vector<Bytes> speex; // packets of two frames
    Bytes speexRun; // packets joined, each ending with an end-of-stream code
};

// Encodes each sound from a generated tone. Sines takes the frame count, the channel count and the
// sample rate, in that order, as the WAVE write below shows by repeating its channels and rate.
// The MP3 and WAVE writers only write files, so those two go through a temporary folder and are
// read back whole.
Sounds MakeSounds()
{
    Sounds sounds;
    sounds.adpcmMono = EncodeAdpcm(Sines(600, 1, 22050, {440}), false, 4);
    sounds.adpcmStereo = EncodeAdpcm(Sines(300, 2, 22050, {440, 660}), true, 3);
    sounds.nellymoser = AudibleNellymoserBlocks(64 * 6, 3);
    TempFolder folder;
    const std::vector<std::int16_t> tone = Sines(2304, 1, 22050, {523});
    WriteMp3(folder / "tone.mp3", tone, 1, 22050, 32);
    sounds.mp3 = ReadWholeFile(folder / "tone.mp3");
    WriteWav16(folder / "tone.wav", Sines(400, 2, 11025, {300, 500}), 2, 11025);
    sounds.wav = ReadWholeFile(folder / "tone.wav");
    sounds.adts = EncodeAdtsTone({.sampleRate = 22050}).stream;
    // Both G.711 laws encode the same 800-frame tone at 8000 Hz. At one byte per sample each gives
    // 800 bytes, which the 200-byte and 160-byte slicing in the movie and video seeds divides
    // evenly.
    const std::vector<std::int16_t> tone8k = Sines(800, 1, 8000, {440});
    sounds.aLaw = EncodeG711(wavelory::G711Law::ALaw, tone8k);
    sounds.muLaw = EncodeG711(wavelory::G711Law::MuLaw, tone8k);
    const std::vector<std::int16_t> tone16k = Sines(3200, 1, 16000, {440});
    sounds.speex = EncodeSpeex(tone16k, {2});
    sounds.speexRun = Joined(EncodeSpeex(tone16k, {2, 8, true}));
    return sounds;
}

// Builds the movie seeds. The main timeline holds an MP3 stream, a sprite with an ADPCM stream and
// a Nellymoser sound, and four event sounds. It also has export and symbol-class names, including
// a name shared by two ids, id 0, and an id 9 that no sound defines. Further timelines cover
// G.711, Speex, deep nesting, binary data and projectors.
void MovieSeeds(const Sounds& sounds)
{
    SwfTimeline inner;
    inner.SoundStreamHead({1, 2, true, true}, 300)
        .SoundStreamBlock(sounds.adpcmStereo)
        .DefineSound(3, {6, 1, true, false}, 512, sounds.nellymoser)
        .End();
    SwfTimeline all;
    all.SoundStreamHead({2, 3, true, false}, 1152)
        .Mp3StreamBlock(1152, 0, sounds.mp3)
        .Sprite(2, inner)
        .DefineSound(1, {0, 1, true, true}, 4, Bytes(16, 3))
        .DefineSound(4, {1, 2, true, false}, 600, sounds.adpcmMono)
        .DefineSound(5, {2, 2, true, false}, 2304, Prefixed({0, 0}, sounds.mp3))
        .DefineSound(6, {3, 0, false, false}, 10, Bytes(10, 0x80))
        .SymbolNames(kTagExportAssets, {{1, "bgm forest?"}, {4, ".."}, {9, "none"}})
        .SymbolNames(kTagSymbolClass, {{5, "com.game.Jump"}, {6, "com.game.Jump"}, {0, "Main"}})
        .ShowFrame()
        .End();
    // G.711 and Speex event sounds, and a stream of each, one in a sprite.
    SwfTimeline speexStream;
    // Each Speex packet goes in its own block followed by ShowFrame, so the stream spreads over
    // one frame per packet.
    speexStream.SoundStreamHead({11, 1, true, false}, 640);
    for (const Bytes& packet : sounds.speex)
        speexStream.SoundStreamBlock(packet).ShowFrame();
    speexStream.End();
    SwfTimeline speech;
    speech.DefineSound(1, {7, 1, true, false}, 800, sounds.aLaw)
        .DefineSound(2, {11, 1, true, false}, 3200, sounds.speexRun)
        .SoundStreamHead({8, 0, false, false}, 200);
    // Cuts the mu-law bytes into 200-byte blocks, one per frame, matching the 200 given in the
    // stream head. The loop relies on the size being a multiple of 200; 800 bytes gives four
    // blocks.
    for (std::size_t at = 0; at < sounds.muLaw.size(); at += 200)
        speech.SoundStreamBlock(Bytes(sounds.muLaw.begin() + at, sounds.muLaw.begin() + at + 200))
            .ShowFrame();
    speech.Sprite(3, speexStream).End();
    // Raw places the bytes from NestedSprites as they are. The innermost content is a one-byte
    // event sound with id 7, so a reader has to descend the whole chain to reach it.
    const SwfTimeline nested = SwfTimeline().Raw(
        NestedSprites(40, SwfTimeline().DefineSound(7, {3, 0, false, false}, 1, {1}).bytes()));
    // Each of the three movie targets gets the same six files. The main timeline is saved
    // uncompressed, zlib-compressed, and LZMA-compressed with and without an end marker, and the
    // nested and G.711/Speex movies are saved alongside.
    for (const char* target : {"swf_convert", "swf_probe", "swf_reader"}) {
        Save(target, "all-formats.swf", BuildSwf(all));
        Save(target, "all-formats-zlib.swf", BuildSwf(all, {.compressed = true}));
        Save(target, "all-formats-lzma.swf", BuildZws(all));
        Save(target, "all-formats-lzma-no-end-marker.swf",
            BuildZws(all, {.version = 13}, {.endMarker = false}));
        Save(target, "nested.swf", BuildSwf(nested));
        Save(target, "g711-speex.swf", BuildSwf(speech));
    }
    // Binary data holding a movie of its own, and a WAVE file in a sprite.
    const SwfTimeline holdsMovie =
        SwfTimeline().BinaryData(1, BuildSwf(SwfTimeline(all))).ShowFrame().End();
    // The WAVE file sits as binary data with id 3 inside sprite 2, while its symbol-class name is
    // given at the top level. So the name and the data appear at different depths.
    const SwfTimeline holdsWave = SwfTimeline()
                                      .Sprite(2, SwfTimeline().BinaryData(3, sounds.wav).End())
                                      .SymbolNames(kTagSymbolClass, {{3, "com.game.Theme"}})
                                      .End();
    // These two movies go to the convert and reader targets only, not to the probe target.
    for (const char* target : {"swf_convert", "swf_reader"}) {
        Save(target, "binary-data-movie.swf", BuildSwf(holdsMovie));
        Save(target, "binary-data-wave.swf", BuildSwf(holdsWave, {.compressed = true}));
    }
    // A projector: a player's bytes, the movie, its trailer.
    for (const char* target : {"swf_convert", "swf_probe", "swf_reader"}) {
        Save(target, "projector.exe", Projector(Bytes(512, 0x90), BuildSwf(speech)));
        Save(target, "projector-zlib.exe",
            Projector(Bytes(64, 0x4D), BuildSwf(all, {.compressed = true})));
    }
}

// Builds the FLV seeds. There is one file per sound format, each saved for both the convert and
// probe targets, plus a metadata file for probe alone.
void VideoSeeds(const Sounds& sounds)
{
    // The video tag between the two PCM audio tags makes a reader pass over a tag that is not
    // audio.
    const FlvBuilder pcm = FlvBuilder()
                               .Audio({3, 2, true, false}, Bytes(200, 7))
                               .Video(30)
                               .Audio({3, 2, true, false}, Bytes(200, 9));
    const FlvBuilder adpcm = FlvBuilder().Audio({1, 2, true, false}, sounds.adpcmMono);
    // The same Nellymoser bytes appear under two format codes, first 6 and then 5.
    const FlvBuilder nellymoser = FlvBuilder()
                                      .Audio({6, 1, true, false}, sounds.nellymoser)
                                      .Audio({5, 0, true, false}, sounds.nellymoser);
    const FlvBuilder mp3 = FlvBuilder().Audio({2, 2, true, false}, sounds.mp3);
    const FlvBuilder aac = FlvBuilder().AacSequenceHeader({0x13, 0x88}).AacRaw(Bytes(40, 0x21));
    // A script tag whose onMetaData holds numbers and a nested keyframes object comes ahead of one
    // video tag and one MP3 audio tag. The keyframes object's times value is built from raw bytes
    // followed by two numbers.
    Save("flv_probe", "metadata.flv",
        FlvBuilder()
            .Tag(kFlvScript,
                OnMetaData({Amf0Property("duration", Amf0Number(4)),
                    Amf0Property("width", Amf0Number(320)),
                    Amf0Property("keyframes",
                        Amf0Object({Amf0Property(
                            "times", Joined({{10, 0, 0, 0, 2}, Amf0Number(0), Amf0Number(2)}))})),
                    Amf0Property("framerate", Amf0Number(25))}))
            .Tag(kFlvVideo, {0x22, 0})
            .Audio({2, 2, true, false}, sounds.mp3)
            .bytes());
    FlvBuilder aLaw;
    FlvBuilder muLaw;
    // A-law and mu-law are cut in step into 160-byte audio tags, five each from 800 bytes. The
    // mu-law tags carry different header flags.
    for (std::size_t at = 0; at < sounds.aLaw.size(); at += 160) {
        aLaw.Audio(
            {7, 1, true, false}, Bytes(sounds.aLaw.begin() + at, sounds.aLaw.begin() + at + 160));
        muLaw.Audio(
            {8, 0, false, true}, Bytes(sounds.muLaw.begin() + at, sounds.muLaw.begin() + at + 160));
    }
    FlvBuilder speex;
    // Each Speex packet is followed by a video tag, so audio and video tags alternate.
    for (const Bytes& packet : sounds.speex)
        speex.Audio({11, 1, true, false}, packet).Video(20);
    for (const char* target : {"flv_convert", "flv_probe"}) {
        Save(target, "pcm.flv", pcm.bytes());
        Save(target, "adpcm.flv", adpcm.bytes());
        Save(target, "nellymoser.flv", nellymoser.bytes());
        Save(target, "mp3.flv", mp3.bytes());
        Save(target, "aac.flv", aac.bytes());
        Save(target, "g711-a-law.flv", aLaw.bytes());
        Save(target, "g711-mu-law.flv", muLaw.bytes());
        Save(target, "speex.flv", speex.bytes());
    }
}

// Writes the seeds for the codec targets. Each seed begins with the header bytes its target reads,
// then the sound bytes.
void CodecSeeds(const Sounds& sounds)
{
    // The four header bytes are each one less than the numbers in the file's name: 62 for 63, 63
    // for 64, 0 for 1 and 199 for 200. whole.bin puts 255 in all four.
    Save(
        "nellymoser_stream", "cuts-63-64-1-200.bin", Prefixed({62, 63, 0, 199}, sounds.nellymoser));
    Save("nellymoser_stream", "whole.bin", Prefixed({255, 255, 255, 255}, sounds.nellymoser));
    // Choice byte: 1 stereo, 2 sixteen-bit, 4 until the end; then frames / 16.
    Save("adpcm", "mono-count.bin", Prefixed({2, 40}, sounds.adpcmMono));
    // By the choice byte above, {2, 40} is mono and sixteen-bit, counting 40 × 16 = 640 frames
    // against the 600 encoded. {6, 40} adds 4 so the sound is read until the end instead.
    Save("adpcm", "mono-until-end.bin", Prefixed({6, 40}, sounds.adpcmMono));
    // {3, 20} is stereo and sixteen-bit with 320 frames counted against the 300 encoded. {5, 20}
    // is stereo read until the end, with the sixteen-bit bit left clear.
    Save("adpcm", "stereo-count.bin", Prefixed({3, 20}, sounds.adpcmStereo));
    Save("adpcm", "stereo-until-end-8-bit.bin", Prefixed({5, 20}, sounds.adpcmStereo));
    // Decoder (0 MP3, 1 AAC, 2 PCM), then piece size / 7. AAC: the
    // configuration's length and bytes, then packets with 2-byte lengths.
    // PCM: a format byte (rate index, channels less one from bit 3, 16 bits
    // in bit 5), then the samples.
    Save("stream_decoders", "tone.mp3.bin", Prefixed({0, 20}, sounds.mp3));
    Save("stream_decoders", "tone-whole.mp3.bin", Prefixed({0, 255}, sounds.mp3));
    const RawAac aac = SplitAdtsStream(sounds.adts);
    // This is the header for AAC with 21-byte pieces, followed by the configuration's length in
    // one byte and then the configuration itself. That single length byte holds only
    // configurations under 256 bytes.
    Bytes packets = Prefixed({1, 3, static_cast<std::uint8_t>(aac.config.size())}, aac.config);
    for (const Bytes& frame : aac.frames) {
        // Each frame's length goes high byte first in two bytes, so only lengths up to 65535 fit.
        packets.push_back(static_cast<std::uint8_t>(frame.size() >> 8));
        packets.push_back(static_cast<std::uint8_t>(frame.size()));
        packets.insert(packets.end(), frame.begin(), frame.end());
    }
    Save("stream_decoders", "tone.aac.bin", packets);
    // Drops the first 44 bytes of the WAVE file as its header, leaving the interleaved 16-bit
    // samples.
    const Bytes samples(sounds.wav.begin() + 44, sounds.wav.end()); // 11025 Hz stereo
    // Selects the PCM decoder with 63-byte pieces. The format byte 2 | 1 << 3 | 32 = 42 gives rate
    // index 2, channels less one equal to 1, and the 16-bit bit, matching the stereo 16-bit
    // samples.
    Save("stream_decoders", "stereo-16-bit.pcm.bin", Prefixed({2, 9, 2 | 1 << 3 | 32}, samples));
    // Packets with 2-byte big-endian lengths.
    Bytes packets16;
    // The Speex packet seed has no header byte: each packet simply follows its length, written in
    // two big-endian bytes.
    for (const Bytes& packet : sounds.speex) {
        packets16.push_back(static_cast<std::uint8_t>(packet.size() >> 8));
        packets16.push_back(static_cast<std::uint8_t>(packet.size()));
        packets16.insert(packets16.end(), packet.begin(), packet.end());
    }
    Save("speex_packets", "packets.bin", packets16);
    // The run seed starts with the run's total length in two big-endian bytes. The cast to 16 bits
    // keeps only the low 16 bits of a longer run.
    const auto runSize = static_cast<std::uint16_t>(sounds.speexRun.size());
    Save("speex_packets", "run.bin",
        Prefixed({static_cast<std::uint8_t>(runSize >> 8), static_cast<std::uint8_t>(runSize)},
            sounds.speexRun));
}

// Writes the embedded-file seeds: an MP3 behind an ID3v2 tag and the stereo WAVE. Next come an
// 8-bit mono extensible WAVE with a LIST chunk ahead of its format, 64 zero bytes as 32-bit
// samples under format tag 3, and a one-frame movie.
void EmbeddedFileSeeds(const Sounds& sounds)
{
    Save("embedded_file", "tagged.mp3", Prefixed(Id3v2Tag(Bytes(40, 'T'), true), sounds.mp3));
    Save("embedded_file", "stereo.wav", sounds.wav);
    Save("embedded_file", "mono-8-bit-extensible.wav",
        WaveFile({WaveChunk("LIST", {1, 2, 3}),
            WaveFormatChunk(
                {.channels = 1, .sampleRate = 8000, .bitsPerSample = 8, .subformat = 1}),
            WaveChunk("data", Bytes(800, 0x90))}));
    Save("embedded_file", "float.wav",
        PcmWave({.tag = 3, .channels = 1, .bitsPerSample = 32}, Bytes(64, 0)));
    Save("embedded_file", "movie.swf", BuildSwf(SwfTimeline().ShowFrame().End()));
}

// An output of each format after its format byte and its frame count.
void WaveformSeeds(const Sounds& sounds)
{
    // Builds the five-byte header the waveform target reads: the format byte, then the frame count
    // little-endian with its top byte always 0. For 2304 frames the four count bytes are 0, 9, 0,
    // 0, since 2304 = 9 × 256.
    const auto seed = [](std::uint8_t format, std::uint32_t frames, const Bytes& file) {
        return Prefixed(
            {format, static_cast<std::uint8_t>(frames), static_cast<std::uint8_t>(frames >> 8),
                static_cast<std::uint8_t>(frames >> 16), 0},
            file);
    };
    // The WAVE seed counts the 400 frames its tone was written with, and the MP3 seed counts the
    // 2304 frames of its tone.
    Save("waveform", "stereo.wav", seed(0, 400, sounds.wav));
    Save("waveform", "tone.mp3", seed(1, 2304, sounds.mp3));
    // The FLAC seed is encoded here through FlacSink into a temporary file, which is then read
    // back: 5000 stereo frames at 8000 Hz, 16 bits.
    TempFolder folder;
    std::optional<wavelory::File> file = wavelory::File::CreateOrReplace(folder / "tone.flac");
    {
        wavelory::FlacSink sink(*file);
        const std::vector<std::int16_t> tone = Sines(5000, 2, 8000, {440, 660});
        sink.Begin({8000, 2, 16});
        // Write takes bytes: 5000 frames × 2 channels × 2 bytes per sample gives 20000.
        sink.Write({reinterpret_cast<const std::uint8_t*>(tone.data()), tone.size() * 2});
        sink.Finish();
    }
    // The sink lives in the inner block, so it is destroyed before the file is closed and read
    // back.
    file->Close();
    Save("waveform", "tone.flac", seed(2, 5000, ReadWholeFile(folder / "tone.flac")));
    const AdtsTone aac = EncodeAdtsTone({.sampleRate = 22050});
    // The expected count takes 1024 frames for each encoded frame of the tone.
    Save(
        "waveform", "tone.aac", seed(3, static_cast<std::uint32_t>(aac.frames * 1024), aac.stream));
}

// Writes the shortcut seeds. The .lnk files cover a local path, a Unicode local path with a name
// and a relative path, a network share, and an ID list with code-page strings. Two desktop-entry
// links follow.
void ShortcutSeeds()
{
    Save("lnk", "local.lnk", LnkBuilder().LocalPath(u"C:\\Movies\\", u"a.swf").Build());
    Save("lnk", "unicode.lnk",
        LnkBuilder()
            .LocalPath(u"Z:\\tmp\\", u"b.flv", true)
            .Name(u"b")
            .RelativePath(u"..\\b.flv")
            .Build());
    Save("lnk", "share.lnk", LnkBuilder().NetworkShare(u"\\\\server\\share", u"c.swf").Build());
    Save("lnk", "code-page.lnk",
        LnkBuilder()
            .IdList({Bytes(20, 1)})
            .RelativePath(u"d.swf")
            .WorkingDir(u"C:\\")
            .CodePageStrings()
            .Build());
    const auto text = [](const std::string& s) {
        return Bytes(s.begin(), s.end());
    };
    Save("desktop_link", "link.desktop",
        text("[Desktop Entry]\nType=Link\nName=Movie\nURL=file:///tmp/a%20b.swf\n"));
    // Puts a URL in another group first. Inside [Desktop Entry], a localized URL[de] and a
    // one-slash file: URL follow, so the right URL depends on both the group and the key.
    Save("desktop_link", "other-group.desktop",
        text("# comment\n[Other]\nURL=file:///x\n[Desktop "
             "Entry]\nURL[de]=file:///y\nType=Link\nURL=file:/z.flv\n"));
}

// Writes two manifest lines. One is a full converted result whose paths carry a lone surrogate
// escape, with a 19-digit mtime and every option. The other is a shorter line for a source still
// linking, with one planned output.
void ManifestSeeds()
{
    const auto text = [](const std::string& s) {
        return Bytes(s.begin(), s.end());
    };
    Save("manifest_line", "result.json",
        text(R"j({"source":"/in/caf\udce9.swf","kind":"swf","status":"converted","sounds":1,)j"
             R"j("outputs":[{"path":"/in/caf\udce9_001.mp3","onDisk":true,"id":3}],"size":12,)j"
             R"j("mtime":1700000000123456789,"options":{"to":"mp3","bitrate":0,"names":"numbers",)j"
             R"j("outputDir":null,"overwrite":false,"tag":false,"gapless":false}})j"));
    Save("manifest_line", "linking.json",
        text(
            R"j({"source":"/a.flv","status":"linking","size":3,"mtime":4,"planned":["/a.mp3"]})j"));
}

// Writes the same entries to 7z, tar.gz and ZIP archives: a movie in a folder, the folder itself,
// and a video. Also included are a file holding only a movie's header, a text file, and a name
// that climbs out with ../.
void ArchiveSeeds()
{
    std::vector<FixtureEntry> entries = {
        {"movies/intro.swf", BuildSwf(SwfTimeline().ShowFrame().End())},
        {"movies/", {}, 0, true},
        {"clip.flv", FlvBuilder().Audio({3, 2, true, false}, Bytes(64, 7)).bytes()},
        {"bare", BytesOf("CWS\x0a")},
        {"readme.txt", BytesOf("not a movie")},
        {"../evil.swf", BytesOf("FWS")},
    };
    TempFolder folder;
    // ZIP comes last in this list, so the streamed entry pushed on its turn is written only to the
    // ZIP archive.
    for (const auto& [format, name] : {std::pair{ArchiveFormat::SevenZip, "movies.7z"},
             std::pair{ArchiveFormat::TarGz, "movies.tar.gz"},
             std::pair{ArchiveFormat::Zip, "movies.zip"}}) {
        // Only ZIP writes an entry of a size not known beforehand.
        if (format == ArchiveFormat::Zip)
            entries.push_back({"streamed.swf", BytesOf("FWS streamed"), 0, false, false});
        // An archive that cannot be written ends the run, as a failed Save does, before anything
        // is read back.
        if (!WriteArchive(folder / name, format, entries)) {
            std::fprintf(stderr, "cannot write %s\n", name);
            std::exit(1);
        }
        Save("archive_list", name, ReadWholeFile(folder / name));
    }
    // A stored ZIP entry whose five bytes are stated as 3.
    Save("archive_list", "lying-size.zip", StoredZipStating("a.swf", BytesOf("FWS!!"), 3));
}

} // namespace

// Takes exactly one argument, the output folder, and exits with 2 otherwise. The sounds are made
// once, then each group of seeds is written in turn; any write failure exits with 1.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds FOLDER\n");
        return 2;
    }
    gRoot = argv[1];
    const Sounds sounds = MakeSounds();
    MovieSeeds(sounds);
    VideoSeeds(sounds);
    CodecSeeds(sounds);
    EmbeddedFileSeeds(sounds);
    WaveformSeeds(sounds);
    ShortcutSeeds();
    ManifestSeeds();
    ArchiveSeeds();
    return 0;
}
