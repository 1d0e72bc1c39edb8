/*
 * Counts tag reports into a live table and gives the views a copy of it, refreshed by a timer
 * instead of on every read. AddFrame counts into m_table and marks it dirty; OnTick calls Publish,
 * which copies the rows to m_shown, notes the time and totals and emits the model signals. Cell
 * data and the CSV come from that copy, with rates and stale marks worked out for its time,
 * m_shownAtMs. During a pause counting goes on while the copy stands still.
 */
#include "tags/tagmodel.h"

#include "frame/bytetext.h"

#include <QDateTime>
#include <QIODevice>

namespace {

// How often an idle table is still refreshed: rates fall and rows grey without reads.
constexpr qint64 IdleRefreshMs = 1000;


QString KindText(const TagRow& row)
{
    switch (row.Tag.Kind) {
    case TagKind::Uii: return QStringLiteral("UII");
    case TagKind::Uid: return QStringLiteral("UID");
    case TagKind::Other: return QStringLiteral("その他 (%1)").arg(row.Tag.Type);
    }
    return QString();
}

// The view shows the time of day (local); the date and milliseconds are in the tool tip
// and the CSV.
QString LocalTimeText(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("HH:mm:ss")); }
QString LocalDateTimeText(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

}  // namespace

TagModel::TagModel(QObject* parent)
    : QAbstractTableModel(parent), m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    // The timer runs only while there is something to show: an idle window with no
    // tags never wakes for the table.
    m_timer.setInterval(UpdateIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &TagModel::OnTick);
}

bool TagModel::AddFrame(const QByteArray& frame)
{
    const std::optional<TagRead> tag = ParseTagReport(frame);
    if (!tag)
        return false;
    m_table.Add(*tag, m_clock());
    m_dirty = true;
    m_countedSinceTick = true;
    // Starting an active QTimer restarts its interval, so frames coming faster than
    // UpdateIntervalMs would keep it from ever firing.
    if (!m_timer.isActive())
        m_timer.start();
    if (m_table.Reads() == 1)
        emit countingStarted();
    return true;
}

void TagModel::Clear()
{
    m_table.Clear();
    m_dirty = true;
    const bool paused = m_paused;
    m_paused = false;  // a cleared table is shown empty at once, paused or not
    Publish();
    m_paused = paused;
}

// Ending a pause publishes at once instead of waiting for the next tick, so the reads counted
// meanwhile appear together.
void TagModel::SetPaused(bool paused)
{
    m_paused = paused;
    if (!paused)
        Publish();
}

void TagModel::SetStaleAfterMs(qint64 ms)
{
    m_staleAfterMs = ms;
    // Stale marks are worked out in data on each request, so announcing the two affected roles is
    // enough, during a pause too.
    if (!m_shown.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1), {StaleRole, Qt::ForegroundRole});
}

void TagModel::OnTick()
{
    const qint64 now = m_clock();
    if (m_paused && m_countedSinceTick) {
        m_countedSinceTick = false;
        emit countedWhilePaused();
    }
    // Rates depend on the time as well as on reads: with rows shown and the last publish at 5000,
    // the first tick at 6000 or later publishes without new reads.
    if (m_dirty || (!m_shown.empty() && now - m_lastPublishMs >= IdleRefreshMs))
        Publish();
    // During a pause Publish returns early and leaves m_dirty set, so the timer keeps running
    // while counted reads wait to be shown.
    if (!m_dirty && m_shown.empty())
        m_timer.stop();  // nothing shown, nothing new: the next read starts it again
}

TagTotals TagModel::TotalsAt(qint64 nowMs) const
{
    TagTotals t;
    t.Unique = m_table.Unique();
    t.Reads = m_table.Reads();
    t.ReadsPerSecond = m_table.ReadsPerSecond(nowMs);
    t.DroppedRows = m_table.DroppedRows();
    return t;
}

