// The measurement document in its windows: a new measurement through the
// scenario, the radiograph dialog and dialog 140; an opened .kvr with and
// without its radiograph; saving; the information dialogs and F3.

#include "measuring/CommandIds.h"
#include "measuring/DocumentDialogs.h"
#include "measuring/KalvorApp.h"
#include "measuring/KalvorDoc.h"
#include "measuring/core/DocumentTexts.h"
#include "model/Helpers.h"
#include "platform/archive/Archive.h"
#include "platform/archive/SafeFile.h"
#include "platform/settings/RecentFileList.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Frame.h"
#include "platform/ui/View.h"
#include "tests/measuring/TestDates.h"
#include "tests/measuring/TestFiles.h"
#include "tests/support/FileDialogAnswers.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalAnswers.h"
#include "tests/support/ProgramState.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScenarioBuilder.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace kalvor::test;

namespace fs = std::filesystem;
using testdates::Local;

namespace {

// Document template string: its fields are separated by newlines. The filter name and the ".kvr"
// extension are the ones FirstSaveAsksAndTheSecondDoesNot expects as the save dialog's first
// filter.
const QString kDocString = "\nMesures \nMesures\nFichier Mesures (*.kvr)\n.kvr\nKalvor.Document\nKalvor Document";

// SetUp makes this the frame's default menu bar, shown while no measurement is open. It offers
// only the new-measurement command.
const MenuTable kNoDocMenu = {
    MenuItem::Popup("&Fichier", {{"&Nouvelles mesures sur image (RX)\tCtrl+N", ID_FILE_NEW}}),
};
// Attached to the document template, so it belongs to measurement windows.
// CircleCentresToggleTheirMarkAndShowAtOnce looks up ID_CIRCLE_CENTRES in the frame's menus and
// reads its tick, so that item must stay in this table.
const MenuTable kDocMenu = {
    MenuItem::Popup("&Fichier", {{"&Fermer les mesures en cours", ID_FILE_CLOSE},
                                 {"&Enregistrer le fichier de mesure\tCtrl+S", ID_FILE_SAVE},
                                 {"En&registrer sous un autre nom", ID_FILE_SAVE_AS}}),
    MenuItem::Popup("O&ptions", {{"Construction du centre des cercles", ID_CIRCLE_CENTRES}}),
    MenuItem::Popup("&Info", {{"&Image", ID_INFO_IMAGE}, {"&Echelle", ID_INFO_SCALE}}),
};

// The template creates one of these views for each document. It only fills itself with black, so
// the tests depend on the document's state and not on how the radiograph is painted.
class PlainView : public CView {
public:
    void OnDraw(QPainter& p) override { p.fillRect(rect(), Qt::black); }
};

// Converts a UTF-8 std::string to a QString, for comparing the document's std::string values with
// what the dialogs show.
QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

// Builds the path of a data folder beside the program, joined with a forward slash. The dialogs
// and GetPathName are expected to report that folder in exactly this form.
QString ProgramSubFolder(const char* name) { return Q(ProgramFolder()) + "/" + name; }

template <class Control>
Control* Item(QDialog* w, int id)
{
    // Controls are found by object name, which is the control id written in decimal. When the id
    // is missing, the expectation records it and the null pointer is still returned.
    auto* c = w->findChild<Control*>(QString::number(id));
    EXPECT_NE(c, nullptr) << id;
    return c;
}

void Click(QDialog* w, int id)
{
    // Clicks only a button that was found. QTest sends a real mouse click, so the button's clicked
    // handling runs as it would for a user.
    if (auto* b = Item<QPushButton>(w, id))
        QTest::mouseClick(b, Qt::LeftButton);
}

// What dialog 140 showed, and what the test types in it before OK.
struct NewMeasuresEntry {
    // The text typed into the patient field.
    QString patient;
    QDate date;
    // Indexes of the incidence and side combo boxes. The side index is compared with enumerators
    // such as sideRight, so the combo's order follows those values.
    int incidence = 0;
    int side = 0;
};
struct NewMeasuresShown {
    QString patient, imageTitle, scenarioName, scenarioText, scaleText;
    QDate date;
    // They start at -1, so a combo that was never read cannot pass for index 0.
    int incidence = -1, side = -1;
    // The patient field's maximum length. NewMeasurementThroughDialog140 expects 30.
    int patientLimit = 0;
};

// Called from inside a ModalAnswers callback while dialog 140 is open. It captures what the dialog
// filled in before the test types anything.
NewMeasuresShown ReadNewMeasures(QDialog* w)
{
    NewMeasuresShown s;
    s.patient = Item<QLineEdit>(w, CNewMeasuresDlg::IDC_PATIENT)->text();
    s.patientLimit = Item<QLineEdit>(w, CNewMeasuresDlg::IDC_PATIENT)->maxLength();
    s.date = Item<QDateEdit>(w, CNewMeasuresDlg::IDC_DATE)->date();
    s.incidence = Item<QComboBox>(w, CNewMeasuresDlg::IDC_INCIDENCE)->currentIndex();
    s.side = Item<QComboBox>(w, CNewMeasuresDlg::IDC_SIDE)->currentIndex();
    s.imageTitle = Item<QLineEdit>(w, CNewMeasuresDlg::IDC_IMAGE_TITLE)->text();
    s.scenarioName = Item<QLineEdit>(w, CNewMeasuresDlg::IDC_SCENARIO_NAME)->text();
    s.scenarioText = Item<QLineEdit>(w, CNewMeasuresDlg::IDC_SCENARIO_TEXT)->text();
    s.scaleText = Item<QLineEdit>(w, CNewMeasuresDlg::IDC_SCALE_TEXT)->text();
    return s;
}

// Sets only the four fields a user can change. The image title, scenario name, scenario text and
// scale text are left as the dialog filled them.
void TypeNewMeasures(QDialog* w, const NewMeasuresEntry& e)
{
    Item<QLineEdit>(w, CNewMeasuresDlg::IDC_PATIENT)->setText(e.patient);
    Item<QDateEdit>(w, CNewMeasuresDlg::IDC_DATE)->setDate(e.date);
    Item<QComboBox>(w, CNewMeasuresDlg::IDC_INCIDENCE)->setCurrentIndex(e.incidence);
    Item<QComboBox>(w, CNewMeasuresDlg::IDC_SIDE)->setCurrentIndex(e.side);
}

void WriteBytes(const QString& path, const std::string& bytes)
{
    // The file is truncated so that rewriting it with fewer bytes leaves no old tail. The mode is
    // binary so the bytes land exactly as given. encodeName turns the path into the local
    // file-name encoding, so names such as "Hélène" still work.
    std::ofstream out(QFile::encodeName(path).toStdString(), std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string ReadBytes(const QString& path)
{
    std::ifstream in(QFile::encodeName(path).toStdString(), std::ios::binary);
    // Reads the whole file byte for byte. A file that cannot be opened yields an empty string,
    // which the save tests use to assert that the first save wrote something.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The wait message of an image load is up.
bool WaitMessageShown()
{
    // Looks at every top-level widget and searches only visible dialogs for a line edit holding
    // the loading text. A wait dialog that was hidden but not yet deleted therefore does not
    // count.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!qobject_cast<QDialog*>(w) || !w->isVisible())
            continue;
        for (QLineEdit* e : w->findChildren<QLineEdit*>())
            if (e->text() == QString("Chargement de l'image..."))
                return true;
    }
    return false;
}

// Runs pending deleteLater requests. Windows closed by the code under test are then gone before
// the next case checks the frame's children, or before TearDown deletes the frame.
void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Each test gets a temporary folder for its files, a separate settings folder, a document manager
// with one measurement template, a recent-file list and an MDI frame. The application object is
// shared, so SetUp resets each setting the tests rely on.
class DocumentWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both temporary folders must exist, or the test stops before touching any state.
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_settings.isValid());
        // The settings variable is pointed at the temporary settings folder, and its old value is
        // kept so that TearDown can restore it.
        m_previousSettings = qgetenv("KALVOR_SETTINGS_DIR");
        qputenv("KALVOR_SETTINGS_DIR", m_settings.path().toLocal8Bit());
        // The current folder is saved because saving and closing can change it.
        // ClosingAsksInMesures checks that closing moves it to "Mesures".
        m_previousFolder = QDir::currentPath();
        // The data folders beside the program, as its layout makes them; they
        // stay for the other tests that run beside these.
        for (const char* name : {kFolderRadios, kFolderMesures})
            fs::create_directories(fs::path(ProgramFolder()) / name);

        CKalvorApp& app = KalvorApp();
        // Computed scale, resolution 300 and factor 1.25 are the values the new-document tests
        // expect to find copied into the document.
        app.SetScaleSettings(stComputed, 300, 1.25);
        kalvor::test::ChooseScenario(app, std::nullopt);
        // Placeholder values that name no file of these tests. The first radiograph dialog
        // therefore opens in the radiograph folder, and dialog 140 shows "Personne" and any side.
        app.m_strLastImagePath = "Aucun";
        app.m_strLastPatient = "Personne";
        app.m_nLastSide = sideAny;
        // Recovery of the patient and date from the image file name is off by default.
        // RecoveredNameFillsDialog140 turns it on.
        RecoverNames(app, false);
        app.TakeNewLayerRequest(); // none pending

        // Each OnFileNew or OpenDocumentFile builds a CKalvorDoc and a PlainView through these
        // factories. Ownership of the template passes to the manager.
        auto t = std::make_unique<CMultiDocTemplate>(
            kDocString, [] { return new CKalvorDoc; }, [] { return new PlainView; });
        t->m_menu = kDocMenu;
        m_mgr.AddDocTemplate(std::move(t));
        // The frame is a raw pointer owned by the fixture and deleted in TearDown, after all
        // documents are closed.
        m_frame = new CMDIFrameWnd;
        m_frame->resize(900, 700);
        m_frame->SetDocManager(&m_mgr);
        m_mgr.SetMainFrame(m_frame);
        m_mgr.SetRecentFileList(&m_recent);
        // Registered as the default bar, so it is the one shown whenever no measurement window is
        // open.
        m_frame->SetDefaultMenuBar(m_frame->AddMenuBar(kNoDocMenu));
        m_frame->show();
        // The application is given the frame as its main window. TearDown clears this before
        // deleting the frame.
        app.SetMainWndHook(m_frame);
    }

