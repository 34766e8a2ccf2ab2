// Reading one stream of a compound file and walking the worksheets of a BIFF workbook stream.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/grid/ole2_reader.h"

#include <QCoreApplication>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace korvane::platform::grid {

namespace {

constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr size_t kMaxCensusCells = size_t(1) << 24;

uint16_t u16(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<uint16_t>(b.constData() + at);
}
uint32_t u32(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<uint32_t>(b.constData() + at);
}

class Compound {
public:
    explicit Compound(const QByteArray& file) : m_file(file) {}

    bool open() {
        if (m_file.size() < 512) return false;
        static const char signature[8] = {char(0xD0), char(0xCF), char(0x11), char(0xE0),
                                          char(0xA1), char(0xB1), char(0x1A), char(0xE1)};
        if (std::memcmp(m_file.constData(), signature, 8) != 0) return false;
        const uint16_t shift = u16(m_file, 30);
        if (shift != 9 && shift != 12) return false;
        if (u16(m_file, 32) != 6) return false;
        m_sectorSize = qsizetype(1) << shift;
        // Compound files are whole sectors; a cut one is damaged.
        if (m_file.size() % m_sectorSize != 0 && m_file.size() % 512 != 0) return false;
        m_sectors = uint32_t((m_file.size() - m_sectorSize + m_sectorSize - 1) / m_sectorSize);
        if (m_file.size() < m_sectorSize) return false;
        const uint32_t fatSectors = u32(m_file, 44);
        if (fatSectors > m_sectors) return false;
        // The FAT sector numbers: 109 in the header, the rest in the DIFAT chain.
        std::vector<uint32_t> fatList;
        for (uint32_t k = 0; k < 109 && fatList.size() < fatSectors; ++k)
            fatList.push_back(u32(m_file, 76 + k * 4));
        uint32_t difat = u32(m_file, 68);
        const qsizetype perSector = m_sectorSize / 4;
        for (uint32_t guard = 0; fatList.size() < fatSectors; ++guard) {
            if (guard > m_sectors || difat >= m_sectors) return false;
            const qsizetype at = offsetOf(difat);
            if (at < 0) return false;
            for (qsizetype k = 0; k < perSector - 1 && fatList.size() < fatSectors; ++k)
                fatList.push_back(u32(m_file, at + k * 4));
            difat = u32(m_file, at + (perSector - 1) * 4);
        }
        m_fat.reserve(size_t(fatSectors) * size_t(perSector));
        for (uint32_t s : fatList) {
            const qsizetype at = offsetOf(s);
            if (at < 0) return false;
            for (qsizetype k = 0; k < perSector; ++k) m_fat.push_back(u32(m_file, at + k * 4));
        }
        if (!chainBytes(m_fat, u32(m_file, 48), -1, m_directory, m_sectorSize, nullptr))
            return false;
        if (m_directory.size() < 128 || m_directory[66] != 5) return false;
        // Every entry has a known type and a name that fits its field.
        for (qsizetype at = 0; at + 128 <= m_directory.size(); at += 128) {
            const uint8_t type = uint8_t(m_directory[at + 66]);
            const uint16_t length = u16(m_directory, at + 64);
            if (type != 0 && type != 1 && type != 2 && type != 5) return false;
            if (type != 0 && (length < 2 || length > 64 || length % 2)) return false;
        }
        m_cutoff = u32(m_file, 56);
        const uint32_t miniFatSectors = u32(m_file, 64);
        if (miniFatSectors > m_sectors) return false;
        if (miniFatSectors) {
            QByteArray miniFat;
            if (!chainBytes(m_fat, u32(m_file, 60), qsizetype(miniFatSectors) * m_sectorSize,
                            miniFat, m_sectorSize, nullptr))
                return false;
            for (qsizetype k = 0; k + 4 <= miniFat.size(); k += 4)
                m_miniFat.push_back(u32(miniFat, k));
        }
        return true;
    }

