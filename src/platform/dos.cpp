// DOS services on the host file system: the drive table with each drive's
// current directory, the DOS view of host names and the resolution of DOS
// paths to host paths, the handle table, the character devices, the
// read-only attribute, result codes and critical errors, the Ctrl-Break
// checking state and the interrupt vectors.
//
// C: is the host root; other letters exist only when a host folder is
// attached to them, and a drive's root is then that folder: ".." never
// leaves it. The DOS device names and every host device are kept virtual:
// they read as end of file and swallow writes, and no host device is ever
// opened, so neither a terminal nor a serial line can be driven from here.

#include "platform/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/ascii.h"
#include "platform/runtime.h"

namespace {

// ==== State ====

struct DriveRecord {
    bool present = false;
    std::string root;                  // host folder of the drive's root, no trailing '/' (C: is "")
    std::vector<std::string> current;  // host names from the root to the current directory
};

struct OpenFile {
    bool used = false;
    bool device = false;    // a virtual character device: no host fd
    uint16_t deviceInfo = 0;
    int fd = -1;
    bool canRead = false;
    bool canWrite = false;
    bool written = false;
    uint8_t drive = 0;      // 0 = A
    // Bytes read from the host ahead of the program's reads: a text is read
    // in 4096-byte requests, which are served from here, one host read per
    // ReadAheadBytes. aheadUsed .. ahead.size() are not yet handed out.
    std::vector<uint8_t> ahead;
    size_t aheadUsed = 0;
};

constexpr size_t ReadAheadBytes = 65536;

constexpr int FirstHandle = 5;
constexpr int HandleCount = 15;  // handles 5 to 19, as DOS's twenty less the five standard ones
constexpr int DriveCount = 26;
constexpr int DriveC = 2;

constexpr uint16_t DosInvalidAccess = 12;
constexpr uint16_t CriticalToExtendedError = 0x13;  // DOS: extended error = critical code + 13h
constexpr uint8_t CriticalGeneralFailure = 0x0C;
constexpr uint8_t CriticalDriveNotReady = 0x02;

// A host name this run renamed or deleted, and the folder it was in.
struct Spelling {
    std::string folder;  // host folder
    std::string upper;   // the name in upper case
    std::string host;    // its host spelling
};
constexpr size_t SpellingsKept = 32;

struct DosState {
    bool ready = false;
    DriveRecord drives[DriveCount];
    uint8_t currentDrive = DriveC;
    OpenFile files[HandleCount];
    InterruptHandler vectors[256] = {};
    uint8_t breakState = 1;
    // Test hook: injected failures of host calls.
    int failErrno = 0;
    int failSkip = 0;
    bool failPersistent = false;
    std::vector<Spelling> spellings;  // the latest names taken away, oldest first
};

DosState dos;

std::string hostWorkingDirectory() {
    std::vector<char> buf(4096);
    while (getcwd(buf.data(), buf.size()) == nullptr) {
        if (errno != ERANGE) return "/";
        buf.resize(buf.size() * 2);
    }
    return buf.data();
}

// The host working directory when the process started, taken while the
// program loads so that nothing can have changed it yet.
const std::string& startDirectory() {
    static const std::string dir = hostWorkingDirectory();
    return dir;
}
[[maybe_unused]] const bool startDirectoryTaken = !startDirectory().empty();

std::vector<std::string> splitHostPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        std::string part = path.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    return parts;
}

std::string joinHost(const std::string& root, const std::vector<std::string>& parts) {
    std::string path = root;
    for (const std::string& p : parts) path += "/" + p;
    return path.empty() ? "/" : path;
}

void closeAllFiles() {
    for (OpenFile& f : dos.files) {
        if (f.used && !f.device && f.fd >= 0) ::close(f.fd);
        f = OpenFile{};
    }
}

void resetState() {
    closeAllFiles();
    for (DriveRecord& d : dos.drives) d = DriveRecord{};
    dos.drives[DriveC].present = true;
    dos.drives[DriveC].root = "";
    dos.drives[DriveC].current = splitHostPath(startDirectory());
    dos.currentDrive = DriveC;
    for (InterruptHandler& v : dos.vectors) v = nullptr;
    dos.breakState = 1;
    dos.failErrno = 0;
    dos.failSkip = 0;
    dos.failPersistent = false;
    dos.spellings.clear();
    dos.ready = true;
}

