// libFuzzer target: quenbo-cli's configuration file reader on any document. A refusal
// names its fault; a file it accepts must come back unchanged through the writer and
// the reader again: every field, every carried bit and the station bytes.
#include "board/configjson.h"

#include <QJsonDocument>
#include <cstdlib>

namespace {
bool SameConfig(const BoardConfig& a, const BoardConfig& b)
{
    return ConfigDifferences(a, b).isEmpty() && a.ModeWord == b.ModeWord && a.Uart.Byte0 == b.Uart.Byte0
           && a.Uart.Byte1 == b.Uart.Byte1 && a.TcpIp.ModeFlags == b.TcpIp.ModeFlags && a.BtMac == b.BtMac
           && a.StationSsid == b.StationSsid && a.StationPassword == b.StationPassword;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray document(reinterpret_cast<const char*>(data), qsizetype(size));
    const ConfigFileResult read = ConfigFromJson(document);
    if (!read.File) {
        if (read.Error.isEmpty())
            std::abort();
        return 0;
    }
    const ConfigFile& file = *read.File;
    const QByteArray written = QJsonDocument(ConfigToJson(file.Config, file.HasPassword)).toJson();
    const ConfigFileResult again = ConfigFromJson(written);
    if (!again.File || again.File->HasPassword != file.HasPassword || !SameConfig(file.Config, again.File->Config))
        std::abort();
    return 0;
}
