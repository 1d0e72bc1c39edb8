// The settings file: defaults, what a writer leaves alone, the fTCPServer rule,
// read-only files and the path beside the executable.
#include "settings/settingsfile.h"
#include "support/testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Reads without QIODevice::Text, so CR LF stays as it is in the file. A file that cannot be opened
// gives an empty string, the same as an empty file. Bytes that are not UTF-8 do not survive this
// conversion, which is why the byte-exact tests compare raw bytes instead.
QString ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Takes its argument by value because replace() changes the array in place. The text must hold
// bare LF only: a line that already ends in CR LF would come out as CR CR LF.
QByteArray Crlf(QByteArray text) { return text.replace("\n", "\r\n"); }

// Every key of "Option" except ComSpeed, as a hand-written file holds them.
const QByteArray OtherOptionKeys = "ComPort=1\nParity=0\nUseUSB=0\nTCPPort=3335\nfTCPServer=1\nTCPServPort=10777\n"
                                   "TCPServAddr=192.168.1.100\nCHK_IFB_TIME=10000\nWaitResetTime1=2000\n"
                                   "WaitResetTime2=1000\nVerifyAfterSave=1\nVerifyWaitTime=15000\nAutoReconnect=1\n";
}  // namespace

// Qt Test finds the private slots by name: a slot ending in _data builds the table, and the slot
// without that ending runs once per row. The tests share no state, since file access goes to a
// temporary folder made inside the running test, so a row cannot see what an earlier one wrote.
class TestSettingsFile : public QObject {
    Q_OBJECT
private slots:
    void firstStartDefaultsAndOptionOnlyWrite();
    void valuesAndFallbacks_data();
    void valuesAndFallbacks();
    void tcpServerFollowsModeFlags();
    void handAddedKeysSurvive();
    void rewriteChangesOnlyChangedValues_data();
    void rewriteChangesOnlyChangedValues();
    void readOnlyAndUncreatableFilesAreSkipped();
    void filesARewriteWouldDamage_data();
    void filesARewriteWouldDamage();
    void comDebugSerialKeysOnlyForSerial();
    void portNames();
    void iniPathBesideExecutable_data();
    void iniPathBesideExecutable();
};

void TestSettingsFile::firstStartDefaultsAndOptionOnlyWrite()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("quenbo.ini"));
    // Starts with a bit other than bit 0 set, so the check below can tell "bit 0 added" (0x41)
    // from "flags overwritten" (0x01).
    uint8_t flags = 0x40;
    OptionSection o = ReadOptionSection(ini, flags);
    QVERIFY(!QFile::exists(ini));  // reading never creates the file
    QCOMPARE(o.ComPort, 1);
    QCOMPARE(o.ComSpeed, 0);
    QCOMPARE(o.UseUSB, 0);
    QCOMPARE(o.TCPPort, 3335);
    QCOMPARE(o.fTCPServer, 1);
    QCOMPARE(o.TCPServPort, 10777);
    QCOMPARE(o.TCPServAddr, QStringLiteral("192.168.1.100"));
    QCOMPARE(o.CHK_IFB_TIME, 10000);
    QCOMPARE(o.WaitResetTime1, 2000);
    QCOMPARE(o.WaitResetTime2, 1000);
    QCOMPARE(o.VerifyAfterSave, 1);
    QCOMPARE(o.VerifyWaitTime, 15000);
    QCOMPARE(o.AutoReconnect, 1);
    QCOMPARE(flags, uint8_t(0x41));  // bit 0 from fTCPServer, the others kept

    const ComDebugSection c = ReadComDebugSection(ini);
    QCOMPARE(c.BaudRate, 19200);
    QCOMPARE(c.ByteSize, 8);
    QCOMPARE(c.fDispCont1, 1);
    QCOMPARE(c.MAX_REC_NO, 200);

    // The first write creates the file. Only the option section may appear in it, although the
    // other section was read just before.
    QVERIFY(WriteOptionSection(ini, o, flags));
    const QString text = ReadAll(ini);
    QVERIFY(text.contains(QStringLiteral("[Option]")));
    QVERIFY(!text.contains(QStringLiteral("ComDebug"), Qt::CaseInsensitive));
    const QStringList keys{"ComPort", "ComSpeed", "Parity", "UseUSB", "TCPPort", "fTCPServer",
                           "TCPServPort", "TCPServAddr", "CHK_IFB_TIME", "WaitResetTime1", "WaitResetTime2",
                           "VerifyAfterSave", "VerifyWaitTime", "AutoReconnect"};
    // Counting the lines with "=" catches a key that is not in the list; the loop after it catches
    // a missing or misplaced one. Both are needed to pin the file down completely.
    int lines = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        lines += line.contains(QLatin1Char('=')) ? 1 : 0;
    QCOMPARE(lines, int(keys.size()));
    // A missing key gives indexOf -1, which is never above last, so it fails the same check as a
    // wrong order, even for the first key.
    int last = -1;
    for (const QString& k : keys) {  // the order the tool has always written them in
        // The added " =" stops a key from matching where it is only the beginning of a longer key.
        const int at = int(text.indexOf(k + QStringLiteral(" =")));
        QVERIFY2(at > last, qPrintable(k));
        last = at;
    }
}

