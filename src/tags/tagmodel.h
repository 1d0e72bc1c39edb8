#pragma once
// The tag table as a Qt table model: fed by whole received frames (the link's
// frameReceived), shown by a view that only displays it. What the view shows is a copy
// of the counting table taken at most UpdateIntervalMs apart, so a reader sending a
// thousand reads a second costs the view ten updates a second. Paused, the copy stays
// as it is while the reads are still counted; resuming shows them all.
#include "tags/tagtable.h"

#include <QAbstractTableModel>
#include <QTimer>

#include <functional>

class QIODevice;

struct TagTotals {
    int Unique = 0;
    qint64 Reads = 0;
    double ReadsPerSecond = 0;
    qint64 DroppedRows = 0;
};

class TagModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { KindColumn, IdColumn, TidColumn, CountColumn, FirstSeenColumn, LastSeenColumn, RateColumn, ColumnCount };
    enum Role {
        SortRole = Qt::UserRole + 1,  // numbers and times as numbers, texts as texts
        StaleRole,                    // true: not seen for StaleAfterMs when the copy was taken
    };
    static constexpr int UpdateIntervalMs = 100;
    using Clock = std::function<qint64()>;  // ms since the epoch, UTC

    explicit TagModel(QObject* parent = nullptr);

    // Tests give their own clock; the default is the system's.
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    // Counts the frame when it is a well-formed tag report; true when it was one.
    bool AddFrame(const QByteArray& frame);

    void Clear();
    void SetPaused(bool paused);
    // The refresh timer runs only while there are reads to show or rows to keep fresh.
    bool IsRefreshing() const { return m_timer.isActive(); }
    bool IsPaused() const { return m_paused; }
    void SetStaleAfterMs(qint64 ms);
    qint64 StaleAfterMs() const { return m_staleAfterMs; }
    void SetMaxRows(int maxRows) { m_table.SetMaxRows(maxRows); m_dirty = true; }

    // Takes a new copy of the counting table now (unless paused); the timer calls it.
    void Publish();
    // What the view shows, and what is counted.
    TagTotals ShownTotals() const { return m_shownTotals; }
    const TagTable& Counted() const { return m_table; }

    // The rows shown, as CSV: UTF-8, a header line, times in ISO 8601 UTC. False when
    // the device did not take every byte.
    bool WriteCsv(QIODevice& device) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // A new copy is shown (totals, rows, greying may all have changed).
    void published();
    // Paused, reads were counted since the last tick (at most every UpdateIntervalMs):
    // the view says that counting goes on, with the total counted.
    void countedWhilePaused();
    // The first report was counted (since the model was made or cleared).
    void countingStarted();

private:
    void OnTick();
    TagTotals TotalsAt(qint64 nowMs) const;

    TagTable m_table;
    std::vector<TagRow> m_shown;
    quint64 m_shownGeneration = 0;
    qint64 m_shownAtMs = 0;
    TagTotals m_shownTotals;
    qint64 m_lastPublishMs = 0;
    qint64 m_staleAfterMs = 5000;
    bool m_paused = false;
    bool m_dirty = false;
    bool m_countedSinceTick = false;  // while paused, for countedWhilePaused
    Clock m_clock;
    QTimer m_timer;
};
