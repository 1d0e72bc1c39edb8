#pragma once
// The test side of the prompt seam: installs itself for its lifetime and records
// every box instead of showing it, so nothing in a test ever blocks on a modal box.
#include "link/userprompt.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Records every box instead of showing it; input boxes answer from a queue.
class RecordingPrompt : public UserPrompt {
public:
    struct Box {
        Kind kind;
        Buttons buttons;
        QString caption;
        QString text;
    };
    QList<Box> boxes;
    QStringList inputAnswers;  // taken front first; empty → the default text
    QStringList inputPrompts;
    QList<bool> askAnswers;  // Yes/No questions, front first; empty → No

    RecordingPrompt() : m_previous(UserPrompt::Install(this)) {}
    ~RecordingPrompt() override { UserPrompt::Install(m_previous); }

    void Message(Kind kind, Buttons buttons, const QString& caption, const QString& text) override
    {
        boxes.append({kind, buttons, caption, text});
    }
    QString InputText(const QString&, const QString& prompt, const QString& defaultText) override
    {
        inputPrompts.append(prompt);
        return inputAnswers.isEmpty() ? defaultText : inputAnswers.takeFirst();
    }
    bool Ask(const QString& caption, const QString& text) override
    {
        boxes.append({Kind::Confirmation, Buttons::YesNo, caption, text});
        return !askAnswers.isEmpty() && askAnswers.takeFirst();
    }
    QStringList Texts() const
    {
        QStringList t;
        for (const Box& b : boxes)
            t.append(b.text);
        return t;
    }

private:
    UserPrompt* m_previous;
};

// A box the user looks at for a while: whileOpen runs while it is open, as the timer,
// the port and other events keep running behind a real modal box.
class LingeringPrompt : public RecordingPrompt {
public:
    std::function<void()> whileOpen;
    void Message(Kind kind, Buttons buttons, const QString& caption, const QString& text) override
    {
        RecordingPrompt::Message(kind, buttons, caption, text);
        if (whileOpen)
            whileOpen();
    }
};
