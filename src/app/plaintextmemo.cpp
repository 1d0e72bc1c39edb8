#include "app/plaintextmemo.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

void PlainTextMemo::ClearLines()
{
    m_edit->clear();
    m_lines = 0;
}

void PlainTextMemo::AddLine(const QString& text)
{
    // A text with line breaks would become several blocks; the log promises one
    // line per call, so breaks inside a line are shown as blanks.
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    // Blocks are added by hand: appendPlainText() on a document that holds only an
    // empty first line would write into that line instead of adding one.
    QTextCursor cursor(m_edit->document());
    cursor.movePosition(QTextCursor::End);
    if (m_lines > 0)
        cursor.insertBlock();
    cursor.insertText(line);
    ++m_lines;
    QScrollBar* bar = m_edit->verticalScrollBar();
    bar->setValue(bar->maximum());
}
