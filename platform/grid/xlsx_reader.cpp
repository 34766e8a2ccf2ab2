// Reading Office Open XML workbooks through libzip and Qt's XML stream reader.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/grid/xlsx_reader.h"

#include <zip.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/grid/date_cells.h"
#include "platform/grid/formula.h"

namespace korvane::platform::grid {

namespace {

// Reads the cells, formulas, number formats and column widths of a zipped XML workbook into an
// ImportedBook. readArchive checks the sizes the archive states, then readWorkbook follows the
// relationships to the shared strings and styles, the list of sheets and at last the worksheets,
// because cells refer to strings and styles by index. Archive finds and unpacks parts and keeps
// one running total of bytes, which the streaming PartDevice shares. Problems travel as a thrown
// Damaged up to readArchive, which turns them into a FileResult, and the caller's book is replaced
// only after everything has been read.
constexpr qint64 kMaxPartBytes = qint64(256) << 20;  // one unpacked part
// 1 GiB in all, so four parts of the largest size use up the whole allowance.
constexpr qint64 kMaxTotalBytes = qint64(1) << 30;   // all unpacked parts together

// Thrown when reading cannot go on and caught in readArchive, which sets the text into "The
// spreadsheet workbook is damaged: %1.". The text is therefore a clause without a capital or a
// full stop.
struct Damaged {
    QString what;
};

// The context name is part of the key under which translations are stored, so changing it would
// leave these messages untranslated.
QString tr(const char* text) { return QCoreApplication::translate("WorkbookFile", text); }

QString tooLarge(const QString& part) {
    return tr("the part %1 is larger than any workbook the grid reads").arg(part);
}
QString largerThanStated(const QString& part) {
    return tr("the part %1 unpacks to more bytes than the archive states").arg(part);
}

// One part of the archive as a device, unpacked as the XML reader asks for it, so a large
// worksheet is never held whole. Reading stops at the size the archive states for the part
// and at the size limits.
class PartDevice : public QIODevice {
public:
    // Takes over the opened file and closes it in the destructor. The total is held by reference
    // and belongs to the Archive, so a device must be gone before its Archive is.
    PartDevice(zip_file_t* file, QString name, qint64 stated, qint64& total)
        : m_file(file), m_name(std::move(name)), m_stated(stated), m_total(total) {
        // QIODevice passes reads to readData only once the device is open.
        open(QIODevice::ReadOnly);
    }
    ~PartDevice() override { zip_fclose(m_file); }
    // Unpacking runs forward only, so QIODevice must not expect a size or a seek.
    bool isSequential() const override { return true; }
    // Why reading stopped early; empty when the part was read to its end.
    const QString& failure() const { return m_failure; }

protected:
    qint64 readData(char* data, qint64 size) override {
        // A failure is final: later reads stop here too, so the first reason stays the one that is
        // reported.
        if (!m_failure.isEmpty()) return -1;
        const zip_int64_t n = zip_fread(m_file, data, zip_uint64_t(size));
        if (n < 0) {
            m_failure = tr("the part %1 cannot be unpacked").arg(m_name);
            return -1;
        }
        m_read += n;
        m_total += n;
        // The count is checked after each read, so the chunk that crosses the stated size may
        // already be in the buffer, but returning -1 keeps it from the XML reader.
        if (m_read > m_stated) {
            m_failure = largerThanStated(m_name);
            return -1;
        }
        if (m_read > kMaxPartBytes || m_total > kMaxTotalBytes) {
            m_failure = tooLarge(m_name);
            return -1;
        }
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file_t* m_file;
    QString m_name;
    qint64 m_stated;
    // The Archive's running total, which goes on counting across all the parts it unpacks.
    qint64& m_total;
    qint64 m_read = 0;
    QString m_failure;
};

class Archive {
public:
    explicit Archive(const QString& path) {
        int error = 0;
        // On failure the handle stays null, which isOpen reports; the error code itself is not
        // used.
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    }
    // The zero passed to libzip leaves ownership of the buffer with the caller and nothing is
    // copied, so the byte array must stay alive and unchanged as long as the Archive.
    explicit Archive(const QByteArray& bytes) {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source =
            zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
        if (source) {
            m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
            // An opened archive owns its source and frees it later; only when opening fails does
            // the source still belong to this code.
            if (!m_zip) zip_source_free(source);
        }
        zip_error_fini(&error);
    }
    // Discarding closes the archive without writing anything back.
    ~Archive() {
        if (m_zip) zip_discard(m_zip);
    }
    // A copy would hold the same handle and discard it a second time.
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    bool has(const QString& name) const { return locate(name) >= 0; }

