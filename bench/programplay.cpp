/*
 * Starts the given program in its player folder, works its keypad through xdotool and measures its
 * plays from outside. Its log on stderr is the clock: WindowLog stamps each line on arrival, and
 * playProgram() waits for the lines of the first tick and of the last frame. Samples of the
 * process counters on either side of a play are turned into figures per frame by between().
 * numLockOn() has to have succeeded before, as the keys pressed are the keypad's digits, and the
 * display must already be in the environment, which the program and the tools inherit.
 */
#include "programplay.h"

#include "processprobe.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>

#include <filesystem>
#include <optional>
#include <system_error>

namespace {

constexpr int PlayTicks = 499;    // play positions 2 to 500
constexpr double TickMs = 40;
constexpr int StartTimeoutMs = 20000;
constexpr int PlayTimeoutMs = 120000;

// Keycodes of the evdev keymap that Xvfb uses.
constexpr int NumLockKey = 77;
constexpr int Keypad0 = 90; // play
constexpr int Keypad1 = 87; // first frame

// Gives the tool's output, possibly empty, or nullopt when it did not start, ran out of time,
// crashed or ended with a code other than 0. The kill and the second wait leave no process running
// behind the QProcess.
std::optional<QString> tool(const QString &name, const QStringList &arguments)
{
    QProcess process;
    process.start(name, arguments);
    if (!process.waitForFinished(StartTimeoutMs) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// True means that xdotool ran, not that the key had its effect; for that the callers look at the
// log or the LED mask.
bool press(int keycode)
{
    return tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::number(keycode)}).has_value();
}

// The program's window log, line by line as it comes, each with the time it came.
class WindowLog
{
public:
    explicit WindowLog(QProcess &process)
        : m_process(process)
    {
    }

    // Waits for a line that matches `pattern` after those seen so far; the time it came.
    std::optional<double> waitFor(const QRegularExpression &pattern, int timeoutMs)
    {
        const double until = nowMs() + timeoutMs;
        while (true) {
            while (m_seen < m_lines.size()) {
                // Lines that do not match are passed over for good, so patterns must be awaited in
                // the order they are logged: after Play: 2, waiting for Play: 500 consumes the
                // lines between.
                const auto &[line, at] = m_lines[m_seen++];
                if (pattern.match(line).hasMatch())
                    return at;
            }
            const double left = until - nowMs();
            if (left <= 0 || m_process.state() != QProcess::Running)
                return std::nullopt;
            m_process.waitForReadyRead(int(left));
            read();
        }
    }

private:
    // Lines that arrive together share one time, and an unfinished one waits for its newline:
    // "Play: 2", a newline and "Pla" give one line and keep "Pla".
    void read()
    {
        const double at = nowMs();
        m_partial += m_process.readAllStandardError();
        qsizetype end;
        while ((end = m_partial.indexOf('\n')) >= 0) {
            m_lines.emplace_back(QString::fromUtf8(m_partial.left(end)), at);
            m_partial.remove(0, end + 1);
        }
    }

    QProcess &m_process;
    QByteArray m_partial;
    std::vector<std::pair<QString, double>> m_lines;
    size_t m_seen = 0;
};

// Anchored at both ends, so that Play: 2 does not match Play: 20.
QRegularExpression line(const QString &text)
{
    return QRegularExpression(QStringLiteral("^tavrel\\.window: ") + QRegularExpression::escape(text) + QStringLiteral("\\r?$"));
}

// The program where it works from: a hard link where the file system allows, else a copy.
std::optional<QString> placeProgram(const QString &program, const QString &folder)
{
    const QString placed = folder + QStringLiteral("/tavrel");
    // The programs take turns in the same folder, and neither a hard link nor QFile::copy()
    // replaces a file that exists.
    QFile::remove(placed);
    std::error_code error;
    std::filesystem::create_hard_link(program.toStdString(), placed.toStdString(), error);
    if (error && !QFile::copy(program, placed))
        return std::nullopt;
    return placed;
}

// Running totals of the two processes, of use only as the difference of two samples.
struct Sample
{
    double cpu;
    double server;
    long faults;
    ThreadSwitches switches;
};

Sample sample(qint64 pid, qint64 serverPid)
{
    return {cpuMsOf(pid), cpuMsOf(serverPid), minorFaultsOf(pid), voluntarySwitchesOf(pid)};
}

// Divides by the 499 ticks: 1996 ms of processor time become 4.00 ms per frame. Time and peak are
// taken over as they are.
ProgramPlay between(const Sample &before, const Sample &after, double seconds, double peakMiB)
{
    ProgramPlay play;
    play.frames = PlayTicks;
    play.cpuMs = (after.cpu - before.cpu) / PlayTicks;
    play.serverMs = (after.server - before.server) / PlayTicks;
    play.faults = double(after.faults - before.faults) / PlayTicks;
    play.seconds = seconds;
    play.peakMiB = peakMiB;
    // Threads that started during the play count from none; those that ended are not seen.
    for (auto thread = after.switches.switches.cbegin(); thread != after.switches.switches.cend(); ++thread) {
        const double switches = double(thread.value() - before.switches.switches.value(thread.key(), 0)) / PlayTicks;
        play.switches += switches;
        // Threads that share a name are added together.
        play.switchesByThread[after.switches.names.value(thread.key())] += switches;
    }
    return play;
}

}

