// libFuzzer target: arbitrary bytes through the receive ring, the frame assembler
// and the decoder, exactly as they arrive from a port.
//   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DQUENBO_FUZZ=ON && cmake --build build-fuzz --target fuzz_receive
//   build-fuzz/fuzz/fuzz_receive -max_total_time=60
#include "link/logmemo.h"
#include "link/boardlink.h"
#include "link/userprompt.h"
#include "support/recordingprompt.h"

#include <QCoreApplication>

namespace {
struct World {
    int argc = 1;
    char name[8] = "fuzz";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    RecordingPrompt prompt;
    StringListMemo memo;
    BoardLink link{[] {
                       LinkConfig c;
                       c.TransportKind = TransportNone;
                       return c;
                   }(),
                   &memo};
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World* w = new World;
    w->link.SetTraces(1, 1);
    // The first byte picks how the input is chopped into receive events.
    const size_t chunk = size ? 1 + data[0] % 64 : 1;
    for (size_t at = 1; at < size; at += chunk) {
        const size_t n = std::min(chunk, size - at);
        w->link.StoreReceived(reinterpret_cast<const char*>(data + at), int(n));
        w->link.AssembleFrames();
    }
    w->link.AssembleFrames();
    w->prompt.boxes.clear();
    w->memo.Clear();
    return 0;
}
