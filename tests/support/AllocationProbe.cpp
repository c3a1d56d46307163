/*
 * Tracks the largest single block asked of the global operator new while an AllocationProbe is
 * alive. Every form of new and delete in the program is replaced by malloc and free. Note updates
 * a shared maximum only while watching is on; the probe's constructor resets it and turns watching
 * on, and its destructor turns watching off.
 */
#include "tests/support/AllocationProbe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> g_watching{false};
std::atomic<size_t> g_largest{0};

void Note(size_t size)
{
    if (!g_watching.load(std::memory_order_relaxed))
        return;
    size_t largest = g_largest.load(std::memory_order_relaxed);
    // compare_exchange_weak reloads `largest` when it fails, so the loop ends once the stored
    // value is at least `size` or this thread's store succeeds.
    while (size > largest && !g_largest.compare_exchange_weak(largest, size))
        ;
}

void* Allocate(size_t size)
{
    Note(size);
    // A request for 0 bytes still asks malloc for 1, so operator new does not get a null pointer
    // back and throw.
    return std::malloc(size ? size : 1);
}

} // namespace

namespace testsupport {

AllocationProbe::AllocationProbe()
{
    g_largest = 0;
    g_watching = true;
}

AllocationProbe::~AllocationProbe()
{
    g_watching = false;
}

size_t AllocationProbe::Largest() const
{
    return g_largest.load();
}

} // namespace testsupport

void* operator new(size_t size)
{
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size)
{
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept
{
    std::free(p);
}
