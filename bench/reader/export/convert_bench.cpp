// `quilview --to` as a user runs it, timed against peers in the same run:
// each conversion is started as a process (fork and exec, as a shell would)
// and its wall time and peak resident memory (the child's ru_maxrss) are
// the median of several runs. Peers: `wc -l` and `cat` on the same file,
// and `cp` of it over an existing output and to a new one.
//
// Inputs are generated in a temporary folder and removed at the end:
// 100 MB of plain text and of QVD (TAVX_BENCH_MB sets another size), a
// document of 300 000 pages, and a 12-byte file. TAVX_BENCH_GROWTH_MB (for
// example 1000) adds the growth series 1, 10, 100 ... up to that many MB.
// TAVX_QUILVIEW runs another build of the reader (a before/after table),
// TAVX_BENCH_RUNS sets the runs per median (5), TAVX_BENCH_LIMIT the
// seconds after which a run is stopped (60).
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/reader/bench_documents.h"
#include "tests/support/qvd_header.h"

namespace {

using namespace bench_documents;

int runs = 5;
double limitSeconds = 60;

struct Run {
    double seconds;
    double peakBytes;
};

double Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// One run of argv with standard output to /dev/null; exits the bench when
// the program fails, since a figure of a failed run means nothing. A
// `removeFirst` path is unlinked before the clock starts, so the run writes a
// fresh file instead of replacing the last run's output (whose blocks the
// kernel would free inside the replacing rename).
Run RunOnce(const std::vector<std::string>& args, const std::string& removeFirst) {
    if (!removeFirst.empty()) unlink(removeFirst.c_str());
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    double start = Now();
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // A run longer than the limit is stopped and reported as the limit.
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        if (Now() - start > limitSeconds) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            std::printf("(stopped after %.0f s) ", limitSeconds);
            return {limitSeconds, double(usage.ru_maxrss) * 1024.0};
        }
        usleep(200);
    }
    double seconds = Now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "convert_bench: '%s' failed\n", args[0].c_str());
        std::exit(1);
    }
    return {seconds, double(usage.ru_maxrss) * 1024.0};
}

