// The document's steps that open windows and ask the user: the roads of a
// new measurement and of an opened file, saving, and the document's commands.

#include "measuring/KalvorDoc.h"

bool CKalvorDoc::OnNewDocument() { return CDocument::OnNewDocument(); }
bool CKalvorDoc::OnOpenDocument(const QString& path) { return CDocument::OnOpenDocument(path); }
bool CKalvorDoc::SaveModified() { return CDocument::SaveModified(); }
void CKalvorDoc::OnFileSave() { CDocument::OnFileSave(); }
void CKalvorDoc::OnFileSaveAs() { CDocument::OnFileSaveAs(); }
void CKalvorDoc::OnInfoImage() {}
void CKalvorDoc::OnInfoScale() {}
void CKalvorDoc::OnCircleCentres() {}
