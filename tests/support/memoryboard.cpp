/*
 * Plays a board on one end of an in-memory transport pair. Bytes from the link go through the
 * assembler; a finished frame is recorded, announced by signal and then answered by the model,
 * subject to planned faults, delays and restart silence. Replies go back through the single-shot
 * timers of Send, so the link gets them from the event loop.
 */
#include "support/memoryboard.h"

#include "connect/linkboxes.h"
#include "support/testsupport.h"

#include <QTimer>

MemoryBoard::MemoryBoard()
{
    auto [board, link] = MemoryTransport::Pair();
    m_end = std::move(board);
    m_linkEnd = std::move(link);
    m_end->setObjectName(QStringLiteral("memory board"));
    m_linkEnd->setObjectName(QStringLiteral("memory link"));
    connect(m_end.get(), &Transport::received, this, &MemoryBoard::Received);
    m_end->Open();
    m_silentUntil = QDeadlineTimer(0);
}

std::unique_ptr<Transport> MemoryBoard::TakeLinkEnd()
{
    // Leaves m_linkEnd null, so a second call, or OpenLink after this one, gets no transport.
    return std::move(m_linkEnd);
}

std::unique_ptr<BoardLink> MemoryBoard::OpenLink(LogMemo* memo, const LinkOptions& options)
{
    auto link = std::make_unique<BoardLink>(TakeLinkEnd(), options, memo);
    link->OpenLink();
    return link;
}

bool MemoryBoard::waitForRequests(int count, int timeoutMs)
{
    // The count runs from the last clearReceived, not from this call, so frames already received
    // satisfy it at once.
    return WaitFor([this, count] { return m_requests.size() >= count; }, timeoutMs);
}

void MemoryBoard::Send(const QByteArray& bytes, int delayMs)
{
    QTimer::singleShot(delayMs, this, [this, bytes] { m_end->Write(bytes); });
}

void MemoryBoard::Received(const QByteArray& bytes)
{
    for (char c : bytes) {
        const FrameAssembler::Event event = m_assembler.Feed(uint8_t(c));
        if (event != FrameAssembler::Event::GoodFrame && event != FrameAssembler::Event::BadFrame)
            continue;
        const QByteArray frame(reinterpret_cast<const char*>(m_assembler.FrameBuffer), m_assembler.FrameLength());
        m_requests.append(frame);
        emit requestReceived(frame);
        Answer(frame, event == FrameAssembler::Event::GoodFrame);
    }
}

void MemoryBoard::Answer(const QByteArray& frame, bool sumOk)
{
    // Returning before the fault plan is consulted means a request that meets silence takes no
    // planned fault.
    if (!Answering || !m_silentUntil.hasExpired())
        return;
    const sim::Fault fault = m_faults.take(sim::RequestKey::Of(frame));
    const sim::Exchange exchange = sim::HandleUnderFault(m_model, frame, sumOk, fault);
    // There is no connection to close or reset in memory: those faults only swallow
    // the answer, as on a pseudo-terminal.
    int at = AnswerDelayMs;
    // Pauses add up and writes are scheduled at the running total: with a start of 5 ms, the steps
    // pause 20, write A, pause 10, write B send A at 25 ms and B at 35 ms.
    for (const sim::DeliveryStep& step : sim::PlanDelivery(exchange.Reply, fault, exchange.ReplyDelayMs)) {
        if (step.kind == sim::DeliveryStep::Kind::Pause)
            at += step.ms;
        else if (step.kind == sim::DeliveryStep::Kind::Write)
            Send(step.bytes, at);
    }
    // The silence counts from the handling of the request and holds back only answers to later
    // ones; writes scheduled above still go out.
    if (exchange.SilenceAfterMs > 0)
        m_silentUntil = QDeadlineTimer(exchange.SilenceAfterMs);
}

MemoryLinkFixture::MemoryLinkFixture(const LinkOptions& options)
{
    link = std::make_unique<BoardLink>(board.TakeLinkEnd(), options, &memo);
    ShowLinkErrorBoxes(*link);  // as the window does
    link->OpenLink();
    timer1.setInterval(50);
    timer1.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer1, &QTimer::timeout, link.get(), &BoardLink::TimerTick);
    timer1.start();
}

MemoryLinkFixture::~MemoryLinkFixture()
{
    timer1.stop();
    link.reset();
}

QByteArray PlayedBoardFixture::Sent(int timeoutMs)
{
    WaitFor([this] { return board.Requests().size() > m_seen; }, timeoutMs);
    QByteArray bytes;
    // With m_seen at 2 and four requests recorded, frames 2 and 3 are joined and m_seen ends at 4.
    for (; m_seen < board.Requests().size(); ++m_seen)
        bytes += board.Requests().at(m_seen);
    return bytes;
}
