// The session as the only way to the link: its taps (frames both ways, the tags the
// reader reports, the waits) follow whichever link it holds, an opening's errors reach
// whoever listens before Open, and over TCP it tells why no board was reached. The
// service menu's single queries give back what the log got for them.
#include "board/boardsession.h"
#include "frame/frame.h"
#include "link/boardlink.h"
#include "link/logmemo.h"
#include "link/transportfactory.h"
#include "support/memoryboard.h"
#include "support/recordingprompt.h"
#include "support/testsupport.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

#include <memory>

namespace {
QByteArray UiiReport(const char* hex)
{
    const QByteArray uii = QByteArray::fromHex(hex);
    return *BuildFrame(0x00, 'l', QByteArray("\x08", 1) + char(uii.size()) + uii);
}
}  // namespace

class TestSessionLink : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_log = std::make_unique<AppLog>(&m_memo);
        m_session = std::make_unique<BoardSession>(*m_log);
    }
    void cleanup() { m_session.reset(); }

    void tapsFollowTheLinkInHand()
    {
        // Two boards, one after the other: only the link the session holds now speaks
        // through its signals, each frame once.
        MemoryBoard first;
        MemoryBoard second;
        QSignalSpy sent(m_session.get(), &BoardSession::FrameSent);
        QSignalSpy received(m_session.get(), &BoardSession::FrameReceived);
        QSignalSpy tags(m_session.get(), &BoardSession::TagReported);
        QSignalSpy waiting(m_session.get(), &BoardSession::WaitingChanged);
        QVERIFY(m_session->Open(first.OpenLink(&m_memo)));
        QVERIFY(m_session->Open(second.OpenLink(&m_memo)));
        QCOMPARE(m_session->LinkStatus(), LinkState::Open);

        QVERIFY(m_session->ReadModeWord());
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.at(0).at(1).toBool(), false);
        QCOMPARE(received.count(), 1);
        QVERIFY(waiting.count() >= 2);
        QCOMPARE(waiting.first().at(0).toBool(), true);
        QCOMPARE(waiting.last().at(0).toBool(), false);
        QVERIFY(!m_session->IsWaiting());

        // A report, a UID, an answer with no tag and the same report again: three tags.
        second.Send(UiiReport("E2801160AA01") + *BuildFrame(0, 'I', QByteArray::fromHex("000102030405060708"))
                    + *BuildFrame(0, '0', QByteArray::fromHex("01")) + UiiReport("E2801160AA01"));
        first.Send(UiiReport("E2801160BB02"));  // the link let go of: nobody hears it
        QTRY_COMPARE(received.count(), 5);
        QTest::qWait(20);
        QCOMPARE(received.count(), 5);
        QCOMPARE(tags.count(), 3);
        QCOMPARE(tags.at(0).at(0).value<TagRead>().Id, QByteArray::fromHex("E2801160AA01"));
        QCOMPARE(tags.at(1).at(0).value<TagRead>().Kind, TagKind::Uid);
    }

    void openingErrorsReachEarlyListeners()
    {
        // The port's error is said while Open runs: a caller that shows it (a box, an
        // error line) listens first and learns why the port did not open.
        QSignalSpy errors(m_session.get(), &BoardSession::LinkErrorOccurred);
        LinkConfig c;
        c.PortName = QStringLiteral("/dev/quenbo-no-such-port");
        QVERIFY(!m_session->Open(c, &m_memo));
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).value<LinkError>(), LinkError::NotFound);
        QCOMPARE(m_session->PortName(), c.PortName);
        QVERIFY(!m_session->IsOpen());
        QCOMPARE(m_session->State(), SessionState::Closed);
    }

    void tellsWhyNoBoardCameOverTcp()
    {
        // A port nobody listens on: refused, in the line the log and the command line
        // show; a listening peer that never answers: a connection that was up.
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress::LocalHost));
        const quint16 closedPort = taken.serverPort();
        taken.close();
        LinkConfig c;
        SetTcpClient(c, QStringLiteral("127.0.0.1"), closedPort);
        LinkOptions o = LinkOptionsOf(c);
        o.Times.LinkStateMs = 400;
        QVERIFY(!m_session->Open(c, o, &m_memo));
        QCOMPARE(m_session->ConnectionWaitMs(), 400);
        const TcpNoBoard refused = m_session->NoBoardOverTcp(c);
        QCOMPARE(refused.kind, TcpNoBoard::Kind::Refused);
        QCOMPARE(TcpNoBoardLine(refused),
                 QStringLiteral("no board reached over TCP at 127.0.0.1:%1: connection refused").arg(closedPort));

        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        SetTcpClient(c, QStringLiteral("127.0.0.1"), silent.serverPort());
        QVERIFY(m_session->Open(c, o, &m_memo));
        QCOMPARE(m_session->NoBoardOverTcp(c).kind, TcpNoBoard::Kind::Unanswered);
    }

    void queriesGiveTheirAnswer_data()
    {
        QTest::addColumn<int>("espItem");  // -1: the MAC address query
        QTest::addColumn<bool>("answering");
        QTest::newRow("MAC address") << -1 << true;
        QTest::newRow("ESP32 item 0") << 0 << true;
        QTest::newRow("MAC address, silent board") << -1 << false;
        QTest::newRow("ESP32 item 0, silent board") << 0 << false;
    }
    void queriesGiveTheirAnswer()
    {
        QFETCH(int, espItem);
        QFETCH(bool, answering);
        MemoryBoard board;
        board.Answering = answering;
        m_session->Options().Times.AnswerMs = 100;
        QVERIFY(m_session->Open(board.OpenLink(&m_memo)));
        m_memo.lines.clear();
        const QueryAnswer answer
            = espItem < 0 ? m_session->Query(ServiceQuery::MacAddress) : m_session->QueryEspInfo(espItem);
        QCOMPARE(answer.Answered, answering);
        QCOMPARE(answer.Lines.size(), 1);
        if (answering)
            QVERIFY2(!answer.Lines.first().startsWith(QLatin1String("NG")), qPrintable(answer.Lines.first()));
        else
            QCOMPARE(answer.Lines.first(), QStringLiteral("NG"));
        // The same line as the log's, which stays as it was.
        QVERIFY2(m_memo.lines.contains(answer.Lines.first()), qPrintable(m_memo.lines.join(QLatin1Char('\n'))));
    }

private:
    RecordingPrompt m_prompt;
    StringListMemo m_memo;
    std::unique_ptr<AppLog> m_log;
    std::unique_ptr<BoardSession> m_session;
};

QTEST_MAIN(TestSessionLink)
#include "tst_sessionlink.moc"
