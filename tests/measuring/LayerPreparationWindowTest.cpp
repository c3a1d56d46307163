// A layer preparation in the program's windows: Ctrl+L, dialog 182, the
// picture turned black and white, the scale and the significant points
// placed, the layer file saved, refused saves with their messages, and the
// question on closing.

#include "engine/Layer.h"
#include "measuring/CommandIds.h"
#include "measuring/KalvorApp.h"
#include "measuring/KalvorDoc.h"
#include "measuring/KalvorView.h"
#include "measuring/core/DocumentTexts.h"
#include "model/Helpers.h"
#include "platform/archive/SafeFile.h"
#include "platform/image/Image.h"
#include "platform/settings/Registry.h"
#include "platform/ui/DocManager.h"
#include "tests/support/FileDialogAnswers.h"
#include "tests/support/KalvorAppFixture.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalAnswers.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Expected titles, labels and messages hold accented characters, so each literal is read as UTF-8
// before it is compared with what the dialogs and message boxes showed.
QString Utf8(const char* text)
{
    return QString::fromUtf8(text);
}

Bytes Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as raw bytes so a refused save can be checked byte for byte against
    // what was there before; a file that cannot be opened gives an empty vector.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Dialog 182 filled with these values, then OK.
ModalAnswers::Action FillLayerDialog(QString name, QString size, QString points)
{
    // The three strings are captured by value because the action runs later, once the command has
    // opened the modal dialog; the edits are found by object name in the order name, size, points,
    // and the button named "1" confirms.
    return [=](QDialog* w) {
        w->findChild<QLineEdit*>(QStringLiteral("1071"))->setText(name);
        w->findChild<QLineEdit*>(QStringLiteral("1073"))->setText(size);
        w->findChild<QLineEdit*>(QStringLiteral("1072"))->setText(points);
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    };
}

// Each test starts the application with no layer request pending, a two-tone colour picture in a
// temporary folder and a keep file in Calques, and lists every file it makes so TearDown can
// remove it.
class LayerPreparationWindow : public kalvor::test::KalvorAppFixture<> {
protected:
    void SetUp() override
    {
        KalvorAppFixture::SetUp();
        ASSERT_TRUE(m_files.isValid());
        CKalvorApp& app = KalvorApp();
        // Last-layer values set before any preparation;
        // TheFirstPreparationProposesTheDialogsOwnValues shows that the dialog still proposes its
        // own "Calque", "1", "1" rather than these until a preparation of the run has been
        // confirmed.
        app.m_strLastLayerName = "Aucun";
        app.m_strLastLayerSize = "1";
        app.m_nLastLayerPoints = 1;
        // Called only to drop any request left over, so IsNewLayerPending starts false and the
        // later checks that it stays false mean something.
        app.TakeNewLayerRequest(); // none pending
        // A colour picture: a grey ramp whose left half is dark.
        m_picturePath = m_files.filePath("gabarit.bmp");
        // A 24-bit 200 by 100 picture; columns 0 to 99 get the dark value and 100 to 199 the light
        // one, so the black and white version must give 0 at (10,50) and 1 at (190,50).
        CImage picture;
        ASSERT_TRUE(picture.Create(200, 100, 24));
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                picture.SetPixel(x, y, x < 100 ? 0x00201010u : 0x00C0E0F0u);
        ASSERT_TRUE(picture.Save(m_picturePath.toStdString()));
        // Names of this process alone: other test programs share "Calques".
        m_name = "prep" + std::to_string(::getpid());
        // "Calques" kept from being empty while this test runs: other test
        // programs remove it once they have emptied it.
        const fs::path calques = WorkingFolderPath(kFolderCalques);
        fs::create_directories(calques);
        // The keep file is listed in m_made, so TearDown removes it together with the layer files
        // before it tries to remove the folder.
        m_made.push_back(calques / (m_name + "_keep"));
        std::ofstream(m_made.back()) << "keep";
        KalvorApp().m_makeView = [] { return new CKalvorView; };
        // Not a first start.
        CRegistry::CurrentUser().SetValue(QStringLiteral("Software\\Brenak\\Kalvor\\Remnants"),
                                          QStringLiteral("Factor"), QStringLiteral("1.000000"));
        // Started only after the view factory and the settings are in place, so the first window
        // already uses them.
        ASSERT_NO_FATAL_FAILURE(Start(false));
    }

