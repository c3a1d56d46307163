#pragma once
// Plays a scenario on one radiograph: the scale phase, the measures in turn,
// the points each measure needs and the order in which they are placed, the
// constructions, measure functions and arithmetic after every change, and
// what the image view draws of them. One runner lives in each measurement
// document; it owns the side panels and drives them.
//
// The runner reaches its surroundings only through its own interfaces: the
// measurement (CMeasurementHost), the user (CRunnerPrompts) and the side
// panels (CRunnerPanels). Its state is its own: others read it through the
// accessors and change it through the operations. Two parts of it stand
// apart: the calculation over the values its measure functions store
// (Calculation.h) and the construction lines with what a walk draws
// (ConstructionLines.h).

#include "engine/Calculation.h"
#include "engine/ConstructionDrawing.h"
#include "engine/ConstructionLines.h"
#include "engine/Geometry.h"
#include "engine/Layer.h"
#include "engine/LayerPlanning.h"
#include "engine/MeasurementHost.h"
#include "engine/RunnerPanels.h"
#include "engine/RunnerPrompts.h"
#include "model/Scenario.h"
#include "platform/archive/ObList.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class CScenarioRunner {
public:
    CScenarioRunner();
    virtual ~CScenarioRunner();
    CScenarioRunner(const CScenarioRunner&) = delete;
    CScenarioRunner& operator=(const CScenarioRunner&) = delete;

    // Capacities of the evaluation tables.
    static constexpr int kMaxToPlace = 100;   // points one measure asks for
    static constexpr int kMaxEvalDepth = 256; // nesting of constructions through their references

    // ---- Its surroundings --------------------------------------------------

    // The measurement played and what the runner tells the user, set by the
    // host when it makes the runner; neither is owned. The side panels are
    // the runner's from here on. Without a host the runner plays nothing;
    // without prompts it tells nothing; without panels it shows nothing.
    void Attach(CMeasurementHost* host, CRunnerPrompts* prompts, std::unique_ptr<CRunnerPanels> panels = nullptr);

    // ---- Playing the scenario -------------------------------------------

    // The scale phase when the scale is measured on the radiograph, else
    // the measures from the first; with the panels each needs. Nothing is
    // played when the layers of the scenario fail to load.
    void StartScenario();
    // The next or previous point of the current measure becomes current; in
    // the scale phase the next scale point, either way; during polygon or
    // ellipse entry, `next` adds a vertex and the previous point is refused.
    void StepPoint(bool next);
    // The polygon or fitted ellipse being entered is closed, and the measure
    // recomputed.
    void FinishShape();
    // The next or previous measure becomes current, round from the last to
    // the first; in the scale phase the scale is validated instead.
    void StepMeasure(bool next);
    // Where point `id` stands in the scenario, placed or not; for an id no
    // point has, where the current point stands.
    CPoint GetPointPosition(int id);

    // The scale panel's "Validation" (also the next or previous measure
    // during the scale phase): the value typed, the scale points placed and a
    // value other than 0, or a message; then the value is the scenario's
    // reference length, the measurement is modified, the scale panel goes
    // and the measures start.
    void ValidateScale();
    // The scale panel's "Autre point": the next scale point becomes current
    // (after the first the second, after the second the third of a
    // three-point scale, otherwise and after the third the first).
    void NextScalePoint();

    // ---- The view's clicks, at an image position -------------------------

    // The point panel shows the position.
    void ShowPosition(CPoint at);
    // The current point is placed there and the measure recomputed; false,
    // with nothing done, when there is no current point.
    bool PlaceCurrentPoint(CPoint at);
    // The current scale point is placed there and the scale drawn again;
    // false when there is no current point.
    bool PlaceScalePoint(CPoint at);
    // Automatic placement found `at`: during shape entry the current vertex
    // moves there, else the current point does (its state unchanged); then
    // the measure is recomputed, or the scale drawn again in the scale phase,
    // and the point panel shows the position. False, with nothing done,
    // when there is no current point, or no current vertex during an entry.
    bool PlaceAutomatically(CPoint at);

    // ---- Layer planning on the current point's group -------------------------

    // Each changes the group whose anchor is the current point and gives
    // true; false, with nothing changed, when the current point anchors no
    // group or the radiograph is missing (and for the cases each names).
    // The caller redraws and marks the measurement modified after a true.
    //
    // The next or previous file of the group is shown; the measure is
    // recomputed and the information panel names the new template. False
    // for a group without files.
    bool StepLayerFile(bool bigger);
    // The template turns by that many degrees (positive: anticlockwise on
    // the screen); the measure is recomputed.
    bool TurnLayer(double degrees);
    // The template is mirrored, or no longer; the measure is recomputed.
    bool MirrorLayer();
    // The next colour; only the drawing changes, nothing is recomputed.
    bool StepLayerColour();
    // The anchor moves by (dx, dy) image pixels, or stays where it was when
    // it would leave `visible`; the measure is recomputed either way and the
    // point panel shows the anchor's position. False while the anchor is
    // not placed.
    bool MoveLayerAnchor(int dx, int dy, const CVisiblePart& visible);

    // The centre of the circle through three points, for the scale: the
    // construction lines it builds stay in the current measure's drawing
    // unless the centre lines are hidden.
    CPoint CircleCentre3Points(int x1, int y1, int x2, int y2, int x3, int y3);

    // ---- What the others read and set ---------------------------------------

    // The measurement's radiograph is there (no clicks, no image commands and
    // no scale phase without it); the document clears it when the file of a
    // reopened measurement is missing.
    bool IsImageLoaded() const { return m_bImageLoaded; }
    void SetImageLoaded(bool loaded) { m_bImageLoaded = loaded; }
    // The construction lines of a circle's centre are removed again.
    bool HidesCentreLines() const { return m_bHideCentreLines; }
    // They are shown, or no longer, at once: what the current measure or
    // the scale draws is built again from the points where they stand, and
    // the views are redrawn as they are laid out. The value, the states and
    // the panels stay as they were, and nothing is told.
    void ShowCentreLines(bool show);
    bool IsScalePhase() const { return m_bScalePhase; }
    int MeasureCount() const { return m_nMeasures; } // 0: nothing is played
    int CurrentMeasureNumber() const { return m_nCurMeasure; }
    const CMeasure* CurrentMeasure() const { return m_pCurMeasure; }
    int CurPointId() const { return m_nCurPointId; }
    const CMyPoint* CurrentPoint() const { return m_pCurPoint; }
    // During polygon or fitted-ellipse entry: a vertex has been added after
    // the start point; and the vertex last moved (null until one is clicked).
    bool IsVertexStarted() const { return m_bVertexStarted; }
    const CMyPoint* CurrentVertex() const { return m_pCurVertex; }
    // The current point anchors a layer group, and that group (which layer
    // planning turns, mirrors and changes).
    bool IsOnLayerPoint() const { return m_bOnLayerPoint; }
    // The kind and owner of the construction that last used a point directly (0: none).
    int PointKind(int id) const;
    int PointOwner(int id) const;
    // The layer templates loaded for the scenario's layer groups.
    const CObList<CLayer>& Layers() const { return m_layers; }
    // What the view draws of the current measure.
    CConstructionDrawing Drawing() const;

    // The side-panel column at the main frame's right edge: where the next
    // panel docks below the frame's top, the column's width (which the view
    // leaves free) and the height of the panel docked at the bottom.
    int PanelTop() const { return m_nPanelTop; }
    void SetPanelTop(int top) { m_nPanelTop = top; }
    int PanelWidth() const { return m_nPanelWidth; }
    int BottomPanelHeight() const { return m_nBottomPanelHeight; }
    void SetPanelColumn(int width, int bottomPanelHeight);

    // What the panels show, and the panels (null when there are none).
    const CScenarioPanelFields& ScenarioPanel() const { return m_scenarioPanel; }
    const CMeasurePanelFields& MeasurePanel() const { return m_measurePanel; }
    const CInfoPanelFields& InfoPanel() const { return m_infoPanel; }
    const CPointPanelFields& PointPanel() const { return m_pointPanel; }
    const CScalePanelFields& ScalePanel() const { return m_scalePanel; }
    CRunnerPanels* Panels() const { return m_pPanels.get(); }

