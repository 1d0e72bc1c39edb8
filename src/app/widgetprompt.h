#pragma once
// The real modal boxes behind UserPrompt: message boxes of the asked kind and the
// one-line text input box. Installed by main(); tests install a RecordingPrompt.
#include "link/userprompt.h"

class QWidget;

class WidgetPrompt : public UserPrompt {
public:
    void Message(Kind kind, Buttons buttons, const QString& caption, const QString& text) override;
    QString InputText(const QString& caption, const QString& prompt, const QString& defaultText) override;
    bool Ask(const QString& caption, const QString& text) override;
};