    void TearDown() override
    {
        // The application is torn down first, then the files; the error_code overloads keep a file
        // that is already gone from throwing, and the folder removal simply fails while other
        // programs' files are still in it.
        KalvorAppFixture::TearDown();
        std::error_code ec;
        for (const auto& path : m_made)
            fs::remove(path, ec);
        fs::remove(WorkingFolderPath(kFolderCalques), ec);
    }


    // Ctrl+L with dialog 182 answered by `dialog`, and the picture chosen.
    CKalvorDoc* NewLayer(const ModalAnswers::Action& dialog)
    {
        // Both answer objects live only for this call, so a second file or modal dialog during the
        // command finds no answer; Seen is copied out before they go.
        FileDialogAnswers picture({m_picturePath});
        ModalAnswers answers({dialog});
        EXPECT_TRUE(Frame()->OnCommand(ID_NEW_LAYER));
        m_dialog = answers.Seen();
        CKalvorDoc* doc = OnlyDocument();
        // Only a document that opened adds its .lay path, so a cancelled dialog leaves nothing to
        // remove.
        if (doc)
            m_made.push_back(FilePath(doc));
        return doc;
    }

    static fs::path FilePath(const CKalvorDoc* doc) { return fs::path(doc->GetPathName().toStdString()); }

    // The scale points 100 pixels apart, validated at the proposed 20 mm,
    // then the significant points, as the view's clicks place them.
    static void PlaceAll(CKalvorDoc* doc, int points)
    {
        CScenarioRunner& runner = doc->m_runner;
        ASSERT_TRUE(runner.IsScalePhase());
        // Scale points at x 20 and x 120 on the same row are 100 pixels apart; validated at the
        // proposed 20 mm they give 100 / 20 = 5 pixels a millimetre, the value checked after the
        // save.
        ASSERT_TRUE(runner.PlaceScalePoint(CPoint{20, 90}));
        runner.NextScalePoint();
        ASSERT_TRUE(runner.PlaceScalePoint(CPoint{120, 90}));
        runner.ValidateScale();
        ASSERT_FALSE(runner.IsScalePhase());
        for (int i = 1; i <= points; ++i) {
            // The first significant point has id 3, so point i is expected as i + 2; with i = 1
            // and 2 the clicks land at (40,41) and (50,42).
            ASSERT_EQ(runner.CurPointId(), i + 2);
            ASSERT_TRUE(runner.PlaceCurrentPoint(CPoint{30 + 10 * i, 40 + i}));
            // Stepping forward after each placement moves the runner to the next id; a missing
            // step would make the next CurPointId check fail.
            runner.StepPoint(true);
        }
    }

    QTemporaryDir m_files;
    QString m_picturePath;
    std::string m_name;
    std::vector<fs::path> m_made;
    std::vector<SeenDialog> m_dialog;
};

