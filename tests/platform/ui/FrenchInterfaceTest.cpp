// The toolkit's own windows in French: the file dialog's texts and filters,
// the date picker's month and day names; and the numbers of the data
// exchange in their C forms all the same.

#include "platform/ui/DatePicker.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Language.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalAnswers.h"
#include "tests/support/QtPrinters.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QStyle>
#include <QTest>
#include <QTreeView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QFile>
#include <QDir>
#include <QDateTime>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

class FrenchInterface : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(InstallFrenchInterface(*QCoreApplication::instance()))
            << "Qt's French translations (qt6-translations-l10n) are missing";
    }
};

QString Text(const QWidget* parent, const char* name)
{
    if (auto* label = parent->findChild<QLabel*>(QString::fromLatin1(name)))
        return label->text();
    return QStringLiteral("(no %1)").arg(QString::fromLatin1(name));
}

// What an open dialog of the programs shows, read from the dialog on the screen.
struct FileDialogTexts {
    QString lookIn, fileName, fileType;
    QStringList buttons;
    QStringList filters;
};

FileDialogTexts ShowFileDialog(const QString& filter)
{
    FileDialogTexts seen;
    const FileDialogHook previous = CurrentFileDialogHook();
    SetFileDialogHook(nullptr);
    {
        ModalAnswers answers({[&seen](QDialog* dlg) {
            seen.lookIn = Text(dlg, "lookInLabel");
            seen.fileName = Text(dlg, "fileNameLabel");
            seen.fileType = Text(dlg, "fileTypeLabel");
            if (auto* box = dlg->findChild<QDialogButtonBox*>())
                for (QAbstractButton* b : box->buttons())
                    seen.buttons << b->text();
            if (auto* types = dlg->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
                for (int i = 0; i < types->count(); ++i)
                    seen.filters << types->itemText(i);
            dlg->reject();
        }});
        CFileDialog dlg(true, QString(), QString(), OFN_HIDEREADONLY, filter);
        dlg.m_strTitle = QStringLiteral("Choix du Scénario :");
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(answers.Pending(), 0u);
    }
    SetFileDialogHook(previous);
    return seen;
}

} // namespace

TEST_F(FrenchInterface, FileDialogSpeaksFrenchAndShowsEachFilterAsWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const FileDialogTexts seen =
        ShowFileDialog(QString::fromUtf8("Fichiers scénario (*.sce)|*.sce|Mesure (KVR)|*.kvr|Images "
                                         "(GIF,BMP,JPEG,TIFF,PNG,PCX,TGA)|*.gif;*.bmp;*.jpeg;*.jpg||"));
    EXPECT_EQ(seen.lookIn, "Voir dans :");
    EXPECT_EQ(seen.fileName, "&Nom de fichier :");
    EXPECT_EQ(seen.fileType, "Fichiers de type :");
    EXPECT_TRUE(seen.buttons.contains("&Ouvrir")) << seen.buttons.join('|').toStdString();
    EXPECT_TRUE(seen.buttons.contains("Annuler")) << seen.buttons.join('|').toStdString();
    // Each filter's name as the program writes it, the patterns not repeated.
    EXPECT_EQ(seen.filters, (QStringList{QString::fromUtf8("Fichiers scénario (*.sce)"), "Mesure (KVR)",
                                         "Images (GIF,BMP,JPEG,TIFF,PNG,PCX,TGA)"}));
}

namespace {

// What the detail view of an open dialog shows once its folder has loaded:
// the header, each row's texts, and the widths they have.
struct DetailView {
    QStringList header;
    std::vector<QStringList> rows;
    QStringList misfits;        // texts their column cuts
    int columnsWidth = 0;       // of all the columns
    int viewWidth = 0;          // that the view gives them
};

DetailView ShowDetailView(const QString& folder)
{
    DetailView seen;
    const FileDialogHook previous = CurrentFileDialogHook();
    SetFileDialogHook(nullptr);
    {
        ModalAnswers answers({[&](QDialog* dlg) {
            auto* files = qobject_cast<QFileDialog*>(dlg);
            ASSERT_NE(files, nullptr);
            files->setViewMode(QFileDialog::Detail);
            const bool loaded = QTest::qWaitFor(
                [&] { return dlg->property(kFittedFolderProperty).toString() == QDir::cleanPath(folder); });
            QCoreApplication::processEvents();
            auto* tree = dlg->findChild<QTreeView*>(QStringLiteral("treeView"));
            if (!loaded || !tree) {
                ADD_FAILURE() << "the folder's details never came";
                dlg->reject();
                return;
            }
            const QAbstractItemModel* model = tree->model();
            const QHeaderView* header = tree->header();
            const QFontMetrics headerFont(header->font());
            const int headerMargin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            const QFontMetrics rowFont(tree->font());
            const int textMargin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
            const int icon = tree->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, tree);
            auto check = [&](const QString& text, int need, int column) {
                if (need > header->sectionSize(column))
                    seen.misfits << QStringLiteral("%1 needs %2, has %3")
                                        .arg(text)
                                        .arg(need)
                                        .arg(header->sectionSize(column));
            };
            for (int column = 0; column < model->columnCount(tree->rootIndex()); ++column) {
                const QString text = model->headerData(column, Qt::Horizontal).toString();
                seen.header << text;
                check(text, headerFont.horizontalAdvance(text) + 2 * headerMargin, column);
            }
            for (int row = 0; row < model->rowCount(tree->rootIndex()); ++row) {
                QStringList texts;
                for (int column = 0; column < seen.header.size(); ++column) {
                    const QString text = model->index(row, column, tree->rootIndex()).data().toString();
                    texts << text;
                    check(text, rowFont.horizontalAdvance(text) + 2 * textMargin + (column == 0 ? icon : 0), column);
                }
                seen.rows.push_back(texts);
            }
            seen.columnsWidth = header->length();
            seen.viewWidth = tree->viewport()->width();
            dlg->reject();
        }});
        CFileDialog dlg(true, QString(), QString(), OFN_HIDEREADONLY, QStringLiteral("Tous les fichiers (*.*)|*.*||"));
        dlg.m_strInitialDir = folder;
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(answers.Pending(), 0u);
    }
    SetFileDialogHook(previous);
    return seen;
}

