#pragma once
// Tests: the scenario runner's own tables, in reach for white-box tests that
// set up and read them around one operation. Every member is a reference to
// the runner's member of the same name.

#include "engine/ScenarioRunner.h"

struct RunnerProbe {
    explicit RunnerProbe(CScenarioRunner& runner)
        : m_runner(runner), m_nPanelTop(runner.m_nPanelTop), m_nPanelWidth(runner.m_nPanelWidth),
          m_nBottomPanelHeight(runner.m_nBottomPanelHeight), m_bImageLoaded(runner.m_bImageLoaded),
          m_bScalePhase(runner.m_bScalePhase), m_bHideCentreLines(runner.m_bHideCentreLines),
          m_bVertexStarted(runner.m_bVertexStarted), m_bPolygonEntry(runner.m_bPolygonEntry),
          m_bEllipseEntry(runner.m_bEllipseEntry), m_bOnLayerPoint(runner.m_bOnLayerPoint),
          m_nPointCount(runner.m_nPointCount), m_nCurPointId(runner.m_nCurPointId), m_nShapeId(runner.m_nShapeId),
          m_pCurPoint(runner.m_pCurPoint), m_pCurVertex(runner.m_pCurVertex), m_pCurLayerList(runner.m_pCurLayerList),
          m_nMeasures(runner.m_nMeasures), m_nCurMeasure(runner.m_nCurMeasure), m_nDone(runner.m_nDone),
          m_pCurMeasure(runner.m_pCurMeasure), m_pScenario(runner.m_pScenario), m_pDoc(runner.m_pDoc),
          m_pPrompts(runner.m_pPrompts), m_scenarioPanel(runner.m_scenarioPanel), m_measurePanel(runner.m_measurePanel),
          m_infoPanel(runner.m_infoPanel), m_scalePanel(runner.m_scalePanel), m_pointPanel(runner.m_pointPanel),
          m_pPanels(runner.m_pPanels), m_aPointPos(runner.m_aPointPos), m_aSegments(runner.m_aSegments),
          m_aAngleMarks(runner.m_aAngleMarks), m_aLines(runner.m_aLines), m_aCircles(runner.m_aCircles),
          m_aMarkedPoints(runner.m_aMarkedPoints), m_aOutlines(runner.m_aOutlines), m_layers(runner.m_layers),
          m_pTokenList(runner.m_pTokenList), m_posToken(runner.m_posToken), m_pToken(runner.m_pToken),
          m_bCollect(runner.m_bCollect), m_aToPlace(runner.m_aToPlace), m_nToPlace(runner.m_nToPlace),
          m_nToPlaceLast(runner.m_nToPlaceLast), m_aPointKind(runner.m_aPointKind), m_aPointOwner(runner.m_aPointOwner),
          m_nFunctionTokens(runner.m_nFunctionTokens), m_aResults(runner.m_aResults), m_aConstants(runner.m_aConstants),
          m_nResultCount(runner.m_nResultCount), m_nConstantCount(runner.m_nConstantCount), m_aCodes(runner.m_aCodes),
          m_nCodePos(runner.m_nCodePos), m_nTrigOperator(runner.m_nTrigOperator), m_dOperand(runner.m_dOperand),
          m_dResult(runner.m_dResult), m_bWarnEllipse(runner.m_bWarnEllipse), m_nEvalDepth(runner.m_nEvalDepth),
          m_bIdle(runner.m_bIdle)
    {
    }

    // The runner's own steps that tests take apart.
    void SetPointPosition(int id, CPoint position) { m_runner.SetPointPosition(id, position); }

