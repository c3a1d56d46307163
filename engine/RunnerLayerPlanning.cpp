// Layer planning: the runner changes the layer group whose anchor is the
// current point, then recomputes what depends on it.

#include "engine/ScenarioRunner.h"

#include <algorithm>
#include <cstdint>

// A group can be planned only while the runner is active, the radiograph is loaded and the current
// point is a group's anchor. Otherwise this gives nullptr, and every planning step below returns
// false and changes nothing.
CLayerList* CScenarioRunner::PlannedLayerList() const
{
    if (m_bIdle || !m_bImageLoaded || !m_bOnLayerPoint)
        return nullptr;
    return m_pCurLayerList;
}

bool CScenarioRunner::StepLayerFile(bool bigger)
{
    CLayerList* group = PlannedLayerList();
    if (group == nullptr)
        return false;
    // A count stored above the files listed would select templates that
    // were never loaded.
    const int32_t files = int32_t(std::min<int64_t>(group->m_nFiles, int64_t(group->m_files.size())));
    if (files < 1)
        return false;
    // The step takes the count clamped above rather than m_nFiles, so the selection is moved
    // within the files actually listed.
    group->m_nSelected = bigger ? NextLayerFile(group->m_nSelected, files)
                                : PreviousLayerFile(group->m_nSelected, files);
    RecomputeMeasure();
    // The info panel names the selected layer and its size, so it is updated here. Turning and
    // mirroring leave that text as it is and skip the update.
    UpdatePointInfo();
    return true;
}

bool CScenarioRunner::TurnLayer(double degrees)
{
    CLayerList* group = PlannedLayerList();
    if (group == nullptr)
        return false;
    group->m_dRotation = TurnedLayer(group->m_dRotation, degrees);
    RecomputeMeasure();
    return true;
}

bool CScenarioRunner::MirrorLayer()
{
    CLayerList* group = PlannedLayerList();
    if (group == nullptr)
        return false;
    group->m_nMirror = ToggledMirror(group->m_nMirror);
    RecomputeMeasure();
    return true;
}

bool CScenarioRunner::StepLayerColour()
{
    CLayerList* group = PlannedLayerList();
    if (group == nullptr)
        return false;
    // The colour changes only how the layer is drawn, so no measure is recomputed.
    group->m_nColour = NextLayerColour(group->m_nColour);
    return true;
}

bool CScenarioRunner::MoveLayerAnchor(int dx, int dy, const CVisiblePart& visible)
{
    // Only an anchor already placed can be nudged.
    if (PlannedLayerList() == nullptr || m_pCurPoint == nullptr || m_pCurPoint->m_nState != stateDone)
        return false;
    const CPoint before = m_pCurPoint->m_pt;
    const int64_t x = int64_t(before.x) + dx, y = int64_t(before.y) + dy;
    // The sum is taken in 64 bits, so a step past INT32_MIN or INT32_MAX is refused rather than
    // wrapped. A move outside the visible part also leaves the anchor where it was, yet the
    // measure is still recomputed and the panel shows the unchanged position.
    const bool fits = x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX &&
                      visible.Contains(CPoint{int32_t(x), int32_t(y)});
    if (fits)
        m_pCurPoint->m_pt = CPoint{int32_t(x), int32_t(y)};
    RecomputeMeasure();
    m_pointPanel.m_nX = m_pCurPoint->m_pt.x;
    m_pointPanel.m_nY = m_pCurPoint->m_pt.y;
    RefreshPanel(rpPoint);
    return true;
}
