#pragma once
// The image view of a measurement document: the radiograph at a zoom step,
// with margins when it is smaller than the window, and over it everything the
// scenario runner has constructed. The geometry and the decisions live in
// CViewGeometry, BuildOverlay and DispatchMouse; this widget paints and
// carries out what they decide.

#include "measuring/ViewGeometry.h"
#include "platform/ui/View.h"

class CKalvorDoc;
class QPainter;

class CKalvorView : public CView {
public:
    CKalvorView();
    ~CKalvorView() override;

    CKalvorDoc* GetDocument() const;

    void OnInitialUpdate() override;
    void OnDraw(QPainter& painter) override;

    // Mouse buttons with the state of Shift and Ctrl, in client coordinates.
    void OnLButtonDown(bool shift, bool ctrl, QPoint point);
    void OnRButtonDown(bool shift, bool ctrl, QPoint point);
    // "Double fenêtre": a second window on the document, side by side.
    void OnWindowNew();

    // Zoom, layout and the mappings of this window.
    CViewGeometry m_view;
    int m_nPenWidth = 1;        // copied from the settings at every drawing
    bool m_bBigCrosses = true;  // likewise

    // The selection frame (image commands).
    int m_nFrameHalf = 20;
    int m_nFrameHalfClient = 20;
    CPoint m_ptFrame;
    bool m_bFrameShown = false;
    bool m_bNoFrameDrawn = false;
    bool m_bFrameAtCursor = false;
    bool m_bFrameEraseOnly = false;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};
