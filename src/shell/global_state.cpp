// The one instance of the program-wide state.
#include "shell/global_state.h"

GlobalState globalState;
