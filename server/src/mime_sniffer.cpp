/*
 * Classifies uploaded bytes by their leading signatures and decides which files are refused or may
 * go with a ticket. The first matching signature wins; the name's extension matters only where one
 * signature covers several formats, or for text. Text is tried last, since it has no signature,
 * and whatever is left becomes application/octet-stream. The ticket check builds on this
 * detection, while the blocking check works on its own lists. Nothing here keeps state between
 * calls.
 */
#include "mime_sniffer.h"

#include "http_util.h"

#include <array>

using namespace std::string_view_literals;

namespace {

// The types a zip names in its "mimetype" entry that uploads keep.
constexpr std::array<std::string_view, 11> kZipContainerTypes = {
    "application/vnd.oasis.opendocument.text",
    "application/vnd.oasis.opendocument.text-template",
    "application/vnd.oasis.opendocument.spreadsheet",
    "application/vnd.oasis.opendocument.spreadsheet-template",
    "application/vnd.oasis.opendocument.presentation",
    "application/vnd.oasis.opendocument.presentation-template",
    "application/vnd.oasis.opendocument.graphics",
    "application/vnd.oasis.opendocument.graphics-template",
    "application/vnd.oasis.opendocument.formula",
    "application/vnd.oasis.opendocument.chart",
    "application/epub+zip"};

bool startsWith(std::string_view bytes, std::string_view prefix) {
    return bytes.size() >= prefix.size() && bytes.substr(0, prefix.size()) == prefix;
}

// Text after the last dot, without the dot: "a.tar.GZ" gives "gz". A name with no dot, or ending
// in one, gives an empty string, which matches no extension list.
std::string extensionOf(std::string_view name) {
    const auto dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot + 1 >= name.size()) return {};
    return lowercase(name.substr(dot + 1));
}

// The ISO base media brand, for HEIC/HEIF/AVIF and MP4-family files.
std::string_view ftypBrand(std::string_view bytes) {
    // The first box holds four size bytes, "ftyp", then the brand in bytes 8 to 11, hence the
    // minimum of 12.
    if (bytes.size() >= 12 && bytes.substr(4, 4) == "ftyp") return bytes.substr(8, 4);
    return {};
}

bool looksLikeText(std::string_view bytes) {
    const std::string_view head = bytes.substr(0, 8192);
    // NUL is a valid UTF-8 character, so the check at the end cannot be relied on to turn away
    // binary data that holds zeros.
    if (head.find('\0') != std::string_view::npos) return false;
    // A cut at 8 KiB may split a character; judge only complete ones.
    std::size_t end = head.size();
    // Only a full 8192-byte head can have been cut. The loop steps back over continuation bytes
    // (10xxxxxx) to reach the byte that starts the last character.
    if (end == 8192) {
        std::size_t back = 0;
        while (back < 4 && end > 0 && (static_cast<unsigned char>(head[end - 1]) & 0xC0) == 0x80) {
            --end;
            ++back;
        }
        // Drops that lead byte too. With E2 82 at the cut, the loop removes 82 and this removes
        // E2; a complete last character is dropped the same way, which does no harm.
        if (end > 0 && static_cast<unsigned char>(head[end - 1]) >= 0xC0) --end;
    }
    return isValidUtf8(head.substr(0, end));
}

}  // namespace

