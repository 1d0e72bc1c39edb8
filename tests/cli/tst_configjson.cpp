// The configuration file and the write plan, piece by piece: every field and every
// carried bit survives a file round trip, the named fields decide their own bits over
// the raw words, and the plan writes what the interface's save writes, no more.
#include "board/ansitext.h"
#include "board/configrestore.h"
#include "board/configjson.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

BoardConfig Sample()
{
    BoardConfig c;
    c.ModeWord = 0xA5FB;  // WiFi with every other bit set somewhere
    c.Uart.Byte0 = 0xE5;
    c.Uart.Byte1 = 0xF3;
    c.StationSsid = *EncodeAnsiText(QStringLiteral("漢字-Lab"));
    c.StationPassword = "pa ss\"word";
    c.TcpIp.ModeFlags = 0xB9;  // bits 3 and 7 carried
    c.TcpIp.SubnetMask = 0xFFFFFF00;
    c.TcpIp.BoardPort = 65535;
    c.TcpIp.BoardIP = 0xC0A8010A;
    c.TcpIp.ServerPort = 1;
    c.TcpIp.ServerIP = 0x0A000001;
    c.TcpIp.Gateway = 0xC0A80101;
    c.TcpIp.DNSServer = 0x08080808;
    c.BtMac = {0x11, 0x22, 0x33, 0xAA, 0xBB, 0xCC};
    c.Read = AllConfigGroups;  // as a board read in full
    return c;
}

QByteArray Text(const QJsonObject& o) { return QJsonDocument(o).toJson(); }

}  // namespace

class TestConfigJson : public QObject {
    Q_OBJECT
private slots:
    void everyFieldAndCarriedBitSurvives();
    void namedFieldsDecideTheirBits();
    void planWritesOnlyWhatTheInterfaceSaves();
    void fileWithoutPasswordKeepsTheBoards();
    void planWithGroupsNotRead();
    void stationBytesTravelInTheFile_data();
    void stationBytesTravelInTheFile();
    void stationFieldsRefused_data();
    void stationFieldsRefused();
    void numbersOutOfRangeRefused_data();
    void numbersOutOfRangeRefused();
    void duplicateKeysRefused_data();
    void duplicateKeysRefused();
};

void TestConfigJson::everyFieldAndCarriedBitSurvives()
{
    const BoardConfig c = Sample();
    const ConfigFileResult secret = ConfigFromJson(Text(ConfigToJson(c, true)));
    QVERIFY2(secret.File, qPrintable(secret.Error));
    QVERIFY(secret.File->HasPassword);
    QCOMPARE(ConfigDifferences(c, secret.File->Config), QStringList{});

    const ConfigFileResult plain = ConfigFromJson(Text(ConfigToJson(c, false)));
    QVERIFY2(plain.File, qPrintable(plain.Error));
    QVERIFY(!plain.File->HasPassword);
    QVERIFY(plain.File->Config.StationPassword.isEmpty());
    QVERIFY(!Text(ConfigToJson(c, false)).contains("word"));
}

void TestConfigJson::namedFieldsDecideTheirBits()
{
    QJsonObject o = ConfigToJson(Sample(), false);
    o.insert("interface", "usb");
    o.insert("modeWord", "0xFFFF");
    QJsonObject uart = o.value("uart").toObject();
    uart.insert("raw", "FF FF");
    uart.insert("speedCode", 1);
    uart.insert("parityCode", 0);
    uart.insert("firstSpeedCode", 2);
    o.insert("uart", uart);
    QJsonObject tcpip = o.value("tcpip").toObject();
    tcpip.insert("flagsRaw", "0xFF");
    QJsonObject flags;
    for (const char* name : {"lanServer", "lanDhcp", "btMaster", "wifiServer", "wifiDhcp", "apMode"})
        flags.insert(QLatin1String(name), false);
    flags.insert("wifiDhcp", true);
    tcpip.insert("flags", flags);
    o.insert("tcpip", tcpip);
    const ConfigFileResult r = ConfigFromJson(Text(o));
    QVERIFY2(r.File, qPrintable(r.Error));
    QCOMPARE(r.File->Config.ModeWord, ModeWordBits(0xFFF8));
    QCOMPARE(r.File->Config.Uart.Byte0, uint8_t(0xC1));
    QCOMPARE(r.File->Config.Uart.Byte1, uint8_t(0xF2));
    QCOMPARE(r.File->Config.TcpIp.ModeFlags, uint8_t(0xA8));
}

