// Every static text and button caption of the editor's dialogs and panels,
// and the widest value of their number edits, fits its control at the
// default font with the room a text keeps clear of its frame.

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

#include <QLineEdit>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

TEST(KalpenTextFit, EveryTextOfEveryDialogAndPanelFitsItsControl)
{
    using Widest = std::vector<std::pair<int, QString>>;   // edits and the widest values they show
    struct Case {
        const char* what;
        std::function<std::unique_ptr<CDialog>()> make;
        Widest widest = {};
    } cases[] = {
        {"SCENARIO", [] { return std::make_unique<CScenarioDlg>(); }, Widest{{1030, "99"}, {1024, "99"}}},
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
        for (const auto& [id, value] : c.widest) {
            auto* edit = qobject_cast<QLineEdit*>(dlg->GetDlgItem(id));
            ASSERT_NE(edit, nullptr) << c.what << " " << id;
            edit->setText(value);
            EXPECT_EQ(textfit::EditMisfit(edit), QString()) << c.what << " " << id;
        }
    }
}
