#pragma once
// The one seam for modal boxes. The application installs a prompt that shows real
// message and input boxes; tests install a recorder (tests/support) so nothing blocks. Everything
// that asks the user goes through UserPrompt::Current().
#include <QString>
#include <QStringList>

class UserPrompt {
public:
    enum class Kind { Plain, Information, Error, Confirmation };
    enum class Buttons { Ok, Yes, YesNo };

    virtual ~UserPrompt() = default;
    // A modal box; returns when the user closed it.
    virtual void Message(Kind kind, Buttons buttons, const QString& caption, const QString& text) = 0;
    // A one-line text input box; returns the entered text, or defaultText on cancel.
    virtual QString InputText(const QString& caption, const QString& prompt, const QString& defaultText) = 0;
    // A question with Yes and No, No the default; true for Yes. A prompt with nobody to
    // answer (stderr, the command line) shows it as a message and answers No.
    virtual bool Ask(const QString& caption, const QString& text);

    // The installed prompt (a stderr-writing fallback when none is installed).
    static UserPrompt& Current();
    // Installs a prompt (not owned); nullptr restores the fallback. Returns the previous one.
    static UserPrompt* Install(UserPrompt* prompt);
};
