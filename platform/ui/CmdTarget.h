#pragma once
// Command routing: a command id goes to the first target whose table holds
// it (view, document, child frame, main frame, then the application's
// targets). Before a menu shows or an accelerator fires, the same route asks
// for the command's state: enabled, and checked when a handler says so. A
// command that no target handles is greyed.

#include <functional>
#include <map>
#include <optional>

// Ids of the class library's standard commands.
enum : int {
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_CLOSE = 57602,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_MRU_FILE1 = 57616,
    ID_FILE_MRU_LAST = 57631,   // sixteen entries at most
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_UNDO = 57643,
    ID_WINDOW_NEW = 57648,
    ID_WINDOW_TILE_HORZ = 57651,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_HELP_FINDER = 57668,
    ID_HELP_INDEX = 57669,
    ID_HELP = 57670,
};

// The state of one command while its update handler runs.
struct CCmdUI {
    int m_nID = 0;
    bool m_bEnabled = true;
    std::optional<bool> m_checked;   // unset: the check mark stays as it is
    void Enable(bool bOn = true) { m_bEnabled = bOn; }
    void SetCheck(int nCheck = 1) { m_checked = nCheck != 0; }
};

class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;

    // With pUpdate: fills the command's state and returns true when this
    // target handles the id. Without: runs the handler, true when there is one.
    virtual bool OnCmdMsg(int nID, CCmdUI* pUpdate);

    // Entries of the command table; a later entry for an id replaces the
    // earlier one, an empty function removes it.
    void MapCommand(int nID, std::function<void()> handler);
    void MapUpdate(int nID, std::function<void(CCmdUI&)> update);

private:
    std::map<int, std::function<void()>> m_commands;
    std::map<int, std::function<void(CCmdUI&)>> m_updates;
};
