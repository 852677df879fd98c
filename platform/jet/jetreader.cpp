// SPDX-License-Identifier: GPL-3.0-or-later
#include "jetreader.h"

#include "jetpagefile.h"

#include "platform/files/filekind.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

// mdbtools.h includes <glib.h> inside extern "C"; glib's C++ templates must
// be seen first, outside it.
#include <glib.h>
#include <mdbtools.h>

#include <iconv.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace platform {
namespace {

constexpr int OffsetMask = 0x1fff; // row offsets carry flags in their top bits
constexpr int DeletedRow = 0x4000; // the flag libmdb skips a row for
constexpr int MemoHeaderSize = 12;
constexpr guint32 MemoInline = 0x80000000;
constexpr guint32 MemoSinglePage = 0x40000000;
constexpr guint32 MemoFlags = 0xc0000000;

enum Field { FieldId, FieldBody, FieldNote, FieldPage, FieldRoman, FieldCount };
constexpr std::array<const char*, FieldCount> FieldNames = {"ID", "body", "note", "page", "roman"};

struct HandleCloser {
    void operator()(MdbHandle* handle) const { mdb_close(handle); }
};
struct TableFree {
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};

// libmdb finds a table's data pages through its usage map and reads the
// map without looking; a damaged table definition leaves it unset.
bool hasUsageMap(const MdbTableDef& table)
{
    return table.usage_map && table.map_sz > 0;
}

bool isText(int type)
{
    return type == MDB_TEXT || type == MDB_MEMO;
}

bool isNumber(int type)
{
    return type == MDB_BYTE || type == MDB_INT || type == MDB_LONGINT || type == MDB_FLOAT ||
           type == MDB_DOUBLE;
}

// JET4 "compressed" text: after the 0xFF 0xFE mark, one byte per character
// whose high byte is zero; a zero byte switches to two-byte units and back.
QString fromCompressed(const unsigned char* bytes, std::size_t size)
{
    QString text(qsizetype(size), Qt::Uninitialized); // never more characters than bytes
    QChar* const begin = text.data();
    QChar* out = begin;
    bool compressed = true;
    for (std::size_t i = 0; i < size;) {
        if (bytes[i] == 0) {
            compressed = !compressed;
            ++i;
        } else if (compressed) {
            *out++ = QChar(char16_t(bytes[i++]));
        } else if (i + 1 < size) {
            *out++ = QChar(qFromLittleEndian<quint16>(bytes + i));
            i += 2;
        } else {
            break;
        }
    }
    text.truncate(out - begin);
    return text;
}

QString fromUtf16Le(const unsigned char* bytes, std::size_t size)
{
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    QChar* out = text.data();
    for (std::size_t i = 0; i + 1 < size; i += 2)
        *out++ = QChar(qFromLittleEndian<quint16>(bytes + i));
    return text;
}

} // namespace

