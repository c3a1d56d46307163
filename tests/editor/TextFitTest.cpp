// Every static text and button caption of the editor's dialogs and panels,
// and the widest value of their number edits, fits its control at the
// default font with the room a text keeps clear of its frame.

#include "tests/support/TextFit.h"
#include "editor/AboutDlg.h"
#include "editor/BuilderDlgs.h"
#include "editor/LayerGroupDlg.h"
#include "editor/ModeDlgs.h"
#include "editor/PickRefsDlg.h"
#include "editor/ReferencesDlg.h"
#include "editor/ScenarioDlg.h"
#include "editor/ValueDlg.h"
#include "editor/core/KalpenEditing.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>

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

// The pick dialog's prompt, one per construction and scale, shown whole
// under the dialog's other controls.
TEST(KalpenTextFit, EveryPickPromptShowsWhole)
{
    struct Prompt {
        int kind, mode;
    } elements[] = {{okAxis2, 0},          {okAxis4, 0},      {okPerpend, 0},           {okParallel, 0},
                    {okMiddle, 0},         {okIntersec, 0},   {okCurve, cmThreePoints}, {okCurve, cmCentre},
                    {okArrow, 0},          {okHorizontal, 0}, {okVertical, 0},          {okEllipse, emFivePoints},
                    {okEllipse, emFitted}, {okPolygon, 0},    {okLayerPoint, 0}};
    QStringList prompts;
    for (const Prompt& p : elements)
        prompts << QString::fromUtf8(CKalpenEditing::PickPrompt(p.kind, p.mode));
    for (int mode : {smTwoPoints, smCircle})
        prompts << QString::fromUtf8(CKalpenEditing::ScalePickPrompt(mode));

    for (const QString& prompt : prompts) {
        CPickRefsDlg dlg;
        dlg.m_strPrompt = prompt;
        ASSERT_TRUE(dlg.Create(CPickRefsDlg::IDD, nullptr)) << prompt.toStdString();
        QWidget* field = dlg.GetDlgItem(1043);
        ASSERT_NE(field, nullptr);
        if (auto* line = qobject_cast<QLineEdit*>(field)) {
            EXPECT_EQ(textfit::EditMisfit(line), QString());
        } else {
            auto* box = qobject_cast<QPlainTextEdit*>(field);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->toPlainText(), prompt);
            EXPECT_EQ(textfit::PlainTextMisfit(box), QString());
        }
        // Nothing else of the dialog lies under the prompt.
        for (QWidget* other : dlg.GetWindow()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other != field) {
                EXPECT_FALSE(other->geometry().intersects(field->geometry())) << other->objectName().toStdString();
            }
        }
        EXPECT_TRUE(dlg.GetWindow()->rect().contains(field->geometry()));
    }
}

namespace {

// Where a closed drop-down list, with that entry chosen, shows less of it
// than a box three times as wide: the first column of the entry's text
// drawn otherwise, empty when the text shows whole. The box is drawn as the
// screen draws it, so the test holds whatever room the style keeps around
// the text and its arrow.
QString EntryCut(QComboBox* combo, int index)
{
    const QSignalBlocker quiet(combo);
    const int chosen = combo->currentIndex();
    const QRect geometry = combo->geometry();
    auto draw = [&](int entry, int width) {
        combo->setCurrentIndex(entry);
        combo->resize(width, geometry.height());
        return combo->grab().toImage();
    };
    const QImage blank = draw(-1, 3 * geometry.width());
    const QImage whole = draw(index, 3 * geometry.width());
    const QImage shown = draw(index, geometry.width());
    combo->setCurrentIndex(chosen);
    combo->setGeometry(geometry);

    // The text's last column: the rightmost one the entry changes.
    int last = -1;
    for (int x = 0; x < whole.width(); ++x)
        for (int y = 0; y < whole.height(); ++y)
            if (whole.pixel(x, y) != blank.pixel(x, y))
                last = x;
    if (last < 0)
        return QStringLiteral("nothing drawn");
    for (int x = 0; x <= last; ++x)
        for (int y = 0; y < whole.height(); ++y)
            if (x >= shown.width() || shown.pixel(x, y) != whole.pixel(x, y))
                return QStringLiteral("cut at column %1 of %2 (box %3 wide)").arg(x).arg(last + 1).arg(shown.width());
    return {};
}

} // namespace

// Each entry of the keyword and operator lists, once chosen, shows whole in
// the closed box, clear of its arrow.
TEST(KalpenTextFit, EveryKeywordAndOperatorShowsWholeWhenChosen)
{
    struct Case {
        const char* what;
        std::function<std::unique_ptr<CDialog>()> make;
        int list;
        int entries;
    } cases[] = {
        {"keyword", [] { return std::make_unique<CKeywordDlg>(); }, 1045, 7},
        {"operator", [] { return std::make_unique<COperatorDlg>(); }, 1047, 10},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CDialog> dlg = c.make();
        ASSERT_TRUE(dlg->Create(dlg->GetTemplateId(), nullptr)) << c.what;
        auto* combo = qobject_cast<QComboBox*>(dlg->GetDlgItem(c.list));
        ASSERT_NE(combo, nullptr) << c.what;
        ASSERT_EQ(combo->count(), c.entries) << c.what;
        for (int i = 0; i < combo->count(); ++i)
            EXPECT_EQ(EntryCut(combo, i), QString()) << c.what << ": " << combo->itemText(i).toStdString();
        EXPECT_TRUE(dlg->GetWindow()->rect().contains(combo->geometry())) << c.what;
    }
}
