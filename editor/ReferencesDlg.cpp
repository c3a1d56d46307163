/*
 * The REFERENCES panel. Each list's "Ajouter" and the two parallel buttons call the document's add
 * methods. Selecting an entry asks the document to select that reference, and ShowValues then
 * copies its name and description into the edits. Typing goes through OnChangeFields to the
 * document's rules; a refused edit is put back to the text last accepted. m_nUpdating is raised
 * whenever the program itself writes into a control, so the handlers ignore those changes.
 */
#include "editor/ReferencesDlg.h"

#include "editor/KalpenDoc.h"
#include "editor/ReferencesLayout.h"
#include "platform/text/Cp1252.h"

#include <QGroupBox>
#include <QTextCursor>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

namespace {

// Stored descriptions break lines with CR LF; the edit shows LF alone.
QString StoredLineBreaks(QString text)
{
    // CR LF pairs are first turned into LF, so that no pair becomes CR CR LF. For example,
    // "a\r\nb\nc" becomes "a\nb\nc", then "a\r\nb\r\nc".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

} // namespace

CReferencesDlg::CReferencesDlg() : CDialog(IDD)
{
    m_template.cx = 296;
    m_template.cy = 313;
    m_template.caption = QStringLiteral("REFERENCES du Scénario");
    m_template.tool = true;   // a floating tool window: its caption, no button on it

    for (const ReferenceListLayout& l : ReferenceLists()) {
        const int kind = l.kind;
        // Points have their own add method; every other list adds an element of the list's kind.
        if (kind == 1)
            MapCommand(l.addId, [this] {
                if (m_pDoc)
                    m_pDoc->AddPoint();
            });
        else
            MapCommand(l.addId, [this, kind] {
                if (m_pDoc)
                    m_pDoc->AddElement(kind);
            });
    }
    // Horizontal and vertical parallels are kinds 10 and 11, which ReferenceListOfKind shows in
    // the parallels list.
    MapCommand(IDC_REF_HORIZONTAL, [this] {
        if (m_pDoc)
            m_pDoc->AddElement(10);
    });
    MapCommand(IDC_REF_VERTICAL, [this] {
        if (m_pDoc)
            m_pDoc->AddElement(11);
    });
    MapCommand(IDC_REF_DELETE, [this] { OnDelete(); });
    MapCommand(IDC_REF_MODIFY, [this] { OnModifyDescription(); });
}

CReferencesDlg::~CReferencesDlg() = default;

void CReferencesDlg::BuildControls(QDialog* pWnd)
{
    auto group = [this, pWnd](const QString& title, const QRect& du) {
        auto* box = new QGroupBox(title, pWnd);
        box->setGeometry(MapDialogRect(du));
        // Lowered below the controls created after it, so the frame is drawn behind the lists and
        // buttons.
        box->lower();
    };
    group(QStringLiteral("Les Axes"), QRect(3, 0, 147, 210));
    group(QStringLiteral("Les Points"), QRect(153, 0, 139, 311));
    group(QStringLiteral("Référence en cours / nouvelle"), QRect(3, 213, 147, 97));

    for (const ReferenceListLayout& l : ReferenceLists()) {
        QLabel* label = AddStatic(QString::fromUtf8(l.label), l.labelDu, Qt::AlignHCenter);
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        QListWidget* list = AddListBox(l.listId, l.listDu);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        list->setSortingEnabled(false);
        const int kind = l.kind;
        // Selections the program makes while filling or emptying a list are ignored through
        // m_nUpdating.
        QObject::connect(list, &QListWidget::itemSelectionChanged, list, [this, kind] {
            if (m_nUpdating == 0)
                OnSelect(kind);
        });
        // A click on the entry already highlighted selects it too, as a
        // list box reports every click: after an "Ajouter" it is the way
        // back to that reference.
        QObject::connect(list, &QListWidget::itemClicked, list, [this, kind] {
            if (m_nUpdating == 0)
                OnSelect(kind);
        });
        AddButton(l.addId, QStringLiteral("Ajouter"), l.addDu);
    }
    AddButton(IDC_REF_HORIZONTAL, QStringLiteral("Horizontale"), QRect(18, 180, 45, 12));
    AddButton(IDC_REF_VERTICAL, QStringLiteral("Verticale"), QRect(18, 195, 45, 12));

    AddStatic(QStringLiteral("Nom:"), QRect(18, 231, 24, 8));
    auto* name = static_cast<QLineEdit*>(AddEdit(IDC_REF_NAME, QRect(45, 228, 78, 12)));
    name->setMaxLength(CKalpenEditing::kMaxNameLength);
    // In Qt, textEdited fires only for the user's typing, never for setText, so this handler needs
    // no m_nUpdating guard.
    QObject::connect(name, &QLineEdit::textEdited, name, [this] { OnChangeFields(); });
    AddStatic(QStringLiteral("Description:"), QRect(54, 246, 50, 8));
    auto* text = static_cast<QPlainTextEdit*>(AddEdit(IDC_REF_TEXT, QRect(27, 255, 98, 37), esMultiLine | esVScroll));
    // textChanged also fires when the program sets the text, hence the guard.
    QObject::connect(text, &QPlainTextEdit::textChanged, text, [this] {
        if (m_nUpdating == 0)
            OnChangeFields();
    });
    AddButton(IDC_REF_DELETE, QStringLiteral("Supression"), QRect(10, 295, 50, 12));
    AddButton(IDC_REF_MODIFY, QStringLiteral("Modifier description"), QRect(74, 295, 70, 12));
}

void CReferencesDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    const auto& lists = ReferenceLists();
    // Each button of m_btnAdd is tied to the add id at the same index, which is why ReferenceLists
    // keeps the member order.
    for (size_t i = 0; i < lists.size(); ++i)
        DDX_Control(pDX, lists[i].addId, m_btnAdd[i]);
    if (pDX->m_bSaveAndValidate || !m_pDoc)
        return;   // the edits are read by OnChangeFields, through the rules
    // The document's values also become the last accepted texts, which a refused edit returns to.
    m_strTypedName = FromCp1252(m_pDoc->GetRefName());
    m_strTypedText = FromCp1252(m_pDoc->GetRefText());
    DDX_Text(pDX, IDC_REF_NAME, m_strTypedName);
    DDX_Text(pDX, IDC_REF_TEXT, m_strTypedText);
}

