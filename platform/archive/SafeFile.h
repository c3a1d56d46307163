#pragma once
// Whole-file reading and the one way the programs save a file: the new
// content is written beside the target and renamed over it only once it is
// complete, so a failed save leaves the previous file as it was.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

struct stat;

class CFileException : public std::runtime_error {
public:
    // What went wrong, for a message in the user's words; the text names
    // the step and the file.
    enum Cause {
        generic,       // any other failure of the system (m_lOsError tells which)
        fileNotFound,  // no such file or folder
        accessDenied,  // not allowed to read or write it
        notPlainFile,  // a folder or a device where a file must stand
        tooLarge,      // larger than any file of the programs
        diskFull,      // no room left for the new content
        readOnlyDisk,  // the folder's disk cannot be written
    };
    explicit CFileException(const std::string& what, Cause cause = generic, int osError = 0)
        : std::runtime_error(what), m_cause(cause), m_lOsError(osError)
    {
    }
    Cause m_cause;
    int m_lOsError;   // errno of the failed call; 0 when there was none
};

// Reads the whole file. A file larger than maxBytes is refused before anything is allocated.
std::vector<uint8_t> ReadWholeFile(const std::string& path, size_t maxBytes);

// The file that a save of `path` writes: `path` itself, or the end of the
// chain of symbolic links that starts there, each relative link taken from
// its own folder, whether that file exists yet or not. A chain that loops
// is refused (CFileException, ELOOP).
std::string FileBehindLinks(const std::string& path);

// Writes `data` to the file at `path`, or the one its links lead to, through
// a temporary file beside it; the links stay as they are. Throws
// CFileException, with the old file intact, when any step fails. A file
// already there keeps its permission bits (never set-user-id, set-group-id
// or sticky) and, where the system allows it, its owner and group; one the
// user may not write is not replaced (accessDenied, or readOnlyDisk on a
// read-only disk). Messages name `path` as given.
void WriteFileReplacing(const std::string& path, std::span<const uint8_t> data);

// Whether the file at `path`, which `st` describes, is protected from
// replacement for this process: the system's own test of write permission
// for the effective user, and, since the superuser passes that test, a file
// without any write bit, which counts as read-only for every user. When it
// is, `*error` gets the errno to report (EACCES, or the test's own).
bool IsProtectedFile(const std::string& path, const struct stat& st, int* error);

// Whether a save of `path` would be refused as read-only: the test above on
// the plain file that `path` or its links lead to; false where there is
// none, or where the links cannot be followed (the save then says why).
bool IsReadOnlyFile(const std::string& path);

// Test seam: when set, called before each chunk is written with the number of
// bytes written so far; returning false makes that write fail, for the
// cause errno then holds when the hook set it (an input/output error
// otherwise: ENOSPC stands for a full disk).
using WriteFaultHook = std::function<bool(size_t written)>;
void SetWriteFaultHook(WriteFaultHook hook);
