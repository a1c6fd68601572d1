// Shared set-up for the file tests: a started session with drive D: on a
// temporary folder made the current drive, the host working directory put
// back afterwards (directory changes follow into it), and a look at the
// lines of the current window's text.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/files.h"
#include "platform/dos.h"
#include "state/global_state.h"
#include "support/script_console.h"
#include "support/session.h"
#include "text/line_store.h"

class FileTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedCwd = std::filesystem::current_path();
        start(ScriptOptions{});
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::current_path(savedCwd, ec);
    }
    // A fresh session, its start-up done (one empty window "NONAME"), with
    // D: on the temporary folder as the current drive.
    void start(const ScriptOptions& options) {
        startSession({}, options);
        runKeys("");
        dosAttachDrive('D', dir.path);
        dosSelectDrive(3);
    }

    // The handle the next open is given: the lowest one not in use, so it
    // changes when an operation leaves a handle open.
    DosHandle firstFreeHandle() {
        dir.write("probe.tmp", "");
        DosHandle h = -1;
        dosOpen("D:\\PROBE.TMP", 0, h);
        dosClose(h);
        ioStatus();
        std::filesystem::remove(dir.path + "/probe.tmp");
        return h;
    }

    TempDir dir;
    std::filesystem::path savedCwd;
};

// The lines of the window's text from its first line, each up to its length.
inline std::vector<std::string> textLines(const WindowDesc* w) { return textLines(w->topLine); }

// Esc, typed once the program waits for a key (an error on show).
inline void escWhenWaiting() {
    scriptWhenWaiting();
    scriptKeys("\x1b");
}

inline std::string messageRow() {
    return screenRowText(1);
}
