#pragma once
// The board's read routines and the service-menu queries. Each one is a single
// exchange (BoardExchange), judged by the parsers of boardreplies.h, with the log
// lines the operation owes the user. Routines that return values leave it to the
// window to show them; menu queries only write the log. Nothing is retried: the
// first failed step ends the routine.
#include "board/boardexchange.h"
#include "board/records.h"

#include <QString>
#include <QStringList>
#include <optional>

class AppLog;
class BoardLink;

struct StationMac;

class BoardQueries {
public:
    BoardQueries(BoardLink* link, AppLog& log) : m_exchange(link, log) {}

    BoardExchange& Exchange() { return m_exchange; }
    // When set, every line the queries write (shown or not) is also kept here: the
    // answer of a service-menu query as its caller gets it.
    QStringList* KeptLines = nullptr;

    // --- start-up routines (trace with force 0 unless a force is passed) ---------
    // "Version: " / "Model  : " + text for the identity captions; the failure line
    // "NG: Read ROM Version" / "NG: Read Model Name" is always written.
    std::optional<QString> ReadRomVersion(int timeoutMs);
    std::optional<QString> ReadModelName(int timeoutMs);
    // The same reads and lines; the board's text alone, without the caption's title.
    std::optional<QString> ReadRomVersionText(int timeoutMs);
    std::optional<QString> ReadModelNameText(int timeoutMs);
    // The station MAC line and board ID for ST_Text1 / ST_ID ("NG: Get MAC Address").
    std::optional<StationMac> ReadStationMac();
    // The same read without a line of its own: which board is there, for an operation
    // that compares the board before and after a restart (it says what it found).
    std::optional<StationMac> CheckStationMac();
    // The address-box line of an ESP32 item, or an empty text ("NG: GetESPMACWIFISTA").
    QString ReadEspInfo(int item);
    // The same read and lines; the address alone ("24-0A-C4-12-34-56").
    std::optional<QString> ReadEspInfoValue(int item);
    // The mode word; on failure word keeps what the caller put there.
    bool ReadModeWord(int timeoutMs, ModeWordBits& word);
    bool ReadUartParam(UartParam& param);
    // SSID, then (only if that was answered) the password, as the board keeps them
    // (code-page bytes). The SSID's line shows it decoded; the password never reaches
    // the log or a trace.
    bool ReadWifiStation(QByteArray& ssid, QByteArray& password);
    // Succeeds on any ACK; only a reply with the whole block changes the record, and
    // only then is *whole set.
    bool ReadTcpIpParam(TcpIpParam& record, bool* whole = nullptr);
    bool ReadWifiAp(WiFi_AP& record, LogForce force);
    // Succeeds on any ACK; a reply of LEN 9 gives mac its six bytes, one of LEN 1 (no
    // target) the all-zero address. *whole tells whether the reply said what the board
    // holds: the six bytes (LEN 9) or that it has no target (LEN 1); any other length
    // leaves it unknown.
    bool ReadBtTargetMac(BtTargetMac& mac, LogForce force, bool* whole = nullptr);

    // --- "ESP32" service menu (lines always written) -------------------------------
    void MenuRomVersion();      // RD_VERSION2
    void MenuModelName();       // RD_MODELNAME2
    void MenuRwRomVersion();    // MnGetRomVer: the reader/writer's own version
    void MenuRwModelName();     // MnGetModelName
    void MenuMacAddress();      // MACAddress1
    void MenuEspInfo(int item); // ESPMACWIFISTA1 .. ESP32FlashFrequency1
    // MenuEspInfo of a chip item (ESP32_ChipRevision ..), with its number as the board
    // sent it.
    std::optional<uint32_t> MenuChipFact(int item);
    void MenuChipId();          // ChipID1
    void MenuWifiApInfo(WiFi_AP& record);  // WiFiApName1
    void MenuApriTitle();       // APRITITLE1
    void MenuIpAddress();       // IPAddress1
    void MenuApPassword();      // WiFiAPPassword1
    void MenuSsidList();        // WiFiSSID1: debug-only lines, up to 10 s
    void MenuModeInfo();        // MnModeInfo

private:
    std::optional<QString> ReadIdentity(uint8_t sub, int timeoutMs, const QString& title, const QString& prefix,
                                        const QString& failure);
    void MenuIdentity(uint8_t sub, const QString& title);
    void MenuRwAnswer(uint8_t sub);
    bool GetParam(uint8_t item, LogForce force, BoardRequest::Secret secret = BoardRequest::Secret::None);
    void LogLine(const QString& text, LogForce force);

    BoardExchange m_exchange;
};
