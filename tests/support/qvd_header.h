// The twelve header lines of a hypertext document, built from its settings
// (each field as the header spells it), for tests and benchmarks that make
// documents on the spot. Header-only, so benchmarks use it without the
// test libraries.
#pragma once

#include <string>
#include <vector>

struct QvdSettings {
    std::string defaultColor = "07";
    std::string linkColor = "05";
    std::string selLinkColor = "0D";
    std::string highlightColor = "0F";
    bool wrap = true;
    std::string linkBorders = "[]";
    std::string homeLabel = "HOME";
    std::string indexLabel = "INDEX";
};

// The header's lines without their line ends, "<HYPERTEXT>" to "<BODY>".
inline std::vector<std::string> QvdHeaderLines(const QvdSettings& s = {}) {
    return {"<HYPERTEXT>",
            "<HEADER>",
            "<VERSION:1>",
            "<DEFAULT_COLOR:" + s.defaultColor + ">",
            "<LINK_COLOR:" + s.linkColor + ">",
            "<SELLINK_COLOR:" + s.selLinkColor + ">",
            "<HILIGHT_COLOR:" + s.highlightColor + ">",
            std::string("<DEFAULT_WRAP:") + (s.wrap ? "ON" : "OFF") + ">",
            "<LINK_BORDERS:" + s.linkBorders + ">",
            "<HOMELABEL:" + s.homeLabel + ">",
            "<INDEXLABEL:" + s.indexLabel + ">",
            "<BODY>"};
}

// The header as text, each line ended by "\n".
inline std::string QvdHeader(const QvdSettings& s = {}) {
    std::string text;
    for (const std::string& line : QvdHeaderLines(s))
        text += line + "\n";
    return text;
}
