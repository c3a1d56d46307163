/*
 * Builds and drives the SCENARIO tool panel. BuildControls lays out the controls in dialog units
 * and connects each one to an On... handler. Every handler checks m_pDoc and passes the action on
 * to CKalpenDoc, which holds the rules, so a panel with no document attached does nothing.
 * ShowValues pushes the members into the controls with m_nUpdating raised, and the change handlers
 * that such a push could trigger test that counter, so a refresh is not sent back to the document
 * as an edit. Typed text reaches the document only as code page 1252 bytes, through ReadTyped.
 */
#include "editor/ScenarioDlg.h"

#include "editor/BuilderDlgs.h"
#include "editor/KalpenDoc.h"
#include "platform/text/Cp1252.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

CScenarioDlg::CScenarioDlg() : CDialog(IDD)
{
    // Width and height are in dialog units, like every control rectangle in BuildControls.
    m_template.cx = 230;
    m_template.cy = 249;
    m_template.caption = QStringLiteral("SCENARIO");
    m_template.tool = true;   // a floating tool window: its caption, no button on it
}

CScenarioDlg::~CScenarioDlg() = default;

void CScenarioDlg::BuildControls(QDialog* pWnd)
{
    // A group frame is only a border drawn around other controls. lower() sends it to the bottom
    // of the sibling stack, so it never covers a control, whether that control was created before
    // or after it.
    auto group = [this, pWnd](const QString& title, const QRect& du) {
        auto* box = new QGroupBox(title, pWnd);
        box->setGeometry(MapDialogRect(du));
        box->lower();
    };

    AddStatic(QStringLiteral("Nom du scénario :"), QRect(6, 8, 80, 8));
    // The widget enforces the length limit itself, so typing can never hand the document more than
    // kMaxNameLength characters.
    auto* name = static_cast<QLineEdit*>(AddEdit(1000, QRect(88, 6, 136, 12)));
    name->setMaxLength(kMaxNameLength);
    // textEdited fires only on user typing, never on setText, so this handler needs no m_nUpdating
    // test. The edit is also the connection's context object, so the connection ends when the
    // widget is destroyed.
    QObject::connect(name, &QLineEdit::textEdited, name, [this] { OnChangeScenarioName(); });
    AddStatic(QStringLiteral("Type de RX concernée :"), QRect(6, 24, 80, 8));
    auto* rx = static_cast<QLineEdit*>(AddEdit(1001, QRect(88, 22, 136, 12)));
    rx->setMaxLength(kMaxRxTypeLength);
    QObject::connect(rx, &QLineEdit::textEdited, rx, [this] { OnChangeRxType(); });

    group(QStringLiteral("Echelle"), QRect(6, 37, 218, 24));
    // The check box only shows m_bOwnScale and cannot be clicked. The scale is changed through the
    // "Modifier" button and the document.
    AddCheckBox(1050, QString(), QRect(14, 48, 10, 10))->setEnabled(false);
    AddStatic(QStringLiteral("Sur mesure"), QRect(26, 49, 50, 8));
    QPushButton* scale = AddButton(1039, QStringLiteral("Modifier"), QRect(170, 47, 48, 12));
    QObject::connect(scale, &QPushButton::clicked, scale, [this] { OnModifyScale(); });

    group(QStringLiteral("Mesure en cours"), QRect(6, 62, 218, 120));
    AddStatic(QStringLiteral("Nom :"), QRect(12, 72, 30, 8));
    QComboBox* measures = AddComboBox(1022, QRect(12, 81, 120, 12));
    // The m_nUpdating test keeps a refresh of the list from being taken as the user choosing a
    // measure.
    QObject::connect(measures, &QComboBox::activated, measures, [this] {
        if (m_nUpdating == 0)
            OnSelectMeasure();
    });
    AddStatic(QStringLiteral("N°"), QRect(140, 83, 10, 8));
    // "N°" and "sur :" show the current measure number and the measure total. They are read-only
    // because the document sets both values.
    AddEdit(1030, QRect(152, 81, 22, 12), esReadOnly);
    AddStatic(QStringLiteral("sur :"), QRect(178, 83, 18, 8));
    AddEdit(1024, QRect(198, 81, 22, 12), esReadOnly);
    AddStatic(QStringLiteral("Description:"), QRect(12, 97, 60, 8));
    auto* text = static_cast<QPlainTextEdit*>(AddEdit(1025, QRect(12, 106, 208, 30), esMultiLine | esVScroll));
    // textChanged fires for text set from code too, such as ShowValues or ReadTyped putting the
    // last text back, so the guard is needed to keep those changes out of the document.
    QObject::connect(text, &QPlainTextEdit::textChanged, text, [this] {
        if (m_nUpdating == 0)
            OnChangeMeasureText();
    });
    AddStatic(QStringLiteral("Processus de la mesure :"), QRect(12, 140, 100, 8));
    // The process text is read-only: tokens change only through the builder buttons below. Lines
    // are not wrapped, so a long process scrolls sideways.
    auto* process = static_cast<QPlainTextEdit*>(AddEdit(1026, QRect(12, 149, 208, 28), esMultiLine | esReadOnly));
    process->setLineWrapMode(QPlainTextEdit::NoWrap);
    process->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    group(QStringLiteral("Eléments du processus"), QRect(6, 184, 218, 46));
    // Each row holds a control id, a UTF-8 caption, a rectangle in dialog units and the handler
    // the button calls, so the loop below creates and connects all ten buttons the same way.
    const struct {
        int id;
        const char* text;
        QRect du;
        void (CScenarioDlg::*handler)();
    } builder[] = {
        {1033, "Mot Clé", QRect(12, 194, 48, 12), &CScenarioDlg::OnKeyword},
        {1034, "Référence", QRect(64, 194, 48, 12), &CScenarioDlg::OnReference},
        {1035, "Constante", QRect(116, 194, 48, 12), &CScenarioDlg::OnConstant},
        {1036, "Opérateur", QRect(168, 194, 50, 12), &CScenarioDlg::OnOperator},
        {1037, "(", QRect(12, 210, 22, 12), &CScenarioDlg::OnOpenParen},
        {1038, ")", QRect(38, 210, 22, 12), &CScenarioDlg::OnCloseParen},
        {1028, "Séparateur", QRect(64, 210, 48, 12), &CScenarioDlg::OnSeparator},
        {1029, "Supprimer", QRect(116, 210, 48, 12), &CScenarioDlg::OnRemoveToken},
        {1031, "Nouvelle mesure", QRect(12, 233, 100, 12), &CScenarioDlg::OnNewMeasure},
        {1032, "Supression de la mesure", QRect(118, 233, 106, 12), &CScenarioDlg::OnDeleteMeasure},
    };
    for (const auto& b : builder) {
        QPushButton* button = AddButton(b.id, QString::fromUtf8(b.text), b.du);
        // The member-function pointer is captured by value, so each lambda keeps its own handler
        // after the loop variable has moved on.
        QObject::connect(button, &QPushButton::clicked, button, [this, h = b.handler] { (this->*h)(); });
    }
}

void CScenarioDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    if (pDX->m_bSaveAndValidate)
        return;   // the edits are read one by one, as they are typed
    // These seven transfers only load: they move the members into the controls. Nothing is read
    // back on save, because the edits are read one at a time by the change handlers.
    DDX_Text(pDX, 1000, m_strScenarioName);
    DDX_Text(pDX, 1001, m_strRxType);
    DDX_Text(pDX, 1025, m_strMeasureText);
    DDX_Text(pDX, 1030, m_nMeasureNumber);
    DDX_Text(pDX, 1026, m_strProcessText);
    DDX_Text(pDX, 1024, m_nMeasureTotal);
    DDX_Check(pDX, 1050, m_bOwnScale);
}

// Returns nullptr when control 1022 is missing or is not a combo box, and every caller checks for
// that.
QComboBox* CScenarioDlg::MeasureCombo() const { return qobject_cast<QComboBox*>(GetDlgItem(1022)); }

void CScenarioDlg::ShowValues()
{
    // A counter rather than a flag, so that nested guarded sections (ReadTyped also raises it)
    // leave it raised until the outermost one ends.
    ++m_nUpdating;
    UpdateData(false);
    --m_nUpdating;
}

void CScenarioDlg::OnSelectMeasure()
{
    QComboBox* combo = MeasureCombo();
    // The combo index is 0-based and SelectMeasure takes a 1-based number. For example, the first
    // entry, index 0, selects measure 1. Index -1 means nothing is chosen, and nothing is sent.
    if (m_pDoc && combo && combo->currentIndex() >= 0)
        m_pDoc->SelectMeasure(combo->currentIndex() + 1);
}

// Works for both the single-line edits and the multi-line description. `accepted` is the member
// that holds the last text that was taken, and it serves as the fallback when the new text is
// refused.
bool CScenarioDlg::ReadTyped(int nID, QString& accepted, std::string& bytes)
{
    QWidget* w = GetDlgItem(nID);
    QString typed;
    if (auto* line = qobject_cast<QLineEdit*>(w))
        typed = line->text();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        typed = plain->toPlainText();
    else
        return false;
    QString stored = typed;
    // Multi-line text is stored with CRLF line ends. First every CRLF is collapsed to LF, then
    // every LF is expanded to CRLF, so mixed input comes out uniform. For example, "a\r\nb\nc"
    // becomes "a\nb\nc" and then "a\r\nb\r\nc".
    if (qobject_cast<QPlainTextEdit*>(w)) {
        stored.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        stored.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    }
    if (std::optional<std::string> b = ToCp1252(stored)) {
        // The member keeps the text as the widget shows it, while `bytes` gets the stored form
        // with CRLF line ends.
        accepted = typed;
        bytes = std::move(*b);
        return true;
    }
    // The refused text is replaced by the last accepted one with m_nUpdating raised, so the
    // resulting textChanged does not call OnChangeMeasureText again.
    ++m_nUpdating;
    if (auto* line = qobject_cast<QLineEdit*>(w))
        line->setText(accepted);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        plain->setPlainText(accepted);
    --m_nUpdating;
    return false;
}

