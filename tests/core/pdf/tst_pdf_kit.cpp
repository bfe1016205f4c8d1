/*
 * Tests the PDF builder from both ends: its text clean-up as plain string functions, and its
 * layout by producing real documents and reading them back with poppler's command-line tools. A
 * test loads a kit for one direction, passes a function that returns the blocks, and wraps the
 * bytes in WrittenPdf, which offers them as text, word boxes, font list or picture. Positions are
 * in PDF points and pictures are drawn at one pixel per point, so a word's box can be used
 * directly to probe colours. The last tests send documents through a fake save panel.
 */
#include "core/pdf/pdf_kit.h"
#include "core/utils/digits.h"
#include "core/utils/formats.h"
#include "support/fake_save_panel.h"
#include "support/test_main.h"
#include "support/wait_for.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>

namespace tst_pdf_kit {

namespace {

// Runs one of poppler's tools and gives what it printed.
QString runTool(const QString& program, const QStringList& args) {
    // An empty string stands for every failure: a tool that isn't installed, one that runs longer
    // than 30 seconds, or a nonzero exit code. The callers' checks then fail on the missing
    // content, and the warning in the log tells why.
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        qWarning() << program << args << p.readAllStandardError();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Pages count from 1, as words() raises its counter at each page mark before it reads that page's
// words. The box has its origin at the top left, so a larger top() is further down the page.
struct Word {
    QString text;
    QRectF box;  // points
    int page = 0;
};

// Holds one document as a file in its own temporary directory, as the poppler tools work on paths.
// Every accessor runs a tool anew, so store the result of words() when you need it more than once.
// The directory goes away with the object.
class WrittenPdf {
  public:
    explicit WrittenPdf(const QByteArray& bytes)
        : m_path(m_dir.filePath(QStringLiteral("doc.pdf"))) {
        QFile f(m_path);
        // The file is closed when the constructor ends, so the bytes are fully on disk before the
        // first tool opens it.
        if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    }
    [[nodiscard]] QString path() const { return m_path; }
    [[nodiscard]] QString text(int page = 0) const {
        QStringList args;
        // Page 0 means the whole document; any other number sets both the first and the last page,
        // which gives that page alone.
        if (page > 0) args << "-f" << QString::number(page) << "-l" << QString::number(page);
        // The final dash sends the text to standard output, where runTool() reads it. With
        // -layout, table columns stay side by side instead of being listed one after another.
        return runTool("pdftotext", args << "-layout" << m_path << "-");
    }
    [[nodiscard]] int pageCount() const {
        const QString info = runTool("pdfinfo", {m_path});
        const auto m = QRegularExpression(R"(Pages:\s+(\d+))").match(info);
        // -1 can't be mistaken for a real count, so a document that poppler can't read fails the
        // comparison.
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    [[nodiscard]] QString fonts() const { return runTool("pdffonts", {m_path}); }
    [[nodiscard]] QList<Word> words() const {
        const QString html = runTool("pdftotext", {"-bbox", m_path, "-"});
        QList<Word> out;
        int page = 0;
        // One pattern finds page marks and words in a single pass, in document order, which is how
        // each word gets its page number. The word's text is taken as it stands in the HTML, so
        // characters written there as entities aren't decoded.
        static const QRegularExpression re(
            R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
        for (auto it = re.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            if (m.captured(0).startsWith("<page")) {
                ++page;
                continue;
            }
            out.append({m.captured(5),
                        QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                               QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
                        page});
        }
        return out;
    }
    // Gives the first word that matches exactly, in document order, so tests use texts that occur
    // once. A word broken over two lines isn't found, which is what the tests on breaking rely on.
    [[nodiscard]] std::optional<Word> word(const QString& text) const {
        for (const Word& w : words())
            if (w.text == text) return w;
        return std::nullopt;
    }
    // Page 1 at 72 dpi: one pixel per point.
    [[nodiscard]] QImage render(int page = 1) const {
        const QString prefix = m_dir.filePath(QStringLiteral("page"));
        // With -singlefile the picture is named after the prefix alone, without a page number, so
        // the name below holds for any page. A later call overwrites the picture, but the image
        // returned earlier is already loaded.
        runTool("pdftoppm", {"-png", "-r", "72", "-f", QString::number(page), "-l",
                             QString::number(page), "-singlefile", m_path, prefix});
        return QImage(prefix + ".png");
    }

  private:
    // Must stay declared before m_path: members are initialised in this order, and the path is
    // built from the directory.
    QTemporaryDir m_dir;
    QString m_path;
};

// Adds up the differences of the three channels and counts a pixel when the sum is below the
// tolerance. With 40, a pixel that is off by 13 in each channel (39) counts, one off by 14, 13 and
// 13 (40) doesn't. Text needs a wide tolerance because its edges are blended with the background;
// flat fills can use a narrow one.
int countColor(const QImage& image, const QRect& area, const QColor& color, int tolerance = 40) {
    int n = 0;
    // Clipping lets callers pass boxes that reach over the edge. An image that failed to load
    // leaves an empty area and so a count of 0.
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) +
                    std::abs(c.blue() - color.blue()) <
                tolerance)
                ++n;
        }
    return n;
}

PdfKit loadKit(bool rtl) {
    return waitForTask(PdfKit::load(rtl));
}

// The bytes are produced before this returns, so the content function may capture the caller's
// locals by reference.
QByteArray build(const PdfKit& kit, std::function<QList<PdfBlock>(const PdfPageContext&)> content) {
    return kit.document(std::move(content)).toBytes();
}

// A document of the kinds a freelancer sends, in either language.
QByteArray sampleDocument(bool fa) {
    const PdfKit kit = loadKit(fa);
    return build(kit, [&](const PdfPageContext&) {
        QList<QStringList> rows;
        // Fourteen rows make the document run on to a second page, which the reading-order test
        // expects in its "2/2" footer.
        for (int i = 1; i <= 14; ++i) {
            // Used in the Persian rows only; the day is padded with a Persian zero, so row 5 gives
            // ۰۵.
            const QString n = Digits::toPersian(QString::number(i));
            rows.append(
                fa ? QStringList{n,
                                 QStringLiteral("طراحی صفحهٔ %1 وب‌سایت").arg(n),
                                 QStringLiteral("۱۴۰۳/۰۷/%1").arg(n.rightJustified(2, u'۰')),
                                 QStringLiteral("۱٬۲۵۰٬۰۰۰")}
                   : QStringList{QString::number(i), QStringLiteral("Design of page %1 ✓").arg(i),
                                 QStringLiteral("Oct %1, 2024").arg(i),
                                 QStringLiteral("1,250,000")});
        }
        // Colours the amount column only; an empty optional leaves the cell in its normal colour.
        // The index is the logical one, so the same function serves both directions.
        const auto color = [](int, int column) -> std::optional<QColor> {
            if (column == 3) return PdfKit::success;
            return std::nullopt;
        };
        if (fa) {
            // The same sequence of blocks as the English branch below. Keep the two in step, as
            // the tests treat them as one document in two languages. The totals box picks its
            // emphasised row by comparing labels, so its last argument has to repeat one of them
            // exactly, and the paragraph's three line breaks exercise the collapsing of blank
            // lines.
            return QList<PdfBlock>{
                kit.header(
                    QStringLiteral("صورت‌حساب شمارهٔ ۱۴۰۳-۰۷-۰۱"),
                    {QStringLiteral("مشتری: شرکت آرین"), QStringLiteral("تاریخ: ۵ مهر ۱۴۰۳")}),
                kit.summaryCards(
                    {{QStringLiteral("جمع کل"), QStringLiteral("۱۷٬۵۰۰٬۰۰۰ تومان")},
                     {QStringLiteral("پرداخت‌شده"), QStringLiteral("۵٬۰۰۰٬۰۰۰ تومان")},
                     {QStringLiteral("مانده"), QStringLiteral("۱۲٬۵۰۰٬۰۰۰ تومان")}}),
                kit.sectionTitle(QStringLiteral("اقلام")),
                kit.table(QStringLiteral("قلمی نیست"),
                          {QStringLiteral("ردیف"), QStringLiteral("شرح"), QStringLiteral("تاریخ"),
                           QStringLiteral("مبلغ")},
                          rows, {{0, PdfColumnWidth::fixed(40)}, {1, PdfColumnWidth::flex(3)}},
                          color),
                kit.spacer(10),
                kit.totalsBox({{QStringLiteral("جمع"), QStringLiteral("۱۷٬۵۰۰٬۰۰۰ تومان")},
                               {QStringLiteral("تخفیف"), QStringLiteral("۰ تومان")},
                               {QStringLiteral("قابل پرداخت"), QStringLiteral("۱۷٬۵۰۰٬۰۰۰ تومان")}},
                              QStringLiteral("قابل پرداخت")),
                kit.subsectionTitle(QStringLiteral("یادداشت")),
                kit.paragraph(QStringLiteral("لطفاً مبلغ را تا پایان ماه به حساب زیر واریز "
                                             "کنید.\n\n\nبا سپاس از همکاری شما.")),
                kit.caption(QStringLiteral("این سند با کُروالت ساخته شده است.")),
                kit.sectionTitle(QStringLiteral("امضا")),
                kit.signatures(QStringLiteral("تاریخ"),
                               QStringLiteral("با امضای این سند، دو طرف اقلام بالا را تأیید "
                                              "می‌کنند."),
                               {{QStringLiteral("کارفرما"), QStringLiteral("شرکت آرین")},
                                {QStringLiteral("مجری"), QStringLiteral("سارا محمدی")}},
                               QStringLiteral("امضا")),
            };
        }
        return QList<PdfBlock>{
            kit.header(QStringLiteral("Invoice 1403-07-01"),
                       {QStringLiteral("Client: Arian Co."), QStringLiteral("Date: Sep 26, 2024")}),
            kit.summaryCards({{QStringLiteral("Total"), QStringLiteral("17,500,000 toman")},
                              {QStringLiteral("Paid"), QStringLiteral("5,000,000 toman")},
                              {QStringLiteral("Due"), QStringLiteral("12,500,000 toman")}}),
            kit.sectionTitle(QStringLiteral("Items")),
            kit.table(QStringLiteral("No items"),
                      {QStringLiteral("#"), QStringLiteral("Description"), QStringLiteral("Date"),
                       QStringLiteral("Amount")},
                      rows, {{0, PdfColumnWidth::fixed(40)}, {1, PdfColumnWidth::flex(3)}}, color),
            kit.spacer(10),
            kit.totalsBox({{QStringLiteral("Subtotal"), QStringLiteral("17,500,000 toman")},
                           {QStringLiteral("Discount"), QStringLiteral("0 toman")},
                           {QStringLiteral("Amount due"), QStringLiteral("17,500,000 toman")}},
                          QStringLiteral("Amount due")),
            kit.subsectionTitle(QStringLiteral("Notes")),
            kit.paragraph(QStringLiteral("Please transfer the amount by the end of the "
                                         "month.\n\n\nThank you — café Élise.")),
            kit.caption(QStringLiteral("Made with Korvalt.")),
            kit.sectionTitle(QStringLiteral("Signatures")),
            kit.signatures(QStringLiteral("Date"),
                           QStringLiteral("By signing, both parties accept the items above."),
                           {{QStringLiteral("Client"), QStringLiteral("Arian Co.")},
                            {QStringLiteral("Contractor"), QStringLiteral("Sara Mohammadi")}},
                           QStringLiteral("Signature")),
        };
    });
}

// Lets a person look at the documents: set the environment variable to an existing directory and
// the samples are written there. Without it nothing happens, and a directory that can't be written
// doesn't fail the test.
void keepSample(const QByteArray& bytes, const QString& name) {
    const QByteArray dir = qgetenv("KORVALT_PDF_SAMPLES");
    if (dir.isEmpty()) return;
    QFile f(QString::fromLocal8Bit(dir) + "/" + name);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// One page's worth of spacer per page: a document of exactly n pages.
QList<PdfBlock> pages(const PdfKit& kit, const PdfPageContext& page, int n) {
    QList<PdfBlock> blocks;
    // Each spacer is one point short of a full page. Two can't share a page, and one still fits
    // with a little room for rounding, so n spacers give n pages.
    for (int i = 0; i < n; ++i) blocks.append(kit.spacer(page.contentHeight - 1));
    return blocks;
}

}  // namespace

class TestPdfKit : public QObject {
    Q_OBJECT

