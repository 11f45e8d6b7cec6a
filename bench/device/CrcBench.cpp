// The CRC-16 that every firmware block and controller packet carries, over
// one 4 KiB block (the block firmware engine checks one per round trip).

#include "common/BenchHarness.h"

#include "device/GlobalTool.h"

namespace {

void BM_Crc16Modbus4K(benchmark::State &state)
{
    const QByteArray block = BenchHarness::seededBytes(4096);
    for (auto _ : state)
        benchmark::DoNotOptimize(GlobalTool::crc16Modbus(block));
    state.SetBytesProcessed(state.iterations() * block.size());
}

BENCHMARK(BM_Crc16Modbus4K)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) { return BenchHarness::runBenchmarks(argc, argv); }
