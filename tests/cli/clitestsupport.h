#pragma once
// quenbo-cli as installers and scripts run it, against quenbo-sim on a pseudo-terminal
// or TCP: the programs, the simulated board, a run of the command line, the write
// requests among the frames the board received, and the check of a --json document
// against its shape in docs/cli-json.md. Shared by the cli.tst_cli* tests.
#include "board/boardcommands.h"
#include "frame/frame.h"
#include "support/testsupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>
#include <utility>

namespace clitest {

inline QString SimPath() { return qEnvironmentVariable("QUENBO_SIM"); }
inline QString CliPath() { return qEnvironmentVariable("QUENBO_CLI"); }

// The simulator's silence after a restart in these tests: long enough that a command
// that does not wait for the board would find it silent, short for the run.
inline constexpr int RestartSilenceMs = 300;

// One simulated board, started with --verbose so its trace lists every request.
struct Sim {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QString ready;
    QString link;  // the pty link path ("" over TCP)
    quint16 tcp = 0;
    QByteArray trace;

    ~Sim()
    {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(2000);
        }
    }
    // The connection options for quenbo-cli.
    QStringList Connection() const
    {
        return link.isEmpty() ? QStringList{"--tcp", QStringLiteral("127.0.0.1:%1").arg(tcp)} : QStringList{"--port", link};
    }
    // Ends the simulator and returns the requests it received: the bytes of each frame.
    QList<QByteArray> Finish()
    {
        process->terminate();
        process->waitForFinished(3000);
        trace += process->readAllStandardError();
        QList<QByteArray> frames;
        for (const QByteArray& line : trace.split('\n')) {
            const int rx = int(line.indexOf("] RX "));
            if (rx < 0)
                continue;
            // Password texts appear as "<n bytes hidden>": the bytes before them are enough.
            QByteArray hex = line.mid(line.indexOf(": ", rx) + 2);
            hex = hex.left(hex.indexOf('<') < 0 ? hex.size() : hex.indexOf('<'));
            frames << QByteArray::fromHex(hex.replace(' ', ""));
        }
        return frames;
    }
};

// "tcp" or "pty"; extra simulator options after the transport.
inline std::unique_ptr<Sim> StartSim(const QString& transport, const QString& dir, const QStringList& extra = {})
{
    auto sim = std::make_unique<Sim>();
    QStringList args{"--verbose", "--restart-silence", QString::number(RestartSilenceMs)};
    if (transport == QLatin1String("pty")) {
        sim->link = dir + QStringLiteral("/tty-kb05");
        args << "--pty" << sim->link;
    } else {
        args << "--tcp-listen" << "0";
    }
    sim->process->start(SimPath(), args + extra);
    if (!sim->process->waitForStarted(3000))
        return nullptr;
    while (!sim->process->canReadLine())
        if (!sim->process->waitForReadyRead(3000))
            return nullptr;
    sim->ready = QString::fromLocal8Bit(sim->process->readLine()).trimmed();
    for (const QString& part : sim->ready.split(QLatin1Char(' ')))
        if (part.startsWith(QLatin1String("tcp=")))
            sim->tcp = quint16(part.section(QLatin1Char(':'), -1).toUInt());
    return sim;
}

struct CliRun {
    int exit = -1;
    QString out;
    QString err;
};

// The environment of a run: this process's without QUENBO_PORT and QUENBO_TCP (a
// developer's own defaults must not reach the tests), plus extra.
inline QProcessEnvironment CliEnvironment(const QHash<QString, QString>& extra = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QUENBO_PORT"));
    env.remove(QStringLiteral("QUENBO_TCP"));
    for (auto it = extra.begin(); it != extra.end(); ++it)
        env.insert(it.key(), it.value());
    return env;
}

inline CliRun Finished(QProcess& p, int ms)
{
    CliRun r;
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("did not finish");
        return r;
    }
    r.exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

inline CliRun RunCli(const QStringList& args, int ms = 30000, const QHash<QString, QString>& env = {})
{
    QProcess p;
    p.setProcessEnvironment(CliEnvironment(env));
    p.start(CliPath(), args);
    return Finished(p, ms);
}

