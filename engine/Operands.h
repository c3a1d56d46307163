#pragma once
// The two families of element references that constructions and measure
// functions tell apart.

namespace kalvor::engine {

// Kinds whose operand gives a point: 1, 6, 7, 8, 9, 12, 13, 14.
bool IsPointLikeKind(int kind);
// Kinds whose operand gives a line number: 2 to 5.
bool IsLineKind(int kind);

} // namespace kalvor::engine
