#pragma once
// A population of tags in front of the simulated reader: each tag is read at its own
// rate while it is in the field, from the time it enters until it leaves. The reader
// reports every read as the board would pass it on: an 'l' report of type 8 (UII,
// with the TID when the tag has one) or an ISO 15693 UID frame 'I'. The population
// keeps the count of every read it reported, so a test can check what a tool counted.
//
// Given as options (a number of random tags at one rate) or as a small JSON file:
//   {"random": {"count": 50, "rate": 2, "tid": true, "seed": 7, "enter": 0, "leave": 30},
//    "tags": [{"uii": "E2801160AA01", "tid": "E2003412", "rate": 5, "enter": 0, "leave": 10},
//             {"uid": "E004015012345678", "rate": 1, "enter": 4}]}
// rate is reads per second, enter and leave are seconds from the start; a tag without
// "leave" stays.
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

namespace sim {

struct PopulationTag {
    enum class Kind { Uii, Uid };
    Kind TagKind = Kind::Uii;
    QByteArray Id;           // UII, or the UID's eight bytes most significant first
    QByteArray Tid;          // empty: the tag reports none
    double Rate = 1;         // reads per second
    double EnterSeconds = 0;
    double LeaveSeconds = -1;  // negative: never leaves
};

class TagPopulation {
public:
    void Add(const PopulationTag& tag);
    // count random ISO 18000-3 mode 3 tags (12-byte UIIs starting E2, 8-byte TIDs when
    // withTid), each read rate times a second; the same seed gives the same tags.
    void AddRandom(int count, double rate, bool withTid, quint32 seed);
    // The file's tags added; false with why on a bad file.
    bool AddFromJson(const QByteArray& json, QString& why);

    const std::vector<PopulationTag>& Tags() const { return m_tags; }
    bool IsEmpty() const { return m_tags.empty(); }

    // The reads due up to elapsedMs since the start that were not taken yet, as frames
    // for the board ID adr. Each read counts as sent when it is taken; a read no tool
    // was there to hear is lost, as on a real reader, and taken off the count with Unsend.
    struct Read {
        int Tag;
        QByteArray Frame;
    };
    QList<Read> TakeDue(qint64 elapsedMs, uint8_t adr);
    void Unsend(int tag) { --m_sent[size_t(tag)]; }
    qint64 SentCount(int tag) const { return m_sent[size_t(tag)]; }
    // {"reads": N, "tags": [{"kind": "uii"|"uid", "id": "...", "count": n}]}
    QJsonObject SentJson() const;

private:
    std::vector<PopulationTag> m_tags;
    std::vector<qint64> m_taken;  // reads of the schedule taken
    std::vector<qint64> m_sent;   // reads delivered
};

}  // namespace sim
