/*
 * Keeps the tags in front of the simulated reader and works out which of their reads are due. Tags
 * given singly, drawn from a seed or read from JSON all pass through Add, which keeps the tag list
 * and its two counters in step by index. TakeDue computes from the total elapsed time how many
 * reads each tag should have had and hands out those not taken yet, so a late call catches up.
 * SentJson reports the totals.
 */
#include "sim/tagpopulation.h"

#include "sim/unsolicited.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cmath>

namespace sim {

namespace {

// TagFromJson enforces this length; Add takes a tag as it is.
constexpr int UidBytes = 8;

// Where in its period a tag's first read falls: spread by the golden ratio, so a
// population of equal rates does not answer in one burst.
double Phase(size_t index) { return std::fmod(double(index) * 0.6180339887, 1.0); }

// Reads of tag at enter + (k + phase) / rate, k = 0, 1, ...: those at or before t,
// and before leave (a read exactly at leave is not made: the tag has gone).
qint64 ReadsScheduled(const PopulationTag& tag, size_t index, double t)
{
    // A negative LeaveSeconds means that the tag stays. Once a tag has gone, its end is frozen at
    // the leave time and the number of reads stops growing.
    const bool gone = tag.LeaveSeconds >= 0 && t >= tag.LeaveSeconds;
    const double end = gone ? tag.LeaveSeconds : t;
    // In units of reads since the first one. With index 0 (phase 0), enter 1, rate 2 and t = 2.2
    // this is 2.4, which makes 3 reads: at 1.0, 1.5 and 2.0.
    const double span = (end - tag.EnterSeconds) * tag.Rate - Phase(index);
    // Covers both a tag that has not entered yet and one still waiting for its first read.
    if (span < 0)
        return 0;
    const double whole = std::floor(span);
    // The 1 counts the read at k = 0. It is dropped when a read falls exactly on the leave time:
    // enter 1, leave 2 and rate 2 give 2 reads, at 1.0 and 1.5.
    return qint64(whole) + ((gone && whole == span) ? 0 : 1);
}

QByteArray ReportOf(const PopulationTag& tag, uint8_t adr)
{
    if (tag.TagKind == PopulationTag::Kind::Uid)
        return UidFrame(adr, tag.Id);
    // The reader reports an empty user-data field before the TID.
    return tag.Tid.isEmpty() ? TagReport8(adr, tag.Id) : TagReport8(adr, tag.Id, QByteArray(""), tag.Tid);
}

// A missing key or a value that is no string reads as empty text, which the pattern accepts, so
// out becomes empty and the result is true. Callers that need bytes must check the size.
bool HexField(const QJsonObject& o, const char* key, QByteArray& out, QString& why)
{
    const QString text = o.value(QLatin1String(key)).toString();
    // Tested first because fromHex skips characters that are not hex instead of failing.
    static const QRegularExpression hex(QStringLiteral("^([0-9A-Fa-f]{2})*$"));
    if (!hex.match(text).hasMatch()) {
        why = QStringLiteral("\"%1\": expected hex bytes, got \"%2\"").arg(QLatin1String(key), text);
        return false;
    }
    out = QByteArray::fromHex(text.toLatin1());
    return true;
}

// An absent key leaves out as it was, so the caller's default stands. As negative numbers are
// refused, a file can say "never leaves" only by omitting "leave".
bool Seconds(const QJsonObject& o, const char* key, double& out, QString& why)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return true;
    if (!v.isDouble() || v.toDouble() < 0) {
        why = QStringLiteral("\"%1\": expected seconds from 0").arg(QLatin1String(key));
        return false;
    }
    out = v.toDouble();
    return true;
}

bool Rate(const QJsonObject& o, double& out, QString& why)
{
    const QJsonValue v = o.value(QStringLiteral("rate"));
    if (v.isUndefined())
        return true;
    if (!v.isDouble() || v.toDouble() <= 0 || v.toDouble() > 1000) {
        why = QStringLiteral("\"rate\": expected reads per second above 0, at most 1000");
        return false;
    }
    out = v.toDouble();
    return true;
}

bool TagFromJson(const QJsonObject& o, PopulationTag& tag, QString& why)
{
    // The presence of "uid" alone decides the kind; "uii" and "tid" are then not read.
    if (o.contains(QStringLiteral("uid"))) {
        tag.TagKind = PopulationTag::Kind::Uid;
        if (!HexField(o, "uid", tag.Id, why))
            return false;
        if (tag.Id.size() != UidBytes) {
            why = QStringLiteral("\"uid\": expected 8 bytes");
            return false;
        }
    } else {
        if (!HexField(o, "uii", tag.Id, why) || !HexField(o, "tid", tag.Tid, why))
            return false;
        // This is also where a tag without "uii" is refused, as HexField lets it pass.
        if (tag.Id.isEmpty() || tag.Id.size() > 64 || tag.Tid.size() > 64) {
            why = QStringLiteral("\"uii\": expected 1 to 64 bytes, \"tid\" at most 64");
            return false;
        }
    }
    if (!Rate(o, tag.Rate, why) || !Seconds(o, "enter", tag.EnterSeconds, why) || !Seconds(o, "leave", tag.LeaveSeconds, why))
        return false;
    // Equal times are refused as well. The test asks for the key because without it LeaveSeconds
    // still holds its default.
    if (o.contains(QStringLiteral("leave")) && tag.LeaveSeconds <= tag.EnterSeconds) {
        why = QStringLiteral("\"leave\" must be after \"enter\"");
        return false;
    }
    return true;
}

}  // namespace