  private slots:
    void safe_data();
    void safe();
    void paragraphText_data();
    void paragraphText();
    void cellText_data();
    void cellText();
    void fileNamePart_data();
    void fileNamePart();

    void sampleEmbedsVazirmatnSubsets_data();
    void sampleEmbedsVazirmatnSubsets();
    void textExtractsInReadingOrder();
    void hyphenatedNumbersKeepTheirOrderBetweenPersianWords_data();
    void hyphenatedNumbersKeepTheirOrderBetweenPersianWords();
    void footerCountsPages_data();
    void footerCountsPages();
    void longTableRepeatsItsHeaderOnEveryPage();
    void rtlTableReversesColumnsButNotTheirIndices();
    void evenBodyRowsAreShaded();
    void headersNeverBreakInsideAWord_data();
    void headersNeverBreakInsideAWord();
    void bodyWordsNeverBreakWhereThePageHasRoom();
    void emptyTableShowsOnlyItsNote();
    void totalsEmphasiseOnlyTheMatchingLabel_data();
    void totalsEmphasiseOnlyTheMatchingLabel();
    void blockTallerThanAPageFails();
    void shareSavesThePdfThroughThePanel();
    void shareCancelledIsQuiet();
    void shareFailsWhenThePanelFails();
    // The sharing tests each install their own fake panel and leave it in place, so it is taken
    // out once, after the last of them.
    void cleanupTestCase() { SavePanel::setInstance(nullptr); }
};

void TestPdfKit::safe_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("check mark") << u"done ✓"_qs << u"done √"_qs;
    QTest::newRow("heavy check and cross") << u"✔✗✘"_qs << u"√××"_qs;
    QTest::newRow("arrows") << u"a → b ← c ⇒ d ➜"_qs << u"a -> b <- c => d ->"_qs;
    QTest::newRow("stars and bullets") << u"★☆●○■▪"_qs << u"**••••"_qs;
    // Only the emoji go; the blanks around them stay, which is why two blanks are left before the
    // exclamation mark.
    QTest::newRow("emoji removed") << u"ok 👍 🎉!"_qs << u"ok  !"_qs;
    QTest::newRow("keycap and selector") << u"1️⃣"_qs << u"1"_qs;
    // The joiner keeps two parts of a Persian word apart without a visible gap. Dropping it
    // outright would let the letters join up and change the word's look, so it turns into a blank.
    QTest::newRow("zwnj becomes blank") << u"می\u200Cروم"_qs << u"می روم"_qs;
    QTest::newRow("alef madda composed") << u"\u0627\u0653ب"_qs << u"\u0622ب"_qs;
    // The last two pairs give the same letter from an Arabic and a Persian yeh. Unicode's own
    // composition covers only the Arabic one, so normalising the text isn't enough to pass this
    // row.
    QTest::newRow("hamza forms composed")
        << u"\u0627\u0654 \u0648\u0654 \u0627\u0655 \u064A\u0654 \u06CC\u0654"_qs
        << u"\u0623 \u0624 \u0625 \u0626 \u0626"_qs;
    QTest::newRow("heh forms") << u"خانه\u06C0 \u06D5"_qs << u"خانه\u0647 \u0647"_qs;
    QTest::newRow("vowel signs dropped") << u"مُحَمَّد"_qs << u"محمد"_qs;
    QTest::newRow("lone CR dropped, TAB and LF kept") << u"a\rb\tc\nd"_qs << u"ab\tc\nd"_qs;
    QTest::newRow("separators become LF") << u"a\u2028b\u2029c"_qs << u"a\nb\nc"_qs;
    // These marks have no width and no glyph, so nothing takes their place; the result is "xy"
    // without a blank.
    QTest::newRow("direction marks dropped")
        << u"\u200F\u202Bx\u202C\u2066y\u2069\uFEFF"_qs << u"xy"_qs;
    QTest::newRow("accented Latin stays") << u"café Élise naïve"_qs << u"café Élise naïve"_qs;
    QTest::newRow("precomposed Persian stays") << u"آیین"_qs << u"آیین"_qs;
    QTest::newRow("fraction") << u"¼"_qs << u"1⁄4"_qs;
    QTest::newRow("ellipsis") << u"…"_qs << u"..."_qs;
    QTest::newRow("trade mark and numero") << u"™ №"_qs << u"TM No"_qs;
    QTest::newRow("roman twelve") << u"Ⅻ"_qs << u"XII"_qs;
    QTest::newRow("circled and parenthesised") << u"⑳ ⒇"_qs << u"20 (20)"_qs;
    QTest::newRow("ligature and unit") << u"ﬁle ㎏"_qs << u"file kg"_qs;
    QTest::newRow("Arabic ligatures") << u"ﷲ ﷼ ﻻ"_qs << u"الله ریال لا"_qs;
    // The sign decomposes into a blank and a combining mark. The mark is dropped and the blank
    // stays; the isolated tanwin in the next row goes the same way.
    QTest::newRow("spacing diaeresis") << u"a¨b"_qs << u"a b"_qs;
    QTest::newRow("isolated tanwin") << u"a\uFE70b"_qs << u"a b"_qs;
    // The counterpart of the "⑳" row: that one spells out as two characters and is replaced, while
    // "①" and "²" would become a single digit and are left alone. Replacing them would turn x²
    // into x2.
    QTest::newRow("single-character decompositions pass") << u"① x²"_qs << u"① x²"_qs;
}

void TestPdfKit::safe() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(PdfKit::safe(input), expected);
}

