#pragma once

#include "core/codecs/WavFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wavelory::test {

// Interleaved 16-bit sines, one frequency per channel (the last one repeats
// for further channels), so that tests can tell the channels apart.
std::vector<std::int16_t> Sines(std::size_t frames, int channels, int sampleRate,
    const std::vector<double>& frequencies, double amplitude = 12000);

// WAV files of the given interleaved samples.
bool WriteWav16(const std::string& path, const std::vector<std::int16_t>& interleaved, int channels,
    int sampleRate);
bool WriteWav8(const std::string& path, const std::vector<std::uint8_t>& interleaved, int channels,
    int sampleRate);

// An MP3 made by LAME from interleaved samples, at the input rate, constant
// bitrate, no Info frame. Like the WAV files, it replaces a file of that name.
bool WriteMp3(const std::string& path, const std::vector<std::int16_t>& interleaved, int channels,
    int sampleRate, int kbps);

// The same as bytes, with LAME's Info frame first: the frame count and the
// encoder's delay and padding, from which decoders trim the stream back to
// its samples (gapless playback).
std::vector<std::uint8_t> Mp3WithInfoFrame(
    const std::vector<std::int16_t>& interleaved, int channels, int sampleRate, int kbps);

// The format and the data bytes of a WAV file the program wrote, which is
// held to its one layout: the 44-byte header (core/codecs/WavFile.h) with
// both sizes those of the file, then the data. Nothing for any other file.
struct WavContents {
    WavFormat format;
    std::vector<std::uint8_t> data;
};
std::optional<WavContents> ReadWav(const std::string& path);
std::optional<WavContents> ReadWavBytes(const std::vector<std::uint8_t>& file);

// 16-bit little-endian sample bytes as samples; an odd last byte is left
// out.
std::vector<std::int16_t> Samples16(const std::vector<std::uint8_t>& bytes);

// The frequency of the one tone `samples` hold, from the rising crossings
// of a band around zero (so that noise near zero does not count): 0 for
// fewer than two crossings.
double ToneFrequency(const std::vector<std::int16_t>& samples, int sampleRate);

// An MP3 file as the pipeline's decoder gives it back: its rate and
// channels, and its samples interleaved. Nothing when nothing decodes.
struct DecodedMp3 {
    std::uint32_t sampleRate = 0;
    unsigned channels = 0;
    std::vector<std::int16_t> samples;
};
std::optional<DecodedMp3> DecodeMp3(const std::vector<std::uint8_t>& file);

// Normalised correlation of `actual` with `expected` over `count` samples,
// 1 for the same waveform at any scale.
double Correlation(const std::int16_t* actual, const std::int16_t* expected, std::size_t count);

} // namespace wavelory::test
