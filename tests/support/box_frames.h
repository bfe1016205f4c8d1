#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

class BoxCipher;

// Frames whose checksum is right but whose content the box format cannot
// decode, one of each kind, as a damaged writer or another program might
// leave them in a data file.
namespace BoxFrames {

enum class Undecodable {
    NoKeyKind,       // the frame ends after its length field
    UnknownKeyKind,  // key kind 7
    TextKeyOverrun,  // the key's byte count runs past the frame
    IntKeyCutShort,  // an integer key of two bytes
    NotText,         // value type 9 instead of text
    LengthOverrun,   // the text's byte count runs past the value
    BadPadding,      // encrypted value whose padding is wrong (plain: value of one byte)
    PartialBlock,    // encrypted value that is not whole blocks (plain: empty text header)
};

[[nodiscard]] QList<Undecodable> allKinds();
[[nodiscard]] const char *nameOf(Undecodable kind);

// length, body and checksum under seed (the key check value, or 0 in a plain box).
[[nodiscard]] QByteArray frame(const QByteArray& body, std::uint32_t seed);
// A frame of the given kind under cipher (a plain box when null).
[[nodiscard]] QByteArray undecodable(Undecodable kind, const BoxCipher *cipher);

}  // namespace BoxFrames