TEST_F(LayerPreparationWindow, APreparedLayerIsSavedInCalques)
{
    // Name, size "12" and two points, so the title and file name are expected to be the name
    // followed by _12_2Pts.
    CKalvorDoc* doc = NewLayer(
        FillLayerDialog(QString::fromStdString(m_name), QStringLiteral("12"), QStringLiteral("2")));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(m_dialog.size(), 1u);
    EXPECT_EQ(m_dialog[0].title, Utf8("Caractérisques du calque"));
    EXPECT_TRUE(m_dialog[0].labels.contains(Utf8("Nom du calque / de l'implant :")));
    EXPECT_TRUE(m_dialog[0].labels.contains(Utf8("Taille nominale correspondante :")));
    EXPECT_TRUE(m_dialog[0].labels.contains(
        Utf8("Nombre de points significatifs en dehors de ceux de l'échelle (au moins un) :")));

    EXPECT_TRUE(doc->IsLayerMode());
    EXPECT_FALSE(KalvorApp().IsNewLayerPending());
    // The document's scale is fixed on the image while the application's own scale type stays as
    // it was, so a preparation never changes the settings.
    EXPECT_EQ(doc->GetScaleType(), stOnImage); // whatever the settings say
    EXPECT_EQ(KalvorApp().GetScaleType(), stComputed);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetTitle().toStdString(), m_name + "_12_2Pts");
    EXPECT_EQ(FilePath(doc), fs::path(WorkingFolderPath(kFolderCalques)) / (m_name + "_12_2Pts.lay"));
    // The picture in black and white: dark left, light right.
    EXPECT_EQ(doc->m_image.GetBitCount(), 1);
    EXPECT_EQ(doc->m_image.GetPixel(10, 50), 0u);
    EXPECT_EQ(doc->m_image.GetPixel(190, 50), 1u);
    // Four points: the two of the scale and the two significant points asked for in the dialog.
    EXPECT_EQ(doc->m_scenario.m_points.size(), 4u);
    EXPECT_EQ(doc->m_scenario.m_measures.front()->m_strName, "Taille 12");
    EXPECT_EQ(doc->m_runner.ScalePanel().m_dValue, 20.0);

    ASSERT_NO_FATAL_FAILURE(PlaceAll(doc, 2));
    {
        MessageRecorder none;
        ASSERT_TRUE(Frame()->OnCommand(ID_SAVE_LAYER));
        // A silent save is expected; on failure the last message is printed to show what the save
        // refused.
        EXPECT_EQ(none.Count(), 0) << none.Last().toStdString();
    }
    EXPECT_FALSE(doc->IsModified());
    std::unique_ptr<CLayer> read = CLayer::ReadFromFile(FilePath(doc).string());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_strName, m_name);
    EXPECT_EQ(read->m_strSize, "12");
    EXPECT_EQ(read->m_nPoints, 2);
    // The 5.0 follows from PlaceAll's 100 pixels over 20 mm; the significant points come back
    // numbered from 1, so the second has id 2 at (50,42).
    EXPECT_EQ(read->m_dPixelsPerMm, 5.0);
    ASSERT_EQ(read->m_points.size(), 2u);
    EXPECT_EQ(read->m_points[0]->m_pt, (CPoint{40, 41}));
    EXPECT_EQ(read->m_points[1]->m_nId, 2);
    EXPECT_EQ(read->m_points[1]->m_pt, (CPoint{50, 42}));
    EXPECT_EQ(read->m_picture.GetWidth(), 200);
    EXPECT_EQ(read->m_picture.GetTransparentColor(), 0x80000000u);

    // Ctrl+S and Save As do nothing in this mode; closing saved asks nothing.
    {
        FileDialogAnswers none;
        MessageRecorder quiet;
        Frame()->OnCommand(ID_FILE_SAVE);
        Frame()->OnCommand(ID_FILE_SAVE_AS);
        // No file dialog may be requested by either command, which proves both were ignored in
        // layer mode.
        EXPECT_TRUE(none.Requests().empty());
        ASSERT_TRUE(Frame()->OnCommand(ID_FILE_CLOSE));
        EXPECT_EQ(quiet.Count(), 0);
    }
    EXPECT_EQ(OnlyDocument(), nullptr);

    // The next preparation of the run proposes the last values; Cancel
    // opens nothing.
    QString proposed[3];
    // Escape cancels the dialog after its proposals are read, so no document opens and NewLayer
    // returns null.
    EXPECT_EQ(NewLayer([&](QDialog* w) {
                  proposed[0] = w->findChild<QLineEdit*>(QStringLiteral("1071"))->text();
                  proposed[1] = w->findChild<QLineEdit*>(QStringLiteral("1073"))->text();
                  proposed[2] = w->findChild<QLineEdit*>(QStringLiteral("1072"))->text();
                  ModalAnswers::Key(Qt::Key_Escape)(w);
              }),
              nullptr);
    EXPECT_EQ(proposed[0].toStdString(), m_name);
    EXPECT_EQ(proposed[1], QStringLiteral("12"));
    EXPECT_EQ(proposed[2], QStringLiteral("2"));
    EXPECT_FALSE(KalvorApp().IsNewLayerPending());
}

