#include "framestretcher.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// AVX2 where the processor has it, chosen when the program runs: the build itself targets
// processors without it.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define TAVREL_AVX2 1
#include <immintrin.h>
#endif

// Every weighted sum here is (a * (256 - w) + b * w + 128) >> 8 on 8-bit values, in
// SSE2 and in plain code alike; the plain code also does the ends of the rows.
// Qt's own smooth transform does the same work more slowly, and three times more
// slowly still for grey pictures.

namespace {

// Whether a side is halved on its way to the target's: while it is twice as long or
// more, but never below the two pixels that the filter mixes (a one-pixel target would
// otherwise halve a picture that was just widened to two, without end).
bool halves(int length, int target)
{
    return length >= 2 * target && length >= 4;
}

bool halves(QSize source, QSize target)
{
    return halves(source.width(), target.width()) || halves(source.height(), target.height());
}

QImage halvedWhileTwiceAsLarge(QImage picture, QSize target)
{
    while (halves(picture.size(), target)) {
        const int width = halves(picture.width(), target.width()) ? picture.width() / 2 : picture.width();
        const int height = halves(picture.height(), target.height()) ? picture.height() / 2 : picture.height();
        picture = picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return picture;
}

// Where target pixel `i` samples the source: pixel centres of both lined up, in 16.16
// fixed point as Qt does it, clamped to the edge pixels.
struct Sample
{
    int index;
    int weight; // of index + 1, out of 256
};

Sample sampleAt(int i, qint64 step, int sourceLength)
{
    const qint64 position = step / 2 + i * step - 0x8000;
    if (position <= 0)
        return {0, 0};
    const int index = int(position >> 16);
    if (index >= sourceLength - 1)
        return {sourceLength - 1, 0};
    return {index, int(position & 0xffff) >> 8};
}

inline uchar mix(unsigned a, unsigned b, unsigned weightOfB)
{
    return uchar((a * (256 - weightOfB) + b * weightOfB + 128) >> 8);
}

inline QRgb greyPixel(uchar grey)
{
    return 0xff000000u | grey * 0x010101u;
}

#ifdef __SSE2__
// Sixteen bytes of two rows mixed.
inline __m128i mix16(const uchar *above, const uchar *below, __m128i weightAbove, __m128i weightBelow)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi16(128);
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(above));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(below));
    const auto half = [&](__m128i a16, __m128i b16) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a16, weightAbove), _mm_mullo_epi16(b16, weightBelow)), round), 8);
    };
    return _mm_packus_epi16(half(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero)),
                            half(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero)));
}
#endif

#ifdef TAVREL_AVX2
bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Sixteen 16-bit sums of two rows' values, weighted; as half of mix16.
__attribute__((target("avx2"))) inline __m256i mixWords(__m256i a16, __m256i b16, __m256i wa, __m256i wb)
{
    const __m256i sums = _mm256_add_epi16(_mm256_mullo_epi16(a16, wa), _mm256_mullo_epi16(b16, wb));
    return _mm256_srli_epi16(_mm256_add_epi16(sums, _mm256_set1_epi16(128)), 8);
}

// The same sums as mix16, on 32 bytes at a time; returns how many bytes it did.
__attribute__((target("avx2"))) int blendBytesAvx2(const uchar *above, const uchar *below, int weightBelow, uchar *out, int count)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i wa = _mm256_set1_epi16(short(256 - weightBelow)), wb = _mm256_set1_epi16(short(weightBelow));
    int i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(above + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(below + i));
        const __m256i mixed = _mm256_packus_epi16(mixWords(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero), wa, wb),
                                                  mixWords(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero), wa, wb));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + i), mixed);
    }
    return i;
}

