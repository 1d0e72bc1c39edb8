// Backups on disk: what the window's "保存"/"開く" and quenbo-cli's read-config and
// diff share. The password never reaches a file others can read, not even for a
// moment, and a loaded file is compared field by field with what the board holds.
#include "board/ansitext.h"
#include "board/configfile.h"
#include "support/testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// One board configuration with every group filled in. Each test starts from it and changes only
// what it is about, so a failure points at that one field.
BoardConfig Sample()
{
    BoardConfig c;
    c.ModeWord = 0x0003;  // WiFi
    c.Uart.Byte0 = 0x05;
    c.StationSsid = "KB05-Office";
    c.StationPassword = "s3cret-Pass";
    c.TcpIp.ModeFlags = 0x20;
    c.TcpIp.SubnetMask = 0xFFFFFF00;
    c.TcpIp.BoardPort = 3335;
    // Addresses are numbers with the first octet on top: 0xC0A8010A is C0.A8.01.0A, that is
    // 192.168.1.10.
    c.TcpIp.BoardIP = 0xC0A8010A;
    c.TcpIp.ServerPort = 10777;
    c.TcpIp.ServerIP = 0xC0A80114;
    c.TcpIp.Gateway = 0xC0A80101;
    c.TcpIp.DNSServer = 0xC0A80101;
    c.BtMac = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    // WriteConfigFile refuses a configuration with a group that was not read, so without this line
    // the tests that expect a file would get an error text.
    c.Read = AllConfigGroups;
    return c;
}

// The whole file as bytes. A file that can't be opened gives an empty array, so a check that
// something is absent proves little unless the content is known to be there.
QByteArray Contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True if the group or others hold read or write permission, in spite of the name: a password file
// that others could overwrite fails too.
bool OthersMayRead(const QString& path)
{
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                                            | QFileDevice::WriteOther;
    return QFile::permissions(path) & others;
}

// Truncates and writes in place, so an existing file keeps its permissions. A failed check here
// marks the running test as failed but returns only from this helper.
void WriteFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(text), text.size());
}

}  // namespace

// Each test works in a temporary folder of its own, which goes away with the test, so file names
// repeat without clashing and the order of the tests doesn't matter.
class TestConfigFile : public QObject {
    Q_OBJECT
private slots:
    void passwordFileIsTheOwnersFromItsFirstByte();
    void fileWithoutPasswordHoldsNoTraceOfIt();
    void writesRefused_data();
    void writesRefused();
    void fileComparedWithTheBoard_data();
    void fileComparedWithTheBoard();
    void brokenFileNamesPathAndField();
    void oddPathsRefusedUnread_data();
    void oddPathsRefusedUnread();
    void writesReplaceOnlyRegularFiles_data();
    void writesReplaceOnlyRegularFiles();
    void fileWithoutPasswordIsANewFileToo();
    void linkKeepsPointingAtItsFile();
    void originTravelsAndSetsNothing_data();
    void originTravelsAndSetsNothing();
};

// The old backup is made readable by all and is held open during the write. A write that reused
// the file or copied its permissions would show the password through one or the other.
void TestConfigFile::passwordFileIsTheOwnersFromItsFirstByte()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("board.json");
    WriteFile(path, "an older backup, readable by all\n");
    QVERIFY(QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOther | QFileDevice::ReadGroup));
    // Someone who opened the old file keeps reading the old file.
    QFile reader(path);
    // Opened before the write on purpose: the handle stays on the old file only if the new one is
    // put in its place. Truncating and rewriting would let this reader see the new text.
    QVERIFY(reader.open(QIODevice::ReadOnly));

    // An empty text means success; a failure gives "path: reason".
    QCOMPARE(WriteConfigFile(path, Sample(), true), QString());

    QVERIFY(!OthersMayRead(path));
    QVERIFY(Contents(path).contains("s3cret-Pass"));
    QVERIFY(!reader.readAll().contains("s3cret-Pass"));
    const ConfigFileResult back = ReadConfigFile(path);
    QVERIFY2(back.File, qPrintable(back.Error));
    QVERIFY(back.File->HasPassword);
    QCOMPARE(back.File->Config.StationPassword, Sample().StationPassword);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"board.json"});  // no temporary file left
}

