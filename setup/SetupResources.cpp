// setup's dialog templates: the captions, texts and controls of the
// wizard's pages and of the licence agreement.

#include "setup/PropSheet.h"
#include "setup/infinst.h"
#include "setup/instwiz.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

QString U(const char* text)
{
    // The literals are UTF-8, so the accented French text is decoded from UTF-8.
    return QString::fromUtf8(text);
}

void Welcome(CDlgWindow& w)
{
    // Each builder sets m_caption, which DialogBox uses as the window title and the sheet uses as
    // the page heading.
    w.m_caption = U("Installation des programmes Kalvor et Kalpen");
    w.AddIcon(IDI_SETUP);
    w.AddText(U("Ceci est le programme d'installation automatique d'un ensemble logiciel permettant d'effectuer "
                "des mesures simples et fiables,sur des images numérisées (radiographies)."));
    w.AddSpacing(16);
    w.AddText(U("Pour installer maintenant, cliquez Suivant\nou appuyez sur Entrer.\n\n"
                "Pour sortir sans installer, cliquez Annuler."));
}

void License(CDlgWindow& w)
{
    w.m_caption = U("Contrat de licence");
    w.AddIcon(IDI_SETUP);
    w.AddText(U("Prière de lire la licence suivante:"));
    w.AddText(U("Appuyer sur PAGE DOWN pour voir le reste du texte."));
    // The licence control gets no text here; its text can only reach it through IDC_LICENSE_TEXT.
    auto* text = new QPlainTextEdit;
    text->setReadOnly(true);
    text->setMinimumHeight(140);
    w.AddControl(IDC_LICENSE_TEXT, text);
    w.AddText(U("Acceptez-vous tous les termes de cet accord de licence?"));
    w.AddText(U("Si vous choisissez Non, l'installation s'arrète.\nSi vous choisissez Oui, alors vous installez en "
                "accord avec cette licence,\net cliquez Suivant."));
    // Both buttons are registered with their ids, so a click reaches the page procedure as
    // WM_COMMAND with IDC_YES or IDC_NO.
    w.AddButtonRow({{IDC_YES, new QPushButton(U("Oui"))}, {IDC_NO, new QPushButton(U("Non"))}});
    // Asks focus for the licence text, which the instruction above tells the user to page through.
    text->setFocus();
}

void Type(CDlgWindow& w)
{
    w.m_caption = U("Type d'installation");
    w.AddText(U("Choisissez l'installation désirée:"));
    // The three radios share one parent and so are mutually exclusive. None is checked here;
    // CheckRadioButton chooses one by id.
    w.AddControl(IDC_STANDARD, new QRadioButton(U("Standardisée.")));
    w.AddControl(IDC_CONFIGURED, new QRadioButton(U("Configurée (utilisateur confirmé).")));
    w.AddControl(IDC_UNINSTALL, new QRadioButton(U("Désinstallation.")));
}

void Destination(CDlgWindow& w)
{
    w.m_caption = U("Répertoire d'installation");
    w.AddText(U("Chemin :"));
    auto* edit = new QLineEdit;
    // Caps the path typed in at 4095 characters.
    edit->setMaxLength(4095);
    w.AddControl(IDC_DESTINATION, edit);
}

void Options(CDlgWindow& w)
{
    w.m_caption = U("Eléments à installer");
    w.AddText(U("Sélectionnez les éléments désirés ."));
    // The check boxes start unchecked, and their state is read back with IsDlgButtonChecked.
    w.AddControl(IDC_OPTION1, new QCheckBox(U("Les applications principales.")));
    // What each component does on this system: the libraries come with the
    // system's packages; the workbook driver is built into kalvor, and the
    // third component enters its name in the list of installed drivers.
    w.AddControl(IDC_OPTION2, new QCheckBox(U("Les librairies Qt 6 et C++ (fournies par le système).")));
    w.AddControl(IDC_OPTION3, new QCheckBox(U("L'inscription du pilote de classeurs Excel 97-2003 (*.xls).")));
}

void Ready(CDlgWindow& w)
{
    w.m_caption = U("Terminer");
    w.AddIcon(IDI_SETUP);
    w.AddText(U("Le programme d'installation est prêt à copier les fichiers."));
    w.AddSpacing(16);
    w.AddText(U("Pour installer maintenant cliquez Terminer\nou appuyez sur Entrer.\n\n"
                "Pour sortir sans installer cliquez Annuler."));
    w.AddSpacing(16);
    w.AddText(U("Aucun redémarrage n'est nécessaire après l'installation :\n"
                "tous les paramètres sont pris en compte aussitôt."));
}

} // namespace

void BuildDialogTemplate(int templateId, CDlgWindow& window)
{
    // An unknown template id builds nothing: the window keeps an empty caption and only its
    // closing stretch.
    switch (templateId) {
    case IDD_WELCOME: Welcome(window); break;
    case IDD_LICENSE: License(window); break;
    case IDD_TYPE: Type(window); break;
    case IDD_DESTINATION: Destination(window); break;
    case IDD_OPTIONS: Options(window); break;
    case IDD_INSTALL: Ready(window); break;
    default: break;
    }
}
