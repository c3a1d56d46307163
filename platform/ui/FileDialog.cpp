#include "platform/ui/FileDialog.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeDatabase>
#include <QScreen>
#include <QSet>
#include <QStyle>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <memory>

namespace {

FileDialogHook& Hook()
{
    static FileDialogHook hook;
    return hook;
}

// Qt reads the patterns from the last parentheses of a filter line, so the
// name keeps its own text and the patterns follow it; the dialog shows the
// name alone (a name such as "Fichiers scénario (*.sce)" already shows them).
QStringList QtFilters(const std::vector<FileFilter>& filters)
{
    QStringList lines;
    for (const FileFilter& f : filters)
        lines << f.name + QStringLiteral(" (") + f.patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    return lines;
}

// The detail view's sizes, dates and folder type in the dialog's language.
// Qt's file model formats sizes and dates in the system's locale (the C
// locale on many desktops, whatever language the program speaks) and calls
// every folder by an English word its French translations lack; the MIME
// data names folders in the program's language, as it names the files.
class LocalisedDetails : public QIdentityProxyModel {
public:
    LocalisedDetails(const QLocale& locale, QObject* parent)
        : QIdentityProxyModel(parent), m_locale(locale),
          m_folderType(QMimeDatabase().mimeTypeForName(QStringLiteral("inode/directory")).comment())
    {
    }

    enum Column { kName, kSize, kType, kModified };

    QVariant data(const QModelIndex& index, int role) const override
    {
        auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || index.column() == kName)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case kSize:
            return files->isDir(source) ? QString() : m_locale.formattedDataSize(files->size(source));
        case kType:
            return files->isDir(source) && !m_folderType.isEmpty() ? m_folderType : files->type(source);
        case kModified: {
            const QDateTime modified = files->lastModified(source);
            return modified.isValid() ? m_locale.toString(modified, QLocale::ShortFormat) : QString();
        }
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }

private:
    QLocale m_locale;
    QString m_folderType;
};

// Widens each column of the detail view to its header and its widest value
// (the name column as far as a share of the screen); returns the width the
// view needs to show them all.
int FitDetailColumns(QTreeView* tree)
{
    QHeaderView* header = tree->header();
    const QScreen* screen = tree->screen();
    const int nameCap = screen ? screen->availableGeometry().width() * 2 / 5 : 600;
    int total = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        const QAbstractItemView* view = tree;   // the tree's own hint, public through its base
        int width = std::max(view->sizeHintForColumn(column), header->sectionSizeHint(column));
        if (column == LocalisedDetails::kName)
            width = std::max(header->sectionSize(column), std::min(width, nameCap));
        header->resizeSection(column, width);
        total += width;
    }
    const int scrollBar = tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree);
    return total + 2 * tree->frameWidth() + scrollBar;
}

// Widens the dialog by that much, as far as the screen allows. Before it
// is framed it is centred again; once framed it grows about its centre and
// stays whole on the screen.
void Widen(QWidget& dlg, int wider)
{
    if (wider <= 0)
        return;
    const QScreen* screen = dlg.screen();
    const int frameWidth = dlg.frameGeometry().width() - dlg.width();
    const int most = screen ? screen->availableGeometry().width() - frameWidth : dlg.width() + wider;
    const int grown = std::min(dlg.width() + wider, most) - dlg.width();
    if (grown <= 0)
        return;
    // Before the window manager has framed it, the dialog is centred again:
    // its frame is not known, and a move by its corner would shift it by
    // its title bar.
    if (!dlg.isVisible() || dlg.frameGeometry().size() == dlg.size()) {
        dlg.resize(dlg.width() + grown, dlg.height());
        CentreOnScreen(&dlg, dlg.parentWidget());
        return;
    }
    // Framed: it grows about its centre, its top where it is.
    QRect client = dlg.geometry().adjusted(-grown / 2, 0, grown - grown / 2, 0);
    if (screen) {
        const QRect area = screen->availableGeometry();
        const int left = dlg.geometry().left() - dlg.frameGeometry().left();
        const int right = dlg.frameGeometry().right() - dlg.geometry().right();
        if (client.right() + right > area.right())
            client.moveRight(area.right() - right);
        if (client.left() - left < area.left())
            client.moveLeft(area.left() + left);
    }
    dlg.setGeometry(client);
}

