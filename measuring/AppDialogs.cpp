/*
 * Builds three small dialogs: a splash screen, a reminder to choose the scale and scenario before
 * measuring, and an about box. The splash makes its bitmap in OnInitDialog, fixes the window to
 * the bitmap's size and centres it on the screen. It then installs an event filter that hands the
 * window's paint and left-button events to the dialog, and starts a single-shot timer. Either the
 * timer or a click ends the dialog with IDOK. The reminder works out the heights of its button and
 * window from the height of its wrapped text, while the about box places a fixed label and button.
 */
#include "measuring/AppDialogs.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QRadialGradient>
#include <QScreen>
#include <QTimer>

// ---- Splash -------------------------------------------------------------------

namespace {

// Hands the splash window's paint and mouse events to the dialog object.
class SplashEvents : public QObject {
public:
    SplashEvents(CSplashDlg* pDlg, QObject* parent) : QObject(parent), m_pDlg(pDlg) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only events for the window that owns the filter are handled; any other watched object
        // passes through.
        if (watched != parent())
            return false;
        switch (event->type()) {
        case QEvent::Paint:
            // Returning true consumes the paint event, so the dialog's OnPaint alone draws the
            // window.
            m_pDlg->OnPaint();
            return true;
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                m_pDlg->OnLButtonDown();
                return true;
            }
            // Other buttons go on to the window's normal handling.
            return false;
        default:
            return false;
        }
    }

private:
    CSplashDlg* m_pDlg;
};

} // namespace

CSplashDlg::CSplashDlg(QWidget* pParentWnd, int nIntervalMs)
    : CDialog(kTemplateId, pParentWnd), m_nIntervalMs(nIntervalMs)
{
    m_template.hasCaption = false;
    m_template.centred = true;
}

CSplashDlg::~CSplashDlg()
{
    // The window may outlive this part of the object for a moment: it must
    // not call back any more.
    delete m_pFilter.data();
    delete m_pTimer.data();
}

// No controls: the whole face of the window is the painted bitmap.
void CSplashDlg::BuildControls(QDialog*) {}

bool CSplashDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    QDialog* w = GetWindow();
    m_bitmap = SplashBitmap();
    m_nBitmapWidth = m_bitmap.width();
    m_nBitmapHeight = m_bitmap.height();

    // The client area is the bitmap, centred on the screen.
    w->setFixedSize(m_nBitmapWidth, m_nBitmapHeight);
    // Falls back to the primary screen when the window has none yet; with neither, the window is
    // not moved.
    if (QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // For a 1920 by 1080 screen at the origin, the 420 by 260 bitmap lands at (750, 410).
        w->move(area.x() + (area.width() - m_nBitmapWidth) / 2, area.y() + (area.height() - m_nBitmapHeight) / 2);
    }

    // The filter is a child of the window, so it is destroyed with the window even if the
    // destructor never runs.
    auto* filter = new SplashEvents(this, w);
    w->installEventFilter(filter);
    m_pFilter = filter;

    m_pTimer = new QTimer(w);
    m_pTimer->setSingleShot(true);
    m_pTimer->setInterval(m_nIntervalMs);
    // With the window as context, the connection ends when the window is destroyed; the timeout is
    // routed through OnTimer with kTimerId.
    QObject::connect(m_pTimer, &QTimer::timeout, w, [this] { OnTimer(kTimerId); });
    m_pTimer->start();
    return true;
}

bool CSplashDlg::IsTimerRunning() const
{
    // False once the timer has stopped or has been deleted.
    return m_pTimer && m_pTimer->isActive();
}

void CSplashDlg::OnTimer(int nIDEvent)
{
    // Other timer ids are ignored.
    if (nIDEvent != kTimerId)
        return;
    if (m_pTimer)
        m_pTimer->stop();
    // Both the timer and a click end the dialog the same way, with IDOK, and each stops the timer
    // first so it cannot fire afterwards.
    EndDialog(IDOK);
}

void CSplashDlg::OnLButtonDown()
{
    if (m_pTimer)
        m_pTimer->stop();
    EndDialog(IDOK);
}

void CSplashDlg::OnPaint()
{
    if (QDialog* w = GetWindow()) {
        QPainter painter(w);
        // The bitmap is drawn at the origin; the window has the bitmap's exact size, so it covers
        // the whole client area.
        painter.drawImage(0, 0, m_bitmap);
    }
}

