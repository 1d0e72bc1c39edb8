// The window's Japanese forms of the texts the board library and the link write in
// English for quenbo-cli: each refusal of a configuration file as ConfigFromJson
// writes it, and each notice a transport gives when the connection goes or comes back.
// A wording changed on the English side shows here as an English text left over.
#include "app/windowtexts.h"
#include "board/configjson.h"

#include <QJsonDocument>
#include <QtTest>

namespace {
// A file read-config writes, with one edit.
QByteArray Document(const std::function<void(QJsonObject&)>& edit)
{
    // Everything but the SSID keeps its BoardConfig default, so a row's edit is the one thing that
    // sets its document apart.
    BoardConfig c;
    c.StationSsid = "Lab";
    QJsonObject root = ConfigToJson(c, false);
    edit(root);
    return QJsonDocument(root).toJson();
}

// QJsonObject::value returns a copy, so scratch is where that copy lives. Changes to the result do
// not reach root until the caller inserts scratch back, as Put does. A key that is absent gives an
// empty object.
QJsonObject& At(QJsonObject& root, const char* key, QJsonObject& scratch)
{
    scratch = root.value(QLatin1String(key)).toObject();
    return scratch;
}

// Sets root[group][key] = value.
void Put(QJsonObject& root, const char* group, const char* key, const QJsonValue& value)
{
    QJsonObject scratch;
    At(root, group, scratch).insert(QLatin1String(key), value);
    // Replaces the whole group. Its other keys survive because scratch began as a copy of them.
    root.insert(QLatin1String(group), scratch);
}

// A case-sensitive search for fragments of the English wordings. Key names such as
// "tcpip.boardPort" stay in Latin letters in the Japanese text, so a fragment added here must not
// occur in one of them.
bool LooksEnglish(const QString& text)
{
    for (const char* word : {"must", "field", "cannot", "missing", "not a", "bytes in", "give "})
        if (text.contains(QLatin1String(word)))
            return true;
    return false;
}
}  // namespace

using Edit = std::function<void(QJsonObject&)>;
Q_DECLARE_METATYPE(Edit)

class TestWindowTexts : public QObject {
    Q_OBJECT
private slots:
    void configFileReasons_data();
    void configFileReasons();
    void noticeLines_data();
    void noticeLines();
};

void TestWindowTexts::configFileReasons_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("window");
    // The edit runs while the table is built, so the test itself gets only finished bytes. The
    // expected text is a UTF-8 literal, hence fromUtf8.
    auto row = [](const char* name, const Edit& edit, const char* window) {
        QTest::newRow(name) << Document(edit) << QString::fromUtf8(window);
    };
    row("unknown field", [](QJsonObject& r) { r.insert("comment", "x"); }, "comment: 知らない項目です");
    row("missing", [](QJsonObject& r) { r.remove("modeWord"); }, "modeWord: ありません");
    // One 16-bit port holds at most 65535.
    row("port out of range", [](QJsonObject& r) { Put(r, "tcpip", "boardPort", 70000); },
        "tcpip.boardPort: 0 から 65535 の整数でなければなりません");
    row("address", [](QJsonObject& r) { Put(r, "tcpip", "boardIp", "10.0.0"); },
        "tcpip.boardIp: 192.168.1.10 のようなドット区切りのアドレスでなければなりません");
    row("MAC", [](QJsonObject& r) { Put(r, "bluetooth", "targetMac", "11-22"); },
        "bluetooth.targetMac: \"11-22-33-44-55-66\" のような 6 バイトの 16 進数でなければなりません");
    // The digits alone are refused: the word needs its 0x prefix.
    row("hex word", [](QJsonObject& r) { r.insert("modeWord", "12"); },
        "modeWord: 0x0 から 0xffff の 16 進数でなければなりません");
    // The flag lies two groups deep, beyond what Put reaches. Each toObject gives a copy, so the
    // edit goes back from the inside out: flags into tcpip, then tcpip into the root.
    row("flag type", [](QJsonObject& r) {
        QJsonObject t = r.value("tcpip").toObject();
        QJsonObject f = t.value("flags").toObject();
        // A JSON number, which does not pass for a boolean.
        f.insert("apMode", 1);
        t.insert("flags", f);
        r.insert("tcpip", t);
    }, "tcpip.flags.apMode: true か false でなければなりません");
    // An ASCII letter takes one byte in code page 932, so 33 letters are one byte over the limit
    // of 32.
    row("SSID too long", [](QJsonObject& r) { Put(r, "station", "ssid", QString(33, QLatin1Char('s'))); },
        "station.ssid: コードページ932で 33 バイトあります。ボードが保持できるのは 32 バイトまでです");
    row("SSID the code page cannot hold", [](QJsonObject& r) { Put(r, "station", "ssid", QStringLiteral("caf\u00E9")); },
        "station.ssid: コードページ932（Shift_JIS）で表せない文字があります");
    // The tab is U+0009, inside the refused range.
    row("control character", [](QJsonObject& r) { Put(r, "station", "ssid", QStringLiteral("a\tb")); },
        "station.ssid: 制御文字があります（U+0000～U+001F、U+007F）。そのようなバイトは station.ssidHex で書いてください");
    row("interface", [](QJsonObject& r) { r.insert("interface", "serial"); },
        "interface: usb, bluetooth, wifi, lan のいずれかでなければなりません");
    // This value gets a reason of its own instead of the list of accepted names in the row above.
    row("ble", [](QJsonObject& r) { r.insert("interface", "ble"); },
        "interface: ble は書き込めません。保存は BlueTooth インターフェースを \"bluetooth\"（SPP）として書き込みます");
    row("format", [](QJsonObject& r) { r.insert("format", "other"); },
        "format: \"quenbo-board-config\" でなければなりません");
    // The null window text tells the test to skip the exact comparison and look only for leftover
    // English.
    QTest::newRow("not JSON") << QByteArray("{") << QString();
    // Written as raw text because a QJsonObject holds one value per key, so Document could not
    // produce the repeat.
    QTest::newRow("a key twice") << QByteArray(R"({"format": 1, "format": 2})")
                                 << QStringLiteral("format: 同じ項目が二度あります");
}

