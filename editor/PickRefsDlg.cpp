/*
 * Shows the prompt and the six reference slots of the element or scale pending in the document.
 * "Ajouter" asks the document to take the selected reference and refreshes on success. "Valider"
 * commits only once the document reports every slot filled, and "Annuler" drops the pending work.
 * The dialog reads slots only from the document and never writes back through the exchange.
 */
#include "editor/PickRefsDlg.h"

#include "editor/KalpenDoc.h"
#include "editor/core/KalpenEditing.h"
#include "platform/text/Cp1252.h"

#include <QFontMetrics>
#include <QWidget>

namespace {

// The prompt the dialog shows widest at that font, of every construction's
// and both scales': the dialog keeps one size for all of them.
QString WidestPrompt(const QFont& font)
{
    const QFontMetrics fm(font);
    QString widest;
    auto consider = [&](const char* prompt) {
        // A null prompt counts as empty. Because the comparison is strict, it never wins, and
        // among ties the first prompt met is kept.
        const QString text = prompt ? QString::fromUtf8(prompt) : QString();
        if (fm.horizontalAdvance(text) > fm.horizontalAdvance(widest))
            widest = text;
    };
    // Every construction kind from okAxis2 to okLayerPoint is tried in both modes, so a kind added
    // outside that range would not widen the dialog.
    for (int kind = okAxis2; kind <= okLayerPoint; ++kind)
        for (int mode : {0, 1})
            consider(CKalpenEditing::PickPrompt(kind, mode));
    for (int mode : {smTwoPoints, smCircle})
        consider(CKalpenEditing::ScalePickPrompt(mode));
    return widest;
}

} // namespace

CPickRefsDlg::CPickRefsDlg() : CDialog(IDD)
{
    m_template.cx = 230;
    m_template.cy = 60;
    m_template.hasCaption = false;
    MapCommand(1044, [this] { OnAddReference(); });
}

CPickRefsDlg::~CPickRefsDlg() = default;

void CPickRefsDlg::BuildControls(QDialog*)
{
    QWidget* prompt = AddEdit(1043, QRect(4, 4, 222, 12), esReadOnly);
    // Every prompt shows whole: the dialog widens for the widest.
    if (prompt)
        ReserveEditText(1043, WidestPrompt(prompt->font()));
    AddStatic(QStringLiteral("Réferences:"), QRect(4, 26, 40, 8), Qt::AlignHCenter);
    // Two rows of three slots. For example, i = 4 gives column 1 and row 1, so x = 46 + 60 = 106
    // and y = 19 + 13 = 32.
    for (int i = 0; i < 6; ++i)
        AddEdit(kSlotIds[i], QRect(46 + (i % 3) * 60, 19 + (i / 3) * 13, 58, 11), esReadOnly | esCentre);
    AddButton(1044, QStringLiteral("Ajouter"), QRect(4, 46, 50, 11), true);
    AddButton(IDOK, QStringLiteral("Valider"), QRect(106, 46, 50, 11));
    AddButton(IDCANCEL, QStringLiteral("Annuler"), QRect(166, 46, 50, 11));
}

void CPickRefsDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    if (pDX->m_bSaveAndValidate)
        return;   // every control is read-only
    for (int i = 0; i < 6; ++i) {
        // The document numbers its slots from 1. Without a document, the slots show empty.
        QString text = m_pDoc ? FromCp1252(m_pDoc->GetPickSlots().Ref(i + 1)) : QString();
        DDX_Text(pDX, kSlotIds[i], text);
    }
    DDX_Text(pDX, 1043, m_strPrompt);
}

void CPickRefsDlg::OnAddReference()
{
    // The slots are redrawn only when the document accepted the reference.
    if (m_pDoc && m_pDoc->PickReference())
        UpdateData(false);
}

void CPickRefsDlg::OnOK()
{
    // With a slot still empty, "Valider" does nothing and the dialog stays open.
    if (!m_pDoc || !m_pDoc->GetPickSlots().m_bComplete)
        return;
    m_pDoc->CommitPending();
    EndDialog(IDOK);
}

void CPickRefsDlg::OnCancel()
{
    if (m_pDoc)
        m_pDoc->CancelPending();
    EndDialog(IDCANCEL);
}