    void TearDown() override
    {
        // The write fault is cleared first, so a test that failed while the hook was set cannot
        // make the closing steps fail too.
        SetWriteFaultHook(nullptr);
        // Documents are closed before the frame is deleted, because their windows are the frame's
        // children. Pending deletions are then flushed, and the folder and settings variable are
        // restored last.
        m_mgr.CloseAllDocuments();
        KalvorApp().SetMainWndHook(nullptr);
        delete m_frame;
        FlushDeletes();
        QDir::setCurrent(m_previousFolder);
        qputenv("KALVOR_SETTINGS_DIR", m_previousSettings);
    }

    // Every file a test writes goes into the temporary folder through this.
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // A scenario file chosen in the settings, and the scale type.
    void ChooseScenario(const std::string& name = "Hanche", bool onImageScale = true, int scaleType = stComputed)
    {
        WriteScenario(Path("hanche.sce"), name, onImageScale);
        CKalvorApp& app = KalvorApp();
        kalvor::test::ChooseScenario(app, Path("hanche.sce"));
        app.SetScaleSettings(ScaleType(scaleType), app.GetResolution(), app.GetFactor());
    }

    // OnFileNew runs the whole sequence: scenario, radiograph dialog, dialog 140 and image load.
    // It returns null when any step ends it.
    CKalvorDoc* NewDocument() { return static_cast<CKalvorDoc*>(m_mgr.OnFileNew()); }

    // A new measurement on a radiograph of 4 x 3 pixels (at that resolution,
    // or the image class's own with 0), with dialog 140 filled with that
    // entry.
    CKalvorDoc* NewMeasurement(const NewMeasuresEntry& entry, int32_t pelsPerMetre = 0)
    {
        // The image's name follows the pattern patient_yyyyMMdd that name recovery reads. The
        // answer objects live only for this call, so they serve just this document's radiograph
        // dialog and dialog 140.
        WriteImage(Path("Dupont_20010315.bmp"), 4, 3, pelsPerMetre);
        FileDialogAnswers files{Path("Dupont_20010315.bmp")};
        ModalAnswers fill({[&](QDialog* w) {
            TypeNewMeasures(w, entry);
            Click(w, IDOK);
        }});
        CKalvorDoc* doc = NewDocument();
        // Fails the calling test if dialog 140 never opened. In that case the document returned
        // was made without the entry.
        EXPECT_EQ(fill.Pending(), 0u);
        return doc;
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_settings;
    QByteArray m_previousSettings;
    QString m_previousFolder;
    CDocManager m_mgr;
    CRecentFileList m_recent{10};
    CMDIFrameWnd* m_frame = nullptr;
};

// Incidence 1 and the right side give the file name Dupont_20010315_rx1_c0. The "rx" number is the
// incidence and the "c" number is the side: left gives c1, any side gives c2.
const NewMeasuresEntry kDupont{"Dupont", QDate(2001, 3, 15), 1, sideRight};

// The patient's name changed as dialog 140 changes it, the other fields kept.
void RenamePatient(CKalvorDoc& doc, const std::string& patient)
{
    // Date, incidence and side are taken from the document, so only the patient changes. Callers
    // set the modified flag themselves afterwards.
    CKalvorDoc::NewMeasuresFields fields;
    fields.patient = patient;
    fields.date = doc.GetDate();
    fields.incidence = doc.GetIncidence();
    fields.side = doc.GetSide();
    // A separate CKalvorApp receives whatever AcceptNewMeasures records in the settings, leaving
    // the shared application object as the test left it.
    CKalvorApp settings;
    doc.AcceptNewMeasures(fields, settings);
}

} // namespace

