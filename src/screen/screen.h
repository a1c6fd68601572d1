// The text screen: set-up and direct output to video memory, painting of
// windows and status lines, and the scheduling that lets the screen catch up
// between keys.
#pragma once

#include <cstdint>
#include <string>

#include "install/install.h"
#include "state/records.h"

// Set by the program's entry from its one compile-time value (25 or 43)
// before start-up; initScreen takes physicalRows from it.
void setBuildScreenRows(int rows);

// Video access.
void initScreen();
void writeString(const std::string& text, int row, int col, uint8_t attr);
void changeAttributes(int count, int row, int col, uint8_t attr);
void putRow(int row);
void putRowShowingControls(int row);
void setCursorShape(uint16_t shape);
void setCursorPosition(int col, int row);
void applyCursorShape(bool insert);
void placeCursor();
uint8_t attr(int index);             // entry of the active AttrTable

// The message line (row 1): its image in messageLine, columns 1 to 80.
// Blanks the image and asks for the cursor to be placed again; the screen
// row keeps what it shows until it is painted.
void clearMessageLine();
// Writes text into the image at messageColumn and puts the hardware cursor
// just after it. What would run past column 80 is dropped.
void appendMessage(const std::string& text);
// Rewrites the message row from the image, all in the message attribute;
// control bytes show as their PC glyphs.
void paintMessageLine();
// The image blanked, text written into it and painted at once.
void showMessage(const std::string& text);

// Painting.
void paintStatusLine(WindowDesc* w);
void paintRow(LineDesc* line, int row, int leftCol);
void paintWindowText(WindowDesc* w);
void fullRepaint();
void scrollStep();
void showMatch(int startCol, int endCol, uint8_t attribute, bool wait);
void repaintAndPause(int milliseconds);

// Scheduling.
void displayStep();                  // the dispatcher's last step
// One idle pass. True when it left nothing to do: every step ran to its
// end and no repaint or cursor placement is still requested.
bool idleUpdate();
void keepColumnVisible(WindowDesc* w);
void keepColumnsVisible();
// Flags every line of the block LineInBlock (a repaint is requested when a
// flag changed). False when it stopped for a waiting key at a fourth line;
// the next call walks again. A walk that found every line flagged already
// is not repeated while the block, the line lists and the flags stay.
bool markBlockLines();
// Recounts w's line number and byte offset of the cursor, requesting a
// repaint when either changed. False, with both left as they were, when a
// key was waiting at a fourth line.
bool recountPosition(WindowDesc* w);
// recountPosition for every window from the current one on, in ring order;
// false when it stopped for a waiting key.
bool recountAllPositions();
