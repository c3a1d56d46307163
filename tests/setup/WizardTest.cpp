// The wizard's pages and buttons along each road: standard, configured,
// uninstallation, licence refused, and Back after a choice.

#include "tests/setup/SetupFixture.h"

#include <QLabel>
#include <QPlainTextEdit>

namespace {

using WizardTest = SetupFixture;

// Used both as the button pressed in a licence dialog and as a control clicked on the licence
// page; either way the tests expect the wizard to end with 0.
constexpr int kNo = IDC_NO;

// Runs the wizard; `walk` drives it once the licence has been answered Oui
// from the welcome page.
int RunWizard(std::function<void(QDialog*)> walk, ModalAnswers::Action licence = SetupFixture::Press(IDC_YES))
{
    // Only one action is queued, for the sheet itself: the licence dialog is answered inside
    // NextThroughLicence with `licence`, and any other modal dialog that opens would find no
    // action left and fail the test.
    ModalAnswers answers{[walk, licence](QDialog* sheet) {
        // The welcome page's Next shows the agreement first.
        SetupFixture::NextThroughLicence(sheet, licence);
        walk(sheet);
    }};
    // The tests expect 1 once Finish is clicked and 0 when the licence is refused or its text is
    // missing.
    return CreateWizard(nullptr, setupInfo.hInst);
}

TEST_F(WizardTest, StandardGoesFromTheTypePageStraightToTheLastWithTheDefaultFolder)
{
    std::vector<QString> seen;
    const int result = RunWizard([&](QDialog* sheet) {
        EXPECT_EQ(sheet->windowTitle(), "Kalvor Install");
        // Each entry is the page number followed by its visible buttons, so "105BN" means page 105
        // showing Back and Next.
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
    // The standard choice goes from the type page (105) straight to the last page (101), so only
    // three pages are ever seen.
    EXPECT_EQ(seen, (std::vector<QString>{"104N", "105BN", "101BF"}));
    EXPECT_EQ(gLicenseAccepted, 1);
    EXPECT_EQ(setupInfo.iInstall_Type, IDC_STANDARD);
    EXPECT_EQ(setupInfo.pszDestPath, Dest());
    // With the standard type the first two components are on and the third is off.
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
        // All three boxes start checked for the configured type, so their checked states add up to
        // 3.
        EXPECT_EQ(IsDlgButtonChecked(page, IDC_OPTION1) + IsDlgButtonChecked(page, IDC_OPTION2)
                      + IsDlgButtonChecked(page, IDC_OPTION3),
                  3u);
        // Unchecking the second component is what gives 1, 0, 1 below.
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

// Picking uninstall turns Next into Finish on the type page itself, and going back to standard
// restores Next.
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

// Once the standard choice has dropped the folder and components pages, switching to configured no
// longer brings them back: Next goes to the last page, 4 pages remain and the folder stays Dest().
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

// Every road of Next and Back through the wizard, from the licence page:
// each ends on a page that exists, with the buttons of that page; the pages
// the standard choice removes go once and stay gone, and no later Next
// removes another. Clicks: N Next, B Back, S C U the type's radio buttons;
// after each, the page and its buttons (B Back, N Next, F Finish).
TEST_F(WizardTest, EveryRoadOfNextAndBackEndsOnAPageWithItsButtons)
{
    // One road: the clicks, the expected page-and-buttons entry after each click, the page count
    // at the end, the type after Finish, and the three component flags as digits such as "110".
    struct Road {
        const char* clicks;
        const char* trail;
        int pages; // the pages left in the wizard at the end
        int type;  // after Finish
        const char* components;
    };
    // For example, "N S N" gives 105BN after Next from the licence page, 105BN after choosing
    // standard, then 101BF; the standard choice has removed two pages, leaving 4. "N C N B U"
    // keeps 6 pages and "111", because only the standard Next removes pages and the configured
    // visit checked every component.
    const Road roads[] = {
        {"N S N", "105BN 105BN 101BF", 4, IDC_STANDARD, "110"},
        {"N C N N N", "105BN 105BN 107BN 103BN 101BF", 6, IDC_CONFIGURED, "111"},
        {"N U", "105BN 105BF", 6, IDC_UNINSTALL, "110"},
        // Back to the type page, then Next again: once, twice, three times.
        {"N S N B N", "105BN 105BN 101BF 105BN 101BF", 4, IDC_STANDARD, "110"},
        {"N S N B N B N", "105BN 105BN 101BF 105BN 101BF 105BN 101BF", 4, IDC_STANDARD, "110"},
        {"N S N B N B N B N", "105BN 105BN 101BF 105BN 101BF 105BN 101BF 105BN 101BF", 4, IDC_STANDARD, "110"},
        // The type changed after Back.
        {"N S N B C N", "105BN 105BN 101BF 105BN 105BN 101BF", 4, IDC_CONFIGURED, "111"},
        {"N S N B U", "105BN 105BN 101BF 105BN 105BF", 4, IDC_UNINSTALL, "110"},
        {"N C N B S N", "105BN 105BN 107BN 105BN 105BN 101BF", 4, IDC_STANDARD, "110"},
        {"N C N N B B S N B N", "105BN 105BN 107BN 103BN 107BN 105BN 105BN 101BF 105BN 101BF", 4, IDC_STANDARD, "110"},
        {"N C N N N B B B N N N", "105BN 105BN 107BN 103BN 101BF 103BN 107BN 105BN 107BN 103BN 101BF", 6,
         IDC_CONFIGURED, "111"},
        {"N C N B U", "105BN 105BN 107BN 105BN 105BF", 6, IDC_UNINSTALL, "111"},
        // Back to the licence page: its own buttons, whatever the type page left.
        {"N U B N", "105BN 105BF 104N 105BF", 6, IDC_UNINSTALL, "110"},
        {"N S N B B N N", "105BN 105BN 101BF 105BN 104N 105BN 101BF", 4, IDC_STANDARD, "110"},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.clicks);
        // setupInfo and gLicenseAccepted are shared by every road inside this one test, so each
        // road starts from a fresh state. The source file is set again because the reset clears
        // it.
        setupInfo = INSTALLINFO{};
        setupInfo.hInst.file = Source("setup");
        gLicenseAccepted = 0;
        QStringList trail;
        int pages = 0;
        const int result = RunWizard([&](QDialog* sheet) {
            // The clicks are single letters separated by spaces, so each split word is exactly one
            // click.
            for (const QString& click : QString(road.clicks).split(' ')) {
                if (click == "N")
                    Click(sheet, "next");
                else if (click == "B")
                    Click(sheet, "back");
                else
                    ClickControl(sheet, click == "S" ? IDC_STANDARD : click == "C" ? IDC_CONFIGURED : IDC_UNINSTALL);
                // The trail gets one entry after every click, radio clicks included, so the trail
                // has as many entries as the road has clicks.
                trail << QString::number(Page(sheet)) + Buttons(sheet);
            }
            // The page count is read while the sheet is still open, before Finish or Cancel closes
            // it.
            pages = static_cast<CPropertySheet*>(sheet)->PageCount();
            // A road that strands the wizard leaves only Cancel.
            Click(sheet, Button(sheet, "finish")->isVisible() ? "finish" : "cancel");
        });
        EXPECT_EQ(trail.join(' '), QString(road.trail));
        EXPECT_EQ(pages, road.pages);
        EXPECT_EQ(result, 1) << "Finish ends the wizard";
        EXPECT_EQ(setupInfo.iInstall_Type, road.type);
        // The three flags are printed side by side as digits so they can be compared with strings
        // such as "110".
        EXPECT_EQ(QString("%1%2%3")
                      .arg(setupInfo.iCustom_Options1)
                      .arg(setupInfo.iCustom_Options2)
                      .arg(setupInfo.iCustom_Options3),
                  road.components);
        // Uninstall roads are not checked for the folder; every other road must end with the
        // default folder, even after visiting the folder page.
        if (road.type != IDC_UNINSTALL) {
            EXPECT_EQ(setupInfo.pszDestPath, Dest());
        }
    }
}

// The components and the last page say what is true on this system: no
// restart, and each component named by what it does here.
TEST_F(WizardTest, ComponentsAndLastPageSayWhatIsTrueHere)
{
    // The texts of the three components, then the non-empty labels of the last page.
    QStringList components, ready;
    RunWizard([&](QDialog* sheet) {
        Click(sheet, "next");
        ClickControl(sheet, IDC_CONFIGURED);
        Click(sheet, "next");
        Click(sheet, "next");
        auto* page = static_cast<CPropertySheet*>(sheet)->CurrentPage();
        for (int id : {IDC_OPTION1, IDC_OPTION2, IDC_OPTION3})
            components << GetDlgItemText(page, id);
        Click(sheet, "next");
        // Labels with no text are skipped, so only the shown sentences are compared.
        for (QLabel* label : static_cast<CPropertySheet*>(sheet)->CurrentPage()->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                ready << label->text();
        // Cancel closes the wizard here; the result is not checked in this test.
        Click(sheet, "cancel");
    });
    EXPECT_EQ(components,
              (QStringList{"Les applications principales.", "Les librairies Qt 6 et C++ (fournies par le système).",
                           "L'inscription du pilote de classeurs Excel 97-2003 (*.xls)."}));
    EXPECT_EQ(ready, (QStringList{"Le programme d'installation est prêt à copier les fichiers.",
                                  "Pour installer maintenant cliquez Terminer\nou appuyez sur Entrer.\n\n"
                                  "Pour sortir sans installer cliquez Annuler.",
                                  "Aucun redémarrage n'est nécessaire après l'installation :\n"
                                  "tous les paramètres sont pris en compte aussitôt."}));
}

// The walk is empty because the sheet's pages are never reached. The licence action records the
// question's labels and then answers No.
TEST_F(WizardTest, LicenceRefusedEndsTheWizard)
{
    std::vector<SeenDialog> seen;
    // The second argument replaces the default licence answer (Yes).
    const int result = RunWizard([&](QDialog*) {}, [&](QDialog* dlg) {
        SeenDialog d;
        for (QLabel* l : dlg->findChildren<QLabel*>())
            d.labels << l->text();
        seen.push_back(d);
        Press(kNo)(dlg);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(gLicenseAccepted, 0);
    // Exactly one licence dialog must have been seen.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].labels.contains("Acceptez-vous tous les termes de cet accord de licence?"));
}

// The licence dialog gets the default Yes answer; clicking the No control on the licence page must
// still end the wizard without accepting.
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
    // Without its text file the licence dialog must never open, so the licence action fails the
    // test if it runs.
    QFile::remove(Source("license.txt"));
    const int result = RunWizard([&](QDialog*) {}, [](QDialog*) { ADD_FAILURE() << "no agreement without its text"; });
    EXPECT_EQ(result, 0);
    // Only the error box is expected: one message with the missing path and the error caption.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].text, "Error opening license file: " + Source("license.txt"));
    EXPECT_EQ(m_messages[0].caption, "Kalvor Install Error");
}

// Folders the folder page refuses, each with its message; the page stays.
TEST_F(WizardTest, FolderPageRefusesWhatCannotBeTheFolder)
{
    // A plain file that exists, so that naming it as the folder can be refused.
    WriteFile(m_root.path() + "/afile", "x");
    // Each case pairs a folder with a part of the message it must produce: empty, relative, a
    // parent folder that does not exist, an existing file, and a character the folder may not
    // hold.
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
            // Cleared for each case so that the count checks the messages of that case alone.
            m_messages.clear();
            SetDlgItemText(static_cast<CPropertySheet*>(sheet)->CurrentPage(), IDC_DESTINATION, folder);
            Click(sheet, "next");
            // A refused folder keeps the wizard on the folder page.
            EXPECT_EQ(Page(sheet), IDD_DESTINATION) << folder.toStdString();
            ASSERT_EQ(m_messages.size(), 1u) << folder.toStdString();
            EXPECT_TRUE(m_messages[0].text.contains(reason)) << m_messages[0].text.toStdString();
        }
        Click(sheet, "cancel");
    });
}

// Clicking each box once unchecks all three, since the configured type starts with every component
// checked.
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
        // Checking the third box again is enough for Next to go on, and the flags stay 0, 0, 1
        // after Cancel.
        ClickControl(sheet, IDC_OPTION3);
        Click(sheet, "next");
        EXPECT_EQ(Page(sheet), IDD_INSTALL);
        Click(sheet, "cancel");
    });
    EXPECT_EQ((std::vector<int>{setupInfo.iCustom_Options1, setupInfo.iCustom_Options2, setupInfo.iCustom_Options3}),
              (std::vector<int>{0, 0, 1}));
}

} // namespace
