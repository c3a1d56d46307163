#include "platform/archive/SafeFile.h"

#include "platform/archive/FileCause.h"
#include "platform/archive/LargeBlock.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

WriteFaultHook& FaultHook()
{
    static WriteFaultHook hook;
    return hook;
}

// The failed call's step and file, and what errno says of it.
CFileException SystemError(const std::string& what, const std::string& path)
{
    const int error = errno;
    return CFileException(what + " " + path + ": " + std::strerror(error), FileCauseOfError(error), error);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }
    int Close()
    {
        int rc = 0;
        if (m_fd >= 0)
            rc = ::close(m_fd);
        m_fd = -1;
        return rc;
    }

private:
    int m_fd;
};

// The test seam's verdict on the next write; a hook that fails it may set
// errno to the cause it stands for (an input/output error otherwise).
bool Faulted(size_t written)
{
    if (!FaultHook())
        return false;
    errno = 0;
    if (FaultHook()(written))
        return false;
    if (errno == 0)
        errno = EIO;
    return true;
}

// The new file takes the owner, the group and the permission bits of the
// one it replaces. The superuser keeps both; another user keeps the group
// when it is one of theirs; where the system allows neither, the file is the
// saver's, as any file it makes. The set-user-id, set-group-id and sticky
// bits are not carried over: they would apply to whoever now owns the file.
// A file system without owners or modes refuses these, and has none to keep.
void KeepOwnership(int fd, const struct stat& replaced)
{
    if (::fchown(fd, replaced.st_uid, replaced.st_gid) != 0)
        (void)::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid);
    (void)::fchmod(fd, replaced.st_mode & 0777);
}

} // namespace

void SetWriteFaultHook(WriteFaultHook hook)
{
    FaultHook() = std::move(hook);
}

std::vector<uint8_t> ReadWholeFile(const std::string& path, size_t maxBytes)
{
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0)
        throw SystemError("cannot open", path);
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0)
        throw SystemError("cannot examine", path);
    if (!S_ISREG(st.st_mode))
        throw CFileException("not a plain file: " + path, CFileException::notPlainFile);
    if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > maxBytes)
        throw CFileException("file too large: " + path, CFileException::tooLarge);

    std::vector<uint8_t> data;
    data.reserve(static_cast<size_t>(st.st_size));
    AdviseLargeBlock(data.data(), data.capacity());
    data.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::read(fd.Get(), data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw SystemError("cannot read", path);
        if (n == 0)
            break; // the file shrank while it was read
        done += static_cast<size_t>(n);
    }
    data.resize(done);
    return data;
}

std::string FileBehindLinks(const std::string& path)
{
    // As many links as the system itself follows in one path.
    constexpr int kMaxLinks = 40;
    std::string file = path;
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat st { };
        if (::lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return file; // not a link, or nothing there yet: the save writes this name
        char target[PATH_MAX];
        const ssize_t n = ::readlink(file.c_str(), target, sizeof target);
        if (n <= 0) {
            if (n == 0)
                errno = ENOENT; // a link to no name at all
            throw SystemError("cannot follow the link", path);
        }
        if (size_t(n) >= sizeof target) {
            errno = ENAMETOOLONG;
            throw SystemError("cannot follow the link", path);
        }
        const std::string next(target, size_t(n));
        // A relative link is taken from the folder that holds it. The names
        // are joined, not simplified: ".." is the system's to resolve, past
        // any linked folder on the way.
        const size_t slash = file.rfind('/');
        if (next[0] == '/' || slash == std::string::npos)
            file = next;
        else
            file = file.substr(0, slash + 1) + next;
    }
    errno = ELOOP;
    throw SystemError("cannot follow the link", path);
}

bool IsProtectedFile(const std::string& path, const struct stat& st, int* error)
{
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        *error = errno;
        return true;
    }
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        *error = EACCES;
        return true;
    }
    return false;
}

bool IsReadOnlyFile(const std::string& path)
{
    std::string file;
    try {
        file = FileBehindLinks(path);
    } catch (const CFileException&) {
        return false; // links that lead nowhere: the save itself says why
    }
    struct stat st { };
    int error = 0;
    return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && IsProtectedFile(file, st, &error);
}

void WriteFileReplacing(const std::string& path, std::span<const uint8_t> data)
{
    // A link stays a link: the save replaces the file it leads to, and the
    // temporary file goes beside that one so that the rename stays on one
    // file system.
    const std::string file = FileBehindLinks(path);

    // The rename below needs only the folder's permission: a file the user
    // may not write is refused here, before anything is made beside it.
    struct stat target { };
    const bool replacing = ::stat(file.c_str(), &target) == 0 && S_ISREG(target.st_mode);
    if (replacing) {
        int error = 0;
        if (IsProtectedFile(file, target, &error)) {
            errno = error;
            throw SystemError("cannot replace", path);
        }
    }

    // The temporary name is this program's own: a link found there is
    // never followed.
    const std::string temp = file + ".tmp~";
    FileDescriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (fd.Get() < 0)
        throw SystemError("cannot create", temp);

    auto fail = [&](const std::string& what) {
        CFileException error = SystemError(what, path);
        fd.Close();
        ::unlink(temp.c_str());
        throw error;
    };

    constexpr size_t kChunk = 1 << 16;
    size_t done = 0;
    while (done < data.size()) {
        if (Faulted(done))
            fail("cannot write");
        size_t chunk = std::min(kChunk, data.size() - done);
        ssize_t n = ::write(fd.Get(), data.data() + done, chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail("cannot write");
        done += static_cast<size_t>(n);
    }
    if (Faulted(done))
        fail("cannot write");
    if (replacing)
        KeepOwnership(fd.Get(), target);
    if (::fsync(fd.Get()) != 0)
        fail("cannot flush");
    if (fd.Close() != 0)
        fail("cannot close");
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        CFileException error = SystemError("cannot replace", path);
        ::unlink(temp.c_str());
        throw error;
    }
}
