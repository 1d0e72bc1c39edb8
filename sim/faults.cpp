/*
 * Faults are set per request pattern and act in two stages around the board model.
 * ParseFaultOption turns option text into entries of a FaultPlan; take() picks the entry for a
 * request and uses up one of its counted drops, so it is to be called once per request. That Fault
 * then tells HandleUnderFault what the board executes and answers, and PlanDelivery how the
 * answer's bytes reach the line. Drops are looked at only in the second stage, so they do not keep
 * a request from being executed.
 */
#include "sim/faults.h"

#include "frame/frame.h"

#include <QStringList>

#include <algorithm>

namespace sim {

namespace {

bool Matches(const RequestKey& pattern, const RequestKey& request)
{
    return (pattern.Cmd < 0 || pattern.Cmd == request.Cmd) && (pattern.Sub < 0 || pattern.Sub == request.Sub)
           && (pattern.Item < 0 || pattern.Item == request.Item);
}

// The weights give each set of fixed fields its own score, and a fixed Item outranks Cmd and Sub
// together (4 against 3). Parsed keys score 0 for *, 1 for E, 3 for E03 and 7 for E03.01.
int Specificity(const RequestKey& pattern)
{
    return (pattern.Cmd >= 0 ? 1 : 0) + (pattern.Sub >= 0 ? 2 : 0) + (pattern.Item >= 0 ? 4 : 0);
}

bool SameKey(const RequestKey& a, const RequestKey& b) { return a.Cmd == b.Cmd && a.Sub == b.Sub && a.Item == b.Item; }

bool ParseHexByte(const QString& text, int& value)
{
    QString t = text.trimmed();
    if (t.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        t = t.mid(2);
    bool ok = false;
    const uint v = t.toUInt(&ok, 16);
    if (!ok || t.isEmpty() || v > 0xFF)
        return false;
    value = int(v);
    return true;
}

// E03.01 gives Cmd 0x45, Sub 3 and Item 1; fields not written keep matching everything. An Item
// needs a Sub before it, since E.01 has an empty first part, which ParseHexByte refuses. On
// failure the key may be half filled.
bool ParseKey(const QString& text, RequestKey& key)
{
    key = RequestKey{};
    if (text == QStringLiteral("*") || text.compare(QStringLiteral("all"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.isEmpty() || text[0].unicode() < 0x21 || text[0].unicode() > 0x7E)
        return false;
    key.Cmd = text[0].unicode();
    QString rest = text.mid(1);
    if (rest.isEmpty())
        return true;
    const QStringList parts = rest.split(QLatin1Char('.'));
    if (parts.size() > 2 || !ParseHexByte(parts[0], key.Sub))
        return false;
    return parts.size() == 1 || ParseHexByte(parts[1], key.Item);
}

bool ParseCount(const QString& text, int& value)
{
    bool ok = false;
    value = text.toInt(&ok, 10);
    return ok && value >= 0;
}

bool ApplyFaultAction(const QString& action, Fault& f, QString* error)
{
    const int eq = action.indexOf(QLatin1Char('='));
    const QString name = (eq < 0 ? action : action.left(eq)).trimmed().toLower();
    const QString value = eq < 0 ? QString() : action.mid(eq + 1).trimmed();
    const bool hasValue = eq >= 0;
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(action, why);
        return false;
    };
    int n = 0;
    if (name == QStringLiteral("delay")) {
        if (!ParseCount(value, n))
            return fail(QStringLiteral("expected delay=MS"));
        f.delay(n);
    } else if (name == QStringLiteral("split")) {
        const QStringList parts = value.split(QLatin1Char('/'));
        // The gap is optional: split=20 means pieces of 20 bytes, 10 ms apart. Size 0 is refused
        // because PlanDelivery takes it as no splitting.
        int gap = 10;
        if (!ParseCount(parts[0], n) || n < 1 || parts.size() > 2 || (parts.size() == 2 && !ParseCount(parts[1], gap)))
            return fail(QStringLiteral("expected split=BYTES/MS"));
        f.split(n, gap);
    } else if (name == QStringLiteral("drop")) {
        if (hasValue && !ParseCount(value, n))
            return fail(QStringLiteral("expected drop or drop=COUNT"));
        f.drop(hasValue ? n : -1);
    } else if (name == QStringLiteral("badsum")) {
        f.corruptSum();
    } else if (name == QStringLiteral("nack")) {
        if (!ParseHexByte(value, n))
            return fail(QStringLiteral("expected nack=HH (hex error code)"));
        f.nack(uint8_t(n));
    } else if (name == QStringLiteral("garbage")) {
        QByteArray bytes = Fault::DefaultGarbage();
        if (hasValue) {
            bytes = QByteArray::fromHex(value.toLatin1());
            if (bytes.isEmpty() || bytes.size() * 2 != value.size())
                return fail(QStringLiteral("expected garbage=HEXBYTES"));
        }
        f.garbage(bytes);
    } else if (name == QStringLiteral("truncate")) {
        if (hasValue && (!ParseCount(value, n) || n < 1))
            return fail(QStringLiteral("expected truncate=BYTES"));
        f.truncate(hasValue ? n : 2);
    } else if (name == QStringLiteral("close")) {
        f.closeLink();
    } else if (name == QStringLiteral("reset")) {
        f.resetLink();
    } else if (name == QStringLiteral("alter")) {
        f.alter();
    } else if (name == QStringLiteral("ack")) {
        const QByteArray bytes = QByteArray::fromHex(value.toLatin1());
        if (bytes.size() * 2 != value.size())
            return fail(QStringLiteral("expected ack=HEXBYTES (empty for an ACK without data)"));
        f.ack(bytes);
    } else if (name == QStringLiteral("echo")) {
        if (!hasValue || !ParseCount(value, n) || n > frame::MaxData)
            return fail(QStringLiteral("expected echo=BYTES (0 for an ACK without data)"));
        f.echo(n);
    } else {
        return fail(QStringLiteral("unknown fault"));
    }
    return true;
}

}  // namespace

bool Fault::consumeDrop()
{
    if (DropAll)
        return true;
    if (DropFirst > 0) {
        --DropFirst;
        return true;
    }
    return false;
}

// Writes the option syntax in a fixed order, whatever the input order was: a 50 ms delay with NACK
// code 0x44 gives delay=50,nack=44. A counted drop shows what is left after consumeDrop's
// countdown.
QString Fault::Text() const
{
    QStringList parts;
    if (DelayMs > 0)
        parts << QStringLiteral("delay=%1").arg(DelayMs);
    if (ChunkSize > 0)
        parts << QStringLiteral("split=%1/%2").arg(ChunkSize).arg(ChunkGapMs);
    if (DropAll)
        parts << QStringLiteral("drop");
    else if (DropFirst > 0)
        parts << QStringLiteral("drop=%1").arg(DropFirst);
    if (CorruptSum)
        parts << QStringLiteral("badsum");
    if (NackCode >= 0)
        parts << QStringLiteral("nack=") + QStringLiteral("%1").arg(NackCode, 2, 16, QLatin1Char('0')).toUpper();
    if (!Garbage.isEmpty())
        parts << QStringLiteral("garbage=") + QString::fromLatin1(Garbage.toHex()).toUpper();
    if (TruncateBy > 0)
        parts << QStringLiteral("truncate=%1").arg(TruncateBy);
    if (Link == LinkAction::Close)
        parts << QStringLiteral("close");
    if (Link == LinkAction::Reset)
        parts << QStringLiteral("reset");
    if (Alter)
        parts << QStringLiteral("alter");
    if (ReplaceReply)
        parts << QStringLiteral("ack=") + QString::fromLatin1(ReplyData.toHex()).toUpper();
    if (EchoBytes >= 0)
        parts << QStringLiteral("echo=%1").arg(EchoBytes);
    return parts.join(QLatin1Char(','));
}

// Finds the entry or adds an empty one. The reference holds only until another key is added,
// because append may move the entries.
Fault& FaultPlan::at(const RequestKey& pattern)
{
    for (auto& entry : m_entries)
        if (SameKey(entry.first, pattern))
            return entry.second;
    m_entries.append(qMakePair(pattern, Fault{}));
    return m_entries.last().second;
}

Fault FaultPlan::take(const RequestKey& request)
{
    Fault* best = nullptr;
    int bestScore = -1;
    for (auto& entry : m_entries) {
        const int score = Specificity(entry.first);
        // Scores tie only between patterns that fix the same fields, and two of those matching one
        // request would be the same key, which at() keeps single. So entry order does not matter.
        // The best entry is used alone; faults of a broader pattern are not mixed in.
        if (score > bestScore && Matches(entry.first, request)) {
            best = &entry.second;
            bestScore = score;
        }
    }
    if (!best)
        return Fault{};
    Fault applied = *best;
    // The countdown stays in the plan, while the copy carries the verdict for this request alone:
    // with drop=2, the first two calls return DropAll true and the third false.
    applied.DropAll = best->consumeDrop();
    applied.DropFirst = 0;
    return applied;
}

QList<DeliveryStep> PlanDelivery(const QByteArray& answer, const Fault& fault, int boardDelayMs)
{
    QList<DeliveryStep> steps;
    const int delay = boardDelayMs + fault.DelayMs;
    auto pause = [&steps](int ms, bool insideFrame = false) {
        if (ms > 0)
            steps.append(DeliveryStep{DeliveryStep::Kind::Pause, {}, ms, insideFrame});
    };
    if (fault.Link != LinkAction::None) {
        pause(delay);
        steps.append(DeliveryStep{fault.Link == LinkAction::Close ? DeliveryStep::Kind::Close : DeliveryStep::Kind::Reset, {}, 0});
        return steps;
    }
    if (fault.DropAll || answer.isEmpty())
        return steps;

    QByteArray bytes = answer;
    // SUM is found by counting from the end, so it is inverted before truncation moves the end.
    if (fault.CorruptSum && bytes.size() >= 2)
        bytes[bytes.size() - 2] = char(uint8_t(bytes[bytes.size() - 2]) ^ 0xFF);
    // At least one byte stays: truncate=10 on an 8-byte answer cuts 7. Garbage is added
    // afterwards, so it is neither counted nor cut.
    if (fault.TruncateBy > 0)
        bytes.chop(std::min<qsizetype>(fault.TruncateBy, bytes.size() - 1));
    bytes.prepend(fault.Garbage);

    pause(delay);
    if (fault.ChunkSize <= 0) {
        steps.append(DeliveryStep{DeliveryStep::Kind::Write, bytes, 0});
        return steps;
    }
    // With split=10/5, 25 bytes go out as 10, 10 and 5 with two pauses of 5 ms. These are marked
    // as inside the frame so that deliverBetweenFrames queues behind them; the delay before the
    // first piece is not.
    for (qsizetype at = 0; at < bytes.size(); at += fault.ChunkSize) {
        if (at > 0)
            pause(fault.ChunkGapMs, true);
        steps.append(DeliveryStep{DeliveryStep::Kind::Write, bytes.mid(at, fault.ChunkSize), 0});
    }
    return steps;
}

bool ParseFaultOption(const QString& option, FaultPlan& plan, QString* error)
{
    const int colon = option.indexOf(QLatin1Char(':'));
    RequestKey key;
    if (colon < 0 || !ParseKey(option.left(colon).trimmed(), key)) {
        if (error)
            *error = QStringLiteral("%1: expected KEY:ACTION such as E03.01:nack=44").arg(option);
        return false;
    }
    const QStringList actions = option.mid(colon + 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (actions.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1: no fault given").arg(option);
        return false;
    }
    // Starting from a copy of the present fault lets several options for one key add up, and a bad
    // action partway leaves the stored settings as they were.
    Fault f = plan.at(key);
    for (const QString& action : actions)
        if (!ApplyFaultAction(action, f, error))
            return false;
    plan.at(key) = f;
    return true;
}

namespace {

// The request as the board executes it under the "alter" fault: bit 0 of the last
// data byte turned over, SUM made right again.
QByteArray Altered(const QByteArray& frame)
{
    const int len = uint8_t(frame[3]);
    QByteArray data = frame.mid(4, len);
    // A request without data has no byte to turn and runs unaltered; otherwise a last byte of 0x10
    // becomes 0x11.
    if (data.isEmpty())
        return frame;
    data[data.size() - 1] = char(uint8_t(data[data.size() - 1]) ^ 0x01);
    return BuildFrame(uint8_t(frame[1]), uint8_t(frame[2]), data).value_or(frame);
}

}  // namespace

// A link fault or a NACK code keeps the model from executing the request; ack and echo only swap
// the answer afterwards. A request with a wrong SUM goes to handleBadSum unaltered, and ack and
// echo leave its answer alone.
Exchange HandleUnderFault(BoardModel& model, const QByteArray& frame, bool sumOk, const Fault& fault)
{
    Exchange exchange;
    if (fault.Link != LinkAction::None)
        return exchange;
    if (fault.NackCode >= 0)
        exchange.Reply = model.nackFrame(uint8_t(fault.NackCode));  // refused, not executed
    else
        exchange = sumOk ? model.handle(fault.Alter ? Altered(frame) : frame) : model.handleBadSum(frame);
    // The echo takes its data from the request as received, not as altered, and replaces only an
    // ACK, so the model's other answers still show. With 5 data bytes, echo=3 returns the first 3
    // and echo=8 all 5.
    if (fault.ReplaceReply && sumOk)
        exchange.Reply = model.ack(fault.ReplyData);
    else if (fault.EchoBytes >= 0 && sumOk && exchange.Reply.size() > 2 && uint8_t(exchange.Reply[2]) == frame::ACK)
        exchange.Reply = model.ack(frame.mid(4, std::min(int(uint8_t(frame[3])), fault.EchoBytes)));
    return exchange;
}

}  // namespace sim
