#pragma once
// Windows code page 1252, the single-byte text of every data file, to and from
// Unicode. Stored strings keep their bytes; conversion happens only where text
// is shown or typed.

#include <QList>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

// Every byte has a character: the five bytes that code page 1252 leaves
// undefined map to the control characters of the same value, so any stored
// string comes back unchanged from a round trip.
QString FromCp1252(std::string_view bytes);
std::string Utf8FromCp1252(std::string_view bytes);

// Refuses (nullopt) text with a character code page 1252 cannot hold.
std::optional<std::string> ToCp1252(const QString& text);
std::optional<std::string> Cp1252FromUtf8(std::string_view utf8);

bool IsCp1252Representable(const QString& text);

// Capitals, character by character within code page 1252, so that the length
// in bytes is kept: letters whose capital lies outside the code page stay as they are.
std::string UpperCp1252(std::string_view bytes);
char UpperCp1252(char c);
