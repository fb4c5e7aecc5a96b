// Reading rowset XML on announcement-shaped data: the reader beside its yardsticks, a
// hand-written scanner that fills the same columns and pugixml's in-place parse, and
// beside the naive Qt way (QDomDocument into a QStandardItemModel). The global
// allocation functions (and pugixml's) are replaced by counting ones, so each
// reader's peak and kept heap are measured, not estimated.
//
// The ratios come from one benchmark that runs the three side by side, interleaved,
// and reports their medians: absolute times on a shared machine drift by a third.
//
// 100,000 records run by default; set YM_BENCH_LARGE=1 to add 1,000,000 records.

#include "bench/ado/announcementrows.h"
#include "platform/ado/rowsetxml.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <malloc.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string_view>
#include <unordered_map>

// ---- counting heap

namespace {

// Live bytes as malloc_usable_size reports them, so the allocator's rounding up is included.
// operator new, operator delete and pugixml's hooks all share this count, which is why readers
// take differences from a baseline, never the raw value.
std::atomic<std::size_t> g_live{0};
// High-water mark of g_live. It only rises by itself; timeLoads sets it back to the current live
// count before each load.
std::atomic<std::size_t> g_peak{0};

// Returns null on failure and counts nothing then; operator new turns that null into bad_alloc. A
// request for zero bytes asks for one, because operator new must return a real pointer even for
// size zero.
void *countedMalloc(std::size_t size)
{
    void *p = std::malloc(size ? size : 1);
    if (p) {
        // The atomic += yields the total that includes this block, so a peak reached between two
        // threads' allocations is not missed. The usable size is counted because countedFree can
        // ask for the same number again without a stored header.
        const std::size_t live = g_live += malloc_usable_size(p);
        std::size_t peak = g_peak.load(std::memory_order_relaxed);
        // A failed exchange reloads peak with the current value, so the loop ends once this total
        // is stored or another thread has stored one at least as high.
        while (live > peak && !g_peak.compare_exchange_weak(peak, live))
            ;
    }
    return p;
}

void countedFree(void *p)
{
    if (p) {
        // The size has to be read before free, since the block may not be inspected afterwards.
        g_live -= malloc_usable_size(p);
        std::free(p);
    }
}

// The comma expression installs the hooks during static initialization and then yields true. They
// must be in place before pugixml allocates anything, or a block could be released by a function
// that does not match the one that made it.
const bool kPugixmlCounted =
    (pugi::set_memory_management_functions(countedMalloc, countedFree), true);

} // namespace

void *operator new(std::size_t size)
{
    if (void *p = countedMalloc(size))
        return p;
    throw std::bad_alloc();
}
void *operator new[](std::size_t size)
{
    return operator new(size);
}
void operator delete(void *p) noexcept
{
    countedFree(p);
}
void operator delete[](void *p) noexcept
{
    countedFree(p);
}
// The size passed by the compiler is the requested one, not the usable one that was added, so it
// is ignored and countedFree asks the allocator.
void operator delete(void *p, std::size_t) noexcept
{
    countedFree(p);
}
void operator delete[](void *p, std::size_t) noexcept
{
    countedFree(p);
}

