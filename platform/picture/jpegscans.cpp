#include "platform/picture/jpegscans.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace picture::detail {

namespace {

// Zigzag order to natural (row-major) order.
constexpr std::array<int, 64> NaturalOrder = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                              12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                              35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                              58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// A file of more scans than this is not followed (real encoders write about ten).
constexpr int MostScans = 500;
// The worth of the lowest bits left out, in what the output keeps of a coefficient, at most.
constexpr int MostWorthOfLastBit = 4;

// The file from an offset on, read forward through a buffer of its own.
class Reader
{
public:
    Reader(const ReadBytesAt &read, std::int64_t from, std::int64_t end) : m_read(read), m_offset(from), m_end(end) {}

    // The offset of the next byte.
    std::int64_t offset() const { return m_offset - std::int64_t(m_filled - m_next); }
    // The next byte, or nothing at the end of the file or when it cannot be read.
    std::optional<unsigned char> next()
    {
        if (m_next == m_filled && !fill())
            return std::nullopt;
        return m_buffer[m_next++];
    }
    // Passes over count bytes; false when the file ends first.
    bool skip(std::int64_t count)
    {
        while (count > 0) {
            if (m_next == m_filled && !fill())
                return false;
            const std::int64_t step = std::min<std::int64_t>(count, std::int64_t(m_filled - m_next));
            m_next += std::size_t(step);
            count -= step;
        }
        return true;
    }
    // Moves to the next 0xFF byte, leaving it to be read next; false when there is none.
    bool toNextFF()
    {
        for (;;) {
            if (m_next == m_filled && !fill())
                return false;
            const void *ff = std::memchr(m_buffer.data() + m_next, 0xFF, m_filled - m_next);
            if (ff) {
                m_next = std::size_t(static_cast<const unsigned char *>(ff) - m_buffer.data());
                return true;
            }
            m_next = m_filled;
        }
    }

private:
    bool fill()
    {
        const std::int64_t wanted = std::min<std::int64_t>(std::int64_t(m_buffer.size()), m_end - m_offset);
        if (wanted <= 0)
            return false;
        const std::int64_t got = m_read(m_offset, m_buffer.data(), wanted);
        if (got <= 0 || got > wanted)
            return false;
        m_offset += got;
        m_next = 0;
        m_filled = std::size_t(got);
        return true;
    }

    const ReadBytesAt &m_read;
    std::int64_t m_offset; // of the byte after the buffer's
    std::int64_t m_end;
    std::vector<unsigned char> m_buffer = std::vector<unsigned char>(64 * 1024);
    std::size_t m_next = 0;
    std::size_t m_filled = 0;
};

struct Scan
{
    std::int64_t start = 0; // its marker
    std::int64_t end = 0;   // the next marker
    int components[4] = {};
    int count = 0;
    int Ss = 0, Se = 0, Ah = 0, Al = 0;