TEST_F(DocumentWindows, WithoutScenarioOnlyTheRadiographIsAskedFor)
{
    // Without a scenario there is no scale to check, "Sur mesure" or not.
    KalvorApp().SetScaleSettings(stOnImage, 300, 1.25);
    WriteImage(Path("rx.bmp"), 5, 7);
    FileDialogAnswers files{Path("rx.bmp")};
    // A guard answer: if dialog 140 opened, it would be rejected and no document made.
    ModalAnswers none({[](QDialog* w) { w->reject(); }});
    CKalvorDoc* doc = NewDocument();
    ASSERT_NE(doc, nullptr);
    // The answer is still unused, so dialog 140 never opened.
    EXPECT_EQ(none.Pending(), 1u);

    ASSERT_EQ(files.Requests().size(), 1u);
    const FileDialogRequest& req = files.Requests()[0];
    EXPECT_TRUE(req.open);
    EXPECT_EQ(req.title, QString("Ouverture de l'image à traiter :"));
    const std::vector<FileFilter> filters = {
        {"Images (GIF,BMP,JPEG,TIFF,PNG,PCX,TGA)",
         {"*.gif", "*.bmp", "*.jpeg", "*.jpg", "*.tiff", "*.tif", "*.png", "*.pcx", "*.tga"}}};
    EXPECT_EQ(req.filters, filters);
    // The radiograph is read next: a name that does not exist is refused.
    EXPECT_EQ(req.flags, unsigned(OFN_HIDEREADONLY | OFN_FILEMUSTEXIST));
    // The first dialog opens in the radiograph folder because SetUp set the last image path to a
    // placeholder.
    EXPECT_EQ(req.initialFolder, ProgramSubFolder(kFolderRadios));
    EXPECT_EQ(req.proposedName, QString());

    // Without dialog 140 the title is a single space and the document starts unmodified.
    EXPECT_EQ(doc->GetTitle(), QString(" "));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetImagePath(), Path("rx.bmp").toStdString());
    EXPECT_EQ(KalvorApp().m_strLastImagePath, Path("rx.bmp").toStdString());
    EXPECT_EQ(doc->GetImageWidth(), 5);
    EXPECT_EQ(doc->GetImageHeight(), 7);
    EXPECT_EQ(doc->GetScaleType(), stOnImage);
    EXPECT_EQ(doc->GetResolution(), 300);
    EXPECT_EQ(doc->GetFactor(), 1.25);
    // Named after nobody on today's date, in "Mesures", and not a recent file.
    const QString expected = ProgramSubFolder(kFolderMesures) + "/_" +
                             QDate::currentDate().toString("yyyyMMdd") + "_rx0_c2.kvr";
    EXPECT_EQ(doc->GetPathName(), expected);
    // The proposed name is not a saved file, so nothing enters the recent list.
    EXPECT_EQ(m_recent.GetCount(), 0);
    EXPECT_FALSE(WaitMessageShown());

    // The next radiograph dialog starts at the last radiograph.
    FileDialogAnswers again{std::nullopt};
    EXPECT_EQ(NewDocument(), nullptr);
    ASSERT_EQ(again.Requests().size(), 1u);
    EXPECT_EQ(again.Requests()[0].initialFolder, m_dir.path());
    EXPECT_EQ(again.Requests()[0].proposedName, QString("rx.bmp"));
}

TEST_F(DocumentWindows, StepsThatEndTheRoadLeaveNoDocument)
{
    WriteImage(Path("rx.bmp"), 4, 3);
    // A file with a .bmp name whose content is not a picture, so loading fails after the dialogs.
    WriteBytes(Path("broken.bmp"), "BM this is no picture");
    WriteScenario(Path("good.sce"), "Hanche", false);
    const std::string whole = ReadBytes(Path("good.sce"));
    // The first half of a valid scenario file, which exercises the truncated-file message.
    WriteBytes(Path("cut.sce"), whole.substr(0, whole.size() / 2));
    // The scenario cases produce zero file dialogs, so the scenario is read and checked before the
    // radiograph dialog opens.
    struct Case {
        const char* what;
        QString scenario;               // empty: "Aucun"
        int scaleType;
        std::optional<QString> image;   // the radiograph dialog's answer
        int dialog140;                  // the button pressed; 0: it must not come
        int fileDialogs;
        QString message;                // empty: none
        unsigned icon;                  // 0: not checked
    } cases[] = {
        // The message, the file, and the cause in the user's words.
        {"scenario missing", Path("absent.sce"), stComputed, Path("rx.bmp"), 0, 0,
         "Erreur d'ouverture du fichier scénario!\n" + Path("absent.sce") + "\nLe fichier est introuvable.", 0},
        {"scenario cut short", Path("cut.sce"), stComputed, Path("rx.bmp"), 0, 0,
         "Impossible d'ouvrir le document " + Path("cut.sce") +
             ".\nLe fichier est incomplet : il s'arrête avant la fin de ses données.", 0},
        {"no on-image scale", Path("good.sce"), stOnImage, Path("rx.bmp"), 0, 0,
         "Le scénario sélectionné ne contient pas\nd'echelle \"Sur mesure\"", MB_ICONINFORMATION},
        {"radiograph dialog cancelled", Path("good.sce"), stComputed, std::nullopt, 0, 1, "", 0},
        {"dialog 140 cancelled", Path("good.sce"), stComputed, Path("rx.bmp"), IDCANCEL, 1, "", 0},
        {"radiograph unreadable", QString(), stComputed, Path("broken.bmp"), 0, 1,
         "Erreur de chargement de l'image", 0},
        {"radiograph unreadable after dialog 140", Path("good.sce"), stPredefined, Path("broken.bmp"), IDOK, 1,
         "Erreur de chargement de l'image", 0},
    };
    for (const Case& c : cases) {
        CKalvorApp& app = KalvorApp();
        kalvor::test::ChooseScenario(app, c.scenario.isEmpty() ? std::nullopt : std::optional<QString>(c.scenario));
        app.SetScaleSettings(ScaleType(c.scaleType), app.GetResolution(), app.GetFactor());
        MessageRecorder messages;
        FileDialogAnswers files{c.image};
        // Dialog 140 is answered with the case's button, or with Cancel when it is not expected.
        // In that second case the answer must stay pending.
        ModalAnswers dlg({[&](QDialog* w) { Click(w, c.dialog140 ? c.dialog140 : IDCANCEL); }});
        EXPECT_EQ(NewDocument(), nullptr) << c.what;
        EXPECT_TRUE(m_mgr.GetDocuments().empty()) << c.what;
        EXPECT_TRUE(m_frame->GetChildren().empty()) << c.what;
        EXPECT_EQ(int(files.Requests().size()), c.fileDialogs) << c.what;
        // Pending reaches zero exactly when dialog 140 appeared. "dialog 140 cancelled" has
        // IDCANCEL and must consume the answer; "scenario missing" has 0 and must leave it.
        EXPECT_EQ(dlg.Pending() == 0, c.dialog140 != 0) << c.what;
        if (c.message.isEmpty()) {
            EXPECT_EQ(messages.Count(), 0) << c.what;
        } else {
            ASSERT_EQ(messages.Count(), 1) << c.what;
            EXPECT_EQ(messages.Last(), c.message) << c.what;
            if (c.icon) {
                // Keeps the icon bits of the message box type. For the "Sur mesure" refusal they
                // must equal MB_ICONINFORMATION.
                EXPECT_EQ(messages.Types()[0] & 0xF0u, c.icon) << c.what;
            }
        }
        EXPECT_FALSE(WaitMessageShown()) << c.what;
        // Windows of the refused document are deleted before the next case checks that the frame
        // has no children.
        FlushDeletes();
    }
}

