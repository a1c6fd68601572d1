// The reader: the bytes of a file in, the lines of a text out, checked
// against a model of the line cutting written here from the rules alone;
// then the text written back, that file checked byte for byte and read
// again into the same lines.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/files.h"
#include "install/install.h"
#include "platform/dos.h"
#include "state/global_state.h"
#include "shell/startup.h"
#include "support/script_console.h"
#include "support/session.h"
#include "text/line_store.h"
#include "windows/windows.h"

namespace {

constexpr size_t MaxLine = 998;

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The line break a file's text is cut at: CR LF (the installed break)
// until its first LF byte; at that byte a text whose first LF follows a CR
// is a CR LF text, any other an LF text.
std::string modelBreak(const std::string& text) {
    size_t lf = text.find('\n');
    if (lf == std::string::npos || (lf > 0 && text[lf - 1] == '\r')) return "\r\n";
    return "\n";
}

// The lines a file gives: the text ends before the first 1Ah; only its
// line break ends a line; a line longer than 998 characters is cut into
// pieces of 998, the last holding the rest; the bytes after the last line
// end make a line when there are any. The window's text is those lines and
// the empty line the reader split off after them (two empty lines when
// there were none). Trailing blanks are no part of a line.
std::vector<std::string> modelLines(const std::string& file) {
    std::string text = file.substr(0, file.find('\x1a'));
    const std::string brk = modelBreak(text);
    std::vector<std::string> segments;
    size_t from = 0;
    for (;;) {
        size_t at = text.find(brk, from);
        if (at == std::string::npos) break;
        segments.push_back(text.substr(from, at - from));
        from = at + brk.size();
    }
    if (from < text.size()) segments.push_back(text.substr(from));
    std::vector<std::string> lines;
    for (const std::string& s : segments) {
        if (s.empty()) lines.emplace_back();
        for (size_t at = 0; at < s.size(); at += MaxLine) lines.push_back(trimmed(s.substr(at, MaxLine)));
    }
    if (lines.empty()) lines.emplace_back();
    lines.emplace_back();
    return lines;
}

// What the writer makes of a text's lines: its line break between them,
// trailing blanks dropped, 1Ah at the end of a CR LF text.
std::string modelFile(const std::vector<std::string>& lines, const std::string& brk) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += brk;
        out += trimmed(lines[i]);
    }
    return brk == "\n" ? out : out + '\x1a';
}

[[noreturn]] void fault(const char* what, const std::vector<std::string>& got, const std::vector<std::string>& want) {
    std::fprintf(stderr, "reader fuzz: %s: %zu lines, the model has %zu\n", what, got.size(), want.size());
    for (size_t i = 0; i < got.size() || i < want.size(); ++i) {
        const std::string g = i < got.size() ? got[i] : "(none)";
        const std::string w = i < want.size() ? want[i] : "(none)";
        if (g != w) {
            std::fprintf(stderr, "first difference at line %zu: %zu characters, the model's %zu\n", i + 1, g.size(), w.size());
            break;
        }
    }
    std::abort();
}

void escWhenWaiting() { scriptKeys("\x1b"); }

// A fresh program with C: on the folder, the start-up window empty.
void freshProgram(const TempDir& dir) {
    ScriptOptions o;
    o.arenaBytes = 64u << 20;
    resetProgram(o);
    scriptSetFeeder(escWhenWaiting);
    dosAttachDrive('C', dir.path);
    dosSelectDrive(2);
    startUp();
    globalState.pushedKeys = 0;
    globalState.typeaheadIn = globalState.typeaheadOut;
}

std::vector<std::string> readInto(const std::string& name) {
    openFileInWindow(name);
    if (globalState.commandFailed) {
        std::fprintf(stderr, "reader fuzz: reading %s failed\n", name.c_str());
        std::abort();
    }
    return textLines(globalState.currentWindow->topLine);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TempDir dir;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    dir.write("in.txt", bytes);

    freshProgram(dir);
    std::vector<std::string> want = modelLines(bytes);
    std::vector<std::string> got = readInto("C:\\IN.TXT");
    if (got != want) fault("the lines read differ from the model", got, want);

    writeWindowText("C:\\OUT.TXT");
    if (globalState.commandFailed) {
        std::fputs("reader fuzz: writing the text back failed\n", stderr);
        std::abort();
    }
    const std::string brk = modelBreak(bytes.substr(0, bytes.find('\x1a')));
    const std::string written = dir.read("out.txt");  // a new name is made in lower case
    const std::string wantFile = modelFile(want, brk);
    if (written != wantFile) {
        std::fprintf(stderr, "reader fuzz: the file written back has %zu bytes, the model %zu\n", written.size(),
                     wantFile.size());
        std::abort();
    }

    // Read again, the same lines; except that an LF text whose first line
    // ends in CR once its blanks are dropped is written as a CR LF text, and
    // then reads as the model says for that file.
    freshProgram(dir);
    std::vector<std::string> again = readInto("C:\\OUT.TXT");
    if (modelBreak(written) == brk) {
        if (again != want) fault("the text written back reads as other lines", again, want);
    } else if (again != modelLines(written)) {
        fault("the text written back reads otherwise than the model", again, modelLines(written));
    }
    dosReset();  // back to the folder the fuzzer started in, which keeps its corpus
    return 0;
}
