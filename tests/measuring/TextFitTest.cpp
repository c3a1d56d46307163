// Every static text and button caption of the measuring program's dialogs
// and side panels fits its control at the default font.

#include "engine/panels/InfoPanelDlg.h"
#include "engine/panels/MeasurePanelDlg.h"
#include "engine/panels/PointPanelDlg.h"
#include "engine/panels/ScaleRefPanelDlg.h"
#include "engine/panels/ScenarioPanelDlg.h"
#include "engine/panels/WaitDlg.h"
#include "measuring/AppDialogs.h"
#include "measuring/ContrastPanelDlg.h"
#include "measuring/DocumentDialogs.h"
#include "measuring/SettingsDialogs.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TextFit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

TEST(KalvorTextFit, EveryTextOfEveryDialogAndPanelFitsItsControl)
{
    struct Case {
        const char* what;
        std::function<std::unique_ptr<CDialog>()> make;
    } cases[] = {
        {"reminder", [] { return std::make_unique<CReminderDlg>(); }},
        {"about", [] { return std::make_unique<CAboutDlg>(); }},
        {"new measurement", [] { return std::make_unique<CNewMeasuresDlg>(); }},
        {"image information", [] { return std::make_unique<CImageInfoDlg>(); }},
        {"scale information", [] { return std::make_unique<CScaleInfoDlg>(); }},
        {"scenario panel", [] { return std::make_unique<CScenarioPanelDlg>(); }},
        {"measure panel", [] { return std::make_unique<CMeasurePanelDlg>(); }},
        {"information panel", [] { return std::make_unique<CInfoPanelDlg>(); }},
        {"point panel", [] { return std::make_unique<CPointPanelDlg>(); }},
        {"scale panel", [] { return std::make_unique<CScaleRefPanelDlg>(); }},
        {"wait message", [] { return std::make_unique<CWaitDlg>(); }},
        {"scale type", [] { return std::make_unique<CScaleTypeDlg>(); }},
        {"graphics preferences", [] { return std::make_unique<CGraphicsPrefsDlg>(); }},
        {"contrast panel", [] { return std::make_unique<CContrastPanelDlg>(); }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CDialog> dlg = c.make();
        ASSERT_TRUE(dlg->Create(dlg->GetTemplateId(), nullptr)) << c.what;
        EXPECT_EQ(textfit::Misfits(dlg->GetWindow()), QStringList()) << c.what;
    }
}
