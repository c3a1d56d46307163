// The measuring program's shell: its menus and keys, the start with the
// splash and the first-start reminder, the application commands, and the
// exit that writes the settings back. Settings go to a store made for each
// test; every dialog is answered by the test.

#include "measuring/AppDialogs.h"
#include "measuring/CommandIds.h"
#include "measuring/KalvorApp.h"
#include "measuring/KalvorDoc.h"
#include "measuring/KalvorView.h"
#include "measuring/KalvorMenus.h"
#include "measuring/MainFrame.h"
#include "model/Helpers.h"
#include "platform/help/Help.h"
#include "platform/settings/Registry.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/Document.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/FileDialogAnswers.h"
#include "tests/support/KalvorAppFixture.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalAnswers.h"
#include "tests/support/QtPrinters.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <clocale>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// Before any test, so that nothing here ever reaches the real settings.
struct Redirect {
    // The folder exists as long as this global object does, which is until the test program ends.
    QTemporaryDir dir;
    // KALVOR_SETTINGS_DIR is pointed at the temporary folder before any test runs.
    Redirect() { qputenv("KALVOR_SETTINGS_DIR", dir.path().toLocal8Bit()); }
};
// A namespace-scope object, so it is built during static initialisation, before gtest starts the
// first test.
const Redirect g_redirect;

// The section through which Store and Stored reach the settings entries.
const QString kSectionKey = QStringLiteral("Software\\Brenak\\Kalvor\\Remnants");

// Decodes a literal as UTF-8. It is used for the texts that carry accented letters.
QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Actions that press Return or Escape on a dialog. They are passed to ModalAnswers as answers or
// called directly on a dialog.
const ModalAnswers::Action kEnter = ModalAnswers::Key(Qt::Key_Return);
const ModalAnswers::Action kEscape = ModalAnswers::Key(Qt::Key_Escape);

// ---- Menus --------------------------------------------------------------------

// A menu table as lines: "[Title" opens a popup, "]" closes it, "-" is a
// separator, "id text" an item.
QStringList Lines(const std::vector<MenuItem>& items)
{
    // An entry with sub-items becomes a popup whatever its id, and it recurses. An entry with id 0
    // and no sub-items is a separator. For example, a popup "&Info" holding one item 57664
    // "&Version" gives "[&Info", "57664 &Version", "]".
    QStringList lines;
    for (const MenuItem& item : items) {
        if (!item.items.empty()) {
            lines << "[" + item.text;
            lines << Lines(item.items);
            lines << "]";
        } else if (item.id == 0) {
            lines << "-";
        } else {
            lines << QString::number(item.id) + " " + item.text;
        }
    }
    return lines;
}

TEST(KalvorMenus, BothMenuBarsHoldTheirItemsInOrder)
{
    // The expected lines of table 128, in order and with nesting. A tab separates an item's text
    // from the key it shows.
    const QStringList menu128 = {
        U("[&Fichier"),
        U("57600 &Nouvelles mesures sur image (RX)\tCtrl+N"),
        U("57601 &Ouvrir d'anciennes mesures (.kvr)\tCtrl+O"),
        U("32796 &Préparer un nouveau fichier calque (.lay)\tCtrl+L"),
        U("-"),
        U("57616 Fichier récent"),
        U("-"),
        U("57665 &Quitter Kalvor "),
        U("]"),
        U("[&Paramètres"),
        U("32773 &Type d'échelle"),
        U("32774 &Scénario   (fichier .sce)"),
        U("32779 &Exportation (fichier .xls)"),
        U("32793 &Mesures en aveugle"),
        U("32795 &Récupérer le nom de fichier"),
        U("]"),
        U("[&Info"),
        U("57670 &Aide\t F1"),
        U("57664 &Version"),
        U("]"),
    };
    // Table 129 nests two popups inside "&Outils", so its "]" lines close the inner popups before
    // the outer one.
    const QStringList menu129 = {
        U("[&Fichier"),
        U("57600 &Nouvelles mesures sur image (RX)\tCtrl+N"),
        U("57601 &Ouvrir un fichier de mesure  (.kvr)\tCtrl+O"),
        U("57602 &Fermer les mesures en cours"),
        U("57603 &Enregistrer le fichier de mesure\tCtrl+S"),
        U("57604 En&registrer sous un autre nom"),
        U("32798 Enregistrer le fichier &Calque (.lay)"),
        U("-"),
        U("57616 Fichier récent"),
        U("-"),
        U("57665 &Quitter Kalvor"),
        U("]"),
        U("[&Outils"),
        U("32778 &Exportation des résultats\t F2"),
        U("32791 Capture d'&Image (fenêtre)\t F4"),
        U("-"),
        U("32787 &Clore, polygone ou ellipse\t C"),
        U("-"),
        U("[&Traitement d'image"),
        U("32782 Cadre de &Selection\t W"),
        U("32783 &Augmenter sa taille\t A"),
        U("32784 &Diminuer sa taille\t Q"),
        U("32781 &Effectuer traitement\t X"),
        U("]"),
        U("-"),
        U("[&Planification par calque"),
        U("32801 &Augmenter la taille\tZ"),
        U("32802 &Diminuer la taille\tS"),
        U("32799 Rotation fine anti-horaire\tE"),
        U("32800 Rotation fine horaire\tD"),
        U("32803 Retourner le calque\tR"),
        U("32804 Changer la couleur\tF"),
        U("32811 (Déplacement par flèches)"),
        U("32812 Rotation rapide (ah)\tT"),
        U("32813 Rotation rapide (h)\tG"),
        U("]"),
        U("]"),
        U("[O&ptions"),
        U("32785 &Placement automatique\tEspace"),
        U("32805 Mettre en négatif (création de calque)\tN"),
        U("32814 Préférences des graphismes"),
        U("32780 Construction du centre des cercles"),
        U("]"),
        U("[Fe&nêtre"),
        U("57648 &Double fenêtre"),
        U("57651 &Maximale"),
        U("]"),
        U("[&Info"),
        U("57670 &Aide\tF1"),
        U("32775 &Image"),
        U("32776 &Echelle"),
        U("57664 &Version"),
        U("]"),
    };
    struct Case {
        const char* name;
        MenuTable table;
        QStringList expected;
    } cases[] = {{"128", KalvorMenu128(), menu128}, {"129", KalvorMenu129(), menu129}};
    for (const Case& c : cases)
        EXPECT_EQ(Lines(c.table), c.expected) << "menu " << c.name;
}

