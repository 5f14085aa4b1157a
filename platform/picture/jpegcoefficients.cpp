#include "platform/picture/jpegcoefficients.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <jerror.h>

namespace picture::detail {

namespace {

constexpr int Coefficients = DCTSIZE2; // 64 a block
// A packed block: the mask of its nonzero coefficients, then their values in natural order.
constexpr std::int64_t MaskBytes = sizeof(std::uint64_t);
constexpr std::int64_t MostPackedBlock = MaskBytes + Coefficients * sizeof(JCOEF);
// What each row costs beside its packed bytes (where it is, and room for its chunk's bookkeeping).
constexpr std::int64_t RowOverhead = 48;
// Room a row is given beyond its packed bytes when it grows, a block.
constexpr std::int64_t RowSlack = 16;
// Room the vector packing may write past a packed row.
constexpr std::int64_t VectorSlack = 64;

std::int64_t blocksOf(const jpeg_component_info &c)
{
    const auto roundUp = [](std::int64_t n, std::int64_t m) { return m > 0 ? (n + m - 1) / m * m : n; };
    return roundUp(c.width_in_blocks, c.h_samp_factor) * roundUp(c.height_in_blocks, c.v_samp_factor);
}

// The mask of the nonzero coefficients of a block.
inline std::uint64_t nonzeroMask(const JCOEF *block)
{
    const __m128i zero = _mm_setzero_si128();
    std::uint64_t zeros = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i a = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(block + 16 * i)), zero);
        const __m128i b = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(block + 16 * i + 8)), zero);
        zeros |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_packs_epi16(a, b)))) << (16 * i);
    }
    return ~zeros;
}

std::size_t packRowPlain(const JBLOCK *blocks, JDIMENSION count, std::uint8_t *out)
{
    std::uint8_t *p = out;
    std::uint64_t any = 0;
    for (JDIMENSION b = 0; b < count; ++b) {
        const JCOEF *block = blocks[b];
        std::uint64_t mask = nonzeroMask(block);
        std::memcpy(p, &mask, MaskBytes);
        p += MaskBytes;
        any |= mask;
        while (mask) {
            std::memcpy(p, block + __builtin_ctzll(mask), sizeof(JCOEF));
            p += sizeof(JCOEF);
            mask &= mask - 1;
        }
    }
    return any ? std::size_t(p - out) : 0;
}

void unpackRowPlain(const std::uint8_t *p, JBLOCK *blocks, JDIMENSION count)
{
    for (JDIMENSION b = 0; b < count; ++b) {
        std::uint64_t mask;
        std::memcpy(&mask, p, MaskBytes);
        p += MaskBytes;
        JCOEF *block = blocks[b];
        std::memset(block, 0, sizeof(JBLOCK));
        while (mask) {
            std::memcpy(block + __builtin_ctzll(mask), p, sizeof(JCOEF));
            p += sizeof(JCOEF);
            mask &= mask - 1;
        }
    }
}

#define PACKING_VECTORS __attribute__((target("avx512f,avx512bw,avx512vbmi2")))

// Each half block is packed by one compress and unpacked by one expand. The compress writes
// whole vectors, so out needs VectorSlack bytes past the packed row.
PACKING_VECTORS std::size_t packRowVector(const JBLOCK *blocks, JDIMENSION count, std::uint8_t *out)
{
    std::uint8_t *p = out;
    std::uint64_t any = 0;
    for (JDIMENSION b = 0; b < count; ++b) {
        const __m512i low = _mm512_loadu_si512(blocks[b]);
        const __m512i high = _mm512_loadu_si512(blocks[b] + 32);
        const __mmask32 lowMask = _mm512_test_epi16_mask(low, low);
        const __mmask32 highMask = _mm512_test_epi16_mask(high, high);
        const std::uint64_t mask = std::uint64_t(lowMask) | std::uint64_t(highMask) << 32;
        std::memcpy(p, &mask, MaskBytes);
        p += MaskBytes;
        any |= mask;
        _mm512_storeu_si512(p, _mm512_maskz_compress_epi16(lowMask, low));
        p += sizeof(JCOEF) * unsigned(__builtin_popcount(lowMask));
        _mm512_storeu_si512(p, _mm512_maskz_compress_epi16(highMask, high));
        p += sizeof(JCOEF) * unsigned(__builtin_popcount(highMask));
    }
    return any ? std::size_t(p - out) : 0;
}

