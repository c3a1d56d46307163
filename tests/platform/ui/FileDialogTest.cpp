/*
 * Tests the file dialog wrapper and the date picker binding. Each file-dialog test builds a
 * CFileDialog from an open/save flag, a default extension, a proposed name, flags and a
 * bar-separated filter. It then either inspects the request the dialog would show, or runs DoModal
 * against the answers queued in FileDialogAnswers, which also records each request shown.
 * MessageRecorder captures the message boxes raised meanwhile and supplies their reply. The
 * InTempFolder fixture makes a fresh temporary folder current so relative answers land inside it,
 * and the date tests compare a small dialog's bound seconds value with times computed by mktime.
 */
#include "platform/ui/DatePicker.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FileDialog.h"
#include "tests/support/FileDialogAnswers.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/QtPrinters.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>
#include <deque>

namespace {

// Runs the test in a fresh temporary folder made current, and goes back.
class InTempFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Checked before the current folder is changed, so a failed creation stops the test
        // without moving away from the previous folder.
        ASSERT_TRUE(m_dir.isValid());
        // Kept for TearDown, because the dialog itself moves the current folder when a choice is
        // made without OFN_NOCHANGEDIR.
        m_previous = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
    }
    void TearDown() override { QDir::setCurrent(m_previous); }
    // Builds absolute paths because the dialog's results are absolute, so expected values can be
    // compared directly.
    QString Path(const QString& name) const { return QDir(m_dir.path()).absoluteFilePath(name); }
    // Opening write-only creates an empty file; an ASSERT inside this helper returns only from
    // Touch, not from the calling test.
    void Touch(const QString& name) const
    {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QTemporaryDir m_dir;
    QString m_previous;
};

} // namespace

TEST(FileFilter, ParsesTheBarSeparatedForm)
{
    struct Case {
        QString text;
        std::vector<FileFilter> expected;
    };
    // The list ends at the first "||" or empty pattern: "A|*.a||B|*.b||" keeps only A, and
    // "A||B|*.b||" gives nothing because A's pattern is empty.
    const std::vector<Case> cases = {
        {"Fichier Mesures (*.kvr)|*.kvr||", {{"Fichier Mesures (*.kvr)", {"*.kvr"}}}},
        {"Images (GIF,BMP)|*.gif;*.bmp;*.jpeg||", {{"Images (GIF,BMP)", {"*.gif", "*.bmp", "*.jpeg"}}}},
        {"A|*.a|B|*.b||", {{"A", {"*.a"}}, {"B", {"*.b"}}}},
        {"A|*.a", {{"A", {"*.a"}}}},                    // no terminator
        {"A|*.a||B|*.b||", {{"A", {"*.a"}}}},           // nothing after the terminator
        {"A||B|*.b||", {}},                             // an empty pattern ends the list
        {"", {}},
        {"A| *.a ; ;*.b |", {{"A", {"*.a", "*.b"}}}},   // blanks and empty patterns dropped
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseFileFilter(c.text), c.expected) << c.text.toStdString();
}

