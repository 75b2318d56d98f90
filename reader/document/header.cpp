// The header of a hypertext document: lines 2-12, each checked in its
// normalised form, with the message and line number of the first fault.
#include <cstdlib>
#include <cstring>

#include "reader/document/loader.h"

namespace quilview::loading {

namespace {

// The value between the prefix and the last character of a normalised line.
int HeaderValue(const char* norm, const char* prefix, char* out, int outSize) {
    int prefixLength = static_cast<int>(strlen(prefix));
    // The last 1 stands for the line's final character: "<HOMELABEL:Top>" is 15 long, its prefix
    // 11, which leaves 3 for "Top".
    int valueLength = static_cast<int>(strlen(norm)) - prefixLength - 1;
    if (valueLength < 0) valueLength = 0;
    // A value that does not fit with its NUL leaves out untouched, yet its full length is still
    // returned, so the caller must look at the length before it uses out.
    if (valueLength < outSize) {
        memcpy(out, norm + prefixLength, valueLength);
        out[valueLength] = '\0';
    }
    return valueLength;
}

// formLength is the length of the whole line, two colour characters and '>' included:
// "<LINK_COLOR:" is 12, so 15. It must change along with the prefix. *attr is written only when
// the line is accepted.
bool ParseColorLine(Parser& p, const char* n, const char* prefix, int formLength,
                    const char* expected, const char* invalid, uint8_t* attr) {
    int prefixLength = static_cast<int>(strlen(prefix));
    // The exact length also guarantees that both characters read below lie inside the line.
    if (!StartsWith(n, prefix) || CountChar(n, '>') != 1 ||
        static_cast<int>(strlen(n)) != formLength) {
        return Fail(p, expected, p.sourceLine);
    }
    // Kept as an int until the sign is tested, since a negative result marks an invalid pair and
    // would be lost in a uint8_t.
    int value = ParseAttrPair(n[prefixLength], n[prefixLength + 1]);
    if (value < 0) return Fail(p, invalid, p.sourceLine);
    *attr = static_cast<uint8_t>(value);
    return true;
}

// out must have LABEL_FIELD_SIZE bytes; as a bare pointer its size is not checked here. An empty
// label, as in "<HOMELABEL:>", is accepted and stored as "".
bool ParseLabelLine(Parser& p, const char* n, const char* prefix, const char* expected,
                    const char* tooLong, char* out) {
    if (!StartsWith(n, prefix) || CountChar(n, '>') != 1) return Fail(p, expected, p.sourceLine);
    // This relies on LABEL_FIELD_SIZE being greater than LINK_LABEL_MAX: otherwise a label within
    // the limit could pass without having been copied.
    if (HeaderValue(n, prefix, out, LABEL_FIELD_SIZE) > LINK_LABEL_MAX) {
        return Fail(p, tooLong, LINK_LABEL_MAX, p.sourceLine);
    }
    return true;
}

}  // namespace

// Checks header line `number` (2-12) in its normalised form.
bool ParseHeaderLine(Parser& p, int number, const char* n) {
    // Values go straight into the global document as each line passes; when a later line fails,
    // LoadFrom discards them through FreeDocument.
    DocHeader& h = document.header;
    p.sourceLine = number;
    switch (number) {
        case 2:
            if (strcmp(n, "<HEADER>") != 0)
                return Fail(p, "'<HEADER>' expected on line #%d..", number);
            return true;
        case 3: {
            if (!StartsWith(n, "<VERSION:") || CountChar(n, '>') != 1) {
                return Fail(p, "'<VERSION:x>' expected on line #%d..", number);
            }
            const char* digits = n + strlen("<VERSION:");
            char* end = nullptr;
            // strtol stops by itself at the '>', and leaves end at digits when there is no number
            // to read.
            long version = strtol(digits, &end, 10);
            if (end == digits || version != 1) {
                return Fail(p, "Version number is invalid on line #%d..", number);
            }
            return true;
        }
        case 4:
            return ParseColorLine(p, n, "<DEFAULT_COLOR:", 18,
                                  "'<DEFAULT_COLOR:xx>' expected on line #%d..",
                                  "Default color is invalid on line #%d..", &h.defaultAttr);
        case 5:
            return ParseColorLine(p, n, "<LINK_COLOR:", 15,
                                  "'<LINK_COLOR:xx>' expected on line #%d..",
                                  "Link color is invalid on line #%d..", &h.linkAttr);
        case 6:
            return ParseColorLine(p, n, "<SELLINK_COLOR:", 18,
                                  "'<SELLINK_COLOR:xx>' expected on line #%d..",
                                  "Selected link color is invalid on line #%d..", &h.selLinkAttr);
        case 7:
            return ParseColorLine(
                p, n, "<HILIGHT_COLOR:", 18, "'<HILIGHT_COLOR:xx>' expected on line #%d..",
                "Hi-lighted link color is invalid on line #%d..", &h.highlightAttr);
        case 8: {
            if (!StartsWith(n, "<DEFAULT_WRAP:") || CountChar(n, '>') != 1) {
                return Fail(p, "'<DEFAULT_WRAP:x>' expected on line #%d..", number);
            }
            // Just holds "OFF" and its NUL. A longer value is not copied, and its length matches
            // neither case below.
            char value[4] = "";
            int length = HeaderValue(n, "<DEFAULT_WRAP:", value, sizeof value);
            if (length == 2 && strcmp(value, "ON") == 0) {
                h.defaultWrap = 1;
            } else if (length == 3 && strcmp(value, "OFF") == 0) {
                h.defaultWrap = 0;
            } else {
                return Fail(p, "Default wrap needs either ON- or OFF-position on line #%d..",
                            number);
            }
            return true;
        }
        case 9: {
            int length = static_cast<int>(strlen(n));
            // The prefix takes 14 characters, the borders stand at 14 and 15, and '>' at 16. Only
            // the last character is tested, not the count of '>', so that '>' can itself be a
            // border: "<LINK_BORDERS:<>>" gives '<' and '>'.
            if (!StartsWith(n, "<LINK_BORDERS:") || length != 17 || n[length - 1] != '>') {
                return Fail(p, "'<LINK_BORDERS:xx>' expected on line #%d..", number);
            }
            h.linkBorderLeft = n[14];
            h.linkBorderRight = n[15];
            return true;
        }
        case 10:
            return ParseLabelLine(p, n, "<HOMELABEL:", "'<HOMELABEL:x>' expected on line #%d..",
                                  "Home label is too long (max. %d chars) on line #%d..",
                                  h.homeLabel);
        case 11:
            return ParseLabelLine(p, n, "<INDEXLABEL:", "'<INDEXLABEL:x>' expected on line #%d..",
                                  "Index label is too long (max. %d chars) on line #%d..",
                                  h.indexLabel);
        // When this line was read from the source, ReadLines calls ResetPageState next, with the
        // header's values all in place before the first body line.
        case 12:
            if (strcmp(n, "<BODY>") != 0) return Fail(p, "'<BODY>' expected on line #%d..", number);
            return true;
        default:
            return true;
    }
}

}  // namespace quilview::loading
