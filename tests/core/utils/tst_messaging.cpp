/*
 * Checks how a phone number as typed becomes a WhatsApp or Telegram link, and what the open calls
 * answer when the link is opened, refused or cannot be built. The link tests look only at returned
 * values; the open tests also read what a fake URL opener and a fake clipboard recorded. Both
 * fakes are made afresh before each test and dropped after it, so counts start from zero. An empty
 * answer means there is nothing to tell the user; otherwise the answer is a text key. The last
 * test covers haptics, through a replaceable sink.
 */
#include "core/platform/messaging.h"
#include "core/utils/haptics.h"
#include "support/fake_clipboard.h"
#include "support/fake_url_opener.h"
#include "support/test_main.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <memory>
#include <stdexcept>

namespace tst_messaging {

class TestMessaging : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void internationalDigits_data();
    void internationalDigits();
    void whatsappLink_data();
    void whatsappLink();
    void telegramLinkCarriesNoText();
    void noLinkWithoutEnoughDigits();

    void openWhatsappHandsTheLinkToTheSystem();
    void openWithoutANumberAnswersContactFailed();
    void refusedOrFailingOpenAnswersContactFailed_data();
    void refusedOrFailingOpenAnswersContactFailed();
    void openTelegramCopiesTheMessageFirst();
    void openTelegramWithoutAMessageLeavesTheClipboard();

    void hapticsNeverFail();

  private:
    QTemporaryDir m_settings;
    // No test hands the fakes to Messaging: while they exist, they receive what it opens and
    // copies.
    std::unique_ptr<FakeUrlOpener> m_opener;
    std::unique_ptr<FakeClipboard> m_clipboard;
};

