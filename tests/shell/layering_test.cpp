// The host layer stays in src/platform/: no other source file includes a
// POSIX, terminal or curses header, and inside the layer only the terminal
// backend includes curses. The installer in tools/peruzinst/ is a host tool
// on the standard library alone that shares only the layout in install/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "pty/pty_harness.h"

namespace {

namespace fs = std::filesystem;

struct Include {
    std::string file;  // relative to the source folder
    int line;
    std::string header;
};

std::vector<Include> includesUnder(const fs::path& root, const fs::path& base) {
    static const std::regex includeLine(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
    std::vector<Include> found;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        std::string ext = e.path().extension().string();
        if (ext != ".cpp" && ext != ".h" && ext != ".hpp" && ext != ".cc" && ext != ".inc") continue;
        std::ifstream in(e.path());
        std::string text;
        int n = 0;
        while (std::getline(in, text)) {
            ++n;
            std::smatch m;
            if (std::regex_search(text, m, includeLine))
                found.push_back({fs::relative(e.path(), base).generic_string(), n, m[1].str()});
        }
    }
    return found;
}

bool isCurses(const std::string& h) {
    return h == "curses.h" || h == "term.h" || h == "termcap.h" || h.rfind("ncurses", 0) == 0 ||
           h.rfind("ncursesw/", 0) == 0 || h == "panel.h" || h == "menu.h" || h == "form.h";
}

bool isHostHeader(const std::string& h) {
    static const char* const Host[] = {
        "unistd.h", "fcntl.h", "termios.h", "termio.h", "poll.h", "signal.h", "csignal",
        "dirent.h", "pwd.h", "grp.h", "pty.h", "utmp.h", "errno.h", "cerrno", "dlfcn.h",
        "pthread.h", "sched.h", "spawn.h", "libgen.h", "glob.h", "fnmatch.h", "wordexp.h",
        "syslog.h", "netdb.h", "utime.h", "langinfo.h", "iconv.h", "execinfo.h",
    };
    for (const char* x : Host)
        if (h == x) return true;
    return isCurses(h) || h.rfind("sys/", 0) == 0 || h.rfind("linux/", 0) == 0 || h.rfind("asm/", 0) == 0 ||
           h.rfind("arpa/", 0) == 0 || h.rfind("netinet/", 0) == 0 || h.rfind("bits/", 0) == 0;
}

TEST(Layering, HostHeadersStayInThePlatformLayer) {
    fs::path src = fs::path(sourceDir()) / "src";
    std::vector<Include> all = includesUnder(src, sourceDir());
    ASSERT_GT(all.size(), 20u) << "no sources found under " << src;
    int outside = 0;
    for (const Include& inc : all) {
        if (inc.file.rfind("src/platform/", 0) == 0) continue;
        ++outside;
        EXPECT_FALSE(isHostHeader(inc.header)) << inc.file << ":" << inc.line << " includes <" << inc.header << ">";
    }
    EXPECT_GT(outside, 0);
}

TEST(Layering, OnlyTheTerminalBackendIncludesCurses) {
    std::vector<Include> all = includesUnder(fs::path(sourceDir()) / "src", sourceDir());
    for (const Include& inc : all) {
        if (isCurses(inc.header)) {
            EXPECT_EQ(inc.file, "src/platform/terminal_backend.cpp") << inc.file << ":" << inc.line << " includes <" << inc.header << ">";
        }
    }
}

TEST(Layering, TheInstallerUsesTheStandardLibraryAndTheLayoutOnly) {
    std::vector<Include> all = includesUnder(fs::path(sourceDir()) / "tools" / "peruzinst", sourceDir());
    ASSERT_GT(all.size(), 5u);
    for (const Include& inc : all) {
        EXPECT_FALSE(isHostHeader(inc.header)) << inc.file << ":" << inc.line << " includes <" << inc.header << ">";
        if (inc.header.find('/') == std::string::npos) continue;  // the standard library
        bool shared = inc.header.rfind("install/", 0) == 0 && inc.header != "install/install.h";
        EXPECT_TRUE(shared || inc.header.rfind("peruzinst/", 0) == 0)
            << inc.file << ":" << inc.line << " includes \"" << inc.header << "\"";
    }
    // And the layout it shares reaches no further than itself.
    for (const Include& inc : includesUnder(fs::path(sourceDir()) / "src" / "install", sourceDir())) {
        if (inc.header.find('/') == std::string::npos) continue;
        EXPECT_EQ(inc.header.rfind("install/", 0), 0u) << inc.file << ":" << inc.line << " includes \"" << inc.header << "\"";
    }
}

}  // namespace