PACKING_VECTORS void unpackRowVector(const std::uint8_t *p, JBLOCK *blocks, JDIMENSION count)
{
    for (JDIMENSION b = 0; b < count; ++b) {
        std::uint64_t mask;
        std::memcpy(&mask, p, MaskBytes);
        p += MaskBytes;
        const auto lowMask = __mmask32(mask), highMask = __mmask32(mask >> 32);
        _mm512_storeu_si512(blocks[b], _mm512_maskz_expandloadu_epi16(lowMask, p));
        p += sizeof(JCOEF) * unsigned(__builtin_popcount(lowMask));
        _mm512_storeu_si512(blocks[b] + 32, _mm512_maskz_expandloadu_epi16(highMask, p));
        p += sizeof(JCOEF) * unsigned(__builtin_popcount(highMask));
    }
}

bool processorPacksInVectors()
{
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
                            && __builtin_cpu_supports("avx512vbmi2");
    return has;
}

std::size_t packRow(const JBLOCK *blocks, JDIMENSION count, std::uint8_t *out)
{
    return processorPacksInVectors() ? packRowVector(blocks, count, out) : packRowPlain(blocks, count, out);
}

// A row's packed bytes, in one of its array's chunks; no place when every block is zero.
struct PackedRow
{
    std::uint8_t *data = nullptr;
    std::uint32_t size = 0;
    std::uint32_t capacity = 0;
    std::uint32_t chunk = 0;
};

void unpackRow(const PackedRow &packed, JBLOCK *blocks, JDIMENSION count)
{
    if (packed.size == 0)
        std::memset(blocks, 0, sizeof(JBLOCK) * count);
    else if (processorPacksInVectors())
        unpackRowVector(packed.data, blocks, count);
    else
        unpackRowPlain(packed.data, blocks, count);
}

// The DC values of a packed row's blocks into their first coefficients; the others are left as
// they are, for a scan of DC values never reads them.
[[gnu::always_inline]] inline void unpackDcsOf(const std::uint8_t *p, JBLOCK *blocks, JDIMENSION count)
{
    for (JDIMENSION b = 0; b < count; ++b) {
        std::uint64_t mask;
        std::memcpy(&mask, p, MaskBytes);
        blocks[b][0] = 0;
        if (mask & 1)
            std::memcpy(&blocks[b][0], p + MaskBytes, sizeof(JCOEF));
        p += MaskBytes + sizeof(JCOEF) * std::size_t(__builtin_popcountll(mask));
    }
}

// Gives a packed row the DC values of blocks in place: true, unless a DC value turns zero or
// nonzero, which changes where the row's values lie.
[[gnu::always_inline]] inline bool patchDcsOf(std::uint8_t *p, const JBLOCK *blocks, JDIMENSION count)
{
    for (JDIMENSION b = 0; b < count; ++b) {
        std::uint64_t mask;
        std::memcpy(&mask, p, MaskBytes);
        const JCOEF dc = blocks[b][0];
        if (bool(mask & 1) != (dc != 0))
            return false;
        if (dc != 0)
            std::memcpy(p + MaskBytes, &dc, sizeof(JCOEF));
        p += MaskBytes + sizeof(JCOEF) * std::size_t(__builtin_popcountll(mask));
    }
    return true;
}

// The same walks where the processor counts bits by an instruction of its own: without it the
// count is a call into the compiler's library, which took more than the rest of the walk.
#define COUNTING_BITS __attribute__((target("popcnt")))
COUNTING_BITS void unpackDcsCounting(const std::uint8_t *p, JBLOCK *blocks, JDIMENSION count)
{
    unpackDcsOf(p, blocks, count);
}
COUNTING_BITS bool patchDcsCounting(std::uint8_t *p, const JBLOCK *blocks, JDIMENSION count)
{
    return patchDcsOf(p, blocks, count);
}

bool processorCountsBits()
{
    static const bool has = __builtin_cpu_supports("popcnt");
    return has;
}