// Limits for running text: 40 lines, and a cut at about 2400 characters, each marked with an
// ellipsis.
void TestPdfKit::paragraphText_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QStringList fifty;
    for (int i = 1; i <= 50; ++i) fifty << QStringLiteral("line %1").arg(i);
    // The ellipsis gets a line of its own, so 50 lines come out as 41.
    QTest::newRow("50 lines keep 40")
        << fifty.join('\n') << (fifty.mid(0, 40) << u"…"_qs).join('\n');
    // 2399 + 2 + 599 characters make 3000. The cut falls on the blanks after the last "a", and
    // these are trimmed before the ellipsis is added, so it follows the letter directly.
    const QString long3000 = QString(2399, 'a') + QStringLiteral("  ") + QString(599, 'b');
    QTest::newRow("3000 characters") << long3000 << QString(2399, 'a') + u"…"_qs;
    // Blank lines at the start vanish, a run of them further down shrinks to one, blanks at line
    // ends are trimmed, and a Windows line end counts as a single break.
    QTest::newRow("leading blanks and runs")
        << u"\n\n  \nfirst  \n\n\n\nsecond\r\nthird"_qs << u"first\n\nsecond\nthird"_qs;
}

void TestPdfKit::paragraphText() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(PdfKit::paragraphText(input), expected);
}

