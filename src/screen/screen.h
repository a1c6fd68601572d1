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

// Video access. Rows and columns count from 1; cells off the screen are
// not written.
// Start-up: the geometry of this program's rows, colour or monochrome from
// the BIOS video mode, the attribute set and cursor shapes that go with it,
// and whether stores wait for a retrace (a CGA without an EGA).
void initScreen();
// Stores the characters of text (at most 255) from row, col on, all in attr.
void writeString(const std::string& text, int row, int col, uint8_t attr);
// Gives count cells from row, col on the attribute attr; characters stay.
void changeAttributes(int count, int row, int col, uint8_t attr);
// Copies the composed row (charRow, attrRow) to screen row row.
void putRow(int row);
// putRow with control characters shown as their letters in controlAttr.
void putRowShowingControls(int row);
// Set the BIOS cursor shape; put the cursor at col, row.
void setCursorShape(uint16_t shape);
void setCursorPosition(int col, int row);
// The insert or the normal cursor shape, and the Insert bit of the BIOS
// keyboard status byte to match (other programs read it).
void applyCursorShape(bool insert);
// Puts the hardware cursor, with the current window's shape, where its
// cursor stands, and clears cursorPending.
void placeCursor();
// Entry index of the active AttrTable.
uint8_t attr(int index);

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

// Painting. Nothing here changes a text.
// w's status line (name, line, column and byte figures), unless a key waits.
void paintStatusLine(WindowDesc* w);
// Screen row row shows line from text column leftCol on, with the block in
// its attribute and shown markers as digits; a null line paints blanks.
void paintRow(LineDesc* line, int row, int leftCol);
// w's text rows: those below the cursor row first, then the rows from the
// top down to and including the cursor row; a key waiting at every fourth
// row stops it.
void paintWindowText(WindowDesc* w);
// The cursor row, then every window from the current one with its status
// line, then the message line; it gives way to a waiting key. Run to its
// end, it clears repaintAll and pendingScroll and makes painting
// interruptible again.
void fullRepaint();
// One pending one-line scroll of the current window shown by a BIOS scroll
// and the one row it uncovers; pendingScroll moves one towards 0.
void scrollStep();
// Shows columns startCol to endCol of the current window's cursor line in
// attribute, after moving the view sideways so that the match starts at
// screen column 2 or ends at column 79 and repainting everything. With wait
// it stays until a key comes (left in the typeahead) or an abort.
void showMatch(int startCol, int endCol, uint8_t attribute, bool wait);
// A full repaint, then a pause of milliseconds that a key or an abort ends.
void repaintAndPause(int milliseconds);

// Scheduling.
// The dispatcher's last step: a pending scroll is shown and a full repaint
// requested; nothing while no window is open or pushed keys still wait.
void displayStep();
// One idle pass. True when it left nothing to do: every step ran to its
// end and no repaint or cursor placement is still requested.
bool idleUpdate();
// Moves w's view sideways just enough that its cursor column is on screen;
// for the current window a move asks for the cursor to be placed again.
void keepColumnVisible(WindowDesc* w);
// keepColumnVisible for every window.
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
