#pragma once
// What the five side panels share: a modeless dialog without caption,
// owned by the scenario runner, standing in the column at the main frame's
// right edge.

#include "measuring/panels/ColumnPanelDlg.h"

class CScenarioRunner;
class QWidget;

class CSidePanelDlg : public CColumnPanelDlg {
public:
    using CColumnPanelDlg::CColumnPanelDlg;

    QWidget* m_pFrame = nullptr;          // the main frame it stands against (none: a zero rectangle)
    CScenarioRunner* m_pRunner = nullptr; // the owner, whose buttons it calls
};
