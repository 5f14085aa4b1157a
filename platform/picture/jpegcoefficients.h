#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

// A progressive JPEG is decoded scan by scan into an image of all its DCT coefficients, which
// libjpeg keeps at 128 bytes a block (6 bytes a pixel at 4:4:4) for the whole decode. Most of
// those coefficients are zero: a photo at quality 90 has 6 to 12 nonzero ones in a block of 64.
// PackedCoefficients keeps that image packed instead, each block as a mask of its nonzero
// coefficients and their values, with only the rows libjpeg is working on unpacked. The
// coefficients, and so every decoded pixel, are exactly libjpeg's own.
namespace picture::detail {

class PackedCoefficients
{
public:
    // Put on a decompressor after jpeg_create_decompress, before jpeg_start_decompress, and kept
    // as long as the decompressor. fileBytes: the size of the whole file (or data in memory).
    // A file with arithmetic coding keeps libjpeg's own coefficient image: it can code a block in
    // a fraction of a bit, so the file's size gives no bound on what the image holds.
    PackedCoefficients(jpeg_decompress_struct &cinfo, std::int64_t fileBytes);
    ~PackedCoefficients();
    PackedCoefficients(const PackedCoefficients &) = delete;
    PackedCoefficients &operator=(const PackedCoefficients &) = delete;

    // The most the packed image of a decode can hold, from the header just read (before
    // jpeg_start_decompress): -1 when the image is libjpeg's own (arithmetic coding, or a
    // single scan, which needs no image). A file whose scans would make more is damaged (its
    // coded data cannot hold that many coefficients) and its decode fails.
    static std::int64_t mostBytes(const jpeg_decompress_struct &cinfo, std::int64_t fileBytes);
    // Whether the decode failed because its scans made more than that.
    bool overflowed() const { return m_overflowed; }
    // Before jpeg_start_decompress: libjpeg reads at most bytes of the file's coded data (it
    // passes over the rest), which bounds the packed image as a file of that size would.
    void readsAtMost(std::int64_t bytes) { m_fileBytes = std::min(m_fileBytes, std::max<std::int64_t>(bytes, 0)); }
    // Once every scan is read (after jpeg_start_decompress of a file of several scans), the image
    // is whole and only read from then on: packs what is still unpacked and gives how far the
    // packed rows stay below the bound mostBytes reckoned with; 0 when they are not packed.
    std::int64_t settle();

    struct Array;
    struct Hooks;

private:
    // The most the packed rows alone can hold; -1 when they are not packed.
    static std::int64_t packedBound(const jpeg_decompress_struct &cinfo, std::int64_t fileBytes);

    jpeg_decompress_struct &m_cinfo;
    std::int64_t m_fileBytes;
    jpeg_memory_mgr m_library; // libjpeg's own methods, for everything not packed here
    Array *m_arrays = nullptr;
    std::int64_t m_packedBytes = 0;
    std::int64_t m_limit = 0;
    bool m_overflowed = false;
};

// One row of count blocks packed into out, which has room for 136 bytes a block and 64 more; the
// bytes used, 0 when every block is zero. vectors: by AVX-512 instructions, which only a
// processor with vectorPackingAvailable() has; otherwise by the plain loop. Both give the same bytes.
std::size_t packBlockRow(const JBLOCK *blocks, JDIMENSION count, std::uint8_t *out, bool vectors);
void unpackBlockRow(const std::uint8_t *packed, JBLOCK *blocks, JDIMENSION count, bool vectors);
bool vectorPackingAvailable();

} // namespace picture::detail
