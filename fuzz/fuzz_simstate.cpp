// libFuzzer target: the simulator's state-file loader on any file content. A state
// it accepts must survive being written out and read again.
#include "sim/boardstate.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("state.json"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    sim::BoardState state;
    QString error;
    if (!sim::LoadStateFile(path, state, &error))
        return 0;
    sim::BoardState again;
    if (!sim::StateFromJson(sim::StateToJson(state), again, &error))
        std::abort();
    if (sim::StateToJson(again) != sim::StateToJson(state))
        std::abort();
    return 0;
}