// The same sums as the SSE2 loop of stretchColourRow, four target pixels at a time;
// returns how many it did.
__attribute__((target("avx2"))) int stretchColourPixelsAvx2(const uchar *row, const int *offsets, const int16_t *weights, uchar *out,
                                                            int width)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i round = _mm256_set1_epi16(128);
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        // Lane 0 holds the source pairs of pixels x and x + 1, lane 1 those of x + 2 and x + 3.
        const __m128i p0 = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(row + offsets[x]));
        const __m128i p1 = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(row + offsets[x + 1]));
        const __m128i p2 = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(row + offsets[x + 2]));
        const __m128i p3 = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(row + offsets[x + 3]));
        const __m256i pixels = _mm256_set_m128i(_mm_unpacklo_epi64(p2, p3), _mm_unpacklo_epi64(p0, p1));
        const __m256i w01 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(weights + 8 * x));
        const __m256i w23 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(weights + 8 * x + 16));
        // x and x + 2 come out of the low halves of the lanes, x + 1 and x + 3 out of the high.
        const __m256i even = _mm256_mullo_epi16(_mm256_unpacklo_epi8(pixels, zero), _mm256_permute2x128_si256(w01, w23, 0x20));
        const __m256i odd = _mm256_mullo_epi16(_mm256_unpackhi_epi8(pixels, zero), _mm256_permute2x128_si256(w01, w23, 0x31));
        const __m256i sums = _mm256_add_epi16(_mm256_add_epi16(_mm256_unpacklo_epi64(even, odd), _mm256_unpackhi_epi64(even, odd)), round);
        const __m256i packed = _mm256_packus_epi16(_mm256_srli_epi16(sums, 8), zero);
        // Each lane's first eight bytes: pixels x, x + 1, then x + 2, x + 3.
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 4 * x), _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, 0x08)));
    }
    return x;
}
#endif

void blendColourRows(const uchar *above, const uchar *below, int weightBelow, QRgb *out, int width)
{
    auto *bytes = reinterpret_cast<uchar *>(out);
    const int count = width * 4;
    int i = 0;
#ifdef TAVREL_AVX2
    if (hasAvx2())
        i = blendBytesAvx2(above, below, weightBelow, bytes, count);
#endif
#ifdef __SSE2__
    const __m128i wa = _mm_set1_epi16(short(256 - weightBelow)), wb = _mm_set1_epi16(short(weightBelow));
    for (; i + 16 <= count; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(bytes + i), mix16(above + i, below + i, wa, wb));
#endif
    for (; i < count; ++i)
        bytes[i] = mix(above[i], below[i], unsigned(weightBelow));
}

// Grey rows blended, and each grey byte spread to red, green and blue.
void blendGreyRows(const uchar *above, const uchar *below, int weightBelow, QRgb *out, int width)
{
    int x = 0;
#ifdef __SSE2__
    const __m128i wa = _mm_set1_epi16(short(256 - weightBelow)), wb = _mm_set1_epi16(short(weightBelow));
    const __m128i alpha = _mm_set1_epi32(int(0xff000000u));
    for (; x + 16 <= width; x += 16) {
        const __m128i grey = mix16(above + x, below + x, wa, wb);
        const __m128i low = _mm_unpacklo_epi8(grey, grey), high = _mm_unpackhi_epi8(grey, grey);
        auto *pixels = reinterpret_cast<__m128i *>(out + x);
        _mm_storeu_si128(pixels, _mm_or_si128(_mm_unpacklo_epi16(low, low), alpha));
        _mm_storeu_si128(pixels + 1, _mm_or_si128(_mm_unpackhi_epi16(low, low), alpha));
        _mm_storeu_si128(pixels + 2, _mm_or_si128(_mm_unpacklo_epi16(high, high), alpha));
        _mm_storeu_si128(pixels + 3, _mm_or_si128(_mm_unpackhi_epi16(high, high), alpha));
    }
#endif
    for (; x < width; ++x)
        out[x] = greyPixel(mix(above[x], below[x], unsigned(weightBelow)));
}

// `row` holds 4-byte pixels; `weights` 8 per target pixel (4 for the left pixel's bytes, 4 for the right's).
void stretchColourRow(const uchar *row, const int *offsets, const int16_t *weights, uchar *out, int width)
{
    int x = 0;
#ifdef TAVREL_AVX2
    if (hasAvx2())
        x = stretchColourPixelsAvx2(row, offsets, weights, out, width);
#endif
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi16(128);
    const auto weighted = [&](int i) {
        const __m128i pixels = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(row + offsets[i])), zero);
        return _mm_mullo_epi16(pixels, _mm_loadu_si128(reinterpret_cast<const __m128i *>(weights + 8 * i)));
    };
    for (; x + 2 <= width; x += 2) {
        const __m128i p = weighted(x), q = weighted(x + 1);
        const __m128i sums = _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi64(p, q), _mm_unpackhi_epi64(p, q)), round);
        const __m128i pixels = _mm_srli_epi16(sums, 8);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + 4 * x), _mm_packus_epi16(pixels, pixels));
    }
#endif
    for (; x < width; ++x) {
        const uchar *left = row + offsets[x];
        for (int byte = 0; byte < 4; ++byte)
            out[4 * x + byte] = mix(left[byte], left[byte + 4], unsigned(weights[8 * x + 4]));
    }
}

