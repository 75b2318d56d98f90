// embed_lines: turns a text file into a C++ source holding its lines as a
// table of strings without line ends, for documents compiled into a program.
//
//   embed_lines INPUT OUTPUT HEADER NAMESPACE TABLE COUNT
//
// HEADER is the include that declares `extern const char* const TABLE[]` and
// `extern const int COUNT` in NAMESPACE. The input must be plain ASCII without tabs or
// carriage returns (code page 437 agrees with ASCII there), so the table
// holds exactly the bytes of the file.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: embed_lines INPUT OUTPUT HEADER NAMESPACE TABLE COUNT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "embed_lines: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    std::string line;
    int number = 1;
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
            number++;
            continue;
        }
        if (byte < 0x20 || byte > 0x7E) {
            std::fprintf(stderr, "%s:%d: byte 0x%02X is not printable ASCII\n", argv[1], number,
                         byte);
            return 1;
        }
        line += c;
    }
    if (!line.empty()) lines.push_back(line);

    std::string out = "// Generated from " + std::string(argv[1]) + " by embed_lines.\n";
    out += "#include \"" + std::string(argv[3]) + "\"\n\n";
    out += "namespace " + std::string(argv[4]) + " {\n\n";
    out += "const char* const " + std::string(argv[5]) + "[] = {\n";
    for (const std::string& l : lines) {
        out += "    \"";
        for (char c : l) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += "\",\n";
    }
    if (lines.empty()) out += "    nullptr,\n";
    out += "};\n\nconst int " + std::string(argv[6]) + " = " + std::to_string(lines.size()) +
           ";\n\n}  // namespace " + std::string(argv[4]) + "\n";

    std::FILE* f = std::fopen(argv[2], "wb");
    if (f == nullptr || std::fwrite(out.data(), 1, out.size(), f) != out.size() ||
        std::fclose(f) != 0) {
        std::fprintf(stderr, "embed_lines: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
