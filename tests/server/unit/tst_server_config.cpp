// The server's command line and environment: bad values are refused with a
// message naming the flag (and never repeating a database address), good ones
// land where they belong, a flag wins over its variable.
#include "config.h"
#include "support/test_main.h"

#include <QTest>

#include <cstdlib>
#include <string>
#include <vector>

namespace tst_server_config {

namespace {

ParsedCommandLine parse(const QStringList& arguments) {
    // Stands where the program name is in a real argument list, so the arguments given start at
    // index 1.
    std::vector<std::string> owned{"korvalt-server"};
    for (const QString& argument : arguments) owned.push_back(argument.toStdString());
    // The pointers lead into the strings of owned, so they are taken only once it is complete: a
    // later push_back could move the strings and leave them dangling.
    std::vector<char *> argv;
    for (std::string& argument : owned) argv.push_back(argument.data());
    // As in main, a null pointer follows the last argument. The count passed below comes from
    // owned and so leaves it out.
    argv.push_back(nullptr);
    return parseCommandLine(static_cast<int>(owned.size()), argv.data());
}

// An environment variable set for one test and put back after it.
class ScopedEnv {
  public:
    // The old state is read in the initializers, before the body overwrites the variable. Only the
    // name's pointer is kept, so the name must outlive this object; the string literals used here
    // do.
    ScopedEnv(const char *name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
        qputenv(name, value);
    }
    // qgetenv gives an empty array for an unset variable too, so m_had decides: without it, a
    // variable that was unset before would stay behind as an empty one.
    ~ScopedEnv() { m_had ? qputenv(m_name, m_old) : qunsetenv(m_name); }
    // A copy would put the old value back a second time, perhaps in the middle of another test.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

}  // namespace

class TstServerConfig : public QObject {
    Q_OBJECT

  private slots:
    // Each message is only the start of the expected text, so a row may stop before the part it
    // does not pin down.
    void badValuesAreRefused_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        const auto row = [](const char *name, QStringList arguments, const char *message) {
            QTest::newRow(name) << arguments << QString::fromUtf8(message);
        };
        row("port above 65535", {"--port", "65536"}, "--port must be at most 65535");
        // 4294967377 is 2^32 + 81: cut to 32 bits it would pass as port 81, so the range has to be
        // checked on the wide value.
        row("port that wraps to a small one", {"--port", "4294967377"},
            "--port must be at most 65535");
        row("negative port", {"--port", "-1"}, "--port needs a whole number of at least 0");
        row("port with a tail", {"--port", "80x"}, "--port needs a whole number");
        row("port in hex", {"--port=0x50"}, "--port needs a whole number");
        row("empty port", {"--port="}, "--port needs a whole number");
        // The first equals sign ends the flag's name; what is left, "80=81", is the value and no
        // number.
        row("two equals", {"--port=80=81"}, "--port needs a whole number");
        // /tmp is taken by --data, which leaves --port last with nothing after it.
        row("no value at the end", {"--data", "/tmp", "--port"}, "--port needs a value");
        // 2^64, one more than an unsigned 64-bit number holds.
        row("beyond 64 bits", {"--max-body-bytes", "18446744073709551616"},
            "--max-body-bytes needs a whole number");
        row("body below 1 KiB", {"--max-body-bytes", "1023"},
            "--max-body-bytes needs a whole number of at least 1024");
        row("no threads", {"--threads", "0"}, "--threads needs a whole number of at least 1");
        // 2^32 - 1 would become -1 in a 32-bit int; the limit named is 2^31 - 1.
        row("threads that wrap to negative", {"--threads", "4294967295"},
            "--threads must be at most 2147483647");
        row("connections that wrap to zero", {"--max-connections-per-ip", "4294967296"},
            "--max-connections-per-ip must be at most 2147483647");
        row("fractional page", {"--page-size", "1.5"}, "--page-size needs a whole number");
        row("wait beyond 90 s", {"--sign-in-wait-seconds", "91"},
            "--sign-in-wait-seconds must be at most 90");
        // A day has 86400000 ms, and 9223372036854775807 / 86400000 rounds down to 106751991167,
        // the most days whose milliseconds still fit in a signed 64-bit number.
        row("idle days beyond a time in milliseconds", {"--session-idle-days", "200000000000"},
            "--session-idle-days must be at most 106751991167");
        // This one fits in 64 bits as a count of days, but not once multiplied into milliseconds,
        // so the limit must be checked before the multiplication.
        row("idle days at the 64-bit edge", {"--session-idle-days", "9223372036854775807"},
            "--session-idle-days must be at most");
        row("no idle days", {"--session-idle-days", "0"}, "--session-idle-days needs a whole");
        row("yes or no", {"--force-update", "maybe"}, "--force-update needs true or false");
        row("capital true", {"--force-update", "TRUE"}, "--force-update needs true or false");
        row("hashing below libsodium's least", {"--pwhash-ops", "0"}, "--pwhash-ops needs");
        row("a path for a database address", {"--database", "/var/lib/korvalt/korvalt.db"},
            "--database needs a postgresql:// address");
    }
    void badValuesAreRefused() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        try {
            parse(arguments);
            // Reached only if parse accepts the value. QFAIL returns from the test, and an
            // exception of a type other than std::invalid_argument is not caught here, so it fails
            // the test as well.
            QFAIL("taken");
        } catch (const std::invalid_argument& refused) {
            QVERIFY2(QString::fromUtf8(refused.what()).startsWith(message), refused.what());
        }
    }

