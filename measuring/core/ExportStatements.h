#pragma once
// What the export of results sends to the workbook driver, apart from the
// dialogs: the table built from a scenario, the row of one measurement, and
// the checks that every name passes before a statement is built from it.
// Scenario, measure and patient names are code page 1252, as the model
// keeps them; statements and messages are UTF-8.

#include "model/Scenario.h"

#include <cstdint>
#include <string>
#include <string_view>

// A column name as the export uses it: every ".", "[" and "]" removed, then
// the blanks at the right end, then at the left end.
std::string CleanExportName(std::string_view cp1252);
// A table name: the same, and the characters no sheet name can hold (":",
// "\", "/", "?", "*") removed as well, before the blanks.
std::string CleanExportTableName(std::string_view cp1252);

// Why the scenario's names cannot make its table (French, a sentence): a
// cleaned name that is empty, a table name no sheet can bear (too long, an
// apostrophe at either end, a control character), or a column
// twice (the three fixed ones included, case aside). Empty when they can.
std::string ExportTableProblem(const CScenario& scenario);

// "CREATE TABLE [table] ([Nom] TEXT,[Date RX] DATE,[Coté] TEXT,[m1] NUMBER,...)",
// one NUMBER column per measure in list order. Only for a scenario whose
// ExportTableProblem is empty.
std::string CreateTableStatement(const CScenario& scenario);

// The row of one measurement: patient (quotes doubled), date, side text and
// each measure's stored value, in the columns of the table above. Only for
// a scenario whose ExportTableProblem is empty.
std::string InsertStatement(const CScenario& scenario, const std::string& patientCp1252, int64_t date, int side);

// The local day, month and year of `date` (seconds since 1970) as
// "dd/mm/yyyy".
std::string ExportDateText(int64_t date);
// "Droit" for 0, "Gauche" for 1, "Aucun" for any other side.
const char* ExportSideText(int side);
// The value with two decimals and a point ("%.2f" in the C locale); "NULL"
// (an empty cell) for a value that is not a finite number.
std::string ExportValueText(double value);
