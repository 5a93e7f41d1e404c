#pragma once
// tonestack-cli run to its end with its arguments, for the tests of its
// pictures: exit status (-1 if it did not exit normally), stdout and stderr.
#include <QProcess>
#include <QString>
#include <QStringList>

struct CliOutcome {
    int status;
    QString out, err;
};

inline CliOutcome RunCli(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}
