/*
 * Reads and writes compound documents. A Reader checks the header, then loads the sector
 * allocation table (FAT) from the header's list of FAT sectors and the DIFAT chain, then the
 * directory chain and the mini-sector table. It then follows a stream's chain either through
 * ordinary sectors or through the mini stream, which the root entry's own chain holds.
 * CompoundDocument::Read keeps every directory entry's raw 128 bytes and each stream's bytes.
 * Find, Stream and ReplaceStream look only at the root's direct children. Write lays every stream
 * out anew in 512-byte sectors and rebuilds every table from the entries.
 */
#include "platform/database/CompoundFile.h"

#include "platform/archive/LittleEndian.h"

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
// kNoStream has the same value as kFreeSector: the first marks an absent directory link, the
// second a free slot of an allocation table.
constexpr uint32_t kNoStream = 0xFFFFFFFF;

// The header lists the first 109 FAT sector numbers; any further ones are listed in DIFAT sectors,
// which ReadFat reads and Write produces.
constexpr size_t kHeaderDifatEntries = 109;
constexpr size_t kDirEntrySize = 128;
// The header must declare this size as a mini shift of 6 (2^6 = 64), which the Reader checks.
constexpr size_t kMiniSectorSize = 64;

// The type byte sits at offset 66 of a directory entry.
enum : uint8_t { kTypeEmpty = 0, kTypeStorage = 1, kTypeStream = 2, kTypeRoot = 5 };

using Bytes = std::vector<uint8_t>;
namespace le = kalvor::le;

// Fields at offsets the caller has checked.
uint16_t Get16(std::span<const uint8_t> d, size_t at)
{
    return le::Load<uint16_t>(d.data() + at);
}
uint32_t Get32(std::span<const uint8_t> d, size_t at)
{
    return le::Load<uint32_t>(d.data() + at);
}
void Put16(Bytes& d, size_t at, uint16_t v)
{
    // Stores write straight into the vector's buffer, so the vector must already reach at+2 or
    // at+4; Write sizes the whole output before any Put.
    le::Store<uint16_t>(d.data() + at, v);
}
void Put32(Bytes& d, size_t at, uint32_t v)
{
    le::Store<uint32_t>(d.data() + at, v);
}

[[noreturn]] void Damaged(const std::string& what)
{
    // Every structural failure of the reader ends here, so no caller ever gets a partial result;
    // the French text names the part that failed.
    throw CompoundFileError("structure du fichier endommagée (" + what + ")");
}

char16_t UpperAscii(char16_t c)
{
    // Only a to z fold to upper case; any other UTF-16 unit, accented letters included, must match
    // exactly.
    return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
}

bool SameName(std::u16string_view a, std::u16string_view b)
{
    // The lengths are compared first: "workbook" matches "Workbook", but "Work" never matches it.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char16_t x, char16_t y) { return UpperAscii(x) == UpperAscii(y); });
}

// ---- Reading ---------------------------------------------------------------------

class Reader {
public:
    // The header is validated before anything else is read: the byte-order field at 28, the
    // version at 26 with the sector shift at 30 (3 with 9 for 512-byte sectors, 4 with 12 for
    // 4096), the mini shift at 32 and the cutoff at 56. The FAT must be loaded first, because the
    // directory and mini-table chains are resolved through it.
    explicit Reader(std::span<const uint8_t> file) : m_file(file)
    {
        // A file under 512 bytes gets the same "not a compound document" message as a wrong
        // signature, which keeps the header reads below within the file.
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
        // This counts the sectors after the header, rounding a partial last one up. For example, a
        // 2600-byte file with 512-byte sectors gives (2600-512+511)/512 = 5 sectors; the fifth is
        // short, and Sector() refuses it.
        m_sectorCount = (file.size() - m_sectorSize + m_sectorSize - 1) / m_sectorSize;
        ReadFat();
        // The directory chain starts at the sector named at header offset 48.
        m_directory = Chain(Get32(file, 48), m_fat, "répertoire");
        m_miniFat = ReadMiniFat();
    }

