// Entry of both programs. They differ in one compile-time value: the number
// of screen rows they drive.
#include "shell/startup.h"

#ifndef PERUZ_SCREEN_ROWS
#define PERUZ_SCREEN_ROWS 25
#endif

int main(int argc, char** argv) {
    return programMain(argc, argv, PERUZ_SCREEN_ROWS);
}
