/*
 * Plays a wave file synchronously through ALSA's default playback device, unless a hook is set, in
 * which case the call goes to the hook instead. PlayWaveSync finds the file, reads its header with
 * ReadWaveInfo, and Play streams the sample bytes to the device in blocks of 4096 frames, then
 * drains it so the call returns only once playback ends. The hook is a function-local static that
 * SetSoundHook, CurrentSoundHook and PlayWaveSync share. ALSA's error printing is turned off once
 * per process before the first device is opened. Every failure ends the call quietly.
 */
#include "platform/sound/Sound.h"

#include "platform/sound/WaveFile.h"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A function-local static exists before any caller needs it, whatever the order of static
// initialisation; an empty std::function means no hook.
SoundHook& Hook()
{
    static SoundHook hook;
    return hook;
}

// ALSA reports its errors on the console unless told otherwise.
void SilentAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsa()
{
    // call_once installs the handler a single time, even when several threads play at once.
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(SilentAlsaErrors); });
}

// Follows the /proc/self/exe link to the running executable; on any error it gives an empty path,
// which FindWave takes as no second place to look.
fs::path ProgramFolder()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

// The file in the current directory, else in the program's folder; empty when neither has it.
fs::path FindWave(const std::string& fileName)
{
    // An empty name is never looked up.
    if (fileName.empty())
        return {};
    std::error_code ec;
    const fs::path name(fileName);
    // The error_code overloads keep a missing or unreadable entry from throwing: it just counts as
    // absent.
    if (fs::is_regular_file(name, ec))
        return name;
    const fs::path folder = ProgramFolder();
    if (!folder.empty() && fs::is_regular_file(folder / name, ec))
        return folder / name;
    return {};
}

// Writes the samples to the device; false when the device fails for good.
bool WriteFrames(snd_pcm_t* pcm, const unsigned char* data, snd_pcm_uframes_t frames, size_t frameBytes)
{
    // snd_pcm_writei may take fewer frames than asked, so the loop advances by what it wrote. A
    // negative result goes to snd_pcm_recover, silently; if recovery fails the device is given up,
    // otherwise the same frames are written again.
    while (frames > 0) {
        snd_pcm_sframes_t written = snd_pcm_writei(pcm, data, frames);
        if (written < 0) {
            if (snd_pcm_recover(pcm, int(written), 1) < 0)
                return false;
            continue;
        }
        data += size_t(written) * frameBytes;
        frames -= snd_pcm_uframes_t(written);
    }
    return true;
}

void Play(std::ifstream& in, const WaveInfo& info)
{
    SilenceAlsa();
    snd_pcm_t* pcm = nullptr;
    // Opened without blocking, so that a busy device does not hang the program.
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return;
    // ReadWaveInfo accepts only 8 or 16 bits, so anything that is not 8 is 16-bit little-endian;
    // 8-bit wave samples are unsigned.
    const snd_pcm_format_t format = info.bitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
    // The device was opened non-blocking only so that opening cannot hang; writes switch back to
    // blocking so snd_pcm_writei waits for room. set_params allows resampling (1) and asks for
    // 500000 microseconds of latency.
    if (snd_pcm_nonblock(pcm, 0) < 0 ||
        snd_pcm_set_params(pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED, unsigned(info.channels), info.sampleRate,
                           1, 500000) < 0) {
        snd_pcm_close(pcm);
        return;
    }

    // Bytes per interleaved frame, e.g. stereo 16-bit: 2 * 2 = 4, giving a buffer of 16384 bytes.
    const size_t frameBytes = size_t(info.channels) * size_t(info.bitsPerSample / 8);
    std::vector<unsigned char> buffer(frameBytes * 4096);
    uint64_t left = info.dataBytes;
    in.seekg(static_cast<std::streamoff>(info.dataOffset));
    bool ok = true;
    // Each chunk is a whole number of frames, since both the buffer and dataBytes are. A file
    // shorter than dataBytes ends the loop once a read yields less than one frame.
    while (ok && left > 0) {
        const size_t chunk = left < buffer.size() ? size_t(left) : buffer.size();
        in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(chunk));
        const size_t got = static_cast<size_t>(in.gcount());
        const size_t frames = got / frameBytes;
        if (frames == 0)
            break;
        ok = WriteFrames(pcm, buffer.data(), frames, frameBytes);
        left -= frames * frameBytes;
    }
    // Draining happens only when every write succeeded; otherwise the device is closed at once.
    if (ok)
        snd_pcm_drain(pcm);   // waits until the last sample has been played
    snd_pcm_close(pcm);
}

} // namespace

void SetSoundHook(SoundHook hook) { Hook() = std::move(hook); }

SoundHook CurrentSoundHook() { return Hook(); }

void PlayWaveSync(const std::string& fileName)
{
    // While a hook is set, neither the file system nor the device is touched; the hook gets the
    // name unchanged.
    if (Hook()) {
        Hook()(fileName);
        return;
    }
    const fs::path path = FindWave(fileName);
    if (path.empty())
        return;
    std::error_code ec;
    // The size bounds ReadWaveInfo's walk over the chunks.
    const uintmax_t size = fs::file_size(path, ec);
    if (ec)
        return;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return;
    // A wave with no sample bytes never opens the device.
    if (const auto info = ReadWaveInfo(in, size); info && info->dataBytes > 0)
        Play(in, *info);
}
