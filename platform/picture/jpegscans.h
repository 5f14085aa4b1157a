#pragma once

#include <cstdint>
#include <cstdio> // jpeglib.h needs FILE
#include <functional>
#include <vector>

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
