/*
 * Runs a function on a Qt thread pool as a task that deletes itself, either always queued or only
 * when a thread is free at once. Under ThreadSanitizer the task is released before hand-off and
 * acquired in run, so the sanitizer sees the two threads ordered.
 */
#include "platform/image/PoolWork.h"

#include <QRunnable>
#include <QThreadPool>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace {

void Publish([[maybe_unused]] void* task)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(task);
#endif
}

void Receive([[maybe_unused]] void* task)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(task);
#endif
}

class CPoolTask : public QRunnable {
public:
    explicit CPoolTask(std::function<void()> work) : m_work(std::move(work)) { setAutoDelete(true); }
    void run() override
    {
        Receive(this);
        m_work();
    }

private:
    std::function<void()> m_work;
};

} // namespace

bool StartOnPool(QThreadPool& pool, std::function<void()> work, bool onlyIfFree)
{
    auto* task = new CPoolTask(std::move(work));
    Publish(task);
    if (!onlyIfFree) {
        pool.start(task);
        return true;
    }
    if (pool.tryStart(task))
        return true;
    // The pool refused the task and did not take ownership of it, so it is deleted here.
    delete task;
    return false;
}
