#pragma once
// Tests of the measuring program as a whole: its settings in a store made
// for each test, the folders its commands make current beside the test
// program, the values that last for a run only as the constructor leaves
// them, and at the end the program ended (every question answered No), the
// settings store and the current folder put back. Which view a document
// window gets is the test's choice (KalvorApp().m_makeView), set before
// Start.

#include "measuring/KalvorApp.h"
#include "measuring/KalvorDoc.h"
#include "measuring/KalvorView.h"
#include "measuring/MainFrame.h"
#include "model/Helpers.h"
#include "platform/ui/DocManager.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalAnswers.h"
#include "tests/support/ProgramState.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace kalvor::test {

// Base is testing::Test, or testing::TestWithParam<...> for a parameterised
// fixture.
template <class Base = testing::Test>
class KalvorAppFixture : public Base {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_settings.isValid());
        m_previousSettings = qgetenv("KALVOR_SETTINGS_DIR");
        qputenv("KALVOR_SETTINGS_DIR", m_settings.path().toLocal8Bit());
        m_previousFolder = QDir::currentPath();
        CKalvorApp& app = KalvorApp();
        ShowResults(app, true);
        RecoverNames(app, false);
        app.m_nExitCode = 0;
        for (const char* folder : {kFolderRadios, kFolderMesures, kFolderScenarios})
            QDir().mkpath(QString::fromStdString(WorkingFolderPath(folder)));
    }

    void TearDown() override
    {
        CKalvorApp& app = KalvorApp();
        if (app.GetMainFrame()) {
            MessageRecorder anyQuestion(IDNO);
            app.ExitInstance();
        }
        app.m_makeView = nullptr;
        QDir::setCurrent(m_previousFolder);
        qputenv("KALVOR_SETTINGS_DIR", m_previousSettings);
    }

    // Starts the program with OK at the splash, and at the reminder of a
    // first start; the dialogs seen are kept in m_seen.
    void Start(bool firstStart)
    {
        const ModalAnswers::Action enter = ModalAnswers::Key(Qt::Key_Return);
        ModalAnswers answers = firstStart ? ModalAnswers({enter, enter}) : ModalAnswers({enter});
        ASSERT_TRUE(KalvorApp().InitInstance());
        m_seen = answers.Seen();
        ASSERT_EQ(m_seen.size(), firstStart ? 2u : 1u);
        ASSERT_NE(KalvorApp().GetMainFrame(), nullptr);
    }

    static CMainFrame* Frame() { return KalvorApp().GetMainFrame(); }
    // The program's one open measurement, or null when there is none or more.
    static CKalvorDoc* OnlyDocument()
    {
        const auto docs = KalvorApp().GetDocManager()->GetDocuments();
        return docs.size() == 1 ? dynamic_cast<CKalvorDoc*>(docs.front()) : nullptr;
    }
    // The first view of a measurement, when it has a view of the program's kind.
    static CKalvorView* ViewOf(CKalvorDoc* doc)
    {
        return doc && !doc->GetViews().empty() ? dynamic_cast<CKalvorView*>(doc->GetViews().front()) : nullptr;
    }

    QTemporaryDir m_settings;
    std::vector<SeenDialog> m_seen;

private:
    QByteArray m_previousSettings;
    QString m_previousFolder;
};

} // namespace kalvor::test
