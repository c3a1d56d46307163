#pragma once
// Tests: the runner's side panels as a record of what the runner asked of
// them: which stand, how often each was shown again, and the scale value
// "typed" in the scale panel.

#include "engine/RunnerPanels.h"
#include "engine/ScenarioRunner.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

class RecordedPanels : public CRunnerPanels {
public:
    explicit RecordedPanels(const CScenarioRunner& runner) : m_runner(runner) { }

    void Create(RunnerPanel panel) override
    {
        m_created.insert(panel);
        m_calls.push_back("create " + std::to_string(panel));
    }
    bool IsCreated(RunnerPanel panel) const override { return m_created.count(panel) != 0; }
    void Destroy(RunnerPanel panel) override
    {
        m_created.erase(panel);
        m_calls.push_back("destroy " + std::to_string(panel));
    }
    void Refresh(RunnerPanel panel) override { ++m_refreshes[panel]; }
    // The value typed: m_typedScaleValue when set, else the value the panel
    // shows; nothing, as after the panel's own message, when refused.
    std::optional<double> ReadScaleValue() override
    {
        if (m_bRefuseScaleValue)
            return std::nullopt;
        return m_typedScaleValue ? *m_typedScaleValue : m_runner.ScalePanel().m_dValue;
    }

    bool AnyCreated() const { return !m_created.empty(); }
    int Refreshes(RunnerPanel panel) const
    {
        const auto it = m_refreshes.find(panel);
        return it == m_refreshes.end() ? 0 : it->second;
    }
    // "create 145", "destroy 149"..., in order.
    const std::vector<std::string>& Calls() const { return m_calls; }

    std::optional<double> m_typedScaleValue;
    bool m_bRefuseScaleValue = false;

private:
    const CScenarioRunner& m_runner;
    std::set<int> m_created;
    std::map<int, int> m_refreshes;
    std::vector<std::string> m_calls;
};
