/*
 * Turns a QImage into JPEG bytes in memory and, on request, writes them to a file. encodeJpeg
 * converts the picture to rows of grey, RGB or CMYK samples, builds a scan list if one is wanted
 * and holds both while compress sets up libjpeg and feeds it row by row. An error that libjpeg
 * raises in there reaches onError, which jumps back to the start of compress; that returns false
 * and encodeJpeg yields an empty array.
 */
#include "jpegwriter.h"

#include <QFile>

#include <csetjmp>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace {

struct ErrorManager
{
    // Must stay the first member: onError turns libjpeg's pointer to it back into a pointer to the
    // whole struct.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// Takes the place of libjpeg's own handler, which ends the process. libjpeg does not expect this
// function to return.
void onError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager *>(cinfo->err)->jump, 1);
}

void setSampling(jpeg_compress_struct *cinfo, JpegOptions::Sampling sampling)
{
    int h = 2, v = 2;
    switch (sampling) {
    case JpegOptions::Sampling::S444: h = 1; v = 1; break;
    case JpegOptions::Sampling::S422: h = 2; v = 1; break;
    case JpegOptions::Sampling::S440: h = 1; v = 2; break;
    case JpegOptions::Sampling::S420: h = 2; v = 2; break;
    case JpegOptions::Sampling::S411: h = 4; v = 1; break;
    }
    // The factors are relative: with 2 x 2 here and 1 x 1 for the others, one sample of those
    // covers four of component 0.
    cinfo->comp_info[0].h_samp_factor = h;
    cinfo->comp_info[0].v_samp_factor = v;
    for (int i = 1; i < cinfo->num_components; ++i) {
        cinfo->comp_info[i].h_samp_factor = 1;
        cinfo->comp_info[i].v_samp_factor = 1;
    }
}

// The highest successive-approximation bit libjpeg accepts for 8-bit samples.
constexpr int MaxApproximationBit = 10;

// Standard leaves the list empty, which compress takes as no script.
std::vector<jpeg_scan_info> scanScript(JpegOptions::Scans kind, int components)
{
    std::vector<jpeg_scan_info> scans;
    const auto add = [&scans](int component, int first, int last, int high, int low) {
        jpeg_scan_info scan {};
        scan.comps_in_scan = 1;
        scan.component_index[0] = component;
        scan.Ss = first;
        scan.Se = last;
        scan.Ah = high;
        scan.Al = low;
        scans.push_back(scan);
    };
    switch (kind) {
    case JpegOptions::Scans::Standard:
        break;
    case JpegOptions::Scans::PerComponent:
        for (int component = 0; component < components; ++component)
            add(component, 0, DCTSIZE2 - 1, 0, 0);
        break;
    case JpegOptions::Scans::PerBit:
        // DC before AC for every component, as the progression rules require.
        for (int component = 0; component < components; ++component) {
            // The first scan sends the value without its lowest 10 bits, then one scan adds each
            // bit down to 0: 11 scans. The 63 AC coefficients take 11 each, so a component comes
            // to 11 + 693 = 704.
            add(component, 0, 0, 0, MaxApproximationBit);
            for (int bit = MaxApproximationBit; bit > 0; --bit)
                add(component, 0, 0, bit, bit - 1);
        }
        for (int component = 0; component < components; ++component) {
            for (int coefficient = 1; coefficient < DCTSIZE2; ++coefficient) {
                add(component, coefficient, coefficient, 0, MaxApproximationBit);
                for (int bit = MaxApproximationBit; bit > 0; --bit)
                    add(component, coefficient, coefficient, bit, bit - 1);
            }
        }
        break;
    }
    return scans;
}

