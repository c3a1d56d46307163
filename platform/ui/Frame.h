#pragma once
// Frame windows: the SDI main frame (one view in its middle) and the MDI
// main frame (child frames in an MDI area, no window list menu). Frames carry
// the menu bars built from tables and the accelerators, and route commands.

#include "platform/ui/CmdTarget.h"
#include "platform/ui/Menu.h"
#include "platform/ui/View.h"

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>

#include <map>
#include <vector>

class CDocManager;
class CDocTemplate;
class CMDIFrameWnd;
class QAction;
class QMdiArea;
class QMenu;
class QShortcut;

class CFrameWnd : public QMainWindow, public CCmdTarget, public CViewHost {
public:
    explicit CFrameWnd(QWidget* parent = nullptr);
    ~CFrameWnd() override;

    void SetDocManager(CDocManager* pManager) { m_pDocManager = pManager; }
    CDocManager* GetDocManager() const { return m_pDocManager; }
    // Targets asked after the frame itself, in the order added (the application's).
    void AddCommandTarget(CCmdTarget* pTarget) { m_targets.push_back(pTarget); }

    virtual CView* GetActiveView() const { return m_pView; }
    // SDI: the frame's one view, placed in its middle.
    void SetView(CView* pView);

    // Runs the command when it is handled and enabled; false otherwise.
    bool OnCommand(int nID);
    // The command's state along the route; false when nobody handles it.
    bool UpdateCommand(int nID, CCmdUI& ui);

    // Builds a menu bar from the table; the number names it.
    int AddMenuBar(const MenuTable& table);
    void SetMenuBarIndex(int index);
    int GetMenuBarIndex() const { return m_nCurrentBar; }
    // The item of the current bar with that id (nullptr when none).
    QAction* GetMenuItem(int nID) const;
    void CheckMenuItem(int nID, bool bChecked);
    bool IsMenuItemChecked(int nID) const;
    // Brings the state of every item of the current bar up to date, as
    // opening each menu does.
    void RefreshMenus();

    // Installs the keys of the table (the previous ones go).
    void LoadAccelTable(const AcceleratorTable& table);
    const AcceleratorTable& GetAccelTable() const { return m_accelerators; }

    void DestroyHost() override;
    void UpdateHostTitle() override {}

protected:
    virtual bool RouteCommand(int nID, CCmdUI* pUpdate);
    void closeEvent(QCloseEvent* event) override;

private:
    struct MenuBar {
        std::vector<QMenu*> menus;
    };
    QMenu* BuildPopup(const MenuItem& item);
    void RefreshPopup(QMenu* menu);
    void RefreshRecentFiles(QMenu* menu, QAction* placeholder);

    CDocManager* m_pDocManager = nullptr;
    std::vector<CCmdTarget*> m_targets;
    QPointer<CView> m_pView;
    std::vector<MenuBar> m_menuBars;
    int m_nCurrentBar = -1;
    AcceleratorTable m_accelerators;
    std::vector<QShortcut*> m_shortcuts;
};

// A child frame of the MDI area, holding one view of a document.
class CMDIChildWnd : public QMdiSubWindow, public CCmdTarget, public CViewHost {
public:
    CMDIChildWnd(CMDIFrameWnd* pFrame, CDocTemplate* pTemplate);
    ~CMDIChildWnd() override;

    CView* GetView() const { return m_pView; }
    void SetView(CView* pView);
    CDocTemplate* GetDocTemplate() const { return m_pTemplate; }
    CMDIFrameWnd* GetMDIFrame() const { return m_pFrame; }
    bool IsReady() const { return m_bReady; }
    void SetReady() { m_bReady = true; }

    void DestroyHost() override;
    // The document's title, followed by ":n" when it has several windows.
    void UpdateHostTitle() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CMDIFrameWnd* m_pFrame;
    CDocTemplate* m_pTemplate;
    QPointer<CView> m_pView;
    bool m_bReady = false;     // shown after its view's initial update
    bool m_bDestroyed = false;
};

class CMDIFrameWnd : public CFrameWnd {
public:
    explicit CMDIFrameWnd(QWidget* parent = nullptr);
    ~CMDIFrameWnd() override;

    QMdiArea* GetMDIClient() const { return m_pArea; }
    // The menu bar shown while no document window exists; each template's
    // own menu is built the first time one of its windows is active.
    void SetDefaultMenuBar(int index);

    std::vector<CMDIChildWnd*> GetChildren() const;
    CMDIChildWnd* MDIGetActive() const;
    void MDIActivate(CMDIChildWnd* pChild);
    CView* GetActiveView() const override;

    // A second window on the active document; nullptr when there is none.
    CMDIChildWnd* OnWindowNew();
    // The document windows, one above the other, each the full width of
    // the tiling area.
    void MDITile();

    // Called by the children as they come and go, and on every activation:
    // the menu bar of the active window's template, and each document told
    // whether it is the active window's (CDocument::OnActivateDocument).
    void OnChildChanged();

protected:
    bool RouteCommand(int nID, CCmdUI* pUpdate) override;
    // Where MDITile lays the document windows, in the area's viewport
    // coordinates: by default the whole viewport.
    virtual QRect MDITileArea() const;

private:
    QMdiArea* m_pArea;
    int m_nDefaultBar = -1;
    std::map<const CDocTemplate*, int> m_templateBars;
    QPointer<CMDIChildWnd> m_pActive;
};
