#pragma once
// The five ready-made scenarios of the "Prédéfinis" menu, built element by
// element into a scenario that has just been emptied: "Distance",
// "Angle3pts", "Index", "Cercles" and "Cupule". Each builder sets the name
// and description, appends the points, sets the scale's point ids where the
// scenario has its own scale, appends the constructions and the measures
// with their tokens. It touches nothing else (the scale's mode, default
// length and its flag stay as the emptying left them).

#include "model/Scenario.h"

#include <span>

void BuildDistanceScenario(CScenario& scenario);
void BuildAngle3ptsScenario(CScenario& scenario);
void BuildIndexScenario(CScenario& scenario);
void BuildCerclesScenario(CScenario& scenario);
void BuildCupuleScenario(CScenario& scenario);

struct CBuiltinScenario {
    const char* name; // the scenario's name, also the name of its sample file
    void (*build)(CScenario&);
};

// The five, in the order of the menu.
std::span<const CBuiltinScenario> BuiltinScenarios();
