#pragma once
// The windows of the program that the plot windows reach without depending on
// their classes: the schematic and the range window, set when they are created.
class QWidget;

namespace Plot {

extern QWidget* SchemaWindow;
extern QWidget* RangeWindow;

// Shows the schematic beside the plots, or brings it to the front.
void ShowSchema();

} // namespace Plot
