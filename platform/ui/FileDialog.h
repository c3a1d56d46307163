#pragma once
// Open and save file dialogs as the programs ask them: a filter written as
// "Name|patterns|Name|patterns||", a default extension, a proposed name and a
// starting folder (the current directory unless another is given). On the
// screen, the dialog's detail view shows sizes, dates and types in the
// program's language, in columns as wide as their texts, in every folder the
// user goes to and whatever its list shows there. In an open dialog a name
// holding "*" or "?" filters the list and the dialog stays open; with
// OFN_FILEMUSTEXIST a name that does not exist is refused with the dialog's
// own message. Tests install a hook that answers instead of the screen.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

enum : unsigned int {
    OFN_READONLY = 0x1,
    OFN_OVERWRITEPROMPT = 0x2,
    OFN_HIDEREADONLY = 0x4,
    OFN_NOCHANGEDIR = 0x8,
    OFN_PATHMUSTEXIST = 0x800,
    OFN_FILEMUSTEXIST = 0x1000,
};

// One entry of a filter: the name shown and its patterns ("*.gif", "*.bmp").
struct FileFilter {
    QString name;
    QStringList patterns;
    bool operator==(const FileFilter&) const = default;
};

// "A|*.x|B|*.y;*.z||" gives {A, {*.x}}, {B, {*.y, *.z}}. The list ends at the
// first empty field ("||"), as the platform's double terminator ends it.
std::vector<FileFilter> ParseFileFilter(const QString& filter);

// What a dialog asks, as the hook receives it.
struct FileDialogRequest {
    bool open = true;                 // open mode, else save
    QString title;                    // empty: the dialog's own title
    std::vector<FileFilter> filters;
    QString defaultExt;               // without the dot; empty: none
    QString initialFolder;            // absolute
    QString proposedName;             // file name (no folder) proposed in the name box
    unsigned int flags = 0;
};

// The hook gives the path chosen (absolute, or relative to the starting
// folder), or nothing for Cancel.
using FileDialogHook = std::function<std::optional<QString>(const FileDialogRequest&)>;
// The on-screen dialog's property naming the last folder whose detail
// columns were fitted to their texts (the folders load in the background).
inline constexpr char kFittedFolderProperty[] = "fittedFolder";
// Its property holding how many rows the list held when they were fitted.
inline constexpr char kFittedRowsProperty[] = "fittedRows";
void SetFileDialogHook(FileDialogHook hook);
FileDialogHook CurrentFileDialogHook();

class CFileDialog {
public:
    // lpszFileName may hold a folder: it then becomes the starting folder
    // unless m_strInitialDir is set.
    CFileDialog(bool bOpenFileDialog, const QString& defExt = QString(),
                const QString& fileName = QString(), unsigned int flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                const QString& filter = QString(), QWidget* pParentWnd = nullptr);
    virtual ~CFileDialog() = default;

    // IDOK with a path chosen, IDCANCEL otherwise.
    int DoModal();

    // The request that DoModal makes, as it stands now.
    FileDialogRequest Request() const;

    // After IDOK: the full path, the name with extension, the name without
    // it, the extension without its dot, the folder.
    QString GetPathName() const { return m_strPathName; }
    QString GetFileName() const;
    QString GetFileTitle() const;
    QString GetFileExt() const;
    QString GetFolderPath() const;

    QString m_strTitle;        // empty: "Ouvrir" or "Enregistrer sous"
    QString m_strInitialDir;   // empty: the folder of the file name, else the current directory
    unsigned int m_nFlags;

private:
    QString Finish(const QString& chosen, const QString& folder) const;

    bool m_bOpen;
    QString m_strDefExt;
    QString m_strFileName;
    QString m_strFilter;
    QWidget* m_pParent;
    QString m_strPathName;
};