// Searches the file's raw text for the password in each form it could take: the key, the readable
// tail and the hex digits.
void TestConfigFile::fileWithoutPasswordHoldsNoTraceOfIt()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("board.json");
    BoardConfig c = Sample();
    // The escape \xFF ends at the "-", so the bytes are 01 FF followed by "-hex". They are no
    // plain text, yet their tail can be searched for.
    c.StationPassword = "\x01\xFF-hex";  // would travel as passwordHex
    QCOMPARE(WriteConfigFile(path, c, false), QString());
    const QByteArray text = Contents(path);
    // An empty or unreadable file would pass the three searches below.
    QVERIFY(!text.isEmpty());
    // Finds the key "passwordHex" as well, since it begins the same way.
    QVERIFY(!text.contains("password"));
    QVERIFY(!text.contains("hex"));
    QVERIFY(!text.contains("01FF"));
    const ConfigFileResult back = ReadConfigFile(path);
    QVERIFY2(back.File, qPrintable(back.Error));
    // A file that leaves the password out must read as having none, which is not the same as
    // having an empty one.
    QVERIFY(!back.File->HasPassword);
}

void TestConfigFile::writesRefused_data()
{
    QTest::addColumn<ConfigGroups>("notRead");
    QTest::addColumn<bool>("missingFolder");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a group not read") << ConfigGroups(ConfigGroup::TcpIp) << false
                                      << QString("not written: not read from the board: ")
                                             + ConfigGroupNames(ConfigGroup::TcpIp);
    // The reason stays empty because its wording may come from the system; the test then checks
    // only that the failure begins with the path.
    QTest::newRow("no such folder") << ConfigGroups() << true << QString();
}

// A refused write must leave nothing behind, neither the file nor a temporary one, with or without
// the password.
void TestConfigFile::writesRefused()
{
    QFETCH(ConfigGroups, notRead);
    QFETCH(bool, missingFolder);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = missingFolder ? dir.filePath("gone/board.json") : dir.filePath("board.json");
    BoardConfig c = Sample();
    // Clears the named groups from those read. With no group named the mask keeps every bit, so
    // the configuration stays complete.
    c.Read &= ~notRead;
    for (bool withPassword : {false, true}) {
        const QString failure = WriteConfigFile(path, c, withPassword);
        QVERIFY(failure.startsWith(path + ": "));
        if (!reason.isEmpty())
            QCOMPARE(failure, path + ": " + reason);
        QVERIFY(!QFile::exists(path));
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }
}

// Each row gives what the file holds, which groups the board did not give, and the fields that
// must then be reported as changed.
void TestConfigFile::fileComparedWithTheBoard_data()
{
    QTest::addColumn<bool>("fileHasPassword");
    QTest::addColumn<QByteArray>("filePassword");
    QTest::addColumn<quint16>("fileBoardPort");
    QTest::addColumn<ConfigGroups>("boardNotRead");
    QTest::addColumn<QStringList>("fields");

    const QByteArray same = Sample().StationPassword;
    QTest::newRow("the board's own") << true << same << quint16(3335) << ConfigGroups() << QStringList();
    QTest::newRow("a port") << true << same << quint16(4001) << ConfigGroups() << QStringList{"tcpip.boardPort"};
    // A file without a password says nothing about it, so the board's own password is no
    // difference.
    QTest::newRow("no password keeps the board's")
        << false << QByteArray() << quint16(3335) << ConfigGroups() << QStringList();
    QTest::newRow("another password") << true << QByteArray("other") << quint16(3335) << ConfigGroups()
                                      << QStringList{"station.password"};
    // The port differs here too (4001 against 3335), but the board's side was never read, so there
    // is nothing to compare it with.
    QTest::newRow("a group the board did not give")
        << true << same << quint16(4001) << ConfigGroups(ConfigGroup::TcpIp) << QStringList();
}

