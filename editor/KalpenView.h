#pragma once
// The editor's view: a cross-hatched background, and the place where the
// SCENARIO and REFERENCES panels are created afresh for every new or opened
// document, at its top left corner.

#include "platform/ui/View.h"

class CKalpenDoc;

class CKalpenView : public CView {
public:
    CKalpenView();
    ~CKalpenView() override;

    CKalpenDoc* GetDocument() const;

    void OnInitialUpdate() override;
    void OnDraw(QPainter& painter) override;
    // Moves the panels to the view's top left corner, where the view stands
    // now (the frame shows maximised only after its first document).
    void PlacePanels();

    // The hatch of the background.
    static constexpr int kHatchGrey = 70;
};
