/*
 * Runs write-config for one file on several ports in parallel, each in a child process, and merges
 * the results into one table or JSON document. A job list holds one entry per port; startMore
 * fills the free slots, and the handlers of each ended child store its result and call startMore
 * again. A local event loop keeps this going until nothing is running and no job is left. The exit
 * code is ExitOk only if every child returned ExitOk.
 */
#include "cli/provisioncommand.h"

#include "cli/clioutput.h"
#include "cli/configcommands.h"
#include "cli/portaccess.h"
#include "frame/bytetext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <functional>
#include <memory>
#include <vector>

namespace {

// One board of a provisioning run.
struct ProvisionJob {
    QString Port;
    std::unique_ptr<QProcess> Process;
    QElapsedTimer Clock;
    double Seconds = 0;
    // Stays -1 unless the child ends normally, so a job that never started or that crashed cannot
    // count as passed.
    int ExitCode = -1;
    QString BoardId, StationMac;
    QString Result;  // the child's own word for its result ("unchanged"), else from the exit code
    QString Reason;  // the child's first error line
};

// Any code outside the listed ones, including the -1 of a crash or a failed start, reads as
// "crashed".
QString ResultText(int code)
{
    switch (code) {
    case ExitOk: return QStringLiteral("ok");
    case ExitDiffers: return QStringLiteral("failed");
    case ExitUsage: return QStringLiteral("bad file");
    case ExitNoBoard: return QStringLiteral("no board");
    case ExitNoPort: return QStringLiteral("no port");
    default: return QStringLiteral("crashed");
    }
}

}  // namespace