void ensureReady() {
    if (!dos.ready) resetState();
}

// ==== Host calls (with the test hook) ====

// True when the test hook makes this host call fail; errno is then set.
bool injectedFailure() {
    if (dos.failErrno == 0) return false;
    if (dos.failSkip > 0) {
        --dos.failSkip;
        return false;
    }
    errno = dos.failErrno;
    if (!dos.failPersistent) dos.failErrno = 0;
    return true;
}

int hostOpen(const std::string& path, int flags, mode_t mode = 0) {
    if (injectedFailure()) return -1;
    int fd;
    do fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// ==== Result codes and critical errors ====

// Calls the critical-error handler as DOS does, DI holding the code.
void raiseCriticalError(uint8_t code) {
    InterruptHandler handler = dos.vectors[0x24];
    if (handler != nullptr) handler(code);
}

// The DOS result for a failed host call. Device failures are critical
// errors: the handler hears of them first, then the call fails with the
// given read or write result, or else with DOS's extended error for it.
uint16_t resultOfHostError(int err, uint16_t fallback) {
    switch (err) {
    case ENOENT:
        return DosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return DosPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
    case ETXTBSY:
    case EBUSY:
        return DosAccessDenied;
    case EMFILE:
    case ENFILE:
        return DosTooManyFiles;
    case EIO:
        raiseCriticalError(CriticalGeneralFailure);
        return fallback >= RtReadError ? fallback : uint16_t(CriticalToExtendedError + CriticalGeneralFailure);
    case ENXIO:
    case ENODEV:
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
        raiseCriticalError(CriticalDriveNotReady);
        return fallback >= RtReadError ? fallback : uint16_t(CriticalToExtendedError + CriticalDriveNotReady);
    default:
        return fallback;
    }
}

uint16_t finish(uint16_t result) {
    runtimeSetIoResult(result);
    return result;
}

// ==== Names and paths ====

// The DOS character devices, present in every folder with any extension.
uint16_t dosDeviceNamed(const std::string& component) {
    std::string name = upcased(component);
    if (!name.empty() && name.back() == ':') name.pop_back();
    name = name.substr(0, name.find('.'));
    if (name == "CON") return 0x80D3;   // console input and output
    if (name == "NUL") return 0x8084;
    static const char* const others[] = {"PRN", "AUX", "COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3"};
    for (const char* other : others)
        if (name == other) return 0x80C0;
    return 0;
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// What a call does with the path it resolves. A case tie (several host
// entries that match a component case-insensitively) is resolved for
// reading and refused for a change, so a change never lands on an entry the
// user may not have meant.
enum class Use { Read, Change };

struct ResolvedPath {
    uint8_t drive = 0;                  // 0 = A
    std::vector<std::string> folder;    // host names from the drive root to the folder holding the name
    std::string given;                  // the last component as given ("" when the path names a folder)
    std::string name;                   // its host name: the entry found, or the name a create gives it
    bool exists = false;                // a host entry matched the name
    bool wildcard = false;              // the last component holds '?' or '*'
};

enum class Lookup { Missing, Found, Tied };

// Finds the host entry a DOS component names inside a host folder: the
// exact host name, else the one entry that matches case-insensitively.
// Among several such entries, reading takes the preferred name when it is
// one of them (the folder on the way to the current directory), else the
// lowest host name in byte order; a change gets Tied. No other rule maps a
// component to an entry of another name.
Lookup findHostEntry(const std::string& folder, const std::string& component, Use use, std::string& found,
                     const std::string* preferred = nullptr) {
    struct stat st;
    if (::lstat((folder == "/" ? "/" + component : folder + "/" + component).c_str(), &st) == 0) {
        found = component;
        return Lookup::Found;
    }
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return Lookup::Missing;
    const std::string upper = upcased(component);
    std::string best;
    int matches = 0;
    bool preferredSeen = false;
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == ".." || upcased(name) != upper) continue;
        ++matches;
        if (preferred != nullptr && name == *preferred) preferredSeen = true;
        if (matches == 1 || name < best) best = name;
    }
    ::closedir(dir);
    if (matches == 0) return Lookup::Missing;
    if (matches > 1 && use == Use::Change) return Lookup::Tied;
    found = preferredSeen ? *preferred : best;
    return Lookup::Found;
}

