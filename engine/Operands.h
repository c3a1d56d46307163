#pragma once
// Dispatch of element references to the construction operands, shared by
// the operands themselves and the measure functions.

#include "model/Element.h"

class CScenarioRunner;

namespace kalvor::engine {

// Kinds whose operand gives a point: 1, 6, 7, 8, 9, 12, 13, 14.
bool IsPointLikeKind(int kind);
// Kinds whose operand gives a line number: 2 to 5.
bool IsLineKind(int kind);

// The point of a point-like reference (kind 1 through the point operand);
// (0, 0) for any other kind or when it is undefined.
CPoint EvaluatePointOperand(CScenarioRunner& runner, int kind, int id);
// The line number of a line reference; 0 for any other kind or when it
// cannot be built.
int EvaluateLineOperand(CScenarioRunner& runner, int kind, int id);

// The circle operand, also giving the point of the circle it records after
// the centre (left unchanged when the centre is undefined).
CPoint EvaluateCircle(CScenarioRunner& runner, int id, CPoint& pointOnCircle);

} // namespace kalvor::engine
