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
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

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
