#pragma once
// What the scenario runner tells the user: its messages, its sounds and the
// wait message while the layer files load. The program shows message boxes,
// plays the wave files and shows the wait box; tests record the calls. The
// texts are UTF-8, ready to show.

#include <string>

// The runner's messages, as they are shown.
namespace RunnerTexts {
inline constexpr const char* kLayerLoadError = "Erreur de chargement des fichiers calques";
inline constexpr const char* kNoStepBackDuringEntry = "Impossible pendant les définitions de polygones et d'ellipse.";
inline constexpr const char* kEllipseTooFewPoints = "Il faut au moins 5 points pour définir une ellipse.";
inline constexpr const char* kNoEllipse = "Les points choisis ne permettent pas de déterminer une ellipse.";
inline constexpr const char* kPolygonTooFewPoints = "Il faut au moins 3 points pour définir un polygone.";
inline constexpr const char* kDrawingError = "Erreur dans le dessin de la mesure.";
inline constexpr const char* kCalculationError = "Erreur dans le calcul de la mesure.";
inline constexpr const char* kDivisionByZero = "Division par Zéro!";
inline constexpr const char* kTrigonometryError = "Erreur de fonction trigonométrique";
inline constexpr const char* kScalePointsFirst = "Vous devez tout d'abord selectionner les points.";
inline constexpr const char* kScaleValueMissing = "Vous devez entrer une valeur d'échelle.";
inline constexpr const char* kLoadingLayers = "Chargement des calques...";
// The wave files, played by name.
inline constexpr const char* kChangeSound = "Change.wav";
inline constexpr const char* kAllDoneSound = "All.wav";
} // namespace RunnerTexts

class CRunnerPrompts {
public:
    virtual ~CRunnerPrompts() = default;

    // A modal message box with an OK button.
    virtual void ShowMessage(const std::string& text) = 0;
    // Plays a wave file, named without a folder, and returns when it ends.
    virtual void PlaySound(const std::string& fileName) = 0;
    // The one-line wait message, up from BeginWait to EndWait; the work in
    // between runs without pumping messages.
    virtual void BeginWait(const std::string& text) = 0;
    virtual void EndWait() = 0;
};
