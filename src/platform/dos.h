// DOS services on the host file system: drives, the DOS view of host names,
// path resolution, devices, the read-only attribute, result codes, critical
// errors, the Ctrl-Break checking state and interrupt vectors.
//
// Paths are DOS paths ("C:\WORK\NOTES.TXT", "NOTES.TXT", "\TMP\X", "A:X");
// "/" is taken as a separator too. C: is the host root; other letters exist
// only when attached. Every file call returns its DOS result code (0 for
// success) and also leaves it as the run-time's I/O result (runtime.h).
#pragma once

#include <cstdint>
#include <string>

using DosHandle = int16_t;

// Result codes.
constexpr uint16_t DosOk = 0;
constexpr uint16_t DosFileNotFound = 2;
constexpr uint16_t DosPathNotFound = 3;
constexpr uint16_t DosTooManyFiles = 4;
constexpr uint16_t DosAccessDenied = 5;
constexpr uint16_t DosBadHandle = 6;
constexpr uint16_t DosInvalidDrive = 15;
constexpr uint16_t DosNotSameDevice = 17;   // rename across drives
constexpr uint16_t RtReadError = 100;
constexpr uint16_t RtWriteError = 101;

constexpr uint16_t DeviceInfoIsDevice = 0x80;  // bit 7 of the 4400h answer

// Files. Open takes access mode 0, 1 or 2; mode 1 and 2 fail with 5 on a
// read-only file and on a folder. Create (3Ch) truncates an existing file,
// failing with 5 on a read-only one (also for root). CreateNew creates
// exclusively: an existing name fails with 5 and is left alone. Open in
// mode 0 resolves a case tie; every other file call refuses it with 5.
uint16_t dosOpen(const std::string& path, uint8_t accessMode, DosHandle& handle);
uint16_t dosCreate(const std::string& path, DosHandle& handle);
uint16_t dosCreateNew(const std::string& path, DosHandle& handle);
// Close (3Eh): 6 for a handle that is not open.
uint16_t dosClose(DosHandle handle);
// Read and write up to count bytes; a short read is the end of the file, a
// short write a full disk (the caller reports it). Devices read as end of
// file and swallow writes.
uint16_t dosRead(DosHandle handle, uint8_t* buffer, uint16_t count, uint16_t& got);
uint16_t dosWrite(DosHandle handle, const uint8_t* buffer, uint16_t count, uint16_t& written);
// Delete (41h) and rename (56h); rename never goes onto an existing name
// (5) and not across drives (17).
uint16_t dosDelete(const std::string& path);
uint16_t dosRename(const std::string& from, const std::string& to);
// Puts the file from in the place of to in one step, replacing a file of
// that name; from first takes the read and write permissions of the file
// modeOf names, when there is one. 5 when to is a folder, a device, a
// read-only file or one this user may not write; 17 across drives. Not a
// DOS service: the writers' safe replacement.
uint16_t dosReplace(const std::string& from, const std::string& to, const std::string& modeOf);
// Commit file (68h): what was written reaches the disk. Devices commit at once.
uint16_t dosCommitFile(DosHandle handle);
// Device information (4400h): bit 7 of info set for a character device.
uint16_t dosDeviceInfo(DosHandle handle, uint16_t& info);

// Drives and directories. Drive numbers: select and current use 0 = A;
// the directory query uses 0 = current drive, 1 = A. The directory comes
// back as DOS gives it: no drive, no leading '\' ("WORK\NOTES"; "" at root).
void dosSelectDrive(uint8_t drive);                         // 0Eh; an absent drive is ignored
uint8_t dosCurrentDrive();                                  // 19h
uint16_t dosGetCurrentDirectory(uint8_t drive, std::string& dir);  // 47h; 15 for an absent drive
uint16_t dosChangeDirectory(const std::string& path);      // 3Bh; follows into the host working directory

// Interrupt vectors. The only vector the program sets is 24h, the
// critical-error handler: called with DI holding the error code in its low
// byte, it answers with AL (0 = ignore).
using InterruptHandler = uint8_t (*)(uint16_t di);
void dosSetInterruptVector(uint8_t vector, InterruptHandler handler);

// Ctrl-Break checking state (33h): 0 off, 1 on; on at start.
uint8_t dosGetBreakState();
void dosSetBreakState(uint8_t state);

// The name without drive and directory: the part after the last ':' or '\'
// before the last character, or the whole name.
std::string baseName(const std::string& name);

// The DOS view of host names: full length, a-z made upper case.
std::string dosViewOfHostName(const std::string& hostName);   // "Notes-2024.txt" -> "NOTES-2024.TXT"
std::string hostPathToDos(const std::string& hostPath);       // "/home/ann" -> "C:\HOME\ANN"
// Resolves a DOS path to a host path as a read would, component by
// component: the exact host name, else the one case-insensitive match; of
// tied matches the folder on the way to the current directory, else the
// lowest host name. A last component that does not exist gets the name a
// create would give it (lower case, or the spelling this run took away).
// False with a result code when the drive or a folder on the way does not
// exist (3 for both, as DOS's file calls answer; 2 for a wildcard in the
// last component).
bool dosPathToHost(const std::string& dosPath, std::string& hostPath, uint16_t& result);

// Test set-up: forget attached drives and per-drive directories, make C the
// current drive with the host working directory it had at start; attach a
// host folder to a drive letter; the break state back to on. The reset also
// closes every open handle and clears the interrupt vectors.
void dosReset();
void dosAttachDrive(char letter, const std::string& hostFolder);

// Test hook, as a failing disk would act: a later host call of the file
// services (open, close, read, write, commit, delete, rename, replace,
// change directory; one per read or write the host is asked for) fails
// with hostErrno. The call after `skip` good ones fails, and every one
// after it when `persistent`. 0 turns it off; dosReset does too.
void dosTestFailCall(int hostErrno, int skip = 0, bool persistent = false);
