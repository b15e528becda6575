// The panel's number format against the C library's, which `locale`, printf
// and every other program on the system use: the locale variables choose it
// in the same order, and what printf writes under any installed locale reads
// back as the number it wrote, or as no number, never as another one.
#include <langinfo.h>
#include <locale.h>

#include <QProcess>
#include <QtTest>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "automation/convert.h"
#include "automation/error.h"
#include "platform/user_number_format.h"

namespace {

// A number as the C library prints it. The printf format is data of the
// table; "%'" groups digits as the locale does.
struct Sample {
    const char* format;
    double value;
    bool integer;  // printed from an int ("%'d")
    int rounded;   // half to even, as the conversions round
};

// What a person might copy from another program and type into a box.
constexpr Sample kTyped[] = {
    {"%'.3f", 2.5, false, 2},       {"%'.3f", 1234, false, 1234},     {"%'.3f", 1234.5, false, 1234},
    {"%'.3f", 32767, false, 32767}, {"%'.3f", -32768, false, -32768}, {"%'d", 1234, true, 1234},
    {"%'d", 32767, true, 32767},    {"%'d", -32768, true, -32768},
};

// Values read from the runtime, which the panel shows without grouping.
constexpr Sample kShown[] = {
    {"%.2f", 3.75, false, 4},
    {"%.1f", 1234.5, false, 1234},
};

// The locales whose decimal and group separators the toolkit's own tables
// have the other way round from the C library's.
constexpr const char* kSwapped[] = {"af_ZA", "an_ES", "ar_DZ", "ar_LY", "ar_MA", "ar_TN",
                                    "en_ZA", "es_PE", "mg_MG", "oc_FR", "uz_UZ", "wa_BE"};

QList<QByteArray> installedLocales()
{
    static const QList<QByteArray> names = [] {
        QProcess lister;
        lister.start(QStringLiteral("locale"), {QStringLiteral("-a")});
        QList<QByteArray> found;
        if (!lister.waitForFinished(10000) || lister.exitCode() != 0)
            return found;
        for (const QByteArray& line : lister.readAllStandardOutput().split('\n'))
            if (!line.isEmpty())
                found.append(line);
        return found;
    }();
    return names;
}

// A row's locale: in this thread for printf, and in LC_ALL, which comes
// first for the panel as for any program.
class RowLocale {
public:
    explicit RowLocale(const QByteArray& name) : locale_(newlocale(LC_ALL_MASK, name.constData(), locale_t{}))
    {
        qputenv("LC_ALL", name);
    }
    ~RowLocale()
    {
        if (locale_)
            freelocale(locale_);
    }
    RowLocale(const RowLocale&) = delete;
    RowLocale& operator=(const RowLocale&) = delete;

    bool installed() const { return locale_ != locale_t{}; }

    // What printf writes under the locale, decoded by the C library under
    // the same locale, whatever its codeset, and given in UTF-8.
    QByteArray printed(const Sample& sample) const
    {
        const locale_t previous = uselocale(locale_);
        char bytes[64];
        if (sample.integer)
            std::snprintf(bytes, sizeof bytes, sample.format, static_cast<int>(sample.value));
        else
            std::snprintf(bytes, sizeof bytes, sample.format, sample.value);
        wchar_t wide[64];
        const std::size_t length = std::mbstowcs(wide, bytes, std::size(wide));
        uselocale(previous);
        if (length == static_cast<std::size_t>(-1))
            return "(undecodable)";
        return QString::fromWCharArray(wide, static_cast<qsizetype>(length)).toUtf8();
    }

    // Whether printf groups the digits other than by threes: by fours
    // (cmn_TW) or by twos (unm_US). Those are the only texts the panel need
    // not read; grouping by threes then by twos (hi_IN) starts as by threes.
    bool groupsOtherThanByThrees() const
    {
        const char* grouping = nl_langinfo_l(GROUPING, locale_);
        const bool groups = *nl_langinfo_l(THOUSEP, locale_) != '\0' && grouping[0] > 0 && grouping[0] != CHAR_MAX;
        return groups && grouping[0] != 3;
    }

private:
    locale_t locale_;
};

QString outcome(const QByteArray& text, const automation::NumberFormat& format)
{
    try {
        return QString::number(automation::toInt16(automation::Variant{text.toStdString()}, format));
    } catch (const automation::Error& e) {
        return QStringLiteral("error %1").arg(e.number());
    }
}

QString describe(const QByteArray& text, const automation::NumberFormat& format)
{
    return QStringLiteral("\"%1\" with decimal \"%2\" and group \"%3\"")
        .arg(QString::fromUtf8(text), QString::fromStdString(format.decimalSeparator),
             QString::fromStdString(format.groupSeparator));
}

void addRows(const Sample* begin, const Sample* end)
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<int>("sample");
    for (const QByteArray& name : installedLocales())
        for (const Sample* sample = begin; sample != end; ++sample)
            QTest::addRow("%s %s %g", name.constData(), sample->format, sample->value)
                << name << static_cast<int>(sample - begin);
}