bool isJetFile(const QString& path)
{
    // Opening a named pipe to read its head would wait for a writer.
    if (!specialFileReason(path).isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(19);
    return head.size() == 19 &&
           (head.mid(4) == "Standard Jet DB" || head.mid(4) == "Standard ACE DB");
}

QString jetDamagedReason()
{
    return QStringLiteral("The Jet file is damaged.");
}

struct JetReader::Impl {
    std::unique_ptr<MdbHandle, HandleCloser> mdb;
    std::unique_ptr<MdbTableDef, TableFree> table;
    std::array<int, FieldCount> column{};     // index in table->columns
    std::array<int, FieldCount> columnType{}; // MDB_* type
    std::vector<MdbField> fields;
    iconv_t codePage = iconv_t(-1); // JET3 text to UTF-8
    bool jet3 = false;
    bool failed = false;
    QString reason;
    qint64 rowsRead = 0;

    ~Impl()
    {
        if (codePage != iconv_t(-1))
            iconv_close(codePage);
    }

    bool fail(const QString& why)
    {
        failed = true;
        reason = why;
        return false;
    }
    bool damaged() { return fail(jetDamagedReason()); }

    bool findTable();
    bool isLongValueRow(const unsigned char* page, unsigned row, int start) const;
    bool readLongValue(const unsigned char* header, std::size_t size, QByteArray& raw);
    bool rawValue(int field, QByteArray& raw, bool& isNull);
    bool textValue(int field, QVariant& value);
    bool wholeNumber(int field, qint64 id, QVariant& value);
    QString decode(const QByteArray& raw);
};

bool JetReader::Impl::findTable()
{
    if (!mdb_read_catalog(mdb.get(), MDB_TABLE))
        return damaged();
    MdbCatalogEntry* found = nullptr;
    for (unsigned i = 0; i < mdb->num_catalog && !found; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE &&
            g_ascii_strcasecmp(entry->object_name, "tblMain") == 0)
            found = entry;
    }
    if (!found)
        return fail(QStringLiteral("The Jet file has no table tblMain."));
    table.reset(mdb_read_table(found));
    if (!table || !hasUsageMap(*table) || !mdb_read_columns(table.get()))
        return damaged();

    column.fill(-1);
    for (unsigned i = 0; i < table->num_cols; ++i) {
        const auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        for (int f = 0; f < FieldCount; ++f) {
            if (column[f] < 0 && g_ascii_strcasecmp(col->name, FieldNames[f]) == 0) {
                column[f] = int(i);
                columnType[f] = col->col_type;
            }
        }
    }
    for (int f = 0; f < FieldCount; ++f) {
        const QString name = QLatin1String(FieldNames[f]);
        if (column[f] < 0)
            return fail(QStringLiteral("The table tblMain has no field %1.").arg(name));
        const bool number = f == FieldId || f == FieldPage;
        if (number && !isNumber(columnType[f]) && !isText(columnType[f]))
            return fail(
                QStringLiteral("The field %1 of tblMain does not hold whole numbers.").arg(name));
        if (!number && !isText(columnType[f]))
            return fail(QStringLiteral("The field %1 of tblMain does not hold text.").arg(name));
    }
    fields.resize(table->num_cols);
    return true;
}

// A long value lives in a live row of a data page marked "LVAL"; a row
// address that leads anywhere else comes from a damaged file.
bool JetReader::Impl::isLongValueRow(const unsigned char* page, unsigned row, int start) const
{
    const unsigned rows = qFromLittleEndian<quint16>(page + mdb->fmt->row_count_offset);
    return page[0] == 0x01 && std::memcmp(page + 4, "LVAL", 4) == 0 && row < rows &&
           (start & DeletedRow) == 0;
}

// A memo's 12-byte header says where its bytes are: in the row itself, in
// one row of a long-value page, or in a chain of such rows, each beginning
// with the address of the next.
bool JetReader::Impl::readLongValue(const unsigned char* header, std::size_t size, QByteArray& raw)
{
    if (size < std::size_t(MemoHeaderSize))
        return damaged();
    const guint32 word = qFromLittleEndian<quint32>(header);
    const std::size_t length = word & ~MemoFlags;
    if (word & MemoInline) {
        raw = QByteArray(reinterpret_cast<const char*>(header) + MemoHeaderSize,
                         qsizetype(size) - MemoHeaderSize);
        return true;
    }
    const std::size_t pageSize = std::size_t(mdb->fmt->pg_size);
    const bool single = word & MemoSinglePage;
    if ((word & MemoFlags) != 0 && !single)
        return damaged();
    guint32 address = qFromLittleEndian<quint32>(header + 4);
    raw.clear();
    raw.reserve(qsizetype(length));
    // Every page of a chain holds at least a few bytes: more links than
    // that is a loop in a damaged file.
    for (std::size_t links = 0; address != 0; ++links) {
        if (links > length / 8 + 2)
            return damaged();
        void* page = nullptr;
        int start = 0;
        std::size_t rowSize = 0;
        if (mdb_find_pg_row(mdb.get(), int(address), &page, &start, &rowSize) != 0)
            return damaged();
        const auto* pageBytes = static_cast<const unsigned char*>(page);
        const std::size_t offset = std::size_t(start & OffsetMask);
        if (!page || !isLongValueRow(pageBytes, address & 0xff, start) || rowSize == 0 ||
            offset + rowSize > pageSize)
            return damaged();
        const auto* bytes = pageBytes + offset;
        if (single) {
            if (rowSize < length)
                return damaged();
            raw.append(reinterpret_cast<const char*>(bytes), qsizetype(length));
            return true;
        }
        if (rowSize < 4)
            return damaged();
        address = qFromLittleEndian<quint32>(bytes);
        raw.append(reinterpret_cast<const char*>(bytes) + 4, qsizetype(rowSize - 4));
        if (std::size_t(raw.size()) >= length)
            break;
    }
    if (std::size_t(raw.size()) < length)
        return damaged();
    raw.truncate(qsizetype(length));
    return true;
}