// The dialog's detail view speaks its language and shows every column whole:
// its columns follow each folder that loads and each change of what the
// list of a loaded folder holds, and whenever the folder shown needs more
// room than the view has, the dialog widens.
void LocaliseDetailView(QFileDialog& dlg)
{
    auto* tree = dlg.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* views = dlg.findChild<QWidget*>(QStringLiteral("stackedWidget"));
    if (!tree || !views)
        return;
    auto* details = new LocalisedDetails(dlg.locale(), &dlg);
    dlg.setProxyModel(details);
    auto* files = qobject_cast<QFileSystemModel*>(details->sourceModel());
    if (!files)
        return;
    // The folders the model has read: going back to one of them loads
    // nothing, so its columns are fitted when the dialog enters it.
    auto loaded = std::make_shared<QSet<QString>>();
    auto fit = [&dlg, tree, views](const QString& folder) {
        const int needed = FitDetailColumns(tree);
        // Only the folder shown sizes the dialog, not another one loaded on
        // the way.
        if (folder == QDir::cleanPath(dlg.directory().absolutePath()))
            Widen(dlg, needed - views->width());
        dlg.setProperty(kFittedFolderProperty, folder);
        dlg.setProperty(kFittedRowsProperty, tree->model()->rowCount(tree->rootIndex()));
    };
    QObject::connect(files, &QFileSystemModel::directoryLoaded, &dlg, [loaded, fit](const QString& folder) {
        loaded->insert(QDir::cleanPath(folder));
        fit(QDir::cleanPath(folder));
    });
    QObject::connect(&dlg, &QFileDialog::directoryEntered, &dlg, [&dlg, loaded, fit](const QString& folder) {
        const QString entered = QDir::cleanPath(folder);
        if (!loaded->contains(entered))
            return;
        // Once the view has taken its new root.
        QTimer::singleShot(0, &dlg, [fit, entered] { fit(entered); });
    });
    // A loaded folder whose list changes (a typed pattern or another type
    // shows other files, a file appears) is fitted again, once the changes
    // of that turn of the event loop are all in.
    auto* refit = new QTimer(&dlg);
    refit->setSingleShot(true);
    refit->setInterval(0);
    QObject::connect(refit, &QTimer::timeout, &dlg, [&dlg, loaded, fit] {
        const QString shown = QDir::cleanPath(dlg.directory().absolutePath());
        if (loaded->contains(shown))
            fit(shown);
    });
    auto changed = [refit] { refit->start(); };
    QObject::connect(files, &QAbstractItemModel::layoutChanged, refit, changed);
    QObject::connect(files, &QAbstractItemModel::rowsInserted, refit, changed);
}

// The patterns of a typed name that holds "*" or "?" ("*.bmp", "a*;b?"),
// with the folder it names before them (empty: the folder shown); nothing
// for a plain name.
struct TypedFilter {
    QString folder;
    QStringList patterns;
};

std::optional<TypedFilter> ParseTypedFilter(const QString& typed)
{
    QString text = typed.trimmed();
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    const QString name = text.mid(slash + 1);
    if (!name.contains(QLatin1Char('*')) && !name.contains(QLatin1Char('?')))
        return std::nullopt;
    TypedFilter filter;
    if (slash >= 0)
        filter.folder = slash == 0 ? QStringLiteral("/") : text.left(slash);
    for (const QString& pattern : name.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!pattern.trimmed().isEmpty())
            filter.patterns << pattern.trimmed();
    return filter;
}

