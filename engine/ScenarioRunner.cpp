// The scenario runner: start of a measurement, the scale phase, the measures
// in turn with the points each one needs, the entry of polygon and ellipse
// vertices, and the walk that recomputes the current measure after every
// change.

#include "engine/ScenarioRunner.h"

#include "engine/ConicFit.h"
#include "engine/Operands.h"
#include "model/Helpers.h"
#include "platform/text/Cp1252Utf8.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The measure panel's result in blind measurements.
constexpr double kHiddenResult = 999999.0;

// A stored text (code page 1252) as the panels show it.
std::string Text(const std::string& cp1252)
{
    return Utf8FromCp1252(cp1252);
}

bool IsPlacedVertex(const CMyPoint& vertex)
{
    // A vertex still at the undefined position (0, 0) has never been clicked.
    return !vertex.m_pt.IsUndefined();
}

// The number of measure-function tokens in a calculation.
int CountFunctionTokens(const CObList<CToken>& tokens)
{
    int count = 0;
    // Null tokens are skipped, so they are not counted as functions.
    for (const auto& token : tokens)
        if (token && token->m_nClass == tcFunction)
            ++count;
    return count;
}

// The suffix of a construction's description in the info panel, for the
// kinds described by their own name and description.
const char* DescriptionSuffix(int kind)
{
    // Only these five kinds have a suffix, and any other kind gives nullptr. UpdatePointInfo
    // appends a suffix only for these same five kinds.
    switch (kind) {
    case okAxis2:
        return " (Axe 2 points)";
    case okAxis4:
        return " (Axe 4 points)";
    case okPerpend:
        return " (Perpend.)";
    case okParallel:
        return " (Parallèle)";
    case okCurve:
        return " (Cercle)";
    default:
        return nullptr;
    }
}

// What a walk writes into the scenario: the state of every construction it
// computes, and the centre, semi-axes and angle of the ellipses it fits.
// Taken before the walk of a measurement that cannot change, and put back
// after it, so that the walk draws and collects and the elements keep what
// the file holds.
class KeptResults {
public:
    // States are taken in the order of ForEachList and of each list, so the destructor can restore
    // them by position. A null element still takes a stateNone slot, which keeps the positions
    // aligned.
    explicit KeptResults(CScenario* scenario) : m_scenario(scenario)
    {
        if (m_scenario == nullptr)
            return;
        ForEachList([this](auto& list) {
            for (const auto& element : list)
                m_states.push_back(element ? element->m_nState : stateNone);
        });
        for (const auto& ellipse : m_scenario->m_ellipses)
            m_ellipses.push_back(
                ellipse ? Fit{ellipse->m_dCx, ellipse->m_dCy, ellipse->m_dA, ellipse->m_dB, ellipse->m_dAngle} : Fit{});
    }
    // The walk adds and removes no element: the lists are as they were taken.
    ~KeptResults()
    {
        // Restoring walks the lists in the same order and relies on each list having the length it
        // had when taken.
        if (m_scenario == nullptr)
            return;
        size_t next = 0;
        ForEachList([this, &next](auto& list) {
            for (auto& element : list) {
                const int32_t state = m_states[next++];
                if (element)
                    element->m_nState = state;
            }
        });
        next = 0;
        for (auto& ellipse : m_scenario->m_ellipses) {
            const Fit& fit = m_ellipses[next++];
            if (!ellipse)
                continue;
            ellipse->m_dCx = fit.cx;
            ellipse->m_dCy = fit.cy;
            ellipse->m_dA = fit.a;
            ellipse->m_dB = fit.b;
            ellipse->m_dAngle = fit.angle;
        }
    }
    KeptResults(const KeptResults&) = delete;
    KeptResults& operator=(const KeptResults&) = delete;

private:
    struct Fit {
        double cx = 0.0, cy = 0.0, a = 0.0, b = 0.0, angle = 0.0;
    };
    template <class F>
    void ForEachList(F&& f)
    {
        // This fixed order of kinds is what pairs each saved state with its element, so taking and
        // restoring must both use it.
        for (int32_t kind : {okPoint, okAxis2, okAxis4, okPerpend, okParallel, okMiddle, okIntersec, okCurve, okArrow,
                             okEllipse, okPolygon, okLayerPoint})
            VisitElementList(*m_scenario, kind, f);
    }

    CScenario* m_scenario;
    std::vector<int32_t> m_states;
    std::vector<Fit> m_ellipses;
};

} // namespace

// Removes a last vertex that was never clicked; forgets it as the current
// vertex when it was one.
template <class Shape>
void CScenarioRunner::DropUnplacedLastVertex(Shape& shape)
{
    // Only an unplaced last vertex is removed. Placed vertices and an empty shape are left as they
    // are.
    if (shape.m_vertices.empty() || IsPlacedVertex(*shape.m_vertices.back()))
        return;
    // The current vertex is forgotten before the pop, so it never refers to the destroyed vertex.
    if (m_pCurVertex == shape.m_vertices.back().get())
        m_pCurVertex = nullptr;
    shape.m_vertices.pop_back();
}