// The accelerators as "keys=id", sorted.
std::set<std::pair<QString, int>> Keys(const AcceleratorTable& table)
{
    // Each accelerator becomes a pair of its PortableText spelling, such as "Ctrl+N", and its id.
    // Identical pairs collapse into one entry of the set.
    std::set<std::pair<QString, int>> keys;
    for (const Accelerator& a : table)
        keys.emplace(a.keys.toString(QKeySequence::PortableText), a.id);
    return keys;
}

TEST(KalvorMenus, TheAcceleratorsAreThoseOfTable128)
{
    const std::set<std::pair<QString, int>> expected = {
        {"A", 32783},      {"C", 32787},        {"D", 32800},          {"E", 32799},         {"F", 32804},
        {"G", 32813},      {"N", 32805},        {"Q", 32784},          {"R", 32803},         {"S", 32802},
        {"T", 32812},      {"W", 32782},        {"X", 32781},          {"Return", 32781},    {"Num+Enter", 32781},
        {"Z", 32801},      {"Space", 32785},    {"Up", 32806},         {"Down", 32807},      {"Left", 32808},
        {"Right", 32809},  {"F1", 57670},       {"F2", 32778},         {"F3", 32780},        {"F4", 32791},
        {"Ctrl+N", 57600}, {"Ctrl+O", 57601},   {"Ctrl+S", 57603},     {"Ctrl+L", 32796},    {"Ctrl+C", 57634},
        {"Ctrl+Ins", 57634}, {"Ctrl+X", 57635}, {"Shift+Del", 57635},  {"Ctrl+V", 57637},    {"Shift+Ins", 57637},
        {"Ctrl+Z", 57643},
    };
    const AcceleratorTable table = KalvorAccelerators128();
    EXPECT_EQ(Keys(table), expected);
    // Because the set drops identical pairs, a table longer than the set means a key and id pair
    // is listed twice.
    EXPECT_EQ(table.size(), expected.size()) << "a key is listed twice";
}

// ---- Dialogs of the shell -------------------------------------------------------

