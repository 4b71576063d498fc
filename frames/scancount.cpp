#include "scancount.h"

#include <cstring>

int countScans(std::span<const unsigned char> data, int stopAfter)
{
    const unsigned char *const begin = data.data();
    const size_t size = data.size();
    int scans = 0;
    size_t at = 0;
    while (scans <= stopAfter && at < size) {
        // Outside marker segments a 0xff byte starts a marker; in entropy-coded data
        // a 0xff of the data is followed by a stuffed zero.
        const void *marker = std::memchr(begin + at, 0xff, size - at);
        if (!marker)
            break;
        at = size_t(static_cast<const unsigned char *>(marker) - begin) + 1;
        while (at < size && begin[at] == 0xff)
            ++at;
        if (at >= size)
            break;
        const unsigned char code = begin[at++];
        // Stuffed zero, TEM, RST0 to RST7, SOI and EOI carry no segment.
        if (code == 0x00 || code == 0x01 || (code >= 0xd0 && code <= 0xd9))
            continue;
        if (code == 0xda)
            ++scans;
        // A segment's length counts its own two bytes; after SOS the scan's data follows.
        if (at + 2 > size)
            break;
        at += size_t(begin[at]) << 8 | begin[at + 1];
    }
    return scans;
}