    // The first stream entry among the root's children whose name matches without regard to ASCII
    // case wins. An absent name yields nullopt, but damaged structure still throws.
    std::optional<Bytes> Stream(std::u16string_view name)
    {
        for (uint32_t id : RootChildren())
            if (EntryType(id) == kTypeStream && SameName(EntryName(id), name))
                return StreamOf(id);
        return std::nullopt;
    }

    // Counts every slot in the directory sectors, used or empty: 3 sectors of 512 bytes give 12
    // slots.
    size_t EntryCount() const { return m_directory.size() * m_sectorSize / kDirEntrySize; }

    // The entries directly under the root, walked through their siblings;
    // a tree that loops or points outside the directory is refused.
    std::vector<uint32_t> RootChildren() const
    {
        const size_t entries = EntryCount();
        if (entries == 0 || EntryType(0) != kTypeRoot)
            Damaged("racine");
        std::vector<bool> seen(entries, false);
        std::vector<uint32_t> children;
        // The walk starts from the root's child link at 76. Each visited entry pushes both of its
        // sibling links (68 and 72), so the children come out in stack order, not name order.
        std::vector<uint32_t> pending = {EntryLink(0, 76)};
        while (!pending.empty()) {
            const uint32_t id = pending.back();
            pending.pop_back();
            if (id == kNoStream)
                continue;
            // The seen flags refuse any entry reached twice, whether through a loop or through two
            // links to the same node.
            if (id >= entries || seen[id])
                Damaged("arbre du répertoire");
            seen[id] = true;
            children.push_back(id);
            pending.push_back(EntryLink(id, 68));
            pending.push_back(EntryLink(id, 72));
        }
        return children;
    }

    // A copy, so that CompoundDocument keeps the bytes after the Reader and its file span are
    // gone.
    std::array<uint8_t, kDirEntrySize> RawEntry(uint32_t id) const
    {
        std::array<uint8_t, kDirEntrySize> raw{};
        const std::span<const uint8_t> e = Entry(id);
        std::copy(e.begin(), e.end(), raw.begin());
        return raw;
    }

    uint8_t EntryType(uint32_t id) const { return Entry(id)[66]; }

    // The content of a stream entry: every byte of its chain checked.
    Bytes StreamOf(uint32_t id) const
    {
        std::span<const uint8_t> e = Entry(id);
        // Version 3 files keep only the low half of the size.
        const uint64_t size = m_sectorSize == 512 ? Get32(e, 120) : (uint64_t(Get32(e, 124)) << 32 | Get32(e, 120));
        const uint32_t start = Get32(e, 116);
        // A size larger than the whole file cannot be real, and it is refused before reserve()
        // allocates that much.
        if (size > m_file.size())
            Damaged("taille du flux");
        Bytes data;
        data.reserve(size_t(size));
        // Streams at or above the cutoff follow the FAT and smaller ones follow the mini table; a
        // size of 0 reads nothing and passes the final check with an empty vector.
        if (size >= kCompoundMiniStreamCutoff) {
            for (uint32_t sector : Chain(start, m_fat, "flux")) {
                // A chain may hold more sectors than the size needs: reading stops once enough
                // bytes are in, and the last sector gives only the bytes still needed.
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
                // Mini sector n lies at byte n*64 of the mini stream. For example, mini 10 is at
                // byte 640, which is container sector 640/512 = 1 at offset 128.
                const size_t at = size_t(mini) * kMiniSectorSize;
                if (at / m_sectorSize >= container.size())
                    Damaged("mini-flux");
                std::span<const uint8_t> s = Sector(container[at / m_sectorSize], "mini-flux");
                std::span<const uint8_t> piece = s.subspan(at % m_sectorSize, kMiniSectorSize);
                data.insert(data.end(), piece.begin(),
                            piece.begin() + std::min<size_t>(piece.size(), size - data.size()));
            }
        }
        // A chain that ends before the declared size is reached is refused as truncated.
        if (data.size() != size)
            Damaged("flux tronqué");
        return data;
    }

private:
    // The header takes one sector's worth of space, so sector n starts at (n+1)*size; sector 0 of
    // a 512-byte file starts at 512.
    size_t SectorOffset(uint32_t sector) const { return (size_t(sector) + 1) * m_sectorSize; }