namespace {

using namespace ym::ado;
using ym::bench::announcementFields;
using ym::bench::makeAnnouncements;
using ym::bench::qtLoad;

const std::string &announcementXml(std::size_t rows)
{
    // Each row count is generated once and kept until exit. A std::map never moves its elements on
    // insertion, so references handed out earlier stay valid when another size is added.
    static std::map<std::size_t, std::string> cache;
    auto it = cache.find(rows);
    if (it == cache.end())
        it = cache.emplace(rows, writeRowsetXml(*makeAnnouncements(rows))).first;
    return it->second;
}

// ---- the yardstick scanner

// Typed columns as a record set keeps them: null marks, integers (decimals unscaled),
// day numbers, texts in large blocks.
struct ScannedColumn
{
    // One mark per row, 1 for null. This vector grows for every field, while of the others only
    // those for the field's type do: ints, reals, or texts with lengths. All are indexed by row.
    std::vector<std::uint8_t> nulls;
    std::vector<std::int64_t> ints;
    std::vector<double> reals;
    // Points into Scanned::blocks, or at a literal "" for a null row. Stored texts have no
    // terminator, so they are only readable together with lengths.
    std::vector<const char *> texts;
    std::vector<std::uint32_t> lengths;
};

// Owns the columns and the bytes their text pointers refer to, so those pointers die with it.
// Growing the blocks vector moves only the owning pointers, never the characters, which keeps
// earlier texts valid.
struct Scanned
{
    std::vector<ScannedColumn> columns;
    std::vector<std::unique_ptr<char[]>> blocks;
    // The unused tail of the newest block: next is where the coming text goes and left is how many
    // bytes remain there.
    char *next = nullptr;
    std::size_t left = 0;
    std::size_t rows = 0;

    const char *store(const char *text, std::size_t size)
    {
        // A text is never split. If it does not fit, the rest of the current block is given up and
        // a new one begins, of 1 MiB or of the text's own size if larger: a text of 1,500,000
        // bytes gets a block of exactly that size and leaves 0.
        if (size > left) {
            const std::size_t blockSize = std::max<std::size_t>(1 << 20, size);
            // The for_overwrite form leaves the block uninitialized, which saves zeroing a
            // megabyte that is about to be overwritten.
            blocks.push_back(std::make_unique_for_overwrite<char[]>(blockSize));
            next = blocks.back().get();
            left = blockSize;
        }
        char *out = next;
        std::memcpy(out, text, size);
        next += size;
        left -= size;
        return out;
    }
};

// UTF-8 as XML allows it: ASCII eight bytes at a time, three-byte characters of the
// middle planes (CJK among them) with their continuation bytes only, the rest exactly.
bool validUtf8(const char *p, const char *end)
{
    while (p < end) {
        if (end - p >= 8) {
            std::uint64_t w;
            // memcpy makes the eight-byte load legal at any alignment. The mask then tests the top
            // bit of all eight bytes at once; if none is set, they are all ASCII.
            std::memcpy(&w, p, 8);
            if ((w & 0x8080808080808080ULL) == 0) {
                p += 8;
                continue;
            }
        }
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x80) {
            ++p;
            continue;
        }
        // The bounds test comes first, so a character cut off at the end of the text counts as
        // lacking its continuation byte and is rejected.
        auto cont = [&](int i) {
            return p + i < end && (static_cast<unsigned char>(p[i]) & 0xC0) == 0x80;
        };
        // Lead bytes E1 to EC put no further limit on the second byte, so two continuation bytes
        // are enough here. E0, ED, EE and EF fall through to the full test.
        if (c >= 0xE1 && c <= 0xEC && cont(1) && cont(2)) {
            p += 3;
            continue;
        }
        const auto c1 = static_cast<unsigned char>(p + 1 < end ? p[1] : 0);
        // Lead bytes C0 and C1 would be overlong, as would E0 followed by less than A0 or F0 by
        // less than 90. ED with A0 or more is a surrogate, F4 with 90 or more lies beyond
        // U+10FFFF, and EF BF BE and EF BF BF are U+FFFE and U+FFFF, which XML excludes.
        if (c >= 0xC2 && c <= 0xDF && cont(1))
            p += 2;
        else if (c >= 0xE0 && c <= 0xEF && cont(1) && cont(2) && !(c == 0xE0 && c1 < 0xA0) &&
                 !(c == 0xED && c1 >= 0xA0) &&
                 !(c == 0xEF && c1 == 0xBF && static_cast<unsigned char>(p[2]) >= 0xBE))
            p += 3;
        else if (c >= 0xF0 && c <= 0xF4 && cont(1) && cont(2) && cont(3) &&
                 !(c == 0xF0 && c1 < 0x90) && !(c == 0xF4 && c1 >= 0x90))
            p += 4;
        else
            return false;
    }
    return true;
}