// The toolkit's dialog, but for a name holding "*" or "?" in an open
// dialog: that filters the list, as the desktop's dialogs do, and the
// dialog stays open. The filter holds until another type is chosen.
class ProgramFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override
    {
        auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const std::optional<TypedFilter> filter = acceptMode() == AcceptOpen && edit ? ParseTypedFilter(edit->text())
                                                                                     : std::nullopt;
        if (!filter) {
            QFileDialog::accept();
            return;
        }
        if (!filter->folder.isEmpty()) {
            const QFileInfo folder(directory().absoluteFilePath(filter->folder));
            if (folder.isDir())
                setDirectory(folder.absoluteFilePath());
        }
        auto* files = qobject_cast<QFileSystemModel*>(proxyModel() ? proxyModel()->sourceModel() : nullptr);
        if (files && !filter->patterns.isEmpty())
            files->setNameFilters(filter->patterns);
        edit->setText(filter->patterns.join(QLatin1Char(';')));
    }
};

std::optional<QString> AskOnScreen(const FileDialogRequest& req, QWidget* parent)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return std::nullopt;
    ProgramFileDialog dlg(parent ? parent : DialogOwner(), req.title, req.initialFolder);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setOption(QFileDialog::DontConfirmOverwrite); // asked by CFileDialog itself
    dlg.setOption(QFileDialog::HideNameFilterDetails);
    LocaliseDetailView(dlg);
    dlg.setAcceptMode(req.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dlg.setFileMode(req.open && (req.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!req.filters.empty())
        dlg.setNameFilters(QtFilters(req.filters));
    if (!req.proposedName.isEmpty())
        dlg.selectFile(req.proposedName);
    // Centred on the screen at its own size, like the programs' own dialogs.
    dlg.adjustSize();
    CentreOnScreen(&dlg, dlg.parentWidget());
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    return dlg.selectedFiles().front();
}

// Names may come with the platform's backslashes: both separators count.
QString Slashes(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

} // namespace

std::vector<FileFilter> ParseFileFilter(const QString& filter)
{
    std::vector<FileFilter> result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString name = parts[i];
        if (name.isEmpty())
            break;
        const QString patterns = i + 1 < parts.size() ? parts[i + 1] : QString();
        QStringList list;
        for (const QString& p : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString t = p.trimmed();
            if (!t.isEmpty())
                list << t;
        }
        if (list.isEmpty()) // "||": the end of the filter
            break;
        result.push_back({name, list});
    }
    return result;
}

void SetFileDialogHook(FileDialogHook hook) { Hook() = std::move(hook); }
FileDialogHook CurrentFileDialogHook() { return Hook(); }

CFileDialog::CFileDialog(bool bOpenFileDialog, const QString& defExt, const QString& fileName, unsigned int flags,
                         const QString& filter, QWidget* pParentWnd)
    : m_nFlags(flags), m_bOpen(bOpenFileDialog), m_strDefExt(defExt), m_strFileName(fileName),
      m_strFilter(filter), m_pParent(pParentWnd)
{
    while (m_strDefExt.startsWith(QLatin1Char('.')))
        m_strDefExt.remove(0, 1);
}

FileDialogRequest CFileDialog::Request() const
{
    FileDialogRequest req;
    req.open = m_bOpen;
    req.title = m_strTitle.isEmpty() ? (m_bOpen ? QStringLiteral("Ouvrir") : QStringLiteral("Enregistrer sous"))
                                     : m_strTitle;
    req.filters = ParseFileFilter(m_strFilter);
    req.defaultExt = m_strDefExt;
    req.flags = m_nFlags;
    QString name = Slashes(m_strFileName);
    QString folder;
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0) {
        folder = QDir::current().absoluteFilePath(slash == 0 ? QStringLiteral("/") : name.left(slash));
        name = name.mid(slash + 1);
    }
    if (!m_strInitialDir.isEmpty())
        folder = QDir::current().absoluteFilePath(Slashes(m_strInitialDir));
    else if (folder.isEmpty())
        folder = QDir::currentPath();
    req.initialFolder = QDir::cleanPath(folder);
    req.proposedName = name;
    return req;
}

