// What an upload is, judged from its bytes when its name lies, its magic is
// cut short or it poses as a harmless type; which uploads are programs; which
// a support ticket may carry as an image.
#include "mime_sniffer.h"
#include "support/test_main.h"

#include <QTest>

#include <string>

namespace tst_server_mime_sniffer {

using namespace std::string_literals;

namespace {

// The s suffix on these samples keeps their NUL bytes; a plain literal would end at the first one.
const std::string kPng = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s;
const std::string kJpeg = "\xff\xd8\xff\xe0\0\x10JFIF\0"s;
const std::string kGif = "GIF89a\x01\0\x01\0\x80\0\0"s;
const std::string kPdf = "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n"s;
// The literal is split since E is a hex digit: "\x7fELF" would read 7fE as one escape.
const std::string kElf =
    "\x7f"
    "ELF\x02\x01\x01\0\0\0\0\0"s;
const std::string kOle = "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1\0\0\0\0"s;

// The form type sits at offset 8, after the tag and a four-byte length. That is what tells WebP
// from WAVE, as both start with RIFF.
std::string riff(const char *form) {
    return "RIFF\x24\0\0\0"s + form + "VP8 ";
}
// The major brand sits at offset 8, after the box size and "ftyp". Each sample also lists mif1 as
// a compatible brand, so the rows show that the major brand decides. The split after \x18 keeps
// the f of ftyp out of the escape.
std::string ftyp(const char *brand) {
    return "\0\0\0\x18"
           "ftyp"s +
           brand + "\0\0\0\0mif1"s;
}

// A zip whose first entry, stored, is named "mimetype" and holds `type`.
std::string zipNaming(const std::string& type) {
    // Signature and 26 zero bytes make up the 30-byte local header, so the name starts at offset
    // 30 and the type at 38. The length fields stay zero, and the next entry's signature follows
    // the type directly.
    return "PK\x03\x04"s + std::string(26, '\0') + "mimetype" + type + "PK\x03\x04" +
           std::string(40, '\x01');
}

// Takes std::string so that NULs in the samples survive; a caller passing a plain literal with a
// NUL loses what follows it.
QByteArray bytes(const std::string& text) {
    return QByteArray::fromStdString(text);
}

// Returns a copy, not a view. As a temporary in a call it lives until the full expression ends,
// long enough for the function it is passed to.
std::string view(const QByteArray& data) {
    return data.toStdString();
}

}  // namespace

// The three tables share the samples above but ask different questions: the type found, whether
// the file is refused as a program, and whether a ticket takes it as an image.
class TstServerMimeSniffer : public QObject {
    Q_OBJECT

