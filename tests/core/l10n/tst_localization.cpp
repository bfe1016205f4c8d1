/*
 * Tests which language is chosen and remembered, how texts are looked up and filled, and whether
 * the language files agree with each other and with the keys named in the sources. Settings are
 * cleared before each test function and data row, but the localization object lives for the whole
 * process and keeps its language, so tests call init() or setLanguage() before they rely on one.
 * The later tests walk the real translation texts, so a changed text or key can fail them without
 * any code change.
 */
#include "core/l10n/localization.h"
#include "core/utils/languages.h"
#include "core/widgets/route_names.h"

#include "support/test_main.h"
#include "test_paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace tst_localization {

namespace {

// Every quoted text in the app's C++ and QML that reads as a translation
// key (one of the files' namespaces, a dot, lower-case words), with the first
// place it stands. A text ending in "_" is the start of a key the code
// completes (an enumeration's name follows); a route name is no key.
QMap<QString, QString> keysTheCodeNames() {
    localizationProvider().init();
    QSet<QString> namespaces;
    // The part before the first dot is the namespace: "common.toman" gives "common". Taking these
    // from the English keys lets a new namespace join the scan by itself.
    for (const QString& key : localizationProvider().keys(QStringLiteral("en")))
        namespaces.insert(key.section(u'.', 0, 0));
    // Needs double quotes, a lower-case first letter and at least one dot, so
    // "common.error_failed" is captured while "common" and "Common.error" are not.
    static const QRegularExpression quoted(
        QStringLiteral("\"([a-z][a-z0-9_]*(?:\\.[a-z0-9_]+)+)\""));
    QMap<QString, QString> keys;
    const QString root = QStringLiteral(KORVALT_APP_SOURCE_DIR);
    QDirIterator files(root,
                       {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.qml"),
                        QStringLiteral("*.js")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString where = QDir(root).relativeFilePath(file.fileName());
        int lineNumber = 0;
        while (!file.atEnd()) {
            // Matching goes line by line, so a key is found only when its quotes open and close on
            // the same line.
            const QString line = QString::fromUtf8(file.readLine());
            ++lineNumber;
            for (const auto& match : quoted.globalMatch(line)) {
                const QString key = match.captured(1);
                // "ledger.rules_" would be skipped as the start of a longer key, and "main.qml" is
                // skipped unless some key begins with "main.".
                if (key.endsWith(u'_') || !namespaces.contains(key.section(u'.', 0, 0))) continue;
                if (!keys.contains(key))
                    keys.insert(key, where + u':' + QString::number(lineNumber));
            }
        }
    }
    // Routes can have the same dotted shape and share a namespace with keys; left in, they would
    // be reported as missing translations.
    for (const char *route : RouteNames::all) keys.remove(QString::fromLatin1(route));
    return keys;
}

}  // namespace

class TestLocalization : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    // Qt Test calls this before every test function and each of its data rows, so a language saved
    // by one cannot decide the start of the next.
    void init() { QSettings().clear(); }

    void firstStartIsFaWhateverTheSystemSays();
    void savedLanguageIsRestored_data();
    void savedLanguageIsRestored();
    void missingKeysFallBackToFaThenTheKey();
    void namedArgumentsAreReplaced();
    void placeholdersAreFilledInOneScan_data();
    void placeholdersAreFilledInOneScan();
    void languagesAreOfferedInTheirOrder();
    void countsTakeTheLanguagesOneForm_data();
    void countsTakeTheLanguagesOneForm();
    void countTextsHaveTheirOneForm();
    void frenchTextsKeepTheirTypography();
    void persianTextsSpellTheirWordsOneWay();
    void everyFileHasEveryKey_data();
    void everyFileHasEveryKey();
    void everyKeyTheCodeNamesIsInEveryFile_data();
    void everyKeyTheCodeNamesIsInEveryFile();

  private:
    // Holds the redirected settings and is deleted with the test object, so it has to be a member
    // that outlives each single test.
    QTemporaryDir m_settings;
};