TEST_F(DocumentWindows, NewMeasurementThroughDialog140)
{
    ChooseScenario("Hanche");
    WriteImage(Path("Dupont_20010315.bmp"), 4, 3);
    FileDialogAnswers files{Path("Dupont_20010315.bmp")};
    NewMeasuresShown shown;
    ModalAnswers fill({[&](QDialog* w) {
        EXPECT_EQ(w->windowTitle(), QString("Nouvelles mesures (.kvr)"));
        shown = ReadNewMeasures(w);
        TypeNewMeasures(w, kDupont);
        Click(w, IDOK);
    }});
    CKalvorDoc* doc = NewDocument();
    ASSERT_EQ(fill.Pending(), 0u);
    ASSERT_NE(doc, nullptr);

    // These are dialog 140's starting values: the last patient and side from the application,
    // today's date and incidence 0. The image title is the file name without its extension, and
    // the scale text names the computed type.
    EXPECT_EQ(shown.patient, QString("Personne"));
    EXPECT_EQ(shown.patientLimit, 30);
    EXPECT_EQ(shown.date, QDate::currentDate());
    EXPECT_EQ(shown.incidence, 0);
    EXPECT_EQ(shown.side, sideAny);
    EXPECT_EQ(shown.imageTitle, QString("Dupont_20010315"));
    EXPECT_EQ(shown.scenarioName, QString("Hanche"));
    EXPECT_EQ(shown.scenarioText, QString("Face"));
    EXPECT_EQ(shown.scaleText, QString("Calculée"));

    EXPECT_EQ(doc->GetPatient(), "Dupont");
    // The document keeps its date as seconds since the epoch, so it is converted back to a local
    // date for comparison.
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(doc->GetDate()).date(), QDate(2001, 3, 15));
    EXPECT_EQ(doc->GetIncidence(), 1);
    EXPECT_EQ(doc->GetSide(), sideRight);
    // The accepted patient and side are stored in the application, so the next dialog 140 starts
    // with them.
    EXPECT_EQ(KalvorApp().m_strLastPatient, "Dupont");
    EXPECT_EQ(KalvorApp().m_nLastSide, sideRight);
    EXPECT_EQ(doc->m_scenario.m_strName, "Hanche");
    EXPECT_EQ(doc->m_scenario.m_measures.size(), 1u);

    // Patient, date, incidence and side make the name, here Dupont, 20010315, rx1 and c0, placed
    // in "Mesures".
    EXPECT_EQ(doc->GetPathName(), ProgramSubFolder(kFolderMesures) + "/Dupont_20010315_rx1_c0.kvr");
    EXPECT_EQ(doc->GetTitle(), QString("Dupont_20010315_rx1_c0"));
    // Unlike a document made without a scenario, this one is modified until it is first saved.
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(m_recent.GetCount(), 0);
    EXPECT_EQ(doc->GetScaleType(), stComputed);
    EXPECT_EQ(doc->GetResolution(), 300);
    EXPECT_EQ(doc->GetFactor(), 1.25);
    // The runner plays the scenario: its first measure is current.
    EXPECT_EQ(doc->m_runner.MeasureCount(), 1);
    // The runner plays the one measure of the written scenario.
    EXPECT_EQ(doc->m_runner.CurrentMeasure(), doc->m_scenario.m_measures.front().get());
}

TEST_F(DocumentWindows, RecoveredNameFillsDialog140)
{
    ChooseScenario();
    // With recovery on, "Martin_19991231" gives the patient Martin and the date 31 December 1999.
    // OK is pressed without typing, so the title uses those values with incidence 0 and the side
    // kept from SetUp, any, giving c2.
    RecoverNames(KalvorApp(), true);
    WriteImage(Path("Martin_19991231.bmp"), 4, 3);
    FileDialogAnswers files{Path("Martin_19991231.bmp")};
    NewMeasuresShown shown;
    ModalAnswers fill({[&](QDialog* w) {
        shown = ReadNewMeasures(w);
        Click(w, IDOK);
    }});
    CKalvorDoc* doc = NewDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(shown.patient, QString("Martin"));
    EXPECT_EQ(shown.date, QDate(1999, 12, 31));
    EXPECT_EQ(doc->GetTitle(), QString("Martin_19991231_rx0_c2"));
}

