/*
 * Runs a BoardLink on a pseudo-terminal's slave path and ticks it every 50 ms, while the test
 * writes the replies on the master side.
 */
#include "support/linkfixture.h"

PtyLinkFixture::PtyLinkFixture(const QString& iniPath)
{
    LinkConfig c;
    c.TransportKind = TransportSerial;
    c.PortName = pty.slavePath();
    if (!iniPath.isEmpty())
        c.ComDebug = ReadComDebugSection(iniPath);
    link = std::make_unique<BoardLink>(c, &memo);
    ShowLinkErrorBoxes(*link);  // as the window does
    timer1.setInterval(50);
    timer1.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer1, &QTimer::timeout, link.get(), &BoardLink::TimerTick);
    timer1.start();
}

PtyLinkFixture::~PtyLinkFixture()
{
    timer1.stop();
    link.reset();
}

void PtyLinkFixture::ReplyLater(const QByteArray& bytes, int delayMs)
{
    // The link is the timer's context object, so a reply still pending when the link is destroyed
    // is dropped.
    QTimer::singleShot(delayMs, link.get(), [this, bytes] { pty.write(bytes); });
}
