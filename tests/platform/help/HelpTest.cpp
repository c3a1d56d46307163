#include "platform/help/Help.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Works in a folder of its own as the current folder, with a hook that
// records what would have been opened.
class Help : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
        SetHelpHook([this](const QUrl& url) {
            m_opened.push_back(url);
            return m_answer;
        });
    }
    void TearDown() override
    {
        SetHelpHook(nullptr);
        QDir::setCurrent(m_previous);
    }
    void MakeFile(const QString& name)
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("aide");
    }

    QTemporaryDir m_dir;
    QString m_previous;
    std::vector<QUrl> m_opened;
    bool m_answer = true;
};

} // namespace

TEST_F(Help, MissingFileOpensNothing)
{
    for (const char* name : {"Kalvor.hlp", "", "kalvor.hlp", "Aide"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(OpenHelpFile(name));
    }
    ASSERT_TRUE(QDir().mkdir("Aide"));
    MakeFile("Kalvor.hlp");
    EXPECT_FALSE(OpenHelpFile("Aide")); // a folder is not a help file
    EXPECT_FALSE(OpenHelpFile("kalvor.hlp")); // names are exact
    EXPECT_TRUE(m_opened.empty());
}

TEST_F(Help, FileOfTheCurrentFolderGoesToTheViewerAsAFileUrl)
{
    // Characters that a command line would read as its own are only a name here.
    for (const char* name : {"Kalvor.hlp", "aide; rm -rf x $(id) `id` & 'a'.hlp", "Aide été #1 %20.hlp"}) {
        SCOPED_TRACE(name);
        m_opened.clear();
        MakeFile(QString::fromUtf8(name));
        EXPECT_TRUE(OpenHelpFile(QString::fromUtf8(name)));
        ASSERT_EQ(m_opened.size(), 1u);
        EXPECT_TRUE(m_opened[0].isLocalFile());
        EXPECT_EQ(m_opened[0].toLocalFile(), QDir(m_dir.path()).absoluteFilePath(QString::fromUtf8(name)));
    }
}

TEST_F(Help, ViewerRefusalIsReported)
{
    MakeFile("Kalvor.hlp");
    m_answer = false;
    EXPECT_FALSE(OpenHelpFile("Kalvor.hlp"));
    EXPECT_EQ(m_opened.size(), 1u);
}

TEST_F(Help, WithoutHookOrApplicationNothingIsOpened)
{
    MakeFile("Kalvor.hlp");
    SetHelpHook(nullptr);
    EXPECT_FALSE(OpenHelpFile("Kalvor.hlp"));
}