// The next folder of the drive's current directory below folder, when
// folder lies on the way to it: among tied names the folder the user is in
// wins, so names built from the current directory lead back to it.
const std::string* onCurrentPath(const DriveRecord& d, const std::vector<std::string>& folder) {
    if (folder.size() >= d.current.size()) return nullptr;
    if (!std::equal(folder.begin(), folder.end(), d.current.begin())) return nullptr;
    return &d.current[folder.size()];
}

// ==== Spellings of names this run took away ====

// A name this run renamed or deleted in a folder is created there again
// with its old host spelling, so writing "Makefile" over itself (the old
// file renamed to the backup, the new one put in its place) keeps it
// "Makefile". Only the latest few are kept.
void rememberSpelling(const std::string& folder, const std::string& host) {
    const std::string upper = upcased(host);
    for (size_t i = 0; i < dos.spellings.size(); ++i) {
        if (dos.spellings[i].folder == folder && dos.spellings[i].upper == upper) {
            dos.spellings.erase(dos.spellings.begin() + long(i));
            break;
        }
    }
    if (dos.spellings.size() >= SpellingsKept) dos.spellings.erase(dos.spellings.begin());
    dos.spellings.push_back({folder, upper, host});
}

// The host name a create gives a component that does not exist: its old
// spelling when this run took that name away from the folder, else lower case.
std::string newHostName(const std::string& folder, const std::string& component) {
    const std::string upper = upcased(component);
    for (auto it = dos.spellings.rbegin(); it != dos.spellings.rend(); ++it)
        if (it->folder == folder && it->upper == upper) return it->host;
    return lowcased(component);
}

bool isHostDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Resolves a DOS path. False with 3 when the drive does not exist, a folder
// on the way is missing, or ".." would leave the drive's root; with 5 when
// a change meets a case tie on the way or in the last component.
bool resolvePath(const std::string& dosPath, Use use, ResolvedPath& out, uint16_t& result) {
    ensureReady();
    out = ResolvedPath{};
    std::string rest = dosPath;
    uint8_t drive = dos.currentDrive;
    if (rest.size() >= 2 && rest[1] == ':') {
        char letter = upcaseAscii(rest[0]);
        if (letter < 'A' || letter > 'Z') {
            result = DosPathNotFound;
            return false;
        }
        drive = uint8_t(letter - 'A');
        rest = rest.substr(2);
    }
    const DriveRecord& d = dos.drives[drive];
    if (!d.present) {
        // DOS answers a file call on a drive that is not there with
        // "path not found"; only the directory query says "invalid drive".
        result = DosPathNotFound;
        return false;
    }
    out.drive = drive;
    std::vector<std::string> parts;
    size_t i = 0;
    bool absolute = !rest.empty() && isSeparator(rest[0]);
    while (i <= rest.size()) {
        size_t j = i;
        while (j < rest.size() && !isSeparator(rest[j])) ++j;
        std::string part = rest.substr(i, j - i);
        // DOS ignores a bare dot at the end of a name: README. is README.
        if (part != "." && part != "..")
            while (!part.empty() && part.back() == '.') part.pop_back();
        parts.push_back(part);
        i = j + 1;
    }
    std::vector<std::string> folder = absolute ? std::vector<std::string>{} : d.current;
    for (size_t k = 0; k + 1 < parts.size(); ++k) {
        const std::string& part = parts[k];
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (folder.empty()) {
                result = DosPathNotFound;
                return false;
            }
            folder.pop_back();
            continue;
        }
        std::string host;
        Lookup found = holdsWildcard(part) ? Lookup::Missing
                                           : findHostEntry(joinHost(d.root, folder), part, use, host, onCurrentPath(d, folder));
        if (found != Lookup::Found) {
            result = found == Lookup::Tied ? DosAccessDenied : DosPathNotFound;
            return false;
        }
        folder.push_back(host);
        if (!isHostDirectory(joinHost(d.root, folder))) {
            result = DosPathNotFound;
            return false;
        }
    }
    std::string last = parts.back();
    if (last == "." || last == "..") {
        if (last == "..") {
            if (folder.empty()) {
                result = DosPathNotFound;
                return false;
            }
            folder.pop_back();
        }
        last.clear();
    }
    out.folder = folder;
    out.given = last;
    if (holdsWildcard(last)) {
        out.wildcard = true;
    } else if (!last.empty() && dosDeviceNamed(last) == 0) {  // a device stands in every folder
        const std::string hostFolder = joinHost(d.root, folder);
        std::string host;
        Lookup found = findHostEntry(hostFolder, last, use, host, onCurrentPath(d, folder));
        if (found == Lookup::Tied) {
            result = DosAccessDenied;
            return false;
        }
        out.exists = found == Lookup::Found;
        out.name = out.exists ? host : newHostName(hostFolder, last);
    }
    result = DosOk;
    return true;
}

