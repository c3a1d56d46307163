#include "measuring/KalvorDoc.h"

CKalvorDoc::CKalvorDoc()
{
    m_runner.m_pDoc = this;
}

CKalvorDoc::~CKalvorDoc() = default;

void CKalvorDoc::UpdateAllViews()
{
    if (m_onUpdateViews)
        m_onUpdateViews();
}
