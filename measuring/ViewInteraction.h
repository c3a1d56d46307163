#pragma once
// What the image view does with a mouse button or a key, decided apart from
// the widget: each event, with its modifiers and the state it is given in,
// becomes an action that the widget only carries out. Also where the view's
// windows are placed beside the side panels.

#include "measuring/ViewGeometry.h"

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

// Command ids of the keys.
inline constexpr int ID_FILE_NEW = 57600;
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_SAVE = 57603;
inline constexpr int ID_NEW_LAYER = 32796;
inline constexpr int ID_EXPORT = 32778;
inline constexpr int ID_CIRCLE_CENTRES = 32780;
inline constexpr int ID_CAPTURE_WINDOW = 32791;
inline constexpr int ID_CLOSE_SHAPE = 32787;
inline constexpr int ID_SELECTION_FRAME = 32782;
inline constexpr int ID_FRAME_LARGER = 32783;
inline constexpr int ID_FRAME_SMALLER = 32784;
inline constexpr int ID_PROCESS = 32781;
inline constexpr int ID_AUTO_PLACE = 32785;
inline constexpr int ID_NEGATIVE = 32805;
inline constexpr int ID_LAYER_LARGER = 32801;
inline constexpr int ID_LAYER_SMALLER = 32802;
inline constexpr int ID_LAYER_TURN_ANTICLOCKWISE = 32799;
inline constexpr int ID_LAYER_TURN_CLOCKWISE = 32800;
inline constexpr int ID_LAYER_FAST_ANTICLOCKWISE = 32812;
inline constexpr int ID_LAYER_FAST_CLOCKWISE = 32813;
inline constexpr int ID_LAYER_FLIP = 32803;
inline constexpr int ID_LAYER_COLOUR = 32804;
inline constexpr int ID_LAYER_UP = 32806;
inline constexpr int ID_LAYER_DOWN = 32807;
inline constexpr int ID_LAYER_LEFT = 32808;
inline constexpr int ID_LAYER_RIGHT = 32809;
inline constexpr int ID_ARROWS_REMINDER = 32811;
inline constexpr int ID_EDIT_COPY = 57634;
inline constexpr int ID_EDIT_CUT = 57635;
inline constexpr int ID_EDIT_PASTE = 57637;
inline constexpr int ID_EDIT_UNDO = 57643;
inline constexpr int ID_WINDOW_NEW = 57648;

// Who handles a command.
enum class CommandTarget {
    Application,
    Document,
    View,
    NoHandler, // the key is in the table, nothing happens
};

struct CKeyCommand {
    int commandId = 0;
    CommandTarget target = CommandTarget::NoHandler;
    friend bool operator==(const CKeyCommand&, const CKeyCommand&) = default;
};

// The command of a key (a Qt key code) with its modifiers; none for a key
// outside the table. Letters count only without modifiers.
std::optional<CKeyCommand> DispatchKey(int key, CModifiers modifiers);

// Where a view's window goes in the main window's client area of w x h, left
// of the side-panel column of width panelWidth: the whole width left of the
// panels, or its right half for the second window.
CRect ViewWindowRect(int w, int h, int panelWidth, bool secondWindow);
// Where the window that gave room to a second window goes: the left half.
CRect LeftHalfWindowRect(int w, int h, int panelWidth);
