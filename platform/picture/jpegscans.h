#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <cstdio>

#include <jpeglib.h>

// A progressive JPEG codes its coefficients in scans: first their high bits, then one bit more in
// each refinement scan. The refinements are often the costliest scans of a file, the last one above
// all. A decode scaled far down shows only the lowest frequencies of each block, so where the lowest
// bits are worth little in them, the refinements that add them can be passed over, and with them
// the first scans of the bands it does not show at all, which only those refinements built on:
// libjpeg then decodes the file without those scans, its coefficients short of those bits.
namespace picture::detail {

// A span of a file's bytes, [from, to).
struct ByteSpan
{
    std::int64_t from = 0;
    std::int64_t to = 0;
};

// Whether the lowest bits (bits of them) of the AC coefficients of zigzag band [Ss, Se], at
// quantizer steps quant (natural order), can show in a decode at 1/scaleDenominator of the size
// that is resampled to at most half of that: at 1/4 and 1/8 the output shows at most the first
// cosine of each direction of a block, at 1/2 the first two. They show where what the output keeps
// of them can be worth more than 2 in any of those coefficients (a quarter of a grey level, root
// mean square, in the pixels of its block). At 1/4 and 1/8 the first cosine lies at the output's
// own limit, where the resampling keeps about half of it, so there they may be worth up to 4.
bool lastBitsShow(const std::uint16_t *quant, int Ss, int Se, int bits, int scaleDenominator);

// Reads up to size bytes of the file at offset into to: the bytes read, 0 at its end, -1 when it
// cannot be read.
using ReadBytesAt = std::function<std::int64_t(std::int64_t offset, unsigned char *to, std::int64_t size)>;

// The scans of a progressive, Huffman-coded file a decode at 1/scaleDenominator may pass over,
// each from its marker to the next marker: for each component, the refinements that add its lowest
// AC bits, as many bits as do not show, and then the first scans of bands the output shows nothing
// of when no scan kept refines them. cinfo is just past jpeg_read_header; from is the offset of the
// first scan's coded data and fileBytes the file's size. Nothing when the decode is not scaled, or
// when the file holds anything this reading does not follow (quantizer tables after the first
// scan, a scan that refines what was passed over, an unknown marker, a file cut short): the decode
// then reads every scan as before.
std::vector<ByteSpan> scansBelowTheOutput(const jpeg_decompress_struct &cinfo, int scaleDenominator, std::int64_t from,
                                          std::int64_t fileBytes, const ReadBytesAt &read);

} // namespace picture::detail
