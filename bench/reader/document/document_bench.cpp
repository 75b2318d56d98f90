// Loading and wrapping large documents (and the loader's first and second
// passes alone): a plain text file and a QVD document
// of 100 MB each (TAVX_BENCH_MB sets another size), generated at start in a
// temporary folder and removed at the end. Reports MB/s and the peak resident
// memory of each run (VmHWM, reset before every benchmark).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "bench/reader/bench_documents.h"
#include "reader/document/document.h"
#include "reader/document/loader.h"
#include "reader/platform/large_pages.h"

using namespace quilview;

namespace {

using namespace bench_documents;

std::string folder;
std::string plainPath;
std::string qvdPath;
size_t plainSize = 0;
size_t qvdSize = 0;

long PeakKilobytes() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f) != nullptr) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atol(line + 6);
    }
    std::fclose(f);
    return kb;
}

void ResetPeak() {
    std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (f == nullptr) return;
    std::fputs("5", f);
    std::fclose(f);
}

void Report(benchmark::State& state, size_t bytes) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    double peak = static_cast<double>(PeakKilobytes()) * 1024.0;
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["peak_x_file"] = peak / static_cast<double>(bytes);
    state.counters["lines"] = document.lineCount;
    state.counters["display"] = document.displayCount;
}

// The processor time the timed parts take, user and system apart: on a
// virtual machine the system part (fresh pages the host backs) varies from
// run to run far more than the loader's own work.
struct ProcessorTime {
    double user = 0;
    double system = 0;
    rusage start{};
    void Start() { getrusage(RUSAGE_SELF, &start); }
    void Stop() {
        rusage now{};
        getrusage(RUSAGE_SELF, &now);
        auto ms = [](const timeval& a, const timeval& b) {
            return double(b.tv_sec - a.tv_sec) * 1e3 + double(b.tv_usec - a.tv_usec) / 1e3;
        };
        user += ms(start.ru_utime, now.ru_utime);
        system += ms(start.ru_stime, now.ru_stime);
    }
    void Report(benchmark::State& state) const {
        double n = static_cast<double>(state.iterations());
        state.counters["user_ms"] = user / n;
        state.counters["sys_ms"] = system / n;
    }
};

void Load(benchmark::State& state, const std::string& path) {
    if (!LoadDocument(path.c_str())) state.SkipWithError("load failed");
}

// A fresh load, wrapped on afterwards when asked; releasing the previous
// document is not timed.
void BM_Load(benchmark::State& state, const std::string* path, const size_t* size, bool wrap) {
    FreeDocument();
    ResetPeak();
    ProcessorTime time;
    for (auto _ : state) {
        state.PauseTiming();
        FreeDocument();
        state.ResumeTiming();
        time.Start();
        Load(state, *path);
        if (wrap) ApplyWrap(true);
        time.Stop();
    }
    Report(state, *size);
    time.Report(state);
}

void BM_Wrap(benchmark::State& state, const std::string* path, const size_t* size, bool on) {
    FreeDocument();
    Load(state, *path);
    ApplyWrap(!on);
    ResetPeak();
    for (auto _ : state) {
        // Switch away and back so that every timed call builds the state.
        state.PauseTiming();
        ApplyWrap(!on);
        state.ResumeTiming();
        ApplyWrap(on);
    }
    Report(state, *size);
}

// The loader's first pass over the file, read as LoadDocument reads it:
// judged for UTF-8 on the way, as a file of unknown encoding is. False
// when the file cannot be opened.
bool RunFirstPass(const std::string& path, std::vector<char>& work,
                  std::vector<unsigned char>& chunk) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    loading::LineSource source = {};
    source.file = file;
    source.buffer = chunk.data();
    source.judgeUtf8 = true;
    loading::SourceCounts counts;
    loading::CountSource(source, work.data(), &counts);
    std::fclose(file);
    benchmark::DoNotOptimize(counts.lines);
    return true;
}

// The loader's first pass alone (the counts every table is sized by).
void BM_FirstPass(benchmark::State& state, const std::string* path, const size_t* size) {
    std::vector<char> work(loading::WORK_SIZE);
    std::vector<unsigned char> chunk(loading::READ_CHUNK);
    ProcessorTime time;
    for (auto _ : state) {
        time.Start();
        if (!RunFirstPass(*path, work, chunk)) state.SkipWithError("first pass failed");
        time.Stop();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * *size));
    time.Report(state);
}

double Seconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The second pass with the allocation and the unwrapped display table: each
// iteration is a first pass alone and then a fresh load of the same file,
// and counts the load's time minus the first pass's, so that the two
// compared ran moments apart.
void BM_SecondPass(benchmark::State& state, const std::string* path, const size_t* size) {
    std::vector<char> work(loading::WORK_SIZE);
    std::vector<unsigned char> chunk(loading::READ_CHUNK);
    FreeDocument();
    ResetPeak();
    ProcessorTime first;
    ProcessorTime load;
    for (auto _ : state) {
        FreeDocument();
        first.Start();
        double start = Seconds();
        if (!RunFirstPass(*path, work, chunk)) state.SkipWithError("first pass failed");
        double counted = Seconds();
        first.Stop();
        load.Start();
        Load(state, *path);
        double loaded = Seconds();
        load.Stop();
        state.SetIterationTime((loaded - counted) - (counted - start));
    }
    Report(state, *size);
    double n = static_cast<double>(state.iterations());
    // bytes_per_second counts in binary units (M/s is MiB/s); this is
    // 10^9 bytes a second.
    state.counters["GB_per_s"] =
        benchmark::Counter(n * static_cast<double>(*size) / 1e9, benchmark::Counter::kIsRate);
    state.counters["user_ms"] = (load.user - first.user) / n;
    state.counters["sys_ms"] = (load.system - first.system) / n;
}

void Quiet(const char*) {}

}  // namespace

int main(int argc, char** argv) {
    folder = MakeFolder("document-bench");
    if (folder.empty()) return 1;
    plainPath = folder + "/plain.txt";
    qvdPath = folder + "/document.qvd";
    size_t bytes = TargetBytes();
    plainSize = WritePlain(plainPath, bytes);
    qvdSize = WriteQvd(qvdPath, bytes);
    SetErrorDialog(Quiet);
    // As the reader runs: its platform asks for large pages.
    SetLargeBlockAdvice(AdviseLargePages);
#if defined(__GLIBC__)
    // Every load here costs what a reader process's one load does: glibc
    // raises its mapping threshold as mapped blocks are freed, so without a
    // fixed one the later loads' growing tables would live on the heap.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif

    auto reg = [](const char* name, auto fn) {
        return benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->Iterations(5);
    };
    reg("plain/LoadDocument+ApplyWrap(on)",
        [](benchmark::State& s) { BM_Load(s, &plainPath, &plainSize, true); });
    reg("plain/LoadDocument",
        [](benchmark::State& s) { BM_Load(s, &plainPath, &plainSize, false); });
    reg("plain/ApplyWrap(on)",
        [](benchmark::State& s) { BM_Wrap(s, &plainPath, &plainSize, true); });
    reg("plain/ApplyWrap(off)",
        [](benchmark::State& s) { BM_Wrap(s, &plainPath, &plainSize, false); });
    reg("plain/FirstPass", [](benchmark::State& s) { BM_FirstPass(s, &plainPath, &plainSize); });
    reg("qvd/FirstPass", [](benchmark::State& s) { BM_FirstPass(s, &qvdPath, &qvdSize); });
    reg("plain/SecondPass", [](benchmark::State& s) {
        BM_SecondPass(s, &plainPath, &plainSize);
    })->UseManualTime();
    reg("qvd/SecondPass", [](benchmark::State& s) {
        BM_SecondPass(s, &qvdPath, &qvdSize);
    })->UseManualTime();
    reg("qvd/LoadDocument+ApplyWrap(on)",
        [](benchmark::State& s) { BM_Load(s, &qvdPath, &qvdSize, true); });
    reg("qvd/LoadDocument", [](benchmark::State& s) { BM_Load(s, &qvdPath, &qvdSize, false); });
    reg("qvd/ApplyWrap(on)", [](benchmark::State& s) { BM_Wrap(s, &qvdPath, &qvdSize, true); });
    reg("qvd/ApplyWrap(off)", [](benchmark::State& s) { BM_Wrap(s, &qvdPath, &qvdSize, false); });

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FreeDocument();
    unlink(plainPath.c_str());
    unlink(qvdPath.c_str());
    rmdir(folder.c_str());
    return 0;
}
