#pragma once
// The RIFF/WAVE container of a PCM sound: its format and where its samples lie.

#include <cstdint>
#include <istream>
#include <optional>

struct WaveInfo {
    int channels = 0;          // 1 or 2
    int bitsPerSample = 0;     // 8 (unsigned) or 16 (signed, little-endian)
    uint32_t sampleRate = 0;   // frames per second
    uint64_t dataOffset = 0;   // first byte of the samples in the file
    uint64_t dataBytes = 0;    // whole frames only, within the file
};

// Reads the chunk headers of a wave file of that size. Nullopt for anything
// that is not a PCM wave of 8 or 16 bits, mono or stereo, at 1000 to 192000
// frames per second, or whose chunks run beyond the file. A data chunk that
// claims more than the file holds is cut to what is there.
std::optional<WaveInfo> ReadWaveInfo(std::istream& in, uint64_t fileSize);
