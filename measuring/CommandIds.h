#pragma once
// Command ids of the measuring program, beside the class library's standard
// ones (new, open, save, close, recent files, edit, window, about, exit, help).

#include "platform/ui/CmdTarget.h"

enum : int {
    // Application ("Fichier", "Paramètres", "Options").
    ID_NEW_LAYER = 32796,
    ID_SCALE_TYPE = 32773,
    ID_SCENARIO = 32774,
    ID_EXPORT_SETTINGS = 32779,
    ID_BLIND_MEASURES = 32793,
    ID_RECOVER_NAME = 32795,
    ID_GRAPHICS_PREFS = 32814,

    // Document.
    ID_SAVE_LAYER = 32798,
    ID_EXPORT = 32778,
    ID_CIRCLE_CENTRES = 32780,
    ID_INFO_IMAGE = 32775,
    ID_INFO_SCALE = 32776,

    // View: image commands and the selection frame.
    ID_CAPTURE_WINDOW = 32791,
    ID_CLOSE_SHAPE = 32787,
    ID_SELECTION_FRAME = 32782,
    ID_FRAME_LARGER = 32783,
    ID_FRAME_SMALLER = 32784,
    ID_PROCESS = 32781,
    ID_AUTO_PLACE = 32785,
    ID_NEGATIVE = 32805,

    // View: layer planning.
    ID_LAYER_LARGER = 32801,
    ID_LAYER_SMALLER = 32802,
    ID_LAYER_TURN_ANTICLOCKWISE = 32799,
    ID_LAYER_TURN_CLOCKWISE = 32800,
    ID_LAYER_FAST_ANTICLOCKWISE = 32812,
    ID_LAYER_FAST_CLOCKWISE = 32813,
    ID_LAYER_FLIP = 32803,
    ID_LAYER_COLOUR = 32804,
    ID_LAYER_UP = 32806,
    ID_LAYER_DOWN = 32807,
    ID_LAYER_LEFT = 32808,
    ID_LAYER_RIGHT = 32809,
    ID_ARROWS_REMINDER = 32811,  // a hint in the menu, never handled
};
