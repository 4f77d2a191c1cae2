/*
 * Runs a child through QProcess and turns its standard output into a list of whole lines that the
 * queries search. Bytes go from the pipe to pending_ and, at each newline, on to lines_, which is
 * never emptied, so a query also sees earlier output. The waits drive QProcess themselves and need
 * no event loop.
 */
#include "tests/app/ChildProcess.h"

#include <QDeadlineTimer>

namespace nimla::test {

void NoLeakCheckAtExit(QProcessEnvironment& env)
{
    // Appended last because a later sanitizer option overrides an earlier one.
    const QString name = QStringLiteral("ASAN_OPTIONS");
    if (env.contains(name))
        env.insert(name, env.value(name) + QStringLiteral(":detect_leaks=0"));
}

ChildProcess::ChildProcess(const QString& program, const QStringList& arguments,
                           const QProcessEnvironment& env)
{
    process_.setProcessEnvironment(env);
    process_.setProgram(program);
    process_.setArguments(arguments);
    process_.start();
    started_ = process_.waitForStarted(10000);
}

ChildProcess::~ChildProcess()
{
    if (Running())
        Kill();
}

void ChildProcess::Drain()
{
    pending_ += process_.readAllStandardOutput();
    qsizetype nl;
    // An unfinished line stays in pending_: "ab\ncd" adds "ab" and keeps "cd" for the next call.
    while ((nl = pending_.indexOf('\n')) >= 0) {
        lines_ << QString::fromLatin1(pending_.left(nl));
        pending_.remove(0, nl + 1);
    }
}

bool ChildProcess::WaitForLine(const std::string& line, std::chrono::milliseconds timeout)
{
    const QString wanted = QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
    const QDeadlineTimer deadline(timeout);
    for (;;) {
        Drain();
        if (lines_.contains(wanted))
            return true;
        if (deadline.hasExpired())
            return false;
        // The child may have printed between the drain above and its end, so the output is read
        // once more.
        if (!Running()) {
            Drain();
            return lines_.contains(wanted);
        }
        process_.waitForReadyRead(static_cast<int>(std::min<qint64>(deadline.remainingTime(), 100)));
    }
}

bool ChildProcess::HasPrinted(const std::string& line)
{
    Drain();
    return lines_.contains(QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size())));
}

int ChildProcess::CountLinesStartingWith(const std::string& prefix)
{
    Drain();
    const QString p = QString::fromLatin1(prefix.data(), static_cast<qsizetype>(prefix.size()));
    int n = 0;
    for (const QString& l : lines_)
        if (l.startsWith(p))
            ++n;
    return n;
}

int ChildProcess::WaitForExit(std::chrono::milliseconds timeout)
{
    // waitForFinished returns false for a process that has already ended, hence the Running() test
    // first.
    if (Running() && !process_.waitForFinished(static_cast<int>(timeout.count())))
        return -1;
    Drain();
    // After a crash or a killing signal the exit code means nothing.
    if (process_.exitStatus() != QProcess::NormalExit)
        return -1;
    return process_.exitCode();
}

void ChildProcess::Kill()
{
    process_.kill();
    process_.waitForFinished(10000);
    Drain();
}

void ChildProcess::Pump(int waitMs)
{
    if (Running())
        process_.waitForReadyRead(waitMs);
    Drain();
}

std::string ChildProcess::StandardError()
{
    return process_.readAllStandardError().toStdString();
}

}  // namespace nimla::test