    std::span<const uint8_t> Sector(uint32_t sector, const char* what) const
    {
        if (sector >= m_sectorCount)
            Damaged(what);
        const size_t at = SectorOffset(sector);
        // A sector number below the count can still be short at the end of the file; it is never
        // returned partially.
        if (at + m_sectorSize > m_file.size())
            Damaged(std::string(what) + " tronqué");
        return m_file.subspan(at, m_sectorSize);
    }

    // FAT sector numbers come first from the header slots at 76, then from the DIFAT chain that
    // starts at 68. Each DIFAT sector holds size/4-1 numbers and keeps the next DIFAT sector in
    // its last slot. The contents of all the FAT sectors, concatenated, make m_fat.
    void ReadFat()
    {
        const uint32_t fatSectors = Get32(m_file, 44);
        // More FAT sectors than the file holds cannot be right, and this bound also limits the
        // loops below.
        if (fatSectors > m_sectorCount)
            Damaged("table d'allocation");
        std::vector<uint32_t> fatList;
        for (size_t i = 0; i < kHeaderDifatEntries && fatList.size() < fatSectors; ++i)
            fatList.push_back(Get32(m_file, 76 + 4 * i));
        uint32_t difat = Get32(m_file, 68);
        const uint32_t difatCount = Get32(m_file, 72);
        const size_t perDifat = m_sectorSize / 4 - 1;
        for (uint32_t n = 0; fatList.size() < fatSectors; ++n) {
            // Each DIFAT step is bounded by the header's DIFAT count and by the sector count, and
            // a special value in place of a sector number stops it, so a looping DIFAT chain ends
            // in an error.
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
            // Links beyond the table, such as kFreeSector, are refused, and so is a chain longer
            // than the table, since it must revisit a sector. With a 2-entry table linking 0→1→0,
            // the third step fails.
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
        // A start of end-of-chain, or a count of 0 at 64, leaves the table empty; any stream under
        // the cutoff then fails, either in Chain or in the final size check.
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
        // m_directory is indexed unchecked, so id must be below EntryCount(); RootChildren and
        // Read keep to that.
        std::span<const uint8_t> s = Sector(m_directory[id / perSector], "répertoire");
        return s.subspan((id % perSector) * kDirEntrySize, kDirEntrySize);
    }

    uint32_t EntryLink(uint32_t id, size_t at) const { return Get32(Entry(id), at); }

    std::u16string EntryName(uint32_t id) const
    {
        std::span<const uint8_t> e = Entry(id);
        // The length counts bytes including the final null. An odd length, or one outside 2 to 64,
        // gives an empty name. For example, 18 gives 8 units, with the ninth (the null) left out.
        const size_t bytes = Get16(e, 64);
        if (bytes < 2 || bytes > 64 || bytes % 2 != 0)
            return {};
        std::u16string name;
        for (size_t i = 0; i + 2 < bytes; i += 2)
            name.push_back(char16_t(Get16(e, i)));
        return name;
    }

    std::span<const uint8_t> m_file;
    size_t m_sectorSize = 512;
    size_t m_sectorCount = 0;
    // The next-sector link of every sector, indexed by sector number.
    std::vector<uint32_t> m_fat;
    std::vector<uint32_t> m_miniFat;
    // The directory's sectors in chain order; entry id lies in sector id/(size/128) of this list.
    std::vector<uint32_t> m_directory;
};

// ---- Writing ---------------------------------------------------------------------

constexpr size_t kSector = 512;
// A FAT sector holds 128 links; a DIFAT sector holds 127 FAT sector numbers plus the link to the
// next DIFAT sector.
constexpr size_t kEntriesPerFatSector = kSector / 4;
constexpr size_t kEntriesPerDifatSector = kSector / 4 - 1;

size_t SectorsFor(size_t bytes, size_t sector)
{
    // Rounds up: 5000 bytes in 512-byte sectors take 10.
    return (bytes + sector - 1) / sector;
}

std::array<uint8_t, kDirEntrySize> NewEntry(std::u16string_view name, uint8_t type, uint32_t child)
{
    // Names are limited to 31 units by the callers, so the 64-byte name field always keeps room
    // for the null. Every byte not set here stays zero, and Write fills in the start sector and
    // size.
    std::array<uint8_t, kDirEntrySize> e{};
    for (size_t i = 0; i < name.size(); ++i)
        le::Store<uint16_t>(e.data() + 2 * i, name[i]);
    e[64] = uint8_t(2 * (name.size() + 1));
    e[66] = type;
    e[67] = 1; // black: a tree of one node
    le::Store<uint32_t>(e.data() + 68, kNoStream); // no siblings
    le::Store<uint32_t>(e.data() + 72, kNoStream);
    le::Store<uint32_t>(e.data() + 76, child);
    return e;
}

} // namespace