QImage SplashBitmap()
{
    constexpr int kWidth = 420;
    constexpr int kHeight = 260;
    // A fixed 420 by 260 picture, painted entirely here without any file.
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // A light box: a radiograph's dark blue-grey, lighter at its middle.
    QRadialGradient glow(QPointF(kWidth * 0.35, kHeight * 0.5), kWidth * 0.7);
    glow.setColorAt(0.0, QColor(58, 72, 92));
    glow.setColorAt(1.0, QColor(10, 14, 24));
    p.fillRect(image.rect(), glow);

    // A thigh bone, drawn as a radiograph shows it: a pale shaft between a
    // rounded head and two knuckles.
    QPainterPath bone;
    bone.addEllipse(QPointF(70, 62), 30, 30);                // head
    bone.addRoundedRect(QRectF(84, 64, 30, 36), 12, 12);     // neck
    QPainterPath shaft;
    shaft.moveTo(96, 78);
    shaft.cubicTo(130, 110, 150, 170, 152, 205);
    shaft.lineTo(184, 205);
    shaft.cubicTo(178, 160, 150, 100, 118, 70);
    shaft.closeSubpath();
    bone.addPath(shaft);
    bone.addEllipse(QPointF(152, 214), 22, 18);              // inner knuckle
    bone.addEllipse(QPointF(188, 214), 22, 18);              // outer knuckle
    // With winding fill and then simplified(), the overlapping head, neck, shaft and knuckles fill
    // as one outline, with no gaps where they cross.
    bone.setFillRule(Qt::WindingFill);
    QLinearGradient boneShade(QPointF(60, 40), QPointF(200, 230));
    boneShade.setColorAt(0.0, QColor(236, 240, 244));
    boneShade.setColorAt(1.0, QColor(176, 188, 200));
    p.fillPath(bone.simplified(), boneShade);

    // What the program draws over it: an axis through two placed points, the
    // points' crosses and the angle between the axis and the vertical.
    const QPointF top(84, 56);
    const QPointF bottom(170, 214);
    p.setPen(QPen(QColor(255, 0, 0), 2));
    p.drawLine(top, bottom);
    p.setPen(QPen(QColor(0, 0, 255), 2, Qt::DashLine));
    p.drawLine(QPointF(170, 214), QPointF(170, 90));
    p.setPen(QPen(QColor(0, 255, 0), 2));
    for (const QPointF& c : {top, bottom}) {
        p.drawLine(c + QPointF(-5, -5), c + QPointF(5, 5));
        p.drawLine(c + QPointF(-5, 5), c + QPointF(5, -5));
    }
    p.setPen(QPen(QColor(255, 255, 0), 2));
    // The angles are in sixteenths of a degree: the arc starts at 90°, straight up, and spans 29°.
    p.drawArc(QRectF(130, 174, 80, 80), 90 * 16, 29 * 16);

    // The name and the version.
    p.setPen(QColor(240, 244, 250));
    QFont title(QStringLiteral("Sans Serif"));
    title.setStyleHint(QFont::SansSerif);
    title.setPixelSize(54);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(210, 60, 200, 70), Qt::AlignCenter, QStringLiteral("Kalvor"));
    QFont version(title);
    version.setPixelSize(20);
    version.setBold(false);
    p.setFont(version);
    p.drawText(QRect(210, 130, 200, 30), Qt::AlignCenter, QStringLiteral("Version 4.0"));
    p.setPen(QColor(150, 166, 186));
    QFont subtitle(version);
    subtitle.setPixelSize(13);
    p.setFont(subtitle);
    p.drawText(QRect(210, 164, 200, 24), Qt::AlignCenter, QStringLiteral("Mesures sur radiographies"));
    p.end();
    return image;
}

// ---- Reminder -----------------------------------------------------------------

CReminderDlg::CReminderDlg(QWidget* pParentWnd) : CDialog(kTemplateId, pParentWnd)
{
    m_template.cx = 236;
    m_template.cy = 92;
    m_template.hasCaption = false;
    m_template.centred = true;
}

QString CReminderDlg::Text()
{
    return QStringLiteral(
        "Avant de commencer les mesures en ouvrant la première image, n'oubliez pas d'aller dans le menu "
        "PARAMETRES : choisir le type d'ECHELLE et le SCENARIO (protocole de mesure) que vous allez utiliser. "
        "A défaut vous ne pourrez que visualiser...");
}

// The text as tall as its lines, the button 8 units below it, the dialog
// 6 units below the button: no empty band whatever the font.
void CReminderDlg::BuildControls(QDialog* pWnd)
{
    QLabel* text = AddStatic(Text(), QRect(10, 10, 216, 52));
    // AddStatic may return null; the layout is then skipped.
    if (!text)
        return;
    text->setWordWrap(true);
    // With word wrap on, heightForWidth gives the height the lines need at the label's width.
    text->setFixedHeight(text->heightForWidth(text->width()));
    QPushButton* ok = AddButton(IDOK, QStringLiteral("OK"), QRect(93, 0, 50, 14), true);
    // QRect::bottom() is the last row, hence the +1; MapDialogRect turns 8 dialog units into
    // pixels for the gap. The y of 0 given to AddButton is replaced here.
    ok->move(ok->x(), text->geometry().bottom() + 1 + MapDialogRect(QRect(0, 0, 0, 8)).height());
    // The window ends 6 dialog units below the button, whatever its template height says.
    pWnd->setFixedHeight(ok->geometry().bottom() + 1 + MapDialogRect(QRect(0, 0, 0, 6)).height());
}

// ---- About --------------------------------------------------------------------

CAboutDlg::CAboutDlg(QWidget* pParentWnd) : CDialog(kTemplateId, pParentWnd)
{
    m_template.cx = 180;
    m_template.cy = 56;
    m_template.caption = QStringLiteral("A propos de Kalvor");
    m_template.centred = true;
}

QString CAboutDlg::NameAndVersion()
{
    return QStringLiteral("Kalvor Version 4.0");
}

void CAboutDlg::BuildControls(QDialog*)
{
    // The label and the button share a row: the button starts 4 units to the right of the label's
    // end (10 + 110 = 120).
    AddStatic(NameAndVersion(), QRect(10, 12, 110, 10));
    AddButton(IDOK, QStringLiteral("OK"), QRect(124, 10, 46, 14), true);
}
