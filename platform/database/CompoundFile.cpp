#include "platform/database/CompoundFile.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr std::array<uint8_t, 8> kSignature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Special values of the allocation table and of the directory links.
constexpr uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr uint32_t kDifatSector = 0xFFFFFFFC;
constexpr uint32_t kFatSector = 0xFFFFFFFD;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSector = 0xFFFFFFFF;
constexpr uint32_t kNoStream = 0xFFFFFFFF;

constexpr size_t kHeaderDifatEntries = 109;
constexpr size_t kDirEntrySize = 128;
constexpr size_t kMiniSectorSize = 64;

enum : uint8_t { kTypeEmpty = 0, kTypeStorage = 1, kTypeStream = 2, kTypeRoot = 5 };

using Bytes = std::vector<uint8_t>;

uint16_t Get16(std::span<const uint8_t> d, size_t at)
{
    return uint16_t(d[at] | d[at + 1] << 8);
}

uint32_t Get32(std::span<const uint8_t> d, size_t at)
{
    return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
}

void Put16(Bytes& d, size_t at, uint16_t v)
{
    d[at] = uint8_t(v);
    d[at + 1] = uint8_t(v >> 8);
}

void Put32(Bytes& d, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        d[at + i] = uint8_t(v >> (8 * i));
}

[[noreturn]] void Damaged(const std::string& what)
{
    throw CompoundFileError("structure du fichier endommagée (" + what + ")");
}

char16_t UpperAscii(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
}

bool SameName(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char16_t x, char16_t y) { return UpperAscii(x) == UpperAscii(y); });
}

// ---- Reading ---------------------------------------------------------------------

class Reader {
public:
    explicit Reader(std::span<const uint8_t> file) : m_file(file)
    {
        if (!HasCompoundFileSignature(file) || file.size() < 512)
            throw CompoundFileError("ce n'est pas un document composé (classeur Excel 97-2003)");
        if (Get16(file, 28) != 0xFFFE)
            Damaged("ordre des octets");
        const uint16_t major = Get16(file, 26);
        const uint16_t shift = Get16(file, 30);
        if (!((major == 3 && shift == 9) || (major == 4 && shift == 12)))
            Damaged("taille de secteur");
        if (Get16(file, 32) != 6 || Get32(file, 56) != kCompoundMiniStreamCutoff)
            Damaged("mini-secteurs");
        m_sectorSize = size_t(1) << shift;
        if (file.size() < m_sectorSize)
            Damaged("en-tête tronqué");
        m_sectorCount = (file.size() - m_sectorSize + m_sectorSize - 1) / m_sectorSize;
        ReadFat();
        m_directory = Chain(Get32(file, 48), m_fat, "répertoire");
        m_miniFat = ReadMiniFat();
    }

    std::optional<Bytes> Stream(std::u16string_view name)
    {
        const size_t entries = m_directory.size() * m_sectorSize / kDirEntrySize;
        if (entries == 0 || EntryType(0) != kTypeRoot)
            Damaged("racine");
        // The children of the root form a tree through their siblings.
        std::vector<bool> seen(entries, false);
        std::vector<uint32_t> pending = {EntryLink(0, 76)};
        while (!pending.empty()) {
            const uint32_t id = pending.back();
            pending.pop_back();
            if (id == kNoStream)
                continue;
            if (id >= entries || seen[id])
                Damaged("arbre du répertoire");
            seen[id] = true;
            pending.push_back(EntryLink(id, 68));
            pending.push_back(EntryLink(id, 72));
            if (EntryType(id) == kTypeStream && SameName(EntryName(id), name))
                return StreamOf(id);
        }
        return std::nullopt;
    }

private:
    size_t SectorOffset(uint32_t sector) const { return (size_t(sector) + 1) * m_sectorSize; }

    std::span<const uint8_t> Sector(uint32_t sector, const char* what) const
    {
        if (sector >= m_sectorCount)
            Damaged(what);
        const size_t at = SectorOffset(sector);
        if (at + m_sectorSize > m_file.size())
            Damaged(std::string(what) + " tronqué");
        return m_file.subspan(at, m_sectorSize);
    }

    void ReadFat()
    {
        const uint32_t fatSectors = Get32(m_file, 44);
        if (fatSectors > m_sectorCount)
            Damaged("table d'allocation");
        std::vector<uint32_t> fatList;
        for (size_t i = 0; i < kHeaderDifatEntries && fatList.size() < fatSectors; ++i)
            fatList.push_back(Get32(m_file, 76 + 4 * i));
        uint32_t difat = Get32(m_file, 68);
        const uint32_t difatCount = Get32(m_file, 72);
        const size_t perDifat = m_sectorSize / 4 - 1;
        for (uint32_t n = 0; fatList.size() < fatSectors; ++n) {
            if (n >= difatCount || n > m_sectorCount || difat > kMaxRegularSector)
                Damaged("table d'allocation étendue");
            std::span<const uint8_t> s = Sector(difat, "table d'allocation étendue");
            for (size_t i = 0; i < perDifat && fatList.size() < fatSectors; ++i)
                fatList.push_back(Get32(s, 4 * i));
            difat = Get32(s, 4 * perDifat);
        }
        m_fat.reserve(fatList.size() * (m_sectorSize / 4));
        for (uint32_t sector : fatList) {
            std::span<const uint8_t> s = Sector(sector, "table d'allocation");
            for (size_t i = 0; i < m_sectorSize / 4; ++i)
                m_fat.push_back(Get32(s, 4 * i));
        }
    }

