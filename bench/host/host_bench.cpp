// Speed of the host's pure translations: CP437 lookups and terminal key
// decoding, which run for every cell drawn and every byte typed.
#include <benchmark/benchmark.h>

#include "host/cp437.h"
#include "host/terminal/decoder.h"

using namespace host;

namespace {

void BM_UnicodeToCp437(benchmark::State& state) {
    for (auto _ : state) {
        int sum = 0;
        for (int b = 0; b < 256; ++b) {
            // Each lookup takes a character from the table itself, so characters outside CP437 are
            // not timed; the sum makes every result count.
            sum += UnicodeToCp437(kCp437ToUnicode[b]);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_UnicodeToCp437);

void BM_Utf8ToCp437(benchmark::State& state) {
    std::string text;
    // Whole phrases of 37 UTF-8 bytes are added, so the text ends at 111 of them, 4107 bytes, with
    // no character cut.
    while (text.size() < 4096) {
        text += "Käyttäjä ╔═╗ Öljy åÅ ☺ ";
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(Utf8ToCp437(text));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Utf8ToCp437);

void BM_DecodeTerminalInput(benchmark::State& state) {
    // 25 bytes that mix escape sequences, plain letters, a two-byte UTF-8 character and single
    // control bytes.
    const std::string burst = "\x1b[A\x1b[1;5D\x1bOPabc\xc3\xa4\x1b[5~\r\x7f\x1bx";
    for (auto _ : state) {
        // A new decoder and list each time keep state from one burst out of the next; their setup
        // is timed too.
        TerminalDecoder decoder;
        std::vector<std::string> keys;
        DecodeTerminalInput(&decoder, burst, 0, &keys);
        benchmark::DoNotOptimize(keys);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(burst.size()));
}
BENCHMARK(BM_DecodeTerminalInput);

}  // namespace

BENCHMARK_MAIN();