void TestSettingsFile::valuesAndFallbacks_data()
{
    // The remaining columns hold the expected reads. A row that leaves a key or a whole section
    // out expects its default there: 0 for the speed, 0 for IDNo, 19200 baud and flow 0.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("comSpeed");
    QTest::addColumn<int>("idNo");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("flow");
    QTest::newRow("plain values") << QByteArray("[Option]\nComSpeed=4\n[ComDebug]\nIDNo=5\nBaudRate=57600\n") << 4 << 5
                                  << 57600 << 0;
    // Also shows that the reader does not narrow these values: 261 does not fit in a byte and
    // still comes back whole, and flow 5 is returned as it stands, although the writer stores only
    // 1 and 2 unchanged.
    QTest::newRow("case-insensitive keys and sections")
        << QByteArray("[OPTION]\ncomspeed=3\n[comdebug]\nidno=261\nFLOWCONT=5\n") << 3 << 261 << 19200 << 5;
    // A number must be valid as a whole: "1x" gives 0, not 1. The empty baud rate counts as no
    // number and gives 19200, unlike the next row, where a valid number outside the accepted rates
    // gives 9600.
    QTest::newRow("non-integers give defaults") << QByteArray("[Option]\nComSpeed=fast\n[ComDebug]\nIDNo=1x\nBaudRate=\n")
                                                << 0 << 0 << 19200 << 0;
    QTest::newRow("nonstandard baud becomes 9600") << QByteArray("[ComDebug]\nBaudRate=12345\n") << 0 << 0 << 9600 << 0;
    QTest::newRow("blanks around a number") << QByteArray("[Option]\nComSpeed =  2 \n") << 2 << 0 << 19200 << 0;
}

// Both sections are read from the same small file. The flags are passed only because the reader
// requires them; their value is checked in other tests.
void TestSettingsFile::valuesAndFallbacks()
{
    QFETCH(QByteArray, file);
    QFETCH(int, comSpeed);
    QFETCH(int, idNo);
    QFETCH(int, baud);
    QFETCH(int, flow);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("q.ini"));
    WriteAll(ini, file);
    uint8_t flags = 0;
    QCOMPARE(ReadOptionSection(ini, flags).ComSpeed, comSpeed);
    const ComDebugSection c = ReadComDebugSection(ini);
    QCOMPARE(c.IDNo, idNo);
    QCOMPARE(c.BaudRate, baud);
    QCOMPARE(c.FlowCont, flow);
}

void TestSettingsFile::tcpServerFollowsModeFlags()
{
    // Read as server; the board then reports LAN client mode: the file gets 0.
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("q.ini"));
    WriteAll(ini, "[Option]\nfTCPServer=1\nUseUSB=2\n");
    uint8_t flags = 0;
    OptionSection o = ReadOptionSection(ini, flags);
    QCOMPARE(flags, uint8_t(1));
    flags = 0x30;  // board says: LAN client (bit 0 clear)
    // The flag wins over the struct: o still holds fTCPServer 1 from the read, bit 0 is now clear,
    // and the writer puts 0 both in the file and in the caller's o.
    QVERIFY(WriteOptionSection(ini, o, flags));
    QCOMPARE(o.fTCPServer, 0);
    // Starting from all bits set proves that a read also clears bit 0 when the file says 0, and
    // leaves the other seven alone: 0xFF becomes 0xFE.
    uint8_t again = 0xFF;
    QCOMPARE(ReadOptionSection(ini, again).fTCPServer, 0);
    QCOMPARE(again, uint8_t(0xFE));
}

