// The speech codecs' decoders, in seconds of sound decoded per second of CPU
// time (the `realtime` counter): G.711 expanded by its table and through
// the writer a conversion uses, Speex through SpeexDecoder next to
// libspeex's own decode loop on the same packets.
#include "bench/References.h"
#include "core/codecs/FlashSoundFormat.h"
#include "core/codecs/G711Decoder.h"
#include "core/codecs/SpeexDecoder.h"
#include "core/transcode/StreamDecoders.h"
#include "tests/support/G711Encoder.h"
#include "tests/support/SpeexEncoder.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <map>
#include <numbers>
#include <random>
#include <speex/speex.h>
#include <vector>

namespace wavelory {
namespace {

constexpr int kSeconds = 60;

// A minute of two sines and some noise at `rate`.
std::vector<std::int16_t> Speech(int rate)
{
    std::mt19937 random(3);
    std::normal_distribution<double> noise(0, 400);
    std::vector<std::int16_t> samples;
    for (int i = 0; i < kSeconds * rate; ++i) {
        const double t = static_cast<double>(i) / rate;
        samples.push_back(
            static_cast<std::int16_t>(6000 * std::sin(2 * std::numbers::pi * 300 * t) +
                3000 * std::sin(2 * std::numbers::pi * 1250 * t) + noise(random)));
    }
    return samples;
}

const std::vector<std::uint8_t>& G711Codes(G711Law law)
{
    static std::map<G711Law, std::vector<std::uint8_t>> cache;
    auto& codes = cache[law];
    if (codes.empty())
        codes = test::EncodeG711(law, Speech(8000));
    return codes;
}

// Quality 6, Flash Player's default for its microphone.
const std::vector<std::vector<std::uint8_t>>& SpeexPackets(std::size_t framesPerPacket)
{
    static std::map<std::size_t, std::vector<std::vector<std::uint8_t>>> cache;
    auto& packets = cache[framesPerPacket];
    if (packets.empty())
        packets = test::EncodeSpeex(Speech(16000), {framesPerPacket, 6});
    return packets;
}

void CountSeconds(benchmark::State& state)
{
    state.counters["realtime"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kSeconds, benchmark::Counter::kIsRate);
}

// The table alone, into a buffer of a tag's samples.
void BM_G711Expand(benchmark::State& state)
{
    const auto law = static_cast<G711Law>(state.range(0));
    const std::vector<std::uint8_t>& codes = G711Codes(law);
    constexpr std::size_t kPiece = 800; // 100 ms a tag
    std::vector<std::int16_t> samples(kPiece);
    for (auto _ : state) {
        for (std::size_t at = 0; at < codes.size(); at += kPiece) {
            ExpandG711(
                law, {codes.data() + at, std::min(kPiece, codes.size() - at)}, samples.data());
            benchmark::DoNotOptimize(samples.data());
        }
    }
    CountSeconds(state);
}
BENCHMARK(BM_G711Expand)->ArgName("muLaw")->Arg(0)->Arg(1);

// What a conversion runs: the sound's decoder, a tag at a time, into a sink.
void BM_G711Decoder(benchmark::State& state)
{
    const std::vector<std::uint8_t>& codes = G711Codes(G711Law::ALaw);
    constexpr std::size_t kPiece = 800;
    bench::NullPcmSink sink;
    NellymoserNoise noise;
    SoundDescription sound;
    sound.format = FlashSoundFormat::FromByte(kFlashCodecG711ALaw << 4);
    sound.origin = SoundOrigin::Video;
    for (auto _ : state) {
        const std::unique_ptr<StreamDecoder> decoder = MakeStreamDecoder(sound, sink, noise);
        for (std::size_t at = 0; at < codes.size(); at += kPiece)
            decoder->Feed({codes.data() + at, std::min(kPiece, codes.size() - at)});
        decoder->Finish();
    }
    CountSeconds(state);
}
BENCHMARK(BM_G711Decoder);

void BM_SpeexDecode(benchmark::State& state)
{
    const auto& packets = SpeexPackets(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        SpeexDecoder decoder(nullptr);
        std::size_t frames = 0;
        for (const std::vector<std::uint8_t>& packet : packets)
            frames += decoder.DecodePacket(packet);
        if (frames != kSeconds * 50u)
            state.SkipWithError("decoded a wrong number of frames");
    }
    CountSeconds(state);
}
BENCHMARK(BM_SpeexDecode)->ArgName("framesPerPacket")->Arg(1)->Arg(2);

// The reference: libspeex's decoder on the same packets, one frame after
// another, with nothing around it.
void BM_SpeexLibraryAlone(benchmark::State& state)
{
    const auto framesPerPacket = static_cast<std::size_t>(state.range(0));
    const auto& packets = SpeexPackets(framesPerPacket);
    std::vector<spx_int16_t> out(320);
    for (auto _ : state) {
        void* decoder = speex_decoder_init(&speex_wb_mode);
        SpeexBits bits;
        speex_bits_init(&bits);
        for (const std::vector<std::uint8_t>& packet : packets) {
            speex_bits_read_from(&bits, reinterpret_cast<const char*>(packet.data()),
                static_cast<int>(packet.size()));
            for (std::size_t f = 0; f < framesPerPacket; ++f) {
                if (speex_decode_int(decoder, &bits, out.data()) != 0)
                    break;
                benchmark::DoNotOptimize(out.data());
            }
        }
        speex_bits_destroy(&bits);
        speex_decoder_destroy(decoder);
    }
    CountSeconds(state);
}
BENCHMARK(BM_SpeexLibraryAlone)->ArgName("framesPerPacket")->Arg(1)->Arg(2);

} // namespace
} // namespace wavelory