void TestLocalization::initTestCase() {
    // A default-constructed QSettings finds its storage by these two names, so they must be set
    // before init() first clears it.
    QCoreApplication::setOrganizationName(QStringLiteral("KorvaltTest"));
    QCoreApplication::setApplicationName(QStringLiteral("KorvaltTest"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
}

void TestLocalization::firstStartIsFaWhateverTheSystemSays() {
    // An English system locale with no saved language: Persian must still win. The default locale
    // stays changed for the rest of the process.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    localizationProvider().init();
    QCOMPARE(localizationProvider().language(), QStringLiteral("fa"));
    QVERIFY(localizationProvider().isRtl());
    QCOMPARE(localizationProvider().fontFamily(), QStringLiteral("Vazirmatn"));
}

void TestLocalization::savedLanguageIsRestored_data() {
    QTest::addColumn<QString>("picked");
    QTest::addColumn<QString>("atNextStart");
    QTest::newRow("tr") << "tr"
                        << "tr";
    QTest::newRow("en") << "en"
                        << "en";
    // A code that is not offered falls back to Persian instead of being kept.
    QTest::newRow("unknown") << "de"
                             << "fa";
    // The saved value has to match a code in full: "fr_FR" is not shortened to "fr".
    QTest::newRow("with a country") << "fr_FR"
                                    << "fa";
}

void TestLocalization::savedLanguageIsRestored() {
    QFETCH(QString, picked);
    QFETCH(QString, atNextStart);
    // Written straight to the settings, as if left by an earlier run, so that init() is what has
    // to read it.
    QSettings().setValue(QStringLiteral("language"), picked);
    localizationProvider().init();
    QCOMPARE(localizationProvider().language(), atNextStart);
    QCOMPARE(localizationProvider().isRtl(), atNextStart == QLatin1String("fa"));

    localizationProvider().setLanguage(QStringLiteral("fr"));
    // Read through a new QSettings object, which shows that setLanguage() stores its choice
    // itself. In the "de" row this replaces the unusable value.
    QCOMPARE(QSettings().value(QStringLiteral("language")).toString(), QStringLiteral("fr"));
    QCOMPARE(localizationProvider().fontFamily(), QStringLiteral("Poppins"));
}

void TestLocalization::missingKeysFallBackToFaThenTheKey() {
    auto *l10n = &localizationProvider();
    l10n->setLanguage(QStringLiteral("en"));
    QCOMPARE(l10n->t(QStringLiteral("common.toman")), QStringLiteral("tomans"));
    // An unknown key is returned as its own text, so a gap shows up on screen instead of as an
    // empty label.
    QCOMPARE(l10n->t(QStringLiteral("no.such.key")), QStringLiteral("no.such.key"));
    l10n->setLanguage(QStringLiteral("fa"));
    QCOMPARE(l10n->t(QStringLiteral("common.toman")), QStringLiteral("تومان"));
}

void TestLocalization::namedArgumentsAreReplaced() {
    auto *l10n = &localizationProvider();
    l10n->setLanguage(QStringLiteral("en"));
    // A key that is missing everywhere comes back as itself, placeholders filled in nowhere.
    QCOMPARE(l10n->t(QStringLiteral("x.{n}"), {{QStringLiteral("n"), QStringLiteral("3")}}),
             QStringLiteral("x.{n}"));
    const QStringList keys = l10n->keys(QStringLiteral("en"));
    for (const QString& key : keys) {
        const QString text = l10n->t(key);
        // Takes the first English text that has a placeholder, whichever key that is, so the test
        // does not depend on one wording. For "{n}", captured(1) is the argument name "n" and
        // captured(0) the braces included.
        const auto m = QRegularExpression(QStringLiteral("\\{(\\w+)\\}")).match(text);
        if (!m.hasMatch()) continue;
        const QString filled = l10n->t(key, {{m.captured(1), QStringLiteral("<v>")}});
        QVERIFY2(filled.contains(QStringLiteral("<v>")) && !filled.contains(m.captured(0)),
                 qPrintable(key));
        // One filled text is enough; the remaining keys are not looked at.
        return;
    }
}

void TestLocalization::placeholdersAreFilledInOneScan_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariantMap>("args");
    QTest::addColumn<QString>("expected");
    const QString client = QStringLiteral("client");
    const QString invoices = QStringLiteral("invoices");
    // Replacing argument by argument, client first, would turn the inserted "{invoices}" into 3 as
    // well and give "3 has 3 open". One scan never looks again at what it has put in.
    QTest::newRow("a value that looks like a later placeholder")
        << QStringLiteral("{client} has {invoices} open")
        << QVariantMap{{client, QStringLiteral("{invoices}")}, {invoices, 3}}
        << QStringLiteral("{invoices} has 3 open");
    // The same trap with the real placeholder standing first: replacing client and then invoices
    // would give "2 for 2".
    QTest::newRow("a value that looks like an earlier placeholder")
        << QStringLiteral("{invoices} for {client}")
        << QVariantMap{{client, QStringLiteral("{invoices}")}, {invoices, 2}}
        << QStringLiteral("2 for {invoices}");
    // Repeating the replacement until no placeholder is left would never end here.
    QTest::newRow("a value that names itself")
        << QStringLiteral("{client}") << QVariantMap{{client, QStringLiteral("{client}")}}
        << QStringLiteral("{client}");
    QTest::newRow("repeated placeholder")
        << QStringLiteral("{client}/{client}") << QVariantMap{{client, QStringLiteral("A")}}
        << QStringLiteral("A/A");
    // A name without an argument keeps its braces, and a brace that never closes is copied as it
    // stands.
    QTest::newRow("unknown and unclosed braces stay")
        << QStringLiteral("{x} {client} {") << QVariantMap{{client, QStringLiteral("A")}}
        << QStringLiteral("{x} A {");
    // The first brace must not pair with the closing one and take " {client" for a name; the scan
    // has to start again at the second brace.
    QTest::newRow("a stray brace before a placeholder")
        << QStringLiteral("{ {client}") << QVariantMap{{client, QStringLiteral("A")}}
        << QStringLiteral("{ A");
}

void TestLocalization::placeholdersAreFilledInOneScan() {
    QFETCH(QString, text);
    QFETCH(QVariantMap, args);
    QFETCH(QString, expected);
    QCOMPARE(Localization::fillPlaceholders(text, args), expected);
}

void TestLocalization::languagesAreOfferedInTheirOrder() {
    QCOMPARE(Languages::codes(), (QStringList{QStringLiteral("fa"), QStringLiteral("en"),
                                              QStringLiteral("tr"), QStringLiteral("fr")}));
    QCOMPARE(Languages::languageNames().front().second, QStringLiteral("فارسی"));
    // Names and locales are read by position, so both lists must keep the order of codes(): index
    // 2 is Turkish and index 3 French.
    QCOMPARE(Languages::languageNames()[2].second, QStringLiteral("Türkçe"));
    const auto locales = Languages::appLocales();
    QCOMPARE(locales.size(), 4);
    QCOMPARE(locales[3].language(), QLocale::French);
    // Only the language part is compared, because a locale's name also carries a territory.
    QCOMPARE(locales[0].name().left(2), QStringLiteral("fa"));
}

void TestLocalization::countsTakeTheLanguagesOneForm_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("en one") << "en" << qint64(1) << u"1 monthly rule · 5 a month"_qs;
    QTest::newRow("en two") << "en" << qint64(2) << u"2 monthly rules · 5 a month"_qs;
    // English uses the singular for 1 alone, so zero takes the plural. French counts zero as
    // singular, which is why its row for none below reads like the row for one.
    QTest::newRow("en none") << "en" << qint64(0) << u"0 monthly rules · 5 a month"_qs;
    QTest::newRow("fr none") << "fr" << qint64(0) << u"0 règle mensuelle · 5 par mois"_qs;
    QTest::newRow("fr one") << "fr" << qint64(1) << u"1 règle mensuelle · 5 par mois"_qs;
    QTest::newRow("fr two") << "fr" << qint64(2) << u"2 règles mensuelles · 5 par mois"_qs;
    QTest::newRow("tr one") << "tr" << qint64(1) << u"1 aylık kural · ayda 5"_qs;
    // The count is written in Persian digits, while the amount, passed in as ready text, stays
    // "5".
    QTest::newRow("fa one") << "fa" << qint64(1) << u"۱ قانون ماهانه · ماهی 5"_qs;
}

