/*
 * Carries the runner's prompts to the user; text arrives as UTF-8 std::string. The wait box is
 * owned through a pointer from BeginWait until EndWait or the next BeginWait.
 */
#include "measuring/panels/WidgetRunnerPrompts.h"

#include "platform/sound/Sound.h"
#include "platform/ui/MessageBox.h"

#include <QString>

#include <utility>

CWidgetRunnerPrompts::CWidgetRunnerPrompts(std::function<QWidget*()> mainWindow) : m_mainWindow(std::move(mainWindow))
{
}

CWidgetRunnerPrompts::~CWidgetRunnerPrompts() = default;

void CWidgetRunnerPrompts::ShowMessage(const std::string& text)
{
    AfxMessageBox(QString::fromStdString(text));
}

void CWidgetRunnerPrompts::PlaySound(const std::string& fileName)
{
    PlayWaveSync(fileName);
}

void CWidgetRunnerPrompts::BeginWait(const std::string& text)
{
    // The previous wait box is destroyed before the next is made, so two never stand at once.
    m_pWait.reset();
    m_pWait = std::make_unique<CWaitMessage>(QString::fromStdString(text), m_mainWindow ? m_mainWindow() : nullptr);
}

void CWidgetRunnerPrompts::EndWait()
{
    m_pWait.reset();
}
