// The line editor and the name normaliser. The editor gets a field of any
// place and size on the screen and any keys; it must never draw outside
// its row (nor at all when the field is hidden), never left of its field,
// and never give back an answer longer than the field takes. The
// normaliser must give the same name when applied to its own result.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/names.h"
#include "platform/console.h"
#include "prompts/prompt.h"
#include "state/global_state.h"
#include "support/script_console.h"
#include "support/session.h"

namespace {

constexpr uint16_t Sentinel = 0x5A7E;

// A program that waits once the keys are used up gets Enter.
void enterWhenWaiting() { scriptKeys("\r"); }

[[noreturn]] void fault(const char* what, int row, int col) {
    std::fprintf(stderr, "line editor fuzz: %s (row %d, column %d)\n", what, row, col);
    std::abort();
}

void editOnce(const uint8_t* data, size_t size) {
    if (size < 6) return;
    EditField field;
    field.row = 1 + data[0] % 43;
    field.colOffset = data[1] % 82;
    field.width = data[2] % 84;
    field.maxLen = data[3];
    field.visible = (data[4] & 1) != 0;
    globalState.editInsert = (data[4] & 2) != 0;
    size_t defaultLength = std::min<size_t>(data[5], size - 6);
    std::string answer(reinterpret_cast<const char*>(data + 6), defaultLength);
    std::string keys(reinterpret_cast<const char*>(data + 6 + defaultLength), size - 6 - defaultLength);

    scriptKeys(keys);
    for (uint16_t& cell : videoMemory) cell = Sentinel;
    editLine(answer, field);

    if (answer.size() > static_cast<size_t>(std::max(field.maxLen, 0))) fault("the answer is longer than the field takes", 0, 0);
    for (int row = 1; row <= VideoRows; ++row) {
        for (int col = 1; col <= VideoColumns; ++col) {
            if (videoMemory[(row - 1) * VideoColumns + col - 1] == Sentinel) continue;
            if (!field.visible) fault("a hidden field drew on the screen", row, col);
            if (row != field.row) fault("the editor drew outside its row", row, col);
            if (col <= field.colOffset) fault("the editor drew left of its field", row, col);
        }
    }
}

std::string visible(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

void normaliseTwice(const uint8_t* data, size_t size) {
    std::string name(reinterpret_cast<const char*>(data), std::min<size_t>(size, 300));
    const std::string typed = name;
    if (!normalizeFileName(name)) {
        if (name != typed) {
            std::fputs("line editor fuzz: a refused name was changed\n", stderr);
            std::abort();
        }
        return;
    }
    if (name.size() > static_cast<size_t>(MaxFileName)) {
        std::fprintf(stderr, "line editor fuzz: a name of %zu characters\n", name.size());
        std::abort();
    }
    std::string again = name;
    if (!normalizeFileName(again) || again != name) {
        std::fprintf(stderr, "line editor fuzz: the normaliser gives \"%s\", and then \"%s\"\n", visible(name).c_str(),
                     visible(again).c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ScriptOptions o;
    o.screenRows = 43;
    resetProgram(o);
    scriptSetFeeder(enterWhenWaiting);
    editOnce(data, size);
    normaliseTwice(data, size);
    return 0;
}