// Table cells are held tighter than paragraphs: 8 lines and 600 characters. Blank lines vanish
// altogether here instead of shrinking to one, as they would only make the row taller.
void TestPdfKit::cellText_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QStringList ten;
    for (int i = 1; i <= 10; ++i) ten << QString::number(i);
    QTest::newRow("10 lines keep 8") << ten.join('\n') << (ten.mid(0, 8) << u"…"_qs).join('\n');
    QTest::newRow("blank lines vanish") << u"  a \r\n\n \nb"_qs << u"a\nb"_qs;
    QTest::newRow("700 characters") << QString(700, 'x') << QString(600, 'x') + u"…"_qs;
}

void TestPdfKit::cellText() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(PdfKit::cellText(input), expected);
}

void TestPdfKit::fileNamePart_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("reserved characters") << u"a/b:c"_qs << u"a-b-c"_qs;
    // Each reserved character becomes its own dash, and neighbouring dashes aren't merged: nine
    // in, nine out.
    QTest::newRow("all nine") << u"\\/:*?\"<>|"_qs << u"---------"_qs;
    // Once controls and blanks are gone nothing is left, and an empty name can't be used for a
    // file, so the caller's fallback steps in.
    QTest::newRow("controls and blanks") << u"\u0001 \t\n \u001F"_qs << u"fallback"_qs;
    // 59 + 2 + 9 characters make 70. A cut at 60 would end on a blank, which is trimmed, leaving
    // 59. Unlike the other two functions this one adds no ellipsis.
    QTest::newRow("70 characters")
        << QString(59, 'a') + QStringLiteral("  ") + QString(9, 'b') << QString(59, 'a');
    // The emoji takes two UTF-16 units, the 60th and the 61st. Cutting at 60 would leave half of
    // the pair, an invalid string, so the whole character is dropped.
    QTest::newRow("emoji at the cut") << QString(59, 'a') + u"😀tail"_qs << QString(59, 'a');
    QTest::newRow("Persian and accents stay") << u"فاکتور café"_qs << u"فاکتور café"_qs;
}

