/*
 * Builds the editor's main window. The constructor titles it and routes the help command to
 * OnHelp. LoadFrame then installs the menu bar from Menu() and the keys from Accelerators(), so it
 * must run once the frame exists. Both tables only pair labels or keys with command ids. Of those
 * ids, only the help command is handled in this frame.
 */
#include "editor/MainFrame.h"

#include "editor/EditorIds.h"
#include "model/Helpers.h"
#include "platform/help/Help.h"
#include "platform/ui/MessageBox.h"

namespace {
// A bare file name, both for OpenHelpFile and for the message shown when that fails.
const char* const kHelpFile = "Kalvor.hlp";
} // namespace

CMainFrame::CMainFrame()
{
    setWindowTitle(QStringLiteral("Kalpen"));
    // This is the only command this frame maps itself; every other id of the menu and the keys is
    // only listed here.
    MapCommand(ID_KALPEN_HELP, [this] { OnHelp(); });
}

CMainFrame::~CMainFrame() = default;

// The text after a tab in a label only shows the shortcut beside the item. The keys that actually
// trigger commands come from Accelerators(), so a change to one table needs the same change in the
// other.
MenuTable CMainFrame::Menu()
{
    return {
        MenuItem::Popup(QStringLiteral("&Fichier"),
                        {
                            {QStringLiteral("&Nouveau\tCtrl+N"), ID_FILE_NEW},
                            {QStringLiteral("&Ouvrir...\tCtrl+O"), ID_FILE_OPEN},
                            {QStringLiteral("&Enregistrer\tCtrl+S"), ID_FILE_SAVE},
                            {QStringLiteral("En&registrer sous..."), ID_FILE_SAVE_AS},
                            MenuItem::Separator(),
                            {QStringLiteral("Fichier récent"), ID_FILE_MRU_FILE1},
                            MenuItem::Separator(),
                            {QStringLiteral("&Quitter"), ID_APP_EXIT},
                        }),
        MenuItem::Popup(QStringLiteral("&Prédéfinis"),
                        {
                            {QStringLiteral("&Distance"), ID_PRESET_DISTANCE},
                            {QStringLiteral("&Angle"), ID_PRESET_ANGLE},
                            {QStringLiteral("&Index"), ID_PRESET_INDEX},
                            {QStringLiteral("C&ercles"), ID_PRESET_CIRCLES},
                            {QStringLiteral("&Cupule"), ID_PRESET_CUP},
                        }),
        MenuItem::Popup(QStringLiteral("&Edition"),
                        {
                            {QStringLiteral("&Annuler\tCtrl+Z"), ID_EDIT_UNDO},
                            MenuItem::Separator(),
                            {QStringLiteral("&Couper\tCtrl+X"), ID_EDIT_CUT},
                            {QStringLiteral("Co&pier\tCtrl+C"), ID_EDIT_COPY},
                            {QStringLiteral("C&oller\tCtrl+V"), ID_EDIT_PASTE},
                        }),
        MenuItem::Popup(QStringLiteral("&?"),
                        {
                            {QStringLiteral("&Aide"), ID_KALPEN_HELP},
                            {QStringLiteral("A&uteur"), ID_APP_ABOUT},
                        }),
    };
}

AcceleratorTable CMainFrame::Accelerators()
{
    // Undo, cut, copy and paste each have two keys here: Ctrl+Z and Alt+Backspace undo, for
    // example. F6 and Shift+F6 have no menu item, so keys are their only way in.
    return {
        {QKeySequence(Qt::CTRL | Qt::Key_N), ID_FILE_NEW},
        {QKeySequence(Qt::CTRL | Qt::Key_O), ID_FILE_OPEN},
        {QKeySequence(Qt::CTRL | Qt::Key_S), ID_FILE_SAVE},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), ID_EDIT_UNDO},
        {QKeySequence(Qt::ALT | Qt::Key_Backspace), ID_EDIT_UNDO},
        {QKeySequence(Qt::CTRL | Qt::Key_X), ID_EDIT_CUT},
        {QKeySequence(Qt::SHIFT | Qt::Key_Delete), ID_EDIT_CUT},
        {QKeySequence(Qt::CTRL | Qt::Key_C), ID_EDIT_COPY},
        {QKeySequence(Qt::CTRL | Qt::Key_Insert), ID_EDIT_COPY},
        {QKeySequence(Qt::CTRL | Qt::Key_V), ID_EDIT_PASTE},
        {QKeySequence(Qt::SHIFT | Qt::Key_Insert), ID_EDIT_PASTE},
        {QKeySequence(Qt::Key_F6), ID_NEXT_PANE},
        {QKeySequence(Qt::SHIFT | Qt::Key_F6), ID_PREV_PANE},
    };
}

void CMainFrame::LoadFrame()
{
    // A plain overlapped window: caption, system menu, sizing border,
    // minimise and maximise boxes.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    // The index that AddMenuBar returns for the built menu is the one made current.
    SetMenuBarIndex(AddMenuBar(Menu()));
    LoadAccelTable(Accelerators());
}

void CMainFrame::OnHelp()
{
    SetWorkingFolder(" ");
    // The desktop has no help viewer of its own to report a missing file.
    if (!OpenHelpFile(QString::fromLatin1(kHelpFile)))
        AfxMessageBox(QStringLiteral("Impossible d'ouvrir le fichier d'aide %1.").arg(QString::fromLatin1(kHelpFile)),
                      MB_OK | MB_ICONEXCLAMATION);
}