    // The archive's directory states every part's unpacked size: parts of XML that would
    // pass the limits are refused before anything is unpacked.
    void checkStatedSizes() const {
        const zip_int64_t entries = zip_get_num_entries(m_zip, 0);
        qint64 total = 0;
        for (zip_int64_t k = 0; k < entries; ++k) {
            zip_stat_t st;
            // Entries without a stated size are passed over here, and statedSize refuses them if
            // one is ever read.
            if (zip_stat_index(m_zip, zip_uint64_t(k), 0, &st) != 0 || !st.name ||
                !(st.valid & ZIP_STAT_SIZE))
                continue;
            const QString name = QString::fromUtf8(st.name);
            // Pictures and other entries do not count towards the total, so a workbook with many
            // large images is not refused for them. A part with another ending that does get read
            // is still bounded by statedSize.
            if (!name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) &&
                !name.endsWith(QLatin1String(".rels"), Qt::CaseInsensitive))
                continue;
            // Compared as unsigned before the cast below, so a huge stated size cannot turn into a
            // negative number.
            if (st.size > zip_uint64_t(kMaxPartBytes)) throw Damaged{tooLarge(name)};
            total += qint64(st.size);
            if (total > kMaxTotalBytes) throw Damaged{tooLarge(name)};
        }
    }

    // The part to read as a stream.
    std::unique_ptr<PartDevice> stream(const QString& name) {
        const zip_int64_t index = locate(name);
        // This must come before the part is opened: it throws for the negative index of a missing
        // part, which the unsigned cast on the next line would turn into a huge one.
        const qint64 stated = statedSize(name, index);
        zip_file_t* file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        if (!file) throw Damaged{tr("the part %1 cannot be unpacked").arg(name)};
        return std::make_unique<PartDevice>(file, name, stated, m_total);
    }

    // The unpacked part; reading stops at the size the archive states and the size limits.
    QByteArray part(const QString& name) {
        const zip_int64_t index = locate(name);
        const qint64 stated = statedSize(name, index);
        zip_file_t* file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        if (!file) throw Damaged{tr("the part %1 cannot be unpacked").arg(name)};
        QByteArray out;
        char buffer[65536];
        for (;;) {
            const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
            if (n < 0) {
                // The handle has no owning object here, so it is closed by hand before the
                // exception leaves.
                zip_fclose(file);
                throw Damaged{tr("the part %1 cannot be unpacked").arg(name)};
            }
            if (n == 0) break;
            // Checked before appending, so the result never grows past the stated size. As
            // statedSize has already held that size against both limits, no further limit check is
            // needed in the loop.
            if (out.size() + n > stated) {
                zip_fclose(file);
                throw Damaged{largerThanStated(name)};
            }
            out.append(buffer, qsizetype(n));
            m_total += n;
        }
        zip_fclose(file);
        return out;
    }

private:
    // The unpacked size the directory states for the part, within the limits left.
    qint64 statedSize(const QString& name, zip_int64_t index) const {
        // Callers pass the result of locate unchecked; a negative index becomes the message about
        // a missing part here.
        if (index < 0) throw Damaged{tr("the part %1 is missing").arg(name)};
        zip_stat_t st;
        if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            throw Damaged{tr("the part %1 cannot be unpacked").arg(name)};
        // The first comparison also makes the cast in the second one harmless. With 900 MiB
        // already unpacked, 124 MiB are left, so a part stated at 200 MiB is refused although it
        // is below the limit for one part.
        if (st.size > zip_uint64_t(kMaxPartBytes) || qint64(st.size) > kMaxTotalBytes - m_total)
            throw Damaged{tooLarge(name)};
        return qint64(st.size);
    }

