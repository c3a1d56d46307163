/*
 * Runs the layer-group dialog. It lists the .lay files of the layers folder as available and lets
 * the user build an ordered list of included files, which is then written back into the group in
 * m_pGroup. OnInitDialog fills the available list and, when editing, the included list, point
 * count and colour from the group. Four buttons add, remove and reorder entries of the included
 * list. WriteResult copies the included names, point count and colour into the group; OK calls it
 * only after the fields pass validation.
 */
#include "editor/LayerGroupDlg.h"

#include "model/Helpers.h"
#include "model/LayerList.h"
#include "platform/text/Cp1252.h"

#include <QLabel>
#include <QListWidget>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// A directory entry's name as the list shows it; empty when it is not one a
// layer group can hold.
QString LayerFileName(const std::string& bytes)
{
    // A round trip through UTF-8 catches names whose bytes are not valid UTF-8, because such text
    // re-encodes to different bytes.
    const QString name = QString::fromUtf8(bytes);
    if (name.toUtf8().toStdString() != bytes)
        return {};   // not UTF-8: no text stands for it
    // Names starting with a dot, and names not ending in .lay in any case, are left out; .LAY
    // passes.
    if (name.startsWith(QLatin1Char('.')) || !name.endsWith(QLatin1String(".lay"), Qt::CaseInsensitive))
        return {};
    // Names with a backslash or a colon are refused, as is any name that code page 1252 cannot
    // hold, since WriteResult stores names in that code page.
    if (name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':')) || !IsCp1252Representable(name))
        return {};
    return name;
}

QListWidgetItem* SelectedItem(QListWidget* list)
{
    if (!list)
        return nullptr;
    QListWidgetItem* item = list->currentItem();
    // The current item counts only while it is selected. A list with no selection gives nullptr.
    return item && item->isSelected() ? item : nullptr;
}

} // namespace

QStringList ListLayerFiles()
{
    QStringList names;
    std::error_code ec;
    // Errors are reported through error codes rather than exceptions. An unreadable folder ends
    // the loop with whatever was found so far, which may be nothing.
    fs::directory_iterator it(".", ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code statError;
        // The status follows symbolic links. A stat error yields a status that is not a regular
        // file, so that entry is skipped.
        if (!fs::is_regular_file(it->status(statError)))
            continue;   // folders, and anything that is not a file once links are followed
        const QString name = LayerFileName(it->path().filename().string());
        if (!name.isEmpty())
            names << name;
    }
    // Sorting ignores case, and ties are broken case-sensitively so the order is fixed. Example:
    // a.lay, B.lay, b.lay, since 'B' (66) sorts before 'b' (98).
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = QString::compare(a, b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    return names;
}

CLayerGroupDlg::CLayerGroupDlg(QWidget* pParent) : CDialog(IDD, pParent)
{
    m_template.cx = 296;
    m_template.cy = 313;
    m_template.caption = QStringLiteral("Composition de Calques");
    MapCommand(IDC_LG_ADD, [this] { OnAddFile(); });
    MapCommand(IDC_LG_REMOVE, [this] { OnRemoveFile(); });
    MapCommand(IDC_LG_UP, [this] { OnMoveUp(); });
    MapCommand(IDC_LG_DOWN, [this] { OnMoveDown(); });
}

CLayerGroupDlg::~CLayerGroupDlg() = default;

void CLayerGroupDlg::BuildControls(QDialog*)
{
    // Labels wrap within their rectangle and align to its top left, because the longer
    // explanations take several lines.
    auto label = [this](const char* utf8, const QRect& du) {
        QLabel* l = AddStatic(QString::fromUtf8(utf8), du);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    };
    label("Nom du groupe de calques :", QRect(7, 9, 100, 8));
    AddEdit(IDC_LG_NAME, QRect(110, 7, 110, 12), esReadOnly);
    label("Nombre de points significatifs par calque (ne peut être diminué)  :", QRect(7, 27, 236, 16));
    AddEdit(IDC_LG_POINTS, QRect(250, 27, 36, 12));
    label("Couleur de base des calques (1=blanc, 2=rose, 3=jaune, 4=bleu-vert, 5=noir)  :", QRect(7, 49, 236, 16));
    AddEdit(IDC_LG_COLOUR, QRect(250, 49, 36, 12));
    label("- Sélectionnez les fichiers calques à inclure dans ce groupe (.lay produits par Kalvor).\n"
          "- Ils doivents contenir au moins le nombre de points significatifs choisi ci-dessus.\n"
          "- Classez-les par ordre de taille croissante.",
          QRect(7, 72, 282, 40));
    label("Disponibles :", QRect(7, 116, 100, 8));
    QListWidget* available = AddListBox(IDC_LG_AVAILABLE, QRect(7, 126, 112, 156));
    label("Inclus :", QRect(177, 116, 100, 8));
    QListWidget* included = AddListBox(IDC_LG_INCLUDED, QRect(177, 126, 112, 156));
    for (QListWidget* list : {available, included}) {
        list->setSortingEnabled(false);   // the available names come sorted
        list->setSelectionMode(QAbstractItemView::SingleSelection);
    }
    AddButton(IDC_LG_ADD, QStringLiteral("Ajouter       >"), QRect(123, 150, 50, 14));
    AddButton(IDC_LG_REMOVE, QStringLiteral("Supprimer   <"), QRect(123, 170, 50, 14));
    AddButton(IDC_LG_UP, QStringLiteral("Plus petit    ^"), QRect(123, 205, 50, 14));
    AddButton(IDC_LG_DOWN, QStringLiteral("Plus grand  v"), QRect(123, 225, 50, 14));
    AddButton(IDOK, QStringLiteral("Valider"), QRect(80, 292, 50, 14), true);
    AddButton(IDCANCEL, QStringLiteral("Annuler"), QRect(166, 292, 50, 14));
}

void CLayerGroupDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // The list pointers are taken again on each exchange. qobject_cast gives null when a control
    // is missing or is not a list.
    m_lbIncluded = qobject_cast<QListWidget*>(pDX->PrepareCtrl(IDC_LG_INCLUDED));
    m_lbAvailable = qobject_cast<QListWidget*>(pDX->PrepareCtrl(IDC_LG_AVAILABLE));
    DDX_Text(pDX, IDC_LG_NAME, m_strGroupName);
    DDX_Text(pDX, IDC_LG_POINTS, m_nPointsPerLayer);
    // Each value is range-checked after it is read: points from 1 to kMaxPoints, colour from 1 to
    // kMaxColour.
    DDV_MinMaxInt(pDX, m_nPointsPerLayer, 1, kMaxPoints);
    DDX_Text(pDX, IDC_LG_COLOUR, m_nBaseColour);
    DDV_MinMaxInt(pDX, m_nBaseColour, 1, kMaxColour);
}

