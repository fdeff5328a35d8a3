#pragma once

#include <QProcess>

#include <gtest/gtest.h>

namespace vexlo::test {

/// Waits for `process`, expects it to succeed, and gives what it printed.
inline QByteArray output_of(QProcess& process) {
    const bool succeeded = process.waitForFinished(120'000) &&
                           process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    EXPECT_TRUE(succeeded) << process.program().toStdString() << ": "
                           << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

/// Runs another program in `folder`, expects it to succeed, and gives what it printed.
inline QByteArray run_program(const QString& program, const QStringList& arguments,
                              const QString& folder = {}) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    return output_of(process);
}

}  // namespace vexlo::test