TEST_F(InTempFolder, RequestStartsInTheCurrentFolderUnlessTheNameOrTheCallerSaysOtherwise)
{
    // Created so that names with a "sub" folder part point at an existing folder.
    ASSERT_TRUE(QDir().mkpath("sub"));
    const QString here = QDir::currentPath();
    struct Case {
        QString fileName;
        QString initialDir;
        QString folder;
        QString proposed;
    };
    // A folder in the name becomes the start folder and only the last part is proposed, so
    // "sub/Dupont.kvr" gives here/sub and "Dupont.kvr". A non-empty initial folder overrides the
    // name's folder, and a relative one such as "sub" resolves against the current folder.
    const std::vector<Case> cases = {
        {"", "", here, ""},
        {"Dupont.kvr", "", here, "Dupont.kvr"},
        {"sub/Dupont.kvr", "", here + "/sub", "Dupont.kvr"},
        {"sub\\Dupont.kvr", "", here + "/sub", "Dupont.kvr"},   // the platform's separator
        {here + "/sub/x.kvr", "", here + "/sub", "x.kvr"},
        {"sub/x.kvr", here, here, "x.kvr"},                      // the caller's folder wins
        {"", "sub", here + "/sub", ""},
    };
    for (const Case& c : cases) {
        // A save dialog (first argument false) with no title set, hence the expected default title
        // "Enregistrer sous".
        CFileDialog dlg(false, "kvr", c.fileName, OFN_HIDEREADONLY, "Fichier Mesures (*.kvr)|*.kvr||");
        // Set after construction and before Request, which reads it.
        dlg.m_strInitialDir = c.initialDir;
        const FileDialogRequest req = dlg.Request();
        EXPECT_EQ(req.initialFolder, c.folder) << c.fileName.toStdString();
        EXPECT_EQ(req.proposedName, c.proposed) << c.fileName.toStdString();
        EXPECT_FALSE(req.open);
        EXPECT_EQ(req.defaultExt, "kvr");
        EXPECT_EQ(req.title, "Enregistrer sous");
    }
    // The default extension is given here with a leading dot and comes back without it, as "sce".
    CFileDialog open(true, ".sce", "", OFN_HIDEREADONLY, "Fichiers scénario (*.sce)|*.sce||");
    open.m_strTitle = "Choix du Scénario :";
    EXPECT_EQ(open.Request().title, "Choix du Scénario :");
    EXPECT_EQ(open.Request().defaultExt, "sce");
    EXPECT_TRUE(open.Request().open);
}

TEST_F(InTempFolder, ChosenNamesAreMadeAbsoluteAndTakeTheDefaultExtension)
{
    struct Case {
        QString answer;
        QString path;
        QString name, title, ext;
    };
    // "Dupont.txt" gets ".kvr" appended because "txt" is not the filter's. In "a.b/c" the dot
    // belongs to a folder, so "c" has no extension. "x/../y" is normalised before the extension is
    // added.
    const std::vector<Case> cases = {
        {"Dupont", Path("Dupont.kvr"), "Dupont.kvr", "Dupont", "kvr"},
        {"Dupont.kvr", Path("Dupont.kvr"), "Dupont.kvr", "Dupont", "kvr"},
        {"Dupont.txt", Path("Dupont.txt.kvr"), "Dupont.txt.kvr", "Dupont.txt", "kvr"},   // not the filter's
        {"a.b/c", Path("a.b/c.kvr"), "c.kvr", "c", "kvr"},
        {Path("x/../y"), Path("y.kvr"), "y.kvr", "y", "kvr"},
    };
    for (const Case& c : cases) {
        FileDialogAnswers answers({c.answer});
        // OFN_NOCHANGEDIR keeps the current folder fixed, so the following cases still resolve
        // against the temporary folder.
        CFileDialog dlg(false, "kvr", "", OFN_HIDEREADONLY | OFN_NOCHANGEDIR, "M|*.kvr||");
        ASSERT_EQ(dlg.DoModal(), IDOK) << c.answer.toStdString();
        EXPECT_EQ(dlg.GetPathName(), c.path);
        EXPECT_EQ(dlg.GetFileName(), c.name);
        EXPECT_EQ(dlg.GetFileTitle(), c.title);
        EXPECT_EQ(dlg.GetFileExt(), c.ext);
    }
}

