// The mouse buttons of the image view, each case with the action it must
// give, and where the view's windows go.

#include "measuring/view/ViewInteraction.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The first flag is set by kShift and the second by kCtrl, and kCtrlShift sets both; no case here
// sets the third.
constexpr CModifiers kNone{};
constexpr CModifiers kShift{true, false, false};
constexpr CModifiers kCtrl{false, true, false};
constexpr CModifiers kCtrlShift{true, true, false};

// A measurement ready for placing: image, measures, a current point, a
// click inside the image, zoom room both ways.
CMouseState Ready()
{
    CMouseState s;
    s.imageLoaded = true;
    s.measures = 3;
    s.hasCurrentPoint = true;
    s.scalePhase = false;
    s.zoomStep = 0.0;
    // A zoom step above the fit step leaves room to zoom out, and step 0 is below the limit of 8,
    // so both zooms are allowed.
    s.fitStep = -2.0;
    // imagePoint is optional: resetting it stands for a click in a margin, where no image point
    // exists.
    s.imagePoint = CPoint{120, 80};
    return s;
}

// Each case starts from Ready and changes only what its lambda sets, so the case's text says which
// field stops the action.
template <typename F>
CMouseState With(F change)
{
    CMouseState s = Ready();
    change(s);
    return s;
}

} // namespace

// Left, plain or with Ctrl, zooms in while an image is loaded and the step is below 8. Shift and
// Left place a point, or a scale point in the scale phase, and need an image, measures and an
// image point. Right zooms out unless the step equals the fit step, even without an image or
// measures. Shift and Right step the point, and Ctrl and Right step the measure, both only with
// measures.
TEST(ViewMouse, DispatchTable)
{
    using K = ViewActionKind;
    struct Case {
        const char* what;
        MouseButton button;
        CModifiers modifiers;
        CMouseState state;
        ViewActionKind kind;
    };
    const std::vector<Case> cases = {
        {"left zooms in", MouseButton::Left, kNone, Ready(), K::ZoomIn},
        {"left with Ctrl zooms in", MouseButton::Left, kCtrl, Ready(), K::ZoomIn},
        {"left up to step 8", MouseButton::Left, kNone, With([](CMouseState& s) { s.zoomStep = 7.0; }), K::ZoomIn},
        {"left at step 8", MouseButton::Left, kNone, With([](CMouseState& s) { s.zoomStep = 8.0; }), K::None},
        {"left without image", MouseButton::Left, kNone, With([](CMouseState& s) { s.imageLoaded = false; }),
         K::None},
        {"shift left places", MouseButton::Left, kShift, Ready(), K::PlacePoint},
        {"shift left ignores Ctrl", MouseButton::Left, kCtrlShift, Ready(), K::PlacePoint},
        {"shift left in the scale phase", MouseButton::Left, kShift,
         With([](CMouseState& s) { s.scalePhase = true; }), K::PlaceScalePoint},
        {"shift left in a margin", MouseButton::Left, kShift, With([](CMouseState& s) { s.imagePoint.reset(); }),
         K::None},
        {"shift left without measures", MouseButton::Left, kShift, With([](CMouseState& s) { s.measures = 0; }),
         K::None},
        {"shift left without image", MouseButton::Left, kShift,
         With([](CMouseState& s) { s.imageLoaded = false; }), K::None},
        {"shift left without current point", MouseButton::Left, kShift,
         With([](CMouseState& s) { s.hasCurrentPoint = false; }), K::ShowPosition},
        {"right zooms out", MouseButton::Right, kNone, Ready(), K::ZoomOut},
        {"right at the fit step", MouseButton::Right, kNone, With([](CMouseState& s) { s.zoomStep = -2.0; }),
         K::None},
        {"right after a resize", MouseButton::Right, kNone, With([](CMouseState& s) {
             // Both fields change: a cleared fit step no longer blocks zooming out at step -2.
             s.zoomStep = -2.0;
             s.fitStep = kNoFitStep;
         }),
         K::ZoomOut},
        {"right without image still zooms out", MouseButton::Right, kNone,
         With([](CMouseState& s) { s.imageLoaded = false; }), K::ZoomOut},
        {"right without measures zooms out", MouseButton::Right, kNone,
         With([](CMouseState& s) { s.measures = 0; }), K::ZoomOut},
        {"shift right, next point", MouseButton::Right, kShift, Ready(), K::StepPoint},
        {"ctrl right, next measure", MouseButton::Right, kCtrl, Ready(), K::StepMeasure},
        {"ctrl shift right, next measure", MouseButton::Right, kCtrlShift, Ready(), K::StepMeasure},
        {"shift right without measures", MouseButton::Right, kShift, With([](CMouseState& s) { s.measures = 0; }),
         K::None},
        {"ctrl right without measures", MouseButton::Right, kCtrl, With([](CMouseState& s) { s.measures = 0; }),
         K::None},
    };
    for (const Case& c : cases) {
        // Every case clicks at (33, 44); zoom actions must carry that client point, and placing or
        // showing actions the state's image point (120, 80).
        const CViewAction action = DispatchMouse(c.button, c.modifiers, CPoint{33, 44}, c.state);
        EXPECT_EQ(action.kind, c.kind) << c.what;
        if (action.kind == K::ZoomIn || action.kind == K::ZoomOut) {
            EXPECT_EQ(action.clientPoint, (CPoint{33, 44})) << c.what;
        }
        if (action.kind == K::PlacePoint || action.kind == K::PlaceScalePoint || action.kind == K::ShowPosition) {
            EXPECT_EQ(action.imagePoint, (CPoint{120, 80})) << c.what;
        }
    }
}

// The test raises the step on each ZoomIn as the view would; after eight zooms DispatchMouse gives
// no action, so the last four clicks change nothing.
TEST(ViewMouse, EightClicksReachTheLargestStep)
{
    CMouseState state = Ready();
    int zooms = 0;
    for (int click = 0; click < 12; ++click) {
        if (DispatchMouse(MouseButton::Left, kNone, CPoint{}, state).kind == ViewActionKind::ZoomIn) {
            state.zoomStep += 1.0;
            ++zooms;
        }
    }
    EXPECT_EQ(state.zoomStep, 8.0);
    EXPECT_EQ(zooms, 8);
}

TEST(ViewWindows, PlacesBesideTheSidePanels)
{
    // Without a second window the view takes the width left of the 300 pixel panels: 1200 - 300 =
    // 900.
    EXPECT_EQ(ViewWindowRect(1200, 800, 300, false), (CRect{0, 0, 900, 800}));
    // With a second window the view takes the right half: 900 / 2 = 450 to 900.
    EXPECT_EQ(ViewWindowRect(1200, 800, 300, true), (CRect{450, 0, 900, 800}));
    // The odd 901 pixels are split with integer division: the left half ends at 450 and the right
    // half keeps the extra pixel.
    EXPECT_EQ(ViewWindowRect(1201, 800, 300, true), (CRect{450, 0, 901, 800}));
    EXPECT_EQ(LeftHalfWindowRect(1201, 800, 300), (CRect{0, 0, 450, 800}));
    // Panels wider than the main window: no area rather than a reversed one.
    EXPECT_EQ(ViewWindowRect(200, 800, 300, false), (CRect{0, 0, 0, 800}));
    EXPECT_EQ(LeftHalfWindowRect(200, 800, 300), (CRect{0, 0, 0, 800}));
}