TEST_F(LayerPreparationWindow, TheFirstPreparationProposesTheDialogsOwnValues)
{
    QString proposed[3];
    NewLayer([&](QDialog* w) {
        proposed[0] = w->findChild<QLineEdit*>(QStringLiteral("1071"))->text();
        proposed[1] = w->findChild<QLineEdit*>(QStringLiteral("1073"))->text();
        proposed[2] = w->findChild<QLineEdit*>(QStringLiteral("1072"))->text();
        ModalAnswers::Key(Qt::Key_Escape)(w);
    });
    EXPECT_EQ(proposed[0], QStringLiteral("Calque"));
    EXPECT_EQ(proposed[1], QStringLiteral("1"));
    EXPECT_EQ(proposed[2], QStringLiteral("1"));
}

// A point count outside 1 to 20 keeps the dialog open with a message; the
// name and size edits take no more than 20 and 10 characters.
TEST_F(LayerPreparationWindow, TheDialogRefusesValuesOutsideItsLimits)
{
    // Each count is tried in its own scope, so the recorder and the answers start fresh for every
    // value.
    for (const char* points : {"0", "21", "-3"}) {
        SCOPED_TRACE(points);
        MessageRecorder messages;
        bool stayedOpen = false;
        // Given no answers, it shows whether a picture was asked for: a refused count must never
        // get that far.
        FileDialogAnswers noPicture;
        ModalAnswers answers({[&](QDialog* w) {
            FillLayerDialog(QStringLiteral("Tige"), QStringLiteral("12"), QString::fromLatin1(points))(w);
            // Read right after the OK click; still visible means the dialog kept itself open over
            // the refused count.
            stayedOpen = w->isVisible();
            ModalAnswers::Key(Qt::Key_Escape)(w);
        }});
        Frame()->OnCommand(ID_NEW_LAYER);
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(messages.Count(), 1);
        EXPECT_TRUE(noPicture.Requests().empty());
        EXPECT_EQ(OnlyDocument(), nullptr);
    }

    int nameLimit = 0, sizeLimit = 0;
    ModalAnswers answers({[&](QDialog* w) {
        nameLimit = w->findChild<QLineEdit*>(QStringLiteral("1071"))->maxLength();
        sizeLimit = w->findChild<QLineEdit*>(QStringLiteral("1073"))->maxLength();
        ModalAnswers::Key(Qt::Key_Escape)(w);
    }});
    Frame()->OnCommand(ID_NEW_LAYER);
    EXPECT_EQ(nameLimit, 20);
    EXPECT_EQ(sizeLimit, 10);
}

