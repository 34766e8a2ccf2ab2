// text_decoding.h: the text of a file of bytes as the program reads every text file: UTF-16 after
// its byte-order mark, else UTF-8 where the bytes are UTF-8 and Windows-1252 where they are not,
// with the lines that hold such bytes named for the user.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <vector>

namespace korvane::platform::runtime {

// Text files: UTF-16 after its byte-order mark; else UTF-8 with or without BOM, any byte that is
// not UTF-8 read as its Windows-1252 character, `note` (when given) naming the lines that hold
// such bytes; a file with no UTF-8 beyond ASCII in it is Windows-1252 throughout.
QString decodeText(QByteArrayView bytes, QString* note = nullptr);

inline constexpr QByteArrayView kUtf8Bom("\xEF\xBB\xBF");

// Each byte as its Windows-1252 character.
QString fromCp1252(QByteArrayView view);
// UTF-8 where the bytes are, each byte that is not as its Windows-1252 character.
QString fromMixedUtf8(QByteArrayView view);

// The length of the well-formed UTF-8 sequence at p (1 for ASCII); 0 when the bytes there
// are none, -(length) when they begin one that `end` cuts. Inline: readers call it per byte.
inline int utf8SequenceAt(const char* p, const char* end) {
    const auto b = static_cast<unsigned char>(*p);
    if (b < 0x80) return 1;
    int length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the bounds of the second byte
    if (b >= 0xC2 && b <= 0xDF)
        length = 2;
    else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        if (b == 0xE0) low = 0xA0;
        if (b == 0xED) high = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else
        return 0;
    for (int k = 1; k < length; ++k) {
        if (p + k >= end) return -length;
        const auto c = static_cast<unsigned char>(p[k]);
        if (k == 1 ? (c < low || c > high) : (c & 0xC0) != 0x80) return 0;
    }
    return length;
}

// How the bytes of a text read as UTF-8, with the lines (counted from `firstLine` at every CR,
// LF or CR LF) that hold bytes that are not: a text with no well-formed sequence beyond ASCII
// and some bytes that are none is Windows-1252 throughout.
class Utf8Judge {
public:
    explicit Utf8Judge(int64_t firstLine) : m_line(firstLine) {}
    // The next bytes; `last` when the text ends with them. The bytes of a sequence the block
    // cuts are kept for the next one.
    void add(QByteArrayView block, bool last);
    bool valid() const { return m_badCount == 0; }
    // Some bytes are not UTF-8, but others are: UTF-8 with those bytes read as Windows-1252.
    bool mixed() const { return m_badCount > 0 && m_multibyte; }
    // What the user is told of a mixed text; empty for any other.
    QString note() const;

private:
    static constexpr size_t kNamed = 10;
    int64_t m_line;
    bool m_afterCr = false;
    bool m_multibyte = false;
    int64_t m_badCount = 0;
    int64_t m_lastBad = 0;
    std::vector<int64_t> m_badLines;
    QByteArray m_carry;
};

// UTF-16 text with each half of a surrogate pair that has no other half as U+FFFD: what the
// text is in UTF-8.
QString pairedSurrogates(QString text);

// The byte order of a UTF-16 text with its mark: FF FE little-endian, FE FF big-endian.
enum class Utf16Order { None, Little, Big };
Utf16Order utf16Order(QByteArrayView head);

}  // namespace korvane::platform::runtime
