#pragma once
// Installing from an INF file, as the installer asks it: the INF opened,
// directory ids set to folders, the files of install sections queued and
// the queue committed through a callback, then the registry and INI lines of
// the sections applied.
//
// Install sections name their work by keys: CopyFiles and DelFiles (file
// sections, or "@file" for one file), AddReg and DelReg (registry
// sections), UpdateInis (INI sections); other keys are passed over. A file
// section's destination is its line in [DestinationDirs], else that
// section's DefaultDestDir: "dirid[,subfolder]". A source file is found
// through [SourceDisksFiles] ("name = disk[,subfolder]") and
// [SourceDisksNames] ("disk = description,[tag],,[path]") below the source
// root.
//
// Every path an INF names is confined: a destination lies below the folder
// of a directory id that the program set (SetupSetDirectoryId, ids from
// DIRID_USER up), a source below the source root. A path is made of names
// separated by '\' or '/'; a name that is empty where a path must start,
// ".", "..", holds ':' or a control character, or a file name that holds a
// separator, is refused, as is a directory id that was not set. Registry
// lines reach the machine store (HKLM) and the current user's (HKCU) of
// the settings layer only.
//
// A function that fails returns false (or nullptr) and leaves the reason in
// SetupGetLastError(), for this thread.

#include <QString>

#include <cstdint>

class QWidget;
class CInfHandle;
class CFileQueue;

using HINF = CInfHandle*;
using HSPFILEQ = CFileQueue*;

inline constexpr unsigned INF_STYLE_WIN4 = 0x2;
inline constexpr unsigned DIRID_USER = 0x8000;

// Copy styles.
inline constexpr unsigned SP_COPY_NEWER = 0x4; // a target at least as new as its source is kept

// What SetupInstallFromInfSection applies.
inline constexpr unsigned SPINST_INIFILES = 0x2;
inline constexpr unsigned SPINST_REGISTRY = 0x4;
inline constexpr unsigned SPINST_FILES = 0x10;

// Notifications of a queue's commit, with what param1 and param2 carry.
enum : unsigned {
    SPFILENOTIFY_STARTQUEUE = 1,   // -, -
    SPFILENOTIFY_ENDQUEUE,         // success (0 or 1), -
    SPFILENOTIFY_STARTSUBQUEUE,    // operation (FILEOP_COPY/FILEOP_DELETE), count
    SPFILENOTIFY_ENDSUBQUEUE,      // operation, -
    SPFILENOTIFY_STARTDELETE,      // FILEPATHS*, -
    SPFILENOTIFY_ENDDELETE,        // FILEPATHS*, -
    SPFILENOTIFY_DELETEERROR,      // FILEPATHS*, -
    SPFILENOTIFY_STARTCOPY,        // FILEPATHS*, -
    SPFILENOTIFY_ENDCOPY,          // FILEPATHS*, -
    SPFILENOTIFY_COPYERROR,        // FILEPATHS*, -
    SPFILENOTIFY_NEEDMEDIA,        // FILEPATHS* (the source that is missing), -
    SPFILENOTIFY_TARGETNEWER,      // FILEPATHS*, -: FILEOP_DOIT copies all the same
};

// Answers of a callback.
enum : unsigned { FILEOP_ABORT = 0, FILEOP_DOIT = 1, FILEOP_SKIP = 2, FILEOP_RETRY = FILEOP_DOIT };
// Operations.
enum : unsigned { FILEOP_COPY = 0, FILEOP_DELETE = 2 };

struct FILEPATHS {
    QString Target;
    QString Source;     // empty for a deletion
    QString Error;      // what went wrong, for an error notification
};

using PSP_FILE_CALLBACK = unsigned (*)(void* context, unsigned notification, uintptr_t param1, uintptr_t param2);

// The INF at that path; nullptr when it cannot be read or is damaged (the
// line at fault in *errorLine when asked, 0 for the whole file).
HINF SetupOpenInfFile(const QString& path, unsigned style, int* errorLine = nullptr);
// The same, from the bytes of an INF; `name` stands for its file in messages.
HINF SetupOpenInfFromMemory(const QByteArray& bytes, const QString& name, unsigned style, int* errorLine = nullptr);
void SetupCloseInfFile(HINF inf);

// Gives a directory id its folder, which must be absolute. Ids below
// DIRID_USER are the system's and cannot be set.
bool SetupSetDirectoryId(HINF inf, unsigned id, const QString& folder);

HSPFILEQ SetupOpenFileQueue();
void SetupCloseFileQueue(HSPFILEQ queue);

// Queues the CopyFiles and DelFiles of an install section, sources found
// below sourceRoot; nothing is queued when any line is refused.
bool SetupInstallFilesFromInfSection(HINF inf, HINF layoutInf, HSPFILEQ queue, const QString& section,
                                     const QString& sourceRoot, unsigned copyStyle);

// Carries out the queue: copies first (each written beside its target and
// renamed over it, with the source's permissions and time), then deletions,
// telling the callback. The folder of every queued file section is made
// first, even for a section without files; after the deletions, the folders
// of the deleting sections and those of the deleted files are removed when
// left empty, up to (not including) their directory id's folder. False when
// an operation was aborted.
bool SetupCommitFileQueue(QWidget* owner, HSPFILEQ queue, PSP_FILE_CALLBACK callback, void* context);

// A queued operation, as SetupScanFileQueue lists them.
struct QueuedFile {
    unsigned operation;   // FILEOP_COPY or FILEOP_DELETE
    FILEPATHS paths;
};
int SetupGetFileQueueCount(HSPFILEQ queue);
QueuedFile SetupGetQueuedFile(HSPFILEQ queue, int index);

// The default callback: a progress window over `owner` while files are
// copied, a message for each error, with the choice to try again or stop.
// progressWindow is unused (the default one is shown); null owner: no window.
void* SetupInitDefaultQueueCallbackEx(QWidget* owner, QWidget* progressWindow, unsigned progressMessage,
                                      unsigned reserved1, void* reserved2);
void SetupTermDefaultQueueCallback(void* context);
unsigned SetupDefaultQueueCallback(void* context, unsigned notification, uintptr_t param1, uintptr_t param2);

// Applies what the flags ask of an install section: DelReg then AddReg for
// SPINST_REGISTRY, UpdateInis for SPINST_INIFILES, and its files through a
// queue of its own for SPINST_FILES. relativeKeyRoot is unused.
bool SetupInstallFromInfSection(QWidget* owner, HINF inf, const QString& section, unsigned flags,
                                void* relativeKeyRoot, const QString& sourceRoot, unsigned copyFlags,
                                PSP_FILE_CALLBACK callback, void* context);

// Why the last call of this thread failed.
QString SetupGetLastError();