    bool stream(const QStringList& names, QByteArray& out) {
        const qsizetype entries = m_directory.size() / 128;
        for (const QString& wanted : names) {
            for (qsizetype e = 1; e < entries; ++e) {
                const qsizetype at = e * 128;
                if (m_directory[at + 66] != 2) continue;
                const uint16_t length = u16(m_directory, at + 64);
                if (length < 2 || length > 64 || length % 2) continue;
                QString name;
                for (qsizetype k = 0; k + 2 < length; k += 2)
                    name += QChar(char16_t(u16(m_directory, at + k)));
                if (name.compare(wanted, Qt::CaseInsensitive) != 0) continue;
                const uint32_t start = u32(m_directory, at + 116);
                const uint32_t size = u32(m_directory, at + 120);
                if (qsizetype(size) > m_file.size()) return false;
                if (size >= m_cutoff)
                    return chainBytes(m_fat, start, size, out, m_sectorSize, nullptr);
                // A small stream lies in the mini stream, which the root entry holds.
                QByteArray ministream;
                const uint32_t rootSize = u32(m_directory, 120);
                if (qsizetype(rootSize) > m_file.size()) return false;
                if (!chainBytes(m_fat, u32(m_directory, 116), rootSize, ministream, m_sectorSize,
                                nullptr))
                    return false;
                return chainBytes(m_miniFat, start, size, out, 64, &ministream);
            }
        }
        return false;
    }

private:
    qsizetype offsetOf(uint32_t sector) const {
        if (sector >= m_sectors) return -1;
        const qsizetype at = m_sectorSize * (qsizetype(sector) + 1);
        return at + m_sectorSize <= m_file.size() ? at : -1;
    }

    // Follows a chain of the table from start; size -1 reads to the chain's end. From the mini
    // stream when ministream is given, else from the file's sectors.
    bool chainBytes(const std::vector<uint32_t>& table, uint32_t start, qsizetype size,
                    QByteArray& out, qsizetype unit, const QByteArray* ministream) const {
        out.clear();
        if (size == 0) return true;
        // A sound chain visits each sector once, which bounds a looping one.
        const size_t limit = ministream ? size_t(ministream->size() / unit) : size_t(m_sectors);
        uint32_t s = start;
        for (size_t guard = 0; s != kEndOfChain; ++guard) {
            if (guard >= limit || s >= table.size()) return false;
            if (ministream) {
                const qsizetype at = qsizetype(s) * unit;
                if (at + unit > ministream->size()) return false;
                out.append(ministream->constData() + at, unit);
            } else {
                const qsizetype at = offsetOf(s);
                if (at < 0) return false;
                out.append(m_file.constData() + at, unit);
            }
            if (size >= 0 && out.size() >= size) {
                out.truncate(size);
                return true;
            }
            s = table[s];
        }
        return size < 0;
    }

    const QByteArray& m_file;
    qsizetype m_sectorSize = 512;
    uint32_t m_sectors = 0;
    uint32_t m_cutoff = 4096;
    std::vector<uint32_t> m_fat;
    std::vector<uint32_t> m_miniFat;
    QByteArray m_directory;
};

}  // namespace

bool readCompoundStream(const QByteArray& file, const QStringList& names, QByteArray& out) {
    Compound c(file);
    return c.open() && c.stream(names, out);
}

bool biffStreamWellFormed(const QByteArray& stream) {
    if (stream.size() < 8 || u16(stream, 0) != 0x0809 || u16(stream, 2) < 4) return false;
    const uint16_t version = u16(stream, 4);
    if (version != 0x0500 && version != 0x0600) return false;
    const bool biff8 = version == 0x0600;
    // Whether a text of count characters (flags byte first in BIFF 8) fits from at to the end.
    auto textFits = [&](qsizetype at, qsizetype end, qsizetype count, bool hasFlags) {
        if (!hasFlags) return at + count <= end;
        if (at + 1 > end) return false;
        const uint8_t flags = uint8_t(stream[at]);
        return at + 1 + count * ((flags & 1) ? 2 : 1) <= end;
    };
    for (qsizetype at = 0; at < stream.size();) {
        if (at + 4 > stream.size()) return false;
        const uint16_t type = u16(stream, at), size = u16(stream, at + 2);
        const qsizetype d = at + 4, end = d + size;
        if (end > stream.size()) return false;
        bool ok = true;
        switch (type) {
            case 0x0809:
                ok = size >= 4 && u16(stream, d) == version;
                break;
            case 0x0085:
                ok = size >= 7 && textFits(d + 7, end, uint8_t(stream[d + 6]), biff8);
                break;
            case 0x0031:
                ok = size >= 15 && textFits(d + 15, end, uint8_t(stream[d + 14]), biff8);
                break;
            case 0x041E:
                ok = biff8 ? (size >= 4 && textFits(d + 4, end, u16(stream, d + 2), true))
                           : (size >= 3 && textFits(d + 3, end, uint8_t(stream[d + 2]), false));
                break;
            case 0x0204:
                ok = size >= 8 && textFits(d + 8, end, u16(stream, d + 6), biff8);
                break;
            default:
                break;
        }
        if (!ok) return false;
        at = end;
        // The worksheets' records are the census's to judge: it reads past their damage.
        if (type == 0x000A) break;
    }
    return true;
}

