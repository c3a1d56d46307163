/*
 * Turns a mouse press or a key, with its modifiers, into what the view must do, and works out
 * where view windows go beside the side-panel column. DispatchMouse reads only the CMouseState it
 * is given, and its action's kind stays None when nothing applies. DispatchKey looks the key up in
 * a fixed table. The rectangle functions are plain arithmetic on the client size.
 */
#include "measuring/ViewInteraction.h"

#include <QtCore/qnamespace.h>

#include <algorithm>

CViewAction DispatchMouse(MouseButton button, CModifiers modifiers, CPoint clientPoint, const CMouseState& state)
{
    // The client point is set on every path, so a zoom can focus on it.
    CViewAction action;
    action.clientPoint = clientPoint;
    if (button == MouseButton::Left) {
        if (!state.imageLoaded)
            return action;
        if (!modifiers.shift) {
            // A plain left click zooms in, and does nothing at the largest step.
            if (state.zoomStep < kLargestZoomStep)
                action.kind = ViewActionKind::ZoomIn;
            return action;
        }
        // Shift: place, whatever Ctrl says.
        if (state.measures == 0 || !state.imagePoint)
            return action;
        // A placement needs a measure and a press inside the image, not in a margin; with no
        // current point the panel only shows the position.
        action.imagePoint = *state.imagePoint;
        if (!state.hasCurrentPoint)
            action.kind = ViewActionKind::ShowPosition;
        else
            action.kind = state.scalePhase ? ViewActionKind::PlaceScalePoint : ViewActionKind::PlacePoint;
        return action;
    }

    // The right button needs no loaded image. Without modifiers it zooms out one step, but never
    // past the fit step.
    if (!modifiers.shift && !modifiers.ctrl) {
        if (state.fitStep < state.zoomStep)
            action.kind = ViewActionKind::ZoomOut;
        return action;
    }
    if (state.measures == 0)
        return action;
    // Ctrl wins over Shift: Shift+Ctrl+right steps to the next measure, Shift+right to the next
    // point.
    action.kind = modifiers.ctrl ? ViewActionKind::StepMeasure : ViewActionKind::StepPoint;
    return action;
}

namespace {

struct KeyEntry {
    int key;
    bool shift;
    bool ctrl;
    int commandId;
    CommandTarget target;
};

constexpr CommandTarget App = CommandTarget::Application;
constexpr CommandTarget Doc = CommandTarget::Document;
constexpr CommandTarget View = CommandTarget::View;
constexpr CommandTarget None = CommandTarget::NoHandler;

// The accelerator table: a key matches only with exactly these modifiers.
constexpr KeyEntry kKeys[] = {
    {Qt::Key_N, false, true, ID_FILE_NEW, App},
    {Qt::Key_O, false, true, ID_FILE_OPEN, App},
    {Qt::Key_S, false, true, ID_FILE_SAVE, Doc},
    {Qt::Key_L, false, true, ID_NEW_LAYER, App},
    {Qt::Key_F2, false, false, ID_EXPORT, Doc},
    {Qt::Key_F3, false, false, ID_CIRCLE_CENTRES, Doc},
    {Qt::Key_F4, false, false, ID_CAPTURE_WINDOW, View},
    {Qt::Key_C, false, false, ID_CLOSE_SHAPE, View},
    {Qt::Key_W, false, false, ID_SELECTION_FRAME, View},
    {Qt::Key_A, false, false, ID_FRAME_LARGER, View},
    {Qt::Key_Q, false, false, ID_FRAME_SMALLER, View},
    {Qt::Key_X, false, false, ID_PROCESS, View},
    {Qt::Key_Return, false, false, ID_PROCESS, View},
    {Qt::Key_Enter, false, false, ID_PROCESS, View},
    {Qt::Key_Space, false, false, ID_AUTO_PLACE, View},
    {Qt::Key_N, false, false, ID_NEGATIVE, View},
    {Qt::Key_Z, false, false, ID_LAYER_LARGER, View},
    {Qt::Key_S, false, false, ID_LAYER_SMALLER, View},
    {Qt::Key_E, false, false, ID_LAYER_TURN_ANTICLOCKWISE, View},
    {Qt::Key_D, false, false, ID_LAYER_TURN_CLOCKWISE, View},
    {Qt::Key_T, false, false, ID_LAYER_FAST_ANTICLOCKWISE, View},
    {Qt::Key_G, false, false, ID_LAYER_FAST_CLOCKWISE, View},
    {Qt::Key_R, false, false, ID_LAYER_FLIP, View},
    {Qt::Key_F, false, false, ID_LAYER_COLOUR, View},
    {Qt::Key_Up, false, false, ID_LAYER_UP, View},
    {Qt::Key_Down, false, false, ID_LAYER_DOWN, View},
    {Qt::Key_Left, false, false, ID_LAYER_LEFT, View},
    {Qt::Key_Right, false, false, ID_LAYER_RIGHT, View},
    {Qt::Key_C, false, true, ID_EDIT_COPY, None},
    {Qt::Key_Insert, false, true, ID_EDIT_COPY, None},
    {Qt::Key_V, false, true, ID_EDIT_PASTE, None},
    {Qt::Key_Insert, true, false, ID_EDIT_PASTE, None},
    {Qt::Key_X, false, true, ID_EDIT_CUT, None},
    {Qt::Key_Delete, true, false, ID_EDIT_CUT, None},
    {Qt::Key_Z, false, true, ID_EDIT_UNDO, None},
};

} // namespace

std::optional<CKeyCommand> DispatchKey(int key, CModifiers modifiers)
{
    // With Alt, no key has a command.
    if (modifiers.alt)
        return std::nullopt;
    // The first row with this key and exactly this Shift and Ctrl wins. C alone closes the shape,
    // Ctrl+C is copy with no handler, and Shift+C has no row.
    for (const KeyEntry& entry : kKeys) {
        if (entry.key == key && entry.shift == modifiers.shift && entry.ctrl == modifiers.ctrl)
            return CKeyCommand{entry.commandId, entry.target};
    }
    return std::nullopt;
}

CRect ViewWindowRect(int w, int h, int panelWidth, bool secondWindow)
{
    // With a 1000 x 700 area and a 200 column, right is 800: the first window spans 0..800 and a
    // second spans 400..800. A column wider than the area gives 0, an empty rectangle.
    const int right = std::max(w - panelWidth, 0);
    const int bottom = std::max(h, 0);
    return CRect{secondWindow ? right / 2 : 0, 0, right, bottom};
}

CRect LeftHalfWindowRect(int w, int h, int panelWidth)
{
    // Same right edge as ViewWindowRect: with 1000 x 700 and 200 this is 0..400, meeting the
    // second window at 400.
    const int right = std::max(w - panelWidth, 0);
    return CRect{0, 0, right / 2, std::max(h, 0)};
}
