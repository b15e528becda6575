// A record as the journal's native protocol carries it: the datagram's bytes.
#include <QtTest>
#include <filesystem>
#include <string>

#include "platform/linux/journal.h"

// addColumn and QFETCH carry values through Qt's metatype system, which has to be told of both
// types used as columns below.
Q_DECLARE_METATYPE(platform::LogRecord)
Q_DECLARE_METATYPE(std::string)

class TestJournal : public QObject {
    Q_OBJECT

private slots:
    void datagrams_data();
    void datagrams();
    void theCatalogHasAnEntryForEveryKind();
    void aWriteOfNoRecordsOpensNothing();
};

void TestJournal::datagrams_data()
{
    using platform::LogKind;
    using platform::LogLevel;
    QTest::addColumn<platform::LogRecord>("record");
    QTest::addColumn<std::string>("expected");
    QTest::newRow("fixed fields first, then its own prefixed; empty ones left out")
        << platform::LogRecord{LogKind::RowSent,
                               LogLevel::Information,
                               "Kesmira wrote VAR00002 = 40 (read 12 at start): written",
                               {{"VARIABLE", "VAR00002"}, {"ERROR", ""}, {"RESULT", "written"}}}
        << std::string(
               "MESSAGE=Kesmira wrote VAR00002 = 40 (read 12 at start): written\n"
               "MESSAGE_ID=" +
               std::string(platform::journalMessageId(LogKind::RowSent)) +
               "\n"
               "PRIORITY=6\n"
               "SYSLOG_IDENTIFIER=kesmira\n"
               "KESMIRA_VARIABLE=VAR00002\n"
               "KESMIRA_RESULT=written\n");
    // The value a\nb has three bytes, so the name stands alone on its line, followed by the length
    // 3 as eight little-endian bytes, the value and a line break. The length is built with an
    // explicit size of 8, since its zero bytes would otherwise end the string after \x03.
    QTest::newRow("a warning; a value with a line break goes with its length")
        << platform::LogRecord{LogKind::StartUpFailed, LogLevel::Warning, "x", {{"REASON", "a\nb"}}}
        << std::string("MESSAGE=x\nMESSAGE_ID=" + std::string(platform::journalMessageId(LogKind::StartUpFailed)) +
                       "\nPRIORITY=4\nSYSLOG_IDENTIFIER=kesmira\nKESMIRA_REASON\n" +
                       std::string("\x03\0\0\0\0\0\0\0", 8) + "a\nb\n");
}

void TestJournal::datagrams()
{
    QFETCH(platform::LogRecord, record);
    QFETCH(std::string, expected);
    QCOMPARE(platform::journalDatagram(record), expected);
}

// The catalog that the package installs explains every kind of record the
// panel sends, and no other.
void TestJournal::theCatalogHasAnEntryForEveryKind()
{
    QFile catalog(QStringLiteral(KESMIRA_CATALOG_PATH));
    QVERIFY(catalog.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList entries;
    // An entry starts with a line of "-- " and its message id; mid(3) keeps the id. The explaining
    // lines below it are passed over.
    for (const QByteArray& line : catalog.readAll().split('\n'))
        if (line.startsWith("-- "))
            entries << QString::fromLatin1(line.mid(3));
    // The kinds are listed by hand, so a new LogKind has to be added here as well as to the
    // catalog.
    QStringList sent;
    for (platform::LogKind kind : {platform::LogKind::RowSent, platform::LogKind::RoundEnded,
                                   platform::LogKind::RoundNotSent, platform::LogKind::StartUpFailed})
        sent << QString::fromLatin1(platform::journalMessageId(kind).data(),
                                    qsizetype(platform::journalMessageId(kind).size()));
    // Sorting makes the order in the catalog irrelevant, while an id entered twice still makes the
    // lists differ.
    entries.sort();
    sent.sort();
    QCOMPARE(entries, sent);
}

namespace {

// Reading the directory itself takes a descriptor, which is counted too. The number is therefore
// of use only when compared with another one from this function.
long openDescriptors()
{
    const std::filesystem::directory_iterator entries("/proc/self/fd");
    return std::distance(begin(entries), end(entries));
}

}  // namespace

// A round with nothing to record, as a Load that read every row is, hands
// the journal no records; that costs the start no socket.
void TestJournal::aWriteOfNoRecordsOpensNothing()
{
    platform::Journal journal("/nonexistent/journal.socket");
    const long before = openDescriptors();
    QCOMPARE(journal.write({}), std::nullopt);
    QCOMPARE(openDescriptors(), before);
    // The counterpart that shows the count can move: one record to a socket path that does not
    // exist reports a loss, a non-empty optional, and leaves exactly one more descriptor open.
    QVERIFY(journal.write({platform::LogRecord{platform::LogKind::RowSent, platform::LogLevel::Information, "x", {}}}));
    QCOMPARE(openDescriptors(), before + 1);
}

QTEST_GUILESS_MAIN(TestJournal)
#include "test_journal.moc"
