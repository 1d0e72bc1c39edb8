/*
 * Counts the tag reads a board session reports and prints them as a table or as JSON. Attach
 * subscribes to the session, Count adds each read to the table and with JSON also prints it as a
 * line, and Run keeps the event loop going and prints the totals at the end. Attach has to come
 * before Run, since it starts both the counting and the clock.
 */
#include "cli/tagmonitor.h"

#include "cli/untilstopped.h"
#include "frame/bytetext.h"
#include "board/boardsession.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace {

// A tag without a TID gets null, so a reader of the JSON can tell it from a TID with content.
QJsonValue TidJson(const QByteArray& tid)
{
    return tid.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(HexText(tid));
}

// The numeric type is added only for the kind Other, where the kind name alone does not tell which
// type was reported.
void AddKind(QJsonObject& o, const TagRead& tag)
{
    o.insert(QStringLiteral("kind"), TagKindName(tag.Kind));
    if (tag.Kind == TagKind::Other)
        o.insert(QStringLiteral("type"), tag.Type);
}

// Pads with spaces but never cuts: text longer than the width pushes the rest of its row to the
// right.
QString Column(const QString& text, int width) { return text.leftJustified(width); }

}  // namespace

void TagMonitor::Attach(BoardSession& session)
{
    // The clock starts here and not in Run, so the reported seconds also cover the time spent
    // opening the connection, as the counted reads do.
    m_clock.start();
    // Tag reports are never secret; the session names a tag only for a well-formed
    // report ('l' or 'I'), never for an ACK received while a password answer was due.
    QObject::connect(&session, &BoardSession::TagReported, &session, [this](const TagRead& tag) { Count(tag); });
}

void TagMonitor::Count(const TagRead& tag)
{
    // One time for both uses, so the printed line and the table's entry for this read agree.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    m_table.Add(tag, now);
    // Ends with a plain newline, so a burst of reads does not flush once per line; Run flushes at
    // every poll.
    if (m_options.Json)
        m_out << QJsonDocument(TagReadJson(tag, now)).toJson(QJsonDocument::Compact) << '\n';
}

void TagMonitor::Run()
{
    RunUntilStopped(m_options.Seconds, [this] { m_out.flush(); });
    // Without an earlier Attach the clock is not valid, and the time is given as 0.
    const double seconds = m_clock.isValid() ? double(m_clock.elapsed()) / 1000.0 : 0.0;
    if (m_options.Json)
        m_out << QJsonDocument(TagTableJson(m_table, seconds)).toJson(QJsonDocument::Compact) << Qt::endl;
    else
        m_out << TagTableText(m_table, seconds) << Qt::flush;
}

QJsonObject TagReadJson(const TagRead& tag, qint64 ms)
{
    QJsonObject o;
    AddKind(o, tag);
    o.insert(QStringLiteral("id"), HexText(tag.Id));
    o.insert(QStringLiteral("tid"), TidJson(tag.Tid));
    o.insert(QStringLiteral("time"), UtcTimeText(ms));
    return o;
}

QJsonObject TagTableJson(const TagTable& table, double seconds)
{
    QJsonArray tags;
    for (const TagRow& row : table.Rows()) {
        QJsonObject o;
        AddKind(o, row.Tag);
        o.insert(QStringLiteral("id"), HexText(row.Tag.Id));
        o.insert(QStringLiteral("tid"), TidJson(row.Tag.Tid));
        o.insert(QStringLiteral("count"), row.Count);
        o.insert(QStringLiteral("firstSeen"), UtcTimeText(row.FirstSeenMs));
        o.insert(QStringLiteral("lastSeen"), UtcTimeText(row.LastSeenMs));
        tags.append(o);
    }
    QJsonObject root;
    root.insert(QStringLiteral("reads"), table.Reads());
    root.insert(QStringLiteral("unique"), table.Unique());
    // Rounded to tenths: 12.34 becomes 123.4, then 123, then 12.3.
    root.insert(QStringLiteral("seconds"), std::round(seconds * 10) / 10);
    // The field is present only when rows were dropped; a missing field means none were.
    if (table.DroppedRows() > 0)
        root.insert(QStringLiteral("droppedRows"), table.DroppedRows());
    root.insert(QStringLiteral("tags"), tags);
    return root;
}

QString TagTableText(const TagTable& table, double seconds)
{
    // The minimums are the lengths of the headings "ID" and "TID". Each byte takes two hex digits,
    // so a 12-byte ID needs 24 characters and its column is 26 wide with the gap.
    int idWidth = 2, tidWidth = 3;
    for (const TagRow& row : table.Rows()) {
        idWidth = std::max(idWidth, int(row.Tag.Id.size()) * 2);
        tidWidth = std::max(tidWidth, int(row.Tag.Tid.size()) * 2);
    }
    QString text = Column(QStringLiteral("KIND"), 7) + Column(QStringLiteral("ID"), idWidth + 2)
                   + Column(QStringLiteral("TID"), tidWidth + 2) + QStringLiteral("%1  FIRST SEEN (UTC)          LAST SEEN (UTC)\n").arg(QStringLiteral("COUNT"), 8);
    for (const TagRow& row : table.Rows()) {
        text += Column(TagKindName(row.Tag.Kind), 7) + Column(HexText(row.Tag.Id), idWidth + 2)
                + Column(HexText(row.Tag.Tid), tidWidth + 2)
                + QStringLiteral("%1  %2  %3\n").arg(row.Count, 8).arg(UtcTimeText(row.FirstSeenMs), UtcTimeText(row.LastSeenMs));
    }
    text += QStringLiteral("%1 reads, %2 unique tags in %3 s").arg(table.Reads()).arg(table.Unique()).arg(seconds, 0, 'f', 1);
    if (table.DroppedRows() > 0)
        text += QStringLiteral(" (%1 rows not seen longest dropped)").arg(table.DroppedRows());
    return text + QLatin1Char('\n');
}