    CScenarioRunner& m_runner;
    decltype(CScenarioRunner::m_nPanelTop)& m_nPanelTop;
    decltype(CScenarioRunner::m_nPanelWidth)& m_nPanelWidth;
    decltype(CScenarioRunner::m_nBottomPanelHeight)& m_nBottomPanelHeight;
    decltype(CScenarioRunner::m_bImageLoaded)& m_bImageLoaded;
    decltype(CScenarioRunner::m_bScalePhase)& m_bScalePhase;
    decltype(CScenarioRunner::m_bHideCentreLines)& m_bHideCentreLines;
    decltype(CScenarioRunner::m_bVertexStarted)& m_bVertexStarted;
    decltype(CScenarioRunner::m_bPolygonEntry)& m_bPolygonEntry;
    decltype(CScenarioRunner::m_bEllipseEntry)& m_bEllipseEntry;
    decltype(CScenarioRunner::m_bOnLayerPoint)& m_bOnLayerPoint;
    decltype(CScenarioRunner::m_nPointCount)& m_nPointCount;
    decltype(CScenarioRunner::m_nCurPointId)& m_nCurPointId;
    decltype(CScenarioRunner::m_nShapeId)& m_nShapeId;
    decltype(CScenarioRunner::m_pCurPoint)& m_pCurPoint;
    decltype(CScenarioRunner::m_pCurVertex)& m_pCurVertex;
    decltype(CScenarioRunner::m_pCurLayerList)& m_pCurLayerList;
    decltype(CScenarioRunner::m_nMeasures)& m_nMeasures;
    decltype(CScenarioRunner::m_nCurMeasure)& m_nCurMeasure;
    decltype(CScenarioRunner::m_nDone)& m_nDone;
    decltype(CScenarioRunner::m_pCurMeasure)& m_pCurMeasure;
    decltype(CScenarioRunner::m_pScenario)& m_pScenario;
    decltype(CScenarioRunner::m_pDoc)& m_pDoc;
    decltype(CScenarioRunner::m_pPrompts)& m_pPrompts;
    decltype(CScenarioRunner::m_scenarioPanel)& m_scenarioPanel;
    decltype(CScenarioRunner::m_measurePanel)& m_measurePanel;
    decltype(CScenarioRunner::m_infoPanel)& m_infoPanel;
    decltype(CScenarioRunner::m_scalePanel)& m_scalePanel;
    decltype(CScenarioRunner::m_pointPanel)& m_pointPanel;
    decltype(CScenarioRunner::m_pPanels)& m_pPanels;
    decltype(CScenarioRunner::m_aPointPos)& m_aPointPos;
    decltype(CScenarioRunner::m_aSegments)& m_aSegments;
    decltype(CScenarioRunner::m_aAngleMarks)& m_aAngleMarks;
    decltype(CScenarioRunner::m_aLines)& m_aLines;
    decltype(CScenarioRunner::m_aCircles)& m_aCircles;
    decltype(CScenarioRunner::m_aMarkedPoints)& m_aMarkedPoints;
    decltype(CScenarioRunner::m_aOutlines)& m_aOutlines;
    decltype(CScenarioRunner::m_layers)& m_layers;
    decltype(CScenarioRunner::m_pTokenList)& m_pTokenList;
    decltype(CScenarioRunner::m_posToken)& m_posToken;
    decltype(CScenarioRunner::m_pToken)& m_pToken;
    decltype(CScenarioRunner::m_bCollect)& m_bCollect;
    decltype(CScenarioRunner::m_aToPlace)& m_aToPlace;
    decltype(CScenarioRunner::m_nToPlace)& m_nToPlace;
    decltype(CScenarioRunner::m_nToPlaceLast)& m_nToPlaceLast;
    decltype(CScenarioRunner::m_aPointKind)& m_aPointKind;
    decltype(CScenarioRunner::m_aPointOwner)& m_aPointOwner;
    decltype(CScenarioRunner::m_nFunctionTokens)& m_nFunctionTokens;
    decltype(CScenarioRunner::m_aResults)& m_aResults;
    decltype(CScenarioRunner::m_aConstants)& m_aConstants;
    decltype(CScenarioRunner::m_nResultCount)& m_nResultCount;
    decltype(CScenarioRunner::m_nConstantCount)& m_nConstantCount;
    decltype(CScenarioRunner::m_aCodes)& m_aCodes;
    decltype(CScenarioRunner::m_nCodePos)& m_nCodePos;
    decltype(CScenarioRunner::m_nTrigOperator)& m_nTrigOperator;
    decltype(CScenarioRunner::m_dOperand)& m_dOperand;
    decltype(CScenarioRunner::m_dResult)& m_dResult;
    decltype(CScenarioRunner::m_bWarnEllipse)& m_bWarnEllipse;
    decltype(CScenarioRunner::m_nEvalDepth)& m_nEvalDepth;
    decltype(CScenarioRunner::m_bIdle)& m_bIdle;
};