// Deletes every vertex of a shape; the current vertex cannot point into them
// any more.
template <class Shape>
void CScenarioRunner::DeleteVertices(Shape& shape)
{
    shape.DeletePoints();
    m_pCurVertex = nullptr;
}

// ---- Construction and destruction -------------------------------------------

CScenarioRunner::CScenarioRunner() = default;

// The prompts are borrowed and the panels are owned. Either may be null, and then Tell, Play and
// the panel calls do nothing.
void CScenarioRunner::Attach(CMeasurementHost* host, CRunnerPrompts* prompts, std::unique_ptr<CRunnerPanels> panels)
{
    m_pDoc = host;
    m_pPrompts = prompts;
    m_pPanels = std::move(panels);
}

void CScenarioRunner::Tell(const char* text)
{
    if (m_pPrompts)
        m_pPrompts->ShowMessage(text);
}

void CScenarioRunner::Play(const char* waveFile)
{
    if (m_pPrompts)
        m_pPrompts->PlaySound(waveFile);
}

CScenarioRunner::~CScenarioRunner()
{
    // The panels are destroyed in the destructor body, while the fields they show still exist.
    DestroyPanels();
    m_layers.clear();
}

void CScenarioRunner::DestroyPanels()
{
    // DestroyPanel skips a panel that was never created, so this can run in any phase.
    for (RunnerPanel panel : {rpInfo, rpScale, rpPoint, rpMeasure, rpScenario})
        DestroyPanel(panel);
}

void CScenarioRunner::CreatePanel(RunnerPanel panel)
{
    if (m_pPanels)
        m_pPanels->Create(panel);
}

void CScenarioRunner::RefreshPanel(RunnerPanel panel)
{
    if (m_pPanels)
        m_pPanels->Refresh(panel);
}

void CScenarioRunner::DestroyPanel(RunnerPanel panel)
{
    if (m_pPanels && m_pPanels->IsCreated(panel))
        m_pPanels->Destroy(panel);
}

// ---- Start ------------------------------------------------------------------

void CScenarioRunner::StartScenario()
{
    // Without a document, or with a scenario that has no measures, the runner stays idle.
    if (m_pDoc == nullptr)
        return;
    m_pScenario = &m_pDoc->Scenario();
    m_nMeasures = int(m_pScenario->m_measures.size());
    if (m_nMeasures == 0)
        return;

    m_nPointCount = int(m_pScenario->m_points.size());

    // Layer files are loaded only when the scenario has layer groups. A failed load leaves the
    // runner idle after the message.
    if (!m_pScenario->m_layerLists.empty() && !LoadLayers()) {
        Tell(RunnerTexts::kLayerLoadError);
        return;
    }
    m_bIdle = false;

    // Measures already done in a reopened measurement count from the start.
    int done = 0;
    for (const auto& measure : m_pScenario->m_measures)
        if (measure->m_nState == stateDone)
            ++done;
    m_nDone = done;
    m_scenarioPanel.m_strScenarioName = Text(m_pScenario->m_strName);
    m_scenarioPanel.m_nMeasureTotal = m_nMeasures;
    m_scenarioPanel.m_nDone = m_nDone;
    m_pCurMeasure = m_pScenario->m_measures.front().get();

    CreatePanel(rpScenario);
    CreatePanel(rpPoint);

    // The scale phase runs only for the "Sur mesure" scale on a loaded image. Any other scale, or
    // a missing image, goes straight to the measures.
    if (m_pDoc->GetScaleType() != stOnImage || !m_bImageLoaded) {
        StartMeasures();
        return;
    }

    // The scale phase: the reference points and the reference length.
    m_bScalePhase = true;
    const CScale& scale = m_pScenario->m_scale;
    // A stored reference length is offered again; otherwise the document's last value is offered.
    m_scalePanel.m_dValue = scale.m_nDefined ? scale.m_dValue : m_pDoc->LastScaleValue();
    CreatePanel(rpScale);

    // Scale points stored placed (a reopened measurement) are drawn at once.
    auto recordIfPlaced = [this](int id) {
        m_nCurPointId = id;
        SelectPoint();
        if (IsPointPlaced(id))
            SetPointPosition(id, GetPointPosition(id));
    };
    // The third and second points are recorded before the first. The first then ends as the
    // current point, and StoreScalePoint, which reads the current point, finds the others already
    // recorded and can draw at once.
    if (scale.m_nMode == smCircle)
        recordIfPlaced(scale.m_nId3);
    recordIfPlaced(scale.m_nId2);
    m_nCurPointId = scale.m_nId1;
    SelectPoint();
    if (IsPointPlaced(scale.m_nId1))
        StoreScalePoint();

    RefreshPanel(rpPoint);
    m_pDoc->RedrawViews(false);
}

