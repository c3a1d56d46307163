/*
 * Turns an exception from the archive or file layer into one French sentence for the user. Archive
 * errors that wrap a file failure and plain file exceptions both go through FileCauseText with
 * their cause and OS code. Other archive causes get a sentence of their own when reading, and one
 * shared sentence when saving. Memory exhaustion and any other exception get fixed sentences.
 */
#include "platform/ui/FileErrors.h"

#include "platform/archive/Archive.h"
#include "platform/archive/FileCause.h"
#include "platform/archive/SafeFile.h"

#include <new>

namespace {

// Covers each archive cause except fileError, which FileErrorText answers first. fileError breaks
// out of the switch, and any value outside the switch reaches the same generic "damaged" sentence.
QString ArchiveCauseText(CArchiveException::Cause cause)
{
    switch (cause) {
    case CArchiveException::endOfFile:
        return QStringLiteral("Le fichier est incomplet : il s'arrête avant la fin de ses données.");
    case CArchiveException::sizeOverRemaining:
        return QStringLiteral("Le fichier est endommagé : une longueur ou un nombre d'éléments dépasse ce qu'il "
                              "contient.");
    case CArchiveException::badSchema:
        return QStringLiteral("Le fichier contient un élément d'une version que ce programme ne lit pas.");
    case CArchiveException::badClass:
        return QStringLiteral("Le fichier contient un élément d'un type inconnu : ce n'est pas un fichier de ce "
                              "programme, ou il est endommagé.");
    case CArchiveException::wrongClass:
        return QStringLiteral("Le fichier est endommagé : un élément ne se trouve pas à sa place.");
    case CArchiveException::badIndex:
    case CArchiveException::nullObject:
    case CArchiveException::backReference:
        return QStringLiteral("Le fichier est endommagé : un élément renvoie à un autre qui n'existe pas.");
    case CArchiveException::badString:
        return QStringLiteral("Le fichier est endommagé : un texte y est enregistré sous une forme illisible.");
    case CArchiveException::badValue:
        return QStringLiteral("Le fichier contient une valeur inutilisable.");
    case CArchiveException::fileError:
        break;
    }
    return QStringLiteral("Le fichier est endommagé.");
}

} // namespace

QString FileErrorText(const std::exception& error, bool bSaving)
{
    if (const auto* archive = dynamic_cast<const CArchiveException*>(&error)) {
        // A fileError archive exception carries the underlying file cause and OS error, so the
        // user reads the same text as for a direct CFileException.
        if (archive->m_cause == CArchiveException::fileError)
            return QString::fromStdString(FileCauseText(archive->m_fileCause, archive->m_lOsError));
        // Every other archive cause met while saving gives this single sentence, because the
        // reading-side texts describe a damaged file.
        if (bSaving)   // the document holds what the file's format cannot keep
            return QStringLiteral("Une valeur du document ne peut pas être enregistrée dans ce format de fichier.");
        return ArchiveCauseText(archive->m_cause);
    }
    if (const auto* file = dynamic_cast<const CFileException*>(&error))
        return QString::fromStdString(FileCauseText(file->m_cause, file->m_lOsError));
    // Checked by type alone, before the generic fallback, so a failed allocation is not reported
    // as damage.
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return QStringLiteral("La mémoire manque pour traiter le fichier.");
    // Any other exception type falls back to one sentence chosen only by the direction of the
    // operation.
    return bSaving ? QStringLiteral("Le fichier ne peut pas être écrit.") : QStringLiteral("Le fichier est endommagé.");
}
