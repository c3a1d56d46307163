#pragma once
// Compound documents, the container of Excel 97-2003 workbooks: a small file
// system of 512-byte (or 4096-byte) sectors chained through an allocation
// table, with a directory of named streams. The writer makes a file holding
// one stream; the reader takes one stream out of any such file, checking
// every chain against the file's size and against loops; a document can
// also be taken apart whole and written again with one stream changed.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class CompoundFileError : public std::runtime_error {
public:
    explicit CompoundFileError(const std::string& what) : std::runtime_error(what) { }
};

// Streams shorter than this live in the mini stream of the file.
inline constexpr size_t kCompoundMiniStreamCutoff = 4096;

// The first eight bytes of every compound document.
bool HasCompoundFileSignature(std::span<const uint8_t> file);

// A version 3 compound document whose root storage holds the one stream
// `name` (at most 31 UTF-16 units). A stream shorter than the mini-stream
// cutoff is padded with zero bytes up to it, so that it lies in ordinary
// sectors, as spreadsheet programs write their workbook streams.
std::vector<uint8_t> WriteCompoundFile(std::u16string_view name, std::span<const uint8_t> stream);

// The stream `name` directly under the root storage (names compare without
// regard to ASCII case, as the format says), or nothing when there is none.
// Throws CompoundFileError (French text) when the data is not a compound
// document or its structure is damaged.
std::optional<std::vector<uint8_t>> ReadCompoundStream(std::span<const uint8_t> file, std::u16string_view name);

// A compound document taken apart: every directory entry as it is stored
// and the content of every stream (storages and all). Written again, its
// sectors are laid out anew (version 3: 512-byte sectors, the streams under
// the cutoff in the mini stream); each entry keeps its name, its place in
// the directory tree, its class, times and flags, and each stream its
// bytes, so that only the stream that was replaced changes.
class CompoundDocument {
public:
    // Throws CompoundFileError (French text) when the data is not a
    // compound document or its structure is damaged.
    static CompoundDocument Read(std::span<const uint8_t> file);
    // A document whose root holds the one stream `name` (at most 31 UTF-16 units).
    static CompoundDocument WithStream(std::u16string_view name, std::vector<uint8_t> stream);

    // The stream `name` directly under the root storage (ASCII case aside);
    // null when there is none.
    const std::vector<uint8_t>* Stream(std::u16string_view name) const;
    // Gives that stream (which must exist) new content; false when there is none.
    bool ReplaceStream(std::u16string_view name, std::vector<uint8_t> content);

    // The whole file. Throws CompoundFileError for content too large.
    std::vector<uint8_t> Write() const;

private:
    struct Entry {
        std::array<uint8_t, 128> raw{}; // as stored
        std::vector<uint8_t> content;   // streams only
    };
    std::optional<size_t> Find(std::u16string_view name) const;

    std::vector<Entry> m_entries; // [0] the root
    std::vector<size_t> m_rootChildren;
};
