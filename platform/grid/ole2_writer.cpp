// Writing a compound file that holds one stream. The layout is described in FORMAT.md.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/grid/ole2_writer.h"

#include <QtEndian>
#include <cstring>
#include <vector>

namespace korvane::platform::grid {

namespace {

// Builds the whole file in one zero-filled buffer. The entry function first turns the stream's
// length into sector counts, then grows the allocation table until it covers itself, and only then
// fixes the first sector of each region. Sectors run in the order FAT, DIFAT, directory, mini FAT,
// mini stream container, ordinary stream, and regions that are not needed have zero length. The
// FAT, header, directory and data are all written from those numbers, so a change to the order
// must start there.
constexpr uint32_t kFreeSector = 0xFFFFFFFF;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFatSector = 0xFFFFFFFD;
constexpr uint32_t kDifatSector = 0xFFFFFFFC;
// Same value as kFreeSector, but used for links between directory entries, not in sector tables.
constexpr uint32_t kNoStream = 0xFFFFFFFF;
constexpr uint32_t kSectorSize = 512;
constexpr uint32_t kMiniSectorSize = 64;
constexpr uint32_t kMiniStreamCutoff = 4096;
constexpr uint32_t kIdsPerSector = kSectorSize / 4;
// The header's list starts at byte 76 and fills the rest of its 512 bytes: (512 - 76) / 4 = 109.
constexpr uint32_t kHeaderDifatEntries = 109;

// Rounds up, so 100 bytes need two 64-byte sectors and 0 bytes need none.
uint32_t sectorsFor(uint64_t bytes, uint32_t size) { return uint32_t((bytes + size - 1) / size); }

void put16(QByteArray& b, qsizetype at, uint16_t v) { qToLittleEndian(v, b.data() + at); }
void put32(QByteArray& b, qsizetype at, uint32_t v) { qToLittleEndian(v, b.data() + at); }

// One 128-byte directory entry.
QByteArray directoryEntry(const QString& name, uint8_t type, uint32_t child, uint32_t start,
                          uint32_t size) {
    QByteArray e(128, '\0');
    // Set before the early return, because a zero link would point at entry 0, the root, even from
    // an unused entry.
    put32(e, 68, kNoStream);
    put32(e, 72, kNoStream);
    put32(e, 76, kNoStream);
    if (type == 0) return e;
    // 31 UTF-16 units plus a closing zero fill the 64-byte name field. The length stored at 64 is
    // in bytes and counts that zero: 8 characters give 18.
    const QString n = name.left(31);
    for (qsizetype i = 0; i < n.size(); ++i) put16(e, i * 2, n[i].unicode());
    put16(e, 64, uint16_t((n.size() + 1) * 2));
    e[66] = char(type);
    e[67] = 1;  // black
    put32(e, 76, child);
    put32(e, 116, start);
    put32(e, 120, size);
    return e;
}

// A chain of consecutive sectors from first, count long.
void chain(std::vector<uint32_t>& table, uint32_t first, uint32_t count) {
    // With first 3 and count 2, entry 3 holds 4 and entry 4 ends the chain. A count of 0 writes
    // nothing, which lets absent regions pass through.
    for (uint32_t k = 0; k < count; ++k)
        table[first + k] = (k + 1 == count) ? kEndOfChain : first + k + 1;
}

}  // namespace

QByteArray compoundFileWithStream(const QString& streamName, const QByteArray& stream) {
    const uint64_t size = uint64_t(stream.size());
    // A stream of exactly 4096 bytes is already an ordinary one. Readers make the same choice from
    // the stored size and the header's cutoff, so all three must agree.
    const bool mini = size < kMiniStreamCutoff;
    const uint32_t miniSectors = mini ? sectorsFor(size, kMiniSectorSize) : 0;
    const uint32_t miniFatSectors = mini ? sectorsFor(uint64_t(miniSectors) * 4, kSectorSize) : 0;
    const uint32_t containerSectors =
        mini ? sectorsFor(uint64_t(miniSectors) * kMiniSectorSize, kSectorSize) : 0;
    const uint32_t streamSectors = mini ? 0 : sectorsFor(size, kSectorSize);
    const uint32_t contentSectors = 1 + miniFatSectors + containerSectors + streamSectors;

    // The allocation table covers itself and the DIFAT sectors too: grow both until they fit.
    uint32_t fatSectors = 0, difatSectors = 0;
    // Counts only grow from pass to pass, and the loop ends when a pass changes nothing. A
    // 5000-byte stream has 11 content sectors: the first pass asks for one FAT sector, the second
    // counts 12 and still needs one.
    for (;;) {
        const uint32_t total = contentSectors + fatSectors + difatSectors;
        const uint32_t needFat = sectorsFor(total, kIdsPerSector);
        const uint32_t needDifat =
            needFat > kHeaderDifatEntries
                ? sectorsFor(needFat - kHeaderDifatEntries, kIdsPerSector - 1)
                : 0;
        if (needFat == fatSectors && needDifat == difatSectors) break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    const uint32_t firstDifat = fatSectors;
    const uint32_t directory = fatSectors + difatSectors;
    const uint32_t firstMiniFat = directory + 1;
    const uint32_t firstContainer = firstMiniFat + miniFatSectors;
    const uint32_t firstStream = firstContainer + containerSectors;
    const uint32_t totalSectors = firstStream + streamSectors;

    // Entries beyond the last real sector stay marked free, since the table is padded to whole
    // sectors.
    std::vector<uint32_t> fat(size_t(fatSectors) * kIdsPerSector, kFreeSector);
    for (uint32_t k = 0; k < fatSectors; ++k) fat[k] = kFatSector;
    for (uint32_t k = 0; k < difatSectors; ++k) fat[firstDifat + k] = kDifatSector;
    chain(fat, directory, 1);
    chain(fat, firstMiniFat, miniFatSectors);
    chain(fat, firstContainer, containerSectors);
    chain(fat, firstStream, streamSectors);

    // The extra sector is the header. The zero fill also pads the unused tail of the last data
    // sector.
    QByteArray out(qsizetype(kSectorSize) * (qsizetype(totalSectors) + 1), '\0');
    // Header.
    static const char signature[8] = {char(0xD0), char(0xCF), char(0x11), char(0xE0),
                                      char(0xA1), char(0xB1), char(0x1A), char(0xE1)};
    std::memcpy(out.data(), signature, 8);
    put16(out, 24, 0x003E);
    put16(out, 26, 0x0003);
    put16(out, 28, 0xFFFE);
    put16(out, 30, 9);  // 512-byte sectors
    put16(out, 32, 6);  // 64-byte mini sectors
    put32(out, 44, fatSectors);
    put32(out, 48, directory);
    put32(out, 56, kMiniStreamCutoff);
    put32(out, 60, miniFatSectors ? firstMiniFat : kEndOfChain);
    put32(out, 64, miniFatSectors);
    put32(out, 68, difatSectors ? firstDifat : kEndOfChain);
    put32(out, 72, difatSectors);
    // FAT sectors come first in the file, so the k-th one is simply sector k.
    for (uint32_t k = 0; k < kHeaderDifatEntries; ++k)
        put32(out, 76 + k * 4, k < fatSectors ? k : kFreeSector);

    // Sector 0 starts after the header, at byte 512.
    auto sector = [&](uint32_t index) { return qsizetype(kSectorSize) * (qsizetype(index) + 1); };
    for (uint32_t k = 0; k < fat.size(); ++k) put32(out, sector(0) + qsizetype(k) * 4, fat[k]);
    // DIFAT sectors: 127 further FAT sector numbers each, then the next DIFAT sector.
    for (uint32_t d = 0; d < difatSectors; ++d) {
        const qsizetype at = sector(firstDifat + d);
        for (uint32_t k = 0; k < kIdsPerSector - 1; ++k) {
            // The first DIFAT sector continues at FAT sector 109, the second at 236.
            const uint32_t fatIndex = kHeaderDifatEntries + d * (kIdsPerSector - 1) + k;
            put32(out, at + k * 4, fatIndex < fatSectors ? fatIndex : kFreeSector);
        }
        put32(out, at + (kIdsPerSector - 1) * 4,
              d + 1 < difatSectors ? firstDifat + d + 1 : kEndOfChain);
    }
    // Directory: root, the stream, two unused entries.
    QByteArray dir = directoryEntry(QStringLiteral("Root Entry"), 5, 1,
                                    mini && miniSectors ? firstContainer : kEndOfChain,
                                    miniSectors * kMiniSectorSize);
    // A mini stream's start counts 64-byte units inside the root's container, hence 0, while an
    // ordinary start is a file sector.
    dir += directoryEntry(streamName, 2, kNoStream,
                          size == 0 ? kEndOfChain : (mini ? 0 : firstStream), uint32_t(size));
    // Four 128-byte entries fill the directory's single sector exactly.
    dir += directoryEntry(QString(), 0, kNoStream, 0, 0);
    dir += directoryEntry(QString(), 0, kNoStream, 0, 0);
    std::memcpy(out.data() + sector(directory), dir.constData(), size_t(dir.size()));
    if (mini) {
        std::vector<uint32_t> miniFat(size_t(miniFatSectors) * kIdsPerSector, kFreeSector);
        // This chain is numbered in mini sectors from 0, apart from the FAT chain that holds the
        // container together.
        chain(miniFat, 0, miniSectors);
        for (uint32_t k = 0; k < miniFat.size(); ++k)
            put32(out, sector(firstMiniFat) + qsizetype(k) * 4, miniFat[k]);
        std::memcpy(out.data() + sector(firstContainer), stream.constData(), size_t(size));
    } else {
        std::memcpy(out.data() + sector(firstStream), stream.constData(), size_t(size));
    }
    return out;
}

}  // namespace korvane::platform::grid
