// The text screen: set-up and direct output to video memory, painting of
// windows and status lines, and the scheduling that lets the screen catch up
// between keys.
#pragma once

#include <cstdint>
#include <string>

#include "install/install.h"

struct LineDesc;
struct WindowDesc;

enum : int { AttrText = 0, AttrBlock = 1, AttrStatus = 2, AttrMessage = 3 };

struct ScreenState {
    int16_t columns = 80;
    int16_t physicalRows = 25;       // 25 in peruz, 43 in peruz43
    int16_t messageRow = 1;
    int16_t windowAreaTop = 2;
    int16_t windowAreaRows = 24;
    uint8_t videoMode = 3;
    bool isColour = true;
    bool hasEga = false;
    bool waitForRetrace = false;     // every store waits for a retrace
    uint16_t videoSegment = 0xB800;  // kept as a number only
    AttrTable attrs{};               // the active set
    uint8_t controlAttr = 0;         // attrs[1], for control characters
    uint16_t normalCursor = 0x0607;
    uint16_t insertCursor = 0x0507;
    uint8_t charRow[82] = {};        // the row being composed, column 1 in cell 0
    uint8_t attrRow[82] = {};
};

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
void markBlockLines();
void recountPosition(WindowDesc* w);
void recountAllPositions();
