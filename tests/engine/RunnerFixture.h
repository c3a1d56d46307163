#pragma once
// A runner on a fake measurement that plays a scenario built in the test:
// points placed or not, constructions referring to them, measures of tokens,
// and the measurement's scale settings.

#include "engine/ScenarioRunner.h"
#include "tests/support/HostedRunner.h"
#include "tests/support/ScenarioBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kalvor::test {

inline CElementRef Ref(int kind, int id)
{
    return CElementRef{kind, id};
}

using testscenario::Add;
using testscenario::C;
using testscenario::Fn;
using testscenario::Obj;
using testscenario::Tok;

class RunnerFixture : public ::testing::Test, protected HostedRunner {
protected:
    // Scale points of the "Sur mesure" scale: 500 pixels for 50 mm.
    static constexpr int kScaleId1 = 90;
    static constexpr int kScaleId2 = 91;

    RunnerFixture()
    {
        probe.m_pScenario = &scenario;
        host.m_nResolution = 100;
        host.m_dFactor = 1.25;
        host.m_nXPelsPerMeter = 2954; // an image stored without resolution
        Point(kScaleId1, 100, 100);
        Point(kScaleId2, 600, 100);
        scenario.m_scale.m_nMode = smTwoPoints;
        scenario.m_scale.m_nId1 = kScaleId1;
        scenario.m_scale.m_nId2 = kScaleId2;
        scenario.m_scale.m_dValue = 50.0;
        scenario.m_scale.m_nDefined = 1;
    }

    CMyPoint* Point(int id, int x, int y, bool placed = true)
    {
        return testscenario::AddPoint(scenario, id, CPoint{x, y}, placed);
    }

    CAxis_2* Axis2(int id, CElementRef r1, CElementRef r2)
    {
        CAxis_2* axis = Add(scenario.m_axes2, id);
        axis->m_ref1 = r1;
        axis->m_ref2 = r2;
        return axis;
    }

    CMiddle* Middle(int id, CElementRef r1, CElementRef r2)
    {
        CMiddle* middle = Add(scenario.m_middles, id);
        middle->m_ref1 = r1;
        middle->m_ref2 = r2;
        return middle;
    }

    CPerpend* Perpend(int id, CElementRef line, CElementRef point)
    {
        CPerpend* perpend = Add(scenario.m_perpends, id);
        perpend->m_line = line;
        perpend->m_point = point;
        return perpend;
    }

    CParallel* Parallel(int id, CElementRef line, CElementRef point)
    {
        CParallel* parallel = Add(scenario.m_parallels, id);
        parallel->m_line = line;
        parallel->m_point = point;
        return parallel;
    }

    CEllipse* FittedEllipse(int id, int startId, double cx, double cy, double a, double b, double angle)
    {
        CEllipse* ellipse = Add(scenario.m_ellipses, id);
        ellipse->m_nMode = emFitted;
        ellipse->m_nStartId = startId;
        ellipse->m_nState = 1;
        ellipse->m_dCx = cx;
        ellipse->m_dCy = cy;
        ellipse->m_dA = a;
        ellipse->m_dB = b;
        ellipse->m_dAngle = angle;
        return ellipse;
    }

    CPolygon* Polygon(int id, int startId, const std::vector<CPoint>& vertices, bool closed)
    {
        CPolygon* polygon = Add(scenario.m_polygons, id);
        polygon->m_nStartId = startId;
        polygon->m_nState = closed ? 1 : 0;
        for (const CPoint& v : vertices) {
            auto vertex = std::make_unique<CMyPoint>();
            vertex->m_pt = v;
            vertex->m_nState = 1;
            polygon->m_vertices.AddTail(std::move(vertex));
        }
        return polygon;
    }

    // A loaded layer of group `groupId`, file `position`, with its
    // significant points in picture pixels.
    CLayer* Layer(int groupId, int position, const std::vector<CPoint>& points, double pixelsPerMm)
    {
        auto layer = std::make_unique<CLayer>();
        layer->m_nKey = groupId * 256 + position;
        layer->m_nPoints = int(points.size());
        layer->m_dPixelsPerMm = pixelsPerMm;
        for (const CPoint& p : points) {
            auto point = std::make_unique<CMyPoint>();
            point->m_pt = p;
            point->m_nState = 1;
            layer->m_points.AddTail(std::move(point));
        }
        return probe.m_layers.AddTail(std::move(layer));
    }

    CMeasure* Measure(int id, const std::vector<Tok>& tokens) { return testscenario::AddMeasure(scenario, id, tokens); }

    // Empties what one evaluation writes, as the runner does before each.
    void ClearEvaluation()
    {
        probe.m_construction.Clear();
        probe.m_calculation.ClearResults();
    }

    // Calls the function whose token opens the measure's calculation, with
    // the walk's position just after that token.
    bool CallFunction(CMeasure& measure)
    {
        probe.m_pTokenList = &measure.m_tokens;
        probe.m_pToken = measure.m_tokens.front().get();
        probe.m_posToken = 1;
        return probe.EvaluateFunction();
    }

    RecordedPrompts& messages = prompts;
    CScenario& scenario = host.m_scenario;
};

} // namespace kalvor::test
