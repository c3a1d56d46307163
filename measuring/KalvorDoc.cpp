#include "measuring/KalvorDoc.h"

#include "measuring/CommandIds.h"
#include "measuring/KalvorApp.h"
#include "measuring/panels/SidePanels.h"

#include <ctime>

namespace {

QWidget* MainWindow()
{
    return KalvorApp().GetMainWnd();
}

} // namespace

CKalvorDoc::CKalvorDoc() : m_runnerPrompts(MainWindow)
{
    auto panels = std::make_unique<CSidePanels>(m_runner, MainWindow);
    m_pSidePanels = panels.get();
    m_runner.Attach(this, &m_runnerPrompts, std::move(panels));
    m_contrastPanel.m_pDoc = this;
    // Without a scenario the new-measurement dialog never runs, yet the default
    // file name is built from the date.
    m_date = static_cast<int64_t>(std::time(nullptr));

    // The document's commands.
    MapCommand(ID_FILE_SAVE, [this] { OnFileSave(); });
    MapCommand(ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
    MapCommand(ID_INFO_IMAGE, [this] { OnInfoImage(); });
    MapCommand(ID_INFO_SCALE, [this] { OnInfoScale(); });
    MapCommand(ID_CIRCLE_CENTRES, [this] { OnCircleCentres(); });
    MapCommand(ID_EXPORT, [this] { OnExport(); });
    MapCommand(ID_SAVE_LAYER, [this] { SaveLayerFile(); });
}

CKalvorDoc::~CKalvorDoc()
{
    // The contrast panel's window goes first, before the runner's panels.
    m_contrastPanel.DestroyWindow();
}

void CKalvorDoc::CreateContrastPanel()
{
    QWidget* main = MainWindow();
    // It sets the column's width: as wide as the side panels will be.
    SidePanels().FitColumnWidth();
    m_contrastPanel.m_pFrame = main;
    m_contrastPanel.Create(CContrastPanelDlg::IDD, main);
}

void CKalvorDoc::OnActivateDocument(bool bActive)
{
    SidePanels().ShowPanels(bActive);
    m_contrastPanel.ShowInColumn(bActive);
}

void CKalvorDoc::ApplyImageAdjustments()
{
    m_image.Copy(m_imageOriginal);
    m_image.Contrast(m_contrastPanel.m_nContrast);
    m_image.Brightness(m_contrastPanel.m_nLuminosity);
    // A negative is a state of the picture shown, not a step to be undone
    // by the next move of a bar.
    if (m_bNegative)
        m_image.Invert();
    m_bKeepView = true;
    UpdateAllViews();
}

void CKalvorDoc::ToggleNegative()
{
    m_bNegative = !m_bNegative;
    m_image.Invert();
}

void CKalvorDoc::UpdateAllViews()
{
    CDocument::UpdateAllViews(nullptr);
    if (m_onUpdateViews)
        m_onUpdateViews();
}

void CKalvorDoc::RedrawViews(bool keepView)
{
    if (keepView)
        m_bKeepView = true;
    UpdateAllViews();
}

bool CKalvorDoc::ShowsResults() const
{
    return KalvorApp().ShowsResults();
}

double CKalvorDoc::LastScaleValue() const
{
    return KalvorApp().m_dLastScaleValue;
}

void CKalvorDoc::SetLastScaleValue(double millimetres)
{
    KalvorApp().m_dLastScaleValue = millimetres;
}

double CKalvorDoc::PixelsToMm(double pixels)
{
    return kalvor::engine::PixelsToMm(pixels, ScaleSettings(), m_runner);
}

double CKalvorDoc::MmToPixels(double millimetres)
{
    return kalvor::engine::MmToPixels(millimetres, ScaleSettings(), m_runner);
}

CScaleSettings CKalvorDoc::ScaleSettings() const
{
    return CScaleSettings{m_nScaleType, m_nResolution, m_dFactor, m_image.GetXPelsPerMeter(), m_scenario.m_scale};
}
