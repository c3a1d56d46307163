#pragma once
// The texts the measurement document shows: its messages, and what its
// image and scale information dialogs hold. All in UTF-8.

#include <string>

class CImage;

inline constexpr const char* kMsgScenarioOpenError = "Erreur d'ouverture du fichier scénario!";
inline constexpr const char* kMsgNoOnImageScale =
    "Le scénario sélectionné ne contient pas\nd'echelle \"Sur mesure\"";
inline constexpr const char* kMsgImageLoadError = "Erreur de chargement de l'image";
inline constexpr const char* kMsgImageNotFound = "Fichier image correspondant non trouvé";
inline constexpr const char* kMsgLoadingImage = "Chargement de l'image...";
inline constexpr const char* kMsgSaveLayer = "Voulez-vous enregistrer le calque ?";
inline constexpr const char* kMsgNotAvailable = "Fonction non disponible";
inline constexpr const char* kMsgLayerScaleUndefined = "Echelle non définie, sauvegarde impossible!";
inline constexpr const char* kMsgLayerPointsUndefined = "Tous les points ne sont pas définis, sauvegarde impossible!";
inline constexpr const char* kMsgLayerCreateError = "Erreur de création du fichier calque!";

// The question before a layer file replaces the one of that name (UTF-8,
// without its folder).
std::string LayerExistsQuestion(const std::string& fileName);

// "Sur mesure", "Calculée" or "Prédéfinie" for scale types 0, 1 and 2, " "
// for any other: also the field of the scale information dialog
// ("Echelle").
std::string ScaleTypeText(int scaleType);

// The fields of the image information dialog ("Image Rx").
struct ImageInfoFields {
    std::string path;        // UTF-8
    int width = 0;
    int height = 0;
    double colours = 0.0;    // 2 raised to the bits per pixel
    int dotsPerInch = 0;     // pixels per metre x 0.0254, to the nearest whole number
};
// Of the radiograph at that path (code page 1252), of that size, loaded
// into `image` (empty when the file was missing).
ImageInfoFields ImageInfoOf(const std::string& imagePath, int width, int height, const CImage& image);
