#pragma once
// The registry: keys and string values kept in an INI file, one file for the
// current user and one for the machine.
//
// A key is named by a path of backslash-separated names, as
// "Software\\Brenak\\Kalvor\\UserInfo\\"; leading, trailing and doubled
// backslashes are ignored. A key or value name is never empty and holds no
// '/' or '\\' (the INI file uses them between names); an operation on such a
// name fails. Names are compared exactly, case included. A key exists while
// it holds a value or a sub-key: the file cannot keep an empty key.
//
// Every call reads the file afresh and every change is written at once. A
// file that cannot be read reads as empty and takes no change. A damaged file
// (not UTF-8 text made of "[section]" headers, "name=value" lines, comments
// and blank lines) also reads as empty; the first change moves it aside (same
// name followed by ".damaged") and starts a new one.
//
// The folders: when the environment variable KALVOR_SETTINGS_DIR names a
// folder, both files are in it (tests always set it). Otherwise the current
// user's file is in the user's configuration folder (~/.config/Kalvor) and the
// machine's in the first system configuration folder (/etc/xdg/Kalvor unless
// XDG_CONFIG_DIRS names another): a folder that every user reads and that
// only the administrator who installs writes.

#include <QString>

#include <optional>
#include <utility>
#include <vector>

class CRegistry {
public:
    // The store kept in that INI file (made when first written).
    explicit CRegistry(QString iniFile);

    static CRegistry CurrentUser();
    static CRegistry LocalMachine();
    // The folder where the current user's files are: the current user's
    // store and the programs' own profile files.
    static QString UserFolder();
    static QString MachineFolder();

    const QString& FileName() const { return m_file; }

    // The text of a value; nullopt when the key or the value is missing, or
    // when the value is not text (a file edited by hand can hold other kinds).
    std::optional<QString> GetValue(const QString& keyPath, const QString& valueName) const;
    // Sets a value, creating the key and its parents; false when it could
    // not be stored.
    bool SetValue(const QString& keyPath, const QString& valueName, const QString& text);
    // Removes one value; false when it was not there or could not be removed.
    bool DeleteValue(const QString& keyPath, const QString& valueName);

    bool KeyExists(const QString& keyPath) const;
    // Removes a key with its values and every sub-key below it; false when
    // it was not there or could not be removed.
    bool DeleteKey(const QString& keyPath);
    // Replaces all the values and sub-keys of a key by these values, in one
    // write; an empty list removes the key.
    bool ReplaceKey(const QString& keyPath,
                    const std::vector<std::pair<QString, QString>>& values);

private:
    QString m_file;
};