    // Part names are compared without regard to case in this format, but an exact match wins when
    // the archive holds both spellings. The result is negative when neither search finds the part.
    zip_int64_t locate(const QString& name) const {
        const QByteArray utf8 = name.toUtf8();
        zip_int64_t index = zip_name_locate(m_zip, utf8.constData(), 0);
        if (index < 0) index = zip_name_locate(m_zip, utf8.constData(), ZIP_FL_NOCASE);
        return index;
    }

    zip_t* m_zip = nullptr;
    // Bytes unpacked so far by part and by all devices from stream. A part read twice counts
    // twice.
    qint64 m_total = 0;
};

// "_x000D_" and the like stand for characters XML cannot carry.
QString decodeEscapes(const QString& text) {
    // Most texts hold no escape, and this spares them the regular expression.
    if (!text.contains(QLatin1String("_x"))) return text;
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype last = 0;
    auto it = escape.globalMatch(text);
    // Matches do not overlap, which is how a literal escape survives: in "_x005F_x000D_" the first
    // match gives "_", the remaining "x000D_" has lost its leading underscore, and the result is
    // the plain text "_x000D_".
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

// To be called after the read loop, since atEnd() is true after an error as well as at the end of
// the document. Without the call a broken part would pass for a short one.
void checkXml(const QXmlStreamReader& xml, const QString& part) {
    if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        throw Damaged{tr("the part %1 is not well-formed XML (%2)").arg(part, xml.errorString())};
    if (xml.hasError()) throw Damaged{tr("the part %1 is cut short").arg(part)};
}

// The folder of a part, for resolving the targets of its relationships.
QString folderOf(const QString& part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

// Gives the archive path of a relationship's target. From "xl/workbook.xml",
// "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", while a leading slash starts at the
// root of the archive. An empty result means that the target climbs out of the archive.
QString resolveTarget(const QString& base, const QString& target) {
    QString path = target.startsWith(u'/') ? target.mid(1) : folderOf(base) + target;
    path = QDir::cleanPath(path);
    if (path.startsWith(QLatin1String("../")) || path == QLatin1String("..")) return QString();
    return path;
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". An empty part stands for the package
// itself and gives "_rels/.rels", which is how readWorkbook finds its starting point.
QString relsPathOf(const QString& part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) +
           QStringLiteral(".rels");
}

struct Relationship {
    QString type;
    QString target;
};

// Returns the relationships by their Id. A part without a relationships file has none, which is no
// error; of two entries with the same Id the later one stays.
QHash<QString, Relationship> readRelationships(Archive& zip, const QString& part) {
    QHash<QString, Relationship> out;
    const QString rels = relsPathOf(part);
    if (!zip.has(rels)) return out;
    QXmlStreamReader xml(zip.part(rels));
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("Relationship")) continue;
        const auto a = xml.attributes();
        // An external target is an address outside the archive, so resolving it as a part path
        // would make no sense.
        if (a.value(QLatin1String("TargetMode")) == QLatin1String("External")) continue;
        out.insert(a.value(QLatin1String("Id")).toString(),
                   {a.value(QLatin1String("Type")).toString(),
                    resolveTarget(part, a.value(QLatin1String("Target")).toString())});
        if (out.size() > 100000)
            throw Damaged{tr("the part %1 holds too many relationships").arg(rels)};
    }
    checkXml(xml, rels);
    return out;
}

// Reads the text of a string item (<si> or <is>): plain or rich runs, without phonetic runs.
QString readStringItem(QXmlStreamReader& xml) {
    QString text;
    // The caller has already read the start tag of the item, so the depth begins at 1 and the loop
    // ends on the matching end tag.
    int depth = 1, phonetic = 0;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            if (xml.name() == QLatin1String("rPh")) ++phonetic;
            // readElementText also consumes the end tag of <t>, so the depth raised above is taken
            // back at once. A <t> within a phonetic run is not read this way, and its end tag
            // lowers the depth in the branch below.
            if (xml.name() == QLatin1String("t") && phonetic == 0) {
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
                --depth;
                if (text.size() > (1 << 24))
                    throw Damaged{tr("a text is longer than any workbook holds")};
            }
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("rPh")) --phonetic;
            --depth;
        }
    }
    return decodeEscapes(text);
}