bool HasCompoundFileSignature(std::span<const uint8_t> file)
{
    // Only the first eight bytes are compared; a shorter span is refused without being read.
    return file.size() >= kSignature.size() && std::equal(kSignature.begin(), kSignature.end(), file.begin());
}

std::optional<std::vector<uint8_t>> ReadCompoundStream(std::span<const uint8_t> file, std::u16string_view name)
{
    // The whole structure is checked on each call, so damage throws even when the name is absent.
    Reader reader(file);
    return reader.Stream(name);
}

// Entry 0 is taken as the root. Storages and empty slots keep their raw bytes with no content.
CompoundDocument CompoundDocument::Read(std::span<const uint8_t> file)
{
    Reader reader(file);
    CompoundDocument doc;
    const size_t entries = reader.EntryCount();
    const std::vector<uint32_t> children = reader.RootChildren();
    doc.m_rootChildren.assign(children.begin(), children.end());
    // Streams that share sectors would hold more than the file: refused
    // before their copies add up.
    size_t total = 0;
    // Every slot is read, not only the root's children, so streams inside storages keep their
    // bytes for Write.
    for (uint32_t id = 0; id < entries; ++id) {
        Entry entry;
        entry.raw = reader.RawEntry(id);
        if (id > 0 && entry.raw[66] == kTypeStream) {
            entry.content = reader.StreamOf(id);
            total += entry.content.size();
            // For example, two entries sharing one 3000-byte chain in a 5000-byte file add up to
            // 6000 and are refused.
            if (total > file.size())
                Damaged("flux qui se chevauchent");
        } else if (id > 0 && entry.raw[66] == kTypeRoot) {
            Damaged("deux racines");
        }
        doc.m_entries.push_back(std::move(entry));
    }
    return doc;
}

CompoundDocument CompoundDocument::WithStream(std::u16string_view name, std::vector<uint8_t> stream)
{
    // 31 units plus the null fill the 64-byte name field exactly.
    if (name.empty() || name.size() > 31)
        throw CompoundFileError("nom de flux invalide");
    CompoundDocument doc;
    // The root's child link is 1, the slot of the stream pushed next.
    doc.m_entries.push_back({NewEntry(u"Root Entry", kTypeRoot, 1), {}});
    doc.m_entries.push_back({NewEntry(name, kTypeStream, kNoStream), std::move(stream)});
    doc.m_rootChildren = {1};
    return doc;
}

