#pragma once
// Work handed to one of Qt's thread pools.
//
// The pool passes a task to its thread under a lock of its own. A Qt that
// is not built for ThreadSanitizer (Debian's) keeps that lock out of its
// sight, so it would take everything the task reads of what the starting
// thread wrote for a race. The hand-off is announced to it here, so that it
// still sees every access of the project's own code, and nothing else.

#include <functional>

class QThreadPool;

// Runs `work` on `pool`: queued when `onlyIfFree` is clear, else only when a
// thread is free at once. False when it was not started (then it did not run).
bool StartOnPool(QThreadPool& pool, std::function<void()> work, bool onlyIfFree);
