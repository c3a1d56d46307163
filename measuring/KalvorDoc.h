#pragma once
// The measurement document: one radiograph measured under one scenario, with
// its scale settings, and the runner that plays the scenario on it.

#include "engine/Layer.h"
#include "engine/MeasurementHost.h"
#include "engine/ScenarioRunner.h"
#include "measuring/ContrastPanelDlg.h"
#include "measuring/panels/SidePanels.h"
#include "measuring/panels/WidgetRunnerPrompts.h"
#include "model/Scenario.h"
#include "platform/image/Image.h"
#include "platform/ui/Document.h"

#include <cstdint>
#include <functional>
#include <string>

class CArchive;
class CKalvorApp;

class CKalvorDoc : public CDocument, public CMeasurementHost {
public:
    CKalvorDoc();
    ~CKalvorDoc() override;
    CKalvorDoc(const CKalvorDoc&) = delete;
    CKalvorDoc& operator=(const CKalvorDoc&) = delete;

    // Lengths between image pixels and millimetres under the current scale
    // settings, read at every call.
    double PixelsToMm(double pixels) override;
    double MmToPixels(double millimetres) override;
    // The scale settings as they stand, for one conversion.
    CScaleSettings ScaleSettings() const;

    // ---- What the runner reads and asks of its measurement ------------------

    CScenario& Scenario() override { return m_scenario; }
    ScaleType GetScaleType() const override { return m_nScaleType; }
    int GetSide() const override { return m_nSide; }
    void RedrawViews(bool keepView) override;
    void MarkModified() override { SetModifiedFlag(true); }
    // The application's blind mode and last reference length.
    bool ShowsResults() const override;
    double LastScaleValue() const override;
    void SetLastScaleValue(double millimetres) override;

    // ---- The measurement file (.kvr) --------------------------------------

    // The .kvr body, in both directions: patient, date, incidence, side,
    // image path, scale type, resolution, factor, image height and width,
    // then the scenario. Reading is all or nothing: a field that is missing
    // or that the program cannot use throws CArchiveException with its
    // cause, and the document is left as it was. Writing throws badValue,
    // before anything is stored, for a date the 32-bit field cannot hold.
    void Serialize(CArchive& ar) override;

    // Reads a .kvr file whole (files over kMaxMeasurementFileBytes are
    // refused unread). Throws CArchiveException; fileError when the file
    // itself cannot be read. The document is unchanged on failure.
    void ReadMeasurementFile(const std::string& path);
    // Writes the .kvr file beside `path`, then in its place, so a failed
    // save leaves the previous file whole. Throws CArchiveException.
    void WriteMeasurementFile(const std::string& path);

    static constexpr size_t kMaxMeasurementFileBytes = size_t(64) << 20;

    // ---- Decisions of the new-measurement and open roads -------------------

    // A loaded scenario cannot be measured "Sur mesure" when its scale has
    // no first point.
    static bool LacksOnImageScale(const CScenario& scenario, int scaleType);

    // The fields dialog 140 starts with, for a radiograph of that file title
    // (UTF-8, as the file system gives it), at time `now`.
    struct NewMeasuresFields {
        std::string patient;       // code page 1252
        int64_t date = 0;
        int incidence = 0;
        int side = sideAny;
        std::string imageTitle;    // UTF-8
        std::string scenarioName;  // code page 1252
        std::string scenarioText;  // code page 1252
        std::string scaleText;     // UTF-8
    };
    NewMeasuresFields ProposeNewMeasures(const CKalvorApp& app, const std::string& imageTitle, int64_t now) const;
    // OK in dialog 140: the document takes patient, date, side and incidence,
    // and the application remembers the patient and side for the next one.
    void AcceptNewMeasures(const NewMeasuresFields& fields, CKalvorApp& app);

    // The scale settings a new document takes from the application: its
    // scale type ("Sur mesure" in layer mode), resolution and factor.
    void TakeScaleSettings(const CKalvorApp& app);

    // Loads m_strImagePath (code page 1252) into m_image; in layer mode the
    // image is turned black and white. On success m_imageOriginal becomes a
    // copy and the image's size replaces m_nImageWidth and m_nImageHeight;
    // on failure the images and the stored size stay as they were.
    bool LoadRadiograph();
    // The open road after the .kvr is read: the radiograph is loaded again.
    // When it cannot be, the runner is told there is no image (no clicks,
    // no image commands, no scale phase) and the document stays open with
    // the size the file stored; the caller then shows kMsgImageNotFound.
    bool ReloadRadiographOnOpen();

    // The default path of a new document and its title: a measurement in
    // the "Mesures" folder, a layer template in "Calques", both under
    // `folderRoot` (the program folder). With a scenario loaded, or in layer
    // mode, the title is the file name without its extension and the
    // document starts modified; a plain display of the radiograph is titled
    // " " and is not.
    struct NewDocumentName {
        std::string path;   // UTF-8
        std::string title;  // UTF-8
        bool modified = false;
    };
    NewDocumentName NameNewDocument(const std::string& folderRoot, bool scenarioLoaded) const;

    // ---- Layer preparation ------------------------------------------------------

