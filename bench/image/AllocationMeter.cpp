// The C allocation functions, replaced for this benchmark program only:
// each forwards to the C library's own and keeps the running total of the
// usable size of the blocks it holds.

#include "AllocationMeter.h"

#include <atomic>
#include <cerrno>
#include <malloc.h>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {

std::atomic<size_t> g_current{0};
std::atomic<size_t> g_peak{0};

void Added(void* p)
{
    if (!p)
        return;
    const size_t now = g_current.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
    size_t peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}

void Removed(void* p)
{
    if (p)
        g_current.fetch_sub(malloc_usable_size(p));
}

} // namespace

namespace allocation_meter {

size_t Current() { return g_current.load(); }
size_t Peak() { return g_peak.load(); }
void ResetPeak() { g_peak.store(g_current.load()); }

} // namespace allocation_meter

extern "C" {

void* malloc(size_t n)
{
    void* p = __libc_malloc(n);
    Added(p);
    return p;
}

void* calloc(size_t n, size_t size)
{
    void* p = __libc_calloc(n, size);
    Added(p);
    return p;
}

void* realloc(void* old, size_t n)
{
    Removed(old);
    void* p = __libc_realloc(old, n);
    Added(p ? p : (n ? old : nullptr));
    return p;
}

void free(void* p)
{
    Removed(p);
    __libc_free(p);
}

void* memalign(size_t alignment, size_t n)
{
    void* p = __libc_memalign(alignment, n);
    Added(p);
    return p;
}

void* aligned_alloc(size_t alignment, size_t n) { return memalign(alignment, n); }

int posix_memalign(void** out, size_t alignment, size_t n)
{
    void* p = memalign(alignment, n);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}

} // extern "C"
