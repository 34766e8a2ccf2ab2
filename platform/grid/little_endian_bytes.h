// little_endian_bytes.h: a byte buffer that appends numbers in little-endian order.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_PLATFORM_GRID_LITTLE_ENDIAN_BYTES_H
#define KORVANE_PLATFORM_GRID_LITTLE_ENDIAN_BYTES_H

#include <QByteArray>
#include <QtEndian>
#include <cstdint>
#include <cstring>

namespace korvane::platform::grid {

// The binary workbook formats store every number least significant byte first.
class LittleEndianBytes {
public:
    void u8(uint8_t v) { m_bytes.append(char(v)); }
    void u16(uint16_t v) { put(v); }
    void u32(uint32_t v) { put(v); }
    void i32(int32_t v) { put(v); }
    void f64(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        put(bits);
    }
    void raw(const QByteArray& b) { m_bytes.append(b); }
    const QByteArray& data() const { return m_bytes; }
    qsizetype size() const { return m_bytes.size(); }
    bool isEmpty() const { return m_bytes.isEmpty(); }
    void clear() { m_bytes.clear(); }

private:
    template <typename T>
    void put(T v) {
        const T le = qToLittleEndian(v);
        m_bytes.append(reinterpret_cast<const char*>(&le), sizeof le);
    }
    QByteArray m_bytes;
};

}  // namespace korvane::platform::grid

#endif  // KORVANE_PLATFORM_GRID_LITTLE_ENDIAN_BYTES_H
