#pragma once
// Finds text that the layout cut off: a word-wrapped label shorter than its text needs at its
// width, a label that reaches outside a parent, and widgets of one layout drawn over each
// other. Each problem is one line naming the widgets; none means everything fits.
#include <QtCore/QSize>
#include <QtCore/QStringList>

class QAbstractItemView;
class QWidget;

namespace testkit {
QStringList textFitProblems(QWidget* root);

// Two looks the check above lets pass, for the tests that want them too: a button with letters
// squeezed below the width its text and padding need (the check lets the padding go, but a
// chip's label then runs into its rounded edge), and a scrolled body wider than its view, cut
// at the right where no scroll bar reaches it.
QStringList squeezedButtons(QWidget* root);
QStringList widerThanTheirView(QWidget* root);

// How many rows a list or table shows whole in its viewport: a row cut at an edge does not count.
int wholeRowsShown(const QAbstractItemView* view);

// The windows every page and dialog is checked at: the smallest (1024 x 640) and a wide one
// (1600 x 900), each in both languages. Adds the data columns "window" (QSize) and
// "language" (QString) to the running test's data table.
void addWindowRows();
// The same rows for each of several views of one test, with a third column "view" (QString).
void addWindowRows(const QStringList& views);
// The same rows in the light and the dark theme, with a third column "dark" (bool).
void addThemedWindowRows();

// The size the shell leaves a page in such a window: the rail below 1400 px, the pinned
// sidebar above, the title bar, the band below and an in-app banner above the page (the demo
// shows one, and a page must keep its rows with it).
QSize pageSizeIn(QSize window);
// The same with the sidebar pinned (or not) whatever the width.
QSize pageSizeIn(QSize window, bool sidebarPinned);
// The room of the in-app banner's host with the page under it: for a test that puts the page
// in a banner host of its own.
QSize bannerHostSizeIn(QSize window);
QSize bannerHostSizeIn(QSize window, bool sidebarPinned);
}  // namespace testkit