void TestConfigJson::planWritesOnlyWhatTheInterfaceSaves()
{
    BoardConfig board = Sample();
    board.ModeWord = 0x0003;  // WiFi
    ConfigFile file{Sample(), false};
    file.Config.ModeWord = 0x0010;  // USB, another pass-through bit
    file.Config.Uart.Byte0 = 0x12;
    file.Config.TcpIp.BoardPort = 80;  // not part of a USB save
    QString error;
    const WriteTarget t = PlanWrite(board, file, error);
    QVERIFY(error.isEmpty());
    QVERIFY(t.Plan.WriteUart);
    QVERIFY(!t.Plan.WriteTcpIp && !t.Plan.WriteStation);
    QCOMPARE(t.Plan.Config.ModeWord, ModeWordBits(0x0010));
    QCOMPARE(t.Plan.Config.Uart.Byte0, uint8_t(0x12));
    QCOMPARE(t.Plan.Config.TcpIp.BoardPort, uint16_t(65535));
    QCOMPARE(t.Changes, (QStringList{"interface: wifi -> usb", "modeWord: 0x0003 -> 0x0010", "uart.raw: E5 F3 -> 12 F3"}));
    QCOMPARE(t.NotWritten, QStringList{"tcpip.boardPort: 65535 -> 80"});
}

void TestConfigJson::fileWithoutPasswordKeepsTheBoards()
{
    const BoardConfig board = Sample();  // WiFi, station mode
    ConfigFile file{Sample(), false};
    file.Config.StationPassword.clear();
    file.Config.StationSsid = "Other";
    QString error;
    WriteTarget t = PlanWrite(board, file, error);
    QVERIFY(error.isEmpty());
    QVERIFY(t.Plan.WriteStation);
    QCOMPARE(t.Plan.PasswordBytes, board.StationPassword);
    QCOMPARE(t.Changes, QStringList{"station.ssid: \"漢字-Lab\" -> \"Other\""});

    file.HasPassword = true;  // an empty password in the file is a password
    t = PlanWrite(board, file, error);
    QVERIFY(t.Plan.PasswordBytes.isEmpty());
    QVERIFY(t.Changes.contains(QStringLiteral("station.password: changes (not shown)")));
}

void TestConfigJson::planWithGroupsNotRead()
{
    // The board's read stopped after the UART bytes. The file gives every group whole
    // but the password: a WiFi write needs the board's password and is refused; with a
    // password in the file it goes ahead and says which groups it could not compare.
    BoardConfig board = Sample();
    board.Read = ConfigGroup::ModeWord | ConfigGroup::Uart;
    ConfigFile file{Sample(), false};
    QString error;
    WriteTarget t = PlanWrite(board, file, error);
    QCOMPARE(t.NotRead, ConfigGroups(ConfigGroup::Station));
    QVERIFY(!error.isEmpty());

    file.HasPassword = true;
    file.Config.TcpIp.BoardPort = 80;
    error.clear();
    t = PlanWrite(board, file, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(t.Plan.WriteStation && t.Plan.WriteTcpIp);
    QCOMPARE(t.Changes, (QStringList{"SSID/password: not read from the board; written as the file gives it",
                                     "TCP/IP: not read from the board; written as the file gives it"}));
}

void TestConfigJson::stationBytesTravelInTheFile_data()
{
    // The board's bytes, the text read-config writes for them, and the hex it adds
    // when the text cannot carry them.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hex");
    QTest::newRow("ASCII") << QByteArray("Lab-5G") << "Lab-5G" << "";
    QTest::newRow("double-byte") << QByteArray::fromHex("8389837B") << QStringLiteral("ラボ") << "";
    QTest::newRow("FF: no character") << QByteArray::fromHex("41FF42") << QStringLiteral("A\uFFFDB") << "41FF42";
    // ED 40 decodes to a character that code page 932 encodes as FA 5C.
    QTest::newRow("NEC-selected duplicate") << QByteArray::fromHex("ED40") << QStringLiteral("\u7E8A") << "ED40";
    QTest::newRow("a tab") << QByteArray::fromHex("410942") << QStringLiteral("A\uFFFDB") << "410942";
}

void TestConfigJson::stationBytesTravelInTheFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, hex);
    BoardConfig c = Sample();
    c.StationSsid = bytes;
    c.StationPassword = bytes;
    const QJsonObject station = ConfigToJson(c, true).value("station").toObject();
    for (const char* key : {"ssid", "password"}) {
        QCOMPARE(station.value(QLatin1String(key)).toString(), text);
        QCOMPARE(station.value(QLatin1String(key) + QStringLiteral("Hex")).toString(), hex);
    }
    const ConfigFileResult r = ConfigFromJson(Text(ConfigToJson(c, true)));
    QVERIFY2(r.File, qPrintable(r.Error));
    QCOMPARE(r.File->Config.StationSsid, bytes);
    QCOMPARE(r.File->Config.StationPassword, bytes);
    QCOMPARE(ConfigDifferences(c, r.File->Config), QStringList());

    // The same bytes differ from others that show the same text.
    BoardConfig other = c;
    other.StationSsid.append('x');
    QCOMPARE(ConfigDifferences(c, other).size(), 1);
}