  private slots:
    void typeFromTheBytes_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mime");
        // Names that lie: the bytes decide.
        QTest::newRow("png named pdf") << bytes(kPng) << "scan.pdf"
                                       << "image/png";
        QTest::newRow("pdf named png") << bytes(kPdf) << "photo.png"
                                       << "application/pdf";
        QTest::newRow("jpeg named txt") << bytes(kJpeg) << "notes.txt"
                                        << "image/jpeg";
        QTest::newRow("gif without a name") << bytes(kGif) << ""
                                            << "image/gif";
        QTest::newRow("webp") << bytes(riff("WEBP")) << "a"
                              << "image/webp";
        QTest::newRow("wave named webp") << bytes(riff("WAVE")) << "a.webp"
                                         << "audio/wav";
        QTest::newRow("heic brand") << bytes(ftyp("heic")) << "a.jpg"
                                    << "image/heic";
        QTest::newRow("heif brand") << bytes(ftyp("mif1")) << "a.heic"
                                    << "image/heif";
        QTest::newRow("avif brand") << bytes(ftyp("avif")) << "a.heif"
                                    << "image/avif";
        QTest::newRow("other brand") << bytes(ftyp("isom")) << "a.heic"
                                     << "video/mp4";
        // An Office extension refines a zip or OLE container; it does not turn plain text into a
        // spreadsheet.
        QTest::newRow("office name on plain text") << bytes("a,b\n1,2\n") << "sheet.xlsx"
                                                   << "text/plain";
        // Magic cut short is not the format.
        QTest::newRow("png cut in its magic") << bytes(kPng.substr(0, 7)) << "a.png"
                                              << "application/octet-stream";
        // Neither a JPEG nor text: 0xff cannot occur in UTF-8, so the fallback is binary.
        QTest::newRow("jpeg's first two bytes") << bytes("\xff\xd8") << "a.jpg"
                                                << "application/octet-stream";
        // Four printable characters remain once the magic fails to match, so the text check claims
        // them.
        QTest::newRow("gif cut") << bytes("GIF8") << "a.gif"
                                 << "text/plain";
        // Eight bytes end just before the form type, and the NULs in the length rule out text.
        QTest::newRow("riff without its form") << bytes("RIFF\x24\0\0\0"s) << "a.webp"
                                               << "application/octet-stream";
        QTest::newRow("ftyp box cut") << bytes(
                                             "\0\0\0\x18"
                                             "ftyp"s)
                                      << "a.heic"
                                      << "application/octet-stream";
        // Two matching letters are not enough for a bitmap. The four bytes are valid UTF-8 without
        // a NUL, hence text.
        QTest::newRow("bmp shorter than its header") << bytes("BM\x36\x10") << "a.bmp"
                                                     << "text/plain";
        // No bytes means binary, not text, even though an empty string is valid UTF-8.
        QTest::newRow("empty") << QByteArray() << "a.png"
                               << "application/octet-stream";
        // Zips: a container type only from the fixed list, whatever the
        // entry claims; Office formats by name.
        QTest::newRow("odf text") << bytes(zipNaming("application/vnd.oasis.opendocument.text"))
                                  << "a.zip"
                                  << "application/vnd.oasis.opendocument.text";
        QTest::newRow("epub") << bytes(zipNaming("application/epub+zip")) << "a.epub"
                              << "application/epub+zip";
        // The claimed type is not passed on, or an upload could choose to be treated as a web
        // page. The .odt name does not help it either.
        QTest::newRow("zip naming html") << bytes(zipNaming("text/html")) << "a.odt"
                                         << "application/zip";
        // The entry must match a listed type to its end. Copied into a response header, this text
        // would add a line of its own.
        QTest::newRow("zip naming a known type with a tail")
            << bytes(zipNaming("application/epub+zip\r\nX-Evil: 1")) << "a.epub"
            << "application/zip";
        // One letter short of the OpenDocument text type, so a comparison satisfied by a shared
        // beginning would wrongly accept it.
        QTest::newRow("zip naming a known type's prefix")
            << bytes(zipNaming("application/vnd.oasis.opendocument.tex")) << "a.odt"
            << "application/zip";
        // The first entry names no known type, so the extension decides, and its case does not
        // matter.
        QTest::newRow("docx by name") << bytes(zipNaming("x")) << "Report.DOCX"
                                      << "application/vnd.openxmlformats-officedocument."
                                         "wordprocessingml.document";
        QTest::newRow("ole as excel") << bytes(kOle) << "book.xls"
                                      << "application/vnd.ms-excel";
        // Without an extension to narrow it down, the container type itself is the answer.
        QTest::newRow("ole unnamed") << bytes(kOle) << "book"
                                     << "application/x-ole-storage";
        // Text: valid UTF-8 in the first 8 KiB, even where the cut splits a
        // character; a NUL or a broken sequence is binary.
        QTest::newRow("csv") << bytes("a;b\n") << "x.CSV"
                             << "text/csv";
        QTest::newRow("markdown in persian") << bytes("# سلام\n") << "x.md"
                                             << "text/markdown";
        // The text is 8193 bytes long, so a cut at 8192 leaves the lead byte c3 without its
        // partner. That must not count as broken.
        QTest::newRow("two-byte character across the cut")
            << bytes(std::string(8191, 'a') + "\xc3\xa9") << "a.txt"
            << "text/plain";
        // Here the cut falls after two of the character's four bytes, at offsets 8190 and 8191.
        QTest::newRow("four-byte character across the cut")
            << bytes(std::string(8190, 'a') + "\xf0\x9f\x98\x80") << "a.txt"
            << "text/plain";
        // The lead byte at offset 100 is followed by "(" instead of a continuation byte. Far from
        // the cut, it gets no allowance for a split character.
        QTest::newRow("broken sequence before the cut")
            << bytes(std::string(100, 'a') + "\xc3(" + std::string(9000, 'a')) << "a.txt"
            << "application/octet-stream";
        QTest::newRow("NUL in text") << bytes("abc\0def"s) << "a.txt"
                                     << "application/octet-stream";
        // c0 af is a two-byte spelling of "/", which UTF-8 allows in its one-byte form alone.
        QTest::newRow("overlong slash") << bytes("a\xc0\xaf") << "a.txt"
                                        << "application/octet-stream";
        // ed a0 80 would decode to U+D800, a surrogate, which UTF-8 does not permit.
        QTest::newRow("surrogate in UTF-8") << bytes("a\xed\xa0\x80") << "a.txt"
                                            << "application/octet-stream";
    }
    void typeFromTheBytes() {
        QFETCH(QByteArray, content);
        QFETCH(QString, name);
        QFETCH(QString, mime);
        QCOMPARE(QString::fromStdString(detectMime(view(content), name.toStdString())), mime);
    }

