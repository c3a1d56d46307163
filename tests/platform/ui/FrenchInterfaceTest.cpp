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
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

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

// Whether the dialog has fitted its columns to that folder's texts.
bool WaitForFittedFolder(QDialog* dlg, const QString& folder)
{
    return QTest::qWaitFor([&] { return dlg->property(kFittedFolderProperty).toString() == QDir::cleanPath(folder); });
}

// Whether the dialog has fitted its columns to that folder's list once the
// list held that many rows.
bool WaitForFittedRows(QDialog* dlg, const QString& folder, int rows)
{
    return QTest::qWaitFor([&] {
        return dlg->property(kFittedFolderProperty).toString() == QDir::cleanPath(folder) &&
               dlg->property(kFittedRowsProperty).toInt() == rows;
    });
}

// Puts a name in the dialog's name box and presses Enter, as the user does
// (the whole name at once: typed key by key, the box's completion list
// would take the keys).
void TypeName(QDialog* dlg, const QString& name)
{
    auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setText(name);
    QTest::keyClick(edit, Qt::Key_Return);
}

// What the user does once the dialog shows the folder it opens on: types
// another folder's path in the name box and goes there, then types a
// pattern that lists that many files.
struct Walk {
    QString goTo;
    QString pattern;
    int listed = 0;
};

