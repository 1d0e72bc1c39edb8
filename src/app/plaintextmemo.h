#pragma once
// The log memo on screen: a LogMemo over the main window's QPlainTextEdit. The line
// count is kept here rather than taken from the document, because an empty document
// and a document holding one empty line both have one block; the 2000-line rule of
// LogMemo needs the exact number of lines written since the last clear.
#include "link/logmemo.h"

class QPlainTextEdit;

class PlainTextMemo : public LogMemo {
public:
    explicit PlainTextMemo(QPlainTextEdit* edit) : m_edit(edit) {}

protected:
    int CountLines() const override { return m_lines; }
    void ClearLines() override;
    void AddLine(const QString& text) override;

private:
    QPlainTextEdit* m_edit;
    int m_lines = 0;
};
