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

class CFileException : public std::runtime_error {
public:
    explicit CFileException(const std::string& what) : std::runtime_error(what) {}
};

// Reads the whole file. A file larger than maxBytes is refused before anything is allocated.
std::vector<uint8_t> ReadWholeFile(const std::string& path, size_t maxBytes);

// Writes `data` to `path` through a temporary file in the same folder.
// Throws CFileException, with the old file intact, when any step fails.
void WriteFileReplacing(const std::string& path, std::span<const uint8_t> data);

// Test seam: when set, called before each chunk is written with the number of
// bytes written so far; returning false makes that write fail.
using WriteFaultHook = std::function<bool(size_t written)>;
void SetWriteFaultHookForTesting(WriteFaultHook hook);
