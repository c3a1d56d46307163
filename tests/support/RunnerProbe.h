/*
 * Hands a test the runner's state and steps through one struct. Each method forwards straight to
 * the runner's method of the same name, and each data member is a reference bound to the runner's
 * field, so whatever a test writes through the probe changes the runner itself, and whatever the
 * runner does shows through the probe at once. Nothing is copied at construction, so a probe must
 * not outlive the runner it was built on.
 */
#pragma once
// Tests: the scenario runner's own steps and state, in reach for white-box
// tests that set up and read them around one operation. Every member is a
// reference to the runner's member of the same name; its calculation and its
// construction lines are among them, each a part of its own.

#include "engine/ScenarioRunner.h"

// A probe is built on one runner and stays bound to it. Its reference members leave it with no
// copy assignment, so a test that wants another runner builds another probe.
struct RunnerProbe {
    // Members are bound in declaration order, whatever the order of this list, so a new reference
    // goes into both the list and the declarations at the same position; the two orders match
    // today.
    explicit RunnerProbe(CScenarioRunner& runner)
        : m_runner(runner), m_bImageLoaded(runner.m_bImageLoaded), m_bScalePhase(runner.m_bScalePhase),
          m_bHideCentreLines(runner.m_bHideCentreLines), m_bVertexStarted(runner.m_bVertexStarted),
          m_bPolygonEntry(runner.m_bPolygonEntry), m_bEllipseEntry(runner.m_bEllipseEntry),
          m_nCurPointId(runner.m_nCurPointId), m_nShapeId(runner.m_nShapeId), m_pCurPoint(runner.m_pCurPoint),
          m_pCurVertex(runner.m_pCurVertex), m_pCurLayerList(runner.m_pCurLayerList), m_nMeasures(runner.m_nMeasures),
          m_nCurMeasure(runner.m_nCurMeasure), m_nDone(runner.m_nDone), m_pCurMeasure(runner.m_pCurMeasure),
          m_pScenario(runner.m_pScenario), m_scenarioPanel(runner.m_scenarioPanel),
          m_measurePanel(runner.m_measurePanel), m_infoPanel(runner.m_infoPanel), m_scalePanel(runner.m_scalePanel),
          m_pointPanel(runner.m_pointPanel), m_aPointPos(runner.m_aPointPos), m_construction(runner.m_construction),
          m_layers(runner.m_layers), m_pTokenList(runner.m_pTokenList), m_posToken(runner.m_posToken),
          m_pToken(runner.m_pToken), m_bCollect(runner.m_bCollect), m_aToPlace(runner.m_aToPlace),
          m_nToPlace(runner.m_nToPlace), m_nToPlaceLast(runner.m_nToPlaceLast), m_aPointKind(runner.m_aPointKind),
          m_aPointOwner(runner.m_aPointOwner), m_calculation(runner.m_calculation),
          m_bWarnEllipse(runner.m_bWarnEllipse), m_nEvalDepth(runner.m_nEvalDepth)
    {
    }

    // The play's own steps.
    void StartMeasures() { m_runner.StartMeasures(); }
    // Forwarded as is; the probe adds no checks before or after any call, so each step's
    // preconditions are the runner's own.
    void DestroyPanels() { m_runner.DestroyPanels(); }
    void SelectPoint() { m_runner.SelectPoint(); }
    // The bool the runner returns comes back unchanged, as for IsPointPlaced, FindLayerListAt and
    // LoadLayers.
    bool LookUpPoint(int id) { return m_runner.LookUpPoint(id); }
    bool IsPointPlaced(int id) { return m_runner.IsPointPlaced(id); }
    bool FindLayerListAt() { return m_runner.FindLayerListAt(); }
    void UpdatePointInfo() { m_runner.UpdatePointInfo(); }
    void StoreScalePoint() { m_runner.StoreScalePoint(); }
    void MoveCurrentPoint(int x, int y) { m_runner.MoveCurrentPoint(x, y); }
    void AddOrFinishVertex(bool finish) { m_runner.AddOrFinishVertex(finish); }
    void EnterMeasure() { m_runner.EnterMeasure(); }
    void RecomputeMeasure() { m_runner.RecomputeMeasure(); }
    bool LoadLayers() { return m_runner.LoadLayers(); }
    // The probe keeps nothing of its own, so a test reads the outcome of this or any step through
    // the reference members below, such as m_aToPlace and m_nToPlace.
    void AddPointToPlace(int id) { m_runner.AddPointToPlace(id); }
    // The function of the token at m_pToken, its arguments read from m_posToken.
    bool EvaluateFunction() { return m_runner.EvaluateFunction(); }

