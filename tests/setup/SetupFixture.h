#pragma once
// setup's tests: a source folder made by the test (setup's file, its INF,
// its licence and the files to install), a destination, the settings
// stores and the desktop's data folder, all temporary; setup's messages
// and the desktop tools it runs are recorded.

#include "setup/doinst.h"
#include "setup/infinst.h"
#include "setup/instwiz.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalAnswers.h"
#include "tests/support/QtPrinters.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

struct SetupMessage {
    QString text, caption;
};

class SetupFixture : public testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_source.isValid() && m_root.isValid() && m_settings.isValid() && m_desktop.isValid());
        m_previousSettings = qgetenv("KALVOR_SETTINGS_DIR");
        m_previousData = qgetenv("XDG_DATA_HOME");
        qputenv("KALVOR_SETTINGS_DIR", m_settings.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", m_desktop.path().toLocal8Bit());
        setupInfo = INSTALLINFO{};
        setupInfo.hInst.file = m_source.path() + "/setup";
        gLicenseAccepted = 0;
        SetDefaultDestPathHook(Dest());
        SetSetupMessageHook([this](const QString& text, const QString& caption, unsigned) {
            m_messages.push_back({text, caption});
            return 1;
        });
        // Recorded; the menu tool leaves its cache behind as the real one does.
        SetDesktopToolHook([this](const QString& tool, const QStringList& args) {
            m_tools << tool + " " + args.join(' ');
            if (tool == "update-desktop-database")
                WriteFile(args.value(0) + "/mimeinfo.cache", "[MIME Cache]\n");
            return m_toolFailure;
        });
        Write("license.txt", "Licence du test.");
    }
    void TearDown() override
    {
        SetSetupMessageHook({});
        SetDesktopToolHook({});
        SetDefaultDestPathHook("/opt/Kalvor");
        qputenv("KALVOR_SETTINGS_DIR", m_previousSettings);
        qputenv("XDG_DATA_HOME", m_previousData);
    }

    // The standard folder, inside the temporary root.
    QString Dest(const QString& name = QString()) const
    {
        return m_root.path() + "/Kalvor" + (name.isEmpty() ? QString() : "/" + name);
    }
    QString Source(const QString& name) const { return m_source.path() + "/" + name; }
    void Write(const QString& name, const QByteArray& bytes) const { WriteFile(Source(name), bytes); }
    static void WriteFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray ReadFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // Wizard driving: the sheet open now, its page and buttons.
    static CPropertySheet* Sheet() { return dynamic_cast<CPropertySheet*>(QApplication::activeModalWidget()); }
    static QPushButton* Button(QDialog* sheet, const char* name) { return sheet->findChild<QPushButton*>(name); }
    static void Click(QDialog* sheet, const char* name) { Button(sheet, name)->click(); }
    static void ClickControl(QDialog* sheet, int id)
    {
        auto* page = static_cast<CPropertySheet*>(sheet)->CurrentPage();
        qobject_cast<QAbstractButton*>(GetDlgItem(page, id))->click();
    }
    // Which of Back, Next and Finish are usable ("B", "N", "F").
    static QString Buttons(QDialog* sheet)
    {
        QString s;
        if (Button(sheet, "back")->isEnabled())
            s += 'B';
        if (Button(sheet, "next")->isVisible() && Button(sheet, "next")->isEnabled())
            s += 'N';
        if (Button(sheet, "finish")->isVisible())
            s += 'F';
        return s;
    }
    static int Page(QDialog* sheet) { return static_cast<CPropertySheet*>(sheet)->CurrentTemplate(); }
    // Clicks Next on the welcome page and answers the licence agreement that
    // opens with `answer` (a nested modal dialog: ModalAnswers, busy with the
    // sheet, cannot answer it).
    static void NextThroughLicence(QDialog* sheet, ModalAnswers::Action answer)
    {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, sheet, answer] {
            auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dlg || dlg == sheet || !dlg->isVisible())
                return;
            poll->stop();
            poll->deleteLater();
            answer(dlg);
        });
        poll->start(1);
        Click(sheet, "next");
        if (poll->isActive()) { // no agreement came
            poll->stop();
            poll->deleteLater();
        }
    }
    static ModalAnswers::Action Press(int id)
    {
        return [id](QDialog* dlg) { qobject_cast<QAbstractButton*>(dlg->findChild<QWidget*>(QString::number(id)))->click(); };
    }

    QTemporaryDir m_source, m_root, m_settings, m_desktop;
    QByteArray m_previousSettings, m_previousData;
    std::vector<SetupMessage> m_messages;
    QStringList m_tools;
    QString m_toolFailure; // what the recorded tools answer: empty, they did their work
};
