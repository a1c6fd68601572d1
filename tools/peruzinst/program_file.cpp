// The program file: finding the installation areas in it by their labels,
// reading it whole, and writing a patched image as a new file that is
// renamed into place, so that a failure never leaves half a patch.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string_view>

#include "install/layout.h"
#include "peruzinst/peruzinst.h"

namespace fs = std::filesystem;

namespace {

// Every offset at which a label stands: its length byte, then its text.
std::vector<size_t> labelPlaces(const Bytes& image, std::string_view label) {
    // The searcher keeps iterators into this buffer, so it must stay unchanged until the search is
    // done. The length byte in front keeps the same words in running text from matching unless
    // that byte happens to precede them.
    Bytes needle;
    needle.push_back(static_cast<uint8_t>(label.size()));
    needle.insert(needle.end(), label.begin(), label.end());
    std::boyer_moore_horspool_searcher searcher(needle.begin(), needle.end());
    std::vector<size_t> found;
    for (auto it = image.begin();;) {
        it = std::search(it, image.end(), searcher);
        if (it == image.end()) break;
        found.push_back(static_cast<size_t>(it - image.begin()));
        // One byte on, not a whole label on, so overlapping places are found too; findAreas needs
        // the true count to refuse a doubtful file.
        ++it;
    }
    return found;
}

std::string areaName(std::string_view label) {
    return std::string(label == KeyboardLabel ? "keyboard" : label == ScreenLabel ? "screen" : "main");
}

// A string field whose length byte claims more than its room.
bool stringFits(const uint8_t* area, int offset, int room, const char* name, std::string& error) {
    // Only the length byte is looked at, and a field filled to exactly its room passes.
    if (area[offset] <= room) return true;
    error = std::string("the ") + name + " field holds " + std::to_string(area[offset]) + " characters, more than its room of " +
            std::to_string(room);
    return false;
}

}  // namespace

// The tests run from the coarse to the fine: labels present, file not cut short, each label once,
// distances right, table room right, then the fields. Later steps index into the image on the
// strength of the earlier ones.
bool findAreas(const Bytes& image, AreaPlace& place, std::string& error, bool checkFields) {
    const std::string_view labels[] = {KeyboardLabel, ScreenLabel, MainLabel};
    std::vector<size_t> at[3];
    for (int i = 0; i < 3; ++i) at[i] = labelPlaces(image, labels[i]);
    if (at[0].empty() && at[1].empty() && at[2].empty()) {
        error = "no installation areas found: not a program file of peruz or peruz43";
        return false;
    }
    // A file cut short inside the areas: the first label found tells where
    // the run should have ended.
    for (int i = 0; i < 3; ++i) {
        // This comes before the test for missing labels, because a cut file often lacks the later
        // ones and would be reported as that. A label's offset less its area's start gives the
        // beginning of the run; the >= test keeps this unsigned subtraction from wrapping.
        if (at[i].size() != 1) continue;
        const size_t start[] = {KeyboardAreaStart, ScreenAreaStart, MainAreaStart};
        if (at[i][0] >= start[i] && at[i][0] - start[i] + InstallationSize > image.size()) {
            error = "truncated: the installation areas run past the end of the file (" + std::to_string(image.size()) + " bytes)";
            return false;
        }
        break;
    }
    for (int i = 0; i < 3; ++i) {
        if (at[i].empty()) {
            error = "the " + areaName(labels[i]) + " area's label \"" + std::string(labels[i]) + "\" is missing";
            return false;
        }
        if (at[i].size() > 1) {
            error = "the " + areaName(labels[i]) + " area's label stands " + std::to_string(at[i].size()) +
                    " times; cannot tell which is the program's";
            return false;
        }
    }
    // Each list now holds exactly one offset. The place is set before the distances are tested, so
    // it means something only when the result is true.
    place = {at[0][0], at[1][0], at[2][0]};
    if (place.screen != place.keyboard + ScreenAreaStart || place.main != place.keyboard + MainAreaStart) {
        error = "the screen and main areas do not follow the keyboard area as laid out";
        return false;
    }
    const uint8_t* areas = image.data() + place.keyboard;
    // A 16-bit value, low byte first: the bytes 0x2C 0x01 would give 44 + 256 = 300. It must equal
    // KeyTableRoom because the code that reads and writes the table works with that constant.
    int room = areas[KeyTableRoomOffset] | areas[KeyTableRoomOffset + 1] << 8;
    if (room != KeyTableRoom) {
        error = "the key table's room is " + std::to_string(room) + " bytes, not " + std::to_string(KeyTableRoom);
        return false;
    }
    // A reset stops here: it needs the areas in their places but not sound contents, which it
    // overwrites.
    if (!checkFields) return true;
    std::vector<KeyEntry> entries;
    if (!readKeyTable(areas + KeyTableOffset, entries, error)) return false;
    const uint8_t* screen = areas + ScreenAreaStart;
    const uint8_t* main = areas + MainAreaStart;
    // The first field that does not fit ends the chain, so the message is about that one.
    return stringFits(screen, DefaultFileNameOffset, DefaultFileNameMax, "default file name", error) &&
           stringFits(screen, LineBreakOffset, LineBreakMax, "line break", error) &&
           stringFits(screen, WordDelimitersOffset, WordDelimitersMax, "word delimiters", error) &&
           stringFits(main, DefaultExtensionOffset, DefaultExtensionMax, "default extension", error);
}