// The median time and the median peak of some runs.
Run MedianOf(std::vector<Run> all) {
    size_t middle = all.size() / 2;
    std::nth_element(all.begin(), all.begin() + middle, all.end(),
                     [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
    double seconds = all[middle].seconds;
    std::nth_element(all.begin(), all.begin() + middle, all.end(),
                     [](const Run& a, const Run& b) { return a.peakBytes < b.peakBytes; });
    return {seconds, all[middle].peakBytes};
}

int RunCount(int count) {
    return count > 0 ? count : runs;
}

// The median time and the median peak of `count` runs (0: the usual number).
Run Median(const std::vector<std::string>& args, int count = 0,
           const std::string& removeFirst = std::string()) {
    std::vector<Run> all;
    for (int i = 0; i < RunCount(count); i++)
        all.push_back(RunOnce(args, removeFirst));
    return MedianOf(all);
}

// The medians of two commands run in turn, `count` times each (0: the
// usual number), so that a drift of the machine falls on both alike. Each
// has its own `removeFirst` (empty: none).
void MedianPair(const std::vector<std::string>& first, const std::string& firstRemove,
                const std::vector<std::string>& second, const std::string& secondRemove, int count,
                Run* firstRun, Run* secondRun) {
    std::vector<Run> firsts, seconds;
    for (int i = 0; i < RunCount(count); i++) {
        firsts.push_back(RunOnce(first, firstRemove));
        seconds.push_back(RunOnce(second, secondRemove));
    }
    *firstRun = MedianOf(firsts);
    *secondRun = MedianOf(seconds);
}

std::string quilview;
std::string folder;

std::vector<std::string> Convert(const std::string& file, const char* format, bool wrapped,
                                 const std::string& output) {
    std::vector<std::string> args = {quilview, "--to", format};
    if (wrapped) args.push_back("--wrapped");
    args.insert(args.end(), {"-o", output, file});
    return args;
}

void Row(const char* name, const Run& r, double fileBytes, const char* peerName, double peer) {
    std::printf("%-44s %9.4f s  peak %7.1f MB = %5.2fx file", name, r.seconds, r.peakBytes / 1e6,
                fileBytes > 0 ? r.peakBytes / fileBytes : 0.0);
    if (peer > 0) std::printf("  %6.2fx %s", r.seconds / peer, peerName);
    std::printf("\n");
}

// A document of `pages` pages of one short line each.
size_t WritePages(const std::string& path, int pages) {
    std::ofstream out(path, std::ios::binary);
    std::string text =
        QvdHeader({.wrap = false, .homeLabel = "P0", .indexLabel = "P0"}) + "<LABEL:P0>\n";
    for (int p = 0; p < pages; p++)
        text += "line\n<EOP>\n";
    out << text;
    return text.size();
}

size_t MegaBytes(const char* variable, long otherwise) {
    const char* value = std::getenv(variable);
    long mb = value != nullptr ? std::atol(value) : otherwise;
    return size_t(mb > 0 ? mb : otherwise);
}

// The conversions of one document to txt (wrapped and not) and, for QVD,
// html, each to a file in the folder (the whole-or-nothing path with its
// fsync and rename) and the wrapped one also to /dev/null. "FILE" rows
// replace the previous run's output, as a repeated conversion does; "new
// FILE" rows write a path that does not exist yet (removed before the clock
// starts), as a first conversion does.
void Conversions(const char* kind, const std::string& file, double bytes, bool hypertext) {
    std::string out = folder + "/out";
    Run wc = Median({"wc", "-l", file});
    Run cat = Median({"cat", file});
    std::printf("-- %s, %.1f MB\n", kind, bytes / 1e6);
    Row("wc -l", wc, bytes, "", 0);
    Row("cat", cat, bytes, "", 0);
    Run wrapped = Median(Convert(file, "txt", true, out));
    Row("--to txt --wrapped -o FILE", wrapped, bytes, "wc -l", wc.seconds);
    Row("--to txt --wrapped -o new FILE", Median(Convert(file, "txt", true, out), 0, out), bytes,
        "wc -l", wc.seconds);
    Row("--to txt --wrapped -o /dev/null", Median(Convert(file, "txt", true, "/dev/null")), bytes,
        "wc -l", wc.seconds);
    if (!hypertext) {
        Row("--to txt -o FILE", Median(Convert(file, "txt", false, out)), bytes, "wc -l",
            wc.seconds);
    } else {
        // TXT and HTML in turn, each to its own output, so that each
        // replaces (or, for "new", never finds) an output of its own kind.
        std::string htmlOut = folder + "/out.html";
        Run txt, html;
        MedianPair(Convert(file, "txt", false, out), "", Convert(file, "html", false, htmlOut), "",
                   0, &txt, &html);
        Row("--to txt -o FILE", txt, bytes, "wc -l", wc.seconds);
        Row("--to html -o FILE", html, bytes, "--to txt", txt.seconds);
        Run freshTxt, freshHtml;
        MedianPair(Convert(file, "txt", false, out), out, Convert(file, "html", false, htmlOut),
                   htmlOut, 0, &freshTxt, &freshHtml);
        Row("--to txt -o new FILE", freshTxt, bytes, "wc -l", wc.seconds);
        Row("--to html -o new FILE", freshHtml, bytes, "--to txt new", freshTxt.seconds);
        unlink(htmlOut.c_str());
    }
    // What replacing a file costs by itself: cp of the source over the last
    // output (the kernel frees the old blocks when cp truncates it) and to a
    // new path.
    Row("cp over the last output", Median({"cp", file, out}), bytes, "", 0);
    Row("cp to a new path", Median({"cp", file, out}, 0, out), bytes, "", 0);
    unlink(out.c_str());
}

}  // namespace

int main() {
    const char* other = std::getenv("TAVX_QUILVIEW");
    quilview = other != nullptr ? other : QUILVIEW_PATH;
    runs = int(MegaBytes("TAVX_BENCH_RUNS", runs));
    setvbuf(stdout, nullptr, _IOLBF, 0);
    limitSeconds = double(MegaBytes("TAVX_BENCH_LIMIT", 60));
    folder = bench_documents::MakeFolder("convert-bench");
    if (folder.empty()) return 1;
    std::printf("reader: %s\n", quilview.c_str());
    size_t bytes = MegaBytes("TAVX_BENCH_MB", 100) * 1000 * 1000;
    std::vector<std::string> files;

    std::string plain = folder + "/plain.txt";
    files.push_back(plain);
    Conversions("plain text", plain, double(WritePlain(plain, bytes)), false);
    std::string qvd = folder + "/document.qvd";
    files.push_back(qvd);
    Conversions("QVD", qvd, double(WriteQvd(qvd, bytes)), true);

    std::string pages = folder + "/pages.qvd";
    files.push_back(pages);
    double pagesBytes = double(WritePages(pages, 300000));
    // Conversions of a few hundredths of a second, which the file system's
    // own work moves from run to run: more runs, TXT and HTML in turn.
    std::printf("-- 300 000 pages, %.1f MB (medians of 21, in turn)\n", pagesBytes / 1e6);
    Run pagesTxt, pagesHtml;
    MedianPair(Convert(pages, "txt", false, folder + "/out"), "",
               Convert(pages, "html", false, folder + "/out.html"), "", 21, &pagesTxt, &pagesHtml);
    Row("--to txt -o FILE", pagesTxt, pagesBytes, "", 0);
    Row("--to html -o FILE", pagesHtml, pagesBytes, "--to txt", pagesTxt.seconds);
    unlink((folder + "/out").c_str());
    unlink((folder + "/out.html").c_str());

    std::string tiny = folder + "/tiny.txt";
    files.push_back(tiny);
    std::ofstream(tiny) << "twelve bytes";
    std::printf("-- a 12-byte file (median of 21)\n");
    Run cat = Median({"cat", tiny}, 21);
    Row("cat", cat, 0, "", 0);
    Row("--to txt -o FILE", Median(Convert(tiny, "txt", false, folder + "/tiny.out"), 21), 0, "cat",
        cat.seconds);
    unlink((folder + "/tiny.out").c_str());
    // The libraries the dynamic linker maps for the reader at start, as ldd
    // lists them; a conversion opens nothing more.
    std::string command = "LD_TRACE_LOADED_OBJECTS=1 '" + quilview + "'";
    std::FILE* list = popen(command.c_str(), "r");
    int libraries = 0;
    std::string display;
    char line[512];
    while (list != nullptr && std::fgets(line, sizeof line, list) != nullptr) {
        libraries++;
        if (std::strstr(line, "SDL") || std::strstr(line, "X11") || std::strstr(line, "pulse") ||
            std::strstr(line, "asound") || std::strstr(line, "wayland"))
            display += line;
    }
    if (list != nullptr) pclose(list);
    std::printf("libraries mapped at start: %d; display and audio ones among them: %s\n", libraries,
                display.empty() ? "none" : "");
    std::printf("%s", display.c_str());

    size_t growth = MegaBytes("TAVX_BENCH_GROWTH_MB", 0);
    if (growth > 0) std::printf("-- growth, QVD --to txt --wrapped -o FILE\n");
    for (size_t mb = 1; growth > 0 && mb <= growth; mb *= 10) {
        std::string file = folder + "/growth.qvd";
        double size = double(WriteQvd(file, mb * 1000 * 1000));
        Run r = Median(Convert(file, "txt", true, folder + "/out"), 3);
        std::printf("%6zu MB %9.4f s  %7.3f s/GB  peak %5.2fx file\n", mb, r.seconds,
                    r.seconds / size * 1e9, r.peakBytes / size);
        unlink(file.c_str());
        unlink((folder + "/out").c_str());
    }

    for (const std::string& f : files)
        unlink(f.c_str());
    rmdir(folder.c_str());
    return 0;
}