namespace {

QString tr(const char* text) { return QCoreApplication::translate("WorkbookFile", text); }

// The record types a worksheet may hold: BIFF 5 and 8 number them in these blocks. Anything
// else (zeroed bytes give type 0) is not a record.
bool plausibleRecordType(uint16_t type) {
    return (type >= 0x0001 && type < 0x0300) || (type >= 0x0400 && type < 0x0500) ||
           (type >= 0x0800 && type < 0x0900) || (type >= 0x1000 && type < 0x1100);
}

// The fixed part of a cell record that has one; 0 for the others. A record longer than its
// fixed part is read for that part: writers may add bytes (LibreOffice writes BOOLERR in 9).
uint16_t fixedCellSize(uint16_t type) {
    switch (type) {
        case 0x0203:  // NUMBER
            return 14;
        case 0x027E:  // RK
        case 0x00FD:  // LABELSST
            return 10;
        case 0x0205:  // BOOLERR
            return 8;
        case 0x0201:  // BLANK
            return 6;
        default:
            return 0;
    }
}

// The records that belong among a worksheet's cells: rows, cells, what follows a formula, and
// the row block index. Any other between two cells is a cell record whose type was damaged.
bool cellTableRecord(uint16_t type) {
    switch (type) {
        case 0x0208:  // ROW
        case 0x00D7:  // DBCELL
        case 0x0006:  // FORMULA
        case 0x0206:  // FORMULA of older versions, which some writers keep
        case 0x0406:
        case 0x0201:  // BLANK
        case 0x00BE:  // MULBLANK
        case 0x0203:  // NUMBER
        case 0x027E:  // RK
        case 0x00BD:  // MULRK
        case 0x0205:  // BOOLERR
        case 0x00FD:  // LABELSST
        case 0x0204:  // LABEL
        case 0x00D6:  // RSTRING
        case 0x0207:  // STRING
        case 0x04BC:  // SHRFMLA
        case 0x0221:  // ARRAY
        case 0x0236:  // TABLE
        case 0x005E:  // UNCALCED
        case 0x01C2:  // EntExU2
        case 0x003C:  // CONTINUE
            return true;
        default:
            return false;
    }
}

// The records that hold cells, from the first of which on the walk is among the cells.
bool holdsCells(uint16_t type) {
    return fixedCellSize(type) != 0 || type == 0x0006 || type == 0x0206 || type == 0x0406 ||
           type == 0x00BE || type == 0x00BD || type == 0x0204 || type == 0x00D6;
}

// Whether a record among the cells has a size its type can have; those of a fixed size are
// checked on their own.
bool soundSize(uint16_t type, uint16_t size) {
    switch (type) {
        case 0x0208:  // ROW
            return size == 16;
        case 0x00BD:  // MULRK: row, first column, (format, RK) each, last column
            return size >= 12 && (size - 6) % 6 == 0;
        case 0x00BE:  // MULBLANK
            return size >= 8 && size % 2 == 0;
        case 0x0204:  // LABEL
        case 0x00D6:  // RSTRING
            return size >= 8;
        case 0x0006:  // FORMULA
            return size >= 20;
        default:
            return true;
    }
}

// The bytes a writer may add to a fixed-size cell record: fewer than a record header, so that
// no record can hide among them.
constexpr uint16_t kMaxCellPadding = 3;

// Whether the bytes from at to end are whole records of types a worksheet may hold: what a
// fixed-size record whose length was damaged has taken in.
bool wholeRecords(const QByteArray& stream, qsizetype at, qsizetype end) {
    if (at + 4 > end) return false;
    while (at < end) {
        if (at + 4 > end) return false;
        const uint16_t type = u16(stream, at), size = u16(stream, at + 2);
        if (!plausibleRecordType(type) || at + 4 + size > end) return false;
        at += 4 + size;
    }
    return true;
}

// Whether a record of the type and size can follow a sound record, as far as its header
// shows: a fixed-size cell record holds its fixed part and at most a writer's padding.
bool plausibleHeader(uint16_t type, uint16_t size) {
    const uint16_t fixed = fixedCellSize(type);
    return plausibleRecordType(type) &&
           (fixed == 0 || (size >= fixed && size <= fixed + kMaxCellPadding));
}

// Whether the record at is a cell record (or a ROW) whose contents agree with its length, so
// that a walk that lost its place after damage may go on from it: the first one after the
// damage is taken whatever its type, and none is skipped for a later one.
bool resumableRecord(const QByteArray& stream, qsizetype at, bool biff8) {
    const uint16_t type = u16(stream, at), size = u16(stream, at + 2);
    const qsizetype d = at + 4;
    if (!plausibleHeader(type, size)) return false;
    if (fixedCellSize(type) != 0) return u16(stream, d + 2) <= 255;
    switch (type) {
        case 0x0208:  // ROW: row, first column, column after the last, ...
            return size == 16 && u16(stream, d + 2) <= u16(stream, d + 4) &&
                   u16(stream, d + 4) <= 256;
        case 0x00BD:    // MULRK: row, first column, (format, RK) each, last column
        case 0x00BE: {  // MULBLANK: row, first column, format each, last column
            const int each = type == 0x00BD ? 6 : 2;
            if (size < 6 + each || (size - 6) % each != 0) return false;
            const int first = u16(stream, d + 2), last = u16(stream, d + size - 2);
            return last <= 255 && last == first + (size - 6) / each - 1;
        }
        case 0x0204: {  // LABEL: its text fills the record
            if (size < 8 || u16(stream, d + 2) > 255) return false;
            const int count = u16(stream, d + 6);
            if (!biff8) return size == 8 + count;
            if (size < 9) return false;
            const uint8_t flags = uint8_t(stream[d + 8]);
            return (flags & 0xFE) == 0 && size == 9 + count * ((flags & 1) ? 2 : 1);
        }
        case 0x0006:  // FORMULA: its tokens inside the record
            return size >= 22 && u16(stream, d + 2) <= 255 && 22 + u16(stream, d + 20) <= size;
        default:
            return false;
    }
}

// Whether a CONTINUE may follow a record of the type and size: records that run on in
// CONTINUE records (a formula's long text result, drawings, text boxes, pictures, the
// background bitmap, the printer settings, shared features), a CONTINUE itself, and any record
// filled to the largest size.
bool mayContinue(uint16_t type, uint16_t size, bool biff8) {
    switch (type) {
        case 0x003C:  // CONTINUE
        case 0x0207:  // STRING
        case 0x00EC:  // MSODRAWING
        case 0x00ED:  // MSODRAWINGSELECTION
        case 0x005D:  // OBJ
        case 0x01B6:  // TXO
        case 0x007F:  // IMDATA
        case 0x00E9:  // BITMAP
        case 0x004D:  // PLS
        case 0x0867:  // FEATHEADR
        case 0x0868:  // FEAT
        case 0x0871:  // FEATHEADR11
        case 0x0872:  // FEAT11
            return true;
        default:
            return size >= (biff8 ? 8224 : 2080);
    }
}

// Whether a STRING record holds all of its text, so that no CONTINUE can follow it.
bool wholeText(const QByteArray& stream, qsizetype d, uint16_t size, bool biff8) {
    if (size < 3) return false;
    const qsizetype count = u16(stream, d);
    if (!biff8) return 2 + count <= size;
    return 3 + count * ((uint8_t(stream[d + 2]) & 1) ? 2 : 1) <= size;
}

QString recordName(uint16_t type) {
    switch (type) {
        case 0x0203:
            return QStringLiteral("NUMBER");
        case 0x027E:
            return QStringLiteral("RK");
        case 0x00FD:
            return QStringLiteral("LABELSST");
        case 0x0205:
            return QStringLiteral("BOOLERR");
        case 0x0208:
            return QStringLiteral("ROW");
        case 0x00BD:
            return QStringLiteral("MULRK");
        case 0x00BE:
            return QStringLiteral("MULBLANK");
        case 0x0204:
            return QStringLiteral("LABEL");
        case 0x00D6:
            return QStringLiteral("RSTRING");
        case 0x0006:
            return QStringLiteral("FORMULA");
        default:
            return QStringLiteral("BLANK");
    }
}

// Where the sheets' records start, in the order of the sheet list: they follow the globals
// one after another, each from its BOF to its EOF (a chart inside a worksheet has its own pair
// within). Empty unless the records walk whole from the globals to the last sheet's EOF and
// hold as many sheets as the list: the order then tells where a sheet is that the list gives
// a wrong offset.
std::vector<qsizetype> sheetStarts(const QByteArray& stream, qsizetype globalsEnd, size_t count,
                                   uint16_t version) {
    std::vector<qsizetype> starts;
    qsizetype at = globalsEnd;
    while (starts.size() < count) {
        if (at + 8 > stream.size() || u16(stream, at) != 0x0809 || u16(stream, at + 4) != version)
            return {};
        starts.push_back(at);
        int depth = 0;
        do {
            if (at + 4 > stream.size()) return {};
            const uint16_t type = u16(stream, at), size = u16(stream, at + 2);
            if (!plausibleRecordType(type) || at + 4 + size > stream.size()) return {};
            if (type == 0x0809) ++depth;
            if (type == 0x000A) --depth;
            at += 4 + size;
        } while (depth > 0);
    }
    return starts;
}

}  // namespace

