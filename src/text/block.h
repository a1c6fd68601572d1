// The marked block and the ten markers: when a block is valid and shown,
// the block commands, the marker display toggle and the position tests that
// find and the writers use.
#pragma once

#include "text/line_store.h"

enum BlockEnd { BlockBeginEnd, BlockEndEnd };

// True when both ends are set, the end lies on the begin's line or a line
// after it in the same text, and after the begin on a shared line.
bool blockValid();
// True when there is no block to act on: hidden, an end unset, or both ends
// on one line with the end not after the begin.
bool blockUndefined();
// True when column col of line lies inside the block: strictly between the
// ends, or also on an end when strict is false. Lines outside the walk from
// the begin's line to the end's line are outside.
bool inBlock(const LineDesc* line, int col, bool strict);
// Clears LineInBlock on every line of every text a window shows, each text
// once; a repaint is requested when a flag changed.
void clearBlockFlags();
// Commands 52 (begin) and 53 (end): the end is set at the cursor (at most
// one past the line's end). The block shows when it is valid; an end that
// makes it invalid stays alone and the other end is unset.
void setBlockMark(BlockEnd which);
// Command 59: hides a shown block, or shows a hidden one when it is valid.
void toggleBlock();
// Command 60: the word at the cursor (or the next word on the line) becomes
// the shown block; nothing on an empty line.
void markWord();
// Command 61: hides or shows every set marker.
void toggleMarkers();
