#pragma once
// What the scenario runner needs of the measurement it plays and of the
// program around it: the scenario, the measurement's scale type and side,
// the conversion between pixels and millimetres, the redrawing of the views,
// the modified flag, and the application's blind mode and last reference
// length. The measurement document implements it; tests give a fake.

#include "engine/ScaleConversion.h"

class CScenario;

// The radiograph's side.
enum Side : int {
    sideRight = 0, // "Droit"
    sideLeft = 1,  // "Gauche"
    sideAny = 2,   // "Indifférent"
};

class CMeasurementHost {
public:
    virtual ~CMeasurementHost() = default;

    // The scenario played; it lives as long as the host.
    virtual CScenario& Scenario() = 0;
    // The measurement's scale type and Side, read when needed.
    virtual ScaleType GetScaleType() const = 0;
    virtual int GetSide() const = 0;

    // Lengths between image pixels and millimetres under the measurement's
    // scale settings, read at every call.
    virtual double PixelsToMm(double pixels) = 0;
    virtual double MmToPixels(double millimetres) = 0;

    // Redraws every view of the measurement; with keepView, the next drawing
    // keeps the view's visible part (a point or measure changed, not the image).
    virtual void RedrawViews(bool keepView) = 0;
    // The measurement has changed and is to be saved.
    virtual void MarkModified() = 0;

    // False in blind mode: measures are computed and stored, not shown.
    virtual bool ShowsResults() const = 0;
    // The reference length the next scale phase proposes.
    virtual double LastScaleValue() const = 0;
    virtual void SetLastScaleValue(double millimetres) = 0;
};
