/*
 * Turns a document's state into what the information dialogs show: the scale type as words, and
 * the image's path, size, colour count and resolution.
 */
#include "measuring/DocumentTexts.h"

#include "measuring/KalvorDoc.h"
#include "platform/text/Cp1252.h"

#include <cmath>

std::string ScaleTypeText(int scaleType)
{
    switch (scaleType) {
    case stOnImage:
        return "Sur mesure";
    case stComputed:
        return "Calculée";
    case stPredefined:
        return "Prédéfinie";
    default:
        return " ";
    }
}

ImageInfoFields ImageInfoOf(const CKalvorDoc& doc)
{
    ImageInfoFields info;
    info.path = Utf8FromCp1252(doc.m_strImagePath);
    info.width = doc.m_nImageWidth;
    info.height = doc.m_nImageHeight;
    // ldexp(1, bits) is 2 to the bits: 8 bits give 256 colours.
    info.colours = std::ldexp(1.0, doc.m_image.GetBitCount());
    // An inch is 0.0254 metres: 3780 pixels per metre give 96.012, truncated to 96.
    info.dotsPerInch = static_cast<int>(std::trunc(double(doc.m_image.GetXPelsPerMeter()) * 0.0254));
    return info;
}

std::string ScaleInfoOf(const CKalvorDoc& doc)
{
    return ScaleTypeText(doc.m_nScaleType);
}
