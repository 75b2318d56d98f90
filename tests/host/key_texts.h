// Key texts shown readably in the key tests' failure messages.
#pragma once

#include <string>
#include <vector>

// Key texts as readable text: "0,72" for an extended key, "13" for a byte.
inline std::string Show(const std::vector<std::string>& keys) {
    std::string out;
    for (const std::string& key : keys) {
        if (!out.empty()) {
            out += ' ';
        }
        for (size_t i = 0; i < key.size(); ++i) {
            out += (i ? "," : "") + std::to_string(static_cast<unsigned char>(key[i]));
        }
    }
    return out;
}
