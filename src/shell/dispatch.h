// Command dispatch: runs the action bound to a command code and the
// bookkeeping every command shares.
#pragma once

#include "keyboard/keyboard.h"

// Runs the action of code between the bookkeeping shared by every command:
// the message line blanked, the abort and error flags cleared, a repaint
// requested, and the position before the command kept as previousPos when
// the command moved the cursor (a jump to it never reads a line the
// command freed).
void dispatchCommand(CommandCode code);
