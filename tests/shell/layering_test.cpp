// The source tree's layers. The README's "Layers" section lists the folders
// of src/ bottom to top; this test reads that list and holds every include
// to it:
//   - a file includes headers of its own folder, of lower layers, or of
//     another folder of its own layer when that makes no cycle of folders;
//   - outside src/platform/ only the standard headers of an allowlist, and
//     the headers of src/platform/ that such a file reaches obey the same
//     list;
//   - only the terminal backend includes curses.
// Each rule is shown to catch a violation planted in a scratch copy. The
// installer in tools/peruzinst/ is a host tool on the standard library alone
// that shares only the layout in install/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pty/pty_harness.h"
#include "support/session.h"

namespace {

namespace fs = std::filesystem;

struct Include {
    std::string file;    // relative to the folder searched, e.g. "text/block.cpp"
    int line;
    std::string header;  // as written
    bool quoted;         // "..." rather than <...>
};

std::string folderOf(const std::string& file) {
    size_t slash = file.find('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

std::string at(const Include& inc) { return inc.file + ":" + std::to_string(inc.line) + " "; }

// Every #include line of the sources under root, files named relative to base.
std::vector<Include> includesUnder(const fs::path& root, const fs::path& base) {
    static const std::regex includeLine(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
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
                found.push_back({fs::relative(e.path(), base).generic_string(), n, m[2].str(), m[1].str() == "\""});
        }
    }
    return found;
}

// The layer of every folder, from the README's "Layers" section: one
// numbered line per layer, bottom first, naming its folders in backquotes.
std::map<std::string, int> layersFrom(const fs::path& readme) {
    static const std::regex item(R"(^\d+\. )");
    static const std::regex folder(R"(`([a-z0-9_]+)/`)");
    std::ifstream in(readme);
    std::string text;
    std::map<std::string, int> layer;
    bool inSection = false;
    int n = 0;
    while (std::getline(in, text)) {
        if (text.rfind("## ", 0) == 0) {
            inSection = text == "## Layers";
            continue;
        }
        if (!inSection || !std::regex_search(text, item)) continue;
        ++n;
        for (std::sregex_iterator it(text.begin(), text.end(), folder), end; it != end; ++it) layer[(*it)[1].str()] = n;
    }
    return layer;
}

bool isCurses(const std::string& h) {
    return h == "curses.h" || h == "term.h" || h == "termcap.h" || h.rfind("ncurses", 0) == 0 || h == "panel.h" ||
           h == "menu.h" || h == "form.h";
}

// The standard headers the core may use: the language's own library, no
// C or C++ streams, files, processes, threads, clocks, signals or locales
// (those are the host layer's business).
bool coreMayInclude(const std::string& h) {
    static const std::set<std::string> Allowed = {
        "algorithm", "array",  "cstddef",     "cstdint", "cstring",       "limits",  "map",
        "new",       "stdexcept", "string", "string_view", "unordered_map", "utility", "vector",
    };
    return Allowed.count(h) > 0;
}

// Every way the tree under src breaks its layers, one text each.
std::vector<std::string> layeringViolations(const fs::path& src, const fs::path& readme) {
    std::vector<std::string> bad;
    std::map<std::string, int> layer = layersFrom(readme);
    if (layer.size() < 5) {
        bad.push_back("no layer list found in " + readme.string());
        return bad;
    }
    std::vector<Include> all = includesUnder(src, src);
    std::map<std::string, std::vector<const Include*>> byFile;
    for (const Include& inc : all) byFile[inc.file].push_back(&inc);

    // Folders and their order.
    std::map<std::string, std::set<std::string>> edges;  // folder -> folders it includes from
    for (const Include& inc : all) {
        std::string from = folderOf(inc.file);
        if (from.empty()) from = "shell";  // the program's entry sits with the shell
        if (!layer.count(from)) {
            bad.push_back(at(inc) + "lies in folder " + from + "/, which has no layer");
            continue;
        }
        if (!inc.quoted) continue;
        std::string to = folderOf(inc.header);
        if (to.empty() || !layer.count(to)) {
            bad.push_back(at(inc) + "includes \"" + inc.header + "\", outside every layer");
            continue;
        }
        if (layer[to] > layer[from])
            bad.push_back(at(inc) + "includes \"" + inc.header + "\" of a higher layer");
        else if (to != from)
            edges[from].insert(to);
    }

    // No cycle between folders (possible only within a layer).
    std::map<std::string, int> state;  // 0 unseen, 1 on the path, 2 done
    std::vector<std::string> path;
    std::function<void(const std::string&)> visit = [&](const std::string& f) {
        state[f] = 1;
        path.push_back(f);
        for (const std::string& t : edges[f]) {
            if (state[t] == 1) {
                std::string cycle;
                for (const std::string& p : path) cycle += p + "/ -> ";
                bad.push_back("folders include each other: " + cycle + t + "/");
            } else if (state[t] == 0) {
                visit(t);
            }
        }
        path.pop_back();
        state[f] = 2;
    };
    for (const auto& [f, _] : layer)
        if (state[f] == 0) visit(f);

    // Standard headers: outside the host layer, and in every host header the
    // core reaches, only the allowlist.
    std::set<std::string> reached;
    std::vector<std::string> work;
    for (const Include& inc : all) {
        if (folderOf(inc.file) == "platform") continue;
        if (!inc.quoted) {
            if (!coreMayInclude(inc.header)) bad.push_back(at(inc) + "includes <" + inc.header + ">");
        } else if (folderOf(inc.header) == "platform" && reached.insert(inc.header).second) {
            work.push_back(inc.header);
        }
    }
    while (!work.empty()) {
        std::string h = work.back();
        work.pop_back();
        for (const Include* inc : byFile[h]) {
            if (!inc->quoted) {
                if (!coreMayInclude(inc->header))
                    bad.push_back(at(*inc) + "includes <" + inc->header + ">, which the core reaches");
            } else if (reached.insert(inc->header).second) {
                work.push_back(inc->header);
            }
        }
    }

    for (const Include& inc : all)
        if (isCurses(inc.header) && inc.file != "platform/terminal_backend.cpp")
            bad.push_back(at(inc) + "includes <" + inc.header + ">");
    return bad;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

TEST(Layering, TheTreeKeepsItsLayers) {
    fs::path root = sourceDir();
    std::map<std::string, int> layer = layersFrom(root / "README.md");
    // Every folder of src/ has a layer, and the list is the one the README
    // gives, bottom to top.
    for (const fs::directory_entry& e : fs::directory_iterator(root / "src")) {
        if (!e.is_directory()) continue;
        EXPECT_TRUE(layer.count(e.path().filename().string())) << e.path();
    }
    EXPECT_LT(layer["platform"], layer["state"]);
    EXPECT_LT(layer["state"], layer["text"]);
    EXPECT_LT(layer["text"], layer["windows"]);
    EXPECT_LT(layer["windows"], layer["screen"]);
    EXPECT_LT(layer["screen"], layer["files"]);
    EXPECT_LT(layer["files"], layer["shell"]);

    std::vector<std::string> bad = layeringViolations(root / "src", root / "README.md");
    EXPECT_TRUE(bad.empty()) << joined(bad);
    EXPECT_GT(includesUnder(root / "src", root / "src").size(), 100u);
}

// A scratch copy of src/ and the README, one violation planted in it.
struct Plant {
    const char* name;
    const char* file;    // under src/
    const char* line;    // added at the top of the file
    const char* expect;  // a part of the violation reported
};

TEST(Layering, EachRuleCatchesAPlantedViolation) {
    static const Plant Plants[] = {
        {"a POSIX header in a host header the core includes", "platform/dos.h", "#include <unistd.h>",
         "platform/dos.h:1 includes <unistd.h>, which the core reaches"},
        {"a POSIX header in the core", "windows/windows.cpp", "#include <unistd.h>", "windows/windows.cpp:1 includes <unistd.h>"},
        {"a file stream in the core", "text/line_store.cpp", "#include <fstream>", "includes <fstream>"},
        {"a file system header in the core", "screen/painting.cpp", "#include <filesystem>", "includes <filesystem>"},
        {"threads in the core", "search/find.cpp", "#include <thread>", "includes <thread>"},
        {"a clock in the core", "navigation/goto.cpp", "#include <ctime>", "includes <ctime>"},
        {"C files in the core", "shell/startup.cpp", "#include <cstdio>", "shell/startup.cpp:1 includes <cstdio>"},
        {"a locale in the core", "files/names.cpp", "#include <cctype>", "includes <cctype>"},
        {"the matcher dispatching", "keyboard/matcher.cpp", "#include \"shell/dispatch.h\"", "keyboard/matcher.cpp:1 includes \"shell/dispatch.h\" of a higher layer"},
        {"window commands reading files", "windows/window_commands.cpp", "#include \"files/files.h\"", "of a higher layer"},
        {"the block walking the windows", "text/block.cpp", "#include \"windows/windows.h\"", "of a higher layer"},
        {"the line store showing messages", "text/line_store.cpp", "#include \"prompts/messages.h\"", "of a higher layer"},
        {"painting taking names from search", "screen/painting.cpp", "#include \"search/find.h\"", "of a higher layer"},
        {"the state reaching up", "state/global_state.h", "#include \"shell/startup.h\"", "of a higher layer"},
        {"the host layer reaching up", "platform/dos.cpp", "#include \"state/global_state.h\"", "of a higher layer"},
        {"curses outside the backend", "platform/console.cpp", "#include <curses.h>", "includes <curses.h>"},
        {"a folder with no layer", "extra/thing.h", "#include <string>", "has no layer"},
        {"a header outside every folder", "text/block.cpp", "#include \"block.h\"", "outside every layer"},
        {"a cycle within a layer", "screen/screen.h", "#include \"prompts/prompt.h\"", "folders include each other"},
    };
    fs::path root = sourceDir();
    for (const Plant& p : Plants) {
        SCOPED_TRACE(p.name);
        TempDir dir;
        fs::path scratch = dir.path;
        fs::copy(root / "src", scratch / "src", fs::copy_options::recursive);
        fs::copy_file(root / "README.md", scratch / "README.md");
        ASSERT_TRUE(layeringViolations(scratch / "src", scratch / "README.md").empty()) << "the copy is clean";
        fs::path target = scratch / "src" / p.file;
        fs::create_directories(target.parent_path());
        std::string old;
        if (fs::exists(target)) {
            std::ifstream in(target);
            std::stringstream ss;
            ss << in.rdbuf();
            old = ss.str();
        }
        {
            std::ofstream out(target, std::ios::trunc);
            out << p.line << "\n" << old;
        }
        std::string report = joined(layeringViolations(scratch / "src", scratch / "README.md"));
        EXPECT_NE(report.find(p.expect), std::string::npos) << report;
    }
}

TEST(Layering, AReadmeWithoutTheListFails) {
    TempDir dir;
    std::ofstream(fs::path(dir.path) / "README.md") << "# peruz\n\n## Layout\n\n1. `text/`\n";
    std::vector<std::string> bad = layeringViolations(fs::path(sourceDir()) / "src", fs::path(dir.path) / "README.md");
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_NE(bad[0].find("no layer list"), std::string::npos);
}

// The installer is a separate program: it may use the standard library,
// but no header of the host (POSIX, terminal, curses), and of the program
// only the layout of the installation areas and the ASCII case rules.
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

TEST(Layering, TheInstallerUsesTheStandardLibraryAndTheLayoutOnly) {
    std::vector<Include> all = includesUnder(fs::path(sourceDir()) / "tools" / "peruzinst", sourceDir());
    ASSERT_GT(all.size(), 5u);
    for (const Include& inc : all) {
        EXPECT_FALSE(isHostHeader(inc.header)) << at(inc) << "includes <" << inc.header << ">";
        if (inc.header.find('/') == std::string::npos) continue;  // the standard library
        bool shared = (inc.header.rfind("install/", 0) == 0 && inc.header != "install/install.h") ||
                      inc.header == "platform/ascii.h";
        EXPECT_TRUE(shared || inc.header.rfind("peruzinst/", 0) == 0) << at(inc) << "includes \"" << inc.header << "\"";
    }
    // And what it shares reaches no further than itself.
    for (const Include& inc : includesUnder(fs::path(sourceDir()) / "src" / "install", sourceDir())) {
        if (inc.header.find('/') == std::string::npos) continue;
        EXPECT_TRUE(inc.header.rfind("install/", 0) == 0 || inc.header == "platform/ascii.h")
            << at(inc) << "includes \"" << inc.header << "\"";
    }
    for (const Include& inc : includesUnder(fs::path(sourceDir()) / "src" / "platform", sourceDir())) {
        if (inc.file != "src/platform/ascii.h") continue;
        EXPECT_FALSE(inc.quoted) << at(inc) << "includes \"" << inc.header << "\"";
    }
}

}  // namespace