// A patient's name makes a file name inside "Mesures", whatever it holds.
TEST_F(DocumentWindows, DefaultPathStaysInMesures)
{
    ChooseScenario();
    const struct {
        QString patient;
        QString fileName;
    } cases[] = {
        {"../../x", ".._.._x_20010315_rx0_c1.kvr"},
        {"a/b", "a_b_20010315_rx0_c1.kvr"},
        {"..", ".._20010315_rx0_c1.kvr"},
        {"C:\\Windows\\x", "C__Windows_x_20010315_rx0_c1.kvr"},
        {"Hélène", "Hélène_20010315_rx0_c1.kvr"},
    };
    for (const auto& c : cases) {
        CKalvorDoc* doc = NewMeasurement({c.patient, QDate(2001, 3, 15), 0, sideLeft});
        ASSERT_NE(doc, nullptr) << c.patient.toStdString();
        const QString folder = ProgramSubFolder(kFolderMesures);
        EXPECT_EQ(doc->GetPathName(), folder + "/" + c.fileName) << c.patient.toStdString();
        // cleanPath resolves any ".." segments, so this checks that the folder the path really
        // leads to is "Mesures".
        EXPECT_EQ(QFileInfo(QDir::cleanPath(doc->GetPathName())).absolutePath(), folder) << c.patient.toStdString();
        // The save dialog proposes the same name in the same folder.
        FileDialogAnswers save{std::nullopt};
        doc->OnFileSave();
        ASSERT_EQ(save.Requests().size(), 1u);
        EXPECT_EQ(save.Requests()[0].initialFolder, folder);
        EXPECT_EQ(save.Requests()[0].proposedName, c.fileName);
        // The flag is cleared before closing, so closing has no unsaved change to ask about.
        doc->SetModifiedFlag(false);
        doc->OnCloseDocument();
    }
}

TEST_F(DocumentWindows, Dialog140RefusesWhatItCannotTake)
{
    const struct {
        const char* what;
        std::string scenarioName;
        QString patient;
        QString refusal;  // empty: OK passes
    } cases[] = {
        {"scenario name of 25", std::string(25, 'S'), "Dupont", ""},
        {"scenario name of 26", std::string(26, 'S'), "Dupont", "Entrez au plus 25 caractères."},
        {"patient outside code page 1252", "Hanche", QString::fromUtf8("\xC5\x81ukasz"), "*"},
    };
    for (const auto& c : cases) {
        ChooseScenario(c.scenarioName);
        WriteImage(Path("rx.bmp"), 4, 3);
        MessageRecorder messages;
        FileDialogAnswers files{Path("rx.bmp")};
        bool stayedOpen = false;
        QString nameShown;
        // A refused OK leaves the dialog visible. The callback then presses Cancel, so NewDocument
        // returns null instead of waiting on the dialog.
        ModalAnswers fill({[&](QDialog* w) {
            nameShown = Item<QLineEdit>(w, CNewMeasuresDlg::IDC_SCENARIO_NAME)->text();
            Item<QLineEdit>(w, CNewMeasuresDlg::IDC_PATIENT)->setText(c.patient);
            Click(w, IDOK);
            stayedOpen = w->isVisible();
            if (stayedOpen)
                Click(w, IDCANCEL);
        }});
        CKalvorDoc* doc = NewDocument();
        ASSERT_EQ(fill.Pending(), 0u) << c.what;
        EXPECT_EQ(nameShown, Q(c.scenarioName)) << c.what;
        if (c.refusal.isEmpty()) {
            EXPECT_NE(doc, nullptr) << c.what;
            EXPECT_FALSE(stayedOpen) << c.what;
            EXPECT_EQ(messages.Count(), 0) << c.what;
        } else {
            EXPECT_EQ(doc, nullptr) << c.what;
            EXPECT_TRUE(stayedOpen) << c.what;
            ASSERT_EQ(messages.Count(), 1) << c.what;
            if (c.refusal != "*") {
                EXPECT_EQ(messages.Last(), c.refusal) << c.what;
            }
        }
        // Any document made is closed so that the next case starts with none.
        m_mgr.CloseAllDocuments();
    }
}

TEST_F(DocumentWindows, OpenedMeasurementWithAndWithoutItsRadiograph)
{
    WriteImage(Path("rx.bmp"), 4, 3);
    const struct {
        const char* what;
        QString image;
        bool present;
        int width, height;
    } cases[] = {
        {"radiograph present", Path("rx.bmp"), true, 4, 3},
        {"radiograph moved", Path("moved.bmp"), false, 640, 480},
    };
    for (const auto& c : cases) {
        // The file is named "1.kvr" or "0.kvr", after the present flag.
        const QString kvr = Path(QString("%1.kvr").arg(c.present));
        {
            // A document is filled, written and destroyed inside this block, before the file is
            // opened through the manager.
            CKalvorDoc stored;
            StoredMeasurement fields;
            fields.patient = "Dupont";
            fields.date = Local(2001, 3, 15, 9);
            fields.imagePath = c.image.toStdString();
            fields.scaleType = stOnImage;
            // The stored size 640 x 480 differs from the 4 x 3 of rx.bmp. The opened document's
            // size therefore shows whether the picture was read (4 x 3) or the stored size was
            // kept (640 x 480).
            fields.imageHeight = 480;
            fields.imageWidth = 640;
            ReadStored(stored, fields);
            WriteScenario(Path("s.sce"), "Hanche", true);
            // The scenario is read from the .sce file into the stored document, so the .kvr
            // carries it.
            CArchive scenario = CArchive::FromFile(Path("s.sce").toStdString());
            stored.m_scenario.Serialize(scenario);
            stored.WriteMeasurementFile(kvr.toStdString());
        }
        MessageRecorder messages;
        auto* doc = static_cast<CKalvorDoc*>(m_mgr.OpenDocumentFile(kvr));
        ASSERT_NE(doc, nullptr) << c.what;
        EXPECT_EQ(doc->GetPatient(), "Dupont") << c.what;
        EXPECT_EQ(doc->m_scenario.m_strName, "Hanche") << c.what;
        EXPECT_EQ(doc->m_runner.IsImageLoaded(), c.present) << c.what;
        EXPECT_EQ(doc->GetImageWidth(), c.width) << c.what;
        EXPECT_EQ(doc->GetImageHeight(), c.height) << c.what;
        EXPECT_EQ(doc->m_image.IsEmpty(), !c.present) << c.what;
        // The contrast panel comes only with the picture; without it the
        // scenario panel sets the column's width and nothing docks below.
        EXPECT_EQ(doc->ContrastPanel().IsWindowCreated(), c.present) << c.what;
        // With the picture, the expected column is the contrast panel's size minus 2 in each
        // direction. Without it, the expected column is the scenario panel's size, and the bottom
        // height is 0.
        const QSize column = c.present ? doc->ContrastPanel().GetWindow()->size() - QSize(2, 2)
                                       : doc->SidePanels().m_scenarioPanel.GetWindow()->size();
        EXPECT_EQ(doc->m_runner.PanelWidth(), column.width()) << c.what;
        EXPECT_EQ(doc->m_runner.BottomPanelHeight(), c.present ? column.height() : 0) << c.what;
        EXPECT_FALSE(doc->IsModified()) << c.what;
        EXPECT_EQ(doc->GetPathName(), kvr) << c.what;
        // An opened file goes to the head of the recent list.
        EXPECT_EQ(m_recent[0], kvr) << c.what;
        // Started: without the radiograph the scale phase is skipped.
        EXPECT_EQ(doc->m_runner.MeasureCount(), 1) << c.what;
        EXPECT_EQ(doc->m_runner.IsScalePhase(), c.present) << c.what;
        if (c.present) {
            EXPECT_EQ(messages.Count(), 0) << c.what;
        } else {
            ASSERT_EQ(messages.Count(), 1) << c.what;
            EXPECT_EQ(messages.Last(), QString("Fichier image correspondant non trouvé"));
        }
        EXPECT_FALSE(WaitMessageShown()) << c.what;
        m_mgr.CloseAllDocuments();
    }
}

