#pragma once
// Document templates: which document, view and frame go together, and the
// template string "window title\ndocument name\nnew-file name\nfilter
// name\nextension\nfile type\nfile type name" that names them.

#include "platform/ui/Menu.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CDocManager;
class CDocument;
class CFrameWnd;
class CView;

class CDocTemplate {
public:
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
    using DocumentFactory = std::function<CDocument*()>;
    using ViewFactory = std::function<CView*()>;

    CDocTemplate(QString docString, DocumentFactory makeDocument, ViewFactory makeView);
    virtual ~CDocTemplate();
    CDocTemplate(const CDocTemplate&) = delete;
    CDocTemplate& operator=(const CDocTemplate&) = delete;

    // A field of the template string; empty past its end.
    QString GetDocString(DocStringIndex index) const;
    // The extension without its dot ("kvr"), and the dialog filter
    // "Fichier Mesures (*.kvr)|*.kvr||" (empty when the string has none).
    QString DefaultExtension() const;
    QString FileDialogFilter() const;
    // The template takes the files whose name ends in its extension.
    bool MatchesFile(const QString& path) const;

    // A new document (empty path) or the file, in a window; nullptr when
    // any step fails, with nothing left open.
    virtual CDocument* OpenDocumentFile(const QString& path) = 0;
    virtual void SetDefaultTitle(CDocument* pDocument) = 0;

    std::vector<CDocument*> GetDocuments() const;
    // Deletes the document (called when it closes).
    void RemoveDocument(CDocument* pDocument);
    CDocManager* GetDocManager() const { return m_pDocManager; }

    // The menu shown while a document of this template is active (MDI).
    MenuTable m_menu;

protected:
    CDocument* CreateNewDocument();
    CView* CreateView(CDocument* pDocument);
    // The view's initial update, then the window shows.
    void InitialUpdateView(CView* pView);

private:
    friend class CDocManager;
    QString m_strDocString;
    DocumentFactory m_makeDocument;
    ViewFactory m_makeView;
    std::vector<std::unique_ptr<CDocument>> m_documents;
    CDocManager* m_pDocManager = nullptr;
};

// Many documents, each in child frames of the main MDI frame.
class CMultiDocTemplate : public CDocTemplate {
public:
    using CDocTemplate::CDocTemplate;
    CDocument* OpenDocumentFile(const QString& path) override;
    // The document name followed by a number ("Mesures 1"), or "Sans titre".
    void SetDefaultTitle(CDocument* pDocument) override;
    // One more window (a child frame with a new view) on the document.
    CView* CreateNewWindow(CDocument* pDocument);

private:
    int m_nUntitledCount = 0;
};

// One document, reused, in the one main frame, which the template creates
// with its first document.
class CSingleDocTemplate : public CDocTemplate {
public:
    using FrameFactory = std::function<CFrameWnd*()>;
    CSingleDocTemplate(QString docString, DocumentFactory makeDocument, FrameFactory makeFrame, ViewFactory makeView);
    CDocument* OpenDocumentFile(const QString& path) override;
    // The document name, or "Sans titre".
    void SetDefaultTitle(CDocument* pDocument) override;
    CFrameWnd* GetFrame() const { return m_pFrame; }

private:
    FrameFactory m_makeFrame;
    CFrameWnd* m_pFrame = nullptr;
};

// The title of a document that has no name yet.
QString UntitledTitle();