void TestConfigJson::stationFieldsRefused_data()
{
    QTest::addColumn<QByteArray>("station");  // the "station" object
    QTest::addColumn<QString>("error");       // the start of the one error line
    QTest::newRow("line feed in the SSID") << QByteArray(R"({"ssid": "Lab\nX"})") << "station.ssid: has control characters";
    QTest::newRow("NUL in the password") << QByteArray(R"({"ssid": "Lab", "password": "p\u0000w"})")
                                         << "station.password: has control characters";
    QTest::newRow("ESC in the password") << QByteArray(R"({"ssid": "Lab", "password": "\u001b[2J"})")
                                         << "station.password: has control characters";
    QTest::newRow("DEL in the SSID") << QByteArray(R"({"ssid": "Lab\u007f"})") << "station.ssid: has control characters";
    QTest::newRow("marker without its bytes") << QByteArray(R"({"ssid": "A\ufffdB"})")
                                              << "station.ssid: has characters code page 932";
    QTest::newRow("odd hex") << QByteArray(R"({"ssidHex": "41FF4"})") << "station.ssidHex: must be hex bytes";
    QTest::newRow("hex with blanks") << QByteArray(R"({"ssidHex": "41 FF 42"})") << "station.ssidHex: must be hex bytes";
    QTest::newRow("text and hex disagree") << QByteArray(R"({"ssid": "AB", "ssidHex": "41FF42"})")
                                           << "station.ssid: differs from station.ssidHex";
    QTest::newRow("hex too long") << QByteArray(R"({"ssidHex": ")" + QByteArray(33, 'A').toHex() + R"("})")
                                  << "station.ssidHex: is 33 bytes";
    QTest::newRow("no SSID at all") << QByteArray(R"({"passwordHex": "41FF42"})") << "station.ssid: missing";
}

void TestConfigJson::stationFieldsRefused()
{
    QFETCH(QByteArray, station);
    QFETCH(QString, error);
    QJsonObject o = ConfigToJson(Sample(), false);
    o.insert("station", QJsonDocument::fromJson(station).object());
    QVERIFY2(!o.value("station").toObject().isEmpty(), station.constData());
    const ConfigFileResult r = ConfigFromJson(Text(o));
    QVERIFY(!r.File);
    QVERIFY2(r.Error.startsWith(error), qPrintable(r.Error));
}

void TestConfigJson::numbersOutOfRangeRefused_data()
{
    // A port as the JSON text writes it; none has a value in 0..65535. Qt's parser
    // itself refuses a number past a double's range, so no infinity or NaN reaches
    // the reader.
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<QString>("error");  // the start of the error line
    const QString range = QStringLiteral("tcpip.boardPort: must be a whole number from 0 to 65535");
    QTest::newRow("1e30") << QByteArray("1e30") << range;
    QTest::newRow("-1e30") << QByteArray("-1e30") << range;
    QTest::newRow("just past 64 bits") << QByteArray("9.3e18") << range;
    QTest::newRow("1.5") << QByteArray("1.5") << range;
    QTest::newRow("-0.5") << QByteArray("-0.5") << range;
    QTest::newRow("65536") << QByteArray("65536") << range;
    QTest::newRow("past a double: 1e400") << QByteArray("1e400") << "not a JSON document (illegal number";
    QTest::newRow("past a double: -1e400") << QByteArray("-1e400") << "not a JSON document (illegal number";
    QTest::newRow("NaN") << QByteArray("NaN") << "not a JSON document";
}

void TestConfigJson::numbersOutOfRangeRefused()
{
    QFETCH(QByteArray, number);
    QFETCH(QString, error);
    QByteArray text = Text(ConfigToJson(Sample(), false));
    const QByteArray port = "\"boardPort\": 65535";
    QVERIFY(text.contains(port));
    text.replace(port, "\"boardPort\": " + number);
    const ConfigFileResult r = ConfigFromJson(text);
    QVERIFY(!r.File);
    QVERIFY2(r.Error.startsWith(error), qPrintable(r.Error));
}

void TestConfigJson::duplicateKeysRefused_data()
{
    // A text of the written file and what replaces it. Qt's parser keeps the last of
    // two equal keys, so an edit above a forgotten line was silently lost.
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("error");  // the error line; empty: the file is taken
    const QByteArray format = R"("format": "quenbo-board-config",)";
    const QByteArray port = R"("boardPort": 65535)";
    QTest::newRow("top level, same value") << format << format + format << "format: duplicate field";
    QTest::newRow("nested: the last would win") << port << R"("boardPort": 4001, )" + port
                                                << "tcpip.boardPort: duplicate field";
    QTest::newRow("two levels down") << QByteArray(R"("flags": {)") << QByteArray(R"("flags": {"apMode": true,)")
                                     << "tcpip.flags.apMode: duplicate field";
    QTest::newRow("spelt with an escape") << port << port + R"(, "boardPort": 1)"
                                          << "tcpip.boardPort: duplicate field";
    QTest::newRow("a whole object twice") << QByteArray(R"("bluetooth": {)")
                                          << QByteArray(R"("bluetooth": {}, "bluetooth": {)")
                                          << "bluetooth: duplicate field";
    QTest::newRow("after a key ending in an escaped backslash")
        << format << format + R"( "a\\": 1, "a\\": 2,)" << "a\\: duplicate field";
    QTest::newRow("in an object in a list") << format << format + R"( "list": [{"a": 1}, [], {"a": 2, "a": 3}],)"
                                            << "list[2].a: duplicate field";
    QTest::newRow("control character in the key shown escaped")
        << format << format + R"( "\u001b[2J": 1, "\u001b[2J": 2,)" << "\\x1b[2J: duplicate field";
    // Not duplicates: the same name in another object or in a list's other element, and
    // keys inside a text.
    QTest::newRow("same name in another object") << port << R"("targetMac": "11-22-33-AA-BB-CC", )" + port
                                                 << "tcpip.targetMac: unknown field";
    QTest::newRow("same key in two list elements") << format << format + R"( "list": [{"a": 1}, {"a": 2}],)"
                                                   << "list: unknown field";
    QTest::newRow("keys inside a text") << QByteArray(R"("ssid": ")")
                                        << QByteArray(R"("ssid": "{\"ssid\":1,\\\"ssid\":2}\\)")
                                        << "";
}

void TestConfigJson::duplicateKeysRefused()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, error);
    QByteArray text = QJsonDocument(ConfigToJson(Sample(), false)).toJson(QJsonDocument::Indented);
    QVERIFY2(text.count(from) == 1, text.constData());
    text.replace(from, to);
    QVERIFY2(!QJsonDocument::fromJson(text).isNull(), text.constData());
    const ConfigFileResult r = ConfigFromJson(text);
    if (error.isEmpty()) {
        QVERIFY2(r.File, qPrintable(r.Error));
        return;
    }
    QVERIFY(!r.File);
    QCOMPARE(r.Error, error);
}

QTEST_GUILESS_MAIN(TestConfigJson)
#include "tst_configjson.moc"