// `row` holds grey bytes; `weights` 2 per target pixel.
void stretchGreyRow(const uchar *row, const int *offsets, const int16_t *weights, uchar *out, int width)
{
    int x = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi32(128);
    const auto pair = [&](int i) {
        uint16_t bytes;
        std::memcpy(&bytes, row + offsets[i], 2);
        return short(bytes);
    };
    for (; x + 4 <= width; x += 4) {
        const __m128i pairs = _mm_unpacklo_epi8(_mm_setr_epi16(pair(x), pair(x + 1), pair(x + 2), pair(x + 3), 0, 0, 0, 0), zero);
        const __m128i sums = _mm_madd_epi16(pairs, _mm_loadu_si128(reinterpret_cast<const __m128i *>(weights + 2 * x)));
        const __m128i grey = _mm_srli_epi32(_mm_add_epi32(sums, round), 8);
        const int four = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(grey, zero), zero));
        std::memcpy(out + x, &four, 4);
    }
#endif
    for (; x < width; ++x) {
        const uchar *left = row + offsets[x];
        out[x] = mix(left[0], left[1], unsigned(weights[2 * x + 1]));
    }
}

}

void FrameStretcher::stretch(const QImage &source, QImage &target)
{
    if (source.isNull() || target.isNull())
        return;
    if (halves(source.size(), target.size())) {
        stretch(halvedWhileTwiceAsLarge(source, target.size()), target);
        return;
    }
    // Every target pixel mixes two neighbouring source pixels, so a row needs two.
    if (source.width() == 1) {
        stretch(source.scaled(2, source.height()), target);
        return;
    }
    switch (source.format()) {
    case QImage::Format_Grayscale8:
        stretchColumnsFirst(source, target, 1);
        break;
    case QImage::Format_RGB32:
        stretchColumnsFirst(source, target, 4);
        break;
    default:
        stretchColumnsFirst(source.convertToFormat(QImage::Format_RGB32), target, 4);
        break;
    }
}

// Columns first: each source row is read once and stretched to the target's width,
// then two such rows are blended per target row. Reading the source rows twice, as
// blending rows first does, costs more than the few rows stretched in addition.
void FrameStretcher::stretchColumnsFirst(const QImage &source, QImage &target, int bytesPerPixel)
{
    const int sourceWidth = source.width(), sourceHeight = source.height();
    const int width = target.width(), height = target.height();
    const qint64 stepX = (qint64(sourceWidth) << 16) / width;
    const qint64 stepY = (qint64(sourceHeight) << 16) / height;

    m_offsets.resize(size_t(width));
    m_weights.resize(size_t(width) * 2 * bytesPerPixel);
    for (int x = 0; x < width; ++x) {
        Sample s = sampleAt(x, stepX, sourceWidth);
        // The last pixel as the right one of a pair, so that no read goes past the row.
        if (s.index == sourceWidth - 1)
            s = {sourceWidth - 2, 256};
        m_offsets[size_t(x)] = s.index * bytesPerPixel;
        int16_t *weights = m_weights.data() + size_t(x) * 2 * bytesPerPixel;
        std::fill(weights, weights + bytesPerPixel, int16_t(256 - s.weight));
        std::fill(weights + bytesPerPixel, weights + 2 * bytesPerPixel, int16_t(s.weight));
    }
    for (std::vector<uchar> &row : m_rows)
        row.resize(size_t(width) * bytesPerPixel);
    m_rowOf[0] = m_rowOf[1] = -1;

    const bool grey = bytesPerPixel == 1;
    for (int y = 0; y < height; ++y) {
        const Sample s = sampleAt(y, stepY, sourceHeight);
        const uchar *above = stretchedRow(source, s.index, grey);
        const uchar *below = stretchedRow(source, std::min(s.index + 1, sourceHeight - 1), grey);
        auto *out = reinterpret_cast<QRgb *>(target.scanLine(y));
        if (grey)
            blendGreyRows(above, below, s.weight, out, width);
        else
            blendColourRows(above, below, s.weight, out, width);
    }
}

const uchar *FrameStretcher::stretchedRow(const QImage &source, int y, bool grey)
{
    for (int k = 0; k < 2; ++k) {
        if (m_rowOf[k] == y)
            return m_rows[k].data();
    }
    // Rows come in order: the older of the two is done with.
    const int k = m_rowOf[0] < m_rowOf[1] ? 0 : 1;
    std::vector<uchar> &row = m_rows[k];
    if (grey)
        stretchGreyRow(source.constScanLine(y), m_offsets.data(), m_weights.data(), row.data(), int(row.size()));
    else
        stretchColourRow(source.constScanLine(y), m_offsets.data(), m_weights.data(), row.data(), int(row.size()) / 4);
    m_rowOf[k] = y;
    return row.data();
}
