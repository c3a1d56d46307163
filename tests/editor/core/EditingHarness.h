#pragma once
// Tests of the editing rules: scripted answers for every question, and an
// editor that records what it would tell its panels.

#include "editor/core/KalpenEditing.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Answers the rules' questions from queues; a question with no answer queued
// fails the test and is cancelled.
class ScriptedPrompts : public CKalpenPrompts {
public:
    struct Message {
        std::string text;
        Icon icon;
    };
    // What a layer-group dialog does when it ends.
    struct Composition {
        bool ok = true;
        std::vector<std::string> files;
        int32_t points = 1;
        int32_t colour = 1;
    };

    // Every answer scripted must have been asked for.
    ~ScriptedPrompts() override
    {
        EXPECT_TRUE(confirmAnswers.empty()) << "confirmations not asked: " << confirmAnswers.size();
        EXPECT_TRUE(valueAnswers.empty()) << "values not asked: " << valueAnswers.size();
        EXPECT_TRUE(modeAnswers.empty()) << "modes not asked: " << modeAnswers.size();
        EXPECT_TRUE(compositions.empty()) << "layer groups not composed: " << compositions.size();
    }

    std::vector<Message> messages;
    std::vector<std::string> confirmations; // texts asked
    std::vector<std::pair<std::string, double>> valuesAsked;
    std::deque<bool> confirmAnswers;
    std::deque<std::optional<double>> valueAnswers;
    std::deque<int> modeAnswers; // circle, ellipse and scale modes alike
    std::deque<Composition> compositions;
    int modesAsked = 0;

    void ShowMessage(const std::string& text, Icon icon) override { messages.push_back({text, icon}); }
    bool ConfirmOkCancel(const std::string& text) override
    {
        confirmations.push_back(text);
        return Next(confirmAnswers, false, "OK/Cancel question");
    }
    bool AskYesNo(const std::string& text) override
    {
        confirmations.push_back(text);
        return Next(confirmAnswers, false, "Yes/No question");
    }
    std::optional<double> AskValue(const std::string& prompt, double initial) override
    {
        valuesAsked.emplace_back(prompt, initial);
        return Next(valueAnswers, std::optional<double>(), "value");
    }
    int AskCircleMode() override { return AskMode(); }
    int AskEllipseMode() override { return AskMode(); }
    int AskScaleMode() override { return AskMode(); }
    bool ComposeLayerGroup(CLayerList& group, bool) override
    {
        Composition c = Next(compositions, Composition{false, {}, 1, 1}, "layer group");
        group.m_files = c.files;
        group.m_nFiles = static_cast<int32_t>(c.files.size());
        group.m_nPoints = c.points;
        group.m_nColour = c.colour;
        return c.ok;
    }

    std::string LastMessage() const { return messages.empty() ? std::string() : messages.back().text; }

private:
    int AskMode()
    {
        ++modesAsked;
        return Next(modeAnswers, 1, "mode");
    }
    template <class T>
    T Next(std::deque<T>& queue, T fallback, const char* what)
    {
        if (queue.empty()) {
            ADD_FAILURE() << "unexpected " << what << " asked";
            return fallback;
        }
        T answer = queue.front();
        queue.pop_front();
        return answer;
    }
};

// The editing rules with the panels' notices recorded.
class RecordingEditor : public CKalpenEditing {
public:
    RecordingEditor() { m_pPrompts = &prompts; }

    ScriptedPrompts prompts;
    int modifiedNotices = 0;
    std::vector<std::pair<int, std::string>> appended, removed;
    std::vector<std::string> picksStarted;
    int picksClosed = 0;
    std::optional<bool> ownScale;

    // Types a name and a description as the panel's edits would hand them over.
    void Type(const std::string& name, const std::string& text = "desc")
    {
        ASSERT_TRUE(SetTypedReferenceFields(name, text)) << name;
    }
    CMyPoint* Point(const std::string& name, const std::string& text = "desc")
    {
        Type(name, text);
        return AddPoint();
    }
    // "Modifier" of the scale answered Yes, with the default length typed
    // (nullopt: Cancel) and the mode (smTwoPoints or smCircle): the scale
    // waits for its points.
    void StartScale(int mode, std::optional<double> length = std::nullopt)
    {
        prompts.confirmAnswers.push_back(true);
        prompts.valueAnswers.push_back(length);
        prompts.modeAnswers.push_back(mode == smCircle ? 1 : 0);
        DefineScale();
        ASSERT_TRUE(IsScalePending());
    }
    // Selects an entry of a list box by its text.
    void Select(int listKind, const std::string& name) { ASSERT_TRUE(SelectFromList(listKind, name)); }
    // Selects and offers it to the pick dialog.
    bool Pick(int listKind, const std::string& name)
    {
        SelectFromList(listKind, name);
        return PickReference();
    }

protected:
    void OnEditModified() override { ++modifiedNotices; }
    void OnReferenceAppended(int kind, const std::string& name) override { appended.emplace_back(kind, name); }
    void OnReferenceRemoved(int kind, const std::string& name) override { removed.emplace_back(kind, name); }
    void OnOwnScaleChanged(bool own) override { ownScale = own; }
    void OnPickStarted(const std::string& prompt) override { picksStarted.push_back(prompt); }
    void OnPickClosed() override { ++picksClosed; }
};
