#pragma once
// Small helpers both programs use: the working folders beside the program,
// and rounding half away from zero.

#include <string>

// Folder names of the data files, under the program folder.
inline constexpr const char* kFolderRadios = "Radios";
inline constexpr const char* kFolderMesures = "Mesures";
inline constexpr const char* kFolderCalques = "Calques";
inline constexpr const char* kFolderDatabase = "Database";
inline constexpr const char* kFolderScenarios = "Scenarios";

// The folder that holds the running program, without a trailing separator.
std::string ProgramFolder();

// The program folder, or its sub-folder `name`; an empty name or a single
// blank stands for the program folder itself.
std::string WorkingFolderPath(const std::string& name);

// Makes WorkingFolderPath(name) the current directory. When that folder does
// not exist, the current directory stays as it was and nothing is reported.
void SetWorkingFolder(const std::string& name);

// The nearest whole number, halves away from zero.
double RoundNearest(double value);

// Rounds to two decimals, halves away from zero, through the product by 100
// held as a double (1.005 gives 1.0).
void RoundTo2Decimals(double& value);