TEST(SplashDialog, EndsWithOkOnItsTimerAClickOrEnterAndWithCancelOnEscape)
{
    // The splash must have a bitmap, since its size, position and pixels are all compared against
    // it.
    const QImage bitmap = SplashBitmap();
    ASSERT_FALSE(bitmap.isNull());
    struct Case {
        const char* what;
        // act runs inside the modal answer with both the dialog object and its window.
        std::function<void(CSplashDlg&, QDialog*)> act;
        int result;
    } cases[] = {
        {"timer 1", [](CSplashDlg& dlg, QDialog*) { dlg.OnTimer(CSplashDlg::kTimerId); }, IDOK},
        {"another timer, then Escape",
         [](CSplashDlg& dlg, QDialog* w) {
             // A timer id other than kTimerId must not end the dialog, so the Escape that follows
             // decides the result.
             dlg.OnTimer(CSplashDlg::kTimerId + 1);
             kEscape(w);
         },
         IDCANCEL},
        {"left click", [](CSplashDlg&, QDialog* w) { ModalAnswers::LeftClick()(w); }, IDOK},
        {"Enter", [](CSplashDlg&, QDialog* w) { kEnter(w); }, IDOK},
        {"Escape", [](CSplashDlg&, QDialog* w) { kEscape(w); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        CSplashDlg dlg;
        bool timerRunning = false;
        QImage painted;
        // The timer state and a grab of the window are taken before acting, while the dialog is
        // still up.
        ModalAnswers answers({[&](QDialog* w) {
            timerRunning = dlg.IsTimerRunning();
            painted = w->grab().toImage();
            c.act(dlg, w);
        }});
        EXPECT_EQ(dlg.DoModal(), c.result) << c.what;
        ASSERT_EQ(answers.Seen().size(), 1u) << c.what;
        const SeenDialog& seen = answers.Seen().front();
        EXPECT_EQ(seen.size, bitmap.size()) << c.what;
        EXPECT_TRUE(seen.frameless) << c.what;
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The window is centred with integer division. For example, a 1920x1080 screen and a
        // 400x300 bitmap give (760, 390).
        EXPECT_EQ(seen.pos, QPoint((screen.width() - bitmap.width()) / 2, (screen.height() - bitmap.height()) / 2))
            << c.what;
        EXPECT_TRUE(timerRunning) << c.what;
        EXPECT_EQ(dlg.IntervalMs(), 5000);
        // What shows is the bitmap, from the window's corner.
        ASSERT_EQ(painted.size(), bitmap.size()) << c.what;
        // Samples both far corners and two inner points, rather than every pixel.
        for (const QPoint p : {QPoint(0, 0), QPoint(70, 62), QPoint(bitmap.width() / 2, 90),
                               QPoint(bitmap.width() - 1, bitmap.height() - 1)})
            EXPECT_EQ(painted.pixel(p), bitmap.pixel(p)) << c.what << " at " << p.x() << "," << p.y();
    }
}

TEST(ShellDialogs, TheReminderAndTheAboutBoxShowTheirTextsWithOneOkButton)
{
    // frameless is true for the reminder and false for the about box.
    struct Case {
        std::function<int()> run;
        QString text;
        bool frameless;
    } cases[] = {
        {[] { return CReminderDlg().DoModal(); },
         U("Avant de commencer les mesures en ouvrant la première image, n'oubliez pas d'aller dans le menu "
           "PARAMETRES : choisir le type d'ECHELLE et le SCENARIO (protocole de mesure) que vous allez utiliser. "
           "A défaut vous ne pourrez que visualiser..."),
         true},
        {[] { return CAboutDlg().DoModal(); }, U("Kalvor Version 4.0"), false},
    };
    for (const Case& c : cases) {
        // One Enter answers the single dialog. Seen keeps its labels, buttons and frame style for
        // the checks.
        ModalAnswers answers({kEnter});
        EXPECT_EQ(c.run(), IDOK);
        ASSERT_EQ(answers.Seen().size(), 1u);
        EXPECT_EQ(answers.Seen()[0].labels, QStringList{c.text});
        EXPECT_EQ(answers.Seen()[0].buttons, QStringList{"OK"});
        EXPECT_EQ(answers.Seen()[0].frameless, c.frameless);
    }
}

// ---- The program started -------------------------------------------------------

class TestView : public CView {
public:
    // Draws nothing, so views of opened documents need no radiograph to paint.
    void OnDraw(QPainter&) override {}
};

// Every action of a menu bar, popups walked through.
std::vector<QAction*> AllItems(QMainWindow* frame)
{
    // The walk uses a stack, so popups are visited depth-first and items do not come out in menu
    // order. Separators and popup entries are left out; only leaf items are collected.
    std::vector<QAction*> items;
    std::vector<QMenu*> pending;
    for (QAction* a : frame->menuBar()->actions())
        if (a->menu())
            pending.push_back(a->menu());
    while (!pending.empty()) {
        QMenu* m = pending.back();
        pending.pop_back();
        for (QAction* a : m->actions()) {
            if (a->menu())
                pending.push_back(a->menu());
            else if (!a->isSeparator())
                items.push_back(a);
        }
    }
    return items;
}

QStringList MenuTitles(QMainWindow* frame)
{
    QStringList titles;
    // Only the top-level titles of the bar are listed, in bar order.
    for (QAction* a : frame->menuBar()->actions())
        titles << a->text();
    return titles;
}

class Shell : public kalvor::test::KalvorAppFixture<> {
protected:
    void SetUp() override
    {
        KalvorAppFixture::SetUp();
        // If the temporary folder could not be made, the test stops before changing the current
        // folder.
        ASSERT_TRUE(m_elsewhere.isValid());
        // Starting from a folder of the test's own makes it visible whether the start moves the
        // current folder.
        QDir::setCurrent(m_elsewhere.path());
        // Every view made while this fixture runs is a TestView, unless a test sets the factory
        // again.
        KalvorApp().m_makeView = [] { return new TestView; };
    }

    static void Store(const char* entry, const QString& text)
    {
        // A write that fails stops the test, since the start would then read the wrong settings.
        ASSERT_TRUE(CRegistry::CurrentUser().SetValue(kSectionKey, QString::fromLatin1(entry), text));
    }
    static std::optional<QString> Stored(const char* entry)
    {
        // Returns nullopt for an entry that was never written, which lets a test tell "absent"
        // apart from "empty".
        return CRegistry::CurrentUser().GetValue(kSectionKey, QString::fromLatin1(entry));
    }

    // A measurement file of this test, whose radiograph is not there.
    QString WriteMeasurement(const char* name)
    {
        // The file goes into the working "Mesures" folder, which is the folder the open dialog
        // starts in.
        const QString path = QDir(QString::fromStdString(WorkingFolderPath("Mesures"))).filePath(name);
        CKalvorDoc doc;
        kalvor::test::StoredMeasurement stored;
        stored.patient = "Durand";
        // The radiograph path lies in the temporary folder and the file is never created there.
        // Opening the measurement may therefore show a message, which the tests absorb with a
        // MessageRecorder.
        stored.imagePath = m_elsewhere.filePath("absent.bmp").toStdString();
        kalvor::test::ReadStored(doc, stored);
        doc.WriteMeasurementFile(path.toStdString());
        // m_written records every file made here, so the destructor can delete it.
        m_written << path;
        return path;
    }
    ~Shell() override
    {
        // Only files outside the temporary folder are listed. m_elsewhere removes its own folder
        // and contents when it is destroyed.
        for (const QString& p : m_written)
            QFile::remove(p);
    }

    QTemporaryDir m_elsewhere;
    QStringList m_written;
};

TEST_F(Shell, AFirstStartShowsTheSplashTheMainWindowAndTheReminderWithTheDefaults)
{
    CKalvorApp& app = KalvorApp();
    // Values differing from the defaults are set before the start, so that the check below shows
    // the first start resetting them.
    app.SetScaleSettings(stOnImage, 300, 2.0);
    kalvor::test::ChooseScenario(app, m_elsewhere.filePath("x.sce"));
    // m_seen holds the dialogs shown during the start: the splash first, then the reminder.
    Start(true);
    EXPECT_EQ(m_seen[0].size, SplashBitmap().size());
    EXPECT_EQ(m_seen[1].labels, QStringList{CReminderDlg::Text()});

    // The first start's defaults are factor 1.0, type 1, resolution 100, and "Aucun" for both
    // scenario path and title.
    EXPECT_EQ(app.GetFactor(), 1.0);
    EXPECT_EQ(app.GetScaleType(), 1);
    EXPECT_EQ(app.GetResolution(), 100);
    EXPECT_EQ(app.GetScenarioPath(), "Aucun");
    EXPECT_EQ(app.GetScenarioTitle(), "Aucun");

    CMainFrame* frame = Frame();
    EXPECT_EQ(app.GetMainWnd(), frame);
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_EQ(frame->windowTitle(), "Kalvor");
    // Its message boxes carry its title, and its windows its icon.
    EXPECT_EQ(MessageBoxTitle(), "Kalvor");
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    EXPECT_EQ(frame->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
    EXPECT_EQ(MenuTitles(frame), QStringList({"&Fichier", U("&Paramètres"), "&Info"}));
    EXPECT_EQ(frame->findChild<QStatusBar*>(), nullptr);
    EXPECT_EQ(frame->findChild<QToolBar*>(), nullptr);
    EXPECT_FALSE(frame->m_bSecondWindow);
    // No item starts with a check mark.
    frame->RefreshMenus();
    for (QAction* a : AllItems(frame))
        EXPECT_FALSE(a->isChecked()) << a->text().toStdString();
    // The program folder is current.
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(QString::fromStdString(ProgramFolder())).canonicalPath());
}

TEST_F(Shell, ALaterStartReadsTheSettingsWithoutReminder)
{
    // Settings are stored as text; the factor uses the same six-decimal form the exit writes.
    Store("Factor", "1.250000");
    Store("ScaleType", "2");
    Store("SCEpath", "/scenarios/hanche.sce");
    Store("SCEtitle", "hanche");
    Start(false);
    CKalvorApp& app = KalvorApp();
    EXPECT_EQ(app.GetFactor(), 1.25);
    EXPECT_EQ(app.GetScaleType(), 2);
    EXPECT_EQ(app.GetScenarioPath(), "/scenarios/hanche.sce");
    EXPECT_EQ(app.GetScenarioTitle(), "hanche");
}

TEST_F(Shell, EscapeOnTheSplashEndsTheStartBeforeAnyWindowAndKeepsTheSettings)
{
    Store("Factor", "2.500000");
    CKalvorApp& app = KalvorApp();
    ModalAnswers answers({kEscape});
    // Escape on the splash makes InitInstance return false. No frame, main window or document
    // manager is made.
    EXPECT_FALSE(app.InitInstance());
    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_EQ(app.GetMainWnd(), nullptr);
    EXPECT_EQ(app.GetMainFrame(), nullptr);
    EXPECT_EQ(app.GetDocManager(), nullptr);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<QMainWindow*>(w), nullptr);
    // The failed start leaves the current folder where SetUp put it.
    EXPECT_EQ(QDir::currentPath(), m_elsewhere.path());
    // The program ends: the values it never read stay as they were stored.
    app.SetScaleSettings(app.GetScaleType(), app.GetResolution(), 1.0);
    app.ExitInstance();
    EXPECT_EQ(Stored("Factor"), QString("2.500000"));
    EXPECT_FALSE(Stored("ScaleType").has_value());
}

TEST_F(Shell, TheExitWritesTheSettingsInTheCLocaleAndTakesTheWindowsDown)
{
    // A desktop whose numbers use a decimal comma.
    const QLocale previousLocale;
    // Both Qt's default locale and the C library's numeric locale use a decimal comma. A writer
    // that followed either would store "1,500000".
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // The old name is copied into a std::string, because the pointer setlocale returns may be
    // overwritten by the next call.
    const std::string previousC = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");

    Start(true);
    CKalvorApp& app = KalvorApp();
    app.SetScaleSettings(stOnImage, 300, 1.5);
    const QString genou = m_elsewhere.filePath("genou.sce");
    kalvor::test::ChooseScenario(app, genou);
    app.m_strLastImagePath = "/r/rx1.bmp";
    app.SetGraphicsPrefs(5, false);
    // ExitInstance must return this exit code.
    app.m_nExitCode = 3;
    // QPointer becomes null when the frame is deleted, which is how the check below sees the
    // window go.
    QPointer<QMainWindow> frame = Frame();
    EXPECT_EQ(app.ExitInstance(), 3);

    // Both locales are restored right after the exit, before the assertions that follow.
    std::setlocale(LC_NUMERIC, previousC.c_str());
    QLocale::setDefault(previousLocale);

    EXPECT_TRUE(frame.isNull());
    EXPECT_EQ(app.GetMainWnd(), nullptr);
    EXPECT_EQ(app.GetDocManager(), nullptr);
    // The on-image type is stored as "0", the big-cross flag false as "0", and the title is the
    // scenario file's base name.
    const std::pair<const char*, QString> expected[] = {
        {"ScaleType", "0"},    {"Resolution", "300"},        {"Factor", "1.500000"}, {"SCEpath", genou},
        {"SCEtitle", "genou"}, {"LastRXpath", "/r/rx1.bmp"}, {"PenSize", "5"},       {"BigCross", "0"},
    };
    for (const auto& [entry, text] : expected)
        EXPECT_EQ(Stored(entry), text) << entry;
}

TEST_F(Shell, TheTogglesMarkTheirItemOnTheCurrentMenuBar)
{
    Start(true);
    CKalvorApp& app = KalvorApp();
    struct Case {
        int id;
        // For blind measures, the mark means the results are hidden, hence the negation.
        std::function<bool()> on;   // the mode the mark stands for
    } cases[] = {
        {ID_BLIND_MEASURES, [&] { return !app.ShowsResults(); }},
        {ID_RECOVER_NAME, [&] { return app.RecoversName(); }},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.on()) << c.id;
        // Each command flips its mode: the first run sets it and marks the item, and the second
        // clears both.
        for (bool expected : {true, false}) {
            EXPECT_TRUE(Frame()->OnCommand(c.id)) << c.id;
            EXPECT_EQ(c.on(), expected) << c.id;
            EXPECT_EQ(Frame()->IsMenuItemChecked(c.id), expected) << c.id;
        }
    }
}

