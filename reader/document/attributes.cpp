// Reading a stored line's attributes: one for the whole line, or runs.
#include <algorithm>
#include <cstring>

#include "reader/document/document.h"

namespace quilview {

namespace {

// The first run that ends after column.
const AttrRun* RunOf(const DocLine& line, int32_t column) {
    const AttrRun* begin = LineRuns(line);
    const AttrRun* end = begin + line.runCount;
    // An end column is exclusive: with runs ending at 3 and 8, column 3 belongs to the second.
    const AttrRun* run = std::upper_bound(begin, end, column,
                                          [](int32_t c, const AttrRun& r) { return c < r.endCol; });
    // A column past the last end takes the last run, so the line must have at least one.
    return run == end ? end - 1 : run;
}

}  // namespace

uint8_t AttrAt(const DocLine& line, int32_t column) {
    // Without runs the line's single attribute holds for every column, and RunOf is never reached.
    if (line.runCount == 0) return uint8_t(line.attr);
    return RunOf(line, column)->attr;
}

void CopyAttrs(const DocLine& line, int32_t from, int32_t count, uint8_t* out) {
    if (count <= 0) return;
    if (line.runCount == 0) {
        std::memset(out, int(line.attr), size_t(count));
        return;
    }
    const AttrRun* run = RunOf(line, from);
    const AttrRun* last = LineRuns(line) + line.runCount - 1;
    int32_t column = from;
    int32_t end = from + count;
    while (column < end) {
        // The last run stretches to the end asked for: ends 3 and 8, from 2, count 10 fill one
        // column, then nine.
        int32_t stop = run == last ? end : std::min(end, run->endCol);
        std::memset(out + (column - from), run->attr, size_t(stop - column));
        column = stop;
        if (run != last) run++;
    }
}

}  // namespace quilview