std::string hostPathOf(const ResolvedPath& r) {
    std::vector<std::string> parts = r.folder;
    if (!r.name.empty()) parts.push_back(r.name);
    return joinHost(dos.drives[r.drive].root, parts);
}

// Resolves the path of a call that names a file. False with the result
// when the path cannot name one: a missing drive or folder, no final name
// (2 for an empty path, 3 for one naming a folder), or a wildcard
// (wildcardResult).
bool resolveFileName(const std::string& path, Use use, uint16_t wildcardResult, ResolvedPath& r, uint16_t& result) {
    if (!resolvePath(path, use, r, result)) return false;
    if (r.wildcard) {
        result = wildcardResult;
        return false;
    }
    if (r.given.empty()) {
        result = path.empty() ? DosFileNotFound : DosPathNotFound;
        return false;
    }
    return true;
}

// ==== Handles ====

OpenFile* fileOf(DosHandle handle) {
    int i = handle - FirstHandle;
    if (i < 0 || i >= HandleCount || !dos.files[i].used) return nullptr;
    return &dos.files[i];
}

// Takes a free slot; false when the table is full.
bool takeHandle(const OpenFile& f, DosHandle& handle) {
    for (int i = 0; i < HandleCount; ++i) {
        if (!dos.files[i].used) {
            dos.files[i] = f;
            dos.files[i].used = true;
            handle = DosHandle(FirstHandle + i);
            return true;
        }
    }
    return false;
}

uint16_t openDevice(uint16_t info, uint8_t accessMode, DosHandle& handle) {
    OpenFile f;
    f.device = true;
    f.deviceInfo = info;
    f.canRead = accessMode != 1;
    f.canWrite = accessMode != 0;
    if (!takeHandle(f, handle)) return DosTooManyFiles;
    return DosOk;
}

// Takes an fd opened on a host file into the handle table; the fd is
// closed when the table is full.
uint16_t adoptFd(int fd, uint8_t drive, bool canRead, bool canWrite, DosHandle& handle) {
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    OpenFile f;
    f.fd = fd;
    f.drive = drive;
    f.canRead = canRead;
    f.canWrite = canWrite;
    if (!takeHandle(f, handle)) {
        ::close(fd);
        return DosTooManyFiles;
    }
    return DosOk;
}

// Host character and block devices and named pipes behave as character
// devices, so nothing waits on a pipe and no host device is driven. A
// socket is left to the host, whose open fails with ENXIO: a critical
// error, as a device that is not ready.
bool isHostDevice(const struct stat& st) {
    return S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode);
}

constexpr uint16_t HostDeviceInfo = 0x80C0;

