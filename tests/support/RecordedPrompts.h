#pragma once
// Tests: the runner's prompts recorded instead of shown or played: the
// messages, the wave files and the wait messages, in order.

#include "engine/RunnerPrompts.h"

#include <string>
#include <vector>

class RecordedPrompts : public CRunnerPrompts {
public:
    using TextList = std::vector<std::string>;

    void ShowMessage(const std::string& text) override { m_messages.push_back(text); }
    void PlaySound(const std::string& fileName) override { m_sounds.push_back(fileName); }
    void BeginWait(const std::string& text) override
    {
        m_waits.push_back(text);
        ++m_nWaitsUp;
    }
    void EndWait() override { --m_nWaitsUp; }

    // The messages shown, as MessageRecorder gives them.
    const TextList& Texts() const { return m_messages; }
    int Count() const { return int(m_messages.size()); }
    void Clear() { m_messages.clear(); }
    // The wave files played.
    const TextList& Played() const { return m_sounds; }
    void ClearSounds() { m_sounds.clear(); }
    // The wait messages shown, and how many are still up.
    const TextList& Waits() const { return m_waits; }
    int WaitsUp() const { return m_nWaitsUp; }

private:
    TextList m_messages;
    TextList m_sounds;
    TextList m_waits;
    int m_nWaitsUp = 0;
};
