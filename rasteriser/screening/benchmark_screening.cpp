// Speed of HDNDither on long lines beside memcpy of the same bytes.
//
//   build/rasteriser/screening/screening_benchmark
//
// Each benchmark works through a strip of 32 lines of the given width
// (15600 pixels is a 13-inch line at 1200 dpi) and reports the 8-bit input
// bytes per second. HDNDither screens in place, so from the second pass on
// it screens its own packed output; the inner loop has no branches on the
// pixel values, so this does not change its speed. "CopyThenHDNDither"
// refreshes each line from gray data first, as the gray page device does
// when it fetches a line.

#include "screening.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kLines = 32;

std::vector<unsigned char> GrayStrip(int width)
{
    std::vector<unsigned char> strip(static_cast<size_t>(width) * kLines);
    std::mt19937 random(1);
    for (size_t i = 0; i < strip.size(); i++)
        strip[i] = static_cast<unsigned char>((i * 255 / width + random() % 16) & 0xFF);
    return strip;
}

void SetThroughput(benchmark::State &state, int width)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * width * kLines);
}

void BM_Memcpy(benchmark::State &state)
{
    const int width = static_cast<int>(state.range(0));
    const std::vector<unsigned char> source = GrayStrip(width);
    std::vector<unsigned char> target(source.size());
    for (auto _ : state) {
        for (int y = 0; y < kLines; y++)
            std::memcpy(target.data() + static_cast<size_t>(y) * width,
                        source.data() + static_cast<size_t>(y) * width, width);
        benchmark::ClobberMemory();
    }
    SetThroughput(state, width);
}

void BM_HDNDither(benchmark::State &state)
{
    const int width = static_cast<int>(state.range(0));
    const int screen = static_cast<int>(state.range(1));
    std::vector<unsigned char> strip = GrayStrip(width);
    for (auto _ : state) {
        for (int y = 0; y < kLines; y++)
            HDNDither(strip.data() + static_cast<size_t>(y) * width, width, 0, screen, y);
        benchmark::ClobberMemory();
    }
    SetThroughput(state, width);
}

void BM_CopyThenHDNDither(benchmark::State &state)
{
    const int width = static_cast<int>(state.range(0));
    const std::vector<unsigned char> source = GrayStrip(width);
    std::vector<unsigned char> line(width);
    for (auto _ : state) {
        for (int y = 0; y < kLines; y++) {
            std::memcpy(line.data(), source.data() + static_cast<size_t>(y) * width, width);
            HDNDither(line.data(), width, 0, 0, y);
        }
        benchmark::ClobberMemory();
    }
    SetThroughput(state, width);
}

}  // namespace

BENCHMARK(BM_Memcpy)->Arg(9600)->Arg(15600);
// Screens 0 (16 x 32), 2 (20 x 40) and 1 (28 x 56).
BENCHMARK(BM_HDNDither)->ArgsProduct({{9600, 15600}, {0, 2, 1}});
BENCHMARK(BM_CopyThenHDNDither)->Arg(15600);

BENCHMARK_MAIN();