bool numLockOn()
{
    const auto ledMask = [] {
        const std::optional<QString> settings = tool(QStringLiteral("xset"), {QStringLiteral("q")});
        static const QRegularExpression mask(QStringLiteral("LED mask:\\s*([0-9a-fA-F]+)"));
        const QRegularExpressionMatch match = settings ? mask.match(*settings) : QRegularExpressionMatch();
        return match.hasMatch() ? std::optional<int>(match.captured(1).toInt(nullptr, 16)) : std::nullopt;
    };
    // Bit 2 of the LED mask is Num Lock's.
    const std::optional<int> before = ledMask();
    if (!before)
        return false;
    // The key toggles, so it is pressed only when the light is off; pressing it regardless would
    // turn Num Lock off.
    if (*before & 2)
        return true;
    const std::optional<int> after = press(NumLockKey) ? ledMask() : std::nullopt;
    return after && (*after & 2);
}

// One process serves all the plays asked for. The first failure ends the loop with its error, and
// plays finished before it stay in the result.
ProgramPlays playProgram(const QString &program, const QString &folder, int plays, qint64 serverPid)
{
    ProgramPlays result;
    const std::optional<QString> placed = placeProgram(program, folder);
    if (!placed) {
        result.error = QStringLiteral("could not copy %1 into %2").arg(program, folder);
        return result;
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tavrel.window.info=true"));
    // Keeps Qt's messages on stderr, the channel WindowLog reads, even where Qt would choose a
    // system log.
    environment.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    // The window's log is all that is read, and it comes as soon as it is written.
    process.setReadChannel(QProcess::StandardError);
    process.start(*placed, QStringList());
    WindowLog log(process);
    const auto stop = [&process] {
        // SIGTERM: the window's close question is not asked.
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished();
        }
    };
    // The library's tree is read once the window is shown.
    if (!process.waitForStarted(StartTimeoutMs) || !log.waitFor(QRegularExpression(QStringLiteral("^tavrel\\.window: library read:")), StartTimeoutMs)) {
        result.error = QStringLiteral("%1 did not show its window").arg(*placed);
        stop();
        return result;
    }
    const qint64 pid = process.processId();
    const std::optional<QString> window = tool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                                                           QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"), QStringLiteral("Videoplayer")});
    // xdotool's keys go to the window with the focus; of several windows found, the first takes
    // it.
    if (!window || window->trimmed().isEmpty()
        || !tool(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window->split(QLatin1Char('\n')).first()})) {
        result.error = QStringLiteral("%1: its window did not take the keyboard").arg(*placed);
        stop();
        return result;
    }
    for (int play = 1; play <= plays; ++play) {
        if (play > 1 && !(press(Keypad1) && log.waitFor(line(QStringLiteral("Play: 1")), StartTimeoutMs))) {
            result.error = QStringLiteral("%1: keypad 1 did not go back to the first frame").arg(*placed);
            break;
        }
        // Whatever the start or the first frame left to paint is painted before the play.
        QThread::msleep(300);
        resetPeakResidentOf(pid);
        const Sample before = sample(pid, serverPid);
        if (!press(Keypad0)) {
            result.error = QStringLiteral("xdotool could not press keypad 0");
            break;
        }
        const std::optional<double> first = log.waitFor(line(QStringLiteral("Play: 2")), StartTimeoutMs);
        const std::optional<double> last = first ? log.waitFor(line(QStringLiteral("Play: 500")), PlayTimeoutMs) : std::nullopt;
        if (!last) {
            result.error = QStringLiteral("%1: play %2 did not reach its last frame").arg(*placed).arg(play);
            break;
        }
        // The last frame is painted after its counters; the tick after it stops the play.
        QThread::msleep(2 * int(TickMs));
        const Sample after = sample(pid, serverPid);
        // From Play: 2 to Play: 500 there are 498 intervals, 19.92 s at 40 ms; the tick added
        // makes it 19.96 s, the time of 499 ticks.
        result.plays.push_back(between(before, after, (*last - *first + TickMs) / 1000.0, peakResidentMiBOf(pid)));
    }
    stop();
    return result;
}
