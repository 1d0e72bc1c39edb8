#pragma once
// The log memo every part of the tool writes to. One line per call, no prefix, no
// time stamp. The memo is emptied before a line is added once it holds 2000 lines
// (the main window's WriteLog and the link's LinkLog share this one rule).
//
// Concrete memos: StringListMemo (tests, headless runs) and the widget adapter in
// the application. With echo on, every added line is also written to stdout.
#include <QString>
#include <QStringList>

class LogMemo {
public:
    static constexpr int MaxLines = 2000;
    virtual ~LogMemo() = default;

    void AppendLine(const QString& text);
    void Clear() { ClearLines(); }
    int LineCount() const { return CountLines(); }

    void SetEchoToStdout(bool on) { m_echo = on; }

protected:
    virtual int CountLines() const = 0;
    virtual void ClearLines() = 0;
    virtual void AddLine(const QString& text) = 0;

private:
    bool m_echo = false;
};

class StringListMemo : public LogMemo {
public:
    QStringList lines;

protected:
    int CountLines() const override { return int(lines.size()); }
    void ClearLines() override { lines.clear(); }
    void AddLine(const QString& text) override { lines.append(text); }
};

// Whether a log line is for the service engineer only (shown while the debug display
// is on) or for every user. The one spelling of the log levels: the main window's
// "LogAlways" flag (value 1, never changed) is LogForce::Always.
enum class LogForce { Debug = 0, Always = 1 };

// The main window's log writers. Debug lines appear only while DebugDisplay is set
// (the service gesture sets it). Command handlers pass LogForce::Always so their
// lines always appear.
class AppLog {
public:
    explicit AppLog(LogMemo* memo = nullptr) : m_memo(memo) {}
    void SetMemo(LogMemo* memo) { m_memo = memo; }
    LogMemo* Memo() const { return m_memo; }

    void WriteLog(const QString& text, LogForce force)
    {
        if (m_memo && (DebugDisplay || force == LogForce::Always))
            m_memo->AppendLine(text);
    }
    void WriteLogAlways(const QString& text)
    {
        if (m_memo)
            m_memo->AppendLine(text);
    }

    int DebugDisplay = 0;

private:
    LogMemo* m_memo;
};