bool CLayerGroupDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_lbAvailable || !m_lbIncluded)
        return true;
    m_lbAvailable->clear();
    // A missing "Calques" folder leaves the current folder, whose files are listed.
    SetWorkingFolder(kFolderCalques);
    m_lbAvailable->addItems(ListLayerFiles());
    // The included list and the fields are loaded only when editing an existing group; otherwise
    // the fields keep their member values.
    if (m_bEditing && m_pGroup) {
        m_lbIncluded->clear();
        for (const std::string& file : m_pGroup->m_files)
            m_lbIncluded->addItem(FromCp1252(file));
        m_nPointsPerLayer = m_pGroup->m_nPoints;
        m_nBaseColour = m_pGroup->m_nColour;
        // The starting point count is saved so that WriteResult never stores fewer points than the
        // group had.
        m_nOriginalPoints = m_nPointsPerLayer;
        // This puts the loaded values into the fields.
        UpdateData(false);
    }
    return true;
}

void CLayerGroupDlg::OnAddFile()
{
    const QListWidgetItem* item = SelectedItem(m_lbAvailable);
    if (!item || !m_lbIncluded)
        return;
    const QString name = item->text();
    // Duplicates are checked by exact text, one row at a time.
    for (int row = 0; row < m_lbIncluded->count(); ++row)
        if (m_lbIncluded->item(row)->text() == name)
            return;   // a file is never in a group twice
    m_lbIncluded->addItem(name);
}

void CLayerGroupDlg::OnRemoveFile()
{
    if (QListWidgetItem* item = SelectedItem(m_lbIncluded))
        delete m_lbIncluded->takeItem(m_lbIncluded->row(item));
}

void CLayerGroupDlg::OnMoveUp()
{
    QListWidgetItem* item = SelectedItem(m_lbIncluded);
    // No selection gives row 0, which cannot move up, just like the first row.
    const int row = item ? m_lbIncluded->row(item) : 0;
    if (row < 1)
        return;
    // takeItem removes the item and insertItem puts the same item back one row higher, for example
    // from row 2 to row 1. The selection then follows the item.
    m_lbIncluded->insertItem(row - 1, m_lbIncluded->takeItem(row));
    m_lbIncluded->setCurrentRow(row - 1);
}

void CLayerGroupDlg::OnMoveDown()
{
    QListWidgetItem* item = SelectedItem(m_lbIncluded);
    // No selection gives -1. The last row cannot move down: with 3 items, row 2 stays where it is
    // because 3 >= 3.
    const int row = item ? m_lbIncluded->row(item) : -1;
    if (row < 0 || row + 1 >= m_lbIncluded->count())
        return;
    m_lbIncluded->insertItem(row + 1, m_lbIncluded->takeItem(row));
    m_lbIncluded->setCurrentRow(row + 1);
}

void CLayerGroupDlg::OnOK()
{
    // If validation fails, the dialog stays open and the group is not written.
    if (!UpdateData(true))
        return;
    WriteResult();
    EndDialog(IDOK);
}

void CLayerGroupDlg::OnCancel()
{
    WriteResult();
    EndDialog(IDCANCEL);
}

void CLayerGroupDlg::WriteResult()
{
    if (!m_pGroup || !m_lbIncluded)
        return;
    // The group's file list is rebuilt from scratch in the order shown, which is the order the
    // user arranged by increasing size.
    m_pGroup->m_files.clear();
    for (int row = 0; row < m_lbIncluded->count(); ++row) {
        // Every name shown came from code page 1252 or was listed as fitting it.
        if (std::optional<std::string> name = ToCp1252(m_lbIncluded->item(row)->text()))
            m_pGroup->m_files.push_back(*name);
    }
    // The stored count follows the names actually written, so a name that failed conversion is not
    // counted.
    m_pGroup->m_nFiles = static_cast<int32_t>(m_pGroup->m_files.size());
    // Example: a group opened with 8 points and set to 5 keeps 8; set to 12, it becomes 12.
    m_pGroup->m_nPoints = std::max(m_nPointsPerLayer, m_nOriginalPoints);
    m_pGroup->m_nColour = m_nBaseColour;
}