void TestWindowTexts::configFileReasons()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, window);
    const ConfigFileResult read = ConfigFromJson(document);
    // Without a refusal there would be no reason to translate.
    QVERIFY(!read.File);
    const QString shown = WindowConfigFileReason(read.Error);
    if (!window.isEmpty())
        QCOMPARE(shown, window);
    // Runs for rows with an exact text too; on failure it prints the English reason beside what
    // the window shows.
    QVERIFY2(!LooksEnglish(shown), qPrintable(read.Error + QStringLiteral(" -> ") + shown));
}

// Addresses, ports and device names must come through unchanged, and a leading "NG: " stays in
// front of the translated text.
void TestWindowTexts::noticeLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("window");
    QTest::newRow("closed by the board")
        << "NG: TCP link to the board lost (192.168.1.10:3335): the board closed the connection"
        << "NG: ボードとの TCP 接続が切れました（192.168.1.10:3335）: ボードが接続を閉じました";
    QTest::newRow("peer left") << "NG: TCP link to the board lost (port 3335): the last peer left"
                               << "NG: ボードとの TCP 接続が切れました（port 3335）: 接続していたボードが切断しました";
    // Only the frame of the line is translated; a reason from the operating system has no Japanese
    // form here and follows as it came.
    QTest::newRow("system's reason kept") << "NG: TCP link to the board lost (127.0.0.1:1): Connection reset by peer"
                                          << "NG: ボードとの TCP 接続が切れました（127.0.0.1:1）: Connection reset by peer";
    QTest::newRow("back") << "TCP link to the board is back (127.0.0.1:3335)"
                          << "ボードとの TCP 接続が戻りました（127.0.0.1:3335）";
    QTest::newRow("serial device gone") << "NG: COM Port closed: the device was disconnected (/dev/ttyUSB0: No such device)"
                                        << "NG: COM ポートを閉じました: デバイスが取り外されました（/dev/ttyUSB0: No such device）";
    // Two addresses in one line: the refused peer must stay first and the connected one second.
    QTest::newRow("second peer refused")
        << "NG: TCP connection from 127.0.0.1:5000 refused: 127.0.0.1:4000 is connected (one peer at a time)"
        << "NG: 127.0.0.1:5000 からの TCP 接続を断りました: 127.0.0.1:4000 が接続しています（接続できるのは一度に 1 台です）";
    // A line that is no connection notice passes through untouched.
    QTest::newRow("anything else as it came") << "OK: Set Mode" << "OK: Set Mode";
}

void TestWindowTexts::noticeLines()
{
    QFETCH(QString, line);
    QFETCH(QString, window);
    QCOMPARE(WindowNoticeLine(line), window);
}

QTEST_GUILESS_MAIN(TestWindowTexts)
#include "tst_windowtexts.moc"
