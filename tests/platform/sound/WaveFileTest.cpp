/*
 * Builds RIFF WAVE files byte by byte in memory and hands them to ReadWaveInfo, which must report
 * the channels, sample size, rate and the offset and length of the samples of PCM files, and give
 * no value for formats it cannot play or chunks that run past the file. The program's own sounds
 * are read from the resources folder as a last check.
 */
#include "platform/sound/WaveFile.h"

#include "tests/support/Bytes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace testbytes;

namespace {

// Writes the declared size as given and adds no padding, so a test can declare a size that does
// not match the body.
Bytes Chunk(const std::string& id, uint32_t size, const Bytes& body)
{
    return Concat({Text(id), Dword(size), body});
}
// Size taken from the body, plus the pad byte RIFF requires after an odd body, which the size does
// not count.
Bytes Chunk(const std::string& id, const Bytes& body)
{
    Bytes c = Chunk(id, uint32_t(body.size()), body);
    if (body.size() % 2)
        c.push_back(0);
    return c;
}
// With blockAlign left at -1 it is channels * bits / 8, so 2 channels of 16 bits give 4 and a byte
// rate of rate * 4; any other value is written as given to build a wrong format.
Bytes FmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, int blockAlign = -1)
{
    const uint16_t align = blockAlign < 0 ? uint16_t(channels * bits / 8) : uint16_t(blockAlign);
    return Concat({Word(tag), Word(channels), Dword(rate), Dword(rate * align), Word(align), Word(bits)});
}
Bytes Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, int blockAlign = -1)
{
    return Chunk("fmt ", FmtBody(tag, channels, rate, bits, blockAlign));
}
// The RIFF size counts the WAVE tag and the chunks that follow.
Bytes Riff(const Bytes& chunks) { return Concat({Text("RIFF"), Dword(uint32_t(chunks.size() + 4)), Text("WAVE"), chunks}); }

// The whole buffer's size is passed as the file size, which the past-the-end checks measure
// against.
std::optional<WaveInfo> Read(const Bytes& file)
{
    std::istringstream in(std::string(file.begin(), file.end()));
    return ReadWaveInfo(in, file.size());
}

// 40 bytes is a whole number of frames for each PCM layout used here.
const Bytes kSamples(40, 0x10);

} // namespace

TEST(WaveFile, ReadsThePcmFormatsAndFindsTheSamples)
{
    const struct {
        const char* what;
        Bytes file;
        int channels, bits;
        uint32_t rate;
        uint64_t offset, bytes;
    } cases[] = {
        {"16-bit mono", Riff(Concat({Fmt(1, 1, 22050, 16), Chunk("data", kSamples)})), 1, 16, 22050, 44, 40},
        {"8-bit stereo", Riff(Concat({Fmt(1, 2, 11025, 8), Chunk("data", kSamples)})), 2, 8, 11025, 44, 40},
        // Other chunks are skipped, an odd one with its pad byte; a longer format chunk too.
        {"chunks between",
         Riff(Concat({Chunk("LIST", Bytes(5, 'x')), Chunk("fmt ", Concat({FmtBody(1, 2, 44100, 16), Word(0)})),
                      Chunk("data", kSamples)})),
         2, 16, 44100, 12 + 14 + 26 + 8, 40},
        // A data size past the end is cut to the whole frames that are there.
        {"data cut", Riff(Concat({Fmt(1, 2, 8000, 16), Chunk("data", 0xFFFFFFFF, Bytes(10, 1))})), 2, 16, 8000, 44, 8},
    };
    // Offset 44 is the 12-byte RIFF head, a 24-byte fmt chunk and the 8-byte data header; in the
    // case with chunks between, LIST takes 14 (8 + 5 + 1 pad) and the longer fmt 26; in the cut
    // case, 10 bytes of 4-byte frames leave 8.
    for (const auto& c : cases) {
        const auto info = Read(c.file);
        ASSERT_TRUE(info) << c.what;
        EXPECT_EQ(info->channels, c.channels) << c.what;
        EXPECT_EQ(info->bitsPerSample, c.bits) << c.what;
        EXPECT_EQ(info->sampleRate, c.rate) << c.what;
        EXPECT_EQ(info->dataOffset, c.offset) << c.what;
        EXPECT_EQ(info->dataBytes, c.bytes) << c.what;
    }
}

TEST(WaveFile, RefusesWhatItCannotPlayOrWhatRunsPastTheFile)
{
    const Bytes data = Chunk("data", kSamples);
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"empty", {}},
        {"short header", Bytes(Text("RIFF\x04\x00\x00\x00WAV"))},
        {"not RIFF", Concat({Text("RIFX"), Dword(4), Text("WAVE"), Fmt(1, 1, 8000, 16), data})},
        {"not WAVE", Concat({Text("RIFF"), Dword(4), Text("AVI "), Fmt(1, 1, 8000, 16), data})},
        {"float samples", Riff(Concat({Fmt(3, 1, 8000, 32), data}))},
        {"extensible", Riff(Concat({Fmt(0xFFFE, 1, 8000, 16), data}))},
        {"24 bits", Riff(Concat({Fmt(1, 1, 8000, 24), data}))},
        {"three channels", Riff(Concat({Fmt(1, 3, 8000, 16), data}))},
        {"no channel", Riff(Concat({Fmt(1, 0, 8000, 16), data}))},
        {"rate zero", Riff(Concat({Fmt(1, 1, 0, 16), data}))},
        {"rate huge", Riff(Concat({Fmt(1, 1, 4000000000u, 16), data}))},
        {"block align wrong", Riff(Concat({Fmt(1, 2, 8000, 16, 2), data}))},
        {"format too short", Riff(Concat({Chunk("fmt ", Bytes(14, 0)), data}))},
        {"format past the end", Riff(Concat({Chunk("fmt ", 400, Bytes(16, 0))}))},
        {"other chunk past the end", Riff(Concat({Fmt(1, 1, 8000, 16), Chunk("LIST", 0xFFFFFFF0, Bytes(4, 0)), data}))},
        {"data before format", Riff(Concat({data, Fmt(1, 1, 8000, 16)}))},
        {"no data", Riff(Fmt(1, 1, 8000, 16))},
        {"no format", Riff(data)},
    };
    // Data before the format, an odd format tag, 24 bits, zero or three channels, zero or huge
    // rate and a block align of 2 where 4 is due are all refused.
    for (const auto& c : cases)
        EXPECT_FALSE(Read(c.file)) << c.what;
}

TEST(WaveFile, TheProgramsSoundsAreShortPcmTones)
{
    for (const char* name : {"Change.wav", "All.wav", "Export.wav"}) {
        const std::string path = std::string(KALVOR_RESOURCES) + "/kalvor/" + name;
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        ASSERT_TRUE(in) << path;
        const uint64_t size = uint64_t(in.tellg());
        const auto info = ReadWaveInfo(in, size);
        ASSERT_TRUE(info) << name;
        // Seconds are data bytes over bytes per second, e.g. 22050 Hz mono 16-bit makes 44100
        // bytes a second.
        const double seconds = double(info->dataBytes) / (info->sampleRate * info->channels * info->bitsPerSample / 8);
        EXPECT_GT(seconds, 0.05) << name;
        EXPECT_LT(seconds, 1.0) << name;
    }
}
