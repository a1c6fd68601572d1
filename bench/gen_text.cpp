// Makes a text of a given size for the benchmark: lines of 36 to 116
// characters cut from a fixed run of words, CR LF or LF line ends, the same
// bytes on every run. The last line holds the word "quixotry", found nowhere
// else, so a find from the first line has to read the whole text.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4 || (std::strcmp(argv[2], "crlf") != 0 && std::strcmp(argv[2], "lf") != 0)) {
        std::fprintf(stderr, "usage: %s BYTES crlf|lf FILE\n", argv[0]);
        return 2;
    }
    const unsigned long long size = std::strtoull(argv[1], nullptr, 10);
    const std::string eol = std::strcmp(argv[2], "crlf") == 0 ? "\r\n" : "\n";
    std::FILE* out = std::fopen(argv[3], "wb");
    if (out == nullptr) {
        std::perror(argv[3]);
        return 1;
    }
    const std::string words =
        "the quick viewer reads a long text of many lines and shows each window with its status line while ";
    std::string base;
    while (base.size() < 400) base += words;
    const std::string last = "the last line ends with quixotry";
    unsigned long long total = 0;
    unsigned long long seed = 4004;
    std::string line;
    while (total + last.size() + eol.size() < size) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        size_t len = 36 + (seed >> 33) % 81;
        size_t off = (seed >> 20) % 200;
        line.assign(base, off, len);
        if (total + len + eol.size() + last.size() + eol.size() > size) break;
        line += eol;
        std::fwrite(line.data(), 1, line.size(), out);
        total += line.size();
    }
    std::fputs((last + eol).c_str(), out);
    return std::fclose(out) == 0 ? 0 : 1;
}
