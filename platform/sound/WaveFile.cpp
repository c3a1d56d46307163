/*
 * Parses the RIFF/WAVE header of a stream whose size the caller gives, returning the sample format
 * and the byte range of the samples. ReadWaveInfo checks the 12-byte RIFF header, then walks the
 * chunk headers from offset 12. It decodes each 'fmt ' chunk, stops at the first 'data' chunk and
 * skips every other chunk. Every read goes through ReadAt, which seeks to an absolute offset, so
 * the stream's earlier position does not matter.
 */
#include "platform/sound/WaveFile.h"

#include "platform/archive/LittleEndian.h"

#include <array>
#include <cstring>

namespace {

namespace le = kalvor::le;

bool ReadAt(std::istream& in, uint64_t offset, unsigned char* buf, size_t n)
{
    // A failed earlier read leaves failbit set, and with it set seekg and read do nothing.
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(buf), static_cast<std::streamsize>(n));
    // gcount counts the bytes really read, so a truncated stream gives false rather than stale
    // buffer contents.
    return static_cast<size_t>(in.gcount()) == n;
}

} // namespace

std::optional<WaveInfo> ReadWaveInfo(std::istream& in, uint64_t fileSize)
{
    unsigned char header[12];
    if (fileSize < sizeof header || !ReadAt(in, 0, header, sizeof header))
        return std::nullopt;
    if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0)
        return std::nullopt;
    // The RIFF size is often wrong in files written by streaming tools: the
    // chunks are walked up to the real end of the file instead.

    WaveInfo info;
    bool haveFormat = false;
    uint64_t pos = sizeof header;
    // Loops while an 8-byte chunk header still fits: a four-letter id, then a 32-bit little-endian
    // size.
    while (pos + 8 <= fileSize) {
        unsigned char chunk[8];
        if (!ReadAt(in, pos, chunk, sizeof chunk))
            return std::nullopt;
        const uint64_t size = le::Load<uint32_t>(chunk + 4);
        const uint64_t body = pos + 8;
        // The loop condition keeps body within fileSize, so this cannot underflow.
        const uint64_t remaining = fileSize - body;

        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // A body under 16 bytes lacks the fields read below. Longer bodies, as in extended
            // formats, are skipped with the chunk.
            if (size < 16 || size > remaining)
                return std::nullopt;
            unsigned char fmt[16];
            if (!ReadAt(in, body, fmt, sizeof fmt))
                return std::nullopt;
            const uint16_t tag = le::Load<uint16_t>(fmt);
            info.channels = le::Load<uint16_t>(fmt + 2);
            info.sampleRate = le::Load<uint32_t>(fmt + 4);
            const uint16_t blockAlign = le::Load<uint16_t>(fmt + 12);
            info.bitsPerSample = le::Load<uint16_t>(fmt + 14);
            // Tag 1 is integer PCM. blockAlign must equal the bytes per frame, e.g. stereo 16-bit:
            // 2 * 16 / 8 = 4.
            if (tag != 1 || (info.channels != 1 && info.channels != 2) ||
                (info.bitsPerSample != 8 && info.bitsPerSample != 16) || info.sampleRate < 1000 ||
                info.sampleRate > 192000 || blockAlign != info.channels * info.bitsPerSample / 8)
                return std::nullopt;
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat)
                return std::nullopt;   // the samples cannot be read before their format
            const uint64_t frame = uint64_t(info.channels) * (info.bitsPerSample / 8);
            // A size beyond the file is cut to the bytes present, then down to whole frames: e.g.
            // 1003 bytes of stereo 16-bit keeps 1000.
            const uint64_t bytes = size < remaining ? size : remaining;
            info.dataOffset = body;
            info.dataBytes = bytes - bytes % frame;
            return info;
        }
        // Chunks are padded to an even size.
        const uint64_t next = body + size + (size & 1);
        if (next > fileSize)
            return std::nullopt;
        pos = next;
    }
    // The file ended without a data chunk.
    return std::nullopt;
}
