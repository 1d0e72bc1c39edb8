#include "tags/tagtable.h"

#include <QDateTime>

#include <algorithm>

void RateWindow::Add(qint64 ms)
{
    if (m_firstMs < 0 || ms < m_firstMs)
        m_firstMs = ms;
    const qint64 second = ms / 1000;
    const size_t slot = size_t(second % Seconds);
    if (m_second[slot] != second) {
        m_second[slot] = second;
        m_count[slot] = 0;
    }
    ++m_count[slot];
}

double RateWindow::PerSecond(qint64 nowMs) const
{
    if (m_firstMs < 0)
        return 0;
    const qint64 now = nowMs / 1000;
    int reads = 0;
    for (size_t k = 0; k < size_t(Seconds); ++k)
        if (m_count[k] > 0 && m_second[k] > now - Seconds && m_second[k] <= now)
            reads += m_count[k];
    // Dividing by Seconds however long the tag had been seen showed a tag read for the
    // last 2 s at a fifth of its rate.
    const qint64 windowStartMs = (now - Seconds + 1) * 1000;
    const qint64 spanMs = std::max<qint64>(nowMs - std::max(windowStartMs, m_firstMs), 1000);
    return reads * 1000.0 / double(spanMs);
}

QString TagTable::KeyOf(const TagRead& tag)
{
    return QStringLiteral("%1:%2:%3").arg(int(tag.Kind)).arg(tag.Type).arg(QString::fromLatin1(tag.Id.toHex()));
}

int TagTable::Add(const TagRead& tag, qint64 ms)
{
    const QString key = KeyOf(tag);
    auto found = m_index.constFind(key);
    int row = 0;
    if (found != m_index.constEnd()) {
        row = *found;
    } else {
        if (int(m_rows.size()) >= m_maxRows)
            DropOldest();
        row = int(m_rows.size());
        TagRow added;
        added.Tag = tag;
        added.FirstSeenMs = ms;
        m_rows.push_back(added);
        m_index.insert(key, row);
    }
    TagRow& r = m_rows[size_t(row)];
    ++r.Count;
    r.LastSeenMs = std::max(r.LastSeenMs, ms);
    r.Recent.Add(ms);
    // A tag reports its TID only in some reads (the reader's settings decide): keep
    // the one it reported last.
    if (!tag.Tid.isEmpty())
        r.Tag.Tid = tag.Tid;
    m_recent.Add(ms);
    ++m_reads;
    return row;
}

void TagTable::DropOldest()
{
    if (m_rows.empty())
        return;
    // A tenth of the rows at once: finding the oldest and re-indexing the rest costs a
    // pass over the table, paid once per tenth of the cap instead of once per new tag.
    const size_t count = std::max<size_t>(1, m_rows.size() / 10);
    std::vector<qint64> lastSeen;
    lastSeen.reserve(m_rows.size());
    for (const TagRow& row : m_rows)
        lastSeen.push_back(row.LastSeenMs);
    std::nth_element(lastSeen.begin(), lastSeen.begin() + std::ptrdiff_t(count - 1), lastSeen.end());
    const qint64 newestDropped = lastSeen[count - 1];
    // Of the rows last seen at that very time, only as many as make up the count go.
    size_t ties = count - size_t(std::count_if(lastSeen.begin(), lastSeen.begin() + std::ptrdiff_t(count),
                                               [newestDropped](qint64 t) { return t < newestDropped; }));
    const auto kept = std::remove_if(m_rows.begin(), m_rows.end(), [&](const TagRow& row) {
        if (row.LastSeenMs < newestDropped)
            return true;
        if (row.LastSeenMs == newestDropped && ties > 0) {
            --ties;
            return true;
        }
        return false;
    });
    m_rows.erase(kept, m_rows.end());
    m_index.clear();
    for (int k = 0; k < int(m_rows.size()); ++k)
        m_index.insert(KeyOf(m_rows[size_t(k)].Tag), k);
    m_dropped += qint64(count);
    ++m_generation;
}

void TagTable::Clear()
{
    m_rows.clear();
    m_index.clear();
    m_recent = RateWindow();
    m_reads = 0;
    m_dropped = 0;
    ++m_generation;
}

void TagTable::SetMaxRows(int maxRows)
{
    m_maxRows = std::max(1, maxRows);
    while (int(m_rows.size()) > m_maxRows)
        DropOldest();
}

QString UtcTimeText(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}
