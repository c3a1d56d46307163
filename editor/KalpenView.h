#pragma once
// The editor's view: a cross-hatched background, and the place where the
// SCENARIO and REFERENCES panels are created afresh for every new or opened
// document, at its top left corner. Its commands are the "Prédéfinis"
// menu: the five built-in scenarios.

#include "platform/ui/View.h"

class CKalpenDoc;
struct CBuiltinScenario;

class CKalpenView : public CView {
public:
    CKalpenView();
    ~CKalpenView() override;

    CKalpenDoc* GetDocument() const;

    void OnInitialUpdate() override;
    void OnDraw(QPainter& painter) override;
    // Moves the panels to the view's top left corner, where the view stands
    // once the window manager has placed the main window; before the main
    // window is shown (the first document at start) they wait hidden for
    // it, and the start places them once it shows maximised.
    void PlacePanels();

    // A "Prédéfinis" command: the save question and a new scenario as New
    // gives them (what is pending ends there), then the built-in scenario
    // built into it, the title its name, and the panels shown afresh. Nothing
    // happens when the save question is cancelled.
    void LoadTemplate(const CBuiltinScenario& builtin);
    // The menu's commands, one per built-in scenario.
    void OnPresetDistance();
    void OnPresetAngle();
    void OnPresetIndex();
    void OnPresetCircles();
    void OnPresetCup();

    // The hatch of the background.
    static constexpr int kHatchGrey = 70;
};
