#pragma once
// A view: the widget that shows its document inside a frame. Painting calls
// OnDraw; a change of the document reaches every view through OnUpdate.

#include "platform/ui/CmdTarget.h"

#include <QWidget>

class CDocument;
class QPainter;

// What holds a view: a frame window or a child frame of the MDI area.
class CViewHost {
public:
    virtual ~CViewHost() = default;
    // Takes the view away from its document and destroys the window (later,
    // so that a handler on the stack may return).
    virtual void DestroyHost() = 0;
    virtual void UpdateHostTitle() = 0;
};

class CView : public QWidget, public CCmdTarget {
public:
    explicit CView(QWidget* parent = nullptr);
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    CViewHost* GetHost() const { return m_pHost; }
    void SetHost(CViewHost* pHost) { m_pHost = pHost; }

    // Called once the document is new or opened, before the window shows.
    virtual void OnInitialUpdate();
    // Default: repaint.
    virtual void OnUpdate(CView* pSender, long lHint, void* pHint);
    virtual void OnDraw(QPainter& painter) = 0;

    // Leaves the document (its view list loses this view).
    void DetachFromDocument();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend class CDocument;
    CDocument* m_pDocument = nullptr;
    CViewHost* m_pHost = nullptr;
};