// The write requests among the frames: board commands that change the board.
inline QList<QByteArray> Writes(const QList<QByteArray>& frames)
{
    QList<QByteArray> writes;
    for (const QByteArray& f : frames) {
        if (f.size() < 5 || uint8_t(f[2]) != BOARD_CMD)
            continue;
        const uint8_t sub = uint8_t(f[4]);
        if (sub == SET_MODE_CMD || sub == SET_PARAM_CMD || sub == EEPROM_INIT_CMD || sub == RESTART_CMD
            || sub == SYSTEM_MODE_CMD)
            writes << f;
    }
    return writes;
}

inline bool HasWrite(const QList<QByteArray>& frames, uint8_t sub, int item = -1)
{
    for (const QByteArray& f : Writes(frames))
        if (uint8_t(f[4]) == sub && (item < 0 || (f.size() > 5 && uint8_t(f[5]) == item)))
            return true;
    return false;
}

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteJson(const QString& path, const QJsonObject& o)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(o).toJson());
}

// Sets "a.b.c" in a document to value (a JSON text), or removes it for "-".
inline QJsonObject Edited(QJsonObject o, const QStringList& path, const QByteArray& value)
{
    const QString key = path.first();
    if (path.size() > 1) {
        o.insert(key, Edited(o.value(key).toObject(), path.mid(1), value));
        return o;
    }
    if (value == "-")
        o.remove(key);
    else
        o.insert(key, QJsonDocument::fromJson("[" + value + "]").array().first());
    return o;
}

// A board on 127.0.0.1 for `monitor --tcp`, in the test's own event loop: it answers
// every request (the connection's mode read) with the mode word, sending `before` just
// ahead of the answer; then Answered runs once (the test sends what it wants on Peer).
class TcpBoardStub : public QObject {
public:
    explicit TcpBoardStub(QByteArray before = {}) : m_before(std::move(before))
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            m_peer = m_server.nextPendingConnection();
            connect(m_peer, &QTcpSocket::readyRead, this, [this] {
                if (!m_peer->readAll().contains('\r'))
                    return;
                m_peer->write(m_before + *BuildFrame(0, 0x30, QByteArray(3, '\0')));
                if (Answered)
                    std::exchange(Answered, nullptr)();
            });
        });
    }
    QStringList Connection() const { return {"--tcp", QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort())}; }
    QTcpSocket* Peer() const { return m_peer; }
    std::function<void()> Answered;

private:
    QByteArray m_before;
    QTcpServer m_server;
    QTcpSocket* m_peer = nullptr;
};

inline const QString StationPassword = QStringLiteral("kb05-secret");  // the simulator's factory password

// The end-to-end tests run the real quenbo-cli against quenbo-sim on a pseudo-terminal:
// without the programs (a run outside ctest) or pseudo-terminals they are skipped.
#define QUENBO_REQUIRE_CLI_AND_SIM()                                                   \
    do {                                                                               \
        if (SimPath().isEmpty() || CliPath().isEmpty())                                \
            QSKIP("QUENBO_SIM / QUENBO_CLI are not set (run through ctest)");          \
        QUENBO_REQUIRE_PTY();                                                          \
    } while (false)

// read-config --with-secrets of a factory-fresh board; empty when it failed.
inline QByteArray ReadFactoryFile(const QString& dir)
{
    auto sim = StartSim(QStringLiteral("pty"), dir);
    if (!sim)
        return QByteArray();
    const CliRun r = RunCli(QStringList{"read-config", "--with-secrets"} + sim->Connection());
    return r.exit == 0 ? r.out.toUtf8() : QByteArray();
}

// dir/board.json: the factory file with the field at path (dotted into a list) set to
// value (a JSON text, "-" removes it); path {""}: value is the whole text.
inline QString WriteFactoryFile(const QByteArray& factory, const QString& dir, const QStringList& path = {},
                                const QByteArray& value = {})
{
    const QString file = dir + QStringLiteral("/board.json");
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    const QJsonObject o = QJsonDocument::fromJson(factory).object();
    if (path == QStringList{QString()})
        f.write(value);
    else
        f.write(QJsonDocument(path.isEmpty() ? o : Edited(o, path, value)).toJson());
    return file;
}

// --- the documented shapes of the --json output ---------------------------------

