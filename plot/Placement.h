#pragma once
class QWidget;

namespace Plot {

// Centres a top-level window on its screen.
void CentreOnScreen(QWidget* w);

} // namespace Plot
