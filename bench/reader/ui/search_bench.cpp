// The viewer's search over large documents: the generated 100 MB plain text
// and QVD document (TAVX_BENCH_MB sets another size), wrapped on as the
// reader shows them. Each search looks for a text that is not there, so it
// reads every display line once (the worst case of / and n); the target is
// under half a second for 100 MB.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/reader/bench_documents.h"
#include "reader/document/document.h"
#include "reader/platform/large_pages.h"
#include "reader/ui/viewer.h"

namespace {

using namespace quilview;

std::string folder;
std::string plainPath, qvdPath;
size_t plainSize = 0, qvdSize = 0;

void BM_Search(benchmark::State& state, const std::string* path, const size_t* size,
               const char* needle) {
    FreeDocument();
    if (!LoadDocument(path->c_str()) || !ApplyWrap(true)) {
        state.SkipWithError("load failed");
        return;
    }
    bool found = false;
    for (auto _ : state) {
        TextPlace place;
        bool wrapped = false;
        found = FindText(needle, {0, 0}, true, &place, &wrapped);
        benchmark::DoNotOptimize(place);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * *size));
    state.counters["display"] = document.displayCount;
    state.counters["found"] = found ? 1 : 0;
    FreeDocument();
}

void Quiet(const char*) {}

}  // namespace

int main(int argc, char** argv) {
    folder = bench_documents::MakeFolder("search-bench");
    if (folder.empty()) return 1;
    plainPath = folder + "/plain.txt";
    qvdPath = folder + "/document.qvd";
    size_t bytes = bench_documents::TargetBytes();
    plainSize = bench_documents::WritePlain(plainPath, bytes);
    qvdSize = bench_documents::WriteQvd(qvdPath, bytes);
    SetErrorDialog(Quiet);
    SetLargeBlockAdvice(AdviseLargePages);

    auto reg = [](const char* name, auto fn) {
        return benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->Iterations(5);
    };
    // Letters that begin many words, so the first-byte test passes often.
    reg("plain/FindText(absent)",
        [](benchmark::State& s) { BM_Search(s, &plainPath, &plainSize, "Quux9"); });
    reg("plain/FindText(absent, common first letter)",
        [](benchmark::State& s) { BM_Search(s, &plainPath, &plainSize, "e9"); });
    reg("qvd/FindText(absent)",
        [](benchmark::State& s) { BM_Search(s, &qvdPath, &qvdSize, "Quux9"); });

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(plainPath.c_str());
    std::remove(qvdPath.c_str());
    rmdir(folder.c_str());
    return 0;
}