void unpackDcs(const PackedRow &packed, JBLOCK *blocks, JDIMENSION count)
{
    if (packed.size == 0) {
        for (JDIMENSION b = 0; b < count; ++b)
            blocks[b][0] = 0;
    } else if (processorCountsBits()) {
        unpackDcsCounting(packed.data, blocks, count);
    } else {
        unpackDcsOf(packed.data, blocks, count);
    }
}

bool patchDcs(PackedRow &packed, const JBLOCK *blocks, JDIMENSION count)
{
    return processorCountsBits() ? patchDcsCounting(packed.data, blocks, count)
                                 : patchDcsOf(packed.data, blocks, count);
}

// The packed row of blocks that hold DC values alone; the bytes used, 0 when every one is zero.
std::size_t packDcs(const JBLOCK *blocks, JDIMENSION count, std::uint8_t *out)
{
    std::uint8_t *p = out;
    bool any = false;
    for (JDIMENSION b = 0; b < count; ++b) {
        const JCOEF dc = blocks[b][0];
        const std::uint64_t mask = dc != 0;
        std::memcpy(p, &mask, MaskBytes);
        p += MaskBytes;
        if (dc != 0) {
            std::memcpy(p, &dc, sizeof(JCOEF));
            p += sizeof(JCOEF);
            any = true;
        }
    }
    return any ? std::size_t(p - out) : 0;
}

// The packed rows of one array, laid one after another in large chunks. A heap block for each row
// would have every decoding thread queue for the one heap, row after row. A row that outgrows its
// place moves to a new one; once the places left behind add up to a quarter of what the rows take,
// the rows move together again, chunk by chunk, so the store never holds more than before plus a
// chunk.
class RowStore
{
public:
    static constexpr std::size_t ChunkBytes = 1024 * 1024;

    // Puts size bytes of from in row, with room to grow by slack; throws std::bad_alloc.
    void put(PackedRow &row, const std::uint8_t *from, std::size_t size, std::size_t slack)
    {
        if (size == 0) {
            leave(row);
            return;
        }
        if (size > row.capacity) {
            PackedRow moved = place(size + slack);
            leave(row);
            row = moved;
        }
        std::memcpy(row.data, from, size);
        row.size = std::uint32_t(size);
    }

    // Moves the rows together when the places they left are many.
    void tidy(std::vector<PackedRow> &rows)
    {
        if (m_left < ChunkBytes || m_left < m_taken / 4)
            return;
        const std::size_t old = m_chunks.size();
        m_chunks.back().used = m_chunks.back().size; // the rows move to new chunks only
        std::vector<std::vector<std::size_t>> byChunk(old);
        for (std::size_t r = 0; r < rows.size(); ++r)
            if (rows[r].capacity > 0)
                byChunk[rows[r].chunk].push_back(r);
        for (std::size_t k = 0; k < old; ++k) {
            for (const std::size_t r : byChunk[k]) {
                PackedRow moved = place(rows[r].capacity);
                std::memcpy(moved.data, rows[r].data, rows[r].size);
                moved.size = rows[r].size;
                m_taken -= rows[r].capacity;
                rows[r] = moved;
            }
            m_chunks[k] = Chunk();
        }
        m_chunks.erase(m_chunks.begin(), m_chunks.begin() + std::ptrdiff_t(old));
        for (PackedRow &row : rows)
            if (row.capacity > 0)
                row.chunk -= std::uint32_t(old);
        m_left = 0;
    }

private:
    struct Chunk
    {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::size_t size = 0;
        std::size_t used = 0;
    };

    PackedRow place(std::size_t capacity)
    {
        if (m_chunks.empty() || m_chunks.back().size - m_chunks.back().used < capacity) {
            Chunk chunk;
            chunk.size = std::max(ChunkBytes, capacity);
            chunk.bytes.reset(new std::uint8_t[chunk.size]);
            m_chunks.push_back(std::move(chunk));
        }
        Chunk &chunk = m_chunks.back();
        PackedRow row;
        row.data = chunk.bytes.get() + chunk.used;
        row.capacity = std::uint32_t(capacity);
        row.chunk = std::uint32_t(m_chunks.size() - 1);
        chunk.used += capacity;
        m_taken += capacity;
        return row;
    }

    void leave(PackedRow &row)
    {
        m_left += row.capacity;
        m_taken -= row.capacity;
        row = PackedRow();
    }

