#pragma once
// The measurement document: one radiograph measured under one scenario, with
// its scale settings, and the runner that plays the scenario on it.

#include "engine/Layer.h"
#include "engine/ScenarioRunner.h"
#include "model/Scenario.h"
#include "platform/image/Image.h"

#include <cstdint>
#include <functional>
#include <string>

enum ScaleType : int {
    stOnImage = 0,    // "Sur mesure": a reference length placed on the image
    stComputed = 1,   // "Calculée": a resolution in dots per inch, corrected by 1.015
    stPredefined = 2, // "Prédéfinie": the resolution stored in the image
};

enum Side : int {
    sideRight = 0,    // "Droit"
    sideLeft = 1,     // "Gauche"
    sideAny = 2,      // "Indifférent"
};

class CKalvorDoc {
public:
    CKalvorDoc();
    virtual ~CKalvorDoc();
    CKalvorDoc(const CKalvorDoc&) = delete;
    CKalvorDoc& operator=(const CKalvorDoc&) = delete;

    // Lengths between image pixels and millimetres under the current scale
    // settings, read at every call.
    double PixelsToMm(double pixels);
    double MmToPixels(double millimetres);

    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }
    bool IsModified() const { return m_bModified; }

    // Redraws every view of the document.
    void UpdateAllViews();
    // The views register here to be redrawn.
    std::function<void()> m_onUpdateViews;

    std::string m_strPatient;
    int64_t m_date = 0;              // seconds since 1970, UTC
    int m_nIncidence = 0;
    int m_nSide = sideAny;
    std::string m_strImagePath;
    int m_nScaleType = stComputed;
    int m_nResolution = 100;
    double m_dFactor = 1.0;
    int m_nImageHeight = 0;
    int m_nImageWidth = 0;

    CScenario m_scenario;
    CScenarioRunner m_runner;
    CLayer m_layer;                  // the layer being prepared
    CImage m_image;                  // the working image
    CImage m_imageOriginal;          // the unprocessed copy
    bool m_bLayerMode = false;
    bool m_bKeepView = false;

private:
    bool m_bModified = false;
};