void CScenarioRunner::StartMeasures()
{
    if (m_bIdle || m_pScenario == nullptr)
        return;
    m_bScalePhase = false;
    const CScale& scale = m_pScenario->m_scale;
    // The reference length becomes the document's last value only once it has been defined.
    if (scale.m_nDefined == 1 && m_pDoc != nullptr)
        m_pDoc->SetLastScaleValue(scale.m_dValue);

    // Positions recorded in the scale phase are dropped, so the first measure's drawing starts
    // with none.
    ClearPointPositions();

    CreatePanel(rpMeasure);
    CreatePanel(rpInfo);

    // Measures are numbered from 1; EnterMeasure turns the number into the current measure.
    m_nCurMeasure = 1;
    EnterMeasure();
    if (m_pDoc != nullptr)
        m_pDoc->RedrawViews(false);
    RefreshPanel(rpMeasure);
}

// ---- The scale phase -------------------------------------------------------

void CScenarioRunner::StoreScalePoint()
{
    if (m_bIdle || !m_bScalePhase || m_pScenario == nullptr)
        return;
    // Only the current scale point's own position is recorded in m_aPointPos. The segment and
    // circle below read positions from the scenario's points.
    if (m_pCurPoint != nullptr && m_pCurPoint->m_nId == m_nCurPointId)
        SetPointPosition(m_nCurPointId, m_pCurPoint->m_pt);

    const CScale& scale = m_pScenario->m_scale;
    if (scale.m_nMode == smCircle) {
        if (IsPointPlaced(scale.m_nId1) && IsPointPlaced(scale.m_nId2) && IsPointPlaced(scale.m_nId3)) {
            const CPoint p1 = GetPointPosition(scale.m_nId1);
            const CPoint p2 = GetPointPosition(scale.m_nId2);
            const CPoint p3 = GetPointPosition(scale.m_nId3);
            // Clearing before adding keeps a single circle (or a single segment) however often the
            // points are moved.
            m_construction.ClearCircles();
            m_construction.AddCircle(CircleCentre3Points(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y), p1);
        }
    } else if (IsPointPlaced(scale.m_nId1) && IsPointPlaced(scale.m_nId2)) {
        m_construction.ClearSegments();
        m_construction.AddSegment(GetPointPosition(scale.m_nId1), GetPointPosition(scale.m_nId2));
    }
}

CPoint CScenarioRunner::CircleCentre3Points(int x1, int y1, int x2, int y2, int x3, int y3)
{
    // The last argument asks for the centre construction to be drawn unless the centre lines are
    // hidden.
    return m_construction.CircleCentre3Points(x1, y1, x2, y2, x3, y3, !m_bHideCentreLines);
}

void CScenarioRunner::ShowCentreLines(bool show)
{
    m_bHideCentreLines = !show;
    if (!m_bIdle && m_pScenario != nullptr) {
        if (m_bScalePhase) {
            // The scale phase draws its segment or circle only, and the
            // lines of the circle's centre.
            m_construction.Clear();
            StoreScalePoint();
        } else if (m_pCurMeasure != nullptr && m_pTokenList != nullptr) {
            // The drawing walk alone: the value it would give is the one
            // the measure holds, since no point has moved.
            m_calculation.ClearResults();
            m_nFunctionTokens = 0;
            DrawingWalk();
            SelectPoint();
        }
    }
    // The views are redrawn even when the runner is idle, so the setting shows at once.
    if (m_pDoc != nullptr)
        m_pDoc->RedrawViews(true);
}

void CScenarioRunner::ValidateScale()
{
    // The value: a number from 0 to 1000, or the panel's own message.
    if (m_pPanels) {
        // Without panels, the value already held in m_scalePanel is validated as it stands.
        const std::optional<double> typed = m_pPanels->ReadScaleValue();
        if (!typed)
            return;
        m_scalePanel.m_dValue = *typed;
    }
    if (m_pScenario == nullptr)
        return;
    CScale& scale = m_pScenario->m_scale;
    const bool placed = IsPointPlaced(scale.m_nId1) && IsPointPlaced(scale.m_nId2) &&
                        (scale.m_nMode != smCircle || IsPointPlaced(scale.m_nId3));
    if (!placed) {
        Tell(RunnerTexts::kScalePointsFirst);
        return;
    }
    // 0 stands for a value that was never typed; the panel keeps the value between 0 and 1000.
    if (m_scalePanel.m_dValue == 0.0) {
        Tell(RunnerTexts::kScaleValueMissing);
        return;
    }
    // The value is stored and marked defined before StartMeasures, which then copies it to the
    // document's last value.
    scale.m_dValue = m_scalePanel.m_dValue;
    scale.m_nDefined = 1;
    if (m_pDoc != nullptr)
        m_pDoc->MarkModified();
    DestroyPanel(rpScale);
    StartMeasures();
}

void CScenarioRunner::NextScalePoint()
{
    if (m_pScenario == nullptr)
        return;
    const CScale& scale = m_pScenario->m_scale;
    // The points cycle from the first to the second, and for a circle on to the third, then back.
    // Any other current id returns to the first: for a two-point scale the order is id1, id2, id1.
    int next = scale.m_nId1;
    if (m_nCurPointId == scale.m_nId1)
        next = scale.m_nId2;
    else if (m_nCurPointId == scale.m_nId2 && scale.m_nMode == smCircle)
        next = scale.m_nId3;
    m_nCurPointId = next;
    SelectPoint();
    RefreshPanel(rpPoint);
    if (m_pDoc != nullptr)
        m_pDoc->RedrawViews(false);
}