// The shapes of docs/cli-json.md by name: every ```json shape=NAME block.
inline QHash<QString, QJsonValue> DocumentedShapes()
{
    const QString doc = qEnvironmentVariable("QUENBO_TEST_DATA") + QStringLiteral("/../../docs/cli-json.md");
    const QString text = QString::fromUtf8(ReadAll(doc));
    QHash<QString, QJsonValue> shapes;
    const QRegularExpression block(QStringLiteral("```json shape=(\\S+)\\n(.*?)```"),
                                   QRegularExpression::DotMatchesEverythingOption);
    for (auto it = block.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QJsonParseError error{};
        const QJsonDocument shape = QJsonDocument::fromJson(m.captured(2).toUtf8(), &error);
        if (error.error != QJsonParseError::NoError)
            qFatal("docs/cli-json.md: shape %s is no JSON: %s", qPrintable(m.captured(1)), qPrintable(error.errorString()));
        shapes.insert(m.captured(1), shape.object());
    }
    return shapes;
}

// Empty when value has the shape; else where and why it has not.
inline QString ShapeMismatch(const QJsonValue& value, const QJsonValue& shape, const QHash<QString, QJsonValue>& shapes,
                             const QString& where = QStringLiteral("$"))
{
    if (shape.isString()) {
        QStringList tried;
        for (const QString& type : shape.toString().split(QLatin1Char('|'))) {
            if (type.startsWith(QLatin1Char('@'))) {
                if (!shapes.contains(type.mid(1)))
                    return where + QStringLiteral(": no shape named ") + type;
                if (ShapeMismatch(value, shapes.value(type.mid(1)), shapes, where).isEmpty())
                    return QString();
                tried << type;
                continue;
            }
            const bool fits = (type == QLatin1String("string") && value.isString())
                              || (type == QLatin1String("number") && value.isDouble())
                              || (type == QLatin1String("integer") && value.isDouble()
                                  && value.toDouble() == std::floor(value.toDouble()))
                              || (type == QLatin1String("boolean") && value.isBool())
                              || (type == QLatin1String("null") && value.isNull());
            if (fits)
                return QString();
            tried << type;
        }
        return QStringLiteral("%1: %2 is not %3")
            .arg(where, QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)),
                 tried.join(QLatin1Char('|')));
    }
    if (shape.isArray()) {
        if (!value.isArray())
            return where + QStringLiteral(": not an array");
        const QJsonArray items = value.toArray();
        for (int k = 0; k < items.size(); ++k) {
            QString why;
            for (const QJsonValue& option : shape.toArray()) {
                why = ShapeMismatch(items[k], option, shapes, QStringLiteral("%1[%2]").arg(where).arg(k));
                if (why.isEmpty())
                    break;
            }
            if (!why.isEmpty())
                return why;
        }
        return QString();
    }
    if (!value.isObject())
        return where + QStringLiteral(": not an object");
    const QJsonObject o = value.toObject();
    const QJsonObject s = shape.toObject();
    QStringList known;
    for (auto it = s.begin(); it != s.end(); ++it) {
        const bool optional = it.key().endsWith(QLatin1Char('?'));
        const QString key = optional ? it.key().chopped(1) : it.key();
        known << key;
        if (!o.contains(key)) {
            if (optional)
                continue;
            return QStringLiteral("%1.%2: missing").arg(where, key);
        }
        if (const QString why = ShapeMismatch(o.value(key), it.value(), shapes, where + QLatin1Char('.') + key);
            !why.isEmpty())
            return why;
    }
    for (const QString& key : o.keys())
        if (!known.contains(key))
            return QStringLiteral("%1.%2: not in the documented form").arg(where, key);
    return QString();
}

// Empty when text is one JSON document of the documented shape name.
inline QString DocumentMismatch(const QString& text, const QString& name)
{
    static const QHash<QString, QJsonValue> shapes = DocumentedShapes();
    if (!shapes.contains(name))
        return QStringLiteral("docs/cli-json.md has no shape %1").arg(name);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return QStringLiteral("not one JSON document (%1): %2").arg(error.errorString(), text.left(200));
    return ShapeMismatch(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()), shapes.value(name), shapes);
}

}  // namespace clitest