// File and board both start from Sample(), so only the row's edits can differ. The fields are
// compared as a list, which also catches a change reported twice or one too many.
void TestConfigFile::fileComparedWithTheBoard()
{
    QFETCH(bool, fileHasPassword);
    QFETCH(QByteArray, filePassword);
    QFETCH(quint16, fileBoardPort);
    QFETCH(ConfigGroups, boardNotRead);
    QFETCH(QStringList, fields);

    QTemporaryDir dir;
    const QString path = dir.filePath("board.json");
    BoardConfig file = Sample();
    file.StationPassword = filePassword;
    file.TcpIp.BoardPort = fileBoardPort;
    QCOMPARE(WriteConfigFile(path, file, fileHasPassword), QString());

    BoardConfig board = Sample();
    board.Read &= ~boardNotRead;
    const ConfigFileComparison comparison = CompareConfigFile(path, board);
    QVERIFY2(comparison.File, qPrintable(comparison.Error));
    QStringList changed;
    for (const ConfigChange& change : comparison.Changes) {
        changed << change.Field;
        // Change lines may be printed or logged, so neither side's password may stand in them. The
        // empty password is exempt because every text contains the empty string.
        QVERIFY(!change.Line().contains(QString::fromLatin1(filePassword)) || filePassword.isEmpty());
        QVERIFY(!change.Line().contains(QString::fromLatin1(board.StationPassword)));
    }
    QCOMPARE(changed, fields);
    // Tells the two sides apart: with board and file swapped in the record, the list of fields
    // above would still match.
    if (fields == QStringList{"tcpip.boardPort"}) {
        const QJsonObject record = comparison.Changes.first().Json();
        QCOMPARE(record.value("board").toInt(), 3335);
        QCOMPARE(record.value("file").toInt(), 4001);
    }
}

void TestConfigFile::brokenFileNamesPathAndField()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("board.json");
    QJsonObject o = ConfigToJson(Sample(), false);
    // An empty object in place of the TCP/IP group leaves the JSON well formed but without its
    // fields, so the error has to come from the field checks and name one as "tcpip.…".
    o.insert("tcpip", QJsonObject{});
    WriteFile(path, QJsonDocument(o).toJson());
    const ConfigFileComparison comparison = CompareConfigFile(path, Sample());
    // A failed comparison has no changes either. Callers must look at File first, or a broken file
    // would pass for one equal to the board.
    QVERIFY(!comparison.File);
    QVERIFY(comparison.Changes.isEmpty());
    QVERIFY2(comparison.Error.startsWith(path + ": tcpip."), qPrintable(comparison.Error));

    const ConfigFileComparison missing = CompareConfigFile(dir.filePath("none.json"), Sample());
    QVERIFY(!missing.File);
    QVERIFY(missing.Error.startsWith(dir.filePath("none.json") + ": "));
}

void TestConfigFile::oddPathsRefusedUnread_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    const QString irregular = QStringLiteral("not a regular file");
    QTest::newRow("FIFO: no wait for a writer") << "fifo" << irregular;
    QTest::newRow("folder") << "folder" << irregular;
    QTest::newRow("link to /dev/zero: no endless read") << "zero" << irregular;
    // One byte over the limit: 1024 * 1024 + 1 = 1048577, the size the message gives.
    QTest::newRow("1 MiB + 1 byte") << "big" << "larger than 1 MiB (1048577 bytes)";
}

// Reading and comparing must both refuse with the same text. Opening a FIFO to read waits for a
// writer, so a check made only after opening would hang this test.
void TestConfigFile::oddPathsRefusedUnread()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath("board.json");
    if (!MakeOddPath(kind, path, 1024 * 1024 + 1))
        QSKIP("no such path on this platform");
    const ConfigFileResult read = ReadConfigFile(path);
    QVERIFY(!read.File);
    QCOMPARE(read.Error, path + ": " + reason);
    const ConfigFileComparison comparison = CompareConfigFile(path, Sample());
    QVERIFY(!comparison.File);
    QCOMPARE(comparison.Error, path + ": " + reason);
}

