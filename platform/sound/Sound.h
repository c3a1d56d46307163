#pragma once
// Synchronous playback of the programs' wave files, by name.

#include <functional>
#include <string>

// Plays a wave file and returns when it has finished. The name has no folder:
// the file is looked up in the current directory, then in the program's
// folder. No sound device, no such file, or a file it cannot play (anything
// but 8- or 16-bit PCM, mono or stereo): nothing is played and nothing is
// reported.
void PlayWaveSync(const std::string& fileName);

// Tests: while a hook is set, the calls go to it and nothing plays.
using SoundHook = std::function<void(const std::string& fileName)>;
void SetSoundHook(SoundHook hook);
SoundHook CurrentSoundHook();
