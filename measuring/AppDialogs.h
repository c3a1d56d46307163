#pragma once
// The measuring program's own small dialogs: the splash shown at start, the
// reminder of the first start and the about box.

#include "platform/ui/Dialog.h"

#include <QImage>
#include <QPointer>
#include <QTimer>

// Dialog 137: bitmap 181 alone, centred on the screen. It ends with OK when
// timer 1 fires or on a left click, with OK on Enter and with Cancel on Escape.
class CSplashDlg : public CDialog {
public:
    static constexpr int kTemplateId = 137;
    static constexpr int kBitmapId = 181;
    static constexpr int kTimerId = 1;
    static constexpr int kDefaultIntervalMs = 5000;

    // The interval of timer 1; tests shorten it.
    explicit CSplashDlg(QWidget* pParentWnd = nullptr, int nIntervalMs = kDefaultIntervalMs);
    ~CSplashDlg() override;

    void OnTimer(int nIDEvent);
    void OnLButtonDown();
    // Copies the bitmap to the client area at (0, 0).
    void OnPaint();

    int IntervalMs() const { return m_nIntervalMs; }
    bool IsTimerRunning() const;

    QImage m_bitmap;     // bitmap 181, held while the window exists
    int m_nBitmapWidth = 0;
    int m_nBitmapHeight = 0;

protected:
    void BuildControls(QDialog* pWnd) override;
    bool OnInitDialog() override;

private:
    int m_nIntervalMs;
    // Children of the window, gone with it.
    QPointer<QTimer> m_pTimer;
    QPointer<QObject> m_pFilter;
};

// Bitmap 181: the program's picture with its name and version, drawn here.
QImage SplashBitmap();

// Dialog 177, without caption: what to choose before the first measurement.
class CReminderDlg : public CDialog {
public:
    static constexpr int kTemplateId = 177;
    explicit CReminderDlg(QWidget* pParentWnd = nullptr);
    static QString Text();

protected:
    void BuildControls(QDialog* pWnd) override;
};

// Dialog 100: the program's name and version.
class CAboutDlg : public CDialog {
public:
    static constexpr int kTemplateId = 100;
    explicit CAboutDlg(QWidget* pParentWnd = nullptr);
    static QString NameAndVersion();

protected:
    void BuildControls(QDialog* pWnd) override;
};
