#pragma once
// Tests: while one lives, file dialogs are answered in turn (a path, or
// nothing for Cancel) and what they asked is kept; the previous hook comes
// back at its end.

#include "platform/ui/FileDialog.h"

#include <QString>

#include <deque>
#include <initializer_list>
#include <optional>
#include <vector>

class FileDialogAnswers {
public:
    explicit FileDialogAnswers(std::initializer_list<std::optional<QString>> answers = {})
        : m_answers(answers), m_previous(CurrentFileDialogHook())
    {
        SetFileDialogHook([this](const FileDialogRequest& req) -> std::optional<QString> {
            m_requests.push_back(req);
            if (m_answers.empty() || !m_answers.front()) {
                if (!m_answers.empty())
                    m_answers.pop_front();
                return std::nullopt;
            }
            // The path itself, not the optional: some inlinings make the
            // compiler doubt an optional's copy.
            const QString path = *m_answers.front();
            m_answers.pop_front();
            return path;
        });
    }
    ~FileDialogAnswers() { SetFileDialogHook(m_previous); }
    FileDialogAnswers(const FileDialogAnswers&) = delete;
    FileDialogAnswers& operator=(const FileDialogAnswers&) = delete;

    const std::vector<FileDialogRequest>& Requests() const { return m_requests; }

private:
    std::deque<std::optional<QString>> m_answers;
    std::vector<FileDialogRequest> m_requests;
    FileDialogHook m_previous;
};