// Days since 1899-12-30 of yyyy-mm-dd; -1e9 when it is no date.
double scanDate(const char *p, std::size_t n)
{
    auto d = [&](int i) { return p[i] - '0'; };
    // The length is tested first, so the fixed positions read here and below lie inside the text.
    if (n != 10 || p[4] != '-' || p[7] != '-')
        return -1e9;
    const int y = d(0) * 1000 + d(1) * 100 + d(2) * 10 + d(3), m = d(5) * 10 + d(6),
              day = d(8) * 10 + d(9);
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // The month is checked before it indexes kDays. February gains its 29th day by adding the
    // bool.
    if (m < 1 || m > 12 || day < 1 || day > kDays[m - 1] + (m == 2 && leap))
        return -1e9;
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last in its year.
    const int yy = y - (m <= 2);
    // Rounds down for negative years too: January of year 0 gives yy = -1, so era = -400 / 400 =
    // -1 and yoe = 399.
    const int era = (yy >= 0 ? yy : yy - 399) / 400;
    const int yoe = yy - era * 400;
    // Day within the March-based year. The fraction gives the days before the month: April is
    // month 1, and (153 + 2) / 5 = 31, the length of March.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days. Subtracting 719468 moves the origin from 0000-03-01 to
    // 1970-01-01, and adding 25569 moves it on to 1899-12-30. For 2000-03-01, era is 5 and doe is
    // 0: 730485 - 719468 + 25569 = 36586.
    return era * 146097 + doe - 719468 + 25569;
}