// ---- The view's clicks -------------------------------------------------------

void CScenarioRunner::ShowPosition(CPoint at)
{
    m_pointPanel.m_nX = at.x;
    m_pointPanel.m_nY = at.y;
    // The point panel is refreshed only when it exists. The point itself is not looked up again.
    if (m_pPanels && m_pPanels->IsCreated(rpPoint))
        m_pPanels->Refresh(rpPoint);
}

bool CScenarioRunner::PlaceCurrentPoint(CPoint at)
{
    if (m_pCurPoint == nullptr)
        return false;
    // The point is marked done before it moves, so IsPointPlaced counts it in the recompute that
    // follows.
    m_pCurPoint->m_nState = stateDone;
    MoveCurrentPoint(at.x, at.y);
    RecomputeMeasure();
    return true;
}

bool CScenarioRunner::PlaceScalePoint(CPoint at)
{
    if (m_pCurPoint == nullptr)
        return false;
    m_pCurPoint->m_nState = stateDone;
    // Scale points start no shape entry, so the position is set directly, without
    // MoveCurrentPoint.
    m_pCurPoint->m_pt = at;
    StoreScalePoint();
    return true;
}

bool CScenarioRunner::PlaceAutomatically(CPoint at)
{
    // During a shape's entry there must be a current vertex to move; otherwise the placement is
    // refused. Unlike a click, this does not mark the point done.
    if (m_bIdle || m_pCurPoint == nullptr || (m_bVertexStarted && m_pCurVertex == nullptr))
        return false;
    if (m_bVertexStarted)
        MoveCurrentPoint(at.x, at.y);
    else
        m_pCurPoint->m_pt = at;
    if (m_bScalePhase)
        StoreScalePoint();
    else
        RecomputeMeasure();
    ShowPosition(at);
    return true;
}

// ---- Lookups ---------------------------------------------------------------

void CScenarioRunner::SelectPoint()
{
    LookUpPoint(m_nCurPointId);
}

bool CScenarioRunner::LookUpPoint(int id)
{
    if (m_pScenario == nullptr)
        return false;
    // An unknown id leaves the current point and the panel fields as they were, and gives false.
    CMyPoint* point = FindById(m_pScenario->m_points, id);
    if (point == nullptr)
        return false;
    m_pCurPoint = point;
    m_pointPanel.m_strPointName = Text(point->m_strName);
    m_pointPanel.m_strPointText = Text(point->m_strText);
    m_pointPanel.m_nX = point->m_pt.x;
    m_pointPanel.m_nY = point->m_pt.y;
    return true;
}

CPoint CScenarioRunner::GetPointPosition(int id)
{
    if (m_pScenario != nullptr)
        if (const CMyPoint* point = FindById(m_pScenario->m_points, id))
            return point->m_pt;
    // For an id not in the scenario, the current point's position is given, or (0, 0) when there
    // is no current point.
    return m_pCurPoint != nullptr ? m_pCurPoint->m_pt : CPoint{};
}

bool CScenarioRunner::IsPointPlaced(int id)
{
    if (m_pScenario == nullptr)
        return false;
    const CMyPoint* point = FindById(m_pScenario->m_points, id);
    // A point counts as placed by its state, not by its position.
    return point != nullptr && point->m_nState == stateDone;
}

bool CScenarioRunner::FindLayerListAt()
{
    if (m_pScenario == nullptr)
        return false;
    for (auto& group : m_pScenario->m_layerLists) {
        // The first group anchored at the current point is taken. When none is found,
        // m_pCurLayerList keeps its old value, and callers rely on the false result instead.
        if (group->m_nAnchorId == m_nCurPointId) {
            m_pCurLayerList = group.get();
            return true;
        }
    }
    return false;
}

const CLayer* CScenarioRunner::FindLayer(int64_t key) const
{
    for (const auto& layer : m_layers)
        if (layer->m_nKey == key)
            return layer.get();
    return nullptr;
}

CConstructionDrawing CScenarioRunner::Drawing() const
{
    const kalvor::engine::ConstructionLines& c = m_construction;
    return CConstructionDrawing{m_aPointPos,  m_nCurPointId,  c.Lines(),        c.Circles(),
                                c.Segments(), c.AngleMarks(), c.MarkedPoints(), c.Outlines()};
}

void CScenarioRunner::SetPanelColumn(int width, int bottomPanelHeight)
{
    m_nPanelWidth = width;
    m_nBottomPanelHeight = bottomPanelHeight;
}

int CScenarioRunner::PointKind(int id) const
{
    // A point the walk did not record has kind 0, which UpdatePointInfo shows as blank text.
    const auto it = m_aPointKind.find(id);
    return it == m_aPointKind.end() ? 0 : it->second;
}

int CScenarioRunner::PointOwner(int id) const
{
    const auto it = m_aPointOwner.find(id);
    return it == m_aPointOwner.end() ? 0 : it->second;
}

void CScenarioRunner::SetPointPosition(int id, CPoint position)
{
    // An entry at (0, 0) is no entry.
    if (position.IsUndefined())
        m_aPointPos.erase(id);
    else
        m_aPointPos[id] = position;
}