bool dosReadOnly(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

// After open: the fd must still be what stat showed (a regular file).
bool fdIsRegular(int fd) {
    struct stat st;
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// Creates or truncates (create) or creates exclusively (createNew).
uint16_t createFile(const std::string& path, bool exclusive, DosHandle& handle) {
    ensureReady();
    handle = -1;
    ResolvedPath r;
    uint16_t result = DosOk;
    if (!resolveFileName(path, Use::Change, DosAccessDenied, r, result)) return result;
    if (dosDeviceNamed(r.given) != 0) {
        if (exclusive) return DosAccessDenied;  // a device always exists
        return openDevice(dosDeviceNamed(r.given), 2, handle);
    }
    std::string host = hostPathOf(r);
    struct stat st;
    if (::stat(host.c_str(), &st) == 0) {
        if (exclusive || S_ISDIR(st.st_mode)) return DosAccessDenied;
        if (isHostDevice(st)) return openDevice(HostDeviceInfo, 2, handle);
        // The read-only attribute protects the file from root as well.
        if (dosReadOnly(st)) return DosAccessDenied;
    } else if (::lstat(host.c_str(), &st) == 0 && exclusive) {
        return DosAccessDenied;  // a dangling link: the name is taken
    }
    int flags = O_RDWR | O_CREAT | O_NONBLOCK | (exclusive ? O_EXCL : O_TRUNC);
    int fd = hostOpen(host, flags, 0666);
    if (fd < 0) return resultOfHostError(errno, DosAccessDenied);
    if (!fdIsRegular(fd)) {
        ::close(fd);
        return DosAccessDenied;
    }
    return adoptFd(fd, r.drive, true, true, handle);
}

}  // namespace

// ==== Files ====

uint16_t dosOpen(const std::string& path, uint8_t accessMode, DosHandle& handle) {
    ensureReady();
    handle = -1;
    if (accessMode > 2) return finish(DosInvalidAccess);
    ResolvedPath r;
    uint16_t result = DosOk;
    if (!resolveFileName(path, accessMode == 0 ? Use::Read : Use::Change, DosFileNotFound, r, result))
        return finish(result);
    if (uint16_t info = dosDeviceNamed(r.given); info != 0) return finish(openDevice(info, accessMode, handle));
    if (!r.exists) return finish(DosFileNotFound);
    std::string host = hostPathOf(r);
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) return finish(resultOfHostError(errno, DosFileNotFound));
    if (S_ISDIR(st.st_mode)) return finish(DosAccessDenied);
    if (isHostDevice(st)) return finish(openDevice(HostDeviceInfo, accessMode, handle));
    if (accessMode != 0 && dosReadOnly(st)) return finish(DosAccessDenied);

    static const int modeFlags[] = {O_RDONLY, O_WRONLY, O_RDWR};
    bool canRead = accessMode != 1;
    bool canWrite = accessMode != 0;
    int fd = hostOpen(host, modeFlags[accessMode] | O_NONBLOCK);
    if (fd < 0 && accessMode == 2 && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY)) {
        // A file its owner may write is not read-only to DOS, even when this
        // user (or this file system) only lets us read it: the handle reads,
        // and its writes fail.
        fd = hostOpen(host, O_RDONLY | O_NONBLOCK);
        canWrite = false;
    }
    if (fd < 0) return finish(resultOfHostError(errno, DosAccessDenied));
    if (!fdIsRegular(fd)) {
        ::close(fd);
        return finish(openDevice(HostDeviceInfo, accessMode, handle));
    }
    return finish(adoptFd(fd, r.drive, canRead, canWrite, handle));
}

uint16_t dosCreate(const std::string& path, DosHandle& handle) { return finish(createFile(path, false, handle)); }

uint16_t dosCreateNew(const std::string& path, DosHandle& handle) { return finish(createFile(path, true, handle)); }

uint16_t dosClose(DosHandle handle) {
    ensureReady();
    OpenFile* f = fileOf(handle);
    if (f == nullptr) return finish(DosBadHandle);
    uint16_t result = DosOk;
    if (!f->device) {
        bool failed = injectedFailure();
        int err = errno;
        // The descriptor is gone after close whatever it reports.
        int rc = ::close(f->fd);
        if (!failed && rc != 0 && errno != EINTR) {
            failed = true;
            err = errno;
        }
        if (failed) result = resultOfHostError(err, RtWriteError);
    }
    *f = OpenFile{};
    return finish(result);
}

uint16_t dosRead(DosHandle handle, uint8_t* buffer, uint16_t count, uint16_t& got) {
    ensureReady();
    got = 0;
    OpenFile* f = fileOf(handle);
    if (f == nullptr) return finish(DosBadHandle);
    if (!f->canRead) return finish(DosAccessDenied);
    if (f->device) return finish(DosOk);
    while (got < count) {
        if (injectedFailure()) return finish(resultOfHostError(errno, RtReadError));
        if (f->aheadUsed == f->ahead.size()) {
            // A handle that was written to reads straight from the host, so
            // that the host's file position stays the program's.
            if (f->written) {
                ssize_t n = ::read(f->fd, buffer + got, size_t(count - got));
                if (n < 0) {
                    if (errno == EINTR) continue;
                    return finish(resultOfHostError(errno, RtReadError));
                }
                if (n == 0) break;
                got = uint16_t(got + n);
                continue;
            }
            f->ahead.resize(ReadAheadBytes);
            ssize_t n = ::read(f->fd, f->ahead.data(), ReadAheadBytes);
            if (n < 0) {
                f->ahead.clear();
                f->aheadUsed = 0;
                if (errno == EINTR) continue;
                return finish(resultOfHostError(errno, RtReadError));
            }
            f->ahead.resize(size_t(n));
            f->aheadUsed = 0;
            if (n == 0) break;
        }
        size_t take = std::min(f->ahead.size() - f->aheadUsed, size_t(count - got));
        std::memcpy(buffer + got, f->ahead.data() + f->aheadUsed, take);
        f->aheadUsed += take;
        got = uint16_t(got + take);
    }
    return finish(DosOk);
}

