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

std::string LayerExistsQuestion(const std::string& fileName)
{
    return "Le fichier calque « " + fileName + " » existe déjà. Voulez-vous le remplacer ?";
}

ImageInfoFields ImageInfoOf(const std::string& imagePath, int width, int height, const CImage& image)
{
    ImageInfoFields info;
    info.path = Utf8FromCp1252(imagePath);
    info.width = width;
    info.height = height;
    info.colours = std::ldexp(1.0, image.GetBitCount());
    // Writers store a resolution in dots per inch as the nearest whole
    // number of pixels per metre (300 as 11811): the nearest whole number
    // gives back what they stored, where truncating would show 299.
    info.dotsPerInch = static_cast<int>(std::lround(double(image.GetXPelsPerMeter()) * 0.0254));
    return info;
}