// A scanner written for this one shape of document: it knows the fields (no schema
// read), finds each <z:row, maps attribute names to fields (the next field's name
// compared in place first, then a hash map), converts values with the plainest exact loops,
// replaces references and checks UTF-8 as a reader must, and appends to columns that grow as they
// go. nullptr on anything it does not expect.
std::unique_ptr<Scanned> scanAnnouncements(const std::string &xml,
                                           const std::vector<FieldDef> &fields)
{
    auto out = std::make_unique<Scanned>();
    out->columns.resize(fields.size());
    // The keys are views into the names in fields, so fields must stay unchanged while the scan
    // runs.
    std::unordered_map<std::string_view, int> byName;
    for (std::size_t i = 0; i < fields.size(); ++i)
        byName.emplace(fields[i].name, static_cast<int>(i));
    // 9 is the length of the tag, so p starts just behind it.
    const char *p = xml.data() + xml.find("<rs:data>") + 9;
    const char *const end = xml.data() + xml.rfind("</rs:data>");
    std::string decoded;
    for (;;) {
        while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t'))
            ++p;
        if (p >= end)
            break;
        if (std::memcmp(p, "<z:row", 6) != 0)
            return nullptr;
        p += 6;
        const std::size_t row = out->rows++;
        // Each row first gets a null entry in every column, and attributes then overwrite their
        // own. An attribute left out therefore reads as null, and all columns keep the same
        // length.
        for (std::size_t f = 0; f < fields.size(); ++f) {
            ScannedColumn &c = out->columns[f];
            c.nulls.push_back(1);
            switch (fields[f].type) {
            case FieldType::Text:
                c.texts.push_back("");
                c.lengths.push_back(0);
                break;
            case FieldType::Date:
                c.reals.push_back(0);
                break;
            default:
                c.ints.push_back(0);
            }
        }
        int next = 0;
        for (;;) {
            while (*p == ' ')
                ++p;
            if (*p == '/') {
                // Steps over both characters of the closing "/>".
                p += 2;
                break;
            }
            int f = -1;
            if (next < static_cast<int>(fields.size())) {
                // Requiring '=' right after the name keeps a field such as F1 from matching an
                // attribute F10. On a match p is left on the '=', just as the slower lookup below
                // leaves it.
                const std::string &expected = fields[next].name;
                if (std::memcmp(p, expected.data(), expected.size()) == 0 &&
                    p[expected.size()] == '=') {
                    f = next;
                    p += expected.size();
                }
            }
            if (f < 0) {
                const char *name = p;
                while (*p != '=')
                    ++p;
                const auto it =
                    byName.find(std::string_view(name, static_cast<std::size_t>(p - name)));
                if (it == byName.end())
                    return nullptr;
                f = it->second;
            }
            // Guessing from the field just found recovers after a gap. With fields A, B, C, D and
            // a row holding A, C and D, the guess B fails, the map finds C, and D is matched in
            // place again.
            next = f + 1;
            p += 2; // ='
            const char *value = p;
            // The value runs to the next apostrophe; one inside the text has to be written as a
            // reference, so it cannot end the value early.
            p = static_cast<const char *>(std::memchr(p, '\'', static_cast<std::size_t>(end - p)));
            if (!p)
                return nullptr;
            std::size_t n = static_cast<std::size_t>(p - value);
            const bool references = std::memchr(value, '&', n) != nullptr;
            ++p;
            ScannedColumn &c = out->columns[f];
            // Set for an empty value as well, so an attribute with empty text is an empty string,
            // not a null.
            c.nulls[row] = 0;
            switch (fields[f].type) {
            case FieldType::Text: {
                // Checking the raw bytes is enough: the five references accepted below each turn
                // into one ASCII character, which cannot break valid UTF-8.
                if (!validUtf8(value, value + n))
                    return nullptr;
                if (references) {
                    decoded.clear();
                    for (std::size_t i = 0; i < n; ++i) {
                        if (value[i] != '&') {
                            decoded += value[i];
                            continue;
                        }
                        const std::size_t semi = std::string_view(value, n).find(';', i);
                        const std::string_view ref(value + i + 1, semi - i - 1);
                        if (ref == "amp")
                            decoded += '&';
                        else if (ref == "lt")
                            decoded += '<';
                        else if (ref == "gt")
                            decoded += '>';
                        else if (ref == "apos")
                            decoded += '\'';
                        else if (ref == "quot")
                            decoded += '"';
                        else
                            return nullptr;
                        // Leaves i on the semicolon; the loop's own increment then moves past it.
                        i = semi;
                    }
                    // decoded is reused for the next value to keep its capacity, so this pointer
                    // is good only until store has copied the bytes.
                    value = decoded.data();
                    n = decoded.size();
                }
                c.texts[row] = out->store(value, n);
                c.lengths[row] = static_cast<std::uint32_t>(n);
                break;
            }
            case FieldType::Int32: {
                const bool negative = *value == '-';
                std::int64_t v = 0;
                // The bool serves as the start index: 1 skips a minus sign, 0 begins at the first
                // digit.
                for (std::size_t i = negative; i < n; ++i)
                    v = v * 10 + (value[i] - '0');
                c.ints[row] = negative ? -v : v;
                break;
            }
            case FieldType::Decimal: {
                const bool negative = *value == '-';
                std::int64_t v = 0;
                // Digits seen after the point, with -1 meaning no point yet; the bool added below
                // starts counting only once the point has passed.
                int frac = -1;
                for (std::size_t i = negative; i < n; ++i) {
                    if (value[i] == '.') {
                        frac = 0;
                        continue;
                    }
                    v = v * 10 + (value[i] - '0');
                    frac += frac >= 0;
                }
                // Pads with zeros up to the field's scale. With scale 4, "-12.5" gives v = 125 and
                // frac = 1, three more multiplications make 125000, and the sign makes it -125000.
                for (frac = std::max(frac, 0); frac < fields[f].scale; ++frac)
                    v *= 10;
                c.ints[row] = negative ? -v : v;
                break;
            }
            case FieldType::Date: {
                const double days = scanDate(value, n);
                // scanDate's failure value is -1e9, while any four-digit year stays within a few
                // million days of zero, so this threshold separates the two.
                if (days < -1e8)
                    return nullptr;
                c.reals[row] = days;
                break;
            }
            default:
                return nullptr;
            }
        }
    }
    return out;
}

