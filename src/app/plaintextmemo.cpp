#include "app/plaintextmemo.h"

#include <QPlainTextEdit>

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
    if (m_lines == 0) {
        m_edit->setPlainText(line);
        m_edit->moveCursor(QTextCursor::End);
    } else {
        m_edit->appendPlainText(line);
    }
    ++m_lines;
}