    bool has(int id) const { return std::find(components, components + count, id) != components + count; }
};

// Reads a marker's code from just past its first 0xFF, passing over fill bytes.
std::optional<unsigned char> markerCode(Reader &in)
{
    std::optional<unsigned char> code = in.next();
    while (code && *code == 0xFF)
        code = in.next();
    return code;
}

std::optional<int> length(Reader &in)
{
    const auto high = in.next(), low = in.next();
    if (!high || !low)
        return std::nullopt;
    return int(*high) << 8 | int(*low);
}

// The scans after the first, from its coded data to the end of the image; nothing when the file
// holds anything else than scans and the tables and notes that may come between them.
std::optional<std::vector<Scan>> laterScans(Reader &in)
{
    std::vector<Scan> scans;
    bool coded = true; // in a scan's coded data, else between segments
    for (;;) {
        std::int64_t markerStart;
        std::optional<unsigned char> code;
        if (coded) {
            // Coded data ends at the first 0xFF that is neither stuffed (FF 00) nor a restart.
            do {
                if (!in.toNextFF())
                    return std::nullopt;
                markerStart = in.offset();
                in.next();
                code = markerCode(in);
                if (!code)
                    return std::nullopt;
            } while (*code == 0x00 || (*code >= 0xD0 && *code <= 0xD7));
            if (!scans.empty())
                scans.back().end = markerStart;
        } else {
            markerStart = in.offset();
            const auto ff = in.next();
            if (!ff || *ff != 0xFF)
                return std::nullopt;
            code = markerCode(in);
            if (!code)
                return std::nullopt;
        }
        if (*code == 0xD9) // end of image
            return scans;
        const std::optional<int> bytes = length(in);
        if (!bytes || *bytes < 2)
            return std::nullopt;
        if (*code == 0xDA) { // start of scan
            if (int(scans.size()) >= MostScans)
                return std::nullopt;
            const auto count = in.next();
            if (!count || *count < 1 || *count > 4 || *bytes != 6 + 2 * *count)
                return std::nullopt;
            Scan scan;
            scan.start = markerStart;
            scan.count = *count;
            for (int i = 0; i < scan.count; ++i) {
                const auto id = in.next();
                if (!id || !in.next())
                    return std::nullopt;
                scan.components[i] = *id;
            }
            const auto Ss = in.next(), Se = in.next(), A = in.next();
            if (!Ss || !Se || !A)
                return std::nullopt;
            scan.Ss = *Ss;
            scan.Se = *Se;
            scan.Ah = *A >> 4;
            scan.Al = *A & 15;
            scans.push_back(scan);
            coded = true;
            continue;
        }
        // Huffman tables, restart intervals, comments and application data may come between scans.
        const bool passedOver = *code == 0xC4 || *code == 0xDD || *code == 0xFE || (*code >= 0xE0 && *code <= 0xEF);
        if (!passedOver || !in.skip(*bytes - 2))
            return std::nullopt;
        coded = false;
    }
}

bool overlaps(const Scan &a, const Scan &b)
{
    return a.Ss <= b.Se && b.Ss <= a.Se;
}

// The highest cosine of each direction a decode at 1/scaleDenominator, resampled to at most half of
// that, shows: at 1/4 and 1/8 the first, at 1/2 the second.
int highestShown(int scaleDenominator)
{
    return scaleDenominator == 2 ? 2 : 1;
}

// Whether such a decode shows the coefficient at natural position natural.
bool shownAt(int natural, int scaleDenominator)
{
    const int highest = highestShown(scaleDenominator);
    return natural % 8 <= highest && natural / 8 <= highest;
}

// Whether a shown coefficient lies at the output's own limit in a direction, where the resampling
// keeps about half of it.
bool atTheLimit(int natural, int scaleDenominator)
{
    const int highest = highestShown(scaleDenominator);
    return natural % 8 == highest || natural / 8 == highest;
}

bool showsAny(const Scan &s, int scaleDenominator)
{
    for (int k = std::max(s.Ss, 1); k <= std::min(s.Se, 63); ++k)
        if (shownAt(NaturalOrder[std::size_t(k)], scaleDenominator))
            return true;
    return false;
}

// Whether the lowest bits (bits of them) of the AC coefficients of zigzag band [Ss, Se], at
// quantizer steps quant (natural order), can show: where what the output keeps of them can be worth
// more than 4 in any coefficient it shows (half a grey level, root mean square, in the pixels of its
// block). A coefficient at the output's own limit in a direction keeps about half of itself through
// the resampling, so there they may be worth up to 8: at 1/4 and 1/8 that is every coefficient
// shown, at 1/2 those of the second cosine.
bool lastBitsShow(const std::uint16_t *quant, int Ss, int Se, int bits, int scaleDenominator)
{
    if (bits < 1)
        return false;
    if (scaleDenominator < 2 || bits > 13)
        return true;
    for (int k = std::max(Ss, 1); k <= std::min(Se, 63); ++k) {
        const int natural = NaturalOrder[std::size_t(k)];
        if (!shownAt(natural, scaleDenominator))
            continue;
        const int most = atTheLimit(natural, scaleDenominator) ? 2 * MostWorthOfLastBit : MostWorthOfLastBit;
        if (((1 << bits) - 1) * int(quant[natural]) > most)
            return true;
    }
    return false;
}

// The quantizer steps of a component (natural order), or nothing when its table is not there yet.
const std::uint16_t *quantizers(const jpeg_decompress_struct &cinfo, const jpeg_component_info &c)
{
    if (c.quant_tbl_no < 0 || c.quant_tbl_no >= NUM_QUANT_TBLS || !cinfo.quant_tbl_ptrs[c.quant_tbl_no])
        return nullptr;
    return cinfo.quant_tbl_ptrs[c.quant_tbl_no]->quantval;
}

// Marks the AC scans of component id that add only its lowest bits, as many bits as do not show,
// and then the first scans of bands it shows nothing of that no scan it keeps refines.
void passLowBits(const std::vector<Scan> &scans, int id, const std::uint16_t *quant, int scaleDenominator,
                 std::vector<char> &passed)
{
    if (!quant)
        return;
    std::vector<std::size_t> ac; // its AC scans, in order
    int mostAh = 0;
    for (std::size_t i = 0; i < scans.size(); ++i) {
        const Scan &s = scans[i];
        if (!s.has(id) || s.Ss < 1)
            continue;
        if (s.count != 1 || s.Ss > s.Se || s.Se > 63 || s.Al > 13 || (s.Ah > 0 && s.Ah != s.Al + 1))
            return; // not as the standard has them: read as it is
        ac.push_back(i);
        mostAh = std::max(mostAh, s.Ah);
    }
    for (int bits = mostAh; bits >= 1; --bits) {
        // Refinements that add a bit below bits are passed over.
        std::vector<char> pass(scans.size(), 0);
        for (std::size_t i : ac)
            pass[i] = scans[i].Ah > 0 && scans[i].Ah <= bits;
        // So is a first scan of a band the output shows nothing of, when no scan kept refines it.
        for (std::size_t i : ac) {
            const Scan &s = scans[i];
            if (s.Ah != 0 || showsAny(s, scaleDenominator))
                continue;
            bool refined = false;
            for (std::size_t j : ac)
                refined = refined || (scans[j].Ah > 0 && !pass[j] && overlaps(scans[j], s));
            pass[i] = !refined;
        }
        // Every coefficient shown keeps the bits of the scans kept, down to the lowest.
        bool shows = false, known = true;
        for (int k = 1; k <= 63 && known && !shows; ++k) {
            const int natural = NaturalOrder[std::size_t(k)];
            if (!shownAt(natural, scaleDenominator))
                continue;
            int lowest = -1;
            for (std::size_t i : ac)
                if (!pass[i] && scans[i].Ss <= k && k <= scans[i].Se)
                    lowest = lowest < 0 ? scans[i].Al : std::min(lowest, scans[i].Al);
            known = lowest >= 0;
            shows = known && lastBitsShow(quant, k, k, lowest, scaleDenominator);
        }
        if (known && !shows) {
            for (std::size_t i : ac)
                passed[i] = passed[i] || pass[i];
            return;
        }
    }
}

} // namespace