    std::vector<Chunk> m_chunks;
    std::size_t m_taken = 0; // by the rows' places
    std::size_t m_left = 0;  // places left behind, in chunks still held
};

} // namespace

std::size_t packBlockRow(const JBLOCK *blocks, JDIMENSION count, std::uint8_t *out, bool vectors)
{
    return vectors ? packRowVector(blocks, count, out) : packRowPlain(blocks, count, out);
}

void unpackBlockRow(const std::uint8_t *packed, JBLOCK *blocks, JDIMENSION count, bool vectors)
{
    vectors ? unpackRowVector(packed, blocks, count) : unpackRowPlain(packed, blocks, count);
}

bool vectorPackingAvailable()
{
    return processorPacksInVectors();
}

struct PackedCoefficients::Array
{
    Array *next = nullptr;
    JDIMENSION blocksPerRow = 0;
    JDIMENSION rowCount = 0;
    JDIMENSION maxAccess = 0;
    std::vector<PackedRow> rows; // packed
    RowStore store;              // where they are
    std::vector<JCOEF> window;   // maxAccess unpacked rows of blocks
    JBLOCK *windowBlock(JDIMENSION r)
    {
        return reinterpret_cast<JBLOCK *>(window.data()) + std::size_t(r) * blocksPerRow;
    }
    std::vector<JBLOCKROW> windowRows;
    std::vector<JCOEF> zeroRow;        // what a row pointer past the window leads to, never a null one
    JDIMENSION scanRows = 0;           // rows the decode writes at once
    std::vector<std::uint8_t> scratch; // one row packed
    std::vector<JCOEF> dcs;            // one row's DC values
    JDIMENSION first = 0;              // rows [first, first + count) are in the window
    JDIMENSION count = 0;
    bool dirty = false;
    // The window holds the blocks' DC values alone, for a scan of DC values: unpacking and packing
    // whole blocks, each of 64 coefficients, for the one each such scan refines took most of the
    // work of the scans a scaled decode reads.
    bool dcsOnly = false;
};

struct PackedCoefficients::Hooks
{
    static PackedCoefficients &of(j_common_ptr cinfo) { return *static_cast<PackedCoefficients *>(cinfo->client_data); }

    static Array *ours(PackedCoefficients &p, jvirt_barray_ptr ptr)
    {
        for (Array *a = p.m_arrays; a; a = a->next)
            if (reinterpret_cast<jvirt_barray_ptr>(a) == ptr)
                return a;
        return nullptr;
    }

    static void freeArrays(PackedCoefficients &p)
    {
        while (Array *a = p.m_arrays) {
            p.m_arrays = a->next;
            delete a;
        }
        p.m_packedBytes = 0;
        p.m_limit = 0;
    }

