// libFuzzer target: the tag path, from a received frame to the tag table and its model.
// The input is a script of steps; each step's first byte picks what it does:
//   0  a frame as given (LEN bytes follow their length byte)
//   1  an 'l' report around the DATA that follows (STX, SUM and CR put in place, so
//      the parser sees well-formed frames as well)
//   2  a UID frame 'I' around the DATA that follows
//   3  a frame of the CMD byte that follows, around the DATA after it
//   4  the clock moves on (or back a little: the system clock may be set back)
//   5  a new row cap
//   6  the table is cleared
//   7  the model publishes its copy (or pauses / resumes) and writes its CSV
// The first byte of the input is the starting row cap: small caps drop rows often.
//
// Checked after every step:
//  - a tag's identifiers are bytes of its frame's DATA, never past the ETX;
//  - the table holds at most its row cap;
//  - counts stay consistent: every row's count is the reads of its tag since the row
//    was added, and the rows' counts plus the reads of the dropped rows make the total.
#include "frame/frame.h"
#include "tags/tagmodel.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <cstdlib>

namespace {
struct World {
    int argc = 1;
    char name[8] = "fuzz";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
};

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool AtEnd() const { return m_at >= m_size; }
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    QByteArray Bytes(int n)
    {
        const size_t take = std::min(size_t(n), m_size - std::min(m_at, m_size));
        QByteArray out(reinterpret_cast<const char*>(m_data + m_at), qsizetype(take));
        m_at += take;
        return out;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

QString KeyOf(const TagRead& tag)
{
    return QString::number(int(tag.Kind)) + QLatin1Char(':') + QString::number(tag.Type) + QLatin1Char(':')
           + QString::fromLatin1(tag.Id.toHex());
}

// The identifiers of the tag the parser found are bytes of the frame's DATA.
void CheckWithinFrame(const QByteArray& frame, const TagRead& tag)
{
    Check(IsCompleteFrame(frame));
    const QByteArray data = frame.mid(4, uint8_t(frame[3]));
    Check(!tag.Id.isEmpty());
    Check(tag.Id.size() + tag.Tid.size() < data.size());
    switch (tag.Kind) {
    case TagKind::Uii:
        // Type, UII length, UII: the first field.
        Check(uint8_t(data[0]) == 8 && uint8_t(data[1]) == tag.Id.size() && data.mid(2, tag.Id.size()) == tag.Id);
        Check(tag.Tid.isEmpty() || data.indexOf(tag.Tid, 2 + tag.Id.size()) >= 0);
        break;
    case TagKind::Uid: {
        Check(frame[2] == 'I' && tag.Id.size() == 8 && tag.Tid.isEmpty());
        QByteArray sent = data.mid(1, 8);  // last UID byte first
        std::reverse(sent.begin(), sent.end());
        Check(sent == tag.Id);
        break;
    }
    case TagKind::Other:
        Check(tag.Type == uint8_t(data[0]) && tag.Type < 8 && data.mid(1) == tag.Id && tag.Tid.isEmpty());
        break;
    }
}

// What the table must hold: the reads of every tag since its row was added.
struct Shadow {
    QHash<QString, qint64> counts;
    qint64 droppedReads = 0;
    qint64 droppedRows = 0;

    void Clear() { *this = Shadow(); }
    // Rows the table no longer has were dropped for the cap, with their reads.
    void Follow(const TagTable& table)
    {
        QHash<QString, qint64> kept;
        for (const TagRow& row : table.Rows())
            kept.insert(KeyOf(row.Tag), row.Count);
        for (auto it = counts.begin(); it != counts.end();) {
            if (kept.contains(it.key())) {
                ++it;
                continue;
            }
            droppedReads += it.value();
            ++droppedRows;
            it = counts.erase(it);
        }
    }
};

void CheckTable(const TagTable& table, int maxRows, const Shadow& shadow)
{
    Check(table.Unique() == int(table.Rows().size()));
    Check(table.Unique() <= maxRows);
    Check(table.DroppedRows() == shadow.droppedRows);
    qint64 sum = 0;
    QHash<QString, int> seen;
    for (const TagRow& row : table.Rows()) {
        const QString key = KeyOf(row.Tag);
        Check(!seen.contains(key));  // one row per tag
        seen.insert(key, 1);
        Check(row.Count >= 1 && row.Count == shadow.counts.value(key, -1));
        Check(row.FirstSeenMs <= row.LastSeenMs);
        sum += row.Count;
    }
    Check(int(seen.size()) == shadow.counts.size());
    Check(sum + shadow.droppedReads == table.Reads());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World* world = new World;
    (void)world;
    Input in(data, size);
    qint64 now = 1'780'000'000'000;  // a realistic time since the epoch, in ms
    TagModel model;
    model.SetClock([&now] { return now; });
    int maxRows = 1 + in.Byte() % 48;
    model.SetMaxRows(maxRows);
    Shadow shadow;

    while (!in.AtEnd()) {
        const uint8_t step = in.Byte();
        QByteArray frame;
        switch (step % 8) {
        case 0: frame = in.Bytes(in.Byte()); break;
        case 1: frame = *BuildFrame(0, 'l', in.Bytes(in.Byte())); break;
        case 2: frame = *BuildFrame(0, 'I', in.Bytes(in.Byte())); break;
        case 3: {
            const uint8_t cmd = in.Byte();
            frame = *BuildFrame(step >> 3, cmd, in.Bytes(in.Byte()));
            break;
        }
        case 4: {
            const uint8_t by = in.Byte();
            now += (by & 0x80) ? -qint64(by & 0x7F) * 7 : qint64(by) * 113;
            continue;
        }
        case 5:
            maxRows = 1 + in.Byte() % 48;
            model.SetMaxRows(maxRows);
            shadow.Follow(model.Counted());
            CheckTable(model.Counted(), maxRows, shadow);
            continue;
        case 6:
            model.Clear();
            shadow.Clear();
            CheckTable(model.Counted(), maxRows, shadow);
            Check(model.rowCount() == 0 && model.ShownTotals().Reads == 0);
            continue;
        case 7: {
            const uint8_t what = in.Byte();
            if (what & 1)
                model.SetPaused(!model.IsPaused());
            model.Publish();
            if (!model.IsPaused()) {
                Check(model.rowCount() == model.Counted().Unique());
                Check(model.ShownTotals().Reads == model.Counted().Reads());
            }
            for (int r = 0; r < model.rowCount(); ++r)
                for (int c = 0; c < model.columnCount(); ++c)
                    (void)model.data(model.index(r, c));
            QBuffer csv;
            csv.open(QIODevice::WriteOnly);
            Check(model.WriteCsv(csv));
            Check(csv.data().count('\n') == 1 + model.rowCount());
            continue;
        }
        }

        const std::optional<TagRead> tag = ParseTagReport(frame);
        Check(model.AddFrame(frame) == tag.has_value());
        if (!tag)
            continue;
        CheckWithinFrame(frame, *tag);
        shadow.Follow(model.Counted());
        ++shadow.counts[KeyOf(*tag)];
        CheckTable(model.Counted(), maxRows, shadow);
    }
    return 0;
}
