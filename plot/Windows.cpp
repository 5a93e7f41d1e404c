#include "Windows.h"

#include <QWidget>

namespace Plot {

QWidget* SchemaWindow = nullptr;
QWidget* RangeWindow = nullptr;

void ShowSchema() {
    if (!SchemaWindow) return;
    SchemaWindow->show();
    SchemaWindow->raise();
    SchemaWindow->activateWindow();
}

} // namespace Plot
