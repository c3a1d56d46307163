#include "measuring/core/DocumentTexts.h"

#include "engine/ScaleConversion.h"
#include "platform/image/Image.h"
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

ImageInfoFields ImageInfoOf(const std::string& imagePath, int width, int height, const CImage& image)
{
    ImageInfoFields info;
    info.path = Utf8FromCp1252(imagePath);
    info.width = width;
    info.height = height;
    info.colours = std::ldexp(1.0, image.GetBitCount());
    info.dotsPerInch = static_cast<int>(std::trunc(double(image.GetXPelsPerMeter()) * 0.0254));
    return info;
}