TEST_F(DocumentWindows, DamagedMeasurementFileIsRefused)
{
    CKalvorDoc stored;
    StoredMeasurement fields;
    fields.patient = "Dupont";
    ReadStored(stored, fields);
    stored.WriteMeasurementFile(Path("whole.kvr").toStdString());
    const std::string whole = ReadBytes(Path("whole.kvr"));
    // Three bad files: the last 3 bytes cut off, an empty file, and a file one byte past the size
    // limit.
    WriteBytes(Path("cut.kvr"), whole.substr(0, whole.size() - 3));
    WriteBytes(Path("empty.kvr"), "");
    {
        // Larger than any measurement file: refused before it is read.
        std::ofstream big(Path("big.kvr").toStdString(), std::ios::binary);
        big << whole;
    }
    // resize_file pads with zero bytes, so only the size differs from a readable file.
    fs::resize_file(Path("big.kvr").toStdString(), CKalvorDoc::kMaxMeasurementFileBytes + 1);

    for (const char* name : {"cut.kvr", "empty.kvr", "big.kvr"}) {
        MessageRecorder messages;
        FileDialogAnswers files;
        EXPECT_EQ(m_mgr.OpenDocumentFile(Path(name)), nullptr) << name;
        EXPECT_TRUE(m_mgr.GetDocuments().empty()) << name;
        EXPECT_TRUE(m_frame->GetChildren().empty()) << name;
        ASSERT_EQ(messages.Count(), 1) << name;
        // The message must name the refused file.
        EXPECT_TRUE(messages.Last().contains(Path(name))) << messages.Last().toStdString();
        // A refused file never enters the recent list.
        EXPECT_EQ(m_recent.GetCount(), 0) << name;
        FlushDeletes();
    }
}

TEST_F(DocumentWindows, FirstSaveAsksAndTheSecondDoesNot)
{
    ChooseScenario();
    CKalvorDoc* doc = NewMeasurement(kDupont);
    ASSERT_NE(doc, nullptr);
    const QString target = Path("premier.kvr");
    {
        // The new measurement has only a proposed name, so the first save asks. The dialog starts
        // in "Mesures" with that name proposed.
        FileDialogAnswers files{target};
        ASSERT_TRUE(m_frame->OnCommand(ID_FILE_SAVE));
        ASSERT_EQ(files.Requests().size(), 1u);
        const FileDialogRequest& req = files.Requests()[0];
        EXPECT_FALSE(req.open);
        EXPECT_EQ(req.initialFolder, ProgramSubFolder(kFolderMesures));
        EXPECT_EQ(req.proposedName, QString("Dupont_20010315_rx1_c0.kvr"));
        ASSERT_FALSE(req.filters.empty());
        EXPECT_EQ(req.filters[0], (FileFilter{"Fichier Mesures (*.kvr)", {"*.kvr"}}));
    }
    // After the save the document takes the chosen name, its title drops the extension, and the
    // file heads the recent list.
    EXPECT_EQ(doc->GetPathName(), target);
    EXPECT_EQ(doc->GetTitle(), QString("premier"));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(m_recent[0], target);

    // Nothing is asked the second time; the file takes the new contents.
    RenamePatient(*doc, "Durand");
    doc->SetModifiedFlag();
    {
        FileDialogAnswers files;
        ASSERT_TRUE(m_frame->OnCommand(ID_FILE_SAVE));
        EXPECT_TRUE(files.Requests().empty());
    }
    EXPECT_FALSE(doc->IsModified());
    CKalvorDoc back;
    // Reading the file back checks that each field was written by the second save, not only the
    // renamed patient.
    back.ReadMeasurementFile(target.toStdString());
    EXPECT_EQ(back.GetPatient(), "Durand");
    EXPECT_EQ(back.GetDate(), doc->GetDate());
    EXPECT_EQ(back.GetIncidence(), 1);
    EXPECT_EQ(back.GetSide(), sideRight);
    EXPECT_EQ(back.GetImagePath(), Path("Dupont_20010315.bmp").toStdString());
    EXPECT_EQ(back.GetScaleType(), stComputed);
    EXPECT_EQ(back.GetResolution(), 300);
    EXPECT_EQ(back.GetFactor(), 1.25);
    EXPECT_EQ(back.GetImageWidth(), 4);
    EXPECT_EQ(back.GetImageHeight(), 3);
    EXPECT_EQ(back.m_scenario.m_strName, "Hanche");

    // Save As asks again, every time.
    {
        // Save As asks even though the document already has a file.
        FileDialogAnswers files{Path("second.kvr")};
        ASSERT_TRUE(m_frame->OnCommand(ID_FILE_SAVE_AS));
        EXPECT_EQ(files.Requests().size(), 1u);
    }
    EXPECT_EQ(doc->GetPathName(), Path("second.kvr"));
    EXPECT_TRUE(QFileInfo(Path("second.kvr")).isFile());
}