std::optional<size_t> CompoundDocument::Find(std::u16string_view name) const
{
    for (size_t id : m_rootChildren) {
        const Entry& e = m_entries[id];
        if (e.raw[66] != kTypeStream)
            continue;
        // The name is rebuilt by the same rule as Reader::EntryName, so an entry with an invalid
        // length has an empty name.
        const size_t bytes = Get16(e.raw, 64);
        std::u16string entryName;
        for (size_t i = 0; bytes >= 2 && bytes <= 64 && i + 2 < bytes; i += 2)
            entryName.push_back(char16_t(Get16(e.raw, i)));
        if (SameName(entryName, name))
            return id;
    }
    return std::nullopt;
}

const std::vector<uint8_t>* CompoundDocument::Stream(std::u16string_view name) const
{
    const std::optional<size_t> id = Find(name);
    // The pointer is into the document's entries, so it lives only as long as the document.
    return id ? &m_entries[*id].content : nullptr;
}

bool CompoundDocument::ReplaceStream(std::u16string_view name, std::vector<uint8_t> content)
{
    const std::optional<size_t> id = Find(name);
    if (!id)
        return false;
    // Only the content changes: Write recomputes the start sector and size, so the raw entry needs
    // no update.
    m_entries[*id].content = std::move(content);
    return true;
}