// Three kinds of path, each with and without the password: six rows.
void TestConfigFile::writesReplaceOnlyRegularFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("withPassword");
    for (const char* kind : {"fifo", "folder", "zero"})
        for (bool withPassword : {false, true})
            QTest::addRow("%s, %s", kind, withPassword ? "with password" : "without password")
                << QString::fromLatin1(kind) << withPassword;
}

void TestConfigFile::writesReplaceOnlyRegularFiles()
{
    // Without the password a FIFO was opened for writing (and waited for a reader for
    // ever); with it, the FIFO or the device link was replaced by a file.
    QFETCH(QString, kind);
    QFETCH(bool, withPassword);
    QTemporaryDir dir;
    const QString path = dir.filePath("board.json");
    if (!MakeOddPath(kind, path))
        QSKIP("no such path on this platform");
    const QFileInfo before(path);
    QCOMPARE(WriteConfigFile(path, Sample(), withPassword), path + ": not a regular file");
    const QFileInfo after(path);
    // isFile() follows links, so the link to the device counts as no file as well. A regular file
    // put in its place would fail here.
    QVERIFY(after.exists() && !after.isFile());
    QCOMPARE(after.isSymLink(), before.isSymLink());
    // System lists FIFOs and links whose kind is special, and Hidden lists dot files, so a
    // leftover temporary file shows whatever its name.
    const auto all = QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot;
    QCOMPARE(QDir(dir.path()).entryList(all), QStringList{"board.json"});
}

void TestConfigFile::fileWithoutPasswordIsANewFileToo()
{
    // Written in place, a backup was truncated under a reader's feet; it is now a new
    // file put in the old one's place, which keeps the permissions its owner gave it.
    QTemporaryDir dir;
    const QString path = dir.filePath("board.json");
    WriteFile(path, "an older backup\n");
    // Group read is set and others have none, a mix that neither an owner-only file nor a usual
    // new file is likely to have, so the check below shows that the permissions were carried over.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    const QFileDevice::Permissions expected = QFile::permissions(path);  // as this platform keeps them
    QFile reader(path);
    QVERIFY(reader.open(QIODevice::ReadOnly));

    QCOMPARE(WriteConfigFile(path, Sample(), false), QString());
    QCOMPARE(reader.readAll(), QByteArray("an older backup\n"));
    QVERIFY2(ReadConfigFile(path).File, qPrintable(ReadConfigFile(path).Error));
    QCOMPARE(QFile::permissions(path), expected);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"board.json"});

    // A new file without the password is an ordinary file, as any other program makes one.
    const QString fresh = dir.filePath("fresh.json");
    // Made by a plain write in the same folder, so it shows what the process's own defaults give.
    // Comparing with it avoids fixing a mode that depends on the user's umask.
    const QString plain = dir.filePath("plain.txt");
    QCOMPARE(WriteConfigFile(fresh, Sample(), false), QString());
    WriteFile(plain, "x");
    QCOMPARE(QFile::permissions(fresh), QFile::permissions(plain));
}

// Writing through a link must replace the file it points at, not the link; otherwise
// "current.json" would become a separate file and the backup would go stale.
void TestConfigFile::linkKeepsPointingAtItsFile()
{
#ifndef Q_OS_UNIX
    QSKIP("QFile::link makes shortcut files here");
#else
    QTemporaryDir dir;
    const QString real = dir.filePath("backups/board-1.json");
    const QString link = dir.filePath("current.json");
    QVERIFY(QDir().mkpath(dir.filePath("backups")));
    WriteFile(real, "old\n");
    QVERIFY(QFile::link(real, link));
    // The order matters: the write with the password comes last, so the permission check after the
    // loop sees the file that holds it.
    for (bool withPassword : {false, true}) {
        QCOMPARE(WriteConfigFile(link, Sample(), withPassword), QString());
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(Contents(real).contains("s3cret-Pass"), withPassword);
        // The new file is prepared and put in place without leaving anything beside the link's
        // target.
        QCOMPARE(QDir(dir.filePath("backups")).entryList(QDir::Files), QStringList{"board-1.json"});
    }
    QVERIFY(!OthersMayRead(real));  // the password's file is its owner's alone
#endif
}

