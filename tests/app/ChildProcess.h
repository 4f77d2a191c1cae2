#pragma once
// A program of the test tree run as a real child process with its own
// environment, its standard output read line by line.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <string>

namespace nimla::test {

// A child that ends through exit() from deep inside skips its destructors on
// purpose: a leak checker's report at that exit would change its status.
void NoLeakCheckAtExit(QProcessEnvironment& env);

class ChildProcess {
public:
    ChildProcess(const QString& program, const QStringList& arguments, const QProcessEnvironment& env);
    ~ChildProcess();  // kills it if it still runs

    bool Started() const { return started_; }
    // Waits until a line equal to `line` has been printed (true), or until the
    // deadline or the process's end (false). Lines seen before count too.
    bool WaitForLine(const std::string& line, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    bool HasPrinted(const std::string& line);
    int CountLinesStartingWith(const std::string& prefix);
    // Waits for the end; -1 when it did not end normally in time.
    int WaitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    void Kill();  // SIGKILL, then reaps it
    bool Running() const { return process_.state() != QProcess::NotRunning; }
    qint64 Pid() const { return process_.processId(); }
    std::string StandardError();
    const QStringList& Lines() const { return lines_; }
    // Takes in what the child printed so far, so that it never blocks on a
    // full pipe while the test is busy elsewhere.
    void Pump(int waitMs = 0);

private:
    void Drain();

    QProcess process_;
    bool started_ = false;
    QByteArray pending_;
    QStringList lines_;
};

}  // namespace nimla::test