void TestPdfKit::fileNamePart() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(PdfKit::fileNamePart(input, QStringLiteral("fallback")), expected);
}

void TestPdfKit::sampleEmbedsVazirmatnSubsets_data() {
    QTest::addColumn<bool>("fa");
    QTest::newRow("fa") << true;
    QTest::newRow("en") << false;
}

void TestPdfKit::sampleEmbedsVazirmatnSubsets() {
    QFETCH(bool, fa);
    const QByteArray bytes = sampleDocument(fa);
    keepSample(bytes, fa ? "sample-fa.pdf" : "sample-en.pdf");
    const WrittenPdf pdf(bytes);
    // The first two lines of pdffonts are its column titles and a rule; the fonts follow, one on
    // each line.
    const QStringList lines = pdf.fonts().split('\n', Qt::SkipEmptyParts).mid(2);
    QVERIFY(!lines.isEmpty());
    bool regular = false, bold = false;
    for (const QString& line : lines) {
        // name type encoding emb sub uni object ID: embedded, with a Unicode map.
        QVERIFY2(line.contains("Vazirmatn"), qPrintable(line));
        // Embedding makes the document look the same where the font isn't installed. The Unicode
        // map is what lets readers search and copy the text, and the extraction tests here depend
        // on it too.
        QVERIFY2(
            line.contains(QRegularExpression(R"(CID TrueType\s+Identity-H\s+yes\s+\w+\s+yes\b)")),
            qPrintable(line));
        // The regular face may be listed with or without its style name, so a bare family name
        // counts as regular unless "-Bold" follows it.
        regular |= line.contains(QRegularExpression("Vazirmatn-Regular|Vazirmatn\\b(?!-Bold)"));
        bold |= line.contains("Bold");
    }
    QVERIFY(regular);
    QVERIFY(bold);
    // Subsets: both faces together take less room than one whole font file.
    QVERIFY(bytes.size() < QFile(PdfKit::kRegularFont).size());
}

// Each row names two groups of the line that must appear left to right in that order. The last two
// use a sign as the first group: it has to stand to the left of its digits even in a right-to-left
// line.
void TestPdfKit::hyphenatedNumbersKeepTheirOrderBetweenPersianWords_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("latin digits") << QStringLiteral("صورت‌حساب 1405-0001") << "1405"
                                  << "0001";
    QTest::newRow("persian digits")
        << QStringLiteral("صورت‌حساب ۱۴۰۵-۰۰۰۱") << "۱۴۰۵"
        << "۰۰۰۱";
    QTest::newRow("within a sentence")
        << QStringLiteral("انتقال به صورت‌حساب INV-12 انجام شد") << "INV"
        << "12";
    QTest::newRow("a ledger amount's sign") << QStringLiteral("+۱۵,۰۰۰,۰۰۰") << "+"
                                            << "۱۵";
    QTest::newRow("a minus in a sentence") << QStringLiteral("مانده \u2212۲۰۰ تومان") << "\u2212"
                                           << "۲۰۰";
}

// Laid out right to left as a PDF line is, the hyphenated run reads left to
// right: its first group stands to the left of its second.
void TestPdfKit::hyphenatedNumbersKeepTheirOrderBetweenPersianWords() {
    QFETCH(QString, line);
    QFETCH(QString, first);
    QFETCH(QString, second);
    // Without this step, the bidirectional rules treat digits after Persian letters as separate
    // numbers that a hyphen doesn't join, and 1405-0001 would be shown as 0001-1405.
    const QString laid = Formats::isolateLtrRuns(line);
    QTextLayout layout(laid);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    // A single line without a set width is enough: these texts are short, and only the order
    // within the line matters.
    layout.createLine();
    layout.endLayout();
    const QTextLine text = layout.lineAt(0);
    // Inside each group: at a run's edge the caret stands on the other side.
    const qreal firstX = text.cursorToX(int(laid.indexOf(first)) + 1);
    // Positions are looked up in the prepared text and not in the original, as the isolating step
    // may insert marks that shift the indices.
    const qreal secondX = text.cursorToX(int(laid.indexOf(second)) + 1);
    QVERIFY2(
        firstX < secondX,
        qPrintable(
            QStringLiteral("%1 at %2, %3 at %4").arg(first).arg(firstX).arg(second).arg(secondX)));
}

void TestPdfKit::textExtractsInReadingOrder() {
    const WrittenPdf en(sampleDocument(false));
    const QString text = en.text();
    // The check mark put into the rows is expected back as "√", so this also shows that table
    // cells pass through PdfKit::safe(). The footer of page 2 comes last and proves that nothing
    // ran on to a third page.
    const QStringList order{"Invoice 1403-07-01", "Client: Arian Co.",       "Items",
                            "Description",        "Design of page 1 √",      "Design of page 14 √",
                            "Amount due",         "Thank you — café Élise.", "Signature",
                            "Korvalt — 2/2"};
    qsizetype at = 0;
    for (const QString& piece : order) {
        const qsizetype found = text.indexOf(piece, at);
        QVERIFY2(found >= 0, qPrintable(piece + "\n" + text));
        // Searching on from the end of the last find is what tests the order: a piece that appears
        // only further up isn't found any more.
        at = found + piece.size();
    }

    // Persian text comes back as the font's presentation forms inside
    // embedding marks; folded back, each line reads in logical order, lines
    // from top to bottom (within a line, -layout lists columns left to right).
    const WrittenPdf fa(sampleDocument(true));
    QString faText = fa.text().normalized(QString::NormalizationForm_KC);
    // These are the embedding and override marks, which poppler adds around right-to-left text.
    // Left in, they would split the phrases searched for below.
    faText.removeIf([](QChar c) { return c.unicode() >= 0x202A && c.unicode() <= 0x202E; });
    qsizetype faAt = 0;
    for (const QString& piece :
         {u"جمع کل"_qs, u"اقلام"_qs, u"شرح"_qs, u"قابل"_qs, u"Korvalt — 1/2"_qs}) {
        const qsizetype found = faText.indexOf(piece, faAt);
        QVERIFY2(found >= 0, qPrintable(piece + "\n" + faText));
        faAt = found + piece.size();
    }
}

