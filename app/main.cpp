// tonestack: the tone stack's Bode plots, live under the schematic's controls.
#include "Application.h"
#include "TFC_trans.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("tonestack");
    Application::LoadFrenchTranslations();
    Application::CreateForms(argc > 1);
    FC_trans->show();
    const int rc = QApplication::exec();
    Application::DestroyForms();
    return rc;
}