private:
    // White-box tests set up and read the tables through it.
    friend struct RunnerProbe;

    // Depth of constructions being evaluated, one inside the other.
    class DepthGuard;

    // The play's own steps.
    void StartMeasures();
    void DestroyPanels();
    // Selects the point whose id is m_nCurPointId.
    void SelectPoint();
    // Selects the point with that id for an operand, keeping m_nCurPointId;
    // false when no point has that id.
    bool LookUpPoint(int id);
    bool IsPointPlaced(int id);
    bool FindLayerListAt();
    void UpdatePointInfo();
    void StoreScalePoint();
    void MoveCurrentPoint(int x, int y);
    void AddOrFinishVertex(bool finish);
    void EnterMeasure();
    void RecomputeMeasure();
    // Reads every layer file of the scenario's layer groups into m_layers.
    bool LoadLayers();
    // Tells why the calculation failed.
    void TellCalculationFailure();

    // The token walk: every function and object of the measure's tokens.
    bool EvaluateTokens();
    // The walk that only draws: without the radiograph, every element keeps
    // the state and results it was read with (a measurement that cannot be
    // changed saves what it read).
    bool DrawingWalk();
    bool EvaluateFunction();
    bool EvaluateObject();

    // Measure functions: each reads its own argument tokens, draws, and
    // stores its value for the calculation when every argument is defined.
    bool MeasureDistance();
    bool MeasureAngle(bool acute);
    bool MeasureRadius();
    bool MeasureReference();
    bool MeasureSurface();
    bool MeasureSide();
    double PolygonArea(const CPolygon& polygon);

    // Construction operands: a point, or a line number (0: none).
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
    // The operand of a point-like reference (kinds 1, 6, 7, 8, 9, 12, 13,
    // 14): (0, 0) for any other kind or when it is undefined.
    CPoint EvalPointRef(int kind, int id);
    // The operand of a line reference (kinds 2 to 5): 0 for any other kind
    // or when the line cannot be built.
    int EvalLineRef(int kind, int id);
    // Adds a point to the list of the points to place, once.
    void AddPointToPlace(int id);

    void Tell(const char* text);
    void Play(const char* waveFile);
    double ShownResult(double value) const;
    // Creates, shows again or destroys a panel, when there are panels.
    void CreatePanel(RunnerPanel panel);
    void RefreshPanel(RunnerPanel panel);
    void DestroyPanel(RunnerPanel panel);

    // Records the position of a placed point used by the current measure.
    void SetPointPosition(int id, CPoint position);
    // Forgets every recorded point position.
    void ClearPointPositions();
    // The group layer planning may change now, or null.
    CLayerList* PlannedLayerList() const;
    // The loaded layer of that key, or null.
    const CLayer* FindLayer(int64_t key) const;

    // Shape entry.
    template <class Shape>
    void DropUnplacedLastVertex(Shape& shape);
    template <class Shape>
    void DeleteVertices(Shape& shape);

    // Operands.
    bool ResolvePointRef(const CElementRef& ref, int ownerKind, int ownerId, CPoint& pos);
    void RecordOwnedPoint(int pointId, int ownerKind, int ownerId);
    int EllipseAxisLine(int ellipseId, bool majorAxis);
    // The circle operand, also giving the point of the circle it records after
    // the centre (left unchanged when the centre is undefined).
    CPoint EvalCircle(int id, CPoint& pointOnCircle);

    // Measure functions reading their arguments.
    bool ReadArgument();
    bool ReadPoint(CPoint& point);
    bool ReadLine(int& line);
    std::optional<double> CircleRadiusMm(int id);
    const CEllipse* DefinedEllipse(int id);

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
    // What the five side panels show; the panels themselves are behind
    // m_pPanels.
    CScenarioPanelFields m_scenarioPanel;
    CMeasurePanelFields m_measurePanel;
    CInfoPanelFields m_infoPanel;
    CScalePanelFields m_scalePanel;
    CPointPanelFields m_pointPanel;
    std::unique_ptr<CRunnerPanels> m_pPanels;

    // What the view draws, in image pixels: the placed points the current
    // measure uses, by id, and the constructions of its walk.
    std::map<int, CPoint> m_aPointPos;
    kalvor::engine::ConstructionLines m_construction;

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

    // The function values of the walk and the calculation over them.
    kalvor::engine::Calculation m_calculation;

    bool m_bWarnEllipse = true;
    int m_nEvalDepth = 0;               // constructions being evaluated, one inside the other
    bool m_bIdle = true;                // nothing is played: no measure, or the layers failed to load
};
