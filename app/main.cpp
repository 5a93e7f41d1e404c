// tonestack: the tone stack's Bode plots, live under the schematic's controls.
#include "Application.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    const Application::LanguageArgument language = Application::TakeLanguage(argc, argv);
    if (!language.error.empty()) {
        std::fprintf(stderr, "%s\n", language.error.c_str());
        return 2;
    }
    // Answered before Qt starts: no display is needed to read the help.
    if (const auto answer = Application::CommandLineAnswer(argc, argv)) {
        const bool written = std::fputs(answer->c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
        return written ? 0 : 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("tonestack");
    Application::UseLanguage(QString::fromStdString(language.language));
    Application::Program program(argc > 1);
    program.ShowFirst(argc, argv);
    return QApplication::exec();
}
