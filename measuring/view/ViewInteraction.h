#pragma once
// What the image view does with a mouse button, decided apart from the
// widget: each press, with its modifiers and the state it is given in,
// becomes an action that the widget only carries out. Also where the view's
// windows are placed beside the side panels. (Keys are the main frame's
// accelerators: their commands go to the active view, then its document,
// then the application.)

#include "measuring/view/ViewGeometry.h"

#include <optional>

struct CModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

enum class MouseButton { Left, Right };

// What a button press depends on.
struct CMouseState {
    bool imageLoaded = false;   // the runner has its radiograph
    int measures = 0;           // measures of the scenario
    bool hasCurrentPoint = false;
    bool scalePhase = false;
    double zoomStep = 0.0;
    double fitStep = kNoFitStep;
    // The pressed client point in image coordinates; none in a margin.
    std::optional<CPoint> imagePoint;
};

enum class ViewActionKind {
    None,
    ZoomIn,          // one step in, focus on the client point
    ZoomOut,         // one step out, focus on the client point
    ShowPosition,    // the point panel shows the image point; nothing placed
    PlacePoint,      // panel, current point placed, moved there, measure recomputed
    PlaceScalePoint, // panel, current point placed there, scale point stored
    StepPoint,       // next point, as the measure panel's "Suivant"
    StepMeasure,     // next measure, as the scenario panel's "Suivante"
};

struct CViewAction {
    ViewActionKind kind = ViewActionKind::None;
    CPoint clientPoint;  // for the zooms
    CPoint imagePoint;   // for the placements
};

CViewAction DispatchMouse(MouseButton button, CModifiers modifiers, CPoint clientPoint, const CMouseState& state);

// Where a view's window goes in the main window's client area of w x h, left
// of the side-panel column of width panelWidth: the whole width left of the
// panels, or its right half for the second window.
CRect ViewWindowRect(int w, int h, int panelWidth, bool secondWindow);
// Where the window that gave room to a second window goes: the left half.
CRect LeftHalfWindowRect(int w, int h, int panelWidth);