QStringList readSharedStrings(Archive& zip, const QString& part) {
    QStringList out;
    QXmlStreamReader xml(zip.part(part));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
            // Checked before the next item is read, so the list cannot grow past the number of
            // cells an import may hold.
            if (size_t(out.size()) >= kMaxImportedCells)
                throw Damaged{tr("the shared strings are too many")};
            // Empty items are added too: cells refer to strings by position, and leaving one out
            // would shift all that follow.
            out << readStringItem(xml);
        }
    }
    checkXml(xml, part);
    return out;
}

// A spreadsheet format code, in which mm after yyyy is the month; in a Qt date format the same
// letters would mean minutes.
const QString kIsoDate = QStringLiteral("yyyy-mm-dd");

// Formats with these ids are used without being spelled out in the workbook. An id not listed,
// among them 0, gives an empty code.
QString builtInFormat(int id) {
    switch (id) {
        case 1:
            return QStringLiteral("0");
        case 2:
            return QStringLiteral("0.00");
        case 3:
            return QStringLiteral("#,##0");
        case 4:
            return QStringLiteral("#,##0.00");
        case 9:
            return QStringLiteral("0%");
        case 10:
            return QStringLiteral("0.00%");
        case 11:
            return QStringLiteral("0.00E+00");
        case 48:
            return QStringLiteral("##0.0E+0");
        // Dates and times. 14 and 22 follow the system's short date, written here in ISO form.
        case 14:
            return kIsoDate;
        case 15:
            return QStringLiteral("d-mmm-yy");
        case 16:
            return QStringLiteral("d-mmm");
        case 17:
            return QStringLiteral("mmm-yy");
        case 18:
            return QStringLiteral("h:mm AM/PM");
        case 19:
            return QStringLiteral("h:mm:ss AM/PM");
        case 20:
            return QStringLiteral("h:mm");
        case 21:
            return QStringLiteral("h:mm:ss");
        case 22:
            return QStringLiteral("yyyy-mm-dd h:mm");
        case 45:
            return QStringLiteral("mm:ss");
        case 46:
            return QStringLiteral("[h]:mm:ss");
        case 47:
            return QStringLiteral("mm:ss.0");
        default:
            return QString();
    }
}

// The code a date cell keeps in the grid: the file's own when the grid shows it as a date (a
// month name alone it does not), else the date in ISO form.
QString dateCellCode(const QString& code) { return isDateFormat(code) ? code : kIsoDate; }

// The two vectors grow together and have the same length, so one bounds check on index covers
// both. With no styles part they stay empty and no cell counts as styled.
struct CellFormats {
    std::vector<uint16_t> index;  // per cell format (the s attribute): the imported format index
    std::vector<bool> date;
    // The widest digit of the workbook's default font (its first), in whole pixels as the
    // writer counts them: about half the font's size in pixels, as the digits of common fonts
    // are (11-point Calibri and 10-point Arial: 7 pixels).
    double digitPixels = 7;
};