void TagModel::Publish()
{
    if (m_paused)
        return;
    // Time and flag are set before the model signals, because views may call data from within
    // them.
    m_shownAtMs = m_clock();
    m_lastPublishMs = m_shownAtMs;
    m_dirty = false;
    const std::vector<TagRow>& rows = m_table.Rows();
    const int before = int(m_shown.size());
    if (m_table.Generation() != m_shownGeneration || int(rows.size()) < before) {
        // Rows left the table: the view's rows no longer line up with the copy's.
        beginResetModel();
        m_shown = rows;
        m_shownGeneration = m_table.Generation();
        endResetModel();
    } else {
        // Within one generation, rows are taken to keep their places and new ones to stand at the
        // end: going from 3 rows to 5 inserts rows 3 and 4, then reports rows 0 to 2 as changed.
        if (int(rows.size()) > before) {
            beginInsertRows(QModelIndex(), before, int(rows.size()) - 1);
            m_shown = rows;
            endInsertRows();
        } else {
            m_shown = rows;
        }
        if (before > 0)
            emit dataChanged(index(0, 0), index(before - 1, ColumnCount - 1));
    }
    // The totals must be stored before published goes out, so that its receivers find them
    // matching the rows.
    m_shownTotals = TotalsAt(m_shownAtMs);
    emit published();
}

int TagModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_shown.size()); }

int TagModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant TagModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_shown.size()))
        return QVariant();
    const TagRow& row = m_shown[size_t(index.row())];
    // With a limit of 5000, a row last seen at 12000 is stale in a copy taken at 17000, but not at
    // 16999.
    if (role == StaleRole)
        return m_shownAtMs - row.LastSeenMs >= m_staleAfterMs;
    if (role == Qt::ToolTipRole && (index.column() == FirstSeenColumn || index.column() == LastSeenColumn))
        return LocalDateTimeText(index.column() == FirstSeenColumn ? row.FirstSeenMs : row.LastSeenMs);
    if (role == Qt::TextAlignmentRole)
        return index.column() >= CountColumn ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    if (role != Qt::DisplayRole && role != SortRole)
        return QVariant();
    // Sorting gets raw numbers, since as text "10.0" would come before "9.5".
    const bool sorting = role == SortRole;
    switch (index.column()) {
    case KindColumn: return KindText(row);
    case IdColumn: return HexText(row.Tag.Id);
    case TidColumn: return HexText(row.Tag.Tid);
    case CountColumn: return row.Count;
    case FirstSeenColumn: return sorting ? QVariant(row.FirstSeenMs) : QVariant(LocalTimeText(row.FirstSeenMs));
    case LastSeenColumn: return sorting ? QVariant(row.LastSeenMs) : QVariant(LocalTimeText(row.LastSeenMs));
    case RateColumn: {
        const double rate = row.Recent.PerSecond(m_shownAtMs);
        return sorting ? QVariant(rate) : QVariant(QString::number(rate, 'f', 1));
    }
    default: return QVariant();
    }
}

QVariant TagModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::ToolTipRole && section == RateColumn)
        return QStringLiteral("直近10秒の1秒あたりの読取回数");
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case KindColumn: return QStringLiteral("種類");
    case IdColumn: return QStringLiteral("ID");
    case TidColumn: return QStringLiteral("TID");
    case CountColumn: return QStringLiteral("回数");
    case FirstSeenColumn: return QStringLiteral("最初");
    case LastSeenColumn: return QStringLiteral("最後");
    case RateColumn: return QStringLiteral("回/秒");
    default: return QVariant();
    }
}

// Exports the shown copy, so during a pause the file holds the paused rows. A short write returns
// false. QByteArray::number ignores the locale, so the rate keeps its dot and adds no extra comma.
bool TagModel::WriteCsv(QIODevice& device) const
{
    QByteArray out = "kind,type,id,tid,count,firstSeen,lastSeen,readsPerSecond\r\n";
    for (const TagRow& row : m_shown) {
        out += TagKindName(row.Tag.Kind).toUtf8() + ',' + QByteArray::number(row.Tag.Type) + ','
               + row.Tag.Id.toHex().toUpper() + ',' + row.Tag.Tid.toHex().toUpper() + ','
               + QByteArray::number(row.Count) + ',' + UtcTimeText(row.FirstSeenMs).toUtf8() + ','
               + UtcTimeText(row.LastSeenMs).toUtf8() + ',' + QByteArray::number(row.Recent.PerSecond(m_shownAtMs), 'f', 1)
               + "\r\n";
    }
    return device.write(out) == out.size();
}
