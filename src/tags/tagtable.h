#pragma once
// The tags a reader has reported: one row per unique tag with its read count, first
// and last time seen and its recent read rate. Plain data for the window's table model
// and the command line's tag monitor; times are milliseconds since the epoch (UTC),
// given by the caller, so the table never looks at a clock itself.
#include "decode/tagreport.h"

#include <QHash>
#include <QString>

#include <array>
#include <vector>

// Reads per second over the last RateWindow::Seconds seconds: one counter per second
// in a ring, so a row's memory stays the same however fast it is read.
class RateWindow {
public:
    static constexpr int Seconds = 10;
    void Add(qint64 ms);
    // The reads of the last Seconds whole seconds (the current one included) over the
    // time those seconds really cover: from the first of them, or from the first read
    // when that came later, to now, and at least a second. A tag read 80 times a
    // second for 2 s reads 80/s, not 16/s; a single read, 1/s.
    double PerSecond(qint64 nowMs) const;

private:
    std::array<qint64, Seconds> m_second{};
    std::array<int, Seconds> m_count{};
    qint64 m_firstMs = -1;  // the first read; -1: none yet
};

struct TagRow {
    TagRead Tag;
    qint64 Count = 0;
    qint64 FirstSeenMs = 0;
    qint64 LastSeenMs = 0;
    RateWindow Recent;
};

class TagTable {
public:
    // Enough for every tag of a large pallet; a reader seeing more is in a shop door,
    // where the oldest rows matter least.
    static constexpr int DefaultMaxRows = 10000;

    explicit TagTable(int maxRows = DefaultMaxRows) : m_maxRows(maxRows) {}

    // Counts one read at ms. A new tag at the cap first drops the tenth of the rows (at
    // least one) seen longest ago.
    // Returns the row's index.
    int Add(const TagRead& tag, qint64 ms);
    void Clear();
    void SetMaxRows(int maxRows);

    const std::vector<TagRow>& Rows() const { return m_rows; }
    qint64 Reads() const { return m_reads; }
    int Unique() const { return int(m_rows.size()); }
    // Rows dropped for the cap since the last Clear.
    qint64 DroppedRows() const { return m_dropped; }
    double ReadsPerSecond(qint64 nowMs) const { return m_recent.PerSecond(nowMs); }
    // Changes whenever rows leave the table (dropped or cleared): a copy of Rows()
    // taken at the same generation is a prefix of the rows now.
    quint64 Generation() const { return m_generation; }

private:
    void DropOldest();
    static QString KeyOf(const TagRead& tag);

    std::vector<TagRow> m_rows;
    QHash<QString, int> m_index;
    RateWindow m_recent;
    qint64 m_reads = 0;
    qint64 m_dropped = 0;
    quint64 m_generation = 0;
    int m_maxRows;
};

// Times as the CSV and the command line's JSON write them: ISO 8601 UTC with
// milliseconds ("2026-12-16T04:03:17.250Z").
QString UtcTimeText(qint64 ms);
