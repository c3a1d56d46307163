#pragma once
// Text as the workbook driver handles it: UTF-8 in its interface, UTF-16 in
// the file, names compared without regard to case, as spreadsheet programs
// compare sheet and column names.

#include <optional>
#include <string>
#include <string_view>

// Strict conversions: malformed UTF-8 (or a lone surrogate) gives nothing.
std::optional<std::u16string> Utf16FromUtf8(std::string_view utf8);
std::optional<std::string> Utf8FromUtf16(std::u16string_view utf16);

// UTF-16 units of valid UTF-8 text; 0 for malformed text.
size_t Utf16Length(std::string_view utf8);

// Equal letters whatever their case (Unicode case folding).
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// « text », for messages.
std::string Quoted(std::string_view utf8);
