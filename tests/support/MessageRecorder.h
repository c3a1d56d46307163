#pragma once
// Tests: while one lives, every message box is recorded instead of shown and
// answered with a chosen button; the previous hook comes back at its end.

#include "platform/ui/MessageBox.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <vector>

class MessageRecorder {
public:
    explicit MessageRecorder(int answer = IDOK) : m_answer(answer), m_previous(CurrentMessageBoxHook())
    {
        SetMessageBoxHook([this](const QString& text, unsigned int type) {
            m_texts << text;
            m_types.push_back(type);
            if (!m_queued.empty()) {
                const int next = m_queued.front();
                m_queued.pop_front();
                return next;
            }
            return m_answer;
        });
    }
    ~MessageRecorder() { SetMessageBoxHook(m_previous); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    // The answer to every box from now on.
    void SetAnswer(int answer) { m_answer = answer; }
    // Answers for the next boxes, in order, before the standing answer applies again.
    void QueueAnswers(std::initializer_list<int> answers) { m_queued.insert(m_queued.end(), answers); }

    const QStringList& Texts() const { return m_texts; }
    const std::vector<unsigned int>& Types() const { return m_types; }
    int Count() const { return int(m_texts.size()); }
    QString Last() const { return m_texts.isEmpty() ? QString() : m_texts.back(); }
    void Clear()
    {
        m_texts.clear();
        m_types.clear();
    }

private:
    int m_answer;
    MessageBoxHook m_previous;
    QStringList m_texts;
    std::vector<unsigned int> m_types;
    std::deque<int> m_queued;
};