// The file lacks most option keys, so this write has to insert lines. They must land after
// ComPort=7 and before [Extra]; the two multi-line checks would break if a line were put anywhere
// inside the parts they cover. ComPort=7 also keeps its form without blanks, as its value did not
// change.
void TestSettingsFile::handAddedKeysSurvive()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("q.ini"));
    WriteAll(ini, "; my notes\n[Option]\nMyKey=keep me\nComPort=7\n[Extra]\nA=1\n[ComDebug]\nIDNo=3\n");
    uint8_t flags = 0;
    OptionSection o = ReadOptionSection(ini, flags);
    o.ComSpeed = 4;
    QVERIFY(WriteOptionSection(ini, o, flags));
    const QString text = ReadAll(ini);
    QVERIFY(text.startsWith(QStringLiteral("; my notes\n[Option]\nMyKey=keep me\nComPort=7\n")));
    QVERIFY(text.contains(QStringLiteral("[Extra]\nA=1\n[ComDebug]\nIDNo=3\n")));
    QVERIFY(text.contains(QStringLiteral("ComSpeed = 4")));  // a key the file lacked is added
}

void TestSettingsFile::rewriteChangesOnlyChangedValues_data()
{
    // The file before, the speed the tool then writes, and the file it must become:
    // byte for byte, only the changed value's line (or a missing key) differs.
    QTest::addColumn<QByteArray>("before");
    // ComSpeed is the only field the test changes. The rows hold the other keys through
    // OtherOptionKeys, because the writer adds keys it misses and these would show up as further
    // differences. Rows that drop a key do so to test that adding.
    QTest::addColumn<int>("comSpeed");
    QTest::addColumn<QByteArray>("after");
    const QByteArray extra = "[Extra]\nA=1\n";
    QTest::newRow("nothing changed: no byte changes")
        << QByteArray("; mine\n[Option]\nComSpeed = 2\n" + OtherOptionKeys + extra) << 2
        << QByteArray("; mine\n[Option]\nComSpeed = 2\n" + OtherOptionKeys + extra);
    QTest::newRow("comments, unknown keys and sections kept")
        << QByteArray("# top\n[Option]\n; the line speed\nComSpeed=2\nMyKey=keep me\n" + OtherOptionKeys + "; tail\n" + extra)
        << 4
        << QByteArray("# top\n[Option]\n; the line speed\nComSpeed=4\nMyKey=keep me\n" + OtherOptionKeys + "; tail\n" + extra);
    // Only the digit is replaced: the indent, the two blanks after "=" and the trailing blank and
    // tab are still there afterwards.
    QTest::newRow("blanks around a changed value kept")
        << QByteArray("[Option]\n  ComSpeed =  2 \t\n" + OtherOptionKeys) << 3
        << QByteArray("[Option]\n  ComSpeed =  3 \t\n" + OtherOptionKeys);
    // Changing the first line instead would have no effect on the next read, which would still
    // return 2 from the later line. The match ignores case, and the key keeps its own spelling.
    QTest::newRow("duplicate key: the line the reader takes (the last) changes")
        << QByteArray("[Option]\nComSpeed=1\n" + OtherOptionKeys + "COMSPEED=2\n") << 4
        << QByteArray("[Option]\nComSpeed=1\n" + OtherOptionKeys + "COMSPEED=4\n");
    // The same rule across sections. The second [option] holds a single key, yet nothing is added
    // to it, since the other keys are present in the first.
    QTest::newRow("section twice: the key is read from the second")
        << QByteArray("[Option]\nComSpeed=2\n" + OtherOptionKeys + extra + "[option]\ncomspeed=3\n") << 4
        << QByteArray("[Option]\nComSpeed=2\n" + OtherOptionKeys + extra + "[option]\ncomspeed=4\n");
    // Shift_JIS bytes are no UTF-8: a rewrite of the whole file turned them into
    // replacement characters, even in a key the tool reads (TCPServAddr).
    QByteArray sjis = "[Option]\nComSpeed=2\n" + OtherOptionKeys + "[Extra]\nName=\x93\xfa\x96\x7b\n";
    // Puts bytes that are not UTF-8 into a key the writer handles itself, so the row covers a
    // known key with an unchanged value as well as the foreign section.
    sjis.replace("TCPServAddr=192.168.1.100", "TCPServAddr=\x83\x65\x83\x58\x83\x67");
    // The expected text is built from a copy, since replace() would otherwise alter sjis itself,
    // which is also the input.
    QTest::newRow("Shift_JIS bytes in other keys") << sjis << 4 << QByteArray(sjis).replace("ComSpeed=2", "ComSpeed=4");
    QByteArray crlf = "[Option]\nComSpeed=2\n" + OtherOptionKeys + "\n" + extra;
    // Drops a key from the middle of the list. It comes back after AutoReconnect, not at its old
    // place, with its default 15000 and in the "key = value" form, and stays above the blank line
    // that separates [Extra].
    crlf.replace("VerifyWaitTime=15000\n", "");
    QTest::newRow("CR LF file: a missing key goes after its section's last key, with CR LF")
        << Crlf(crlf) << 4
        << Crlf(QByteArray(crlf).replace("ComSpeed=2", "ComSpeed=4")
                    .replace("AutoReconnect=1\n", "AutoReconnect=1\nVerifyWaitTime = 15000\n"));
    // A byte order mark, as Windows editors save UTF-8, is no part of the first line:
    // the file is written, and the mark stays where it was.
    const QByteArray bom = "\xEF\xBB\xBF";
    QTest::newRow("UTF-8 BOM kept")
        << QByteArray(bom + "[Option]\nComSpeed=2\n" + OtherOptionKeys) << 4
        << QByteArray(bom + "[Option]\nComSpeed=4\n" + OtherOptionKeys);
    // Crlf() is applied to the key list alone because the literals here already carry CR LF.
    QByteArray bomComment = bom + "; mine\r\n[Option]\r\nComSpeed=2\r\n" + Crlf(OtherOptionKeys);
    bomComment.replace("VerifyWaitTime=15000\r\n", "");
    QTest::newRow("UTF-8 BOM before a comment, CR LF, a missing key added")
        << bomComment << 3
        << QByteArray(bomComment).replace("ComSpeed=2", "ComSpeed=3")
               .replace("AutoReconnect=1\r\n", "AutoReconnect=1\r\nVerifyWaitTime = 15000\r\n");
    // The unfinished line is ended first, then comes a blank line and the section with its full
    // set of keys in the fixed order. Values are the defaults, apart from the speed 4 set by the
    // test.
    QTest::newRow("missing section added at the end (last line without line end)")
        << QByteArray("; notes\n[ComDebug]\nIDNo=3") << 4
        << QByteArray("; notes\n[ComDebug]\nIDNo=3\n\n[Option]\nComPort = 1\nComSpeed = 4\nParity = 0\nUseUSB = 0\n"
                      "TCPPort = 3335\nfTCPServer = 1\nTCPServPort = 10777\nTCPServAddr = 192.168.1.100\n"
                      "CHK_IFB_TIME = 10000\nWaitResetTime1 = 2000\nWaitResetTime2 = 1000\nVerifyAfterSave = 1\n"
                      "VerifyWaitTime = 15000\nAutoReconnect = 1\n");
}

