#include "file_store.h"

#include "crypto.h"
#include "http_util.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

FileStore::FileStore(std::string dir) : m_dir(std::move(dir)) {
    std::filesystem::create_directories(m_dir);
}

std::string FileStore::pathFor(const std::string& id) const {
    // Ids are ours, but a path is only ever built from hexadecimal digits.
    if (id.empty() || id.find_first_not_of("0123456789abcdef") != std::string::npos)
        throw std::runtime_error("bad stored file id");
    return m_dir + "/" + id;
}

std::string FileStore::save(std::string_view bytes) {
    const std::string id = crypto::newFileId();
    const std::string path = pathFor(id);
    const std::string partial = path + ".part";
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error(std::string("cannot store file: ") + std::strerror(errno));
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = errno;
            ::close(fd);
            ::unlink(partial.c_str());
            throw std::runtime_error(std::string("cannot store file: ") + std::strerror(error));
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(partial.c_str(), path.c_str()) != 0) {
        ::unlink(partial.c_str());
        throw std::runtime_error(std::string("cannot store file: ") + std::strerror(errno));
    }
    return id;
}

std::optional<std::string> FileStore::read(const std::string& id) const {
    std::ifstream in(pathFor(id), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void FileStore::remove(const std::string& id) {
    std::error_code ignored;
    std::filesystem::remove(pathFor(id), ignored);
}

namespace {

// The characters that only steer the direction of text (the marks, the
// embeddings and overrides, the isolates): in a file name they make
// "invoice\u202Efdp.exe" read as "invoiceexe.pdf". Joiners stay, Persian
// names need them.
bool isBidiControl(std::string_view text, std::size_t at, std::size_t& length) {
    const auto byte = [&](std::size_t i) {
        return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0;
    };
    if (byte(0) == 0xD8 && byte(1) == 0x9C) {  // U+061C
        length = 2;
        return true;
    }
    if (byte(0) != 0xE2) return false;
    length = 3;
    if (byte(1) == 0x80)  // U+200E, U+200F, U+202A to U+202E
        return byte(2) == 0x8E || byte(2) == 0x8F || (byte(2) >= 0xAA && byte(2) <= 0xAE);
    return byte(1) == 0x81 && byte(2) >= 0xA6 && byte(2) <= 0xA9;  // U+2066 to U+2069
}

std::string withoutBidiControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 0;
        if (isBidiControl(text, i, length)) {
            i += length;
            continue;
        }
        out.push_back(text[i++]);
    }
    return out;
}

// Windows drops dots and blanks at the end of a name when it makes the
// file, so "setup.exe. ." is saved as setup.exe: the name is kept as the
// file will be called. A name of dots alone stays as it is.
void dropTrailingDotsAndBlanks(std::string& name) {
    const auto last = name.find_last_not_of(". ");
    if (last != std::string::npos) name.resize(last + 1);
}

}  // namespace

std::string bareFileName(std::string_view name) {
    const auto slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos) name = name.substr(slash + 1);
    std::string out;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7F) out.push_back(c);
    }
    if (!isValidUtf8(out)) {
        std::string ascii;
        for (const char c : out) {
            if (static_cast<unsigned char>(c) < 0x80) ascii.push_back(c);
        }
        out = ascii;
    }
    out = trimmed(withoutBidiControls(out));
    if (out.size() > 255) {
        std::size_t cut = 255;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
        out.resize(cut);
    }
    // After the cut, which may leave a dot or a blank at the end.
    dropTrailingDotsAndBlanks(out);
    out = trimmed(out);
    if (out == "." || out == "..") out.clear();
    return out.empty() ? "file" : out;
}
