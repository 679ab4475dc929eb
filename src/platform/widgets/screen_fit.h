#pragma once

class QBoxLayout;
class QSize;
class QVBoxLayout;
class QWidget;

namespace widgets {

// A form whose fields may be longer than a laptop's screen (a title with many
// receivables): the fields go into a scroll area added to `into`, and the
// window opens as large as they need, but never beyond the screen's free
// area. Returns the layout the fields are added to.
QVBoxLayout *scrollingBody(QWidget *window, QBoxLayout *into);

// `wanted` bounded by the free area of the window's screen (its frame and
// title bar counted), and the window moved inside it.
void fitToScreen(QWidget *window, const QSize &wanted);

} // namespace widgets
