// Loading of the layer files that the scenario's layer groups name.

#include "engine/ScenarioRunner.h"
#include "model/Helpers.h"
#include "platform/text/Cp1252Utf8.h"

#include <cstdint>
#include <memory>
#include <string>

namespace {

// Group id x 256 + position, with the wrap-around of 32-bit arithmetic for
// ids too large to fit.
int32_t LayerKey(int32_t groupId, uint32_t position)
{
    return static_cast<int32_t>(static_cast<uint32_t>(groupId) * 256u + position);
}

// The wait message, up for as long as the object lives.
class WaitMessage {
public:
    WaitMessage(CRunnerPrompts* prompts, const char* text) : m_pPrompts(prompts)
    {
        if (m_pPrompts)
            m_pPrompts->BeginWait(text);
    }
    ~WaitMessage()
    {
        if (m_pPrompts)
            m_pPrompts->EndWait();
    }
    WaitMessage(const WaitMessage&) = delete;
    WaitMessage& operator=(const WaitMessage&) = delete;

private:
    CRunnerPrompts* m_pPrompts;
};

} // namespace

// Reads every file of every layer group, in list order, into m_layers. The
// first file that is refused, missing or unreadable ends the loading with
// false; the layers read before it stay in m_layers.
bool CScenarioRunner::LoadLayers()
{
    if (!m_pScenario)
        return true;
    WaitMessage wait(m_pPrompts, RunnerTexts::kLoadingLayers);
    SetWorkingFolder(kFolderCalques);
    const std::string folder = WorkingFolderPath(kFolderCalques);

    for (const auto& group : m_pScenario->m_layerLists) {
        uint32_t position = 0;
        for (const std::string& name : group->m_files) {
            ++position;
            if (!IsPlainLayerFileName(name))
                return false;
            // Names are stored in code page 1252; the file system's are UTF-8.
            std::unique_ptr<CLayer> layer = CLayer::ReadFromFile(folder + "/" + Utf8FromCp1252(name));
            if (!layer)
                return false;
            layer->m_nKey = LayerKey(group->m_nId, position);
            m_layers.AddTail(std::move(layer));
        }
    }
    return true;
}
