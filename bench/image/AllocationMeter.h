#pragma once
// Counts the heap memory the process holds, through every malloc of every
// library, and the highest it reached since the last reset.

#include <cstddef>

namespace allocation_meter {

size_t Current();
size_t Peak();
// Starts a new peak from what is held now.
void ResetPeak();

} // namespace allocation_meter