// Reads the styles in one pass, which relies on the order of the part: the custom number formats
// and the fonts come before the cell formats that use them.
CellFormats readStyles(Archive& zip, const QString& part, ImportedBook& book) {
    CellFormats out;
    QHash<int, QString> custom;
    QXmlStreamReader xml(zip.part(part));
    // <xf> also occurs in the list of named style formats. Counting those would shift the
    // positions to which the s attribute of a cell refers.
    bool inCellXfs = false;
    int fonts = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto a = xml.attributes();
            if (xml.name() == QLatin1String("font")) {
                // The count makes sure that only a size found after the first <font> and before
                // the second sets the digit width. For 11 points this is 11 * 96 / 72 / 2 = 7.33,
                // rounded to 7.
                ++fonts;
            } else if (fonts == 1 && xml.name() == QLatin1String("sz")) {
                bool ok = false;
                const double points = a.value(QLatin1String("val")).toDouble(&ok);
                if (ok && points >= 1 && points <= 409)
                    out.digitPixels = std::max(1.0, std::round(points * 96 / 72 / 2));
            } else if (xml.name() == QLatin1String("numFmt")) {
                if (custom.size() < 100000)
                    custom.insert(a.value(QLatin1String("numFmtId")).toInt(),
                                  a.value(QLatin1String("formatCode")).toString());
            } else if (xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                if (out.index.size() >= 65536) throw Damaged{tr("the cell formats are too many")};
                const int id = a.value(QLatin1String("numFmtId")).toInt();
                // A code defined in the file wins over the built-in one with the same id.
                const QString code = custom.contains(id) ? custom.value(id) : builtInFormat(id);
                const bool date = isDateFormatCode(code);
                out.date.push_back(date);
                // The format index is the book's own, not the position in the file, so different
                // cell formats of the file may share one.
                out.index.push_back(book.formatIndex(date ? dateCellCode(code) : code));
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    checkXml(xml, part);
    return out;
}

// "BC12" -> row 12, column 55; false when malformed.
bool parseCellReference(QStringView ref, int32_t& row, int32_t& column) {
    qsizetype i = 0;
    int64_t c = 0, r = 0;
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        // The letters are digits in base 26 running from 1 to 26: B is 2 and C is 3, so "BC" is 2
        // * 26 + 3 = 55. Testing the limit after each letter keeps a long run from overflowing.
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (c > 16384) return false;
        ++i;
    }
    // Letters alone, digits alone and an empty reference are malformed.
    if (i == 0 || i == ref.size()) return false;
    for (; i < ref.size(); ++i) {
        if (!ref[i].isDigit() || ref[i].unicode() >= 128) return false;
        r = r * 10 + (ref[i].unicode() - '0');
        if (r > kMaxRows) return false;
    }
    // Row 0 is refused only after both results have been written, so the caller must not use them
    // when the answer is false.
    row = int32_t(r);
    column = int32_t(c);
    return r >= 1;
}

double xmlNumber(const QString& text, bool& ok) {
    const double v = text.trimmed().toDouble(&ok);
    return v;
}

// The cells whose formulas the grid cannot evaluate, which arrive as their last results.
struct ValueFormulas {
    QStringList first;
    // Counts all such cells of the workbook, while the list above keeps only the first five for
    // the message.
    qsizetype count = 0;
};

// The cell's formula when the grid's formula language evaluates it alike; empty otherwise.
// A shared formula is stated in its first cell and moved to the others.
struct SharedFormula {
    QString source;
    // The cell that states the formula; the distance from it decides how far the formula is moved
    // for another cell.
    int32_t row = 0, column = 0;
};
// Finds the source text first, then keeps it only if it parses and formulaIsKnown accepts it.
// Other types, such as array formulas, leave the source empty, and the cell then arrives with its
// stored result.
QString knownFormula(const QString& type, const QString& index, const QString& text,
                     const ImportedCell& cell, QHash<QString, SharedFormula>& shared) {
    QString source;
    if (type == QLatin1String("shared")) {
        if (!text.trimmed().isEmpty()) {
            // A shared formula must be stated before the cells that refer to it. Once the table is
            // full, new ones are not stored, and the cells referring to them find nothing and fall
            // back on their values.
            if (shared.size() < 65536) shared.insert(index, {text, cell.row, cell.column});
            source = text;
        } else if (const auto it = shared.constFind(index); it != shared.cend()) {
            // For a formula stated in B1 and used in B3, the move is 2 rows and 0 columns.
            source = shiftFormula(it->source, cell.row - it->row, cell.column - it->column);
        }
    } else if (type.isEmpty() || type == QLatin1String("normal")) {
        source = text;
    }
    source = source.trimmed();
    if (source.isEmpty() || source.size() > 8192) return {};
    const std::shared_ptr<const FormulaNode> node = parseFormula(source);
    return node && formulaIsKnown(*node, source) ? source : QString();
}