namespace {

// Gives back to the host the bytes read ahead and not handed out, so that
// the host's file position is the program's again before a write.
void dropReadAhead(OpenFile* f) {
    size_t unread = f->ahead.size() - f->aheadUsed;
    if (unread > 0) ::lseek(f->fd, -off_t(unread), SEEK_CUR);
    f->ahead.clear();
    f->ahead.shrink_to_fit();
    f->aheadUsed = 0;
}

}  // namespace

uint16_t dosWrite(DosHandle handle, const uint8_t* buffer, uint16_t count, uint16_t& written) {
    ensureReady();
    written = 0;
    OpenFile* f = fileOf(handle);
    if (f == nullptr) return finish(DosBadHandle);
    if (!f->canWrite) return finish(DosAccessDenied);
    if (f->device) {
        written = count;
        return finish(DosOk);
    }
    dropReadAhead(f);
    f->written = true;
    if (count == 0) {
        // As DOS does, writing nothing cuts the file at the file position.
        off_t at = ::lseek(f->fd, 0, SEEK_CUR);
        if (at >= 0 && ::ftruncate(f->fd, at) != 0) return finish(resultOfHostError(errno, RtWriteError));
        return finish(DosOk);
    }
    while (written < count) {
        bool injected = injectedFailure();
        ssize_t n = injected ? -1 : ::write(f->fd, buffer + written, size_t(count - written));
        if (n < 0) {
            if (errno == EINTR) continue;
            // A full disk is a short write, which the caller reports itself.
            if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) break;
            return finish(resultOfHostError(errno, RtWriteError));
        }
        if (n == 0) break;
        written = uint16_t(written + n);
    }
    return finish(DosOk);
}

uint16_t dosDelete(const std::string& path) {
    ensureReady();
    ResolvedPath r;
    uint16_t result = DosOk;
    if (!resolveFileName(path, Use::Change, DosFileNotFound, r, result)) return finish(result);
    if (dosDeviceNamed(r.given) != 0) return finish(DosAccessDenied);
    if (!r.exists) return finish(DosFileNotFound);
    std::string host = hostPathOf(r);
    struct stat st;
    if (::lstat(host.c_str(), &st) != 0) return finish(resultOfHostError(errno, DosFileNotFound));
    if (S_ISLNK(st.st_mode)) {
        // A link is deleted as the file it stands for would be; a dangling
        // one simply goes.
        struct stat target;
        if (::stat(host.c_str(), &target) == 0) st = target;
        else st.st_mode = S_IFREG | S_IWUSR;
    }
    // Only files are deleted: never a folder or a host device.
    if (!S_ISREG(st.st_mode) || dosReadOnly(st)) return finish(DosAccessDenied);
    if (injectedFailure() || ::unlink(host.c_str()) != 0) return finish(resultOfHostError(errno, DosAccessDenied));
    rememberSpelling(joinHost(dos.drives[r.drive].root, r.folder), r.name);
    return finish(DosOk);
}

// The two ends of a rename or replace: an existing file (not a device) and
// a name on the same drive, both resolved for a change. DosOk or the result.
static uint16_t resolveMove(const std::string& from, const std::string& to, ResolvedPath& source, ResolvedPath& target) {
    uint16_t result = DosOk;
    if (!resolveFileName(from, Use::Change, DosFileNotFound, source, result)) return result;
    if (dosDeviceNamed(source.given) != 0) return DosAccessDenied;
    if (!source.exists) return DosFileNotFound;
    if (!resolveFileName(to, Use::Change, DosAccessDenied, target, result)) return result;
    if (target.drive != source.drive) return DosNotSameDevice;
    return DosOk;
}