// Each refusal: its messages, the file already there byte for byte and
// with its mode, the document still modified. Once the points are placed
// the save asks before it replaces the file, and a failed write names the
// file and the cause.
TEST_F(LayerPreparationWindow, RefusedSavesKeepTheOldFileAndTheMark)
{
    // Size "8" with two points, so the file is the name followed by _8_2Pts.lay, the name the
    // replace question quotes.
    CKalvorDoc* doc = NewLayer(
        FillLayerDialog(QString::fromStdString(m_name), QStringLiteral("8"), QStringLiteral("2")));
    ASSERT_NE(doc, nullptr);
    const fs::path path = FilePath(doc);
    const Bytes old = {'o', 'l', 'd', ' ', 'l', 'a', 'y', 'e', 'r'};
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(old.data()), std::streamsize(old.size()));
    }
    CScenarioRunner& runner = doc->m_runner;
    const QString replace = QString::fromStdString(LayerExistsQuestion(m_name + "_8_2Pts.lay"));
    const QString failed = Utf8(kMsgLayerCreateError) + QLatin1Char('\n') + QString::fromStdString(path.string()) +
                           QLatin1Char('\n');
    const fs::perms writable = fs::status(path).permissions();
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;

    struct Step {
        const char* what;
        std::function<void()> before;
        QStringList messages;
        fs::perms mode;
    };
    // The steps build on each other in order: each before adds to the state the earlier ones left,
    // ending with the scale and both points placed.
    const Step steps[] = {
        {"no scale point", [] {}, {Utf8(kMsgLayerScaleUndefined)}, writable},
        {"one scale point",
         [&] {
             runner.PlaceScalePoint(CPoint{10, 10});
         },
         {Utf8(kMsgLayerScaleUndefined)},
         writable},
        {"the scale, no significant point",
         [&] {
             runner.NextScalePoint();
             // Scale points (10,10) and (60,10) are 50 pixels apart; at 20 mm that is 2.5 pixels a
             // millimetre, the value read back once the closing save succeeds.
             runner.PlaceScalePoint(CPoint{60, 10});
             runner.ValidateScale();
         },
         {Utf8(kMsgLayerPointsUndefined)},
         writable},
        {"P1 only",
         [&] {
             runner.PlaceCurrentPoint(CPoint{30, 30});
         },
         {Utf8(kMsgLayerPointsUndefined)},
         writable},
        {"a write fault",
         [&] {
             runner.StepPoint(true);
             runner.PlaceCurrentPoint(CPoint{35, 35});
             // From here every write fails, so the save, having been told Yes to replacing,
             // reports the refusal; the hook is cleared right after the command so later steps and
             // the close write normally.
             SetWriteFaultHook([](size_t) { return false; });
         },
         {replace, failed + Utf8("Le système a refusé l'opération sur le fichier (erreur 5).")},
         writable},
        {"a read-only file",
         [&] { fs::permissions(path, readOnly); },
         {replace, failed + Utf8("L'accès au fichier est refusé.")},
         readOnly},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.before();
        // Set again before each attempt, so the check below shows that the refused save itself
        // left the mark in place.
        doc->SetModifiedFlag(true);
        // Yes answers the replace question, so the last two steps reach the write and its failure
        // message.
        MessageRecorder messages(IDYES);
        EXPECT_TRUE(Frame()->OnCommand(ID_SAVE_LAYER));
        SetWriteFaultHook(nullptr);
        EXPECT_EQ(messages.Texts(), step.messages);
        EXPECT_EQ(Contents(path), old);
        EXPECT_EQ(fs::status(path).permissions(), step.mode);
        EXPECT_TRUE(doc->IsModified());
    }
    // Restored so that the closing save below can replace the file and the mode check at the end
    // holds.
    fs::permissions(path, writable);

    // Closing asks about the layer: Cancel keeps it open, Yes saves once
    // the file there may be replaced.
    MessageRecorder question(IDCANCEL);
    ASSERT_TRUE(Frame()->OnCommand(ID_FILE_CLOSE));
    EXPECT_EQ(question.Texts(), QStringList{Utf8(kMsgSaveLayer)});
    EXPECT_EQ(question.Types().front(), unsigned(MB_YESNOCANCEL | MB_ICONQUESTION));
    ASSERT_EQ(OnlyDocument(), doc);
    // The same Yes answers both the save question and the replace question, so the layer is
    // written and the document closes.
    question.SetAnswer(IDYES);
    ASSERT_TRUE(Frame()->OnCommand(ID_FILE_CLOSE));
    EXPECT_EQ(OnlyDocument(), nullptr);
    std::unique_ptr<CLayer> read = CLayer::ReadFromFile(path.string());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_dPixelsPerMm, 2.5);
    EXPECT_EQ(fs::status(path).permissions(), writable);
}