void CScenarioRunner::ClearPointPositions()
{
    m_aPointPos.clear();
}

// ---- Points of the current measure ----------------------------------------

void CScenarioRunner::StepPoint(bool next)
{
    if (m_bIdle || m_pScenario == nullptr)
        return;

    if (m_bScalePhase) {
        // Both directions go forward through the scale points.
        const CScale& scale = m_pScenario->m_scale;
        const bool circle = scale.m_nMode == smCircle;
        // Both directions cycle forward as NextScalePoint does; the `next` flag is ignored here.
        if (m_nCurPointId == scale.m_nId1)
            m_nCurPointId = scale.m_nId2;
        else if (m_nCurPointId == scale.m_nId2 && circle)
            m_nCurPointId = scale.m_nId3;
        else
            m_nCurPointId = scale.m_nId1;
    } else if (m_bPolygonEntry || m_bEllipseEntry) {
        // During an entry, "next" adds a vertex (or keeps an unplaced last one) and returns before
        // any lookup, so the current point stays the shape's start point.
        if (next)
            AddOrFinishVertex(false);
        else
            Tell(RunnerTexts::kNoStepBackDuringEntry);
        return;
    } else {
        // m_nToPlaceLast is -1 when the measure has no point to place.
        if (m_nToPlaceLast < 0)
            return;
        if (next)
            m_nToPlace = m_nToPlace >= m_nToPlaceLast ? 0 : m_nToPlace + 1;
        else
            m_nToPlace = m_nToPlace <= 0 ? m_nToPlaceLast : m_nToPlace - 1;
        m_nCurPointId = m_aToPlace[size_t(m_nToPlace)];
    }

    m_bOnLayerPoint = FindLayerListAt();
    SelectPoint();
    // Kinds and owners come from the measure's walk, so the info panel is not touched in the scale
    // phase.
    if (!m_bScalePhase)
        UpdatePointInfo();
    RefreshPanel(rpPoint);
    if (m_pDoc != nullptr)
        m_pDoc->RedrawViews(true);
}

void CScenarioRunner::UpdatePointInfo()
{
    if (m_bIdle || m_pScenario == nullptr)
        return;
    const int kind = PointKind(m_nCurPointId);
    const int owner = PointOwner(m_nCurPointId);
    CScenario& scenario = *m_pScenario;

    // Blank texts are kept for kinds with no description, such as plain points and kind 0.
    std::string name = " ";
    std::string text = " ";

    switch (kind) {
    case okAxis2:
    case okAxis4:
    case okPerpend:
    case okParallel:
    case okCurve: {
        // The owning construction's name and description, with a suffix.
        bool found = false;
        VisitElementList(scenario, kind, [&](const auto& list) {
            if (const auto* element = FindById(list, owner)) {
                name = Text(element->m_strName);
                text = Text(element->m_strText) + DescriptionSuffix(kind);
                found = true;
            }
        });
        // When the owning construction is missing, the info panel keeps its previous text and is
        // not refreshed.
        if (!found)
            return;
        break;
    }
    case okEllipse: {
        const CEllipse* ellipse = FindById(scenario.m_ellipses, owner);
        if (ellipse == nullptr)
            return;
        name = Text(ellipse->m_strName);
        // A fitted ellipse is entered by clicks, so it shows the entry instructions instead of its
        // description.
        if (ellipse->m_nMode == emFitted)
            text = "Placez ou déplacez le point pour commencer la définition d'Ellipse.    "
                   "Touche C pour terminer.";
        else
            text = Text(ellipse->m_strText) + " (Ellipse)";
        break;
    }
    case okPolygon: {
        const CPolygon* polygon = FindById(scenario.m_polygons, owner);
        if (polygon == nullptr)
            return;
        name = Text(polygon->m_strName);
        text = "Placez ou déplacez le point pour commencer la définition du Polygone. "
               "Touche C pour terminer.";
        break;
    }
    case okLayerPoint: {
        const CLayerList* group = FindById(scenario.m_layerLists, owner);
        if (group == nullptr)
            return;
        // The key joins the group id and the selected file index: group 3 with file 2 gives 3 ×
        // 256 + 2 = 770.
        const CLayer* shown = FindLayer(int64_t(group->m_nId) * 256 + group->m_nSelected);
        if (shown == nullptr)
            return;
        name = Text(shown->m_strName);
        // The texts are joined in code page 1252 and converted once.
        text = Text(group->m_strText + " TAILLE:" + shown->m_strSize);
        break;
    }
    default:
        break;
    }

    m_infoPanel.m_strInfoName = name;
    m_infoPanel.m_strInfoText = text;
    RefreshPanel(rpInfo);
}

// ---- Clicks and shape entry ------------------------------------------------

