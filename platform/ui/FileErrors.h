#pragma once
// Why a file could not be read or written, in the user's words (French), for
// the messages that report it. The exceptions' own texts name the step, the
// byte and the class for the programmer; the user gets the cause.

#include <QString>

#include <exception>

// One sentence: the cause of a failed read (or, with bSaving, write) from
// the exception the archive or the file layer threw; any other exception
// reads as a damaged file.
QString FileErrorText(const std::exception& error, bool bSaving = false);