void TestSettingsFile::rewriteChangesOnlyChangedValues()
{
    QFETCH(QByteArray, before);
    QFETCH(int, comSpeed);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("q.ini"));
    WriteAll(ini, before);
    // The read sets bit 0 from fTCPServer, 1 in these rows by value or default, so the write finds
    // nothing to change in that key.
    uint8_t flags = 0;
    OptionSection o = ReadOptionSection(ini, flags);
    o.ComSpeed = comSpeed;
    QVERIFY(WriteOptionSection(ini, o, flags));
    QCOMPARE(ReadBytes(ini), after);
    // The byte comparison shows which line changed; this read shows that it is the line the reader
    // uses.
    QCOMPARE(ReadOptionSection(ini, flags).ComSpeed, comSpeed);
}

void TestSettingsFile::readOnlyAndUncreatableFilesAreSkipped()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("q.ini"));
    const QByteArray original("[Option]\nComPort=3\n");
    WriteAll(ini, original);
    QFile::setPermissions(ini, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    uint8_t flags = 0;
    OptionSection o = ReadOptionSection(ini, flags);
    // A changed value is needed here: with nothing to change, an untouched file would prove
    // little.
    o.ComPort = 9;
    QVERIFY(!WriteOptionSection(ini, o, flags));
    QVERIFY(!WriteComDebugSection(ini, ComDebugSection{}, true));
    QCOMPARE(ReadAll(ini).toUtf8(), original);

    // The writer does not create missing folders; it reports false and leaves nothing behind.
    const QString nowhere = dir.filePath(QStringLiteral("no/such/folder/q.ini"));
    QVERIFY(!WriteOptionSection(nowhere, o, flags));
    QVERIFY(!QFile::exists(nowhere));
}

