/*
 * Builds box frames byte by byte whose length field and checksum agree with their content, so that
 * a reader gets past those checks and fails on the content itself. Each damaged body is assembled
 * from a key part and a value part, the value encrypted when a cipher is given, and then wrapped
 * by the same framing function.
 */
#include "support/box_frames.h"

#include "core/db/box_cipher.h"

#include <zlib.h>

namespace BoxFrames {
namespace {

// Little-endian: 17 is written as 11 00 00 00.
void appendU32(QByteArray& out, quint32 v) {
    for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xff));
}

// Kind byte 1, one length byte, then the text: "k" becomes 01 01 6b.
QByteArray textKey(const char *key) {
    const QByteArray k(key);
    return QByteArray(1, char(1)) + char(k.size()) + k;
}

QByteArray value(const QByteArray& encoded, const BoxCipher *cipher) {
    return cipher ? cipher->encrypt(encoded.constData(), encoded.size()) : encoded;
}

}  // namespace

// Written out by hand, so a new kind has to be added here as well as in both switches.
QList<Undecodable> allKinds() {
    return {Undecodable::NoKeyKind,      Undecodable::UnknownKeyKind, Undecodable::TextKeyOverrun,
            Undecodable::IntKeyCutShort, Undecodable::NotText,        Undecodable::LengthOverrun,
            Undecodable::BadPadding,     Undecodable::PartialBlock};
}

const char *nameOf(Undecodable kind) {
    switch (kind) {
        case Undecodable::NoKeyKind:
            return "no key kind";
        case Undecodable::UnknownKeyKind:
            return "unknown key kind";
        case Undecodable::TextKeyOverrun:
            return "text key overrun";
        case Undecodable::IntKeyCutShort:
            return "integer key cut short";
        case Undecodable::NotText:
            return "value not text";
        case Undecodable::LengthOverrun:
            return "text length overrun";
        case Undecodable::BadPadding:
            return "bad padding";
        case Undecodable::PartialBlock:
            return "partial block";
    }
    return "";
}

QByteArray frame(const QByteArray& body, std::uint32_t seed) {
    QByteArray out;
    // The length counts itself and the checksum: a body of 9 bytes gives 17.
    appendU32(out, quint32(4 + body.size() + 4));
    out.append(body);
    // The checksum covers the length field too, so it is taken after that is written.
    const auto sum =
        crc32(seed, reinterpret_cast<const Bytef *>(out.constData()), uInt(out.size()));
    appendU32(out, quint32(sum));
    return out;
}

QByteArray undecodable(Undecodable kind, const BoxCipher *cipher) {
    const std::uint32_t seed = cipher ? cipher->keyCheckValue() : 0;
    // Type 4, length 1, then the letter. The explicit size of 5 is needed because the literal
    // holds zero bytes, where a plain C string would end.
    const QByteArray goodText = QByteArray("\x04\x01\x00\x00\x00", 5) + 'v';
    QByteArray body;
    switch (kind) {
        case Undecodable::NoKeyKind:
            break;
        case Undecodable::UnknownKeyKind:
            body = QByteArray(1, char(7)) + value(goodText, cipher);
            break;
        case Undecodable::TextKeyOverrun:
            // The key claims 200 bytes and five follow.
            body = QByteArray(1, char(1)) + char(200) + "short";
            break;
        case Undecodable::IntKeyCutShort:
            body = QByteArray(1, char(0)) + "ab";
            break;
        case Undecodable::NotText:
            body = textKey("k") + value(QByteArray("\x09\x01\x00\x00\x00", 5) + 'v', cipher);
            break;
        case Undecodable::LengthOverrun:
            // The length says 9 while a single byte of text follows.
            body = textKey("k") + value(QByteArray("\x04\x09\x00\x00\x00", 5) + 'v', cipher);
            break;
        case Undecodable::BadPadding:
            if (cipher) {
                // CBC: changing the IV changes the first block's plaintext at will.
                // One block holds the 6 encoded bytes and 10 pad bytes of 10;
                // a last byte of 0 is no valid padding.
                QByteArray v = cipher->encrypt(goodText.constData(), goodText.size());
                // Byte 15 is the last of the 16-byte IV at the front of the output, so the XOR
                // turns the last pad byte from 10 into 0.
                v[15] = char(quint8(v[15]) ^ 10);
                body = textKey("k") + v;
            } else {
                body = textKey("k") + "x";
            }
            break;
        case Undecodable::PartialBlock:
            if (cipher) {
                // Keeps the IV and 9 bytes of the 16-byte block after it.
                body = textKey("k") +
                       cipher->encrypt(goodText.constData(), goodText.size()).left(16 + 9);
            } else {
                body = textKey("k") + QByteArray("\x04\x00\x00", 3);
            }
            break;
    }
    return frame(body, seed);
}

}  // namespace BoxFrames
