// The default queue callback: a progress window while the queue runs, and a
// message for each file that cannot be copied, found or deleted.

#include "platform/setupapi/SetupApi.h"

#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QProgressDialog>

namespace {

// Created by SetupInitDefaultQueueCallbackEx and handed back as the opaque context on each
// callback until SetupTermDefaultQueueCallback deletes it. The QPointer fields read as null once
// their widget is destroyed, so a closed owner or a progress window already deleted is seen as
// absent.
struct DefaultContext {
    QPointer<QWidget> owner;
    QPointer<QProgressDialog> progress;
    // total sums the file counts of all sub-queues; done counts the files finished in the current
    // sub-queue and is the value the bar shows.
    int total = 0;
    int done = 0;
};

// For the copy, delete, error and media notifications, param1 carries the address of a FILEPATHS,
// which the caller must supply.
const FILEPATHS& Paths(uintptr_t param)
{
    return *reinterpret_cast<const FILEPATHS*>(param);
}

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

void Progress(DefaultContext& c, const QString& text)
{
    if (!c.progress)
        return;
    c.progress->setLabelText(text);
    c.progress->setValue(c.done);
}

} // namespace

// Only the owner is kept; the other arguments are not used.
void* SetupInitDefaultQueueCallbackEx(QWidget* owner, QWidget*, unsigned, unsigned, void*)
{
    auto* context = new DefaultContext;
    context->owner = owner;
    return context;
}

void SetupTermDefaultQueueCallback(void* context)
{
    auto* c = static_cast<DefaultContext*>(context);
    if (c)
        delete c->progress;
    delete c;
}

unsigned SetupDefaultQueueCallback(void* context, unsigned notification, uintptr_t param1, uintptr_t param2)
{
    // Without a context there is nowhere to report, so the queue is stopped.
    if (!context)
        return FILEOP_ABORT;
    DefaultContext& c = *static_cast<DefaultContext*>(context);
    switch (notification) {
    case SPFILENOTIFY_STARTQUEUE:
        // The window is made only with an owner, only in a widget application rather than a plain
        // QCoreApplication, and only once.
        if (c.owner && qobject_cast<QApplication*>(QCoreApplication::instance()) && !c.progress) {
            c.progress = new QProgressDialog(c.owner);
            c.progress->setWindowTitle(QStringLiteral("Copying Files..."));
            // Without a cancel button the window cannot interrupt the queue. Turning off
            // auto-close and auto-reset keeps the window open between sub-queues when the bar
            // reaches its maximum.
            c.progress->setCancelButton(nullptr);
            c.progress->setMinimumDuration(0);
            c.progress->setAutoClose(false);
            c.progress->setAutoReset(false);
            c.progress->show();
        }
        return FILEOP_DOIT;
    case SPFILENOTIFY_STARTSUBQUEUE:
        // param2 is the file count of the sub-queue, and the bar restarts from zero for each one.
        // For example, 3 deletes followed by 5 copies show 0 of 5 at the second start, with total
        // at 8.
        c.total += int(param2);
        c.done = 0;
        if (c.progress)
            c.progress->setRange(0, int(param2));
        return FILEOP_DOIT;
    case SPFILENOTIFY_STARTCOPY:
        Progress(c, QStringLiteral("Copying %1").arg(Native(Paths(param1).Target)));
        return FILEOP_DOIT;
    case SPFILENOTIFY_STARTDELETE:
        Progress(c, QStringLiteral("Deleting %1").arg(Native(Paths(param1).Target)));
        return FILEOP_DOIT;
    case SPFILENOTIFY_ENDCOPY:
    case SPFILENOTIFY_ENDDELETE:
        ++c.done;
        // Keeps the label set when the file started and only moves the bar forward.
        Progress(c, c.progress ? c.progress->labelText() : QString());
        return FILEOP_DOIT;
    case SPFILENOTIFY_TARGETNEWER:
        // The file already there is at least as new: it stays.
        ++c.done;
        // The file is counted as done so the count stays right, but the bar only catches up at the
        // next update.
        return FILEOP_SKIP;
    case SPFILENOTIFY_COPYERROR: {
        const FILEPATHS& p = Paths(param1);
        // OK retries the same copy; Cancel or closing the box aborts the whole queue.
        return AfxMessageBox(QStringLiteral("The file %1 could not be copied to %2:\n%3\n\n"
                                            "Choose OK to try again, or Cancel to stop the installation.")
                                 .arg(Native(p.Source), Native(p.Target), p.Error),
                             MB_OKCANCEL | MB_ICONSTOP)
                       == IDOK
                   ? FILEOP_RETRY
                   : FILEOP_ABORT;
    }
    case SPFILENOTIFY_NEEDMEDIA: {
        const FILEPATHS& p = Paths(param1);
        return AfxMessageBox(QStringLiteral("The installation file %1 is missing.\n\n"
                                            "Choose OK to look for it again, or Cancel to stop the installation.")
                                 .arg(Native(p.Source)),
                             MB_OKCANCEL | MB_ICONSTOP)
                       == IDOK
                   ? FILEOP_RETRY
                   : FILEOP_ABORT;
    }
    case SPFILENOTIFY_DELETEERROR: {
        const FILEPATHS& p = Paths(param1);
        // A failed delete does not stop the queue: Cancel skips that file and the rest go on.
        return AfxMessageBox(QStringLiteral("The file %1 could not be deleted:\n%2\n\n"
                                            "Choose OK to try again, or Cancel to leave it.")
                                 .arg(Native(p.Target), p.Error),
                             MB_OKCANCEL | MB_ICONEXCLAMATION)
                       == IDOK
                   ? FILEOP_RETRY
                   : FILEOP_SKIP;
    }
    case SPFILENOTIFY_ENDQUEUE:
        // Deleting through the QPointer also nulls it, so the later terminate call deletes nothing
        // twice. With no window this is a no-op.
        delete c.progress;
        return FILEOP_DOIT;
    default:
        // Notifications not handled here let the operation go ahead.
        return FILEOP_DOIT;
    }
}
