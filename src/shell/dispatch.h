// Command dispatch: runs the action bound to a command code and the
// bookkeeping every command shares.
#pragma once

#include "keyboard/keyboard.h"

void dispatchCommand(CommandCode code);
