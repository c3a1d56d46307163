#pragma once
// Tests: while one lives, each modal dialog that opens is described and
// answered in turn (a key, a click, or any action on its window), so that a
// test never waits for a click that never comes.

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <initializer_list>
#include <vector>

// What a modal dialog showed.
struct SeenDialog {
    QSize size;
    QPoint pos;
    bool frameless = false;
    QString title;
    QStringList labels;
    QStringList buttons;
};

// While one lives, each modal dialog that opens is described and handed to
// the next action; a dialog with no action left fails the test and is
// cancelled.
class ModalAnswers {
public:
    using Action = std::function<void(QDialog*)>;
    explicit ModalAnswers(std::initializer_list<Action> actions = {})
        : ModalAnswers(std::vector<Action>(actions))
    {
    }
    explicit ModalAnswers(const std::vector<Action>& actions) : m_actions(actions.begin(), actions.end())
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start(1);
    }
    const std::vector<SeenDialog>& Seen() const { return m_seen; }
    // The actions no dialog has used yet.
    size_t Pending() const { return m_actions.size(); }

private:
    void Poll()
    {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dlg || dlg == m_last || !dlg->isVisible())
            return;
        m_last = dlg;
        SeenDialog seen;
        seen.size = dlg->size();
        seen.pos = dlg->pos();
        seen.frameless = dlg->windowFlags().testFlag(Qt::FramelessWindowHint);
        seen.title = dlg->windowTitle();
        for (QLabel* l : dlg->findChildren<QLabel*>())
            seen.labels << l->text();
        for (QPushButton* b : dlg->findChildren<QPushButton*>())
            seen.buttons << b->text();
        m_seen.push_back(seen);
        if (m_actions.empty()) {
            ADD_FAILURE() << "unexpected dialog: " << seen.labels.join(' ').toStdString();
            Key(Qt::Key_Escape)(dlg);
            return;
        }
        Action next = m_actions.front();
        m_actions.pop_front();
        next(dlg);
    }

    std::deque<Action> m_actions;
    std::vector<SeenDialog> m_seen;
    QPointer<QDialog> m_last;
    QTimer m_timer;

public:
    static Action Key(Qt::Key key)
    {
        return [key](QDialog* dlg) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(dlg, &press);
        };
    }
    static Action LeftClick()
    {
        return [](QDialog* dlg) {
            const QPointF at(10, 10);
            QMouseEvent press(QEvent::MouseButtonPress, at, dlg->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(dlg, &press);
        };
    }
};