// The modification time of a file or a folder.
void SetModified(const QString& path, const QDateTime& modified)
{
    const timespec times[2] = {{time_t(modified.toSecsSinceEpoch()), 0}, {time_t(modified.toSecsSinceEpoch()), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0) << path.toStdString();
}

void WriteFile(const QString& path, const QByteArray& bytes, const QDateTime& modified)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
    f.close();
    SetModified(path, modified);
}

} // namespace

// Qt's own file model shows sizes and dates in the system's locale and
// calls folders "Folder" whatever the translations: the dialog's detail
// view says them in French, in columns that hold their texts.
TEST_F(FrenchInterface, FileDialogDetailViewShowsSizesDatesAndTypesInFrenchInWholeColumns)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDateTime modified(QDate(2026, 12, 16), QTime(8, 41));
    ASSERT_TRUE(QDir(dir.path()).mkdir("Radios"));
    SetModified(dir.filePath("Radios"), modified);
    WriteFile(dir.filePath("vue.bmp"), QByteArray("BM") + QByteArray(506, '\0'), modified);
    WriteFile(dir.filePath("notes.txt"), QByteArray(1915, 'a'), modified);

    DetailView seen = ShowDetailView(dir.path());
    std::sort(seen.rows.begin(), seen.rows.end());   // in whatever order the folder was read
    EXPECT_EQ(seen.header, (QStringList{"Nom", "Taille", "Type", QString::fromUtf8("Dernière modification")}));
    const std::vector<QStringList> rows = {
        {"Radios", "", "dossier", "16/12/2026 08:41"},
        {"notes.txt", "1,87 Kio", "document texte brut", "16/12/2026 08:41"},
        {"vue.bmp", "508 octets", "image Windows BMP", "16/12/2026 08:41"},
    };
    EXPECT_EQ(seen.rows, rows);
    EXPECT_EQ(seen.misfits, QStringList());
    EXPECT_LE(seen.columnsWidth, seen.viewWidth) << "the dialog's default width cuts its columns";
}

TEST_F(FrenchInterface, DatePickerNamesMonthsAndDaysInFrench)
{
    QWidget parent;
    QDateEdit* picker = CreateDatePicker(&parent);
    picker->setDate(QDate(2001, 3, 15));
    QCalendarWidget* calendar = picker->calendarWidget();
    ASSERT_NE(calendar, nullptr);
    calendar->setSelectedDate(QDate(2001, 3, 15));
    auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text(), "mars");
    auto* days = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_NE(days, nullptr);
    QStringList header;
    for (int column = 0; column < days->model()->columnCount(); ++column)
        header << days->model()->data(days->model()->index(0, column)).toString();
    EXPECT_TRUE(header.contains("lun.")) << header.join('|').toStdString();
    EXPECT_TRUE(header.contains("dim.")) << header.join('|').toStdString();
    // The field itself keeps the day/month/year digits.
    EXPECT_EQ(picker->text(), "15/03/2001");
}

// Numbers typed and shown in dialogs keep the C forms under the French locale.
TEST_F(FrenchInterface, DialogNumbersKeepTheirCForms)
{
    EXPECT_EQ(FormatDialogDouble(12.35), "12.35");
    double value = 0.0;
    EXPECT_TRUE(ParseDialogDouble("1.5", value));
    EXPECT_EQ(value, 1.5);
    EXPECT_FALSE(ParseDialogDouble("1,5", value));
    char printed[32];
    std::snprintf(printed, sizeof printed, "%f", 1.5);
    EXPECT_STREQ(printed, "1.500000");
}