uint16_t dosRename(const std::string& from, const std::string& to) {
    ensureReady();
    ResolvedPath source;
    ResolvedPath target;
    if (uint16_t result = resolveMove(from, to, source, target); result != DosOk) return finish(result);
    // DOS never replaces a file by renaming onto it.
    if (dosDeviceNamed(target.given) != 0 || target.exists) return finish(DosAccessDenied);
    std::string fromHost = hostPathOf(source);
    std::string toHost = hostPathOf(target);
    if (injectedFailure()) return finish(resultOfHostError(errno, DosAccessDenied));
#ifdef RENAME_NOREPLACE
    int rc = ::renameat2(AT_FDCWD, fromHost.c_str(), AT_FDCWD, toHost.c_str(), RENAME_NOREPLACE);
#else
    errno = ENOSYS;
    int rc = -1;
#endif
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
        // The file system cannot refuse a replacement itself: look first.
        struct stat st;
        if (::lstat(toHost.c_str(), &st) == 0) return finish(DosAccessDenied);
        rc = ::rename(fromHost.c_str(), toHost.c_str());
    }
    if (rc != 0) return finish(errno == EXDEV ? DosNotSameDevice : resultOfHostError(errno, DosAccessDenied));
    rememberSpelling(joinHost(dos.drives[source.drive].root, source.folder), source.name);
    return finish(DosOk);
}

