// The marked block and the ten markers: when a block is valid and shown,
// the block commands, the marker display toggle and the position tests that
// find and the writers use.
#pragma once

#include "text/line_store.h"

enum BlockEnd { BlockBeginEnd, BlockEndEnd };

bool blockValid();
bool blockUndefined();
bool inBlock(const LineDesc* line, int col, bool strict);
void clearBlockFlags();
void setBlockMark(BlockEnd which);   // commands 52 (begin) and 53 (end)
void toggleBlock();                  // command 59
void markWord();                     // command 60
void toggleMarkers();                // command 61