// The scanner's columns hold exactly what the reader's record set holds.
bool sameColumns(const Scanned &s, const RecordSet &rs)
{
    if (s.rows != rs.recordCount())
        return false;
    for (Bookmark r = 0; r < s.rows; ++r)
        for (int f = 0; f < rs.fieldCount(); ++f) {
            const ScannedColumn &c = s.columns[f];
            if ((c.nulls[r] != 0) != rs.isNull(r, f))
                return false;
            // For a null row the scanner holds only filler, so there is no value to compare.
            if (c.nulls[r])
                continue;
            switch (rs.field(f).type) {
            case FieldType::Text:
                if (std::string_view(c.texts[r], c.lengths[r]) != rs.textAt(r, f))
                    return false;
                break;
            case FieldType::Date:
                // Exact comparison works for these doubles because scanDate yields whole day
                // counts, which a double holds without rounding.
                if (c.reals[r] != rs.dateAt(r, f).days)
                    return false;
                break;
            case FieldType::Decimal:
                // Compares the bare integers, so it relies on both sides having used the same
                // scale.
                if (c.ints[r] != rs.decimalAt(r, f).unscaled)
                    return false;
                break;
            default:
                if (c.ints[r] != rs.int64At(r, f))
                    return false;
            }
        }
    return true;
}

// ---- timing with the heap counted

struct HeapUse
{
    std::size_t peak = 0; // the most held at once during the load
    std::size_t kept = 0; // held by the result afterwards
};

// Times load() and measures its heap; the result is freed untimed.
template<typename Load> HeapUse timeLoads(benchmark::State &state, Load load)
{
    // Overwritten on each pass, so what is returned describes the last load.
    HeapUse use;
    for (auto _ : state) {
        state.PauseTiming();
        // Whatever is already alive, the cached XML included, goes into this baseline. Starting
        // the peak from it makes both differences below cover this load alone.
        const std::size_t before = g_live;
        g_peak = before;
        state.ResumeTiming();
        auto loaded = load();
        state.PauseTiming();
        if (!loaded)
            state.SkipWithError("the load failed");
        use.peak = g_peak - before;
        // Must be read before reset, while the result is still alive; by now the load's temporary
        // memory has been released.
        use.kept = g_live - before;
        loaded.reset();
        state.ResumeTiming();
    }
    return use;
}

void reportHeap(benchmark::State &state, const HeapUse &use, std::size_t xmlSize)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xmlSize));
    state.counters["xml_MB"] = static_cast<double>(xmlSize) / 1e6;
    state.counters["kept_MB"] = static_cast<double>(use.kept) / 1e6;
    state.counters["peak_MB"] = static_cast<double>(use.peak) / 1e6;
    state.counters["peak/kept"] = static_cast<double>(use.peak) / static_cast<double>(use.kept);
}

void BM_ReadRowsetXml(benchmark::State &state)
{
    const std::string &xml = announcementXml(state.range(0));
    // timeLoads is an argument, so the whole timed loop has finished before reportHeap reads the
    // iteration count.
    reportHeap(state, timeLoads(state, [&] { return readRowsetXml(xml); }), xml.size());
}

void BM_HandScanner(benchmark::State &state)
{
    const std::string &xml = announcementXml(state.range(0));
    const std::vector<FieldDef> fields = announcementFields();
    // Runs before the timed loop each time the function is called, so the scanner's time is
    // reported only when it produced the same data as the reader.
    if (!sameColumns(*scanAnnouncements(xml, fields), *readRowsetXml(xml))) {
        state.SkipWithError("the scanner and the reader disagree");
        return;
    }
    reportHeap(state, timeLoads(state, [&] { return scanAnnouncements(xml, fields); }), xml.size());
}