    static jvirt_barray_ptr request(j_common_ptr cinfo, int pool, boolean preZero, JDIMENSION blocksPerRow,
                                    JDIMENSION rows, JDIMENSION maxAccess)
    {
        PackedCoefficients &p = of(cinfo);
        if (pool != JPOOL_IMAGE || packedBound(p.m_cinfo, p.m_fileBytes) < 0)
            return p.m_library.request_virt_barray(cinfo, pool, preZero, blocksPerRow, rows, maxAccess);
        Array *a = new (std::nothrow) Array;
        if (!a)
            ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 10);
        a->blocksPerRow = blocksPerRow;
        a->rowCount = rows;
        a->maxAccess = std::max<JDIMENSION>(1, maxAccess);
        a->next = p.m_arrays;
        p.m_arrays = a;
        return reinterpret_cast<jvirt_barray_ptr>(a);
    }

    static bool allocate(PackedCoefficients &p)
    {
        try {
            for (Array *a = p.m_arrays; a; a = a->next) {
                if (!a->window.empty())
                    continue;
                a->rows.resize(a->rowCount);
                a->window.resize(std::size_t(a->maxAccess) * a->blocksPerRow * Coefficients);
                a->windowRows.resize(a->maxAccess);
                a->zeroRow.resize(std::size_t(a->blocksPerRow) * Coefficients);
                a->scratch.resize(std::size_t(a->blocksPerRow) * MostPackedBlock + VectorSlack);
                a->dcs.resize(a->blocksPerRow);
            }
        } catch (const std::bad_alloc &) {
            return false;
        }
        return true;
    }

    static void realize(j_common_ptr cinfo)
    {
        PackedCoefficients &p = of(cinfo);
        p.m_library.realize_virt_arrays(cinfo);
        if (!p.m_arrays)
            return;
        p.m_limit = packedBound(p.m_cinfo, p.m_fileBytes);
        if (!allocate(p))
            ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 11);
    }

    // Packs the window's rows back; false when memory ran out.
    static bool flush(PackedCoefficients &p, Array &a)
    {
        if (!a.dirty)
            return true;
        a.dirty = false;
        try {
            for (JDIMENSION r = 0; r < a.count; ++r) {
                PackedRow &row = a.rows[a.first + r];
                JBLOCK *blocks = a.windowBlock(r);
                std::size_t size = 0;
                if (a.dcsOnly) {
                    if (row.size > 0 && patchDcs(row, blocks, a.blocksPerRow))
                        continue;
                    if (row.size == 0) {
                        size = packDcs(blocks, a.blocksPerRow, a.scratch.data());
                    } else {
                        // Where the values lie changes: the row is packed again whole, with its new
                        // DC values.
                        for (JDIMENSION b = 0; b < a.blocksPerRow; ++b)
                            a.dcs[b] = blocks[b][0];
                        unpackRow(row, blocks, a.blocksPerRow);
                        for (JDIMENSION b = 0; b < a.blocksPerRow; ++b)
                            blocks[b][0] = a.dcs[b];
                        size = packRow(blocks, a.blocksPerRow, a.scratch.data());
                    }
                } else {
                    size = packRow(blocks, a.blocksPerRow, a.scratch.data());
                }
                const std::int64_t sizeBefore = row.size;
                // Rows grow scan by scan: a little room spares most of the moves.
                a.store.put(row, a.scratch.data(), size, std::size_t(RowSlack) * a.blocksPerRow);
                p.m_packedBytes += std::int64_t(row.size) - sizeBefore;
            }
            a.store.tidy(a.rows);
        } catch (const std::bad_alloc &) {
            return false;
        }
        return true;
    }

    static JBLOCKARRAY access(j_common_ptr cinfo, jvirt_barray_ptr ptr, JDIMENSION first, JDIMENSION rows,
                              boolean writable)
    {
        PackedCoefficients &p = of(cinfo);
        Array *a = ours(p, ptr);
        if (!a)
            return p.m_library.access_virt_barray(cinfo, ptr, first, rows, writable);
        if (a->window.empty() || rows > a->maxAccess || first > a->rowCount || rows > a->rowCount - first)
            ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
        if (writable && a->scanRows == 0)
            a->scanRows = rows;
        // Smoothing the blocks of an unfinished picture reads more rows than the decode writes at
        // once. For its first two rows of MCUs libjpeg asks for a window from the top and then
        // reads up to two rows of blocks past it, and past the count it asked for, which for the
        // last of two rows of MCUs is that row alone (its own arrays are whole in memory). Such
        // windows are unpacked as far as it may reach.
        const bool reachesPast = first == 0 || (a->scanRows > 0 && rows > a->scanRows);
        const JDIMENSION wanted = !writable && reachesPast ? std::min(a->maxAccess, a->rowCount - first) : rows;
        // A progressive scan of DC values reads and writes nothing else of a block.
        const bool dcsOnly = writable && p.m_cinfo.progressive_mode && p.m_cinfo.Ss == 0 && p.m_cinfo.Se == 0;
        if (first != a->first || wanted != a->count || dcsOnly != a->dcsOnly) {
            if (!flush(p, *a))
                ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 12);
            for (JDIMENSION r = 0; r < wanted; ++r) {
                if (dcsOnly)
                    unpackDcs(a->rows[first + r], a->windowBlock(r), a->blocksPerRow);
                else
                    unpackRow(a->rows[first + r], a->windowBlock(r), a->blocksPerRow);
            }
            a->first = first;
            a->count = wanted;
            a->dcsOnly = dcsOnly;
        }
        // Scans that make more coefficients than their bytes can code come from damaged data.
        if (p.m_packedBytes > p.m_limit) {
            p.m_overflowed = true;
            ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
        }
        a->dirty = a->dirty || writable;
        for (JDIMENSION r = 0; r < a->maxAccess; ++r)
            a->windowRows[r] = r < a->count ? a->windowBlock(r) : reinterpret_cast<JBLOCKROW>(a->zeroRow.data());
        return a->windowRows.data();
    }

    static void freePool(j_common_ptr cinfo, int pool)
    {
        PackedCoefficients &p = of(cinfo);
        if (pool == JPOOL_IMAGE)
            freeArrays(p);
        p.m_library.free_pool(cinfo, pool);
    }

    static void destruct(j_common_ptr cinfo)
    {
        PackedCoefficients &p = of(cinfo);
        freeArrays(p);
        p.m_library.self_destruct(cinfo);
    }
};

