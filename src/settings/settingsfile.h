#pragma once
// The tool's own options (not the board's), kept in one INI file beside the
// executable. Section "Option" belongs to the main window, "ComDebug" to the link
// object. Keys and sections match without regard to case. A writer changes only the
// lines of the keys whose value it changes and adds the keys the file lacks; every
// other byte (comments, hand-added keys and sections, duplicate keys, a UTF-8 byte
// order mark, texts in other encodings, line ends) stays as it was. A missing key, section or file, or a value
// that is not a decimal integer, gives the key's default.
#include <QString>
#include <QStringList>
#include <cstdint>

// The settings file's path for an executable: beside it, same name, extension "ini".
// Only the file name's extension is replaced (a dot in a folder name never moves the
// file); a name without extension gets ".ini" appended.
QString IniPath(const QString& executablePath);
// IniPath of the running executable.
QString DefaultIniPath();

// The largest file taken for a settings file; a real one is a few hundred bytes.
constexpr qint64 MaxSettingsFileBytes = 1024 * 1024;

// Why a path cannot serve as the settings file at all: "not a regular file" (a
// folder; a FIFO, whose first read would wait for a writer for ever; a device such
// as /dev/zero, which never ends) or "larger than 1 MiB (n bytes)". Empty when it is
// a regular file of a sensible size, or missing (a writer creates it). Such a path
// is neither read (all defaults) nor written.
QString SettingsFileUnusable(const QString& iniPath);
// The refusal of --ini PATH (quenbo and quenbo-cli say it alike): empty when the path
// can serve, else "--ini PATH: " and the SettingsFileUnusable reason.
QString IniOptionRefusal(const QString& iniPath);

// Why writing the settings file back would damage it (SettingsFileUnusable, NUL
// bytes, a line that is neither a section, key=value, a comment nor blank), or an
// empty text when it is a well-formed settings file or missing. Such a file is still
// read as far as it can be, but the writers below leave it alone.
QString SettingsFileProblem(const QString& iniPath);

struct OptionSection {
    int ComPort = 1;          // serial port "COM" + number
    QString ComPortName;      // any other port name (device path); wins when not empty
    int ComSpeed = 0;         // 1 9600, 2 38400, 3 57600, 4 115200, other 19200
    int Parity = 0;           // 0 none, 1 odd, other even
    int UseUSB = 0;           // transport kind: 0 serial, 1 none, 2 TCP
    int TCPPort = 3335;       // our listening port when we are the TCP server
    int fTCPServer = 1;       // non-zero: we listen; zero: we connect as client
    int TCPServPort = 10777;  // remote port in client mode
    QString TCPServAddr = QStringLiteral("192.168.1.100");
    QString TCPServBindAddr;  // the address we listen on as TCP server; empty: every interface
    int CHK_IFB_TIME = 10000;   // board probe time-out, ms
    int WaitResetTime1 = 2000;  // pause after a successful probe, ms
    int WaitResetTime2 = 1000;  // kept for the file; no other use
    int VerifyAfterSave = 1;    // non-zero: after a save, wait for the restarted board and
                                // read back what it holds
    int VerifyWaitTime = 15000; // how long the restarted board may take to answer, ms
    int AutoReconnect = 1;      // non-zero: a lost link is opened again by itself as soon
                                // as its serial device or TCP peer is back

    // The port name the link opens: ComPortName, or "COM" + ComPort.
    QString PortName() const;
    // Remembers a chosen port: "COM" + digits goes to ComPort (and clears ComPortName),
    // any other name to ComPortName.
    void SetPortName(const QString& name);
};

// Reads "Option". Bit 0 of fTCPServer is copied into bit 0 of modeFlags (the main
// window's TCP/IP record); the other bits of modeFlags are kept. A port name or an
// address holding a control character is refused: the key keeps its default and
// refused (when given) gets the ControlCharacterRefusal text naming the key. The
// file keeps the refused value until the tool writes another one there.
OptionSection ReadOptionSection(const QString& iniPath, uint8_t& modeFlags, QStringList* refused = nullptr);
// Writes "Option"; fTCPServer is first set from bit 0 of modeFlags. A key is written
// when the file lacks it or does not already read as the value; a text holding a
// control character is never written. Returns false when the write was skipped
// (read-only file, file cannot be created or loaded, a file SettingsFileProblem
// objects to); the writer itself reports nothing.
bool WriteOptionSection(const QString& iniPath, OptionSection& option, uint8_t modeFlags);

struct ComDebugSection {
    int Port = 1;
    int BaudRate = 19200;  // translated on reading: a non-standard rate becomes 9600
    int ParityBits = 0;    // 0 none, 1 odd, 2 even, 3 mark, 4 space
    int ByteSize = 8;      // 5..8, other values become 8
    int StopBits = 0;      // 0 one, 1 one and a half, 2 two
    int FlowCont = 0;      // 1 hardware, 2 XON/XOFF, other none
    int IDNo = 0;          // ADR byte of every frame we send (low 8 bits)
    int fDispRecInfo = 0;
    int fDispTxInfo = 0;
    int fWrDebug1 = 0;
    int fDispCont1 = 1;
    int MAX_REC_NO = 200;
};

// The serial component's standard rates; any other number read from the file selects 9600.
int TranslateBaudRate(int baud);

ComDebugSection ReadComDebugSection(const QString& iniPath);
// Writes "ComDebug"; the six serial keys only when serialKeys is true (serial transport).
bool WriteComDebugSection(const QString& iniPath, const ComDebugSection& section, bool serialKeys);
