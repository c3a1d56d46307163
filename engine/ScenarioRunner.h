#pragma once
// Plays a scenario on one radiograph: the scale phase, the measures in turn,
// the points each measure needs and the order in which they are placed, the
// constructions, measure functions and arithmetic after every change, and
// what the image view draws of them. One runner lives in each measurement
// document; it owns the side panels and drives them.

#include "engine/Conic.h"
#include "engine/Geometry.h"
#include "engine/Layer.h"
#include "engine/MeasurementHost.h"
#include "engine/RunnerPrompts.h"
#include "engine/panels/InfoPanelDlg.h"
#include "engine/panels/MeasurePanelDlg.h"
#include "engine/panels/PointPanelDlg.h"
#include "engine/panels/ScaleRefPanelDlg.h"
#include "engine/panels/ScenarioPanelDlg.h"
#include "model/Scenario.h"
#include "platform/archive/ObList.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class CScenarioRunner {
public:
    CScenarioRunner();
    virtual ~CScenarioRunner();
    CScenarioRunner(const CScenarioRunner&) = delete;
    CScenarioRunner& operator=(const CScenarioRunner&) = delete;

    // Capacities of the evaluation tables.
    static constexpr int kMaxToPlace = 100;   // points one measure asks for
    static constexpr int kMaxValues = 100;    // function values, constants and codes of one calculation
    static constexpr int kMaxEvalDepth = 256; // nesting of constructions through their references

    // ---- Its surroundings --------------------------------------------------

    // The measurement played and what the runner tells the user, set by the
    // host when it makes the runner; neither is owned. Without a host the
    // runner plays nothing; without prompts it tells nothing.
    void Attach(CMeasurementHost* host, CRunnerPrompts* prompts);
    // A message box and a wave file through the prompts.
    void Tell(const char* text);
    void Play(const char* waveFile);

    // ---- Playing the scenario -------------------------------------------

    void StartScenario();
    void StartMeasures();
    void DestroyPanels();
    // Selects the point whose id is m_nCurPointId.
    void SelectPoint();
    // Selects the point with that id for an operand, keeping m_nCurPointId;
    // false when no point has that id.
    bool LookUpPoint(int id);
    CPoint GetPointPosition(int id);
    bool IsPointPlaced(int id);
    bool FindLayerListAt();
    void StepPoint(bool next);
    void UpdatePointInfo();
    void StoreScalePoint();
    void MoveCurrentPoint(int x, int y);
    void AddOrFinishVertex(bool finish);
    void FinishShape();
    void StepMeasure(bool next);
    void EnterMeasure();
    void RecomputeMeasure();
    bool EvaluateTokens();
    bool EvaluateFunction();
    bool EvaluateObject();
    // Reads every layer file of the scenario's layer groups into m_layers.
    bool LoadLayers();

    // ---- Measure functions ------------------------------------------------

    bool MeasureDistance();
    bool MeasureAngle(bool acute);
    bool MeasureRadius();
    bool MeasureReference();
    bool MeasureSurface();
    bool MeasureSide();
    double PolygonArea(const CPolygon& polygon);
    // Stores a function's value for the arithmetic; false when the table is full.
    bool StoreResult(double value);

    // ---- Construction operands: a point, or a line number (0: none) --------

    CPoint EvalPoint(int id);
    int EvalAxis2(int id);
    int EvalAxis4(int id);
    int EvalPerpend(int id);
    int EvalParallel(int id);
    CPoint EvalMiddle(int id);
    CPoint EvalIntersec(int id);
    CPoint EvalCurve(int id);
    CPoint EvalArrow(int id);
    CPoint EvalEllipse(int id);
    CPoint EvalPolygon(int id);
    CPoint EvalLayerPoint(int layerPointId);

    // ---- Geometry on the construction-line table ------------------------

    void AddPointToPlace(int id);
    int AddLine(int x1, int y1, int x2, int y2);
    int AddParallel(int x, int y, int n);
    int AddPerpendicular(int x, int y, int n);
    CRealPoint PerpendicularFoot(int x, int y, int n);
    CPoint PointAlongLine(int n, double length);
    CPoint IntersectLines(int i, int j);
    CPoint CircleCentre3Points(int x1, int y1, int x2, int y2, int x3, int y3);
    void AddEllipseOutline(double cx, double cy, double a, double b, double angle);

    // ---- Conic and ellipse fitting ----------------------------------------

    bool ConicThrough5Points(const CHomogeneous& p1, const CHomogeneous& p2, const CHomogeneous& p3,
                             const CHomogeneous& p4, const CHomogeneous& p5, CConic& conic);
    bool FitConicLeastSquares(const CPoint* points, int n, CConic& conic);
    bool FitEllipse(CEllipse& ellipse);
    // The centre, semi-axes and angle of a conic, stored in the ellipse;
    // false (the ellipse untouched) when they do not come out as finite numbers.
    static bool EllipseParameters(const CConic& conic, CEllipse& ellipse);

    // ---- Arithmetic of the calculation ------------------------------------

    bool EvaluateExpression();
    bool CompileTokens();
    bool ReadOperand();
    bool EvaluateParenthesis();
    bool ApplyTrigOperator(double x);

    // ---- Lookups by id ---------------------------------------------------

    // The element of that id in a list, or nullptr.
    template <class T>
    static T* FindById(CObList<T>& list, int id)
    {
        for (auto& element : list)
            if (element->m_nId == id)
                return element.get();
        return nullptr;
    }

    // The kind and owner of the construction that last used a point directly (0: none).
    int PointKind(int id) const;
    int PointOwner(int id) const;
    // Records the position of a placed point used by the current measure.
    void SetPointPosition(int id, CPoint position);
    // Forgets every recorded point position.
    void ClearPointPositions();

    // ---- State -----------------------------------------------------------

    int m_nPanelTop = 0;
    int m_nPanelWidth = 0;
    int m_nBottomPanelHeight = 0;
    bool m_bImageLoaded = true;
    bool m_bScalePhase = false;
    bool m_bHideCentreLines = true;
    bool m_bVertexStarted = false;
    bool m_bPolygonEntry = false;
    bool m_bEllipseEntry = false;
    bool m_bOnLayerPoint = false;
    int m_nPointCount = 0;
    int m_nCurPointId = 0;
    int m_nShapeId = 0;
    CMyPoint* m_pCurPoint = nullptr;
    CMyPoint* m_pCurVertex = nullptr;
    CLayerList* m_pCurLayerList = nullptr;
    int m_nMeasures = 0;           // 0: nothing is played
    int m_nCurMeasure = 1;
    int m_nDone = 0;
    CMeasure* m_pCurMeasure = nullptr;
    CScenario* m_pScenario = nullptr;
    CMeasurementHost* m_pDoc = nullptr; // the measurement played: the document in the program
    CRunnerPrompts* m_pPrompts = nullptr;
    CScenarioPanelDlg m_scenarioPanel;
    CMeasurePanelDlg m_measurePanel;
    CInfoPanelDlg m_infoPanel;
    CScaleRefPanelDlg m_scalePanel;
    CPointPanelDlg m_pointPanel;

    // What the view draws, in image pixels.
    std::map<int, CPoint> m_aPointPos;  // by point id: the placed points the current measure uses
    std::vector<CPoint> m_aSegments;    // pairs of segment ends
    std::vector<CPoint> m_aAngleMarks;  // fours: vertex, first point, second point, (signed > 0, between lines)
    std::vector<CPoint> m_aLines;       // pairs: origin and direction; line n is entries 2n-2 and 2n-1
    std::vector<CPoint> m_aCircles;     // pairs: centre and a point of the circle
    std::vector<CPoint> m_aMarkedPoints;
    std::vector<CPoint> m_aOutlines;    // ellipse outlines, each ended by (0, 0)

    CObList<CLayer> m_layers;           // the scenario's layer templates, keyed by group

    // The token walk.
    CObList<CToken>* m_pTokenList = nullptr;
    size_t m_posToken = 0;              // index of the next token to read
    CToken* m_pToken = nullptr;
    bool m_bCollect = false;            // operands add the points they look up to m_aToPlace

    // The points to place of the current measure.
    std::array<int, kMaxToPlace> m_aToPlace{};
    int m_nToPlace = 0;                 // while collecting, their count; then the current index
    int m_nToPlaceLast = -1;
    std::map<int, int> m_aPointKind;    // by point id
    std::map<int, int> m_aPointOwner;   // by point id
    int m_nFunctionTokens = 0;

    // The arithmetic.
    std::array<double, kMaxValues> m_aResults{};
    std::array<double, kMaxValues> m_aConstants{};
    int m_nResultCount = 0;
    int m_nConstantCount = 0;
    std::array<int, kMaxValues + 1> m_aCodes{}; // one slot more for the end code
    int m_nCodePos = -1;
    int m_nTrigOperator = 0;
    double m_dOperand = 0.0;
    double m_dResult = 0.0;

    bool m_bWarnEllipse = true;
    int m_nEvalDepth = 0;               // constructions being evaluated, one inside the other
    bool m_bIdle = true;                // nothing is played: no measure, or the layers failed to load
};
