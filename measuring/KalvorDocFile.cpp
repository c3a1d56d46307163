// The measurement file (.kvr): the document's fields in a fixed order, then
// the scenario with its placed points and measure values.

#include "measuring/KalvorDoc.h"

#include "platform/archive/Archive.h"

#include <cmath>
#include <limits>

namespace {

void RequireSize(int32_t value, const char* field)
{
    if (value < 0)
        throw CArchiveException(CArchiveException::badValue,
                                std::string(field) + " " + std::to_string(value) + " is negative");
}

} // namespace

void CKalvorDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        if (m_date < std::numeric_limits<int32_t>::min() || m_date > std::numeric_limits<int32_t>::max())
            throw CArchiveException(CArchiveException::badValue,
                                    "date " + std::to_string(m_date) + " does not fit the 32-bit date field");
        ar << m_strPatient << static_cast<int32_t>(m_date) << int32_t(m_nIncidence) << int32_t(m_nSide)
           << m_strImagePath << int32_t(m_nScaleType) << int32_t(m_nResolution) << m_dFactor
           << int32_t(m_nImageHeight) << int32_t(m_nImageWidth);
        m_scenario.Serialize(ar);
        return;
    }

    // Every field is read and checked before the document takes any of them;
    // the scenario comes last and is itself read all or nothing. An
    // incidence, side or scale type that no list of the dialogs offers is
    // kept as stored: the conversion takes an unknown scale type as
    // "Calculée", the side factor any side but "Gauche" as +1, and the scale
    // information shows it as " ".
    std::string patient, imagePath;
    int32_t date = 0, incidence = 0, side = 0, scaleType = 0, resolution = 0, height = 0, width = 0;
    double factor = 0.0;
    ar >> patient >> date >> incidence >> side;
    ar >> imagePath >> scaleType >> resolution >> factor;
    if (!std::isfinite(factor))
        throw CArchiveException(CArchiveException::badValue, "the factor is not a finite number");
    ar >> height >> width;
    RequireSize(height, "image height");
    RequireSize(width, "image width");

    m_scenario.Serialize(ar);

    m_strPatient = std::move(patient);
    m_date = date;
    m_nIncidence = incidence;
    m_nSide = side;
    m_strImagePath = std::move(imagePath);
    m_nScaleType = ScaleType(scaleType);
    m_nResolution = resolution;
    m_dFactor = factor;
    m_nImageHeight = height;
    m_nImageWidth = width;
}

void CKalvorDoc::ReadMeasurementFile(const std::string& path)
{
    CArchive ar = CArchive::FromFile(path, kMaxMeasurementFileBytes);
    Serialize(ar);
}

void CKalvorDoc::WriteMeasurementFile(const std::string& path)
{
    CArchive ar;
    Serialize(ar);
    ar.SaveToFile(path);
}
