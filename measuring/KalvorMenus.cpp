/*
 * Builds, as plain data, the two menu bars and the keyboard shortcuts: each entry pairs a UTF-8
 * label, or a popup of entries, with a command id from CommandIds.h. Menu 128 holds only file,
 * settings and information commands; menu 129 adds closing, saving, the image and layer tools,
 * options and windows. Each shortcut written after a tab in a label is also in
 * KalvorAccelerators128, bound to that entry's id.
 */
#include "measuring/KalvorMenus.h"

#include "measuring/CommandIds.h"

namespace {

// Labels are written as UTF-8 literals and decoded here, so accented words such as "Paramètres"
// and "Préférences" reach Qt intact.
MenuItem Item(const char* utf8, int id)
{
    return MenuItem(QString::fromUtf8(utf8), id);
}

// The entries are taken by value and moved into the popup, so brace lists nest popups directly.
MenuItem Popup(const char* utf8, std::vector<MenuItem> items)
{
    return MenuItem::Popup(QString::fromUtf8(utf8), std::move(items));
}

MenuItem Separator()
{
    return MenuItem::Separator();
}

// The recent files take the place of this greyed entry once there are some.
MenuItem RecentFiles()
{
    // Both menus call this, so the recent files sit between the same two separators in each.
    return Item("Fichier récent", ID_FILE_MRU_FILE1);
}

} // namespace

// A "&" marks the letter that picks an entry from the keyboard, such as F for "&Fichier".
MenuTable KalvorMenu128()
{
    return {
        Popup("&Fichier", {
            Item("&Nouvelles mesures sur image (RX)\tCtrl+N", ID_FILE_NEW),
            Item("&Ouvrir d'anciennes mesures (.kvr)\tCtrl+O", ID_FILE_OPEN),
            Item("&Préparer un nouveau fichier calque (.lay)\tCtrl+L", ID_NEW_LAYER),
            Separator(),
            RecentFiles(),
            Separator(),
            Item("&Quitter Kalvor ", ID_APP_EXIT),
        }),
        Popup("&Paramètres", {
            Item("&Type d'échelle", ID_SCALE_TYPE),
            Item("&Scénario   (fichier .sce)", ID_SCENARIO),
            Item("&Exportation (fichier .xls)", ID_EXPORT_SETTINGS),
            Item("&Mesures en aveugle", ID_BLIND_MEASURES),
            Item("&Récupérer le nom de fichier", ID_RECOVER_NAME),
        }),
        Popup("&Info", {
            Item("&Aide\t F1", ID_HELP),
            Item("&Version", ID_APP_ABOUT),
        }),
    };
}

// The "(Déplacement par flèches)" entry only reminds: the arrows themselves are bound to
// ID_LAYER_UP, ID_LAYER_DOWN, ID_LAYER_LEFT and ID_LAYER_RIGHT in the accelerator table, ids that
// no entry of either menu carries.
MenuTable KalvorMenu129()
{
    return {
        Popup("&Fichier", {
            Item("&Nouvelles mesures sur image (RX)\tCtrl+N", ID_FILE_NEW),
            Item("&Ouvrir un fichier de mesure  (.kvr)\tCtrl+O", ID_FILE_OPEN),
            Item("&Fermer les mesures en cours", ID_FILE_CLOSE),
            Item("&Enregistrer le fichier de mesure\tCtrl+S", ID_FILE_SAVE),
            Item("En&registrer sous un autre nom", ID_FILE_SAVE_AS),
            Item("Enregistrer le fichier &Calque (.lay)", ID_SAVE_LAYER),
            Separator(),
            RecentFiles(),
            Separator(),
            Item("&Quitter Kalvor", ID_APP_EXIT),
        }),
        Popup("&Outils", {
            Item("&Exportation des résultats\t F2", ID_EXPORT),
            Item("Capture d'&Image (fenêtre)\t F4", ID_CAPTURE_WINDOW),
            Separator(),
            Item("&Clore, polygone ou ellipse\t C", ID_CLOSE_SHAPE),
            Separator(),
            Popup("&Traitement d'image", {
                Item("Cadre de &Selection\t W", ID_SELECTION_FRAME),
                Item("&Augmenter sa taille\t A", ID_FRAME_LARGER),
                Item("&Diminuer sa taille\t Q", ID_FRAME_SMALLER),
                Item("&Effectuer traitement\t X", ID_PROCESS),
            }),
            Separator(),
            Popup("&Planification par calque", {
                Item("&Augmenter la taille\tZ", ID_LAYER_LARGER),
                Item("&Diminuer la taille\tS", ID_LAYER_SMALLER),
                Item("Rotation fine anti-horaire\tE", ID_LAYER_TURN_ANTICLOCKWISE),
                Item("Rotation fine horaire\tD", ID_LAYER_TURN_CLOCKWISE),
                Item("Retourner le calque\tR", ID_LAYER_FLIP),
                Item("Changer la couleur\tF", ID_LAYER_COLOUR),
                Item("(Déplacement par flèches)", ID_ARROWS_REMINDER),
                Item("Rotation rapide (ah)\tT", ID_LAYER_FAST_ANTICLOCKWISE),
                Item("Rotation rapide (h)\tG", ID_LAYER_FAST_CLOCKWISE),
            }),
        }),
        Popup("O&ptions", {
            Item("&Placement automatique\tEspace", ID_AUTO_PLACE),
            Item("Mettre en négatif (création de calque)\tN", ID_NEGATIVE),
            Item("Préférences des graphismes", ID_GRAPHICS_PREFS),
            Item("Construction du centre des cercles", ID_CIRCLE_CENTRES),
        }),
        Popup("Fe&nêtre", {
            Item("&Double fenêtre", ID_WINDOW_NEW),
            Item("&Maximale", ID_WINDOW_TILE_HORZ),
        }),
        Popup("&Info", {
            Item("&Aide\tF1", ID_HELP),
            Item("&Image", ID_INFO_IMAGE),
            Item("&Echelle", ID_INFO_SCALE),
            Item("&Version", ID_APP_ABOUT),
        }),
    };
}