void CReferencesDlg::ShowValues()
{
    // A counter rather than a flag, so a write nested inside another keeps the guard until the
    // outermost write ends.
    ++m_nUpdating;
    UpdateData(false);
    --m_nUpdating;
}

QListWidget* CReferencesDlg::ListOfKind(int nKind) const
{
    const ReferenceListLayout* l = ReferenceListOfKind(nKind);
    // nullptr both for a kind without a list and before the control exists.
    return l ? qobject_cast<QListWidget*>(GetDlgItem(l->listId)) : nullptr;
}

void CReferencesDlg::ClearLists()
{
    ++m_nUpdating;
    for (const ReferenceListLayout& l : ReferenceLists())
        if (QListWidget* list = ListOfKind(l.kind))
            list->clear();
    --m_nUpdating;
}

void CReferencesDlg::AppendEntry(int nKind, const std::string& strName)
{
    if (QListWidget* list = ListOfKind(nKind)) {
        ++m_nUpdating;
        list->addItem(FromCp1252(strName));
        --m_nUpdating;
    }
}

void CReferencesDlg::RemoveEntry(int nKind, const std::string& strName)
{
    QListWidget* list = ListOfKind(nKind);
    if (!list)
        return;
    // The removed element is the last of its name, as the selection finds it.
    const QString text = FromCp1252(strName);
    for (int row = list->count() - 1; row >= 0; --row) {
        if (list->item(row)->text() == text) {
            // A list box keeps no entry highlighted after the one removed.
            ++m_nUpdating;
            delete list->takeItem(row);
            list->setCurrentItem(nullptr);
            list->clearSelection();
            --m_nUpdating;
            return;
        }
    }
}

void CReferencesDlg::OnSelect(int nKind)
{
    QListWidget* list = ListOfKind(nKind);
    if (!m_pDoc || !list)
        return;
    const QListWidgetItem* item = list->currentItem();
    // The current item may be unselected, for example after a removal. In that case an empty name
    // is sent, asking the document for no selection.
    const bool selected = item && item->isSelected();
    // Entries hold names read from code page 1252, so they go back exactly.
    const std::string entry = selected ? ToCp1252(item->text()).value_or(std::string()) : std::string();
    m_pDoc->SelectFromList(nKind, entry);
    ShowValues();
}

void CReferencesDlg::OnChangeFields()
{
    auto* name = qobject_cast<QLineEdit*>(GetDlgItem(IDC_REF_NAME));
    auto* text = qobject_cast<QPlainTextEdit*>(GetDlgItem(IDC_REF_TEXT));
    if (!m_pDoc || !name || !text)
        return;
    const QString typedName = name->text();
    const QString typedText = text->toPlainText();
    const QString storedText = StoredLineBreaks(typedText);
    // Typing stops at the description's limit; a longer one that the program
    // showed (from a file) does not keep the name from being typed.
    const bool textTooLong = typedText != m_strTypedText && storedText.size() > CKalpenEditing::kMaxTextLength;
    const bool accepted =
        !textTooLong && m_pDoc->SetTypedReferenceFields(typedName.toStdString(), storedText.toStdString());
    if (accepted) {
        m_strTypedName = typedName;
        m_strTypedText = typedText;
        return;
    }
    // Refused as typed: the edit that changed takes back its last text.
    ++m_nUpdating;
    if (typedName != m_strTypedName) {
        // The cursor moves back by the length the edit added. For example, "abc" accepted and
        // "abXc" typed with the cursor at 3 gives 3 - 1 = 2, which leaves the cursor between b and
        // c.
        const int pos = std::max(0, name->cursorPosition() - int(typedName.size() - m_strTypedName.size()));
        name->setText(m_strTypedName);
        name->setCursorPosition(std::min(pos, int(m_strTypedName.size())));
    }
    if (typedText != m_strTypedText) {
        QTextCursor cursor = text->textCursor();
        const int pos = std::max(0, cursor.position() - int(typedText.size() - m_strTypedText.size()));
        // setPlainText resets the cursor, so a new one is taken from the edit before the position
        // is set.
        text->setPlainText(m_strTypedText);
        cursor = text->textCursor();
        cursor.setPosition(std::min(pos, int(m_strTypedText.size())));
        text->setTextCursor(cursor);
    }
    --m_nUpdating;
}

void CReferencesDlg::OnModifyDescription()
{
    if (!m_pDoc)
        return;
    // The edits' current texts are sent to the document first, so the description it stores is the
    // one on screen.
    OnChangeFields();
    m_pDoc->ModifyDescription();
}

void CReferencesDlg::OnDelete()
{
    if (!m_pDoc)
        return;
    // The edits are refreshed to the document's values after the deletion.
    m_pDoc->DeleteReference();
    ShowValues();
}