void TestLocalization::countsTakeTheLanguagesOneForm() {
    QFETCH(QString, language);
    QFETCH(qint64, count);
    QFETCH(QString, text);
    localizationProvider().init();
    localizationProvider().setLanguage(language);
    // The count is handed over as a number, since it both picks the form and fills its own
    // placeholder; other arguments are passed beside it.
    QCOMPARE(Localization::counted("ledger.rules_action", count, {{"amount", "5"}}), text);
}

void TestLocalization::countTextsHaveTheirOneForm() {
    // A count joined to a noun needs the form for one; a figure after a
    // label's colon reads the same for any count.
    static const QRegularExpression joined(QStringLiteral("(?<!: )\\{(count|days)\\}"));
    Localization& l10n = localizationProvider();
    l10n.init();
    l10n.setLanguage(QStringLiteral("en"));
    int counts = 0;
    for (const QString& key : l10n.keys(QStringLiteral("en"))) {
        // Keys ending in "_one" are the singular forms themselves. Fetched without arguments, a
        // text keeps its braces, so the pattern can see "{count} rules" and pass over "Rules:
        // {count}".
        if (key.endsWith(QLatin1String("_one")) || !l10n.t(key).contains(joined)) continue;
        ++counts;
        QVERIFY2(l10n.hasKey(QStringLiteral("en"), key + QStringLiteral("_one")), qPrintable(key));
    }
    // Guards against a pattern that stops matching, which would let the loop pass without checking
    // anything.
    QVERIFY(counts > 10);
}