void TestConfigFile::originTravelsAndSetsNothing_data()
{
    // What stands under "origin" in the file; the configuration read from it must be
    // the same as from the file without it.
    QTest::addColumn<QByteArray>("origin");
    QTest::addColumn<QString>("boardId");
    QTest::addColumn<QString>("savedAt");  // ISO, UTC; empty: none
    // An empty origin leaves the file as WriteConfigFile made it; the other rows replace that
    // entry with their own JSON.
    QTest::newRow("as written") << QByteArray() << "5634" << "2026-12-18T08:45:12Z";
    QTest::newRow("keys of a later version") << QByteArray(R"({"boardId": "5634", "operator": "K", "site": {"a": 1}})")
                                             << "5634" << "";
    // A field of the wrong type reads as blank and doesn't make the file unreadable: the number
    // 5634 is not taken as the text "5634".
    QTest::newRow("fields of another type") << QByteArray(R"({"boardId": 5634, "savedAt": true, "stationMac": []})")
                                            << "" << "";
    QTest::newRow("not an object") << QByteArray(R"("from the lab")") << "" << "";
}

// Writes the same configuration with and without an origin, then requires both files to read back
// as equal settings, whatever stands under "origin".
void TestConfigFile::originTravelsAndSetsNothing()
{
    QFETCH(QByteArray, origin);
    QFETCH(QString, boardId);
    QFETCH(QString, savedAt);
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain.json");
    const QString path = dir.filePath("origin.json");
    QCOMPARE(WriteConfigFile(plain, Sample(), true), QString());
    ConfigOrigin written;
    written.BoardId = QStringLiteral("5634");
    written.StationMac = QStringLiteral("24-0A-C4-12-34-56");
    written.Tool = QStringLiteral("Quenbo 1.0.0.0");
    written.SavedAt = QDateTime(QDate(2026, 12, 18), QTime(8, 45, 12), Qt::UTC);
    QCOMPARE(WriteConfigFile(path, Sample(), true, written), QString());
    if (!origin.isEmpty()) {
        QJsonObject root = QJsonDocument::fromJson(Contents(path)).object();
        // A JSON document has an object or array at its top, so the value is wrapped in brackets
        // to parse and then taken out again. This lets the bare string of the last row through.
        root.insert(QStringLiteral("origin"), QJsonDocument::fromJson("[" + origin + "]").array().at(0));
        WriteFile(path, QJsonDocument(root).toJson());
    }

    const ConfigFileResult without = ReadConfigFile(plain);
    const ConfigFileResult with = ReadConfigFile(path);
    QVERIFY2(with.File, qPrintable(with.Error));
    QVERIFY(!without.File->Origin);
    QCOMPARE(ConfigDifferences(without.File->Config, with.File->Config), QStringList());
    QCOMPARE(with.File->Config.Read, without.File->Config.Read);
    // Only the row with a bare string has no origin. An object with unusable fields still counts
    // as one, with those fields blank.
    QCOMPARE(with.File->Origin.has_value(), origin != R"("from the lab")");
    if (with.File->Origin) {
        QCOMPARE(with.File->Origin->BoardId, boardId);
        // An invalid time is compared as an empty text, as the rows without a usable "savedAt"
        // expect.
        QCOMPARE(with.File->Origin->SavedAt.isValid() ? with.File->Origin->SavedAt.toString(Qt::ISODate) : QString(),
                 savedAt);
    }
    // The other rows replaced the whole entry, so the MAC and the tool can be expected back only
    // here.
    if (origin.isEmpty()) {
        QCOMPARE(with.File->Origin->StationMac, written.StationMac);
        QCOMPARE(with.File->Origin->Tool, written.Tool);
    }
}

// Runs on a core application without a GUI, so these tests need no display.
QTEST_GUILESS_MAIN(TestConfigFile)
#include "tst_configfile.moc"
