#pragma once
// Why a file could not be read or written, in the user's words (French,
// UTF-8): the one wording of a failed step's cause that every message of
// the programs gives, whichever layer reports it.

#include "platform/archive/SafeFile.h"

#include <string>

// The cause a failed system call's errno gives.
CFileException::Cause FileCauseOfError(int osError);

// One sentence for the cause ("Le disque est plein."); for a failure of
// another kind, the system's error number when there is one.
std::string FileCauseText(CFileException::Cause cause, int osError);