    // The sectors of a chain, in order; every link is checked, and a chain
    // longer than the table (a loop) is refused.
    std::vector<uint32_t> Chain(uint32_t start, const std::vector<uint32_t>& table, const char* what) const
    {
        std::vector<uint32_t> chain;
        for (uint32_t s = start; s != kEndOfChain;) {
            if (s >= table.size() || chain.size() >= table.size())
                Damaged(what);
            chain.push_back(s);
            s = table[s];
        }
        return chain;
    }

    std::vector<uint32_t> ReadMiniFat() const
    {
        std::vector<uint32_t> miniFat;
        const uint32_t start = Get32(m_file, 60);
        if (start == kEndOfChain || Get32(m_file, 64) == 0)
            return miniFat;
        for (uint32_t sector : Chain(start, m_fat, "table des mini-secteurs")) {
            std::span<const uint8_t> s = Sector(sector, "table des mini-secteurs");
            for (size_t i = 0; i < m_sectorSize / 4; ++i)
                miniFat.push_back(Get32(s, 4 * i));
        }
        return miniFat;
    }

    std::span<const uint8_t> Entry(uint32_t id) const
    {
        const size_t perSector = m_sectorSize / kDirEntrySize;
        std::span<const uint8_t> s = Sector(m_directory[id / perSector], "répertoire");
        return s.subspan((id % perSector) * kDirEntrySize, kDirEntrySize);
    }

    uint8_t EntryType(uint32_t id) const { return Entry(id)[66]; }
    uint32_t EntryLink(uint32_t id, size_t at) const { return Get32(Entry(id), at); }

    std::u16string EntryName(uint32_t id) const
    {
        std::span<const uint8_t> e = Entry(id);
        const size_t bytes = Get16(e, 64);
        if (bytes < 2 || bytes > 64 || bytes % 2 != 0)
            return {};
        std::u16string name;
        for (size_t i = 0; i + 2 < bytes; i += 2)
            name.push_back(char16_t(Get16(e, i)));
        return name;
    }

    Bytes StreamOf(uint32_t id) const
    {
        std::span<const uint8_t> e = Entry(id);
        // Version 3 files keep only the low half of the size.
        const uint64_t size = m_sectorSize == 512 ? Get32(e, 120) : (uint64_t(Get32(e, 124)) << 32 | Get32(e, 120));
        const uint32_t start = Get32(e, 116);
        if (size > m_file.size())
            Damaged("taille du flux");
        Bytes data;
        data.reserve(size_t(size));
        if (size >= kCompoundMiniStreamCutoff) {
            for (uint32_t sector : Chain(start, m_fat, "flux")) {
                if (data.size() >= size)
                    break;
                std::span<const uint8_t> s = Sector(sector, "flux");
                data.insert(data.end(), s.begin(), s.begin() + std::min<size_t>(s.size(), size - data.size()));
            }
        } else if (size > 0) {
            // Mini sectors live inside the root's stream, itself in ordinary sectors.
            std::span<const uint8_t> root = Entry(0);
            const std::vector<uint32_t> container = Chain(Get32(root, 116), m_fat, "mini-flux");
            for (uint32_t mini : Chain(start, m_miniFat, "flux")) {
                if (data.size() >= size)
                    break;
                const size_t at = size_t(mini) * kMiniSectorSize;
                if (at / m_sectorSize >= container.size())
                    Damaged("mini-flux");
                std::span<const uint8_t> s = Sector(container[at / m_sectorSize], "mini-flux");
                std::span<const uint8_t> piece = s.subspan(at % m_sectorSize, kMiniSectorSize);
                data.insert(data.end(), piece.begin(),
                            piece.begin() + std::min<size_t>(piece.size(), size - data.size()));
            }
        }
        if (data.size() != size)
            Damaged("flux tronqué");
        return data;
    }

    std::span<const uint8_t> m_file;
    size_t m_sectorSize = 512;
    size_t m_sectorCount = 0;
    std::vector<uint32_t> m_fat;
    std::vector<uint32_t> m_miniFat;
    std::vector<uint32_t> m_directory;
};

// ---- Writing ---------------------------------------------------------------------

constexpr size_t kSector = 512;
constexpr size_t kEntriesPerFatSector = kSector / 4;
constexpr size_t kEntriesPerDifatSector = kSector / 4 - 1;

void WriteEntry(Bytes& out, size_t at, std::u16string_view name, uint8_t type, uint32_t child, uint32_t start,
                uint32_t size)
{
    for (size_t i = 0; i < name.size(); ++i)
        Put16(out, at + 2 * i, uint16_t(name[i]));
    Put16(out, at + 64, uint16_t(2 * (name.size() + 1)));
    out[at + 66] = type;
    out[at + 67] = 1; // black: a tree of one node
    Put32(out, at + 68, kNoStream);
    Put32(out, at + 72, kNoStream);
    Put32(out, at + 76, child);
    Put32(out, at + 116, start);
    Put32(out, at + 120, size);
}

} // namespace