// The save dialogs of the programs, with their filters and default
// extensions: a name keeps its extension only when the filter lists it.
TEST_F(InTempFolder, SaveDialogsAddTheDefaultExtensionUnlessTheNameEndsWithOneOfTheFilter)
{
    const QString capture = "Images (BMP)|*.bmp||";
    const QString measures = "Fichier Mesures (*.kvr)|*.kvr|Tous les fichiers (*.*)|*.*||";
    const QString scenarios = "Fichiers Kalpen (*.sce)|*.sce|Tous les fichiers (*.*)|*.*||";
    struct Case {
        QString filter, ext, answer, name;
    };
    // Whatever follows the last dot counts as an extension only when the filter lists it. "Angle
    // 12.50 " therefore keeps its trailing blank and gains ".bmp", and "mesure.2026" gains ".kvr".
    const std::vector<Case> cases = {
        {capture, "bmp", "Angle 12.50 ", "Angle 12.50 .bmp"},   // ".50 " is no extension of the filter
        {capture, "bmp", "Capture", "Capture.bmp"},
        {capture, "bmp", "vue.BMP", "vue.BMP"},                 // case does not matter
        {capture, "bmp", "vue.bmp", "vue.bmp"},
        {capture, "bmp", "vue.jpg", "vue.jpg.bmp"},
        {capture, "bmp", "D -3.46 ", "D -3.46 .bmp"},
        {capture, "bmp", "fin.", "fin.bmp"},                    // a final dot asks for the default one
        {measures, "kvr", "mesure.2026", "mesure.2026.kvr"},    // "*.*" lists no extension
        {measures, "kvr", "Dupont_20010315_rx1_c0.kvr", "Dupont_20010315_rx1_c0.kvr"},
        {measures, "kvr", "Dupont.KVR", "Dupont.KVR"},
        {scenarios, "sce", "Hanche V2.1", "Hanche V2.1.sce"},
        {scenarios, "sce", "Hanche.sce", "Hanche.sce"},
        {"Deux|*.a;*.b||", "a", "x.B", "x.B"},                   // any of the filter's extensions
    };
    for (const Case& c : cases) {
        FileDialogAnswers answers({c.answer});
        CFileDialog dlg(false, c.ext, "", OFN_HIDEREADONLY | OFN_NOCHANGEDIR, c.filter);
        ASSERT_EQ(dlg.DoModal(), IDOK) << c.answer.toStdString();
        EXPECT_EQ(dlg.GetPathName(), Path(c.name)) << c.answer.toStdString();
    }
}

// An open dialog completes only a name without an extension.
TEST_F(InTempFolder, OpenDialogsCompleteOnlyANameWithoutExtension)
{
    struct Case {
        QString answer, name;
    };
    // Unlike a save dialog, an open dialog leaves "Hanche.old" alone even though the filter does
    // not list "old".
    const std::vector<Case> cases = {{"Hanche", "Hanche.sce"}, {"Hanche.old", "Hanche.old"}};
    for (const Case& c : cases) {
        FileDialogAnswers answers({c.answer});
        CFileDialog dlg(true, "sce", "", OFN_HIDEREADONLY | OFN_NOCHANGEDIR, "S|*.sce||");
        ASSERT_EQ(dlg.DoModal(), IDOK) << c.answer.toStdString();
        EXPECT_EQ(dlg.GetPathName(), Path(c.name)) << c.answer.toStdString();
    }
}

TEST_F(InTempFolder, CancelGivesNoPath)
{
    // A dismissed dialog (no value) and a blank answer both end in IDCANCEL with an empty path.
    for (const std::optional<QString>& answer : {std::optional<QString>(), std::optional<QString>("  ")}) {
        FileDialogAnswers answers({answer});
        CFileDialog dlg(true, "kvr", "", OFN_HIDEREADONLY, "M|*.kvr||");
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_TRUE(dlg.GetPathName().isEmpty());
    }
}

TEST_F(InTempFolder, SavingOverAFileAsksFirstAndNoAsksAgain)
{
    Touch("old.kvr");
    // Every message box is answered IDNO, so the overwrite of "old" is refused and the dialog asks
    // again, taking "new".
    MessageRecorder rec(IDNO);
    FileDialogAnswers answers({"old", "new"});
    CFileDialog dlg(false, "kvr", "", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "M|*.kvr||");
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetPathName(), Path("new.kvr"));
    ASSERT_EQ(rec.Count(), 1);
    EXPECT_EQ(rec.Texts()[0], "old.kvr existe déjà.\nVoulez-vous le remplacer ?");
    EXPECT_EQ(rec.Types()[0], MB_YESNO | MB_ICONEXCLAMATION);

    // IDYES accepts the overwrite, so "old" is kept as "old.kvr" on the first answer.
    rec.SetAnswer(IDYES);
    FileDialogAnswers again({"old"});
    CFileDialog yes(false, "kvr", "", OFN_OVERWRITEPROMPT, "M|*.kvr||");
    ASSERT_EQ(yes.DoModal(), IDOK);
    EXPECT_EQ(yes.GetPathName(), Path("old.kvr"));
}

