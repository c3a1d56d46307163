#pragma once
// The document of the document/view glue: its data live in the derived
// class; this base keeps the path, the title, the modified flag and the
// views, and runs the new, open, save, save-as and close steps.

#include "platform/ui/CmdTarget.h"

#include <QString>

#include <vector>

class CArchive;
class CDocTemplate;
class CView;

class CDocument : public CCmdTarget {
public:
    CDocument();
    ~CDocument() override;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool bModified = true) { m_bModified = bModified; }

    const QString& GetPathName() const { return m_strPathName; }
    // The path made absolute; the title becomes the file name without its
    // extension; with bAddToMRU the path enters the recent-file list.
    virtual void SetPathName(const QString& path, bool bAddToMRU = true);
    const QString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const QString& title);

    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    const std::vector<CView*>& GetViews() const { return m_views; }
    void AddView(CView* pView);
    void RemoveView(CView* pView);
    // Every view but the sender gets OnUpdate with the hint.
    void UpdateAllViews(CView* pSender, long lHint = 0, void* pHint = nullptr);
    // The MDI frame, whenever its active window changes or a window comes
    // or goes, tells every document whether the active window is one of
    // its own (none is while no window is active). Said again without a
    // change; by default nothing happens.
    virtual void OnActivateDocument(bool /*bActive*/) { }

    // Empties the document, forgets the path and clears the modified flag.
    virtual bool OnNewDocument();
    // Empties the document and reads the file through Serialize. A file that
    // cannot be read is reported and gives false.
    virtual bool OnOpenDocument(const QString& path);
    // Writes the document through Serialize beside the file, then in its
    // place; a failure is reported, gives false and leaves the old file.
    virtual bool OnSaveDocument(const QString& path);
    // Closes every window of the document, empties it and deletes it (the
    // template owns it): nothing may use the document afterwards.
    virtual void OnCloseDocument();
    virtual void DeleteContents() {}
    virtual void Serialize(CArchive& ar);

    // Asked before the document is closed or replaced: true when it may go.
    virtual bool SaveModified();
    // Save: at the document's path when a writable file is there, else as Save As.
    bool DoFileSave();
    // Writes to path; an empty path asks for one (proposing the document's
    // path, or its title with the template's extension). With bReplace the
    // document takes the new path.
    virtual bool DoSave(const QString& path, bool bReplace = true);

    // The standard commands Save, Save As and Close, which the command
    // table of every document maps.
    virtual void OnFileSave() { DoFileSave(); }
    virtual void OnFileSaveAs() { DoSave(QString()); }
    virtual void OnFileClose();

    // The question SaveModified asks for a document of that name.
    static QString SaveChangesQuestion(const QString& name);

protected:
    // Asks for the file name in the save dialog; name in and out.
    virtual bool DoPromptFileName(QString& fileName);
    // The message of a failed open or save; the cause is one French sentence.
    virtual void ReportSaveLoadError(bool bSaving, const QString& path, const QString& cause);
    void UpdateFrameTitles();

    QString m_strPathName;
    QString m_strTitle;
    bool m_bModified = false;

private:
    friend class CDocTemplate;
    CDocTemplate* m_pDocTemplate = nullptr;
    std::vector<CView*> m_views;
    bool m_bClosing = false;
};