TEST_F(DocumentWindows, FailedSaveKeepsTheOldFileAndSaysSo)
{
    ChooseScenario();
    CKalvorDoc* doc = NewMeasurement(kDupont);
    ASSERT_NE(doc, nullptr);
    const QString target = Path("kept.kvr");
    {
        FileDialogAnswers files{target};
        // The first save writes kept.kvr, which is the old contents the failed save must leave
        // alone.
        doc->OnFileSave();
    }
    const std::string before = ReadBytes(target);
    ASSERT_FALSE(before.empty());

    RenamePatient(*doc, "Durand");
    doc->SetModifiedFlag();
    // The disk fails once the new contents are written, before they replace the old.
    SetWriteFaultHook([](size_t written) { return written == 0; });
    MessageRecorder messages;
    FileDialogAnswers files;
    doc->OnFileSave();
    SetWriteFaultHook(nullptr);

    ASSERT_EQ(messages.Count(), 1);
    EXPECT_TRUE(messages.Last().contains(target)) << messages.Last().toStdString();
    // After the failure, the old bytes are intact, the document is still modified and keeps its
    // name.
    EXPECT_EQ(ReadBytes(target), before);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetPathName(), target);
    // Only one entry containing "kept", hidden ones included, remains in the folder.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).filter("kept").size(), 1);
}

// A read-only measurement file opens the save dialog; choosing it again and
// agreeing to replace it still leaves it as it was, bytes and mode, with the
// cause said.
TEST_F(DocumentWindows, AReadOnlyMeasurementFileIsNotReplaced)
{
    ChooseScenario();
    CKalvorDoc* doc = NewMeasurement(kDupont);
    ASSERT_NE(doc, nullptr);
    const QString target = Path("protege.kvr");
    {
        FileDialogAnswers files{target};
        doc->OnFileSave();
    }
    const std::string before = ReadBytes(target);
    ASSERT_FALSE(before.empty());
    namespace fs = std::filesystem;
    const fs::path file = target.toStdString();
    // Read-only for owner, group and others.
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(file, readOnly);

    RenamePatient(*doc, "Durand");
    doc->SetModifiedFlag();
    // Every question is answered Yes, which agrees to replace the file.
    MessageRecorder messages(IDYES);
    FileDialogAnswers files{target};
    doc->OnFileSave();
    EXPECT_EQ(files.Requests().size(), 1u);
    // Two messages, in order: the replace question, then the refusal with the path in native
    // separators.
    EXPECT_EQ(messages.Texts(),
              (QStringList{QStringLiteral("protege.kvr existe déjà.\nVoulez-vous le remplacer ?"),
                           QStringLiteral("Impossible d'enregistrer le document %1.\nL'accès au fichier est refusé.")
                               .arg(QDir::toNativeSeparators(target))}));
    EXPECT_EQ(ReadBytes(target), before);
    // The mode is unchanged, so the save did not make the file writable.
    EXPECT_EQ(fs::status(file).permissions(), readOnly);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).filter("protege").size(), 1);
    // Write permission is given back to the owner before the temporary folder is cleaned up.
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
}

