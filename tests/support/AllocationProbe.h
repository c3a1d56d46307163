#pragma once
// The largest single block asked of operator new while a probe is open.
// Linking AllocationProbe.cpp into a test program replaces the global
// operator new and delete of that program (the C libraries' own mallocs are
// not seen).

#include <cstddef>

namespace testsupport {

class AllocationProbe {
public:
    AllocationProbe();  // starts watching, from 0
    ~AllocationProbe(); // stops
    AllocationProbe(const AllocationProbe&) = delete;
    AllocationProbe& operator=(const AllocationProbe&) = delete;

    // The largest block asked for since the probe was opened.
    size_t Largest() const;
};

} // namespace testsupport
