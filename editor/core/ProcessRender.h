#pragma once
// A measure's calculation (its process) as the one line of text the SCENARIO
// panel shows, e.g. "Distance[D1,D2] + 2.50.", and whether it is well formed:
// a measure function followed by references of the kinds it accepts, every
// token of a known class and code.
//
// References are looked up by id in the scenario's own lists, never through
// counts kept elsewhere, so a stale count can neither hide an element nor
// reach past the end of a list.

#include "model/Scenario.h"

#include <string>

class CKalpenPrompts;

// The message an invalid process gives (UTF-8), with an OK button.
inline constexpr const char* kInvalidProcessMessage = "Processus non valide, appuyez sur \"Suprimer\".";

struct CProcessRendering {
    // Code page 1252. When valid: the whole text, ending with ".". When
    // invalid: the text up to the faulty token (what the panel must not show).
    std::string text;
    bool valid = true;
};

// Walks the tokens from the first to the last. An empty process gives ".",
// valid.
CProcessRendering RenderProcess(const CScenario& scenario, const CObList<CToken>& tokens);

// The renderer's steps, each appending to `out` and answering true when
// what it rendered is valid. `pos` is the index of the next token to read;
// RenderToken reads the token there, the keyword renderers take their
// references from there and move it forward.
class CProcessRenderer {
public:
    CProcessRenderer(const CScenario& scenario, const CObList<CToken>& tokens, std::string& out)
        : m_scenario(scenario), m_tokens(tokens), m_out(out)
    {
    }

    bool RenderToken();
    bool RenderKeyword();   // the function token m_pToken with its references
    bool RenderDistance();  // function 1
    bool RenderAngle();     // functions 2 and 3
    bool RenderRadius();    // function 4
    bool RenderSurface();   // function 6
    bool RenderReference(); // the name of the element the reference token m_pToken designates

    bool AtEnd() const { return m_pos >= m_tokens.size(); }
    size_t Position() const { return m_pos; }

private:
    // The next token becomes m_pToken and the position moves on; false at
    // the end of the list (the reference is missing).
    bool TakeReference();
    // The next reference of a function, when one is left: it must be an
    // object of a kind `accepts` allows (any kind without it) that renders.
    // At the end of the list its place stays empty and rendering goes on.
    bool RenderNextObject(bool (*accepts)(int32_t kind) = nullptr);

    const CScenario& m_scenario;
    const CObList<CToken>& m_tokens;
    std::string& m_out;
    size_t m_pos = 0;
    const CToken* m_pToken = nullptr;
};

// Renders the process; when it is invalid, shows kInvalidProcessMessage
// once through prompts.ShowMessage (OK, no icon). The tokens are never
// changed; on an invalid rendering the caller keeps the panel's previous
// text.
CProcessRendering CheckProcess(const CScenario& scenario, const CObList<CToken>& tokens, CKalpenPrompts& prompts);