    // The layer name, size and point count dialog 182 proposes: the last
    // ones of this run, or its own defaults before the first preparation.
    struct LayerProperties {
        std::string name = "Calque"; // code page 1252
        std::string size = "1";
        int points = 1;
    };
    static LayerProperties ProposeLayerProperties(const CKalvorApp& app);
    // OK in dialog 182: the document becomes a layer preparation, the layer
    // takes the values, the application remembers them for the next
    // preparation, and the scenario is built.
    void AcceptLayerProperties(const LayerProperties& properties, CKalvorApp& app);
    // Fills the empty scenario for the preparation of m_layer.
    void BuildLayerScenario();
    // Writes the layer file at the document's path (command 32798); true
    // when it was written. Every refusal shows its message and leaves the
    // file there and the modified mark as they were.
    bool SaveLayerFile();

    // ---- The document in its windows ----------------------------------------

    // A new measurement on a radiograph, or a new layer template.
    bool OnNewDocument() override;
    // Reads a .kvr and loads its radiograph again.
    bool OnOpenDocument(const QString& path) override;
    // Asked before the document closes.
    bool SaveModified() override;

    // Commands of the document.
    void OnFileSave() override;
    void OnFileSaveAs() override;
    void OnInfoImage();
    void OnInfoScale();
    void OnCircleCentres();
    void OnExport();

    // The working image again from the unprocessed copy: contrast, then
    // brightness, from the contrast panel's values, then the negative when
    // it is on; the views redraw keeping what they show.
    void ApplyImageAdjustments();
    // The contrast panel on the main window, once the image is loaded.
    void CreateContrastPanel();
    // The frame's word on whether a window of this measurement is the active
    // one: its side panels and contrast panel show, as it left them, or
    // hide, so that the column is only ever the active measurement's.
    void OnActivateDocument(bool bActive) override;

    // Redraws every view of the document (the runner and the panels call it).
    using CDocument::UpdateAllViews;
    void UpdateAllViews();
    // Called after the views are told, for observers without a view (tests).
    std::function<void()> m_onUpdateViews;

    // ---- The measurement as it stands ------------------------------------------

    const std::string& GetPatient() const { return m_strPatient; } // code page 1252
    int64_t GetDate() const { return m_date; }                     // seconds since 1970, UTC
    int GetIncidence() const { return m_nIncidence; }
    const std::string& GetImagePath() const { return m_strImagePath; } // code page 1252
    int GetResolution() const { return m_nResolution; }
    double GetFactor() const { return m_dFactor; }
    // The radiograph's size: the image's own once it is loaded, else what the
    // measurement file stored.
    int GetImageWidth() const { return m_nImageWidth; }
    int GetImageHeight() const { return m_nImageHeight; }
    // The image as loaded, source of every adjustment of the working image.
    const CImage& GetOriginalImage() const { return m_imageOriginal; }
    // The working image and its unprocessed copy become `picture`, and its
    // size the radiograph's.
    void TakeRadiograph(CImage picture);
    // A layer preparation (AcceptLayerProperties), not a measurement.
    bool IsLayerMode() const { return m_bLayerMode; }
    // The N command of a layer preparation: the working image turns to its
    // negative or back, and ApplyImageAdjustments keeps it so.
    void ToggleNegative();

    // The document's own windows: its contrast panel, and the message boxes,
    // sounds and wait box the runner speaks through.
    CContrastPanelDlg& ContrastPanel() { return m_contrastPanel; }
    CRunnerPrompts& RunnerPrompts() { return m_runnerPrompts; }

private:
    // The fields the measurement file stores before the scenario.
    std::string m_strPatient;        // code page 1252, as the .kvr holds it
    int64_t m_date = 0;              // seconds since 1970, UTC
    int m_nIncidence = 0;
    int m_nSide = sideAny;
    std::string m_strImagePath;      // full path, code page 1252 as well
    ScaleType m_nScaleType = stComputed;
    int m_nResolution = 100;
    double m_dFactor = 1.0;
    int m_nImageHeight = 0;
    int m_nImageWidth = 0;
    // Made before the runner, which uses it, and gone after it.
    CWidgetRunnerPrompts m_runnerPrompts; // the runner's messages, sounds and wait message

public:
    // Played by the runner; the view reads its lists.
    CScenario m_scenario;
    // The view drives it and reads what it constructs.
    CScenarioRunner m_runner;
    // The runner's side panels, which the runner owns.
    CSidePanels& SidePanels() { return *m_pSidePanels; }
    // The working image: what the view draws, and what its image commands
    // change.
    CImage m_image;
    // The next drawing reuses the view's last visible rectangle; set and
    // cleared by the views and the runner.
    bool m_bKeepView = false;

private:
    CLayer m_layer;                  // the layer being prepared
    CImage m_imageOriginal;          // the unprocessed copy
    bool m_bLayerMode = false;
    // The working image is shown in negative; ApplyImageAdjustments keeps it.
    bool m_bNegative = false;
    CContrastPanelDlg m_contrastPanel; // exists with a window only while the image does
    CSidePanels* m_pSidePanels = nullptr;
};
