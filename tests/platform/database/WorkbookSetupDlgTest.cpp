// The workbook driver's connection dialog: it shows the driver and the
// workbook, and its OK and Cancel decide the connection.

#include "platform/database/WorkbookSetupDlg.h"
#include "platform/database/Database.h"
#include "tests/support/ModalAnswers.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

TEST(WorkbookSetupDlg, ShowsTheWorkbookAndAnswersTheConnection)
{
    const CConnectionPrompt prompt{kWorkbookDriverName, "/programme/Database/Hanche.xls", true};
    QStringList fields;
    // Collects the text of every line edit in the dialog, in the order findChildren returns them;
    // the check after the block expects the driver name first, then the workbook path.
    auto readFields = [&fields](QDialog* dlg) {
        for (QLineEdit* e : dlg->findChildren<QLineEdit*>())
            fields << e->text();
    };
    {
        // The answer runs while the dialog is open: it reads the fields before Return accepts the
        // dialog, so the run returns true.
        ModalAnswers answers({[&](QDialog* dlg) {
            readFields(dlg);
            ModalAnswers::Key(Qt::Key_Return)(dlg);
        }});
        EXPECT_TRUE(RunWorkbookSetupDialog(prompt, nullptr));
        ASSERT_EQ(answers.Seen().size(), 1u);
        EXPECT_EQ(answers.Seen()[0].title, "Pilote Excel : classeur");
        EXPECT_TRUE(answers.Seen()[0].labels.join(' ').contains("créé"));
    }
    EXPECT_EQ(fields, (QStringList{QString::fromUtf8(kWorkbookDriverName), "/programme/Database/Hanche.xls"}));
    {
        // Escape cancels the same dialog, which must still appear exactly once, and the run
        // returns false.
        ModalAnswers answers({ModalAnswers::Key(Qt::Key_Escape)});
        EXPECT_FALSE(RunWorkbookSetupDialog(prompt, nullptr));
        EXPECT_EQ(answers.Seen().size(), 1u);
    }
}

} // namespace