bool HasCompoundFileSignature(std::span<const uint8_t> file)
{
    return file.size() >= kSignature.size() && std::equal(kSignature.begin(), kSignature.end(), file.begin());
}

std::vector<uint8_t> WriteCompoundFile(std::u16string_view name, std::span<const uint8_t> stream)
{
    if (name.empty() || name.size() > 31)
        throw CompoundFileError("nom de flux invalide");
    if (stream.size() > 0x7FFF0000)
        throw CompoundFileError("flux trop grand pour un document composé");
    const size_t streamSize = std::max(stream.size(), kCompoundMiniStreamCutoff);
    const size_t dataSectors = (streamSize + kSector - 1) / kSector;
    const size_t dirSectors = 1;

    // The allocation table covers every sector, its own and those of its
    // extension included: grow both until they are enough.
    size_t fatSectors = 0, difatSectors = 0;
    for (;;) {
        const size_t total = dataSectors + dirSectors + fatSectors + difatSectors;
        const size_t needFat = (total + kEntriesPerFatSector - 1) / kEntriesPerFatSector;
        const size_t needDifat = needFat > kHeaderDifatEntries
                                     ? (needFat - kHeaderDifatEntries + kEntriesPerDifatSector - 1) /
                                           kEntriesPerDifatSector
                                     : 0;
        if (needFat == fatSectors && needDifat == difatSectors)
            break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    const uint32_t dirStart = uint32_t(dataSectors);
    const uint32_t fatStart = dirStart + uint32_t(dirSectors);
    const uint32_t difatStart = fatStart + uint32_t(fatSectors);
    const size_t totalSectors = size_t(difatStart) + difatSectors;

    Bytes out((totalSectors + 1) * kSector, 0);

    // Header.
    std::copy(kSignature.begin(), kSignature.end(), out.begin());
    Put16(out, 24, 0x003E);
    Put16(out, 26, 3);
    Put16(out, 28, 0xFFFE);
    Put16(out, 30, 9);
    Put16(out, 32, 6);
    Put32(out, 44, uint32_t(fatSectors));
    Put32(out, 48, dirStart);
    Put32(out, 56, uint32_t(kCompoundMiniStreamCutoff));
    Put32(out, 60, kEndOfChain);
    Put32(out, 64, 0);
    Put32(out, 68, difatSectors ? difatStart : kEndOfChain);
    Put32(out, 72, uint32_t(difatSectors));
    for (size_t i = 0; i < kHeaderDifatEntries; ++i)
        Put32(out, 76 + 4 * i, i < fatSectors ? fatStart + uint32_t(i) : kFreeSector);

    // The stream.
    std::copy(stream.begin(), stream.end(), out.begin() + kSector);

    // Directory: the root, the stream, and two free entries.
    const size_t dir = (size_t(dirStart) + 1) * kSector;
    WriteEntry(out, dir, u"Root Entry", kTypeRoot, 1, kEndOfChain, 0);
    WriteEntry(out, dir + kDirEntrySize, name, kTypeStream, kNoStream, 0, uint32_t(streamSize));
    for (size_t e = 2; e < kSector / kDirEntrySize; ++e)
        for (size_t link : {68, 72, 76})
            Put32(out, dir + e * kDirEntrySize + link, kNoStream);

    // Allocation table.
    std::vector<uint32_t> fat(fatSectors * kEntriesPerFatSector, kFreeSector);
    for (size_t s = 0; s < dataSectors; ++s)
        fat[s] = s + 1 < dataSectors ? uint32_t(s + 1) : kEndOfChain;
    fat[dirStart] = kEndOfChain;
    for (size_t s = 0; s < fatSectors; ++s)
        fat[fatStart + s] = kFatSector;
    for (size_t s = 0; s < difatSectors; ++s)
        fat[difatStart + s] = kDifatSector;
    for (size_t i = 0; i < fat.size(); ++i)
        Put32(out, (size_t(fatStart) + 1) * kSector + 4 * i, fat[i]);

    // Its extension: the FAT sectors beyond the 109 of the header.
    for (size_t d = 0; d < difatSectors; ++d) {
        const size_t at = (size_t(difatStart) + d + 1) * kSector;
        for (size_t i = 0; i < kEntriesPerDifatSector; ++i) {
            const size_t n = kHeaderDifatEntries + d * kEntriesPerDifatSector + i;
            Put32(out, at + 4 * i, n < fatSectors ? fatStart + uint32_t(n) : kFreeSector);
        }
        Put32(out, at + 4 * kEntriesPerDifatSector, d + 1 < difatSectors ? difatStart + uint32_t(d + 1) : kEndOfChain);
    }
    return out;
}

std::optional<std::vector<uint8_t>> ReadCompoundStream(std::span<const uint8_t> file, std::u16string_view name)
{
    Reader reader(file);
    return reader.Stream(name);
}
