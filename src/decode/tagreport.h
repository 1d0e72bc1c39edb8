#pragma once
// The tag a report frame names, as data: the reader's 'l' reports (an ISO 18000-3
// mode 3 tag with its UII and, when reported, its TID; or a tag of another type with
// its bytes) and the ISO 15693 UID frame 'I'. The decoder's lines explain the same
// frames for the log; this is what counts reads.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

enum class TagKind : uint8_t {
    Uii,    // ISO 18000-3 mode 3 ('l' of type 8)
    Uid,    // ISO 15693 ('I')
    Other,  // the other tag types of the 'l' report (0 to 7)
};

struct TagRead {
    TagKind Kind = TagKind::Other;
    uint8_t Type = 0;   // the 'l' report's tag type; 0 for a UID frame
    QByteArray Id;      // UII, UID (most significant byte first) or the other type's bytes
    QByteArray Tid;     // empty when the report carries none
};

// The tag of one whole frame (STX .. CR), or nothing when the frame is no tag report
// or a malformed one: a field running past the ETX, an empty UII, a UID frame with
// fewer than eight UID bytes. Debug output ('l' with a type above 8) names no tag.
std::optional<TagRead> ParseTagReport(const QByteArray& frame);

// "uii", "uid", "other": the names of the command line's JSON and the CSV.
QString TagKindName(TagKind kind);
