/*
 * Answers prompts with modal Qt boxes, each of which blocks the caller until the user closes it.
 */
#include "app/widgetprompt.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace {
QMessageBox::Icon IconFor(UserPrompt::Kind kind)
{
    switch (kind) {
    case UserPrompt::Kind::Error: return QMessageBox::Critical;
    case UserPrompt::Kind::Information: return QMessageBox::Information;
    case UserPrompt::Kind::Confirmation: return QMessageBox::Question;
    case UserPrompt::Kind::Plain: break;
    }
    return QMessageBox::NoIcon;
}

QWidget* BoxParent()
{
    QWidget* w = QApplication::activeWindow();
    // With a null parent the box becomes a top-level window of its own.
    return (w && w->isVisible()) ? w : nullptr;
}
}  // namespace

void WidgetPrompt::Message(Kind kind, Buttons buttons, const QString& caption, const QString& text)
{
    QMessageBox box(IconFor(kind), caption, text, QMessageBox::NoButton, BoxParent());
    box.addButton(buttons == Buttons::Yes ? QMessageBox::Yes : QMessageBox::Ok);
    box.exec();
}

bool WidgetPrompt::Ask(const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, BoxParent());
    // Enter picks No, and so does Escape, so only an explicit Yes returns true.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString WidgetPrompt::InputText(const QString& caption, const QString& prompt, const QString& defaultText)
{
    bool ok = false;
    const QString text = QInputDialog::getText(BoxParent(), caption, prompt, QLineEdit::Normal, defaultText, &ok);
    // Cancelling gives defaultText, so the caller cannot tell it from accepting the default
    // unchanged; a field emptied and accepted gives an empty string.
    return ok ? text : defaultText;
}