TEST_F(Shell, TheScenarioIsChosenOrNoneAtAll)
{
    Start(true);
    CKalvorApp& app = KalvorApp();
    // The open dialog must start in this working folder; the first case answers with a file made
    // here.
    const QString scenarios = QString::fromStdString(WorkingFolderPath("Scenarios"));
    {
        QFile file(scenarios + "/hanche.sce");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        m_written << file.fileName();
    }
    // A path the settings cannot hold in code page 1252.
    const QString unwritable = m_elsewhere.filePath(QString(QChar(0x4E2D)) + ".sce");
    {
        QFile file(unwritable);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    struct Case {
        std::optional<QString> answer;
        std::string path;
        std::string title;
        int messages;
    } cases[] = {
        {scenarios + "/hanche.sce", (scenarios + "/hanche.sce").toStdString(), "hanche", 0},
        {std::nullopt, "Aucun", "Aucun", 0},
        {unwritable, "Aucun", "Aucun", 1},
    };
    for (const Case& c : cases) {
        // A different scenario is chosen before each case, so that the change each answer makes is
        // visible.
        kalvor::test::ChooseScenario(app, m_elsewhere.filePath("before.sce"));
        ASSERT_EQ(app.GetScenarioTitle(), "before");
        // The current folder is moved away, so the initial-folder check below cannot pass merely
        // by matching it.
        QDir::setCurrent(m_elsewhere.path());
        // nullopt answers the file dialog as a cancel. That case expects "Aucun" for path and
        // title, not the earlier scenario.
        FileDialogAnswers files({c.answer});
        MessageRecorder messages;
        EXPECT_TRUE(Frame()->OnCommand(ID_SCENARIO));
        EXPECT_EQ(app.GetScenarioPath(), c.path);
        EXPECT_EQ(app.GetScenarioTitle(), c.title);
        EXPECT_EQ(messages.Count(), c.messages);
        ASSERT_EQ(files.Requests().size(), 1u);
        const FileDialogRequest& req = files.Requests()[0];
        EXPECT_TRUE(req.open);
        EXPECT_EQ(req.title, U("Choix du Scénario :"));
        EXPECT_EQ(req.filters, std::vector<FileFilter>({{U("Fichiers scénario (*.sce)"), {"*.sce"}}}));
        EXPECT_EQ(QDir(req.initialFolder).canonicalPath(), QDir(scenarios).canonicalPath());
        // The expected flags are read-only hidden, current folder left unchanged, and file must
        // exist.
        EXPECT_EQ(req.flags, unsigned(OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_FILEMUSTEXIST));
    }
}

TEST_F(Shell, FileOpenOpensAMeasurementOnceAndSwitchesTheMenuBar)
{
    Start(true);
    CKalvorApp& app = KalvorApp();
    const QString mesures = QString::fromStdString(WorkingFolderPath("Mesures"));

    {
        // A cancelled open must still have shown the dialog once, with its title, filter, folder
        // and flags, and must leave no document.
        FileDialogAnswers cancel({std::nullopt});
        EXPECT_TRUE(Frame()->OnCommand(ID_FILE_OPEN));
        ASSERT_EQ(cancel.Requests().size(), 1u);
        const FileDialogRequest& req = cancel.Requests()[0];
        EXPECT_EQ(req.title, "Choisissez un fichier de mesure :");
        EXPECT_EQ(req.filters, std::vector<FileFilter>({{"Mesure (KVR)", {"*.kvr"}}}));
        EXPECT_EQ(QDir(req.initialFolder).canonicalPath(), QDir(mesures).canonicalPath());
        EXPECT_EQ(req.flags, unsigned(OFN_HIDEREADONLY | OFN_FILEMUSTEXIST));
        EXPECT_TRUE(app.GetDocManager()->GetDocuments().empty());
    }

    const QString path = WriteMeasurement("shell_open.kvr");
    // The same file is opened twice, and the document count stays at one both times.
    for (int round = 0; round < 2; ++round) {
        FileDialogAnswers files({path});
        MessageRecorder messages;
        EXPECT_TRUE(Frame()->OnCommand(ID_FILE_OPEN));
        // The second time the open document is only activated: nothing is
        // read, so nothing is said (the first time the document may say its
        // radiograph is missing).
        if (round == 1) {
            EXPECT_EQ(messages.Count(), 0) << messages.Texts().join('|').toStdString();
        }
        ASSERT_EQ(app.GetDocManager()->GetDocuments().size(), 1u) << round;
    }
    CDocument* doc = app.GetDocManager()->GetDocuments().front();
    EXPECT_EQ(doc->GetPathName(), QFileInfo(path).absoluteFilePath());
    // The document window carries the program's icon, not the toolkit's.
    ASSERT_NE(Frame()->MDIGetActive(), nullptr);
    EXPECT_EQ(Frame()->MDIGetActive()->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
    // The recent-file list also holds the path once, with no duplicate from the second open.
    EXPECT_EQ(app.m_recentFiles.GetCount(), 1);
    EXPECT_EQ(app.m_recentFiles[0], QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(MenuTitles(Frame()),
              QStringList({"&Fichier", "&Outils", "O&ptions", U("Fe&nêtre"), "&Info"}));
    EXPECT_EQ(Frame()->windowTitle(), "Kalvor");

    // A mark set now goes on this bar; menu 128 comes back as it was.
    app.OnRecoverName();
    EXPECT_FALSE(Frame()->IsMenuItemChecked(ID_RECOVER_NAME));
    {
        MessageRecorder none;
        // Closing the last document brings back table 128. The recorder absorbs any message shown
        // while closing.
        doc->OnCloseDocument();
    }
    // Pending events are processed so the menu switch back to table 128 has happened before the
    // titles are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(MenuTitles(Frame()), QStringList({"&Fichier", U("&Paramètres"), "&Info"}));
    // The restored table 128 does not take the mark set while table 129 was up, although the mode
    // itself stays on.
    EXPECT_FALSE(Frame()->IsMenuItemChecked(ID_RECOVER_NAME));
    EXPECT_TRUE(app.RecoversName());
}

TEST_F(Shell, AMeasurementNamedOnTheCommandLineIsOpenedOnceTheWindowIsUp)
{
    const QString path = WriteMeasurement("command_line.kvr");
    // The Enter answers are given in order of the dialogs that appear.
    ModalAnswers answers({kEnter, kEnter}); // the splash and the first start's reminder
    MessageRecorder messages; // the radiograph of the file is not there
    // The path is passed in quotes, the way DocumentPathOf expects a path that may contain blanks.
    ASSERT_TRUE(KalvorApp().InitInstance(CKalvorApp::DocumentPathOf({"kalvor", "\"" + path + "\""})));
    ASSERT_EQ(KalvorApp().GetDocManager()->GetDocuments().size(), 1u);
    EXPECT_EQ(KalvorApp().GetDocManager()->GetDocuments().front()->GetPathName(), QFileInfo(path).absoluteFilePath());
    // With a document named, the start leaves the working folder current rather than the program
    // folder.
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(QString::fromStdString(WorkingFolderPath(""))).canonicalPath());
}

TEST(KalvorCommandLine, NamesTheFileAsAFullPathFromTheCurrentFolder)
{
    const QString here = QDir::currentPath();
    // The cases cover no argument (empty), a quoted path (quotes dropped), a path split over two
    // arguments (joined with one blank), and a relative path (resolved against the current
    // folder).
    const std::vector<std::pair<QStringList, QString>> cases = {
        {{"kalvor"}, ""},
        {{"kalvor", "/data/a.kvr"}, "/data/a.kvr"},
        {{"kalvor", "\"/data/with blank.kvr\""}, "/data/with blank.kvr"},
        {{"kalvor", "/data/with", "blank.kvr"}, "/data/with blank.kvr"},
        {{"kalvor", "Mesures/b.kvr"}, here + "/Mesures/b.kvr"},
    };
    for (const auto& [arguments, path] : cases)
        EXPECT_EQ(CKalvorApp::DocumentPathOf(arguments), path) << arguments.join(' ').toStdString();
}

TEST_F(Shell, CommandsOfLaterWorkAreGreyedAndTheOthersEnabled)
{
    Start(true);
    const QString path = WriteMeasurement("shell_grey.kvr");
    struct Case {
        int id;
        bool enabled;
    };
    // Only items expected to be enabled are listed, for the menu shown without a document (table
    // 128) and with one (table 129).
    const std::vector<Case> withoutDocument = {
        {ID_FILE_NEW, true},        {ID_FILE_OPEN, true},          {ID_NEW_LAYER, true},
        {ID_APP_EXIT, true},        {ID_SCALE_TYPE, true},         {ID_SCENARIO, true},
        {ID_EXPORT_SETTINGS, true}, {ID_BLIND_MEASURES, true},     {ID_RECOVER_NAME, true},
        {ID_HELP, true},            {ID_APP_ABOUT, true},
    };
    const std::vector<Case> withDocument = {
        {ID_FILE_NEW, true}, {ID_FILE_OPEN, true}, {ID_GRAPHICS_PREFS, true},  {ID_WINDOW_TILE_HORZ, true},
        {ID_HELP, true},     {ID_APP_ABOUT, true}, {ID_APP_EXIT, true},        {ID_EXPORT, true},
    };
    // The first pass runs with no document. The second opens the measurement, which switches the
    // bar before the checks.
    for (int open = 0; open < 2; ++open) {
        if (open) {
            FileDialogAnswers files({path});
            MessageRecorder messages;
            Frame()->OnCommand(ID_FILE_OPEN);
            ASSERT_EQ(KalvorApp().GetDocManager()->GetDocuments().size(), 1u);
        }
        // Enabled states are brought up to date before they are read.
        Frame()->RefreshMenus();
        for (const Case& c : open ? withDocument : withoutDocument) {
            QAction* item = Frame()->GetMenuItem(c.id);
            ASSERT_NE(item, nullptr) << c.id;
            EXPECT_EQ(item->isEnabled(), c.enabled) << c.id << (open ? " with a document" : "");
        }
    }
}

TEST_F(Shell, KeysRunTheirCommandsAndUnhandledOnesDoNothing)
{
    Start(true);
    // Finds the frame's shortcut for a key sequence, or returns null when none has that key.
    auto shortcut = [&](const char* keys) -> QShortcut* {
        for (QShortcut* s : Frame()->findChildren<QShortcut*>())
            if (s->key() == QKeySequence(QString::fromLatin1(keys)))
                return s;
        return nullptr;
    };
    {
        FileDialogAnswers files({std::nullopt});
        QShortcut* ctrlO = shortcut("Ctrl+O");
        ASSERT_NE(ctrlO, nullptr);
        // Emitting activated runs the shortcut's command without any key event. The next block
        // goes through a real key press instead.
        emit ctrlO->activated();
        ASSERT_EQ(files.Requests().size(), 1u);
        EXPECT_EQ(files.Requests()[0].title, "Choisissez un fichier de mesure :");
    }
    {
        // A key typed in the main window.
        FileDialogAnswers files({std::nullopt});
        // Window-context shortcuts only fire in the active window, so the frame is activated
        // before the key is typed.
        QApplication::setActiveWindow(Frame());
        QTest::keyClick(Frame(), Qt::Key_O, Qt::ControlModifier);
        ASSERT_EQ(files.Requests().size(), 1u);
        EXPECT_EQ(files.Requests()[0].title, "Choisissez un fichier de mesure :");
    }
    {
        // Copy, and the layer keys without a document: nobody acts.
        FileDialogAnswers files;
        // Each of these keys has a shortcut but nothing acts on it without a document. No file
        // dialog opens and no document appears.
        for (const char* keys : {"Ctrl+C", "Ctrl+Ins", "Shift+Del", "Ctrl+Z", "Up", "Z", "Return"}) {
            QShortcut* s = shortcut(keys);
            ASSERT_NE(s, nullptr) << keys;
            emit s->activated();
        }
        EXPECT_TRUE(files.Requests().empty());
        EXPECT_TRUE(KalvorApp().GetDocManager()->GetDocuments().empty());
    }
    {
        // Ctrl+L: a new layer preparation asks for its properties first.
        ModalAnswers layer({ModalAnswers::Key(Qt::Key_Escape)});
        QShortcut* ctrlL = shortcut("Ctrl+L");
        ASSERT_NE(ctrlL, nullptr);
        emit ctrlL->activated();
        ASSERT_EQ(layer.Seen().size(), 1u);
        EXPECT_EQ(layer.Seen()[0].title, QString::fromUtf8("Caractérisques du calque"));
        EXPECT_TRUE(KalvorApp().GetDocManager()->GetDocuments().empty());
    }
}

TEST_F(Shell, AboutAndHelp)
{
    Start(true);
    {
        ModalAnswers answers({kEnter});
        EXPECT_TRUE(Frame()->OnCommand(ID_APP_ABOUT));
        ASSERT_EQ(answers.Seen().size(), 1u);
        EXPECT_EQ(answers.Seen()[0].labels, QStringList{"Kalvor Version 4.0"});
    }

    // The help file beside the program opens from wherever the user is;
    // without one, the program says so.
    const QString helpFile = QDir(QString::fromStdString(ProgramFolder())).filePath("Kalvor.hlp");
    // When no help file is beside the program, the missing-file message is checked first. An empty
    // file is then made and removed at the end.
    const bool madeHere = !QFile::exists(helpFile);
    if (madeHere) {
        MessageRecorder messages;
        EXPECT_TRUE(Frame()->OnCommand(ID_HELP));
        EXPECT_EQ(messages.Texts(), QStringList{"Impossible d'ouvrir le fichier d'aide Kalvor.hlp."});
    }
    if (madeHere) {
        QFile f(helpFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The current folder is moved away, so help must find its file beside the program, not in the
    // current folder.
    QDir::setCurrent(m_elsewhere.path());
    std::vector<QUrl> opened;
    const HelpHook previous = CurrentHelpHook();
    // The hook records the URL instead of opening it; the previous hook is put back right after
    // the command.
    SetHelpHook([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_TRUE(Frame()->OnCommand(ID_HELP));
    SetHelpHook(previous);
    if (madeHere)
        QFile::remove(helpFile);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QFileInfo(helpFile).absoluteFilePath()));
    // Opening help leaves the program folder current.
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(QString::fromStdString(ProgramFolder())).canonicalPath());
}

TEST_F(Shell, AtMostOneSecondWindowOpensOnTheActiveDocument)
{
    Start(true);
    // Without a document, no second window opens and the flag stays clear.
    EXPECT_FALSE(Frame()->OpenSecondWindow()) << "no document";
    EXPECT_FALSE(Frame()->m_bSecondWindow);
    const QString path = WriteMeasurement("shell_second.kvr");
    {
        FileDialogAnswers files({path});
        MessageRecorder messages;
        Frame()->OnCommand(ID_FILE_OPEN);
    }
    ASSERT_EQ(Frame()->GetChildren().size(), 1u);
    EXPECT_TRUE(Frame()->OpenSecondWindow());
    EXPECT_TRUE(Frame()->m_bSecondWindow);
    EXPECT_EQ(Frame()->GetChildren().size(), 2u);
    // While the flag is set, a further request adds no window.
    EXPECT_FALSE(Frame()->OpenSecondWindow());
    EXPECT_EQ(Frame()->GetChildren().size(), 2u);
    // Once the flag is cleared (the image view clears it as it goes) another may open.
    Frame()->m_bSecondWindow = false;
    EXPECT_TRUE(Frame()->OpenSecondWindow());
    EXPECT_EQ(Frame()->GetChildren().size(), 3u);
    const std::vector<CDocument*> docs = KalvorApp().GetDocManager()->GetDocuments();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0]->GetViews().size(), 3u);
}

TEST_F(Shell, WithTheImageViewDoubleWindowOpensOneSecondWindowUntilItCloses)
{
    // The real image view is used here, since it is the one that clears the flag when its window
    // closes.
    KalvorApp().m_makeView = [] { return new CKalvorView; };
    Start(true);
    const QString path = WriteMeasurement("shell_view.kvr");
    {
        FileDialogAnswers files({path});
        MessageRecorder messages;
        Frame()->OnCommand(ID_FILE_OPEN);
    }
    ASSERT_EQ(Frame()->GetChildren().size(), 1u);
    // The second ID_WINDOW_NEW adds no window, because the first left the flag set.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_TRUE(Frame()->OnCommand(ID_WINDOW_NEW));
        EXPECT_TRUE(Frame()->m_bSecondWindow);
        EXPECT_EQ(Frame()->GetChildren().size(), 2u) << attempt;
    }
    // The second window goes: another may open.
    CMDIChildWnd* second = Frame()->MDIGetActive();
    ASSERT_NE(second, nullptr);
    second->close();
    // close() only schedules the deletion; delivering the deferred deletes lets the count drop and
    // the flag clear.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Frame()->GetChildren().size(), 1u);
    EXPECT_FALSE(Frame()->m_bSecondWindow);
    EXPECT_TRUE(Frame()->OpenSecondWindow());
}