std::vector<uint8_t> CompoundDocument::Write() const
{
    // Where everything goes: the large streams, the mini stream (the
    // small ones, each from a mini sector of its own), its allocation
    // table, the directory, then the allocation table and its extension.
    struct Place {
        uint32_t start = kEndOfChain;
        size_t sectors = 0;
    };
    // For each stream, places holds its first sector (ordinary or mini, by size) and its sector
    // count. Large streams take ordinary sectors from 0 upward, and small ones are counted in mini
    // sectors apart.
    std::vector<Place> places(m_entries.size());
    size_t next = 0, miniSectors = 0;
    for (size_t id = 1; id < m_entries.size(); ++id) {
        const Entry& e = m_entries[id];
        // The root, storages and empty streams get no sectors, and their start stays kEndOfChain.
        if (e.raw[66] != kTypeStream || e.content.empty())
            continue;
        // Larger contents are refused; the size is written below as 32 bits at offset 120.
        if (e.content.size() > 0x7FFF0000)
            throw CompoundFileError("flux trop grand pour un document composé");
        if (e.content.size() >= kCompoundMiniStreamCutoff) {
            places[id] = {uint32_t(next), SectorsFor(e.content.size(), kSector)};
            next += places[id].sectors;
        } else {
            // Each small stream starts in a fresh mini sector: streams of 100 and 30 bytes take 2
            // and 1 mini sectors, starting at mini 0 and mini 2.
            places[id] = {uint32_t(miniSectors), SectorsFor(e.content.size(), kMiniSectorSize)};
            miniSectors += places[id].sectors;
        }
    }
    const size_t miniBytes = miniSectors * kMiniSectorSize;
    // The mini stream follows the large streams: 3 mini sectors are 192 bytes, which take one
    // ordinary sector.
    const Place miniStream = miniBytes ? Place{uint32_t(next), SectorsFor(miniBytes, kSector)} : Place{};
    next += miniStream.sectors;
    // The mini table needs 4 bytes per mini sector, rounded up to whole sectors.
    const Place miniFat = miniSectors ? Place{uint32_t(next), SectorsFor(miniSectors * 4, kSector)} : Place{};
    next += miniFat.sectors;
    // Slots are rounded up to a multiple of 4, one sector per 4 entries, with at least one sector:
    // 6 entries give 8 slots in 2 sectors.
    const size_t entries = std::max<size_t>(4, (m_entries.size() + 3) / 4 * 4);
    const Place directory{uint32_t(next), entries * kDirEntrySize / kSector};
    next += directory.sectors;

    // The allocation table covers every sector, its own and those of its
    // extension included: grow both until they are enough.
    size_t fatSectors = 0, difatSectors = 0;
    // Adding FAT or DIFAT sectors can raise the number needed, so the loop repeats until nothing
    // changes. For example, with next = 200, the first pass needs 2 FAT sectors; the second, for
    // 202 sectors, still needs 2 and stops.
    for (;;) {
        const size_t total = next + fatSectors + difatSectors;
        const size_t needFat = SectorsFor(total, kEntriesPerFatSector);
        const size_t needDifat = needFat > kHeaderDifatEntries
                                     ? SectorsFor(needFat - kHeaderDifatEntries, kEntriesPerDifatSector)
                                     : 0;
        if (needFat == fatSectors && needDifat == difatSectors)
            break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    const uint32_t fatStart = uint32_t(next);
    const uint32_t difatStart = fatStart + uint32_t(fatSectors);
    const size_t totalSectors = size_t(difatStart) + difatSectors;
    // Totals at or above half of kMaxRegularSector are refused, which keeps every sector number
    // below the special values.
    if (totalSectors >= kMaxRegularSector / 2)
        throw CompoundFileError("document composé trop grand");

    // One header sector plus every other sector, zero-filled, so padding and unused slots read as
    // zero and every Put below is in bounds.
    Bytes out((totalSectors + 1) * kSector, 0);
    auto at = [](size_t sector) { return (sector + 1) * kSector; };

    // Header.
    std::copy(kSignature.begin(), kSignature.end(), out.begin());
    Put16(out, 24, 0x003E);
    // Version 3 with shift 9, the pairing the Reader requires for 512-byte sectors.
    Put16(out, 26, 3);
    Put16(out, 28, 0xFFFE);
    Put16(out, 30, 9);
    Put16(out, 32, 6);
    Put32(out, 44, uint32_t(fatSectors));
    Put32(out, 48, directory.start);
    Put32(out, 56, uint32_t(kCompoundMiniStreamCutoff));
    Put32(out, 60, miniFat.start);
    Put32(out, 64, uint32_t(miniFat.sectors));
    // With no DIFAT sectors, the DIFAT chain start is end-of-chain.
    Put32(out, 68, difatSectors ? difatStart : kEndOfChain);
    Put32(out, 72, uint32_t(difatSectors));
    for (size_t i = 0; i < kHeaderDifatEntries; ++i)
        Put32(out, 76 + 4 * i, i < fatSectors ? fatStart + uint32_t(i) : kFreeSector);

    // Contents, the mini stream and its table, and the directory.
    std::vector<uint32_t> miniTable(miniFat.sectors * kEntriesPerFatSector, kFreeSector);
    // Entries with no sectors (root, storages, empty streams) write no content.
    for (size_t id = 1; id < m_entries.size(); ++id) {
        const Entry& e = m_entries[id];
        if (places[id].sectors == 0)
            continue;
        if (e.content.size() >= kCompoundMiniStreamCutoff) {
            std::copy(e.content.begin(), e.content.end(), out.begin() + long(at(places[id].start)));
        } else {
            const size_t from = at(miniStream.start) + size_t(places[id].start) * kMiniSectorSize;
            std::copy(e.content.begin(), e.content.end(), out.begin() + long(from));
            // A small stream's mini sectors are consecutive, each linked to the next, with the
            // last ending the chain.
            for (size_t s = 0; s < places[id].sectors; ++s)
                miniTable[places[id].start + s] = s + 1 < places[id].sectors ? places[id].start + uint32_t(s + 1)
                                                                             : kEndOfChain;
        }
    }
    // The mini table's size is a multiple of 128 entries, so it fills its sectors exactly.
    for (size_t i = 0; i < miniTable.size(); ++i)
        Put32(out, at(miniFat.start) + 4 * i, miniTable[i]);
    for (size_t id = 0; id < entries; ++id) {
        const size_t to = at(directory.start) + id * kDirEntrySize;
        // Padding slots keep type 0 from the zero fill and get no-stream links for their siblings
        // and child.
        if (id >= m_entries.size()) {
            for (size_t link : {68, 72, 76})
                Put32(out, to + link, kNoStream);
            continue;
        }
        const Entry& e = m_entries[id];
        std::copy(e.raw.begin(), e.raw.end(), out.begin() + long(to));
        // The root records the mini stream; with no small streams, this is a start of kEndOfChain
        // and a size of 0.
        if (id == 0) {
            Put32(out, to + 116, miniStream.start);
            Put32(out, to + 120, uint32_t(miniBytes));
            Put32(out, to + 124, 0);
        } else if (e.raw[66] == kTypeStream) {
            // The stored start and size are replaced by the new layout; the high half of the size
            // at 124 is zero for version 3.
            Put32(out, to + 116, places[id].start);
            Put32(out, to + 120, uint32_t(e.content.size()));
            Put32(out, to + 124, 0);
        }
    }

    // Allocation table.
    std::vector<uint32_t> fat(fatSectors * kEntriesPerFatSector, kFreeSector);
    // Links a run of consecutive sectors, the last ending the chain; a Place of 0 sectors writes
    // nothing.
    auto chain = [&fat](const Place& p) {
        for (size_t s = 0; s < p.sectors; ++s)
            fat[p.start + s] = s + 1 < p.sectors ? p.start + uint32_t(s + 1) : kEndOfChain;
    };
    // Empty contents, storages included, fall below the cutoff and are skipped.
    for (size_t id = 1; id < m_entries.size(); ++id)
        if (m_entries[id].content.size() >= kCompoundMiniStreamCutoff)
            chain(places[id]);
    chain(miniStream);
    chain(miniFat);
    chain(directory);
    // The FAT and DIFAT sectors are marked with their own special values rather than being
    // chained.
    for (size_t s = 0; s < fatSectors; ++s)
        fat[fatStart + s] = kFatSector;
    for (size_t s = 0; s < difatSectors; ++s)
        fat[difatStart + s] = kDifatSector;
    for (size_t i = 0; i < fat.size(); ++i)
        Put32(out, at(fatStart) + 4 * i, fat[i]);

    // Its extension: the FAT sectors beyond the 109 of the header.
    for (size_t d = 0; d < difatSectors; ++d) {
        const size_t to = at(difatStart + d);
        for (size_t i = 0; i < kEntriesPerDifatSector; ++i) {
            // DIFAT sector d lists FAT sector numbers 109 + d*127 + i. With 120 FAT sectors,
            // sector 0 lists 109 to 119, and its remaining slots are free.
            const size_t n = kHeaderDifatEntries + d * kEntriesPerDifatSector + i;
            Put32(out, to + 4 * i, n < fatSectors ? fatStart + uint32_t(n) : kFreeSector);
        }
        // The last slot links to the next DIFAT sector, or ends the chain.
        Put32(out, to + 4 * kEntriesPerDifatSector, d + 1 < difatSectors ? difatStart + uint32_t(d + 1) : kEndOfChain);
    }
    return out;
}

std::vector<uint8_t> WriteCompoundFile(std::u16string_view name, std::span<const uint8_t> stream)
{
    // This is the same limit as Write, checked before the copy is made.
    if (stream.size() > 0x7FFF0000)
        throw CompoundFileError("flux trop grand pour un document composé");
    // Padded up to the cutoff, the stream lies in ordinary sectors.
    Bytes content(stream.begin(), stream.end());
    // The stored size becomes the padded size: a 100-byte stream is written as 4096 bytes and read
    // back with its trailing zeros.
    if (content.size() < kCompoundMiniStreamCutoff)
        content.resize(kCompoundMiniStreamCutoff, 0);
    return CompoundDocument::WithStream(name, std::move(content)).Write();
}
