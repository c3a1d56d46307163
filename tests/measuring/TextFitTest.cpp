// Every static text and button caption of the measuring program's dialogs
// and side panels, and the widest value of each of their number edits, fits
// its control at the default font with the room a text keeps clear of its
// frame.

#include "measuring/AppDialogs.h"
#include "measuring/ContrastPanelDlg.h"
#include "measuring/DocumentDialogs.h"
#include "measuring/SettingsDialogs.h"
#include "measuring/panels/InfoPanelDlg.h"
#include "measuring/panels/MeasurePanelDlg.h"
#include "measuring/panels/PointPanelDlg.h"
#include "measuring/panels/ScaleRefPanelDlg.h"
#include "measuring/panels/ScenarioPanelDlg.h"
#include "measuring/panels/WaitDlg.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TextFit.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

TEST(KalvorTextFit, EveryTextOfEveryDialogAndPanelFitsItsControl)
{
    using Widest = std::vector<std::pair<int, QString>>;   // edits and the widest values they show
    struct Case {
        const char* what;
        std::function<std::unique_ptr<CDialog>()> make;
        Widest widest = {};
    } cases[] = {
        {"reminder", [] { return std::make_unique<CReminderDlg>(); }},
        {"about", [] { return std::make_unique<CAboutDlg>(); }},
        {"new measurement", [] { return std::make_unique<CNewMeasuresDlg>(); }},
        {"image information", [] { return std::make_unique<CImageInfoDlg>(); },
         Widest{{CImageInfoDlg::IDC_WIDTH, "10000"},
                {CImageInfoDlg::IDC_HEIGHT, "10000"},
                {CImageInfoDlg::IDC_COLOURS, "16777216"},
                {CImageInfoDlg::IDC_RESOLUTION, "1200"}}},
        {"scale information", [] { return std::make_unique<CScaleInfoDlg>(); }},
        {"scenario panel", [] { return std::make_unique<CScenarioPanelDlg>(); },
         Widest{{CScenarioPanelDlg::IDC_DONE, "99"}, {CScenarioPanelDlg::IDC_MEASURE_TOTAL, "99"}}},
        // Results in their printed form: the blind mode's, a tangent near
        // 90 degrees, the most digits without an exponent, and the widest
        // doubles with one.
        {"measure panel", [] { return std::make_unique<CMeasurePanelDlg>(); },
         Widest{{CMeasurePanelDlg::IDC_RESULT, "-1234.56"},
                {CMeasurePanelDlg::IDC_RESULT, "999999"},
                {CMeasurePanelDlg::IDC_RESULT, "74911279.57"},
                {CMeasurePanelDlg::IDC_RESULT, "-1234567890123.45"},
                {CMeasurePanelDlg::IDC_RESULT, "-1.23456789012346e+308"},
                {CMeasurePanelDlg::IDC_RESULT, "-4.94065645841247e-324"},
                {CMeasurePanelDlg::IDC_MEASURE_NUMBER, "99"}}},
        {"information panel", [] { return std::make_unique<CInfoPanelDlg>(); }},
        {"point panel", [] { return std::make_unique<CPointPanelDlg>(); },
         Widest{{CPointPanelDlg::IDC_X, "9999"}, {CPointPanelDlg::IDC_Y, "9999"}}},
        {"scale panel", [] { return std::make_unique<CScaleRefPanelDlg>(); },
         Widest{{CScaleRefPanelDlg::IDC_VALUE, "999.75"}}},
        {"wait message", [] { return std::make_unique<CWaitDlg>(); }},
        {"scale type", [] { return std::make_unique<CScaleTypeDlg>(); },
         Widest{{CScaleTypeDlg::IDC_RESOLUTION, "1200"}, {CScaleTypeDlg::IDC_FACTOR, "1.015"}}},
        {"graphics preferences", [] { return std::make_unique<CGraphicsPrefsDlg>(); }},
        {"contrast panel", [] { return std::make_unique<CContrastPanelDlg>(); }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CDialog> dlg = c.make();
        ASSERT_TRUE(dlg->Create(dlg->GetTemplateId(), nullptr)) << c.what;
        EXPECT_EQ(textfit::Misfits(dlg->GetWindow()), QStringList()) << c.what;
        for (const auto& [id, value] : c.widest) {
            auto* edit = qobject_cast<QLineEdit*>(dlg->GetDlgItem(id));
            ASSERT_NE(edit, nullptr) << c.what << " " << id;
            edit->setText(value);
            EXPECT_EQ(textfit::EditMisfit(edit), QString()) << c.what << " " << id;
        }
    }
}