// A file already at the layer's path is replaced only when the user says
// so; No writes nothing and leaves the document modified, so that closing
// asks again.
TEST_F(LayerPreparationWindow, AnExistingLayerFileIsReplacedOnlyOnYes)
{
    CKalvorDoc* doc = NewLayer(
        FillLayerDialog(QString::fromStdString(m_name), QStringLiteral("12"), QStringLiteral("2")));
    ASSERT_NE(doc, nullptr);
    ASSERT_NO_FATAL_FAILURE(PlaceAll(doc, 2));
    const fs::path path = FilePath(doc);
    const Bytes old = {'t', 'e', 'm', 'p', 'l', 'a', 't', 'e'};
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(old.data()), std::streamsize(old.size()));
    }
    const QString question = Utf8("Le fichier calque « ") + QString::fromStdString(m_name) +
                             Utf8("_12_2Pts.lay » existe déjà. Voulez-vous le remplacer ?");

    {
        // No to replacing makes SaveLayerFile return false without writing, and the file keeps its
        // eight bytes.
        MessageRecorder messages(IDNO);
        EXPECT_FALSE(doc->SaveLayerFile());
        EXPECT_EQ(messages.Texts(), QStringList{question});
        EXPECT_EQ(messages.Types(), std::vector<unsigned>{unsigned(MB_YESNO | MB_ICONQUESTION)});
    }
    EXPECT_EQ(Contents(path), old);
    EXPECT_TRUE(doc->IsModified());

    // Closing: Yes to saving, No to replacing keeps the document open.
    {
        MessageRecorder messages;
        // Answers are used in order: Yes to saving the layer, then No to replacing the file, which
        // aborts the close.
        messages.QueueAnswers({IDYES, IDNO});
        ASSERT_TRUE(Frame()->OnCommand(ID_FILE_CLOSE));
        EXPECT_EQ(messages.Texts(), (QStringList{Utf8(kMsgSaveLayer), question}));
    }
    ASSERT_EQ(OnlyDocument(), doc);
    EXPECT_EQ(Contents(path), old);
    EXPECT_TRUE(doc->IsModified());

    {
        MessageRecorder messages(IDYES);
        EXPECT_TRUE(doc->SaveLayerFile());
        EXPECT_EQ(messages.Texts(), QStringList{question});
    }
    EXPECT_FALSE(doc->IsModified());
    std::unique_ptr<CLayer> read = CLayer::ReadFromFile(path.string());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_nPoints, 2);
    EXPECT_EQ(read->m_points[1]->m_pt, (CPoint{50, 42}));
}

TEST_F(LayerPreparationWindow, TheLayerCommandOutsideAPreparationIsNotAvailable)
{
    // A plain display of a radiograph: no scenario chosen.
    FileDialogAnswers picture({m_picturePath});
    ASSERT_TRUE(Frame()->OnCommand(ID_FILE_NEW));
    CKalvorDoc* doc = OnlyDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(doc->IsLayerMode());
    MessageRecorder messages;
    // The command is still reported as handled; the refusal comes only as a stop message.
    EXPECT_TRUE(Frame()->OnCommand(ID_SAVE_LAYER));
    EXPECT_EQ(messages.Texts(), QStringList{Utf8(kMsgNotAvailable)});
    EXPECT_EQ(messages.Types().front(), unsigned(MB_OK | MB_ICONSTOP));
}

// Closing an unsaved preparation: No closes without a file; Yes with points
// missing tells why and keeps the document.
TEST_F(LayerPreparationWindow, ClosingAsksWhetherToSaveTheLayer)
{
    CKalvorDoc* doc = NewLayer(
        FillLayerDialog(QString::fromStdString(m_name), QStringLiteral("3"), QStringLiteral("1")));
    ASSERT_NE(doc, nullptr);
    const fs::path path = FilePath(doc);
    MessageRecorder messages(IDYES);
    ASSERT_TRUE(Frame()->OnCommand(ID_FILE_CLOSE));
    // Yes with no scale placed gives the scale message after the question, and the document stays
    // open.
    EXPECT_EQ(messages.Texts(), (QStringList{Utf8(kMsgSaveLayer), Utf8(kMsgLayerScaleUndefined)}));
    ASSERT_EQ(OnlyDocument(), doc);
    // Cleared so the second close is checked for its own single question; No then closes without
    // writing any file.
    messages.Clear();
    messages.SetAnswer(IDNO);
    ASSERT_TRUE(Frame()->OnCommand(ID_FILE_CLOSE));
    EXPECT_EQ(messages.Texts(), QStringList{Utf8(kMsgSaveLayer)});
    EXPECT_EQ(OnlyDocument(), nullptr);
    EXPECT_FALSE(fs::exists(path));
}

} // namespace
