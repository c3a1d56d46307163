#include "measuring/KalvorDoc.h"

#include "measuring/CommandIds.h"

#include <ctime>

CKalvorDoc::CKalvorDoc()
{
    m_runner.m_pDoc = this;
    // Without a scenario the new-measurement dialog never runs, yet the default
    // file name is built from the date.
    m_date = static_cast<int64_t>(std::time(nullptr));

    // The document's commands. The layer file is not among them yet: its
    // menu item stays greyed.
    MapCommand(ID_FILE_SAVE, [this] { OnFileSave(); });
    MapCommand(ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
    MapCommand(ID_INFO_IMAGE, [this] { OnInfoImage(); });
    MapCommand(ID_INFO_SCALE, [this] { OnInfoScale(); });
    MapCommand(ID_CIRCLE_CENTRES, [this] { OnCircleCentres(); });
    MapCommand(ID_EXPORT, [this] { OnExport(); });
}

CKalvorDoc::~CKalvorDoc() = default;

void CKalvorDoc::UpdateAllViews()
{
    CDocument::UpdateAllViews(nullptr);
    if (m_onUpdateViews)
        m_onUpdateViews();
}
