/*
 * Holds the process-wide prompt pointer and, while it is null, serves a stderr prompt that returns
 * at once.
 */
#include "link/userprompt.h"
#include <cstdio>

namespace {
class StderrPrompt : public UserPrompt {
public:
    void Message(Kind, Buttons, const QString& caption, const QString& text) override
    {
        std::fprintf(stderr, "[%s] %s\n", caption.toUtf8().constData(), text.toUtf8().constData());
    }
    QString InputText(const QString&, const QString&, const QString& defaultText) override { return defaultText; }
};

StderrPrompt g_fallback;
UserPrompt* g_current = nullptr;
}  // namespace

bool UserPrompt::Ask(const QString& caption, const QString& text)
{
    // Message returns no answer, so the result is No even when a box was shown; a prompt that can
    // take a Yes must override Ask.
    Message(Kind::Confirmation, Buttons::YesNo, caption, text);
    return false;
}

UserPrompt& UserPrompt::Current()
{
    return g_current ? *g_current : static_cast<UserPrompt&>(g_fallback);
}

// Only the raw pointer is kept, so a prompt must be uninstalled before it is destroyed.
UserPrompt* UserPrompt::Install(UserPrompt* prompt)
{
    UserPrompt* previous = g_current;
    g_current = prompt;
    return previous;
}
