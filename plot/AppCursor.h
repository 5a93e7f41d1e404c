#pragma once
// The application-wide cursor of the plot modes. Qt keeps override cursors on
// a stack; the modes replace each other without ending first, so at most one
// of ours is ever on it, and the default cursor takes it off.
#include <Qt>

namespace Plot {

// Qt::ArrowCursor is the default cursor: no override.
void SetAppCursor(Qt::CursorShape shape);
// The shape in force: Qt::ArrowCursor when there is no override.
Qt::CursorShape AppCursorShape();

} // namespace Plot
