// The one instance of the program-wide state.
#include "state/global_state.h"

GlobalState globalState;
