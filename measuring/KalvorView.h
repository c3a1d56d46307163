#pragma once
// The image view of a measurement document: the radiograph at a zoom step,
// with margins when it is smaller than the window, and over it everything the
// scenario runner has constructed. The geometry and the decisions live in
// CViewGeometry, BuildOverlay and DispatchMouse; this widget paints and
// carries out what they decide.

#include "measuring/view/ViewGeometry.h"
#include "measuring/view/ViewPixels.h"
#include "platform/ui/View.h"

#include <QPointer>

#include <optional>
#include <vector>

class CKalvorDoc;
class CMainFrame;
class QPainter;
struct CViewAction;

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

    // Layer planning on the group whose anchor is the current point: the
    // template shown, its turn, mirror and colour, and the anchor's moves.
    void OnLayerBigger();
    void OnLayerSmaller();
    void OnLayerTurnLeftFine();
    void OnLayerTurnRightFine();
    void OnLayerTurnLeftFast();
    void OnLayerTurnRightFast();
    void OnLayerMirror();
    void OnLayerColour();
    void OnLayerUp();
    void OnLayerDown();
    void OnLayerLeft();
    void OnLayerRight();
    // The picture commands. The selection frame follows the mouse (W shows
    // or hides it, A and Q grow and shrink it); X and Enter spread the grey
    // levels inside it; Space moves the point being placed onto the nearest
    // strong edge; C closes the polygon or ellipse being entered; N turns a
    // layer template's picture into its negative; F4 saves the window's
    // picture as a BMP file.
    void OnMouseMove(QPoint point);
    void OnFrameToggle();
    void OnFrameBigger();
    void OnFrameSmaller();
    void EqualizeSelection();
    void AutoPlacePoint();
    void OnFinishShape();
    void OnNegative();
    void CaptureView();

    // Drawing primitives in client coordinates, with a solid pen of
    // m_nPenWidth. Lines include their first pixel and leave out their last.
    void DrawCross(QPainter& painter, int x, int y, CRgb colour) const;
    void DrawSegment(QPainter& painter, CPoint from, CPoint to, CRgb colour) const;
    void DrawCircle(QPainter& painter, CPoint centre, CPoint point, CRgb colour) const;
    void DrawAngleArc(QPainter& painter, CPoint vertex, CPoint p1, CPoint p2, bool f1, bool f2, CRgb colour) const;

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
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CMainFrame* MainFrame() const;
    // The main window's MDI area size and the side-panel column's width.
    CRect WindowRectInMainFrame(bool secondWindow) const;
    // Moves this view's document window to `rect` (main frame client
    // coordinates) and starts this window's geometry afresh for that size.
    void PlaceWindow(const CRect& rect);
    void CarryOut(const CViewAction& action);
    void DrawLayers(QPainter& painter, const QRect& client);
    // A planning change made: redrawn in the same layout, marked modified.
    void LayerPlanned(bool changed);
    // The anchor moved by half a millimetre in that direction.
    void MoveLayer(int dx, int dy);
    // The frame at m_ptFrame erased and, unless only erasing, drawn anew
    // at `point` (or at the cursor when m_bFrameAtCursor is set).
    void DrawFrame(QPoint point);
    void DrawFrameAtCursor();
    // The mouse cursor in client coordinates, when it can be read.
    std::optional<QPoint> CursorInClient() const;
    // Draws the outlines on the screen by exclusive-or, at once.
    void XorOnScreen(const std::vector<CRect>& outlines);
    // Outlines waiting for the exclusive-or paint that XorOnScreen asked for.
    std::vector<CRect> m_pendingXor;
    bool m_bXorPaint = false;
    // Where the primitives put the pixels they work out themselves: the
    // repaint's target while OnDraw runs, else one made for the call.
    CPixelTarget* m_pPixels = nullptr;

    // The main window this view was placed in; its second-window flag is
    // cleared when the view goes.
    QPointer<QWidget> m_pMainWindow;
    // The margins' hatch, kept from one repaint to the next.
    CViewHatch m_hatch;
};
