// Every static text and button caption of the editor's dialogs and panels
// fits its control at the default font.

#include "editor/AboutDlg.h"
#include "editor/BuilderDlgs.h"
#include "editor/LayerGroupDlg.h"
#include "editor/ModeDlgs.h"
#include "editor/PickRefsDlg.h"
#include "editor/ReferencesDlg.h"
#include "editor/ScenarioDlg.h"
#include "editor/ValueDlg.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TextFit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

TEST(KalpenTextFit, EveryTextOfEveryDialogAndPanelFitsItsControl)
{
    struct Case {
        const char* what;
        std::function<std::unique_ptr<CDialog>()> make;
    } cases[] = {
        {"SCENARIO", [] { return std::make_unique<CScenarioDlg>(); }},
        {"REFERENCES", [] { return std::make_unique<CReferencesDlg>(); }},
        {"pick dialog", [] { return std::make_unique<CPickRefsDlg>(); }},
        {"value dialog", [] { return std::make_unique<CValueDlg>(); }},
        {"circle mode", [] { return std::make_unique<CCircleModeDlg>(); }},
        {"ellipse mode", [] { return std::make_unique<CEllipseModeDlg>(); }},
        {"scale mode", [] { return std::make_unique<CScaleModeDlg>(); }},
        {"layer group", [] { return std::make_unique<CLayerGroupDlg>(); }},
        {"new measure", [] { return std::make_unique<CNewMeasureDlg>(); }},
        {"keyword", [] { return std::make_unique<CKeywordDlg>(); }},
        {"operator", [] { return std::make_unique<COperatorDlg>(); }},
        {"about", [] { return std::make_unique<CAboutDlg>(); }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CDialog> dlg = c.make();
        ASSERT_TRUE(dlg->Create(dlg->GetTemplateId(), nullptr)) << c.what;
        EXPECT_EQ(textfit::Misfits(dlg->GetWindow()), QStringList()) << c.what;
    }
}
