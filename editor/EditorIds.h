#pragma once
// Command ids of the editor's menus and the templates of its windows.

// "Prédéfinis": the built-in scenarios.
enum : int {
    ID_PRESET_DISTANCE = 32771,
    ID_PRESET_ANGLE = 32772,
    ID_PRESET_INDEX = 32773,
    ID_PRESET_CIRCLES = 32774,
    ID_PRESET_CUP = 32775,
    ID_KALPEN_HELP = 32778,
    // The class library's pane commands, bound to F6 and Shift+F6.
    ID_NEXT_PANE = 57680,
    ID_PREV_PANE = 57681,
};

// Resources: the menu, accelerators and document template, then the dialogs.
enum : int {
    IDR_KALPEN = 128,
    IDD_ABOUTBOX = 100,
    IDD_SCENARIO = 130,
    IDD_REFERENCES = 132,
    IDD_PICK_REFS = 135,
    IDD_CIRCLE_MODE = 136,
    IDD_VALUE = 140,
    IDD_ELLIPSE_MODE = 143,
};