void TestLocalization::frenchTextsKeepTheirTypography() {
    // A no-break space before the two-part signs (a line never starts with
    // one), inside the guillemets, and the typographic apostrophe throughout.
    static const QRegularExpression unspaced(QStringLiteral("[^\\x{00A0}][:;?!»]|«[^\\x{00A0}]"));
    Localization& l10n = localizationProvider();
    l10n.init();
    l10n.setLanguage(QStringLiteral("fr"));
    for (const QString& key : l10n.keys(QStringLiteral("fr"))) {
        const QString text = l10n.t(key);
        // "Total:" fails, and so does "12:30", because any character but a no-break space before
        // the sign is refused. "?!" fails too, as its second sign follows the first. A sign that
        // opens the text has nothing before it and passes.
        QVERIFY2(!text.contains(unspaced), qPrintable(key + QStringLiteral(": ") + text));
        QVERIFY2(!text.contains(u'\''), qPrintable(key + QStringLiteral(": ") + text));
    }
}

void TestLocalization::persianTextsSpellTheirWordsOneWay() {
    // One spelling per word: "billable" with its half-spaces like the
    // project's billable time, and the interface's word for a task.
    static const QRegularExpression variant(
        QStringLiteral("\\x{0635}\\x{0648}\\x{0631}\\x{062A} ?\\x{062D}\\x{0633}\\x{0627}\\x{0628}|"
                       "\\x{062A}\\x{0633}\\x{06A9}"));
    Localization& l10n = localizationProvider();
    l10n.init();
    l10n.setLanguage(QStringLiteral("fa"));
    for (const QString& key : l10n.keys(QStringLiteral("fa"))) {
        const QString text = l10n.t(key);
        // The first alternative matches its two halves written together or with one plain space,
        // so a half-space between them passes. The second matches its letters anywhere, even
        // inside a longer word.
        QVERIFY2(!text.contains(variant), qPrintable(key + QStringLiteral(": ") + text));
    }
}

void TestLocalization::everyFileHasEveryKey_data() {
    QTest::addColumn<QString>("language");
    for (const QString& code : Languages::codes()) QTest::newRow(qPrintable(code)) << code;
}

void TestLocalization::everyFileHasEveryKey() {
    QFETCH(QString, language);
    auto *l10n = &localizationProvider();
    QStringList all;
    // The union of all files is the measure, so a key added to a single file fails the rows of the
    // other languages.
    for (const QString& code : Languages::codes()) all += l10n->keys(code);
    all.removeDuplicates();
    QVERIFY(!all.isEmpty());
    static const QRegularExpression arabicScript(QStringLiteral("\\p{Arabic}"));
    for (const QString& key : all) {
        // Asked before the text is fetched, because t() returns something even for a missing key
        // and would hide the gap.
        QVERIFY2(l10n->hasKey(language, key),
                 qPrintable(language + QStringLiteral(" lacks ") + key));
        l10n->setLanguage(language);
        const QString text = l10n->t(key);
        QVERIFY2(!text.trimmed().isEmpty(), qPrintable(key));
        // Catches texts left untranslated: without a letter in Arabic script, a run of four Latin
        // letters fails. "PDF" alone passes, "Invoice" does not.
        if (language == QLatin1String("fa")) {
            QVERIFY2(text.contains(arabicScript) ||
                         !text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{4,}"))),
                     qPrintable(QStringLiteral("fa text of ") + key +
                                QStringLiteral(" reads as Latin: ") + text));
        }
    }
}

void TestLocalization::everyKeyTheCodeNamesIsInEveryFile_data() {
    QTest::addColumn<QString>("language");
    for (const QString& code : Languages::codes()) QTest::newRow(qPrintable(code)) << code;
}

// A key missing from a file shows the key itself in that language.
void TestLocalization::everyKeyTheCodeNamesIsInEveryFile() {
    QFETCH(QString, language);
    // Static, so the source tree is read once, in the first row, and the other languages reuse the
    // result.
    static const QMap<QString, QString> keys = keysTheCodeNames();
    // The scan read the sources: the views alone name several hundred keys.
    QVERIFY2(keys.size() > 300, qPrintable(QString::number(keys.size())));
    // A key known to stand in the sources, as proof that the pattern still captures real ones.
    QVERIFY(keys.contains(QStringLiteral("common.error_failed")));
    // Gathered first and reported together, so one run lists every gap in a language with the file
    // and line that names the key.
    QStringList missing;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        if (!localizationProvider().hasKey(language, it.key()))
            missing.append(it.key() + QStringLiteral(" (") + it.value() + u')');
    }
    QVERIFY2(missing.isEmpty(),
             qPrintable(language + QStringLiteral(" lacks ") + missing.join(QStringLiteral(", "))));
}

KORVALT_TEST_GUILESS_MAIN(TestLocalization)

}  // namespace tst_localization
#include "tst_localization.moc"