// pugixml's in-place parse of a fresh copy of the text (copied untimed).
void BM_PugixmlInSitu(benchmark::State &state)
{
    const std::string &xml = announcementXml(state.range(0));
    std::string buffer(xml.size(), '\0');
    for (auto _ : state) {
        state.PauseTiming();
        // The parse writes into its buffer, so every pass needs the text restored. The document
        // points into that buffer and is reset before the next copy.
        std::memcpy(buffer.data(), xml.data(), xml.size());
        pugi::xml_document doc;
        state.ResumeTiming();
        benchmark::DoNotOptimize(doc.load_buffer_inplace(buffer.data(), buffer.size()));
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xml.size()));
}

void BM_Qt_DomIntoItemModel(benchmark::State &state)
{
    const std::string &xml = announcementXml(state.range(0));
    reportHeap(state, timeLoads(state, [&] { return qtLoad(xml); }), xml.size());
}

// ---- side by side

double median(std::vector<double> v)
{
    // The vector is passed by value, so sorting leaves the caller's samples in their order.
    std::sort(v.begin(), v.end());
    // For an even count this is the upper of the two middle values: 1, 2, 3, 4 gives 3. No samples
    // give 0.
    return v.empty() ? 0 : v[v.size() / 2];
}

// The reader, the scanner and pugixml's in-place parse on the same text, each once per
// iteration in an order that rotates; the medians of each and the reader's ratios to
// them. What a contender built is freed after its clock stopped, and the text copy
// for the in-place parse is made before its clock starts.
void BM_ReaderBesideYardsticks(benchmark::State &state)
{
    const std::string &xml = announcementXml(state.range(0));
    const std::vector<FieldDef> fields = announcementFields();
    std::string buffer(xml.size(), '\0');
    RecordSetPtr read;
    std::unique_ptr<Scanned> scanned;
    pugi::xml_document doc;
    std::vector<double> ours, scanner, pugixml;
    std::size_t round = 0;
    for (auto _ : state) {
        for (int k = 0; k < 3; ++k) {
            // 0 is the reader, 1 the scanner, 2 pugixml. The rounds run 0 1 2, then 1 2 0, then 2
            // 0 1, so over three rounds each contender takes each place once.
            const int which = static_cast<int>((round + k) % 3);
            if (which == 2)
                std::memcpy(buffer.data(), xml.data(), xml.size());
            const auto start = std::chrono::steady_clock::now();
            if (which == 0)
                read = readRowsetXml(xml);
            else if (which == 1)
                scanned = scanAnnouncements(xml, fields);
            else
                doc.load_buffer_inplace(buffer.data(), buffer.size());
            const double t =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            (which == 0 ? ours : which == 1 ? scanner : pugixml).push_back(t);
            if (which == 1 && !scanned)
                state.SkipWithError("the scanner failed");
            // Only the contender that just ran holds anything; the other resets do nothing.
            // Dropping the document here also precedes the next overwrite of its buffer.
            read.reset();
            scanned.reset();
            doc.reset();
        }
        ++round;
    }
    // The library's own time for an iteration covers all three contenders plus copying and
    // freeing, so these counters are the figures to compare.
    state.counters["ours_ms"] = median(ours);
    state.counters["scanner_ms"] = median(scanner);
    state.counters["pugixml_ms"] = median(pugixml);
    state.counters["ours/scanner"] = median(ours) / median(scanner);
    state.counters["ours/pugixml"] = median(ours) / median(pugixml);
}

// ---- a wide schema

