#include "engine/Layer.h"

#include <new>
#include <string>
#include <unordered_map>

IMPLEMENT_SERIAL(CLayer, 1);

namespace {

// A layer has at most 20 significant points; a list far longer than that
// does not come from the layer preparation and is refused before it is built.
constexpr uint32_t kMaxPointEntries = 1000;
// Text that entries referring to an earlier point may duplicate, in all.
constexpr size_t kMaxCopiedTextBytes = size_t(1) << 20;

} // namespace

void CLayer::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_nKey << m_strName << m_strSize << m_nPoints << m_dPixelsPerMm;
        m_points.Serialize(ar);
        m_picture.Serialize(ar);
        return;
    }

    ar >> m_nKey >> m_strName >> m_strSize >> m_nPoints >> m_dPixelsPerMm;
    ReadPoints(ar);
    m_picture.Serialize(ar);
}

// The points' writer may have stored an entry as a reference to a point
// written before it. The layer owns each entry of its list, so such an
// entry becomes a copy of that point.
void CLayer::ReadPoints(CArchive& ar)
{
    m_points.clear();
    const uint32_t count = ar.ReadCount(2); // every record takes at least its two-byte tag
    if (count > kMaxPointEntries)
        throw CArchiveException(CArchiveException::badValue,
                                "layer of " + std::to_string(count) + " points");
    if (count == 0)
        throw CArchiveException(CArchiveException::badValue, "layer without points");

    std::unordered_map<uint32_t, const CMyPoint*> byIndex;
    size_t copiedText = 0;
    for (uint32_t i = 0; i < count; ++i) {
        auto read = ar.ReadObjectOrReference<CMyPoint>();
        if (read.object) {
            byIndex.emplace(read.index, read.object.get());
            m_points.AddTail(std::move(read.object));
            continue;
        }
        auto earlier = byIndex.find(read.index);
        if (earlier == byIndex.end())
            throw CArchiveException(CArchiveException::badIndex,
                                    "layer point refers to object " + std::to_string(read.index) +
                                        ", which is not one of its points");
        const CMyPoint& source = *earlier->second;
        copiedText += source.m_strName.size() + source.m_strText.size();
        if (copiedText > kMaxCopiedTextBytes)
            throw CArchiveException(CArchiveException::badValue, "layer points repeat too much text");
        auto copy = std::make_unique<CMyPoint>();
        copy->CopyFrom(source);
        m_points.AddTail(std::move(copy));
    }
}

std::unique_ptr<CLayer> CLayer::ReadFromFile(const std::string& path)
{
    try {
        CArchive ar = CArchive::FromFile(path);
        auto layer = std::make_unique<CLayer>();
        layer->Serialize(ar);
        return layer;
    } catch (const CArchiveException&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool CLayer::WriteToFile(const std::string& path) const
{
    try {
        SaveToFile(path);
        return true;
    } catch (const CArchiveException&) {
        return false;
    }
}

void CLayer::SaveToFile(const std::string& path) const
{
    CArchive ar;
    // Storing reads the layer only; Serialize is not const because it also loads.
    const_cast<CLayer*>(this)->Serialize(ar);
    ar.SaveToFile(path);
}

bool IsPlainLayerFileName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == ':' || c == '\0')
            return false;
    return true;
}