PackedCoefficients::PackedCoefficients(jpeg_decompress_struct &cinfo, std::int64_t fileBytes)
    : m_cinfo(cinfo), m_fileBytes(fileBytes), m_library(*cinfo.mem)
{
    cinfo.client_data = this;
    cinfo.mem->request_virt_barray = Hooks::request;
    cinfo.mem->realize_virt_arrays = Hooks::realize;
    cinfo.mem->access_virt_barray = Hooks::access;
    cinfo.mem->free_pool = Hooks::freePool;
    cinfo.mem->self_destruct = Hooks::destruct;
}

std::int64_t PackedCoefficients::settle()
{
    if (!m_arrays)
        return 0;
    for (Array *a = m_arrays; a; a = a->next)
        if (!Hooks::flush(*this, *a))
            return 0;
    return std::max<std::int64_t>(0, m_limit - m_packedBytes);
}

PackedCoefficients::~PackedCoefficients()
{
    Hooks::freeArrays(*this);
    // The decompressor may outlive this: libjpeg's own methods serve it again.
    if (m_cinfo.mem) {
        *m_cinfo.mem = m_library;
        m_cinfo.client_data = nullptr;
    }
}

std::int64_t PackedCoefficients::mostBytes(const jpeg_decompress_struct &cinfo, std::int64_t fileBytes)
{
    if (!jpeg_has_multiple_scans(const_cast<jpeg_decompress_struct *>(&cinfo)))
        return -1;
    const std::int64_t packed = packedBound(cinfo, fileBytes);
    if (packed < 0)
        return -1;
    std::int64_t fixed = 0;
    for (int i = 0; i < cinfo.num_components; ++i) {
        const jpeg_component_info &c = cinfo.comp_info[i];
        const std::int64_t perRow = (std::int64_t(c.width_in_blocks) + c.h_samp_factor - 1) / c.h_samp_factor
                                    * c.h_samp_factor;
        const std::int64_t rows = blocksOf(c) / std::max<std::int64_t>(1, perRow);
        // Rows with the room they grow into, the unpacked window (libjpeg asks for up to five iMCU
        // rows at once when it smooths the blocks of an unfinished picture), one row's packing room
        // and its DC values.
        fixed += rows * RowOverhead + blocksOf(c) * RowSlack
                 + (5 * c.v_samp_factor + 1) * perRow * std::int64_t(sizeof(JBLOCK)) + perRow * MostPackedBlock
                 + VectorSlack + perRow * std::int64_t(sizeof(JCOEF));
    }
    return packed + fixed;
}

std::int64_t PackedCoefficients::packedBound(const jpeg_decompress_struct &cinfo, std::int64_t fileBytes)
{
    if (cinfo.arith_code)
        return -1;
    std::int64_t blocks = 0;
    for (int i = 0; i < cinfo.num_components; ++i)
        blocks += blocksOf(cinfo.comp_info[i]);
    // Every block has its mask and a DC value. Every other nonzero coefficient took at least two
    // bits of the file: the code that announced it and one bit of its value or sign.
    const std::int64_t most = blocks * (MaskBytes + std::int64_t(sizeof(JCOEF)))
                              + std::max<std::int64_t>(fileBytes, 0) * 8;
    // Beyond libjpeg's own image, with the room rows grow into, the packing is not worth its work.
    return most + blocks * RowSlack < blocks * std::int64_t(sizeof(JBLOCK)) ? most : -1;
}

} // namespace picture::detail
