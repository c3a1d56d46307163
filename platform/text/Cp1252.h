#pragma once
// Windows code page 1252, the single-byte text of every data file, to and from
// Unicode. Stored strings keep their bytes; conversion happens only where text
// is shown or typed.

#include "platform/text/Cp1252Utf8.h"

#include <QList>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

// Every byte has a character: the five bytes that code page 1252 leaves
// undefined map to the control characters of the same value, so any stored
// string comes back unchanged from a round trip.
QString FromCp1252(std::string_view bytes);

// Refuses (nullopt) text with a character code page 1252 cannot hold.
std::optional<std::string> ToCp1252(const QString& text);

bool IsCp1252Representable(const QString& text);