    // Construction operands.
    CPoint EvalPoint(int id) { return m_runner.EvalPoint(id); }
    // These four hand back an int where the other operands hand back a CPoint.
    int EvalAxis2(int id) { return m_runner.EvalAxis2(id); }
    int EvalAxis4(int id) { return m_runner.EvalAxis4(id); }
    int EvalPerpend(int id) { return m_runner.EvalPerpend(id); }
    int EvalParallel(int id) { return m_runner.EvalParallel(id); }
    CPoint EvalMiddle(int id) { return m_runner.EvalMiddle(id); }
    CPoint EvalIntersec(int id) { return m_runner.EvalIntersec(id); }
    CPoint EvalCurve(int id) { return m_runner.EvalCurve(id); }
    CPoint EvalArrow(int id) { return m_runner.EvalArrow(id); }
    CPoint EvalEllipse(int id) { return m_runner.EvalEllipse(id); }
    CPoint EvalPolygon(int id) { return m_runner.EvalPolygon(id); }
    // The argument is a layer point's id, not a scenario point's, unlike the other operands.
    CPoint EvalLayerPoint(int layerPointId) { return m_runner.EvalLayerPoint(layerPointId); }

    // The runner every forwarding method calls.
    CScenarioRunner& m_runner;
    // decltype on the member names its declared type, so each reference follows the runner's field
    // type without repeating it here, and a field whose type changes needs no edit in this struct.
    decltype(CScenarioRunner::m_bImageLoaded)& m_bImageLoaded;
    decltype(CScenarioRunner::m_bScalePhase)& m_bScalePhase;
    decltype(CScenarioRunner::m_bHideCentreLines)& m_bHideCentreLines;
    decltype(CScenarioRunner::m_bVertexStarted)& m_bVertexStarted;
    decltype(CScenarioRunner::m_bPolygonEntry)& m_bPolygonEntry;
    decltype(CScenarioRunner::m_bEllipseEntry)& m_bEllipseEntry;
    decltype(CScenarioRunner::m_nCurPointId)& m_nCurPointId;
    decltype(CScenarioRunner::m_nShapeId)& m_nShapeId;
    // A reference to the pointer itself: assigning through it changes which object the runner
    // points at, not the object pointed at.
    decltype(CScenarioRunner::m_pCurPoint)& m_pCurPoint;
    decltype(CScenarioRunner::m_pCurVertex)& m_pCurVertex;
    decltype(CScenarioRunner::m_pCurLayerList)& m_pCurLayerList;
    decltype(CScenarioRunner::m_nMeasures)& m_nMeasures;
    decltype(CScenarioRunner::m_nCurMeasure)& m_nCurMeasure;
    decltype(CScenarioRunner::m_nDone)& m_nDone;
    decltype(CScenarioRunner::m_pCurMeasure)& m_pCurMeasure;
    decltype(CScenarioRunner::m_pScenario)& m_pScenario;
    decltype(CScenarioRunner::m_scenarioPanel)& m_scenarioPanel;
    decltype(CScenarioRunner::m_measurePanel)& m_measurePanel;
    decltype(CScenarioRunner::m_infoPanel)& m_infoPanel;
    decltype(CScenarioRunner::m_scalePanel)& m_scalePanel;
    decltype(CScenarioRunner::m_pointPanel)& m_pointPanel;
    // A reference to the whole container, so a test can fill or clear it in place before a step
    // runs.
    decltype(CScenarioRunner::m_aPointPos)& m_aPointPos;
    decltype(CScenarioRunner::m_construction)& m_construction;
    decltype(CScenarioRunner::m_layers)& m_layers;
    decltype(CScenarioRunner::m_pTokenList)& m_pTokenList;
    // A test sets this and m_pToken before calling EvaluateFunction, which reads both.
    decltype(CScenarioRunner::m_posToken)& m_posToken;
    decltype(CScenarioRunner::m_pToken)& m_pToken;
    decltype(CScenarioRunner::m_bCollect)& m_bCollect;
    decltype(CScenarioRunner::m_aToPlace)& m_aToPlace;
    decltype(CScenarioRunner::m_nToPlace)& m_nToPlace;
    decltype(CScenarioRunner::m_nToPlaceLast)& m_nToPlaceLast;
    decltype(CScenarioRunner::m_aPointKind)& m_aPointKind;
    decltype(CScenarioRunner::m_aPointOwner)& m_aPointOwner;
    decltype(CScenarioRunner::m_calculation)& m_calculation;
    decltype(CScenarioRunner::m_bWarnEllipse)& m_bWarnEllipse;
    decltype(CScenarioRunner::m_nEvalDepth)& m_nEvalDepth;
};
