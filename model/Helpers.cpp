/*
 * Finds the running program's folder and its data sub-folders, and rounds halves away from zero,
 * with the two-decimal rounding going through RoundNearest.
 */
#include "model/Helpers.h"

#include <cmath>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string ProgramFolder()
{
    std::error_code ec;
    // On Linux /proc/self/exe links to the running executable; when it cannot be read, the current
    // directory is returned instead.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return fs::current_path(ec).string();
    return exe.parent_path().string();
}

std::string WorkingFolderPath(const std::string& name)
{
    std::string folder = ProgramFolder();
    if (name.empty() || name == " ")
        return folder;
    return folder + "/" + name;
}

void SetWorkingFolder(const std::string& name)
{
    std::error_code ec;
    fs::current_path(WorkingFolderPath(name), ec); // a missing folder is ignored
}

double RoundNearest(double value)
{
    double whole;
    // modf gives the fraction the value's sign, so -2.5 gives whole -2 and fraction -0.5, which
    // ends as -3.
    double fraction = std::modf(value, &whole);
    if (fraction >= 0.5)
        whole += 1.0;
    else if (fraction <= -0.5)
        whole -= 1.0;
    return whole;
}

void RoundTo2Decimals(double& value)
{
    double hundredfold = value * 100.0; // rounded to a double before it is rounded to a whole
    value = RoundNearest(hundredfold) / 100.0;
}