void TestSettingsFile::filesARewriteWouldDamage_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("damaged");  // the writers must leave the file alone
    QTest::addColumn<int>("comPort");   // what is read all the same
    QTest::addColumn<int>("tcpPort");
    // Converts the literals to QByteArray. A bare literal streamed into a row would be stored as a
    // QString and would not match the column's type.
    auto row = [](const char* name, const QByteArray& c, bool damaged, int comPort, int tcpPort) {
        QTest::newRow(name) << c << damaged << comPort << tcpPort;
    };
    row("well-formed with comments and blanks", "; mine\n# also mine\n\n[Option]\n  ComPort = 4\nTCPPort=99\n", false,
        4, 99);
    row("well-formed with CR LF", "[Option]\r\nComPort=4\r\n\r\n[Other]\r\nx=1\r\n", false, 4, 3335);
    // If the mark counted as part of the header, the section would not be recognised and the
    // defaults 1 and 3335 would be read instead of 4 and 99.
    row("UTF-8 BOM before the first section", "\xEF\xBB\xBF[Option]\nComPort=4\nTCPPort=99\n", false, 4, 99);
    row("UTF-8 BOM, then a blank and a comment", "\xEF\xBB\xBF ; mine\n[Option]\nComPort=4\n", false, 4, 3335);
    // The length is given because a QByteArray made from the pointer alone would end at the NUL,
    // and the row would lose the lines it is about.
    row("NUL byte in a line: the lines after it still read",
        QByteArray("[Option]\nComPort=7\nJU\0NK\nTCPPort=99\n", 37), true, 7, 99);
    row("line without =", "[Option]\nComPort=5\nhello world\n", true, 5, 3335);
    row("key missing before =", "[Option]\nComPort=5\n=6\n", true, 5, 3335);
    // Reading is more lenient than writing: the header still opens the section and 5 is read, but
    // the trailing text makes the file one the writers must refuse. The row with the second ]
    // behaves alike.
    row("section header with trailing text", "[Option] old\nComPort=5\n", true, 5, 3335);
    // The parser ends a line at a CR as well: a CR inside what looks like one line
    // splits it into pieces a rewrite would drop.
    row("CR inside a section header", "[Option]\nComPort=5\n[x\ry]\nTCPPort=99\n", true, 5, 3335);
    row("a second ] after a section name", "[Option]]\nComPort=5\n", true, 5, 3335);
    row("a vertical tab is no blank line", "[Option]\nComPort=5\n\v\n", true, 5, 3335);
    // Built from hex because the content holds NUL bytes. Nothing in it can be read as a key, so
    // both ports have their defaults.
    row("binary file", QByteArray::fromHex("7F454C4602010100000000000000000003003E00"), true, 1, 3335);
}