namespace {

// The plain extensions of a filter's patterns ("*.bmp" gives "bmp"; "*.*"
// and other wildcards give none).
std::vector<QString> FilterExtensions(const std::vector<FileFilter>& filters)
{
    std::vector<QString> extensions;
    for (const FileFilter& f : filters) {
        for (const QString& pattern : f.patterns) {
            if (!pattern.startsWith(QLatin1String("*.")))
                continue;
            const QString ext = pattern.mid(2);
            const bool wild = ext.contains(QLatin1Char('*')) || ext.contains(QLatin1Char('?')) ||
                              ext.contains(QLatin1Char('['));
            if (!ext.isEmpty() && !wild)
                extensions.push_back(ext);
        }
    }
    return extensions;
}

QString WithDefaultExtension(const QString& name, const QString& defaultExt, const std::vector<FileFilter>& filters)
{
    std::vector<QString> known = FilterExtensions(filters);
    known.push_back(defaultExt);
    for (const QString& ext : known)
        if (name.endsWith(QLatin1Char('.') + ext, Qt::CaseInsensitive))
            return name;
    // A final dot already stands for the extension's separator.
    QString base = name;
    while (base.endsWith(QLatin1Char('.')))
        base.chop(1);
    return base + QLatin1Char('.') + defaultExt;
}

} // namespace

// The chosen name made absolute; a save dialog's name takes the default
// extension unless it already ends with one its filter lists.
QString CFileDialog::Finish(const QString& chosen, const QString& folder) const
{
    QString path = QDir::cleanPath(QDir(folder).absoluteFilePath(Slashes(chosen)));
    if (m_strDefExt.isEmpty())
        return path;
    if (m_bOpen) {
        // An open dialog only completes a name without any extension.
        if (QFileInfo(path).suffix().isEmpty() && !path.endsWith(QLatin1Char('.')))
            path += QLatin1Char('.') + m_strDefExt;
        return path;
    }
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return path.left(slash + 1) + WithDefaultExtension(path.mid(slash + 1), m_strDefExt, ParseFileFilter(m_strFilter));
}

int CFileDialog::DoModal()
{
    const FileDialogRequest req = Request();
    // A hook that keeps giving a refused name ends as Cancel after a while
    // rather than asking for ever.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::optional<QString> chosen = Hook() ? Hook()(req) : AskOnScreen(req, m_pParent);
        if (!chosen || chosen->trimmed().isEmpty())
            return IDCANCEL;
        // In an open dialog a name with "*" or "?" filters the list: the
        // dialog goes on.
        if (m_bOpen && ParseTypedFilter(*chosen))
            continue;
        const QString path = Finish(*chosen, req.initialFolder);
        const QFileInfo info(path);
        if (m_bOpen && (m_nFlags & OFN_FILEMUSTEXIST) && !info.isFile()) {
            AfxMessageBox(QStringLiteral("%1\nFichier introuvable.\nVérifiez le nom du fichier.")
                              .arg(QDir::toNativeSeparators(path)),
                          MB_OK | MB_ICONEXCLAMATION);
            continue;
        }
        if (!m_bOpen && (m_nFlags & OFN_OVERWRITEPROMPT) && info.exists()
            && AfxMessageBox(QStringLiteral("%1 existe déjà.\nVoulez-vous le remplacer ?").arg(info.fileName()),
                             MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            continue;
        m_strPathName = path;
        // The platform's dialogs move the current directory to the folder
        // chosen unless told not to.
        if (!(m_nFlags & OFN_NOCHANGEDIR) && info.dir().exists())
            QDir::setCurrent(info.absolutePath());
        return IDOK;
    }
    return IDCANCEL;
}

QString CFileDialog::GetFileName() const { return QFileInfo(m_strPathName).fileName(); }

QString CFileDialog::GetFileTitle() const
{
    const QString name = GetFileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

QString CFileDialog::GetFileExt() const
{
    const QString name = GetFileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot + 1) : QString();
}

QString CFileDialog::GetFolderPath() const { return QFileInfo(m_strPathName).absolutePath(); }