// write-config on every --port, as child processes of this program: a board that
// fails (or hangs its child) never stops the others.
int RunProvision(const CliOptions& o, QTextStream& out, QTextStream& err)
{
    // The file is checked once up front, so a bad one ends the run before any child starts. The
    // children get its path and not the loaded content.
    if (!LoadConfigFile(o.Arguments.value(0), err))
        return ExitUsage;
    // Sized once and never resized afterwards: the handlers below keep pointers to its elements,
    // which a reallocation would leave dangling.
    std::vector<ProvisionJob> jobs(size_t(o.Ports.size()));
    for (int k = 0; k < o.Ports.size(); ++k)
        jobs[size_t(k)].Port = o.Ports[k];
    const bool progress = StderrIsTerminal();
    QEventLoop loop;
    size_t next = 0;
    int running = 0;
    // Fills the free slots in port order. With Jobs 2 and three ports, the first two start at once
    // and the third starts when either of them ends. It is a std::function so that the handlers
    // created inside it can call it again.
    std::function<void()> startMore = [&] {
        while (running < o.Jobs && next < jobs.size()) {
            ProvisionJob& job = jobs[next++];
            job.Process = std::make_unique<QProcess>();
            QProcess* p = job.Process.get();
            // The job pointer is captured by value, because the reference named job ends with its
            // loop pass while the handler runs later.
            QObject::connect(p, &QProcess::finished, &loop, [&, p, jobPtr = &job](int code, QProcess::ExitStatus status) {
                jobPtr->Seconds = double(jobPtr->Clock.elapsed()) / 1000.0;
                // After a crash the code passed by Qt has no meaning, so -1 takes its place.
                jobPtr->ExitCode = status == QProcess::NormalExit ? code : -1;
                // Output that is not a JSON object parses to an empty one: the ID and MAC stay
                // empty and the result comes from the exit code.
                const QJsonObject report = QJsonDocument::fromJson(p->readAllStandardOutput()).object();
                jobPtr->BoardId = report.value(QStringLiteral("boardId")).toString();
                jobPtr->StationMac = report.value(QStringLiteral("stationMac")).toString();
                jobPtr->Result = report.value(QStringLiteral("result")) == QLatin1String("unchanged")
                                     ? QStringLiteral("unchanged")
                                     : ResultText(jobPtr->ExitCode);
                const QStringList errors = QString::fromLocal8Bit(p->readAllStandardError())
                                               .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                               .filter(QStringLiteral("error: "));
                // Skips the seven characters of "error: ", so "error: no reply" becomes "no
                // reply". Without such a line, value(0) is an empty string and the reason stays
                // empty.
                jobPtr->Reason = errors.value(0).mid(7);
                if (jobPtr->Reason.isEmpty() && jobPtr->ExitCode < 0)
                    jobPtr->Reason = QStringLiteral("the write-config process ended abnormally");
                if (progress)
                    err << jobPtr->Port << ": " << jobPtr->Result << " ("
                        << QString::number(jobPtr->Seconds, 'f', 1) << " s)" << Qt::endl;
                // The slot is freed before startMore looks for one, and the loop may quit only
                // after startMore had its chance to launch another job.
                --running;
                startMore();
                if (running == 0 && next >= jobs.size())
                    loop.quit();
            });
            QObject::connect(p, &QProcess::errorOccurred, &loop, [&, jobPtr = &job](QProcess::ProcessError e) {
                // Qt sends no finished signal after a failed start, so that case is completed
                // here. A crash is followed by finished; handling it here too would lower the
                // running count twice.
                if (e != QProcess::FailedToStart)
                    return;
                jobPtr->ExitCode = -1;
                jobPtr->Result = ResultText(-1);
                jobPtr->Reason = QStringLiteral("could not start %1").arg(QCoreApplication::applicationFilePath());
                --running;
                startMore();
                if (running == 0 && next >= jobs.size())
                    loop.quit();
            });
            // Counted before start(), because a failed start can be reported from inside that call
            // and its handler already lowers the count.
            ++running;
            job.Clock.start();
            p->start(QCoreApplication::applicationFilePath(),
                     QStringList{"write-config", o.Arguments.value(0), "--json", "--port", job.Port}
                         + ConnectionArguments(o));
        }
    };
    startMore();
    // If every start failed at once, quit() has already been called and nothing is left to wake
    // the loop, so it must not be entered.
    if (running > 0)
        loop.exec();

    bool allPassed = true;
    QJsonArray boards;
    for (const ProvisionJob& job : jobs) {
        allPassed = allPassed && job.ExitCode == ExitOk;
        QJsonObject b;
        b.insert(QStringLiteral("port"), job.Port);
        b.insert(QStringLiteral("boardId"), job.BoardId);
        b.insert(QStringLiteral("stationMac"), job.StationMac);
        b.insert(QStringLiteral("result"), job.Result);
        b.insert(QStringLiteral("exitCode"), job.ExitCode);
        b.insert(QStringLiteral("seconds"), job.Seconds);
        b.insert(QStringLiteral("reason"), job.Reason);
        boards.append(b);
    }
    if (o.Json) {
        QJsonObject root;
        root.insert(QStringLiteral("boards"), boards);
        root.insert(QStringLiteral("passed"), allPassed);
        PrintJson(out, root);
    } else {
        // Starts at the length of "PORT" and grows to the longest port name. Negative widths in
        // arg() align to the left; 9 fits "unchanged", and 7 puts the numbers under "SECONDS".
        int width = 4;
        for (const ProvisionJob& job : jobs)
            width = std::max(width, int(job.Port.size()));
        out << QStringLiteral("%1  %2  %3  %4  %5")
                   .arg(QStringLiteral("PORT"), -width)
                   .arg(QStringLiteral("ID"), -4)
                   .arg(QStringLiteral("STATION MAC"), -17)
                   .arg(QStringLiteral("RESULT"), -9)
                   .arg(QStringLiteral("SECONDS"))
            << Qt::endl;
        for (const ProvisionJob& job : jobs) {
            QString line = QStringLiteral("%1  %2  %3  %4  %5")
                               .arg(job.Port, -width)
                               .arg(job.BoardId.isEmpty() ? QStringLiteral("-") : job.BoardId, -4)
                               .arg(job.StationMac.isEmpty() ? QStringLiteral("-") : job.StationMac, -17)
                               .arg(job.Result, -9)
                               .arg(job.Seconds, 7, 'f', 1);
            // The reason is text from another process, so control characters are escaped before
            // they reach the table.
            if (!job.Reason.isEmpty())
                line += QStringLiteral("  ") + EscapeControlCharacters(job.Reason);
            out << line << Qt::endl;
        }
    }
    return allPassed ? ExitOk : ExitDiffers;
}