void TestSettingsFile::filesARewriteWouldDamage()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, damaged);
    QFETCH(int, comPort);
    QFETCH(int, tcpPort);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("quenbo.ini"));
    WriteAll(ini, content);
    uint8_t flags = 0;
    OptionSection o = ReadOptionSection(ini, flags);
    QCOMPARE(o.ComPort, comPort);
    QCOMPARE(o.TCPPort, tcpPort);
    // The problem text and the two writers must agree: it is empty exactly for the rows in which
    // both writes below succeed.
    QCOMPARE(SettingsFileProblem(ini).isEmpty(), !damaged);
    o.ComSpeed = 3;
    QCOMPARE(WriteOptionSection(ini, o, flags), !damaged);
    // Runs on the file the first writer has just handled, so in the good rows the checks at the
    // end also prove that adding this section leaves the option values intact.
    QCOMPARE(WriteComDebugSection(ini, ComDebugSection{}, true), !damaged);
    QFile f(ini);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray after = f.readAll();
    if (damaged) {
        QCOMPARE(after, content);  // byte for byte
    } else {
        QCOMPARE(ReadOptionSection(ini, flags).ComSpeed, 3);
        QCOMPARE(ReadOptionSection(ini, flags).ComPort, comPort);
    }
}

void TestSettingsFile::comDebugSerialKeysOnlyForSerial()
{
    QTemporaryDir dir;
    const QString tcp = dir.filePath(QStringLiteral("tcp.ini"));
    ComDebugSection c;
    c.IDNo = 9;
    c.FlowCont = 7;
    // The last argument says whether the serial keys are written. IDNo is written even without
    // them, which also shows that the missing BaudRate is not just an empty file.
    QVERIFY(WriteComDebugSection(tcp, c, false));
    QString text = ReadAll(tcp);
    QVERIFY(!text.contains(QStringLiteral("BaudRate")));
    QVERIFY(text.contains(QStringLiteral("IDNo = 9")));
    const QString serial = dir.filePath(QStringLiteral("serial.ini"));
    QVERIFY(WriteComDebugSection(serial, c, true));
    text = ReadAll(serial);
    QVERIFY(text.contains(QStringLiteral("BaudRate = 19200")));
    QVERIFY(text.contains(QStringLiteral("FlowCont = 0")));  // anything but 1 and 2 is written as none
    QCOMPARE(ReadComDebugSection(serial).MAX_REC_NO, 200);
}

// Follows one port name through three states: the number from the defaults, a device path, and a
// number again. A path cannot be expressed by ComPort, which therefore keeps its old value 1 while
// PortName() returns the path.
void TestSettingsFile::portNames()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("q.ini"));
    uint8_t flags = 0;
    OptionSection o = ReadOptionSection(ini, flags);
    QCOMPARE(o.PortName(), QStringLiteral("COM1"));
    o.SetPortName(QStringLiteral("/dev/ttyUSB0"));
    QVERIFY(WriteOptionSection(ini, o, flags));
    OptionSection back = ReadOptionSection(ini, flags);
    QCOMPARE(back.PortName(), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(back.ComPort, 1);
    back.SetPortName(QStringLiteral("COM12"));  // a COM name goes back to the number
    QVERIFY(WriteOptionSection(ini, back, flags));
    // Here the writer has to take a line out of the file, where it otherwise only changes or adds
    // lines. The name read back afterwards must come from the number 12.
    QVERIFY(!ReadAll(ini).contains(QStringLiteral("ComPortName")));
    QCOMPARE(ReadOptionSection(ini, flags).PortName(), QStringLiteral("COM12"));
}

// IniPath works on the text of the path, so Windows and Unix forms can be tested on either system
// and no file has to exist.
void TestSettingsFile::iniPathBesideExecutable_data()
{
    QTest::addColumn<QString>("exe");
    QTest::addColumn<QString>("ini");
    QTest::newRow("windows exe") << "C:/Tools/Quenbo.exe" << "C:/Tools/Quenbo.ini";
    QTest::newRow("no extension") << "/opt/quenbo/bin/quenbo" << "/opt/quenbo/bin/quenbo.ini";
    // Only a dot after the last slash starts an extension. Cutting at the last dot of the whole
    // path would give /home/a.ini, in the wrong folder.
    QTest::newRow("dot in a folder name") << "/home/a.b/quenbo" << "/home/a.b/quenbo.ini";
    // Only the last extension is replaced, so "v1" stays part of the name.
    QTest::newRow("two dots") << "/x/quenbo.v1.bin" << "/x/quenbo.v1.ini";
}

void TestSettingsFile::iniPathBesideExecutable()
{
    QFETCH(QString, exe);
    QFETCH(QString, ini);
    QCOMPARE(IniPath(exe), ini);
}

// Runs the tests with a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