std::vector<BiffSheetCensus> biffCellCensus(const QByteArray& stream,
                                            const BiffRecordVisitor& visit) {
    auto header = [&](qsizetype at, uint16_t& type, uint16_t& size) {
        if (at < 0 || at + 4 > stream.size()) return false;
        type = u16(stream, at);
        size = u16(stream, at + 2);
        return at + 4 + size <= stream.size();
    };
    uint16_t type = 0, size = 0;
    if (!header(0, type, size) || type != 0x0809 || size < 4) return {};
    const uint16_t version = u16(stream, 4);
    const bool biff8 = version == 0x0600;
    // The sheet list, every kind of sheet: each has its records in the stream after the
    // globals, in the order of the list.
    struct Listed {
        uint32_t offset;
        bool worksheet;
    };
    std::vector<Listed> listed;
    int64_t sharedTexts = -1;              // the count the SST states; -1 without one
    qsizetype globalsEnd = stream.size();  // past the globals' EOF
    for (qsizetype at = 0; header(at, type, size); at += 4 + size) {
        if (type == 0x000A) {
            globalsEnd = at + 4 + size;
            break;
        }
        if (type == 0x0085 && size >= 6) {
            listed.push_back({u32(stream, at + 4), stream[at + 4 + 5] == 0});
            if (listed.size() > 65535) return {};
        }
        if (type == 0x00FC && size >= 8) sharedTexts = u32(stream, at + 8);
    }
    const std::vector<qsizetype> starts = sheetStarts(stream, globalsEnd, listed.size(), version);
    // A cell record whose contents agree with its length, followed by another record: where a
    // walk that lost its place may go on.
    auto soundCellAt = [&](qsizetype at) {
        uint16_t t = 0, n = 0, next = 0, nextSize = 0;
        return header(at, t, n) && resumableRecord(stream, at, biff8) &&
               header(at + 4 + n, next, nextSize) && plausibleHeader(next, nextSize);
    };
    auto worksheetAt = [&](qsizetype at) {
        uint16_t t = 0, n = 0;
        return at >= globalsEnd && header(at, t, n) && t == 0x0809 && n >= 4 &&
               u16(stream, at + 4) == version && u16(stream, at + 6) == 0x0010;
    };
    // Where each worksheet's records are: at the offset the list gives, when a worksheet
    // starts there that no other sheet of the list is given (or that the order of the sheets
    // gives it); else where the order of the sheets puts it, when that is a worksheet no other
    // sheet has.
    std::vector<qsizetype> placed(listed.size(), -1);
    std::vector<bool> moved(listed.size(), false);
    std::unordered_map<uint32_t, int> given;  // how many sheets the list gives each offset
    for (const Listed& l : listed) ++given[l.offset];
    std::unordered_set<qsizetype> taken;
    for (size_t k = 0; k < listed.size(); ++k) {
        if (!listed[k].worksheet || !worksheetAt(listed[k].offset)) continue;
        const bool shared = given[listed[k].offset] > 1;
        if (!shared || (!starts.empty() && starts[k] == qsizetype(listed[k].offset))) {
            placed[k] = listed[k].offset;
            taken.insert(placed[k]);
        }
    }
    for (size_t k = 0; k < listed.size(); ++k) {
        if (!listed[k].worksheet || placed[k] >= 0 || starts.empty()) continue;
        if (worksheetAt(starts[k]) && taken.insert(starts[k]).second) {
            placed[k] = starts[k];
            moved[k] = true;
        }
    }
    size_t total = 0;
    std::vector<BiffSheetCensus> sheets;
    for (size_t listIndex = 0; listIndex < listed.size(); ++listIndex) {
        if (!listed[listIndex].worksheet) continue;
        BiffSheetCensus census;
        qsizetype at = placed[listIndex];
        if (at < 0) {
            census.unreachable = true;
            census.reason = tr("its sheet list does not lead to the records of a worksheet");
            census.damage.push_back({-1, -1});
            sheets.push_back(std::move(census));
            continue;
        }
        census.relocated = moved[listIndex];
        header(at, type, size);
        int32_t lastRow = -1;
        bool lost = false;
        bool amongCells = false;
        // A record that has no place among the cells, seen since the last cell: damage when
        // another cell follows it, the end of the cell table when none does.
        bool strayRecord = false;
        int32_t rowBeforeStray = -1;
        bool afterFormula = false;
        bool previousContinues = false;
        // Damage that a record's own length steps over: the walk keeps its place.
        auto damagedInPlace = [&](const QString& why) {
            if (census.reason.isEmpty()) census.reason = why;
            // Damage upon damage with no cell between is one stretch.
            if (census.damage.empty() || census.damage.back().firstRowAfter >= 0)
                census.damage.push_back({lastRow, -1});
        };
        auto damaged = [&](const QString& why) {
            damagedInPlace(why);
            lost = true;
        };
        auto nextSheetAt = [&](qsizetype p) {
            uint16_t t = 0, n = 0;
            return header(p, t, n) && t == 0x0809 && n >= 4;
        };
        for (at += 4 + size; at < stream.size();) {
            if (lost) {
                // Byte by byte to the next sound cell record, within this sheet.
                while (at < stream.size() && !soundCellAt(at) && !nextSheetAt(at)) ++at;
                if (at >= stream.size() || nextSheetAt(at)) break;
                lost = false;
            }
            if (at + 4 > stream.size()) {
                damaged(tr("a record runs past the end of the workbook"));
                break;
            }
            type = u16(stream, at);
            size = u16(stream, at + 2);
            if (at + 4 + size > stream.size()) {
                // A damaged length: the records after it are still there to be read.
                const uint16_t fixed = fixedCellSize(type);
                damaged(fixed != 0 ? tr("a %1 cell record has %2 bytes instead of %3")
                                         .arg(recordName(type))
                                         .arg(size)
                                         .arg(fixed)
                                   : tr("a record runs past the end of the workbook"));
                ++at;
                continue;
            }
            if (type == 0x000A || type == 0x0809) break;
            if (!plausibleRecordType(type)) {
                damaged(tr("it holds bytes that are no record"));
                ++at;
                continue;
            }
            const uint16_t fixed = fixedCellSize(type);
            // Too short to hold its cell, or a length that takes in the records after it: whole
            // ones, or a sound cell record right after its fixed part and a writer's padding.
            auto takesInRecords = [&] {
                if (size - fixed <= kMaxCellPadding) return false;
                if (wholeRecords(stream, at + 4 + fixed, at + 4 + size)) return true;
                for (uint16_t pad = 0; pad <= kMaxCellPadding; ++pad)
                    if (soundCellAt(at + 4 + fixed + pad)) return true;
                return false;
            };
            if (fixed != 0 && (size < fixed || takesInRecords())) {
                damaged(tr("a %1 cell record has %2 bytes instead of %3")
                            .arg(recordName(type))
                            .arg(size)
                            .arg(fixed));
                ++at;
                continue;
            }
            if (!soundSize(type, size)) {
                damaged(tr("a %1 record has %2 bytes, which it cannot have")
                            .arg(recordName(type))
                            .arg(size));
                ++at;
                continue;
            }
            const qsizetype d = at + 4;
            // A cell record whose type became CONTINUE keeps its length: the walk steps over
            // it, and the row it held is named.
            const bool strayContinue = type == 0x003C && !previousContinues;
            // A formula's text result continues only when its characters pass its end.
            previousContinues = mayContinue(type, size, biff8) &&
                                !(type == 0x0207 && wholeText(stream, d, size, biff8));
            if (strayContinue) {
                damagedInPlace(tr("a CONTINUE record follows a record that does not continue"));
                at += 4 + size;
                continue;
            }
            // A text result follows its formula (and the formula's shared, array or table
            // record); anywhere else a STRING record is a cell record whose type was damaged.
            const bool strayText = type == 0x0207 && !afterFormula;
            if (type == 0x0006)
                afterFormula = true;
            else if (type != 0x04BC && type != 0x0221 && type != 0x0236)
                afterFormula = false;
            if (!cellTableRecord(type) || strayText) {
                if (amongCells && !strayRecord) {
                    strayRecord = true;
                    rowBeforeStray = lastRow;
                }
            } else if (type == 0x0208 || holdsCells(type)) {
                amongCells = true;
            }
            auto add = [&](int32_t row, int32_t column) {
                if (!census.damage.empty() && census.damage.back().firstRowAfter < 0)
                    census.damage.back().firstRowAfter = row;
                if (strayRecord) {
                    if (census.reason.isEmpty())
                        census.reason = tr("a record of an unknown type lies among its cells");
                    census.damage.push_back({rowBeforeStray, row});
                    strayRecord = false;
                }
                lastRow = row;
                census.cells.push_back({row, column});
                ++total;
            };
            if (total > kMaxCensusCells) return {};
            switch (type) {
                case 0x0203:
                case 0x027E:
                case 0x0205:
                    add(u16(stream, d), u16(stream, d + 2));
                    break;
                case 0x00FD:
                    add(u16(stream, d), u16(stream, d + 2));
                    // A text the table does not hold reads as an empty cell.
                    if (sharedTexts >= 0 && u32(stream, d + 6) >= sharedTexts) {
                        if (census.reason.isEmpty())
                            census.reason = tr("a text cell refers to a text that does not exist");
                        census.damage.push_back({lastRow, lastRow});
                    }
                    break;
                case 0x0204:  // LABEL
                case 0x00D6:  // RSTRING
                    if (size >= 8) add(u16(stream, d), u16(stream, d + 2));
                    break;
                case 0x0006:  // FORMULA
                    if (size >= 20) add(u16(stream, d), u16(stream, d + 2));
                    break;
                case 0x00BD: {  // MULRK: row, first column, n x (format, RK), last column
                    if (size < 12 || (size - 6) % 6 != 0) break;
                    const int32_t row = u16(stream, d), first = u16(stream, d + 2);
                    for (int32_t k = 0; k < (size - 6) / 6; ++k) add(row, first + k);
                    break;
                }
                default:
                    break;
            }
            if (visit) visit(sheets.size(), type, d, size);
            at += 4 + size;
        }
        // Two records of one cell: a record whose row or column was damaged, which leaves
        // another cell out and may show the wrong value here.
        std::vector<uint64_t> places;
        places.reserve(census.cells.size());
        for (const BiffSheetCensus::Cell& c : census.cells)
            places.push_back(uint64_t(uint32_t(c.row)) << 32 | uint32_t(c.column));
        std::sort(places.begin(), places.end());
        for (size_t k = 1; k < places.size(); ++k) {
            if (places[k] != places[k - 1] || (k >= 2 && places[k] == places[k - 2])) continue;
            const int32_t row = int32_t(places[k] >> 32);
            census.doubled.push_back({row, int32_t(places[k] & 0xFFFFFFFF)});
            census.damage.push_back({row, row});
        }
        sheets.push_back(std::move(census));
    }
    return sheets;
}

}  // namespace korvane::platform::grid