bool JetReader::Impl::rawValue(int field, QByteArray& raw, bool& isNull)
{
    const MdbField* value = nullptr;
    for (const MdbField& candidate : fields) {
        if (candidate.colnum == column[field])
            value = &candidate;
    }
    if (!value)
        return damaged();
    isNull = value->is_null;
    if (isNull) {
        raw.clear();
        return true;
    }
    if (value->siz < 0 || value->start < 0 || value->start + value->siz > mdb->fmt->pg_size)
        return damaged();
    const auto* bytes = static_cast<const unsigned char*>(value->value);
    if (columnType[field] == MDB_MEMO)
        return readLongValue(bytes, std::size_t(value->siz), raw);
    raw = QByteArray(reinterpret_cast<const char*>(bytes), value->siz);
    return true;
}

QString JetReader::Impl::decode(const QByteArray& raw)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(raw.constData());
    const std::size_t size = std::size_t(raw.size());
    if (!jet3) {
        if (size >= 2 && bytes[0] == 0xff && bytes[1] == 0xfe)
            return fromCompressed(bytes + 2, size - 2);
        return fromUtf16Le(bytes, size);
    }
    // A code page byte becomes at most four bytes of UTF-8.
    QByteArray utf8(raw.size() * 4, Qt::Uninitialized);
    char* in = const_cast<char*>(raw.constData());
    std::size_t inLeft = size;
    char* out = utf8.data();
    std::size_t outLeft = std::size_t(utf8.size());
    iconv(codePage, nullptr, nullptr, nullptr, nullptr);
    if (iconv(codePage, &in, &inLeft, &out, &outLeft) == std::size_t(-1))
        return QString::fromLatin1(raw); // a byte the code page lacks: keep the rest readable
    utf8.truncate(utf8.size() - qsizetype(outLeft));
    return QString::fromUtf8(utf8);
}

bool JetReader::Impl::textValue(int field, QVariant& value)
{
    QByteArray raw;
    bool isNull = false;
    if (!rawValue(field, raw, isNull))
        return false;
    value = isNull ? QVariant() : QVariant(decode(raw));
    return true;
}