    // A database address may hold a password: a refusal never repeats it,
    // from the command line or from the environment.
    void databasePasswordIsNeverRepeated() {
        // The scheme is what gets this refused; the password sits between the second colon and the
        // @.
        const QString address = QStringLiteral("mysql://korvalt:s3cr3t-pw@db/korvalt");
        try {
            parse({"--database", address});
            QFAIL("taken");
        } catch (const std::invalid_argument& refused) {
            QVERIFY(!QString::fromUtf8(refused.what()).contains("s3cr3t"));
        }
        // Set only after the first parse, so that the refusal above comes from the flag alone. It
        // is undone on each way out of the test, a QFAIL included.
        const ScopedEnv env("KORVALT_DATABASE_URL", address.toUtf8());
        try {
            parse({});
            QFAIL("taken");
        } catch (const std::invalid_argument& refused) {
            QVERIFY2(QString::fromUtf8(refused.what()).startsWith("KORVALT_DATABASE_URL"),
                     refused.what());
            QVERIFY(!QString::fromUtf8(refused.what()).contains("s3cr3t"));
        }
    }

    // A bad value in the environment names the variable, not a flag.
    void badVariableIsNamed() {
        const ScopedEnv env("KORVALT_SERVER_PORT", "eighty");
        try {
            // No --port is given, so the port comes from the variable.
            parse({"--data", "/tmp"});
            QFAIL("taken");
        } catch (const std::invalid_argument& refused) {
            QVERIFY2(QString::fromUtf8(refused.what()).startsWith("KORVALT_SERVER_PORT needs"),
                     refused.what());
        }
    }

    void valuesLandWhereTheyBelong() {
        const ScopedEnv port("KORVALT_SERVER_PORT", "9000");
        const ScopedEnv threads("KORVALT_SERVER_THREADS", "3");
        // The flags cover both spellings, "--flag value" and "--flag=value". --host swallows
        // "--port", so "admin" is the first word left over for rest, and the -h after the command
        // is still read as a flag.
        const ParsedCommandLine parsed =
            parse({"--data=/srv/k", "--port", "0", "--trusted-proxy", " 10.0.0.1 , ,127.0.0.1 ",
                   "--trusted-proxy=::1", "--session-idle-days", "2", "--force-update", "yes",
                   "--database", "postgres://k@/k", "--host", "--port", "admin", "disable-user",
                   "a@b.c", "--reason=too many chargebacks", "-h"});
        const Config& config = parsed.config;
        QCOMPARE(config.dataDir, std::string("/srv/k"));
        // The flag's 0 beats the variable's 9000, so a given 0 must not be mistaken for "not set".
        // Threads has no flag here and keeps the variable's 3.
        QCOMPARE(config.port, 0);
        QCOMPARE(config.threads, 3);
        // A value is the next argument, even one that looks like a flag.
        QCOMPARE(config.host, std::string("--port"));
        // The list is split at commas, blanks are trimmed and the empty middle entry is dropped;
        // the second flag adds to the first instead of replacing it. The extra parentheses keep
        // the commas within the braces from splitting the macro's argument.
        QVERIFY(
            (config.trustedProxies == std::vector<std::string>{"10.0.0.1", "127.0.0.1", "::1"}));
        // Two days are 2 * 86400000 = 172800000 ms.
        QCOMPARE(config.sessionIdleMs, std::int64_t{2} * 24 * 60 * 60 * 1000);
        QVERIFY(config.forceUpdate);
        // --data is given as well, yet the address decides; the last check below shows the file in
        // the data folder that is used without one.
        QCOMPARE(databaseLocation(config), std::string("postgres://k@/k"));
        QVERIFY((parsed.rest == std::vector<std::string>{"admin", "disable-user", "a@b.c",
                                                         "--reason=too many chargebacks"}));
        QVERIFY(parsed.help);
        // Flags from the command line only; the variables' are not "given".
        QVERIFY(
            (parsed.given == std::vector<std::string>{"--data", "--port", "--trusted-proxy",
                                                      "--trusted-proxy", "--session-idle-days",
                                                      "--force-update", "--database", "--host"}));
        QCOMPARE(databaseLocation(parse({"--data", "/srv/k"}).config),
                 std::string("/srv/k/korvalt.db"));
    }
};

KORVALT_TEST_GUILESS_MAIN(TstServerConfig)

}  // namespace tst_server_config
#include "tst_server_config.moc"
