/*
 * Each mouse press becomes a CViewAction that the widget carries out; this code decides it from
 * the button, the modifiers and a CMouseState snapshot. The left button zooms in, or with Shift
 * shows or places a point. The right button zooms out, or with Shift or Ctrl steps through points
 * or measures. The remaining functions place the view windows left of the side-panel column.
 */
#include "measuring/view/ViewInteraction.h"

#include <algorithm>

CViewAction DispatchMouse(MouseButton button, CModifiers modifiers, CPoint clientPoint, const CMouseState& state)
{
    CViewAction action;
    action.clientPoint = clientPoint;
    if (button == MouseButton::Left) {
        if (!state.imageLoaded)
            return action;
        if (!modifiers.shift) {
            // At kLargestZoomStep or above, the action stays None, so the step never passes 8.
            if (state.zoomStep < kLargestZoomStep)
                action.kind = ViewActionKind::ZoomIn;
            return action;
        }
        // Shift: place, whatever Ctrl says.
        if (state.measures == 0 || !state.imagePoint)
            return action;
        action.imagePoint = *state.imagePoint;
        if (!state.hasCurrentPoint)
            action.kind = ViewActionKind::ShowPosition;
        else
            action.kind = state.scalePhase ? ViewActionKind::PlaceScalePoint : ViewActionKind::PlacePoint;
        return action;
    }

    if (!modifiers.shift && !modifiers.ctrl) {
        // Zooming out is refused once the step is back at the step where the whole image last
        // fitted.
        if (state.fitStep < state.zoomStep)
            action.kind = ViewActionKind::ZoomOut;
        return action;
    }
    if (state.measures == 0)
        return action;
    // Ctrl wins over Shift when both are held.
    action.kind = modifiers.ctrl ? ViewActionKind::StepMeasure : ViewActionKind::StepPoint;
    return action;
}

CRect ViewWindowRect(int w, int h, int panelWidth, bool secondWindow)
{
    // A main window narrower than the panel column gives an empty rectangle. For example, w = 1000
    // and panelWidth = 200 give right = 800, so the second window spans 400 to 800.
    const int right = std::max(w - panelWidth, 0);
    const int bottom = std::max(h, 0);
    return CRect{secondWindow ? right / 2 : 0, 0, right, bottom};
}

CRect LeftHalfWindowRect(int w, int h, int panelWidth)
{
    const int right = std::max(w - panelWidth, 0);
    return CRect{0, 0, right / 2, std::max(h, 0)};
}
