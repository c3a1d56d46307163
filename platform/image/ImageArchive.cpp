// The picture block of layer files.

#include "platform/image/Image.h"

#include "platform/archive/Archive.h"
#include "platform/image/Dib.h"

#include <vector>

using kalvor::image::Dib;

namespace {

constexpr uint32_t kRecordsFollow = 0x80000000u;
constexpr uint8_t kTagTransparentColor = 0;
constexpr uint8_t kTagEnd = 1;

void Skip(CArchive& ar, size_t count)
{
    if (count > ar.Remaining())
        throw CArchiveException(CArchiveException::endOfFile, "picture block: record cut short");
    std::vector<uint8_t> scratch(count);
    ar.Read(scratch.data(), count);
}

// Reads the tagged records up to the end tag; gives the transparent colour
// word of the last colour record, or 0 when there is none.
uint32_t ReadRecords(CArchive& ar)
{
    uint32_t transparent = 0;
    for (;;) {
        uint8_t tag = 0;
        ar >> tag;
        if (tag == kTagEnd)
            return transparent;
        uint16_t length = 0;
        ar >> length;
        if (tag == kTagTransparentColor)
            ar >> transparent; // its length word is always 4 and not needed
        else
            Skip(ar, length);
    }
}

} // namespace

void CImage::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        if (!m_dib) {
            ar << uint32_t(0);
            return;
        }
        const auto packed = m_dib->Packed();
        const uint32_t size = uint32_t(packed.size());
        if (IsTransparent()) {
            ar << uint32_t(size | kRecordsFollow);
            ar << kTagTransparentColor << uint16_t(4) << m_transparent;
            ar << kTagEnd;
        } else {
            ar << size;
        }
        ar.Write(packed.data(), packed.size());
        return;
    }

    Free();
    uint32_t word = 0;
    ar >> word;
    if (word == 0)
        return;
    const uint32_t transparent = (word & kRecordsFollow) ? ReadRecords(ar) : 0;
    const size_t size = word & ~kRecordsFollow;
    // A bitmap cut short by the end of the file keeps the rows it has; the
    // rest stays 0. Only a black-and-white bitmap, whose header and colours
    // are whole and whose rows are there for at least an eighth, is taken so.
    const bool cutShort = size > ar.Remaining();
    const size_t present = cutShort ? ar.Remaining() : size;
    std::vector<uint8_t> block(present);
    ar.Read(block.data(), present);
    std::optional<Dib> dib = cutShort ? Dib::FromCutShortPacked(block, size) : Dib::FromPacked(block);
    if (!dib && cutShort)
        throw CArchiveException(CArchiveException::sizeOverRemaining, "picture block: bitmap cut short");
    if (!dib)
        throw CArchiveException(CArchiveException::sizeOverRemaining,
                                "picture block: bitmap header does not match its data");
    Replace(std::move(*dib));
    m_transparent = transparent;
    FindTransparentIndex();
}