TEST_F(InTempFolder, OpeningAMissingFileIsRefusedWhenTheFileMustExist)
{
    Touch("there.kvr");
    // The missing file is reported once, then the dialog asks again and takes the existing file.
    MessageRecorder rec;
    FileDialogAnswers answers({"missing.kvr", "there.kvr"});
    CFileDialog dlg(true, "kvr", "", OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "M|*.kvr||");
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetPathName(), Path("there.kvr"));
    EXPECT_EQ(rec.Count(), 1);
    EXPECT_TRUE(rec.Last().contains("missing.kvr"));
}

// A name with "*" or "?" filters an open dialog's list: it is never the
// file chosen, and the dialog goes on with the same request.
TEST_F(InTempFolder, OpenDialogsTakeANameWithAWildcardAsAFilterAndGoOn)
{
    Touch("vue.bmp");
    // Both flag sets behave alike: a wildcard answer is not checked for existence, so no message
    // is raised either way.
    for (unsigned int flags : {unsigned(OFN_HIDEREADONLY), unsigned(OFN_HIDEREADONLY | OFN_FILEMUSTEXIST)}) {
        MessageRecorder rec;
        FileDialogAnswers answers({"*", "*.bmp", "v?e.bmp", "sub/*.gif;*.bmp", "vue.bmp"});
        CFileDialog dlg(true, "", "", flags, "Images (BMP,GIF)|*.bmp;*.gif||");
        ASSERT_EQ(dlg.DoModal(), IDOK) << flags;
        EXPECT_EQ(dlg.GetPathName(), Path("vue.bmp")) << flags;
        EXPECT_EQ(rec.Count(), 0) << flags;
        // Four wildcard answers re-show the dialog and the fifth is accepted, which gives five
        // requests, all carrying the caller's flags unchanged.
        ASSERT_EQ(answers.Requests().size(), 5u) << flags;
        for (const FileDialogRequest& req : answers.Requests())
            EXPECT_EQ(req.flags, flags);
    }
}

TEST_F(InTempFolder, TheCurrentFolderFollowsTheChoiceUnlessTold)
{
    // Only the folder exists; an open dialog without OFN_FILEMUSTEXIST accepts the absent a.bmp.
    ASSERT_TRUE(QDir().mkpath("Radios"));
    const QString here = QDir::currentPath();
    {
        FileDialogAnswers answers({"Radios/a.bmp"});
        CFileDialog dlg(true, "", "", OFN_HIDEREADONLY | OFN_NOCHANGEDIR, "I|*.bmp||");
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(QDir::currentPath(), here);
    }
    {
        FileDialogAnswers answers({"Radios/a.bmp"});
        // Without OFN_NOCHANGEDIR the current folder becomes the chosen file's folder; TearDown
        // restores it.
        CFileDialog dlg(true, "", "", OFN_HIDEREADONLY, "I|*.bmp||");
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(QDir::currentPath(), Path("Radios"));
    }
}

// ---- date picker

