/*
 * Builds RIFF WAVE files byte by byte. WaveChunk frames any body, and WaveFormatChunk fills a "fmt
 * " body from WaveFields. WaveFile puts chunks under the RIFF header, and PcmWave pairs one format
 * chunk with one data chunk. Every field is written as given, so odd or inconsistent files can be
 * made on purpose.
 */
#include "tests/support/WaveFiles.h"

namespace wavelory::test {

Bytes WaveChunk(std::string_view id, const Bytes& body)
{
    Bytes chunk;
    AppendId(chunk, id);
    AppendU32(chunk, static_cast<std::uint32_t>(body.size()));
    chunk.insert(chunk.end(), body.begin(), body.end());
    // The size field keeps the odd length. For example, a 3-byte body gives size 3 and a 12-byte
    // chunk.
    if (body.size() % 2 != 0)
        chunk.push_back(0);
    return chunk;
}

Bytes WaveFormatChunk(const WaveFields& fields)
{
    // For example, 2 channels of 16 bits give 4, and 1 channel of 12 bits rounds up to 2.
    const std::uint16_t blockAlign = fields.blockAlign.value_or(
        static_cast<std::uint16_t>(fields.channels * ((fields.bitsPerSample + 7) / 8)));
    Bytes body;
    AppendU16(body, fields.subformat ? 0xFFFE : fields.tag);
    AppendU16(body, fields.channels);
    AppendU32(body, fields.sampleRate);
    AppendU32(body, fields.sampleRate * blockAlign);
    AppendU16(body, blockAlign);
    AppendU16(body, fields.bitsPerSample);
    if (fields.subformat) {
        // 22 is 2 bytes of valid bits, 4 bytes of channel mask and the 16-byte GUID. The GUID's
        // first two bytes are the subformat and the rest are fixed.
        AppendU16(body, 22); // the size of the extension
        AppendU16(body, fields.bitsPerSample); // valid bits
        AppendU32(body, fields.channels == 1 ? 0x4 : 0x3); // centre, or left and right
        AppendU16(body, *fields.subformat);
        body.insert(body.end(),
            {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
    }
    return WaveChunk("fmt ", body);
}

Bytes WaveFile(const std::vector<Bytes>& chunks)
{
    const Bytes body = Joined(chunks);
    Bytes file;
    AppendId(file, "RIFF");
    // The size counts "WAVE" and the chunks, but not the 8 bytes of "RIFF" and the size field
    // itself.
    AppendU32(file, static_cast<std::uint32_t>(4 + body.size()));
    AppendId(file, "WAVE");
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

Bytes PcmWave(const WaveFields& fields, const Bytes& samples)
{
    return WaveFile({WaveFormatChunk(fields), WaveChunk("data", samples)});
}

} // namespace wavelory::test
