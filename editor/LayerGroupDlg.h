#pragma once
// The layer-group dialog: the layer files of the "Calques" folder on the
// left, the group's files in their order (smallest template first) on the
// right, the number of significant points of each layer and the colour the
// layers are drawn in. It serves a new group and the working copy of a
// group being edited; when it ends, whatever the button, it writes its
// files, points and colour into that group, and the caller decides whether
// to keep them (only after "Valider", and only with a file in the group).

#include "platform/ui/Dialog.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class CLayerList;
class QListWidget;

// The names of the plain files of the current folder whose extension is
// ".lay" (in any case), sorted as the list box shows them: without case
// first, then with it. Left out: folders, hidden files (a leading dot), and
// names a layer group could not name: names outside code page 1252, and
// names holding a backslash or a colon, which the measuring program refuses
// as not plain file names. Only names are read, never the files.
QStringList ListLayerFiles();

class CLayerGroupDlg : public CDialog {
public:
    enum { IDD = 144 };
    enum : int {
        IDC_LG_NAME = 1023,
        IDC_LG_POINTS = 1051,
        IDC_LG_INCLUDED = 1052,
        IDC_LG_COLOUR = 1053,
        IDC_LG_AVAILABLE = 1055,
        IDC_LG_ADD = 1056,
        IDC_LG_REMOVE = 1057,
        IDC_LG_UP = 1058,
        IDC_LG_DOWN = 1059,
    };
    static constexpr int kMaxPoints = 20;
    static constexpr int kMaxColour = 5;

    explicit CLayerGroupDlg(QWidget* pParent = nullptr);
    ~CLayerGroupDlg() override;

    // "Ajouter       >": the selected available file, appended to the
    // included ones unless it is there already.
    void OnAddFile();
    // "Supprimer   <": the selected included file leaves the group.
    void OnRemoveFile();
    // "Plus petit    ^" and "Plus grand  v": the selected included file one
    // place up or down, still selected.
    void OnMoveUp();
    void OnMoveDown();
    // "Valider": the checks of the exchange (points 1 to 20, colour 1 to 5);
    // refused, the dialog stays open. Then the result is written and the
    // dialog ends.
    void OnOK() override;
    // "Annuler", Escape or the close box: the result is written with the
    // numbers as they were when the dialog opened, and the dialog ends.
    void OnCancel() override;

    QPointer<QListWidget> m_lbIncluded;  // 1052, in the group's order
    QPointer<QListWidget> m_lbAvailable; // 1055, sorted
    QString m_strGroupName;              // 1023, read-only
    int m_nPointsPerLayer = 1;           // 1051, 1 to 20
    int m_nBaseColour = 1;               // 1053, 1 to 5
    // The group the dialog writes into when it ends: a new group pending, or
    // the working copy of a group being edited. Not owned.
    CLayerList* m_pGroup = nullptr;
    bool m_bEditing = false;             // an existing group, shown with its files, points and colour
    int m_nOriginalPoints = 1;           // the group's points when the dialog opened

protected:
    void BuildControls(QDialog* pWnd) override;
    void DoDataExchange(CDataExchange* pDX) override;
    // The available files listed from "Calques" and, when editing, the
    // group's files, points and colour shown.
    bool OnInitDialog() override;

private:
    // Into m_pGroup: the included files in order and their number, the
    // points (never fewer than m_nOriginalPoints) and the colour.
    void WriteResult();
};