QProcessEnvironment withoutLocaleVariables()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : environment.keys())
        if (name.startsWith(QLatin1String("LC_")) || name == QLatin1String("LANG") || name == QLatin1String("LANGUAGE"))
            environment.remove(name);
    return environment;
}

QByteArray output(const QProcessEnvironment& environment, const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(10000))
        return "(did not end)";
    return process.readAllStandardOutput();
}

}  // namespace

class TestUserNumberFormat : public QObject {
    Q_OBJECT

private slots:
    void theLocalesAreInstalled();
    void followsTheLocaleVariables_data();
    void followsTheLocaleVariables();
    void readsWhatTheSystemPrints_data() { addRows(std::begin(kTyped), std::end(kTyped)); }
    void readsWhatTheSystemPrints();
    void showsWhatTheSystemPrints_data() { addRows(std::begin(kShown), std::end(kShown)); }
    void showsWhatTheSystemPrints();
    void cleanupTestCase();

private:
    std::map<QByteArray, std::set<QByteArray>> mismatches_;  // printed text kind -> locales
};

// The tables below run over what `locale -a` lists; without locales-all they
// would pass over next to nothing.
void TestUserNumberFormat::theLocalesAreInstalled()
{
    const QList<QByteArray> names = installedLocales();
    QVERIFY2(names.contains("C"), "`locale -a` did not run");
    for (const char* name : kSwapped)
        QVERIFY2(names.contains(name) && names.contains(QByteArray(name) + ".utf8"),
                 qPrintable(QStringLiteral("%1 is not installed (Debian package locales-all)").arg(name)));
    for (const char* name : {"de_CH.utf8", "fr_FR.utf8", "fr_FR", "de_DE.utf8", "ps_AF"})
        QVERIFY2(names.contains(name), name);
}

void TestUserNumberFormat::followsTheLocaleVariables_data()
{
    QTest::addColumn<QString>("lcAll");
    QTest::addColumn<QString>("lcNumeric");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QByteArray>("printed");
    QTest::addColumn<bool>("oneCodeset");  // whether printf's output can be decoded as a whole
    const auto row = [](const char* name, const char* lcAll, const char* lcNumeric, const char* lang,
                        const char* printed, bool oneCodeset = true) {
        QTest::newRow(name) << lcAll << lcNumeric << lang << QByteArray(printed) << oneCodeset;
    };
    row("LANG en_US", "", "", "en_US.UTF-8", "[.][,]");
    row("LANG de_DE", "", "", "de_DE.UTF-8", "[,][.]");
    row("LC_NUMERIC over LANG", "", "de_DE.UTF-8", "en_US.UTF-8", "[,][.]");
    row("LC_ALL over both", "en_US.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", "[.][,]");
    row("LC_ALL de_DE", "de_DE.UTF-8", "", "en_US.UTF-8", "[,][.]");
    row("LC_NUMERIC es_PE", "", "es_PE.UTF-8", "en_US.UTF-8", "[,][.]");
    row("LANG en_ZA", "", "", "en_ZA.UTF-8", "[.][,]");
    row("LANG de_CH", "", "", "de_CH.UTF-8", "[.][\u2019]");
    row("LANG fr_FR", "", "", "fr_FR.UTF-8", "[,][\u202f]");
    row("LANG ps_AF", "", "", "ps_AF.UTF-8", "[\u066b][\u066c]");
    row("LANG mg_MG, no grouping", "", "", "mg_MG.UTF-8", "[,][]");
    row("LANG C.UTF-8, no grouping", "", "", "C.UTF-8", "[.][]");
    row("nothing set", "", "", "", "[.][]");
    row("LC_ALL POSIX", "POSIX", "", "de_DE.UTF-8", "[.][]");
    // As setlocale(LC_ALL, "") fails as a whole, and a program stays in C.
    row("LANG not installed", "", "de_DE.UTF-8", "xx_YY.UTF-8", "[.][]");
    // A locale in another codeset gives its separators in UTF-8.
    row("LANG fr_FR.ISO-8859-1", "", "", "fr_FR.ISO-8859-1", "[,][\u00a0]");
    row("LANG de_CH.ISO-8859-1", "", "", "de_CH.ISO-8859-1", "[.][']");
    row("LANG ru_RU.KOI8-R", "", "", "ru_RU.KOI8-R", "[,][\u00a0]");
    // LC_NUMERIC's own codeset counts, not LC_CTYPE's.
    row("LC_NUMERIC in Latin-1 under a UTF-8 LANG", "", "fr_FR.ISO-8859-1", "fr_FR.UTF-8", "[,][\u00a0]", false);
}