// Keypad Enter carries Qt::KeypadModifier because Qt sets that modifier for keypad keys, so the
// keypad's sequence must include it to match, while Return's has no modifier.
AcceleratorTable KalvorAccelerators128()
{
    // Each pair becomes an Accelerator whose sequence holds one key combination; one id may take
    // several, for example ID_PROCESS has X, Return and keypad Enter.
    const auto key = [](QKeyCombination keys, int id) { return Accelerator{QKeySequence(keys), id}; };
    // Writing none | key turns a bare key into a QKeyCombination, the type the lambda takes.
    const Qt::KeyboardModifier none = Qt::NoModifier;
    // A letter alone and with Ctrl are separate keys: S shrinks the layer while Ctrl+S saves, and
    // Z enlarges it while Ctrl+Z goes to ID_EDIT_UNDO.
    return {
        // Letters and keys alone.
        key(none | Qt::Key_A, ID_FRAME_LARGER),
        key(none | Qt::Key_C, ID_CLOSE_SHAPE),
        key(none | Qt::Key_D, ID_LAYER_TURN_CLOCKWISE),
        key(none | Qt::Key_E, ID_LAYER_TURN_ANTICLOCKWISE),
        key(none | Qt::Key_F, ID_LAYER_COLOUR),
        key(none | Qt::Key_G, ID_LAYER_FAST_CLOCKWISE),
        key(none | Qt::Key_N, ID_NEGATIVE),
        key(none | Qt::Key_Q, ID_FRAME_SMALLER),
        key(none | Qt::Key_R, ID_LAYER_FLIP),
        key(none | Qt::Key_S, ID_LAYER_SMALLER),
        key(none | Qt::Key_T, ID_LAYER_FAST_ANTICLOCKWISE),
        key(none | Qt::Key_W, ID_SELECTION_FRAME),
        key(none | Qt::Key_X, ID_PROCESS),
        // Enter: the main keyboard's key and the keypad's.
        key(none | Qt::Key_Return, ID_PROCESS),
        key(Qt::KeypadModifier | Qt::Key_Enter, ID_PROCESS),
        key(none | Qt::Key_Z, ID_LAYER_LARGER),
        key(none | Qt::Key_Space, ID_AUTO_PLACE),
        key(none | Qt::Key_Up, ID_LAYER_UP),
        key(none | Qt::Key_Down, ID_LAYER_DOWN),
        key(none | Qt::Key_Left, ID_LAYER_LEFT),
        key(none | Qt::Key_Right, ID_LAYER_RIGHT),
        key(none | Qt::Key_F1, ID_HELP),
        key(none | Qt::Key_F2, ID_EXPORT),
        key(none | Qt::Key_F3, ID_CIRCLE_CENTRES),
        key(none | Qt::Key_F4, ID_CAPTURE_WINDOW),
        // With Ctrl.
        key(Qt::ControlModifier | Qt::Key_N, ID_FILE_NEW),
        key(Qt::ControlModifier | Qt::Key_O, ID_FILE_OPEN),
        key(Qt::ControlModifier | Qt::Key_S, ID_FILE_SAVE),
        key(Qt::ControlModifier | Qt::Key_L, ID_NEW_LAYER),
        // Editing keys: nobody handles them, so they do nothing.
        key(Qt::ControlModifier | Qt::Key_C, ID_EDIT_COPY),
        key(Qt::ControlModifier | Qt::Key_Insert, ID_EDIT_COPY),
        key(Qt::ControlModifier | Qt::Key_X, ID_EDIT_CUT),
        key(Qt::ShiftModifier | Qt::Key_Delete, ID_EDIT_CUT),
        key(Qt::ControlModifier | Qt::Key_V, ID_EDIT_PASTE),
        key(Qt::ShiftModifier | Qt::Key_Insert, ID_EDIT_PASTE),
        key(Qt::ControlModifier | Qt::Key_Z, ID_EDIT_UNDO),
    };
}
