#pragma once
// Code page 1252 to and from UTF-8, between standard strings, for code that
// keeps no Qt text, such as the engine. Cp1252.h has the rest.

#include <optional>
#include <string>
#include <string_view>

// Every byte has a character (see Cp1252.h): any stored string comes back
// unchanged from a round trip.
std::string Utf8FromCp1252(std::string_view bytes);
// Refuses (nullopt) text with a character code page 1252 cannot hold.
std::optional<std::string> Cp1252FromUtf8(std::string_view utf8);

// Capitals, character by character within code page 1252, so that the length
// in bytes is kept: letters whose capital lies outside the code page stay as they are.
std::string UpperCp1252(std::string_view bytes);
char UpperCp1252(char c);