// No object with a destructor lives here: libjpeg leaves by longjmp on error.
bool compress(jpeg_compress_struct *cinfo, ErrorManager *err, const JpegOptions *options, J_COLOR_SPACE in,
              int components, const unsigned char *rows, qsizetype rowBytes, int width, int height,
              const std::vector<jpeg_scan_info> *script, unsigned char **out, unsigned long *outSize)
{
    if (setjmp(err->jump))
        return false;
    jpeg_mem_dest(cinfo, out, outSize);
    cinfo->image_width = JDIMENSION(width);
    cinfo->image_height = JDIMENSION(height);
    cinfo->input_components = components;
    cinfo->in_color_space = in;
    // Reads the input colour space set above and resets the settings made below, so it has to
    // stand between them.
    jpeg_set_defaults(cinfo);
    if (options->colour == JpegOptions::Colour::Ycck)
        jpeg_set_colorspace(cinfo, JCS_YCCK);
    jpeg_set_quality(cinfo, options->quality, TRUE);
    // Comes after the colour space, because choosing that sets the factors anew.
    if (components > 1)
        setSampling(cinfo, options->sampling);
    if (!script->empty()) {
        // libjpeg keeps this pointer, so the caller's vector must last until compression ends. A
        // script takes precedence over options->progressive.
        cinfo->scan_info = script->data();
        cinfo->num_scans = int(script->size());
    } else if (options->progressive) {
        jpeg_simple_progression(cinfo);
    }
    cinfo->arith_code = options->arithmetic ? TRUE : FALSE;
    cinfo->restart_in_rows = options->restartRows;
    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
        // next_scanline moves on as rows are written. Rows lie rowBytes apart because QImage pads
        // its lines to 4 bytes: 5 RGB pixels are 15 bytes but take up 16.
        JSAMPROW row = const_cast<unsigned char *>(rows + qsizetype(cinfo->next_scanline) * rowBytes);
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

// Adobe's inverted CMYK, as Photoshop writes it.
std::vector<unsigned char> toInvertedCmyk(const QImage &rgb)
{
    std::vector<unsigned char> cmyk(size_t(rgb.width()) * rgb.height() * 4);
    unsigned char *out = cmyk.data();
    for (int y = 0; y < rgb.height(); ++y) {
        // Reads 32-bit pixels, so the caller converts to Format_RGB32 first.
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            // Red 200, green 100, blue 50 gives 255, 127, 63 and 200. Black has k = 0, which
            // cannot be divided by, and becomes four zeros.
            const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
            const int k = std::max({r, g, b}); // 255 - K, inverted
            *out++ = k ? (unsigned char)(r * 255 / k) : 0;
            *out++ = k ? (unsigned char)(g * 255 / k) : 0;
            *out++ = k ? (unsigned char)(b * 255 / k) : 0;
            *out++ = (unsigned char)k;
        }
    }
    return cmyk;
}

} // namespace

QByteArray encodeJpeg(const QImage &picture, const JpegOptions &options)
{
    if (picture.isNull())
        return {};
    const bool grey = picture.format() == QImage::Format_Grayscale8 && options.colour == JpegOptions::Colour::Auto;
    // Kept in a variable because rows points into its pixels until compress is done.
    const QImage source = grey ? picture : picture.convertToFormat(QImage::Format_RGB888);
    std::vector<unsigned char> cmyk;
    const unsigned char *rows = source.constBits();
    qsizetype rowBytes = source.bytesPerLine();
    J_COLOR_SPACE in = grey ? JCS_GRAYSCALE : JCS_RGB;
    int components = grey ? 1 : 3;
    if (options.colour != JpegOptions::Colour::Auto) {
        cmyk = toInvertedCmyk(picture.convertToFormat(QImage::Format_RGB32));
        rows = cmyk.data();
        rowBytes = qsizetype(picture.width()) * 4;
        in = JCS_CMYK;
        components = 4;
    }

    const std::vector<jpeg_scan_info> script = scanScript(options.scans, components);
    jpeg_compress_struct cinfo {};
    ErrorManager err {};
    // Fills in libjpeg's default handlers, so onError must be set afterwards.
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    jpeg_create_compress(&cinfo);
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    const bool ok = compress(&cinfo, &err, &options, in, components, rows, rowBytes, picture.width(), picture.height(), &script, &out, &outSize);
    jpeg_destroy_compress(&cinfo);
    QByteArray bytes = ok ? QByteArray(reinterpret_cast<const char *>(out), qsizetype(outSize)) : QByteArray();
    std::free(out);
    return bytes;
}

bool writeJpeg(const QString &path, const QImage &picture, const JpegOptions &options)
{
    // Encoded before the file is opened: a picture that cannot be encoded leaves an existing file
    // untouched.
    const QByteArray bytes = encodeJpeg(picture, options);
    QFile file(path);
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