uint16_t dosReplace(const std::string& from, const std::string& to, const std::string& modeOf) {
    ensureReady();
    ResolvedPath source;
    ResolvedPath target;
    if (uint16_t result = resolveMove(from, to, source, target); result != DosOk) return finish(result);
    if (dosDeviceNamed(target.given) != 0) return finish(DosAccessDenied);
    std::string fromHost = hostPathOf(source);
    std::string toHost = hostPathOf(target);
    struct stat st;
    if (::lstat(fromHost.c_str(), &st) != 0) return finish(resultOfHostError(errno, DosFileNotFound));
    if (!S_ISREG(st.st_mode)) return finish(DosAccessDenied);
    // Only a file that create would truncate is replaced: never a folder,
    // a device, a read-only file or one this user may not write (renaming
    // over it would need no more than the folder's permission).
    if (target.exists && ::stat(toHost.c_str(), &st) == 0 &&
        (!S_ISREG(st.st_mode) || dosReadOnly(st) || ::access(toHost.c_str(), W_OK) != 0))
        return finish(DosAccessDenied);
    // The new file keeps the host permissions of the one it stands in for.
    ResolvedPath keep;
    uint16_t ignored = DosOk;
    if (!modeOf.empty() && resolveFileName(modeOf, Use::Read, DosFileNotFound, keep, ignored) && keep.exists &&
        ::stat(hostPathOf(keep).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        if (::chmod(fromHost.c_str(), st.st_mode & 0777) != 0) return finish(resultOfHostError(errno, DosAccessDenied));
    }
    if (injectedFailure() || ::rename(fromHost.c_str(), toHost.c_str()) != 0)
        return finish(errno == EXDEV ? DosNotSameDevice : resultOfHostError(errno, DosAccessDenied));
    return finish(DosOk);
}

uint16_t dosCommitFile(DosHandle handle) {
    ensureReady();
    OpenFile* f = fileOf(handle);
    if (f == nullptr) return finish(DosBadHandle);
    if (f->device) return finish(DosOk);
    if (injectedFailure()) return finish(resultOfHostError(errno, RtWriteError));
    int rc;
    do rc = ::fsync(f->fd);
    while (rc != 0 && errno == EINTR);
    // A file system that cannot commit (EINVAL) has nothing to commit.
    if (rc != 0 && errno != EINVAL && errno != EROFS) return finish(resultOfHostError(errno, RtWriteError));
    return finish(DosOk);
}

uint16_t dosDeviceInfo(DosHandle handle, uint16_t& info) {
    ensureReady();
    info = 0;
    OpenFile* f = fileOf(handle);
    if (f == nullptr) return DosBadHandle;
    if (f->device) {
        info = f->deviceInfo;
    } else {
        // A disk file: its drive number, and bit 6 while it is unwritten.
        info = uint16_t(f->drive | (f->written ? 0 : 0x40));
    }
    return DosOk;
}

// ==== Drives and directories ====

void dosSelectDrive(uint8_t drive) {
    ensureReady();
    if (drive >= DriveCount || !dos.drives[drive].present) return;
    dos.currentDrive = drive;
    const DriveRecord& d = dos.drives[drive];
    // The host working directory follows; a folder gone from the host
    // leaves it where it was, as selecting a drive cannot fail.
    if (::chdir(joinHost(d.root, d.current).c_str()) != 0) return;
}

uint8_t dosCurrentDrive() {
    ensureReady();
    return dos.currentDrive;
}

uint16_t dosGetCurrentDirectory(uint8_t drive, std::string& dir) {
    ensureReady();
    dir.clear();
    uint8_t index = drive == 0 ? dos.currentDrive : uint8_t(drive - 1);
    if (index >= DriveCount || !dos.drives[index].present) return DosInvalidDrive;
    for (const std::string& part : dos.drives[index].current) {
        if (!dir.empty()) dir += '\\';
        dir += dosViewOfHostName(part);
    }
    return DosOk;
}

uint16_t dosChangeDirectory(const std::string& path) {
    ensureReady();
    ResolvedPath r;
    uint16_t result = DosOk;
    if (!resolvePath(path, Use::Read, r, result)) return finish(result);
    if (r.wildcard || (!r.given.empty() && !r.exists) || path.empty()) return finish(DosPathNotFound);
    std::vector<std::string> parts = r.folder;
    if (!r.name.empty()) parts.push_back(r.name);
    DriveRecord& d = dos.drives[r.drive];
    std::string host = joinHost(d.root, parts);
    if (!isHostDirectory(host)) return finish(DosPathNotFound);
    if (r.drive == dos.currentDrive) {
        if (injectedFailure() || ::chdir(host.c_str()) != 0) return finish(resultOfHostError(errno, DosPathNotFound));
    } else if (injectedFailure() || ::access(host.c_str(), X_OK) != 0) {
        return finish(resultOfHostError(errno, DosPathNotFound));
    }
    d.current = parts;
    return finish(DosOk);
}

// ==== Interrupt vectors and the break state ====

void dosSetInterruptVector(uint8_t vector, InterruptHandler handler) {
    ensureReady();
    dos.vectors[vector] = handler;
}

uint8_t dosGetBreakState() {
    ensureReady();
    return dos.breakState;
}

void dosSetBreakState(uint8_t state) {
    ensureReady();
    dos.breakState = state != 0 ? 1 : 0;
}

// ==== The DOS view of host names ====

std::string baseName(const std::string& name) {
    // The last character is never taken as the separator.
    for (int i = static_cast<int>(name.size()) - 1; i >= 1; --i)
        if (name[i - 1] == ':' || name[i - 1] == '\\') return name.substr(i);
    return name;
}

std::string dosViewOfHostName(const std::string& hostName) {
    return upcased(hostName);
}

std::string hostPathToDos(const std::string& hostPath) {
    std::string path = hostPath;
    if (path.empty() || path[0] != '/') path = hostWorkingDirectory() + "/" + path;
    std::string result = "C:";
    std::vector<std::string> parts = splitHostPath(path);
    if (parts.empty()) return result + "\\";
    for (const std::string& part : parts) result += "\\" + dosViewOfHostName(part);
    return result;
}

bool dosPathToHost(const std::string& dosPath, std::string& hostPath, uint16_t& result) {
    ResolvedPath r;
    hostPath.clear();
    if (!resolvePath(dosPath, Use::Read, r, result)) return false;
    if (r.wildcard) {
        result = DosFileNotFound;
        return false;
    }
    hostPath = hostPathOf(r);
    return true;
}

// ==== Test set-up ====

void dosReset() {
    resetState();
    if (::chdir(startDirectory().c_str()) != 0) return;
}

void dosAttachDrive(char letter, const std::string& hostFolder) {
    ensureReady();
    char upper = upcaseAscii(letter);
    if (upper < 'A' || upper > 'Z') return;
    DriveRecord& d = dos.drives[upper - 'A'];
    std::string folder = hostFolder;
    if (folder.empty() || folder[0] != '/') folder = hostWorkingDirectory() + "/" + folder;
    std::vector<std::string> parts = splitHostPath(folder);
    d.present = true;
    d.root = parts.empty() ? "" : joinHost("", parts);
    d.current.clear();
    if (upper - 'A' == dos.currentDrive && ::chdir(joinHost(d.root, d.current).c_str()) != 0) return;
}

void dosTestFailCall(int hostErrno, int skip, bool persistent) {
    ensureReady();
    dos.failErrno = hostErrno;
    dos.failSkip = skip;
    dos.failPersistent = persistent;
}
