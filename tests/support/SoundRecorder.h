#pragma once
// Tests: while one lives, the wave files asked for are recorded and nothing
// plays; the previous hook comes back at its end.

#include "platform/sound/Sound.h"

#include <string>
#include <vector>

class SoundRecorder {
public:
    SoundRecorder() : m_previous(CurrentSoundHook())
    {
        SetSoundHook([this](const std::string& name) { m_played.push_back(name); });
    }
    ~SoundRecorder() { SetSoundHook(m_previous); }
    SoundRecorder(const SoundRecorder&) = delete;
    SoundRecorder& operator=(const SoundRecorder&) = delete;

    const std::vector<std::string>& Played() const { return m_played; }
    void Clear() { m_played.clear(); }

private:
    SoundHook m_previous;
    std::vector<std::string> m_played;
};
