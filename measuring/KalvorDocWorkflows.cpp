// What the new-measurement and open roads of the document decide, apart from
// the windows that ask and show.

#include "measuring/KalvorApp.h"
#include "measuring/KalvorDoc.h"
#include "measuring/core/DocumentTexts.h"
#include "measuring/core/LayerPreparation.h"
#include "measuring/core/MeasurementNames.h"
#include "model/Helpers.h"
#include "platform/text/Cp1252.h"

#include <utility>

// True only for stOnImage with a scenario whose scale has 0 as its first point id; any other scale
// type gives false whatever that id is.
bool CKalvorDoc::LacksOnImageScale(const CScenario& scenario, int scaleType)
{
    return scaleType == stOnImage && scenario.m_scale.m_nId1 == 0;
}

// Patient and side start from what the application kept at the last OK, the date from `now`, and
// the incidence always from 0.
CKalvorDoc::NewMeasuresFields CKalvorDoc::ProposeNewMeasures(const CKalvorApp& app, const std::string& imageTitle,
                                                             int64_t now) const
{
    NewMeasuresFields fields;
    fields.patient = app.m_strLastPatient;
    fields.date = now;
    // With name recovery on, the recovered patient replaces the kept one even when it is empty,
    // and `now` stays unless the title also gave a date.
    if (app.RecoversName()) {
        // A title that code page 1252 cannot hold gives no name and no date.
        const RecoveredName recovered = RecoverNameFromTitle(Cp1252FromUtf8(imageTitle).value_or(std::string()));
        fields.patient = recovered.patient;
        if (recovered.date)
            fields.date = *recovered.date;
    }
    fields.side = app.m_nLastSide;
    fields.incidence = 0;
    fields.imageTitle = imageTitle;
    fields.scenarioName = m_scenario.m_strName;
    fields.scenarioText = m_scenario.m_strText;
    fields.scaleText = ScaleTypeText(app.GetScaleType());
    return fields;
}

// Only patient, date, side and incidence are taken; the application keeps patient and side so that
// the next ProposeNewMeasures offers them.
void CKalvorDoc::AcceptNewMeasures(const NewMeasuresFields& fields, CKalvorApp& app)
{
    m_strPatient = fields.patient;
    m_date = fields.date;
    m_nSide = fields.side;
    m_nIncidence = fields.incidence;
    app.m_strLastPatient = fields.patient;
    app.m_nLastSide = fields.side;
}

void CKalvorDoc::TakeScaleSettings(const CKalvorApp& app)
{
    // AcceptLayerProperties must have run first for a layer to get stOnImage whatever the
    // application's scale type.
    m_nScaleType = m_bLayerMode ? stOnImage : app.GetScaleType();
    m_nResolution = app.GetResolution();
    m_dFactor = app.GetFactor();
}

bool CKalvorDoc::LoadRadiograph()
{
    CImage picture;
    // The stored path is code page 1252 and the loader takes UTF-8; a failed load returns before
    // TakeRadiograph, so nothing of the document changes.
    if (!picture.Load(Utf8FromCp1252(m_strImagePath)))
        return false;
    if (m_bLayerMode)
        picture.Threshold(128);
    TakeRadiograph(std::move(picture));
    return true;
}

void CKalvorDoc::TakeRadiograph(CImage picture)
{
    m_image = std::move(picture);
    m_imageOriginal.Copy(m_image);
    m_nImageWidth = m_image.GetWidth();
    m_nImageHeight = m_image.GetHeight();
}

bool CKalvorDoc::ReloadRadiographOnOpen()
{
    // The runner keeps the answer, and the result is read back from it.
    m_runner.SetImageLoaded(LoadRadiograph());
    return m_runner.IsImageLoaded();
}

CKalvorDoc::NewDocumentName CKalvorDoc::NameNewDocument(const std::string& folderRoot, bool scenarioLoaded) const
{
    NewDocumentName result;
    std::string fileName;
    std::string folder;
    if (m_bLayerMode) {
        fileName = LayerFileName(m_layer.m_strName, m_layer.m_strSize, m_layer.m_nPoints);
        folder = kFolderCalques;
    } else {
        fileName = MeasurementFileName(m_strPatient, m_date, m_nIncidence, m_nSide);
        folder = kFolderMesures;
    }
    result.path = folderRoot + "/" + folder + "/" + fileName;
    if (scenarioLoaded || m_bLayerMode) {
        result.title = FileTitleOf(fileName);
        result.modified = true;
    } else {
        result.title = " ";
        result.modified = false;
    }
    return result;
}

CKalvorDoc::LayerProperties CKalvorDoc::ProposeLayerProperties(const CKalvorApp& app)
{
    LayerProperties proposed;
    // "Aucun" means no preparation yet in this run, so the struct's defaults stay; otherwise the
    // three last values are taken together.
    if (app.m_strLastLayerName != "Aucun") {
        proposed.name = app.m_strLastLayerName;
        proposed.size = app.m_strLastLayerSize;
        proposed.points = app.m_nLastLayerPoints;
    }
    return proposed;
}

void CKalvorDoc::AcceptLayerProperties(const LayerProperties& properties, CKalvorApp& app)
{
    m_bLayerMode = true;
    m_layer.m_strName = properties.name;
    m_layer.m_strSize = properties.size;
    m_layer.m_nPoints = properties.points;
    app.m_strLastLayerName = properties.name;
    app.m_strLastLayerSize = properties.size;
    app.m_nLastLayerPoints = properties.points;
    BuildLayerScenario();
}

// The leading :: reaches the free function; unqualified, the name would find this member, which
// takes no arguments.
void CKalvorDoc::BuildLayerScenario()
{
    ::BuildLayerScenario(m_scenario, m_layer);
}