// The three change handlers follow one pattern: convert the typed text through ReadTyped, then
// hand the bytes to the document. A refused text or a missing document leaves the document
// unchanged.
void CScenarioDlg::OnChangeScenarioName()
{
    std::string bytes;
    if (!m_pDoc || !ReadTyped(1000, m_strScenarioName, bytes))
        return;
    m_pDoc->SetScenarioName(bytes);
}

void CScenarioDlg::OnChangeRxType()
{
    std::string bytes;
    if (!m_pDoc || !ReadTyped(1001, m_strRxType, bytes))
        return;
    m_pDoc->SetRxType(bytes);
}

void CScenarioDlg::OnChangeMeasureText()
{
    std::string bytes;
    if (!m_pDoc || !ReadTyped(1025, m_strMeasureText, bytes))
        return;
    m_pDoc->SetMeasureText(bytes);
}

// ---- Measures

void CScenarioDlg::OnNewMeasure()
{
    if (!m_pDoc)
        return;
    CNewMeasureDlg dlg(GetWindow());
    if (dlg.DoModal() != IDOK)
        return;
    // A name code page 1252 cannot hold is no name the file could keep.
    std::optional<std::string> name = ToCp1252(dlg.m_strMeasureName);
    m_pDoc->AddMeasure(name ? *name : std::string());
}

void CScenarioDlg::OnDeleteMeasure()
{
    QComboBox* combo = MeasureCombo();
    if (!m_pDoc || !combo || combo->currentIndex() < 0)
        return;
    // Deletion is given the combo's 0-based index as it stands, plus the entry's text in code page
    // 1252, or an empty string when the text has no code page 1252 form.
    const std::optional<std::string> entry = ToCp1252(combo->currentText());
    m_pDoc->DeleteMeasure(combo->currentIndex(), entry ? *entry : std::string());
}

void CScenarioDlg::OnModifyScale()
{
    if (m_pDoc)
        m_pDoc->DefineScale();
}

// ---- Tokens

bool CScenarioDlg::IsProcessFull()
{
    // False when no document is attached, so a panel without a document never reports a full
    // process.
    return m_pDoc && m_pDoc->IsProcessFull();
}

void CScenarioDlg::OnKeyword()
{
    // CanAppendToken is checked before the keyword dialog opens, so no dialog appears when the
    // process cannot take another token.
    if (!m_pDoc || !m_pDoc->CanAppendToken())
        return;
    CKeywordDlg dlg(GetWindow());
    dlg.m_strReminder = KeywordReminder();
    // A negative index means the dialog was accepted with no keyword chosen, and nothing is
    // appended.
    if (dlg.DoModal() != IDOK || dlg.m_nKeywordIndex < 0)
        return;
    m_pDoc->AppendKeyword(dlg.m_nKeywordIndex);
}

void CScenarioDlg::OnOperator()
{
    if (!m_pDoc || !m_pDoc->CanAppendToken())
        return;
    COperatorDlg dlg(GetWindow());
    if (dlg.DoModal() != IDOK || dlg.m_nOperatorIndex < 0)
        return;
    m_pDoc->AppendOperator(dlg.m_nOperatorIndex);
}

void CScenarioDlg::OnOpenParen()
{
    if (m_pDoc && m_pDoc->CanAppendToken())
        m_pDoc->AppendParen(parenOpen);
}

void CScenarioDlg::OnCloseParen()
{
    if (m_pDoc && m_pDoc->CanAppendToken())
        m_pDoc->AppendParen(parenClose);
}

void CScenarioDlg::OnSeparator()
{
    if (m_pDoc && m_pDoc->CanAppendToken())
        m_pDoc->AppendSeparator();
}

void CScenarioDlg::OnConstant()
{
    if (m_pDoc && m_pDoc->CanAppendToken())
        m_pDoc->AppendConstant();
}

void CScenarioDlg::OnReference()
{
    if (m_pDoc && m_pDoc->CanAppendToken())
        m_pDoc->AppendReference();
}

void CScenarioDlg::OnRemoveToken()
{
    // Removal does not test CanAppendToken: a full process must still be able to lose its last
    // token.
    if (m_pDoc)
        m_pDoc->RemoveLastToken();
}