    void programsAreRefused_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("blocked");
        // The first bytes suffice to block it, whatever the extension says.
        QTest::newRow("windows program named as a photo")
            << bytes("MZ\x90\0"s) << "cat.jpg" << true;
        QTest::newRow("linux program named as a pdf") << bytes(kElf) << "invoice.pdf" << true;
        QTest::newRow("mac program, 64-bit")
            << bytes("\xcf\xfa\xed\xfe\x07\0\0\x01"s) << "a.png" << true;
        QTest::newRow("mac universal program")
            << bytes("\xca\xfe\xba\xbe\0\0\0\x02"s) << "a" << true;
        // The #! at the start marks a script, though the content is otherwise plain text.
        QTest::newRow("script named as text")
            << bytes("#!/bin/sh\nrm -rf ~\n") << "notes.txt" << true;
        QTest::newRow("extension in capitals") << bytes("echo hi") << "RUN.BAT" << true;
        // Nothing in these bytes marks a program, so the extension has to be enough by itself.
        QTest::newRow("script by name only") << bytes("alert(1)") << "a.js" << true;
        QTest::newRow("last extension counts") << bytes("x") << "photo.jpg.exe" << true;
        // On NTFS the part after the colon names a stream of setup.exe, so the extension before
        // the colon counts.
        QTest::newRow("named stream of a program") << bytes("x") << "setup.exe:zone" << true;
        // Windows drops trailing dots and spaces from a name, and ::$DATA is the file's main
        // content, so this name would reach setup.EXE.
        QTest::newRow("default stream of a program") << bytes("x") << "setup.EXE. ::$DATA" << true;
        // Counterpart of the stream rows: "minutes 10" before the colon has no program extension,
        // so a colon alone blocks nothing.
        QTest::newRow("colon in a harmless name") << bytes("x") << "minutes 10:30.txt" << false;
        // The extension is compared whole; .json merely begins with .js.
        QTest::newRow("json is not script") << bytes("{}") << "a.json" << false;
        QTest::newRow("program's name inside another") << bytes("x") << "exe.txt" << false;
        QTest::newRow("png") << bytes(kPng) << "a.png" << false;
        QTest::newRow("empty file without a name") << QByteArray() << "" << false;
    }
    void programsAreRefused() {
        QFETCH(QByteArray, content);
        QFETCH(QString, name);
        QFETCH(bool, blocked);
        QCOMPARE(isBlockedFile(view(content), name.toStdString()), blocked);
    }

    void ticketImages_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("png") << bytes(kPng) << "shot.png" << true;
        QTest::newRow("jpeg with capital extension") << bytes(kJpeg) << "IMG.JPEG" << true;
        QTest::newRow("heic") << bytes(ftyp("heic")) << "a.heic" << true;
        // Bytes and extension must each be acceptable, but they need not agree with each other.
        QTest::newRow("gif named jpg") << bytes(kGif) << "a.jpg" << true;
        // The bytes are fine here and the extension is what refuses it; the next row is the
        // reverse.
        QTest::newRow("png named pdf") << bytes(kPng) << "a.pdf" << false;
        QTest::newRow("pdf named png") << bytes(kPdf) << "a.png" << false;
        // SVG is markup that can carry script, so an image extension must not get it through.
        QTest::newRow("svg named png") << bytes("<svg onload=alert(1)>") << "a.png" << false;
        // Shares the ftyp box with HEIC, yet its brand is not among those a ticket takes.
        QTest::newRow("avif named heif") << bytes(ftyp("avif")) << "a.heif" << false;
        QTest::newRow("bmp named png") << bytes("BM" + std::string(20, '\0')) << "a.png" << false;
        QTest::newRow("jpeg cut short") << bytes("\xff\xd8") << "a.jpg" << false;
        QTest::newRow("program named png") << bytes("MZ\x90\0"s) << "a.png" << false;
        // The name is the bare word png without a dot, which is no extension, so good bytes do not
        // save it.
        QTest::newRow("no extension") << bytes(kPng) << "png" << false;
    }
    void ticketImages() {
        QFETCH(QByteArray, content);
        QFETCH(QString, name);
        QFETCH(bool, allowed);
        QCOMPARE(isTicketImage(view(content), name.toStdString()), allowed);
    }
};

KORVALT_TEST_GUILESS_MAIN(TstServerMimeSniffer)

}  // namespace tst_server_mime_sniffer
#include "tst_server_mime_sniffer.moc"