std::string wideSchemaXml(std::size_t columns)
{
    static std::map<std::size_t, std::string> cache;
    auto it = cache.find(columns);
    if (it != cache.end())
        return it->second;
    static constexpr FieldType kTypes[] = {FieldType::Text, FieldType::Int32, FieldType::Decimal,
                                           FieldType::Date, FieldType::Float};
    std::vector<FieldDef> fields;
    fields.reserve(columns);
    // Types repeat every five columns, and only the decimals get a scale.
    for (std::size_t i = 0; i < columns; ++i)
        fields.push_back({.name = "F" + std::to_string(i),
                          .type = kTypes[i % 5],
                          .precision = 18,
                          .scale = kTypes[i % 5] == FieldType::Decimal ? 4 : 0});
    RecordSetBuilder b(fields);
    for (int r = 0; r < 2; ++r) {
        b.appendRow();
        // Sets every seventh column only. As 7 and 5 share no factor, columns 0, 7, 14, 21 and 28
        // are Text, Decimal, Float, Int32 and Date, so values appear in all five types.
        for (std::size_t f = 0; f < columns; f += 7)
            b.setValue(static_cast<int>(f), ym::Variant(static_cast<std::int64_t>(f % 100)));
    }
    return cache.emplace(columns, writeRowsetXml(*b.finish())).first->second;
}

// Reading a schema of many columns (and two rows over them), beside pugixml's
// in-place parse of the same text; side by side, medians.
void BM_ReadWideSchema(benchmark::State &state)
{
    const std::string xml = wideSchemaXml(static_cast<std::size_t>(state.range(0)));
    std::string buffer(xml.size(), '\0');
    std::vector<double> ours, pugixml;
    std::size_t round = 0;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            // The reader goes first in even rounds and second in odd ones.
            const bool reader = (round + k) % 2 == 0;
            // Copied on the reader's turn too, so both turns do the same work before the clock
            // starts.
            std::memcpy(buffer.data(), xml.data(), xml.size());
            // Declared inside the pass, the document and the record set are destroyed at its end,
            // after the clock has been read and before the buffer is overwritten.
            pugi::xml_document doc;
            RecordSetPtr rs;
            const auto start = std::chrono::steady_clock::now();
            if (reader)
                rs = readRowsetXml(xml);
            else
                doc.load_buffer_inplace(buffer.data(), buffer.size());
            (reader ? ours : pugixml)
                .push_back(std::chrono::duration<double, std::milli>(
                               std::chrono::steady_clock::now() - start)
                               .count());
            if (reader && rs->fieldCount() != state.range(0))
                state.SkipWithError("the reader lost columns");
        }
        ++round;
    }
    state.counters["ours_ms"] = median(ours);
    state.counters["pugixml_ms"] = median(pugixml);
    state.counters["ours/pugixml"] = median(ours) / median(pugixml);
}

constexpr std::int64_t kSmall = 100000;
constexpr std::int64_t kLarge = 1000000;

void registerAll()
{
    // Only the variable's presence counts, so setting it to 0 also turns the large runs on.
    const bool large = std::getenv("YM_BENCH_LARGE") != nullptr;
    auto ours = [&](const char *name, void (*fn)(benchmark::State &)) {
        auto *b =
            benchmark::RegisterBenchmark(name, fn)->Arg(kSmall)->Unit(benchmark::kMillisecond);
        // The library keeps the registered benchmark and returns a pointer to it, so an argument
        // can still be added here and callers can chain more settings.
        if (large)
            b->Arg(kLarge);
        return b;
    };
    ours("ReadRowsetXml", BM_ReadRowsetXml);
    ours("HandScanner", BM_HandScanner);
    ours("PugixmlInSitu", BM_PugixmlInSitu);
    // Registered without the helper, so the large setting does not add a million-record run for
    // the item model.
    benchmark::RegisterBenchmark("Qt_DomIntoItemModel", BM_Qt_DomIntoItemModel)
        ->Arg(kSmall)
        ->Unit(benchmark::kMillisecond);
    // 15 is a multiple of three, so the rotation completes five times and no contender is favoured
    // by its place.
    ours("ReaderBesideYardsticks", BM_ReaderBesideYardsticks)->Iterations(15);
    // The argument here is a number of columns, not of records.
    benchmark::RegisterBenchmark("ReadWideSchema", BM_ReadWideSchema)
        ->Arg(100000)
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
}

// Registers everything during static initialization. It stands after kPugixmlCounted in the same
// source file, so the counting hooks are installed first.
const int kRegistered = (registerAll(), 0);

} // namespace
