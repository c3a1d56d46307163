#pragma once
// Tests: a scenario runner on a fake measurement, its messages, sounds and
// wait messages recorded, without panels, and its tables in reach.

#include "engine/ScenarioRunner.h"
#include "tests/support/FakeMeasurementHost.h"
#include "tests/support/RecordedPrompts.h"
#include "tests/support/RunnerProbe.h"

struct HostedRunner {
    HostedRunner() { runner.Attach(&host, &prompts); }
    HostedRunner(const HostedRunner&) = delete;
    HostedRunner& operator=(const HostedRunner&) = delete;

    CScenarioRunner runner;
    FakeMeasurementHost host{runner};
    RecordedPrompts prompts;
    RunnerProbe probe{runner};
};
