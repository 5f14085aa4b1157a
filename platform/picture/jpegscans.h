#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <cstdio>

#include <jpeglib.h>

// A progressive JPEG codes its coefficients in scans: first their high bits, then one bit more in
// each refinement scan. The last refinement of a band adds only the lowest bit of its
// coefficients, and it is often the costliest scan of the file. A decode scaled far down shows
// only the lowest frequencies of each block, so where that bit is worth little in them it can be
// passed over: libjpeg then decodes the file without those scans, each of their coefficients
// short of its last bit.
namespace picture::detail {

// A span of a file's bytes, [from, to).
struct ByteSpan
{
    std::int64_t from = 0;
    std::int64_t to = 0;
};

// Whether the lowest bit of the AC coefficients of zigzag band [Ss, Se], at quantizer steps quant
// (natural order), can show in a decode at 1/scaleDenominator of the size that is resampled to
// at most half of that: at 1/4 and 1/8 the output shows at most the first cosine of each
// direction of a block, at 1/2 the first two. The bit shows where what the output keeps of it is
// worth more than 2 in any of those coefficients (a quarter of a grey level, root mean square, in
// the pixels of its block). At 1/4 and 1/8 the first cosine lies at the output's own limit, where
// the resampling keeps about half of it, so there the bit may be worth up to 4.
bool lastBitShows(const std::uint16_t *quant, int Ss, int Se, int scaleDenominator);

// Reads up to size bytes of the file at offset into to: the bytes read, 0 at its end, -1 when it
// cannot be read.
using ReadBytesAt = std::function<std::int64_t(std::int64_t offset, unsigned char *to, std::int64_t size)>;

// The scans of a progressive, Huffman-coded file a decode at 1/scaleDenominator may pass over:
// last refinements (Ah 1, Al 0) of AC bands whose last bit does not show, each from its marker to
// the next marker. cinfo is just past jpeg_read_header; from is the offset of the first scan's
// coded data and fileBytes the file's size. Nothing when the decode is not scaled, or when the
// file holds anything this reading does not follow (quantizer tables after the first scan, a
// scan that refines a band after its last bit, an unknown marker, a file cut short): the decode
// then reads every scan as before.
std::vector<ByteSpan> scansBelowTheOutput(const jpeg_decompress_struct &cinfo, int scaleDenominator, std::int64_t from,
                                          std::int64_t fileBytes, const ReadBytesAt &read);

} // namespace picture::detail