void readWorksheet(Archive& zip, const QString& part, const QStringList& strings,
                   const CellFormats& formats, bool date1904, bool several, ImportedBook& book,
                   ValueFormulas& valueFormulas) {
    const std::unique_ptr<PartDevice> device = zip.stream(part);
    QXmlStreamReader xml(device.get());
    // The caller has just appended this sheet. The reference holds only as long as no further
    // sheet is added during the reading.
    ImportedSheet& sheet = book.sheets.back();
    // Shared formula indices are counted anew in each worksheet, so the table must not outlive
    // this one.
    QHash<QString, SharedFormula> shared;
    int32_t row = 0, column = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        const auto a = xml.attributes();
        if (xml.name() == QLatin1String("col")) {
            const int min = a.value(QLatin1String("min")).toInt(),
                      max = a.value(QLatin1String("max")).toInt();
            bool ok = false;
            const double width = a.value(QLatin1String("width")).toDouble(&ok);
            const bool hidden = a.value(QLatin1String("hidden")) == QLatin1String("1") ||
                                a.value(QLatin1String("hidden")) == QLatin1String("true");
            // The width counts the widest digit of the default font and 5 pixels of padding,
            // cut to 1/256 of a digit; what is left for the cell's text is the digits.
            const double digits = width - 5 / formats.digitPixels + 1.0 / 256;
            // One <col> covers a range of columns, cut here to those the grid has. With 7-pixel
            // digits a stored width of 9.140625 leaves 9.140625 - 0.714286 + 0.003906, about 8.43
            // digits.
            for (int c = std::max(min, 1); c <= std::min(max, int(kMaxColumns)); ++c) {
                if (ok && width >= 0 && width < 1000) sheet.columnDigits.insert(c, digits);
                if (hidden) sheet.hiddenColumns.insert(c, true);
            }
        } else if (xml.name() == QLatin1String("row")) {
            const int32_t r = a.value(QLatin1String("r")).toInt();
            // The row number is optional: a row without a usable one follows the row before it.
            row = (r >= 1 && r <= kMaxRows) ? r : row + 1;
            column = 0;
        } else if (xml.name() == QLatin1String("c")) {
            ImportedCell cell;
            const QStringView ref = a.value(QLatin1String("r"));
            if (ref.isEmpty() || !parseCellReference(ref, cell.row, cell.column)) {
                // A cell without a usable reference stands to the right of the one before it. The
                // first cell of a row gets column 1, since the row element has set the column to
                // 0.
                cell.row = std::max(row, 1);
                cell.column = column + 1;
            }
            row = cell.row;
            column = cell.column;
            const QString type = a.value(QLatin1String("t")).toString();
            const int style = a.value(QLatin1String("s")).toInt();
            // A missing s attribute reads as 0 and so means the first cell format.
            const bool styled = style >= 0 && size_t(style) < formats.index.size();
            QString value, formulaType, formulaIndex, formulaText;
            bool haveValue = false, inlineText = false, haveFormula = false;
            int depth = 1;
            // Consumes the whole cell before anything is decided, because formula and value are
            // separate children. The reads for <f>, <v> and <is> each take their own end tag, so
            // only other elements raise the depth.
            while (depth > 0 && !xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement()) {
                    if (xml.name() == QLatin1String("f")) {
                        formulaType = xml.attributes().value(QLatin1String("t")).toString();
                        formulaIndex = xml.attributes().value(QLatin1String("si")).toString();
                        formulaText = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                        haveFormula = true;
                    } else if (xml.name() == QLatin1String("v")) {
                        value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                        haveValue = true;
                    } else if (xml.name() == QLatin1String("is")) {
                        value = readStringItem(xml);
                        haveValue = inlineText = true;
                    } else {
                        ++depth;
                    }
                } else if (xml.isEndElement()) {
                    --depth;
                }
            }
            if (haveFormula) {
                cell.formula = knownFormula(formulaType, formulaIndex, formulaText, cell, shared);
                // The counter goes up only when the formula was dropped, and the first five such
                // cells are named. The sheet name is added only if the workbook has several
                // worksheets.
                if (cell.formula.isEmpty() && valueFormulas.count++ < 5)
                    valueFormulas.first << (several ? sheet.name + u'!' : QString()) +
                                               columnLetters(cell.column) +
                                               QString::number(cell.row);
            }
            // A cell that carries nothing but a format is not stored.
            if (!haveValue && cell.formula.isEmpty()) continue;
            bool ok = true;
            if (!haveValue) {
                // A formula without its last result gets one when the workbook is calculated.
            } else if (type == QLatin1String("s")) {
                // The value is a position in the shared strings, counted from 0.
                const qsizetype k = value.trimmed().toLongLong(&ok);
                if (!ok || k < 0 || k >= strings.size())
                    throw Damaged{tr("a cell refers to a text that does not exist")};
                cell.kind = ValueKind::Text;
                cell.text = strings[k];
            } else if (type == QLatin1String("inlineStr") || type == QLatin1String("str") ||
                       inlineText) {
                cell.kind = ValueKind::Text;
                // readStringItem has already decoded an inline text. Decoding it again would turn
                // an escaped "_x005F_x000D_" first into "_x000D_" and then into a carriage return.
                cell.text = inlineText ? value : decodeEscapes(value);
            } else if (type == QLatin1String("b")) {
                cell.kind = ValueKind::Logical;
                cell.number = (value.trimmed() == QLatin1String("1") ||
                               value.trimmed() == QLatin1String("true"))
                                  ? 1
                                  : 0;
            } else if (type == QLatin1String("e")) {
                cell.kind = ValueKind::Error;
                cell.error = formulaErrorFromText(value.trimmed());
            } else if (type == QLatin1String("d")) {
                const QDateTime when = QDateTime::fromString(value.trimmed(), Qt::ISODate);
                if (!when.isValid()) throw Damaged{tr("a date cell holds no date")};
                const QTime t = when.time();
                cell.kind = ValueKind::Number;
                // The serial number is built from the calendar date itself, so the shift for 1904
                // workbooks further down does not apply to this kind of cell.
                cell.number = serialDate(when.date().year(), when.date().month(), when.date().day(),
                                         t.hour(), t.minute(), t.second() + t.msec() / 1000.0);
                // The cell's own format when it has a date one, else the date (and time) in ISO
                // form.
                const bool dated = styled && formats.date[size_t(style)];
                if (!dated)
                    cell.format = book.formatIndex(
                        t == QTime(0, 0) ? kIsoDate : QStringLiteral("yyyy-mm-dd hh:mm:ss"));
            } else {
                cell.kind = ValueKind::Number;
                cell.number = xmlNumber(value, ok);
                if (!ok) throw Damaged{tr("a number cell holds no number")};
                // A 1904 workbook counts its days from 1 January 1904, which is day 1462 in the
                // usual 1900 system, so a stored 0 becomes 1462. Numbers without a date format are
                // left alone, as the shift would change their value.
                if (styled && date1904 && formats.date[size_t(style)]) cell.number += 1462;
            }
            // Formats go to numbers and to formulas still waiting for a result. A date cell whose
            // style is no date format is left out, or the ISO format chosen above would be
            // overwritten.
            if (styled && (cell.kind == ValueKind::Number || !haveValue) &&
                (type != QLatin1String("d") || formats.date[size_t(style)]))
                cell.format = formats.index[size_t(style)];
            if (!book.addCell(std::move(cell)))
                throw Damaged{tr("the workbook holds more cells than the grid reads")};
        }
    }
    // Asked before the XML check: to the XML reader a device that stopped early looks like a
    // document cut short, which would hide the real reason.
    if (!device->failure().isEmpty()) throw Damaged{device->failure()};
    checkXml(xml, part);
}