void TestPdfKit::footerCountsPages_data() {
    QTest::addColumn<bool>("rtl");
    QTest::newRow("fa") << true;
    QTest::newRow("en") << false;
}

// The total has to be known before the first footer is drawn, so page 3 must already say 3/5. The
// footer reads the same in both directions, with Latin digits.
void TestPdfKit::footerCountsPages() {
    QFETCH(bool, rtl);
    const PdfKit kit = loadKit(rtl);
    const WrittenPdf pdf(
        build(kit, [&](const PdfPageContext& page) { return pages(kit, page, 5); }));
    QCOMPARE(pdf.pageCount(), 5);
    QVERIFY2(pdf.text(3).contains(u"Korvalt — 3/5"_qs), qPrintable(pdf.text(3)));
    QVERIFY(pdf.text(5).contains(u"Korvalt — 5/5"_qs));
}

void TestPdfKit::longTableRepeatsItsHeaderOnEveryPage() {
    const PdfKit kit = loadKit(false);
    QList<QStringList> rows;
    // 150 rows are enough to fill at least three pages, so the header has to be repeated more than
    // once.
    for (int i = 1; i <= 150; ++i)
        rows.append({QStringLiteral("row%1").arg(i), QStringLiteral("x")});
    const WrittenPdf pdf(build(kit, [&](const PdfPageContext&) {
        return QList<PdfBlock>{
            kit.header(QStringLiteral("Report")),
            kit.table({}, {QStringLiteral("Name"), QStringLiteral("Value")}, rows)};
    }));
    const int count = pdf.pageCount();
    QVERIFY(count >= 3);
    const QList<Word> words = pdf.words();
    QList<int> rowPages;
    int lastRow = 0;
    for (const Word& w : words) {
        // Collects one page number for each header found. The list must equal 1, 2, up to the last
        // page, so a missing header and one drawn twice on a page both fail.
        if (w.text == "Name") rowPages.append(w.page);
        if (w.text.startsWith("row")) {
            // Every row once, in order.
            QCOMPARE(w.text.mid(3).toInt(), lastRow + 1);
            lastRow = w.text.mid(3).toInt();
        }
    }
    QCOMPARE(lastRow, 150);
    QList<int> expected;
    for (int p = 1; p <= count; ++p) expected.append(p);
    QCOMPARE(rowPages, expected);
    // The repeated header opens each continued page's flow, above its first row.
    for (const Word& w : words)
        if (w.text == "Name" && w.page > 1) QVERIFY(w.box.top() < 36 + 30);
}

// In a right-to-left table, column 0 stands at the right edge, but widths and colours are still
// addressed by the logical index. Latin words are used because they come back from the extraction
// unchanged, without presentation forms.
void TestPdfKit::rtlTableReversesColumnsButNotTheirIndices() {
    const PdfKit kit = loadKit(true);
    QList<int> askedColumns;
    const auto color = [&](int row, int column) -> std::optional<QColor> {
        // Records the order in which the cells of the first body row are asked for: 0, 1, 2, each
        // once, although they are drawn from right to left.
        if (row == 0) askedColumns.append(column);
        return column == 0 ? std::optional<QColor>(PdfKit::success) : std::nullopt;
    };
    const WrittenPdf pdf(build(kit, [&](const PdfPageContext&) {
        return QList<PdfBlock>{kit.table(
            {}, {"AAA", "BBB", "CCC"}, {{"alpha beta gamma delta epsilon zeta", "bee", "cee"}},
            {{0, PdfColumnWidth::fixed(90)}, {2, PdfColumnWidth::flex(3)}}, color)};
    }));
    QCOMPARE(askedColumns, (QList<int>{0, 1, 2}));
    const auto a = pdf.word("AAA"), b = pdf.word("BBB"), c = pdf.word("CCC");
    QVERIFY(a && b && c);
    QVERIFY(c->box.left() < b->box.left());
    QVERIFY(b->box.left() < a->box.left());
    // A is the last column, 90 points wide at the right edge, texts aligned right.
    const qreal right = 595 - 36, aLeft = right - 90;
    QVERIFY(std::abs(a->box.right() - (right - 8)) < 1.5);
    int aLines = 0;
    for (const Word& w : pdf.words()) {
        if (!QStringList{"alpha", "beta", "gamma", "delta", "epsilon", "zeta"}.contains(w.text))
            continue;
        // The sentence must wrap inside the 74 points left between the paddings; the extra point
        // on either side allows for rounding.
        QVERIFY2(w.box.left() >= aLeft + 8 - 1 && w.box.right() <= right - 8 + 1,
                 qPrintable(w.text));
        if (w.text == "alpha" || w.box.left() > 0) ++aLines;
    }
    QVERIFY(pdf.word("zeta")->box.top() > pdf.word("alpha")->box.top());  // wrapped within 90
    // C, first from the left, takes what A and B leave.
    QVERIFY(std::abs(c->box.right() - (right - 90 - (b->box.width() + 16) - 8)) < 2);
    // The colour went to A's body cell.
    const QImage page = pdf.render();
    const QRect alpha = pdf.word("alpha")->box.toAlignedRect();
    QVERIFY(countColor(page, alpha, PdfKit::success, 90) > 5);
    // The neighbouring cell proves that the index wasn't mirrored: with reversed indices, the
    // colour would have landed on "cee".
    QCOMPARE(countColor(page, pdf.word("cee")->box.toAlignedRect(), PdfKit::success, 90), 0);
}

