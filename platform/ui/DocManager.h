#pragma once
// The application's share of the glue: the templates, the main window, the
// recent-file list, and the commands File New, File Open and the recent files.

#include "platform/ui/CmdTarget.h"

#include <QString>

#include <memory>
#include <vector>

class CDocTemplate;
class CDocument;
class CFrameWnd;
class CRecentFileList;

class CDocManager : public CCmdTarget {
public:
    CDocManager();
    ~CDocManager() override;
    CDocManager(const CDocManager&) = delete;
    CDocManager& operator=(const CDocManager&) = delete;

    CDocTemplate* AddDocTemplate(std::unique_ptr<CDocTemplate> pTemplate);
    const std::vector<std::unique_ptr<CDocTemplate>>& GetTemplates() const { return m_templates; }
    std::vector<CDocument*> GetDocuments() const;

    void SetMainFrame(CFrameWnd* pFrame) { m_pMainFrame = pFrame; }
    CFrameWnd* GetMainFrame() const { return m_pMainFrame; }
    // Not owned; nullptr: no list.
    void SetRecentFileList(CRecentFileList* pList) { m_pRecentFiles = pList; }
    CRecentFileList* GetRecentFileList() const { return m_pRecentFiles; }
    void AddToRecentFileList(const QString& path);

    // The document already open at that path is activated; otherwise the
    // template of its extension (else the first) opens it.
    CDocument* OpenDocumentFile(const QString& path);
    // The first template's new document.
    CDocument* OnFileNew();
    // The open dialog with the templates' filters, starting in the current folder.
    void OnFileOpen();
    // Entry index of the recent-file list: a file no longer there is removed
    // from the list with a message; otherwise it is opened.
    void OnOpenRecentFile(int index);

    // Every modified document is asked; false when one of them refuses.
    bool SaveAllModified();
    void CloseAllDocuments();

    bool OnCmdMsg(int nID, CCmdUI* pUpdate) override;

    static QString MissingRecentFileMessage(const QString& path);

private:
    std::vector<std::unique_ptr<CDocTemplate>> m_templates;
    CFrameWnd* m_pMainFrame = nullptr;
    CRecentFileList* m_pRecentFiles = nullptr;
};