void readWorkbook(Archive& zip, ImportedBook& book) {
    // The usual place of the workbook part, used when the package relationships name no other.
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    for (const Relationship& r : readRelationships(zip, QString()))
        if (r.type.endsWith(QLatin1String("/officeDocument")) && !r.target.isEmpty())
            workbookPart = r.target;
    const QHash<QString, Relationship> rels = readRelationships(zip, workbookPart);

    // Both must be filled before any worksheet is read. A workbook without one of these parts is
    // still read, with the list left empty.
    QStringList strings;
    CellFormats formats;
    for (const Relationship& r : rels) {
        if (r.type.endsWith(QLatin1String("/sharedStrings")) && zip.has(r.target))
            strings = readSharedStrings(zip, r.target);
        if (r.type.endsWith(QLatin1String("/styles")) && zip.has(r.target))
            formats = readStyles(zip, r.target, book);
    }

    struct SheetEntry {
        QString name;
        QString part;
    };
    std::vector<SheetEntry> entries;
    bool date1904 = false;
    int activeTab = 0;
    QXmlStreamReader xml(zip.part(workbookPart));
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        const auto a = xml.attributes();
        if (xml.name() == QLatin1String("workbookPr")) {
            const QStringView v = a.value(QLatin1String("date1904"));
            date1904 = v == QLatin1String("1") || v == QLatin1String("true");
        } else if (xml.name() == QLatin1String("workbookView")) {
            activeTab = a.value(QLatin1String("activeTab")).toInt();
        } else if (xml.name() == QLatin1String("sheet")) {
            QString id;
            // The relationship id is known by its local name together with any namespace, since
            // the namespace address differs between the variants of the format. A plain id
            // attribute does not count.
            for (const QXmlStreamAttribute& at : a)
                if (at.name() == QLatin1String("id") && !at.namespaceUri().isEmpty())
                    id = at.value().toString();
            // An unknown id gives an empty relationship, whose type fails the test below, so that
            // sheet is skipped.
            const Relationship r = rels.value(id);
            // Chart sheets and dialog sheets hold no cells.
            if (!r.type.endsWith(QLatin1String("/worksheet"))) continue;
            if (int(entries.size()) >= kMaxImportedSheets)
                throw Damaged{tr("it holds more than %1 worksheets").arg(kMaxImportedSheets)};
            entries.push_back({a.value(QLatin1String("name")).toString(), r.target});
        }
    }
    checkXml(xml, workbookPart);
    if (entries.empty()) throw Damaged{tr("it holds no worksheet")};
    ValueFormulas valueFormulas;
    for (const SheetEntry& e : entries) {
        // Added before the reading, because readWorksheet fills the last sheet of the book.
        book.sheets.push_back(ImportedSheet{});
        book.sheets.back().name = e.name;
        readWorksheet(zip, e.part, strings, formats, date1904, entries.size() > 1, book,
                      valueFormulas);
    }
    if (valueFormulas.count > 0) {
        QString where = valueFormulas.first.join(QStringLiteral(", "));
        if (valueFormulas.count > valueFormulas.first.size())
            where = tr("%1 and %2 more")
                        .arg(where)
                        .arg(valueFormulas.count - valueFormulas.first.size());
        book.notes << tr("The formulas of these cells cannot be read and arrived as their "
                         "values: %1.")
                          .arg(where);
    }
    book.activeSheet = (activeTab >= 0 && activeTab < int(entries.size())) ? activeTab + 1 : 1;
}

}  // namespace

// Shared by both entry points. The exceptions used while reading end here, so callers learn of
// damage and of lack of memory only through the FileResult.
static FileResult readArchive(Archive& zip, ImportedBook& out) {
    if (!zip.isOpen())
        return FileResult::failure(
            tr("The file is not a spreadsheet workbook: it is no zip archive or it is damaged."));
    // Filled apart from the caller's book, so a failure halfway leaves that one as it was.
    ImportedBook book;
    try {
        zip.checkStatedSizes();
        readWorkbook(zip, book);
    } catch (const Damaged& d) {
        return FileResult::failure(tr("The spreadsheet workbook is damaged: %1.").arg(d.what));
    } catch (const std::bad_alloc&) {
        return FileResult::failure(tr("Not enough memory to read the spreadsheet workbook."));
    }
    out = std::move(book);
    return {};
}

FileResult readXlsxBytes(const QByteArray& bytes, ImportedBook& out) {
    Archive zip(bytes);
    return readArchive(zip, out);
}

FileResult readXlsxFile(const QString& path, ImportedBook& out) {
    Archive zip(path);
    return readArchive(zip, out);
}

}  // namespace korvane::platform::grid
