// The fixed parts of the menu's screen: both frames, their titles, the TOPIC
// box, the key legend and the description bar. Each operation draws all it
// owns and ends with white on black in force.
#pragma once

#include <string_view>

// Screen rows of the fixed layout.
inline constexpr int kNewsFrameTop = 1;
inline constexpr int kNewsFrameBottom = 12;
inline constexpr int kDescriptionRow = 13;
inline constexpr int kDeptFrameTop = 14;
inline constexpr int kDeptFrameBottom = 25;

// Screen columns of the fixed layout.
inline constexpr int kPaneLeft = 2;         // a pane's list box, inside the frame
inline constexpr int kMarkerColumn = 3;     // the cursor "--->" of either pane
inline constexpr int kItemColumn = 8;       // a topic's or an entry's text
inline constexpr int kBarTextColumn = 15;   // the description bar's text
inline constexpr int kTitleColumn = 21;     // " NEWSGROUPS:" and " DEPARTMENTS:"
inline constexpr int kPaneRight = 49;       // the list box's last column
inline constexpr int kDividerColumn = 50;   // between the list box and the right box
inline constexpr int kRoomNameColumn = 53;  // the room's name in the TOPIC box
inline constexpr int kRoomNameRow = 6;
inline constexpr int kBoxTitleColumn = 60;  // "TOPIC:" and "HELP:"
inline constexpr int kRightBorder = 79;     // column 80 is never written

// Each pane shows its list ten rows a page.
inline constexpr int kPageRows = 10;

// A page follows the one whose first row is item `top` + 1 of `count` items.
inline bool hasNextPage(int top, int count) { return top + kPageRows < count; }

// Blanks the area in the colours in force, through a window of its own; the
// window is the whole screen again afterwards.
void clearArea(int left, int top, int right, int bottom);

// The news frame (rows 1-12), " NEWSGROUPS:", "TOPIC:" and the room name from
// its second character (at most 25) at (53, 6).
void drawNewsFrame();

// The department frame (rows 14-25), "HELP:", the key legend, and the title:
// "Dpt. : " and `menu.deptName` over the corner inside a department, else
// " DEPARTMENTS:".
void drawDeptFrame();

// The description part of a topic line: after its first blank and the
// blanks that follow (empty without a blank).
std::string_view topicDescription(std::string_view line);

// Takes the description from topic line n (after its first blank and the
// blanks that follow, at most 60 characters) into `menu.description` and
// draws the whole bar: white, green with "DIRECTORY", yellow with
// "ENTIRE LIST OF".
void showTopicDescription(int n);

// Red blanks over columns 15-79 of the bar, then `text` in white on red from
// column 15; the label stays. The department pane's own use of the bar.
void showOfferOnBar(std::string_view text);
