// libFuzzer target: the simulator's request handling. The input is a run of
// requests, each [n][ADR][CMD][n DATA bytes], built into frames and handed to one
// board model in turn (so a setting written by one request is read by the next);
// the last byte of each request also goes through the bad-SUM path.
#include "frame/frame.h"
#include "sim/boardmodel.h"

#include <QDateTime>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    sim::BoardModel model;
    model.setClock([] { return QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)); });
    size_t at = 0;
    while (at + 3 <= size) {
        const size_t n = std::min<size_t>(data[at], size - at - 3);
        const QByteArray body(reinterpret_cast<const char*>(data + at + 3), int(n));
        if (const auto frame = BuildFrame(data[at + 1], data[at + 2], body)) {
            (void)model.handle(*frame);
            if (n > 0 && (data[at + 2] & 0x80))
                (void)model.handleBadSum(*frame);
        }
        at += 3 + n;
    }
    return 0;
}