std::string detectMime(std::string_view bytes, std::string_view name) {
    const std::string ext = extensionOf(name);
    if (startsWith(bytes, "\x89PNG\r\n\x1a\n")) return "image/png";
    if (startsWith(bytes, "\xff\xd8\xff")) return "image/jpeg";
    if (startsWith(bytes, "GIF87a") || startsWith(bytes, "GIF89a")) return "image/gif";
    // RIFF is a shared container: four size bytes follow the tag, and bytes 8 to 11 name the
    // content. Other RIFF kinds fall through to the later tests.
    if (startsWith(bytes, "RIFF") && bytes.size() >= 12 && bytes.substr(8, 4) == "WEBP")
        return "image/webp";
    if (startsWith(bytes, "RIFF") && bytes.size() >= 12 && bytes.substr(8, 4) == "WAVE")
        return "audio/wav";
    // 14 bytes is the length of a BMP file header, so a shorter text that begins with "BM" still
    // reaches the text test.
    if (startsWith(bytes, "BM") && bytes.size() >= 14) return "image/bmp";
    // The sv suffix keeps the NUL inside the literal. Without it the prefix would end at the NUL,
    // and "MM" alone would count as TIFF.
    if (startsWith(bytes, "II*\0"sv) || startsWith(bytes, "MM\0*"sv)) return "image/tiff";
    if (const std::string_view brand = ftypBrand(bytes); !brand.empty()) {
        if (brand == "heic" || brand == "heix" || brand == "hevc" || brand == "hevx")
            return "image/heic";
        if (brand == "mif1" || brand == "msf1" || brand == "heim" || brand == "heis")
            return "image/heif";
        if (brand == "avif") return "image/avif";
        if (brand == "qt  ") return "video/quicktime";
        if (brand == "M4A ") return "audio/mp4";
        // Any other brand, such as "isom" or "mp42", counts as MP4; every path through this block
        // returns.
        return "video/mp4";
    }
    if (startsWith(bytes, "%PDF-")) return "application/pdf";
    if (startsWith(bytes, "PK\x03\x04")) {
        // ODF and EPUB keep their type as the first, stored entry named
        // "mimetype". Only a type of our own list is taken from it: the bytes
        // are the client's, and the type goes back out as a Content-Type.
        if (bytes.size() > 38 && bytes.substr(30, 8) == "mimetype") {
            // A zip entry has 30 fixed header bytes, then its name; the eight letters of
            // "mimetype" end at 38, where the content starts if there is no extra field. 80 bytes
            // hold the longest listed type (56) and the "PK" after it.
            const std::string_view rest = bytes.substr(38, 80);
            // The next zip header ends the content: for EPUB, "PK" is found at 20, leaving the 20
            // characters of "application/epub+zip". The comparison is exact, so anything extra
            // falls back to the extension.
            const std::string_view named = rest.substr(0, rest.find("PK"));
            for (const std::string_view known : kZipContainerTypes) {
                if (named == known) return std::string(known);
            }
        }
        if (ext == "docx")
            return "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
        if (ext == "xlsx")
            return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
        if (ext == "pptx")
            return "application/vnd.openxmlformats-officedocument.presentationml.presentation";
        return "application/zip";
    }
    if (startsWith(bytes, "\x1f\x8b")) return "application/gzip";
    if (startsWith(bytes, "7z\xbc\xaf\x27\x1c")) return "application/x-7z-compressed";
    if (startsWith(bytes, "Rar!\x1a\x07")) return "application/vnd.rar";
    if (startsWith(bytes, "ID3") || startsWith(bytes, "\xff\xfb") || startsWith(bytes, "\xff\xf3"))
        return "audio/mpeg";
    if (startsWith(bytes, "OggS")) return "audio/ogg";
    // The older Office formats share this compound-file signature, so only the extension can tell
    // them apart.
    if (startsWith(bytes, "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1")) {
        if (ext == "doc") return "application/msword";
        if (ext == "xls") return "application/vnd.ms-excel";
        if (ext == "ppt") return "application/vnd.ms-powerpoint";
        return "application/x-ole-storage";
    }
    // Empty input is kept out here, so a zero-length file is application/octet-stream whatever its
    // name.
    if (!bytes.empty() && looksLikeText(bytes)) {
        if (ext == "csv") return "text/csv";
        if (ext == "json") return "application/json";
        if (ext == "md") return "text/markdown";
        return "text/plain";
    }
    return "application/octet-stream";
}

bool isBlockedFile(std::string_view bytes, std::string_view name) {
    static constexpr std::array kBlockedExtensions = {
        "exe",  "dll", "com", "bat",  "cmd",     "msi", "msp", "scr",   "pif", "cpl", "ps1",
        "psm1", "vbs", "vbe", "js",   "jse",     "wsf", "wsh", "hta",   "jar", "apk", "app",
        "dmg",  "pkg", "sh",  "bash", "command", "elf", "so",  "dylib", "lnk", "reg"};
    // NTFS reads "setup.exe:x" and "setup.exe::$DATA" as a stream of
    // setup.exe: the extension before the first colon counts too.
    std::string_view beforeColon = name.substr(0, name.find(':'));
    // Windows drops trailing dots and spaces from a file name, so "setup.exe. " would be stored as
    // setup.exe. Untrimmed, its extension would read as a blank and match nothing.
    while (!beforeColon.empty() && (beforeColon.back() == '.' || beforeColon.back() == ' '))
        beforeColon.remove_suffix(1);
    // Both forms are needed: "setup.exe:x" has the extension "exe:x" as a whole but "exe" before
    // the colon, while "a:b.exe" is caught only as a whole.
    for (const std::string& ext : {extensionOf(name), extensionOf(beforeColon)}) {
        for (const char *blocked : kBlockedExtensions) {
            if (ext == blocked) return true;
        }
    }
    // Signatures of Windows, ELF and Mach-O programs, Java classes and "#!" scripts, which block a
    // file under any name. The ELF literal is split because \x would otherwise take the E as
    // another hex digit.
    return startsWith(bytes, "MZ") ||
           startsWith(bytes,
                      "\x7f"
                      "ELF") ||
           startsWith(bytes, "\xfe\xed\xfa\xce") || startsWith(bytes, "\xfe\xed\xfa\xcf") ||
           startsWith(bytes, "\xce\xfa\xed\xfe") || startsWith(bytes, "\xcf\xfa\xed\xfe") ||
           startsWith(bytes, "\xca\xfe\xba\xbe") || startsWith(bytes, "#!");
}

bool isTicketImage(std::string_view bytes, std::string_view name) {
    static constexpr std::array kExtensions = {"jpg", "jpeg", "png", "webp", "heic", "heif", "gif"};
    const std::string ext = extensionOf(name);
    bool extensionAllowed = false;
    for (const char *allowed : kExtensions) extensionAllowed = extensionAllowed || ext == allowed;
    if (!extensionAllowed) return false;
    const std::string mime = detectMime(bytes, name);
    return mime == "image/jpeg" || mime == "image/png" || mime == "image/webp" ||
           mime == "image/heic" || mime == "image/heif" || mime == "image/gif";
}
