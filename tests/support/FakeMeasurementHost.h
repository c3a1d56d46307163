#pragma once
// Tests: a measurement without a document. The scenario and the settings the
// runner reads are plain fields; what the runner asks of its measurement is
// recorded. Conversions go through the engine's own, on these settings.

#include "engine/MeasurementHost.h"
#include "engine/ScaleConversion.h"
#include "engine/ScenarioRunner.h"
#include "model/Scenario.h"

class FakeMeasurementHost : public CMeasurementHost {
public:
    // The runner whose scale points a "Sur mesure" conversion reads.
    explicit FakeMeasurementHost(CScenarioRunner& runner) : m_runner(runner) { }

    CScenario& Scenario() override { return m_scenario; }
    ScaleType GetScaleType() const override { return m_nScaleType; }
    int GetSide() const override { return m_nSide; }
    double PixelsToMm(double pixels) override { return kalvor::engine::PixelsToMm(pixels, Settings(), m_runner); }
    double MmToPixels(double millimetres) override
    {
        return kalvor::engine::MmToPixels(millimetres, Settings(), m_runner);
    }
    void RedrawViews(bool keepView) override
    {
        ++m_nRedraws;
        if (keepView)
            m_bKeepView = true;
    }
    void MarkModified() override { m_bModified = true; }
    bool ShowsResults() const override { return m_bShowResults; }
    double LastScaleValue() const override { return m_dLastScaleValue; }
    void SetLastScaleValue(double millimetres) override { m_dLastScaleValue = millimetres; }

    CScaleSettings Settings() const
    {
        return CScaleSettings{m_nScaleType, m_nResolution, m_dFactor, m_nXPelsPerMeter, m_scenario.m_scale};
    }

    CScenario m_scenario;
    ScaleType m_nScaleType = stComputed;
    int m_nResolution = 100;
    double m_dFactor = 1.0;
    int m_nXPelsPerMeter = 0; // an empty working image
    int m_nSide = sideAny;
    bool m_bShowResults = true;
    double m_dLastScaleValue = 0.0;
    // What the runner asked.
    int m_nRedraws = 0;
    bool m_bKeepView = false;
    bool m_bModified = false;

private:
    CScenarioRunner& m_runner;
};
