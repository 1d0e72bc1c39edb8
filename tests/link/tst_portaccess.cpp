// Why a port did not open: the texts added to the open-failure box, what the
// device's permissions say, and the box of the link for a held port.
#include "connect/linkboxes.h"
#include "link/portaccess.h"
#include "link/boardlink.h"
#include "support/linktestaccess.h"
#include "support/recordingprompt.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

// Lets a test column store the enum and QFETCH read it back; it has to stand at file scope, ahead
// of the first use.
Q_DECLARE_METATYPE(PortAccess::Problem)

class TestPortAccess : public QObject {
    Q_OBJECT
private slots:
    void texts_data();
    void texts();
    void deviceFiles();
    void deviceTheUserCannotOpen();
    void portHeldByAnotherProgramSaysBusy();
};

void TestPortAccess::texts_data()
{
    QTest::addColumn<PortAccess::Problem>("problem");
    QTest::addColumn<QString>("group");
    // Fragments the text has to contain, not the full wording. An empty list means that the text
    // itself must be empty.
    QTest::addColumn<QStringList>("mustSay");
    using P = PortAccess::Problem;
    QTest::newRow("nothing to add") << P::None << QStringLiteral("dialout") << QStringList{};
    QTest::newRow("permission: device, group, the command, log in again")
        << P::Permission << QStringLiteral("dialout")
        << QStringList{"/dev/ttyUSB0", "所有グループ: dialout", "sudo usermod -aG dialout $USER", "ログインし直して"};
    // A second group name shows that the command is put together from the group passed in and is
    // not fixed to dialout.
    QTest::newRow("permission with another group") << P::Permission << QStringLiteral("uucp")
                                                   << QStringList{"sudo usermod -aG uucp $USER"};
    QTest::newRow("busy") << P::Busy << QString() << QStringList{"/dev/ttyUSB0", "使用中"};
    QTest::newRow("missing") << P::Missing << QString() << QStringList{"/dev/ttyUSB0", "見つかりません"};
}

void TestPortAccess::texts()
{
    QFETCH(PortAccess::Problem, problem);
    QFETCH(QString, group);
    QFETCH(QStringList, mustSay);
    const QString text = PortAccessText({problem, QStringLiteral("/dev/ttyUSB0"), group});
    // Works both ways: a problem with fragments must give some text, and None must give nothing to
    // add to the box.
    QCOMPARE(text.isEmpty(), mustSay.isEmpty());
    for (const QString& s : mustSay)
        QVERIFY2(text.contains(s), qPrintable(text));
    // Joining a group helps only against missing rights, so the busy and missing texts must not
    // suggest it.
    if (problem != PortAccess::Problem::Permission)
        QVERIFY(!text.contains(QStringLiteral("usermod")));
}

void TestPortAccess::deviceFiles()
{
#ifdef Q_OS_WIN
    QSKIP("device files and groups are POSIX");
#else
    // A bare name is looked up under /dev, while an absolute path is kept as it is.
    QCOMPARE(PortDevicePath(QStringLiteral("ttyUSB0")), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(PortDevicePath(QStringLiteral("/tmp/tty-kb05")), QStringLiteral("/tmp/tty-kb05"));
    // A relative path names the working folder's file, never one under /dev.
    QCOMPARE(QDir::cleanPath(PortDevicePath(SystemPortName(QStringLiteral("./tty-kb05")))),
             QDir::current().absoluteFilePath(QStringLiteral("tty-kb05")));
    // Ordinary files take the place of devices here, since the inspection is given just a path and
    // an error code. The folder and its files are removed when dir goes out of scope.
    QTemporaryDir dir;
    const QString node = dir.filePath(QStringLiteral("tty-open"));
    QFile f(node);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // A device we may open: a refused open means someone else holds it.
    QCOMPARE(InspectPortAccess(node, QSerialPort::PermissionError).problem, PortAccess::Problem::Busy);
    // The same file with a general open error gives no problem to explain, yet the group is still
    // filled in.
    QCOMPARE(InspectPortAccess(node, QSerialPort::OpenError).problem, PortAccess::Problem::None);
    QVERIFY(!InspectPortAccess(node, QSerialPort::OpenError).group.isEmpty());
    QCOMPARE(InspectPortAccess(dir.filePath(QStringLiteral("gone")), QSerialPort::DeviceNotFoundError).problem,
             PortAccess::Problem::Missing);
#endif
}

void TestPortAccess::deviceTheUserCannotOpen()
{
#ifdef Q_OS_WIN
    QSKIP("device files and groups are POSIX");
#else
    // Root passes the permission bits, so mode 000 would not make the file count as forbidden.
    if (::geteuid() == 0)
        QSKIP("running as root, who may open any device; the texts are checked by texts()");
    QTemporaryDir dir;
    const QString node = dir.filePath(QStringLiteral("ttyLOCKED"));
    QFile f(node);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(QFile::setPermissions(node, QFileDevice::Permissions{}));  // mode 000
    // deviceFiles() passes this same error code and gets Busy. The file's mode makes the
    // difference: if the user may open the file, somebody else must hold it; if not, the rights
    // are the cause.
    const PortAccess access = InspectPortAccess(node, QSerialPort::PermissionError);
    QCOMPARE(access.problem, PortAccess::Problem::Permission);
    QVERIFY(!access.group.isEmpty());
    // The link's own box says it, with the command for the file's group.
    RecordingPrompt prompt;
    LinkConfig c;
    c.PortName = node;
    BoardLink link(MakeTransport(c), LinkOptionsOf(c), nullptr);
    ShowLinkErrorBoxes(link);  // the window's boxes, attached before the port opens
    link.OpenLink();
    QVERIFY(!link.IsLinkOpen());
    // Exactly one box: the advice is part of the open-failure box and does not open a second one.
    QCOMPARE(prompt.boxes.size(), 1);
    QVERIFY2(prompt.boxes[0].text.contains(QStringLiteral("sudo usermod -aG %1 $USER").arg(access.group)),
             qPrintable(prompt.boxes[0].text));
#endif
}

void TestPortAccess::portHeldByAnotherProgramSaysBusy()
{
    QUENBO_REQUIRE_PTY();
    PtyPair pty;
    QVERIFY(pty.ok());
    // This test plays the other program itself. The holder keeps the port open until the end of
    // the function, so the link's attempt below meets a port in use.
    QSerialPort holder;
    holder.setPortName(pty.slavePath());
    QVERIFY(holder.open(QIODevice::ReadWrite));
    RecordingPrompt prompt;
    LinkConfig c;
    c.PortName = pty.slavePath();
    BoardLink link(MakeTransport(c), LinkOptionsOf(c), nullptr);
    ShowLinkErrorBoxes(link);
    link.OpenLink();
    // Has to come before the box checks, because a link that did open has no failure to show.
    if (link.IsLinkOpen())
        QSKIP("this system lets a second program open a held pseudo-terminal (no lock, no exclusive mode)");
    QCOMPARE(prompt.boxes.size(), 1);
    QVERIFY2(prompt.boxes[0].text.contains(QStringLiteral("使用中")), qPrintable(prompt.boxes[0].text));
    // The user may open this terminal, as the holder just did, so advice about groups would be
    // misleading.
    QVERIFY(!prompt.boxes[0].text.contains(QStringLiteral("usermod")));
}

QTEST_GUILESS_MAIN(TestPortAccess)
#include "tst_portaccess.moc"
