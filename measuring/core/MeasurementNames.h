#pragma once
// The names the measuring program proposes for its files (measurements,
// layer templates, window captures), and the patient name and date it can
// read back from a radiograph's file name.
//
// Names given here in code page 1252 are the document's own strings; file
// names handed back are UTF-8, as the file system holds them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class CMeasure;

// Turns text into something a single file name can hold: each byte that a
// file name cannot hold, or that would lead out of the folder, becomes '_'.
// Those bytes are the folder separators '/' and '\', the characters that
// Windows reserves (':', '*', '?', '"', '<', '>', '|'), the control bytes
// 0x00 to 0x1F and 0x7F, and the five bytes code page 1252 leaves unassigned
// (0x81, 0x8D, 0x8F, 0x90, 0x9D), which stand for control characters too.
// Everything else, accented letters and dots included, is kept.
std::string FileNameSafeCp1252(std::string_view cp1252);

// The date as "%Y%m%d" in local time.
std::string LocalDateStamp(int64_t secondsSince1970);

// The default measurement file name: patient + "_" + local date as
// "%Y%m%d" + "_rx" + incidence + "_c" + side + ".kvr", with the patient made
// safe as above (patient Dupont, 15 March 2001, incidence 1, side 0 give
// "Dupont_20010315_rx1_c0.kvr"). Since the patient is never more than a
// part of one name and the suffix always follows, the name can never be
// empty, "." or "..".
std::string MeasurementFileName(std::string_view patientCp1252, int64_t date, int incidence, int side);

// The default layer template file name: name + "_" + size + "_" + points +
// "Pts.lay", name and size made safe as above ("Tige", "12", 3 give
// "Tige_12_3Pts.lay").
std::string LayerFileName(std::string_view nameCp1252, std::string_view sizeCp1252, int points);

// The name without its folder and its last extension ("a/b/Dupont.x.png"
// gives "Dupont.x").
std::string FileTitleOf(const std::string& path);

// What a radiograph's file title such as "Dupont_20010315" tells: the name is
// the title without its last 9 characters (empty for 9 characters or fewer);
// the date comes from the last 8 characters (the whole title when shorter),
// year from the first four, month from the next two, day from the two after,
// each the digits at the start of its part (none gives 0). The date is given
// only for 1969 < year < 2039, 0 < month < 13 and 0 < day < 32: local
// midnight of that day, an impossible day carried into the next month
// (31 February 2001 is 3 March 2001). The title is in code page 1252, one
// byte a character.
struct RecoveredName {
    std::string patient;
    std::optional<int64_t> date;
};
RecoveredName RecoverNameFromTitle(std::string_view titleCp1252);

// The name proposed for a capture (UTF-8): "Capture" without a current
// measure; else the measure's name followed by its value written " %.2f ",
// or the name alone in blind mode, where the value is not to be shown. The
// name is made safe for a single file name; a name left empty, or that
// would name a folder, gives "Capture".
std::string CaptureFileName(const CMeasure* measure, bool showResults);
