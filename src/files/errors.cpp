// DOS errors and the critical-error handler: the note the interrupt 24h
// routine leaves, the I/O status that combines it with the run-time's I/O
// result, and the read and write calls that show any failure as a message.
// No file error ends the program and no DOS prompt is ever shown.
#include "files/files.h"

#include "platform/dos.h"
#include "platform/runtime.h"
#include "prompts/messages.h"

namespace {

constexpr uint8_t CriticalErrorVector = 0x24;
constexpr uint8_t CodeZeroHighByte = 13;   // a noted code 0 must still read as an error
}  // namespace

// Written only by the handler and by ioStatus; a plain static record, so
// the handler reaches it whatever state DOS calls it in.
CriticalErrorRecord criticalError;

void installCriticalErrorHandler() {
    dosSetInterruptVector(CriticalErrorVector, criticalErrorHandler);
    criticalError.occurred = 0;
    criticalError.errorCode = 0;
}

uint8_t criticalErrorHandler(uint16_t di) {
    criticalError.occurred = 1;
    criticalError.errorCode = static_cast<uint8_t>(di & 0xFF);
    return 0;
}

uint16_t ioStatus() {
    uint16_t s = runtimeTakeIoResult() & 0xFF;
    if (criticalError.occurred == 1) {
        uint8_t code = criticalError.errorCode != 0 ? criticalError.errorCode : CodeZeroHighByte;
        s = static_cast<uint16_t>(s | (code << 8));
        criticalError.occurred = 0;
        criticalError.errorCode = 0;
    }
    return s;
}

void showIoError(uint16_t status) {
    if ((status >> 8) != 0)
        showError(MsgCriticalError);
    else if (status != 0)
        showError(status);
}

bool checkIo() {
    uint16_t s = ioStatus();
    showIoError(s);
    return s != 0;
}

bool readChecked(DosHandle file, uint8_t* buffer, int count, int& got) {
    uint16_t n = 0;
    dosRead(file, buffer, static_cast<uint16_t>(count), n);
    got = n;
    return checkIo();
}

void writeChecked(DosHandle file, const uint8_t* buffer, int count) {
    uint16_t written = 0;
    dosWrite(file, buffer, static_cast<uint16_t>(count), written);
    if (checkIo()) return;
    if (written < count) showError(MsgShortWrite);
}
