#include "framedecoder.h"

#include "scancount.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// libjpeg reports errors through these callbacks; we leave its calls by longjmp.
// Nothing with a destructor may live in the functions that call setjmp below.
struct ErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool readingHeader;
};

constexpr char TooManyScans[] = "JPEG image has more than %d scans";

struct ScanLimit
{
    jpeg_progress_mgr pub;
    int maxScans;
};

[[noreturn]] void failWithLibraryMessage(j_common_ptr cinfo)
{
    auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void onError(j_common_ptr cinfo)
{
    failWithLibraryMessage(cinfo);
}

// Warnings that say nothing about the picture data: an unknown JFIF version, an Adobe or
// ICC segment that makes no sense (libjpeg then takes the usual colour space), and bytes
// of junk between two header segments, which libjpeg skips.
bool aboutTheHeaderOnly(const ErrorManager *err)
{
    switch (err->pub.msg_code) {
    case JWRN_JFIF_MAJOR:
    case JWRN_ADOBE_XFORM:
    case JWRN_BOGUS_ICC:
        return true;
    case JWRN_EXTRANEOUS_DATA:
        return err->readingHeader;
    default:
        return false;
    }
}

void onMessage(j_common_ptr cinfo, int level)
{
    // Any other warning means damaged image data that libjpeg would fill with grey: the frame fails.
    const auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
    if (level < 0 && !aboutTheHeaderOnly(err))
        failWithLibraryMessage(cinfo);
}

void onProgress(j_common_ptr cinfo)
{
    const auto *dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
    const auto *limit = reinterpret_cast<ScanLimit *>(cinfo->progress);
    if (dinfo->input_scan_number > limit->maxScans) {
        auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, TooManyScans, limit->maxScans);
        std::longjmp(err->jump, 1);
    }
}

bool readHeader(j_decompress_ptr cinfo, ErrorManager *err, const unsigned char *data, unsigned long size)
{
    if (setjmp(err->jump))
        return false;
    jpeg_mem_src(cinfo, data, size);
    err->readingHeader = true;
    jpeg_read_header(cinfo, TRUE);
    err->readingHeader = false;
    return true;
}

bool chooseOutput(j_decompress_ptr cinfo, ErrorManager *err, int eighths)
{
    if (setjmp(err->jump))
        return false;
    switch (cinfo->jpeg_color_space) {
    case JCS_GRAYSCALE:
        cinfo->out_color_space = JCS_GRAYSCALE;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        cinfo->out_color_space = JCS_CMYK;
        break;
    default:
        // Bytes B, G, R, 0xff in memory are QImage::Format_RGB32 on a little-endian machine.
        cinfo->out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;
        break;
    }
    cinfo->scale_num = unsigned(eighths);
    cinfo->scale_denom = 8;
    jpeg_calc_output_dimensions(cinfo);
    return true;
}

// Photoshop writes CMYK inverted and marks the file with an Adobe segment.
void cmykRowToRgb32(const unsigned char *cmyk, QRgb *out, JDIMENSION width, bool inverted)
{
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4) {
        const int c = inverted ? cmyk[0] : 255 - cmyk[0];
        const int m = inverted ? cmyk[1] : 255 - cmyk[1];
        const int y = inverted ? cmyk[2] : 255 - cmyk[2];
        const int k = inverted ? cmyk[3] : 255 - cmyk[3];
        out[x] = qRgb(c * k / 255, m * k / 255, y * k / 255);
    }
}