void TestPdfKit::headersNeverBreakInsideAWord_data() {
    QTest::addColumn<bool>("rtl");
    QTest::addColumn<int>("columns");
    QTest::newRow("narrow fixed columns") << false << 3;
    QTest::newRow("narrow fixed columns, right to left") << true << 3;
    QTest::newRow("more headers than the page holds") << false << 9;
}

// Widths of 20 and 30 points can't hold "Quantity" or "month", so a fixed width must give way to
// the longest word of its header. A word is found whole only if it was drawn on one line.
void TestPdfKit::headersNeverBreakInsideAWord() {
    QFETCH(bool, rtl);
    QFETCH(int, columns);
    const PdfKit kit = loadKit(rtl);
    QStringList headers{"Quantity", "Description", "Day of month"};
    while (headers.size() < columns) headers << "Instalment";
    QStringList row{"2", "A long description of the work done that takes the room", "5"};
    while (row.size() < columns) row << "1,250,000";
    const WrittenPdf pdf(build(kit, [&](const PdfPageContext&) {
        return QList<PdfBlock>{kit.table(
            {}, headers, {row}, {{0, PdfColumnWidth::fixed(20)}, {2, PdfColumnWidth::fixed(30)}})};
    }));
    QVERIFY2(pdf.word("Quantity"), qPrintable(pdf.text()));
    QVERIFY2(pdf.word("month"), qPrintable(pdf.text()));
    int instalments = 0;
    for (const Word& w : pdf.words()) instalments += w.text == "Instalment" ? 1 : 0;
    // The headers beyond the first three are all "Instalment", so nine columns must show six whole
    // ones and three columns none.
    QCOMPARE(instalments, columns - 3);
    // Every header still lies within the page.
    for (const Word& w : pdf.words()) QVERIFY(w.box.left() >= 30 && w.box.right() <= 595 - 30);
}

// The fixed columns take 85 + 85 + 85 + 70 = 325 of the 523 points between the margins. With its
// padding, the last one leaves 54 points for text, too few for "Partiellement", while the flexible
// first column has room to spare and should give some up. The cell may still wrap between its two
// words.
void TestPdfKit::bodyWordsNeverBreakWhereThePageHasRoom() {
    const PdfKit kit = loadKit(false);
    // The project dossier's invoice table: the status column is 70 points.
    const WrittenPdf pdf(build(kit, [&](const PdfPageContext&) {
        return QList<PdfBlock>{kit.table(
            {}, {"Number", "Date", "Total", "Received", "Status"},
            {{"1405-0003", "27 nov. 2026", "52,320,000", "20,000,000", "Partiellement payée"}},
            {{0, PdfColumnWidth::flex(3)},
             {1, PdfColumnWidth::fixed(85)},
             {2, PdfColumnWidth::fixed(85)},
             {3, PdfColumnWidth::fixed(85)},
             {4, PdfColumnWidth::fixed(70)}})};
    }));
    QVERIFY2(pdf.word("Partiellement"), qPrintable(pdf.text()));
    QVERIFY(pdf.word("payée"));
    for (const Word& w : pdf.words()) QVERIFY(w.box.right() <= 595 - 30);
}

void TestPdfKit::evenBodyRowsAreShaded() {
    const PdfKit kit = loadKit(false);
    // Builds a table of n rows and gives back the numbers, counted from 1, of those that have the
    // shaded background.
    const auto shadedRows = [&](int n) {
        QList<QStringList> rows;
        for (int i = 1; i <= n; ++i) rows.append({QStringLiteral("r%1").arg(i)});
        const WrittenPdf pdf(build(kit, [&](const PdfPageContext&) {
            return QList<PdfBlock>{kit.table({}, {"H"}, rows)};
        }));
        const QImage page = pdf.render();
        QList<int> shaded;
        for (int i = 1; i <= n; ++i) {
            const auto w = pdf.word(QStringLiteral("r%1").arg(i));
            // -1 is no row number, so a row whose text can't be found fails the comparison instead
            // of passing as unshaded.
            if (!w) return QList<int>{-1};
            // A spot in the row, right of its text.
            const QPoint spot(qRound(w->box.right() + 40), qRound(w->box.center().y()));
            // All nine pixels of the 3 by 3 patch must match. The tolerance is small because the
            // shade is a flat fill that has to be told apart from plain paper.
            if (countColor(page, QRect(spot, QSize(3, 3)), PdfKit::inkSoft, 6) == 9)
                shaded.append(i);
        }
        return shaded;
    };
    QCOMPARE(shadedRows(1), QList<int>{});
    QCOMPARE(shadedRows(4), (QList<int>{2, 4}));
}

