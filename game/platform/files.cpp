// The game's files, all in its private run folder.
//
// Names are matched without regard to case, as on DOS ("menu.pal" finds
// MENU.PAL). Wildcard patterns: "*" any run of characters, "?" any one.
// A text file of numbers: each number ends at a comma, a blank or a line
// break; blanks and line breaks before a number are skipped, and so is one
// comma after the blanks that follow it.
// A failing operation ends the program with the error and the file named.
#include <dirent.h>
#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "game/platform/machine.h"

namespace tavarix {

namespace {

const char* const ERROR_NOT_FOUND = "File not found";
const char* const ERROR_PAST_END = "Input past end of file";
const char* const ERROR_BAD_NUMBER = "Bad number in file";

// The entry of the run folder whose name matches, or "".
std::string FindEntry(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos) return "";
    DIR* folder = opendir(runFolder.c_str());
    if (folder == nullptr) return "";
    std::string found;
    while (dirent* entry = readdir(folder)) {
        if (strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    closedir(folder);
    return found;
}

bool ReadWhole(const std::string& name, std::string* bytes) {
    std::string entry = FindEntry(name);
    if (entry.empty()) return false;
    std::ifstream in(runFolder + "/" + entry, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    *bytes = all.str();
    return true;
}

bool WildcardMatch(const char* pattern, const char* name) {
    for (; *pattern != '\0'; pattern++, name++) {
        if (*pattern == '*') {
            for (const char* rest = name;; rest++) {
                if (WildcardMatch(pattern + 1, rest)) return true;
                if (*rest == '\0') return false;
            }
        }
        if (*name == '\0') return false;
        if (*pattern != '?' && std::tolower(uint8_t(*pattern)) != std::tolower(uint8_t(*name)))
            return false;
    }
    return *name == '\0';
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsLineBreak(char c) {
    return c == '\n' || c == '\r';
}

// A decimal number: sign, digits with an optional point, optional exponent
// (E or D). An empty field is 0.
bool ParseNumber(const std::string& field, double* value) {
    if (field.empty()) {
        *value = 0;
        return true;
    }
    size_t i = 0;
    if (field[i] == '+' || field[i] == '-') i++;
    size_t digits = 0;
    while (i < field.size() && std::isdigit(uint8_t(field[i]))) {
        i++;
        digits++;
    }
    if (i < field.size() && field[i] == '.') {
        i++;
        while (i < field.size() && std::isdigit(uint8_t(field[i]))) {
            i++;
            digits++;
        }
    }
    if (digits == 0) return false;
    std::string text = field.substr(0, i);
    if (i < field.size() &&
        (field[i] == 'E' || field[i] == 'e' || field[i] == 'D' || field[i] == 'd')) {
        size_t j = i + 1;
        if (j < field.size() && (field[j] == '+' || field[j] == '-')) j++;
        size_t start = j;
        while (j < field.size() && std::isdigit(uint8_t(field[j])))
            j++;
        if (j == start) return false;
        text += 'E';
        text.append(field, i + 1, j - i - 1);
        i = j;
    }
    if (i != field.size()) return false;
    *value = std::strtod(text.c_str(), nullptr);
    return true;
}

}  // namespace

std::string runFolder;
std::string dataFolder;

const std::string& RunFolder() {
    return runFolder;
}

const std::string& DataFolder() {
    return dataFolder;
}

bool FileExists(const std::string& name) {
    return !FindEntry(name).empty();
}

std::vector<double> ParseNumbers(const std::string& text, int count, bool* complete,
                                 bool* wellFormed) {
    std::vector<double> numbers;
    *complete = true;
    *wellFormed = true;
    size_t at = 0;
    while (int(numbers.size()) < count) {
        while (at < text.size() && (IsBlank(text[at]) || IsLineBreak(text[at])))
            at++;
        if (at >= text.size()) {
            *complete = false;
            break;
        }
        size_t start = at;
        while (at < text.size() && text[at] != ',' && !IsBlank(text[at]) && !IsLineBreak(text[at]))
            at++;
        double value = 0;
        if (!ParseNumber(text.substr(start, at - start), &value)) {
            *wellFormed = false;
            break;
        }
        numbers.push_back(value);
        while (at < text.size() && IsBlank(text[at]))
            at++;
        if (at < text.size() && text[at] == ',') at++;
    }
    return numbers;
}

std::vector<double> ReadNumbers(const std::string& name, int count) {
    std::string text;
    if (!ReadWhole(name, &text)) FatalFileError(ERROR_NOT_FOUND, name);
    bool complete = false;
    bool wellFormed = false;
    std::vector<double> numbers = ParseNumbers(text, count, &complete, &wellFormed);
    if (!wellFormed) FatalFileError(ERROR_BAD_NUMBER, name);
    if (!complete) FatalFileError(ERROR_PAST_END, name);
    return numbers;
}

std::string ReadFileBytes(const std::string& name) {
    std::string bytes;
    if (!ReadWhole(name, &bytes)) FatalFileError(ERROR_NOT_FOUND, name);
    return bytes;
}

void DeleteFiles(const std::string& pattern) {
    DIR* folder = opendir(runFolder.c_str());
    if (folder == nullptr) return;
    std::vector<std::string> doomed;
    while (dirent* entry = readdir(folder)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (WildcardMatch(pattern.c_str(), name.c_str())) doomed.push_back(name);
    }
    closedir(folder);
    for (const std::string& name : doomed)
        unlink((runFolder + "/" + name).c_str());
}

}  // namespace tavarix