// The three vectors must grow together, since one index addresses all of them. That index also
// sets the tag's phase, so the order of adding affects when tags are read.
void TagPopulation::Add(const PopulationTag& tag)
{
    m_tags.push_back(tag);
    m_taken.push_back(0);
    m_sent.push_back(0);
}

void TagPopulation::AddRandom(int count, double rate, bool withTid, quint32 seed)
{
    // One generator serves all tags in turn, so leaving out the TIDs also changes the identifiers
    // from the second tag on.
    QRandomGenerator random(seed);
    for (int k = 0; k < count; ++k) {
        PopulationTag tag;
        tag.Id = QByteArray::fromHex("e280");
        tag.Tid = withTid ? QByteArray::fromHex("e2801160") : QByteArray();
        // Two fixed bytes and ten random ones; the TID below gets four of each.
        while (tag.Id.size() < 12)
            tag.Id.append(char(random.bounded(256)));
        while (withTid && tag.Tid.size() < 8)
            tag.Tid.append(char(random.bounded(256)));
        tag.Rate = rate;
        Add(tag);
    }
}

bool TagPopulation::AddFromJson(const QByteArray& json, QString& why)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (!doc.isObject()) {
        why = error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("expected a JSON object");
        return false;
    }
    const QJsonObject root = doc.object();
    // Collected here and added only after the whole document has been checked, so a refusal leaves
    // the population unchanged.
    std::vector<PopulationTag> tags;
    const QJsonArray list = root.value(QStringLiteral("tags")).toArray();
    for (int k = 0; k < list.size(); ++k) {
        PopulationTag tag;
        if (!TagFromJson(list[k].toObject(), tag, why)) {
            why = QStringLiteral("tag %1: %2").arg(k + 1).arg(why);
            return false;
        }
        tags.push_back(tag);
    }
    const QJsonObject random = root.value(QStringLiteral("random")).toObject();
    const int count = random.value(QStringLiteral("count")).toInt(0);
    double rate = 1;
    // The message depends on why being empty when the count is the culprit, so callers must pass
    // it in empty.
    if (count < 0 || count > 100000 || !Rate(random, rate, why)) {
        why = QStringLiteral("random: ") + (why.isEmpty() ? QStringLiteral("\"count\": expected 0 to 100000") : why);
        return false;
    }
    PopulationTag times;
    if (!Seconds(random, "enter", times.EnterSeconds, why) || !Seconds(random, "leave", times.LeaveSeconds, why)
        || (random.contains(QStringLiteral("leave")) && times.LeaveSeconds <= times.EnterSeconds)) {
        why = QStringLiteral("random: ") + (why.isEmpty() ? QStringLiteral("\"leave\" must be after \"enter\"") : why);
        return false;
    }
    for (const PopulationTag& tag : tags)
        Add(tag);
    // AddRandom takes no times, so they are set afterwards, from this index on; tags added earlier
    // keep theirs.
    const size_t first = m_tags.size();
    AddRandom(count, rate, random.value(QStringLiteral("tid")).toBool(true),
              quint32(random.value(QStringLiteral("seed")).toInt(1)));
    for (size_t k = first; k < m_tags.size(); ++k) {
        m_tags[k].EnterSeconds = times.EnterSeconds;
        m_tags[k].LeaveSeconds = times.LeaveSeconds;
    }
    return true;
}

// elapsedMs is the time since the start, not since the last call. The reads come grouped by tag,
// not sorted by time.
QList<TagPopulation::Read> TagPopulation::TakeDue(qint64 elapsedMs, uint8_t adr)
{
    QList<Read> due;
    const double t = double(elapsedMs) / 1000.0;
    for (size_t k = 0; k < m_tags.size(); ++k) {
        const qint64 scheduled = ReadsScheduled(m_tags[k], k, t);
        // With 3 reads scheduled and 1 taken, two are appended. If none is new the loop does not
        // run.
        for (; m_taken[k] < scheduled; ++m_taken[k]) {
            due.append(Read{int(k), ReportOf(m_tags[k], adr)});
            ++m_sent[k];
        }
    }
    return due;
}

// One entry per tag in the order of adding, so two tags with the same identifier are listed
// separately.
QJsonObject TagPopulation::SentJson() const
{
    QJsonArray tags;
    qint64 reads = 0;
    for (size_t k = 0; k < m_tags.size(); ++k) {
        QJsonObject o;
        o.insert(QStringLiteral("kind"), m_tags[k].TagKind == PopulationTag::Kind::Uid ? QStringLiteral("uid") : QStringLiteral("uii"));
        o.insert(QStringLiteral("id"), QString::fromLatin1(m_tags[k].Id.toHex().toUpper()));
        o.insert(QStringLiteral("count"), m_sent[k]);
        reads += m_sent[k];
        tags.append(o);
    }
    QJsonObject root;
    root.insert(QStringLiteral("reads"), reads);
    root.insert(QStringLiteral("tags"), tags);
    return root;
}

}  // namespace sim