void TestPdfKit::emptyTableShowsOnlyItsNote() {
    const PdfKit kit = loadKit(false);
    const WrittenPdf pdf(build(kit, [&](const PdfPageContext&) {
        return QList<PdfBlock>{kit.table(QStringLiteral("Nothing here"), {"Header"}, {})};
    }));
    const QString text = pdf.text();
    QVERIFY(text.contains("Nothing here"));
    QVERIFY(!text.contains("Header"));
    const QImage page = pdf.render();
    // Catches a header band that is drawn without its text, which the extraction above wouldn't
    // notice.
    QCOMPARE(countColor(page, page.rect(), PdfKit::brand, 30), 0);
    // The note sits on a soft panel, and more than 1000 matching pixels show a filled area and not
    // just a few stray ones.
    QVERIFY(countColor(page, page.rect(), PdfKit::inkSoft, 4) > 1000);
}

void TestPdfKit::totalsEmphasiseOnlyTheMatchingLabel_data() {
    QTest::addColumn<QString>("emphasis");
    QTest::addColumn<bool>("red");
    QTest::newRow("matching") << "Total" << true;
    QTest::newRow("no match") << "Grand total" << false;
}

// The emphasised row is chosen by its whole label. "Grand total" contains "total" but equals
// neither label, so no row takes the brand colour and the box is still drawn.
void TestPdfKit::totalsEmphasiseOnlyTheMatchingLabel() {
    QFETCH(QString, emphasis);
    QFETCH(bool, red);
    const PdfKit kit = loadKit(false);
    const WrittenPdf pdf(build(kit, [&](const PdfPageContext&) {
        return QList<PdfBlock>{kit.totalsBox({{"Subtotal", "100"}, {"Total", "120"}}, emphasis)};
    }));
    const QImage page = pdf.render();
    const auto value = pdf.word("120");
    QVERIFY(value);
    QCOMPARE(countColor(page, value->box.toAlignedRect(), PdfKit::brand, 90) > 5, red);
    // The value sits at the end of its row.
    QVERIFY(value->box.right() > 595 - 36 - 14 - 2);
}

void TestPdfKit::blockTallerThanAPageFails() {
    const PdfKit kit = loadKit(false);
    const PdfDocument doc = kit.document([&](const PdfPageContext& page) {
        // Five points more than an empty page offers, so moving the block to a fresh page can't
        // help. The paragraph before it shows that a block that fits doesn't hide the error.
        return QList<PdfBlock>{kit.paragraph("fits"), kit.spacer(page.contentHeight + 5)};
    });
    // The document is created outside the macro, so the exception has to come from producing the
    // bytes, the step where the layout is known.
    QVERIFY_THROWS_EXCEPTION(PdfError, (void)doc.toBytes());
}

void TestPdfKit::shareSavesThePdfThroughThePanel() {
    FakeSavePanel *panel = FakeSavePanel::install();
    const PdfKit kit = loadKit(true);
    waitForTask(PdfKit::share(kit.document([&](const PdfPageContext&) {
        return QList<PdfBlock>{kit.paragraph(u"سلام"_qs)};
    }),
                              u"فاکتور-۱.pdf"_qs));
    // The suggested name arrives unchanged, with its Persian letters and digits.
    QCOMPARE(panel->suggestedNames, QStringList{u"فاکتور-۱.pdf"_qs});
    QCOMPARE(panel->mimeTypes, QStringList{"application/pdf"});
    QFile f(panel->lastPath);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().startsWith("%PDF-"));
}

// A person closing the panel isn't an error: share() finishes without an exception, after asking
// once, and no file is chosen.
void TestPdfKit::shareCancelledIsQuiet() {
    FakeSavePanel *panel = FakeSavePanel::install();
    panel->answer = FakeSavePanel::Answer::Cancel;
    const PdfKit kit = loadKit(false);
    waitForTask(PdfKit::share(kit.document({}), "doc.pdf"));
    QCOMPARE(panel->suggestedNames.size(), 1);
    QVERIFY(panel->lastPath.isEmpty());
}

void TestPdfKit::shareFailsWhenThePanelFails() {
    FakeSavePanel *panel = FakeSavePanel::install();
    const PdfKit kit = loadKit(false);
    panel->answer = FakeSavePanel::Answer::Fail;
    // A broken panel, unlike a cancelled one, must reach the caller. An empty content function
    // will do, as only the saving matters here.
    QVERIFY_THROWS_EXCEPTION(SavePanelError,
                             waitForTask(PdfKit::share(kit.document({}), "doc.pdf")));
    // A place that cannot be written fails too.
    panel->answer = FakeSavePanel::Answer::Choose;
    // The directory doesn't exist, so the panel succeeds but writing the file fails. Callers see
    // the same exception type for both and need only one handler.
    panel->pathToChoose = "/nonexistent-dir/doc.pdf";
    QVERIFY_THROWS_EXCEPTION(SavePanelError,
                             waitForTask(PdfKit::share(kit.document({}), "doc.pdf")));
}

// Text layout and fonts in Qt need a running QGuiApplication, so a main that sets up only
// QCoreApplication wouldn't do for these tests.
KORVALT_TEST_MAIN(TestPdfKit)

}  // namespace tst_pdf_kit
#include "tst_pdf_kit.moc"
