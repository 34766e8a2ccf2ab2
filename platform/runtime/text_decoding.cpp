// The one decoding of text files' bytes; see text_decoding.h.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/runtime/text_decoding.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <QStringList>

namespace korvane::platform::runtime {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("TextDecoding", text); }

// Windows-1252 characters 0x80-0x9F; the rest of the code page equals Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

}  // namespace

QString fromCp1252(QByteArrayView view) {
    QString text(view.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (char ch : view) {
        const auto b = uchar(ch);
        *out++ = (b >= 0x80 && b < 0xA0) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
    }
    return text;
}

// UTF-8 where the bytes are, each byte that is not as its Windows-1252 character.
QString fromMixedUtf8(QByteArrayView view) {
    QString text;
    text.reserve(view.size());
    const char* p = view.data();
    const char* end = p + view.size();
    while (p < end) {
        const int n = utf8SequenceAt(p, end);
        if (n <= 0) {
            const auto b = uchar(*p++);
            text += (b >= 0x80 && b < 0xA0) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
            continue;
        }
        if (n == 1) {
            text += QLatin1Char(*p++);
            continue;
        }
        char32_t code = uchar(*p) & (0x7F >> n);
        for (int k = 1; k < n; ++k) code = code << 6 | (uchar(p[k]) & 0x3F);
        if (QChar::requiresSurrogates(code)) {
            text += QChar(QChar::highSurrogate(code));
            text += QChar(QChar::lowSurrogate(code));
        } else {
            text += QChar(char16_t(code));
        }
        p += n;
    }
    return text;
}

void Utf8Judge::add(QByteArrayView block, bool last) {
    QByteArray joined;
    if (!m_carry.isEmpty()) {
        joined = m_carry + block.toByteArray();
        block = joined;
        m_carry.clear();
    }
    const char* p = block.data();
    const char* end = p + block.size();
    while (p < end) {
        const auto b = uchar(*p);
        if (b < 0x80) {
            if (b == '\n') {
                if (!m_afterCr) ++m_line;
            } else if (b == '\r') {
                ++m_line;
            }
            m_afterCr = b == '\r';
            ++p;
            continue;
        }
        m_afterCr = false;
        const int n = utf8SequenceAt(p, end);
        if (n < 0 && !last) {
            m_carry = QByteArray(p, end - p);
            return;
        }
        if (n > 1) {
            m_multibyte = true;
            p += n;
            continue;
        }
        if (m_badLines.empty() || m_badLines.back() != m_line) {
            if (m_badLines.size() < kNamed) m_badLines.push_back(m_line);
            if (m_lastBad != m_line) ++m_badCount;
        }
        m_lastBad = m_line;
        ++p;
    }
}

QString Utf8Judge::note() const {
    if (!mixed()) return QString();
    QStringList named;
    for (int64_t line : m_badLines) named << QString::number(line);
    if (m_badCount == 1)
        return tr("Line %1 holds bytes that are not UTF-8, as the rest of the text is: they "
                  "were read as Windows-1252 characters.")
            .arg(named[0]);
    if (m_badCount <= int64_t(kNamed)) {
        const QString lastLine = named.takeLast();
        return tr("Lines %1 and %2 hold bytes that are not UTF-8, as the rest of the text "
                  "is: they were read as Windows-1252 characters.")
            .arg(named.join(QStringLiteral(", ")), lastLine);
    }
    return tr("%1 lines hold bytes that are not UTF-8, as the rest of the text is, the first "
              "of them lines %2: they were read as Windows-1252 characters.")
        .arg(m_badCount)
        .arg(named.join(QStringLiteral(", ")));
}

// UTF-16 text with each half of a surrogate pair that has no other half as U+FFFD: what the
// text is in UTF-8.
QString pairedSurrogates(QString text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

Utf16Order utf16Order(QByteArrayView head) {
    if (head.startsWith("\xFF\xFE")) return Utf16Order::Little;
    if (head.startsWith("\xFE\xFF")) return Utf16Order::Big;
    return Utf16Order::None;
}

QString decodeText(QByteArrayView view, QString* note) {
    if (const Utf16Order order = utf16Order(view); order != Utf16Order::None) {
        QStringDecoder utf16(
            order == Utf16Order::Little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
            QStringDecoder::Flag::Stateless);
        return pairedSurrogates(utf16(view.sliced(2)));
    }
    const QByteArrayView whole = view;
    if (view.startsWith(kUtf8Bom)) view = view.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(view);
    if (!utf8.hasError()) return text;
    // A BOM says the text is UTF-8: with it, its bytes that are not are the exceptions.
    Utf8Judge judge(1);
    judge.add(whole, true);
    if (!judge.valid() && !judge.mixed()) return fromCp1252(view);
    if (note) *note = judge.note();
    return fromMixedUtf8(view);
}

}  // namespace korvane::platform::runtime