// A measurement saved under the name of a symbolic link goes into the file
// the link leads to, which keeps its owner and group; the link stays a link
// and the document, its title and the recent files keep the link's name.
TEST_F(DocumentWindows, AMeasurementSavedThroughALinkGoesToTheLinkedFile)
{
    namespace fs = std::filesystem;
    ChooseScenario();
    CKalvorDoc* doc = NewMeasurement(kDupont);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("ailleurs"));
    const fs::path target = Path("ailleurs/cible.kvr").toStdString();
    // The target first holds a few bytes, so a save must replace an existing file.
    std::ofstream(target) << "old";
    // Only root can give the file to another user, so ownership is checked only when running as
    // root.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0); // another user's file
    }
    // An explicit mode that does not depend on the umask, so that keeping it can be checked.
    ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
    const QString link = Path("lien.kvr");
    // The link's relative target is resolved against the link's own folder.
    fs::create_symlink("ailleurs/cible.kvr", link.toStdString());

    // "Durand" is the first save and asks for the name. "Martin" reuses the link's name, so no
    // dialog opens.
    for (const char* patient : {"Durand", "Martin"}) {
        SCOPED_TRACE(patient);
        RenamePatient(*doc, patient);
        doc->SetModifiedFlag();
        MessageRecorder messages(IDYES); // the file there is replaced
        FileDialogAnswers files{link};   // asked the first time only
        doc->OnFileSave();
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(files.Requests().size(), patient == std::string("Durand") ? 1u : 0u);
        EXPECT_TRUE(fs::is_symlink(link.toStdString()));
        EXPECT_EQ(fs::read_symlink(link.toStdString()), "ailleurs/cible.kvr");
        CKalvorDoc back;
        back.ReadMeasurementFile(target.string());
        EXPECT_EQ(back.GetPatient(), patient);
        EXPECT_EQ(doc->GetPathName(), link);
        EXPECT_EQ(doc->GetTitle(), QString("lien"));
        EXPECT_EQ(m_recent[0], link);
        struct stat st { };
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        // The file behind the link keeps mode 0666 after being replaced.
        EXPECT_EQ(st.st_mode & 07777, 0666u);
        if (root) {
            EXPECT_EQ(st.st_uid, 65534u);
            EXPECT_EQ(st.st_gid, 65534u);
        }
    }
    // No ".tmp~" file is left beside the link.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(".tmp~").size(), 0);
    // The folder behind the link still holds only the target file.
    EXPECT_EQ(QDir(Path("ailleurs")).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(DocumentWindows, ClosingAsksInMesures)
{
    ChooseScenario();
    const struct {
        int answer;
        bool closes;
    } cases[] = {{IDCANCEL, false}, {IDNO, true}};
    for (const auto& c : cases) {
        CKalvorDoc* doc = NewMeasurement(kDupont);
        ASSERT_NE(doc, nullptr);
        // The current folder is moved away first, so the later check shows that SaveModified
        // itself moved it to "Mesures".
        QDir::setCurrent(m_dir.path());
        MessageRecorder messages(c.answer);
        EXPECT_EQ(doc->SaveModified(), c.closes);
        ASSERT_EQ(messages.Count(), 1);
        // The low four bits of the message box type hold its button set, which must be Yes, No and
        // Cancel.
        EXPECT_EQ(messages.Types()[0] & 0xFu, unsigned(MB_YESNOCANCEL));
        EXPECT_EQ(QDir::currentPath(), ProgramSubFolder(kFolderMesures));
        m_mgr.CloseAllDocuments();
    }
}

TEST_F(DocumentWindows, SaveDoesNothingInLayerMode)
{
    // A layer preparation, as dialog 182 accepted makes it; a measurement
    // would ask for the file name of both.
    CKalvorDoc doc;
    CKalvorApp settings;
    // Default layer properties are accepted on a bare document, with a separate settings object.
    doc.AcceptLayerProperties(CKalvorDoc::LayerProperties{}, settings);
    doc.SetModifiedFlag();
    // Two answers are ready in case Save and Save As each ask. Neither may use one, and no file
    // may appear.
    FileDialogAnswers files{Path("layer.kvr"), Path("layer.kvr")};
    doc.OnFileSave();
    doc.OnFileSaveAs();
    EXPECT_TRUE(files.Requests().empty());
    EXPECT_FALSE(QFileInfo::exists(Path("layer.kvr")));
}

// F3 ticks its item and shows or hides the centre lines of the circle
// measured at once, without a click: the measurement's drawing is built
// again and its views repainted as they are laid out.
TEST_F(DocumentWindows, CircleCentresToggleTheirMarkAndShowAtOnce)
{
    // A radius of the circle through three placed points of the 4 x 3 radiograph.
    CScenario circle;
    circle.m_strName = "Cercle";
    testscenario::AddPoint(circle, 1, CPoint{0, 1}, true, "A");
    testscenario::AddPoint(circle, 2, CPoint{1, 0}, true, "B");
    testscenario::AddPoint(circle, 3, CPoint{2, 1}, true, "C");
    CMyCurve* curve = testscenario::Add(circle.m_curves, 1, "CERCLE");
    curve->m_refs = {CElementRef{okPoint, 1}, CElementRef{okPoint, 2}, CElementRef{okPoint, 3}};
    testscenario::AddMeasure(circle, 1, {testscenario::Fn(mfRadius), testscenario::Obj(okCurve, 1)}, "Rayon");
    {
        // The scenario is saved to a file and chosen like any other.
        CArchive ar;
        circle.Serialize(ar);
        ar.SaveToFile(QFile::encodeName(Path("cercle.sce")).toStdString());
    }
    kalvor::test::ChooseScenario(KalvorApp(), Path("cercle.sce"));
    KalvorApp().SetScaleSettings(stComputed, KalvorApp().GetResolution(), KalvorApp().GetFactor());
    CKalvorDoc* doc = NewMeasurement(kDupont);
    ASSERT_NE(doc, nullptr);
    // The measure is already in state 1 when the document opens.
    ASSERT_EQ(doc->m_runner.CurrentMeasure()->m_nState, 1);
    const std::vector<CPoint> circles = doc->m_runner.Drawing().circles;
    ASSERT_EQ(circles.size(), 2u); // its centre and its first point

    const bool modified = doc->IsModified();
    std::vector<bool> redrawsKeepingTheView;
    // Records m_bKeepView at each views update, so the test can check that each toggle repainted
    // without resetting the view.
    doc->m_onUpdateViews = [&] { redrawsKeepingTheView.push_back(doc->m_bKeepView); };
    ASSERT_NE(m_frame->GetMenuItem(ID_CIRCLE_CENTRES), nullptr);
    EXPECT_FALSE(m_frame->IsMenuItemChecked(ID_CIRCLE_CENTRES));
    EXPECT_TRUE(doc->m_runner.HidesCentreLines());
    EXPECT_TRUE(doc->m_runner.Drawing().lines.empty());
    // Three toggles, each checking the runner's flag, the number of lines (8 or 0) and that the
    // circles stay the same.
    for (bool shown : {true, false, true}) {
        ASSERT_TRUE(m_frame->OnCommand(ID_CIRCLE_CENTRES));
        EXPECT_EQ(doc->m_runner.HidesCentreLines(), !shown);
        // Two chords and their bisectors.
        EXPECT_EQ(doc->m_runner.Drawing().lines.size(), shown ? 8u : 0u);
        EXPECT_EQ(doc->m_runner.Drawing().circles, circles);
        // The tick is read after RefreshMenus has updated the menu items.
        m_frame->RefreshMenus();
        EXPECT_EQ(m_frame->IsMenuItemChecked(ID_CIRCLE_CENTRES), shown);
    }
    // One update per toggle, each keeping the view.
    EXPECT_EQ(redrawsKeepingTheView, (std::vector<bool>{true, true, true}));
    // Showing or hiding the centres does not change whether the document is modified.
    EXPECT_EQ(doc->IsModified(), modified);
}

TEST_F(DocumentWindows, InformationDialogs)
{
    ChooseScenario("Hanche", true, stOnImage);
    // 300 dots per inch, as image writers store it.
    CKalvorDoc* doc = NewMeasurement(kDupont, 11811);
    ASSERT_NE(doc, nullptr);
    // The image reports the pixels per metre it was written with.
    ASSERT_EQ(doc->m_image.GetXPelsPerMeter(), 11811);

    struct Shown {
        QString caption, path, width, height, colours, resolution;
    } image;
    {
        ModalAnswers read({[&](QDialog* w) {
            image = {w->windowTitle(),
                     Item<QPlainTextEdit>(w, CImageInfoDlg::IDC_PATH)->toPlainText(),
                     Item<QLineEdit>(w, CImageInfoDlg::IDC_WIDTH)->text(),
                     Item<QLineEdit>(w, CImageInfoDlg::IDC_HEIGHT)->text(),
                     Item<QLineEdit>(w, CImageInfoDlg::IDC_COLOURS)->text(),
                     Item<QLineEdit>(w, CImageInfoDlg::IDC_RESOLUTION)->text()};
            Click(w, IDOK);
        }});
        ASSERT_TRUE(m_frame->OnCommand(ID_INFO_IMAGE));
        ASSERT_EQ(read.Pending(), 0u);
    }
    EXPECT_EQ(image.caption, QString("Image Rx"));
    EXPECT_EQ(image.path, Path("Dupont_20010315.bmp"));
    EXPECT_EQ(image.width, QString("4"));
    EXPECT_EQ(image.height, QString("3"));
    // The colour count shown for the image that WriteImage produces.
    EXPECT_EQ(image.colours, QString("256"));
    // What the picture stores, in dots per inch: 300, not the 299.9994 that
    // 11811 pixels per metre make, truncated.
    EXPECT_EQ(image.resolution, QString("300"));

    QString caption, scale;
    {
        ModalAnswers read({[&](QDialog* w) {
            caption = w->windowTitle();
            scale = Item<QLineEdit>(w, CScaleInfoDlg::IDC_SCALE_TYPE)->text();
            Click(w, IDOK);
        }});
        // The scale dialog names the document's scale type, stOnImage, as "Sur mesure".
        ASSERT_TRUE(m_frame->OnCommand(ID_INFO_SCALE));
        ASSERT_EQ(read.Pending(), 0u);
    }
    EXPECT_EQ(caption, QString("Echelle"));
    EXPECT_EQ(scale, QString("Sur mesure"));
}