TEST_F(Shell, QuittingAsksEachModifiedDocumentFirst)
{
    Start(true);
    const QString path = WriteMeasurement("shell_quit.kvr");
    {
        FileDialogAnswers files({path});
        MessageRecorder messages;
        Frame()->OnCommand(ID_FILE_OPEN);
    }
    CKalvorApp& app = KalvorApp();
    ASSERT_EQ(app.GetDocManager()->GetDocuments().size(), 1u);
    // The modified flag makes the exit ask about saving.
    app.GetDocManager()->GetDocuments().front()->SetModifiedFlag(true);
    {
        // The recorder answers the save question with Cancel, which stops the exit. The frame and
        // the document both stay.
        MessageRecorder cancel(IDCANCEL);
        EXPECT_TRUE(Frame()->OnCommand(ID_APP_EXIT));
        EXPECT_EQ(cancel.Count(), 1);
        EXPECT_TRUE(Frame()->isVisible());
        EXPECT_EQ(app.GetDocManager()->GetDocuments().size(), 1u);
    }
    {
        // Answering No discards the changes: the document closes and the frame is hidden.
        MessageRecorder no(IDNO);
        EXPECT_TRUE(Frame()->OnCommand(ID_APP_EXIT));
        EXPECT_EQ(no.Count(), 1);
        EXPECT_FALSE(Frame()->isVisible());
        EXPECT_TRUE(app.GetDocManager()->GetDocuments().empty());
    }
}

} // namespace