void CScenarioRunner::MoveCurrentPoint(int x, int y)
{
    if (m_bIdle || m_pScenario == nullptr || m_pCurPoint == nullptr)
        return;
    CScenario& scenario = *m_pScenario;

    if (!m_bPolygonEntry && !m_bEllipseEntry) {
        // The start point of a fitted ellipse or of a polygon begins its
        // entry; a point that starts both starts the polygon.
        for (const auto& ellipse : scenario.m_ellipses) {
            if (ellipse->m_nMode == emFitted && ellipse->m_nStartId == m_pCurPoint->m_nId) {
                m_bEllipseEntry = true;
                m_nShapeId = ellipse->m_nId;
                break;
            }
        }
        for (const auto& polygon : scenario.m_polygons) {
            if (polygon->m_nStartId == m_pCurPoint->m_nId) {
                m_bPolygonEntry = true;
                m_bEllipseEntry = false;
                m_nShapeId = polygon->m_nId;
                break;
            }
        }
    }

    if (!m_bPolygonEntry && !m_bEllipseEntry) {
        // An ordinary point just takes the click.
        m_pCurPoint->m_pt = CPoint{x, y};
        return;
    }

    // The shape being entered, through its vertex list and state.
    CObList<CMyPoint>* vertices = nullptr;
    int32_t* state = nullptr;
    if (m_bPolygonEntry) {
        if (CPolygon* polygon = FindById(scenario.m_polygons, m_nShapeId)) {
            vertices = &polygon->m_vertices;
            state = &polygon->m_nState;
        }
    } else if (CEllipse* ellipse = FindById(scenario.m_ellipses, m_nShapeId)) {
        vertices = &ellipse->m_vertices;
        state = &ellipse->m_nState;
    }
    if (vertices == nullptr) {
        // A shape that can no longer be found is treated as an ordinary point.
        m_pCurPoint->m_pt = CPoint{x, y};
        return;
    }

    // No vertex left after the start point: there is nothing to move but it.
    if (m_bVertexStarted && vertices->empty())
        m_bVertexStarted = false;

    // Once a vertex is started, clicks move the last vertex, the one AddOrFinishVertex appended,
    // and the start point stays.
    if (m_bVertexStarted) {
        CMyPoint* last = vertices->back().get();
        last->m_pt = CPoint{x, y};
        m_pCurVertex = last;
    } else {
        // The start point placed again: the shape is entered anew.
        *state = stateNone;
        vertices->clear();
        m_pCurVertex = nullptr;
        m_pCurPoint->m_pt = CPoint{x, y};
    }
}

void CScenarioRunner::AddOrFinishVertex(bool finish)
{
    if (m_bIdle || m_pScenario == nullptr || (!m_bPolygonEntry && !m_bEllipseEntry))
        return;
    CScenario& scenario = *m_pScenario;
    // Polygon entry takes priority, as it does in MoveCurrentPoint.
    CPolygon* polygon = m_bPolygonEntry ? FindById(scenario.m_polygons, m_nShapeId) : nullptr;
    CEllipse* ellipse = m_bPolygonEntry ? nullptr : FindById(scenario.m_ellipses, m_nShapeId);
    if (polygon == nullptr && ellipse == nullptr)
        return;
    CObList<CMyPoint>& vertices = polygon ? polygon->m_vertices : ellipse->m_vertices;

    if (!finish) {
        if (m_bVertexStarted && vertices.empty())
            m_bVertexStarted = false;
        // The first call after the start point appends the first vertex. Later calls append only
        // when the last vertex was clicked, so repeated presses never pile up unplaced vertices.
        if (!m_bVertexStarted) {
            vertices.AddTail(std::make_unique<CMyPoint>());
            m_pCurVertex = nullptr;
            m_bVertexStarted = true;
        } else if (IsPlacedVertex(*vertices.back())) {
            vertices.AddTail(std::make_unique<CMyPoint>());
        }
        return;
    }

    if (ellipse != nullptr) {
        DropUnplacedLastVertex(*ellipse);
        // Counted with the start point, four vertices give the five points an ellipse needs.
        if (ellipse->m_vertices.size() < 4) {
            Tell(RunnerTexts::kEllipseTooFewPoints);
            // When no vertex remains, the next click moves the start point and begins the entry
            // again.
            if (ellipse->m_vertices.empty())
                m_bVertexStarted = false;
            return;
        }
        // The start point first, then the vertices in the order they were clicked.
        std::vector<CPoint> points = {GetPointPosition(ellipse->m_nStartId)};
        for (const auto& vertex : ellipse->m_vertices)
            points.push_back(vertex->m_pt);
        // The fit is written into the ellipse. On failure its vertices are deleted, and the entry
        // ends either way.
        if (kalvor::engine::FitEllipse(points, *ellipse)) {
            ellipse->m_nState = stateDone;
        } else {
            Tell(RunnerTexts::kNoEllipse);
            DeleteVertices(*ellipse);
        }
        m_bEllipseEntry = false;
        m_bVertexStarted = false;
        return;
    }

    DropUnplacedLastVertex(*polygon);
    // Counted with the start point, two vertices give the three points a polygon needs. With
    // fewer, the entry goes on.
    if (polygon->m_vertices.size() < 2) {
        Tell(RunnerTexts::kPolygonTooFewPoints);
        if (polygon->m_vertices.empty())
            m_bVertexStarted = false;
        return;
    }
    polygon->m_nState = stateDone;
    m_bPolygonEntry = false;
    m_bVertexStarted = false;
}

