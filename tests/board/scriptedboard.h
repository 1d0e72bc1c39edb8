#pragma once
// A scripted interface board on one end of an in-memory pair: it cuts the tool's
// frames with the same assembler the link uses, records each request's DATA and
// answers from a table keyed by the exact request DATA. A request without an entry
// gets no answer (a silent board).
#include "frame/frame.h"
#include "frame/frameassembler.h"
#include "link/memorytransport.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTimer>
#include <memory>

class ScriptedBoard {
public:
    explicit ScriptedBoard(std::unique_ptr<MemoryTransport> end) : m_end(std::move(end))
    {
        QObject::connect(m_end.get(), &Transport::received, m_end.get(),
                         [this](const QByteArray& bytes) { ReadRequests(bytes); });
        m_end->Open();
    }

    // Answers a request whose DATA is exactly `request` with the given bytes.
    void Answer(const QByteArray& request, const QByteArray& reply) { m_replies.insert(request, reply); }
    void Forget(const QByteArray& request) { m_replies.remove(request); }
    // Bytes the board sends unasked.
    void Send(const QByteArray& bytes) { m_end->Write(bytes); }

    // An ACK frame from the board with the given DATA.
    static QByteArray Ack(const QByteArray& data) { return *BuildFrame(0x00, frame::ACK, data); }
    static QByteArray Nack(uint8_t code = 0x05) { return *BuildFrame(0x00, frame::NACK, QByteArray(1, char(code))); }

    QList<QByteArray> requests;  // DATA of every request received, in order
    QList<QByteArray> frames;    // the whole frames

private:
    void ReadRequests(const QByteArray& bytes)
    {
        for (char c : bytes) {
            if (m_assembler.Feed(uint8_t(c)) != FrameAssembler::Event::GoodFrame)
                continue;
            const QByteArray f(reinterpret_cast<const char*>(m_assembler.FrameBuffer), m_assembler.FrameLength());
            const QByteArray data = f.mid(4, uint8_t(f[3]));
            frames.append(f);
            requests.append(data);
            const auto it = m_replies.constFind(data);
            if (it != m_replies.constEnd()) {
                const QByteArray reply = *it;
                // Answer from the event loop, as a device would after a moment.
                QTimer::singleShot(5, m_end.get(), [this, reply] { m_end->Write(reply); });
            }
        }
    }

    std::unique_ptr<MemoryTransport> m_end;
    FrameAssembler m_assembler;
    QHash<QByteArray, QByteArray> m_replies;
};
