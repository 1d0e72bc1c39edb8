#pragma once
// `quenbo-cli monitor --tags`: counts the tags the reader reports, from the
// connection's read on, until the seconds are over, Ctrl+C or SIGTERM; then prints one
// row per unique tag, or with --json one object. With --json every read is also one
// JSON line while it runs.
#include "cli/cliargs.h"
#include "tags/tagtable.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QTextStream>

class BoardSession;

class TagMonitor {
public:
    TagMonitor(const CliOptions& options, QTextStream& out) : m_options(options), m_out(out) {}

    // Counts the tags the session reports from now on (before the connection's first
    // frame).
    void Attach(BoardSession& session);
    // Runs the event loop until it is told to stop, then prints the end.
    void Run();
    const TagTable& Table() const { return m_table; }

private:
    void Count(const TagRead& tag);

    const CliOptions& m_options;
    QTextStream& m_out;
    TagTable m_table;
    QElapsedTimer m_clock;
};

// The end of the monitor: the table as text, and the one JSON object of --json.
QString TagTableText(const TagTable& table, double seconds);
QJsonObject TagTableJson(const TagTable& table, double seconds);
// One read, for the running lines of --json.
QJsonObject TagReadJson(const TagRead& tag, qint64 ms);