bool readProgramFile(const std::string& path, Bytes& bytes, std::string& error) {
    std::error_code ec;
    // Asked first because opening a directory as a stream can succeed on some systems and fail
    // only at the read. A missing path gives false here and is reported by the open below.
    if (fs::is_directory(path, ec)) {
        error = "is a directory";
        return false;
    }
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = "cannot open it for reading";
        return false;
    }
    // The stream was opened at its end, so this position is the file's size; it is negative when
    // the position cannot be told.
    std::streamoff size = in.tellg();
    in.seekg(0);
    bytes.resize(size > 0 ? static_cast<size_t>(size) : 0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A read that comes up short sets the stream's fail state, so a file that shrank in between is
    // refused. The caller's buffer has been changed by then.
    if (size < 0 || !in) {
        error = "read error";
        return false;
    }
    return true;
}

bool writeProgramFile(const std::string& target, const Bytes& bytes, const std::string& modeFrom, std::string& error) {
    std::error_code ec;
    fs::path dest = target;
    // A symbolic link keeps pointing at the patched file.
    if (fs::is_symlink(dest, ec)) {
        // Follows the whole chain of links. Renaming over the link itself would replace the link
        // and leave the file behind it unpatched.
        dest = fs::canonical(dest, ec);
        if (ec) {
            error = "cannot follow the symbolic link: " + ec.message();
            return false;
        }
    }
    if (fs::is_directory(dest, ec)) {
        error = "is a directory";
        return false;
    }
    // Read before the temporary file exists, so a failure here leaves nothing to clean up.
    fs::perms mode = fs::status(modeFrom, ec).permissions();
    if (ec) {
        error = "cannot read the permissions of " + modeFrom + ": " + ec.message();
        return false;
    }
    // A bare name such as "peruz" has no parent, so the current directory is used. The temporary
    // file must be in the target's own directory, since a rename does not work across file
    // systems.
    fs::path dir = dest.parent_path().empty() ? fs::path(".") : dest.parent_path();

    // A fresh name beside the target, created exclusively.
    std::random_device seed;
    std::mt19937_64 pick(seed());
    fs::path temp;
    std::FILE* f = nullptr;
    for (int attempt = 0; attempt < 20 && !f; ++attempt) {
        char suffix[20];
        // The mask keeps 48 bits, which are 12 hex digits; with the closing zero they take 13 of
        // the 20 bytes.
        std::snprintf(suffix, sizeof suffix, "%012llx", static_cast<unsigned long long>(pick() & 0xFFFFFFFFFFFFull));
        temp = dir / ("." + dest.filename().string() + ".peruzinst-" + suffix);
        // The x makes the open fail when the name exists, so no other file is overwritten; the
        // loop then tries another name, up to 20 times.
        f = std::fopen(temp.c_str(), "wbx");
    }
    if (!f) {
        error = "cannot create a temporary file in " + dir.string();
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The call stands left of && so that it is made even after a failed write; the same order
    // below makes sure that the file gets closed. Buffered data may meet a full disk only at these
    // two steps.
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        fs::remove(temp, ec);
        error = "write error (disk full?); the file is unchanged";
        return false;
    }
    // The permissions are set while the file still has its temporary name, so the target name
    // never shows a file with the wrong ones.
    fs::permissions(temp, mode, ec);
    if (!ec) fs::rename(temp, dest, ec);
    if (ec) {
        // A second error code for the clean-up, so that the message below still tells why the
        // permissions or the rename failed.
        std::error_code ignored;
        fs::remove(temp, ignored);
        error = "cannot put the new file in place: " + ec.message();
        return false;
    }
    return true;
}
