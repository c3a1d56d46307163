#include "platform/archive/SafeFile.h"

#include "platform/archive/FileCause.h"
#include "platform/archive/LargeBlock.h"

#include <algorithm>
#include <cerrno>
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

void WriteFileReplacing(const std::string& path, std::span<const uint8_t> data)
{
    // The rename below needs only the folder's permission: a file the user
    // may not write is refused here, before anything is made beside it.
    struct stat target { };
    const bool replacing = ::stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode);
    if (replacing) {
        int error = 0;
        if (IsProtectedFile(path, target, &error)) {
            errno = error;
            throw SystemError("cannot replace", path);
        }
    }

    std::string temp = path + ".tmp~";
    FileDescriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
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
    // The new file takes the permissions of the one it replaces. A file
    // system without modes refuses this, and its files have none to keep.
    if (replacing)
        (void)::fchmod(fd.Get(), target.st_mode & 07777);
    if (::fsync(fd.Get()) != 0)
        fail("cannot flush");
    if (fd.Close() != 0)
        fail("cannot close");
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        CFileException error = SystemError("cannot replace", path);
        ::unlink(temp.c_str());
        throw error;
    }
}