namespace {

// Control identifier shared by AddControl, DDX and GetDlgItem.
enum { kDate = 1025 };

class DateDlg : public CDialog {
public:
    DateDlg() : CDialog(140) {}
    int64_t m_date = 0;
    // qobject_cast yields null when the control is not a QDateEdit, which the test checks before
    // using it.
    QDateEdit* Picker() const { return qobject_cast<QDateEdit*>(GetDlgItem(kDate)); }

protected:
    // Registers the picker under kDate, and DoDataExchange binds that control to m_date in both
    // directions.
    void BuildControls(QDialog* pWnd) override { AddControl(kDate, CreateDatePicker(pWnd)); }
    void DoDataExchange(CDataExchange* pDX) override { DDX_DateTimeCtrl(pDX, kDate, m_date); }
};

// Seconds of a local time, through the C library rather than Qt.
int64_t LocalSeconds(int y, int mo, int d, int h, int mi, int s)
{
    // Zero-initialised so unset fields are not garbage. tm_isdst = -1 lets mktime decide daylight
    // saving, so the result matches the local clock time on either side of a change.
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    t.tm_isdst = -1;
    return int64_t(std::mktime(&t));
}

} // namespace

TEST(DatePicker, ShowsTheLocalDateAndKeepsTheTimeOfDay)
{
    struct Case {
        int y, mo, d, h, mi, s;   // held by the member
        QDate picked;             // chosen in the control
    };
    // Each case holds a local time and a day picked in the control. For example, 2001-03-15
    // 10:30:05 with the 16th picked must become 2001-03-16 10:30:05, and the other cases cross a
    // year end and leave a leap day.
    const std::vector<Case> cases = {
        {2001, 3, 15, 10, 30, 5, QDate(2001, 3, 16)},
        {1999, 12, 31, 23, 59, 59, QDate(2000, 1, 1)},
        {2020, 2, 29, 0, 0, 0, QDate(2021, 2, 28)},
        {1970, 1, 5, 12, 0, 0, QDate(1970, 1, 5)},
    };
    for (const Case& c : cases) {
        DateDlg dlg;
        dlg.m_date = LocalSeconds(c.y, c.mo, c.d, c.h, c.mi, c.s);
        // Create has to load m_date into the control, as the next checks expect.
        ASSERT_TRUE(dlg.Create(140, nullptr));
        ASSERT_NE(dlg.Picker(), nullptr);
        EXPECT_TRUE(dlg.Picker()->calendarPopup());
        EXPECT_EQ(dlg.Picker()->date(), QDate(c.y, c.mo, c.d));
        dlg.Picker()->setDate(c.picked);
        // UpdateData(true) reads the control back into m_date, replacing only the date part.
        ASSERT_TRUE(dlg.UpdateData(true));
        EXPECT_EQ(dlg.m_date, LocalSeconds(c.picked.year(), c.picked.month(), c.picked.day(), c.h, c.mi, c.s));
        // Destroyed so each case starts from a new dialog.
        dlg.DestroyWindow();
    }
}

TEST(DatePicker, ValuesOutsideThirtyTwoBitsAreBroughtIntoRange)
{
    struct Case {
        int64_t held;
        QDate shown;
    };
    // A value before 1970 is shown as 1970-01-02, and 2^40 seconds, past the 32-bit range, is
    // shown as 2038-01-17.
    const std::vector<Case> cases = {
        {-86400 * 400, QDate(1970, 1, 2)},
        {int64_t(1) << 40, QDate(2038, 1, 17)},
    };
    for (const Case& c : cases) {
        DateDlg dlg;
        dlg.m_date = c.held;
        ASSERT_TRUE(dlg.Create(140, nullptr));
        EXPECT_EQ(dlg.Picker()->date(), c.shown);
        dlg.Picker()->setDate(QDate(2005, 6, 7));
        ASSERT_TRUE(dlg.UpdateData(true));
        // Midnight of the day chosen, since the held time of day meant nothing.
        EXPECT_EQ(dlg.m_date, LocalSeconds(2005, 6, 7, 0, 0, 0));
        // Whatever was held, the value written back stays within signed 32 bits.
        EXPECT_LE(dlg.m_date, int64_t(INT32_MAX));
        dlg.Picker()->setDate(QDate(2100, 1, 1));   // beyond the range: the control refuses
        // The refused date leaves the control at its latest allowed day.
        EXPECT_EQ(dlg.Picker()->date(), QDate(2038, 1, 17));
        dlg.DestroyWindow();
    }
}