bool decompress(j_decompress_ptr cinfo, ErrorManager *err, unsigned char *bits, qsizetype bytesPerLine,
                unsigned char *cmykRow)
{
    if (setjmp(err->jump))
        return false;
    jpeg_start_decompress(cinfo);
    const bool cmyk = cinfo->out_color_space == JCS_CMYK;
    const bool inverted = cinfo->saw_Adobe_marker;
    while (cinfo->output_scanline < cinfo->output_height) {
        unsigned char *line = bits + qsizetype(cinfo->output_scanline) * bytesPerLine;
        if (cmyk) {
            JSAMPROW row = cmykRow;
            jpeg_read_scanlines(cinfo, &row, 1);
            cmykRowToRgb32(cmykRow, reinterpret_cast<QRgb *>(line), cinfo->output_width, inverted);
        } else {
            JSAMPROW rows[16];
            const JDIMENSION count = std::min<JDIMENSION>(16, cinfo->output_height - cinfo->output_scanline);
            for (JDIMENSION i = 0; i < count; ++i)
                rows[i] = line + qsizetype(i) * bytesPerLine;
            jpeg_read_scanlines(cinfo, rows, count);
        }
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

// Destroys the decompressor on every way out, the error paths included.
struct Decompressor
{
    jpeg_decompress_struct cinfo {};
    ErrorManager err {};
    ScanLimit scanLimit {};

    explicit Decompressor(const DecodeLimits &limits)
    {
        cinfo.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = onError;
        err.pub.emit_message = onMessage;
        jpeg_create_decompress(&cinfo);
        cinfo.mem->max_memory_to_use = limits.maxMemory;
        scanLimit.pub.progress_monitor = onProgress;
        scanLimit.maxScans = limits.maxScans;
        cinfo.progress = &scanLimit.pub;
    }
    ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
    Decompressor(const Decompressor &) = delete;
    Decompressor &operator=(const Decompressor &) = delete;

    QString message() const { return QString::fromLocal8Bit(err.message); }
};

} // namespace

int dctScaleEighths(QSize image, QSize cover)
{
    if (cover.isEmpty())
        return 8;
    // libjpeg-turbo has SIMD code for these scales only: the others run in plain C
    // and cost more than decoding at full size (1280 x 720 at 6/8: 4.2 ms, at 8/8: 2.7 ms).
    for (const int eighths : {1, 2, 4}) {
        const qint64 width = (qint64(image.width()) * eighths + 7) / 8;
        const qint64 height = (qint64(image.height()) * eighths + 7) / 8;
        if (width >= cover.width() && height >= cover.height())
            return eighths;
    }
    return 8;
}

FrameDecoder::FrameDecoder(DecodeLimits limits)
    : m_limits(limits)
{
}

std::optional<QString> FrameDecoder::decode(std::span<const unsigned char> data, QSize cover, QImage &picture)
{
    Decompressor d(m_limits);
    if (!readHeader(&d.cinfo, &d.err, data.data(), static_cast<unsigned long>(data.size())))
        return d.message();

    const qint64 width = d.cinfo.image_width;
    const qint64 height = d.cinfo.image_height;
    if (width > m_limits.maxSide || height > m_limits.maxSide || width * height > m_limits.maxPixels) {
        return QStringLiteral("Picture of %1 x %2 pixels is larger than a frame may be (at most %3 x %3 and %4 megapixels)")
            .arg(width).arg(height).arg(m_limits.maxSide).arg(m_limits.maxPixels / 1'000'000);
    }

    // Refused before the first scan: at the largest frame size each scan takes tens of
    // milliseconds. The progress monitor stays as the check on what libjpeg really reads.
    if (d.cinfo.progressive_mode && countScans(data, m_limits.maxScans) > m_limits.maxScans)
        return QString::asprintf(TooManyScans, m_limits.maxScans);

    // libjpeg knows grey, colour and CMYK by their 1, 3 and 4 components; others it cannot convert.
    if (d.cinfo.jpeg_color_space == JCS_UNKNOWN)
        return QStringLiteral("Unsupported number of colour components: %1").arg(d.cinfo.num_components);

    const QSize full{int(width), int(height)};
    if (!chooseOutput(&d.cinfo, &d.err, dctScaleEighths(full, cover)))
        return d.message();

    const QSize size(int(d.cinfo.output_width), int(d.cinfo.output_height));
    const QImage::Format format = d.cinfo.out_color_space == JCS_GRAYSCALE ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
    if (picture.size() != size || picture.format() != format) {
        picture = QImage();
        picture = QImage(size, format);
        if (picture.isNull())
            return QStringLiteral("Not enough memory for a picture of %1 x %2 pixels").arg(size.width()).arg(size.height());
    }
    if (d.cinfo.out_color_space == JCS_CMYK)
        m_cmykRow.resize(size_t(size.width()) * 4);

    if (!decompress(&d.cinfo, &d.err, picture.bits(), picture.bytesPerLine(), m_cmykRow.data())) {
        // Without a backing store libjpeg says this when a whole-image buffer exceeds maxMemory.
        if (d.err.pub.msg_code == JERR_NO_BACKING_STORE) {
            return QStringLiteral("Picture of %1 x %2 pixels needs more working memory than a frame may use (%3 MB)")
                .arg(width).arg(height).arg(m_limits.maxMemory / (1024 * 1024));
        }
        return d.message();
    }
    return std::nullopt;
}
