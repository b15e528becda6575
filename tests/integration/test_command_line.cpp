// The two programs' command lines, run as a user runs them: the real
// binaries with no display and no bus. --help, --version and a usage error
// must be answered before anything opens either; the bus address the
// programs get is a socket of the test's own, which nothing may connect to.
#include <QtTest>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/command_line.h"
#include "quendra_sim/command_line.h"
#include "tests/support/call_bounds.h"

namespace {

// A listening socket that counts as touched once anyone connects to it.
class TrapSocket {
public:
    // Binding and listening happen in the constructor, so the path takes connections from the
    // moment the object exists. Nothing accepts them: a client's connect completes against the
    // backlog and stays queued for connectedTo() to find.
    explicit TrapSocket(const QString& path) : path_(path.toStdString())
    {
        // Zeroed because copy() below writes no terminator: at most one byte less than the field
        // is filled, and the zero left behind ends the path.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path_.copy(address.sun_path, sizeof address.sun_path - 1);
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const bool listening = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                               ::listen(fd_, 8) == 0;
        // A trap that does not listen would report no connection whatever the program did, and the
        // test would pass without having checked anything. So the run is aborted here.
        if (!listening)
            qFatal("cannot listen on %s", path_.c_str());
    }
    // Closing leaves the socket's file in place; it goes with the temporary directory that holds
    // it.
    ~TrapSocket() { ::close(fd_); }
    // A copy would share the descriptor, and it would be closed twice.
    TrapSocket(const TrapSocket&) = delete;
    TrapSocket& operator=(const TrapSocket&) = delete;

    // A queued connection makes a listening socket readable. The zero timeout means the answer
    // covers connections made so far, so ask once the program has ended.
    bool connectedTo() const
    {
        pollfd watch{fd_, POLLIN, 0};
        return ::poll(&watch, 1, 0) > 0;
    }

private:
    std::string path_;
    int fd_ = -1;
};

const QString kVersion = QStringLiteral(KESMIRA_VERSION);

}  // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void answeredWithoutDisplayOrBus_data();
    void answeredWithoutDisplayOrBus();
    void panelRuns_data();
    void panelRuns();
};

void TestCommandLine::answeredWithoutDisplayOrBus_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addColumn<int>("exitCode");
    const QString panel = QStringLiteral(KESMIRA_PANEL_PATH);
    const QString sim = QStringLiteral(KESMIRA_SIM_PATH);
    const QString help = QString::fromStdString(app::usageText());
    const int usage = app::kUsageExitCode;
    // The panel's whole refusal on one line, for example "kesmira: unknown option '--bogus'; it
    // takes only --help and --version".
    const auto refused = [](const QString& what) {
        return "kesmira: " + what + "; it takes only --help and --version\n";
    };
    QTest::newRow("--help") << panel << QStringList{"--help"} << help << "" << 0;
    QTest::newRow("-h") << panel << QStringList{"-h"} << help << "" << 0;
    QTest::newRow("--version") << panel << QStringList{"--version"} << "kesmira " + kVersion + "\n"
                               << "" << 0;
    // This row and the next hold the same two arguments in both orders: the first one that decides
    // gives the answer, so here the bad option behind --help is not reported.
    QTest::newRow("--help before a bad option") << panel << QStringList{"--help", "--bogus"} << help << "" << 0;
    QTest::newRow("a bad option before --help")
        << panel << QStringList{"--bogus", "--help"} << "" << refused("unknown option '--bogus'") << usage;
    // The toolkit's options would change what the operator sees.
    for (const char* option : {"-stylesheet", "-qwindowtitle", "-platform", "-style", "-display", "-geometry",
                               "-reverse", "-qwindowgeometry", "-name"}) {
        // Each option comes with a value, "x", yet the message names the option alone: the first
        // refused argument ends the reading.
        QTest::addRow("toolkit's %s", option) << panel << QStringList{option, "x"} << ""
                                              << refused(QStringLiteral("unknown option '%1'").arg(option)) << usage;
    }
    // With an ID behind it the same option is let through, as panelRuns_data() shows.
    QTest::newRow("-session without its id")
        << panel << QStringList{"-session"} << "" << refused("unknown option '-session'") << usage;
    QTest::newRow("an argument") << panel << QStringList{"file.txt"} << "" << refused("unexpected argument 'file.txt'")
                                 << usage;
    // Behind "--" even --help counts as a plain argument, so it is refused instead of answered.
    QTest::newRow("an argument after --")
        << panel << QStringList{"--", "--help"} << "" << refused("unexpected argument '--help'") << usage;
    QTest::newRow("--version=1") << panel << QStringList{"--version=1"} << "" << refused("unknown option '--version=1'")
                                 << usage;
    // The argument holds a real line feed and an escape character; the message must spell them as
    // the visible characters \n and \x1B.
    QTest::newRow("a line break stays on one line")
        << panel << QStringList{"-x\ny\x1B"} << "" << refused("unknown option '-x\\ny\\x1B'") << usage;
    QTest::newRow("quendra-sim --version") << sim << QStringList{"--version"} << "quendra-sim " + kVersion + "\n"
                                           << "" << 0;
    QTest::newRow("quendra-sim --help") << sim << QStringList{"--help"}
                                        << QString::fromStdString(quendra_sim::usageText()) << "" << 0;
    // The simulator has its own form: double quotes around the option, its usage text after the
    // message, and exit code 2.
    QTest::newRow("quendra-sim unknown option")
        << sim << QStringList{"--bogus"} << ""
        << "quendra-sim: unknown option \"--bogus\"\n" + QString::fromStdString(quendra_sim::usageText()) << 2;
}

void TestCommandLine::answeredWithoutDisplayOrBus()
{
    QFETCH(QString, program);
    QFETCH(QStringList, args);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(int, exitCode);
    QTemporaryDir runtimeDir;
    QVERIFY(runtimeDir.isValid());
    const QString trapPath = runtimeDir.filePath(QStringLiteral("bus"));
    // Made before the program starts, and declared after runtimeDir so that it is closed before
    // the directory is removed.
    const TrapSocket bus(trapPath);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The test run's own display or platform setting would otherwise be inherited, and a program
    // that opened a display too early could still succeed.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    // The bus at its address and at the place libdbus looks without one.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), "unix:path=" + trapPath);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.path());
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    // False also when the program could not be started, so a missing binary fails here as a
    // hanging one does.
    QVERIFY(process.waitForFinished(tests::support::boundsMs(3)));
    // Comes before the exit code, which means nothing after a crash.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()), out);
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()), err);
    QCOMPARE(process.exitCode(), exitCode);
    QVERIFY2(!bus.connectedTo(), "the program connected to the session bus");
}

// What the panel lets through to run: nothing, or the session manager's
// -session ID, with which a desktop restarts it at login.
void TestCommandLine::panelRuns_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no arguments") << QStringList{};
    QTest::newRow("-session ID") << QStringList{"-session", "10d2a6c4e8_1703240000"};
    QTest::newRow("--session ID") << QStringList{"--session", "x"};
    QTest::newRow("-- alone") << QStringList{"--"};
}

// Asks the panel's command line code directly, without starting the binary: an empty answer means
// that the panel goes on to run.
void TestCommandLine::panelRuns()
{
    QFETCH(QStringList, args);
    std::vector<std::string> arguments;
    for (const QString& arg : args)
        arguments.push_back(arg.toStdString());
    const std::optional<app::CommandLineAnswer> answer = app::answerCommandLine(arguments);
    // The message may be evaluated even when the check passes, so it must not reach into an empty
    // answer.
    QVERIFY2(!answer, answer ? answer->error.c_str() : "");
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