bool JetReader::Impl::wholeNumber(int field, qint64 id, QVariant& value)
{
    QByteArray raw;
    bool isNull = false;
    if (!rawValue(field, raw, isNull))
        return false;
    const QString name = QLatin1String(FieldNames[field]);
    const QString where = field == FieldId
                              ? QStringLiteral("A section's ID")
                              : QStringLiteral("The page of the section with ID %1").arg(id);
    if (isNull) {
        if (field == FieldId)
            return fail(
                QStringLiteral("A section of tblMain has no ID. The Jet file may be damaged."));
        value = QVariant();
        return true;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(raw.constData());
    const auto need = [&](qsizetype size) { return raw.size() >= size; };
    bool whole = true;
    qint64 number = 0;
    QString shown;
    switch (columnType[field]) {
    case MDB_BYTE:
        whole = need(1);
        number = whole ? bytes[0] : 0;
        break;
    case MDB_INT:
        whole = need(2);
        number = whole ? qFromLittleEndian<qint16>(bytes) : 0;
        break;
    case MDB_LONGINT:
        whole = need(4);
        number = whole ? qFromLittleEndian<qint32>(bytes) : 0;
        break;
    case MDB_FLOAT:
    case MDB_DOUBLE: {
        if (!need(columnType[field] == MDB_FLOAT ? 4 : 8))
            return damaged();
        const double real = columnType[field] == MDB_FLOAT ? double(qFromLittleEndian<float>(bytes))
                                                           : qFromLittleEndian<double>(bytes);
        whole = std::isfinite(real) && real == std::floor(real) && std::fabs(real) < 9e15;
        number = whole ? qint64(real) : 0;
        shown = QString::number(real);
        break;
    }
    default: { // text
        shown = decode(raw);
        number = shown.trimmed().toLongLong(&whole);
        break;
    }
    }
    if (!whole) {
        if (shown.isEmpty())
            return damaged();
        return fail(
            QStringLiteral("%1 is not a whole number: \"%2\" (field %3).").arg(where, shown, name));
    }
    value = number;
    return true;
}

JetReader::JetReader()
    : d(std::make_unique<Impl>())
{
}

JetReader::~JetReader() = default;

bool JetReader::open(const QString& path)
{
    d = std::make_unique<Impl>();
    // libmdb looks along $MDBPATH for a name it cannot find; only this
    // file is wanted.
    if (!QFileInfo(path).isFile())
        return d->fail(QStringLiteral("The file does not exist."));
    // These change how libmdb converts text; the reader's environment must
    // not change what is imported.
    qunsetenv("MDBICONV");
    qunsetenv("MDB_JET3_CHARSET");
    d->mdb.reset(mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS)); // read-only
    if (!d->mdb)
        return d->fail(QStringLiteral(
            "The file cannot be opened as a Jet database. It may be damaged or encrypted."));
    // libmdb reads every page with three or four system calls, most pages
    // several times; its pages come through a cache of blocks instead.
    if (std::FILE* pages = openJetPageStream(path)) {
        std::fclose(d->mdb->f->stream);
        d->mdb->f->stream = pages;
    }
    // A Jet file is a whole number of pages; one cut short may still give
    // rows, read from the zeros past its end.
    if (QFileInfo(path).size() % d->mdb->fmt->pg_size != 0)
        return d->fail(QStringLiteral("The Jet file is damaged: it ends inside a page."));
    d->jet3 = IS_JET3(d->mdb.get());
    if (d->jet3) {
        const unsigned codePage = d->mdb->f->code_page;
        const QByteArray name =
            QByteArrayLiteral("CP") + QByteArray::number(codePage ? codePage : 1252);
        d->codePage = iconv_open("UTF-8", name.constData());
        if (d->codePage == iconv_t(-1))
            return d->fail(
                QStringLiteral("The Jet file's code page %1 is not known here.").arg(codePage));
    }
    if (!d->findTable())
        return false;
    mdb_rewind_table(d->table.get());
    return true;
}

bool JetReader::next(Section& row)
{
    if (d->failed || !d->table)
        return false;
    // Nothing is bound: the fields are read from the row's own bytes below,
    // so no bind buffer can cut a long value short.
    MdbTableDef* table = d->table.get();
    if (!mdb_fetch_row(table))
        return false;
    int start = 0;
    std::size_t size = 0;
    if (mdb_find_row(d->mdb.get(), int(table->cur_row) - 1, &start, &size) != 0 || size == 0 ||
        mdb_crack_row(table, start & OffsetMask, size, d->fields.data()) <= 0)
        return d->damaged();

    QVariant id;
    if (!d->wholeNumber(FieldId, 0, id))
        return false;
    row.id = id.toLongLong();
    if (!d->wholeNumber(FieldPage, row.id, row.page) || !d->textValue(FieldBody, row.body) ||
        !d->textValue(FieldNote, row.note) || !d->textValue(FieldRoman, row.roman))
        return false;
    ++d->rowsRead;
    return true;
}

bool JetReader::checkComplete()
{
    if (d->failed)
        return false;
    if (d->rowsRead == 0)
        return d->fail(QStringLiteral(
            "No section could be read from tblMain. The Jet file may be damaged or empty."));
    if (d->table && d->rowsRead != qint64(d->table->num_rows))
        return d->fail(QStringLiteral("The Jet file is damaged: tblMain should hold %1 sections, "
                                      "but %2 could be read.")
                           .arg(d->table->num_rows)
                           .arg(d->rowsRead));
    return true;
}

bool JetReader::failed() const
{
    return d->failed;
}

QString JetReader::reason() const
{
    return d->reason;
}

qint64 JetReader::declaredRows() const
{
    return d->table ? qint64(d->table->num_rows) : 0;
}

qint64 JetReader::rowsRead() const
{
    return d->rowsRead;
}

} // namespace platform
