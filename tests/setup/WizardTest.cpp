// The wizard's pages and buttons along each road: standard, configured,
// uninstallation, licence refused, and Back after a choice.

#include "tests/setup/SetupFixture.h"

#include <QLabel>
#include <QPlainTextEdit>

namespace {

using WizardTest = SetupFixture;

constexpr int kNo = IDC_NO;

// Runs the wizard; `walk` drives it once the licence has been answered Oui
// from the welcome page.
int RunWizard(std::function<void(QDialog*)> walk, ModalAnswers::Action licence = SetupFixture::Press(IDC_YES))
{
    ModalAnswers answers{[walk, licence](QDialog* sheet) {
        // The welcome page's Next shows the agreement first.
        SetupFixture::NextThroughLicence(sheet, licence);
        walk(sheet);
    }};
    return CreateWizard(nullptr, setupInfo.hInst);
}

TEST_F(WizardTest, StandardGoesFromTheTypePageStraightToTheLastWithTheDefaultFolder)
{
    std::vector<QString> seen;
    const int result = RunWizard([&](QDialog* sheet) {
        EXPECT_EQ(sheet->windowTitle(), "Kalvor Install");
        seen.push_back(QString::number(Page(sheet)) + Buttons(sheet));
        EXPECT_EQ(GetDlgItemText(static_cast<CPropertySheet*>(sheet)->CurrentPage(), IDC_LICENSE_TEXT), "Licence du test.");
        Click(sheet, "next");
        seen.push_back(QString::number(Page(sheet)) + Buttons(sheet));
        EXPECT_TRUE(IsDlgButtonChecked(static_cast<CPropertySheet*>(sheet)->CurrentPage(), IDC_STANDARD));
        Click(sheet, "next");
        seen.push_back(QString::number(Page(sheet)) + Buttons(sheet));
        Click(sheet, "finish");
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(seen, (std::vector<QString>{"104N", "105BN", "101BF"}));
    EXPECT_EQ(gLicenseAccepted, 1);
    EXPECT_EQ(setupInfo.iInstall_Type, IDC_STANDARD);
    EXPECT_EQ(setupInfo.pszDestPath, Dest());
    EXPECT_EQ((std::vector<int>{setupInfo.iCustom_Options1, setupInfo.iCustom_Options2, setupInfo.iCustom_Options3}),
              (std::vector<int>{1, 1, 0}));
}

TEST_F(WizardTest, ConfiguredProposesTheDefaultFolderAndChecksEveryComponent)
{
    setupInfo.pszDestPath = "/recorded/by/an/earlier/installation";
    const int result = RunWizard([&](QDialog* sheet) {
        Click(sheet, "next");
        ClickControl(sheet, IDC_CONFIGURED);
        EXPECT_EQ(Buttons(sheet), "BN");
        Click(sheet, "next");
        auto* page = static_cast<CPropertySheet*>(sheet)->CurrentPage();
        EXPECT_EQ(Page(sheet), IDD_DESTINATION);
        EXPECT_EQ(GetDlgItemText(page, IDC_DESTINATION), Dest());
        SetDlgItemText(page, IDC_DESTINATION, m_root.path() + "/Ailleurs/");
        Click(sheet, "next");
        page = static_cast<CPropertySheet*>(sheet)->CurrentPage();
        EXPECT_EQ(Page(sheet), IDD_OPTIONS);
        EXPECT_EQ(IsDlgButtonChecked(page, IDC_OPTION1) + IsDlgButtonChecked(page, IDC_OPTION2)
                      + IsDlgButtonChecked(page, IDC_OPTION3),
                  3u);
        ClickControl(sheet, IDC_OPTION2);
        Click(sheet, "next");
        EXPECT_EQ(Page(sheet), IDD_INSTALL);
        Click(sheet, "finish");
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(setupInfo.iInstall_Type, IDC_CONFIGURED);
    EXPECT_EQ(setupInfo.pszDestPath, m_root.path() + "/Ailleurs");
    EXPECT_EQ((std::vector<int>{setupInfo.iCustom_Options1, setupInfo.iCustom_Options2, setupInfo.iCustom_Options3}),
              (std::vector<int>{1, 0, 1}));
}

TEST_F(WizardTest, UninstallFinishesOnTheTypePage)
{
    const int result = RunWizard([&](QDialog* sheet) {
        Click(sheet, "next");
        ClickControl(sheet, IDC_UNINSTALL);
        EXPECT_EQ(Buttons(sheet), "BF");
        ClickControl(sheet, IDC_STANDARD);
        EXPECT_EQ(Buttons(sheet), "BN");
        ClickControl(sheet, IDC_UNINSTALL);
        Click(sheet, "finish");
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(setupInfo.iInstall_Type, IDC_UNINSTALL);
}

TEST_F(WizardTest, BackAfterTheStandardChoiceLeavesTheFolderAndComponentPagesOut)
{
    const int result = RunWizard([&](QDialog* sheet) {
        Click(sheet, "next");
        Click(sheet, "next"); // standard: to the last page
        Click(sheet, "back");
        EXPECT_EQ(Page(sheet), IDD_TYPE);
        EXPECT_TRUE(IsDlgButtonChecked(static_cast<CPropertySheet*>(sheet)->CurrentPage(), IDC_STANDARD));
        ClickControl(sheet, IDC_CONFIGURED);
        Click(sheet, "next");
        EXPECT_EQ(Page(sheet), IDD_INSTALL);
        EXPECT_EQ(static_cast<CPropertySheet*>(sheet)->PageCount(), 4);
        Click(sheet, "finish");
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(setupInfo.iInstall_Type, IDC_CONFIGURED);
    EXPECT_EQ(setupInfo.pszDestPath, Dest());
}

TEST_F(WizardTest, LicenceRefusedEndsTheWizard)
{
    std::vector<SeenDialog> seen;
    const int result = RunWizard([&](QDialog*) {}, [&](QDialog* dlg) {
        SeenDialog d;
        for (QLabel* l : dlg->findChildren<QLabel*>())
            d.labels << l->text();
        seen.push_back(d);
        Press(kNo)(dlg);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(gLicenseAccepted, 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].labels.contains("Acceptez-vous tous les termes de cet accord de licence?"));
}

TEST_F(WizardTest, NonOnTheLicencePageEndsTheWizard)
{
    const int result = RunWizard([&](QDialog* sheet) {
        ClickControl(sheet, kNo);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(gLicenseAccepted, 0);
}

TEST_F(WizardTest, MissingLicenceIsReportedAndEndsSetup)
{
    QFile::remove(Source("license.txt"));
    const int result = RunWizard([&](QDialog*) {}, [](QDialog*) { ADD_FAILURE() << "no agreement without its text"; });
    EXPECT_EQ(result, 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].text, "Error opening license file: " + Source("license.txt"));
    EXPECT_EQ(m_messages[0].caption, "Kalvor Install Error");
}

// Folders the folder page refuses, each with its message; the page stays.
TEST_F(WizardTest, FolderPageRefusesWhatCannotBeTheFolder)
{
    WriteFile(m_root.path() + "/afile", "x");
    const std::vector<std::pair<QString, QString>> cases = {
        {"", "Please type the folder"},
        {"relative/Kalvor", "is not a full path"},
        {m_root.path() + "/missing/Kalvor", "does not exist"},
        {m_root.path() + "/afile", "is a file"},
        {m_root.path() + "/K$alvor", "holds a character"},
    };
    RunWizard([&](QDialog* sheet) {
        Click(sheet, "next");
        ClickControl(sheet, IDC_CONFIGURED);
        Click(sheet, "next");
        for (const auto& [folder, reason] : cases) {
            m_messages.clear();
            SetDlgItemText(static_cast<CPropertySheet*>(sheet)->CurrentPage(), IDC_DESTINATION, folder);
            Click(sheet, "next");
            EXPECT_EQ(Page(sheet), IDD_DESTINATION) << folder.toStdString();
            ASSERT_EQ(m_messages.size(), 1u) << folder.toStdString();
            EXPECT_TRUE(m_messages[0].text.contains(reason)) << m_messages[0].text.toStdString();
        }
        Click(sheet, "cancel");
    });
}

TEST_F(WizardTest, ComponentsPageNeedsOneComponent)
{
    RunWizard([&](QDialog* sheet) {
        Click(sheet, "next");
        ClickControl(sheet, IDC_CONFIGURED);
        Click(sheet, "next");
        Click(sheet, "next");
        for (int id : {IDC_OPTION1, IDC_OPTION2, IDC_OPTION3})
            ClickControl(sheet, id);
        Click(sheet, "next");
        EXPECT_EQ(Page(sheet), IDD_OPTIONS);
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0].text, "Choose at least one element to install.");
        ClickControl(sheet, IDC_OPTION3);
        Click(sheet, "next");
        EXPECT_EQ(Page(sheet), IDD_INSTALL);
        Click(sheet, "cancel");
    });
    EXPECT_EQ((std::vector<int>{setupInfo.iCustom_Options1, setupInfo.iCustom_Options2, setupInfo.iCustom_Options3}),
              (std::vector<int>{0, 0, 1}));
}

} // namespace
