#include "platform/ui/MessageBox.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/QtPrinters.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <QTimer>

#include <cstdlib>

#include <gtest/gtest.h>

TEST(MessageBoxHook, ReceivesEveryMessageAndAnswersIt)
{
    MessageRecorder rec(IDNO);
    rec.QueueAnswers({IDYES});
    EXPECT_EQ(AfxMessageBox("Enregistrer ?", MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(AfxMessageBox("Encore ?", MB_YESNO), IDNO);
    EXPECT_EQ(AfxMessageBox("Fini."), IDNO);
    EXPECT_EQ(rec.Texts(), QStringList({"Enregistrer ?", "Encore ?", "Fini."}));
    EXPECT_EQ(rec.Types(), (std::vector<unsigned>{MB_YESNO | MB_ICONQUESTION, MB_YESNO, MB_OK}));
}

TEST(MessageBoxHook, RecordersNestAndRestoreTheOuterOne)
{
    MessageRecorder outer(IDOK);
    {
        MessageRecorder inner(IDCANCEL);
        EXPECT_EQ(AfxMessageBox("dedans", MB_OKCANCEL), IDCANCEL);
        EXPECT_EQ(outer.Count(), 0);
    }
    EXPECT_EQ(AfxMessageBox("dehors", MB_OKCANCEL), IDOK);
    EXPECT_EQ(outer.Texts(), QStringList({"dehors"}));
}

// The box on the screen: a key pressed in it gives the button of its type.
TEST(MessageBoxScreen, KeysGiveTheButtonsOfEachType)
{
    struct Case {
        unsigned type;
        int key;
        int expected;
    };
    const Case cases[] = {
        {MB_OK, Qt::Key_Return, IDOK},           {MB_OK, Qt::Key_Escape, IDOK},
        {MB_OKCANCEL, Qt::Key_Return, IDOK},     {MB_OKCANCEL, Qt::Key_Escape, IDCANCEL},
        {MB_YESNO, Qt::Key_Return, IDYES},       {MB_YESNO, Qt::Key_Escape, IDNO},
        {MB_YESNOCANCEL, Qt::Key_Return, IDYES}, {MB_YESNOCANCEL, Qt::Key_Escape, IDCANCEL},
    };
    // The real box, without the test main's guard against unexpected boxes.
    const MessageBoxHook guard = CurrentMessageBoxHook();
    SetMessageBoxHook(nullptr);
    for (const Case& c : cases) {
        QString shownText;
        QTimer::singleShot(0, [&] {
            QMessageBox* box = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible())
                    box = b;
            ASSERT_NE(box, nullptr);
            shownText = box->text();
            QTest::keyClick(box, Qt::Key(c.key));
        });
        EXPECT_EQ(AfxMessageBox("Texte affiché", c.type | MB_ICONEXCLAMATION), c.expected)
            << "type " << c.type << " key " << c.key;
        EXPECT_EQ(shownText, "Texte affiché");
    }
    SetMessageBoxHook(guard);
}

// The caption is the program's title, the buttons French.
TEST(MessageBoxScreen, CarriesTheProgramsTitle)
{
    const MessageBoxHook guard = CurrentMessageBoxHook();
    SetMessageBoxHook(nullptr);
    SetMessageBoxTitle("Kalvor");
    QString title;
    QStringList buttons;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                title = box->windowTitle();
                for (QAbstractButton* b : box->buttons())
                    buttons << b->text();
                box->reject();
            }
    });
    EXPECT_EQ(AfxMessageBox("Voulez-vous enregistrer le calque ?", MB_YESNOCANCEL | MB_ICONQUESTION), IDCANCEL);
    EXPECT_EQ(title, "Kalvor");
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"Annuler", "Non", "Oui"}));
    SetMessageBoxTitle(QString());
    SetMessageBoxHook(guard);
}

namespace {

// The width a window manager's title bar needs for that title, as far as the
// program can know it: the title in the application's title-bar font, bold
// as window managers commonly draw it, beside five squares as high as the
// style's title bar (the icon, three buttons, the gaps and margins).
int TitleBarNeeds(const QString& title)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    QStyleOptionTitleBar bar;
    bar.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                        Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;
    const int height = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar);
    return QFontMetrics(font).horizontalAdvance(title) + 5 * height;
}

} // namespace

// A short message leaves the window manager room for the whole caption of
// either program, and the box stays centred.
TEST(MessageBoxScreen, IsWideEnoughForItsTitle)
{
    struct Case {
        const char* title;
        const char* text;
        unsigned type;
    } cases[] = {
        {"Kalpen", "Impossible!", MB_OK},
        {"Kalvor", "Division par Zéro!", MB_OK | MB_ICONEXCLAMATION},
        {"Kalvor", "Erreur: ", MB_OK},
        {"Kalpen", "Ok ?", MB_YESNO | MB_ICONQUESTION},
    };
    const MessageBoxHook guard = CurrentMessageBoxHook();
    SetMessageBoxHook(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title + std::string(": ") + c.text);
        SetMessageBoxTitle(QString::fromUtf8(c.title));
        QRect shown, screen;
        int relaidWidth = 0;
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    shown = box->frameGeometry();
                    screen = box->screen()->availableGeometry();
                    // The box sizes itself again whenever it lays out, as it
                    // does on a desktop once the window manager has it.
                    QEvent relayout(QEvent::LayoutRequest);
                    QCoreApplication::sendEvent(box, &relayout);
                    relaidWidth = box->frameGeometry().width();
                    box->reject();
                }
        });
        AfxMessageBox(QString::fromUtf8(c.text), c.type);
        ASSERT_TRUE(shown.isValid());
        const int needed = TitleBarNeeds(QString::fromUtf8(c.title));
        EXPECT_GE(shown.width(), needed);
        EXPECT_GE(relaidWidth, needed) << "once laid out again";
        EXPECT_LE(std::abs(shown.center().x() - screen.center().x()), 1) << "box at x " << shown.x();
    }
    SetMessageBoxTitle(QString());
    SetMessageBoxHook(guard);
}
