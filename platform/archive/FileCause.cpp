/*
 * Turns a system error number into a file failure cause, and a cause into the French sentence
 * users are shown. A cause with no sentence of its own falls back to a general sentence, which
 * names the error number when there is one.
 */
#include "platform/archive/FileCause.h"

#include <cerrno>

CFileException::Cause FileCauseOfError(int osError)
{
    // Error numbers not listed here become generic, and their number is kept only through the
    // osError argument of FileCauseText.
    switch (osError) {
    case ENOENT:
    case ENOTDIR:
        return CFileException::fileNotFound;
    case EACCES:
    case EPERM:
        return CFileException::accessDenied;
    case EISDIR:
        return CFileException::notPlainFile;
    case ENOSPC:
    // A full disk and an exhausted quota are shown to the user as the same cause.
    case EDQUOT:
        return CFileException::diskFull;
    case EROFS:
        return CFileException::readOnlyDisk;
    default:
        return CFileException::generic;
    }
}

std::string FileCauseText(CFileException::Cause cause, int osError)
{
    switch (cause) {
    case CFileException::fileNotFound:
        return "Le fichier est introuvable.";
    case CFileException::accessDenied:
        return "L'accès au fichier est refusé.";
    case CFileException::notPlainFile:
        return "Ce nom ne désigne pas un fichier (un dossier porte-t-il ce nom ?).";
    // No error number maps to tooLarge; this sentence appears only when a caller passes that cause
    // itself.
    case CFileException::tooLarge:
        return "Le fichier est trop grand pour être un fichier de ce programme.";
    case CFileException::diskFull:
        return "Le disque est plein.";
    case CFileException::readOnlyDisk:
        return "Le disque est protégé en écriture.";
    case CFileException::generic:
        break;
    }
    // Example: generic with osError 5 gives the sentence ending "(erreur 5)."; with 0 the number
    // is left out.
    if (osError != 0)
        return "Le système a refusé l'opération sur le fichier (erreur " + std::to_string(osError) + ").";
    return "Le système a refusé l'opération sur le fichier.";
}
