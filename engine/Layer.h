#pragma once
// A layer template ("calque"): the outline picture of an implant with its
// significant points and its scale, as stored in a .lay file.

#include "model/MyPoint.h"
#include "platform/archive/ObList.h"
#include "platform/image/Image.h"

#include <memory>
#include <string>

class CLayer : public CObject {
    DECLARE_SERIAL(CLayer)
public:
    CLayer() = default;
    ~CLayer() override = default;

    int32_t m_nKey = 0;            // group id x 256 + position of the file in the group
    std::string m_strName = "Default";
    std::string m_strSize = "Default";
    int32_t m_nPoints = 1;         // significant points, 1 to 20
    double m_dPixelsPerMm = 0.0;
    CObList<CMyPoint> m_points;    // P1 first: the point laid on the group's anchor
    CImage m_picture;              // 1 bit per pixel, black transparent

    // Written and read by a direct call, never as an object record. Reading
    // throws CArchiveException for a file that is cut short, damaged, or holds
    // no point; the layer is then to be discarded.
    void Serialize(CArchive& ar) override;

    // A .lay file read whole; null when it cannot be opened or read to the end
    // of its picture block.
    static std::unique_ptr<CLayer> ReadFromFile(const std::string& path);
    // Writes the .lay file beside `path` first, then in its place; false, with
    // a file already there left as it was, when it cannot be written.
    bool WriteToFile(const std::string& path) const;
    // The same, throwing the CArchiveException that tells why it failed.
    void SaveToFile(const std::string& path) const;

private:
    void ReadPoints(CArchive& ar);
};

// Scenarios name layer files by file name alone, inside the "Calques"
// folder. A name that could lead anywhere else (a folder separator of either
// system, a drive, "." or "..", an empty name, a NUL) is refused.
bool IsPlainLayerFileName(const std::string& name);
