// Line numbering without walks from the first line: the marks of every text
// walked once, kept until any line list changes.
#include "text/line_index.h"

#include "state/global_state.h"
#include "text/line_store.h"

namespace {

// The index as it stands, emptied first when a line list changed since it
// was built.
LineIndex& currentIndex() {
    GlobalState& g = globalState;
    LineIndex& index = g.lineIndex;
    if (index.edits != g.lineEdits) {
        index.texts.clear();
        index.marksByLine.clear();
        index.edits = g.lineEdits;
    }
    return index;
}

TextIndex* textNamed(LineIndex& index, const LineDesc* first) {
    for (TextIndex& t : index.texts)
        if (t.first == first) return &t;
    return nullptr;
}

// The index of the text whose first line this is, made (holding only its
// first line) when it has none yet.
TextIndex& textStartingAt(LineIndex& index, LineDesc* first) {
    if (TextIndex* t = textNamed(index, first)) return *t;
    TextIndex t;
    t.first = first;
    t.walked = LineMark{first, 1, 0};
    t.marks.push_back(t.walked);
    index.marksByLine.emplace(first, uint64_t(index.texts.size()) << 32);
    index.texts.push_back(std::move(t));
    return index.texts.back();
}

// Walks t on towards its last line, adding a mark every IndexStep lines.
bool extend(LineIndex& index, size_t textNumber, bool (*giveUp)()) {
    TextIndex& t = index.texts[textNumber];
    LineMark at = t.walked;
    while (!t.complete) {
        LineDesc* next = nextLine(at.line);
        if (next == nullptr) {
            t.complete = true;
            break;
        }
        at.charsBefore += lineLength(at.line);
        at.line = next;
        ++at.number;
        if ((at.number - 1) % IndexStep == 0) {
            index.marksByLine.emplace(at.line, uint64_t(textNumber) << 32 | t.marks.size());
            t.marks.push_back(at);
        }
        if ((at.number & 4095) == 0 && giveUp != nullptr && giveUp()) {
            t.walked = at;
            return false;
        }
    }
    t.walked = at;
    return true;
}

// The index of anyLine's text, walked to its end.
TextIndex& completeText(LineDesc* anyLine) {
    LinePlace place;
    placeLine(anyLine, place);
    LineIndex& index = currentIndex();
    TextIndex& t = textStartingAt(index, place.first);
    size_t number = size_t(&t - index.texts.data());
    extend(index, number, nullptr);
    return index.texts[number];
}

}  // namespace

void noteLineEdit() { ++globalState.lineEdits; }

bool placeLine(LineDesc* line, LinePlace& place, bool (*giveUp)()) {
    LineIndex& index = currentIndex();
    uint32_t above = 0;  // lines walked back from line
    int64_t chars = 0;
    for (LineDesc* p = line;;) {
        // Asked at every fourth line looked at, the starting line counted.
        if (((above + 1) & 3) == 0 && giveUp != nullptr && giveUp()) return false;
        if (!index.marksByLine.empty()) {
            auto it = index.marksByLine.find(p);
            if (it != index.marksByLine.end()) {
                const TextIndex& t = index.texts[it->second >> 32];
                const LineMark& m = t.marks[it->second & 0xFFFFFFFFu];
                place.first = t.first;
                place.number = m.number + above;
                place.charsBefore = m.charsBefore + chars;
                return true;
            }
        }
        if (prevLine(p) == nullptr) {
            textStartingAt(index, p);
            place.first = p;
            place.number = above + 1;
            place.charsBefore = chars;
            return true;
        }
        p = prevLine(p);
        chars += lineLength(p);
        ++above;
    }
}

LineDesc* lineNumbered(LineDesc* anyLine, int64_t n, uint32_t& number) {
    LinePlace here;
    placeLine(anyLine, here);
    const TextIndex& t = completeText(anyLine);
    if (n <= 1) {
        number = 1;
        return t.first;
    }
    if (n >= t.walked.number) {
        number = t.walked.number;
        return t.walked.line;
    }
    // The nearest known line: the mark at or above line n, the one below it,
    // or anyLine itself; then a walk of at most half a step.
    uint32_t target = static_cast<uint32_t>(n);
    size_t k = (target - 1) / IndexStep;
    LineDesc* from = t.marks[k].line;
    uint32_t at = t.marks[k].number;
    if (k + 1 < t.marks.size() && t.marks[k + 1].number - target < target - at) {
        from = t.marks[k + 1].line;
        at = t.marks[k + 1].number;
    }
    if (std::llabs(int64_t(here.number) - target) < std::llabs(int64_t(at) - target)) {
        from = anyLine;
        at = here.number;
    }
    for (; at < target; ++at) from = nextLine(from);
    for (; at > target; --at) from = prevLine(from);
    number = target;
    return from;
}

LineMark lastLineOf(LineDesc* anyLine) {
    return completeText(anyLine).walked;
}

bool indexText(LineDesc* anyLine, bool (*giveUp)()) {
    LinePlace place;
    if (!placeLine(anyLine, place, giveUp)) return false;
    LineIndex& index = currentIndex();
    TextIndex& t = textStartingAt(index, place.first);
    if (t.complete) return true;
    return extend(index, size_t(&t - index.texts.data()), giveUp);
}