std::vector<ByteSpan> scansBelowTheOutput(const jpeg_decompress_struct &cinfo, int scaleDenominator, std::int64_t from,
                                          std::int64_t fileBytes, const ReadBytesAt &read)
{
    if (scaleDenominator < 2 || !cinfo.progressive_mode || cinfo.arith_code || from <= 0 || from >= fileBytes)
        return {};
    // Most files at most qualities gain nothing: even the last bit of each component shows.
    bool any = false;
    for (int i = 0; i < cinfo.num_components; ++i)
        if (const std::uint16_t *quant = quantizers(cinfo, cinfo.comp_info[i]);
            quant && !lastBitsShow(quant, 1, 63, 1, scaleDenominator))
            any = true;
    if (!any)
        return {};
    Reader in(read, from, fileBytes);
    const std::optional<std::vector<Scan>> scans = laterScans(in);
    if (!scans)
        return {};
    std::vector<char> passed(scans->size(), 0);
    for (int i = 0; i < cinfo.num_components; ++i)
        passLowBits(*scans, cinfo.comp_info[i].component_id, quantizers(cinfo, cinfo.comp_info[i]), scaleDenominator,
                    passed);
    // What a scan left out was coded for needs no later scan: one that refines it would decode wrong.
    std::vector<ByteSpan> spans;
    for (std::size_t i = 0; i < scans->size(); ++i) {
        if (!passed[i])
            continue;
        const Scan &s = (*scans)[i];
        for (std::size_t j = i + 1; j < scans->size(); ++j) {
            const Scan &later = (*scans)[j];
            if (!passed[j] && later.has(s.components[0]) && later.Ss > 0 && overlaps(later, s))
                return {};
        }
        spans.push_back({s.start, s.end});
    }
    return spans;
}

} // namespace picture::detail
