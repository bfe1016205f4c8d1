#pragma once

#include <QtGlobal>

#include <cstdint>

// The CRC-32 of the box files' frames: zlib's crc32 (reflected polynomial
// 0xEDB88320), continued from crc as zlib continues it. Opening a store
// checks every frame of every box, so on processors with carry-less
// multiplication it folds 64 bytes at a time; elsewhere it is zlib's.
namespace FrameCrc {

[[nodiscard]] std::uint32_t update(std::uint32_t crc, const char *data, qsizetype size);

// zlib's own, for comparison and for processors without the instructions.
[[nodiscard]] std::uint32_t updateTable(std::uint32_t crc, const char *data, qsizetype size);

// Whether update() folds with carry-less multiplication on this processor.
[[nodiscard]] bool folds();

}  // namespace FrameCrc
