#pragma once
// A link object on a real pseudo-terminal: the test plays the board on the master
// side, the link opens the slave through QSerialPort. A 50 ms timer drives the
// assembler as the main window's tick timer does, and the link's errors show as the
// window's boxes.
#include "connect/linkboxes.h"
#include "link/logmemo.h"
#include "link/boardlink.h"
#include "link/userprompt.h"
#include "support/recordingprompt.h"
#include "support/testsupport.h"

#include <QTimer>
#include <memory>

class PtyLinkFixture {
public:
    explicit PtyLinkFixture(const QString& iniPath = {});
    ~PtyLinkFixture();

    // Writes bytes to the link after delayMs (0: at the next event-loop turn).
    void ReplyLater(const QByteArray& bytes, int delayMs = 0);
    // Bytes the link has sent so far (drains the master side).
    QByteArray Sent(int timeoutMs = 200) { return pty.read(timeoutMs); }

    RecordingPrompt prompt;
    PtyPair pty;
    StringListMemo memo;
    std::unique_ptr<BoardLink> link;
    QTimer timer1;
};
