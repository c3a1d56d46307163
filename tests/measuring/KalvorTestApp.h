#pragma once
// Tests of the measuring program started as its entry point starts it: the
// settings in a folder of the test, the values that last for a run only
// back at the constructor's, the data folders beside the test program, and
// the program ended at the test's end (any question answered No).

#include "measuring/KalvorApp.h"
#include "model/Helpers.h"
#include "tests/support/MessageRecorder.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

class KalvorAppTest : public testing::Test {
protected:
    // The view each document window gets.
    explicit KalvorAppTest(std::function<CView*()> makeView) : m_makeView(std::move(makeView)) {}

    void SetUp() override
    {
        ASSERT_TRUE(m_settings.isValid());
        m_previousSettings = qgetenv("KALVOR_SETTINGS_DIR");
        qputenv("KALVOR_SETTINGS_DIR", m_settings.path().toLocal8Bit());
        m_previousFolder = QDir::currentPath();
        CKalvorApp& app = KalvorApp();
        app.m_makeView = m_makeView;
        app.m_bShowResults = true;
        app.m_bRecoverName = false;
        app.m_nExitCode = 0;
        for (const char* folder : {"Mesures", "Radios", "Scenarios"})
            QDir().mkpath(QString::fromStdString(WorkingFolderPath(folder)));
    }
    void TearDown() override
    {
        CKalvorApp& app = KalvorApp();
        if (app.m_pMainFrame) {
            MessageRecorder anyQuestion(IDNO);
            app.ExitInstance();
        }
        app.m_makeView = nullptr;
        QDir::setCurrent(m_previousFolder);
        qputenv("KALVOR_SETTINGS_DIR", m_previousSettings);
    }

    QTemporaryDir m_settings;

private:
    std::function<CView*()> m_makeView;
    QByteArray m_previousSettings;
    QString m_previousFolder;
};
