// The panel takes its separators from LC_ALL, then LC_NUMERIC, then LANG.
#include <QProcess>
#include <QtTest>

class TestUserNumberFormat : public QObject {
    Q_OBJECT

private slots:
    void followsTheLocaleVariables_data()
    {
        QTest::addColumn<QString>("lcAll");
        QTest::addColumn<QString>("lcNumeric");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("printed");
        QTest::newRow("LANG en_US") << ""
                                    << ""
                                    << "en_US.UTF-8"
                                    << "[.][,]";
        QTest::newRow("LANG de_DE") << ""
                                    << ""
                                    << "de_DE.UTF-8"
                                    << "[,][.]";
        QTest::newRow("LC_NUMERIC over LANG") << ""
                                              << "de_DE.UTF-8"
                                              << "en_US.UTF-8"
                                              << "[,][.]";
        QTest::newRow("LC_ALL over both") << "en_US.UTF-8"
                                          << "de_DE.UTF-8"
                                          << "de_DE.UTF-8"
                                          << "[.][,]";
        QTest::newRow("LC_ALL de_DE") << "de_DE.UTF-8"
                                      << ""
                                      << "en_US.UTF-8"
                                      << "[,][.]";
    }
    void followsTheLocaleVariables()
    {
        QFETCH(QString, lcAll);
        QFETCH(QString, lcNumeric);
        QFETCH(QString, lang);
        QFETCH(QString, printed);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG", "LANGUAGE"})
            environment.remove(name);
        const std::pair<const char*, QString> settings[] = {
            {"LC_ALL", lcAll}, {"LC_NUMERIC", lcNumeric}, {"LANG", lang}};
        for (const auto& [name, value] : settings)
            if (!value.isEmpty())
                environment.insert(name, value);
        QProcess printer;
        printer.setProcessEnvironment(environment);
        printer.start(KESMIRA_PRINT_FORMAT_PATH, {});
        QVERIFY(printer.waitForFinished(10000));
        QCOMPARE(QString::fromUtf8(printer.readAllStandardOutput()).trimmed(), printed);
    }
};

QTEST_GUILESS_MAIN(TestUserNumberFormat)
#include "test_user_number_format.moc"
