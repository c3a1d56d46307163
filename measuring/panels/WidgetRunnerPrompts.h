#pragma once
// The runner's messages, sounds and wait message in the program: message
// boxes over the active window, the wave files played synchronously, and the
// wait box on the main window.

#include "engine/RunnerPrompts.h"
#include "measuring/panels/WaitDlg.h"

#include <functional>
#include <memory>

class QWidget;

class CWidgetRunnerPrompts : public CRunnerPrompts {
public:
    // mainWindow gives the main frame (or null) whenever a wait box is shown.
    explicit CWidgetRunnerPrompts(std::function<QWidget*()> mainWindow);
    ~CWidgetRunnerPrompts() override;
    CWidgetRunnerPrompts(const CWidgetRunnerPrompts&) = delete;
    CWidgetRunnerPrompts& operator=(const CWidgetRunnerPrompts&) = delete;

    void ShowMessage(const std::string& text) override;
    void PlaySound(const std::string& fileName) override;
    void BeginWait(const std::string& text) override;
    void EndWait() override;

private:
    std::function<QWidget*()> m_mainWindow;
    std::unique_ptr<CWaitMessage> m_pWait;
};