void CScenarioRunner::FinishShape()
{
    if (m_bIdle)
        return;
    // Finishing is followed by a recompute, so a completed shape takes part in the measure at
    // once.
    AddOrFinishVertex(true);
    RecomputeMeasure();
}

// ---- Measures ----------------------------------------------------------------

void CScenarioRunner::StepMeasure(bool next)
{
    if (m_nMeasures == 0 || m_bIdle)
        return;
    // In the scale phase, the measure keys validate the scale instead of changing the measure.
    if (m_bScalePhase) {
        ValidateScale();
        return;
    }
    if (next)
        m_nCurMeasure = m_nCurMeasure >= m_nMeasures ? 1 : m_nCurMeasure + 1;
    else
        m_nCurMeasure = m_nCurMeasure <= 1 ? m_nMeasures : m_nCurMeasure - 1;
    Play(RunnerTexts::kChangeSound);
    // Positions recorded for the previous measure are dropped before the new measure's walk
    // records its own.
    ClearPointPositions();
    EnterMeasure();
    if (m_pDoc != nullptr)
        m_pDoc->RedrawViews(true);
    RefreshPanel(rpMeasure);
}

void CScenarioRunner::EnterMeasure()
{
    if (m_bIdle || m_pScenario == nullptr)
        return;
    CObList<CMeasure>& measures = m_pScenario->m_measures;
    // An out-of-range number leaves no current measure, and RecomputeMeasure then does nothing.
    if (m_nCurMeasure < 1 || size_t(m_nCurMeasure) > measures.size()) {
        m_pCurMeasure = nullptr;
        return;
    }
    m_pCurMeasure = measures[size_t(m_nCurMeasure - 1)].get();

    m_measurePanel.m_strMeasureName = Text(m_pCurMeasure->m_strName);
    m_measurePanel.m_strMeasureText = Text(m_pCurMeasure->m_strText);
    m_measurePanel.m_nMeasureNumber = m_nCurMeasure;
    // The result shows 0 until the walk below gives a value.
    m_measurePanel.m_dResult = 0.0;

    m_pTokenList = &m_pCurMeasure->m_tokens;
    m_aToPlace.fill(0);
    m_aPointKind.clear();
    m_bVertexStarted = false;
    m_bPolygonEntry = false;
    m_bEllipseEntry = false;
    m_bOnLayerPoint = false;
    m_pCurVertex = nullptr;
    m_bWarnEllipse = true;
    m_nToPlace = 0;

    // The collecting walk lists the points to place in the order it meets them.
    m_bCollect = true;
    // m_nToPlace, reset to 0 above, ends this walk as the number of points it listed.
    RecomputeMeasure();
    m_bCollect = false;

    // The count is clamped to the array's capacity. With no points, the count is 0, m_nToPlaceLast
    // is -1 and index 0 holds the 0 left by the fill.
    const int count = std::clamp(m_nToPlace, 0, kMaxToPlace);
    m_nToPlaceLast = count - 1;
    m_nToPlace = 0;
    // The first point not yet placed becomes current; when all are placed, the first point does.
    for (int i = 0; i < count; ++i) {
        if (!IsPointPlaced(m_aToPlace[size_t(i)])) {
            m_nToPlace = i;
            break;
        }
    }

    m_nCurPointId = m_aToPlace[size_t(m_nToPlace)];
    m_bOnLayerPoint = FindLayerListAt();
    SelectPoint();
    UpdatePointInfo();
    RefreshPanel(rpPoint);
}

// A value as the measure panel shows it: hidden in blind measurements.
double CScenarioRunner::ShownResult(double value) const
{
    // Without a document, results are shown.
    return m_pDoc == nullptr || m_pDoc->ShowsResults() ? value : kHiddenResult;
}

void CScenarioRunner::TellCalculationFailure()
{
    using Failure = kalvor::engine::Calculation::Failure;
    // A specific cause is told first, then the general calculation message in every case.
    switch (m_calculation.LastFailure()) {
    case Failure::divisionByZero:
        Tell(RunnerTexts::kDivisionByZero);
        break;
    case Failure::trigonometry:
        Tell(RunnerTexts::kTrigonometryError);
        break;
    case Failure::none:
        break;
    }
    Tell(RunnerTexts::kCalculationError);
}

