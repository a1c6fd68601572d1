// The command line of peruzinst: show, set and reset on a program file,
// with --out for a patched copy. Every change is made on the image in
// memory first; the file is written only when all of them were accepted.
#include <ostream>

#include "install/layout.h"
#include "peruzinst/peruzinst.h"

namespace {

// Turns the argument list into one exit status: it picks the command, loads the program file into
// an image in memory, and either prints the areas or edits them there. For set and reset the
// arguments are first gathered into an ordered list of changes, so a bad command line ends with
// status 2 before the file is opened. The edits then go through one pointer into the image at the
// keyboard area, so the image must keep its size until it is handed to the writer.
constexpr int ExitOk = 0;
constexpr int ExitRefused = 1;
constexpr int ExitUsage = 2;

constexpr const char* Usage =
    "Usage: peruzinst show FILE\n"
    "       peruzinst set FILE [--out COPY] SETTING...\n"
    "       peruzinst reset FILE [--out COPY]\n"
    "\n"
    "Shows or changes the key table, the screen attributes and the defaults\n"
    "installed in a program file of peruz or peruz43. set and reset change FILE\n"
    "in place, or write the patched program to COPY with FILE's permissions.\n"
    "Nothing is written unless every setting is accepted.\n"
    "\n"
    "Settings:\n"
    "  bind SEQUENCE=CODE     bind keys to a command code (0-255) or name\n"
    "  unbind SEQUENCE        remove the entry of exactly these keys\n"
    "  colour.N=HH mono.N=HH  attribute N (0-15) of the colour or monochrome set\n"
    "  no-retrace-wait=0|1    insert-mode=0|1\n"
    "  line-break=crlf|lf|cr  default-extension=EXT (at most 3 characters)\n"
    "  default-file-name=NAME word-chars=SET  word-delimiters=TEXT\n"
    "  extension-separator=C  blank=C\n"
    "\n"
    "A SEQUENCE is 1 to 4 key bytes: ^K^Q, ^K q, ^K0, Shift-F3, Ctrl-Left, Esc,\n"
    "\\xHH; an extended key counts 2. Keys after the first are stored folded\n"
    "(^K q is ^K^Q). peruzinst show lists every name, value and command.\n"
    "\n"
    "Exit status: 0 done, 1 a file or value refused, 2 a bad command line.\n";

// Returns the usage status itself, so that a caller can report and leave in one return statement.
int usageError(std::ostream& err, const std::string& why) {
    err << "peruzinst: " << why << "\n" << "Try 'peruzinst --help'.\n";
    return ExitUsage;
}

// The file read and its areas found; a message and false when not.
bool loadAreas(const std::string& path, Bytes& image, AreaPlace& place, bool checkFields, std::ostream& err) {
    std::string error;
    // The order matters: findAreas looks at the image only after a complete read, and the one
    // error string holds the message of whichever step failed.
    if (!readProgramFile(path, image, error) || !findAreas(image, place, error, checkFields)) {
        err << "peruzinst: " << path << ": " << error << "\n";
        return false;
    }
    return true;
}

}  // namespace

int peruzinstMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) return usageError(err, "a command is needed: show, set or reset");
    const std::string& command = args[0];
    // Help and version are answered before a FILE is asked for; arguments after them are not
    // looked at.
    if (command == "--help" || command == "-h") {
        out << Usage;
        return ExitOk;
    }
    if (command == "--version") {
        out << "peruzinst 4.00A\n";
        return ExitOk;
    }
    if (command != "show" && command != "set" && command != "reset")
        return usageError(err, "unknown command '" + command + "'");
    if (args.size() < 2) return usageError(err, command + " needs a FILE");
    const std::string& file = args[1];

    if (command == "show") {
        if (args.size() > 2) return usageError(err, "show takes one FILE");
        Bytes image;
        AreaPlace place;
        // describeAreas gets a bare pointer without a length, so the field checks are asked for
        // before anything is printed.
        if (!loadAreas(file, image, place, true, err)) return ExitRefused;
        out << "Installation areas of " << file << ": keyboard at byte " << place.keyboard << ", screen at " << place.screen
            << ", main at " << place.main << "\n\n"
            << describeAreas(image.data() + place.keyboard);
        return ExitOk;
    }

    // set and reset: the settings in order, and where the result goes.
    std::string target = file;
    // The order given is kept because a later change works on what an earlier one left. With ^K
    // bound, "unbind ^K bind ^K^Q=5" passes, while the two the other way round are refused.
    struct Change {
        enum { Setting, Bind, Unbind } kind;
        std::string text;
    };
    std::vector<Change> changes;
    for (size_t i = 2; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Tested before the reset case, so reset accepts it too. It may stand anywhere among the
        // settings, and the last one given wins.
        if (a == "--out") {
            if (i + 1 >= args.size()) return usageError(err, "--out needs a file name");
            target = args[++i];
        } else if (command == "reset") {
            return usageError(err, "reset takes no settings");
        } else if (a == "bind" || a == "unbind") {
            if (i + 1 >= args.size()) return usageError(err, a + " needs a key sequence");
            // The argument after bind or unbind is taken as it stands, even with a leading '-';
            // the split at '=' waits until the change is applied.
            changes.push_back({a == "bind" ? Change::Bind : Change::Unbind, args[++i]});
        } else if (!a.empty() && a[0] == '-') {
            return usageError(err, "unknown option '" + a + "'");
        } else {
            changes.push_back({Change::Setting, a});
        }
    }
    if (command == "set" && changes.empty()) return usageError(err, "set needs at least one setting");

    Bytes image;
    AreaPlace place;
    // A reset repairs areas whose fields are damaged, as long as they stand
    // where the layout puts them.
    if (!loadAreas(file, image, place, command == "set", err)) return ExitRefused;
    // Points into the image's own storage, so it holds only while the image is not resized; the
    // edits below overwrite bytes in place.
    uint8_t* areas = image.data() + place.keyboard;
    if (command == "reset") resetAreas(areas);
    for (const Change& c : changes) {
        std::string error;
        bool ok = false;
        if (c.kind == Change::Setting) {
            ok = applySetting(areas, c.text, error);
        } else if (c.kind == Change::Unbind) {
            ok = unbindKey(areas, c.text, error);
        } else {
            // The last '=' divides keys from code, because '=' can be part of the keys: "Alt-==45"
            // gives the sequence "Alt-=" and the code 45. An '=' at position 0 would leave no
            // keys.
            size_t eq = c.text.rfind('=');
            if (eq == std::string::npos || eq == 0) {
                error = "bind " + c.text + ": write bind SEQUENCE=CODE";
            } else {
                ok = bindKey(areas, c.text.substr(0, eq), c.text.substr(eq + 1), error);
            }
        }
        // The first refusal ends the run; changes accepted before it exist only in the image and
        // are dropped with it.
        if (!ok) {
            err << "peruzinst: " << error << "\n" << "peruzinst: nothing written\n";
            return ExitRefused;
        }
    }
    std::string error;
    // The permissions come from the file that was read, also when --out names another target.
    if (!writeProgramFile(target, image, file, error)) {
        err << "peruzinst: " << target << ": " << error << "\n";
        return ExitRefused;
    }
    return ExitOk;
}