// A child per row reads the variables at its start, as the panel does; and
// the system's own printf, in the same environment, writes 1234.5 with the
// same separators.
void TestUserNumberFormat::followsTheLocaleVariables()
{
    QFETCH(QString, lcAll);
    QFETCH(QString, lcNumeric);
    QFETCH(QString, lang);
    QFETCH(QByteArray, printed);
    QFETCH(bool, oneCodeset);
    QProcessEnvironment environment = withoutLocaleVariables();
    const std::pair<const char*, QString> settings[] = {{"LC_ALL", lcAll}, {"LC_NUMERIC", lcNumeric}, {"LANG", lang}};
    for (const auto& [name, value] : settings)
        if (!value.isEmpty())
            environment.insert(name, value);
    const QByteArray format = output(environment, KESMIRA_PRINT_FORMAT_PATH, {}).trimmed();
    QCOMPARE(format, printed);
    if (!oneCodeset)
        return;
    const QByteArray system = output(environment, QStringLiteral("sh"),
                                     {QStringLiteral("-c"), QStringLiteral("/usr/bin/printf \"%'.1f\" 1234.5 | "
                                                                           "iconv -f \"$(locale charmap)\" -t UTF-8")});
    const qsizetype middle = format.indexOf("][");
    const QByteArray decimal = format.mid(1, middle - 1);
    const QByteArray group = format.mid(middle + 2, format.size() - middle - 3);
    QCOMPARE(system, "1" + group + "234" + decimal + "5");
}

// The same number, rounded, or a Type mismatch; never another number. Only
// a text grouped other than by threes may be a Type mismatch.
void TestUserNumberFormat::readsWhatTheSystemPrints()
{
    QFETCH(QByteArray, locale);
    QFETCH(int, sample);
    const Sample& typed = kTyped[sample];
    const RowLocale row(locale);
    QVERIFY(row.installed());
    const automation::NumberFormat format = platform::userNumberFormat();
    const QByteArray text = row.printed(typed);
    const QString got = outcome(text, format);
    if (got == QLatin1String("error 13") && row.groupsOtherThanByThrees()) {
        mismatches_[QByteArray(typed.format) + " " + QByteArray::number(typed.value)].insert(locale);
        return;
    }
    QVERIFY2(got == QString::number(typed.rounded), qPrintable(describe(text, format) + " gave " + got));
}

// A value read shows as printf writes it, with the locale's decimal
// separator, and reads back as the same number.
void TestUserNumberFormat::showsWhatTheSystemPrints()
{
    QFETCH(QByteArray, locale);
    QFETCH(int, sample);
    const Sample& shown = kShown[sample];
    const RowLocale row(locale);
    QVERIFY(row.installed());
    const automation::NumberFormat format = platform::userNumberFormat();
    const QByteArray text = QByteArray::fromStdString(automation::toText(automation::Variant{shown.value}, format));
    QCOMPARE(text, row.printed(shown));
    QCOMPARE(outcome(text, format), QString::number(shown.rounded));
}

// Which printed texts were no number, for whoever reads the log.
void TestUserNumberFormat::cleanupTestCase()
{
    for (const auto& [kind, locales] : mismatches_) {
        QByteArray names;
        for (const QByteArray& name : locales)
            names += " " + name;
        qInfo("%s is a Type mismatch in %zu locales:%s", kind.constData(), locales.size(), names.constData());
    }
}

QTEST_GUILESS_MAIN(TestUserNumberFormat)
#include "test_user_number_format.moc"