void CScenarioRunner::RecomputeMeasure()
{
    if (m_bIdle || m_pCurMeasure == nullptr || m_pTokenList == nullptr)
        return;
    CMeasure& measure = *m_pCurMeasure;

    // The results and the function count start from zero, so the comparison after the walk
    // concerns this walk only.
    m_calculation.ClearResults();
    m_nFunctionTokens = 0;
    m_infoPanel.m_strInfoName = " ";
    m_infoPanel.m_strInfoText = " ";

    // Without its radiograph a measurement cannot be changed, and its scale
    // may need the picture ("Prédéfinie"): the walk draws and collects, but
    // every element keeps the state and results it was stored with, nothing
    // is told, and the panel shows the stored value and state.
    if (!m_bImageLoaded) {
        DrawingWalk();
        const bool done = measure.m_nState == stateDone;
        // The stored value is shown only for a measure stored as done.
        m_measurePanel.m_dResult = !done ? 0.0 : ShownResult(measure.m_dValue);
        RefreshPanel(rpMeasure);
        SelectPoint();
        return;
    }

    const bool drawn = EvaluateTokens();
    if (!drawn)
        Tell(RunnerTexts::kDrawingError);

    // Every function must have given its value in this walk; after a walk
    // that stopped early, the functions it never reached have none.
    bool valued = m_calculation.ResultCount() == m_nFunctionTokens;
    // Example: a calculation with 3 functions whose walk stops at an object after 2 functions that
    // both gave values has 2 results for 2 functions, but 2 is not 3, so there is no value.
    if (valued && !drawn)
        valued = m_nFunctionTokens == CountFunctionTokens(*m_pTokenList);

    if (valued) {
        if (!m_calculation.Evaluate(*m_pTokenList)) {
            TellCalculationFailure();
            SelectPoint();
            return;
        }
        double value = m_calculation.Result();
        // The value is rounded before it is stored or shown, so the panel and the scenario hold
        // the same number.
        RoundTo2Decimals(value);
        // A result that is not a number (coincident scale points, an empty
        // image) is no value.
        valued = std::isfinite(value);
        if (valued) {
            measure.m_dValue = value;
            m_measurePanel.m_dResult = ShownResult(value);
            RefreshPanel(rpMeasure);
            // Only the first valuation counts the measure as done. The all-done sound plays when
            // the count reaches the total.
            if (measure.m_nState != stateDone) {
                measure.m_nState = stateDone;
                ++m_nDone;
                m_scenarioPanel.m_nDone = m_nDone;
                RefreshPanel(rpScenario);
                if (m_nDone == m_nMeasures)
                    Play(RunnerTexts::kAllDoneSound);
            }
        }
    }

    // A measure that loses its value is no longer done: its value and the done count go back.
    if (!valued && measure.m_nState == stateDone) {
        measure.m_nState = stateNone;
        measure.m_dValue = 0.0;
        m_measurePanel.m_dResult = 0.0;
        RefreshPanel(rpMeasure);
        --m_nDone;
        m_scenarioPanel.m_nDone = m_nDone;
        RefreshPanel(rpScenario);
    }

    // The current point and its panel fields are looked up again from m_nCurPointId.
    SelectPoint();
}

// ---- The token walk -------------------------------------------------------

bool CScenarioRunner::DrawingWalk()
{
    // With the image loaded, the walk writes its results as usual. Without it, kept restores every
    // state and ellipse fit when the scope ends, whether the walk succeeds or fails.
    if (m_bImageLoaded)
        return EvaluateTokens();
    KeptResults kept(m_pScenario);
    return EvaluateTokens();
}

bool CScenarioRunner::EvaluateTokens()
{
    // Each walk starts at the first token with an empty construction and depth zero.
    m_posToken = 0;
    m_construction.Clear();
    m_nEvalDepth = 0;
    if (m_pTokenList == nullptr)
        return false;

    // The position is a member and is read again on each turn, so the walk continues from wherever
    // EvaluateFunction and EvaluateObject leave it.
    while (m_posToken < m_pTokenList->size()) {
        m_pToken = (*m_pTokenList)[m_posToken++].get();
        // A null token or an unknown class ends the walk as a failure.
        if (m_pToken == nullptr)
            return false;
        switch (m_pToken->m_nClass) {
        case tcFunction:
            if (!EvaluateFunction())
                return false;
            break;
        case tcObject:
            if (!EvaluateObject())
                return false;
            break;
        case tcConstant:
        case tcOperator:
        case tcParen:
        case tcSeparator:
            break; // read by the arithmetic
        default:
            return false;
        }
    }
    return true;
}

bool CScenarioRunner::EvaluateFunction()
{
    // The function is counted before dispatch, so one that fails still counts; RecomputeMeasure
    // compares this count with the results given.
    ++m_nFunctionTokens;
    switch (m_pToken->m_nFunction) {
    case mfDistance: return MeasureDistance();
    // Both angle functions share MeasureAngle and are told apart by its flag. An unknown function
    // fails the walk.
    case mfAngle: return MeasureAngle(true);
    case mfObtuseAngle: return MeasureAngle(false);
    case mfRadius: return MeasureRadius();
    case mfMeasure: return MeasureReference();
    case mfSurface: return MeasureSurface();
    case mfSide: return MeasureSide();
    default: return false;
    }
}

bool CScenarioRunner::EvaluateObject()
{
    // An object standing alone is evaluated for what it draws and collects;
    // its value is dropped.
    const int id = m_pToken->m_nObjectId;
    const int kind = m_pToken->m_nKind;
    // A kind that is neither point-like nor a line kind fails the walk.
    if (kalvor::engine::IsPointLikeKind(kind))
        EvalPointRef(kind, id);
    else if (kalvor::engine::IsLineKind(kind))
        EvalLineRef(kind, id);
    else
        return false;
    return true;
}
