#include "measuring/KalvorDoc.h"

#include <ctime>

CKalvorDoc::CKalvorDoc()
{
    m_runner.m_pDoc = this;
    // Without a scenario the new-measurement dialog never runs, yet the default
    // file name is built from the date.
    m_date = static_cast<int64_t>(std::time(nullptr));
}

CKalvorDoc::~CKalvorDoc() = default;

void CKalvorDoc::UpdateAllViews()
{
    CDocument::UpdateAllViews(nullptr);
    if (m_onUpdateViews)
        m_onUpdateViews();
}
