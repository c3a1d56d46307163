// The document's steps that open windows and ask the user: the roads of a
// new measurement and of an opened file, saving, and the document's commands.

#include "measuring/CommandIds.h"
#include "measuring/DocumentDialogs.h"
#include "measuring/KalvorApp.h"
#include "measuring/KalvorDoc.h"
#include "measuring/core/DocumentTexts.h"
#include "measuring/core/LayerPreparation.h"
#include "measuring/panels/WaitDlg.h"
#include "model/Helpers.h"
#include "platform/archive/Archive.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/FileErrors.h"
#include "platform/ui/Frame.h"
#include "platform/ui/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <ctime>
#include <exception>
#include <optional>

namespace {

constexpr const char* kNone = "Aucun";

const QString kImageFilter = QStringLiteral(
    "Images (GIF,BMP,JPEG,TIFF,PNG,PCX,TGA)|*.gif;*.bmp;*.jpeg;*.jpg;*.tiff;*.tif;*.png;*.pcx;*.tga||");
const QString kImageDialogTitle = QStringLiteral("Ouverture de l'image à traiter :");

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

std::string FileSystemPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

} // namespace

// ---- New measurement -----------------------------------------------------------

bool CKalvorDoc::OnNewDocument()
{
    CKalvorApp& app = KalvorApp();

    // A layer preparation: its own scenario, made from the layer's properties.
    if (app.TakeNewLayerRequest()) {
        const LayerProperties proposed = ProposeLayerProperties(app);
        CLayerPropertiesDlg dlg(app.GetMainWnd());
        dlg.m_strName = FromCp1252(proposed.name);
        dlg.m_strSize = FromCp1252(proposed.size);
        dlg.m_nPoints = proposed.points;
        if (dlg.DoModal() != IDOK)
            return false;
        // The dialog refuses text that code page 1252 cannot hold.
        LayerProperties accepted;
        accepted.name = ToCp1252(dlg.m_strName).value_or(std::string());
        accepted.size = ToCp1252(dlg.m_strSize).value_or(std::string());
        accepted.points = dlg.m_nPoints;
        AcceptLayerProperties(accepted, app);
    }

    // The scenario chosen in the settings, read whole or not at all.
    const bool scenarioLoaded = !m_bLayerMode && app.GetScenarioPath() != kNone;
    if (scenarioLoaded) {
        const QString scenarioPath = FromCp1252(app.GetScenarioPath());
        std::optional<CArchive> ar;
        try {
            ar.emplace(CArchive::FromFile(FileSystemPath(scenarioPath), kMaxMeasurementFileBytes));
        } catch (const std::exception& e) {
            // The message, then the file and why it cannot be opened.
            AfxMessageBox(Text(kMsgScenarioOpenError) + QLatin1Char('\n') + QDir::toNativeSeparators(scenarioPath) +
                          QLatin1Char('\n') + FileErrorText(e));
            return false;
        }
        try {
            m_scenario.Serialize(*ar);
        } catch (const std::exception& e) {
            ReportSaveLoadError(false, scenarioPath, FileErrorText(e));
            return false;
        }
        if (LacksOnImageScale(m_scenario, app.GetScaleType())) {
            AfxMessageBox(Text(kMsgNoOnImageScale), MB_OK | MB_ICONINFORMATION);
            return false;
        }
    }

    // The radiograph: the dialog starts at the last one, else in "Radios".
    SetWorkingFolder(kFolderRadios);
    const QString lastImage = app.m_strLastImagePath == kNone ? QString() : FromCp1252(app.m_strLastImagePath);
    CFileDialog imageDlg(true, QString(), lastImage, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, kImageFilter,
                         app.GetMainWnd());
    imageDlg.m_strTitle = kImageDialogTitle;
    if (imageDlg.DoModal() != IDOK)
        return false;
    const QString imagePath = imageDlg.GetPathName();
    // The measurement file keeps the path in code page 1252; a path it cannot
    // hold would not lead back to the radiograph.
    const std::optional<std::string> imagePathCp1252 = ToCp1252(imagePath);
    if (!imagePathCp1252) {
        AfxMessageBox(QStringLiteral("Le chemin de l'image contient un caractère qu'un fichier de mesure ne peut "
                                     "pas enregistrer :\n%1")
                          .arg(QDir::toNativeSeparators(imagePath)),
                      MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    m_strImagePath = *imagePathCp1252;
    app.m_strLastImagePath = *imagePathCp1252;

    if (scenarioLoaded) {
        const NewMeasuresFields proposed =
            ProposeNewMeasures(app, imageDlg.GetFileTitle().toStdString(), static_cast<int64_t>(std::time(nullptr)));
        CNewMeasuresDlg dlg(app.GetMainWnd());
        dlg.m_strPatient = FromCp1252(proposed.patient);
        dlg.m_date = proposed.date;
        dlg.m_nIncidence = proposed.incidence;
        dlg.m_nSide = proposed.side;
        dlg.m_strImageTitle = QString::fromStdString(proposed.imageTitle);
        dlg.m_strScenarioName = FromCp1252(proposed.scenarioName);
        dlg.m_strScenarioText = FromCp1252(proposed.scenarioText);
        dlg.m_strScaleText = QString::fromStdString(proposed.scaleText);
        if (dlg.DoModal() != IDOK)
            return false;
        NewMeasuresFields accepted = proposed;
        // The dialog refuses a name that code page 1252 cannot hold.
        accepted.patient = ToCp1252(dlg.m_strPatient).value_or(std::string());
        accepted.date = dlg.m_date;
        accepted.incidence = dlg.m_nIncidence;
        accepted.side = dlg.m_nSide;
        AcceptNewMeasures(accepted, app);
    }

    if (!CDocument::OnNewDocument())
        return false;

    bool loaded = false;
    {
        CWaitMessage wait(Text(kMsgLoadingImage), KalvorApp().GetMainWnd());
        loaded = LoadRadiograph();
    }
    if (!loaded) {
        AfxMessageBox(Text(kMsgImageLoadError));
        return false;
    }
    CreateContrastPanel();

    // The proposed path goes in as it is: no file is behind it yet, and it
    // does not enter the recent files until the measurement is saved.
    SetWorkingFolder(m_bLayerMode ? kFolderCalques : kFolderMesures);
    const NewDocumentName name = NameNewDocument(ProgramFolder(), scenarioLoaded);
    m_strPathName = QString::fromStdString(name.path);
    SetTitle(QString::fromStdString(name.title));
    SetModifiedFlag(name.modified);

    TakeScaleSettings(app);
    m_runner.StartScenario();
    return true;
}

// ---- Opened measurement -----------------------------------------------------------

bool CKalvorDoc::OnOpenDocument(const QString& path)
{
    try {
        ReadMeasurementFile(FileSystemPath(path));
    } catch (const std::exception& e) {
        ReportSaveLoadError(false, path, FileErrorText(e));
        return false;
    }
    SetModifiedFlag(false);

    bool loaded = false;
    {
        CWaitMessage wait(Text(kMsgLoadingImage), KalvorApp().GetMainWnd());
        loaded = ReloadRadiographOnOpen();
    }
    // Without its radiograph the measurement stays open with what it stored,
    // inactive.
    if (loaded)
        CreateContrastPanel();
    else
        AfxMessageBox(Text(kMsgImageNotFound));
    m_runner.StartScenario();
    return true;
}

// ---- Saving and closing -----------------------------------------------------------

bool CKalvorDoc::SaveModified()
{
    if (m_bLayerMode) {
        if (!IsModified())
            return true;
        switch (AfxMessageBox(Text(kMsgSaveLayer), MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDYES:
            return SaveLayerFile();
        case IDNO:
            return true;
        default:
            return false;
        }
    }
    SetWorkingFolder(kFolderMesures);
    return CDocument::SaveModified();
}

bool CKalvorDoc::SaveLayerFile()
{
    if (!m_bLayerMode) {
        AfxMessageBox(Text(kMsgNotAvailable), MB_OK | MB_ICONSTOP);
        return false;
    }
    const auto mayReplace = [this] {
        const std::string name = QFileInfo(m_strPathName).fileName().toStdString();
        return AfxMessageBox(QString::fromStdString(LayerExistsQuestion(name)), MB_YESNO | MB_ICONQUESTION) == IDYES;
    };
    std::optional<CArchiveException> writeError;
    switch (SaveLayer(m_layer, m_scenario, m_image, FileSystemPath(m_strPathName), mayReplace, &writeError)) {
    case LayerSaveResult::saved:
        SetModifiedFlag(false);
        return true;
    case LayerSaveResult::scaleNotPlaced:
        AfxMessageBox(Text(kMsgLayerScaleUndefined));
        return false;
    case LayerSaveResult::pointNotPlaced:
        AfxMessageBox(Text(kMsgLayerPointsUndefined));
        return false;
    case LayerSaveResult::notReplaced:
        return false;
    case LayerSaveResult::createError:
        break;
    }
    // When the writing failed, the file and why.
    QString message = Text(kMsgLayerCreateError);
    if (writeError)
        message += QLatin1Char('\n') + QDir::toNativeSeparators(m_strPathName) + QLatin1Char('\n') +
                   FileErrorText(*writeError, true);
    AfxMessageBox(message);
    return false;
}

void CKalvorDoc::OnFileSave()
{
    if (m_bLayerMode)
        return;
    SetWorkingFolder(kFolderMesures);
    CDocument::OnFileSave();
}

void CKalvorDoc::OnFileSaveAs()
{
    if (m_bLayerMode)
        return;
    SetWorkingFolder(kFolderMesures);
    CDocument::OnFileSaveAs();
}

// ---- Information and display --------------------------------------------------------

void CKalvorDoc::OnInfoImage()
{
    const ImageInfoFields info = ImageInfoOf(m_strImagePath, m_nImageWidth, m_nImageHeight, m_image);
    CImageInfoDlg dlg(KalvorApp().GetMainWnd());
    dlg.m_strPath = QString::fromStdString(info.path);
    dlg.m_nWidth = info.width;
    dlg.m_nHeight = info.height;
    dlg.m_dColours = info.colours;
    dlg.m_nResolution = info.dotsPerInch;
    dlg.DoModal();
}

void CKalvorDoc::OnInfoScale()
{
    CScaleInfoDlg dlg(KalvorApp().GetMainWnd());
    dlg.m_strScaleType = QString::fromStdString(ScaleTypeText(m_nScaleType));
    dlg.DoModal();
}

void CKalvorDoc::OnCircleCentres()
{
    // The lines appear or go at once, in the views as they are laid out.
    m_runner.ShowCentreLines(m_runner.HidesCentreLines());
    // The mark goes on the menu bar shown now.
    if (auto* frame = dynamic_cast<CFrameWnd*>(KalvorApp().GetMainWnd()))
        frame->CheckMenuItem(ID_CIRCLE_CENTRES, !m_runner.HidesCentreLines());
}
