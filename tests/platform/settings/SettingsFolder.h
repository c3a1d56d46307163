#pragma once
// Every settings test works in a fresh folder of its own, named to the store
// through KALVOR_SETTINGS_DIR; the real settings are never touched.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class SettingsFolderTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString Folder() const { return m_dir.path(); }
    static QByteArray ReadFile(const QString& path);
    static void WriteFile(const QString& path, const QByteArray& bytes);

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};