// Sends settings to a temporary directory that lives as long as the test object. QSettings objects
// that already exist keep their old path, so this has to come before the first one.
void TestMessaging::initTestCase() {
    QCoreApplication::setOrganizationName(QStringLiteral("KorvaltTest"));
    QCoreApplication::setApplicationName(QStringLiteral("KorvaltMessagingTest"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
}

// Runs before each data row too, so a row may expect exactly one opened link without subtracting
// those of the row before.
void TestMessaging::init() {
    m_opener = std::make_unique<FakeUrlOpener>();
    m_clipboard = std::make_unique<FakeClipboard>();
}

// Without the resets, the next init would build the new fakes while the old ones still existed.
// Clearing the sink here also covers a haptics test that stops early, whose sink refers to a local
// list.
void TestMessaging::cleanup() {
    m_opener.reset();
    m_clipboard.reset();
    Haptics::setSinkForTesting({});
}

void TestMessaging::internationalDigits_data() {
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("digits");  // null: none
    // The leading 0 of a national number gives way to 98: 09123456789 becomes 989123456789.
    QTest::newRow("Iranian national number") << u"09123456789"_qs << u"989123456789"_qs;
    QTest::newRow("national number in Persian digits with blanks")
        << u"۰۹۱۲ ۳۴۵ ۶۷۸۹"_qs << u"989123456789"_qs;
    QTest::newRow("+ and a foreign code") << u"+44 20 7946 0958"_qs << u"442079460958"_qs;
    QTest::newRow("00 instead of +") << u"0044 20 7946 0958"_qs << u"442079460958"_qs;
    QTest::newRow("+98") << u"+98 912 345 6789"_qs << u"989123456789"_qs;
    // Eight digits are the fewest accepted, and a number without 0, 00 or + in front is kept as it
    // is.
    QTest::newRow("eight digits") << u"12345678"_qs << u"12345678"_qs;
    QTest::newRow("seven digits") << u"1234567"_qs << QString();
    // Nine digits as typed, but the minimum is counted after the 00 is dropped, which leaves
    // seven.
    QTest::newRow("00 and seven digits") << u"001234567"_qs << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("letters only") << u"call me"_qs << QString();
}

void TestMessaging::internationalDigits() {
    QFETCH(QString, phone);
    QFETCH(QString, digits);
    const auto got = Messaging::internationalDigits(phone);
    // The table marks "none" with a null string, so this asks isNull.
    QCOMPARE(got.has_value(), !digits.isNull());
    if (got) QCOMPARE(*got, digits);
    // canMessage has to agree with internationalDigits for each number; otherwise a contact could
    // be offered and then fail to open.
    QCOMPARE(Messaging::canMessage(phone), !digits.isNull());
}

void TestMessaging::whatsappLink_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("link");
    QTest::newRow("no message, no query") << QString() << u"https://wa.me/989123456789"_qs;
    QTest::newRow("empty message, no query") << u""_qs << u"https://wa.me/989123456789"_qs;
    // A bare + may be read as a blank and a bare & would start another parameter, so both have to
    // be escaped inside the text.
    QTest::newRow("plus, ampersand, blank, equals")
        << u"1+1 & 2=2"_qs << u"https://wa.me/989123456789?text=1%2B1%20%26%202%3D2"_qs;
    // The Persian digit stays Persian in the message (%DB%B1); only the digits of the phone number
    // are turned into ASCII.
    QTest::newRow("Persian text is UTF-8 encoded")
        << u"سلام ۱"_qs << u"https://wa.me/989123456789?text=%D8%B3%D9%84%D8%A7%D9%85%20%DB%B1"_qs;
    // An unescaped # would begin the fragment and cut the message off there.
    QTest::newRow("hash and question mark stay in the text")
        << u"#12?"_qs << u"https://wa.me/989123456789?text=%2312%3F"_qs;
}

void TestMessaging::whatsappLink() {
    QFETCH(QString, message);
    QFETCH(QString, link);
    const auto url = Messaging::whatsapp(u"0912 345 6789"_qs, message);
    QVERIFY(url);
    // FullyEncoded compares the escapes themselves; the default form of toString may show some of
    // them decoded.
    QCOMPARE(url->toString(QUrl::FullyEncoded), link);
    QCOMPARE(url->host(), u"wa.me"_qs);
    // Whoever reads the query gets the message back exactly.
    if (!message.isEmpty()) {
        QCOMPARE(QUrlQuery(*url).queryItemValue(u"text"_qs, QUrl::FullyDecoded), message);
    }
}

// The Telegram link keeps the + that the WhatsApp link leaves out, and has no room for a message,
// which is why openTelegram uses the clipboard.
void TestMessaging::telegramLinkCarriesNoText() {
    const auto url = Messaging::telegram(u"+98 912 345 6789"_qs);
    QVERIFY(url);
    QCOMPARE(url->toString(QUrl::FullyEncoded), u"https://t.me/+989123456789"_qs);
}

void TestMessaging::noLinkWithoutEnoughDigits() {
    QVERIFY(!Messaging::whatsapp(u"123"_qs, u"hi"_qs));
    QVERIFY(!Messaging::telegram(QString()));
}

void TestMessaging::openWhatsappHandsTheLinkToTheSystem() {
    QCOMPARE(Messaging::openWhatsapp(u"09123456789"_qs, u"a&b"_qs), QString());
    QCOMPARE(m_opener->opened.size(), 1);
    QCOMPARE(m_opener->opened.first().toString(QUrl::FullyEncoded),
             u"https://wa.me/989123456789?text=a%26b"_qs);
}

// The number is checked before anything else happens: a bad one opens nothing and also leaves the
// clipboard alone.
void TestMessaging::openWithoutANumberAnswersContactFailed() {
    QCOMPARE(Messaging::openWhatsapp(u"12"_qs, u"hi"_qs), u"clients.contact_failed"_qs);
    QCOMPARE(Messaging::openTelegram(QString(), u"hi"_qs), u"clients.contact_failed"_qs);
    QVERIFY(m_opener->opened.isEmpty());
    QVERIFY(m_clipboard->writes.isEmpty());
}

void TestMessaging::refusedOrFailingOpenAnswersContactFailed_data() {
    QTest::addColumn<bool>("throws");
    QTest::newRow("the system answers false") << false;
    QTest::newRow("the call throws") << true;
}

// A false answer and an exception have to look the same to the caller. The fake records the link
// in both cases, so the count shows that an attempt was made.
void TestMessaging::refusedOrFailingOpenAnswersContactFailed() {
    QFETCH(bool, throws);
    m_opener->answer = false;
    m_opener->throwOnOpen = throws;
    QCOMPARE(Messaging::openWhatsapp(u"09123456789"_qs), u"clients.contact_failed"_qs);
    QCOMPARE(m_opener->opened.size(), 1);
    // The message was copied, but the chat did not open: the failure is what to say.
    QCOMPARE(Messaging::openTelegram(u"09123456789"_qs, u"hi"_qs), u"clients.contact_failed"_qs);
    QCOMPARE(m_opener->opened.size(), 2);
}

void TestMessaging::openTelegramCopiesTheMessageFirst() {
    // Success with a message answers a key, unlike WhatsApp's empty string, because the user still
    // has to paste the text.
    QCOMPARE(Messaging::openTelegram(u"09123456789"_qs, u"Invoice #12: 1,200"_qs),
             u"clients.message_copied"_qs);
    QCOMPARE(m_clipboard->writes, QStringList{u"Invoice #12: 1,200"_qs});
    QCOMPARE(m_opener->opened, QList<QUrl>{QUrl(u"https://t.me/+989123456789"_qs)});
}

void TestMessaging::openTelegramWithoutAMessageLeavesTheClipboard() {
    QCOMPARE(Messaging::openTelegram(u"09123456789"_qs), QString());
    QVERIFY(m_clipboard->writes.isEmpty());
    QCOMPARE(m_opener->opened.size(), 1);
}

void TestMessaging::hapticsNeverFail() {
    QList<Haptics::Kind> felt;
    // The sink records each kind in order, so the comparison below checks both the mapping and
    // that each call gives exactly one effect.
    Haptics::setSinkForTesting([&felt](Haptics::Kind kind) { felt.append(kind); });
    Haptics::tick();
    Haptics::start();
    Haptics::success();
    QCOMPARE(felt, (QList<Haptics::Kind>{Haptics::Kind::SelectionClick, Haptics::Kind::LightImpact,
                                         Haptics::Kind::MediumImpact}));
    // Replaces the recording sink with one that fails as a device might; the exception has to be
    // swallowed inside Haptics.
    Haptics::setSinkForTesting([](Haptics::Kind) { throw std::runtime_error("no actuator"); });
    Haptics::tick();  // must not throw
    // With the sink cleared, the call takes its ordinary path and must not throw either.
    Haptics::setSinkForTesting({});
    Haptics::success();
}

KORVALT_TEST_MAIN(TestMessaging)

}  // namespace tst_messaging
#include "tst_messaging.moc"
