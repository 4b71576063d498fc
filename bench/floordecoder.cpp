/*
 * Decodes a JPEG from memory by calling libjpeg directly. Both entry points build a HeaderRead,
 * which takes the decompressor as far as the header; the size query stops there, while a decode
 * sets the output format and scale and reads the rows into the reused buffer.
 */
#include "floordecoder.h"

#include <algorithm>

#include <jpeglib.h>

namespace {
// A decompressor that has read the header. The benchmark decodes only frames it wrote
// itself; libjpeg's default error handling (message and exit) is enough here.
struct HeaderRead
{
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};

    explicit HeaderRead(std::span<const unsigned char> jpeg)
    {
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        // The source reads from the caller's bytes without copying them, so they must outlive this
        // object.
        jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
        jpeg_read_header(&cinfo, TRUE);
    }
    ~HeaderRead() { jpeg_destroy_decompress(&cinfo); }
    // A copy would keep `err` pointing into the original and destroy the same decompressor twice.
    HeaderRead(const HeaderRead &) = delete;
    HeaderRead &operator=(const HeaderRead &) = delete;
};
}

QSize FloorDecoder::imageSize(std::span<const unsigned char> jpeg)
{
    const HeaderRead header(jpeg);
    return QSize(int(header.cinfo.image_width), int(header.cinfo.image_height));
}

void FloorDecoder::decode(std::span<const unsigned char> jpeg, int eighths)
{
    HeaderRead header(jpeg);
    jpeg_decompress_struct &cinfo = header.cinfo;
    cinfo.out_color_space = cinfo.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_EXT_BGRA;
    // The scale must be set before the start, which computes the output size: 4 eighths turn
    // 768x576 into 384x288.
    cinfo.scale_num = unsigned(eighths);
    cinfo.scale_denom = 8;
    jpeg_start_decompress(&cinfo);
    const size_t rowBytes = size_t(cinfo.output_width) * size_t(cinfo.output_components);
    // Only grows, so a smaller frame leaves the old size in place.
    if (m_pixels.size() < rowBytes * cinfo.output_height)
        m_pixels.resize(rowBytes * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[16];
        const JDIMENSION count = std::min<JDIMENSION>(16, cinfo.output_height - cinfo.output_scanline);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = m_pixels.data() + (cinfo.output_scanline + i) * rowBytes;
        // May deliver fewer rows than asked; the loop therefore goes on from output_scanline.
        jpeg_read_scanlines(&cinfo, rows, count);
    }
    jpeg_finish_decompress(&cinfo);
}
