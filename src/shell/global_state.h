// Kept while other work moves over: the global state lives in state/.
#pragma once

#include "files/files.h"
#include "keyboard/keyboard.h"
#include "screen/screen.h"
#include "state/global_state.h"
#include "text/line_index.h"
#include "text/line_store.h"
#include "windows/windows.h"