DetailView ShowDetailView(const QString& folder, const Walk& walk = {},
                          const QString& filter = QStringLiteral("Tous les fichiers (*.*)|*.*||"))
{
    DetailView seen;
    const FileDialogHook previous = CurrentFileDialogHook();
    SetFileDialogHook(nullptr);
    {
        ModalAnswers answers({[&](QDialog* dlg) {
            auto* files = qobject_cast<QFileDialog*>(dlg);
            ASSERT_NE(files, nullptr);
            files->setViewMode(QFileDialog::Detail);
            bool loaded = WaitForFittedFolder(dlg, folder);
            if (loaded && !walk.goTo.isEmpty()) {
                TypeName(dlg, walk.goTo);
                loaded = WaitForFittedFolder(dlg, walk.goTo);
            }
            if (loaded && !walk.pattern.isEmpty()) {
                TypeName(dlg, walk.pattern);
                // Measured in any case, so that a failure shows what is cut.
                EXPECT_TRUE(WaitForFittedRows(dlg, walk.goTo.isEmpty() ? folder : walk.goTo, walk.listed))
                    << "the columns were not fitted to what " << walk.pattern.toStdString() << " lists";
            }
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
        CFileDialog dlg(true, QString(), QString(), OFN_HIDEREADONLY, filter);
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

// The dialog opens on an empty folder, at the width that folder needs; the
// user goes to one with files: the dialog widens for their texts.
TEST_F(FrenchInterface, FileDialogDetailViewShowsWholeColumnsInTheFolderTheUserGoesTo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDateTime modified(QDate(2026, 12, 16), QTime(8, 41));
    ASSERT_TRUE(QDir(dir.path()).mkpath("Mesures"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("Radios"));
    WriteFile(dir.filePath("Radios/Dupont_20010315.bmp"), QByteArray("BM") + QByteArray(619, '\0'), modified);
    WriteFile(dir.filePath("Radios/Dupont_20010315_rx0_c1.kvr"), QByteArray(1915, 'a'), modified);

    const DetailView seen = ShowDetailView(dir.filePath("Mesures"), {dir.filePath("Radios"), {}, 0});
    ASSERT_EQ(seen.rows.size(), 2u);
    EXPECT_EQ(seen.misfits, QStringList());
    EXPECT_LE(seen.columnsWidth, seen.viewWidth) << "the dialog's width cuts the columns of the folder gone to";
}

// The measurement dialog lists measurements only; the user goes to a folder
// of radiographs, where it lists nothing, and types "*": the images it then
// lists show whole, as does every column.
TEST_F(FrenchInterface, FileDialogDetailViewShowsWholeColumnsOfWhatATypedPatternLists)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDateTime modified(QDate(2026, 12, 17), QTime(11, 14));
    ASSERT_TRUE(QDir(dir.path()).mkpath("Mesures"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("Radios"));
    for (const char* name :
         {"Dupont_Jean_20010315_face.bmp", "Martin_Claire_20020412_profil.bmp", "Durand_Paul_20031105_bassin.bmp"})
        WriteFile(dir.filePath(QStringLiteral("Radios/") + name), QByteArray("BM") + QByteArray(50000, '\0'), modified);

    const DetailView seen = ShowDetailView(dir.filePath("Mesures"), {dir.filePath("Radios"), "*", 3},
                                           QStringLiteral("Mesure (KVR)|*.kvr||"));
    ASSERT_EQ(seen.rows.size(), 3u);
    EXPECT_EQ(seen.misfits, QStringList());
    EXPECT_LE(seen.columnsWidth, seen.viewWidth) << "the dialog's width cuts the columns of what the pattern lists";
}

namespace {

// One name typed in an open or save dialog on the screen, and what follows:
// the names the list shows then (when the dialog stays open) and the
// message shown (empty: none).
struct Typed {
    QString name;
    QStringList listed;
    QString message;
};

struct TypedNamesSeen {
    int result = IDCANCEL;
    QString path;
};

TypedNamesSeen TypeNames(const QString& folder, bool open, unsigned int flags, const std::vector<Typed>& typed)
{
    TypedNamesSeen seen;
    const FileDialogHook previous = CurrentFileDialogHook();
    SetFileDialogHook(nullptr);
    {
        ModalAnswers answers({[&](QDialog* dlg) {
            ASSERT_TRUE(WaitForFittedFolder(dlg, folder));
            auto* list = dlg->findChild<QListView*>(QStringLiteral("listView"));
            ASSERT_NE(list, nullptr);
            // A message box the dialog shows runs inside the Enter that
            // brought it: this timer notes its text and closes it.
            QString shown;
            QTimer messages;
            QObject::connect(&messages, &QTimer::timeout, [&] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    shown = box->text();
                    box->accept();
                }
            });
            messages.start(10);
            for (const Typed& step : typed) {
                shown.clear();
                TypeName(dlg, step.name);
                EXPECT_EQ(shown, step.message) << step.name.toStdString();
                if (step.listed.isEmpty())
                    break; // the dialog ends here
                EXPECT_TRUE(dlg->isVisible()) << step.name.toStdString();
                QStringList names;
                EXPECT_TRUE(QTest::qWaitFor([&] {
                    names.clear();
                    const QAbstractItemModel* model = list->model();
                    for (int row = 0; row < model->rowCount(list->rootIndex()); ++row)
                        names << model->index(row, 0, list->rootIndex()).data().toString();
                    names.sort();
                    return names == step.listed;
                })) << step.name.toStdString()
                    << " lists " << names.join(' ').toStdString();
            }
            if (dlg->isVisible())
                dlg->reject();
        }});
        CFileDialog dlg(open, QString(), QString(), flags, QStringLiteral("Images (BMP,GIF)|*.bmp;*.gif||"));
        dlg.m_strInitialDir = folder;
        seen.result = dlg.DoModal();
        seen.path = dlg.GetPathName();
        EXPECT_EQ(answers.Pending(), 0u);
    }
    SetFileDialogHook(previous);
    return seen;
}

} // namespace

// In an open dialog a typed "*" or "?" filters the list and the dialog stays
// open; when the file is about to be read, a name that does not exist is
// refused with the dialog's message. A save dialog takes a new name.
TEST_F(FrenchInterface, FileDialogsTakeTypedPatternsAsFiltersAndRefuseMissingFilesToRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"a.bmp", "b.gif", "c.bmp"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString missing = QString::fromUtf8("nexistepas.bmp\nFichier introuvable.\nVeuillez vérifier que le nom du "
                                              "fichier est correct.");
    struct Case {
        const char* what;
        bool open;
        unsigned int flags;
        std::vector<Typed> typed;
        int result;
        QString chosen;
    };
    const std::vector<Case> cases = {
        {"open",
         true,
         OFN_HIDEREADONLY,
         {{"*.gif", {"b.gif"}, ""}, {"?.bmp", {"a.bmp", "c.bmp"}, ""}, {"c.bmp", {}, ""}},
         IDOK,
         "c.bmp"},
        {"open, the file must exist",
         true,
         OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
         {{"a*", {"a.bmp"}, ""},
          {"*", {"a.bmp", "b.gif", "c.bmp"}, ""},
          {"nexistepas.bmp", {"a.bmp", "b.gif", "c.bmp"}, missing},
          {"b.gif", {}, ""}},
         IDOK,
         "b.gif"},
        {"save", false, OFN_HIDEREADONLY, {{"nexistepas.bmp", {}, ""}}, IDOK, "nexistepas.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TypedNamesSeen seen = TypeNames(dir.path(), c.open, c.flags, c.typed);
        EXPECT_EQ(seen.result, c.result);
        EXPECT_EQ(seen.path, dir.filePath(c.chosen));
    }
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
